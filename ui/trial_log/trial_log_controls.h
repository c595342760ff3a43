#pragma once

// The controls the test log's frame and pages are made of, made one way:
// buttons that are never the default, tables of whole rows read by a
// screen reader, labels that lead to their control, and a command that
// runs inside the guard.

#include <QPushButton>

#include <cstdint>
#include <vector>

#include "command_guard.h"
#include "trial_log/paged_rows_model.h"

class QAbstractItemModel;
class QLabel;
class QTableView;

namespace velkaro::ui {

constexpr int kLogTextSize = 11;
constexpr int kLogLabelSize = 15;

QPushButton* MakeLogButton(QWidget* parent, const char* name, const char* caption);
QTableView* MakeLogTable(QWidget* parent, const char* name, const char* spoken, QAbstractItemModel* model);
QLabel* MakeLogLabel(QWidget* parent, const char* caption, QWidget* buddy);

// Columns as wide as their first page of texts, none wider than a third of
// the window.
void FitColumns(QTableView* table);

// Rows already at hand, handed to the view a page at a time as the rest.
void ShowRows(PagedRowsModel* model, std::vector<ShownRow> rows);

// The id of the row with the keyboard's focus; 0 when there is none.
std::int64_t SelectedId(const QTableView* view, const PagedRowsModel* model);

// `button` runs `handler` of `owner` inside the command guard.
template <class Owner>
void ConnectCommand(QPushButton* button, Owner* owner, void (Owner::*handler)())
{
    QObject::connect(button, &QPushButton::clicked, owner, [owner, handler] {
        GuardCommand([owner, handler] { (owner->*handler)(); });
    });
}

// The Delete key in `view` does what `button` does, when it could be
// pressed: the Delete buttons have no access key left.
void DeleteKeyPresses(QTableView* view, QPushButton* button);

}  // namespace velkaro::ui
