#pragma once

// The windows were designed for the Windows system colours and fonts; these
// are their stand-ins, in one place.
//
// Colours follow one rule: where the design names a system colour (window
// text, button face, the active border behind the main window), it comes from
// the desktop's palette, by role, so it follows a dark theme; where it names
// a fixed colour, the colour drawn with it is fixed too, so a text is never
// drawn in a theme colour on a fixed background or the reverse.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>

#include <optional>

class QWidget;

namespace velkaro::ui {

// Fixed colours of the design, each with its partner.
inline constexpr QRgb kSkyBlueColour = 0xFFA6CAF0;     // result boxes
inline constexpr QRgb kResultTextColour = 0xFF000000;  // their digits
inline constexpr QRgb kLinkTextColour = 0xFFFFFF00;    // the maker's address
inline constexpr QRgb kLinkBackgroundColour = 0xFF000000;
inline constexpr QRgb kWarningTextColour = 0xFFFF0000;  // "Slip has a minimum of 6%!!!"
inline constexpr QRgb kButtonFaceColour = 0xFFF0F0F0;   // behind the red warning

// System colours of the design, as palette roles.
inline constexpr QPalette::ColorRole kActiveBorderRole = QPalette::Mid;   // main window background
inline constexpr QPalette::ColorRole kButtonFaceRole = QPalette::Button;  // secondary windows

// Maps the Windows designer fonts onto installed fonts with the same metrics.
// Call once before any window is created.
void InstallFontSubstitutes();

QFont MsSansSerif(int pixelSize, bool bold = false);
QFont Arial(int pixelSize);

// Fills a widget's background with a system colour of the desktop's theme.
void UseSystemBackground(QWidget* widget, QPalette::ColorRole role);

// Fixes a widget's background and text colour together.
void SetFixedColours(QWidget* widget, QRgb background, QRgb text);

// Font stretch in whole percent; kNoStretch draws the letters as designed.
inline constexpr int kNoStretch = 100;

// The stretch at which `text` in `font` fits `width` pixels, in proportion
// to its width unstretched, rounded down: kNoStretch when it fits already,
// never below half width. Measures with `font` alone (every stretch is a
// font of its own to load).
int StretchToFit(const QFont& font, const QString& text, int width);

// The same, then narrowed until the stretched text's own width fits, where
// hinting makes it a pixel wider than the proportion says.
int StretchToFitExactly(const QFont& font, const QString& text, int width);

// The texts were laid out in the Windows font, whose letters run a little
// narrower than the stand-in's. Where a text would not fit its designed box,
// its letters are condensed just enough; height, pixel size and the box stay
// as designed. Controls of one pixel size that need condensing share the
// narrowest stretch, so each size costs one more font at most. Labels and
// check boxes. `drawnFont`, a font the window draws anyway, lets the texts
// in the same font at other sizes be measured without loading those sizes.
void FitTextsToBoxes(const QList<QWidget*>& controls, std::optional<QFont> drawnFont = std::nullopt);

}  // namespace velkaro::ui
