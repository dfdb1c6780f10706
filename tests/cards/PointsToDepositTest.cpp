// Points into stored value: the opening with its rule, the amount offered and its checks, and the
// conversion against the tenant server's member centre on loopback (typed cards) or through the
// point service and a simulated IC card, with the journal that keeps a lost reply from being
// sent twice and a card write the reader refused for the card's next read.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/points/PointDepositViews.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/points/PointsToDepositModel.h"
#include "core/Format.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"

#include <gmock/gmock.h>
#include "services/jsonrpc/PeerOutcome.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <filesystem>

namespace cards {
namespace {

using fakecenter::TenantFault;
using testsupport::PromptKind;

// Printed in decimal this is "18193", the text ReadPhysicalNum hands the model as the number of
// the card on the reader. The test of a replaced card depends on the centre answering with another
// number than this one.
constexpr std::uint32_t kSerial = 0x4711;

// Wires a PointsToDepositModel to RPC services that talk to the base fixture's server, and
// replaces the till's own surroundings (clock, waiting, printing, numbering) with members a test
// can set or read back. Tests build the model themselves, because one model carries out at most
// one conversion.
class PointsToDepositTest : public membertest::MemberCentreTest
{
protected:
    // The journal directory carries the fixture's address in its name, so fixtures alive at the
    // same moment do not write into each other's journal. The ports are filled in the body, once
    // the services and the journal they refer to exist.
    PointsToDepositTest()
        : members(services::rpc::CoMemberRpcService::Create(*callers))
        , cardService(services::rpc::CoCardRemoteRpcService::Create(*callers))
        , journalDir(std::filesystem::temp_directory_path() /
                     ("w122d-deposit-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
        , journal(journalDir)
    {
        clock.now = core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0);
        // The same customer and the same 250 points as in TypedCard, so the server and the opened
        // card agree on what is available. Change both together.
        Tenant().AddMember({{"customerId", 4001}, {"name", "王五"}, {"level", 1}, {"point", 250}});
        till.BookCode = "4020";
        till.BranchNum = 5;
        till.BranchName = "五号店";
        till.Operator = "张三";
        till.MachineId = "aa-bb";
        ports.Prompt = &prompt;
        ports.Clock = &clock;
        ports.Journal = &journal;
        ports.Sleeper = &sleeper;
        // Card number 17 is the one known here; another number comes back as null, as for a card
        // that cannot be found.
        ports.LoadCardUser = [this](int num, const std::string &, const std::string &) {
            return num == 17 ? TypedUser() : nullptr;
        };
        // Goes to the server for its answer, so a test steers the limit through the tenant's data
        // set or a planned fault instead of replacing the port.
        ports.CheckDayLimit = [this](const std::string &customerId, double money) {
            return members->CheckTransferDepositMoneyDayLimit("4020", customerId, money);
        };
        // Counts from one for each fixture: the first conversion of a test takes "40200501", the
        // second "40200502". The leading "A" the tests expect on the deposit is put on by the
        // conversion, not here.
        ports.NextDepositFid = [this] { return "4020050" + std::to_string(++fids); };
        // The port returns nothing, so an exception is the one way this call can tell the model
        // that the sending failed or that its outcome is open.
        ports.SendToCentre = [this](const model::TConsumePoint &point, const model::TCardDeposit &deposit) {
            (void)cardService->ConsumePointToDepositV2(point, deposit);
        };
        // The read-back by deposit number. The server records it separately from the sending,
        // which lets a test count the two apart.
        ports.ReadDeposit = [this](const std::string &fid) { return members->ReadDeposit("4020", fid); };
        // Keeps the memo alone: the size of printed is the number of vouchers, its last element
        // the text of the latest.
        ports.Print = [this](const model::TConsumePoint &point) { printed.push_back(point.ConsumePointMemo); };
    }
    // The directory goes in the destructor's body, before any member is destroyed. A test that
    // wrote no entry is no problem, as remove_all accepts a path that does not exist.
    ~PointsToDepositTest() override { std::filesystem::remove_all(journalDir); }

    // Stands still until a test assigns now, so records and checks that take the time from the
    // port see the same moment in every run.
    struct TestClock final : core::IClock
    {
        core::TDateTime now;
        core::TDateTime Now() const override { return now; }
    };

    // Builds a new card user at each call, since the caller takes ownership. The figures come back
    // in the records sent: two deposits so far make the next one number 3, and the balance of 30
    // is sent as the balance before the deposit.
    std::unique_ptr<model::TCardUser> TypedUser() const
    {
        auto card = std::make_unique<model::TCardUser>();
        card->SystemBookCode = "4020";
        card->CardUserNum = 17;
        card->CardUserPrintedNum = "8800001234567";
        card->CardUserCardType = 1;
        card->CardUserStorage = "电子卡";
        card->CardUserEnrollShop = 5;
        card->CardUserDepositCount = 2;
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        auto balance = std::make_unique<model::TCardBalance>();
        balance->CardBalanceMoney = 30;
        card->SetCardBalance(std::move(balance));
        return card;
    }
    // A step is 100 points for 5 in money, so 200 points give 200 / 100 * 5 = 10 and -100 points
    // give -5. A balance type that is not empty turns the cash part of the deposit to zero and
    // leaves its money as it is.
    static std::unique_ptr<model::TPointDepositRule> Rule(const std::string &balanceType = "")
    {
        auto rule = std::make_unique<model::TPointDepositRule>();
        rule->PointValue = 100;
        rule->MoneyValue = 5;
        rule->RedemptionBalanceType = balanceType;
        return rule;
    }
    // The result of an opening, put together by hand, so that the conversion tests do not depend
    // on OpenPointToDeposit. The card owns its user, member and rule and is therefore moved into
    // the model.
    PointToDepositCard TypedCard(const std::string &balanceType = "") const
    {
        PointToDepositCard card;
        card.Medium = "磁条卡";
        card.CardUser = TypedUser();
        card.Member = std::make_unique<model::TCustomerDTO>();
        card.Member->CustomerId = 4001;
        card.Member->Name = "王五";
        card.Member->Level = 1;
        card.Member->Point = 250;
        card.Member->Phone = "13900000017";
        card.Rule = Rule(balanceType);
        return card;
    }
    // The parameters of each conversion the server recorded, in order of arrival. Element 1 is the
    // point record, element 2 the deposit. A conversion whose reply was dropped is listed as well,
    // which is what makes a second sending visible.
    std::vector<nlohmann::json> Sent() const
    {
        std::vector<nlohmann::json> sent;
        for (const auto &entry : server.JournalOf("CardJsonRPC.consumePointToDepositV2"))
            sent.push_back(entry.Params);
        return sent;
    }

    TestClock clock;
    std::unique_ptr<services::rpc::IMemberRpcService> members;
    std::unique_ptr<services::rpc::ICardRemoteRpcService> cardService;
    // Must stay declared before journal: members are initialised in the order of their
    // declaration, and the journal is constructed from this path.
    std::filesystem::path journalDir;
    params::TMoneyJournal journal;
    testsupport::RecordingSleeper sleeper;
    PointToDepositTill till;
    // Holds plain pointers to the prompt, clock, journal and sleeper of this fixture and lambdas
    // that capture it, so a model using these ports must not outlive the test.
    PointToDepositPorts ports;
    int fids = 0;
    std::vector<std::string> printed;
};

// Goes through the opening from its refusals to its success, changing one port at a time. With 250
// points and steps of 100 the offer is two whole steps, 200 points, worth 10; the remaining 50
// points stay with the member.
TEST_F(PointsToDepositTest, TheOpeningNeedsARuleAndOffersTheLargestConvertibleMultiple)
{
    PointToDepositOpenPorts open;
    open.Prompt = &prompt;
    open.BookCode = "4020";
    open.ReadCardUser = [this](const std::string &, const std::string &) { return TypedUser(); };
    // An empty text means there is no objection to the card's state.
    open.CheckState = [](const model::TCardUser &) { return std::string(); };
    open.CardTypeEnabled = [](int) { return true; };
    open.ReadMember = [](int) {
        auto member = std::make_unique<model::TCustomerDTO>();
        member->Level = 1;
        member->Point = 250;
        return member;
    };
    // Two rounds: no rule at all, then a rule whose points for a step are left at their default.
    // The elements of an initializer list are const and cannot be moved out, so the port below
    // gets a plain pointer and makes its own object at each call.
    for (const auto &rule : {std::unique_ptr<model::TPointDepositRule>(), std::make_unique<model::TPointDepositRule>()}) {
        const model::TPointDepositRule *given = rule.get();
        open.ReadRule = [given]() -> std::unique_ptr<model::TPointDepositRule> {
            if (!given)
                return nullptr;
            auto copy = std::make_unique<model::TPointDepositRule>();
            copy->MoneyValue = 5; // but no points a step
            return copy;
        };
        // Both rounds end in the same message: a rule without points for a step counts as no rule,
        // since no number of steps could be worked out from it.
        prompt.ExpectMessage("当前没有设置兑换规则！");
        EXPECT_EQ(OpenPointToDeposit("磁条卡", "P17", "P17", open), nullptr);
    }

    open.ReadRule = [] { return Rule(); };
    open.ReadCardUser = [this](const std::string &, const std::string &) {
        auto card = TypedUser();
        // The operator chose an electronic card while the card user says it is stored on a
        // magnetic one. The two must agree, or a card could be used without being present.
        card->CardUserStorage = "磁条卡";
        return card;
    };
    prompt.ExpectMessage("当前会员卡非电子卡，必须使用实体卡操作！");
    EXPECT_EQ(OpenPointToDeposit("电子卡", "P17", "P17", open), nullptr);

    // Puts back the card user whose storage is electronic, so the same call that was just refused
    // now opens.
    open.ReadCardUser = [this](const std::string &, const std::string &) { return TypedUser(); };
    std::unique_ptr<PointToDepositCard> card = OpenPointToDeposit("电子卡", "P17", "P17", open);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Medium, "磁条卡") << "an electronic card is a card given by number";
    PointsToDepositModel model(std::move(*card), till, ports);
    EXPECT_EQ(model.Available(), 250);
    EXPECT_DOUBLE_EQ(model.Points(), 200);
    EXPECT_EQ(model.DepositText(), "10");
    EXPECT_EQ(model.RuleText(), "积分每100分，换储值金额5元");
    // A negative number of points is allowed and takes money back out of the stored value: -100
    // points are one step backwards, -5.
    model.SetPoints(-100);
    EXPECT_DOUBLE_EQ(model.Deposit(), -5);
}

// Runs the checks made before anything is sent, using one model throughout, which also shows that
// a refused attempt does not use up its single conversion.
TEST_F(PointsToDepositTest, PointsThatAreNoWholeStepOrMoreThanAvailableAreRefused)
{
    const struct
    {
        double points;
        const char *refusal;
    } cases[] = {
        {150, "兑换积分必须为[100]的整数倍！"},
        {300, "[兑换积分]大于[可用积分]，不能操作！"},
        {0, "兑换积分数为零，输入有误！"},
    };
    PointsToDepositModel model(TypedCard(), till, ports);
    for (const auto &c : cases) {
        model.SetPoints(c.points);
        prompt.ExpectMessage(c.refusal);
        EXPECT_FALSE(model.Exchange()) << c.points;
        EXPECT_TRUE(model.ExchangeEnabled()) << "a refusal leaves the action open";
    }

    // the day's limit: a refusal and a failure of the check both save nothing
    model.SetPoints(200);
    // First the centre answers that the limit is reached, then the check itself fails. Both must
    // stop the conversion, but the cashier sees different words: a plain message for the first, an
    // error box for the second.
    Tenant().SetDataSet("pointDepositDayLimit", false);
    prompt.ExpectMessage("当日积分转储值已达到上限，请明天再进行操作！");
    EXPECT_FALSE(model.Exchange());
    server.PlanFault("CustomerRPC.checkTransferDepositMoneyDayLimit",
                     TenantFault{TenantFault::Kind::ErrorWithCode, 3, "上限服务不可用"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_FALSE(model.Exchange());
    // Only the beginning of the message is compared; what follows it is the reason of the failure.
    EXPECT_NE(prompt.Shown().back().text.find("校验上限失败:"), std::string::npos) << prompt.Shown().back().text;
    // Covers all the attempts above: not one of them reached the centre with a conversion.
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(model.ExchangeEnabled());
}

// Compares the two records as the server received them, for a plain rule, a rule with a balance
// type and a conversion backwards.
TEST_F(PointsToDepositTest, ATypedCardSendsBothRecordsUnderOneNumberAndPrints)
{
    const struct
    {
        const char *balanceType;
        double points;
        const char *cash;
        const char *money;
        const char *type;
        const char *memo;
    } cases[] = {
        {"", 200, "10.00", "10.00", "存款", "积分转储值,存入金额[10]元"},
        {"BONUS", 200, "0.00", "10.00", "存款", "积分转储值,存入金额[10]元"},
        {"", -100, "-5.00", "-5.00", "反存款", "积分转储值,存入金额[-5]元"},
    };
    for (const auto &c : cases) {
        // A new model for each row, because after a success the model refuses to convert again.
        PointsToDepositModel model(TypedCard(c.balanceType), till, ports);
        model.SetPoints(c.points);
        // Points below zero are confirmed by the cashier first. The prompt is expected for that
        // row alone, the other two must go through without a question.
        if (c.points < 0)
            prompt.ExpectConfirm("如果[兑换积分]小于0，系统将对消费卡做积分反消费操作！是否继续？").Answer(true);
        ASSERT_TRUE(model.Exchange()) << c.balanceType << c.points;
        // Sent returns a temporary, so the parameters are copied into a local here; the two
        // references below point into that copy.
        const nlohmann::json params = Sent().back();
        const nlohmann::json &point = params.at(1);
        const nlohmann::json &deposit = params.at(2);
        EXPECT_EQ(point["consumePointMemo"], c.memo);
        EXPECT_EQ(point["consumePointType"], "积分转储值");
        EXPECT_DOUBLE_EQ(point["consumePointPoint"].get<double>(), c.points);
        EXPECT_DOUBLE_EQ(point["consumePointBalance"].get<double>(), 250);
        // The conversion has already drawn its number, so fids holds the one just used:
        // "A40200501" in the first row, "A40200503" in the last.
        EXPECT_EQ(deposit["depositFid"], "A4020050" + std::to_string(fids));
        EXPECT_EQ(deposit["depositCash"], c.cash) << c.balanceType;
        EXPECT_EQ(deposit["depositMoney"], c.money);
        EXPECT_EQ(deposit["depositType"], c.type);
        // The card had two deposits, so this is the third. The balance in the next line is still
        // 30.00, the amount before this deposit is added.
        EXPECT_EQ(deposit["depositCount"], 3);
        EXPECT_EQ(deposit["depositBalance"], "30.00");
        EXPECT_EQ(deposit["depositPaymentTypeName"], "积分");
        EXPECT_EQ(deposit["depositCategory"], 1);
        EXPECT_EQ(printed.back(), c.memo);
        EXPECT_FALSE(model.ExchangeEnabled());
    }
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_TRUE(journal.Files().empty()) << "a finished conversion leaves no journal entry";

    // with the print tips on the voucher is asked for first
    ports.AskBeforePrint = [] { return true; };
    PointsToDepositModel asked(TypedCard(), till, ports);
    // Declining the voucher does not undo or stop the conversion: Exchange still succeeds, and the
    // count of vouchers stays at the three from the loop.
    prompt.ExpectConfirm("是否需要打印积分兑换凭证！").Answer(false);
    ASSERT_TRUE(asked.Exchange());
    EXPECT_EQ(printed.size(), 3u);
    // The full printed card number must not reach the log during any of these conversions.
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("8800001234567"), std::string::npos) << line;
}

// Sets two failures side by side: a lost reply, where the deposit may exist and has to be looked
// up, and a refusal, where the centre has said that it booked nothing.
TEST_F(PointsToDepositTest, AReplyLostAfterBookingIsReadBackAndNeverSentTwice)
{
    TenantFault lost{TenantFault::Kind::DropBeforeReply};
    // The server books the conversion first and drops the connection afterwards. Without this the
    // read-back would have no deposit to find.
    lost.AfterEffect = true;
    server.PlanFault("CardJsonRPC.consumePointToDepositV2", lost);
    PointsToDepositModel model(TypedCard(), till, ports);
    // The sending failed, yet the result is a success: the model asks for the deposit by its
    // number, finds it and goes on to print as if the reply had come.
    ASSERT_TRUE(model.Exchange());
    EXPECT_EQ(Sent().size(), 1u) << "the read-back found the deposit";
    EXPECT_EQ(server.JournalOf("CardRPC.readDeposit").size(), 1u);
    EXPECT_EQ(printed.size(), 1u);
    // A second press of the action returns false without a prompt and without a sending, so the
    // member's points cannot be taken twice from this screen.
    EXPECT_FALSE(model.Exchange()) << "the screen converts once";
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(journal.Files().empty());

    // the centre refusing outright: nothing booked, nothing left to settle
    server.PlanFault("CardJsonRPC.consumePointToDepositV2",
                     TenantFault{TenantFault::Kind::ErrorWithCode, 3, "积分不足"});
    PointsToDepositModel refused(TypedCard(), till, ports);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_FALSE(refused.Exchange());
    // Unlike an unanswered post, a clear refusal closes the journal entry, so the next login has
    // nothing to look into.
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(printed.size() == 1u) << "no voucher for a conversion that failed";
}

//! Every post unanswered: the conversion stays in flight under its number, the cashier is told
//! that number and its money in the till's words (never the transport's), and the next login's
//! read-back completes it once the centre answers.
TEST_F(PointsToDepositTest, AConversionOfUnknownOutcomeIsNamedWithItsNumberAndMoneyAndKeptInFlight)
{
    // Three faults, so that repeated posts of the same conversion meet a 502 as well and not a
    // working server.
    for (int i = 0; i < 3; ++i)
        server.PlanFault("CardJsonRPC.consumePointToDepositV2", {TenantFault::Kind::Http502});
    PointsToDepositModel model(TypedCard(), till, ports);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(model.Exchange());
    const std::string told = prompt.Shown().back().text;
    // The fixture's first number, and 200 points at 5 for each 100 as the money.
    EXPECT_NE(told.find("A40200501"), std::string::npos) << told;
    EXPECT_NE(told.find("10.00"), std::string::npos) << told;
    // Works because "A40200501" does not itself contain "502". The fixture's second number,
    // "A40200502", does, so another conversion made ahead of this one would make the check fail
    // for the wrong reason.
    EXPECT_EQ(told.find("502"), std::string::npos) << told;
    ASSERT_EQ(journal.Files().size(), 1u);
    // In flight means the outcome is open: the entry must survive, as it is what carries the
    // number to look up later.
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Stage, params::TMoneyStage::InFlight);
    EXPECT_TRUE(printed.empty());
}

//! A conversion of 10.00 for card 17 left in the journal under its deposit number at that stage.
params::TMoneyEntry ConversionEntry(const char *number, params::TMoneyStage stage)
{
    params::TMoneyEntry entry;
    entry.Kind = kPointToDepositJournal;
    entry.DocumentNum = number;
    entry.Stage = stage;
    auto deposit = std::make_unique<model::TCardDeposit>();
    deposit->SystemBookCode = "4020";
    // The deposit carries the same number as the entry. The read-back looks for the record, the
    // journal for the entry, and both have to mean the same conversion.
    deposit->DepositFid = entry.DocumentNum;
    deposit->DepositCustNum = 17;
    deposit->DepositMoney = 10;
    entry.Records.push_back(std::move(deposit));
    return entry;
}

// Settles a leftover entry through a read-back that gives a clear answer, once with the deposit
// and once without.
TEST_F(PointsToDepositTest, ALeftEntryIsFinishedWhenTheCentreHoldsTheDepositAndDroppedWhenNot)
{
    for (const bool held : {true, false}) {
        // Even an entry at stage Done is checked against the centre: what the read-back returns
        // decides whether the deposit is stored at the till.
        params::TMoneyEntry entry = ConversionEntry(held ? "A1" : "A2", params::TMoneyStage::Done);
        journal.Write(entry);
        std::vector<std::string> stored;
        const auto result = ResolvePointToDeposit(
            entry, journal,
            [held](const model::TCardDeposit &sent) -> std::unique_ptr<model::TCardDeposit> {
                // Null is a definite answer, the centre does not hold the deposit. A read-back
                // that cannot tell throws instead, as in the next test.
                if (!held)
                    return nullptr;
                auto copy = std::make_unique<model::TCardDeposit>();
                copy->Assign(&sent);
                return copy;
            },
            [&stored](const model::TCardDeposit &d) { stored.push_back(d.DepositFid); });
        // held: the conversion is completed and named at the login; not held: nothing moved
        EXPECT_EQ(result, held ? params::TMoneyResolution::Completed : params::TMoneyResolution::Done);
        EXPECT_EQ(stored, held ? std::vector<std::string>{"A1"} : std::vector<std::string>{});
        // Clears the journal between the rounds, so A1 is not lying beside A2.
        journal.Remove(entry);
    }
}

//! A conversion whose read-back cannot tell, found not booked by a manager: the centre keeps no
//! undoing of it, so his word is not taken as the centre's: the conversion stays open with his
//! finding, and the centre's own answer later settles it (completed where it holds the deposit).
TEST_F(PointsToDepositTest, AConversionFoundNotBookedWaitsForTheCentresOwnAnswer)
{
    params::TMoneyEntry entry = ConversionEntry("A3", params::TMoneyStage::InFlight);
    journal.Write(entry);
    bool centreAnswers = false;
    const auto readBack = [&centreAnswers](const model::TCardDeposit &sent) -> std::unique_ptr<model::TCardDeposit> {
        // Throwing means nothing was learnt, which must not be taken for the null of a deposit
        // that is not held.
        if (!centreAnswers)
            throw std::runtime_error("HTTP/1.1 502 Bad Gateway");
        auto copy = std::make_unique<model::TCardDeposit>();
        copy->Assign(&sent);
        return copy;
    };
    std::vector<std::string> stored;
    const auto store = [&stored](const model::TCardDeposit &d) { stored.push_back(d.DepositFid); };
    {
        // The manager's finding holds for this block only. The later call, outside it, has to be
        // settled by the centre's answer alone.
        const services::TStandInAnswer finding(services::EHeld::NotHeld);
        EXPECT_EQ(ResolvePointToDeposit(entry, journal, readBack, store), params::TMoneyResolution::Pending);
        // Shows that the finding was really asked for; Pending by itself would also be the result
        // of a read-back that merely failed.
        EXPECT_TRUE(finding.Taken());
    }
    ASSERT_EQ(journal.Files().size(), 1u) << "kept open with his finding";
    // The finding is written into the stored entry, so it is still there when the journal is read
    // again later.
    EXPECT_NE(params::TMoneyJournal::Read(journal.Files()[0]).LastError.find("资金未发生"), std::string::npos);
    centreAnswers = true;
    // The centre's answer overrules the finding: the manager found nothing booked, the centre
    // holds the deposit, and the conversion is completed with it.
    EXPECT_EQ(ResolvePointToDeposit(entry, journal, readBack, store), params::TMoneyResolution::Completed);
    EXPECT_EQ(stored, std::vector<std::string>{"A3"}) << "the centre held it: kept at the till once";
    journal.Remove(entry);
}

// Drives the dialog by keys without running its event loop: typing into the points field must
// reach the model, and the deposit shown must follow.
TEST_F(PointsToDepositTest, TheScreenOffscreenConvertsThePointsTypedIn)
{
    // Qt needs its application object before the first widget is constructed.
    uitest::EnsureApp();
    PointsToDepositModel model(TypedCard(), till, ports);
    ui::DialogContext context;
    TFrmTouchPointToDeposit view(model, context);
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("积分转储值"));
    EXPECT_EQ(view.PointsEdit()->text(), "200");
    // The field opens with the offered 200, so it is emptied first; otherwise the typed digits
    // would be added to it.
    view.PointsEdit()->clear();
    QTest::keyClicks(view.PointsEdit(), "100");
    EXPECT_EQ(view.DepositEdit()->text(), "5");
    // F2 converts and closes the dialog. As exec was not called, the outcome is read from
    // result().
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].at(2)["depositMoney"], "5.00");
}

