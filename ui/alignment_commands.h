#pragma once

#include <array>
#include <optional>

#include "velkaro/files/alignment_file.h"

class QLineEdit;
class QWidget;

namespace velkaro::ui {

// The five input fields in record order: Edit1 (RPM) to Edit5 (measured speed).
using AlignmentFields = std::array<QLineEdit*, files::kAlignmentRecordCount>;

// "Save alignment" and "Load alignemt": each asks for a file first and does
// nothing when the user cancels. A failure is returned for the error report;
// a failed load changes no field.
std::optional<files::FileFailure> SaveAlignment(QWidget* dialogParent, const AlignmentFields& fields);
std::optional<files::FileFailure> LoadAlignment(QWidget* dialogParent, const AlignmentFields& fields);

}  // namespace velkaro::ui
