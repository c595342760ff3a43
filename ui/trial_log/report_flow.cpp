#include "trial_log/report_flow.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "look.h"

namespace velkaro::ui::report {

namespace {

constexpr int kFlowMargin = 90;
// The band at the foot of every page that holds its number.
constexpr int kFooterBand = 44;
constexpr int kTitleSize = 36;
// Between a cell's text and its row's rules, and its column's edges.
constexpr int kCellPad = 4;
constexpr int kSectionGap = 24;
constexpr int kWordsGap = 18;
// Below this the chart's texts crowd; a page of its own has room.
constexpr int kChartLeast = 480;
constexpr int kChartMost = 900;
constexpr std::int64_t kRunsPerFetch = 100;
const QColor kRuleGrey(0x90, 0x90, 0x90);

struct Column {
    double share = 0;  // of the page's width
    bool right = false;
};

const std::vector<Column> kComparisonColumns = {
    {0.12, false}, {0.13, false}, {0.11, true}, {0.12, true}, {0.10, true}, {0.18, true}, {0.24, false}};
const std::vector<Column> kPropellerColumns = {
    {0.16, false}, {0.34, false}, {0.12, true}, {0.12, true}, {0.10, true}, {0.16, false}};
const std::vector<Column> kCruiseColumns = {
    {0.20, false}, {0.12, true}, {0.16, true}, {0.16, true}, {0.18, true}, {0.18, true}};
const std::vector<Column> kHoleShotColumns = {
    {0.20, false}, {0.12, true}, {0.17, true}, {0.17, true}, {0.17, true}, {0.17, true}};
const std::vector<Column> kRunColumns = {{0.035, false},
                                         {0.18, false},
                                         {0.135, false},
                                         {0.08, true},
                                         {0.11, true},
                                         {0.11, true},
                                         {0.11, true},
                                         {0.09, true},
                                         {0.15, false}};

QFont ReportFont(int size, bool bold = false)
{
    // Unhinted, so that a line measured on one device fits on another.
    QFont font = MsSansSerif(size, bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The lines of a row's cells band by band: in each band, each column's
// line or an empty text. Headings of fewer lines sit low, on the rule.
std::vector<QStringList> RowBands(const std::vector<QStringList>& lines, bool heading)
{
    std::size_t count = 1;
    for (const QStringList& cell : lines)
        count = std::max(count, static_cast<std::size_t>(cell.size()));
    std::vector<QStringList> bands(count);
    for (QStringList& band : bands)
        band.resize(static_cast<int>(lines.size()));
    for (std::size_t c = 0; c < lines.size(); ++c) {
        const std::size_t skip = heading ? count - static_cast<std::size_t>(lines[c].size()) : 0;
        for (int i = 0; i < lines[c].size(); ++i)
            bands[skip + static_cast<std::size_t>(i)][static_cast<int>(c)] = lines[c][i];
    }
    return bands;
}

// A horizontal band of the page that is painted as one: a line of text, a
// row's line of cells, the chart. Bands of one block stay on one page when
// the block fits on a page.
struct Band {
    int height = 0;
    std::function<void(QPainter&, int y)> paint;
};
using Block = std::vector<Band>;

class Flow {
public:
    Flow(QPaintDevice& metrics, ReportSurface* surface, int pageCount)
        : m_metrics(metrics), m_surface(surface), m_pageCount(pageCount),
          m_area(kFlowMargin, kFlowMargin, kPageWidth - 2 * kFlowMargin, kPageHeight - 2 * kFlowMargin - kFooterBand),
          m_y(m_area.top())
    {
    }

    int pages() const { return m_page; }
    int width() const { return m_area.width(); }
    int left() const { return m_area.left(); }

    // The lines `text` takes in `width`: at word boundaries, and inside a
    // word only where it is longer than the line.
    QStringList wrap(const QString& words, const QFont& font, int width) const
    {
        // "km/h" is one word: a word joiner after each slash keeps the
        // line from breaking there, and is taken out again.
        const QChar joiner(0x2060);
        QString text = words;
        text.replace(QLatin1Char('/'), QStringLiteral("/") + joiner);
        QStringList lines;
        QTextLayout layout(text, font, &m_metrics);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength()).remove(joiner).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    int lineHeight(const QFont& font) const
    {
        return static_cast<int>(std::ceil(QFontMetricsF(font, &m_metrics).lineSpacing()));
    }

    // Paints a line of text, and tells the surface.
    void text(QPainter& painter, const QRect& rect, const QFont& font, Qt::Alignment side, const QString& line) const
    {
        if (line.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(rect, static_cast<int>((side | Qt::AlignVCenter).toInt()), line);
        m_surface->painted(line);
    }

    // A text over the whole width, wrapped.
    Block paragraph(const QString& words, const QFont& font) const
    {
        Block block;
        const int height = lineHeight(font);
        for (const QString& line : wrap(words, font, width()))
            block.push_back({height, [this, line, font, height](QPainter& painter, int y) {
                                 text(painter, QRect(left(), y, width(), height), font, Qt::AlignLeft, line);
                             }});
        return block;
    }

    // One row of a table: each cell wrapped in its column, the row as tall
    // as its tallest cell, a rule under it unless words follow (`open`).
    // Headings stand on the rule.
    Block row(const QStringList& cells, const std::vector<Column>& columns, const QFont& font, bool heading,
              bool open = false) const
    {
        std::vector<QStringList> lines;
        std::vector<QRect> spans;
        int x = left();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int w = static_cast<int>(columns[c].share * width());
            // Words after a column of figures keep clear of them.
            const int gap = c > 0 && columns[c - 1].right && !columns[c].right ? kWordsGap : 0;
            spans.emplace_back(x + kCellPad + gap, 0, w - 2 * kCellPad - gap, 0);
            lines.push_back(c < static_cast<std::size_t>(cells.size())
                                ? wrap(cells[static_cast<int>(c)], font, spans.back().width())
                                : QStringList());
            x += w;
        }
        const std::vector<QStringList> bands = RowBands(lines, heading);
        const int height = lineHeight(font);
        Block block;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const int top = b == 0 ? kCellPad : 0;
            const int bottom = b + 1 == bands.size() && !open ? kCellPad : 0;
            block.push_back(
                {top + height + bottom,
                 [this, texts = bands[b], spans, columns, font, height, top, bottom](QPainter& painter, int y) {
                     for (std::size_t c = 0; c < columns.size(); ++c)
                         text(painter,
                              QRect(spans[c].left(), y + top, spans[c].width(), height),
                              font,
                              columns[c].right ? Qt::AlignRight : Qt::AlignLeft,
                              texts[static_cast<int>(c)]);
                     if (bottom > 0)
                         rule(painter, y + top + height + bottom);
                 }});
        }
        return block;
    }

    // Lines of words under a row, from its second column to the edge.
    Block below(const QString& words, const std::vector<Column>& columns, const QFont& font) const
    {
        const int indent = static_cast<int>(columns[0].share * width()) + kCellPad;
        const int height = lineHeight(font);
        Block block;
        for (const QString& line : wrap(words, font, width() - indent - kCellPad))
            block.push_back({height, [this, line, font, height, indent](QPainter& painter, int y) {
                                 text(painter,
                                      QRect(left() + indent, y, width() - indent - kCellPad, height),
                                      font,
                                      Qt::AlignLeft,
                                      line);
                             }});
        if (!block.empty()) {
            block.back().height += kCellPad;
            auto paintLast = block.back().paint;
            block.back().paint = [this, paintLast, height](QPainter& painter, int y) {
                paintLast(painter, y);
                rule(painter, y + height + kCellPad);
            };
        }
        return block;
    }

    void rule(QPainter& painter, int y) const
    {
        painter.setPen(QPen(kRuleGrey, 1));
        painter.drawLine(left(), y, m_area.right(), y);
    }

    void gap(int height) { m_y = std::min(m_y + height, m_area.bottom()); }
    int room() const { return m_area.bottom() - m_y; }
    bool atTop() const { return m_y == m_area.top(); }

    // What starts every new page of a table: its headings.
    void repeatOnNewPage(std::function<Block()> headings) { m_repeat = std::move(headings); }

    // Places a block: on this page when it fits, else on the next; a block
    // taller than a page goes band by band.
    void place(const Block& block)
    {
        int total = 0;
        for (const Band& band : block)
            total += band.height;
        if (total > room() && !atTop())
            newPage();
        for (const Band& band : block) {
            if (band.height > room() && !atTop())
                newPage();
            if (m_surface)
                band.paint(m_surface->painter(), m_y);
            m_y += band.height;
        }
    }

    // A band of a given height drawn by `paint` into its rectangle.
    void placeArea(int height, const std::function<void(QPainter&, const QRect&)>& paint)
    {
        place({{height, [this, height, paint](QPainter& painter, int y) {
                    paint(painter, QRect(left(), y, width(), height));
                }}});
    }

    void newPage()
    {
        footer();
        if (m_surface)
            m_surface->nextPage();
        ++m_page;
        m_y = m_area.top();
        if (m_repeat)
            for (const Band& band : m_repeat()) {
                if (m_surface)
                    band.paint(m_surface->painter(), m_y);
                m_y += band.height;
            }
    }

    void footer() const
    {
        if (!m_surface)
            return;
        const QFont font = ReportFont(kBodySize);
        text(m_surface->painter(),
             QRect(left(), m_area.bottom() + kFooterBand - lineHeight(font), width(), lineHeight(font)),
             font,
             Qt::AlignHCenter,
             QStringLiteral("Page %1 of %2").arg(m_page).arg(m_pageCount));
    }

private:
    QPaintDevice& m_metrics;
    ReportSurface* m_surface;
    int m_pageCount;
    QRect m_area;  // without the foot
    int m_y;
    int m_page = 1;
    std::function<Block()> m_repeat;
};

Block Joined(Block first, const Block& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void FlowHeading(Flow& flow, const ReportContent& content)
{
    flow.place(flow.paragraph(content.title, ReportFont(kTitleSize, true)));
    flow.gap(10);
    const QFont body = ReportFont(kBodySize);
    flow.place(flow.paragraph(content.setupInWords, body));
    flow.gap(10);
    flow.place(
        flow.paragraph(QStringLiteral("Speeds in %1. Printed %2.").arg(content.unitName, content.printed), body));
    flow.gap(kSectionGap);
}

// A table whose headings come again on every page it runs onto; the
// headings (and the title) stay with its first row. `rows` is given the
// function that places a row; a table without rows is left out.
template <class Rows>
void FlowTable(Flow& flow, const QString& title, const QStringList& headings, const std::vector<Column>& columns,
               const Rows& rows)
{
    const QFont bold = ReportFont(kBodySize, true);
    Block first =
        Joined(title.isEmpty() ? Block() : flow.paragraph(title, bold), flow.row(headings, columns, bold, true));
    bool placed = false;
    rows([&](const Block& row) {
        if (placed) {
            flow.place(row);
            return;
        }
        flow.place(Joined(first, row));
        flow.repeatOnNewPage([&flow, headings, columns, bold] { return flow.row(headings, columns, bold, true); });
        placed = true;
    });
    flow.repeatOnNewPage({});
}

void FlowComparison(Flow& flow, const ReportContent& content)
{
    const QFont body = ReportFont(kBodySize);
    const QStringList headings = content.comparisonHeadings.mid(0, static_cast<int>(kComparisonColumns.size()));
    bool anyWarned = false;
    FlowTable(flow, QString(), headings, kComparisonColumns, [&](const auto& placeRow) {
        for (const ShownRow& shown : content.comparison) {
            QStringList cells = shown.cells;
            if (shown.warning) {
                cells[2] += QLatin1Char(' ') + WarningMark();
                anyWarned = true;
            }
            placeRow(flow.row(cells, kComparisonColumns, body, false));
        }
    });
    if (anyWarned)
        flow.place(flow.paragraph(WarningMark() + QStringLiteral(" has a warning: see the runs."), body));
    // The verdict and the run counts, set apart between two rules.
    if (!content.summaryLines.isEmpty()) {
        const Band ruled{kSectionGap / 2,
                         [&flow](QPainter& painter, int y) { flow.rule(painter, y + kSectionGap / 4); }};
        Block box{ruled};
        for (const QString& line : content.summaryLines)
            box = Joined(box, flow.paragraph(line, ReportFont(kBodySize, true)));
        box.push_back(ruled);
        flow.gap(kSectionGap / 2);
        flow.place(box);
    }
    flow.gap(kSectionGap);
}

void FlowWhichPropeller(Flow& flow, const ReportContent& content)
{
    if (content.whichPropeller.isEmpty())
        return;
    const QFont body = ReportFont(kBodySize);
    Block block = flow.paragraph(QStringLiteral("Which propeller"), ReportFont(kBodySize, true));
    for (const QString& line : content.whichPropeller)
        block = Joined(block, flow.paragraph(line, body));
    flow.place(block);
    flow.gap(kSectionGap);
}

void FlowCruiseAndHoleShots(Flow& flow, const ReportContent& content)
{
    const QFont body = ReportFont(kBodySize);
    if (!content.cruiseRows.empty()) {
        FlowTable(flow, QStringLiteral("Cruise"), content.cruiseHeadings, kCruiseColumns, [&](const auto& placeRow) {
            for (const QStringList& cells : content.cruiseRows)
                placeRow(flow.row(cells, kCruiseColumns, body, false));
        });
        for (const QString& note : content.cruiseNotes)
            flow.place(flow.paragraph(note, body));
        flow.gap(kSectionGap);
    }
    if (!content.holeShotRows.empty()) {
        FlowTable(
            flow, QStringLiteral("Hole shots"), content.holeShotHeadings, kHoleShotColumns, [&](const auto& placeRow) {
                for (const QStringList& cells : content.holeShotRows)
                    placeRow(flow.row(cells, kHoleShotColumns, body, false));
            });
        flow.gap(kSectionGap);
    }
}

void FlowPropellers(Flow& flow, const ReportContent& content)
{
    const QFont body = ReportFont(kBodySize);
    const QStringList headings = {QStringLiteral("Propeller"),
                                  QStringLiteral("Maker and model"),
                                  QStringLiteral("Diameter (in)"),
                                  QStringLiteral("Pitch (in)"),
                                  QStringLiteral("Blades"),
                                  QStringLiteral("Cup")};
    FlowTable(flow, QStringLiteral("Propellers"), headings, kPropellerColumns, [&](const auto& placeRow) {
        for (const ShownRow& p : content.propellers) {
            const QStringList cells = {p.cells[0],
                                       QStringLiteral("%1 %2").arg(p.cells[1], p.cells[2]).trimmed(),
                                       p.cells[3],
                                       p.cells[4],
                                       p.cells[5],
                                       p.cells[6]};
            placeRow(flow.row(cells, kPropellerColumns, body, false));
        }
    });
    flow.gap(kSectionGap);
}

// The chart drawn at screen size and scaled up, so that its texts are
// readable on paper.
void PaintChart(QPainter& painter, const QRect& area, const RunChart& chart)
{
    QPalette paper;
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::Mid, kRuleGrey);
    paper.setColor(QPalette::Highlight, QColor(0x30, 0x70, 0xC0));
    const double scale = 2.0;
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    chart.render(
        painter, QRect(0, 0, static_cast<int>(area.width() / scale), static_cast<int>(area.height() / scale)), paper);
    painter.restore();
}

void FlowChart(Flow& flow, const ReportContent& content)
{
    if (content.chart.series().empty())
        return;
    if (flow.room() < kChartLeast)
        flow.newPage();
    const int height = std::min(flow.room(), kChartMost);
    flow.placeArea(height,
                   [&content](QPainter& painter, const QRect& area) { PaintChart(painter, area, content.chart); });
    flow.gap(kSectionGap);
}

std::optional<QString> FlowRuns(Flow& flow, const ReportContent& content, const RunFetch& fetch)
{
    const QFont body = ReportFont(kBodySize);
    if (content.runCount == 0) {
        flow.place(flow.paragraph(QStringLiteral("The setup has no runs yet."), body));
        return std::nullopt;
    }
    std::optional<QString> failure;
    FlowTable(flow, QStringLiteral("Runs"), content.runHeadings, kRunColumns, [&](const auto& placeRow) {
        std::vector<RunLine> lines;
        for (std::int64_t offset = 0; offset < content.runCount && !failure; offset += kRunsPerFetch) {
            lines.clear();
            failure = fetch(offset, std::min(kRunsPerFetch, content.runCount - offset), lines);
            for (const RunLine& run : lines) {
                // The rule goes under the words, not between them and their run.
                Block block = flow.row(run.cells, kRunColumns, body, false, !run.below.isEmpty());
                if (!run.below.isEmpty())
                    block = Joined(block, flow.below(run.below, kRunColumns, body));
                placeRow(block);
            }
        }
    });
    return failure;
}

}  // namespace

QString WarningMark() { return QStringLiteral("\u26A0"); }

FlowOutcome FlowReport(const ReportContent& content, const RunFetch& fetch, QPaintDevice& metrics,
                       ReportSurface* surface, int pageCount)
{
    Flow flow(metrics, surface, pageCount);
    FlowHeading(flow, content);
    FlowComparison(flow, content);
    FlowWhichPropeller(flow, content);
    FlowPropellers(flow, content);
    FlowCruiseAndHoleShots(flow, content);
    FlowChart(flow, content);
    FlowOutcome outcome;
    outcome.failure = FlowRuns(flow, content, fetch);
    flow.footer();
    outcome.pages = flow.pages();
    return outcome;
}

}  // namespace velkaro::ui::report
