// How the initialisation runs pick their cards: the numbers that follow, the skip list and its
// bound, the magnetic range checks, and the IC loop on a hand-moved scheduler over a simulated
// card on the reader (the card's own steps recorded here; their work is tested with the steps).
#include "TillFixture.h"
#include "cards/init/CardInitRuns.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cards {
namespace {

using testsupport::PromptKind;

TEST(CardInitNumbersTest, TheNextNumberCountsUpTheTail)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"10000009", "10000010"}, {"1999", "2000"},         {"X001234", "X001235"}, {"A001234", "A001235"},
        {"9999999", "10000000"},  {"0000000", "0000001"},   {"ABC", ""},            {"", ""},
        {"AB12C34", "AB12C35"},   {"HEAD0000099", "HEAD0000100"},
    };
    for (const auto &[number, next] : cases)
        EXPECT_EQ(NextPrintedNum(number), next) << number;
}

TEST(CardInitNumbersTest, TheSkipListLeavesOutItsNumbersAndGivesUpWhenItTakesThemAll)
{
    const SkipList end = ParseSkipList("4,,88", false);
    EXPECT_EQ(end.Entries, (std::vector<std::string>{"4", "88"}));
    EXPECT_TRUE(MatchesSkipList(end, "1234"));
    EXPECT_TRUE(MatchesSkipList(end, "1088"));
    EXPECT_FALSE(MatchesSkipList(end, "1843"));
    const SkipList contains = ParseSkipList("4", true);
    EXPECT_TRUE(MatchesSkipList(contains, "1843"));
    EXPECT_FALSE(MatchesSkipList(ParseSkipList("", true), "1843"));

    EXPECT_EQ(AdvancePrintedNum(" 13 ", &end), "15");
    EXPECT_EQ(AdvancePrintedNum("0039", &contains), "0050");
    EXPECT_EQ(AdvancePrintedNum("13", nullptr), "14");
    const SkipList everyDigit = ParseSkipList("0,1,2,3,4,5,6,7,8,9", false);
    EXPECT_EQ(AdvancePrintedNum("10", &everyDigit), std::nullopt);
    // a number without digits has no next: the search ends at once
    EXPECT_EQ(AdvancePrintedNum("ABC", &everyDigit), "");

    EXPECT_EQ(PadNumberLeft("7", 4), "0007");
    EXPECT_EQ(PadNumberLeft("12345", 3), "123");
    EXPECT_EQ(PadNumberLeft("12", 2), "12");
}

TEST(CardInitNumbersTest, AMagneticRangeIsCheckedAndCounted)
{
    struct Case
    {
        const char *start;
        const char *end;
        std::string error;
        std::size_t count;
        std::string first;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"A0098", "A0102", "", 5, "A0098", "A0102"},
        {"0001", "0500", "", 500, "0001", "0500"},
        {"0001", "0501", inittexts::kRangeTooLong, 0, "", ""},
        {"1001", "1000", "", 0, "", ""},
        {"A12", "B12", inittexts::kStartMalformed, 0, "", ""},
        {"A12", "A1B", inittexts::kEndMalformed, 0, "", ""},
        {"123", "1234", inittexts::kLengthsDiffer, 0, "", ""},
        {"10", "15", "", 6, "10", "15"},
    };
    for (const Case &c : cases) {
        const MagneticRange range = CheckMagneticRange(c.start, c.end);
        EXPECT_EQ(range.Error, c.error) << c.start << "-" << c.end;
        if (!range.Error.empty())
            continue;
        const std::vector<std::string> numbers = MagneticRangeNumbers(range, nullptr);
        ASSERT_EQ(numbers.size(), c.count) << c.start;
        if (c.count) {
            EXPECT_EQ(numbers.front(), c.first);
            EXPECT_EQ(numbers.back(), c.last);
        }
    }
    const SkipList four = ParseSkipList("4", false);
    EXPECT_EQ(MagneticRangeNumbers(CheckMagneticRange("10", "15"), &four),
              (std::vector<std::string>{"10", "11", "12", "13", "15"}));
    const SkipList one = ParseSkipList("1", true);
    EXPECT_TRUE(MagneticRangeNumbers(CheckMagneticRange("10", "15"), &one).empty());
}

