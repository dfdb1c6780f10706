#include "platform/symbols/ZintSymbol.h"

#include "core/Exception.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "platform/LazyLibrary.h"
#include "platform/ProgramDir.h"

#include <zint.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace platform::symbols {

namespace {

//! The barcode library, opened at the first symbol drawn.
struct TZintLibrary
{
    platform::TLazyLibrary Library{"libzint.so.2.11"};
    TILL_LAZY_FUNCTION(ZBarcode_Clear);
    TILL_LAZY_FUNCTION(ZBarcode_Create);
    TILL_LAZY_FUNCTION(ZBarcode_Delete);
    TILL_LAZY_FUNCTION(ZBarcode_Encode_and_Buffer);
};

constexpr auto &Zint = platform::LazyTable<TZintLibrary>;

std::atomic<SymbolCreator> g_creator{nullptr};

zint_symbol *CreateSymbol()
{
    const SymbolCreator creator = g_creator.load();
    if (creator != nullptr)
        return creator();
    try {
        return Zint().ZBarcode_Create();
    } catch (const core::Exception &e) {
        // no library, no symbol: the caller says so as when zint could not make one
        core::LogError(e.Text());
        return nullptr;
    }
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

//! Pixels to be written: 3 bytes (red, green, blue) a pixel, rows top first, no padding.
struct SymbolsPixels
{
    int width = 0;
    int height = 0;
    const std::uint8_t *rgb = nullptr;
};

constexpr std::uint32_t kSymbolsBmpHeaderSize = 54;
//! A file's buffer is kept on its thread up to this size, so that the pictures of each
//! receipt do not take (and fault in) fresh memory; a larger one is given back after use.
constexpr std::size_t kSymbolsKeptBmpBytes = std::size_t{1} << 20;

std::vector<std::uint8_t> &SymbolsBmpScratch()
{
    thread_local std::vector<std::uint8_t> bytes;
    return bytes;
}

//! zint's drawing of the symbol as it stands (none before Encode or when zint drew nothing).
SymbolsPixels SymbolsDrawnPixels(const ZintSymbol &symbol)
{
    const zint_symbol *raw = symbol.Raw();
    if (raw == nullptr || raw->bitmap == nullptr || raw->bitmap_width <= 0
        || raw->bitmap_height <= 0)
        return {};
    return {raw->bitmap_width, raw->bitmap_height, raw->bitmap};
}

std::uint8_t *SymbolsPutLe16(std::uint8_t *out, std::uint16_t value)
{
    *out++ = static_cast<std::uint8_t>(value & 0xFF);
    *out++ = static_cast<std::uint8_t>(value >> 8);
    return out;
}

std::uint8_t *SymbolsPutLe32(std::uint8_t *out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        *out++ = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    return out;
}

//! Writes the bytes over the file where it stands (made when missing) and cuts it to their
//! length. The work pictures are written again and again under the same names: a file
//! removed and made anew for each picture cost more than drawing it, where one written over
//! keeps its blocks. False when the bytes could not all be written.
bool SymbolsWriteOver(const std::vector<std::uint8_t> &bytes, const std::filesystem::path &path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A file that cannot be written over (read-only, say) is removed and made anew.
        RemoveQuietly(path);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
    }
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        const ssize_t count = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(done));
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count == 0 || errno != EINTR)
            written = false;
    }
    // The end of the file tells whether an older, longer picture is left behind the new one.
    const auto size = static_cast<off_t>(bytes.size());
    if (written) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        written = end >= 0 && (end == size || ::ftruncate(fd, size) == 0);
    }
    if (::close(fd) != 0)
        written = false;
    return written;
}

