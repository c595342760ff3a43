/*
 * Builds and runs the calculator's main window: it places the controls and menus in code, hands
 * the field texts to the core as strings and shows what comes back. The constructor makes the
 * controls, then the menus, then reads the decimal separator. m_state carries the theoretical
 * speed from calculateNew to calculateSlip, so the order of those two commands matters;
 * m_separator goes into both calculations and on to the planner and the test log. Planner and log
 * are made on first use and write to the fields through callbacks, and the log's callback also
 * runs both calculations.
 */
#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <functional>
#include <limits>

#include "about_window.h"
#include "alignment_commands.h"
#include "command_guard.h"
#include "engine_list_window.h"
#include "form.h"
#include "form_keys.h"
#include "history_window.h"
#include "look.h"
#include "picture_box.h"
#include "planner_window.h"
#include "platform/message_box.h"
#include "propeller_info_window.h"
#include "text_box.h"
#include "trial_log/trial_log_window.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

// The inner area loses kInnerBorder on all four sides, so the controls get 772 by 525 of these 782
// by 535 pixels.
constexpr QSize kClientSize{782, 535};
constexpr int kInnerBorder = 5;

// Shown in capitals without a scheme; opened in lower case over http.
const char* const kMakerHost = "WWW.VELKARO.EXAMPLE";

// The link label sizes itself to its caption: the text's extent plus this,
// in width and in height.
constexpr QPoint kLinkPosition{160, 136};
constexpr int kLinkPadding = 4;

// Text sizes of the form, in pixels.
constexpr int kFieldTextSize = 11;
constexpr int kLabelTextSize = 16;
constexpr int kNoteTextSize = 15;
constexpr int kLinkTextSize = 32;

