/*
 * Shows the dated release notes above a close button. The constructor sets the frame and a small
 * window font, and build() then creates the labels from a table and adds the button with its own
 * larger font.
 */
#include "history_window.h"

#include "look.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kHistoryFrame = {
    "Form5",
    "Velkaro V1.2eng - History",
    {302, 288},
    10,
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
    SecondaryWindow::FirstPlacement::DesignedPosition,
    {879, 285},
    false,
};

constexpr int kTextSize = 10;
constexpr int kHistoryCloseTextSize = 16;

}  // namespace

// Child widgets without a font of their own inherit this one.
TForm5::TForm5(QWidget* parent) : SecondaryWindow(kHistoryFrame, parent) { setFont(MsSansSerif(kTextSize)); }

void TForm5::build()
{
    // Rows run by date and downwards, so Label6 (y 112) precedes Label5 (y 144). Label3 continues
    // Label2's entry directly below it: 33 + 13 = 46.
    static const LabelRow<TForm5> kLabels[] = {
        {&TForm5::Label1, "Label1", {0, 7, 119, 13}, "05.02.2006 - First release"},
        {&TForm5::Label2, "Label2", {0, 33, 206, 13}, "09.10.2006 - some improvements integrated"},
        {&TForm5::Label3, "Label3", {0, 46, 153, 13}, "( Propeller-Cup is now available )"},
        {&TForm5::Label4, "Label4", {0, 78, 276, 13}, "06.01.2008 - now its possible to load/save your alignments"},
        {&TForm5::Label6, "Label6", {0, 112, 174, 13}, "30.07.2008 - a engine list is available"},
        {&TForm5::Label5, "Label5", {0, 144, 237, 13}, "23.01.2010 - english version of Velkaro is out!"},
    };
    addLabels<TForm5>(this, kLabels);
    Button1 = addCloseButton({104, 241, 111, 26}, "close", MsSansSerif(kHistoryCloseTextSize));
}

}  // namespace velkaro::ui
