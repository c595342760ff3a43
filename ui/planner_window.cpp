#include "planner_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

#include "form.h"
#include "look.h"
#include "text_box.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kPlannerFrame = {
    "PlannerForm",
    "Propeller planner - Velkaro V1.2",
    {680, 633},
    0,
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
    SecondaryWindow::FirstPlacement::CentreOnDesktop,
    {},
    false,
};

// Text sizes as in the calculator: its labels, its notes, its fields.
constexpr int kPlannerLabelSize = 16;
constexpr int kPlannerNoteSize = 15;
constexpr int kPlannerFieldSize = 11;

// The five rows, one per quantity in PlanQuantity's order. The row's field
// and the result box share the row; the result box stands in the row solved
// for. Access keys follow the menus' rule: the first letter no earlier
// control of the window uses.
constexpr int kRowTop = 32;
constexpr int kRowStep = 40;
constexpr QRect kChoiceRect{24, 6, 20, 20};  // within a row
constexpr QRect kLabelRect{48, 6, 130, 20};
constexpr QRect kFieldRect{184, 5, 81, 21};
constexpr QRect kResultRect{184, 0, 152, 32};
constexpr QRect kUnitRect{344, 6, 60, 20};

struct RowDesign {
    const char* caption;  // "&" before the access key
    const char* spoken;   // the label's text, for screen readers
    const char* choice;   // how the solve-for choice reads
    const char* unit;
};
constexpr RowDesign kRowDesign[TPlannerForm::kRows] = {
    {"&Propeller pitch", "Propeller pitch", "Solve for propeller pitch", "inches"},
    {"&Gear ratio", "Gear ratio", "Solve for gear ratio", ""},
    {"&RPM", "RPM", "Solve for RPM", ""},
    {"&Slip", "Slip", "Solve for slip", "%"},
    {"Sp&eed", "Speed", "Solve for speed", "km/h"},
};

const char* const kUnitNames[] = {"km/h", "mph", "knots"};

// The pitch table: columns' left edges and widths, the first row's top.
constexpr int kTableTop = 436;
constexpr int kTableRowStep = 20;
constexpr int kTableCellHeight = 17;
constexpr int kColumnLeft[TPlannerForm::kTableColumns] = {24, 110, 330, 580};
constexpr int kColumnWidth[TPlannerForm::kTableColumns] = {70, 200, 240, 95};
constexpr int kFirstCellLabel = 30;

QRect InRow(const QRect& rect, int row) { return rect.translated(0, kRowTop + row * kRowStep); }

QString SpeedHeading(SpeedUnit unit)
{
    return QStringLiteral("Speed in %1 (same RPM, slip)").arg(QString::fromLatin1(kUnitNames[static_cast<int>(unit)]));
}

// Radio buttons of which one is checked, each its own Tab stop: an exclusive
// group of Qt's lets Tab reach only the checked one, and the rows are walked
// with Tab. Checking one clears the others; the checked one stays checked.
void OneOf(const QList<QRadioButton*>& choices)
{
    for (QRadioButton* choice : choices) {
        choice->setAutoExclusive(false);
        QObject::connect(choice, &QRadioButton::toggled, choice, [choice, choices](bool checked) {
            if (checked) {
                for (QRadioButton* other : choices)
                    if (other != choice && other->isChecked()) {
                        const QSignalBlocker quiet(other);
                        other->setChecked(false);
                    }
            } else if (std::none_of(choices.begin(), choices.end(), [](QRadioButton* c) { return c->isChecked(); })) {
                const QSignalBlocker quiet(choice);
                choice->setChecked(true);
            }
        });
    }
}

QLineEdit* MakePlannerField(QWidget* parent, const char* name, const QRect& rect, const char* spokenName)
{
    auto* field = Make<QLineEdit>(parent, name, rect);
    field->setFont(MsSansSerif(kPlannerFieldSize));
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setAccessibleName(QString::fromUtf8(spokenName));
    return field;
}

