// Writing parameter documents: a document of XML version "1.0" declaring the encoding GBK
// (true on the wire, where the text travels as GBK), its fixed root, and the value forms
// every document shares: Booleans as "-1"/"0", numbers in decimal with ".", the 17-character
// date-time, Base64 unbroken or, for pictures, in lines of 76 characters with CR LF.
#pragma once

#include "core/TDateTime.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace paramdocs {

//! Puts the declaration and the root element into an empty document; returns the root.
pugi::xml_node StartDocument(pugi::xml_document &document, const char *rootName);

class TDocWriter
{
public:
    //! A new document with the declaration and the root element.
    explicit TDocWriter(const char *rootName);
    TDocWriter(const TDocWriter &) = delete;
    TDocWriter &operator=(const TDocWriter &) = delete;

    pugi::xml_node Root() const { return m_root; }
    //! The whole text, declaration first (UTF-8 inside the program).
    std::string Text() const;

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
};

//! Appends <name>text</name> to the parent and returns it.
pugi::xml_node AppendText(pugi::xml_node parent, const char *name, std::string_view text);

std::string BooleanText(bool value);
std::string IntegerText(std::int64_t value);
//! The shortest decimal that reads back to the same value.
std::string DoubleText(double value);
std::string DateTimeText(core::TDateTime value);
//! Base64 in lines of 76 characters, CR LF after each full line; empty for no bytes.
std::string PictureText(std::string_view bytes);

} // namespace paramdocs
