/*
 * Fills the comparison table, the four labels under it and the ranking text for a cruise RPM, all
 * from the log that m_context hands out. A change of order marks the page stale and calls refresh,
 * which writes headings, rows, labels and ranking in that sequence. SortBox and DescendingBox hold
 * the order, and a click on a heading works through them, so mouse and keyboard share one path. A
 * new RPM skips refresh and asks for the ranking alone.
 */
#include "trial_log/comparison_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "trial_log/paged_rows_model.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"
#include "velkaro/core/propeller_ranking.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

// Builds and connects the widgets without querying the log; m_stale starts true, so the first
// refresh with the page shown does that. The context is kept by reference and must outlive the
// page.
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
    // The sort choices are the leading headings, so an index in SortBox is also the column number
    // in the table. The header clicks and the sort indicator below rely on that.
    SortBox->addItems(ComparisonHeadings(m_context.unit()).mid(0, kComparisonSortColumns));
    DescendingBox = new QCheckBox(QStringLiteral("Hi&ghest first"), this);
    DescendingBox->setObjectName(QStringLiteral("DescendingBox"));
    sortRow->addWidget(MakeLogLabel(this, "Sort &by", SortBox));
    sortRow->addWidget(SortBox);
    sortRow->addWidget(DescendingBox);
    sortRow->addStretch();
    column->addLayout(sortRow);
    // The comparison above, "Which propeller" below; the user shares the
    // height between them.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("ComparisonSplit"));
    split->setChildrenCollapsible(false);
    column->addWidget(split, 1);
    auto* upper = new QWidget(split);
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->addWidget(ComparisonTable, 1);
    // What the figures rest on and what they answer, in sentences a screen
    // reader reads as they stand.
    for (auto [label, name] : {std::pair{&CountsLabel, "CountsLabel"},
                               std::pair{&VerdictLabel, "VerdictLabel"},
                               std::pair{&CupNoteLabel, "CupNoteLabel"},
                               std::pair{&MixedLoadsLabel, "MixedLoadsLabel"}}) {
        *label = new QLabel(upper);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setWordWrap(true);
        (*label)->setTextFormat(Qt::PlainText);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The labels stand under the table in the order of the list above; refresh hides those
        // that have nothing to say.
        upperColumn->addWidget(*label);
    }
    auto* lower = new QWidget(split);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(0, 0, 0, 0);
    auto* rpmRow = new QHBoxLayout;
    CruiseRpmEdit = new QLineEdit(QStringLiteral("4000"), lower);
    CruiseRpmEdit->setObjectName(QStringLiteral("CruiseRpmEdit"));
    CruiseRpmEdit->setAccessibleName(QStringLiteral("Which propeller at cruise RPM"));
    // The limit is the width of twelve zeros in the field's own font, so it grows with the font.
    CruiseRpmEdit->setMaximumWidth(QFontMetrics(CruiseRpmEdit->font()).horizontalAdvance(QStringLiteral("000000")) * 2);
    rpmRow->addWidget(MakeLogLabel(lower, "Which propeller at &cruise RPM", CruiseRpmEdit));
    rpmRow->addWidget(CruiseRpmEdit);
    rpmRow->addStretch();
    lowerColumn->addLayout(rpmRow);
    // Read-only text the keyboard reaches, selects and copies, and a screen
    // reader reads line by line.
    WhichPropellerText = new QPlainTextEdit(lower);
    WhichPropellerText->setObjectName(QStringLiteral("WhichPropellerText"));
    WhichPropellerText->setAccessibleName(QStringLiteral("Which propeller"));
    WhichPropellerText->setReadOnly(true);
    WhichPropellerText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    WhichPropellerText->setTabChangesFocus(true);
    lowerColumn->addWidget(WhichPropellerText, 1);
    split->addWidget(upper);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // editingFinished comes on Enter or when the focus leaves, so the log is not asked at every
    // key. The table does not depend on the RPM and is left alone.
    connect(CruiseRpmEdit, &QLineEdit::editingFinished, this, [this] { showWhichPropeller(); });

    // Connected after addItems, which makes entry 0 current and would otherwise already signal a
    // change here.
    connect(SortBox, &QComboBox::currentIndexChanged, this, [this] {
        m_stale = true;
        refresh();
    });
    connect(DescendingBox, &QCheckBox::toggled, this, [this] {
        m_stale = true;
        refresh();
    });
    // A click on the column already sorted by turns the direction round; a click on another moves
    // SortBox and keeps the direction. With SortBox at 0, clicking section 0 toggles
    // DescendingBox. Either way one control changes, and its own signal does the refresh.
    connect(ComparisonTable->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The columns after the sortable ones have no entry in SortBox.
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
    // A combo box without a current entry gives -1, which the clamp turns into 0, the first
    // column. The cast needs the enumerators to be numbered in the order of the headings.
    return static_cast<triallog::ComparisonColumn>(std::clamp(SortBox->currentIndex(), 0, kComparisonSortColumns - 1));
}

