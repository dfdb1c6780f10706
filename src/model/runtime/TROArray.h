// The base of every record array class (TBranchArray holds TBranch ...). The
// array owns its elements; a null element is allowed, counted, copied and
// written as an absent value. Storage grows by 4 up to 8 elements, by 16 up to
// 64, then by a quarter; Resize, Delete and Clear set it to exactly the count.
#pragma once

#include "model/runtime/TROComplexType.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace core {
class TDateTime;
}

namespace model {

//! A value to search for with IndexOf.
using TROVariant = std::variant<std::string, std::int64_t, double, bool>;

enum class TROSearchOption { None = 0, MatchAsText = 1 };

class TROArray : public TROComplexType
{
public:
    TROArray() = default;
    ~TROArray() override;

    static const TROClassInfo kClassInfo;
    const TROClassInfo &ClassInfo() const override { return kClassInfo; }

    int GetCount() const { return m_count; }
    int Count() const { return m_count; }
    //! The length of the storage (for tests of the growth rule).
    int Capacity() const { return Borrowed() ? m_count : m_capacity; }

    //! The element class (the array's name without "Array").
    const TROClassInfo &GetItemClass() const;
    const TROClassInfo &GetItemType() const { return GetItemClass(); }
    static constexpr int GetItemSize() { return 4; }

    //! Lends the element at index (may be null); "Array index out of bounds (%d)." otherwise.
    TROComplexType *GetItemRef(int index) const;
    //! Stores value at index, freeing the element held there unless it is value itself.
    void SetItemRef(int index, std::unique_ptr<TROComplexType> value);
    //! Hands the element at index to the caller and leaves a null in its slot.
    std::unique_ptr<TROComplexType> ReleaseItemRef(int index);
    //! Appends (null allowed) and returns the new index.
    int Add(std::unique_ptr<TROComplexType> value);
    //! "Invalid index %d" outside 0..count-1.
    void Delete(int index);
    void Clear();
    //! Frees surplus elements from the highest index down, or creates default
    //! elements; a negative count raises "Range check error".
    void Resize(int newCount);
    //! Sets the storage to exactly the count (for a list kept long, whose growth room would
    //! only take memory).
    void ShrinkToFit()
    {
        if (!Borrowed())
            SetCapacity(m_count);
    }

    //! Makes the array hold `elements` (nulls allowed) without owning them: they stay their
    //! owner's, which `keep` keeps alive for as long as this array holds them (a second list
    //! of some records of a cached list, such as a filtered view, costs a pointer a record
    //! instead of a copy). The first change to the array gives it copies of its own, so the
    //! owner's records never change through it; a record changed through GetItems is the
    //! owner's, and the owner must not change them while this array holds them.
    void Borrow(const std::vector<TROComplexType *> &elements, std::shared_ptr<const void> keep);
    //! True while the array holds another's elements (see Borrow).
    bool Borrowed() const { return m_capacity == kBorrowed; }

    void Assign(const TROComplexType *source) override;
    void ReadComplex(TROSerializer &serializer) override;
    void WriteComplex(TROSerializer &serializer) const override;
    void DumpTo(std::vector<std::string> &lines, const std::string &indent) override;

    //! The first index from startIndex whose element's field `propertyName` equals
    //! value (as text with ASCII case folded under MatchAsText); -1 when none.
    int IndexOf(std::string_view propertyName,
                const TROVariant &value,
                int startIndex = 0,
                TROSearchOption options = TROSearchOption::MatchAsText) const;

protected:
    void Grow();

private:
    //! The capacity of a borrowing array: its storage holds the elements and, after them, the
    //! keeper of their owner.
    static constexpr int kBorrowed = -1;

    void CheckIndex(int index) const;
    void SetCapacity(int capacity);
    //! A borrowing array takes copies of its own before it changes.
    void Own();

    std::unique_ptr<std::unique_ptr<TROComplexType>[]> m_items;
    int m_count = 0;
    int m_capacity = 0;
};

//! The typed face of a generated array class: the element type in and out.
//! Generated code: class TBranchArray final : public TROArrayOf<TBranch> { ... }.
template <typename TElement>
class TROArrayOf : public TROArray
{
public:
    using ElementType = TElement;

    TElement *GetItems(int index) const { return static_cast<TElement *>(GetItemRef(index)); }
    TElement *operator[](int index) const { return GetItems(index); }
    void SetItems(int index, std::unique_ptr<TElement> value) { SetItemRef(index, std::move(value)); }
    std::unique_ptr<TElement> ReleaseItem(int index)
    {
        return std::unique_ptr<TElement>(static_cast<TElement *>(ReleaseItemRef(index).release()));
    }
    int Add(std::unique_ptr<TElement> value) { return TROArray::Add(std::move(value)); }
    //! Appends a new default element and lends it.
    TElement *Add()
    {
        return GetItems(TROArray::Add(std::unique_ptr<TROComplexType>(TElement::CreateInstance())));
    }
};

} // namespace model