QRadioButton* MakeChoice(QWidget* parent, const char* name, const QRect& rect, const char* caption)
{
    auto* choice = Make<QRadioButton>(parent, name, rect, QString::fromUtf8(caption));
    choice->setFont(MsSansSerif(kPlannerNoteSize));
    return choice;
}

}  // namespace

TPlannerForm::TPlannerForm(QWidget* parent) : SecondaryWindow(kPlannerFrame, parent)
{
    m_separator = RegionalDecimalSeparator();
}

void TPlannerForm::build()
{
    QWidget* client = clientArea();
    const auto label = [this](const char* name, const QRect& rect, const char* text, int size) {
        TextBox* box = addLabel(name, rect, text);
        box->setFont(MsSansSerif(size));
        return box;
    };

    label("Label1", {8, 8, 90, 17}, "Solve for", kPlannerNoteSize);
    for (int row = 0; row < kRows; ++row) {
        const RowDesign& design = kRowDesign[row];
        const QByteArray number = QByteArray::number(row + 1);
        m_solveForChoice[row] = MakeChoice(client, ("RadioButton" + number).constData(), InRow(kChoiceRect, row), "");
        m_solveForChoice[row]->setAccessibleName(QString::fromLatin1(design.choice));
        m_rowLabel[row] = label(("Label" + QByteArray::number(row + 2)).constData(),
                                InRow(kLabelRect, row),
                                design.caption,
                                kPlannerLabelSize);
        m_field[row] = MakePlannerField(client, ("Edit" + number).constData(), InRow(kFieldRect, row), design.spoken);
        m_rowLabel[row]->setBuddy(m_field[row]);
        m_unitLabel[row] = label(
            ("Label" + QByteArray::number(row + 7)).constData(), InRow(kUnitRect, row), design.unit, kPlannerLabelSize);
    }
    StaticText1 = Make<ResultBox>(client, "StaticText1", InRow(kResultRect, kRows - 1));
    Label12 = label("Label12", {24, 236, 630, 17}, "", kPlannerNoteSize);

    CheckBox1 = Make<QCheckBox>(client, "CheckBox1", {24, 262, 140, 20}, QStringLiteral("&cupped Propeller"));
    CheckBox1->setFont(MsSansSerif(kPlannerNoteSize));
    label("Label13", {200, 264, 64, 17}, "Speed in", kPlannerNoteSize);
    RadioButton6 = MakeChoice(client, "RadioButton6", {270, 262, 64, 20}, "&km/h");
    RadioButton7 = MakeChoice(client, "RadioButton7", {340, 262, 60, 20}, "&mph");
    RadioButton8 = MakeChoice(client, "RadioButton8", {404, 262, 70, 20}, "k&nots");
    RadioButton6->setChecked(true);

    label("Label14", {24, 296, 400, 17}, "The engine's wide-open-throttle range (optional):", kPlannerNoteSize);
    TextBox* fromLabel = label("Label15", {24, 320, 80, 20}, "&WOT from", kPlannerLabelSize);
    Edit6 = MakePlannerField(client, "Edit6", {110, 319, 60, 21}, "WOT from");
    fromLabel->setBuddy(Edit6);
    TextBox* toLabel = label("Label16", {184, 320, 64, 20}, "W&OT to", kPlannerLabelSize);
    Edit7 = MakePlannerField(client, "Edit7", {254, 319, 60, 21}, "WOT to");
    toLabel->setBuddy(Edit7);
    label("Label17", {322, 320, 40, 20}, "RPM", kPlannerLabelSize);
    Label19 = label("Label19", {24, 346, 630, 17}, "", kPlannerNoteSize);

    label("Label20",
          {24, 372, 630, 17},
          "What a pitch change does, as the speed relation estimates it. A larger pitch",
          kPlannerNoteSize);
    label("Label21",
          {24, 390, 630, 17},
          "also slows the boat a little, so the real change in RPM is smaller.",
          kPlannerNoteSize);
    const char* const headings[kTableColumns] = {"Pitch", "RPM (same speed, slip)", "", "WOT range"};
    for (int column = 0; column < kTableColumns; ++column) {
        TextBox* heading =
            label(("Label" + QByteArray::number(22 + column)).constData(),
                  {kColumnLeft[column], kTableTop - kTableRowStep, kColumnWidth[column], kTableCellHeight},
                  headings[column],
                  kPlannerNoteSize);
        heading->setFont(MsSansSerif(kPlannerNoteSize, true));
        if (column == 2)
            Label24 = heading;
    }
    for (int row = 0; row < kTableRows; ++row)
        for (int column = 0; column < kTableColumns; ++column) {
            const QByteArray name = "Label" + QByteArray::number(kFirstCellLabel + row * kTableColumns + column);
            m_cell[row][column] =
                label(name.constData(),
                      {kColumnLeft[column], kTableTop + row * kTableRowStep, kColumnWidth[column], kTableCellHeight},
                      "",
                      kPlannerNoteSize);
        }

    Button2 = addButton("Button2", {24, 590, 160, 33}, "&Use in calculator", MsSansSerif(kPlannerFieldSize));
    connect(Button2, &QPushButton::clicked, this, &TPlannerForm::Button2Click);
    Button1 = addCloseButton({560, 590, 113, 33}, "c&lose", MsSansSerif(kPlannerFieldSize));

    OneOf({m_solveForChoice.begin(), m_solveForChoice.end()});
    OneOf({RadioButton6, RadioButton7, RadioButton8});

    // Down the rows: each row's choice, then its field.
    QList<QWidget*> focusOrder;
    for (int row = 0; row < kRows; ++row)
        focusOrder << m_solveForChoice[row] << m_field[row];
    focusOrder << CheckBox1 << RadioButton6 << RadioButton7 << RadioButton8 << Edit6 << Edit7 << Button2 << Button1;
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    for (int row = 0; row < kRows; ++row) {
        connect(m_solveForChoice[row], &QRadioButton::toggled, this, [this, row](bool checked) {
            if (checked)
                chooseSolveFor(static_cast<PlanQuantity>(row));
        });
        connect(m_field[row], &QLineEdit::textChanged, this, &TPlannerForm::solve);
    }
    for (QRadioButton* choice : {RadioButton6, RadioButton7, RadioButton8})
        connect(choice, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                solve();
        });
    connect(CheckBox1, &QCheckBox::toggled, this, &TPlannerForm::solve);
    connect(Edit6, &QLineEdit::textChanged, this, &TPlannerForm::solve);
    connect(Edit7, &QLineEdit::textChanged, this, &TPlannerForm::solve);

    m_solveForChoice[static_cast<int>(m_solveFor)]->setChecked(true);
    m_field[static_cast<int>(m_solveFor)]->hide();
    StaticText1->setAccessibleName(QString::fromLatin1(kRowDesign[static_cast<int>(m_solveFor)].spoken));
    solve();
}

