// Barcode and QR pictures drawn by libzint, without Qt, so that the print paths of the device
// layer and the picture renderer of the reports share one way of drawing a symbol.
//
// A symbol is drawn from the text's GBK bytes as they stand, at zint's own size and with
// every setting but the symbology left at zint's default; the picture comes back as rows of
// red-green-blue bytes, top row first, with no row padding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zint_symbol;

namespace platform::symbols {

//! zint's own numbers for the symbologies the till draws: Code 128 for the BARCODE markers,
//! QR Code for the receipt pictures, EAN-13 for the templates' item barcodes.
enum class Symbology : int { Ean13 = 13, Code128 = 20, QrCode = 58 };

//! A 24-bit picture: 3 bytes (red, green, blue) a pixel, rows top first, no padding.
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool Empty() const noexcept { return width <= 0 || height <= 0; }
    //! A white picture of the given size.
    static RgbPicture White(int width, int height);
    //! True when the pixel is darker than mid grey.
    bool IsDark(int x, int y) const;
};

//! The zint symbol, created on construction and deleted with the object.
class ZintSymbol
{
public:
    //! `logFailure` false: a symbol zint could not create is not logged.
    explicit ZintSymbol(Symbology symbology, bool logFailure = true);
    ~ZintSymbol();
    ZintSymbol(const ZintSymbol &) = delete;
    ZintSymbol &operator=(const ZintSymbol &) = delete;

    //! False when zint could not create its symbol ("ZintSymbol初始化失败" is then logged).
    bool Valid() const noexcept { return m_symbol != nullptr; }
    //! Encodes and draws the bytes with rotation 0. A value zint cannot encode gives an
    //! empty or partial picture; the result of zint is not read.
    void Encode(std::string_view bytes);
    //! The drawn picture (empty before Encode, or when zint drew nothing).
    RgbPicture Picture() const;

    zint_symbol *Raw() const noexcept { return m_symbol; }

private:
    zint_symbol *m_symbol = nullptr;
};

//! Draws the UTF-8 text (encoded as its GBK bytes) as one symbol; nothing when zint could not
//! create its symbol.
std::optional<RgbPicture> DrawSymbol(Symbology symbology, std::string_view utf8Text);

//! The picture at the given size, the source in the top-left corner on white (cut when larger).
RgbPicture PlaceTopLeft(const RgbPicture &source, int width, int height);
//! The picture stretched to the given size (nearest pixel, so the modules stay sharp).
RgbPicture Stretch(const RgbPicture &source, int width, int height);

//! Writes a 24-bit uncompressed BMP (over an existing file); false, and no file, when the
//! file cannot be written.
bool WriteBmp24(const RgbPicture &picture, const std::filesystem::path &path);
//! Reads a BMP written by WriteBmp24 (or any 24-bit uncompressed BMP); nothing otherwise.
std::optional<RgbPicture> ReadBmp24(const std::filesystem::path &path);

//! The size of the BARCODE picture of the text receipts.
inline constexpr int kBarcodePictureWidth = 350;
inline constexpr int kBarcodePictureHeight = 150;

//! The Code 128 picture of one BARCODE marker value: 350 x 150 pixels, the symbol at its own
//! size in the top-left corner, saved as a 24-bit BMP (BARCode.bmp of the print paths). An
//! existing file is written over with the new picture. False when zint could not create its
//! symbol or the file cannot be written; no file is left then. `logFailure` false: a symbol
//! zint could not create is not logged (the caller's print path keeps quiet about it).
bool MakeBarcodeBitmapFile(std::string_view utf8Value, const std::filesystem::path &path, bool logFailure = true);

//! The QR picture files of the receipts: deletes <program folder>/<fileName>, encodes the text
//! as a QR code, stretches it to side x side pixels and saves it as a 24-bit BMP there. False
//! (and no file) when zint could not create its symbol.
bool MakeQrBitmapFile(std::string_view utf8Text, const std::string &fileName, int side);
//! As above, into the given folder.
bool MakeQrBitmapFileIn(const std::filesystem::path &folder,
                        std::string_view utf8Text,
                        const std::string &fileName,
                        int side);

//! Replaces zint's symbol creation (null restores it); for tests that simulate a failure.
using SymbolCreator = zint_symbol *(*)();
void SetSymbolCreatorForTest(SymbolCreator creator);

} // namespace platform::symbols
