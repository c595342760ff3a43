// The test log's chart with 10,000 runs over 50 propellers: the time one
// paint takes, into a window-sized image as the screen would get it, at
// scale 1 and 2. Medians of repeated paints.
//   chart_bench [POINTS]

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "trial_log/run_chart.h"

namespace {

constexpr int kPropellers = 50;
constexpr int kRepeats = 15;

// Each sample covers creating the painter, the chart's render and painter.end(), so work put off
// until the end of painting is counted too. The image is allocated once, outside the timing.
double MedianPaintMs(const velkaro::ui::RunChart& chart, QSize size, qreal ratio)
{
    // At ratio 2 a 760x420 chart gets 1520x840 pixels. The device pixel ratio set next keeps the
    // painter's coordinates at 760x420, so the same layout is drawn with four times the pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        chart.render(painter, QRect(QPoint(0, 0), size), chart.palette());
        painter.end();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 15 sorted samples this is index 7, the true middle; an even kRepeats would give the
    // upper of the two middle samples.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must be set before QApplication is constructed, which picks the platform then. A value
    // already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int points = argc > 1 ? std::atoi(argv[1]) : 10000;

    // The fixed seed keeps the data the same from run to run, so timings can be compared.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> rpm(4800, 6200);
    std::normal_distribution<double> noise(0, 2);
    std::vector<velkaro::ui::ChartSeries> series(kPropellers);
    for (int i = 0; i < points; ++i) {
        // Points are dealt out in turn: 10,000 over 50 series gives 200 each.
        velkaro::ui::ChartSeries& s = series[static_cast<std::size_t>(i % kPropellers)];
        s.label = QStringLiteral("Propeller %1").arg(i % kPropellers + 1);
        const double r = rpm(random);
        s.points.push_back({r, r / 70 + noise(random), 12 + noise(random)});
    }
    velkaro::ui::RunChart chart;
    chart.setSeries(series);
    chart.setWotRange(5000, 6000);
    const QSize size(760, 420);
    const double one = MedianPaintMs(chart, size, 1);
    const double two = MedianPaintMs(chart, size, 2);
    std::printf("chart of %d points, %dx%d: %.1f ms at scale 1 (%.2f of the 50 ms budget), "
                "%.1f ms at scale 2 (%.2f of it)\n",
                points,
                size.width(),
                size.height(),
                one,
                one / 50,
                two,
                two / 50);
    return 0;
}
