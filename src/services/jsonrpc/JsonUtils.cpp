#include "services/jsonrpc/JsonUtils.h"

#include "core/Digest.h"
#include "core/Exception.h"
#include "core/TDateTime.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <openssl/rand.h>

namespace services {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at text[pos], 0 when invalid.
std::size_t ValidSequenceLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = ValidSequenceLength(bytes, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string Utf8ToWideText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = ValidSequenceLength(bytes, pos);
        if (length == 0) {
            out += kReplacement;
            ++pos;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

namespace {

//! Builds the value as the library's own reader does and refuses a value nested deeper than
//! kMaxJsonDepth, before the level is built.
class TDepthLimitedJsonSax : public nlohmann::detail::json_sax_dom_parser<TJsonValue>
{
public:
    explicit TDepthLimitedJsonSax(TJsonValue &value)
        : json_sax_dom_parser(value, false)
    {}

    bool start_object(std::size_t elements)
    {
        return Deeper() && json_sax_dom_parser::start_object(elements);
    }
    bool start_array(std::size_t elements)
    {
        return Deeper() && json_sax_dom_parser::start_array(elements);
    }
    bool end_object()
    {
        --m_depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return json_sax_dom_parser::end_array();
    }

private:
    bool Deeper() { return ++m_depth <= kMaxJsonDepth; }

    std::size_t m_depth = 0;
};

template <class TJson>
std::optional<int> CheckedIntMember(const TJson &object, const char *key, bool otherTextIsZero)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    constexpr auto kLow = std::numeric_limits<int>::min();
    constexpr auto kHigh = std::numeric_limits<int>::max();
    if (it->is_number_unsigned()) {
        const auto value = it->template get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(kHigh) ? std::optional<int>(static_cast<int>(value))
                                                           : std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto value = it->template get<std::int64_t>();
        return value >= kLow && value <= kHigh ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
    }
    if (it->is_number_float()) {
        const double value = it->template get<double>();
        // a comparison that is false for NaN as well
        if (!(value >= kLow && value <= kHigh) || std::trunc(value) != value)
            return std::nullopt;
        return static_cast<int>(value);
    }
    if (it->is_string()) {
        const std::string &text = it->template get_ref<const std::string &>();
        if (text.empty())
            return 0;
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            return value;
        return otherTextIsZero && error == std::errc::invalid_argument ? std::optional<int>(0)
                                                                       : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> ReadIntMember(const TJsonValue &object, const char *key, bool otherTextIsZero)
{
    return CheckedIntMember(object, key, otherTextIsZero);
}

std::optional<int> ReadIntMember(const nlohmann::json &object, const char *key, bool otherTextIsZero)
{
    return CheckedIntMember(object, key, otherTextIsZero);
}

std::shared_ptr<TJsonValue> ParseJsonLenient(std::string_view text)
{
    // Only a reply with invalid UTF-8 is copied (decoded); a valid one is read where it lies.
    std::string mended;
    if (!IsValidUtf8(text)) {
        mended = Utf8ToWideText(text);
        text = mended;
    }
    try {
        auto value = std::make_shared<TJsonValue>();
        TDepthLimitedJsonSax sax(*value);
        // Not strict: what follows the first complete value is ignored.
        if (!TJsonValue::sax_parse(text.begin(), text.end(), &sax, TJsonValue::input_format_t::json, false)
            || sax.is_errored())
            return nullptr;
        return value;
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::string Md5Hex(std::string_view bytes)
{
    std::string hex = core::Md5Hex(bytes);
    for (char &c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string TimestampMillis(const core::IClock &clock)
{
    return std::to_string(core::DateTimeToUnixMillis(clock.Now(), true));
}

std::string TimestampMillis()
{
    return TimestampMillis(core::SystemClock());
}

std::string NewNonce()
{
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw core::Exception("Random source unavailable");
    // The version and variant bits of a random GUID, as the servers have always seen.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string PosSignature(std::string_view token,
                         std::string_view timestamp,
                         std::string_view nonce,
                         std::string_view key,
                         std::string_view path,
                         std::string_view body)
{
    std::string text;
    text.reserve(token.size() + timestamp.size() + nonce.size() + 2 * key.size() + path.size()
                 + body.size());
    text.append(token).append(timestamp).append(nonce).append(key).append(path).append(body).append(
        key);
    return core::Md5Hex(text);
}

} // namespace services
