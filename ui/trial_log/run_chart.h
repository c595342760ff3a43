#pragma once

// The test log's chart: two-way speed against engine RPM, one series per
// propeller, above a plot of slip against RPM, with the WOT range shaded in
// both. Drawn with QPainter: a chart library is not what a handful of
// markers needs (and Qt's own is not licensed for this program).
//
// Each series has a colour and a marker shape of its own, so the series
// stay apart in grey print and for readers who do not tell the colours
// apart. Lines, text and the background come from the palette, so the chart
// follows a dark theme; the series colours are lightened on a dark
// background. The chart shows pictures only: the comparison table next to
// it holds every value in words.

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace velkaro::ui {

struct ChartPoint {
    double rpm = 0;
    double speed = 0;            // in the chart's speed unit
    std::optional<double> slip;  // percent; none when there is no theoretical speed
    // Measured one way only or warned about: drawn as an outline, so the
    // eye does not take it for a clean two-way run.
    bool hollow = false;
};

struct ChartSeries {
    QString label;
    std::vector<ChartPoint> points;
};

class RunChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMarkerShapes = 8;

    explicit RunChart(QWidget* parent = nullptr);

    void setSeries(std::vector<ChartSeries> series);
    void setWotRange(std::optional<double> from, std::optional<double> to);
    // The speed axis's unit, e.g. "km/h"; the decimal separator of the
    // axis numbers.
    void setSpeedUnit(const QString& unit);
    // A line in words under the legend, e.g. that not every run is drawn.
    void setNote(const QString& note);
    QString note() const { return m_note; }
    void setDecimalSeparator(char separator);
    // The lower plot's title, "Slip (%)" unless another value is drawn
    // there (ChartPoint::slip then carries it), and the words shown
    // without points.
    void setLowerPlot(const QString& title, const QString& withoutPoints);
    QString lowerTitle() const { return m_lowerTitle; }

    const std::vector<ChartSeries>& series() const { return m_series; }

    // Draws the chart into `rect` of any paint device (the widget, a PDF
    // page), in the given palette's colours.
    void render(QPainter& painter, const QRect& rect, const QPalette& palette) const;

    QSize sizeHint() const override { return {420, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<ChartSeries> m_series;
    std::optional<double> m_wotFrom;
    std::optional<double> m_wotTo;
    QString m_speedUnit = QStringLiteral("km/h");
    QString m_note;
    char m_separator = '.';
    QString m_lowerTitle = QStringLiteral("Slip (%)");
    QString m_withoutPoints = QStringLiteral("No runs to show yet.");
};

// The colour of series `index` on a background of `background`: its hue,
// lighter or darker until it stands out by kLineContrast at least.
QColor SeriesColour(int index, const QColor& background);

// `colour` in its hue and saturation, lighter on a dark background or
// darker on a light one, until it stands out from `background` by `ratio`.
QColor StandingOut(const QColor& colour, const QColor& background, double ratio);

// The grid's colour on the palette's Base, standing out by kLineContrast.
QColor GridColour(const QPalette& palette);

// Lines and markers must stand out from their background by this ratio,
// texts by kTextContrast (the WCAG ratios for graphics and for text).
inline constexpr double kLineContrast = 3.0;
inline constexpr double kTextContrast = 4.5;

// The WCAG contrast ratio of two opaque colours, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace velkaro::ui