//! The 24-bit uncompressed BMP of a width x height picture: the source pixels in its top-left
//! corner (cut at its edges), white elsewhere; rows bottom first, pixels blue-green-red, each
//! row padded with zeros to four bytes. Written in one piece; false (and no file) when the
//! file cannot be written.
bool SymbolsWriteBmpFile(const SymbolsPixels &source,
                         int width,
                         int height,
                         const std::filesystem::path &path)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3U;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> &bytes = SymbolsBmpScratch();
    bytes.resize(kSymbolsBmpHeaderSize + imageSize);

    std::uint8_t *out = bytes.data();
    *out++ = 'B';
    *out++ = 'M';
    out = SymbolsPutLe32(out, kSymbolsBmpHeaderSize + imageSize);
    out = SymbolsPutLe32(out, 0);
    out = SymbolsPutLe32(out, kSymbolsBmpHeaderSize);
    out = SymbolsPutLe32(out, 40);
    out = SymbolsPutLe32(out, static_cast<std::uint32_t>(width));
    out = SymbolsPutLe32(out, static_cast<std::uint32_t>(height));
    out = SymbolsPutLe16(out, 1);
    out = SymbolsPutLe16(out, 24);
    out = SymbolsPutLe32(out, 0);
    out = SymbolsPutLe32(out, imageSize);
    out = SymbolsPutLe32(out, 7874); // 200 dots per inch
    out = SymbolsPutLe32(out, 7874);
    out = SymbolsPutLe32(out, 0);
    out = SymbolsPutLe32(out, 0);

    const int rows = source.rgb != nullptr ? std::min(source.height, height) : 0;
    const int columns = source.rgb != nullptr ? std::clamp(source.width, 0, width) : 0;
    const std::size_t drawn = static_cast<std::size_t>(columns) * 3;
    const std::size_t pixels = static_cast<std::size_t>(width) * 3;
    const std::size_t sourceStride = static_cast<std::size_t>(std::max(source.width, 0)) * 3;
    for (int y = height - 1; y >= 0; --y, out += stride) {
        std::size_t at = 0;
        if (y < rows) {
            const std::uint8_t *from = source.rgb + static_cast<std::size_t>(y) * sourceStride;
            // The bars of a barcode are many equal rows: an equal row is the row written
            // just before, copied whole.
            if (y + 1 < rows && std::memcmp(from, from + sourceStride, drawn) == 0) {
                std::memcpy(out, out - stride, stride);
                continue;
            }
            for (; at < drawn; at += 3) {
                out[at] = from[at + 2];
                out[at + 1] = from[at + 1];
                out[at + 2] = from[at];
            }
        }
        std::memset(out + at, 0xFF, pixels - at);
        std::memset(out + pixels, 0, stride - pixels);
    }

    const bool written = SymbolsWriteOver(bytes, path);
    if (bytes.capacity() > kSymbolsKeptBmpBytes) {
        bytes.clear();
        bytes.shrink_to_fit();
    }
    if (!written)
        RemoveQuietly(path);
    return written;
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

ZintSymbol::ZintSymbol(Symbology symbology, bool logFailure)
    : m_symbol(CreateSymbol())
{
    if (m_symbol == nullptr) {
        if (logFailure)
            core::LogError("ZintSymbol初始化失败");
        return;
    }
    m_symbol->symbology = static_cast<int>(symbology);
}

ZintSymbol::~ZintSymbol()
{
    if (m_symbol != nullptr)
        Zint().ZBarcode_Delete(m_symbol);
}

void ZintSymbol::Encode(std::string_view bytes)
{
    if (m_symbol == nullptr)
        return;
    // zint keeps an earlier picture after a failed encoding; start from none.
    Zint().ZBarcode_Clear(m_symbol);
    (void)Zint().ZBarcode_Encode_and_Buffer(m_symbol,
                                            reinterpret_cast<const unsigned char *>(bytes.data()),
                                            static_cast<int>(bytes.size()),
                                            0);
}

