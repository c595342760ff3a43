#include "engine_list_window.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "look.h"
#include "text_box.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

// Designed as a 370 x 652 outer frame with a sizeable border; this is the
// client area that frame leaves on the desktop it was laid out for.
const SecondaryWindow::Frame kFrame = {
    "Velkaro V1.2 eng",
    {354, 613},
    0,
    Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
        Qt::WindowCloseButtonHint,
    SecondaryWindow::FirstPlacement::DesignedPosition,
    {599, 178},
    true,
};

const std::initializer_list<Placement> kPlacements = {
    {"Label1", {112, 8, 102, 20}},
    {"Memo1", {8, 40, 345, 505}},
    {"Button1", {120, 568, 113, 33}},
};

// A multi-line edit box puts a tab stop every 32 dialog units, which is
// eight average character widths.
constexpr int kTabStopChars = 8;

QString EngineList()
{
    QFile file(QStringLiteral(":/text/engines.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

}  // namespace

TForm6::TForm6(QWidget* parent) : SecondaryWindow(kFrame, parent)
{
    setObjectName(QStringLiteral("Form6"));
    QWidget* client = clientArea();
    // Resizing the window must move or stretch nothing.
    client->setFixedSize(kFrame.clientSize);

    auto* title = new TextBox(QStringLiteral("OUTBOARDS"), client);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(MsSansSerif(16));

    Memo1 = new QPlainTextEdit(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(MsSansSerif(11, true));
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Memo1->setTabStopDistance(kTabStopChars * QFontMetrics(Memo1->font()).averageCharWidth());
    Memo1->setAccessibleName(QStringLiteral("OUTBOARDS"));

    auto* close = new QPushButton(QStringLiteral("close"), client);
    close->setObjectName(QStringLiteral("Button1"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TForm6::Button1Click);

    ApplyPlacements(client, kPlacements);
    setTabOrder(Memo1, close);
    close->setFocus();
}

void TForm6::prepareFirstShow() { Memo1->setPlainText(EngineList()); }

void TForm6::Button1Click() { (Form6 ? Form6 : this)->close(); }

}  // namespace velkaro::ui