bool ComparisonPage::descending() const { return DescendingBox->isChecked(); }

void ComparisonPage::refresh()
{
    // A page that is not shown stays stale, so the change is picked up by the first refresh after
    // it becomes current.
    if (!m_stale || m_pages->currentWidget() != this)
        return;
    // Cleared before the queries: one that fails is not repeated until something marks the page
    // stale again.
    m_stale = false;
    const QStringList headings = ComparisonHeadings(m_context.unit());
    m_comparison->setHeadings(headings);
    // Renamed in place, since the unit may have changed. Clearing and refilling the box would lose
    // the user's choice and signal an index change, which calls refresh again.
    for (int i = 0; i < kComparisonSortColumns; ++i)
        SortBox->setItemText(i, headings[i]);
    // Without a log or a chosen setup the rows stay empty, and ShowRows below replaces the old
    // ones with none.
    std::vector<ShownRow> rows;
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup())
        rows = ComparisonRows(
            *log,
            m_context.setup(),
            m_context.unit(),
            sortColumn(),
            descending(),
            m_context.separator(),
            [this](const auto& failure) { return m_context.failed(failure); },
            m_context.filter());
    ShowRows(m_comparison, std::move(rows));
    // Stays empty under the same condition as the rows, which hides all four labels.
    ComparisonWords words;
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup())
        words = ComparisonInWords(
            *log,
            m_context.setup(),
            m_context.unit(),
            m_context.separator(),
            [this](const auto& failure) { return m_context.failed(failure); },
            m_context.filter());
    CountsLabel->setText(words.counts);
    VerdictLabel->setText(words.verdict);
    CupNoteLabel->setText(words.cupNote);
    MixedLoadsLabel->setText(words.mixedLoads);
    for (QLabel* label : {CountsLabel, VerdictLabel, CupNoteLabel, MixedLoadsLabel})
        label->setVisible(!label->text().isEmpty());
    // The ranking rests on the same setup, unit and filter as the table, so it is asked for again
    // as well.
    showWhichPropeller();
    // Set from the two boxes, so the arrow in the heading also follows an order chosen by
    // keyboard.
    ComparisonTable->horizontalHeader()->setSortIndicator(SortBox->currentIndex(),
                                                          descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    FitColumns(ComparisonTable);
}

QString ComparisonPage::cruiseRpm() const { return CruiseRpmEdit->text(); }

// Does not look at m_stale or at the page shown: refresh calls it after its own check, and the RPM
// field calls it directly.
void ComparisonPage::showWhichPropeller()
{
    const triallog::TrialLog* log = m_context.log();
    if (!log || !m_context.setup()) {
        WhichPropellerText->clear();
        return;
    }
    const std::optional<double> rpm = m_context.readNumber(CruiseRpmEdit->text());
    // Catches text that does not read as a number as well as 0 and negative values; the message
    // quotes what was typed.
    if (!rpm || *rpm <= 0) {
        WhichPropellerText->setPlainText(
            QStringLiteral("The cruise RPM \"%1\" is not a number above 0.").arg(CruiseRpmEdit->text()));
        return;
    }
    const auto answer =
        log->whichPropeller(m_context.setup(), m_context.unit(), *rpm, m_context.separator(), m_context.filter());
    // Must come before answer.value is dereferenced.
    if (m_context.failed(answer.failure))
        return;
    WhichPropellerText->setPlainText(RankingInWords(*answer.value));
}

// Gives plain text with a blank line between paragraphs, and an empty string when there is neither
// a purpose nor advice.
QString RankingInWords(const RankingAnswer& answer)
{
    QStringList paragraphs;
    for (const PurposeAnswer& purpose : answer.purposes) {
        QString paragraph = LogText(purpose.sentence);
        // Two missing items "a" and "b" add a second line to the paragraph, "Missing: a; b."
        if (!purpose.missing.empty()) {
            QStringList missing;
            for (const std::string& m : purpose.missing)
                missing << LogText(m);
            paragraph += QStringLiteral("\nMissing: %1.").arg(missing.join(QStringLiteral("; ")));
        }
        paragraphs << paragraph;
    }
    // The heading is written only when advice follows it. The advice is one paragraph, a line for
    // each piece, and the full stop is added here.
    if (!answer.pitchAdvice.empty()) {
        QStringList advice{QStringLiteral("Pitch advice:")};
        for (const std::string& line : answer.pitchAdvice)
            advice << LogText(line) + QLatin1Char('.');
        paragraphs << advice.join(QLatin1Char('\n'));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

}  // namespace velkaro::ui
