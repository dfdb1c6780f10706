// The card's byte encodings and the readers' block checks.
#include "CardsFixture.h"

namespace {

using namespace platform;
using cardstest::Failure;

// The byte offsets matter here because a plain integer copy on a little-endian machine would lay
// the bytes down in reverse.
TEST(CardCodecs, IntegersGoOntoTheCardBigEndian)
{
    TCardBlock block{};
    // 305419896 is 0x12345678, so offset 4 must hold 0x12 and offset 7 must hold 0x78.
    WriteCardInt(block, 4, 305419896);
    EXPECT_THAT(std::vector<int>(block.begin() + 4, block.begin() + 8),
                testing::ElementsAre(0x12, 0x34, 0x56, 0x78));
    EXPECT_EQ(ReadCardInt(block, 4), 305419896);
    EXPECT_EQ(BEToInt(IntToBE(1234567890u)), 1234567890u);
    // IntToBE returns an integer whose own bytes are swapped: 49 96 02 D2 becomes D2 02 96 49.
    // BEToInt swaps them back, which the line above relies on.
    EXPECT_EQ(IntToBE(0x499602D2u), 0xD2029649u);
}

// An amount is stored as a signed 64-bit count of ten-thousandths, high byte first. 12.34 becomes
// 123400, which is 0x01E208, and -1.25 becomes -12500, whose two's complement ends in CF 2C.
TEST(CardCodecs, MoneyKeepsFourDecimalsWithHalfToEven)
{
    struct Case
    {
        double value;
        TCardBytes8 bytes;
    };
    // The two ties show the rounding rule: 0.00025 is 2.5 units and goes down to the even 2, while
    // 0.00035 is 3.5 units and goes up to the even 4. Rounding halves upwards would give 3 for the
    // first.
    const Case cases[] = {
        {-1.25, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xCF, 0x2C}},
        {-0.5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEC, 0x78}},
        {0.00025, {0, 0, 0, 0, 0, 0, 0, 2}},
        {0.00035, {0, 0, 0, 0, 0, 0, 0, 4}},
        {0.00004, {0, 0, 0, 0, 0, 0, 0, 0}},
        {12.34, {0, 0, 0, 0, 0, 0x01, 0xE2, 0x08}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MoneyToBytes(c.value), c.bytes) << c.value;
    EXPECT_NEAR(BytesToMoney(MoneyToBytes(2468.13)), 2468.13, 0.0001);
    // 0.00004 is 0.4 of a unit, so it is stored as zero and cannot be recovered.
    EXPECT_EQ(BytesToMoney(MoneyToBytes(0.00004)), 0.0);
    EXPECT_NEAR(BytesToMoney(MoneyToBytes(12345.67)), 12345.67, 0.001);
}

// The year takes two bytes and month, day, hour, minute and second one each, which leaves a single
// byte for the milliseconds. Dividing them by four makes 999 fit, as 249.
TEST(CardCodecs, DateTimesKeepStepsOfFourMilliseconds)
{
    const core::TDateTime value = core::EncodeDateTime(2025, 1, 31, 23, 59, 58, 7);
    const TCardBytes8 bytes = DateTimeToBytes(value);
    // 2025 is 0x07E9 and 31 is 0x1F. The 7 milliseconds divide to 1 with the remainder dropped, so
    // they read back as 4.
    EXPECT_EQ(bytes, (TCardBytes8{0x07, 0xE9, 0x01, 0x1F, 0x17, 0x3B, 0x3A, 0x01}));
    EXPECT_EQ(core::DecodeDateTime(BytesToDateTime(bytes)).millisecond, 4);
    // Eight zero bytes are not a real date; they decode to the default date-time instead of
    // raising an error.
    EXPECT_EQ(BytesToDateTime(TCardBytes8{}), core::TDateTime{});
    EXPECT_NEAR(BytesToDateTime(DateTimeToBytes(core::TDateTime(12345.6789))).Value(), 12345.6789,
                0.00001);
    EXPECT_EQ(core::DecodeDateTime(BytesToDateTime(DateTimeToBytes(
                                       core::EncodeDateTime(2024, 2, 29, 1, 2, 3, 3))))
                  .millisecond,
              0);
}

