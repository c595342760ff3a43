/*
 * Declares the release history window, whose constructor sets frame and font while build() creates
 * the controls.
 */
#pragma once

#include "secondary_window.h"

namespace velkaro::ui {

// "Version-history": the releases, oldest first.
class TForm5 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

protected:
    void build() override;

private:
    // These pointers stay null until build() assigns them.
    TextBox* Label1 = nullptr;
    TextBox* Label2 = nullptr;
    TextBox* Label3 = nullptr;
    TextBox* Label4 = nullptr;
    TextBox* Label6 = nullptr;
    TextBox* Label5 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace velkaro::ui
