/*
 * Draws the runs as two plots over one RPM axis, speed above and slip below, with a legend on top.
 * The setters store their value and ask for a repaint; the drawing is done in render(), which
 * paintEvent() calls with the widget's own palette and which can also draw on another painter,
 * such as a PDF's, with a different palette. render() lays out the legend, gathers the ranges,
 * rounds the axes with ChartTicks() and runs one plotting lambda twice. A series' position in
 * m_series picks its colour and marker shape, so the order of the series carries meaning.
 */
#include "run_chart.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

#include "look.h"
#include "velkaro/core/number_text.h"

namespace velkaro::ui {

namespace {

constexpr int kChartTextSize = 11;
constexpr int kChartMarkerSize = 9;  // pixels across, before the scale
constexpr int kChartGap = 6;
// With 300 pixels left under the legend, 180 go to the speed plot and 300 - 180 - 6 = 114 to the
// slip plot.
constexpr double kSpeedPlotShare = 0.6;  // of the height both plots share

// Hues far apart, in an order where neighbours differ most; for more
// propellers than this they repeat, and the marker shape still differs.
constexpr QRgb kSeriesColours[] = {
    0xFF1F77B4,  // blue
    0xFFD62728,  // red
    0xFF2CA02C,  // green
    0xFFFF7F0E,  // orange
    0xFF9467BD,  // purple
    0xFF8C564B,  // brown
    0xFFE377C2,  // pink
    0xFF17BECF,  // cyan
    0xFF7F7F7F,  // grey
    0xFFBCBD22,  // olive
};

// A marker of each shape, centred on (0, 0), `size` across.
QPainterPath MarkerPath(int shape, double size)
{
    const double r = size / 2;
    QPainterPath path;
    // The index wraps, so series beyond the last shape start again at the circle. The star has no
    // number of its own: it takes whatever is left after 0 to 6.
    switch (shape % RunChart::kMarkerShapes) {
    case 0:
        path.addEllipse(QPointF(0, 0), r, r);
        break;
    case 1:
        path.addRect(QRectF(-r, -r, size, size));
        break;
    case 2:  // triangle up
        path.moveTo(0, -r);
        path.lineTo(r, r);
        path.lineTo(-r, r);
        path.closeSubpath();
        break;
    case 3:  // diamond
        path.moveTo(0, -r);
        path.lineTo(r, 0);
        path.lineTo(0, r);
        path.lineTo(-r, 0);
        path.closeSubpath();
        break;
    case 4:  // triangle down
        path.moveTo(-r, -r);
        path.lineTo(r, -r);
        path.lineTo(0, r);
        path.closeSubpath();
        break;
    case 5: {  // plus, as a filled cross of two bars
        // For a size of 9, t is 1.5 and each bar is 3 thick. The bars overlap in the middle, and
        // the default odd-even rule would leave a hole there, hence the winding fill.
        const double t = size / 6;
        path.addRect(QRectF(-r, -t, size, 2 * t));
        path.addRect(QRectF(-t, -r, 2 * t, size));
        path.setFillRule(Qt::WindingFill);
        break;
    }
    case 6: {  // hexagon
        for (int i = 0; i < 6; ++i) {
            const double a = M_PI / 3 * i;
            const QPointF p(r * std::cos(a), r * std::sin(a));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        path.closeSubpath();
        break;
    }
    default: {  // star
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, starting at the top; even ones lie on the outer radius
            // and odd ones on the inner, which gives five tips. The tips reach a little past
            // `size`.
            const double a = M_PI / 5 * i - M_PI / 2;
            const double radius = (i % 2 == 0) ? r * 1.15 : r * 0.5;
            const QPointF p(radius * std::cos(a), radius * std::sin(a));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        path.closeSubpath();
        break;
    }
    }
    return path;
}

// Starts inside out, with low at +infinity and high at -infinity, so the first finite value
// becomes both ends and a range that took nothing reports empty().
struct ChartRange {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void take(double v)
    {
        // NaN and infinities are passed over, as a single one would leave the axis without a
        // usable scale.
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    bool empty() const { return !(low <= high); }
};

// Round tick steps (1, 2 or 5 times a power of ten) covering `range` with
// about `wanted` ticks; the range is widened to whole steps.
std::vector<double> ChartTicks(ChartRange& range, int wanted)
{
    if (range.empty()) {
        range = {0, 1};
    }
    // A range of one value has no width to divide by, so it is opened up on both sides by 5
    // percent of the value, at least 1: 4000 becomes 3800 to 4200.
    if (range.high - range.low < 1e-9) {
        const double pad = std::max(1.0, std::abs(range.low) * 0.05);
        range.low -= pad;
        range.high += pad;
    }
    // For 2912 to 5288 and 6 wanted ticks, rough is 396 and power 100; 100 and 200 are too small,
    // so step becomes 500. The range then widens to 2500 to 5500, which makes 7 ticks.
    const double rough = (range.high - range.low) / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    range.low = std::floor(range.low / step) * step;
    range.high = std::ceil(range.high / step) * step;
    std::vector<double> ticks;
    // The half step of slack keeps the last tick when repeated adding has drifted slightly past
    // range.high. A tick that should be zero but came out as a tiny remainder is written as
    // exactly 0.
    for (double t = range.low; t <= range.high + step / 2; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

bool IsDarkBackground(const QColor& background) { return background.lightnessF() < 0.5; }

}  // namespace

QColor SeriesColour(int index, const QColor& background)
{
    // The eleventh series, index 10, takes the first colour again. On a dark background the colour
    // is lightened so it stands out.
    QColor colour = QColor::fromRgb(kSeriesColours[index % std::size(kSeriesColours)]);
    if (IsDarkBackground(background))
        colour = colour.lighter(150);
    return colour;
}

RunChart::RunChart(QWidget* parent) : QWidget(parent)
{
    setFont(MsSansSerif(kChartTextSize));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(240, 200);
}

void RunChart::setSeries(std::vector<ChartSeries> series)
{
    m_series = std::move(series);
    update();
}

void RunChart::setWotRange(std::optional<double> from, std::optional<double> to)
{
    m_wotFrom = from;
    m_wotTo = to;
    update();
}

void RunChart::setSpeedUnit(const QString& unit)
{
    m_speedUnit = unit;
    update();
}

void RunChart::setDecimalSeparator(char separator)
{
    m_separator = separator;
    update();
}

void RunChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, rect(), palette());
}

void RunChart::changeEvent(QEvent* event)
{
    // The colours and font metrics are taken afresh in render(), so a repaint is enough to follow
    // a new theme or font.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void RunChart::render(QPainter& painter, const QRect& rect, const QPalette& palette) const
{
    // Paired with the restore() at the end, so the caller's pen, clip, font and render hints come
    // back unchanged.
    painter.save();
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QColor grid = palette.color(QPalette::Mid);
    grid.setAlpha(110);
    QColor shade = palette.color(QPalette::Highlight);
    shade.setAlpha(IsDarkBackground(background) ? 70 : 45);
    painter.fillRect(rect, background);
    painter.setFont(font());
    const QFontMetrics metrics(painter.font());
    const int line = metrics.height();
    const auto number = [this](double v) { return QString::fromStdString(WriteNumber(v, m_separator)); };

    // The legend, in rows across the top.
    QRect area = rect.adjusted(kChartGap, kChartGap, -kChartGap, -kChartGap);
    const int marker = kChartMarkerSize;
    int x = area.left();
    int y = area.top();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        const QString label = m_series[i].label;
        const int width = marker + 4 + metrics.horizontalAdvance(label) + 2 * kChartGap;
        // An entry moves to the next row when it would pass the right edge, unless it is already
        // first in its row: a label wider than the chart would gain nothing by moving.
        if (x > area.left() && x + width > area.right()) {
            x = area.left();
            y += line + 2;
        }
        const QColor colour = SeriesColour(static_cast<int>(i), background);
        painter.setPen(QPen(colour.darker(130), 1));
        painter.setBrush(colour);
        painter.drawPath(MarkerPath(static_cast<int>(i), marker).translated(x + marker / 2.0, y + line / 2.0));
        painter.setPen(text);
        painter.drawText(QRect(x + marker + 4, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += width;
    }
    // Moves the top of the plots below the last legend row, so many propellers leave less height
    // for the curves.
    if (!m_series.empty())
        area.setTop(y + line + kChartGap);

    // Shared RPM axis; each plot its own value axis.
    ChartRange rpm;
    ChartRange speed;
    ChartRange slip;
    std::size_t count = 0;
    for (const ChartSeries& s : m_series)
        for (const ChartPoint& p : s.points) {
            rpm.take(p.rpm);
            speed.take(p.speed);
            if (p.slip)
                slip.take(*p.slip);
            // Counts points whether or not their values are finite; the count only decides between
            // the plots and the "No runs" text.
            ++count;
        }
    if (m_wotFrom)
        rpm.take(*m_wotFrom);
    if (m_wotTo)
        rpm.take(*m_wotTo);
    // Speeds of 40 to 50 thus start from 36. The lower end gets no margin below, being above 0,
    // and the upper becomes 50.56, which ChartTicks() rounds to an axis of 35 to 55.
    if (!speed.empty())
        speed.take(0.9 * speed.low);
    if (!slip.empty()) {
        slip.take(0);
    }
    // A margin, so no point sits on the frame.
    // The value axes start at a round number below their points already;
    // a slip axis that starts at 0 stays there.
    for (ChartRange* r : {&rpm, &speed, &slip})
        if (!r->empty()) {
            // For slips of 8 to 15, with 0 taken in above, the pad is 0.6 and the range 0 to 15.6.
            // Only RPM and a range reaching below 0 are extended downwards.
            const double pad = (r->high - r->low) * 0.04;
            if (r == &rpm || r->low < 0)
                r->low -= pad;
            r->high += pad;
        }
    // Widens rpm in place. The plots read that same rpm for their scale, so this must come before
    // they are drawn, and both share these ticks.
    const std::vector<double> rpmTicks = ChartTicks(rpm, 6);

    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("-00000")) + kChartGap;
    const int xAxisHeight = 2 * line + 4;
    const int plotsHeight = std::max(0, area.height());
    const int speedHeight = static_cast<int>(plotsHeight * kSpeedPlotShare);
    const QRect speedBox(area.left(), area.top(), area.width(), speedHeight);
    const QRect slipBox(
        area.left(), area.top() + speedHeight + kChartGap, area.width(), plotsHeight - speedHeight - kChartGap);

    // Marker stamps for raster targets: one drawing per series instead of
    // one per point, so thousands of runs draw quickly. A PDF gets paths.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    std::vector<QPixmap> stamps;
    if (raster) {
        for (std::size_t i = 0; i < m_series.size(); ++i) {
            // The stamp is in device pixels: 13 logical pixels at a ratio of 1.5 need 19.5, so 20.
            const int side = static_cast<int>(std::ceil((marker + 4) * ratio));
            QPixmap stamp(side, side);
            stamp.fill(Qt::transparent);
            QPainter p(&stamp);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(ratio, ratio);
            const QColor colour = SeriesColour(static_cast<int>(i), background);
            p.setPen(QPen(colour.darker(130), 1));
            p.setBrush(colour);
            p.drawPath(MarkerPath(static_cast<int>(i), marker).translated((marker + 4) / 2.0, (marker + 4) / 2.0));
            p.end();
            // Set after drawing, because a painter opened on a pixmap that already has a ratio
            // scales by itself, and the scale() above would then count twice.
            stamp.setDevicePixelRatio(ratio);
            stamps.push_back(stamp);
        }
    }

    // `values` is a copy: ChartTicks() widens it here, and toY must use the widened ends so the
    // ticks fall on the frame.
    const auto plot = [&](const QRect& box, ChartRange values, const QString& title, bool slipPlot) {
        const std::vector<double> valueTicks = ChartTicks(values, slipPlot ? 4 : 6);
        const QRect inner(box.left() + labelWidth,
                          box.top() + line + 2,
                          box.width() - labelWidth - kChartGap,
                          box.height() - line - 2 - xAxisHeight);
        // Too small to hold a plot; leaving here also keeps the scales below from working on a
        // negative size.
        if (inner.width() <= 10 || inner.height() <= 10)
            return;
        const auto toX = [&](double v) { return inner.left() + (v - rpm.low) / (rpm.high - rpm.low) * inner.width(); };
        const auto toY = [&](double v) {
            // Screen y grows downwards, so the value is subtracted from the bottom edge.
            return inner.bottom() - (v - values.low) / (values.high - values.low) * inner.height();
        };
        painter.setPen(text);
        // Above the plot, clear of the value axis's top number.
        painter.drawText(QRect(inner.left(), box.top(), inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter, title);

        // The WOT range, under everything else.
        if (m_wotFrom || m_wotTo) {
            // A range with one end open is shaded to that side's end of the axis. One whose start
            // lies above its end is not drawn.
            const double from = m_wotFrom.value_or(rpm.low);
            const double to = m_wotTo.value_or(rpm.high);
            if (from <= to) {
                const QRectF band(QPointF(toX(from), inner.top()), QPointF(toX(to), inner.bottom()));
                painter.fillRect(band, shade);
                if (!slipPlot) {
                    painter.setPen(text);
                    painter.drawText(
                        band.adjusted(2, 2, -2, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("WOT range"));
                }
            }
        }
        // One-pixel straight lines stay crisp without antialiasing; it is switched on again for
        // the markers.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(grid, 1));
        for (const double t : rpmTicks)
            painter.drawLine(QPointF(toX(t), inner.top()), QPointF(toX(t), inner.bottom()));
        for (const double t : valueTicks)
            painter.drawLine(QPointF(inner.left(), toY(t)), QPointF(inner.right(), toY(t)));
        painter.setPen(QPen(text, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner);
        for (const double t : valueTicks)
            painter.drawText(QRectF(box.left(), toY(t) - line / 2.0, labelWidth - 4, line),
                             Qt::AlignRight | Qt::AlignVCenter,
                             number(t));
        for (const double t : rpmTicks)
            painter.drawText(
                QRectF(toX(t) - 40, inner.bottom() + 2, 80, line), Qt::AlignHCenter | Qt::AlignTop, number(t));
        painter.drawText(QRect(inner.left(), inner.bottom() + 2 + line, inner.width(), line),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Engine RPM"));
        // Drawn only when the axis reaches below 0; otherwise the zero line is the frame's bottom.
        if (slipPlot && values.low < 0 && values.high > 0) {
            painter.setPen(QPen(text, 1, Qt::DashLine));
            painter.drawLine(QPointF(inner.left(), toY(0)), QPointF(inner.right(), toY(0)));
        }

        // The points.
        painter.setClipRect(inner.adjusted(-marker, -marker, marker, marker));
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Half the stamp's logical width, which puts the marker drawn at its centre exactly on the
        // point.
        const double half = (marker + 4) / 2.0;
        for (std::size_t i = 0; i < m_series.size(); ++i) {
            const QColor colour = SeriesColour(static_cast<int>(i), background);
            const QPainterPath shape = MarkerPath(static_cast<int>(i), marker);
            painter.setPen(QPen(colour.darker(130), 1));
            painter.setBrush(colour);
            for (const ChartPoint& p : m_series[i].points) {
                const std::optional<double> value = slipPlot ? p.slip : std::optional<double>(p.speed);
                // A run without a slip still shows in the speed plot and is left out of the slip
                // plot.
                if (!value || !std::isfinite(*value) || !std::isfinite(p.rpm))
                    continue;
                const QPointF at(toX(p.rpm), toY(*value));
                if (raster)
                    painter.drawPixmap(QPointF(at.x() - half, at.y() - half), stamps[i]);
                else
                    painter.drawPath(shape.translated(at));
            }
        }
        painter.setClipping(false);
    };
    if (count == 0) {
        painter.setPen(text);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("No runs to show yet."));
    } else {
        plot(speedBox, speed, QStringLiteral("Two-way speed (%1)").arg(m_speedUnit), false);
        plot(slipBox, slip, QStringLiteral("Slip (%)"), true);
    }
    painter.restore();
}

}  // namespace velkaro::ui
