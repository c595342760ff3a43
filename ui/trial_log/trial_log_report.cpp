#include "trial_log/trial_log_report.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <vector>

#include "look.h"
#include "trial_log/record_forms.h"
#include "trial_log/run_chart.h"
#include "trial_log/shown_rows.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// Propellers listed on the page; the rest are counted.
constexpr int kReportRows = 20;
constexpr int kReportColumns = 7;
constexpr int kReportMargin = 90;

// What the page shows, all read from the log before the file is touched.
struct ReportContent {
    QString title;
    QString setupInWords;
    QString unitName;
    QStringList headings;
    std::vector<ShownRow> comparison;
    RunChart chart;
};

// The top of the page: the title, the setup in words, the unit and the
// date; returns where the comparison starts.
int DrawReportHeading(QPainter& painter, QPdfWriter& pdf, const QRect& area, const ReportContent& content)
{
    const QFont title = MsSansSerif(36, true);
    const QFont body = MsSansSerif(22);
    painter.setPen(Qt::black);
    painter.setFont(title);
    int y = area.top();
    const int titleHeight = QFontMetrics(title, &pdf).height();
    painter.drawText(QRect(area.left(), y, area.width(), titleHeight), Qt::AlignLeft, content.title);
    y += titleHeight + 10;
    painter.setFont(body);
    const QFontMetrics bodyMetrics(body, &pdf);
    const QRect summaryRect = bodyMetrics.boundingRect(
        QRect(area.left(), y, area.width(), area.height()), Qt::TextWordWrap, content.setupInWords);
    painter.drawText(summaryRect, Qt::TextWordWrap, content.setupInWords);
    y = summaryRect.bottom() + 10;
    painter.drawText(
        QRect(area.left(), y, area.width(), bodyMetrics.height()),
        Qt::AlignLeft,
        QStringLiteral("Speeds in %1. Printed %2.")
            .arg(content.unitName, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    return y + bodyMetrics.height() + 20;
}

// The comparison table from `y`; returns where the chart starts.
int DrawReportComparison(QPainter& painter, QPdfWriter& pdf, const QRect& area, int y, const ReportContent& content)
{
    const QFont body = MsSansSerif(22);
    const QFont bold = MsSansSerif(22, true);
    const QFontMetrics bodyMetrics(body, &pdf);
    const double widths[kReportColumns] = {0.12, 0.07, 0.11, 0.12, 0.11, 0.11, 0.36};
    const int rowHeight = bodyMetrics.height() + 8;
    // The words after the last column of figures keep clear of it.
    const int wordsGap = 2 * bodyMetrics.averageCharWidth();
    const int total = static_cast<int>(content.comparison.size());
    const int maxRows = std::min(total, kReportRows);
    for (int r = -1; r < maxRows; ++r) {
        int x = area.left();
        painter.setFont(r < 0 ? bold : body);
        // The headings in two lines where they need them.
        const int height = r < 0 ? 2 * rowHeight : rowHeight;
        for (int c = 0; c < kReportColumns; ++c) {
            const int w = static_cast<int>(widths[c] * area.width());
            const Qt::Alignment side = c == 0 || c == 6 ? Qt::AlignLeft : Qt::AlignRight;
            const int gap = c == 6 ? wordsGap : 0;
            const QRect cellRect(x + 4 + gap, y, w - 8 - gap, height);
            if (r < 0)
                painter.drawText(cellRect,
                                 static_cast<int>((Qt::AlignBottom | side).toInt()) | Qt::TextWordWrap,
                                 content.headings[c]);
            else
                painter.drawText(
                    cellRect,
                    static_cast<int>((Qt::AlignVCenter | side).toInt()),
                    painter.fontMetrics().elidedText(
                        content.comparison[static_cast<std::size_t>(r)].cells[c], Qt::ElideRight, cellRect.width()));
            x += w;
        }
        y += height;
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(Qt::black);
    }
    if (total > maxRows)
        painter.drawText(QRect(area.left(), y, area.width(), rowHeight),
                         Qt::AlignLeft,
                         QStringLiteral("… and %1 more propellers.").arg(total - maxRows));
    return y + rowHeight;
}

// The chart, in the rest of the page, drawn at screen size and scaled up so
// its texts are readable on paper.
void DrawReportChart(QPainter& painter, const QRect& chartArea, const RunChart& chart)
{
    if (chartArea.height() <= 100)
        return;
    QPalette paper;
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::Mid, QColor(0x90, 0x90, 0x90));
    paper.setColor(QPalette::Highlight, QColor(0x30, 0x70, 0xC0));
    const double scale = 2.0;
    painter.save();
    painter.translate(chartArea.topLeft());
    painter.scale(scale, scale);
    chart.render(painter,
                 QRect(0, 0, static_cast<int>(chartArea.width() / scale), static_cast<int>(chartArea.height() / scale)),
                 paper);
    painter.restore();
}

// Reads the report's content from the log; the log's message when it
// cannot be read.
std::optional<QString> ReadReportContent(const triallog::TrialLog& log, const ReportChoices& choices,
                                         ReportContent& content)
{
    std::optional<triallog::LogFailure> first;
    const FailureSeen failed = [&first](const std::optional<triallog::LogFailure>& failure) {
        if (failure && !first)
            first = failure;
        return failure.has_value();
    };
    const auto setup = log.setup(choices.setup);
    if (!setup.value)
        return RefusedBecause(*setup.failure);
    content.title = QStringLiteral("Propeller test report: ") + LogText(setup.value->name);
    content.setupInWords = SetupInWords(*setup.value, choices.separator);
    content.unitName = UnitName(choices.unit);
    content.headings = ComparisonHeadings(choices.unit);
    content.comparison =
        ComparisonRows(log, choices.setup, choices.unit, choices.sortBy, choices.descending, choices.separator, failed);
    SetupChart chart = ChartOfSetup(log, choices.setup, choices.unit, failed);
    if (first)
        return RefusedBecause(*first);
    content.chart.setDecimalSeparator(choices.separator);
    content.chart.setSpeedUnit(content.unitName);
    content.chart.setWotRange(setup.value->wotFrom, setup.value->wotTo);
    content.chart.setNote(chart.note);
    content.chart.setSeries(std::move(chart.series));
    return std::nullopt;
}

}  // namespace

std::optional<QString> WriteTrialLogReport(const triallog::TrialLog& log, const ReportChoices& choices,
                                           const QString& path)
{
    ReportContent content;
    if (auto problem = ReadReportContent(log, choices, content))
        return problem;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(150);
        pdf.setTitle(content.title);
        pdf.setCreator(QStringLiteral("Velkaro"));
        QPainter painter(&pdf);
        const QRect pageRect(QPoint(0, 0), QSize(pdf.width(), pdf.height()));
        const QRect area = pageRect.adjusted(kReportMargin, kReportMargin, -kReportMargin, -kReportMargin);
        int y = DrawReportHeading(painter, pdf, area, content);
        y = DrawReportComparison(painter, pdf, area, y, content);
        DrawReportChart(painter, QRect(area.left(), y, area.width(), area.bottom() - y), content.chart);
        painter.end();
    }
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

}  // namespace velkaro::ui
