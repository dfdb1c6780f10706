/*
 * Copies, writes, reads and dumps any record by walking its class's field table, so record classes
 * need no such code of their own. Writing, reading and dumping reach a member through the field's
 * accessor and switch on its kind. Assign instead uses a copy plan of member offsets, built once
 * for each class and cached for the process. Nested records and arrays recurse through the virtual
 * methods, and an absent object is a null slot that only the Ensure functions and the copying or
 * reading code fill.
 */
#include "model/runtime/TROComplexType.h"

#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROSerializer.h"
#include "model/runtime/TText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <unordered_map>

namespace model {

namespace {

// The accessor returns an untyped pointer, so T must be exactly the member type that the field's
// kind stands for; nothing checks it.
template <typename T>
T &Member(TROComplexType &object, const TROFieldInfo &field)
{
    return *static_cast<T *>(field.Access(object));
}

template <typename T>
const T &Member(const TROComplexType &object, const TROFieldInfo &field)
{
    // The accessor takes a mutable object, but it is used here just to find the address, and the
    // result is const again.
    return *static_cast<const T *>(field.Access(const_cast<TROComplexType &>(object)));
}

// Gives wire order normally and declaration order when the serializer is strict. In the strict
// case the span points into `scratch`, which the caller must keep alive and unchanged while it
// walks the fields.
std::span<const TROFieldInfo *const> FieldsInOrder(const TROClassInfo &cls, bool strict,
                                                   std::vector<const TROFieldInfo *> &scratch)
{
    if (!strict)
        return cls.WireOrder;
    scratch.clear();
    for (const TROFieldInfo &field : cls.Fields)
        scratch.push_back(&field);
    return scratch;
}

// The binary bytes of a dump line: printable ASCII and CR stay, the rest shows as ".".
std::string BinaryDumpText(const std::string &bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes)
        text += (c == 13 || (c >= 32 && c <= 127)) ? static_cast<char>(c) : '.';
    return text;
}

} // namespace

// The null parent ends the walk in InheritsFrom, and the empty field lists make reading and
// copying a bare record do nothing.
constinit const TROClassInfo TROComplexType::kClassInfo{
    "TROComplexType", nullptr, &TROComplexType::CreateInstance, {}, {}, nullptr};

TROComplexType::~TROComplexType() = default;

std::unique_ptr<TROComplexType> TROComplexType::CreateInstance()
{
    return std::make_unique<TROComplexType>();
}

void RaiseCannotAssign(const TROComplexType *source, const TROComplexType &target)
{
    // A null source is named "nil" in the message; arrays raise through here as well.
    throw core::EConvertError(std::string("Cannot assign a ") + (source ? source->ClassName() : "nil")
                              + " to a " + target.ClassName());
}

// Returns the owning pointer itself, so callers can test, fill or replace the object. The member
// is held as the base type, whatever the declared class.
std::unique_ptr<TROComplexType> &TROComplexType::ObjectSlot(TROComplexType &owner,
                                                            const TROFieldInfo &field)
{
    return Member<std::unique_ptr<TROComplexType>>(owner, field);
}

std::unique_ptr<TROBinaryMemoryStream> &TROComplexType::BinarySlot(TROComplexType &owner,
                                                                   const TROFieldInfo &field)
{
    return Member<std::unique_ptr<TROBinaryMemoryStream>>(owner, field);
}

TROComplexType &TROComplexType::EnsureObject(TROComplexType &owner, const TROFieldInfo &field)
{
    auto &slot = ObjectSlot(owner, field);
    // Needs a Record or Array field, since other kinds have no DeclaredClass to create from.
    if (!slot)
        slot = field.DeclaredClass->Create();
    return *slot;
}

TROBinaryMemoryStream &TROComplexType::EnsureBinary(TROComplexType &owner, const TROFieldInfo &field)
{
    auto &slot = BinarySlot(owner, field);
    if (!slot)
        slot = std::make_unique<TROBinaryMemoryStream>();
    return *slot;
}

TROBinaryMemoryStream *TROComplexType::GetBinaryField(const TROFieldInfo &field)
{
    // Never null, but asking for an absent stream creates an empty one in the record;
    // PeekBinaryField looks without creating and may return null.
    return &EnsureBinary(*this, field);
}

TROBinaryMemoryStream *TROComplexType::PeekBinaryField(const TROFieldInfo &field) const
{
    return BinarySlot(const_cast<TROComplexType &>(*this), field).get();
}

