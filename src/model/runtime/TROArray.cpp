/*
 * Keeps a counted list of records, null slots included, in one block of owning pointers, and
 * copies, reads, writes, dumps and searches it. The block is in one of two states: owned, where
 * m_capacity is the number of slots, or borrowed, where m_capacity is kBorrowed and the slots
 * point at records that belong to someone else. Own turns the second state into the first by
 * copying, so methods that change single slots call it first, while Clear ends the borrowing and
 * leaves the records alone. Elements are created and copied through their class tables, and read
 * and written one by one through the serializer.
 */
#include "model/runtime/TROArray.h"

#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "model/runtime/TROSerializer.h"
#include "model/runtime/TText.h"


namespace model {

namespace {

std::unique_ptr<TROComplexType> CreateBareArray()
{
    return std::make_unique<TROArray>();
}

// Works on its own copy and changes only the bytes a to z, so multi-byte UTF-8 characters pass
// through intact.
std::string FoldAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Has to spell values the way TROComplexType::FieldText does, True and False included, because
// IndexOf compares the two results as text.
std::string VariantText(const TROVariant &value)
{
    if (const auto *s = std::get_if<std::string>(&value))
        return *s;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&value))
        return core::FloatToStr(*d);
    // Only bool is left of the four alternatives; a fifth one added to TROVariant would make
    // std::get throw here.
    return std::get<bool>(value) ? "True" : "False";
}

// Compares a field with a value without text conversion: numbers by value,
// texts exactly, a text against a number by the number it reads as.
bool SameValue(TROComplexType &element, const TROFieldInfo &field, const TROVariant &value)
{
    void *member = field.Access(element);
    double number = 0;
    bool numeric = true;
    switch (field.Kind) {
    case TFieldKind::Integer: number = *static_cast<std::int32_t *>(member); break;
    case TFieldKind::Int64: number = static_cast<double>(*static_cast<std::int64_t *>(member)); break;
    case TFieldKind::Double: number = *static_cast<double *>(member); break;
    case TFieldKind::DateTime: number = static_cast<core::TDateTime *>(member)->Value(); break;
    case TFieldKind::Boolean:
        if (const auto *b = std::get_if<bool>(&value))
            return *b == *static_cast<bool *>(member);
        // A flag matches only a flag, so neither the number 1 nor the text "True" finds a true
        // field.
        return false;
    case TFieldKind::String:
    case TFieldKind::Text: {
        const std::string &text = field.Kind == TFieldKind::Text ? static_cast<TText *>(member)->str()
                                                                 : *static_cast<std::string *>(member);
        if (const auto *s = std::get_if<std::string>(&value))
            return *s == text;
        double parsed = 0;
        // A text that does not read as a number cannot equal one; a text that reads as 1.5 goes on
        // and matches the double 1.5.
        if (!core::TryStrToFloat(text, parsed))
            return false;
        number = parsed;
        break;
    }
    // Records, arrays and binary fields have no single value to compare and never match.
    default: numeric = false; break;
    }
    if (!numeric)
        return false;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return number == static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&value))
        return number == *d;
    if (const auto *s = std::get_if<std::string>(&value)) {
        double parsed = 0;
        return core::TryStrToFloat(*s, parsed) && parsed == number;
    }
    // Reached when a bool is sought in a field that is not Boolean.
    return false;
}

//! The slot after a borrowing array's elements: what keeps their owner alive.
class TLenderKeep final : public TROComplexType
{
public:
    // Deriving from TROComplexType lets the keeper sit in an ordinary slot, so freeing the storage
    // also drops the reference to the owner.
    explicit TLenderKeep(std::shared_ptr<const void> keep)
        : m_keep(std::move(keep))
    {}

private:
    std::shared_ptr<const void> m_keep;
};

} // namespace

constinit const TROClassInfo TROArray::kClassInfo{
    "TROArray", &TROComplexType::kClassInfo, &CreateBareArray, {}, {}, &TROComplexType::kClassInfo};

TROArray::~TROArray()
{
    // Has to run before m_items is destroyed: the slots are owning pointers, and in a borrowing
    // array they would delete the owner's records.
    Clear();
}

const TROClassInfo &TROArray::GetItemClass() const
{
    // ClassInfo is virtual, so this gives the derived array's element class; the table of every
    // array class must therefore fill ItemClass.
    return *ClassInfo().ItemClass;
}

