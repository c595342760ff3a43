#pragma once

// The speed of a GPS track over time, with the passes the import found
// shaded and numbered, each two-way run's passes joined by a bar above them
// named as its row in the table ("1 + 2"), and each hole shot marked by a
// line where it starts ("H1"). Drawn with QPainter in the palette's
// colours, so it follows a dark theme. A picture only: the import's table
// holds every value in words.

#include <QString>
#include <QWidget>

#include <vector>

#include "velkaro/core/planner.h"  // SpeedUnit
#include "velkaro/track/profile.h"

namespace velkaro::ui {

struct PlotPass {
    int number = 0;
    double fromSeconds = 0;  // since the track's first point
    double toSeconds = 0;
};

struct PlotRun {
    QString name;  // "1 + 2"
    double fromSeconds = 0;
    double toSeconds = 0;
};

struct PlotHoleShot {
    double startSeconds = 0;
    double planedSeconds = 0;  // where it planes
};

struct TrackPlotData {
    std::vector<track::SpeedSample> samples;  // km/h
    std::vector<PlotPass> passes;
    std::vector<PlotRun> twoWayRuns;
    std::vector<PlotHoleShot> holeShots;
};

class TrackPlot : public QWidget {
    Q_OBJECT
public:
    explicit TrackPlot(QWidget* parent = nullptr);

    void setData(TrackPlotData plotted);
    void setSpeedUnit(SpeedUnit unit);
    void setDecimalSeparator(char separator);

    QSize sizeHint() const override { return {640, 240}; }
    QSize minimumSizeHint() const override { return {320, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrackPlotData m_data;
    SpeedUnit m_unit = SpeedUnit::Kmh;
    char m_separator = '.';
};

}  // namespace velkaro::ui
