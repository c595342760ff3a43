/*
 * Builds the buttons, tables and labels of the test log alike, and ties tables to the paged model
 * that feeds them. A page makes a table, fills its model with ShowRows, fits the columns and later
 * asks SelectedId which row is meant. The widgets belong to the parent passed in; a table does not
 * own its model.
 */
#include "trial_log/trial_log_controls.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QTableView>

#include <algorithm>

#include "look.h"

namespace velkaro::ui {

QPushButton* MakeLogButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog a push button is otherwise an automatic default, and Enter could press it.
    button->setAutoDefault(false);
    return button;
}

QTableView* MakeLogTable(QWidget* parent, const char* name, const char* spoken, QAbstractItemModel* model)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(QString::fromUtf8(spoken));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of walking through the cells.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(table->font()).height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return table;
}

QLabel* MakeLogLabel(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setFont(MsSansSerif(kLogLabelSize));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The rows are fetched now rather than at the next layout, so the widths
// are measured on them.
void FitColumns(QTableView* table)
{
    QAbstractItemModel* model = table->model();
    if (model->rowCount() == 0 && model->canFetchMore({}))
        model->fetchMore({});
    table->resizeColumnsToContents();
    // No column takes more than a third of the window, but the cap itself is at least 120 pixels:
    // a window 1200 wide allows 400, one 300 wide allows 120.
    const int widest = std::max(120, table->window()->width() / 3);
    for (int c = 0; c < model->columnCount(); ++c)
        table->setColumnWidth(c, std::min(table->columnWidth(c), widest));
}

void ShowRows(PagedRowsModel* model, std::vector<ShownRow> rows)
{
    // Counted before the rows are moved into the function below, which then owns them and serves
    // the model's pages.
    const auto total = static_cast<std::int64_t>(rows.size());
    model->reset(total, [rows = std::move(rows)](std::int64_t offset, int limit) {
        // Offset and limit are both cut to what is there: of 10 rows, offset 8 with limit 5 gives
        // the last two, and an offset past the end gives none.
        const auto first = rows.begin() + std::min<std::int64_t>(offset, static_cast<std::int64_t>(rows.size()));
        return std::vector<ShownRow>(first, first + std::min<std::int64_t>(limit, rows.end() - first));
    });
}

// Returns 0 when there is no current row or the model has no row to give for it.
std::int64_t SelectedId(const QTableView* view, const PagedRowsModel* model)
{
    // The row with the keyboard's focus is the one chosen: a table that
    // takes the focus makes its first row current without selecting it.
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (!current.isValid())
        return 0;
    const ShownRow* row = model->row(current.row());
    return row ? row->id : 0;
}

void DeleteKeyPresses(QTableView* view, QPushButton* button)
{
    // The shortcut acts only while the table itself has the focus, so Delete keeps its meaning in
    // text fields nearby.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, view, nullptr, nullptr, Qt::WidgetShortcut);
    // The button is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(deleteKey, &QShortcut::activated, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

}  // namespace velkaro::ui
