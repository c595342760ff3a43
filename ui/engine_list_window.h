#pragma once

#include "secondary_window.h"

class QPlainTextEdit;

namespace velkaro::ui {

// The read-only reference list of outboard engines and their gear ratios.
class TForm6 : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    void Button1Click();

protected:
    void prepareFirstShow() override;

private:
    QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace velkaro::ui
