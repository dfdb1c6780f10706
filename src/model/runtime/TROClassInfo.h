// What the record runtime knows of a record or array class: its name, its base,
// how to create it, and its fields in declaration order and in wire order.
// Generated classes define one constant TROClassInfo each; everything that
// copies, reads, writes or dumps a record walks these tables, so no code is
// generated per field beyond the table row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace model {

class TROComplexType;

//! The kinds a record field can have.
enum class TFieldKind : std::uint8_t {
    String,   //!< std::string, UTF-8 inside (GBK on the binary wire)
    Integer,  //!< std::int32_t
    Int64,    //!< std::int64_t
    Double,   //!< double
    DateTime, //!< core::TDateTime
    Boolean,  //!< bool
    Record,   //!< std::unique_ptr<TROComplexType>, a record of the declared class
    Array,    //!< std::unique_ptr<TROComplexType>, an array of the declared class
    Binary,   //!< std::unique_ptr<TROBinaryMemoryStream>
    Text,     //!< model::TText: a String held by reference (the same on the wire)
};

//! "String", "Integer", "Int64", "Double", "TDateTime", "Boolean", "Record", "Array", "Binary", "Text".
const char *FieldKindName(TFieldKind kind);

struct TROClassInfo;

struct TROFieldInfo
{
    const char *Name;
    TFieldKind Kind;
    //! The declared class of a Record or Array field; null for the other kinds.
    const TROClassInfo *DeclaredClass;
    //! The member that holds the field's value, typed as the kind says.
    void *(*Access)(TROComplexType &object);
    //! A password, key or certificate: the text dump shows "***" in its place.
    bool Secret = false;

    bool IsObject() const
    {
        return Kind == TFieldKind::Record || Kind == TFieldKind::Array
               || Kind == TFieldKind::Binary;
    }
};

using TROFactory = std::unique_ptr<TROComplexType> (*)();

struct TROClassInfo
{
    const char *Name;
    //! The base class; null only for TROComplexType itself.
    const TROClassInfo *Parent;
    TROFactory Create;
    //! Fields in declaration order.
    std::span<const TROFieldInfo> Fields;
    //! The same fields sorted as the binary wire sends them (ASCII letters folded).
    std::span<const TROFieldInfo *const> WireOrder;
    //! For an array class: its element class; null for records.
    const TROClassInfo *ItemClass = nullptr;

    bool IsArray() const { return ItemClass != nullptr; }
    //! This class or one of its bases is `other`.
    bool InheritsFrom(const TROClassInfo &other) const;
    //! The field of that name, ASCII letters compared without case; null when none.
    const TROFieldInfo *FindField(std::string_view name) const;
};

//! Compares names as the runtime does: ASCII letters folded to upper case, every
//! other byte by its code. Negative, zero or positive like strcmp.
int CompareNames(std::string_view a, std::string_view b);
bool SameName(std::string_view a, std::string_view b);

} // namespace model
