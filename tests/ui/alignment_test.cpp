/*
 * Drives the save and load commands of the main window through their file dialogs and checks the
 * bytes on disk, the five edit fields and the message boxes. Each test starts the program anew and
 * destroys its windows afterwards, while one temporary folder serves the whole class, so files
 * from earlier tests are still there. A typical test fills the fields, passes scripted dialog
 * answers to a helper that triggers a command, and looks at the boxes that come back; an empty
 * list means that nothing was reported. The last folder used outlives a test, which ties the start
 * folder check to its place in the class.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>

#include "error_report.h"
#include "example_alignment.h"
#include "file_size_limit.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "window_set.h"
#include "window_test.h"

using velkaro::testing_support::ModalAnswerer;

// Qt Test runs the private slots as tests in the order they are declared, apart from the set-up,
// clean-up and data functions. Helpers therefore stand under plain private, where they are not
// taken for tests.
class AlignmentTest : public QObject {
    Q_OBJECT

private:
    // Looked up on each call and not kept, since every test gets new windows. Numbers run from 1
    // to 5.
    QLineEdit* edit(int number) { return Form1->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(number)); }
    QLabel* box(const char* name) { return Form1->findChild<QLabel*>(QString::fromLatin1(name)); }
    // The name is the action's object name and must exist on the form.
    void trigger(const char* name) { Form1->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    QStringList fields() { return velkaro::testing_support::AlignmentFields(Form1); }
    // Needs at least five texts; the edits count from 1 and the list from 0.
    void setFields(const QStringList& texts)
    {
        for (int i = 1; i <= 5; ++i)
            edit(i)->setText(texts[i - 1]);
    }

    // Types the name into the dialog's file name box and accepts, as a user would.
    static ModalAnswerer::FileDialogAction choose(const QString& name)
    {
        // The name is captured by value, because the answer runs only when the dialog opens, after
        // this function has returned.
        return [name](QFileDialog* dialog) {
            auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The name box belongs to Qt's own dialog. Where the dialog has no such child, the
            // file is selected through the public interface.
            if (nameBox) {
                nameBox->setText(name);
            } else {
                dialog->selectFile(name);
            }
            // Return in the name box, as a user finishing the dialog would.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        };
    }

    // A file that cannot be opened gives the same empty result as an empty one, so comparing with
    // expected content also proves that the file exists.
    QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QVERIFY leaves only this helper when it fails, not the calling test. The file is closed on
    // return, so the command under test sees all the bytes.
    void writeBytes(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Runs one command with the given dialog answers; returns the boxes shown.
    std::vector<velkaro::testing_support::ShownBox> run(const char* command,
                                                        std::initializer_list<ModalAnswerer::FileDialogAction> answers)
    {
        // Answers are queued before the command is triggered, because its dialogs open and close
        // inside that call. The answerer has to live until then, and the boxes it met are read
        // last.
        ModalAnswerer answerer;
        for (const auto& a : answers)
            answerer.onFileDialog(a);
        trigger(command);
        return answerer.boxes();
    }

    // Shared by all tests, so a file name used twice meets the file of the earlier test.
    QTemporaryDir m_dir;
    // Five records, each a four-byte little-endian length followed by its text: "5500", "10",
    // "1,87", "21" and "0" take 8 + 6 + 8 + 6 + 5 = 33 bytes. The length is passed along because
    // the zero bytes would otherwise end the array early.
    const QByteArray m_example33 = QByteArray(velkaro::testing_support::kExampleAlignment.data(),
                                              velkaro::testing_support::kExampleAlignment.size());

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        velkaro::testing_support::StartWindowTest(*qApp);
    }

    void init()
    {
        // Set before the program starts, so that the windows come up with the decimal comma the
        // tests expect, as in "1,87" and "15,01".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(velkaro::testing_support::StartTheProgram());
    }

    // Qt Test calls this after a failed test too, so neither windows nor the German locale leak
    // into the next one.
    void cleanup()
    {
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale::c());
    }

    // First in the class: no folder has been used yet in this process.
    void dialogsStartInDocumentsUntilAFolderIsUsed()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Where the documents folder does not exist, the home folder is expected instead.
        const QString expected = QDir(documents).exists() ? documents : QDir::homePath();
        QStringList started;
        // Notes the folder in which the dialog opened and cancels it, so that looking does not
        // itself count as using a folder.
        const auto note = [&](QFileDialog* d) {
            started << d->directory().absolutePath();
            d->reject();
        };
        // A cancelled dialog leaves the start where it was.
        run("Speichern1", {note});
        run("Laden1", {note});
        const QString path = m_dir.filePath(QStringLiteral("start.pmd"));
        // A completed save moves the start folder, and the load dialog opened next must begin
        // there too: both commands share it.
        QVERIFY(run("Speichern1", {choose(path)}).empty());
        run("Laden1", {note});
        const QString first = QDir(expected).absolutePath();
        QCOMPARE(started, QStringList({first, first, QDir(m_dir.path()).absolutePath()}));
    }

    void saveRightAfterStartWritesFiveZeros()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.pmd"));
        QVERIFY(run("Speichern1", {choose(path)}).empty());
        // Five records of 4 + 1 bytes make 25. The literals are split because a hex escape takes
        // in every hex digit that follows: "\x00" and "0" written together would be a single
        // character.
        QCOMPARE(bytes(path),
                 QByteArray("\x01\x00\x00\x00"
                            "0"
                            "\x01\x00\x00\x00"
                            "0"
                            "\x01\x00\x00\x00"
                            "0"
                            "\x01\x00\x00\x00"
                            "0"
                            "\x01\x00\x00\x00"
                            "0",
                            25));
    }

    void saveAfterCalculateNew()
    {
        // Calculating on the fresh fields leaves 1000, 0, 2, 19 and 0 in them, and the save must
        // write those: 8 + 5 + 5 + 6 + 5 = 29 bytes.
        trigger("SpeedmitohneSchlupf1");
        const QString path = m_dir.filePath(QStringLiteral("defaults.pmd"));
        QVERIFY(run("Speichern1", {choose(path)}).empty());
        QCOMPARE(bytes(path),
                 QByteArray("\x04\x00\x00\x00"
                            "1000"
                            "\x01\x00\x00\x00"
                            "0"
                            "\x01\x00\x00\x00"
                            "2"
                            "\x02\x00\x00\x00"
                            "19"
                            "\x01\x00\x00\x00"
                            "0",
                            29));
    }

    void saveThenLoadRestoresTheFields()
    {
        // The last text holds an umlaut and a euro sign, so the round trip also covers characters
        // outside ASCII.
        const QStringList typed{"5500", "10", "1,87", "21", "77,5 \u00e4\u20ac"};
        setFields(typed);
        const QString path = m_dir.filePath(QStringLiteral("round.pmd"));
        QVERIFY(run("Speichern1", {choose(path)}).empty());
        // Other values in between make sure that the texts compared below come from the file.
        setFields({"1", "2", "3", "4", "5"});
        QVERIFY(run("Laden1", {choose(path)}).empty());
        QCOMPARE(fields(), typed);
    }

    void nameWithoutExtensionGetsPmd()
    {
        // The suffix has to be added before the file is created: the test also checks that no file
        // with the bare name is left beside it.
        QVERIFY(run("Speichern1", {choose(m_dir.filePath(QStringLiteral("setup")))}).empty());
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("setup.pmd"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("setup"))));
    }

    // Chosen in the save dialog, a link stays a link and its target gets the
    // bytes; a private file stays private.
    void saveKeepsLinksAndModes()
    {
        setFields({"5500", "10", "1,87", "21", "0"});
        const QString target = m_dir.filePath(QStringLiteral("target.pmd"));
        const QString link = m_dir.filePath(QStringLiteral("link.pmd"));
        // The old content differs from the example, so the comparison below shows that the save
        // went through the link.
        writeBytes(target, "old");
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFile::link(target, link));
        QVERIFY(run("Speichern1", {choose(link)}).empty());
        QCOMPARE(QFileInfo(link).isSymLink(), true);
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(bytes(target), m_example33);
        // On Unix, Qt also reports what the current user may do as separate bits. They are masked
        // out, leaving the owner's bits and showing any that group or others might have gained.
        QCOMPARE(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void dialogsOfferTheFilters()
    {
        QStringList saveFilters, openFilters;
        // One answerer serves both commands: the first answer meets the save dialog and the second
        // the open dialog, so the order of the triggers matters.
        ModalAnswerer answerer;
        answerer.onFileDialog([&](QFileDialog* d) {
            saveFilters = d->nameFilters();
            QCOMPARE(d->defaultSuffix(), QStringLiteral("pmd"));
            // The dialog's own question about overwriting is off, so choosing an existing file
            // brings up no extra dialog from it.
            QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
            d->reject();
        });
        answerer.onFileDialog([&](QFileDialog* d) {
            openFilters = d->nameFilters();
            // The first filter has to be the selected one. Asking with value() gives an empty
            // string for an empty list instead of stopping the program.
            QCOMPARE(d->selectedNameFilter(), openFilters.value(0));
            d->reject();
        });
        trigger("Speichern1");
        trigger("Laden1");
        QCOMPARE(saveFilters, QStringList{"Propeller-Motor-Daten (*.pmd)"});
        QCOMPARE(openFilters, QStringList({"Propeller-Motor-Daten (*.pmd)", "Alle Dateien (*)"}));
    }

    void cancelDoesNothing()
    {
        setFields({"1", "2", "3", "4", "5"});
        // With no answer queued no file is chosen, and neither command may show a box or touch a
        // field.
        QVERIFY(run("Laden1", {}).empty());
        QVERIFY(run("Speichern1", {}).empty());
        QCOMPARE(fields(), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QStringLiteral("cancel")).size(), 0);
    }

    void loadingLeavesResultsAndStateAlone()
    {
        setFields({"5500", "10", "1,87", "21", "80"});
        trigger("SpeedmitohneSchlupf1");
        trigger("Schlupf1");
        // Both result labels are joined into one string, so a single comparison after the load
        // covers them.
        const QString before = box("StaticText1")->text() + box("StaticText5")->text();
        const QString path = m_dir.filePath(QStringLiteral("other.pmd"));
        writeBytes(path, m_example33);
        // Changed without a new calculation, so the load visibly replaces the first four fields
        // while the results still belong to the earlier values.
        setFields({"1", "1", "1", "1", "80"});
        QVERIFY(run("Laden1", {choose(path)}).empty());
        QCOMPARE(fields(), QStringList({"5500", "10", "1,87", "21", "0"}));
        QCOMPARE(box("StaticText1")->text() + box("StaticText5")->text(), before);
        // The next slip still uses the theoretical speed of the last calculation.
        edit(5)->setText(QStringLiteral("80"));
        trigger("Schlupf1");
        QCOMPARE(box("StaticText5")->text(), QStringLiteral("15,01"));
    }

    void missingFileIsReported()
    {
        setFields({"1", "2", "3", "4", "5"});
        const QString path = m_dir.filePath(QStringLiteral("missing.pmd"));
        const auto boxes = run("Laden1", {choose(path)});
        // The size is checked first because a failed comparison returns from the test, which keeps
        // front() from being called on an empty list.
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().title, QStringLiteral("Velkaro V1.2"));
        QCOMPARE(boxes.front().text, QStringLiteral("Cannot open file %1. The file does not exist.").arg(path));
        QCOMPARE(fields(), QStringList({"1", "2", "3", "4", "5"}));
    }

    // A file name is shown as it is spelt: "<b>" and "&amp;" are part of it.
    void nameWithMarkupIsShownAsPlainText()
    {
        const QString path = m_dir.filePath(QStringLiteral("boat <b>old &amp; new.pmd"));
        const auto boxes = run("Laden1", {choose(path)});
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().text, QStringLiteral("Cannot open file %1. The file does not exist.").arg(path));
        // The text alone would match even if the box rendered the markup, so the format is checked
        // as well.
        QCOMPARE(boxes.front().textFormat, Qt::PlainText);
    }

    // Chosen in the open dialog, a named pipe without a writer is refused at
    // once instead of blocking the window.
    void namedPipeIsRefusedWithoutWaiting()
    {
        setFields({"1", "2", "3", "4", "5"});
        const QString path = m_dir.filePath(QStringLiteral("pipe.pmd"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
        // The run has to come back by itself: opening a pipe for reading normally waits until
        // someone opens it for writing.
        const auto boxes = run("Laden1", {choose(path)});
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().text, QStringLiteral("Cannot open file %1. It is not a regular file.").arg(path));
        QCOMPARE(fields(), QStringList({"1", "2", "3", "4", "5"}));
    }

    // The fields have no length limit: a long record loads whole and the
    // next save writes it back byte for byte.
    void longRecordLoadsWholeAndSavesBack()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.pmd"));
        // Longer than the 32767 characters a QLineEdit holds by default, so a field left at that
        // limit would cut the text.
        const QByteArray longText(40000, '7');
        QByteArray record(4, '\0');
        // The length goes in as four little-endian bytes: 40000 is 40 9C 00 00 in hex.
        qToLittleEndian<qint32>(static_cast<qint32>(longText.size()), record.data());
        // The example with its first record, "5500", made 40,000 bytes long.
        const QByteArray content = record + longText + m_example33.mid(8);
        writeBytes(path, content);
        QVERIFY(run("Laden1", {choose(path)}).empty());
        QCOMPARE(edit(1)->text().size(), 40000);
        const QString copy = m_dir.filePath(QStringLiteral("copy.pmd"));
        QVERIFY(run("Speichern1", {choose(copy)}).empty());
        QCOMPARE(bytes(copy), content);
    }

    void longPasteIsNotCut()
    {
        QApplication::clipboard()->setText(QString(1000000, QLatin1Char('9')));
        edit(1)->clear();
        // Goes through the clipboard, as a paste takes another path into the field than setText
        // does.
        edit(1)->paste();
        QCOMPARE(edit(1)->text().size(), 1000000);
    }

    void unwritableFolderIsReportedAndOldFileKept()
    {
        const QString existing = m_dir.filePath(QStringLiteral("keep.pmd"));
        writeBytes(existing, m_example33);
        // Same file name, but in a folder that does not exist, so the save has to fail without
        // touching the file of that name one level up.
        const QString path = m_dir.filePath(QStringLiteral("no-such-folder/keep.pmd"));
        const auto boxes = run("Speichern1", {choose(path)});
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().text, QStringLiteral("Cannot create file %1. The folder does not exist.").arg(path));
        QCOMPARE(bytes(existing), m_example33);
    }

    // A save that breaks off while writing reports the failure and leaves the
    // file it would have replaced as it was. The file size limit makes the
    // write fail even when the tests run as root; the program's start-up, not
    // the test, keeps the limit from ending the process.
    void failedSaveKeepsTheTargetIntact()
    {
        const QString path = m_dir.filePath(QStringLiteral("target.pmd"));
        writeBytes(path, m_example33);
        // The first record alone takes 4 + 20 = 24 bytes, well over the limit of 10 set below, so
        // the write is bound to fail.
        setFields({"12345678901234567890", "2", "3", "4", "5"});

        // Declared outside the block so that the boxes outlive the limit, which is lifted before
        // the checks.
        std::vector<velkaro::testing_support::ShownBox> boxes;
        {
            struct sigaction current {};
            // Passing no new action only reads the present one. By default this signal ends the
            // process, so the program must already be ignoring it.
            QCOMPARE(::sigaction(SIGXFSZ, nullptr, &current), 0);
            QVERIFY(current.sa_handler == SIG_IGN);
            const velkaro::testing_support::FileSizeLimit limit(
                10, velkaro::testing_support::FileSizeLimit::Signal::kAsItIs);
            QVERIFY(limit.active());
            boxes = run("Speichern1", {choose(path)});
        }

        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().text, QStringLiteral("Cannot create file %1. The file would be too large.").arg(path));
        QCOMPARE(bytes(path), m_example33);
        // Exactly one matching entry means that no half-written file stays behind; hidden files
        // are counted too, as a temporary one may begin with a dot.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("target")).size(), 1);
    }

    void damagedFilesChangeNoField_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        // The first three records take 8 + 6 + 8 = 22 bytes, so 25 leave only three of the four
        // length bytes of record 4.
        QTest::newRow("cut in record 4") << m_example33.left(25) << "record 4 is cut short";
        // Four FF bytes read as a signed 32-bit number are -1.
        QTest::newRow("negative length") << QByteArray("\xFF\xFF\xFF\xFF", 4) << "record 1 has a negative length";
        QTest::newRow("empty file") << QByteArray() << "record 1 is cut short";
    }

    // Runs once for each row. In the first row three records are whole and still no field may
    // change, so a load has to read all five before it fills in any.
    void damagedFilesChangeNoField()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        const QString path = m_dir.filePath(QStringLiteral("damaged.pmd"));
        writeBytes(path, content);
        setFields({"1", "2", "3", "4", "5"});
        const auto boxes = run("Laden1", {choose(path)});
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().text, QStringLiteral("Cannot load alignment file %1: %2.").arg(path, problem));
        QCOMPARE(fields(), QStringList({"1", "2", "3", "4", "5"}));
    }

#ifndef _WIN32
private:
    // Removes a file Qt cannot name (and so QTemporaryDir cannot remove).
    struct RemovedByBytes {
        // Removal in a destructor also happens when a check returns early from the test.
        QByteArray name;
        ~RemovedByBytes() { std::remove(name.constData()); }
    };

    // A file whose name is not valid UTF-8, written by its bytes (Qt cannot
    // name it), beside an ordinary one.
    QString folderWithNameThatIsNotUtf8(const QString& tag, QByteArray& rawName)
    {
        const QString folder = m_dir.filePath(QStringLiteral("names-") + tag);
        QDir().mkpath(folder);
        // The point after the stray byte ends the hex escape, as it is no hex digit.
        rawName = QFile::encodeName(folder) + "/boat\xff.pmd";
        FILE* out = std::fopen(rawName.constData(), "wb");
        if (out) {
            std::fwrite(m_example33.constData(), 1, static_cast<std::size_t>(m_example33.size()), out);
            std::fclose(out);
        }
        writeBytes(QDir(folder).filePath(QStringLiteral("other.pmd")), m_example33);
        return folder;
    }

private slots:
    // The dialog's own list leaves such a file out, so it cannot be picked
    // there: what is listed is only the ordinary file.
    void dialogDoesNotListNameThatIsNotUtf8()
    {
        QByteArray rawName;
        const QString folder = folderWithNameThatIsNotUtf8(QStringLiteral("list"), rawName);
        const RemovedByBytes removed{rawName};
        QStringList listed;
        const auto look = [&](QFileDialog* dialog) {
            dialog->setDirectory(folder);
            auto* model = dialog->findChild<QFileSystemModel*>();
            if (model) {
                const QModelIndex at = model->index(folder);
                // The model reads the folder in the background, so its rows arrive later; the wait
                // is limited to 5 s. Its result is ignored because an empty list fails the
                // comparison at the end anyway.
                static_cast<void>(QTest::qWaitFor([&] { return model->rowCount(at) > 0; }, 5000));
                for (int row = 0; row < model->rowCount(at); ++row)
                    listed << model->index(row, 0, at).data().toString();
            }
            // Called by name so that the dialog closes at once, without choosing a file.
            QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
        };
        QVERIFY(run("Laden1", {look}).empty());
        QCOMPARE(listed, QStringList{QStringLiteral("other.pmd")});
    }

    // Where a name with U+FFFD in place of the stray byte reaches the program
    // (a dialog of the desktop, a typed name), it names another file: nothing
    // is saved or loaded under it, and the user is told why.
    void nameThatIsNotUtf8IsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sentence");
        // Each row pairs a command with the start of its message, as save and load share the
        // reason but not the opening words.
        QTest::newRow("save") << "Speichern1"
                              << "Cannot create file %1";
        QTest::newRow("load") << "Laden1"
                              << "Cannot open file %1";
    }

    void nameThatIsNotUtf8IsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, sentence);
        QByteArray rawName;
        const QString folder = folderWithNameThatIsNotUtf8(QTest::currentDataTag(), rawName);
        const RemovedByBytes removed{rawName};
        // Decoding puts U+FFFD in place of the stray byte, which is the form in which a dialog
        // would hand the name over. The next line makes sure that this happened.
        const QString handedOver = QFile::decodeName(rawName);
        QVERIFY(handedOver.contains(QChar::ReplacementCharacter));
        setFields({"1", "2", "3", "4", "5"});
        const auto boxes = run(command.toLatin1().constData(), {choose(handedOver)});
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes.front().text,
                 sentence.arg(handedOver) +
                     QStringLiteral(". Its name is not valid UTF-8 text and could not be kept exactly."));
        QCOMPARE(fields(), QStringList({"1", "2", "3", "4", "5"}));
        // Qt leaves the raw name out of the listing, so the ordinary file is the only one
        // expected.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("other.pmd")});  // nothing new
        struct stat st {};
        // Asked with the raw bytes, because Qt cannot name this file: it must still exist with its
        // 33 bytes after the refused command.
        QCOMPARE(::stat(rawName.constData(), &st), 0);
        QCOMPARE(static_cast<qint64>(st.st_size), static_cast<qint64>(m_example33.size()));
    }
#endif
};

// The class is declared in a source file and not in a header, so its moc output has to be included
// after it.
VELKARO_WINDOW_TEST_MAIN(AlignmentTest)
#include "alignment_test.moc"