//! One opening of an IC card, and what it came to.
struct IcOpeningCase
{
    const char *name;
    int state;
    // The tenant number stored on the card. It is a number there, while the opening is given its
    // own as the text "4020".
    int book;
    int level;       //!< -1: the card has no member
    bool readFails;
    const char *refusal; //!< empty: the screen opens
    const char *medium;  //!< the medium it opens with
};

// Each row lays a different card before the opening; the part after the loop deals with the
// password. IC cards are read through ReadIcCard, so no printed number is passed in.
TEST_F(PointsToDepositTest, AnIcCardOpensWhenItIsOfThisTenantAndItsMemberHasALevel)
{
    const IcOpeningCase cases[] = {
        {"issued", platform::cardstate::Issued, 4020, 1, false, "", "IC卡"},
        {"switched to electronic", platform::cardstate::ECard, 4020, 1, false, "", "磁条卡"},
        {"other tenant", platform::cardstate::Issued, 4021, 1, false,
         "会员卡号[P17]为非本帐套发售的卡号，不允许使用！", ""},
        {"member without level", platform::cardstate::Issued, 4020, 0, false, "当前会员卡未设置等级，无法录入！", ""},
        {"no member", platform::cardstate::Issued, 4020, -1, false, "会员卡号[P17]没有身份，无法使用！", ""},
        {"unreadable", platform::cardstate::Issued, 4020, 1, true, "读卡失败，请检查卡片是否放置正确！", ""},
    };
    for (const IcOpeningCase &c : cases) {
        std::vector<std::string> readByNumber;
        PointToDepositOpenPorts open;
        open.Prompt = &prompt;
        open.BookCode = "4020";
        open.ReadRule = [] { return Rule(); };
        open.ReadCardUser = [&](const std::string &printedNum, const std::string &physicalNum) {
            readByNumber.push_back(printedNum + "/" + physicalNum);
            return TypedUser();
        };
        open.CheckState = [](const model::TCardUser &) { return std::string(); };
        open.CardTypeEnabled = [](int) { return true; };
        open.ReadIcCard = [&c]() {
            // Stands for a reader that finds no card. The opening has to turn the exception into
            // its own message and not let it through.
            if (c.readFails)
                throw std::runtime_error("no card");
            platform::TCardData data = membertest::CardSeventeen(c.state, "P17");
            data.CenterData.BookCode = c.book;
            return data;
        };
        open.ReadMember = [&c](int) -> std::unique_ptr<model::TCustomerDTO> {
            // A level of -1 stands for no member at all, while level 0 returns a member who has
            // none. The two are refused with different messages.
            if (c.level < 0)
                return nullptr;
            auto member = std::make_unique<model::TCustomerDTO>();
            member->Level = c.level;
            return member;
        };
        if (*c.refusal)
            prompt.ExpectMessage(c.refusal);
        const std::unique_ptr<PointToDepositCard> card = OpenPointToDeposit("IC卡", "", "", open);
        EXPECT_EQ(card != nullptr, !*c.refusal) << c.name;
        if (card) {
            EXPECT_EQ(card->Medium, c.medium) << c.name;
        }
        if (c.state == platform::cardstate::ECard) {
            // The card's printed number "P17" is handed over twice, joined here by a slash. One
            // element also proves the user was fetched just once.
            EXPECT_EQ(readByNumber, (std::vector<std::string>{"P17/P17"})) << "the printed number as both numbers";
        }
    }

    // the password rule: asked for a card with a password, never after a customer payment code
    PointToDepositOpenPorts open;
    open.Prompt = &prompt;
    open.BookCode = "4020";
    open.ReadRule = [] {
        auto rule = Rule();
        rule->CheckPsw = true;
        return rule;
    };
    open.CardTypeEnabled = [](int) { return true; };
    open.ReadIcCard = [] { return membertest::CardSeventeen(platform::cardstate::Issued, "P17"); };
    open.IcCardPassword = [](const platform::TCardData &) { return std::string("123456"); };
    open.ReadMember = [](int) {
        auto member = std::make_unique<model::TCustomerDTO>();
        member->Level = 1;
        return member;
    };
    int asked = 0;
    // The comma expression counts the question and then answers that the password is wrong.
    open.VerifyPassword = [&asked](const std::string &) { return ++asked, false; };
    EXPECT_EQ(OpenPointToDeposit("IC卡", "", "", open), nullptr) << "a wrong password ends the opening silently";
    open.LastInputWasPayCode = true;
    EXPECT_NE(OpenPointToDeposit("IC卡", "", "", open), nullptr);
    // Still one from the first opening: after a payment code the second opening succeeds although
    // VerifyPassword would have refused it.
    EXPECT_EQ(asked, 1);
}

