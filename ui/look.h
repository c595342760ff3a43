#pragma once

// The windows were designed for the Windows system colours and fonts; these
// are their stand-ins, in one place.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <QList>

#include <initializer_list>

class QWidget;

namespace velkaro::ui {

inline constexpr QRgb kActiveBorderColour = 0xFFB4B4B4;  // main window background
inline constexpr QRgb kButtonFaceColour = 0xFFF0F0F0;    // secondary windows
inline constexpr QRgb kSkyBlueColour = 0xFFA6CAF0;       // result boxes
inline constexpr QRgb kMenuTextColour = 0xFF000000;      // behind the link text

// Maps the Windows designer fonts onto installed fonts with the same metrics.
// Call once before any window is created.
void InstallFontSubstitutes();

QFont MsSansSerif(int pixelSize, bool bold = false);
QFont Arial(int pixelSize);

// Fills a window's background with one of the colours above.
void SetBackground(QWidget* widget, QRgb colour);

// A form's control geometry as designed: object name and rectangle in its
// parent. Applied by name so the numbers stay in one table per window.
struct Placement {
    const char* name;
    QRect rect;
};
void ApplyPlacements(QWidget* form, std::initializer_list<Placement> placements);

}  // namespace velkaro::ui

class QLabel;
namespace velkaro::ui {
// The texts were laid out in the Windows font, whose letters run a little
// narrower than the stand-in's. Where a text would not fit its designed box,
// its letters are condensed just enough; height, pixel size and the box stay
// as designed. Controls of one pixel size that need condensing share the
// narrowest stretch, so each size costs one more font at most. Labels and
// check boxes.
void FitTextsToBoxes(const QList<QWidget*>& controls);
}  // namespace velkaro::ui
