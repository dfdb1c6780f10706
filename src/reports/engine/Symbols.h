// zint symbols as Qt pictures for the picture renderer.
#pragma once

#include "platform/symbols/ZintSymbol.h"

#include <QImage>

#include <string_view>

namespace reports {

//! Fills the bitmap from an encoded symbol: 24 bits a pixel, the symbol's own size, row r of
//! zint's picture into row r of the bitmap from the top.
void ZintSymbolToBitmap(const platform::symbols::ZintSymbol &symbol, QImage &bitmap);
//! The same for a picture already taken out of zint.
QImage RgbPictureToImage(const platform::symbols::RgbPicture &picture);

//! Draws the text as a barcode or QR symbol; a null image when zint could not create it.
QImage DrawSymbolImage(platform::symbols::Symbology symbology, std::string_view utf8Text);

} // namespace reports
