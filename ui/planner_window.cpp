/*
 * Lays out and runs a window that solves for one of five linked quantities. build() creates the
 * controls and wires them last; from then on an edit ends in solve(), which gathers the texts into
 * a PlanRequest, hands it to Plan() and spreads the outcome over labels, table and fault rings.
 * chooseSolveFor() and unitChosen() adjust field texts first and then solve. takeFromCalculator()
 * fills the fields in bulk with m_taking set, so that solving waits until they are complete.
 * m_outcome is shared: Button2Click() and chooseSolveFor() use the last solve's values instead of
 * calculating again.
 */
#include "planner_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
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

// The fixed rectangles below are laid out for this 680 x 673 size: the marks column ends at 518 +
// 158 = 676 and the buttons at 630 + 33 = 663. Growing a column or adding a table row means
// checking both sums.
const SecondaryWindow::Frame kPlannerFrame = {
    "PlannerForm",
    "Propeller planner - Velkaro V1.2",
    {680, 673},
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
// The step has to clear the 32-high result box and a field's fault ring: the ring of a 21-high
// field is 27 high, so 40 leaves a gap between neighbouring rows.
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
// Indexed by row, and a row number is cast straight to PlanQuantity, so reordering entries here
// without the enum would solve for the wrong quantity.
constexpr RowDesign kRowDesign[TPlannerForm::kRows] = {
    {"&Propeller pitch", "Propeller pitch", "Solve for propeller pitch", "inches"},
    {"&Gear ratio", "Gear ratio", "Solve for gear ratio", ""},
    {"&RPM", "RPM", "Solve for RPM", ""},
    {"&Slip", "Slip", "Solve for slip", "%"},
    {"Sp&eed", "Speed", "Solve for speed", "km/h"},
};

// Indexed by the numeric value of SpeedUnit, so the order has to follow that enum.
const char* const kUnitNames[] = {"km/h", "mph", "knots"};

// The pitch table: columns' left edges and widths, the first row's top.
constexpr int kTableTop = 464;
// Eight rows from 464 in steps of 20 put the last one at 604, ending at 621, just above the
// buttons at 630.
constexpr int kTableRowStep = 20;
constexpr int kTableCellHeight = 17;
constexpr int kColumnLeft[TPlannerForm::kTableColumns] = {24, 80, 268, 518};
constexpr int kColumnWidth[TPlannerForm::kTableColumns] = {52, 184, 234, 158};
// Cells are numbered row by row from here: row 0 has Label30 to Label33, and the last cell, row 7
// column 3, is 30 + 7 * 4 + 3 = Label61.
constexpr int kFirstCellLabel = 30;
constexpr int kButtonTop = 630;

// A field at fault gets a ring in a red that stands out on light and dark
// palettes alike, drawn behind the field so that the field itself keeps
// the style's look; screen readers get the message as its description.
constexpr QRgb kFaultRed = 0xFFE5484D;
constexpr int kFaultRingWidth = 3;

// Moves a rectangle given within a row to its place in the window. kFieldRect has y 5, so in row 2
// it lands at 5 + 32 + 2 * 40 = 117.
QRect InRow(const QRect& rect, int row) { return rect.translated(0, kRowTop + row * kRowStep); }

QString SpeedHeading(SpeedUnit unit)
{
    return QStringLiteral("What-if: speed in %1 at same RPM")
        .arg(QString::fromLatin1(kUnitNames[static_cast<int>(unit)]));
}

// A label of several lines, for messages whose length depends on the numbers.
QLabel* MakeWrappedLabel(QWidget* parent, const char* name, const QRect& rect, int size)
{
    auto* label = Make<QLabel>(parent, name, rect);
    label->setFont(MsSansSerif(size));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Radio buttons of which one is checked, each its own Tab stop: an exclusive
// group of Qt's lets Tab reach only the checked one, and the rows are walked
// with Tab. Checking one clears the others; the checked one stays checked.
void OneOf(const QList<QRadioButton*>& choices)
{
    for (QRadioButton* choice : choices) {
        choice->setAutoExclusive(false);
        // The list is captured by value, so the handler keeps its own copy after OneOf() returns.
        // Qt calls handlers in the order they were connected; OneOf() therefore has to run before
        // other toggled handlers are attached, so that those find the rest already cleared.
        QObject::connect(choice, &QRadioButton::toggled, choice, [choice, choices](bool checked) {
            if (checked) {
                for (QRadioButton* other : choices)
                    if (other != choice && other->isChecked()) {
                        // The cleared button stays silent, so one choice by the user reaches the
                        // listeners as one toggled(true).
                        const QSignalBlocker quiet(other);
                        other->setChecked(false);
                    }
            } else if (std::none_of(choices.begin(), choices.end(), [](QRadioButton* c) { return c->isChecked(); })) {
                // Reached when the checked button itself is switched off, as a second click does.
                // It is checked again without a signal; listeners that act only on true then see
                // no change.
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
    // A QLineEdit cuts its text at 32767 characters by default. Raising the limit lets a longer
    // text reach the number rules whole instead of silently shortened.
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

// The marks are set as the answer changes, after the window fitted its
// texts: the longest, "current, suggested, in range", is condensed here where
// the font sets it wider than the column (as Windows' does).
void ShowMarks(TextBox* cell, const QString& text)
{
    // Starts from the plain font each time, so that a cell condensed for a long text returns to
    // normal width when its next text is short.
    QFont font = MsSansSerif(kPlannerNoteSize);
    const int stretch = StretchToFitExactly(font, text, cell->contentsRect().width());
    if (stretch != kNoStretch)
        font.setStretch(stretch);
    // Setting a font makes the widget lay itself out again, and solve() comes here for each table
    // row on every run, so an unchanged font is left alone.
    if (font != cell->font())
        cell->setFont(font);
    cell->setText(text);
}

}  // namespace

TPlannerForm::TPlannerForm(QWidget* parent) : SecondaryWindow(kPlannerFrame, parent)
{
    // A starting value until takeFromCalculator() brings the calculator's separator or a locale
    // change reads the system's again. No control exists yet at this point.
    m_separator = RegionalDecimalSeparator();
}

// Creates the controls, then groups the radio buttons, then connects, and only then sets the
// starting choice. The handlers lead to solve(), which reads and writes nearly all the controls,
// so connecting earlier would let it run on null pointers.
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
        // The caption stays empty because the row's label stands beside the button; the accessible
        // name set next is what a screen reader has to tell the five buttons apart.
        m_solveForChoice[row] = MakeChoice(client, ("RadioButton" + number).constData(), InRow(kChoiceRect, row), "");
        m_solveForChoice[row]->setAccessibleName(QString::fromLatin1(design.choice));
        m_rowLabel[row] = label(("Label" + QByteArray::number(row + 2)).constData(),
                                InRow(kLabelRect, row),
                                design.caption,
                                kPlannerLabelSize);
        m_field[row] = MakePlannerField(client, ("Edit" + number).constData(), InRow(kFieldRect, row), design.spoken);
        // The label's access key moves the focus to its buddy. chooseSolveFor() redirects this
        // whenever the row's field is hidden.
        m_rowLabel[row]->setBuddy(m_field[row]);
        m_unitLabel[row] = label(
            ("Label" + QByteArray::number(row + 7)).constData(), InRow(kUnitRect, row), design.unit, kPlannerLabelSize);
    }
    // Starts in the last row because Speed is the initial m_solveFor; chooseSolveFor() moves it
    // afterwards.
    StaticText1 = Make<ResultBox>(client, "StaticText1", InRow(kResultRect, kRows - 1));
    Label12 = label("Label12", {24, 236, 630, 17}, "", kPlannerNoteSize);
    // Beside the rows: notes on results no boat gives, the two cupped slips.
    Label18 = MakeWrappedLabel(client, "Label18", {420, 32, 250, 196}, kPlannerNoteSize);

    CheckBox1 = Make<QCheckBox>(client, "CheckBox1", {24, 262, 140, 20}, QStringLiteral("&cupped Propeller"));
    CheckBox1->setFont(MsSansSerif(kPlannerNoteSize));
    label("Label13", {200, 264, 64, 17}, "Speed in", kPlannerNoteSize);
    RadioButton6 = MakeChoice(client, "RadioButton6", {270, 262, 64, 20}, "&km/h");
    RadioButton7 = MakeChoice(client, "RadioButton7", {340, 262, 60, 20}, "&mph");
    RadioButton8 = MakeChoice(client, "RadioButton8", {404, 262, 70, 20}, "k&nots");
    // Checked before any handler is connected, so this starts no solving. It matches the initial
    // m_speedUnit.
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
    Label28 = label("Label28", {24, 364, 630, 17}, "", kPlannerNoteSize);
    Label28->setFont(MsSansSerif(kPlannerNoteSize, true));

    label("Label20",
          {24, 388, 630, 17},
          "What a pitch change does, as the speed relation estimates it. A larger pitch",
          kPlannerNoteSize);
    label("Label21",
          {24, 406, 630, 17},
          "also slows the boat a little, so the real change in RPM is smaller. The two",
          kPlannerNoteSize);
    label("Label27",
          {24, 424, 630, 17},
          "what-ifs are separate: a row's RPM and speed do not go together.",
          kPlannerNoteSize);
    // The third heading is empty because it names the unit: solve() writes it through Label24,
    // which the loop picks out at column 2.
    const char* const headings[kTableColumns] = {"Pitch in", "What-if: RPM at same speed", "", "Marks"};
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

    Button2 = addButton("Button2", {24, kButtonTop, 160, 33}, "&Use in calculator", MsSansSerif(kPlannerFieldSize));
    connect(Button2, &QPushButton::clicked, this, &TPlannerForm::Button2Click);
    Label26 = MakeWrappedLabel(client, "Label26", {192, kButtonTop - 2, 360, 38}, kPlannerNoteSize);
    // Button1 doubles as the sign that the controls exist: solve() returns while it is null. It
    // therefore has to be created after the controls solve() uses.
    Button1 = addCloseButton({560, kButtonTop, 113, 33}, "c&lose", MsSansSerif(kPlannerFieldSize));

    for (QWidget*& ring : m_faultRing) {
        ring = new QWidget(client);
        SetFixedColours(ring, kFaultRed, kFaultRed);
        // Below its siblings, the ring is covered by the field in the middle and shows only as a
        // border around it.
        ring->lower();
        ring->hide();
    }

    // Has to come before the toggled connections further down, so that unit() and chooseSolveFor()
    // find exactly one button of each group checked.
    OneOf({m_solveForChoice.begin(), m_solveForChoice.end()});
    OneOf({RadioButton6, RadioButton7, RadioButton8});

    // Down the rows: each row's choice, then its field.
    QList<QWidget*> focusOrder;
    for (int row = 0; row < kRows; ++row)
        focusOrder << m_solveForChoice[row] << m_field[row];
    focusOrder << CheckBox1 << RadioButton6 << RadioButton7 << RadioButton8 << Edit6 << Edit7 << Button2 << Button1;
    // Links neighbours pair by pair, so the list above is the whole Tab order. A hidden field is
    // skipped by Qt and needs no special case here.
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    for (int row = 0; row < kRows; ++row) {
        // Only the button being checked acts; without the test, a button switched off would call
        // for its own row again.
        connect(m_solveForChoice[row], &QRadioButton::toggled, this, [this, row](bool checked) {
            if (checked)
                chooseSolveFor(static_cast<PlanQuantity>(row));
        });
        // textChanged also fires for setText() from code, which is why code that fills fields uses
        // a QSignalBlocker or m_taking.
        connect(m_field[row], &QLineEdit::textChanged, this, &TPlannerForm::solve);
    }
    for (QRadioButton* choice : {RadioButton6, RadioButton7, RadioButton8})
        connect(choice, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                unitChosen();
        });
    connect(CheckBox1, &QCheckBox::toggled, this, &TPlannerForm::solve);
    connect(Edit6, &QLineEdit::textChanged, this, &TPlannerForm::solve);
    connect(Edit7, &QLineEdit::textChanged, this, &TPlannerForm::solve);

    // This already runs chooseSolveFor(), but with the quantity m_solveFor holds from the start,
    // so its branch that hides a field and moves a buddy is skipped. The next two lines do that
    // part by hand.
    m_solveForChoice[static_cast<int>(m_solveFor)]->setChecked(true);
    m_field[static_cast<int>(m_solveFor)]->hide();
    m_rowLabel[static_cast<int>(m_solveFor)]->setBuddy(m_solveForChoice[static_cast<int>(m_solveFor)]);
    StaticText1->setAccessibleName(QString::fromLatin1(kRowDesign[static_cast<int>(m_solveFor)].spoken));
    solve();
}

// Fills the window from the calculator in one go. The unit buttons keep the user's choice unless a
// measured speed is taken; the WOT range is not touched.
void TPlannerForm::takeFromCalculator(const SpeedFields& fields, bool cupped, const std::string& measuredSpeed,
                                      char separator)
{
    // The lines below use the controls directly, and this may be called before the window was ever
    // shown.
    ensureBuilt();
    m_separator = separator;
    const PlanStart start = PlanFromCalculator(fields, measuredSpeed, separator);
    // Each setText() and setChecked() below fires a handler that ends in solve(). While this is
    // set, solve() returns at once, so no half-filled set of fields is ever planned.
    m_taking = true;
    // Has to come before the fields are filled, since it may write the last solved value into the
    // row it leaves. Going from Slip to Speed, the old solved slip lands in the Slip field and the
    // loop below then replaces it with the calculator's.
    chooseSolveFor(start.measuredSpeedTaken ? PlanQuantity::Slip : PlanQuantity::Speed);
    const std::string* texts[kRows] = {&start.fields.pitch,
                                       &start.fields.gearRatio,
                                       &start.fields.engineRpm,
                                       &start.fields.slipPercent,
                                       &start.fields.speed};
    // The text written below is in km/h. With m_taking set, unitChosen() records the new unit
    // without converting the text that is about to be replaced.
    if (start.measuredSpeedTaken) {
        RadioButton6->setChecked(true);  // the GPS speed is in km/h
        m_speedUnit = SpeedUnit::Kmh;
    }
    // Skips only the Speed row, and only when no measured speed was taken; Speed is then the
    // unknown. With one taken, the hidden Slip field still receives the calculator's slip.
    for (int row = 0; row < kRows; ++row)
        if (row != static_cast<int>(PlanQuantity::Speed) || start.measuredSpeedTaken)
            m_field[row]->setText(QString::fromStdString(*texts[row]));
    CheckBox1->setChecked(cupped);
    Label26->clear();
    m_taking = false;
    solve();
}

void TPlannerForm::setCalculatorWriter(std::function<void(const SpeedFields&, bool)> writer)
{
    // Replaces any earlier writer. With an empty function Button2Click() does nothing.
    m_writeCalculator = std::move(writer);
}

void TPlannerForm::Button2Click()
{
    // forCalculator is also what enables the button in solve(); the test here covers direct calls,
    // as the method is public.
    if (!m_outcome.forCalculator || !m_writeCalculator)
        return;
    const SpeedFields& taken = *m_outcome.forCalculator;
    // Read once, so that the writer and the message below report the same state.
    const bool cupped = CheckBox1->isChecked();
    m_writeCalculator(taken, cupped);
    // Said here, since the calculator's results stay as they were until
    // the user calculates again.
    Label26->setText(QStringLiteral("Taken: pitch %1, gear ratio %2, RPM %3, slip %4 %, %5. "
                                    "Calculate new in the calculator applies them.")
                         .arg(QString::fromStdString(taken.pitch),
                              QString::fromStdString(taken.gearRatio),
                              QString::fromStdString(taken.engineRpm),
                              QString::fromStdString(taken.slipPercent),
                              cupped ? QStringLiteral("cupped") : QStringLiteral("not cupped")));
}

// Makes a quantity the unknown. It is reached from a radio button and from takeFromCalculator(),
// and may be called with the quantity already chosen, in which case it only places the result box
// and solves.
void TPlannerForm::chooseSolveFor(PlanQuantity quantity)
{
    const int was = static_cast<int>(m_solveFor);
    const int row = static_cast<int>(quantity);
    if (quantity != m_solveFor) {
        // The value solved so far becomes the field's text: switching to
        // another unknown starts from what was just worked out.
        if (m_outcome.shown) {
            // m_solveFor still names the old quantity here, so a textChanged reaching solve()
            // would plan in the middle of the switch. If the last solve had no value to show, the
            // field keeps the text it had.
            const QSignalBlocker quiet(m_field[was]);
            m_field[was]->setText(QString::fromStdString(m_outcome.solvedText));
        }
        m_field[was]->show();
        m_field[row]->hide();
        // The row solved for has no field: its access key goes to its
        // choice, so that typing after it never lands in another field.
        m_rowLabel[was]->setBuddy(m_field[was]);
        m_rowLabel[row]->setBuddy(m_solveForChoice[row]);
        m_solveFor = quantity;
    }
    StaticText1->setGeometry(InRow(kResultRect, row));
    StaticText1->setAccessibleName(QString::fromLatin1(kRowDesign[row].spoken));
    // Needed when the call did not come from the button. Checking it calls this method once more;
    // m_solveFor already equals the quantity by then and the button is checked, so the nesting
    // ends there.
    if (!m_solveForChoice[row]->isChecked())
        m_solveForChoice[row]->setChecked(true);
    solve();
}

void TPlannerForm::unitChosen()
{
    // m_speedUnit still holds the unit the text was typed in, while the buttons already show the
    // new one; the conversion needs both. From km/h to mph, 100 becomes about 62.
    const SpeedUnit chosen = unit();
    // The typed speed is the same speed in the new unit, so that the value
    // solved from it stays where it was.
    if (chosen != m_speedUnit && !m_taking) {
        QLineEdit* speed = m_field[static_cast<int>(PlanQuantity::Speed)];
        // When nothing comes back from the conversion, the text stays exactly as typed and is read
        // in the new unit from now on.
        if (const auto converted = ConvertSpeedText(speed->text().toStdString(), m_speedUnit, chosen, m_separator)) {
            // Silent, because the solve() at the end covers the new text and the new unit
            // together.
            const QSignalBlocker quiet(speed);
            speed->setText(QString::fromStdString(*converted));
        }
    }
    m_speedUnit = chosen;
    solve();
}

SpeedUnit TPlannerForm::unit() const
{
    if (RadioButton7->isChecked())
        return SpeedUnit::Mph;
    if (RadioButton8->isChecked())
        return SpeedUnit::Knots;
    // km/h needs no test of its own: OneOf() keeps one of the three checked, so it is what
    // remains.
    return SpeedUnit::Kmh;
}

void TPlannerForm::solve()
{
    // Covers two cases: a bulk fill in progress, and a call before build(), such as a locale
    // change in a window not yet built.
    if (m_taking || !Button1)
        return;
    PlanRequest request;
    request.solveFor = m_solveFor;
    // The order is pitch, gear ratio, RPM, slip, speed, as in the rows. The row solved for hands
    // over its hidden field's text as well; solveFor tells Plan() which one is the unknown.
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
    // Replaces the previous outcome entirely, so a value, message or table row from an earlier
    // request cannot linger in what is shown below.
    m_outcome = Plan(request);
    m_speedUnit = request.unit;

    const QString unitName = QString::fromLatin1(kUnitNames[static_cast<int>(request.unit)]);
    m_unitLabel[static_cast<int>(PlanQuantity::Speed)]->setText(unitName);
    Label24->setText(SpeedHeading(request.unit));

    StaticText1->showNumber(QString::fromStdString(m_outcome.solvedText));
    const QString problem = m_outcome.problem ? QString::fromStdString(*m_outcome.problem) : QString();
    Label12->setText(problem);
    if (m_outcome.problem)
        StaticText1->setAccessibleDescription(problem);
    Label19->setText(m_outcome.rangeProblem ? QString::fromStdString(*m_outcome.rangeProblem) : QString());
    Label28->setText(m_outcome.suggestionText
                         ? QStringLiteral("Suggested pitch: ") + QString::fromStdString(*m_outcome.suggestionText)
                         : QString());
    QStringList notes;
    for (const std::string& note : m_outcome.notes)
        notes << QString::fromStdString(note);
    if (m_outcome.cuppedSlips)
        notes << QString::fromStdString(*m_outcome.cuppedSlips);
    Label18->setText(notes.join(QStringLiteral("\n\n")));
    markFaults();

    for (int row = 0; row < kTableRows; ++row) {
        // The table may have fewer than eight entries. Rows beyond its end are filled from an
        // empty PitchRow, which clears what an earlier solve left there.
        const bool shown = static_cast<std::size_t>(row) < m_outcome.pitchTable.size();
        const PitchRow empty;
        const PitchRow& cells = shown ? m_outcome.pitchTable[row] : empty;
        // An entry without a pitch text shows neither RPM nor speed, so numbers never stand beside
        // an empty pitch.
        const bool filled = shown && !cells.pitch.empty();
        m_cell[row][0]->setText(QString::fromStdString(cells.pitch));
        m_cell[row][1]->setText(filled ? QString::fromStdString(cells.engineRpm) : QString());
        m_cell[row][2]->setText(filled ? QString::fromStdString(cells.speedFixed) : QString());
        QStringList marks;
        if (cells.current)
            marks << QStringLiteral("current");
        if (cells.suggested)
            marks << QStringLiteral("suggested");
        if (cells.inRpmRange)
            marks << QStringLiteral("in range");
        ShowMarks(m_cell[row][3], marks.join(QStringLiteral(", ")));
        // The current and the suggested row stand out; the marks say which.
        const bool stressed = cells.current || cells.suggested;
        // Stops before the marks column, whose font ShowMarks() has just fitted; setting it here
        // would undo the condensing.
        for (int column = 0; column + 1 < kTableColumns; ++column)
            m_cell[row][column]->setFont(MsSansSerif(kPlannerNoteSize, stressed));
    }
    Button2->setEnabled(m_outcome.forCalculator.has_value());
    // The message tells what was handed over at the last click; after any new solve the fields may
    // differ from it.
    Label26->clear();
}

void TPlannerForm::markFaults()
{
    // The position is cast to PlanField below, so this order has to follow that enum: the five
    // rows first, then the two ends of the RPM range.
    const std::array<QLineEdit*, kMarkedFields> fields = {
        m_field[0], m_field[1], m_field[2], m_field[3], m_field[4], Edit6, Edit7};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool faulty =
            std::find(m_outcome.faultyFields.begin(), m_outcome.faultyFields.end(), static_cast<PlanField>(i)) !=
            m_outcome.faultyFields.end();
        const bool inRange = i >= static_cast<std::size_t>(PlanField::RangeFrom);
        // Fields from RangeFrom on are explained by the range's message, the rows by the main one,
        // as each has its own label in the window.
        const std::optional<std::string>& message = inRange ? m_outcome.rangeProblem : m_outcome.problem;
        fields[i]->setProperty("faulty", faulty);
        // A field no longer at fault gets an empty description, which removes the message an
        // earlier solve left on it.
        fields[i]->setAccessibleDescription(faulty && message ? QString::fromStdString(*message) : QString());
        // Three pixels more on each side: an 81 x 21 field gets an 87 x 27 ring.
        m_faultRing[i]->setGeometry(
            fields[i]->geometry().adjusted(-kFaultRingWidth, -kFaultRingWidth, kFaultRingWidth, kFaultRingWidth));
        // isVisibleTo() ignores whether the window itself is on screen, so rings are already right
        // when solving happens before the first show. It is false for the hidden field of the row
        // solved for, which gets no ring.
        m_faultRing[i]->setVisible(faulty && fields[i]->isVisibleTo(this));
    }
}

// Escape counts with or without the keypad modifier; with Shift, Ctrl or Alt held it goes on to
// the base class like any other key.
void TPlannerForm::keyPressEvent(QKeyEvent* event)
{
    // A dialog of its own, not one of the calculator's windows: Escape
    // closes it as Escape closes any dialog.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    SecondaryWindow::keyPressEvent(event);
}

void TPlannerForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) {
        // The same typed text can mean another number under a new separator, so the fields are
        // solved again. This also replaces a separator taken from the calculator.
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
    // A focus on any control still visible is kept, so reopening the window returns the user to
    // where they were.
    if (!focused || !focused->isVisibleTo(this))
        for (QLineEdit* field : m_field)
            if (field->isVisibleTo(this)) {
                // Fields are tried from the top: normally Propeller pitch, or Gear ratio when
                // pitch is the one solved for.
                field->setFocus(Qt::TabFocusReason);
                break;
            }
}

}  // namespace velkaro::ui
