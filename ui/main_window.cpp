#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>

#include <limits>

#include "about_window.h"
#include "alignment_commands.h"
#include "command_guard.h"
#include "engine_list_window.h"
#include "form_keys.h"
#include "history_window.h"
#include "look.h"
#include "picture_box.h"
#include "platform/message_box.h"
#include "propeller_info_window.h"
#include "secondary_window.h"
#include "text_box.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

constexpr int kClientWidth = 782;
constexpr int kClientHeight = 535;
constexpr int kInnerBorder = 5;

// Shown in capitals without a scheme; opened in lower case over http.
const char* const kMakerHost = "WWW.VELKARO.EXAMPLE";

constexpr int kLinkLeft = 160;
constexpr int kLinkTop = 136;
constexpr int kLinkPadding = 4;

const std::initializer_list<Placement> kPlacements = {
    {"Image1", {0, 0, 721, 185}},
    {"Label1", {104, 192, 100, 20}},
    {"Edit4", {0, 192, 81, 21}},
    {"CheckBox1", {234, 189, 131, 20}},
    {"Label14", {380, 189, 254, 16}},
    {"Label2", {104, 224, 71, 20}},
    {"Edit3", {0, 224, 81, 21}},
    {"Bevel1", {240, 224, 353, 89}},
    {"Label9", {256, 232, 323, 16}},
    {"Label3", {104, 256, 35, 20}},
    {"Edit1", {0, 256, 81, 21}},
    {"Edit5", {360, 256, 73, 21}},
    {"Label16", {440, 256, 30, 20}},
    {"Label4", {104, 288, 26, 20}},
    {"Edit2", {0, 288, 81, 21}},
    {"Label13", {320, 288, 167, 16}},
    {"StaticText1", {0, 328, 152, 32}},
    {"Label10", {184, 336, 34, 20}},
    {"StaticText5", {344, 328, 144, 32}},
    {"Label6", {512, 336, 41, 20}},
    {"StaticText2", {0, 368, 153, 32}},
    {"Label12", {184, 376, 31, 20}},
    {"Button1", {344, 392, 145, 41}},
    {"StaticText3", {0, 408, 153, 32}},
    {"Label11", {184, 416, 41, 20}},
};