std::unique_ptr<TROBinaryMemoryStream> TROComplexType::SetBinaryField(
    const TROFieldInfo &field, std::unique_ptr<TROBinaryMemoryStream> value)
{
    auto &slot = BinarySlot(*this, field);
    // The previous stream goes to the caller, who may keep it; ignoring the result frees it.
    std::unique_ptr<TROBinaryMemoryStream> old = std::move(slot);
    slot = std::move(value);
    return old;
}

namespace {

// A record's fields as places in the object: the offset of each member from the object,
// which is the same for every object of a class. Assign walks these instead of calling each
// field's accessor twice; an order of a few hundred lines is copied at every checkout.
struct TCopyStep
{
    std::ptrdiff_t Offset;
    TFieldKind Kind;
    // Needed for the declared class when Assign has to create a missing nested object.
    const TROFieldInfo *Field;
    //! For a run of plain members (numbers, flags, times) next to each other: its bytes,
    //! copied at once; 0 for a string or an object slot.
    std::size_t Bytes = 0;
};

// Zero marks a kind that needs its own assignment. The sizes must agree with the member types of
// TFieldKind, because they decide how many bytes Assign copies.
std::size_t PlainSize(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Integer: return sizeof(std::int32_t);
    case TFieldKind::Int64: return sizeof(std::int64_t);
    case TFieldKind::Double: return sizeof(double);
    case TFieldKind::DateTime: return sizeof(core::TDateTime);
    case TFieldKind::Boolean: return sizeof(bool);
    default: return 0;
    }
}

struct TCopyPlan
{
    std::vector<TCopyStep> Steps;
};

// Times are copied as raw bytes within a run, which the language allows only for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<core::TDateTime>);

//! The fields in the order of their places; plain members that follow one another (padding
//! between them included) become one run of bytes.
TCopyPlan MakeCopyPlan(const TROClassInfo &cls, TROComplexType &sample)
{
    std::vector<TCopyStep> fields;
    fields.reserve(cls.Fields.size());
    // The sample serves only to measure offsets; its values are not read and no pointer to it is
    // kept.
    char *const base = reinterpret_cast<char *>(&sample);
    for (const TROFieldInfo &field : cls.Fields)
        fields.push_back({static_cast<char *>(field.Access(sample)) - base, field.Kind, &field, PlainSize(field.Kind)});
    // Tables list fields in declaration order, which need not be the order in memory; the merging
    // below only looks at the step before.
    std::sort(fields.begin(), fields.end(),
              [](const TCopyStep &a, const TCopyStep &b) { return a.Offset < b.Offset; });
    TCopyPlan plan;
    for (const TCopyStep &step : fields) {
        // A gap narrower than a pointer can only be padding or a small plain member; anything
        // wider may hold a member that is not a field (a string, a pointer), which must never be
        // copied as bytes.
        const bool joins = step.Bytes > 0 && !plan.Steps.empty() && plan.Steps.back().Bytes > 0
            && step.Offset - (plan.Steps.back().Offset + static_cast<std::ptrdiff_t>(plan.Steps.back().Bytes))
                < static_cast<std::ptrdiff_t>(sizeof(void *));
        if (joins)
            plan.Steps.back().Bytes = static_cast<std::size_t>(step.Offset - plan.Steps.back().Offset) + step.Bytes;
        else
            plan.Steps.push_back(step);
    }
    return plan;
}

//! The plan of the class, made from the first object assigned to and kept for the process.
const TCopyPlan &CopyPlanOf(const TROClassInfo &cls, TROComplexType &sample)
{
    // The classes this thread copied lately answer without a lock: an order line copies its
    // item and states in turn, so a one-class memory would go to the lock for each of them.
    struct TRecentPlan
    {
        const TROClassInfo *Class = nullptr;
        const TCopyPlan *Plan = nullptr;
    };
    thread_local TRecentPlan recent[16];
    // Table addresses are multiples of the alignment; without the division, an alignment of 8
    // would use only 2 of the 16 places. Classes that share a place push each other out and then
    // fall back to the shared map.
    TRecentPlan &slot = recent[(reinterpret_cast<std::uintptr_t>(&cls) / alignof(TROClassInfo)) % 16];
    if (slot.Class == &cls)
        return *slot.Plan;
    static std::shared_mutex lock;
    // Entries are never removed and each plan has its own allocation, so the raw pointers
    // remembered by the threads stay valid when the map rehashes.
    static std::unordered_map<const TROClassInfo *, std::unique_ptr<const TCopyPlan>> plans;
    const TCopyPlan *plan = nullptr;
    {
        const std::shared_lock reading(lock);
        const auto it = plans.find(&cls);
        if (it != plans.end())
            plan = it->second.get();
    }
    if (!plan) {
        // Built outside the lock, so two threads may both make a plan for a new class. try_emplace
        // keeps the first one and the other is dropped, so all threads use the same plan.
        auto made = std::make_unique<const TCopyPlan>(MakeCopyPlan(cls, sample));
        const std::unique_lock writing(lock);
        plan = plans.try_emplace(&cls, std::move(made)).first->second.get();
    }
    slot = {&cls, plan};
    return *plan;
}