class IcInitLoopTest : public params::testing::TillTest
{
public:
    IcInitLoopTest()
        : smart(&state)
    {}
    IcInitLoopParts Parts()
    {
        IcInitLoopParts parts;
        parts.Prompt = &prompt;
        parts.Scheduler = &scheduler;
        parts.CardService = [this] { return smart.CreateCardService(); };
        parts.Create = [this](const std::string &serial) {
            calls.push_back("create " + serial);
            if (!createError.empty())
                throw std::runtime_error(createError);
            auto card = std::make_unique<model::TCardUser>();
            card->CardUserNum = static_cast<int>(calls.size());
            card->CardUserPhysicalNum = serial;
            return card;
        };
        parts.Write = [this](model::TCardUser &card) -> std::optional<bool> {
            calls.push_back("write " + card.CardUserPhysicalNum);
            if (writeFails)
                return std::nullopt;
            return false;
        };
        parts.DepositDue = [this] { return withDeposit; };
        parts.Deposit = [this](model::TCardUser &card, bool) {
            calls.push_back("deposit " + card.CardUserPhysicalNum);
            return depositFailure;
        };
        return parts;
    }
    void Tick() { scheduler.Advance(std::chrono::seconds(1)); }
    //! Takes the card off the reader and lays a blank one.
    void LayBlank(std::uint32_t serial)
    {
        smart.Field().RemoveCards();
        smart.LayEncryptedCard(serial);
    }

    testsupport::ManualScheduler scheduler;
    testsupport::SimulatedSmartCard smart;
    InitRunState runState{true};
    std::vector<std::string> calls;
    std::string createError;
    bool writeFails = false;
    bool withDeposit = false;
    std::string depositFailure;
};

TEST_F(IcInitLoopTest, EachNewBlankCardIsInitialisedOnceAndTheNumberMovesOn)
{
    IcInitLoop loop(Parts(), runState);
    loop.PrintedNum = "0013";
    loop.CardTypeChosen = true;
    loop.Skip = ParseSkipList("4", false);
    loop.StartPause();
    EXPECT_EQ(loop.Caption(), "暂停(F2)");
    EXPECT_TRUE(loop.TimerOn());

    Tick(); // no card on the reader
    EXPECT_EQ(loop.Tip(), "请将卡[0013]放置读卡器上");
    EXPECT_TRUE(loop.TimerOn());

    LayBlank(501);
    Tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"create 501", "write 501"}));
    EXPECT_EQ(loop.Tip(), "卡片[0013]初始化成功");
    EXPECT_TRUE(loop.OkPicture());
    EXPECT_EQ(loop.PrintedNum, "0015");
    EXPECT_EQ(runState.LastSerial, "501");

    Tick(); // the card written still lies on the reader
    Tick();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(loop.Cards().size(), 1u);

    LayBlank(502);
    Tick();
    EXPECT_EQ(calls.back(), "write 502");
    EXPECT_EQ(loop.PrintedNum, "0016");

    loop.StartPause(); // pause
    EXPECT_EQ(loop.Caption(), "开始(F2)");
    EXPECT_FALSE(loop.TimerOn());
    EXPECT_EQ(runState.LastSerial, "");
}

//! Lays a card of that state in place of the blank one.
std::function<void(IcInitLoopTest &)> UsedCard(int cardState)
{
    return [cardState](IcInitLoopTest &t) {
        platform::TCardData used;
        used.SerialNo = 601;
        used.IssueData.State = cardState;
        t.smart.Field().RemoveCards();
        t.smart.LayCard(used);
    };
}