void TPlannerForm::takeFromCalculator(const SpeedFields& fields, bool cupped, const std::string& measuredSpeed,
                                      char separator)
{
    ensureBuilt();
    m_separator = separator;
    const PlanStart start = PlanFromCalculator(fields, measuredSpeed, separator);
    m_taking = true;
    chooseSolveFor(start.measuredSpeedTaken ? PlanQuantity::Slip : PlanQuantity::Speed);
    const std::string* texts[kRows] = {&start.fields.pitch,
                                       &start.fields.gearRatio,
                                       &start.fields.engineRpm,
                                       &start.fields.slipPercent,
                                       &start.fields.speed};
    for (int row = 0; row < kRows; ++row)
        if (row != static_cast<int>(PlanQuantity::Speed) || start.measuredSpeedTaken)
            m_field[row]->setText(QString::fromStdString(*texts[row]));
    if (start.measuredSpeedTaken)
        RadioButton6->setChecked(true);  // the GPS speed is in km/h
    CheckBox1->setChecked(cupped);
    m_taking = false;
    solve();
}

void TPlannerForm::setCalculatorWriter(std::function<void(const SpeedFields&)> writer)
{
    m_writeCalculator = std::move(writer);
}

void TPlannerForm::Button2Click()
{
    if (m_outcome.forCalculator && m_writeCalculator)
        m_writeCalculator(*m_outcome.forCalculator);
}

