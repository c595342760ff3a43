#include "history_window.h"

#include <QLabel>
#include <QPushButton>

#include "look.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kFrame = {
    "Velkaro V1.2eng - History",
    {302, 288},
    10,
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
    SecondaryWindow::FirstPlacement::DesignedPosition,
    {879, 285},
    false,
};

const SecondaryWindow::LabelText kLabels[] = {
    {"Label1", {0, 7, 119, 13}, "05.02.2006 - First release"},
    {"Label2", {0, 33, 206, 13}, "09.10.2006 - some improvements integrated"},
    {"Label3", {0, 46, 153, 13}, "( Propeller-Cup is now available )"},
    {"Label4", {0, 78, 276, 13}, "06.01.2008 - now its possible to load/save your alignments"},
    {"Label6", {0, 112, 174, 13}, "30.07.2008 - a engine list is available"},
    {"Label5", {0, 144, 237, 13}, "23.01.2010 - english version of Velkaro is out!"},
};

constexpr QRect kButton1Rect{104, 241, 111, 26};

}  // namespace

TForm5::TForm5(QWidget* parent) : SecondaryWindow(kFrame, parent)
{
    setObjectName(QStringLiteral("Form5"));
    setFont(MsSansSerif(10));
    addLabels(kLabels);
    auto* button = new QPushButton(QStringLiteral("close"), clientArea());
    button->setObjectName(QStringLiteral("Button1"));
    button->setGeometry(kButton1Rect);
    button->setFont(MsSansSerif(16));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &TForm5::Button1Click);
}

void TForm5::Button1Click() { (Form5 ? Form5 : this)->close(); }

}  // namespace velkaro::ui
