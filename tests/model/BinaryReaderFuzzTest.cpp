// Seeded random messages for the binary reader: noise, and mutations of a
// valid order with nested arrays. The reader may only ever answer with the
// till's own exceptions; under AddressSanitizer this also proves it reads and
// frees nothing it should not. A message it does accept must survive a second
// pass unchanged: what is written from a read record reads back to the same bytes.
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/testmodel.h"

#include "RegisteredTestModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <typeinfo>
#include <string>

namespace {

using namespace model;

class BinaryReaderFuzzTest : public testsupport::RegisteredTestModel
{
};

std::string ValidOrderMessage()
{
    TTestOrder order;
    order.ActionAuditor = "张三";
    order.ActionAuditTime = core::EncodeDateTime(2024, 6, 18, 20, 15, 0, 0);
    order.BranchExtend1 = "1";
    order.BranchExtend10 = "十";
    order.CancelItemNeedNote = true;
    order.GetHeader()->Name = "header";
    order.GetHeader()->GetItem()->ItemName = "头";
    for (int i = 0; i < 3; ++i) {
        TTestAllKinds *line = order.GetLines()->Add();
        line->Name = "line " + std::to_string(i);
        line->Count = i;
        line->BigNum = (std::int64_t{1} << 33) * (i + 1);
        line->Price = 1.25 * i;
        line->Active = i % 2 == 0;
        line->GetPhoto()->Write(std::string(static_cast<std::size_t>(i) * 3, '\x7F'));
        for (int j = 0; j <= i; ++j) {
            TTestItem *item = line->GetItems()->Add();
            item->ItemNum = 100 * i + j;
            item->ItemName = "商品" + std::to_string(j);
        }
        line->GetItems()->Add(std::unique_ptr<TTestItem>());
    }
    order.GetLines()->Add(std::unique_ptr<TTestAllKinds>());

    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue("Order", &order, TTestOrder::kClassInfo, -1);
    return stream.Bytes();
}

std::string Write(const TROComplexType *value, const TROClassInfo &declared)
{
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    if (declared.IsArray())
        serializer.WriteArrayValue("Value", value, declared, -1);
    else
        serializer.WriteRecordValue("Value", value, declared, -1);
    return stream.Bytes();
}

std::unique_ptr<TROComplexType> Read(const std::string &bytes, const TROClassInfo &declared)
{
    TROBinaryMemoryStream stream(bytes);
    TROStreamSerializer serializer(stream);
    return declared.IsArray() ? serializer.ReadArrayValue("Value", declared, nullptr, -1)
                              : serializer.ReadRecordValue("Value", declared, nullptr, -1);
}

// Lengths and counts that sit on the edges the reader must check.
std::int32_t InterestingInt(std::mt19937 &rng, std::size_t messageSize)
{
    const std::int32_t values[] = {0,
                                   1,
                                   -1,
                                   2,
                                   255,
                                   256,
                                   257,
                                   0x7FFFFFFF,
                                   static_cast<std::int32_t>(0x80000000u),
                                   static_cast<std::int32_t>(messageSize),
                                   static_cast<std::int32_t>(messageSize) + 1,
                                   static_cast<std::int32_t>(messageSize / 2)};
    return values[std::uniform_int_distribution<std::size_t>(0, std::size(values) - 1)(rng)];
}

std::string Mutate(std::string bytes, std::mt19937 &rng)
{
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    const int steps = 1 + static_cast<int>(pick(3));
    for (int s = 0; s < steps; ++s) {
        switch (pick(5)) {
        case 0: // flip a byte
            if (!bytes.empty())
                bytes[pick(bytes.size() - 1)] = static_cast<char>(pick(255));
            break;
        case 1: // an edge value over four bytes
            if (bytes.size() >= 4) {
                const std::size_t at = pick(bytes.size() - 4);
                const auto v = static_cast<std::uint32_t>(InterestingInt(rng, bytes.size()));
                for (int i = 0; i < 4; ++i)
                    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
            }
            break;
        case 2: // cut
            bytes.resize(pick(bytes.size()));
            break;
        case 3: // insert noise
            bytes.insert(pick(bytes.size()), std::string(1 + pick(7), static_cast<char>(pick(255))));
            break;
        case 4: // repeat a stretch, as a confused sender might
            if (!bytes.empty()) {
                const std::size_t from = pick(bytes.size() - 1);
                const std::size_t len = pick(bytes.size() - from);
                bytes.insert(pick(bytes.size()), bytes.substr(from, len));
            }
            break;
        default: // drop a stretch
            if (!bytes.empty()) {
                const std::size_t from = pick(bytes.size() - 1);
                bytes.erase(from, pick(bytes.size() - from));
            }
            break;
        }
    }
    return bytes;
}

//! Reads one message; fails the test on anything but a till exception, and
//! checks that an accepted message is stable under write-then-read.
void Probe(const std::string &bytes, const TROClassInfo &declared, unsigned seed, int iteration,
           int &accepted)
{
    try {
        std::unique_ptr<TROComplexType> value = Read(bytes, declared);
        ++accepted;
        const std::string once = Write(value.get(), declared);
        std::unique_ptr<TROComplexType> again = Read(once, declared);
        const std::string twice = Write(again.get(), declared);
        EXPECT_EQ(once, twice) << "seed " << seed << " iteration " << iteration;
    } catch (const core::Exception &) {
        // The only acceptable way to refuse a message.
    } catch (const std::exception &e) {
        ADD_FAILURE() << "seed " << seed << " iteration " << iteration << ": "
                      << typeid(e).name() << " " << e.what();
    }
}

TEST_F(BinaryReaderFuzzTest, MutatedOrdersRaiseOnlyTillExceptions)
{
    const std::string valid = ValidOrderMessage();
    // The untouched message reads, as a sanity check of the harness.
    ASSERT_NE(Read(valid, TTestOrder::kClassInfo), nullptr);

    int accepted = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 1500; ++i)
            Probe(Mutate(valid, rng), TTestOrder::kClassInfo, seed, i, accepted);
    }
    // Some mutations land in string bodies or numbers and still read.
    EXPECT_GT(accepted, 0);
}

TEST_F(BinaryReaderFuzzTest, NoiseRaisesOnlyTillExceptions)
{
    int accepted = 0;
    for (unsigned seed : {11u, 12u}) {
        std::mt19937 rng(seed);
        auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
        for (int i = 0; i < 1500; ++i) {
            std::string bytes;
            // Often start like a real value so that the noise gets past the header.
            switch (pick(2)) {
            case 0: bytes = std::string("\x01\x0A\x00\x00\x00TTestOrder", 15); break;
            case 1: bytes = std::string("\x01", 1); break;
            default: break;
            }
            const std::size_t length = pick(96);
            for (std::size_t b = 0; b < length; ++b)
                bytes += static_cast<char>(pick(255));
            Probe(bytes, TTestOrder::kClassInfo, seed, i, accepted);
            Probe(bytes, TTestAllKindsArray::kClassInfo, seed, i, accepted);
        }
    }
    SUCCEED() << accepted << " noise messages happened to read";
}

} // namespace
