#pragma once

#include "secondary_window.h"

class QListWidget;

namespace velkaro::ui {

// Background knowledge on propellers, one list line per text line.
class TForm3 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    void Button2Click();

protected:
    void build() override;

private:
    QPushButton* Button1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button2 = nullptr;
};

}  // namespace velkaro::ui
