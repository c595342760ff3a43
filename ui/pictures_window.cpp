/*
 * Lays out a window with three pictures and a close button. The constructor hands the fixed frame
 * data to SecondaryWindow, and the contents are made in build(), which relies on the base class
 * for the client area and the button.
 */
#include "pictures_window.h"

#include "form.h"
#include "look.h"
#include "picture_box.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kPicturesFrame = {
    "Form4",
    "Velkaro V1.2eng - pictures",
    {890, 650},
    5,
    kNoBorderIcons,
    SecondaryWindow::FirstPlacement::DesignedPosition,
    {383, 242},
    false,
};

constexpr int kPicturesCloseTextSize = 27;

PictureBox* MakePicture(QWidget* parent, const char* name, const QRect& rect, PictureBox::Fit fit, const char* resource)
{
    // The fit goes in at construction because PictureBox has no setter for it. Naming the resource
    // decodes nothing yet; that waits for the first paint.
    auto* box = Make<PictureBox>(parent, name, rect, fit);
    box->setPictureResource(QString::fromLatin1(resource));
    return box;
}

}  // namespace

TForm4::TForm4(QWidget* parent) : SecondaryWindow(kPicturesFrame, parent) {}

void TForm4::build()
{
    // Image2 is made before Image1, which overlaps its right edge by one pixel.
    Image2 = MakePicture(clientArea(),
                         "Image2",
                         {128, 24, 353, 321},
                         PictureBox::Fit::ProportionalTopLeft,
                         ":/pictures/cup_closeup.jpg");
    Image1 = MakePicture(
        clientArea(), "Image1", {480, 24, 281, 321}, PictureBox::Fit::CentreUnscaled, ":/pictures/propeller_rake.jpg");
    Image3 = MakePicture(
        clientArea(), "Image3", {264, 360, 369, 225}, PictureBox::Fit::ProportionalTopLeft, ":/pictures/cup_edge.jpg");
    Button1 = addCloseButton({408, 600, 97, 41}, "Close", Arial(kPicturesCloseTextSize));
}

}  // namespace velkaro::ui
