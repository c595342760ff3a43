#pragma once

class QWidget;

namespace velkaro::ui {

// "Save alignment" and "Load alignemt": the texts of the fields named Edit1
// to Edit5 among `mainWindow`'s children, in that order. Both ask for a file
// first and do nothing when the user cancels; failures are thrown as
// files::FileError for the error report.
void SaveAlignment(QWidget* mainWindow);
void LoadAlignment(QWidget* mainWindow);

}  // namespace velkaro::ui
