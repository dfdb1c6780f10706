#include "platform/symbols/ZintSymbol.h"

#include "core/Gbk.h"
#include "core/Logging.h"
#include "platform/ProgramDir.h"

#include <zint.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform::symbols {

namespace {

std::atomic<SymbolCreator> g_creator{nullptr};

zint_symbol *CreateSymbol()
{
    const SymbolCreator creator = g_creator.load();
    return creator != nullptr ? creator() : ZBarcode_Create();
}

void PutLe16(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLe32(const std::vector<std::uint8_t> &in, std::size_t at)
{
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8)
           | (static_cast<std::uint32_t>(in[at + 2]) << 16)
           | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

std::uint16_t GetLe16(const std::vector<std::uint8_t> &in, std::size_t at)
{
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

void RemoveQuietly(const std::filesystem::path &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

RgbPicture RgbPicture::White(int width, int height)
{
    RgbPicture picture;
    picture.width = width > 0 ? width : 0;
    picture.height = height > 0 ? height : 0;
    picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0xFF);
    return picture;
}

bool RgbPicture::IsDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb[at] + rgb[at + 1] + rgb[at + 2] < 3 * 128;
}

ZintSymbol::ZintSymbol(Symbology symbology)
    : m_symbol(CreateSymbol())
{
    if (m_symbol == nullptr) {
        core::LogError("ZintSymbol初始化失败");
        return;
    }
    m_symbol->symbology = static_cast<int>(symbology);
}

ZintSymbol::~ZintSymbol()
{
    if (m_symbol != nullptr)
        ZBarcode_Delete(m_symbol);
}

void ZintSymbol::Encode(std::string_view bytes)
{
    if (m_symbol == nullptr)
        return;
    // zint keeps an earlier picture after a failed encoding; start from none.
    ZBarcode_Clear(m_symbol);
    (void)ZBarcode_Encode_and_Buffer(m_symbol,
                                     reinterpret_cast<const unsigned char *>(bytes.data()),
                                     static_cast<int>(bytes.size()),
                                     0);
}

RgbPicture ZintSymbol::Picture() const
{
    RgbPicture picture;
    if (m_symbol == nullptr || m_symbol->bitmap == nullptr || m_symbol->bitmap_width <= 0
        || m_symbol->bitmap_height <= 0)
        return picture;
    picture.width = m_symbol->bitmap_width;
    picture.height = m_symbol->bitmap_height;
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
    picture.rgb.assign(m_symbol->bitmap, m_symbol->bitmap + size);
    return picture;
}

std::optional<RgbPicture> DrawSymbol(Symbology symbology, std::string_view utf8Text)
{
    ZintSymbol symbol(symbology);
    if (!symbol.Valid())
        return std::nullopt;
    symbol.Encode(core::Utf8ToGbk(utf8Text, core::GbkMode::Lenient));
    return symbol.Picture();
}

RgbPicture PlaceTopLeft(const RgbPicture &source, int width, int height)
{
    RgbPicture placed = RgbPicture::White(width, height);
    const int rows = std::min(source.height, placed.height);
    const int columns = std::min(source.width, placed.width);
    for (int y = 0; y < rows; ++y)
        std::memcpy(&placed.rgb[static_cast<std::size_t>(y) * placed.width * 3],
                    &source.rgb[static_cast<std::size_t>(y) * source.width * 3],
                    static_cast<std::size_t>(columns) * 3);
    return placed;
}

RgbPicture Stretch(const RgbPicture &source, int width, int height)
{
    RgbPicture stretched = RgbPicture::White(width, height);
    if (source.Empty())
        return stretched;
    for (int y = 0; y < stretched.height; ++y) {
        const int sy =
            static_cast<int>(static_cast<long long>(y) * source.height / stretched.height);
        for (int x = 0; x < stretched.width; ++x) {
            const int sx =
                static_cast<int>(static_cast<long long>(x) * source.width / stretched.width);
            const std::size_t from = (static_cast<std::size_t>(sy) * source.width + sx) * 3;
            const std::size_t to = (static_cast<std::size_t>(y) * stretched.width + x) * 3;
            std::memcpy(&stretched.rgb[to], &source.rgb[from], 3);
        }
    }
    return stretched;
}

bool WriteBmp24(const RgbPicture &picture, const std::filesystem::path &path)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3U;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(picture.height);
    std::vector<std::uint8_t> out;
    out.reserve(54);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, 54 + imageSize);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(picture.width));
    PutLe32(out, static_cast<std::uint32_t>(picture.height));
    PutLe16(out, 1);
    PutLe16(out, 24);
    PutLe32(out, 0);
    PutLe32(out, imageSize);
    PutLe32(out, 7874); // 200 dots per inch
    PutLe32(out, 7874);
    PutLe32(out, 0);
    PutLe32(out, 0);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char *>(out.data()),
               static_cast<std::streamsize>(out.size()));
    // Rows bottom first, pixels blue-green-red, each row padded to four bytes (the padding
    // stays zero). One row at a time: a whole barcode picture is some 150 KB.
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = picture.height - 1; y >= 0 && file; --y) {
        const std::uint8_t *from = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
        for (int x = 0; x < picture.width; ++x, from += 3) {
            row[static_cast<std::size_t>(x) * 3] = from[2];
            row[static_cast<std::size_t>(x) * 3 + 1] = from[1];
            row[static_cast<std::size_t>(x) * 3 + 2] = from[0];
        }
        file.write(reinterpret_cast<const char *>(row.data()), static_cast<std::streamsize>(stride));
    }
    file.close();
    if (!file) {
        RemoveQuietly(path);
        return false;
    }
    return true;
}

