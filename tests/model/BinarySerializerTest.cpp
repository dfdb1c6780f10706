// The binary wire through generated test records: the exact bytes of each kind,
// round trips of whole records, encodings, class checks on reading, the wrap
// texts of failed reads, and messages built to make the reader allocate or
// recurse without end.
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/testmodel.h"

#include "RegisteredTestModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

// --- Allocation probe ------------------------------------------------------------------------
// Records the largest single allocation while a probe is active, so that the
// hostile-buffer tests can see that a length is checked before it is allocated
// (an allocate-then-check reader raises the same text, after reserving gigabytes).
// Above the probe's cap the allocation fails, so that such a reader ends the
// test with a failure rather than the machine's memory.

namespace {

constexpr std::size_t kProbeCap = 64 * 1024;
std::atomic<bool> g_probeActive{false};
std::atomic<std::size_t> g_largestAllocation{0};

void *Allocate(std::size_t size)
{
    if (g_probeActive.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
        while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
        }
        if (size > kProbeCap)
            throw std::bad_alloc();
    }
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size)
{
    return Allocate(size);
}
void *operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace model;

class AllocationProbe
{
public:
    AllocationProbe()
    {
        g_largestAllocation = 0;
        g_probeActive = true;
    }
    ~AllocationProbe() { g_probeActive = false; }
    std::size_t Largest() const { return g_largestAllocation; }
};

// --- Helpers ---------------------------------------------------------------------------------

std::string Hex(const std::string &bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}

