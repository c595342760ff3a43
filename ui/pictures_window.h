#pragma once

#include "secondary_window.h"

namespace velkaro::ui {

class PictureBox;

// Three annotated pictures of propeller details, opened from TForm3.
class TForm4 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

protected:
    void build() override;

private:
    PictureBox* Image2 = nullptr;
    PictureBox* Image1 = nullptr;
    PictureBox* Image3 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace velkaro::ui
