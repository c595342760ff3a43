#pragma once

#include "secondary_window.h"

class QPlainTextEdit;

namespace velkaro::ui {

// The read-only reference list of outboard engines and their gear ratios.
class TForm6 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

protected:
    void build() override;

private:
    TextBox* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace velkaro::ui