// Builds a message by hand, byte for byte, little-endian.
class Wire
{
public:
    Wire &U8(int value)
    {
        m_bytes += static_cast<char>(value);
        return *this;
    }
    Wire &I32(std::int64_t value)
    {
        const auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes += static_cast<char>(v >> (8 * i));
        return *this;
    }
    //! A String field: length, then the bytes as given (already GBK).
    Wire &Str(std::string_view bytes)
    {
        I32(static_cast<std::int64_t>(bytes.size()));
        m_bytes += bytes;
        return *this;
    }
    Wire &Raw(std::string_view bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    //! A present record header: presence byte and class name.
    Wire &Record(std::string_view className) { return U8(1).Str(className); }
    const std::string &Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class BinarySerializerTest : public testsupport::RegisteredTestModel
{
protected:
    static std::string WriteRecord(const TROComplexType *record, const TROClassInfo &declared)
    {
        TROBinaryMemoryStream stream;
        TROStreamSerializer serializer(stream);
        serializer.WriteRecordValue("Value", record, declared, -1);
        return stream.Bytes();
    }

    //! Reads one record value of the declared class and checks it used the whole message.
    template <typename T>
    static std::unique_ptr<T> ReadRecord(const std::string &bytes)
    {
        TROBinaryMemoryStream stream(bytes);
        TROStreamSerializer serializer(stream);
        std::unique_ptr<TROComplexType> read =
            serializer.ReadRecordValue("Value", T::kClassInfo, nullptr, -1);
        EXPECT_EQ(stream.Remaining(), 0u) << "the reader left bytes of its own value unread";
        if (read) {
            EXPECT_EQ(&read->ClassInfo(), &T::kClassInfo);
        }
        return std::unique_ptr<T>(static_cast<T *>(read.release()));
    }

    template <typename T>
    static std::unique_ptr<T> ReadArray(const std::string &bytes)
    {
        TROBinaryMemoryStream stream(bytes);
        TROStreamSerializer serializer(stream);
        std::unique_ptr<TROComplexType> read =
            serializer.ReadArrayValue("Value", T::kClassInfo, nullptr, -1);
        EXPECT_EQ(stream.Remaining(), 0u);
        if (read) {
            EXPECT_EQ(&read->ClassInfo(), &T::kClassInfo);
        }
        return std::unique_ptr<T>(static_cast<T *>(read.release()));
    }

    //! The text of the core::Exception a read raises, with its class name in front.
    static std::string ReadFailure(const std::string &bytes, const TROClassInfo &declared)
    {
        TROBinaryMemoryStream stream(bytes);
        TROStreamSerializer serializer(stream);
        try {
            if (declared.IsArray())
                serializer.ReadArrayValue("Value", declared, nullptr, -1);
            else
                serializer.ReadRecordValue("Value", declared, nullptr, -1);
        } catch (const core::Exception &e) {
            return std::string(e.ClassName()) + ": " + e.Text();
        } catch (const std::bad_alloc &) {
            return "std::bad_alloc";
        }
        return "no error";
    }
};

std::unique_ptr<TTestItem> NamedItem(int num, std::string name)
{
    auto item = std::make_unique<TTestItem>();
    item->ItemNum = num;
    item->ItemName = std::move(name);
    return item;
}

// --- Bytes of each kind ----------------------------------------------------------------------

TEST_F(BinarySerializerTest, ItemBodyIsItemNameThenItemNumWithoutNames)
{
    TTestItem item;
    item.ItemNum = 5;
    item.ItemName = "abc";
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    item.WriteComplex(serializer);
    EXPECT_EQ(Hex(stream.Bytes()), "03 00 00 00 61 62 63 05 00 00 00");

    // As a value: presence, the class name as a String, then the same body.
    EXPECT_EQ(Hex(WriteRecord(&item, TTestItem::kClassInfo)),
              "01 09 00 00 00 " + Hex("TTestItem") + " 03 00 00 00 61 62 63 05 00 00 00");
}

TEST_F(BinarySerializerTest, EachKindHasItsLittleEndianEncoding)
{
    using Writer = std::function<void(TROStreamSerializer &)>;
    const struct
    {
        const char *what;
        Writer write;
        const char *hex;
    } cases[] = {
        {"Integer -2", [](auto &s) { s.WriteIntegerValue("F", -2, -1); }, "FE FF FF FF"},
        {"Integer 0x01020304", [](auto &s) { s.WriteIntegerValue("F", 0x01020304, -1); },
         "04 03 02 01"},
        {"Int64 above 2^32",
         [](auto &s) { s.WriteInt64Value("F", (std::int64_t{1} << 32) + 0x0102, -1); },
         "02 01 00 00 01 00 00 00"},
        {"Int64 -1", [](auto &s) { s.WriteInt64Value("F", -1, -1); }, "FF FF FF FF FF FF FF FF"},
        {"Double 1.5", [](auto &s) { s.WriteDoubleValue("F", 1.5, -1); }, "00 00 00 00 00 00 F8 3F"},
        {"TDateTime 2.5 days",
         [](auto &s) { s.WriteDateTimeValue("F", core::TDateTime(2.5), -1); },
         "00 00 00 00 00 00 04 40"},
        {"Boolean true", [](auto &s) { s.WriteEnumeratedValue("F", true, -1); }, "01 00 00 00"},
        {"Boolean false", [](auto &s) { s.WriteEnumeratedValue("F", false, -1); }, "00 00 00 00"},
        {"empty String", [](auto &s) { s.WriteStringValue("F", "", -1); }, "00 00 00 00"},
        {"Chinese String in GBK", [](auto &s) { s.WriteStringValue("F", "中文", -1); },
         "04 00 00 00 D6 D0 CE C4"},
        {"absent record", [](auto &s) { s.WriteRecordValue("F", nullptr, TTestItem::kClassInfo, -1); },
         "00"},
        {"absent array",
         [](auto &s) { s.WriteArrayValue("F", nullptr, TTestItemArray::kClassInfo, -1); }, "00"},
        {"absent binary", [](auto &s) { s.WriteBinaryValue("F", nullptr, -1); }, "00"},
        {"empty array",
         [](auto &s) {
             TTestItemArray empty;
             s.WriteArrayValue("F", &empty, TTestItemArray::kClassInfo, -1);
         },
         "01 00 00 00 00"},
        {"array of one absent element",
         [](auto &s) {
             TTestItemArray items;
             items.Add(std::unique_ptr<TTestItem>());
             s.WriteArrayValue("F", &items, TTestItemArray::kClassInfo, -1);
         },
         "01 01 00 00 00 00"},
        {"binary, written whole wherever its position stands",
         [](auto &s) {
             TROBinaryMemoryStream value;
             value.Write(std::string_view("\x00\xFF\x0D", 3));
             s.WriteBinaryValue("F", &value, -1);
         },
         "01 03 00 00 00 00 FF 0D"},
    };
    for (const auto &c : cases) {
        TROBinaryMemoryStream stream;
        TROStreamSerializer serializer(stream);
        c.write(serializer);
        EXPECT_EQ(Hex(stream.Bytes()), c.hex) << c.what;
    }
}

TEST_F(BinarySerializerTest, AnyNonZeroByteReadsAsTrueOrPresent)
{
    // A Boolean is a 4-byte ordinal: any non-zero value, in any of its bytes, is true.
    for (int byte : {1, 2, 0x7F, 0x80, 0xFF}) {
        for (int at = 0; at < 4; ++at) {
            std::string bytes(4, '\0');
            bytes[static_cast<std::size_t>(at)] = static_cast<char>(byte);
            TROBinaryMemoryStream stream(bytes);
            TROStreamSerializer serializer(stream);
            EXPECT_TRUE(serializer.ReadEnumeratedValue("F", false, -1)) << byte << " at " << at;
        }
    }
    TROBinaryMemoryStream zero(std::string(4, '\0'));
    TROStreamSerializer serializer(zero);
    EXPECT_FALSE(serializer.ReadEnumeratedValue("F", true, -1));

    // A present marker other than 1 still announces an array.
    auto items = ReadArray<TTestItemArray>(Wire().U8(0x7F).I32(0).Bytes());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Count(), 0);
}

// --- Round trips -----------------------------------------------------------------------------

TEST_F(BinarySerializerTest, EveryKindRoundTrips)
{
    const core::TDateTime when = core::EncodeDateTime(2024, 5, 1, 9, 30, 15, 250);
    TTestAllKinds record;
    record.Name = "收银台 abc";
    record.Count = -7;
    record.BigNum = (std::int64_t{1} << 40) + 3;
    record.Price = 12.345;
    record.When = when;
    record.Active = true;
    record.GetPhoto()->Write(std::string_view("\x00\x01\xFE\xFF", 4));
    record.GetItem()->ItemNum = 42;
    record.GetItem()->ItemName = "可乐";
    record.GetItems()->Add(NamedItem(1, "one"));
    record.GetItems()->Add(std::unique_ptr<TTestItem>()); // a gap in the middle
    record.GetItems()->Add(NamedItem(3, "三"));

    const std::string bytes = WriteRecord(&record, TTestAllKinds::kClassInfo);
    EXPECT_NE(bytes.find("\xCA\xD5\xD2\xF8\xCC\xA8 abc"), std::string::npos)
        << "Chinese text goes out in GBK";

    auto read = ReadRecord<TTestAllKinds>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name, "收银台 abc");
    EXPECT_EQ(read->Count, -7);
    EXPECT_EQ(read->BigNum, (std::int64_t{1} << 40) + 3);
    EXPECT_EQ(read->Price, 12.345);
    EXPECT_EQ(read->When, when);
    EXPECT_TRUE(read->Active);
    ASSERT_NE(read->PeekPhoto(), nullptr);
    EXPECT_EQ(read->PeekPhoto()->Bytes(), std::string("\x00\x01\xFE\xFF", 4));
    ASSERT_NE(read->PeekItem(), nullptr);
    EXPECT_EQ(read->PeekItem()->ItemNum, 42);
    EXPECT_EQ(read->PeekItem()->ItemName, "可乐");
    ASSERT_NE(read->PeekItems(), nullptr);
    ASSERT_EQ(read->PeekItems()->Count(), 3);
    ASSERT_NE(read->PeekItems()->GetItems(0), nullptr);
    EXPECT_EQ(read->PeekItems()->GetItems(0)->ItemName, "one");
    EXPECT_EQ(read->PeekItems()->GetItems(1), nullptr);
    ASSERT_NE(read->PeekItems()->GetItems(2), nullptr);
    EXPECT_EQ(read->PeekItems()->GetItems(2)->ItemNum, 3);
    EXPECT_EQ(read->PeekItems()->GetItems(2)->ItemName, "三");

