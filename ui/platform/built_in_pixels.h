#pragma once

#include <cstddef>
#include <cstdint>

namespace velkaro::ui {

// A picture decoded when the program was built (tools/bake_picture.cpp),
// JPEGs by the program's own decoder: `width` x `height` pixels, row after
// row, as 32-bit words 0xAARRGGBB (QImage::Format_ARGB32; opaque pictures
// have AA = FF and are QImage::Format_RGB32 too). What is shown from the
// first frame is drawn from here, with nothing decoded at start.
struct BuiltInPixels {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;

    std::ptrdiff_t bytesPerLine() const { return std::ptrdiff_t{width} * 4; }
};

// data/pictures/banner.jpg, the main window's banner.
extern const BuiltInPixels kBannerPixels;
// data/icons/velkaro.png, the windows' icon.
extern const BuiltInPixels kIconPixels;

}  // namespace velkaro::ui