// The rectangle is used as given, whatever the width of the text; createControls hands the
// finished labels to FitTextsToBoxes at its end.
TextBox* MakeLabel(QWidget* parent, const char* name, const QRect& rect, const char* text, int pixelSize)
{
    auto* label = Make<TextBox>(parent, name, rect, QString::fromUtf8(text));
    label->setFont(MsSansSerif(pixelSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Named for screen readers after the label beside it.
QLineEdit* MakeField(QWidget* parent, const char* name, const QRect& rect, const char* spokenName)
{
    // A line edit lays out its empty text in the application's font while
    // it is made, before it can have a font of its own: a font loaded at
    // start and never drawn here. The field font stands in for that moment.
    // QGuiApplication's setter leaves the widgets' class fonts alone and
    // sends no change to the other widgets.
    const QFont desktopFont = QGuiApplication::font();
    QGuiApplication::setFont(MsSansSerif(kFieldTextSize));
    auto* field = Make<QLineEdit>(parent, name, rect);
    // Put back as soon as the field exists, so that the swap covers this one construction and no
    // widget made later.
    QGuiApplication::setFont(desktopFont);
    // The font before the text, for the same reason.
    field->setFont(MsSansSerif(kFieldTextSize));
    // The fields have no length limit: a long record loads whole and saves
    // back byte for byte, a long paste is not cut (Qt stops at 32767).
    field->setMaxLength(std::numeric_limits<int>::max());
    // A zero rather than an empty text, so that a command run before anything is typed finds a
    // number in the field.
    field->setText(QStringLiteral("0"));
    field->setAccessibleName(QString::fromUtf8(spokenName));
    return field;
}

// A result box is announced by the name of its unit.
ResultBox* MakeResultBox(QWidget* parent, const char* name, const QRect& rect, const char* unit)
{
    auto* box = Make<ResultBox>(parent, name, rect);
    box->setAccessibleName(QString::fromUtf8(unit));
    box->showNumber(QStringLiteral("0"));
    return box;
}

// A label that reports a left click, like a link.
class LinkLabel : public TextBox {
public:
    // The callback must not be empty: the release handler calls it unchecked, and an empty
    // std::function throws when called.
    LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : TextBox(text, parent), m_onClick(std::move(onClick))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release decides, not the press, and both the point and rect() are in the label's own
        // coordinates. Qt sends the release here even when the mouse has been dragged off, so a
        // release at (-3, 10) is outside and cancels the click, as on a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        TextBox::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

}  // namespace

// Nothing here depends on a command having run: clicks and menu choices arrive through the event
// loop, by which time the separator has replaced its default of '.' and the controls and actions
// exist.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VELKARO V1.2eng"));
    // This call replaces the whole set of flags, so what is not listed is off: the title bar
    // offers minimise and close but no maximise, which suits a window that cannot be resized.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Set before the children exist, because a window's font is the starting point for children
    // that get none of their own.
    setFont(MsSansSerif(kFieldTextSize));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(kClientSize);
    UseSystemBackground(client, kActiveBorderRole);
    setCentralWidget(client);

    auto* inner = new QWidget(client);
    inner->setObjectName(QStringLiteral("InnerArea"));
    // Gives the rectangle (5, 5) with size 772 by 525. Control positions in createControls count
    // from this corner: a field at (0, 192) stands at (5, 197) in the client area.
    inner->setGeometry(
        QRect(QPoint(0, 0), kClientSize).adjusted(kInnerBorder, kInnerBorder, -kInnerBorder, -kInnerBorder));
    createControls(inner);
    createMenu();

    // Holds the window at the layout's size hint, which is the fixed client area plus the menu
    // bar, so no total height has to be worked out here.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    readRegionalSettings();
}

// Rectangles are relative to the inner area. Siblings made later lie above earlier ones, which
// matters where they overlap: the link starts at row 136, on the banner that reaches down to row
// 184.
void TForm1::createControls(QWidget* client)
{
    // The form, top to bottom.
    Image1 = Make<PictureBox>(client, "Image1", {0, 0, 721, 185}, PictureBox::Fit::CentreUnscaled);
    Image1->setToolTip(QStringLiteral("The spirit of power and performance"));
    Image1->setBuiltInPicture(kBannerPixels);

    StaticText4 = new LinkLabel(
        makerAddressShown(), [this] { GuardCommand([this] { StaticText4Click(); }); }, client);
    StaticText4->setObjectName(QStringLiteral("StaticText4"));
    QFont linkFont = Arial(kLinkTextSize);
    linkFont.setUnderline(true);
    StaticText4->setFont(linkFont);
    StaticText4->setCursor(Qt::PointingHandCursor);
    StaticText4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StaticText4->setLineWidth(1);
    StaticText4->setAlignment(Qt::AlignCenter);
    SetFixedColours(StaticText4, kLinkBackgroundColour, kLinkTextColour);
    // Measured with the same font the label was given, underline included. A caption 400 pixels
    // wide and 36 high, for example, gives a label of 404 by 40 with its corner still at
    // kLinkPosition.
    const QFontMetrics linkMetrics(linkFont);
    StaticText4->setGeometry(
        QRect(kLinkPosition, QSize(linkMetrics.horizontalAdvance(makerAddressShown()), linkMetrics.height()))
            .adjusted(0, 0, kLinkPadding, kLinkPadding));
    StaticText4->setAccessibleName(makerAddressShown());

    Label1 = MakeLabel(client, "Label1", {104, 192, 100, 20}, "Propeller pitch", kLabelTextSize);
    // The numbers of the edits do not follow the rows: Edit4 is the pitch, Edit3 the gear ratio,
    // Edit1 the RPM, Edit2 the slip and Edit5 the GPS speed. The handlers pass these fields on by
    // position, so keep this mapping in mind when changing them.
    Edit4 = MakeField(client, "Edit4", {0, 192, 81, 21}, "Propeller pitch");
    CheckBox1 = Make<QCheckBox>(client, "CheckBox1", {234, 189, 131, 20}, QStringLiteral("cupped Propeller"));
    CheckBox1->setFont(MsSansSerif(kNoteTextSize));
    Label14 =
        MakeLabel(client, "Label14", {380, 189, 254, 16}, "Always calculate new if you made changes", kNoteTextSize);
    Label2 = MakeLabel(client, "Label2", {104, 224, 71, 20}, "Gear ratio", kLabelTextSize);
    Edit3 = MakeField(client, "Edit3", {0, 224, 81, 21}, "Gear ratio");
    Bevel1 = Make<QFrame>(client, "Bevel1", {240, 224, 353, 89});
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The frame lies behind the slip section's controls, the banner behind all.
    Bevel1->lower();
    // Each lower() goes beneath all siblings, so the last call wins: with the two calls swapped,
    // the frame would end up under the banner.
    Image1->lower();
    Label9 = MakeLabel(client,
                       "Label9",
                       {256, 232, 323, 16},
                       "Enter your GPS verified speed in km/h to calculate slip!",
                       kNoteTextSize);
    Label3 = MakeLabel(client, "Label3", {104, 256, 35, 20}, "RPM", kLabelTextSize);
    Edit1 = MakeField(client, "Edit1", {0, 256, 81, 21}, "RPM");
    Edit5 = MakeField(client, "Edit5", {360, 256, 73, 21}, "GPS speed in km/h");
    Label16 = MakeLabel(client, "Label16", {440, 256, 30, 20}, "kmh", kLabelTextSize);
    Label4 = MakeLabel(client, "Label4", {104, 288, 26, 20}, "Slip", kLabelTextSize);
    Edit2 = MakeField(client, "Edit2", {0, 288, 81, 21}, "Slip");
    Label13 = MakeLabel(client, "Label13", {320, 288, 167, 16}, "Leave slip on the left to zero!", kNoteTextSize);
    // StaticText1, StaticText2 and StaticText3 show one speed in three units and are filled
    // together by calculateNew; StaticText5 belongs to calculateSlip alone.
    StaticText1 = MakeResultBox(client, "StaticText1", {0, 328, 152, 32}, "km/h");
    Label10 = MakeLabel(client, "Label10", {184, 336, 34, 20}, "km/h", kLabelTextSize);
    StaticText5 = MakeResultBox(client, "StaticText5", {344, 328, 144, 32}, "% slip");
    Label6 = MakeLabel(client, "Label6", {512, 336, 41, 20}, "% slip", kLabelTextSize);
    StaticText2 = MakeResultBox(client, "StaticText2", {0, 368, 153, 32}, "mph");
    Label12 = MakeLabel(client, "Label12", {184, 376, 31, 20}, "mph", kLabelTextSize);
    Button1 = Make<QPushButton>(client, "Button1", {344, 392, 145, 41}, QStringLiteral("Engine-database"));
    Button1->setAutoDefault(false);  // Return is handled by HandleFormKey
    connect(Button1, &QPushButton::clicked, this, [this] { GuardCommand([this] { Button1Click(); }); });
    StaticText3 = MakeResultBox(client, "StaticText3", {0, 408, 153, 32}, "Knots");
    Label11 = MakeLabel(client, "Label11", {184, 416, 41, 20}, "Knots", kLabelTextSize);

    FitTextsToBoxes({CheckBox1,
                     Label1,
                     Label14,
                     Label2,
                     Label9,
                     Label3,
                     Label16,
                     Label4,
                     Label13,
                     Label10,
                     Label6,
                     Label12,
                     Label11},
                    // Most labels are in this font and fit; the notes'
                    // 15 px texts, all too wide, are measured in a copy.
                    MsSansSerif(kLabelTextSize));

    // The filter is what selects a field's text on keyboard entry; a new field missing from this
    // list would not get that treatment from eventFilter.
    for (QLineEdit* field : {Edit1, Edit2, Edit3, Edit4, Edit5})
        field->installEventFilter(this);
    // Tab follows the numbers of the edits, not their place on the form: RPM, slip, gear ratio,
    // pitch, GPS speed, then the check box and the button.
    const QList<QWidget*> focusOrder = {Edit1, Edit2, Edit3, Edit4, Edit5, CheckBox1, Button1};
    // setTabOrder links two neighbours at a time, hence the start at 1: seven widgets make six
    // pairs, from Edit1 to Edit2 up to CheckBox1 to Button1.
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
}

// Both menus come from tables of Item rows, so a new command needs a row here, a QAction member
// and a handler.
void TForm1::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the bar inside the window on desktops that would move it to a global menu, so it
    // remains part of the window's layout.
    bar->setNativeMenuBar(false);

    // Both pointers are pointers to members: one says which field receives the new action, the
    // other which method the action runs. That lets one loop serve every row.
    struct Item {
        QAction* TForm1::*action;
        const char* name;
        const char* caption;  // "&" before the access key
        void (TForm1::*handler)();
    };
    const auto addMenu = [this, bar](const char* name, const char* caption, std::initializer_list<Item> items) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name));
        // The menu and the action that stands for it in the bar share one name, so a lookup by
        // name must also give the type, QMenu or QAction.
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        for (const Item& item : items) {
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            // Copied out because item refers to an element of the initializer list, which is gone
            // once addMenu has returned, while the connection runs much later.
            const auto handler = item.handler;
            connect(action, &QAction::triggered, this, [this, handler] {
                GuardCommand([this, handler] { (this->*handler)(); });
            });
            // Stores the action in the member the row names: the first row of the first table
            // fills Laden1.
            this->*item.action = action;
        }
        return menu;
    };
    Menu1 = addMenu(
        "Menu1",
        "&Menu",
        {{&TForm1::Laden1, "Laden1", "&Load alignemt", &TForm1::Laden1Click},
         {&TForm1::Speichern1, "Speichern1", "&Save alignment", &TForm1::Speichern1Click},
         {&TForm1::InfoszurBenutzungdesProgramms1,
          "InfoszurBenutzungdesProgramms1",
          "&Propeller-Info",
          &TForm1::InfoszurBenutzungdesProgramms1Click},
         {&TForm1::infosberPropeller1, "infosberPropeller1", "&About this tool", &TForm1::infosberPropeller1Click},
         {&TForm1::VersionsGeschichte1, "VersionsGeschichte1", "&Version-history", &TForm1::VersionsGeschichte1Click},
         {&TForm1::Ende1, "Ende1", "&Quit!", &TForm1::Ende1Click}});
    // Access keys have to differ within a menu. Both calculation captions start with a C, so the
    // second marks its a: C runs "Calculate new", A runs "Calculate slip".
    Berechnen1 = addMenu(
        "Berechnen1",
        "&Action",
        {{&TForm1::SpeedmitohneSchlupf1, "SpeedmitohneSchlupf1", "&Calculate new", &TForm1::SpeedmitohneSchlupf1Click},
         {&TForm1::Schlupf1, "Schlupf1", "C&alculate slip", &TForm1::Schlupf1Click},
         {&TForm1::Propellerplanen1, "Propellerplanen1", "&Plan propeller", &TForm1::Propellerplanen1Click},
         {&TForm1::Testlog1, "Testlog1", "&Test log", &TForm1::Testlog1Click}});
}

