// One comparison for the reader tables: a record read from a fixture against
// the fields it must carry, by name through its field table. Every field not
// named must still hold what a new record holds, so a key read into the wrong
// field or a member that should be ignored shows up as well.
#pragma once

#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"
#include "services/json/JsonValueForms.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace services::json::testing {

using TFieldValues = std::map<std::string, std::string>;

//! Field name -> value as the record dump shows it ("True", "12", "3.5", text). A record or
//! array field shows its class name, or "" when absent.
inline void ExpectFields(model::TROComplexType &record, const TFieldValues &expected)
{
    const model::TROClassInfo &cls = record.ClassInfo();
    std::unique_ptr<model::TROComplexType> fresh = cls.Create();
    TFieldValues unseen = expected;
    for (const model::TROClassInfo *c = &cls; c != nullptr; c = c->Parent) {
        for (const model::TROFieldInfo &field : c->Fields) {
            const std::string actual = record.FieldText(field);
            if (auto it = unseen.find(field.Name); it != unseen.end()) {
                EXPECT_EQ(actual, it->second) << cls.Name << "." << field.Name;
                unseen.erase(it);
            } else {
                EXPECT_EQ(actual, fresh->FieldText(field))
                    << cls.Name << "." << field.Name << " should keep its default";
            }
        }
    }
    for (const auto &[name, value] : unseen)
        ADD_FAILURE() << cls.Name << " has no field " << name;
}

//! A fixture text parsed; a fixture that is no JSON fails the test.
inline std::shared_ptr<TJsonValue> Parse(std::string_view text)
{
    auto value = ParseJsonLenient(text);
    EXPECT_NE(value, nullptr) << text;
    return value;
}

//! The date object the fixtures use (2026-12-15 in Shanghai).
inline constexpr const char *kFixtureDate = R"({"javaClass":"java.util.Date","time":1797300000000})";

//! The fixture text with every "@DATE@" replaced by the fixture date.
inline std::string WithDate(std::string text)
{
    for (std::size_t pos; (pos = text.find("@DATE@")) != std::string::npos;)
        text.replace(pos, 6, kFixtureDate);
    return text;
}

//! The fixture date as the record dump shows it.
inline std::string DateText()
{
    return core::DateTimeToStr(ReadDate(ParseJsonLenient(kFixtureDate).get()));
}

} // namespace services::json::testing