// Labels beside the fields, as a screen reader should announce them.
struct AccessibleName {
    const char* control;
    const char* name;
};
constexpr AccessibleName kAccessibleNames[] = {
    {"Edit4", "Propeller pitch"}, {"Edit3", "Gear ratio"}, {"Edit1", "RPM"},  {"Edit2", "Slip"},
    {"Edit5", "GPS speed in km/h"}, {"StaticText1", "km/h"}, {"StaticText2", "mph"}, {"StaticText3", "Knots"},
    {"StaticText5", "% slip"},
};

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int pixelSize)
{
    auto* label = new TextBox(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(MsSansSerif(pixelSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

ResultBox* AddResultBox(QWidget* parent, const char* name)
{
    auto* box = new ResultBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->showNumber(QStringLiteral("0"));
    return box;
}

QLineEdit* AddEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFont(MsSansSerif(11));
    // The fields have no length limit: a long record loads whole and saves
    // back byte for byte, a long paste is not cut (Qt stops at 32767).
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

// A label that reports a left click, like a link.
class LinkLabel : public TextBox {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : TextBox(text, parent), m_onClick(std::move(onClick))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

template <class Window>
void ShowModally(Window* window)
{
    if (window)
        window->showModally();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VELKARO V1.2eng"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(MsSansSerif(11));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(kClientWidth, kClientHeight);
    UseSystemBackground(client, kActiveBorderRole);
    setCentralWidget(client);

    auto* inner = new QWidget(client);
    inner->setObjectName(QStringLiteral("InnerArea"));
    inner->setGeometry(kInnerBorder, kInnerBorder, kClientWidth - 2 * kInnerBorder, kClientHeight - 2 * kInnerBorder);
    createControls(inner);
    ApplyPlacements(inner, kPlacements);
    QList<QWidget*> texts{CheckBox1};
    for (QLabel* label : inner->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label"))))
        texts << label;
    FitTextsToBoxes(texts);
    createMenu();

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    readRegionalSettings();
}

void TForm1::createControls(QWidget* client)
{
    Image1 = new PictureBox(PictureBox::Fit::CentreUnscaled, client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("The spirit of power and performance"));
    Image1->setPictureResource(QStringLiteral(":/pictures/banner.jpg"));

    StaticText4 = new LinkLabel(makerAddressShown(), client, [this] { GuardCommand([this] { StaticText4Click(); }); });
    StaticText4->setObjectName(QStringLiteral("StaticText4"));
    QFont linkFont = Arial(32);
    linkFont.setUnderline(true);
    StaticText4->setFont(linkFont);
    StaticText4->setCursor(Qt::PointingHandCursor);
    StaticText4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StaticText4->setLineWidth(1);
    StaticText4->setAlignment(Qt::AlignCenter);
    SetFixedColours(StaticText4, kLinkBackgroundColour, kLinkTextColour);
    const QFontMetrics metrics(linkFont);
    StaticText4->setGeometry(kLinkLeft, kLinkTop, metrics.horizontalAdvance(makerAddressShown()) + kLinkPadding,
                             metrics.height() + kLinkPadding);
    StaticText4->setAccessibleName(makerAddressShown());

    AddLabel(client, "Label1", "Propeller pitch", 16);
    Edit4 = AddEdit(client, "Edit4");
    CheckBox1 = new QCheckBox(QStringLiteral("cupped Propeller"), client);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFont(MsSansSerif(15));
    AddLabel(client, "Label14", "Always calculate new if you made changes", 15);
    AddLabel(client, "Label2", "Gear ratio", 16);
    Edit3 = AddEdit(client, "Edit3");
    auto* bevel = new QFrame(client);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->lower();
    Image1->lower();
    AddLabel(client, "Label9", "Enter your GPS verified speed in km/h to calculate slip!", 15);
    AddLabel(client, "Label3", "RPM", 16);
    Edit1 = AddEdit(client, "Edit1");
    Edit5 = AddEdit(client, "Edit5");
    AddLabel(client, "Label16", "kmh", 16);
    AddLabel(client, "Label4", "Slip", 16);
    Edit2 = AddEdit(client, "Edit2");
    AddLabel(client, "Label13", "Leave slip on the left to zero!", 15);
    StaticText1 = AddResultBox(client, "StaticText1");
    AddLabel(client, "Label10", "km/h", 16);
    StaticText5 = AddResultBox(client, "StaticText5");
    AddLabel(client, "Label6", "% slip", 16);
    StaticText2 = AddResultBox(client, "StaticText2");
    AddLabel(client, "Label12", "mph", 16);
    Button1 = new QPushButton(QStringLiteral("Engine-database"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);  // Return is handled by HandleFormKey
    connect(Button1, &QPushButton::clicked, this, [this] { GuardCommand([this] { Button1Click(); }); });
    StaticText3 = AddResultBox(client, "StaticText3");
    AddLabel(client, "Label11", "Knots", 16);

    for (const AccessibleName& a : kAccessibleNames)
        client->findChild<QWidget*>(QString::fromLatin1(a.control))->setAccessibleName(QString::fromUtf8(a.name));

    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5})
        edit->installEventFilter(this);
    const QList<QWidget*> focusOrder = {Edit1, Edit2, Edit3, Edit4, Edit5, CheckBox1, Button1};
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
}

void TForm1::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false);

    struct Item {
        const char* name;
        const char* caption;
        void (TForm1::*handler)();
    };
    const auto addMenu = [this, bar](const char* name, const char* caption, std::initializer_list<Item> items) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        for (const Item& item : items) {
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            const auto handler = item.handler;
            connect(action, &QAction::triggered, this, [this, handler] { GuardCommand([this, handler] { (this->*handler)(); }); });
        }
    };
    addMenu("Menu1", "&Menu",
            {{"Laden1", "&Load alignemt", &TForm1::Laden1Click},
             {"Speichern1", "&Save alignment", &TForm1::Speichern1Click},
             {"InfoszurBenutzungdesProgramms1", "&Propeller-Info", &TForm1::InfoszurBenutzungdesProgramms1Click},
             {"infosberPropeller1", "&About this tool", &TForm1::infosberPropeller1Click},
             {"VersionsGeschichte1", "&Version-history", &TForm1::VersionsGeschichte1Click},
             {"Ende1", "&Quit!", &TForm1::Ende1Click}});
    addMenu("Berechnen1", "&Action",
            {{"SpeedmitohneSchlupf1", "&Calculate new", &TForm1::SpeedmitohneSchlupf1Click},
             {"Schlupf1", "C&alculate slip", &TForm1::Schlupf1Click}});
}

QString TForm1::makerAddressShown() { return QString::fromLatin1(kMakerHost); }

QString TForm1::makerUrl() { return QStringLiteral("http://") + makerAddressShown().toLower(); }

void TForm1::readRegionalSettings()
{
    // QLocale() is the system locale (LC_ALL, LC_NUMERIC, LANG) unless the
    // program set another default. A separator outside Latin-1 cannot be
    // typed into the file format's code page, so such locales fall back to '.'.
    const QString point = QLocale().decimalPoint();
    m_separator = (point.size() == 1 && point[0].unicode() < 0x80) ? static_cast<char>(point[0].unicode()) : '.';
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        readRegionalSettings();
    QMainWindow::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        Edit1->setFocus(Qt::TabFocusReason);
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
    if (!HandleFormKey(this, event))
        QMainWindow::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a field from the keyboard selects its whole text; a click
    // places the cursor instead.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::SpeedmitohneSchlupf1Click()
{
    const SpeedFields typed{Edit4->text().toStdString(), Edit3->text().toStdString(), Edit1->text().toStdString(),
                            Edit2->text().toStdString()};
    const SpeedOutcome outcome = CalculateSpeed(m_state, typed, CheckBox1->isChecked(), m_separator);
    if (outcome.warning)
        ShowInputWarning(QString::fromStdString(*outcome.warning));
    Edit4->setText(QString::fromStdString(outcome.fields.pitch));
    Edit3->setText(QString::fromStdString(outcome.fields.gearRatio));
    Edit1->setText(QString::fromStdString(outcome.fields.engineRpm));
    Edit2->setText(QString::fromStdString(outcome.fields.slipPercent));
    if (outcome.failure) {
        ReportError(outcome.failure->what());
        return;
    }
    StaticText1->showNumber(QString::fromStdString(outcome.captions->kmh));
    StaticText2->showNumber(QString::fromStdString(outcome.captions->mph));
    StaticText3->showNumber(QString::fromStdString(outcome.captions->knots));
}

void TForm1::Schlupf1Click()
{
    const SlipOutcome outcome = CalculateSlip(m_state, Edit5->text().toStdString(), m_separator);
    if (outcome.warning)
        ShowInputWarning(QString::fromStdString(*outcome.warning));
    if (outcome.failure) {
        ReportError(outcome.failure->what());
        return;
    }
    Edit5->setText(QString::fromStdString(*outcome.measuredSpeed));
    StaticText5->showNumber(QString::fromStdString(*outcome.slipCaption));
}

void TForm1::Laden1Click()
{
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

}  // namespace velkaro::ui
