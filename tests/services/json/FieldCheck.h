// One comparison for the reader tables: a record read from a fixture against
// the fields it must carry, by name through its field table. Every field not
// named must still hold what a new record holds, so a key read into the wrong
// field or a member that should be ignored shows up as well.
#pragma once

#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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

} // namespace services::json::testing
