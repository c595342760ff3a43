#include "look.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace velkaro::ui {

namespace {

// Liberation Sans is drawn to Arial's metrics; MS Sans Serif has no free
// twin and Arial is the nearest in width.
const char* const kStandIn = "Liberation Sans";

}  // namespace

void InstallFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QString::fromLatin1(kStandIn));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QString::fromLatin1(kStandIn));
}

// The windows ask for the stand-in by its own name: every further family
// name costs fontconfig a fallback search at start.
QFont MsSansSerif(int pixelSize, bool bold)
{
    QFont font(QString::fromLatin1(kStandIn));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont Arial(int pixelSize)
{
    QFont font(QString::fromLatin1(kStandIn));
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

void FitTextsToBoxes(const QList<QWidget*>& controls)
{
    // Needed stretch in percent, by pixel size, and who needs it.
    std::map<int, int> stretchForSize;
    std::vector<QWidget*> tooWide;
    for (QWidget* control : controls) {
        const int available = AvailableTextWidth(control);
        const int needed = QFontMetrics(control->font()).horizontalAdvance(TextOf(control));
        if (needed <= available || available <= 0)
            continue;
        // Whole percent, rounded down so the text surely fits.
        const int stretch = std::max(50, 100 * available / needed);
        auto [it, inserted] = stretchForSize.emplace(control->font().pixelSize(), stretch);
        if (!inserted)
            it->second = std::min(it->second, stretch);
        tooWide.push_back(control);
    }
    for (QWidget* control : tooWide) {
        QFont font = control->font();
        font.setStretch(stretchForSize[font.pixelSize()]);
        control->setFont(font);
    }
}

}  // namespace velkaro::ui
