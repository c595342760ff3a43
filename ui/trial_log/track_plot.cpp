/*
 * Draws the speed of a GPS track over time as a picture, with passes, two-way runs and hole shots
 * marked on it. The setters store a value and ask for a repaint; paintEvent then works out the
 * scales afresh from the stored data, unit and separator, so nothing derived is kept between
 * paints. It finds the ranges of time and speed, builds two mappings to pixels that the later
 * drawing shares, and paints from back to front: grid, pass shading, run bars, hole shot lines and
 * last the speed curve.
 */
#include "trial_log/track_plot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "look.h"
#include "trial_log/run_chart.h"  // SeriesColour, GridColour
#include "trial_log/shown_rows.h"
#include "trial_log/track_runs.h"
#include "velkaro/core/number_text.h"

namespace velkaro::ui {

namespace {

constexpr int kPlotTextSize = 11;
constexpr int kSpeedSeries = 0;     // blue
constexpr int kTwoWaySeries = 1;    // red
constexpr int kPassSeries = 2;      // green
constexpr int kHoleShotSeries = 3;  // orange

// A round step (1, 2 or 5 times a power of ten) for about `wanted` ticks.
double TickStep(double span, int wanted)
{
    // The lower bound of 1e-9 keeps the logarithm below finite when the span is 0.
    const double rough = std::max(span, 1e-9) / std::max(1, wanted);
    // The power of ten at or below the rough step. A span of 87 with 5 ticks wanted gives 17.4 and
    // so a power of 10; 10 falls short, and 20 is the first candidate to reach it.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough)
            return m * power;
    // Taken when five times the power is still too small: a rough step of 70 has a power of 10, 50
    // falls short, and the step becomes 100.
    return 10 * power;
}

// A step of time a clock reads easily, for about `wanted` ticks.
double TimeStep(double seconds, int wanted)
{
    const double rough = seconds / std::max(1, wanted);
    // The first step not below the rough one wins: 700 seconds with 8 ticks wanted is 87.5, which
    // gives 120.
    for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0})
        if (step >= rough)
            return step;
    // Past an hour per tick the step is a whole number of hours: a rough 5000 seconds becomes
    // 7200.
    return 3600 * std::ceil(rough / 3600);
}