    // Writing what was read gives the same message back.
    EXPECT_EQ(Hex(WriteRecord(read.get(), TTestAllKinds::kClassInfo)), Hex(bytes));
}

TEST_F(BinarySerializerTest, AbsentObjectsStayAbsentAndEmptyOnesStayEmpty)
{
    TTestAllKinds absent;
    auto read = ReadRecord<TTestAllKinds>(WriteRecord(&absent, TTestAllKinds::kClassInfo));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PeekItem(), nullptr);
    EXPECT_EQ(read->PeekItems(), nullptr);
    EXPECT_EQ(read->PeekPhoto(), nullptr);

    TTestAllKinds empty;
    empty.GetItems();
    empty.GetPhoto();
    read = ReadRecord<TTestAllKinds>(WriteRecord(&empty, TTestAllKinds::kClassInfo));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->PeekItems(), nullptr);
    EXPECT_EQ(read->PeekItems()->Count(), 0);
    ASSERT_NE(read->PeekPhoto(), nullptr);
    EXPECT_EQ(read->PeekPhoto()->Size(), 0u);

    EXPECT_EQ(ReadRecord<TTestItem>(Wire().U8(0).Bytes()), nullptr);
    EXPECT_EQ(ReadArray<TTestItemArray>(Wire().U8(0).Bytes()), nullptr);
    auto items = ReadArray<TTestItemArray>(Wire().U8(1).I32(0).Bytes());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Count(), 0);
}

