#include "services/jsonrpc/JsonRpcClient.h"

#include <cstdint>

namespace services {

namespace {

void AppendUnit(std::string &out, std::uint32_t unit)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(unit >> shift) & 0x0F];
}

void AppendEscaped(std::string &out, std::string_view raw)
{
    const std::string text = IsValidUtf8(raw) ? std::string(raw) : Utf8ToWideText(raw);
    out += '"';
    for (std::size_t pos = 0; pos < text.size();) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            switch (lead) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (lead < 0x20)
                    AppendUnit(out, lead);
                else
                    out += static_cast<char>(lead);
            }
            continue;
        }
        // Valid UTF-8 here: decode one code point.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::uint32_t code = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        pos += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10));
            AppendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
    out += '"';
}

void Write(std::string &out, const TJsonValue &value)
{
    switch (value.type()) {
    case TJsonValue::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            AppendEscaped(out, key);
            out += ':';
            Write(out, member);
        }
        out += '}';
        break;
    }
    case TJsonValue::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += ',';
            first = false;
            Write(out, item);
        }
        out += ']';
        break;
    }
    case TJsonValue::value_t::string:
        AppendEscaped(out, value.get_ref<const std::string &>());
        break;
    default:
        // null, booleans and numbers are ASCII already.
        out += value.dump();
    }
}

} // namespace

std::string WriteAsciiJson(const TJsonValue &value)
{
    std::string out;
    Write(out, value);
    return out;
}

std::string TJsonRpcFunction::ToJsonText() const
{
    TJsonValue request = TJsonValue::object();
    request["method"] = m_method;
    request["params"] = m_params ? *m_params : TJsonValue(nullptr);
    request["id"] = 1;
    return WriteAsciiJson(request);
}

const TJsonValue *TJsonRpcResult::GetResult() const
{
    if (!m_reply || !m_reply->is_object())
        return nullptr;
    const auto it = m_reply->find("result");
    if (it == m_reply->end() || it->is_null())
        return nullptr;
    return &*it;
}

void TJsonRpcResult::SetError(int code, std::string message, std::string trace)
{
    m_code = code;
    m_message = std::move(message);
    m_trace = std::move(trace);
}

std::shared_ptr<IJsonRpcFunction> GetRpcFunction()
{
    return std::make_shared<TJsonRpcFunction>();
}

} // namespace services
