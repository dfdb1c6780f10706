#include "paramdocs/doc/DocWriter.h"

#include "core/Codec.h"
#include "core/DateUtils.h"

#include <charconv>
#include <sstream>

namespace paramdocs {

pugi::xml_node StartDocument(pugi::xml_document &document, const char *rootName)
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "GBK";
    return document.append_child(rootName);
}

TDocWriter::TDocWriter(const char *rootName)
    : m_root(StartDocument(m_doc, rootName))
{}

std::string TDocWriter::Text() const
{
    std::ostringstream out;
    // The declaration is written as built (GBK); the text stays UTF-8 until it leaves the
    // process.
    m_doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

pugi::xml_node AppendText(pugi::xml_node parent, const char *name, std::string_view text)
{
    pugi::xml_node element = parent.append_child(name);
    if (!text.empty())
        element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return element;
}

std::string BooleanText(bool value)
{
    return value ? "-1" : "0";
}

std::string IntegerText(std::int64_t value)
{
    return std::to_string(value);
}

std::string DoubleText(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string DateTimeText(core::TDateTime value)
{
    return core::DateTimeToIsoStr(value);
}

std::string PictureText(std::string_view bytes)
{
    std::istringstream stream{std::string(bytes)};
    return core::StreamToBase64Text(&stream);
}

} // namespace paramdocs