std::optional<RgbPicture> ReadBmp24(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M' || GetLe16(in, 28) != 24
        || GetLe32(in, 30) != 0)
        return std::nullopt;
    const std::uint32_t offset = GetLe32(in, 10);
    const auto width = static_cast<std::int32_t>(GetLe32(in, 18));
    auto height = static_cast<std::int32_t>(GetLe32(in, 22));
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3U;
    if (in.size() < offset + static_cast<std::size_t>(stride) * height)
        return std::nullopt;
    RgbPicture picture = RgbPicture::White(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row =
            offset + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::size_t from = row + static_cast<std::size_t>(x) * 3;
            const std::size_t to = (static_cast<std::size_t>(y) * width + x) * 3;
            picture.rgb[to] = in[from + 2];
            picture.rgb[to + 1] = in[from + 1];
            picture.rgb[to + 2] = in[from];
        }
    }
    return picture;
}

bool MakeBarcodeBitmapFile(std::string_view utf8Value, const std::filesystem::path &path)
{
    RemoveQuietly(path);
    const std::optional<RgbPicture> symbol = DrawSymbol(Symbology::Code128, utf8Value);
    if (!symbol)
        return false;
    return WriteBmp24(PlaceTopLeft(*symbol, kBarcodePictureWidth, kBarcodePictureHeight), path);
}

bool MakeQrBitmapFileIn(const std::filesystem::path &folder,
                        std::string_view utf8Text,
                        const std::string &fileName,
                        int side)
{
    const std::filesystem::path path = folder / fileName;
    RemoveQuietly(path);
    const std::optional<RgbPicture> symbol = DrawSymbol(Symbology::QrCode, utf8Text);
    if (!symbol)
        return false;
    return WriteBmp24(Stretch(*symbol, side, side), path);
}

bool MakeQrBitmapFile(std::string_view utf8Text, const std::string &fileName, int side)
{
    return MakeQrBitmapFileIn(platform::ProgramDir(), utf8Text, fileName, side);
}

void SetSymbolCreatorForTest(SymbolCreator creator)
{
    g_creator.store(creator);
}

} // namespace platform::symbols
