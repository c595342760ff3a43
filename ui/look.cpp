#include "look.h"

#include <QPalette>
#include <QWidget>

namespace velkaro::ui {

void InstallFontSubstitutes()
{
    // Liberation Sans is drawn to Arial's metrics; MS Sans Serif has no free
    // twin and Arial is the nearest in width.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QFont MsSansSerif(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont Arial(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

void SetBackground(QWidget* widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void ApplyPlacements(QWidget* form, std::initializer_list<Placement> placements)
{
    for (const Placement& p : placements) {
        if (auto* control = form->findChild<QWidget*>(QString::fromLatin1(p.name)))
            control->setGeometry(p.rect);
    }
}

}  // namespace velkaro::ui

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

namespace velkaro::ui {

namespace {

int AvailableTextWidth(QWidget* control)
{
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->width() - box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) -
               box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    }
    return control->contentsRect().width();
}

QString TextOf(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->text();
    return {};
}

}  // namespace

void FitTextToBox(QWidget* control)
{
    const int available = AvailableTextWidth(control);
    const int needed = QFontMetrics(control->font()).horizontalAdvance(TextOf(control));
    if (needed <= available || needed == 0 || available <= 0)
        return;
    QFont font = control->font();
    // Stretch is in whole percent; round down so the text surely fits.
    font.setStretch(std::max(50, 100 * available / needed));
    control->setFont(font);
}

}  // namespace velkaro::ui