TEST_F(BinarySerializerTest, ReadingReplacesWhatTheFieldsHeld)
{
    TTestAllKinds source;
    source.Name = "new";
    const std::string bytes = WriteRecord(&source, TTestAllKinds::kClassInfo);

    // The object passed as the current value is not reused: absent in the
    // message means absent afterwards.
    TTestAllKinds target;
    target.GetItems()->Add(NamedItem(9, "old"));
    target.GetItem()->ItemNum = 9;
    TROBinaryMemoryStream stream(bytes.substr(1 + 4 + std::string("TTestAllKinds").size()));
    TROStreamSerializer serializer(stream);
    target.ReadComplex(serializer);
    EXPECT_EQ(target.Name, "new");
    EXPECT_EQ(target.PeekItems(), nullptr);
    EXPECT_EQ(target.PeekItem(), nullptr);
}

TEST_F(BinarySerializerTest, ClassNamesOnTheWireMatchWithoutCase)
{
    auto item = ReadRecord<TTestItem>(Wire().Record("tTESTitem").Str("x").I32(8).Bytes());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemName, "x");
    EXPECT_EQ(item->ItemNum, 8);
}

// --- Encodings -------------------------------------------------------------------------------

TEST_F(BinarySerializerTest, CharacterWithoutGbkFormGoesOutAsQuestionMark)
{
    TTestItem item;
    item.ItemName = "a😀b";
    const std::string bytes = WriteRecord(&item, TTestItem::kClassInfo);
    EXPECT_NE(bytes.find(Wire().Str("a?b").Bytes()), std::string::npos) << Hex(bytes);
    auto read = ReadRecord<TTestItem>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ItemName, "a?b");
}

