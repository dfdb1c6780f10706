// Every field of a record, walked through its class's field table: filled with values of its
// own, changed, and compared with another record's, nested records and arrays included. The
// tests of record copies use it so that no field is left out by hand, and so that the check
// does not go through the copy it checks.
#pragma once

#include "core/TDateTime.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"
#include "model/runtime/TText.h"

#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

namespace recordfields_detail {

template <typename T>
T &Member(model::TROComplexType &record, const model::TROFieldInfo &field)
{
    return *static_cast<T *>(field.Access(record));
}

template <typename T>
const T &Member(const model::TROComplexType &record, const model::TROFieldInfo &field)
{
    return *static_cast<const T *>(field.Access(const_cast<model::TROComplexType &>(record)));
}

using Slot = std::unique_ptr<model::TROComplexType>;
using BinarySlot = std::unique_ptr<model::TROBinaryMemoryStream>;

} // namespace recordfields_detail

//! Gives every field a value of its own (seed and place mixed in); nested records and arrays
//! (two elements) are made and filled down to the depth, below which they stay absent.
inline void FillEveryField(model::TROComplexType &record, int seed, int depth = 4)
{
    using namespace recordfields_detail;
    if (auto *array = dynamic_cast<model::TROArray *>(&record)) {
        array->Clear();
        for (int i = 0; i < 2 && depth > 0; ++i) {
            std::unique_ptr<model::TROComplexType> element = array->GetItemClass().Create();
            FillEveryField(*element, seed * 10 + i, depth - 1);
            array->Add(std::move(element));
        }
        return;
    }
    int place = 0;
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
        const int value = seed * 1000 + ++place;
        switch (field.Kind) {
        case model::TFieldKind::String: Member<std::string>(record, field) = field.Name + std::to_string(value); break;
        case model::TFieldKind::Text: Member<model::TText>(record, field) = field.Name + std::to_string(value); break;
        case model::TFieldKind::Integer: Member<std::int32_t>(record, field) = value; break;
        case model::TFieldKind::Int64: Member<std::int64_t>(record, field) = 10000000000LL + value; break;
        case model::TFieldKind::Double: Member<double>(record, field) = value + 0.25; break;
        case model::TFieldKind::DateTime: Member<core::TDateTime>(record, field) = core::TDateTime(45000.5 + value); break;
        case model::TFieldKind::Boolean: Member<bool>(record, field) = value % 2 == 1; break;
        case model::TFieldKind::Record:
        case model::TFieldKind::Array: {
            Slot &slot = Member<Slot>(record, field);
            slot.reset();
            if (depth > 0) {
                slot = field.DeclaredClass->Create();
                FillEveryField(*slot, value, depth - 1);
            }
            break;
        }
        case model::TFieldKind::Binary:
            Member<BinarySlot>(record, field) = std::make_unique<model::TROBinaryMemoryStream>();
            Member<BinarySlot>(record, field)->SetBytes("bytes" + std::to_string(value));
            break;
        }
    }
}

//! Changes every field that holds something (nested ones too) and adds an element to every
//! array, so that a copy sharing anything with the record shows it.
inline void ChangeEveryField(model::TROComplexType &record)
{
    using namespace recordfields_detail;
    if (auto *array = dynamic_cast<model::TROArray *>(&record)) {
        for (int i = 0; i < array->Count(); ++i)
            if (model::TROComplexType *element = array->GetItemRef(i))
                ChangeEveryField(*element);
        array->Add(array->GetItemClass().Create());
        return;
    }
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
        switch (field.Kind) {
        case model::TFieldKind::String: Member<std::string>(record, field) += "~"; break;
        case model::TFieldKind::Text: Member<model::TText>(record, field) += "~"; break;
        case model::TFieldKind::Integer: Member<std::int32_t>(record, field) += 7; break;
        case model::TFieldKind::Int64: Member<std::int64_t>(record, field) += 7; break;
        case model::TFieldKind::Double: Member<double>(record, field) += 7.5; break;
        case model::TFieldKind::DateTime: Member<core::TDateTime>(record, field) += 7; break;
        case model::TFieldKind::Boolean: Member<bool>(record, field) = !Member<bool>(record, field); break;
        case model::TFieldKind::Record:
        case model::TFieldKind::Array:
            if (Slot &slot = Member<Slot>(record, field))
                ChangeEveryField(*slot);
            break;
        case model::TFieldKind::Binary:
            if (BinarySlot &slot = Member<BinarySlot>(record, field))
                slot->SetBytes(slot->Bytes() + "~");
            break;
        }
    }
}

//! The path of the first field where the two differ (absent and empty objects differ too);
//! empty when they are equal field for field. `skip` names a top-level field left out.
inline std::string FirstDifference(const model::TROComplexType &a, const model::TROComplexType &b,
                                   const std::string &path = "", const std::string &skip = "")
{
    using namespace recordfields_detail;
    if (&a.ClassInfo() != &b.ClassInfo())
        return path + " (class " + a.ClassName() + " / " + b.ClassName() + ")";
    if (const auto *left = dynamic_cast<const model::TROArray *>(&a)) {
        const auto &right = static_cast<const model::TROArray &>(b);
        if (left->Count() != right.Count())
            return path + " (count " + std::to_string(left->Count()) + " / " + std::to_string(right.Count()) + ")";
        for (int i = 0; i < left->Count(); ++i) {
            const model::TROComplexType *x = left->GetItemRef(i);
            const model::TROComplexType *y = right.GetItemRef(i);
            const std::string at = path + "[" + std::to_string(i) + "]";
            if (!x || !y) {
                if (x != y)
                    return at + " (absent on one side)";
                continue;
            }
            if (std::string d = FirstDifference(*x, *y, at); !d.empty())
                return d;
        }
        return {};
    }
    for (const model::TROFieldInfo &field : a.ClassInfo().Fields) {
        if (field.Name == skip)
            continue;
        const std::string at = path + "." + field.Name;
        bool same = true;
        switch (field.Kind) {
        case model::TFieldKind::String: same = Member<std::string>(a, field) == Member<std::string>(b, field); break;
        case model::TFieldKind::Text: same = Member<model::TText>(a, field) == Member<model::TText>(b, field); break;
        case model::TFieldKind::Integer: same = Member<std::int32_t>(a, field) == Member<std::int32_t>(b, field); break;
        case model::TFieldKind::Int64: same = Member<std::int64_t>(a, field) == Member<std::int64_t>(b, field); break;
        case model::TFieldKind::Double: same = Member<double>(a, field) == Member<double>(b, field); break;
        case model::TFieldKind::DateTime:
            same = Member<core::TDateTime>(a, field) == Member<core::TDateTime>(b, field);
            break;
        case model::TFieldKind::Boolean: same = Member<bool>(a, field) == Member<bool>(b, field); break;
        case model::TFieldKind::Record:
        case model::TFieldKind::Array: {
            const Slot &x = Member<Slot>(a, field);
            const Slot &y = Member<Slot>(b, field);
            if (!x || !y) {
                same = !x && !y;
                break;
            }
            if (x.get() == y.get())
                return at + " (the same object on both sides)";
            if (std::string d = FirstDifference(*x, *y, at); !d.empty())
                return d;
            break;
        }
        case model::TFieldKind::Binary: {
            const BinarySlot &x = Member<BinarySlot>(a, field);
            const BinarySlot &y = Member<BinarySlot>(b, field);
            same = (!x && !y) || (x && y && x.get() != y.get() && x->Bytes() == y->Bytes());
            break;
        }
        }
        if (!same)
            return at;
    }
    return {};
}

} // namespace testsupport
