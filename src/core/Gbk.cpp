#include "core/Gbk.h"

#include "core/Exception.h"
#include "core/Logging.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace core {

namespace {

// iconv descriptors are not thread-safe, so each thread keeps its own pair,
// opened on first use and reset before each conversion.
class IconvHandle
{
public:
    IconvHandle(const char *to, const char *from)
        : m_cd(::iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw EEncodingError(std::string("无法打开字符集转换 ") + from + " -> " + to);
    }
    ~IconvHandle() { ::iconv_close(m_cd); }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    iconv_t Reset()
    {
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t GbkToUtf8Handle()
{
    thread_local IconvHandle handle("UTF-8", "GBK");
    return handle.Reset();
}

iconv_t Utf8ToGbkHandle()
{
    thread_local IconvHandle handle("GBK", "UTF-8");
    return handle.Reset();
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte),
// so that a lenient conversion skips one whole character.
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

struct Direction
{
    iconv_t cd;
    const char *name;        // for the log line
    const char *strictError; // the error text, before the byte position
    std::string_view substitute;
    bool skipWholeUtf8Char;  // the input is UTF-8: skip a whole character on failure
};

std::string Convert(std::string_view in, const Direction &dir, GbkMode mode)
{
    std::string out;
    out.resize(in.size() * 2 + 16);
    char *src = const_cast<char *>(in.data());
    std::size_t srcLeft = in.size();
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    std::size_t replaced = 0;
    std::size_t firstBad = 0;

    while (srcLeft > 0) {
        std::size_t rc = ::iconv(dir.cd, &src, &srcLeft, &dst, &dstLeft);
        if (rc != static_cast<std::size_t>(-1))
            break;
        const int err = errno;
        if (err == E2BIG) {
            const std::size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        const std::size_t offset = in.size() - srcLeft;
        if (mode == GbkMode::Strict) {
            throw EEncodingError(std::string(dir.strictError) + "（第 "
                                 + std::to_string(offset + 1) + " 字节）");
        }
        // EILSEQ (invalid or unmappable) or EINVAL (cut off at the end).
        if (replaced == 0)
            firstBad = offset;
        ++replaced;
        std::size_t skip = 1;
        if (dir.skipWholeUtf8Char) {
            skip = Utf8SequenceLength(static_cast<unsigned char>(*src));
            // Never skip past a byte that starts the next character.
            for (std::size_t i = 1; i < skip; ++i) {
                if (i >= srcLeft || (static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) {
                    skip = i;
                    break;
                }
            }
        }
        if (skip > srcLeft)
            skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        if (dstLeft < dir.substitute.size()) {
            const std::size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2 + dir.substitute.size());
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        for (char c : dir.substitute)
            *dst++ = c;
        dstLeft -= dir.substitute.size();
        ::iconv(dir.cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - dstLeft);
    if (replaced > 0) {
        // The text itself stays out of the log: it may be a card number or a password.
        LogWarn(std::string("字符集转换(") + dir.name + ")替换了 " + std::to_string(replaced)
                + " 处无法转换的字符，首处在第 " + std::to_string(firstBad + 1) + " 字节");
    }
    return out;
}

} // namespace

bool IsAscii(std::string_view text) noexcept
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::string GbkToUtf8(std::string_view gbk, GbkMode mode)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    return Convert(gbk, Direction{GbkToUtf8Handle(), "GBK->UTF-8", "文本不是有效的GBK编码", "\xEF\xBF\xBD", false}, mode);
}

std::string Utf8ToGbk(std::string_view utf8, GbkMode mode)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return Convert(utf8, Direction{Utf8ToGbkHandle(), "UTF-8->GBK", "文本含有GBK无法表示的字符或无效的UTF-8编码", "?", true}, mode);
}

std::size_t GbkWidth(std::string_view utf8)
{
    if (IsAscii(utf8))
        return utf8.size();
    return Utf8ToGbk(utf8, GbkMode::Lenient).size();
}

namespace {

//! The GBK width of one UTF-8 character: 1 for ASCII and for what GBK cannot hold (the
//! lenient "?"), else its GBK byte count. Never logs: a cut only measures.
std::size_t CharGbkWidth(std::string_view ch)
{
    if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80)
        return 1;
    char out[8];
    char *src = const_cast<char *>(ch.data());
    std::size_t srcLeft = ch.size();
    char *dst = out;
    std::size_t dstLeft = sizeof out;
    if (::iconv(Utf8ToGbkHandle(), &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return 1;
    return sizeof out - dstLeft;
}

struct TChar
{
    std::size_t At;
    std::size_t Length;
    std::size_t Width; //!< in GBK bytes
};

//! The text's characters with their GBK widths (a stray byte is a character of its own).
std::vector<TChar> Utf8Chars(std::string_view utf8)
{
    std::vector<TChar> chars;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t len = Utf8SequenceLength(static_cast<unsigned char>(utf8[at]));
        for (std::size_t i = 1; i < len; ++i) {
            if (at + i >= utf8.size() || (static_cast<unsigned char>(utf8[at + i]) & 0xC0) != 0x80) {
                len = i;
                break;
            }
        }
        chars.push_back(TChar{at, len, CharGbkWidth(utf8.substr(at, len))});
        at += len;
    }
    return chars;
}

std::size_t TotalWidth(const std::vector<TChar> &chars)
{
    std::size_t width = 0;
    for (const TChar &ch : chars)
        width += ch.Width;
    return width;
}

} // namespace

std::string GbkHead(std::string_view utf8, std::size_t limit, std::size_t keep)
{
    if (IsAscii(utf8))
        return std::string(utf8.size() > limit ? utf8.substr(0, keep) : utf8);
    const auto chars = Utf8Chars(utf8);
    if (TotalWidth(chars) <= limit)
        return std::string(utf8);
    std::size_t width = 0;
    std::size_t end = 0;
    for (const TChar &ch : chars) {
        width += ch.Width;
        if (width > keep)
            break;
        end = ch.At + ch.Length;
    }
    return std::string(utf8.substr(0, end));
}

std::string GbkTail(std::string_view utf8, std::size_t limit, std::size_t keep)
{
    if (IsAscii(utf8))
        return std::string(utf8.size() > limit ? utf8.substr(utf8.size() - keep) : utf8);
    const auto chars = Utf8Chars(utf8);
    if (TotalWidth(chars) <= limit)
        return std::string(utf8);
    std::size_t width = 0;
    std::size_t begin = utf8.size();
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        width += it->Width;
        if (width > keep)
            break;
        begin = it->At;
    }
    return std::string(utf8.substr(begin));
}

std::string TruncateToWidth(std::string_view utf8, int width)
{
    if (width <= 0)
        return {};
    const auto bytes = static_cast<std::size_t>(width);
    return GbkHead(utf8, bytes, bytes);
}

} // namespace core
