// Small helpers the model tests share: field names in wire order, the text of
// an error, and writing or reading a record or an array as one value.
#pragma once

#include "core/Exception.h"
#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"
#include "model/runtime/TROSerializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> WireNames(const model::TROClassInfo &cls)
{
    std::vector<std::string> names;
    for (const model::TROFieldInfo *field : cls.WireOrder)
        names.push_back(field->Name);
    return names;
}

//! The field's place in the wire order, from 0; a failure when it is no field of cls.
inline std::size_t WirePosition(const model::TROClassInfo &cls, const std::string &name)
{
    const auto names = WireNames(cls);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    ADD_FAILURE() << name << " is not a field of " << cls.Name;
    return names.size();
}

//! The Text() of the core::Exception that f raises, or "no error".
template <typename F>
std::string ErrorText(F &&f)
{
    try {
        f();
    } catch (const core::Exception &e) {
        return e.Text();
    }
    return "no error";
}

//! A record or an array (as cls says) written as one value.
inline void WriteValue(model::TROSerializer &serializer,
                       const model::TROComplexType *value,
                       const model::TROClassInfo &cls)
{
    if (cls.IsArray())
        serializer.WriteArrayValue("value", value, cls, -1);
    else
        serializer.WriteRecordValue("value", value, cls, -1);
}

inline std::unique_ptr<model::TROComplexType> ReadValue(model::TROSerializer &serializer,
                                                        const model::TROClassInfo &cls)
{
    return cls.IsArray() ? serializer.ReadArrayValue("value", cls, nullptr, -1)
                         : serializer.ReadRecordValue("value", cls, nullptr, -1);
}

} // namespace testsupport