void TPlannerForm::chooseSolveFor(PlanQuantity quantity)
{
    const int was = static_cast<int>(m_solveFor);
    const int row = static_cast<int>(quantity);
    if (quantity != m_solveFor) {
        // The value solved so far becomes the field's text: switching to
        // another unknown starts from what was just worked out.
        if (m_outcome.shown) {
            const QSignalBlocker quiet(m_field[was]);
            m_field[was]->setText(QString::fromStdString(m_outcome.solvedText));
        }
        m_field[was]->show();
        m_field[row]->hide();
        m_solveFor = quantity;
    }
    StaticText1->setGeometry(InRow(kResultRect, row));
    StaticText1->setAccessibleName(QString::fromLatin1(kRowDesign[row].spoken));
    if (!m_solveForChoice[row]->isChecked())
        m_solveForChoice[row]->setChecked(true);
    solve();
}

SpeedUnit TPlannerForm::unit() const
{
    if (RadioButton7->isChecked())
        return SpeedUnit::Mph;
    if (RadioButton8->isChecked())
        return SpeedUnit::Knots;
    return SpeedUnit::Kmh;
}

void TPlannerForm::solve()
{
    if (m_taking || !Button1)
        return;
    PlanRequest request;
    request.solveFor = m_solveFor;
    request.fields = {m_field[0]->text().toStdString(),
                      m_field[1]->text().toStdString(),
                      m_field[2]->text().toStdString(),
                      m_field[3]->text().toStdString(),
                      m_field[4]->text().toStdString()};
    request.unit = unit();
    request.cupped = CheckBox1->isChecked();
    request.rpmRangeFrom = Edit6->text().toStdString();
    request.rpmRangeTo = Edit7->text().toStdString();
    request.separator = m_separator;
    m_outcome = Plan(request);

    const QString unitName = QString::fromLatin1(kUnitNames[static_cast<int>(request.unit)]);
    m_unitLabel[static_cast<int>(PlanQuantity::Speed)]->setText(unitName);
    Label24->setText(SpeedHeading(request.unit));

    StaticText1->showNumber(QString::fromStdString(m_outcome.solvedText));
    const QString problem = m_outcome.problem ? QString::fromStdString(*m_outcome.problem) : QString();
    Label12->setText(problem);
    if (m_outcome.problem)
        StaticText1->setAccessibleDescription(problem);
    Label19->setText(m_outcome.rangeProblem ? QString::fromStdString(*m_outcome.rangeProblem) : QString());

    for (int row = 0; row < kTableRows; ++row) {
        const bool shown = static_cast<std::size_t>(row) < m_outcome.pitchTable.size();
        const PitchRow empty;
        const PitchRow& cells = shown ? m_outcome.pitchTable[row] : empty;
        m_cell[row][0]->setText(QString::fromStdString(cells.pitch));
        m_cell[row][1]->setText(shown && !cells.pitch.empty() ? QString::fromStdString(cells.engineRpm) : QString());
        m_cell[row][2]->setText(shown && !cells.pitch.empty() ? QString::fromStdString(cells.speed) : QString());
        m_cell[row][3]->setText(cells.inRpmRange ? QStringLiteral("inside") : QString());
    }
    Button2->setEnabled(m_outcome.forCalculator.has_value());
}

void TPlannerForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) {
        m_separator = RegionalDecimalSeparator();
        solve();
    }
    SecondaryWindow::changeEvent(event);
}

void TPlannerForm::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // First shown, or the field that had the focus is now the solved one:
    // the first field to type into.
    QWidget* focused = focusWidget();
    if (!focused || !focused->isVisibleTo(this))
        for (QLineEdit* field : m_field)
            if (field->isVisibleTo(this)) {
                field->setFocus(Qt::TabFocusReason);
                break;
            }
}

}  // namespace velkaro::ui
