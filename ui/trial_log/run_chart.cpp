/*
 * Draws test runs as points in two stacked plots, speed above and slip below, over one shared RPM
 * axis. The setters only store what they are given and ask for a repaint; layout, ranges and
 * colours are worked out afresh on each drawing. paintEvent and outside callers meet in render,
 * which hands the stored state to a short-lived ChartDrawing. That object works downwards and in a
 * fixed order: legend, note, ranges, marker stamps, then the two plots, each step using what the
 * one before it left behind. Colours come from the palette passed in, shifted in lightness until
 * they contrast enough with its background.
 */
#include "trial_log/run_chart.h"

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
    // Shape numbers wrap round at kMarkerShapes, so a series index can be passed as it is,
    // provided it is not negative.
    const double r = size / 2;
    QPainterPath path;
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
    // At size 9 the bars are 3 thick. They overlap in the middle, and the default odd-even rule
    // would leave a hole there; the winding rule fills it.
    case 5: {  // plus, as a filled cross of two bars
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
        // Ten corners 36 degrees apart, alternately far out and near the centre. The start at -90
        // degrees points one tip upwards, because y grows downwards. The tips reach 15% beyond the
        // nominal radius: 5.175 instead of 4.5 at size 9, which the spare room in the stamps must
        // hold.
        for (int i = 0; i < 10; ++i) {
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

// Starts inside out, from +infinity to -infinity, so the first finite value taken sets both ends.
// NaN and infinities are ignored, and a range that took nothing finite reports itself empty.
struct ChartRange {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void take(double v)
    {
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
    // Nothing was taken, for instance when no point has a slip: an axis from 0 to 1 still gives
    // the frame something to show.
    if (range.empty()) {
        range = {0, 1};
    }
    // A single value has no width to divide into steps. It is padded by 5%, but by at least 1:
    // 4000 becomes 3800 to 4200, and 3 becomes 2 to 4.
    if (range.high - range.low < 1e-9) {
        const double pad = std::max(1.0, std::abs(range.low) * 0.05);
        range.low -= pad;
        range.high += pad;
    }
    // Worked example: 2888 to 5912 with 6 wanted gives a rough step of 504 and a power of 100. 500
    // just falls short, so the step is 1000, the range becomes 2000 to 6000 and there are five
    // ticks. The number wanted is a guide, not a promise.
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
    // Adding up steps gathers rounding errors, so the half step of tolerance keeps the last tick
    // from being lost. A tick that should be zero may come out as a tiny remainder, and is set to
    // exactly 0 to be written as such.
    for (double t = range.low; t <= range.high + step / 2; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

// Decides which way StandingOut moves a colour, and how strongly the WOT band is shaded.
bool IsDarkBackground(const QColor& background) { return background.lightnessF() < 0.5; }

// Relative luminance as WCAG defines it: the sRGB curve is undone per channel, then the channels
// are weighted by how bright the eye finds them. Runs from 0 for black to 1 for white.
double Luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

}  // namespace

// Moves the lightness in steps of 0.01 away from the background, lighter on dark and darker on
// light, until the ratio is met. A colour that contrasts enough already comes back unchanged. The
// search ends at black or white even if the ratio was not reached, so the result is the best
// effort and not a guarantee.
QColor StandingOut(const QColor& colour, const QColor& background, double ratio)
{
    const QColor hsl = colour.toHsl();
    const double step = IsDarkBackground(background) ? 0.01 : -0.01;
    float lightness = hsl.lightnessF();
    QColor shown = colour;
    while (ContrastRatio(shown, background) < ratio && lightness > 0 && lightness < 1) {
        lightness = std::clamp(lightness + static_cast<float>(step), 0.0F, 1.0F);
        // A grey has no hue (-1): it stays grey.
        shown = QColor::fromHslF(std::max(hsl.hslHueF(), 0.0F), hsl.hslSaturationF(), lightness).toRgb();
    }
    return shown;
}

// The WCAG contrast ratio, the same whichever colour comes first: 1 for equal colours, 21 for
// black on white.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The design's colours keep their hue on any theme: a red run stays red on
// a dark background, only as much lighter as it must be to be seen.
QColor SeriesColour(int index, const QColor& background)
{
    // Index 12 takes the third colour again, since there are ten. The colour depends on the
    // position in the series list, so reordering the series recolours them.
    return StandingOut(QColor::fromRgb(kSeriesColours[static_cast<std::size_t>(index) % std::size(kSeriesColours)]),
                       background,
                       kLineContrast);
}

// The palette's Mid can be close to Base in some themes; the grid gets the same minimum contrast
// as the series.
QColor GridColour(const QPalette& palette)
{
    return StandingOut(palette.color(QPalette::Mid), palette.color(QPalette::Base), kLineContrast);
}

RunChart::RunChart(QWidget* parent) : QWidget(parent)
{
    setFont(MsSansSerif(kChartTextSize));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(240, 200);
}

// The order matters: a series' position picks both its colour and its marker shape.
void RunChart::setSeries(std::vector<ChartSeries> series)
{
    m_series = std::move(series);
    update();
}

// Either end may be missing; the band then runs to that end of the RPM axis. With both missing
// there is no band.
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

void RunChart::setNote(const QString& note)
{
    m_note = note;
    update();
}

void RunChart::setDecimalSeparator(char separator)
{
    m_separator = separator;
    update();
}

// The second text takes the place of both plots when the series hold no points at all. It is not
// shown when only the slips are missing.
void RunChart::setLowerPlot(const QString& title, const QString& withoutPoints)
{
    m_lowerTitle = title;
    m_withoutPoints = withoutPoints;
    update();
}

void RunChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, rect(), palette());
}

void RunChart::changeEvent(QEvent* event)
{
    // Colours and text sizes are derived while painting and not kept, so a repaint is enough to
    // follow a new theme or font.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

namespace {

// One drawing of the chart, step by step: the legend, the ranges, the two
// plots (frame, WOT band, grid, numbers, points).
class ChartDrawing {
public:
    // Measures with the font the painter has now, so the font must be set before this object is
    // made. It keeps references to the painter and the series, which must both outlive it.
    ChartDrawing(QPainter& painter, const QPalette& palette, const std::vector<ChartSeries>& series, char separator)
        : m_painter(painter), m_series(series), m_separator(separator), m_metrics(painter.font())
    {
        m_background = palette.color(QPalette::Base);
        m_text = palette.color(QPalette::Text);
        m_grid = GridColour(palette);
        m_shade = palette.color(QPalette::Highlight);
        // Translucent, and a little stronger on a dark background.
        m_shade.setAlpha(IsDarkBackground(m_background) ? 70 : 45);
        m_line = m_metrics.height();
        // Room for a minus sign and five digits left of the value axis. Both plots use the same
        // width, which keeps their RPM axes in line.
        m_labelWidth = m_metrics.horizontalAdvance(QStringLiteral("-00000")) + kChartGap;
    }

    void setNote(const QString& note) { m_note = note; }

    void setWotRange(std::optional<double> from, std::optional<double> to)
    {
        m_wotFrom = from;
        m_wotTo = to;
    }

    // Call it once per object: the ranges and stamps add up in members, so a second call would
    // widen the axes again.
    void draw(const QRect& rect, const QString& speedTitle, const QString& lowerTitle, const QString& withoutPoints)
    {
        // The target may be a page instead of the widget, so the background cannot be taken as
        // painted already.
        m_painter.fillRect(rect, m_background);
        QRect area = rect.adjusted(kChartGap, kChartGap, -kChartGap, -kChartGap);
        area.setTop(legend(area));
        if (!m_note.isEmpty()) {
            // Measured with the same flags as it is drawn with, so the wrapped note fills exactly
            // this rectangle and the plots can start below it.
            const QRect noteRect = m_painter.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, m_note);
            m_painter.setPen(m_text);
            m_painter.drawText(noteRect, Qt::AlignLeft | Qt::TextWordWrap, m_note);
            area.setTop(noteRect.bottom() + kChartGap);
        }
        if (!takeRanges()) {
            m_painter.setPen(m_text);
            m_painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, withoutPoints);
            return;
        }
        makeStamps();
        // The legend and note may have used up the height. Otherwise, 400 pixels give 240 to the
        // speed plot, 6 to the gap and 154 to the lower plot.
        const int height = std::max(0, area.height());
        const int speedHeight = static_cast<int>(height * kSpeedPlotShare);
        plot(QRect(area.left(), area.top(), area.width(), speedHeight), m_speed, speedTitle, false);
        plot(QRect(area.left(), area.top() + speedHeight + kChartGap, area.width(), height - speedHeight - kChartGap),
             m_slip,
             lowerTitle,
             true);
    }

private:
    QColor colour(std::size_t i) const { return SeriesColour(static_cast<int>(i), m_background); }
    QString number(double v) const { return QString::fromStdString(WriteNumber(v, m_separator)); }

    // In rows across the top; returns where the plots start.
    int legend(const QRect& area)
    {
        if (m_series.empty())
            return area.top();
        int x = area.left();
        int y = area.top();
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        for (std::size_t i = 0; i < m_series.size(); ++i) {
            // A label wider than the chart is shortened here; the tables
            // beside the chart and in the report hold it whole.
            const QString label = m_metrics.elidedText(
                m_series[i].label, Qt::ElideRight, area.width() - kChartMarkerSize - 4 - 2 * kChartGap);
            const int width = kChartMarkerSize + 4 + m_metrics.horizontalAdvance(label) + 2 * kChartGap;
            // An entry that is first in its row never wraps, as that would only leave an empty row
            // above it.
            if (x > area.left() && x + width > area.right()) {
                x = area.left();
                y += m_line + 2;
            }
            m_painter.setPen(QPen(colour(i).darker(130), 1));
            m_painter.setBrush(colour(i));
            m_painter.drawPath(MarkerPath(static_cast<int>(i), kChartMarkerSize)
                                   .translated(x + kChartMarkerSize / 2.0, y + m_line / 2.0));
            m_painter.setPen(m_text);
            m_painter.drawText(
                QRect(x + kChartMarkerSize + 4, y, width, m_line), Qt::AlignLeft | Qt::AlignVCenter, label);
            x += width;
        }
        const bool anyHollow = std::any_of(m_series.begin(), m_series.end(), [](const ChartSeries& s) {
            return std::any_of(s.points.begin(), s.points.end(), [](const ChartPoint& p) { return p.hollow; });
        });
        // Explains hollow markers only when there are some. The sample is a circle in the text
        // colour because it stands for no series in particular.
        if (anyHollow) {
            const QString label = QStringLiteral("hollow: one way or warned");
            const int width = kChartMarkerSize + 4 + m_metrics.horizontalAdvance(label) + 2 * kChartGap;
            if (x > area.left() && x + width > area.right()) {
                x = area.left();
                y += m_line + 2;
            }
            m_painter.setPen(QPen(m_text, 2));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawPath(
                MarkerPath(0, kChartMarkerSize).translated(x + kChartMarkerSize / 2.0, y + m_line / 2.0));
            m_painter.setPen(m_text);
            m_painter.drawText(
                QRect(x + kChartMarkerSize + 4, y, width, m_line), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
        return y + m_line + kChartGap;
    }

    // The shared RPM axis and each plot's value axis; false without points.
    bool takeRanges()
    {
        std::size_t count = 0;
        for (const ChartSeries& s : m_series)
            for (const ChartPoint& p : s.points) {
                m_rpm.take(p.rpm);
                m_speed.take(p.speed);
                if (p.slip)
                    m_slip.take(*p.slip);
                ++count;
            }
        // The WOT limits widen the axis too, so the band stays inside the frame even where there
        // are no runs.
        if (m_wotFrom)
            m_rpm.take(*m_wotFrom);
        if (m_wotTo)
            m_rpm.take(*m_wotTo);
        // Leaves space under the slowest run. Speeds from 30 to 40 start at 27, get 0.52 added on
        // top, and ChartTicks later rounds them to an axis from 25 to 45.
        if (!m_speed.empty())
            m_speed.take(0.9 * m_speed.low);
        // Brings zero into the slip axis, so slips of 10 to 14 are shown from 0 and their height
        // can be compared.
        if (!m_slip.empty())
            m_slip.take(0);
        // A margin, so no point sits on the frame. The value axes start at
        // a round number below their points already; a slip axis that
        // starts at 0 stays there.
        for (ChartRange* r : {&m_rpm, &m_speed, &m_slip})
            if (!r->empty()) {
                const double pad = (r->high - r->low) * 0.04;
                if (r == &m_rpm || r->low < 0)
                    r->low -= pad;
                r->high += pad;
            }
        // Also widens m_rpm to whole steps. Both plots must use this widened range, or ticks and
        // points would no longer match.
        m_rpmTicks = ChartTicks(m_rpm, 6);
        return count > 0;
    }

    // Marker stamps for raster targets: one drawing per series instead of
    // one per point, so thousands of runs draw quickly. A PDF gets paths.
    void makeStamps()
    {
        m_raster = m_painter.paintEngine() && m_painter.paintEngine()->type() == QPaintEngine::Raster;
        if (!m_raster)
            return;
        const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
        // The marker plus 2 pixels on each side for its edge and the longer star tips. points()
        // centres the stamp with half of this same size, so the two must change together.
        const double across = kChartMarkerSize + 4;
        for (std::size_t i = 0; i < m_series.size(); ++i) {
            const int side = static_cast<int>(std::ceil(across * ratio));
            QPixmap stamp(side, side);
            stamp.fill(Qt::transparent);
            QPainter p(&stamp);
            p.setRenderHint(QPainter::Antialiasing, true);
            // Scaled by hand while the pixmap still counts as ratio 1. Setting its device pixel
            // ratio before painting would apply the scale twice. At ratio 2 the stamp is 26 real
            // pixels across and is drawn as 13.
            p.scale(ratio, ratio);
            p.setPen(QPen(colour(i).darker(130), 1));
            p.setBrush(colour(i));
            p.drawPath(MarkerPath(static_cast<int>(i), kChartMarkerSize).translated(across / 2, across / 2));
            p.end();
            stamp.setDevicePixelRatio(ratio);
            m_stamps.push_back(stamp);
        }
    }

    // Turns values into pixels for one plot. Both ranges must have been through ChartTicks, which
    // makes them wider than zero, so the divisions hold.
    struct Frame {
        QRect box;
        QRect inner;
        ChartRange values;
        double toX(double v, const ChartRange& rpm) const
        {
            return inner.left() + (v - rpm.low) / (rpm.high - rpm.low) * inner.width();
        }
        double toY(double v) const
        {
            // Counted up from the bottom, since y grows downwards on the painter.
            return inner.bottom() - (v - values.low) / (values.high - values.low) * inner.height();
        }
    };

    void plot(const QRect& box, ChartRange values, const QString& title, bool slipPlot)
    {
        // Comes before the frame because it also widens `values`, a copy of the member; the frame
        // has to map with the widened range.
        const std::vector<double> valueTicks = ChartTicks(values, slipPlot ? 4 : 6);
        // Two lines of text under the plot: the tick numbers and the axis title.
        const int xAxisHeight = 2 * m_line + 4;
        const Frame frame{box,
                          QRect(box.left() + m_labelWidth,
                                box.top() + m_line + 2,
                                box.width() - m_labelWidth - kChartGap,
                                box.height() - m_line - 2 - xAxisHeight),
                          values};
        // Too small to read, or even negative once the labels have their room: the plot is left
        // out.
        if (frame.inner.width() <= 10 || frame.inner.height() <= 10)
            return;
        m_painter.setPen(m_text);
        // Above the plot, clear of the value axis's top number.
        m_painter.drawText(
            QRect(frame.inner.left(), box.top(), frame.inner.width(), m_line), Qt::AlignLeft | Qt::AlignVCenter, title);
        // The order is the stacking: band at the bottom, then grid and numbers, then the points on
        // top.
        wotBand(frame, !slipPlot);
        axes(frame, valueTicks, slipPlot);
        points(frame, slipPlot);
    }

    // Under everything else.
    void wotBand(const Frame& frame, bool named)
    {
        if (!m_wotFrom && !m_wotTo)
            return;
        const double from = m_wotFrom.value_or(m_rpm.low);
        const double to = m_wotTo.value_or(m_rpm.high);
        // Only possible when both ends were given the wrong way round; no band is drawn then.
        if (from > to)
            return;
        const QRectF band(QPointF(frame.toX(from, m_rpm), frame.inner.top()),
                          QPointF(frame.toX(to, m_rpm), frame.inner.bottom()));
        m_painter.fillRect(band, m_shade);
        if (named) {
            m_painter.setPen(m_text);
            m_painter.drawText(
                band.adjusted(2, 2, -2, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("WOT range"));
        }
    }

    void axes(const Frame& frame, const std::vector<double>& valueTicks, bool slipPlot)
    {
        const QRect& inner = frame.inner;
        // Without smoothing, the thin straight lines stay crisp; points() turns it on again for
        // the markers.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(QPen(m_grid, 1));
        for (const double t : m_rpmTicks)
            m_painter.drawLine(QPointF(frame.toX(t, m_rpm), inner.top()), QPointF(frame.toX(t, m_rpm), inner.bottom()));
        for (const double t : valueTicks)
            m_painter.drawLine(QPointF(inner.left(), frame.toY(t)), QPointF(inner.right(), frame.toY(t)));
        m_painter.setPen(QPen(m_text, 1));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(inner);
        for (const double t : valueTicks)
            m_painter.drawText(QRectF(frame.box.left(), frame.toY(t) - m_line / 2.0, m_labelWidth - 4, m_line),
                               Qt::AlignRight | Qt::AlignVCenter,
                               number(t));
        for (const double t : m_rpmTicks)
            m_painter.drawText(QRectF(frame.toX(t, m_rpm) - 40, inner.bottom() + 2, 80, m_line),
                               Qt::AlignHCenter | Qt::AlignTop,
                               number(t));
        m_painter.drawText(QRect(inner.left(), inner.bottom() + 2 + m_line, inner.width(), m_line),
                           Qt::AlignHCenter | Qt::AlignTop,
                           QStringLiteral("Engine RPM"));
        // Only when the axis reaches both sides of zero; an axis starting at 0 has the frame there
        // already.
        if (slipPlot && frame.values.low < 0 && frame.values.high > 0) {
            m_painter.setPen(QPen(m_text, 1, Qt::DashLine));
            m_painter.drawLine(QPointF(inner.left(), frame.toY(0)), QPointF(inner.right(), frame.toY(0)));
        }
    }

    void points(const Frame& frame, bool slipPlot)
    {
        const int m = kChartMarkerSize;
        // One marker's width wider than the frame, so a marker at the edge is not cut in half.
        m_painter.setClipRect(frame.inner.adjusted(-m, -m, m, m));
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        const double half = (m + 4) / 2.0;
        for (std::size_t i = 0; i < m_series.size(); ++i) {
            const QPainterPath shape = MarkerPath(static_cast<int>(i), m);
            const QPen filledEdge(colour(i).darker(130), 1);
            // As thick as the marker's edge must be to carry its colour alone.
            const QPen hollowEdge(colour(i), 2);
            for (const ChartPoint& p : m_series[i].points) {
                // A run without a slip is missing from the lower plot only.
                const std::optional<double> value = slipPlot ? p.slip : std::optional<double>(p.speed);
                if (!value || !std::isfinite(*value) || !std::isfinite(p.rpm))
                    continue;
                const QPointF at(frame.toX(p.rpm, m_rpm), frame.toY(*value));
                if (p.hollow) {
                    m_painter.setPen(hollowEdge);
                    m_painter.setBrush(Qt::NoBrush);
                    m_painter.drawPath(shape.translated(at));
                } else if (m_raster) {
                    // Hollow points and targets that are not raster never get here, so m_stamps
                    // has an entry for each series whenever it is read.
                    m_painter.drawPixmap(QPointF(at.x() - half, at.y() - half), m_stamps[i]);
                } else {
                    m_painter.setPen(filledEdge);
                    m_painter.setBrush(colour(i));
                    m_painter.drawPath(shape.translated(at));
                }
            }
        }
        // The next plot writes its title and numbers outside this frame, where the clip would
        // swallow them.
        m_painter.setClipping(false);
    }

    QPainter& m_painter;
    const std::vector<ChartSeries>& m_series;
    char m_separator;
    QFontMetrics m_metrics;
    QColor m_background;
    QColor m_text;
    QColor m_grid;
    QColor m_shade;
    int m_line = 0;
    int m_labelWidth = 0;
    std::optional<double> m_wotFrom;
    std::optional<double> m_wotTo;
    QString m_note;
    ChartRange m_rpm;
    ChartRange m_speed;
    ChartRange m_slip;
    std::vector<double> m_rpmTicks;
    bool m_raster = false;
    // In the order of m_series; stays empty unless m_raster is set.
    std::vector<QPixmap> m_stamps;
};

}  // namespace

// Draws with the widget's font but the caller's palette, so a page can be light while the window
// is dark. The painter's font, pen, brush, clip and hints all change on the way, and save and
// restore give them back to the caller as they were.
void RunChart::render(QPainter& painter, const QRect& rect, const QPalette& palette) const
{
    painter.save();
    painter.setFont(font());
    ChartDrawing drawing(painter, palette, m_series, m_separator);
    drawing.setWotRange(m_wotFrom, m_wotTo);
    drawing.setNote(m_note);
    drawing.draw(rect, QStringLiteral("Two-way speed (%1)").arg(m_speedUnit), m_lowerTitle, m_withoutPoints);
    painter.restore();
}

}  // namespace velkaro::ui
