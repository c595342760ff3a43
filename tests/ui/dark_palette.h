#pragma once

// A dark desktop theme, as a user who chose one has it: the window tests check
// that every text stays readable in it, and the pictures of the windows show it.

#include <QColor>
#include <QPalette>

namespace velkaro::testing_support {

inline QPalette DarkPalette()
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, QRgb colour) { p.setColor(role, QColor::fromRgb(colour)); };
    set(QPalette::Window, 0xFF2D2D2D);
    set(QPalette::WindowText, 0xFFF0F0F0);
    set(QPalette::Base, 0xFF1E1E1E);
    set(QPalette::AlternateBase, 0xFF262626);
    set(QPalette::Text, 0xFFF0F0F0);
    set(QPalette::PlaceholderText, 0xFF9A9A9A);
    set(QPalette::Button, 0xFF353535);
    set(QPalette::ButtonText, 0xFFF0F0F0);
    set(QPalette::BrightText, 0xFFFF6060);
    set(QPalette::Light, 0xFF505050);
    set(QPalette::Midlight, 0xFF404040);
    set(QPalette::Mid, 0xFF262626);
    set(QPalette::Dark, 0xFF1A1A1A);
    set(QPalette::Shadow, 0xFF000000);
    set(QPalette::Highlight, 0xFF3D8EC9);
    set(QPalette::HighlightedText, 0xFFFFFFFF);
    set(QPalette::ToolTipBase, 0xFF353535);
    set(QPalette::ToolTipText, 0xFFF0F0F0);
    set(QPalette::Link, 0xFF6DB3F2);
    return p;
}

}  // namespace velkaro::testing_support
