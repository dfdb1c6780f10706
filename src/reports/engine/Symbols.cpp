/*
 * Copies zint's pixels into QImages row by row, and passes on a missing or empty picture as a null
 * image.
 */
#include "reports/engine/Symbols.h"

#include <cstring>

namespace reports {

QImage RgbPictureToImage(const platform::symbols::RgbPicture &picture)
{
    if (picture.Empty())
        return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    // Source rows are packed, while QImage pads its rows to 4 bytes: at width 21 a row holds 63
    // bytes but the image steps by 64, so one block copy would skew the picture.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(
            image.scanLine(y), &picture.rgb[static_cast<std::size_t>(y) * rowBytes], rowBytes);
    return image;
}

void ZintSymbolToBitmap(const platform::symbols::ZintSymbol &symbol, QImage &bitmap)
{
    bitmap = RgbPictureToImage(symbol.Picture());
}

QImage DrawSymbolImage(platform::symbols::Symbology symbology, std::string_view utf8Text)
{
    const auto picture = platform::symbols::DrawSymbol(symbology, utf8Text);
    if (!picture)
        return {};
    return RgbPictureToImage(*picture);
}

} // namespace reports