// --- IC cards --------------------------------------------------------------------------------

class IcPointsToDepositTest : public PointsToDepositTest
{
protected:
    // Runs after the base constructor, so it adds the ports an IC card needs and replaces
    // LoadCardUser, which there knew card 17 only.
    IcPointsToDepositTest()
    {
        smart.LayCard(Card());
        // A new service at each call, but over the same simulated card, so what one service writes
        // the next one reads.
        ports.CardService = [this] { return smart.CreateCardService(); };
        ports.ReadPhysicalNum = [this] { return std::to_string(smart.CreateCardService()->GetSerialNo()); };
        // Records the deposit number with the point record's type, which shows both that the two
        // records came together and how often they were saved.
        ports.SaveThroughPointService = [this](const model::TConsumePoint &point, const model::TCardDeposit &deposit) {
            saved.push_back(deposit.DepositFid + "/" + point.ConsumePointType);
            return std::make_unique<model::TClientPoint>();
        };
        ports.UploadDeposit = [this](const model::TCardDeposit &deposit) { uploads.push_back(deposit.DepositFid); };
        // the centre's card user of the card on the reader
        ports.LoadCardUser = [](int num, const std::string &printedNum, const std::string &physicalNum) {
            auto card = std::make_unique<model::TCardUser>();
            card->CardUserNum = num;
            card->CardUserPrintedNum = printedNum;
            card->CardUserPhysicalNum = physicalNum;
            card->SetCardUserState(model::MakeState(3, "初始化|启用"));
            return card;
        };
    }
    // Starts with 20 on the card from one deposit. The offered 200 points add 10, so 30 means
    // credited once, 20 not at all and 40 twice.
    static platform::TCardData Card()
    {
        platform::TCardData data = membertest::CardSeventeen(platform::cardstate::Issued, "P17");
        data.SerialNo = kSerial;
        data.TotalData.DepositCount = 1;
        data.PurseData.TotalDeposit = 20;
        data.PurseData.Balance = 20;
        return data;
    }
    // Differs from a typed card in where the data comes from: the card user is dropped and the
    // card's own data put in. The user is then obtained through LoadCardUser during the
    // conversion.
    PointToDepositCard IcCard() const
    {
        PointToDepositCard card = TypedCard();
        card.Medium = "IC卡";
        card.CardUser.reset();
        card.CardData = Card();
        return card;
    }
    // Reads the simulated card itself, so the tests judge what was really written and not what the
    // model believes.
    double Balance() { return smart.CreateCardService()->GetBalance(); }

