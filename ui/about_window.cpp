#include "about_window.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "look.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kFrame = {
    "Velkaro V1.2eng - Info",
    {445, 456},
    0,
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
        Qt::WindowCloseButtonHint,
    SecondaryWindow::FirstPlacement::CentreOnDesktop,
    {},
    false,
};

const SecondaryWindow::LabelText kLabels[] = {
    {"Label1", {104, 16, 247, 13}, "this tool calculates the theoretical speed without slip!"},
    {"Label2", {128, 32, 171, 13}, "you can set slip to 10 % for example."},
    {"Label5", {144, 72, 151, 13}, "you have to enter some values :"},
    {"Label6", {96, 96, 220, 13}, "Prop-pitch, Gear-ratio , wide open throttle RPM"},
    {"Label7", {88, 112, 261, 13}, "get your gear ratio from the manufacturer of your engine"},
    {"Label8", {56, 128, 326, 13}, "if your engines gear ratio is 13:26 you have to enter \" 2 \" for example."},
    {"Label20", {144, 176, 127, 13}, "Slip has a minimum of 6%!!!"},
    {"Label10", {112, 200, 184, 13}, "You are using this tool at your own risk!"},
    {"Label11", {56, 216, 306, 13}, "that means that i am not responsible for damages on your rig etc.!"},
    {"Label13", {152, 256, 114, 13}, "this program is freeware!"},
    {"Label14", {80, 272, 274, 13}, "if you want to give some hints or you have problems/errors"},
    {"Label9", {168, 288, 90, 13}, "just drop me a mail!"},
    {"Label18", {136, 304, 159, 13}, "now i wish some fun with this tool!"},
    {"Label3", {128, 344, 182, 13}, "Email-contact : tom@velkaro.example"},
    {"Label17", {160, 368, 102, 13}, "23.01.2010  T. Berger"},
};

constexpr QRect kButton1Rect{160, 384, 113, 41};

}  // namespace

TForm2::TForm2(QWidget* parent) : SecondaryWindow(kFrame, parent)
{
    setObjectName(QStringLiteral("Form2"));
    QWidget* client = clientArea();
    addLabels(kLabels);
    auto* warning = client->findChild<QLabel*>(QStringLiteral("Label20"));
    SetFixedColours(warning, kButtonFaceColour, kWarningTextColour);

    auto* button = new QPushButton(QStringLiteral("Close"), client);
    button->setObjectName(QStringLiteral("Button1"));
    button->setGeometry(kButton1Rect);
    button->setFont(MsSansSerif(32));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Button1Click() { (Form2 ? Form2 : this)->close(); }

}  // namespace velkaro::ui
