#pragma once

#include "secondary_window.h"

namespace velkaro::ui {

// "About this tool": what the calculator needs and the author's address.
class TForm2 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    void Button1Click();
};

}  // namespace velkaro::ui
