#pragma once

// The propeller planner, opened from the calculator's Action menu ("Plan
// propeller"). The user picks which of pitch, gear ratio, RPM, slip and speed
// to solve for; every change of a field, the choice, the unit or the cup
// state runs Plan() in the core at once and shows the solved value (or why
// there is none, with the field at fault marked), the table of whole-inch
// pitch changes and, with a WOT range, the pitch to choose. Nothing here
// changes the calculator until Button2 ("Use in calculator") writes pitch,
// gear ratio, RPM, slip and the cup state into its fields. Escape closes
// the planner.

#include <array>
#include <functional>

#include "secondary_window.h"
#include "velkaro/core/planner.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace velkaro::ui {

class ResultBox;

class TPlannerForm : public SecondaryWindow {
    Q_OBJECT
public:
    static constexpr int kRows = 5;          // one per quantity, in PlanQuantity's order
    static constexpr int kTableRows = 8;     // -3 ... +3 inches, and a pitch between whole inches
    static constexpr int kTableColumns = 4;  // pitch, RPM, speed, marks (current, suggested, in the RPM range)

    explicit TPlannerForm(QWidget* parent = nullptr);

    // Takes the calculator's fields (read by the number rules, not changed):
    // pitch, gear ratio, RPM, slip, the cup state and, when not 0, the GPS
    // speed in km/h; with a GPS speed the planner solves for slip, without
    // one for speed.
    void takeFromCalculator(const SpeedFields& fields, bool cupped, const std::string& measuredSpeed, char separator);

    // Where Button2 hands pitch, gear ratio, RPM and slip, written by the
    // number rules, and the cup state.
    void setCalculatorWriter(std::function<void(const SpeedFields&, bool cupped)> writer);

    // "Use in calculator".
    void Button2Click();

    PlanQuantity solvingFor() const { return m_solveFor; }

protected:
    void build() override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseSolveFor(PlanQuantity quantity);
    void solve();
    void unitChosen();
    void markFaults();
    SpeedUnit unit() const;

    char m_separator = '.';
    PlanQuantity m_solveFor = PlanQuantity::Speed;
    PlanOutcome m_outcome;
    std::function<void(const SpeedFields&, bool)> m_writeCalculator;
    // The unit the speed field's text is in.
    SpeedUnit m_speedUnit = SpeedUnit::Kmh;
    // Pending from takeFromCalculator() until the controls exist.
    bool m_taking = false;

    std::array<QRadioButton*, kRows> m_solveForChoice{};  // RadioButton1..5
    std::array<TextBox*, kRows> m_rowLabel{};             // Label2..6
    std::array<QLineEdit*, kRows> m_field{};              // Edit1..5
    std::array<TextBox*, kRows> m_unitLabel{};            // Label7..11
    ResultBox* StaticText1 = nullptr;                     // the solved value
    TextBox* Label12 = nullptr;                           // why there is no solution
    QCheckBox* CheckBox1 = nullptr;
    QRadioButton* RadioButton6 = nullptr;  // km/h
    QRadioButton* RadioButton7 = nullptr;  // mph
    QRadioButton* RadioButton8 = nullptr;  // knots
    QLineEdit* Edit6 = nullptr;            // RPM range from
    QLineEdit* Edit7 = nullptr;            // RPM range to
    TextBox* Label19 = nullptr;            // the range's problem
    TextBox* Label28 = nullptr;            // the suggested pitch
    QLabel* Label18 = nullptr;             // notes on unlikely results, the two cupped slips
    TextBox* Label24 = nullptr;            // the speed column's heading
    QLabel* Label26 = nullptr;             // what "Use in calculator" took
    std::array<std::array<TextBox*, kTableColumns>, kTableRows> m_cell{};
    // Behind each field, in PlanField's order: the mark of a field at fault.
    static constexpr int kMarkedFields = 7;
    std::array<QWidget*, kMarkedFields> m_faultRing{};
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace velkaro::ui