// Valid only for an object of the very class the plan was made for, with T matching the step's
// kind.
template <typename T>
T &At(char *object, std::ptrdiff_t offset)
{
    return *reinterpret_cast<T *>(object + offset);
}

} // namespace

void TROComplexType::Assign(const TROComplexType *source)
{
    if (!source)
        RaiseCannotAssign(source, *this);
    // Offsets hold for one exact class, so a source of any other class, even a derived one, is
    // ignored without an error. Assigning to itself stops here too, as memcpy must not be given
    // overlapping ranges.
    if (&source->ClassInfo() != &ClassInfo() || source == this)
        return;
    const TCopyPlan &plan = CopyPlanOf(ClassInfo(), *this);
    char *const to = reinterpret_cast<char *>(this);
    // The const is cast away to share At with the target; members of the source are only read
    // here, though CopyFrom below moves its stream's position.
    char *const from = reinterpret_cast<char *>(const_cast<TROComplexType *>(source));
    for (const TCopyStep &step : plan.Steps) {
        if (step.Bytes > 0) {
            // Copies the whole run, including the padding and any small member between the fields.
            std::memcpy(to + step.Offset, from + step.Offset, step.Bytes);
            continue;
        }
        switch (step.Kind) {
        case TFieldKind::String:
            At<std::string>(to, step.Offset) = At<std::string>(from, step.Offset);
            break;
        case TFieldKind::Text:
            At<TText>(to, step.Offset) = At<TText>(from, step.Offset);
            break;
        case TFieldKind::Integer:
        case TFieldKind::Int64:
        case TFieldKind::Double:
        case TFieldKind::DateTime:
        case TFieldKind::Boolean:
            break; // in a run of bytes
        case TFieldKind::Record:
        case TFieldKind::Array: {
            // Looked at directly: Assign never creates objects in the source.
            const auto &sourceObject = At<std::unique_ptr<TROComplexType>>(from, step.Offset);
            auto &slot = At<std::unique_ptr<TROComplexType>>(to, step.Offset);
            if (!sourceObject) {
                slot.reset();
            } else {
                // An object already present is reused, so a pointer to a nested record stays valid
                // across an Assign; it is freed only when the source has none.
                if (!slot)
                    slot = step.Field->DeclaredClass->Create();
                slot->Assign(sourceObject.get());
            }
            break;
        }
        case TFieldKind::Binary: {
            const auto &sourceBytes = At<std::unique_ptr<TROBinaryMemoryStream>>(from, step.Offset);
            auto &slot = At<std::unique_ptr<TROBinaryMemoryStream>>(to, step.Offset);
            if (!sourceBytes) {
                slot.reset();
            } else {
                if (!slot)
                    slot = std::make_unique<TROBinaryMemoryStream>();
                // Leaves both streams positioned at their end, so a reader has to Seek before
                // reading the copy.
                slot->CopyFrom(*sourceBytes);
            }
            break;
        }
        }
    }
}

std::unique_ptr<TROComplexType> TROComplexType::Clone() const
{
    // Creating from the dynamic class gives the copy the same table as this object; with a
    // different one, a record's Assign would copy nothing.
    std::unique_ptr<TROComplexType> copy = ClassInfo().Create();
    copy->Assign(this);
    return copy;
}

