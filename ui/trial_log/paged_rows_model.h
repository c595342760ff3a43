#pragma once

// A table of the test log the view fetches a page at a time as it is
// scrolled, over a query of the log: a log of a whole season opens at
// once, whatever its size. The rows come as texts ready to show (numbers
// written by the regional rules), each with a sentence a screen reader
// speaks for it.

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace velkaro::ui {

struct ShownRow {
    std::int64_t id = 0;
    QStringList cells;
    QString spoken;  // the whole row in words
    bool warning = false;
    bool dimmed = false;  // set aside: shown, in italics and set back
};

class PagedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // About two screenfuls: a view asks again as it is scrolled.
    static constexpr int kPageSize = 64;

    using Fetch = std::function<std::vector<ShownRow>(std::int64_t offset, int limit)>;

    PagedRowsModel(QStringList headings, QObject* parent = nullptr);

    // Starts over with a query of `total` rows, or of rows up to the first
    // short page when `total` is kUnknown (no count to wait for when a large
    // log opens); nothing is fetched until a view asks.
    static constexpr std::int64_t kUnknown = -1;
    void reset(std::int64_t total, Fetch fetch);
    const ShownRow* row(int index) const;
    // Columns of figures, set right so that their decimal separators line up.
    void setFigureColumns(QList<int> columns);
    // Headings that follow a choice (the unit of the speeds); as many as
    // before.
    void setHeadings(QStringList headings);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QStringList m_headings;
    QList<int> m_figureColumns;
    std::vector<ShownRow> m_rows;
    std::int64_t m_total = 0;
    Fetch m_fetch;
};

}  // namespace velkaro::ui