    testsupport::SimulatedSmartCard smart;
    std::vector<std::string> saved;
    std::vector<std::string> uploads;
};

// A failed write is reported and tried again, and the repetition is limited to the card: the point
// service saves and the deposit is uploaded a single time.
TEST_F(IcPointsToDepositTest, TheCardIsCreditedOnceEvenWhenAWriteFailsFirst)
{
    PointsToDepositModel model(IcCard(), till, ports);
    smart.Field().FailNth("write", 1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    ASSERT_TRUE(model.Exchange());
    EXPECT_DOUBLE_EQ(Balance(), 30);
    EXPECT_EQ(saved, (std::vector<std::string>{"A40200501/积分转储值"}));
    EXPECT_EQ(uploads, (std::vector<std::string>{"A40200501"}));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(printed.size(), 1u);
}

//! The card is credited once the till holds both records; the member's points at the centre move
//! by the movement the till sends, which stays open under the deposit's number until the centre
//! holds it: taken, it goes; never sent (the centre not reached), the login sends it under the
//! same number; refused by the centre, or its outcome not learnt, it stays open for a person
//! (the centre answers no read of a movement: a refusal may hide a booking, and sent again the
//! points could be taken twice), the cashier told its number and points.
TEST_F(IcPointsToDepositTest, InLocalDataModeTheMovementStaysOpenUnderItsNumberUntilTheCentreHoldsIt)
{
    till.LocalDataMode = true;
    std::vector<std::string> movements;
    std::vector<std::string> kindsInFlight;
    // Empty while the centre accepts movements; otherwise it throws the failure to be tried. The
    // order in SaveClientPoint matters: the journal is looked at first, then the failure is
    // raised, so movements lists only what the centre took.
    std::function<void()> fail;
    ports.SaveClientPoint = [&](const model::TClientPoint &point) {
        // the movement is journaled before it goes
        for (const auto &file : journal.Files())
            kindsInFlight.push_back(params::TMoneyJournal::Read(file).Kind);
        if (fail)
            fail();
        movements.push_back(point.ClientPointMemo + "/" + point.CustomerId);
    };
    // Makes one conversion on a card set back to 20, so the balance must be 30 every time. Each
    // call draws the next number, "A40200501" up to "A40200504". An empty text means that no
    // prompt may appear.
    const auto convert = [&](const std::string &told) {
        smart.Field().RemoveCards();
        smart.LayCard(Card());
        PointsToDepositModel model(IcCard(), till, ports);
        if (!told.empty())
            prompt.Expect(PromptKind::SystemBox, told).WithCaption("错误");
        EXPECT_TRUE(model.Exchange()) << "the till holds both records; the card is written all the same";
        EXPECT_DOUBLE_EQ(Balance(), 30);
    };
    // Searches by kind and number, because entries from earlier conversions of this test stay open
    // beside the one wanted.
    const auto openEntry = [&](const std::string &fid) {
        for (const auto &file : journal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (entry.Kind == kPointToDepositPointsJournal && entry.DocumentNum == fid)
                return std::optional<params::TMoneyEntry>(std::move(entry));
        }
        return std::optional<params::TMoneyEntry>();
    };

    convert("");
    EXPECT_EQ(movements, (std::vector<std::string>{"积分转储值,存入金额[10]元/4001"}));
    // Asks only that the movement's kind is among them, since other entries may lie in the journal
    // at that moment.
    EXPECT_THAT(kindsInFlight, ::testing::Contains(std::string(kPointToDepositPointsJournal)));
    EXPECT_TRUE(journal.Files().empty()) << "a movement the centre took is closed";

    // Never sent: kept numbered, and the login sends it under the same number, once.
    fail = [] { throw services::ERpcNotSent("Socket Error # 10061 Connection refused."); };
    // ERpcNotSent proves that the movement did not leave the till. That proof is what allows it to
    // be sent again later without taking the points twice.
    convert(core::Format(kPointToDepositPointsNotSent, "A40200502", 200.0));
    std::optional<params::TMoneyEntry> unsent = openEntry("A40200502");
    ASSERT_TRUE(unsent);
    EXPECT_EQ(unsent->Stage, params::TMoneyStage::Numbered);
    EXPECT_FALSE(params::CheckedByHand(*unsent)) << "the till sends it by itself";
    // Goes through the port, so the failure set in fail also applies when the movement is sent
    // again.
    const auto send = [&](const model::TClientPoint &point) { ports.SaveClientPoint(point); };
    EXPECT_EQ(ResolvePointToDepositPoints(*unsent, journal, send), params::TMoneyResolution::Pending)
        << "still not reached";
    fail = nullptr;
    EXPECT_EQ(ResolvePointToDepositPoints(*unsent, journal, send), params::TMoneyResolution::Completed);
    // One from the first conversion and one from this entry; the attempt in between failed before
    // it was recorded.
    EXPECT_EQ(movements.size(), 2u) << "sent once the centre is reached";

    // The centre's refusal: kept open for a person, as one whose outcome is not learnt (nothing
    // reads it back); the cashier told its number and the centre's words.
    fail = [] { throw services::ERpcRefused("会员中心不可用"); };
    convert(core::Format(kPointToDepositPointsRefused, "A40200503", 200.0, std::string("会员中心不可用")));
    std::optional<params::TMoneyEntry> refused = openEntry("A40200503");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Stage, params::TMoneyStage::Unknown);
    EXPECT_TRUE(params::CheckedByHand(*refused));
    fail = nullptr;
    // The centre would accept the movement now, as fail is empty, but an entry marked for a person
    // is not sent even then.
    EXPECT_EQ(ResolvePointToDepositPoints(*refused, journal, send), params::TMoneyResolution::Pending);
    EXPECT_EQ(movements.size(), 2u) << "a refusal is never sent again by itself";

    // A failure that proves nothing: the movement may be booked, so it stays open, marked for a
    // person, and the cashier is told its number and points; the card is written all the same.
    fail = [] { throw std::runtime_error("Connection Closed Gracefully."); };
    convert(core::Format(kPointToDepositPointsUnknown, "A40200504", 200.0));
    std::optional<params::TMoneyEntry> open = openEntry("A40200504");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->Stage, params::TMoneyStage::Unknown);
    EXPECT_TRUE(params::CheckedByHand(*open));
}

