#include "trial_log/comparison_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "trial_log/paged_rows_model.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

ComparisonPage::ComparisonPage(const TrialLogContext& context, QTabWidget* pages)
    : QWidget(pages), m_context(context), m_pages(pages)
{
    m_comparison = new PagedRowsModel(ComparisonHeadings(m_context.unit()), this);
    m_comparison->setFigureColumns({2, 3, 4});
    ComparisonTable = MakeLogTable(this, "ComparisonTable", "Comparison of the propellers", m_comparison);
    ComparisonTable->horizontalHeader()->setSectionsClickable(true);
    ComparisonTable->horizontalHeader()->setSortIndicatorShown(true);
    auto* column = new QVBoxLayout(this);
    auto* sortRow = new QHBoxLayout;
    SortBox = new QComboBox(this);
    SortBox->setObjectName(QStringLiteral("SortBox"));
    SortBox->setAccessibleName(QStringLiteral("Sort by"));
    SortBox->addItems(ComparisonHeadings(m_context.unit()).mid(0, kComparisonSortColumns));
    DescendingBox = new QCheckBox(QStringLiteral("Hi&ghest first"), this);
    DescendingBox->setObjectName(QStringLiteral("DescendingBox"));
    sortRow->addWidget(MakeLogLabel(this, "Sort &by", SortBox));
    sortRow->addWidget(SortBox);
    sortRow->addWidget(DescendingBox);
    sortRow->addStretch();
    column->addLayout(sortRow);
    column->addWidget(ComparisonTable, 1);
    // What the figures rest on and what they answer, in sentences a screen
    // reader reads as they stand.
    for (auto [label, name] : {std::pair{&CountsLabel, "CountsLabel"},
                               std::pair{&VerdictLabel, "VerdictLabel"},
                               std::pair{&CupNoteLabel, "CupNoteLabel"}}) {
        *label = new QLabel(this);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setWordWrap(true);
        (*label)->setTextFormat(Qt::PlainText);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(*label);
    }

    connect(SortBox, &QComboBox::currentIndexChanged, this, [this] {
        m_stale = true;
        refresh();
    });
    connect(DescendingBox, &QCheckBox::toggled, this, [this] {
        m_stale = true;
        refresh();
    });
    connect(ComparisonTable->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= SortBox->count())
            return;
        if (SortBox->currentIndex() == section)
            DescendingBox->toggle();
        else
            SortBox->setCurrentIndex(section);
    });
}

triallog::ComparisonColumn ComparisonPage::sortColumn() const
{
    return static_cast<triallog::ComparisonColumn>(std::clamp(SortBox->currentIndex(), 0, kComparisonSortColumns - 1));
}

bool ComparisonPage::descending() const { return DescendingBox->isChecked(); }

void ComparisonPage::refresh()
{
    if (!m_stale || m_pages->currentWidget() != this)
        return;
    m_stale = false;
    const QStringList headings = ComparisonHeadings(m_context.unit());
    m_comparison->setHeadings(headings);
    for (int i = 0; i < kComparisonSortColumns; ++i)
        SortBox->setItemText(i, headings[i]);
    std::vector<ShownRow> rows;
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup())
        rows = ComparisonRows(*log,
                              m_context.setup(),
                              m_context.unit(),
                              sortColumn(),
                              descending(),
                              m_context.separator(),
                              [this](const auto& failure) { return m_context.failed(failure); });
    ShowRows(m_comparison, std::move(rows));
    ComparisonWords words;
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup())
        words = ComparisonInWords(
            *log, m_context.setup(), m_context.unit(), m_context.separator(), [this](const auto& failure) {
                return m_context.failed(failure);
            });
    CountsLabel->setText(words.counts);
    VerdictLabel->setText(words.verdict);
    CupNoteLabel->setText(words.cupNote);
    for (QLabel* label : {CountsLabel, VerdictLabel, CupNoteLabel})
        label->setVisible(!label->text().isEmpty());
    ComparisonTable->horizontalHeader()->setSortIndicator(SortBox->currentIndex(),
                                                          descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    FitColumns(ComparisonTable);
}

}  // namespace velkaro::ui
