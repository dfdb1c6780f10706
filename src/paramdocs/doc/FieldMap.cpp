#include "paramdocs/doc/FieldMap.h"

#include "core/Base64.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TText.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/doc/DocWriter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace paramdocs {

namespace {

const model::TROFieldInfo *ExactField(const model::TROClassInfo &cls, const char *name)
{
    for (const model::TROClassInfo *c = &cls; c; c = c->Parent) {
        for (const model::TROFieldInfo &field : c->Fields) {
            if (std::strcmp(field.Name, name) == 0)
                return &field;
        }
    }
    return nullptr;
}

//! A rule of a String also serves a text the record holds by reference.
bool KindFits(model::TFieldKind rule, model::TFieldKind field)
{
    return rule == field || (rule == model::TFieldKind::String && field == model::TFieldKind::Text);
}

template <typename T>
T &Slot(const model::TROFieldInfo &field, model::TROComplexType &record)
{
    return *static_cast<T *>(field.Access(record));
}

} // namespace

TFieldMap::TFieldMap(const char *document,
                     const model::TROClassInfo &recordClass,
                     std::initializer_list<TFieldRule> rules)
    : m_document(document)
    , m_class(recordClass)
    , m_rules(rules)
{
    m_fields.reserve(m_rules.size());
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const model::TROFieldInfo *field = ExactField(m_class, m_rules[i].Field);
        // A rule that does not fit its record is never used (Check reports it).
        if (field && !KindFits(m_rules[i].Kind, field->Kind))
            field = nullptr;
        m_fields.push_back(field);
        m_byElement.emplace(m_rules[i].Element, i);
    }
}

const TFieldRule *TFieldMap::Find(std::string_view element) const
{
    auto it = m_byElement.find(element);
    return it == m_byElement.end() ? nullptr : &m_rules[it->second];
}

const model::TROFieldInfo *TFieldMap::FieldOf(const TFieldRule &rule) const
{
    const model::TROFieldInfo *field = m_fields[static_cast<std::size_t>(&rule - m_rules.data())];
    if (!field)
        throw core::Exception(std::string(m_document) + "：字段表与记录" + m_class.Name
                              + "不符（" + rule.Field + "）");
    return field;
}

std::vector<std::string> TFieldMap::Check() const
{
    std::vector<std::string> problems;
    for (const TFieldRule &rule : m_rules) {
        const model::TROFieldInfo *field = ExactField(m_class, rule.Field);
        if (!field)
            problems.push_back(std::string(m_document) + ": " + m_class.Name + " has no field "
                               + rule.Field);
        else if (!KindFits(rule.Kind, field->Kind))
            problems.push_back(std::string(m_document) + ": " + m_class.Name + "." + rule.Field
                               + " is " + model::FieldKindName(field->Kind) + ", not "
                               + model::FieldKindName(rule.Kind));
        else if (rule.Kind == TFieldKind::Record || rule.Kind == TFieldKind::Array)
            problems.push_back(std::string(m_document) + ": " + rule.Field
                               + " is an object field, which a map cannot store");
    }
    if (m_byElement.size() != m_rules.size())
        problems.push_back(std::string(m_document) + ": an element name is given twice");
    return problems;
}

void TFieldMap::Store(const TFieldRule &rule,
                      model::TROComplexType &record,
                      std::string_view text) const
{
    const model::TROFieldInfo &field = *FieldOf(rule);
    if (rule.Flags & kIgnored) {
        text = "0";
        if (model::IsTextField(field) || field.Kind == TFieldKind::Binary)
            text = "";
    }
    const std::string value = (rule.Flags & kTrimValue) ? Trimmed(text) : std::string(text);
    if ((rule.Flags & kEmptyKeeps) && Trimmed(text).empty())
        return;
    try {
        switch (field.Kind) {
        case TFieldKind::String:
        case TFieldKind::Text:
            if (rule.Flags & kBase64)
                model::SetFieldString(record, field, FromBase64(text));
            else
                model::SetFieldString(record, field, (rule.Flags & kRaw) ? std::string(text) : Trimmed(text));
            break;
        case TFieldKind::Integer:
            Slot<std::int32_t>(field, record) = ToInteger(value);
            break;
        case TFieldKind::Int64:
            Slot<std::int64_t>(field, record) = ToInt64(value);
            break;
        case TFieldKind::Double:
            Slot<double>(field, record) = ToDouble(value);
            break;
        case TFieldKind::Boolean:
            Slot<bool>(field, record) = ToBoolean(value);
            break;
        case TFieldKind::DateTime:
            Slot<core::TDateTime>(field, record) = ToDateTime(value);
            break;
        case TFieldKind::Binary: {
            auto &stream = Slot<std::unique_ptr<model::TROBinaryMemoryStream>>(field, record);
            if (Trimmed(text).empty())
                break;
            if (!stream)
                stream = std::make_unique<model::TROBinaryMemoryStream>();
            stream->SetBytes(FromBase64(text));
            break;
        }
        case TFieldKind::Record:
        case TFieldKind::Array:
            break;
        }
    } catch (const core::Exception &) {
        if (!(rule.Flags & kGuarded))
            throw;
        switch (field.Kind) {
        case TFieldKind::Integer: Slot<std::int32_t>(field, record) = 0; break;
        case TFieldKind::Int64: Slot<std::int64_t>(field, record) = 0; break;
        case TFieldKind::Double: Slot<double>(field, record) = 0; break;
        case TFieldKind::Boolean: Slot<bool>(field, record) = false; break;
        case TFieldKind::DateTime: Slot<core::TDateTime>(field, record) = core::TDateTime(); break;
        default: break;
        }
    }
}

