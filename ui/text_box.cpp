#include "text_box.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "look.h"

namespace velkaro::ui {

namespace {

constexpr int kResultPixelSize = 23;

}  // namespace

TextBox::TextBox(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // QLabel centres its line vertically unless told otherwise.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label with a frame otherwise indents its text by half an "x" on the
    // aligned sides, which put the result boxes' digits 6 px below the top.
    setIndent(0);
}

int TextBox::lineRaise() const
{
    const QFontMetrics metrics = fontMetrics();
    const int overflow = metrics.height() - contentsRect().height();
    if (overflow <= 0 || text().isEmpty())
        return 0;
    const int roomAboveLetters = metrics.ascent() + metrics.tightBoundingRect(text()).top();
    return std::clamp(overflow, 0, std::max(0, roomAboveLetters));
}

void TextBox::paintEvent(QPaintEvent* event)
{
    const int raise = lineRaise();
    if (raise == 0) {
        QLabel::paintEvent(event);
        return;
    }
    // What QLabel draws for a plain text line, from higher up; it is still
    // cut at the bottom of the client area.
    QPainter painter(this);
    drawFrame(&painter);
    const int flags =
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextForceLeftToRight);
    style()->drawItemText(
        &painter, contentsRect().adjusted(0, -raise, 0, 0), flags, palette(), isEnabled(), text(), foregroundRole());
}

ResultBox::ResultBox(QWidget* parent) : TextBox(QString(), parent)
{
    setFont(MsSansSerif(kResultPixelSize));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // A fixed background takes a fixed text colour with it, whatever the
    // desktop's theme says about text.
    SetFixedColours(this, kSkyBlueColour, kResultTextColour);
}

void ResultBox::showNumber(const QString& text)
{
    QFont shown = MsSansSerif(kResultPixelSize);
    const int stretch = StretchToFitExactly(shown, text, contentsRect().width());
    if (stretch != kNoStretch)
        shown.setStretch(stretch);
    if (shown != font())
        setFont(shown);
    setText(text);
    setAccessibleDescription(text);
}

}  // namespace velkaro::ui