QString TForm1::makerAddressShown() { return QString::fromLatin1(kMakerHost); }

// Derived from the shown caption, so kMakerHost stays the one place that holds the host.
QString TForm1::makerUrl() { return QStringLiteral("http://") + makerAddressShown().toLower(); }

void TForm1::readRegionalSettings() { m_separator = RegionalDecimalSeparator(); }

void TForm1::changeEvent(QEvent* event)
{
    // Just the stored separator is read again; texts already in the fields stay as they are until
    // a command rewrites them.
    if (event->type() == QEvent::LocaleChange)
        readRegionalSettings();
    QMainWindow::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    // Show events also come when the window is restored after being minimised. The flag limits
    // centring and the initial focus to the first one, so a window the user has moved keeps its
    // place and its focused control.
    if (!m_shownBefore) {
        m_shownBefore = true;
        CentreOnScreen(this);
        Edit1->setFocus(Qt::TabFocusReason);
        // Selected directly rather than left to eventFilter: when the window becomes active only
        // later, the focus event can carry ActiveWindowFocusReason, which the filter passes over.
        Edit1->selectAll();
    }
    QMainWindow::showEvent(event);
    // A window manager activates a starting program's window; without one
    // (a bare X server) the window would never take the keyboard.
    if (!isActiveWindow())
        activateWindow();
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // A true result means the key has been dealt with, and the base class must not see it a second
    // time.
    if (!HandleFormKey(this, event))
        QMainWindow::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a field from the keyboard selects its whole text; a click
    // places the cursor instead.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The two further reasons cover focus that comes back by itself, after a popup menu closes
        // or when the window is activated again; selecting there would destroy the cursor position
        // or partial selection the user left.
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // The filter runs before the field handles the event, so the selection is queued to
            // come after the field's own focus handling. The field is the receiver, so a pending
            // call is dropped if the field is destroyed.
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                QMetaObject::invokeMethod(field, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    // The event is watched, not consumed: the base returns false here and the field still receives
    // it.
    return QMainWindow::eventFilter(watched, event);
}

// The result can be dropped because calculateNew has already reported any failure; it matters to
// the test log's callback, which chains the two calculations.
void TForm1::SpeedmitohneSchlupf1Click() { calculateNew(); }

void TForm1::Schlupf1Click() { calculateSlip(); }

bool TForm1::calculateNew()
{
    // Filled by position in the order pitch, gear ratio, RPM, slip. All four are strings, so two
    // swapped edits would compile and calculate with the wrong values.
    const SpeedFields typed{Edit4->text().toStdString(),
                            Edit3->text().toStdString(),
                            Edit1->text().toStdString(),
                            Edit2->text().toStdString()};
    const SpeedOutcome outcome = CalculateSpeed(m_state, typed, CheckBox1->isChecked(), m_separator);
    if (outcome.warning)
        ShowInputWarning(QString::fromStdString(*outcome.warning));
    // Written back before the failure is looked at, so the fields take the operation's texts even
    // when the calculation fails. The result boxes below are then skipped and keep their previous
    // numbers.
    Edit4->setText(QString::fromStdString(outcome.fields.pitch));
    Edit3->setText(QString::fromStdString(outcome.fields.gearRatio));
    Edit1->setText(QString::fromStdString(outcome.fields.engineRpm));
    Edit2->setText(QString::fromStdString(outcome.fields.slipPercent));
    if (outcome.failure) {
        ReportError(outcome.failure->what());
        return false;
    }
    // The captions are read without a check: CalculateSpeed has to supply them whenever it reports
    // no failure.
    StaticText1->showNumber(QString::fromStdString(outcome.captions->kmh));
    StaticText2->showNumber(QString::fromStdString(outcome.captions->mph));
    StaticText3->showNumber(QString::fromStdString(outcome.captions->knots));
    return true;
}

// Reads Edit5 and nothing else from the form; the theoretical speed comes from m_state. A pitch or
// RPM edited since the last calculateNew therefore has no effect here until that has run again.
// Unlike there, a failure leaves the typed field untouched.
bool TForm1::calculateSlip()
{
    const SlipOutcome outcome = CalculateSlip(m_state, Edit5->text().toStdString(), m_separator);
    if (outcome.warning)
        ShowInputWarning(QString::fromStdString(*outcome.warning));
    if (outcome.failure) {
        ReportError(outcome.failure->what());
        return false;
    }
    Edit5->setText(QString::fromStdString(*outcome.measuredSpeed));
    StaticText5->showNumber(QString::fromStdString(*outcome.slipCaption));
    return true;
}

void TForm1::Laden1Click()
{
    // The edits go in the order of their numbers, and Speichern1Click passes the same list; change
    // one without the other and a saved record would load into the wrong fields. The check box is
    // not part of the list. No calculation follows a load, so the result boxes wait for "Calculate
    // new".
    if (const auto failure = LoadAlignment(this, {Edit1, Edit2, Edit3, Edit4, Edit5}))
        ReportError(failure->message);
}

void TForm1::Speichern1Click()
{
    if (const auto failure = SaveAlignment(this, {Edit1, Edit2, Edit3, Edit4, Edit5}))
        ReportError(failure->message);
}

void TForm1::InfoszurBenutzungdesProgramms1Click() { ShowModally(Form3); }

void TForm1::infosberPropeller1Click() { ShowModally(Form2); }

void TForm1::VersionsGeschichte1Click() { ShowModally(Form5); }

void TForm1::Ende1Click() { Form1->close(); }

void TForm1::Button1Click() { ShowModally(Form6); }

void TForm1::StaticText4Click() { QDesktopServices::openUrl(QUrl(makerUrl())); }

TPlannerForm* TForm1::planner()
{
    if (!m_planner) {
        // The window is the parent and deletes the planner, so the captured this in the callback
        // stays valid as long as the planner can call it.
        m_planner = new TPlannerForm(this);
        // The planner's values become field texts only: the calculation
        // state waits for the next "Calculate new".
        m_planner->setCalculatorWriter([this](const SpeedFields& fields, bool cupped) {
            Edit4->setText(QString::fromStdString(fields.pitch));
            Edit3->setText(QString::fromStdString(fields.gearRatio));
            Edit1->setText(QString::fromStdString(fields.engineRpm));
            Edit2->setText(QString::fromStdString(fields.slipPercent));
            CheckBox1->setChecked(cupped);
        });
    }
    return m_planner;
}

void TForm1::Propellerplanen1Click()
{
    TPlannerForm* form = planner();
    // Handed over at each opening, since the planner is kept between openings and would otherwise
    // start from the texts of an earlier one. The values are the field texts as typed, not those
    // last calculated.
    form->takeFromCalculator({Edit4->text().toStdString(),
                              Edit3->text().toStdString(),
                              Edit1->text().toStdString(),
                              Edit2->text().toStdString()},
                             CheckBox1->isChecked(),
                             Edit5->text().toStdString(),
                             m_separator);
    ShowModally(form);
}

TTrialLogForm* TForm1::testLog()
{
    if (!m_testLog) {
        m_testLog = new TTrialLogForm(this);
        // The log has closed; the run is worked out as "Calculate new" and
        // "Calculate slip" would, so the calculator's state matches its
        // fields and a later "Calculate slip" divides by this run's
        // theoretical speed, not by the zero of a state never calculated.
        m_testLog->setCalculatorWriter([this](const RunForCalculator& run) {
            Edit4->setText(QString::fromStdString(run.pitch));
            Edit3->setText(QString::fromStdString(run.gearRatio));
            Edit1->setText(QString::fromStdString(run.engineRpm));
            Edit5->setText(QString::fromStdString(run.gpsSpeedKmh));
            CheckBox1->setChecked(run.cupped);
            // The order is needed: the slip is worked out from the state calculateNew leaves. If
            // that fails, || skips calculateSlip, and either failure has been reported already, so
            // the closing message is simply left out. The run brings no slip of its own; Edit2
            // keeps its text and enters the calculation.
            if (!calculateNew() || !calculateSlip())
                return;
            // The texts are taken from the fields after both calculations, so the message shows
            // them as written back. Passing all six to one arg() call replaces the markers in a
            // single pass, and a % inside a field's text is not taken for another marker.
            ShowInformationBox(windowTitle(),
                               QStringLiteral("The run is in the calculator: pitch %1, gear ratio %2, %3 RPM, "
                                              "GPS speed %4 km/h (its two-way speed), %5. Its speeds and slip "
                                              "are worked out with the slip in \"%6\".")
                                   .arg(Edit4->text(),
                                        Edit3->text(),
                                        Edit1->text(),
                                        Edit5->text(),
                                        run.cupped ? QStringLiteral("cupped") : QStringLiteral("not cupped"),
                                        Edit2->text()));
        });
        m_testLog->setCalculatorReader([this] {
            // Also filled by position, but the fourth value is the GPS speed from Edit5, where
            // SpeedFields has the slip from Edit2.
            return RunForCalculator{Edit4->text().toStdString(),
                                    Edit3->text().toStdString(),
                                    Edit1->text().toStdString(),
                                    Edit5->text().toStdString(),
                                    CheckBox1->isChecked()};
        });
    }
    return m_testLog;
}

void TForm1::Testlog1Click()
{
    TTrialLogForm* form = testLog();
    // Set at each opening because the log outlives it, and the separator may have changed with the
    // locale in between.
    form->setDecimalSeparator(m_separator);
    ShowModally(form);
}

}  // namespace velkaro::ui
