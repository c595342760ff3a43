#pragma once

// The test log's "Propellers" page: every propeller of the log, whatever
// the setup, with the propeller form and the question asked before a new
// pitch or cup works out the runs made with it again.

#include <QWidget>

#include <cstdint>
#include <optional>

class QPushButton;
class QTableView;

namespace velkaro::triallog {
struct Propeller;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class PagedRowsModel;
class TrialLogContext;

class PropellersPage : public QWidget {
    Q_OBJECT
public:
    PropellersPage(const TrialLogContext& context, QWidget* parent);

    void refresh();
    void updateButtons();

    // The commands, named for their buttons.
    void addPropeller();
    void editPropeller();
    void deletePropeller();

signals:
    // A propeller was added, changed or deleted: the runs, the comparison
    // and the chart show its labels and its runs.
    void propellersChanged();

private:
    std::optional<triallog::Propeller> askForPropeller(const QString& title, const triallog::Propeller& start);
    // Writes a propeller from its form, asking first when earlier runs
    // would be worked out again; a text keeps the form open (empty: the
    // user said no).
    std::optional<QString> savePropeller(const triallog::Propeller& start, const triallog::Propeller& result);
    std::int64_t selectedPropeller() const;

    const TrialLogContext& m_context;
    PagedRowsModel* m_propellers = nullptr;
    QTableView* PropellersTable = nullptr;
    QPushButton* AddPropellerButton = nullptr;
    QPushButton* EditPropellerButton = nullptr;
    QPushButton* DeletePropellerButton = nullptr;
};

}  // namespace velkaro::ui
