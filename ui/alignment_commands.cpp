#include "alignment_commands.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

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
    const files::ReadOutcome outcome = files::ReadAlignmentFile(ToPath(name));
    if (outcome.failure)
        return outcome.failure;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(QString::fromStdString(files::Cp1252ToUtf8((*outcome.records)[i])));
    return std::nullopt;
}

}  // namespace velkaro::ui
