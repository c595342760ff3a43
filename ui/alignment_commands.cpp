#include "alignment_commands.h"

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>

#include "velkaro/files/alignment_file.h"
#include "velkaro/files/code_page.h"

namespace velkaro::ui {

namespace {

const char* const kPmdFilter = "Propeller-Motor-Daten (*.pmd)";
const char* const kAllFilesFilter = "Alle Dateien (*)";

QLineEdit* Field(QWidget* mainWindow, std::size_t number)
{
    auto* field = mainWindow->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(number));
    if (!field)
        throw std::logic_error("field Edit" + std::to_string(number) + " is missing");
    return field;
}

std::filesystem::path ToPath(const QString& name)
{
#if defined(_WIN32)
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

// Runs a file dialog for one command; an empty result means cancelled.
QString AskForFile(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters)
{
    QFileDialog dialog(parent);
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
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void SaveAlignment(QWidget* mainWindow)
{
    const QString name = AskForFile(mainWindow, QFileDialog::AcceptSave, {QString::fromLatin1(kPmdFilter)});
    if (name.isEmpty())
        return;
    files::AlignmentRecords records;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = files::Utf8ToCp1252(Field(mainWindow, i + 1)->text().toStdString());
    files::WriteAlignmentFile(ToPath(name), records);
}

void LoadAlignment(QWidget* mainWindow)
{
    const QString name = AskForFile(mainWindow, QFileDialog::AcceptOpen,
                                    {QString::fromLatin1(kPmdFilter), QString::fromLatin1(kAllFilesFilter)});
    if (name.isEmpty())
        return;
    const files::AlignmentRecords records = files::ReadAlignmentFile(ToPath(name));
    for (std::size_t i = 0; i < records.size(); ++i)
        Field(mainWindow, i + 1)->setText(QString::fromStdString(files::Cp1252ToUtf8(records[i])));
}

}  // namespace velkaro::ui
