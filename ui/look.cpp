#include "look.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velkaro::ui {

namespace {

// Liberation Sans is drawn to Arial's metrics; MS Sans Serif has no free
// twin and Arial is the nearest in width.
const char* const kStandIn = "Liberation Sans";

}  // namespace

void InstallFontSubstitutes()
{
#ifdef VELKARO_BUNDLED_FONTS
    // Where the system has no stand-in (Windows), the program's own copy.
    for (const char* face : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(face));
#endif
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

void UseSystemBackground(QWidget* widget, QPalette::ColorRole role)
{
    widget->setBackgroundRole(role);
    widget->setAutoFillBackground(true);
}

void SetFixedColours(QWidget* widget, QRgb background, QRgb text)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, QColor::fromRgb(background));
        palette.setColor(group, QPalette::WindowText, QColor::fromRgb(text));
    }
    widget->setPalette(palette);
    // Children otherwise take their parent's background role, and the
    // colours set here would never be drawn.
    widget->setBackgroundRole(QPalette::Window);
    widget->setForegroundRole(QPalette::WindowText);
    widget->setAutoFillBackground(true);
}

namespace {

constexpr int kNarrowestStretch = 50;

}  // namespace

namespace {

int StretchFor(int needed, int width)
{
    if (needed <= width || width <= 0)
        return kNoStretch;
    return std::max(kNarrowestStretch, kNoStretch * width / needed);
}

// Natural widths of texts whose font differs from one the window draws
// anyway only in its pixel size. Asked through QFont, each such size is a
// font of its own, matched by fontconfig from scratch (about as much work as
// laying out a whole window), and never drawn if none of its texts fits. A
// copy of the drawn font's engine at the other size shares its face and its
// rendering settings, and lays text out to the same advances. Texts in the
// drawn font itself are measured in it: its engine and the advances it
// caches serve the drawing.
class WidthMeter {
public:
    explicit WidthMeter(std::optional<QFont> drawnFont) : m_drawnFont(std::move(drawnFont)) {}

    int width(const QFont& font, const QString& text)
    {
        if (font == m_drawnFont || !sharesDrawnFace(font))
            return QFontMetrics(font).horizontalAdvance(text);
        QTextLayout layout(text);
        layout.setRawFont(faceAt(font.pixelSize()));
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return qRound(line.horizontalAdvance());
    }

private:
    bool sharesDrawnFace(const QFont& font) const
    {
        if (!m_drawnFont || m_drawnFont->pixelSize() <= 0 || font.pixelSize() <= 0)
            return false;
        QFont resized = *m_drawnFont;
        resized.setPixelSize(font.pixelSize());
        return resized == font;
    }

    const QRawFont& faceAt(int pixelSize)
    {
        auto it = m_faces.find(pixelSize);
        if (it == m_faces.end()) {
            QRawFont face = QRawFont::fromFont(*m_drawnFont);
            face.setPixelSize(pixelSize);
            it = m_faces.emplace(pixelSize, std::move(face)).first;
        }
        return it->second;
    }

    std::optional<QFont> m_drawnFont;
    std::map<int, QRawFont> m_faces;
};

}  // namespace

int StretchToFit(const QFont& font, const QString& text, int width)
{
    return StretchFor(QFontMetrics(font).horizontalAdvance(text), width);
}

int StretchToFitExactly(const QFont& font, const QString& text, int width)
{
    int stretch = StretchToFit(font, text, width);
    for (; stretch > kNarrowestStretch && stretch < kNoStretch; --stretch) {
        QFont condensed = font;
        condensed.setStretch(stretch);
        if (QFontMetrics(condensed).horizontalAdvance(text) <= width)
            break;
    }
    return stretch;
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

void FitTextsToBoxes(const QList<QWidget*>& controls, std::optional<QFont> drawnFont)
{
    WidthMeter meter(std::move(drawnFont));
    // Needed stretch in percent, by pixel size, and who needs it.
    std::map<int, int> stretchForSize;
    std::vector<QWidget*> tooWide;
    for (QWidget* control : controls) {
        const int stretch = StretchFor(meter.width(control->font(), TextOf(control)), AvailableTextWidth(control));
        if (stretch == kNoStretch)
            continue;
        auto [it, inserted] = stretchForSize.emplace(control->font().pixelSize(), stretch);
        if (!inserted)
            it->second = std::min(it->second, stretch);
        tooWide.push_back(control);
    }
    // The estimate scales a text's natural width. A font engine that rounds
    // each glyph's advance to whole pixels (FreeType's full hinting, as on
    // Windows) sets a condensed text wider than that: each size is narrowed
    // further until its texts fit.
    for (auto& [size, stretch] : stretchForSize) {
        const auto fits = [&tooWide, size = size](int candidate) {
            for (QWidget* control : tooWide) {
                if (control->font().pixelSize() != size)
                    continue;
                QFont font = control->font();
                font.setStretch(candidate);
                if (QFontMetrics(font).horizontalAdvance(TextOf(control)) > AvailableTextWidth(control))
                    return false;
            }
            return true;
        };
        while (stretch > kNarrowestStretch && !fits(stretch))
            --stretch;
    }
    for (QWidget* control : tooWide) {
        QFont font = control->font();
        font.setStretch(stretchForSize[font.pixelSize()]);
        control->setFont(font);
    }
}

}  // namespace velkaro::ui
