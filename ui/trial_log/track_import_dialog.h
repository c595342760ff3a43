#pragma once

// "Import GPS track…": the runs found in a track, proposed for the log. A
// plot of the speed over time with the passes, the two-way runs and the
// hole shots marked, and a table of the proposed runs (the plot's text
// alternative: every mark of the plot is a row or a line here). The user
// picks the setup and the propeller, types an RPM per row or one for all,
// unticks what is to be left out, and "Import" hands the runs to the
// window in one piece; a row without an RPM is asked for and nothing is
// handed over. Hole shots are shown, not imported: the log has no place for
// them yet.
//
// The dialog knows nothing of the log: it is given the setups and
// propellers to choose from and a function that adds the runs, whose
// refusal it shows while it stays open.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "trial_log/track_reading.h"
#include "trial_log/track_runs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velkaro::ui {

class TrackPlot;

struct TrackImportChoices {
    struct Item {
        std::int64_t id = 0;
        QString name;
    };
    std::vector<Item> setups;
    std::vector<Item> propellers;
    std::int64_t setup = 0;  // chosen at first
    SpeedUnit unit = SpeedUnit::Kmh;
    char separator = '.';
    // What the track's hole shots were timed to: the first setup's planing
    // speed, and the speed of "0 to" in `unit`.
    double planingKmh = 30;
    double toSpeed = 50;
};

class TrackImportDialog : public QDialog {
    Q_OBJECT
public:
    // Columns of the table of proposed runs.
    enum Column { Passes, Time, Direction, Length, OneWay, OtherWay, TwoWay, Current, Rpm, ColumnCount };

    TrackImportDialog(const QString& trackPath, const TrackReading& reading, const TrackImportChoices& choices,
                      QWidget* parent);

    // Asked on "Import" with the runs built from the ticked rows; a message
    // when the log refuses them, which is shown while the dialog stays open.
    void setImporter(std::function<std::optional<QString>(const BuiltRuns&)> importer);

    // How many runs and hole shots the last accepted import added.
    int imported() const { return m_imported; }
    int importedHoleShots() const { return m_importedHoleShots; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillTable();
    void fillHoleShots(const TrackReading& reading);
    void importChosen();

    std::vector<ProposedRun> m_runs;
    TrackImportChoices m_choices;
    std::function<std::optional<QString>(const BuiltRuns&)> m_importer;
    int m_imported = 0;
    int m_importedHoleShots = 0;
    std::vector<track::HoleShot> m_holeShots;
    std::string m_trackName;

    TrackPlot* Plot = nullptr;
    QLabel* Summary = nullptr;
    QComboBox* SetupChoice = nullptr;
    QComboBox* PropellerChoice = nullptr;
    QLineEdit* RpmForAll = nullptr;
    QTableWidget* ProposedRuns = nullptr;
    QLabel* HoleShots = nullptr;
    QCheckBox* ImportHoleShots = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

}  // namespace velkaro::ui
