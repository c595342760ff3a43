// Decodes a picture and writes it out as C++ source: a BuiltInPixels named
// on the command line, its pixels as QImage::Format_ARGB32 words. A JPEG is
// decoded by the program's own decoder, as the program would show it; a
// PNG by Qt, as QIcon would read it. The words are written as numbers, so
// the source is right for any byte order the program is built for.
//   bake_picture PICTURE.jpg|PICTURE.png NAME OUTPUT.cpp
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <cstdio>

#include "platform/jpeg_loader.h"

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PICTURE.jpg NAME OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QByteArray bytes = input.readAll();
    const QImage picture = QByteArray(argv[1]).endsWith(".jpg")
                               ? velkaro::ui::DecodeJpeg(bytes)
                               : QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull() || (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)) {
        std::fprintf(stderr, "%s: %s is not a picture the program can show\n", argv[0], argv[1]);
        return 1;
    }

    QByteArray source;
    source += "// Generated from ";
    source += QByteArray(argv[1]).split('/').last();
    source += " by tools/bake_picture.cpp; do not edit.\n"
              "#include \"platform/built_in_pixels.h\"\n\n"
              "namespace velkaro::ui {\n\nnamespace {\n\nalignas(16) const std::uint32_t kPixels[] = {\n";
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            source += "0x";
            source += QByteArray::number(row[x], 16).rightJustified(8, '0');
            source += (x % 8 == 7 || x + 1 == picture.width()) ? ",\n" : ",";
        }
    }
    source += "};\n\n}  // namespace\n\nconst BuiltInPixels ";
    source += argv[2];
    source += "{" + QByteArray::number(picture.width()) + ", " + QByteArray::number(picture.height()) +
              ", kPixels};\n\n}  // namespace velkaro::ui\n";

    // Written whole or not at all: a half-written source must not be built.
    QSaveFile output(QString::fromLocal8Bit(argv[3]));
    if (!output.open(QIODevice::WriteOnly) || output.write(source) != source.size() || !output.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