void TROComplexType::WriteComplex(TROSerializer &serializer) const
{
    const bool strict = serializer.StrictOrder();
    // Only strict serializers get the class announced here, whereas TROArray announces itself to
    // every serializer.
    if (strict)
        serializer.AnnounceClass(ClassInfo());
    std::vector<const TROFieldInfo *> scratch;
    // Must walk the fields in the same order as ReadComplex, as a format that relies on position
    // would otherwise mix up the values.
    for (const TROFieldInfo *field : FieldsInOrder(ClassInfo(), strict, scratch)) {
        const char *name = field->Name;
        switch (field->Kind) {
        case TFieldKind::String:
            // The -1 says that the value is a field and not an array element; TROArray passes the
            // element's index in that place.
            serializer.WriteStringValue(name, Member<std::string>(*this, *field), -1);
            break;
        case TFieldKind::Text:
            serializer.WriteStringValue(name, Member<TText>(*this, *field).str(), -1);
            break;
        case TFieldKind::Integer:
            serializer.WriteIntegerValue(name, Member<std::int32_t>(*this, *field), -1);
            break;
        case TFieldKind::Int64:
            serializer.WriteInt64Value(name, Member<std::int64_t>(*this, *field), -1);
            break;
        case TFieldKind::Double:
            serializer.WriteDoubleValue(name, Member<double>(*this, *field), -1);
            break;
        case TFieldKind::DateTime:
            serializer.WriteDateTimeValue(name, Member<core::TDateTime>(*this, *field), -1);
            break;
        case TFieldKind::Boolean:
            serializer.WriteEnumeratedValue(name, Member<bool>(*this, *field), -1);
            break;
        case TFieldKind::Record:
            // A missing object is passed on as null together with its declared class; writing
            // never creates it.
            serializer.WriteRecordValue(name,
                                        Member<std::unique_ptr<TROComplexType>>(*this, *field).get(),
                                        *field->DeclaredClass, -1);
            break;
        case TFieldKind::Array:
            serializer.WriteArrayValue(name,
                                       Member<std::unique_ptr<TROComplexType>>(*this, *field).get(),
                                       *field->DeclaredClass, -1);
            break;
        case TFieldKind::Binary:
            serializer.WriteBinaryValue(
                name, Member<std::unique_ptr<TROBinaryMemoryStream>>(*this, *field).get(), -1);
            break;
        }
    }
}

void TROComplexType::ReadComplex(TROSerializer &serializer)
{
    const bool strict = serializer.StrictOrder();
    std::vector<const TROFieldInfo *> scratch;
    // Stops at the first field that fails: fields read before it keep their new values, so the
    // record may be left partly updated.
    for (const TROFieldInfo *field : FieldsInOrder(ClassInfo(), strict, scratch)) {
        const char *name = field->Name;
        // Each value is read into a local and stored only when the read succeeded,
        // so a failing field keeps its previous value.
        try {
            switch (field->Kind) {
            case TFieldKind::String: {
                auto &member = Member<std::string>(*this, *field);
                // The current value is handed to the serializer along with the name, and whatever
                // comes back is stored.
                member = serializer.ReadStringValue(name, member, -1, -1);
                break;
            }
            case TFieldKind::Text: {
                auto &member = Member<TText>(*this, *field);
                member = serializer.ReadStringValue(name, member.str(), -1, -1);
                break;
            }
            case TFieldKind::Integer: {
                auto &member = Member<std::int32_t>(*this, *field);
                member = serializer.ReadIntegerValue(name, member, -1);
                break;
            }
            case TFieldKind::Int64: {
                auto &member = Member<std::int64_t>(*this, *field);
                member = serializer.ReadInt64Value(name, member, -1);
                break;
            }
            case TFieldKind::Double: {
                auto &member = Member<double>(*this, *field);
                member = serializer.ReadDoubleValue(name, member, -1);
                break;
            }
            case TFieldKind::DateTime: {
                auto &member = Member<core::TDateTime>(*this, *field);
                member = serializer.ReadDateTimeValue(name, member, -1);
                break;
            }
            case TFieldKind::Boolean: {
                auto &member = Member<bool>(*this, *field);
                member = serializer.ReadEnumeratedValue(name, member, -1);
                break;
            }
            case TFieldKind::Record:
            case TFieldKind::Array: {
                auto &slot = Member<std::unique_ptr<TROComplexType>>(*this, *field);
                std::unique_ptr<TROComplexType> value =
                    field->Kind == TFieldKind::Record
                        ? serializer.ReadRecordValue(name, *field->DeclaredClass, slot.get(), -1)
                        : serializer.ReadArrayValue(name, *field->DeclaredClass, slot.get(), -1);
                // The serializer may return the object it was given, and then `value` and `slot`
                // own the same pointer. Moving it would delete the object and leave the slot
                // dangling, so the second ownership is released instead. A different object, or
                // null, replaces and frees the old one.
                if (value.get() != slot.get())
                    slot = std::move(value);
                else
                    (void)value.release(); // the serializer handed back the object already held
                break;
            }
            case TFieldKind::Binary: {
                auto &slot = Member<std::unique_ptr<TROBinaryMemoryStream>>(*this, *field);
                std::unique_ptr<TROBinaryMemoryStream> value =
                    serializer.ReadBinaryValue(name, slot.get(), -1);
                // The same double ownership as for records above.
                if (value.get() != slot.get())
                    slot = std::move(value);
                else
                    (void)value.release();
                break;
            }
            }
        } catch (const core::Exception &e) {
            // Built by concatenation: the inner message is never a format.
            throw core::EROException(std::string("Exception \"") + e.ClassName() + "\" with message \""
                                     + e.Text() + "\" happens during reading field \"" + name
                                     + "\".");
        }
    }
}

