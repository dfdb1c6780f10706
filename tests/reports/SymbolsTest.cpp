// Barcode and QR pictures through zint: the BARCODE picture, the QR picture files, the BMP
// writer, a failing symbol creation, and the Qt picture of a symbol.
#include "reports/engine/Symbols.h"

#include "core/Gbk.h"
#include "platform/symbols/ZintSymbol.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <fstream>

namespace {

using namespace platform::symbols;

zint_symbol *FailingCreate()
{
    return nullptr;
}

//! The bytes of a file's BMP header fields.
struct BmpHeader
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bits = 0;
};

BmpHeader HeaderOf(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes(54);
    file.read(reinterpret_cast<char *>(bytes.data()), 54);
    BmpHeader header;
    header.width = bytes[18] | (bytes[19] << 8) | (bytes[20] << 16) | (bytes[21] << 24);
    header.height = bytes[22] | (bytes[23] << 8) | (bytes[24] << 16) | (bytes[25] << 24);
    header.bits = bytes[28] | (bytes[29] << 8);
    return header;
}

int DarkPixels(const RgbPicture &picture)
{
    int dark = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            dark += picture.IsDark(x, y) ? 1 : 0;
    return dark;
}

TEST(ZintSymbolTest, BarcodeMarkerPicturesAreCode128At350By150)
{
    testsupport::TempDir dir;
    for (const std::string value : {"6901234567892", "AB-12345x"}) {
        SCOPED_TRACE(value);
        ZintSymbol symbol(Symbology::Code128);
        ASSERT_TRUE(symbol.Valid());
        EXPECT_EQ(symbol.Raw()->symbology, BARCODE_CODE128);
        symbol.Encode(value);
        const RgbPicture drawn = symbol.Picture();
        ASSERT_FALSE(drawn.Empty());
        EXPECT_GT(DarkPixels(drawn), 0);

        const std::filesystem::path path = dir / "BARCode.bmp";
        ASSERT_TRUE(MakeBarcodeBitmapFile(value, path));
        const BmpHeader header = HeaderOf(path);
        EXPECT_EQ(header.width, 350);
        EXPECT_EQ(header.height, 150);
        EXPECT_EQ(header.bits, 24);
        // The symbol sits at its own size in the top-left corner; the rest is white.
        const std::optional<RgbPicture> saved = ReadBmp24(path);
        ASSERT_TRUE(saved);
        const int rows = std::min(drawn.height, 150);
        const int columns = std::min(drawn.width, 350);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                ASSERT_EQ(saved->IsDark(x, y), drawn.IsDark(x, y)) << x << "," << y;
        for (int y = rows; y < 150; ++y)
            for (int x = 0; x < 350; ++x)
                ASSERT_FALSE(saved->IsDark(x, y));
    }
}

//! The bytes a BARCode.bmp must hold, built straight from zint's own drawing of the value's
//! GBK bytes: the fixed 54-byte header of a 350 x 150 24-bit picture, then the rows bottom
//! first in blue-green-red, the symbol in the top-left corner (cut at the picture's edges),
//! white elsewhere and two zero bytes of padding a row.
std::vector<unsigned char> ExpectedBarcodeFile(const std::string &utf8Value)
{
    std::vector<unsigned char> bytes = {
        'B',  'M',  0x9E, 0x68, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
        0x28, 0x00, 0x00, 0x00, 0x5E, 0x01, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x68, 0x68, 0x02, 0x00, 0xC2, 0x1E, 0x00, 0x00,
        0xC2, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    const std::string gbk = core::Utf8ToGbk(utf8Value, core::GbkMode::Lenient);
    (void)ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(gbk.data()),
                                     static_cast<int>(gbk.size()), 0);
    const int drawnWidth = symbol->bitmap != nullptr ? symbol->bitmap_width : 0;
    const int drawnHeight = symbol->bitmap != nullptr ? symbol->bitmap_height : 0;
    for (int y = 149; y >= 0; --y) {
        for (int x = 0; x < 350; ++x) {
            if (x < drawnWidth && y < drawnHeight) {
                const unsigned char *pixel = symbol->bitmap + (y * drawnWidth + x) * 3;
                bytes.insert(bytes.end(), {pixel[2], pixel[1], pixel[0]});
            } else {
                bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
            }
        }
        bytes.insert(bytes.end(), {0x00, 0x00});
    }
    ZBarcode_Delete(symbol);
    return bytes;
}

