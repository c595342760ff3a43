/*
 * Declares the information window as a base-class window that supplies its own controls through
 * build(), keeping a typed pointer to each one.
 */
#pragma once

#include "secondary_window.h"

namespace velkaro::ui {

// "About this tool": what the calculator needs and the author's address.
class TForm2 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

protected:
    void build() override;

private:
    // Null until build() has run. The labels are declared in the order of the rows in build()'s
    // table, not by number.
    TextBox* Label1 = nullptr;
    TextBox* Label2 = nullptr;
    TextBox* Label5 = nullptr;
    TextBox* Label6 = nullptr;
    TextBox* Label7 = nullptr;
    TextBox* Label8 = nullptr;
    TextBox* Label20 = nullptr;
    TextBox* Label10 = nullptr;
    TextBox* Label11 = nullptr;
    TextBox* Label13 = nullptr;
    TextBox* Label14 = nullptr;
    TextBox* Label9 = nullptr;
    TextBox* Label18 = nullptr;
    TextBox* Label3 = nullptr;
    TextBox* Label17 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace velkaro::ui