// Supplies the text for IndexOf and for dump lines. It gives secret fields in clear, since the
// masking is done in DumpTo, and it creates nothing: a missing object yields an empty text.
std::string TROComplexType::FieldText(const TROFieldInfo &field)
{
    switch (field.Kind) {
    case TFieldKind::String: return Member<std::string>(*this, field);
    case TFieldKind::Text: return Member<TText>(*this, field).str();
    case TFieldKind::Integer: return std::to_string(Member<std::int32_t>(*this, field));
    case TFieldKind::Int64: return std::to_string(Member<std::int64_t>(*this, field));
    case TFieldKind::Double: return core::FloatToStr(Member<double>(*this, field));
    case TFieldKind::DateTime: return core::DateTimeToStr(Member<core::TDateTime>(*this, field));
    case TFieldKind::Boolean: return Member<bool>(*this, field) ? "True" : "False";
    case TFieldKind::Record:
    case TFieldKind::Array: {
        const auto &slot = ObjectSlot(*this, field);
        // A nested object is represented by its class name only, so a text search cannot match on
        // its contents.
        return slot ? slot->ClassName() : "";
    }
    case TFieldKind::Binary: {
        const auto &slot = BinarySlot(*this, field);
        return slot ? slot->Bytes() : "";
    }
    }
    return "";
}

std::vector<std::string> TROComplexType::DumpLines()
{
    std::vector<std::string> lines;
    DumpTo(lines, "");
    return lines;
}

std::string TROComplexType::DumpText()
{
    std::string text;
    for (const std::string &line : DumpLines()) {
        text += line;
        // Every line gets the ending, the last one included.
        text += "\r\n";
    }
    return text;
}

void TROComplexType::DumpTo(std::vector<std::string> &lines, const std::string &indent)
{
    lines.push_back(indent + "structure " + ClassName());
    const std::string fieldIndent = indent + "  ";
    // Nested objects are indented six spaces deeper than this record: two for the field and four
    // more below its heading.
    const std::string nestedIndent = fieldIndent + "    ";
    int number = 0;
    // Dumps always use wire order, whichever order a serializer would choose, and number the
    // fields from 1.
    for (const TROFieldInfo *field : ClassInfo().WireOrder) {
        const std::string head = fieldIndent + "field" + std::to_string(++number) + " " + field->Name;
        switch (field->Kind) {
        case TFieldKind::Record:
        case TFieldKind::Array:
            lines.push_back(head);
            // Creates a missing object, so the dump shows a default record or an empty array, and
            // the slot stays filled afterwards. This is why dumping is not const; "nil" appears
            // only for null array elements.
            EnsureObject(*this, *field).DumpTo(lines, nestedIndent);
            lines.push_back(fieldIndent + "end");
            break;
        case TFieldKind::Binary:
            lines.push_back(head);
            lines.push_back(nestedIndent
                            + (field->Secret ? std::string("***")
                                             : BinaryDumpText(EnsureBinary(*this, *field).Bytes())));
            // Closes the field; the nested object has already written an "end" of its own at the
            // deeper indent.
            lines.push_back(fieldIndent + "end");
            break;
        default:
            // A text held by reference is a String to everything outside the process.
            lines.push_back(head + ": "
                            + FieldKindName(field->Kind == TFieldKind::Text ? TFieldKind::String : field->Kind) + " = "
                            + (field->Secret ? std::string("***") : FieldText(*field)));
            break;
        }
    }
    lines.push_back(indent + "end");
}

} // namespace model