TEST(CardCodecs, TextsAreSixteenGbkBytesPerBlock)
{
    // The seventeenth letter falls outside block 1 and is cut off.
    EXPECT_EQ(BlockToText(TextToBlock("ABCDEFGHIJKLMNOPQ", 1)), "ABCDEFGHIJKLMNOP");
    // A Chinese character takes two bytes in GBK, so a block holds eight of these nine and the cut
    // falls between characters.
    EXPECT_EQ(BlockToText(TextToBlock("张三李四王五赵六钱", 1)), "张三李四王五赵六");
    // Ten characters end inside block 1, so block 2 comes out as all zeros.
    EXPECT_EQ(TextToBlock("1234567890", 2), TCardBlock{});
    EXPECT_EQ(BlockToText(TextToBlock(" 1234567890 ", 1)), "1234567890");
    const std::string id = "110101199001011234";
    // An 18-digit number is split 16 and 2; joining the two blocks in order restores it.
    EXPECT_EQ(BlockToText(TextToBlock(id, 1)) + BlockToText(TextToBlock(id, 2)), id);
}

TEST(CardCodecs, StateNames)
{
    // The codes 1, 2, 4 and 8 look like flags but are compared as whole values: 3 is unknown, not
    // a mix of 1 and 2.
    const std::pair<int, const char *> cases[] = {{0, "白卡"}, {1, "中心初始化"}, {2, "分店发卡"},
                                                  {4, "回收"}, {8, "已切换为电子卡"}, {5, "未知卡状态"},
                                                  {3, "未知卡状态"}};
    for (const auto &[state, name] : cases)
        EXPECT_EQ(CardStateName(state), name) << state;
}

// Every fourth block, 3, 7 and so on up to 63, is a sector's trailer. Data calls must keep off
// those blocks and control calls must use nothing else.
TEST(CardBlockChecks, DataBlocksAndTrailers)
{
    using devices::cards::TCardReader;
    std::string cls;
    EXPECT_EQ(Failure([] { TCardReader::CheckDataBlock(7); }, &cls), "程序错误: 块号7不是数据块！");
    EXPECT_EQ(cls, "EInvalidDataBlock");
    EXPECT_EQ(Failure([] { TCardReader::CheckDataBlock(63); }), "程序错误: 块号63不是数据块！");
    // A number outside 0 to 63 gets the range message, not the one about the kind of block.
    EXPECT_EQ(Failure([] { TCardReader::CheckDataBlock(-1); }), "程序错误: 块号-1越界(0-63)！");
    EXPECT_EQ(Failure([] { TCardReader::CheckDataBlock(64); }), "程序错误: 块号64越界(0-63)！");
    EXPECT_EQ(Failure([] { TCardReader::CheckCtlBlock(8); }), "程序错误: 块号8不是控制块！");
    EXPECT_EQ(Failure([] { TCardReader::CheckCtlBlock(64); }), "程序错误: 块号64超出越界(0-63)！");
    // Failure gives an empty string when the call throws nothing, so "" means the block was
    // accepted.
    for (const int ok : {0, 1, 2, 62})
        EXPECT_EQ(Failure([ok] { TCardReader::CheckDataBlock(ok); }), "") << ok;
    EXPECT_EQ(Failure([] { TCardReader::CheckCtlBlock(63); }), "");
}

// These names end up in messages users see, such as "[消费异常][EDcRfError: ...]", so renaming a class
// changes that text.
TEST(CardErrors, ClassNames)
{
    EXPECT_STREQ(ECardError("x").ClassName(), "ECardError");
    EXPECT_STREQ(ECardReadError("x").ClassName(), "ECardReadError");
    EXPECT_STREQ(EDcRfError("x").ClassName(), "EDcRfError");
    EXPECT_STREQ(EMWRfError("x").ClassName(), "EMWRfError");
    EXPECT_STREQ(EKPHMWRfError("x").ClassName(), "EKPHMWRfError");
    EXPECT_STREQ(EInvalidCardBlock("x").ClassName(), "EInvalidCardBlock");
    EXPECT_STREQ(EInvalidDataBlock("x").ClassName(), "EInvalidDataBlock");
    EXPECT_STREQ(ECardServiceError("x").ClassName(), "ECardServiceError");
    EXPECT_STREQ(EMifareCardError("x").ClassName(), "EMifareCardError");
    EXPECT_EQ(Failure([] { CardServiceFactory(); }), "ICardServiceFactory接口尚未实现！");
}

} // namespace
