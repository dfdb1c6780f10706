#include "paramdocs/doc/DocReader.h"

#include "core/AsciiText.h"
#include "core/Base64.h"
#include "core/Codec.h"
#include "core/DateUtils.h"
#include "core/Format.h"

#include <charconv>
#include <limits>

namespace paramdocs {

namespace {

// Whitespace-only text is kept where it is an element's only content, so that an untrimmed
// text field of blanks reads as its blanks; whitespace between elements is still dropped.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

[[noreturn]] void RaiseConvert(const char *pattern, std::string_view text)
{
    throw core::EConvertError(core::Format(pattern, text));
}

template <typename T>
bool ParseInteger(std::string_view text, T &value)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '-' && text.front() == '+'))
        return false;
    const char *end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
    return ec == std::errc() && ptr == end;
}

bool ParseDouble(std::string_view text, double &value)
{
    // Only the characters of a plain decimal: from_chars alone would also take "inf" and "nan".
    if (text.empty())
        return false;
    for (char c : text) {
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    }
    std::string_view body = text;
    if (body.front() == '+')
        body.remove_prefix(1);
    if (body.empty() || body.front() == '+' || (body.front() == '-' && text.front() == '+'))
        return false;
    const char *end = body.data() + body.size();
    auto [ptr, ec] = std::from_chars(body.data(), end, value, std::chars_format::general);
    return ec == std::errc() && ptr == end;
}

} // namespace

TDocument::TDocument(const std::string &text)
{
    const pugi::xml_parse_result result =
        m_doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result)
        throw EXmlParseError(core::Format("XML文档格式错误：%s（位置%d）",
                                          result.description(),
                                          static_cast<long long>(result.offset)));
    m_root = m_doc.document_element();
    if (!m_root)
        throw EXmlParseError("XML文档格式错误：没有根元素");
}

std::string ElementText(pugi::xml_node element)
{
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

std::string Trimmed(std::string_view text)
{
    return std::string(core::TrimControl(text));
}

bool ToBoolean(std::string_view text)
{
    double number = 0;
    if (ParseDouble(text, number))
        return number != 0;
    if (core::EqualsNoCase(text, "true"))
        return true;
    if (core::EqualsNoCase(text, "false"))
        return false;
    RaiseConvert("'%s' is not a valid boolean value", text);
}

std::int32_t ToInteger(std::string_view text)
{
    std::int32_t value = 0;
    if (!ParseInteger(text, value))
        RaiseConvert("'%s' is not a valid integer value", text);
    return value;
}

std::int64_t ToInt64(std::string_view text)
{
    std::int64_t value = 0;
    if (!ParseInteger(text, value))
        RaiseConvert("'%s' is not a valid integer value", text);
    return value;
}

double ToDouble(std::string_view text)
{
    double value = 0;
    if (!ParseDouble(text, value))
        RaiseConvert("'%s' is not a valid floating point value", text);
    return value;
}

core::TDateTime ToDateTime(std::string_view text)
{
    return core::IsoStrToDateTime(text);
}

std::string FromBase64(std::string_view text)
{
    return core::Base64DecodeStr(text);
}

void RaiseNullVariant(const char *target)
{
    throw core::EConvertError(
        core::Format("Could not convert variant of type (%s) into type (%s)", "Null", target));
}

std::string RequiredAttribute(pugi::xml_node element, const char *name, const char *target)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        RaiseNullVariant(target);
    return attribute.value();
}

bool OptionalAttribute(pugi::xml_node element, const char *name, std::string &value)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return false;
    value = attribute.value();
    return true;
}

std::vector<std::string> SplitCommaText(std::string_view text)
{
    auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    std::vector<std::string> parts;
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && blank(text[p]))
        ++p;
    while (p < n) {
        std::string part;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        part += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                part += text[p++];
            }
        } else {
            const std::size_t start = p;
            while (p < n && !blank(text[p]) && text[p] != ',')
                ++p;
            part.assign(text.substr(start, p - start));
        }
        parts.push_back(std::move(part));
        while (p < n && blank(text[p]))
            ++p;
        if (p < n && text[p] == ',') {
            if (p + 1 == n)
                parts.emplace_back();
            do
                ++p;
            while (p < n && blank(text[p]));
        }
    }
    return parts;
}

} // namespace paramdocs
