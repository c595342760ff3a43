#include "pictures_window.h"

#include <QPushButton>

#include "look.h"
#include "picture_box.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kFrame = {
    "Velkaro V1.2eng - pictures",
    {890, 650},
    5,
    kNoBorderIcons,
    SecondaryWindow::FirstPlacement::DesignedPosition,
    {383, 242},
    false,
};

const std::initializer_list<Placement> kPlacements = {
    {"Image1", {480, 24, 281, 321}},
    {"Image2", {128, 24, 353, 321}},
    {"Image3", {264, 360, 369, 225}},
    {"Button1", {408, 600, 97, 41}},
};

PictureBox* AddPicture(QWidget* parent, const char* name, PictureBox::Fit fit, const char* resource)
{
    auto* box = new PictureBox(fit, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setPictureResource(QString::fromLatin1(resource));
    return box;
}

}  // namespace

TForm4::TForm4(QWidget* parent) : SecondaryWindow(kFrame, parent)
{
    setObjectName(QStringLiteral("Form4"));
    QWidget* client = clientArea();
    // Image2 is created before Image1, which overlaps its right edge by one pixel.
    Image2 = AddPicture(client, "Image2", PictureBox::Fit::ProportionalTopLeft, ":/pictures/cup_closeup.jpg");
    Image1 = AddPicture(client, "Image1", PictureBox::Fit::CentreUnscaled, ":/pictures/propeller_rake.jpg");
    Image3 = AddPicture(client, "Image3", PictureBox::Fit::ProportionalTopLeft, ":/pictures/cup_edge.jpg");

    auto* close = new QPushButton(QStringLiteral("Close"), client);
    close->setObjectName(QStringLiteral("Button1"));
    close->setFont(Arial(27));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TForm4::Button1Click);

    ApplyPlacements(client, kPlacements);
}

void TForm4::Button1Click() { (Form4 ? Form4 : this)->close(); }

}  // namespace velkaro::ui
