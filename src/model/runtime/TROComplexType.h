// The base of every service record (and, through TROArray, of every record
// array). A record holds only its fields; copying, reading, writing and the
// text dump are done here, generically, from the class's field table.
//
// Ownership: a record owns the objects in its object-valued fields. The
// generated setter of such a field takes a std::unique_ptr and hands back the
// object held before; the generated Get<Field> creates an empty object on first
// use, Peek<Field> returns what is held (possibly null) without creating.
#pragma once

#include "model/runtime/TROClassInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace model {

class TROSerializer;
class TROBinaryMemoryStream;

class TROComplexType
{
public:
    TROComplexType() = default;
    virtual ~TROComplexType();
    TROComplexType(const TROComplexType &) = delete;
    TROComplexType &operator=(const TROComplexType &) = delete;

    static const TROClassInfo kClassInfo;
    static std::unique_ptr<TROComplexType> CreateInstance();

    //! The class of this object (the generated class overrides it).
    virtual const TROClassInfo &ClassInfo() const { return kClassInfo; }
    const char *ClassName() const { return ClassInfo().Name; }
    bool InheritsFrom(const TROClassInfo &cls) const { return ClassInfo().InheritsFrom(cls); }

    //! Copies every field, deeply, from a record of the same class. A source of
    //! another record class copies nothing; no source raises EConvertError
    //! "Cannot assign a nil to a <class>".
    virtual void Assign(const TROComplexType *source);
    //! A new object of this class filled by Assign.
    std::unique_ptr<TROComplexType> Clone() const;

    //! Replaces the field values with those read through the serializer. A
    //! failed field read raises EROException naming the field; the fields read
    //! before keep their new values, the failing one and those after keep theirs.
    virtual void ReadComplex(TROSerializer &serializer);
    //! Writes the field values; absent objects are written as absent.
    virtual void WriteComplex(TROSerializer &serializer) const;
    void ReadFromSerializer(TROSerializer &serializer) { ReadComplex(serializer); }
    void WriteToSerializer(TROSerializer &serializer) const { WriteComplex(serializer); }

    //! The text dump, one line per element; absent objects are created (through
    //! their getter) and dumped empty.
    std::vector<std::string> DumpLines();
    std::string DumpText();
    virtual void DumpTo(std::vector<std::string> &lines, const std::string &indent);

    //! The field's value as text, as the dump and text search show it.
    std::string FieldText(const TROFieldInfo &field);

protected:
    //! Generic access to a field's object slot (Record and Array kinds).
    static std::unique_ptr<TROComplexType> &ObjectSlot(TROComplexType &owner,
                                                       const TROFieldInfo &field);
    static std::unique_ptr<TROBinaryMemoryStream> &BinarySlot(TROComplexType &owner,
                                                              const TROFieldInfo &field);
    //! The object in the slot, created from the declared class when absent.
    static TROComplexType &EnsureObject(TROComplexType &owner, const TROFieldInfo &field);
    static TROBinaryMemoryStream &EnsureBinary(TROComplexType &owner, const TROFieldInfo &field);

    //! The generated Get<Field>, Peek<Field> and Set<Field> go through these.
    //! (`field` is a row of this object's own field table.)
    template <typename T>
    T *GetObjectField(const TROFieldInfo &field)
    {
        return static_cast<T *>(&EnsureObject(*this, field));
    }
    template <typename T>
    T *PeekObjectField(const TROFieldInfo &field) const
    {
        auto &self = const_cast<TROComplexType &>(*this);
        return static_cast<T *>(ObjectSlot(self, field).get());
    }
    template <typename T>
    std::unique_ptr<T> SetObjectField(const TROFieldInfo &field, std::unique_ptr<T> value)
    {
        auto &slot = ObjectSlot(*this, field);
        std::unique_ptr<TROComplexType> old = std::move(slot);
        slot = std::move(value);
        return std::unique_ptr<T>(static_cast<T *>(old.release()));
    }
    TROBinaryMemoryStream *GetBinaryField(const TROFieldInfo &field);
    TROBinaryMemoryStream *PeekBinaryField(const TROFieldInfo &field) const;
    std::unique_ptr<TROBinaryMemoryStream> SetBinaryField(
        const TROFieldInfo &field, std::unique_ptr<TROBinaryMemoryStream> value);
};

//! Raises EConvertError "Cannot assign a <source or nil> to a <target>".
[[noreturn]] void RaiseCannotAssign(const TROComplexType *source, const TROComplexType &target);

} // namespace model
