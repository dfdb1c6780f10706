// Reading parameter documents: the XML texts the head office keeps among a tenant's or a
// branch's resources. A document is parsed from its UTF-8 text whatever its declaration
// says; a reader walks the root's children in document order and matches names exactly
// (letter case included). The value conversions here are the ones every document shares:
// Booleans as any number or "True"/"False", numbers with "." whatever the locale, the
// 17-character date-time, Base64 with or without line breaks. A value that does not
// convert ends the whole read with its conversion error; nothing partly read is handed out.
#pragma once

#include "core/Exception.h"
#include "core/TDateTime.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace paramdocs {

//! A text that is not a well-formed XML document.
class EXmlParseError : public core::Exception
{
public:
    using Exception::Exception;
    const char *ClassName() const noexcept override { return "EXmlParseError"; }
};

//! A parsed document; the root is its first element.
class TDocument
{
public:
    //! Parses UTF-8 text; EXmlParseError when it is not well formed or has no root element.
    explicit TDocument(const std::string &text);
    TDocument(const TDocument &) = delete;
    TDocument &operator=(const TDocument &) = delete;

    pugi::xml_node Root() const { return m_root; }

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
};

//! The element children of a node, in document order (comments and text are skipped).
class ElementChildren
{
public:
    explicit ElementChildren(pugi::xml_node parent)
        : m_parent(parent)
    {}
    class iterator
    {
    public:
        explicit iterator(pugi::xml_node node)
            : m_node(Skip(node))
        {}
        pugi::xml_node operator*() const { return m_node; }
        iterator &operator++()
        {
            m_node = Skip(m_node.next_sibling());
            return *this;
        }
        bool operator!=(const iterator &other) const { return m_node != other.m_node; }

    private:
        static pugi::xml_node Skip(pugi::xml_node node)
        {
            while (node && node.type() != pugi::node_element)
                node = node.next_sibling();
            return node;
        }
        pugi::xml_node m_node;
    };
    iterator begin() const { return iterator(m_parent.first_child()); }
    iterator end() const { return iterator(pugi::xml_node()); }

private:
    pugi::xml_node m_parent;
};

//! The exact (case-sensitive) name test.
inline bool Named(pugi::xml_node node, std::string_view name)
{
    return name == node.name();
}

//! The element's text as it stands (empty for an element without text).
std::string ElementText(pugi::xml_node element);
//! Blanks and control characters removed at both ends.
std::string Trimmed(std::string_view text);

//! Any number (zero is false) or "True"/"False" in any letter case; otherwise EConvertError
//! "'%s' is not a valid boolean value".
bool ToBoolean(std::string_view text);
//! Decimal digits with an optional sign; EConvertError "'%s' is not a valid integer value".
std::int32_t ToInteger(std::string_view text);
std::int64_t ToInt64(std::string_view text);
//! A decimal with "." as the decimal point, whatever the locale; EConvertError
//! "'%s' is not a valid floating point value".
double ToDouble(std::string_view text);
//! The 17-character "yyyymmddThh:mm:ss"; 0 for any other length after trimming; the date
//! reader's error for 17 characters that are no date or time.
core::TDateTime ToDateTime(std::string_view text);
//! The bytes of a Base64 text; line breaks and other characters outside the alphabet are
//! skipped.
std::string FromBase64(std::string_view text);

//! The kind names of the missing-value error.
inline constexpr const char *kVariantText = "OleStr";
inline constexpr const char *kVariantInteger = "Integer";
inline constexpr const char *kVariantInt64 = "Int64";
inline constexpr const char *kVariantDouble = "Double";
inline constexpr const char *kVariantBoolean = "Boolean";
//! EConvertError "Could not convert variant of type (Null) into type (<target>)".
[[noreturn]] void RaiseNullVariant(const char *target);

//! The attribute's value; the missing-value error when the element does not carry it.
std::string RequiredAttribute(pugi::xml_node element, const char *name, const char *target);
//! The attribute's value, or nothing when absent.
bool OptionalAttribute(pugi::xml_node element, const char *name, std::string &value);

//! A comma text taken apart as lists of codes are: commas and blanks separate entries, a part
//! in double quotes keeps its blanks ("" inside it is one quote); an empty entry between two
//! commas, and one after a last comma, is kept as an empty text.
std::vector<std::string> SplitCommaText(std::string_view text);

} // namespace paramdocs
