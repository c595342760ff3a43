#pragma once

#include "secondary_window.h"

namespace velkaro::ui {

// "Version-history": the releases, newest last.
class TForm5 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    void Button1Click();
};

}  // namespace velkaro::ui
