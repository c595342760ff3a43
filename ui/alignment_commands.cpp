#include "alignment_commands.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

#if !defined(_WIN32)
#include <dirent.h>
#endif

#include <cerrno>
#include <filesystem>

#include "velkaro/files/alignment_file.h"
#include "velkaro/files/code_page.h"

namespace velkaro::ui {

namespace {

const char* const kPmdFilter = "Propeller-Motor-Daten (*.pmd)";
const char* const kAllFilesFilter = "Alle Dateien (*)";

std::filesystem::path ToPath(const QString& name)
{
#if defined(_WIN32)
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

// The file dialog hands names over as text. Bytes that are not valid UTF-8
// arrive as U+FFFD, and that text encodes to other bytes: another file. (The
// program's own dialog does not list such files at all; a desktop's dialog
// or a typed name may still bring one.) A name is taken as it is only where
// it cannot have come from such bytes: it holds no U+FFFD, or its folder can
// be read and holds no other entry that reads the same (or does not exist).
bool NameIsExact(const QString& name)
{
#if defined(_WIN32)
    static_cast<void>(name);
    return true;
#else
    if (!name.contains(QChar::ReplacementCharacter))
        return true;
    const QFileInfo info(name);
    const QByteArray exact = QFile::encodeName(info.fileName());
    DIR* folder = ::opendir(QFile::encodeName(info.path()).constData());
    if (!folder)
        return errno == ENOENT || errno == ENOTDIR;  // nothing to mistake it for; the save or load says so
    bool onlyExact = true;
    while (const dirent* entry = ::readdir(folder))
        if (exact != entry->d_name && QString::fromUtf8(entry->d_name) == info.fileName())
            onlyExact = false;
    ::closedir(folder);
    return onlyExact;
#endif
}

std::optional<files::FileFailure> RefuseInexactName(const char* sentence, const QString& name)
{
    if (NameIsExact(name))
        return std::nullopt;
    return files::FileFailure{sentence + name.toStdString() +
                              ". Its name is not valid UTF-8 text and could not be kept exactly"};
}

// The folder of the file last saved or loaded while the program runs.
QString& LastUsedFolder()
{
    static QString folder;
    return folder;
}

// Where the dialogs start: the folder last used, else the user's Documents
// folder (home if there is none), never the working folder, which under
// Windows is the install folder a standard user cannot write to.
QString StartFolder()
{
    if (!LastUsedFolder().isEmpty())
        return LastUsedFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// Runs a file dialog for one command; an empty result means cancelled.
QString AskForFile(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters)
{
    QFileDialog dialog(parent, QString(), StartFolder());
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog1")
                                                         : QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (mode == QFileDialog::AcceptSave) {
        dialog.setDefaultSuffix(QStringLiteral("pmd"));
        // A saved alignment replaces an existing file without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString name = dialog.selectedFiles().constFirst();
    LastUsedFolder() = QFileInfo(name).absolutePath();
    return name;
}

}  // namespace

std::optional<files::FileFailure> SaveAlignment(QWidget* dialogParent, const AlignmentFields& fields)
{
    const QString name = AskForFile(dialogParent, QFileDialog::AcceptSave, {QString::fromLatin1(kPmdFilter)});
    if (name.isEmpty())
        return std::nullopt;
    if (auto refused = RefuseInexactName("Cannot create file ", name))
        return refused;
    files::AlignmentRecords records;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = files::Utf8ToCp1252(fields[i]->text().toStdString());
    return files::WriteAlignmentFile(ToPath(name), records);
}

std::optional<files::FileFailure> LoadAlignment(QWidget* dialogParent, const AlignmentFields& fields)
{
    const QString name = AskForFile(
        dialogParent, QFileDialog::AcceptOpen, {QString::fromLatin1(kPmdFilter), QString::fromLatin1(kAllFilesFilter)});
    if (name.isEmpty())
        return std::nullopt;
    if (auto refused = RefuseInexactName("Cannot open file ", name))
        return refused;
    const files::ReadOutcome outcome = files::ReadAlignmentFile(ToPath(name));
    if (outcome.failure)
        return outcome.failure;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(QString::fromStdString(files::Cp1252ToUtf8((*outcome.records)[i])));
    return std::nullopt;
}

}  // namespace velkaro::ui