unsigned TFieldMap::ReadChildren(pugi::xml_node element,
                                 model::TROComplexType &record,
                                 const std::function<void(pugi::xml_node)> &other) const
{
    unsigned marks = 0;
    for (pugi::xml_node child : ElementChildren(element)) {
        if (const TFieldRule *rule = Find(child.name())) {
            Store(*rule, record, ElementText(child));
            marks |= rule->Marks;
        } else if (other) {
            other(child);
        }
    }
    return marks;
}

std::string TFieldMap::ValueText(const TFieldRule &rule, const model::TROComplexType &record) const
{
    const model::TROFieldInfo &field = *FieldOf(rule);
    auto &self = const_cast<model::TROComplexType &>(record);
    switch (field.Kind) {
    case TFieldKind::String:
    case TFieldKind::Text: {
        const std::string &text = model::FieldString(self, field);
        if (rule.Flags & kBase64)
            return core::EncodeBase64Str(text);
        return (rule.Flags & kRaw) ? text : Trimmed(text);
    }
    case TFieldKind::Integer: return IntegerText(Slot<std::int32_t>(field, self));
    case TFieldKind::Int64: return IntegerText(Slot<std::int64_t>(field, self));
    case TFieldKind::Double: return DoubleText(Slot<double>(field, self));
    case TFieldKind::Boolean: return BooleanText(Slot<bool>(field, self));
    case TFieldKind::DateTime: return DateTimeText(Slot<core::TDateTime>(field, self));
    case TFieldKind::Binary: {
        const auto &stream = Slot<std::unique_ptr<model::TROBinaryMemoryStream>>(field, self);
        return stream ? PictureText(stream->Bytes()) : std::string();
    }
    case TFieldKind::Record:
    case TFieldKind::Array:
        break;
    }
    return {};
}

void TFieldMap::ReadAttributes(pugi::xml_node element, model::TROComplexType &record) const
{
    std::vector<std::pair<const TFieldRule *, std::string>> values;
    values.reserve(m_rules.size());
    for (const TFieldRule &rule : m_rules) {
        std::string text;
        if (rule.Flags & kOptional) {
            if (!OptionalAttribute(element, rule.Element, text))
                continue;
        } else {
            text = RequiredAttribute(element, rule.Element, kVariantText);
        }
        values.emplace_back(&rule, std::move(text));
    }
    for (const auto &[rule, text] : values)
        Store(*rule, record, text);
}

bool TFieldMap::IsSet(const TFieldRule &rule, const model::TROComplexType &record) const
{
    const model::TROFieldInfo &field = *FieldOf(rule);
    auto &self = const_cast<model::TROComplexType &>(record);
    switch (field.Kind) {
    case TFieldKind::String:
    case TFieldKind::Text: {
        const std::string &text = model::FieldString(self, field);
        return (rule.Flags & (kRaw | kBase64)) ? !text.empty() : !Trimmed(text).empty();
    }
    case TFieldKind::Integer: return Slot<std::int32_t>(field, self) != 0;
    case TFieldKind::Int64: return Slot<std::int64_t>(field, self) != 0;
    case TFieldKind::Double: return Slot<double>(field, self) != 0;
    case TFieldKind::Boolean: return Slot<bool>(field, self);
    case TFieldKind::DateTime: return Slot<core::TDateTime>(field, self).Value() != 0;
    case TFieldKind::Binary: {
        const auto &stream = Slot<std::unique_ptr<model::TROBinaryMemoryStream>>(field, self);
        return stream && !stream->Bytes().empty();
    }
    case TFieldKind::Record:
    case TFieldKind::Array:
        break;
    }
    return false;
}

void TFieldMap::WriteChildren(pugi::xml_node parent, const model::TROComplexType &record) const
{
    for (const TFieldRule &rule : m_rules) {
        if (rule.Flags & kReadOnly)
            continue;
        if ((rule.Flags & kWhenSet) && !IsSet(rule, record))
            continue;
        AppendText(parent, rule.Element, ValueText(rule, record));
    }
}

void TFieldMap::WriteAttributes(pugi::xml_node element, const model::TROComplexType &record) const
{
    for (const TFieldRule &rule : m_rules) {
        if (rule.Flags & kReadOnly)
            continue;
        if ((rule.Flags & kWhenSet) && !IsSet(rule, record))
            continue;
        element.append_attribute(rule.Element) = ValueText(rule, record).c_str();
    }
}

} // namespace paramdocs