TEST_F(BinarySerializerTest, InvalidGbkOnTheWireIsReplacedNotRaised)
{
    std::unique_ptr<TTestItem> read;
    ASSERT_NO_THROW(read = ReadRecord<TTestItem>(
                        Wire().Record("TTestItem").Str("a\xFF" "b\xD6").I32(1).Bytes()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ItemName.substr(0, 1), "a");
    EXPECT_NE(read->ItemName.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in place of the bad bytes";
    EXPECT_NE(read->ItemName.find('b'), std::string::npos);
    EXPECT_EQ(read->ItemNum, 1);
}

// --- Class checks ----------------------------------------------------------------------------

TEST_F(BinarySerializerTest, UnregisteredOrUnrelatedClassIsRefused)
{
    EXPECT_EQ(ReadFailure(Wire().Record("TNoSuchItem").Str("").I32(0).Bytes(),
                          TTestItem::kClassInfo),
              "EROException: Unknown class \"TNoSuchItem\" found in stream.");

    TOtherItem other;
    other.ItemNum = 1;
    EXPECT_EQ(ReadFailure(WriteRecord(&other, TOtherItem::kClassInfo), TTestItem::kClassInfo),
              "EROException: Unexpected class found in stream; class \"TOtherItem\" does not "
              "descend from \"TTestItem\".");

    // A class that is known but withdrawn is unknown again.
    UnregisterROClass(TOtherItem::kClassInfo);
    EXPECT_EQ(ReadFailure(WriteRecord(&other, TOtherItem::kClassInfo), TOtherItem::kClassInfo),
              "EROException: Unknown class \"TOtherItem\" found in stream.");
}

TEST_F(BinarySerializerTest, ClassNameIsAtMost256Bytes)
{
    // 256 bytes is a name that is merely unknown; 257 is refused before lookup.
    const std::string longest(256, 'T');
    EXPECT_EQ(ReadFailure(Wire().Record(longest).Bytes(), TTestItem::kClassInfo),
              "EROException: Unknown class \"" + longest + "\" found in stream.");
    const std::string failure =
        ReadFailure(Wire().Record(std::string(257, 'T')).Bytes(), TTestItem::kClassInfo);
    EXPECT_EQ(failure, "EROException: Stream read error: Invalid string length \"257\"");
}

// --- Failed reads ----------------------------------------------------------------------------

TEST_F(BinarySerializerTest, FailedFieldKeepsItsValueAndIsNamed)
{
    TTestItem item;
    item.ItemName = "old";
    item.ItemNum = 77;
    TROBinaryMemoryStream stream(Wire().Str("abc").Raw(std::string("\x05\x00", 2)).Bytes());
    TROStreamSerializer serializer(stream);
    try {
        item.ReadComplex(serializer);
        FAIL() << "a cut Integer must fail";
    } catch (const core::EROException &e) {
        EXPECT_EQ(e.Text(), "Exception \"EReadError\" with message \"Stream read error\" happens "
                            "during reading field \"ItemNum\".");
    }
    EXPECT_EQ(item.ItemName, "abc");
    EXPECT_EQ(item.ItemNum, 77);
}

TEST_F(BinarySerializerTest, ErrorDeepInsideIsWrappedOncePerLevel)
{
    TTestOrder order;
    order.ActionAuditor = "王";
    TTestAllKinds *line = order.GetLines()->Add();
    line->GetItems()->Add(NamedItem(0x11223344, "zz"));
    const std::string bytes = WriteRecord(&order, TTestOrder::kClassInfo);
    const std::size_t itemNum = bytes.find("\x44\x33\x22\x11");
    ASSERT_NE(itemNum, std::string::npos);

    const std::string inner = "Exception \"EReadError\" with message \"Stream read error\" happens "
                              "during reading field \"ItemNum\".";
    const std::string middle = "Exception \"EROException\" with message \"" + inner
                               + "\" happens during reading field \"Items\".";
    const std::string outer = "Exception \"EROException\" with message \"" + middle
                              + "\" happens during reading field \"Lines\".";
    EXPECT_EQ(ReadFailure(bytes.substr(0, itemNum + 2), TTestOrder::kClassInfo),
              "EROException: " + outer);
}

// --- Hostile messages ------------------------------------------------------------------------

TEST_F(BinarySerializerTest, HostileLengthsFailFastWithoutAllocatingThem)
{
    const std::string item = "TTestItem";
    const struct
    {
        const char *what;
        std::string bytes;
        const TROClassInfo *declared;
        const char *error; //!< the exception class the reader raises
    } cases[] = {
        {"array count 0x7FFFFFFF", Wire().U8(1).I32(0x7FFFFFFF).Bytes(),
         &TTestItemArray::kClassInfo, "EROException"},
        {"negative array count", Wire().U8(1).I32(-1).Bytes(), &TTestItemArray::kClassInfo,
         "EROException"},
        {"array count one beyond the bytes left", Wire().U8(1).I32(3).U8(0).U8(0).Bytes(),
         &TTestItemArray::kClassInfo, "EROException"},
        {"array count cut short", Wire().U8(1).Raw("\x01\x00").Bytes(),
         &TTestItemArray::kClassInfo, "EReadError"},
        {"class name length 0x7FFFFFFF", Wire().U8(1).I32(0x7FFFFFFF).Bytes(),
         &TTestItem::kClassInfo, "EROException"},
        {"negative class name length", Wire().U8(1).I32(-5).Bytes(), &TTestItem::kClassInfo,
         "EROException"},
        {"class name over 256 bytes", Wire().Record(std::string(300, 'A')).Bytes(),
         &TTestItem::kClassInfo, "EROException"},
        {"string length beyond the message", Wire().Record(item).I32(0x7FFFFFF0).Bytes(),
         &TTestItem::kClassInfo, "EROException"},
        {"negative string length", Wire().Record(item).I32(-1).Raw("abc").Bytes(),
         &TTestItem::kClassInfo, "EROException"},
        {"string longer than what is left", Wire().Record(item).I32(10).Raw("abc").Bytes(),
         &TTestItem::kClassInfo, "EROException"},
        {"binary length beyond the message",
         Wire()
             .Record("TTestAllKinds")
             .U8(1)          // Active
             .I32(0).I32(0)  // BigNum
             .I32(0)         // Count
             .U8(0).U8(0)    // Item, Items
             .Str("")        // Name
             .U8(1).I32(0x7FFFFFFF) // Photo
             .Bytes(),
         &TTestAllKinds::kClassInfo, "EROException"},
        {"nothing at all", std::string(), &TTestItem::kClassInfo, "EReadError"},
    };
    for (const auto &c : cases) {
        std::string failure;
        std::size_t largest = 0;
        {
            AllocationProbe probe;
            failure = ReadFailure(c.bytes, *c.declared);
            largest = probe.Largest();
        }
        EXPECT_EQ(failure.rfind(std::string(c.error) + ": ", 0), 0u) << c.what << ": " << failure;
        EXPECT_NE(failure.find("Stream read error"), std::string::npos) << c.what << ": " << failure;
        EXPECT_LE(largest, kProbeCap) << c.what << ": the reader allocated what the message claimed";
    }
}

TEST_F(BinarySerializerTest, StringLengthErrorsTellCorruptFromCutShort)
{
    // Longer than the whole message: a corrupt length, named in the text.
    TROBinaryMemoryStream a(Wire().I32(100).Raw("ab").Bytes());
    TROStreamSerializer sa(a);
    try {
        sa.ReadStringValue("F", "", -1);
        FAIL();
    } catch (const core::EROException &e) {
        EXPECT_EQ(e.Text(), "Stream read error: Invalid string length \"100\"");
    }
    // Within the message but past its end: the message was cut short.
    TROBinaryMemoryStream b(Wire().Raw("0123456789").I32(5).Raw("ab").Bytes());
    b.Seek(10);
    TROStreamSerializer sb(b);
    try {
        sb.ReadStringValue("F", "", -1);
        FAIL();
    } catch (const core::EReadError &e) {
        EXPECT_EQ(e.Text(), "Stream read error");
    }
    // The caller's limit counts GBK bytes.
    TROBinaryMemoryStream c(Wire().Str("\xD6\xD0\xCE\xC4").Bytes());
    TROStreamSerializer sc(c);
    EXPECT_THROW(sc.ReadStringValue("F", "", -1, 3), core::EROException);
    TROBinaryMemoryStream d(Wire().Str("\xD6\xD0\xCE\xC4").Bytes());
    TROStreamSerializer sd(d);
    EXPECT_EQ(sd.ReadStringValue("F", "", -1, 4), "中文");
}

TEST_F(BinarySerializerTest, ArrayCountMayUseEveryByteLeftForAbsentElements)
{
    auto items = ReadArray<TTestItemArray>(Wire().U8(1).I32(3).U8(0).U8(0).U8(0).Bytes());
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items->GetItems(i), nullptr) << i;
}

// A record that holds a record of its own class: the schema cannot say this, so
// it is written out here, to feed the reader an endless chain.
class TNode : public TROComplexType
{
public:
    static const TROClassInfo kClassInfo;
    static std::unique_ptr<TROComplexType> CreateInstance() { return std::make_unique<TNode>(); }
    const TROClassInfo &ClassInfo() const override { return kClassInfo; }

    std::unique_ptr<TROComplexType> Child;
};

void *NodeChild(TROComplexType &node)
{
    return &static_cast<TNode &>(node).Child;
}

const TROFieldInfo kNodeFields[] = {{"Child", TFieldKind::Record, &TNode::kClassInfo, &NodeChild}};
const TROFieldInfo *const kNodeWireOrder[] = {&kNodeFields[0]};
const TROClassInfo TNode::kClassInfo{"TNode",        &TROComplexType::kClassInfo,
                                     &TNode::CreateInstance, kNodeFields,
                                     kNodeWireOrder, nullptr};

std::string NodeChain(int depth)
{
    Wire wire;
    for (int i = 0; i < depth; ++i)
        wire.Record("TNode");
    return wire.U8(0).Bytes();
}

TEST_F(BinarySerializerTest, NestingIsBounded)
{
    RegisterROClass(TNode::kClassInfo);
    auto node = ReadRecord<TNode>(NodeChain(TROStreamSerializer::kMaxDepth));
    int depth = 0;
    for (const TROComplexType *n = node.get(); n; n = static_cast<const TNode *>(n)->Child.get())
        ++depth;
    EXPECT_EQ(depth, TROStreamSerializer::kMaxDepth);

    const std::string failure =
        ReadFailure(NodeChain(TROStreamSerializer::kMaxDepth + 1), TNode::kClassInfo);
    EXPECT_NE(failure.find("Stream read error: nesting too deep"), std::string::npos) << failure;

    // Far deeper than the limit still ends at the limit, not on the stack.
    const std::string deep = ReadFailure(NodeChain(100000), TNode::kClassInfo);
    EXPECT_NE(deep.find("nesting too deep"), std::string::npos);

    // The depth count unwinds with the error: the same serializer reads on.
    TROBinaryMemoryStream stream(NodeChain(TROStreamSerializer::kMaxDepth + 1)
                                 + NodeChain(TROStreamSerializer::kMaxDepth));
    TROStreamSerializer serializer(stream);
    EXPECT_THROW(serializer.ReadRecordValue("A", TNode::kClassInfo, nullptr, -1), core::EROException);
    stream.Seek(NodeChain(TROStreamSerializer::kMaxDepth + 1).size());
    EXPECT_NE(serializer.ReadRecordValue("B", TNode::kClassInfo, nullptr, -1), nullptr);
    UnregisterROClass(TNode::kClassInfo);
}

// --- The stream itself -----------------------------------------------------------------------

TEST(BinaryMemoryStreamTest, WriteOverwritesAndExtendsReadStopsAtTheEnd)
{
    TROBinaryMemoryStream stream;
    stream.Write("abcdef");
    stream.Seek(2);
    stream.Write("XYZW1");
    EXPECT_EQ(stream.Bytes(), "abXYZW1");
    EXPECT_EQ(stream.Position(), 7u);

    stream.Seek(5);
    char buf[8] = {};
    EXPECT_EQ(stream.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "W1");
    EXPECT_EQ(stream.Read(buf, sizeof buf), 0u);
    stream.Seek(100);
    EXPECT_EQ(stream.Position(), 7u);
}

TEST(BinaryMemoryStreamTest, CopyFromTakesAllBytesAndLeavesBothAtTheirEnd)
{
    TROBinaryMemoryStream source(std::string("\x00\x01\x02", 3));
    source.Seek(1);
    TROBinaryMemoryStream target("old content");
    target.CopyFrom(source);
    EXPECT_EQ(target.Bytes(), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(target.Position(), 3u);
    EXPECT_EQ(source.Position(), 3u);

    target.CopyFrom(target);
    EXPECT_EQ(target.Bytes(), std::string("\x00\x01\x02", 3));
}

} // namespace
