#include "engine_list_window.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>

#include "form.h"
#include "look.h"
#include "text_box.h"

namespace velkaro::ui {

namespace {

// Designed as a 370 x 652 outer frame with a sizeable border; this is the
// client area that frame leaves on the desktop it was laid out for.
const SecondaryWindow::Frame kEngineListFrame = {
    "Form6",
    "Velkaro V1.2 eng",
    {354, 613},
    0,
    Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
        Qt::WindowCloseButtonHint,
    SecondaryWindow::FirstPlacement::DesignedPosition,
    {599, 178},
    true,
};

constexpr int kTitleTextSize = 16;
constexpr int kListTextSize = 11;

// A multi-line edit box puts a tab stop every 32 dialog units, which is
// eight average character widths.
constexpr int kTabStopChars = 8;

QString EngineList()
{
    QString text = QString::fromUtf8(ReadResource(QStringLiteral(":/text/engines.txt")));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

}  // namespace

TForm6::TForm6(QWidget* parent) : SecondaryWindow(kEngineListFrame, parent)
{
    // Resizing the window must move or stretch nothing.
    clientArea()->setFixedSize(kEngineListFrame.clientSize);
}

void TForm6::build()
{
    Label1 = Make<TextBox>(clientArea(), "Label1", {112, 8, 102, 20}, QStringLiteral("OUTBOARDS"));
    Label1->setFont(MsSansSerif(kTitleTextSize));

    Memo1 = Make<QPlainTextEdit>(clientArea(), "Memo1", {8, 40, 345, 505});
    Memo1->setFont(MsSansSerif(kListTextSize, true));
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Memo1->setTabStopDistance(kTabStopChars * QFontMetrics(Memo1->font()).averageCharWidth());
    Memo1->setAccessibleName(QStringLiteral("OUTBOARDS"));
    Memo1->setPlainText(EngineList());

    Button1 = addCloseButton({120, 568, 113, 33}, "close", font());

    setTabOrder(Memo1, Button1);
    Button1->setFocus();
}

}  // namespace velkaro::ui
