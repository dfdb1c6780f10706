#include "config/GbkXml.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"

#include <sstream>

namespace config {

namespace {

std::string ParserText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_no_document_element:
        return "文档必须有一个顶层元素。";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
    case pugi::status_bad_attribute:
    case pugi::status_bad_end_element:
        return "名称以无效字符开头。";
    case pugi::status_bad_pi:
    case pugi::status_bad_comment:
    case pugi::status_bad_cdata:
    case pugi::status_bad_doctype:
    case pugi::status_bad_pcdata:
        return "在文本内容中发现无效字符。";
    case pugi::status_end_element_mismatch:
        return "结束标记与开始标记不匹配。";
    case pugi::status_out_of_memory:
        return "内存不足。";
    default:
        return "无法读取文档。";
    }
}

} // namespace

void ParseGbkXml(std::string_view gbkBytes, pugi::xml_document &doc)
{
    std::string utf8;
    try {
        utf8 = core::GbkToUtf8(gbkBytes, core::GbkMode::Strict);
    } catch (const core::EEncodingError &) {
        throw core::Exception("在文本内容中发现无效字符。");
    }
    const pugi::xml_parse_result result =
        doc.load_buffer(utf8.data(),
                        utf8.size(),
                        pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
    if (!result)
        throw core::Exception(core::Format(
            "%s(位置 %d)", ParserText(result.status), static_cast<int>(result.offset)));
    if (!doc.document_element())
        throw core::Exception(ParserText(pugi::status_no_document_element));
}

void StartGbkXml(pugi::xml_document &doc)
{
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "GBK";
}

std::string GbkXmlBytes(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return core::Utf8ToGbk(out.str(), core::GbkMode::Lenient);
}

} // namespace config