// Minutes and seconds since the first point: "12:30".
QString ClockSince(double seconds)
{
    // Rounding comes before the split, so the seconds part stays below 60. Hours are not split
    // off: 3725 seconds reads "62:05".
    const auto whole = static_cast<long long>(std::llround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TrackPlot::TrackPlot(QWidget* parent) : QWidget(parent)
{
    setFont(MsSansSerif(kPlotTextSize));
    // Qt fills the widget with the palette's Base colour before paintEvent runs, so the painting
    // starts on a clear ground. The run labels below are backed with the same colour.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TrackPlot::setData(TrackPlotData plotted)
{
    m_data = std::move(plotted);
    update();
}

void TrackPlot::setSpeedUnit(SpeedUnit unit)
{
    m_unit = unit;
    update();
}

void TrackPlot::setDecimalSeparator(char separator)
{
    m_separator = separator;
    update();
}

void TrackPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor base = colours.color(QPalette::Base);
    const QColor text = colours.color(QPalette::Text);
    const QFontMetrics metrics(font());
    const int line = metrics.height();

    // Both ranges start at 1, not 0, because the mappings divide by them; an empty track still
    // gets axes.
    double lastSecond = 1;
    double topSpeed = 1;
    for (const track::SpeedSample& s : m_data.samples) {
        lastSecond = std::max(lastSecond, s.seconds);
        // A sample without a finite speed marks a break: it counts for the time range but not for
        // the top speed.
        if (std::isfinite(s.kmh))
            topSpeed = std::max(topSpeed, SpeedIn(s.kmh, m_unit));
    }
    const double speedStep = TickStep(topSpeed, 5);
    // The axis ends on a whole step, so that the highest grid line is the top edge: 87 with a step
    // of 20 becomes 100.
    topSpeed = std::ceil(topSpeed / speedStep) * speedStep;
    const double timeStep = TimeStep(lastSecond, 8);

    // Room for a four-digit speed label, plus one line height as a gap.
    const int left = metrics.horizontalAdvance(QStringLiteral("0000")) + line;
    // Two rows above the plot (the two-way runs' bars, then the pass
    // numbers) and two below (the times, then what the axes are).
    const QRectF plot(left, 2.5 * line, width() - left - line, height() - 5 * line - 4);
    // In a very small widget the margins use up the space and the sizes can even be negative, so
    // nothing is drawn.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const auto x = [&](double seconds) { return plot.left() + seconds / lastSecond * plot.width(); };
    // Pixels count downwards, so the speed is taken off the bottom edge.
    const auto y = [&](double speed) { return plot.bottom() - speed / topSpeed * plot.height(); };

    const QPen gridPen(GridColour(colours), 1);
    painter.setPen(gridPen);
    painter.drawRect(plot);
    painter.setFont(font());
    // Adding steps up gathers rounding errors; the extra half step keeps the top line from being
    // lost without letting another one in.
    for (double v = 0; v <= topSpeed + speedStep / 2; v += speedStep) {
        painter.setPen(gridPen);
        painter.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
        painter.setPen(text);
        painter.drawText(QRectF(0, y(v) - line / 2.0, left - line / 2.0, line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(WriteNumber(v, m_separator)));
    }
    // The time axis is not rounded up as the speed axis is: it ends at the last sample, and the
    // last tick may fall before it.
    for (double t = 0; t <= lastSecond; t += timeStep) {
        painter.setPen(gridPen);
        painter.drawLine(QPointF(x(t), plot.top()), QPointF(x(t), plot.bottom()));
        painter.setPen(text);
        painter.drawText(QRectF(x(t) - 3 * line, plot.bottom() + 2, 6 * line, line), Qt::AlignCenter, ClockSince(t));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + line + 2, plot.width(), line),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("time since the first point (min:s); speed in %1").arg(UnitName(m_unit)));

    // The passes: shaded under the line, edged and numbered above the plot.
    const QColor passColour = SeriesColour(kPassSeries, base);
    QColor passShade = passColour;
    // Mostly transparent, so the grid drawn earlier still shows through the band.
    passShade.setAlphaF(0.18F);
    for (const PlotPass& pass : m_data.passes) {
        const QRectF band(QPointF(x(pass.fromSeconds), plot.top()), QPointF(x(pass.toSeconds), plot.bottom()));
        painter.fillRect(band, passShade);
        painter.setPen(QPen(passColour, 1.5));
        painter.drawLine(band.topLeft(), band.bottomLeft());
        painter.drawLine(band.topRight(), band.bottomRight());
        painter.setPen(text);
        painter.drawText(QRectF(band.center().x() - 2 * line, plot.top() - 1.2 * line, 4 * line, line),
                         Qt::AlignCenter,
                         QString::number(pass.number));
    }
    // The two-way runs: a bar over both passes, named as their table row.
    const QColor runColour = SeriesColour(kTwoWaySeries, base);
    for (const PlotRun& run : m_data.twoWayRuns) {
        // The plot starts 2.5 lines down, so the bar lies 0.9 lines from the widget's top, above
        // the pass numbers, which begin at 1.3.
        const double barY = plot.top() - 1.6 * line;
        painter.setPen(QPen(runColour, 2.5));
        painter.drawLine(QPointF(x(run.fromSeconds), barY), QPointF(x(run.toSeconds), barY));
        const QString name = run.name;
        const double middle = (x(run.fromSeconds) + x(run.toSeconds)) / 2;
        const QRectF label(
            middle - metrics.horizontalAdvance(name) / 2.0 - 3, 0, metrics.horizontalAdvance(name) + 6, line);
        // The label's box covers the first line height and so the bar's middle too; filling it
        // cuts the bar there and keeps the name readable.
        painter.fillRect(label, base);
        painter.setPen(text);
        painter.drawText(label, Qt::AlignCenter, name);
    }

    const QColor holeShotColour = SeriesColour(kHoleShotSeries, base);
    // Hole shots carry no number of their own: H1, H2 and so on follow their order in the data.
    // The line where it planes gets no label.
    int holeShotNumber = 0;
    for (const PlotHoleShot& shot : m_data.holeShots) {
        ++holeShotNumber;
        painter.setPen(QPen(holeShotColour, 2, Qt::DashLine));
        painter.drawLine(QPointF(x(shot.startSeconds), plot.top()), QPointF(x(shot.startSeconds), plot.bottom()));
        painter.drawLine(QPointF(x(shot.planedSeconds), plot.top()), QPointF(x(shot.planedSeconds), plot.bottom()));
        painter.setPen(text);
        painter.drawText(QRectF(x(shot.startSeconds) + 3, plot.top() + 2, 4 * line, line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("H%1").arg(holeShotNumber));
    }

    // The speed last, over the marks; a break in the track lifts the pen.
    QPainterPath path;
    bool penDown = false;
    for (const track::SpeedSample& s : m_data.samples) {
        if (!std::isfinite(s.kmh)) {
            penDown = false;
            continue;
        }
        // The same conversion as for the top speed, so the curve and the axis agree in unit and
        // rounding.
        const QPointF at(x(s.seconds), y(SpeedIn(s.kmh, m_unit)));
        if (penDown)
            path.lineTo(at);
        else
            path.moveTo(at);
        penDown = true;
    }
    painter.setPen(QPen(SeriesColour(kSpeedSeries, base), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace velkaro::ui
