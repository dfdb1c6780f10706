// The field table of a document: which element (or attribute) fills which record field, of
// what kind, trimmed or not, and which marks reading it sets. The big records (the sale
// parameters with over a hundred elements, the card parameters, the touch layout) are data
// here rather than code; every map names its fields as the generated field tables do, which
// Check() verifies.
#pragma once

#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"

#include <pugixml.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace paramdocs {

using model::TFieldKind;

//! How a field's text is taken.
enum TFieldFlags : unsigned {
    kPlain = 0,
    //! A text field kept as it stands (text fields are trimmed otherwise).
    kRaw = 1u << 0,
    //! A number or Boolean converted from the trimmed text (otherwise from the text as it stands).
    kTrimValue = 1u << 1,
    //! A conversion error leaves the field at zero and the read goes on.
    kGuarded = 1u << 2,
    //! The element is known but its text is not read: the field is set to zero/false.
    kIgnored = 1u << 3,
    //! Read, never written.
    kReadOnly = 1u << 4,
    //! An attribute the element may lack (attributes are required otherwise).
    kOptional = 1u << 5,
    //! A text field carried as Base64 of its bytes: decoded from the text as it stands,
    //! written unbroken; the bytes are kept exactly, with no character-set conversion.
    kBase64 = 1u << 6,
    //! Written only when set: a text not empty, a Boolean true, a number not zero.
    kWhenSet = 1u << 7,
    //! A number or Boolean whose trimmed text is empty keeps the value it had.
    kEmptyKeeps = 1u << 8,
};

struct TFieldRule
{
    //! The element (or attribute) name, matched exactly.
    const char *Element;
    //! The record field, as the generated field table names it.
    const char *Field;
    TFieldKind Kind;
    unsigned Flags = kPlain;
    //! Marks the reader sets when this element is met (the document's own bits).
    unsigned Marks = 0;
};

class TFieldMap
{
public:
    TFieldMap(const char *document,
              const model::TROClassInfo &recordClass,
              std::initializer_list<TFieldRule> rules);

    const char *Document() const { return m_document; }
    const model::TROClassInfo &RecordClass() const { return m_class; }
    std::span<const TFieldRule> Rules() const { return m_rules; }

    //! The rule of that element name (exact), or null.
    const TFieldRule *Find(std::string_view element) const;

    //! What does not fit the record class: a field it does not have, or of another kind.
    std::vector<std::string> Check() const;

    //! Stores one value by its rule; the conversion error when it does not convert.
    void Store(const TFieldRule &rule, model::TROComplexType &record, std::string_view text) const;

    //! Walks the element's children in document order: known names are stored by their rule
    //! (their marks ORed into the result), every other element child goes to `other` when
    //! given. A field given twice keeps the later value.
    unsigned ReadChildren(pugi::xml_node element,
                          model::TROComplexType &record,
                          const std::function<void(pugi::xml_node)> &other = {}) const;

    //! Reads the element's attributes by the rules, the rules being attribute names. Every
    //! required attribute is taken as text first (the missing-value error of the first one
    //! absent), then each value is stored; a kOptional one that is absent is left alone.
    void ReadAttributes(pugi::xml_node element, model::TROComplexType &record) const;

    //! Appends one element per rule (kReadOnly ones left out, kWhenSet ones only when set),
    //! in the map's order.
    void WriteChildren(pugi::xml_node parent, const model::TROComplexType &record) const;
    //! The same as attributes of the element.
    void WriteAttributes(pugi::xml_node element, const model::TROComplexType &record) const;
    //! Whether the field holds something (see kWhenSet).
    bool IsSet(const TFieldRule &rule, const model::TROComplexType &record) const;
    //! The written text of one field.
    std::string ValueText(const TFieldRule &rule, const model::TROComplexType &record) const;

private:
    const model::TROFieldInfo *FieldOf(const TFieldRule &rule) const;

    const char *m_document;
    const model::TROClassInfo &m_class;
    std::vector<TFieldRule> m_rules;
    std::vector<const model::TROFieldInfo *> m_fields;
    std::unordered_map<std::string_view, std::size_t> m_byElement;
};

//! A new record whose fields are read from the element's children by the map.
template <class TRecord>
std::unique_ptr<TRecord> ReadRecord(const TFieldMap &map, pugi::xml_node element)
{
    auto record = std::make_unique<TRecord>();
    map.ReadChildren(element, *record);
    return record;
}

//! Every document's field maps, for the consistency check.
std::vector<const TFieldMap *> AllFieldMaps();

} // namespace paramdocs
