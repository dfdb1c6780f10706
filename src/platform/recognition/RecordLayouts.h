// The byte images of the SnackDetectSolution records, for a binding to the library itself: each
// field's offset and size in the record the library reads or writes (int32 and int64
// little-endian, texts NUL-terminated in fixed arrays, addresses 32-bit, unset bytes zero).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::recognition {

//! Padding: bytes no one reads, left zero.
enum class FieldKind { Text, Int32, Int64, Float32, Address, Padding };

struct TRecordField
{
    std::string_view Record;
    std::string_view Field;
    std::size_t Offset;
    std::size_t Size;
    FieldKind Kind;
};

struct TRecordLayout
{
    std::string_view Record;
    std::size_t Size;
};

//! Every field of every record, record by record in offset order.
const std::vector<TRecordField> &SnackRecordFields();
//! The whole size of each record.
const std::vector<TRecordLayout> &SnackRecordSizes();

} // namespace platform::recognition