RgbPicture ZintSymbol::Picture() const
{
    RgbPicture picture;
    const SymbolsPixels drawn = SymbolsDrawnPixels(*this);
    if (drawn.rgb == nullptr)
        return picture;
    picture.width = drawn.width;
    picture.height = drawn.height;
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
    picture.rgb.assign(drawn.rgb, drawn.rgb + size);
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
    return SymbolsWriteBmpFile(
        {picture.width, picture.height, picture.rgb.data()}, picture.width, picture.height, path);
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

namespace {

//! The Code 128 symbol of the BARCODE pictures, kept on its thread from one picture to the
//! next. A symbol made and deleted for each picture let zint hand its drawing's memory back
//! to the system and take it again every time (three times a receipt), which cost more than
//! the drawing itself. Each picture starts from the settings the symbol was created with, as
//! a new symbol would; only the memory of the last drawing is kept, for zint to replace.
class SymbolsKeptBarcode
{
public:
    //! zint's drawing of the bytes (none when zint could not encode them); nothing when zint
    //! could not create its symbol ("ZintSymbol初始化失败" is then logged when `logFailure`).
    std::optional<SymbolsPixels> Draw(std::string_view bytes, bool logFailure)
    {
        if (!m_symbol) {
            zint_symbol *created = CreateSymbol();
            if (created == nullptr) {
                if (logFailure)
                    core::LogError("ZintSymbol初始化失败");
                return std::nullopt;
            }
            created->symbology = static_cast<int>(Symbology::Code128);
            m_symbol.reset(created);
            m_created = std::make_unique<zint_symbol>(*created);
        }
        zint_symbol &symbol = *m_symbol;
        unsigned char *const bitmap = symbol.bitmap;
        unsigned char *const alphamap = symbol.alphamap;
        zint_vector *const vector = symbol.vector;
        symbol = *m_created;
        // The copy's own pointers: the colours' second names point into the symbol itself.
        symbol.fgcolor = symbol.fgcolour;
        symbol.bgcolor = symbol.bgcolour;
        symbol.bitmap = bitmap;
        symbol.alphamap = alphamap;
        symbol.vector = vector;
        const int result =
            Zint().ZBarcode_Encode_and_Buffer(&symbol,
                                              reinterpret_cast<const unsigned char *>(bytes.data()),
                                              static_cast<int>(bytes.size()),
                                              0);
        // After a failed encoding zint leaves the last picture in place: it is not this one.
        if (result >= ZINT_ERROR || symbol.bitmap == nullptr || symbol.bitmap_width <= 0
            || symbol.bitmap_height <= 0)
            return SymbolsPixels{};
        return SymbolsPixels{symbol.bitmap_width, symbol.bitmap_height, symbol.bitmap};
    }

private:
    struct Deleter
    {
        void operator()(zint_symbol *symbol) const { Zint().ZBarcode_Delete(symbol); }
    };
    std::unique_ptr<zint_symbol, Deleter> m_symbol;
    std::unique_ptr<zint_symbol> m_created;
};

} // namespace

bool MakeBarcodeBitmapFile(std::string_view utf8Value, const std::filesystem::path &path, bool logFailure)
{
    const std::string bytes = core::Utf8ToGbk(utf8Value, core::GbkMode::Lenient);
    std::optional<SymbolsPixels> drawn;
    std::optional<ZintSymbol> replaced;
    if (g_creator.load() != nullptr) {
        // A symbol creation replaced for a test decides every picture: nothing is kept.
        replaced.emplace(Symbology::Code128, logFailure);
        if (replaced->Valid()) {
            replaced->Encode(bytes);
            drawn = SymbolsDrawnPixels(*replaced);
        }
    } else {
        thread_local SymbolsKeptBarcode kept;
        drawn = kept.Draw(bytes, logFailure);
    }
    if (!drawn) {
        RemoveQuietly(path);
        return false;
    }
    // Straight from zint's drawing into the file's bytes, in the top-left corner.
    return SymbolsWriteBmpFile(*drawn, kBarcodePictureWidth, kBarcodePictureHeight, path);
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