void TROArray::CheckIndex(int index) const
{
    if (index < 0 || index >= m_count)
        throw core::EROException("Array index out of bounds (" + std::to_string(index) + ").");
}

void TROArray::Borrow(const std::vector<TROComplexType *> &elements, std::shared_ptr<const void> keep)
{
    // The parameter `keep` already holds the owner, so it survives this call even if the array was
    // borrowing from it before.
    Clear();
    const auto count = static_cast<int>(elements.size());
    // Three elements take four slots: 0 to 2 for the records and 3 for the keeper, which loops up
    // to m_count never reach.
    auto items = std::make_unique<std::unique_ptr<TROComplexType>[]>(elements.size() + 1);
    for (int i = 0; i < count; ++i)
        items[i].reset(elements[static_cast<std::size_t>(i)]);
    items[count] = std::make_unique<TLenderKeep>(std::move(keep));
    m_items = std::move(items);
    m_count = count;
    m_capacity = kBorrowed;
}

void TROArray::Own()
{
    if (!Borrowed())
        return;
    auto items = std::make_unique<std::unique_ptr<TROComplexType>[]>(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        if (const TROComplexType *element = m_items[i].release()) {
            items[i] = element->ClassInfo().Create();
            items[i]->Assign(element);
        }
    // The keeper goes with the old storage, after the copies are made.
    m_items = std::move(items);
    m_capacity = m_count;
}

void TROArray::SetCapacity(int capacity)
{
    // Must not be called while borrowing: only m_count slots are moved, which would lose the
    // keeper. Callers go through Own or Clear first, or test Borrowed.
    if (capacity == m_capacity)
        return;
    std::unique_ptr<std::unique_ptr<TROComplexType>[]> items;
    if (capacity > 0) {
        items = std::make_unique<std::unique_ptr<TROComplexType>[]>(static_cast<std::size_t>(capacity));
        // When the storage shrinks below the count, the elements past the new end are freed with
        // the old block; m_count is left for the caller to adjust.
        const int keep = m_count < capacity ? m_count : capacity;
        for (int i = 0; i < keep; ++i)
            items[i] = std::move(m_items[i]);
    }
    m_items = std::move(items);
    m_capacity = capacity;
}

TROComplexType *TROArray::GetItemRef(int index) const
{
    CheckIndex(index);
    return m_items[index].get();
}

void TROArray::SetItemRef(int index, std::unique_ptr<TROComplexType> value)
{
    CheckIndex(index);
    // Compared before Own, which would put copies in the slots and make the held pointer
    // unrecognisable.
    if (value.get() == m_items[index].get()) {
        // Storing the element already held: it stays, and the second owner the
        // caller made must not free it.
        (void)value.release();
        return;
    }
    Own();
    m_items[index] = std::move(value);
}

std::unique_ptr<TROComplexType> TROArray::ReleaseItemRef(int index)
{
    CheckIndex(index);
    // The caller becomes the owner of what it gets, so a borrowed record has to be replaced by a
    // copy first.
    Own();
    return std::move(m_items[index]);
}

void TROArray::Grow()
{
    // Starting from nothing, the capacities run 4, 8, 12, 28, 44, 60, 76, 95: the step is picked
    // from the capacity before growth.
    int delta = 4;
    if (m_capacity > 64)
        delta = m_capacity / 4;
    else if (m_capacity > 8)
        delta = 16;
    SetCapacity(m_capacity + delta);
}

int TROArray::Add(std::unique_ptr<TROComplexType> value)
{
    // Leaves the capacity equal to the count if the array was borrowing, so the append below then
    // grows the storage.
    Own();
    const int index = m_count;
    if (index == m_capacity)
        Grow();
    m_items[index] = std::move(value);
    ++m_count;
    return index;
}

void TROArray::Delete(int index)
{
    if (index < 0 || index >= m_count)
        throw core::EROException("Invalid index " + std::to_string(index));
    Own();
    m_items[index].reset();
    // Closes the gap by moving pointers, so the records keep their addresses; the last slot ends
    // up null.
    for (int i = index + 1; i < m_count; ++i)
        m_items[i - 1] = std::move(m_items[i]);
    --m_count;
    SetCapacity(m_count);
}

void TROArray::Clear()
{
    // A borrowing array lets go of its elements: they are their owner's.
    const bool borrowed = Borrowed();
    for (int i = 0; i < m_count; ++i)
        if (borrowed)
            (void)m_items[i].release();
        else
            m_items[i].reset();
    if (borrowed) {
        // Destroys the keeper, and with it this array's hold on the owner; the element slots are
        // already null.
        m_items.reset();
        m_capacity = 0;
    }
    m_count = 0;
    SetCapacity(0);
}

void TROArray::Resize(int newCount)
{
    // An unchanged count returns at once, so a borrowing array goes on borrowing and spare
    // capacity is kept.
    if (newCount == m_count)
        return;
    if (newCount < 0)
        throw core::ERangeError("Range check error");
    Own();
    for (int i = m_count - 1; i >= newCount; --i)
        m_items[i].reset();
    const int oldCount = m_count;
    if (newCount < m_count)
        m_count = newCount;
    SetCapacity(newCount);
    for (int i = oldCount; i < newCount; ++i) {
        m_items[i] = GetItemClass().Create();
        // Counted one by one, so that if a later Create throws, the array covers just the elements
        // that exist.
        m_count = i + 1;
    }
    m_count = newCount;
}

void TROArray::Assign(const TROComplexType *source)
{
    if (source && &source->ClassInfo() == &ClassInfo()) {
        // Assigning an array to itself would free the elements it is about to read.
        if (source == this)
            return;
        const auto &from = static_cast<const TROArray &>(*source);
        Clear();
        // Reserves all the slots at once, so the Add calls below never grow the storage.
        SetCapacity(from.m_count);
        for (int i = 0; i < from.m_count; ++i) {
            const TROComplexType *element = from.m_items[i].get();
            if (!element) {
                Add(nullptr);
                continue;
            }
            // Created from the element's own class, not from GetItemClass, so a derived record
            // keeps its type. The copies are owned even when the source borrows.
            std::unique_ptr<TROComplexType> copy = element->ClassInfo().Create();
            copy->Assign(element);
            Add(std::move(copy));
        }
        return;
    }
    // A source of one of the array's own bases (a bare record or array) changes nothing.
    if (source && ClassInfo().InheritsFrom(source->ClassInfo()))
        return;
    RaiseCannotAssign(source, *this);
}

void TROArray::ReadComplex(TROSerializer &serializer)
{
    // Done first, so that the pointers handed to the serializer are the ones SetItemRef compares
    // with afterwards. The count is not read here: exactly the m_count elements already present
    // are filled.
    Own();
    const TROClassInfo &itemClass = GetItemClass();
    for (int i = 0; i < m_count; ++i) {
        const std::string name = serializer.ArrayElementName(itemClass, m_items[i].get());
        std::unique_ptr<TROComplexType> element =
            serializer.ReadRecordValue(name.c_str(), itemClass, m_items[i].get(), i);
        SetItemRef(i, std::move(element));
    }
}

void TROArray::WriteComplex(TROSerializer &serializer) const
{
    serializer.AnnounceClass(ClassInfo());
    const TROClassInfo &itemClass = GetItemClass();
    for (int i = 0; i < m_count; ++i) {
        const std::string name = serializer.ArrayElementName(itemClass, m_items[i].get());
        serializer.WriteRecordValue(name.c_str(), m_items[i].get(), itemClass, i);
    }
}

void TROArray::DumpTo(std::vector<std::string> &lines, const std::string &indent)
{
    lines.push_back(indent + "array " + ClassName());
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i])
            m_items[i]->DumpTo(lines, indent + "  ");
        else
            lines.push_back(indent + "  nil");
    }
    lines.push_back(indent + "end");
}

int TROArray::IndexOf(std::string_view propertyName,
                      const TROVariant &value,
                      int startIndex,
                      TROSearchOption options) const
{
    // An empty array ends here, before the property name is looked up; a negative start gets past
    // and makes GetItemRef raise.
    if (startIndex > m_count - 1)
        return -1;
    const TROFieldInfo *field = nullptr;
    const bool asText = options == TROSearchOption::MatchAsText;
    const std::string wanted = asText ? FoldAscii(VariantText(value)) : std::string();
    for (int i = startIndex; i < m_count; ++i) {
        TROComplexType *element = GetItemRef(i);
        if (!element)
            continue;
        // Looked up for each element, since elements may differ in class; null elements are
        // skipped and never raise.
        field = element->ClassInfo().FindField(propertyName);
        if (!field)
            throw core::EPropertyError("Property " + std::string(propertyName) + " does not exist");
        const bool match = asText ? FoldAscii(element->FieldText(*field)) == wanted
                                  : SameValue(*element, *field, value);
        if (match)
            return i;
    }
    return -1;
}

} // namespace model
