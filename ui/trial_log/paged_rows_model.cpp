/*
 * Holds the rows fetched so far and asks a query for the next page when a view wants more. reset()
 * stores the query and its total and drops the old rows; the view then calls canFetchMore and
 * fetchMore, which append pages until m_rows has reached m_total. Row count, texts and styles are
 * answered from m_rows alone, so drawing does not run the query.
 */
#include "trial_log/paged_rows_model.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <limits>

namespace velkaro::ui {

namespace {

// Three parts text to two parts background: plainly set back from the other
// rows, yet above 4.5:1 against the background in the light and the dark
// palette, which the disabled text colour is not.
QColor DimmedText()
{
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // For black text on white, (0 * 3 + 255 * 2) / 5 = 102, a dark grey; for white on black, 153.
    const auto mix = [](int a, int b) { return (a * 3 + b * 2) / 5; };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()), mix(text.blue(), base.blue()));
}

}  // namespace

PagedRowsModel::PagedRowsModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{
}

void PagedRowsModel::reset(std::int64_t total, Fetch fetch)
{
    beginResetModel();
    m_rows.clear();
    // An unknown total becomes the largest number there is, so canFetchMore stays true until a
    // short page brings m_total down to the real count.
    m_total = total < 0 ? std::numeric_limits<std::int64_t>::max() : total;
    m_fetch = std::move(fetch);
    endResetModel();
}

const ShownRow* PagedRowsModel::row(int index) const
{
    // The pointer goes into m_rows, so it holds good only until the next reset() or fetchMore().
    return index >= 0 && static_cast<std::size_t>(index) < m_rows.size() ? &m_rows[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

void PagedRowsModel::setFigureColumns(QList<int> columns) { m_figureColumns = std::move(columns); }

int PagedRowsModel::rowCount(const QModelIndex& parent) const
{
    // The rows fetched so far, not m_total: a view learns of the others as they are inserted. A
    // valid parent is a cell, and cells have no rows below them.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PagedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant PagedRowsModel::data(const QModelIndex& index, int role) const
{
    const ShownRow* shown = row(index.row());
    if (!shown || index.column() < 0 || index.column() >= m_headings.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A row may have fewer cells than there are headings; the rest show as empty.
        return index.column() < shown->cells.size() ? shown->cells[index.column()] : QString();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return shown->spoken;
    case Qt::TextAlignmentRole:
        return m_figureColumns.contains(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        return shown->dimmed ? QVariant(DimmedText()) : QVariant();
    case Qt::FontRole:
        if (shown->dimmed) {
            // Only the italic is set, so Qt's standard delegate takes family and size from the
            // view's own font.
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    default:
        return {};
    }
}

void PagedRowsModel::setHeadings(QStringList headings)
{
    // Another number of headings would change columnCount without the view being told, so such a
    // list is ignored.
    if (headings.size() != m_headings.size() || headings == m_headings)
        return;
    m_headings = std::move(headings);
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_headings.size()) - 1);
}

QVariant PagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_headings.size() ? m_headings[section] : QVariant();
    return section + 1;
}

bool PagedRowsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetch && static_cast<std::int64_t>(m_rows.size()) < m_total;
}

void PagedRowsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The minimum is taken in 64 bits, as an unknown total would not fit an int. With a total of
    // 150 the pages are 64, 64 and 22 rows.
    const auto wanted = static_cast<int>(std::min<std::int64_t>(kPageSize, m_total - std::ssize(m_rows)));
    std::vector<ShownRow> page = m_fetch(static_cast<std::int64_t>(m_rows.size()), wanted);
    // A short page is the end (also where another program deleted rows
    // since they were counted).
    if (std::ssize(page) < wanted)
        m_total = std::ssize(m_rows) + std::ssize(page);
    // With an unknown total and 128 rows, the third page comes back empty: m_total is 128 by now,
    // and beginInsertRows must not be given a last row before the first.
    if (page.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    std::move(page.begin(), page.end(), std::back_inserter(m_rows));
    endInsertRows();
}

}  // namespace velkaro::ui