TEST_F(IcInitLoopTest, AFailureStopsTheLoopWithItsTip)
{
    struct Case
    {
        const char *name;
        std::function<void(IcInitLoopTest &)> arrange;
        std::string tip;
        std::size_t calls;
    };
    const std::vector<Case> cases = {
        {"initialised card", UsedCard(platform::cardstate::Initialised), inittexts::kCardUsed, 0},
        {"issued card", UsedCard(platform::cardstate::Issued), inittexts::kCardUsed, 0},
        {"centre refuses", [](IcInitLoopTest &t) { t.createError = "表面卡号已存在"; }, "初始化失败: 表面卡号已存在", 1},
        {"write fails", [](IcInitLoopTest &t) { t.writeFails = true; }, inittexts::kWriteFailed, 2},
        {"deposit fails",
         [](IcInitLoopTest &t) {
             t.withDeposit = true;
             t.depositFailure = "发卡成功，但数据库存款失败。";
         },
         "发卡成功，但数据库存款失败。", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        createError.clear();
        writeFails = false;
        withDeposit = false;
        depositFailure.clear();
        LayBlank(600);
        c.arrange(*this);
        IcInitLoop loop(Parts(), runState);
        loop.PrintedNum = "77";
        loop.CardTypeChosen = true;
        loop.StartPause();
        Tick();
        EXPECT_EQ(loop.Tip(), c.tip);
        EXPECT_EQ(calls.size(), c.calls);
        EXPECT_FALSE(loop.Running());
        EXPECT_FALSE(loop.TimerOn());
        EXPECT_EQ(loop.Caption(), "开始(F2)");
        EXPECT_EQ(loop.PrintedNum, "77");
    }
}

TEST_F(IcInitLoopTest, TheDepositFollowsTheWriteAndTheInputIsCheckedEveryTick)
{
    withDeposit = true;
    IcInitLoop loop(Parts(), runState);
    loop.PrintedNum = "";
    loop.CardTypeChosen = true;
    loop.StartPause();
    Tick();
    EXPECT_EQ(loop.Tip(), "请输入消费卡表面号");
    EXPECT_EQ(loop.Focus(), "edtPrintedNum");
    EXPECT_FALSE(loop.Running());

    loop.PrintedNum = "9";
    loop.CardTypeChosen = false;
    loop.StartPause();
    Tick();
    EXPECT_EQ(loop.Tip(), "请选择消费卡类型");
    EXPECT_EQ(loop.Focus(), "CmbCardtype");

    loop.CardTypeChosen = true;
    loop.PrintedNum = std::string(21, '1');
    prompt.Expect(PromptKind::Tip, "表面卡号不能超过20位。");
    loop.StartPause();
    EXPECT_FALSE(loop.Running());

    loop.PrintedNum = "9";
    LayBlank(700);
    loop.StartPause();
    Tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"create 700", "write 700", "deposit 700"}));
    EXPECT_EQ(loop.Tip(), "卡片[9]初始化成功，卡存款成功");
    EXPECT_EQ(loop.PrintedNum, "10");

    loop.Jump();
    EXPECT_EQ(loop.PrintedNum, "11");
    EXPECT_EQ(loop.Tip(), "请将卡[11]放置读卡器上");
}

TEST_F(IcInitLoopTest, ASkipListTakingEveryNumberStopsTheRun)
{
    IcInitLoop loop(Parts(), runState);
    loop.PrintedNum = "20";
    loop.CardTypeChosen = true;
    loop.Skip = ParseSkipList("0,1,2,3,4,5,6,7,8,9", false);
    LayBlank(800);
    loop.StartPause();
    Tick();
    EXPECT_EQ(loop.Tip(), inittexts::kSkipExhausted);
    EXPECT_FALSE(loop.Running());
    EXPECT_EQ(loop.PrintedNum, "20");
    EXPECT_EQ(loop.Cards().size(), 1u);
}

TEST_F(IcInitLoopTest, EqualNumbersAreAskedAndNoClearsTheNumber)
{
    IcInitLoopParts parts = Parts();
    parts.IdEqualNeedTip = true;
    IcInitLoop loop(std::move(parts), runState);
    loop.PrintedNum = "900";
    loop.CardTypeChosen = true;
    LayBlank(900);
    prompt.ExpectConfirm("卡号[900]表面卡号和物理卡号一致，是否继续？").Answer(false);
    loop.StartPause();
    Tick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(loop.PrintedNum, "");
    EXPECT_FALSE(loop.Running());
}

} // namespace
} // namespace cards