std::vector<unsigned char> FileBytes(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ZintSymbolTest, BarcodeMarkerFileHoldsExactlyTheseBytes)
{
    // Outside tools read BARCode.bmp by name: its bytes are pinned, whatever the writer does
    // to be quick. Rows: a receipt value, one wider than the picture (cut at 350), GBK text,
    // a value zint cannot encode (a white picture), and one after it; the first is written
    // over a longer older file.
    testsupport::TempDir dir;
    const std::filesystem::path path = dir / "BARCode.bmp";
    std::ofstream(path) << std::string(300000, 'x');
    for (const std::string value :
         {"6901234510030", "123456789012345678901234567890ABCDEFG", "条码12", "", "2000123"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(MakeBarcodeBitmapFile(value, path));
        const std::vector<unsigned char> expected = ExpectedBarcodeFile(value);
        ASSERT_EQ(expected.size(), 157854u);
        EXPECT_TRUE(FileBytes(path) == expected);
    }
}

TEST(ZintSymbolTest, BmpFilesAreRowsBottomFirstInBlueGreenRedPaddedToFourBytes)
{
    // A 2 x 2 picture: top row red, green; bottom row blue, white.
    testsupport::TempDir dir;
    RgbPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.rgb = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(WriteBmp24(picture, dir / "p.bmp"));
    const std::vector<unsigned char> expected = {
        'B',  'M',  0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
        0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0xC2, 0x1E, 0x00, 0x00,
        0xC2, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, // blue, white
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}; // red, green
    EXPECT_TRUE(FileBytes(dir / "p.bmp") == expected);
    EXPECT_EQ(ReadBmp24(dir / "p.bmp")->rgb, picture.rgb);
}

TEST(ZintSymbolTest, QrEncodesTheGbkBytesOfTheText)
{
    // The same text in GBK bytes and in UTF-8 bytes gives different symbols: the drawn one
    // must be the one of the GBK bytes.
    const std::string text = "苹果12";
    const std::optional<RgbPicture> drawn = DrawSymbol(Symbology::QrCode, text);
    ASSERT_TRUE(drawn);
    ZintSymbol fromGbk(Symbology::QrCode);
    fromGbk.Encode(core::Utf8ToGbk(text));
    ZintSymbol fromUtf8(Symbology::QrCode);
    fromUtf8.Encode(text);
    EXPECT_EQ(drawn->rgb, fromGbk.Picture().rgb);
    EXPECT_NE(drawn->rgb, fromUtf8.Picture().rgb);
    EXPECT_EQ(fromGbk.Raw()->symbology, BARCODE_QRCODE);
}

TEST(ZintSymbolTest, QrFilesReplaceTheOldFileAtSideBySide)
{
    testsupport::TempDir dir;
    const std::filesystem::path path = dir / "ZInvoice.bmp";
    std::ofstream(path) << std::string(100000, 'x');
    ASSERT_TRUE(MakeQrBitmapFileIn(dir.Path(), "https://e.example/inv?no=1", "ZInvoice.bmp", 200));
    BmpHeader header = HeaderOf(path);
    EXPECT_EQ(header.width, 200);
    EXPECT_EQ(header.height, 200);
    EXPECT_EQ(header.bits, 24);
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 200u * 200u * 3u);

    ASSERT_TRUE(MakeQrBitmapFileIn(dir.Path(), "x", "ZInvoice.bmp", 280));
    header = HeaderOf(path);
    EXPECT_EQ(header.width, 280);
    EXPECT_EQ(header.height, 280);
    EXPECT_GT(DarkPixels(*ReadBmp24(path)), 0);
}

TEST(ZintSymbolTest, FailedCreationLogsAndMakesNoFile)
{
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    std::ofstream(dir / "ZCode.bmp") << "old";
    SetSymbolCreatorForTest(&FailingCreate);
    const bool qr = MakeQrBitmapFileIn(dir.Path(), "trace", "ZCode.bmp", 200);
    const bool barcode = MakeBarcodeBitmapFile("123", dir / "BARCode.bmp");
    const QImage image = reports::DrawSymbolImage(Symbology::QrCode, "trace");
    SetSymbolCreatorForTest(nullptr);
    EXPECT_FALSE(qr);
    EXPECT_FALSE(barcode);
    EXPECT_TRUE(image.isNull());
    EXPECT_FALSE(std::filesystem::exists(dir / "ZCode.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "BARCode.bmp"));
    EXPECT_EQ(log.Count("ZintSymbol初始化失败"), 3u);
    EXPECT_TRUE(log.Contains("ERROR"));
}

TEST(ZintSymbolTest, BitmapOfASymbolHasItsSizeAndRowsTopFirst)
{
    ZintSymbol symbol(Symbology::Code128);
    symbol.Encode("12345");
    const RgbPicture picture = symbol.Picture();
    QImage bitmap;
    reports::ZintSymbolToBitmap(symbol, bitmap);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.width(), picture.width);
    EXPECT_EQ(bitmap.height(), picture.height);
    EXPECT_EQ(bitmap.depth(), 24);
    for (int y : {0, picture.height / 2, picture.height - 1})
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(qGray(bitmap.pixel(x, y)) < 128, picture.IsDark(x, y)) << x << "," << y;
}

} // namespace
