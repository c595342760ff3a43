/*
 * Fills the information window with a fixed set of text lines, one warning and a close button. The
 * constructor only hands the frame description to the base class, and the controls come from
 * build(). There, one table drives the labels, each row pairing a member pointer with an object
 * name, a rectangle and a text. The warning's colours and the button follow once the table has
 * been worked through.
 */
#include "about_window.h"

#include <QPushButton>

#include "look.h"
#include "text_box.h"

namespace velkaro::ui {

namespace {

// The controls are placed by hand inside this 445 x 456 area: the lowest, the close button, ends
// at 384 + 41 = 425.
const SecondaryWindow::Frame kAboutFrame = {
    "Form2",
    "Velkaro V1.2eng - Info",
    {445, 456},
    0,
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
        Qt::WindowCloseButtonHint,
    SecondaryWindow::FirstPlacement::CentreOnDesktop,
    {},
    false,
};

// In pixels, not points; it has to fit the button's height of 41.
constexpr int kAboutCloseTextSize = 32;

}  // namespace

TForm2::TForm2(QWidget* parent) : SecondaryWindow(kAboutFrame, parent) {}

// The table sits inside the method because it takes the addresses of private members.
void TForm2::build()
{
    // clang-format off
    static const LabelRow<TForm2> kLabels[] = {
        {&TForm2::Label1, "Label1", {104, 16, 247, 13}, "this tool calculates the theoretical speed without slip!"},
        {&TForm2::Label2, "Label2", {128, 32, 171, 13}, "you can set slip to 10 % for example."},
        {&TForm2::Label5, "Label5", {144, 72, 151, 13}, "you have to enter some values :"},
        {&TForm2::Label6, "Label6", {96, 96, 220, 13}, "Prop-pitch, Gear-ratio , wide open throttle RPM"},
        {&TForm2::Label7, "Label7", {88, 112, 261, 13}, "get your gear ratio from the manufacturer of your engine"},
        {&TForm2::Label8, "Label8", {56, 128, 326, 13},
         "if your engines gear ratio is 13:26 you have to enter \" 2 \" for example."},
        {&TForm2::Label20, "Label20", {144, 176, 127, 13}, "Slip has a minimum of 6%!!!"},
        {&TForm2::Label10, "Label10", {112, 200, 184, 13}, "You are using this tool at your own risk!"},
        {&TForm2::Label11, "Label11", {56, 216, 306, 13},
         "that means that i am not responsible for damages on your rig etc.!"},
        {&TForm2::Label13, "Label13", {152, 256, 114, 13}, "this program is freeware!"},
        {&TForm2::Label14, "Label14", {80, 272, 274, 13}, "if you want to give some hints or you have problems/errors"},
        {&TForm2::Label9, "Label9", {168, 288, 90, 13}, "just drop me a mail!"},
        {&TForm2::Label18, "Label18", {136, 304, 159, 13}, "now i wish some fun with this tool!"},
        {&TForm2::Label3, "Label3", {128, 344, 182, 13}, "Email-contact : tom@velkaro.example"},
        {&TForm2::Label17, "Label17", {160, 368, 102, 13}, "23.01.2010  T. Berger"},
    };
    // clang-format on
    addLabels<TForm2>(this, kLabels);
    // Must come after addLabels: Label20 is null before that, and SetFixedColours reads the
    // widget's palette at once.
    SetFixedColours(Label20, kButtonFaceColour, kWarningTextColour);
    Button1 = addCloseButton({160, 384, 113, 41}, "Close", MsSansSerif(kAboutCloseTextSize));
}

}  // namespace velkaro::ui
