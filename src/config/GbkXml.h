// The GBK XML files of the till (Config.xml, TundraConfig.xml): the bytes are turned into UTF-8
// for the parser and back after writing, and the declaration keeps saying GBK. Parser errors
// carry the texts the start-up looks for: "无效字符" for a character that does not belong and
// "文档必须有一个顶层元素" for a document without a root element.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace config {

//! Parses GBK bytes; core::Exception with the parser's text when they are no well-formed XML.
void ParseGbkXml(std::string_view gbkBytes, pugi::xml_document &doc);
//! A new document with the declaration version "1.0", encoding "GBK".
void StartGbkXml(pugi::xml_document &doc);
//! The document indented, as GBK bytes (a character GBK cannot hold becomes "?").
std::string GbkXmlBytes(const pugi::xml_document &doc);

} // namespace config
