#pragma once

#include <QLabel>

namespace velkaro::ui {

// A label or static text as the forms draw them: one line from the top of the
// client area, inside the border and without an indent, centred horizontally
// where the control asks for it; never centred vertically.
//
// The stand-in font's ascent leaves room for accents above capitals that the
// design font's line did not have, so a 15 px line is 17 px tall where the
// design gave the label 16. Where the line is taller than the client area, it
// is raised by the difference, but only as far as that room above the letters
// reaches: descenders stay inside, and what still does not fit is cut at the
// bottom.
class TextBox : public QLabel {
    Q_OBJECT
public:
    explicit TextBox(const QString& text, QWidget* parent = nullptr);

    // Pixels the line is raised by for the current font, text and size.
    int lineRaise() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A result box: a number in a fixed sunken box. A number too wide for the box
// (the longest the calculator writes is 20 characters, "-1,05727499999989E15")
// has its letters condensed until it fits; the box never grows.
class ResultBox : public TextBox {
    Q_OBJECT
public:
    explicit ResultBox(QWidget* parent = nullptr);

    // Shows the number and gives it to screen readers as the description,
    // since the accessible name is the unit.
    void showNumber(const QString& text);
};

}  // namespace velkaro::ui