// The numbers are compared before anything is saved, so the refusal leaves neither a record at the
// point service nor a change on the card.
TEST_F(IcPointsToDepositTest, ACardTheCentreKnowsUnderOtherNumbersIsRefused)
{
    ports.LoadCardUser = [](int num, const std::string &printedNum, const std::string &) {
        auto card = std::make_unique<model::TCardUser>();
        card->CardUserNum = num;
        card->CardUserPrintedNum = printedNum;
        card->CardUserPhysicalNum = "99999"; // the card it was replaced by
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        return card;
    };
    PointsToDepositModel model(IcCard(), till, ports);
    prompt.ExpectMessage("该用户已换新卡，旧卡不允许使用！");
    EXPECT_FALSE(model.Exchange());
    EXPECT_TRUE(saved.empty());
    EXPECT_DOUBLE_EQ(Balance(), 20);
}

TEST_F(IcPointsToDepositTest, AWriteGivenUpIsMadeAtTheCardsNextRead)
{
    PointsToDepositModel model(IcCard(), till, ports);
    // Every permitted attempt fails and each shows its own error box. After the last one the
    // cashier is asked whether to give up, and the yes ends the conversion without a credit.
    for (int nth = 1; nth <= kCardWriteAttempts; ++nth) {
        smart.Field().FailNth("write", nth, devices::cards::RfFault::Raise);
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    }
    prompt.ExpectConfirm(iccardtexts::kGiveUp).Answer(true);
    EXPECT_FALSE(model.Exchange());
    EXPECT_DOUBLE_EQ(Balance(), 20);
    EXPECT_FALSE(model.ExchangeEnabled()) << "the records stand: the screen never converts again";
    // The entry left behind is what the next read of the card works from; without it the 10 would
    // be recorded but missing on the card.
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(printed.size(), 0u);

    // Gets the prompt, the journal and the card service only. The missing credit is made from the
    // journal entry, without a new deposit number or a second call to the point service.
    IcCardParts parts;
    parts.Prompt = &prompt;
    parts.Journal = &journal;
    parts.CardService = [this] { return smart.CreateCardService(); };
    const auto written = WritePendingDeposits(smart.CreateCardService()->ReadCardData(false), parts);
    ASSERT_TRUE(written.has_value());
    // Once the credit is written, the read that found the entry may carry on with the card.
    EXPECT_EQ(written->What, IcReadResolution::Next::Proceed);
    EXPECT_DOUBLE_EQ(Balance(), 30);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(saved.size(), 1u) << "the point service saved once";
}

} // namespace
} // namespace cards
