// The attribute tables behind the device settings sections: one row per attribute with its name,
// field, reading rule, written form and flags, walked by one reader and one writer, so that a
// section's rules stand in one place and every section reads and writes the same way.
// Only the settings files use it.
#pragma once

#include "config/GbkXml.h"
#include "config/LocalSecret.h"
#include "config/SettingValues.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Exception.h"

#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

namespace config::detail {

enum class Rule {
    Text,          //!< the attribute's text
    Integer,       //!< an integer; a refused text is an error unless the row has a fallback
    Strict,        //!< Boolean, strict rule
    Lenient,       //!< Boolean, lenient rule
    Fallback,      //!< Boolean, strict rule with the row's fallback
    LeadingDigits, //!< the value of the leading digits, 0 when none
};

enum class Written { Text, TextUntrimmed, Integer, Word, Digit, Sign, Protected };

inline constexpr unsigned kOnlyWhenPresent = 1; //!< a missing attribute keeps the default
inline constexpr unsigned kTrimmed = 2;         //!< blanks around the read text are dropped

template <class S>
struct TAttribute
{
    const char *name;
    std::variant<std::string S::*, int S::*, bool S::*> field;
    Rule rule;
    Written written;
    unsigned flags = 0;
    //! Integer: what a refused text gives; Fallback: "True"/"False"; Text: what a missing
    //! attribute gives.
    const char *fallback = nullptr;
    //! Called instead of reading when the attribute is missing.
    void (*onMissing)(S &) = nullptr;
};

//! Reads and parses a settings file; core::Exception with the cause when it cannot.
inline void ReadSettingsDocument(const std::filesystem::path &file, pugi::xml_document &doc)
{
    const auto bytes = core::ReadWholeFile(file);
    if (!bytes)
        throw core::EInOutError("无法打开文件 " + file.string());
    ParseGbkXml(*bytes, doc);
}

inline std::string TrimText(std::string_view text)
{
    return std::string(core::TrimControl(text));
}

//! Reads the rows in order. The first refused value throws (core::EConvertError); with
//! `guarded` it ends the reading instead, keeping what was read. Answers false when it ended
//! that way.
template <class S>
bool ReadAttributes(const pugi::xml_node &node,
                    S &section,
                    std::span<const TAttribute<S>> rows,
                    const LocalSecret *secret,
                    bool guarded)
{
    for (const TAttribute<S> &row : rows) {
        try {
            const pugi::xml_attribute attr = node.attribute(row.name);
            const bool present = static_cast<bool>(attr);
            if (!present && row.onMissing) {
                row.onMissing(section);
                continue;
            }
            if (!present && (row.flags & kOnlyWhenPresent))
                continue;
            std::string text = present ? attr.value() : "";
            if (row.flags & kTrimmed)
                text = TrimText(text);
            switch (row.rule) {
            case Rule::Text: {
                std::string value = (!present && row.fallback) ? row.fallback : text;
                if (row.written == Written::Protected && secret)
                    value = secret->Unprotect(value);
                section.*std::get<std::string S::*>(row.field) = std::move(value);
                break;
            }
            case Rule::Integer: {
                auto value = TryReadSettingInt(text);
                if (!value && row.fallback)
                    value = ReadSettingInt(row.fallback);
                section.*std::get<int S::*>(row.field) = value ? *value : ReadSettingInt(text);
                break;
            }
            case Rule::LeadingDigits:
                section.*std::get<int S::*>(row.field) = ReadLeadingDigits(text);
                break;
            case Rule::Strict:
                section.*std::get<bool S::*>(row.field) = ReadStrictBool(text);
                break;
            case Rule::Lenient:
                section.*std::get<bool S::*>(row.field) = ReadLenientBool(text);
                break;
            case Rule::Fallback:
                section.*std::get<bool S::*>(row.field) =
                    ReadFallbackBool(text, row.fallback && std::strcmp(row.fallback, "True") == 0);
                break;
            }
        } catch (const core::Exception &) {
            if (!guarded)
                throw;
            return false;
        }
    }
    return true;
}

template <class S>
void WriteAttribute(pugi::xml_node node,
                    const S &section,
                    const TAttribute<S> &row,
                    const LocalSecret *secret)
{
    std::string text;
    switch (row.written) {
    case Written::Text:
        text = TrimText(section.*std::get<std::string S::*>(row.field));
        break;
    case Written::TextUntrimmed:
        text = section.*std::get<std::string S::*>(row.field);
        break;
    case Written::Protected:
        text = TrimText(section.*std::get<std::string S::*>(row.field));
        if (secret)
            text = secret->Protect(text);
        break;
    case Written::Integer:
        text = std::to_string(section.*std::get<int S::*>(row.field));
        break;
    case Written::Word:
        text = WriteSettingBool(section.*std::get<bool S::*>(row.field), BoolForm::Word);
        break;
    case Written::Digit:
        text = WriteSettingBool(section.*std::get<bool S::*>(row.field), BoolForm::Digit);
        break;
    case Written::Sign:
        text = WriteSettingBool(section.*std::get<bool S::*>(row.field), BoolForm::Sign);
        break;
    }
    node.append_attribute(row.name) = text.c_str();
}

//! Writes the rows in table order, or in `order` (attribute names) when the written order
//! differs from the reading order.
template <class S>
void WriteAttributes(pugi::xml_node node,
                     const S &section,
                     std::span<const TAttribute<S>> rows,
                     const LocalSecret *secret,
                     std::span<const char *const> order = {})
{
    if (order.empty()) {
        for (const TAttribute<S> &row : rows)
            WriteAttribute(node, section, row, secret);
        return;
    }
    for (const char *name : order)
        for (const TAttribute<S> &row : rows)
            if (std::strcmp(row.name, name) == 0)
                WriteAttribute(node, section, row, secret);
}

} // namespace config::detail
