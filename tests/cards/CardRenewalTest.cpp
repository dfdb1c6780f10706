// The card renewal's model over a till session (book 4020, branch 5, 2026-03-02 10:30) against
// the tenant server's member centre on loopback, with a simulated card on the reader and the
// card journal in a temporary folder: the proposed dates, the payment type codes, the checks
// before anything is recorded, and a central failure after the fee that the journal's resolver
// records once.
#include "CardRenewalFixture.h"
#include "ScriptedOnlinePayments.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/common/DepositPaymentTypes.h"
#include "cards/renewal/RenewalModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/money/FindingChecks.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardOpResolvers.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using json = nlohmann::json;
using testsupport::PromptKind;

//! A scripted online channel lent to a renewal screen, its pay orders numbered by a prefix and the
//! renewal's number, "线上结算" offered after "现金".
struct RenewalChannel
{
    RenewalParts Lend(RenewalParts parts, const std::string &prefix)
    {
        parts.PaymentTypes = [] { return std::vector<std::string>{"现金", "线上结算"}; };
        parts.OnlinePayments = &payments;
        parts.Scheduler = &scheduler;
        parts.Dispatcher = &dispatcher;
        parts.RunUntil = [this](const std::function<bool()> &done) {
            cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
        };
        parts.BuildPayOrder = [prefix](const model::TRelatCard &renewal, const std::string &, const std::string &) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = prefix + renewal.RelatCardFid;
            return order;
        };
        return parts;
    }

    cardstest::ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
};

TEST_F(CardRenewalTest, TheNewDateCountsFromTheExpiryOrFromNowWhenExpired)
{
    const core::TDateTime today = clock.Now();
    struct Case
    {
        const char *name;
        core::TDateTime expiry;
        core::TDateTime expected;
    };
    const std::vector<Case> cases = {
        {"next month", Day(2026, 4, 2), Day(2027, 4, 2)},
        {"expired", Day(2025, 12, 1), Day(2027, 3, 2)},
        {"today", Day(2026, 3, 2), Day(2027, 3, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::DateOf(RenewalNewDeadline(1, c.expiry, today)), c.expected);
    }
    const std::vector<std::pair<std::string, int>> codes = {{"现金", 1}, {"银联卡", 2}, {"支票", 3}, {"储值券", 0}};
    for (const auto &[name, code] : codes)
        EXPECT_EQ(CardFeePaymentTypeCode(name, false), code) << name;
    EXPECT_EQ(CardFeePaymentTypeCode("微信", true), 6);
}

TEST_F(CardRenewalTest, ATypedCardIsRenewedAtTheCentreAndTheVoucherOffered)
{
    CentralCard(51, "磁条卡", Day(2026, 4, 2));
    RenewalModel model(Parts());
    ASSERT_TRUE(model.Open("磁条卡", "P51", "", 51));
    EXPECT_EQ(model.PaymentType(), "现金");
    EXPECT_EQ(model.Fee(), 20);
    EXPECT_FALSE(model.FeeEditable());
    EXPECT_EQ(core::DateOf(model.NewDeadline()), Day(2027, 4, 2));

    prompt.ExpectConfirm("是否需要打印续卡凭证！").Answer(true);
    EXPECT_TRUE(model.Confirm());
    ASSERT_NE(model.Record(), nullptr);
    EXPECT_EQ(model.Record()->RelatCardPaymentType, 1);
    EXPECT_EQ(model.Record()->RelatCardMoney, 20);
    EXPECT_EQ(CentralRenewals(51), 1u);
    EXPECT_EQ(printed, std::vector<std::string>{"R1"});
    EXPECT_EQ(stored, std::vector<std::string>{"R1"});
    EXPECT_TRUE(journal.Files().empty());
}

//! The centre's refusal of a cash renewal is told once, as a refusal: no fee is said to be kept,
//! nothing stays in the journal, nothing is retried at the next login. A renewal whose reply is
//! lost after the centre recorded it is named with its number and amount and read back by the
//! resolver without a second record.
TEST_F(CardRenewalTest, ARefusalIsToldOnceAndAnUnknownRenewalIsNamedAndReadBack)
{
    CentralCard(51, "磁条卡", Day(2026, 4, 2));
    RenewalModel refused(Parts());
    ASSERT_TRUE(refused.Open("磁条卡", "P51", "", 51));
    server.PlanFault("CardRPC.relat", {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "会员卡已挂失"});
    prompt.Expect(PromptKind::SystemBox, "续卡失败：3 : 会员卡已挂失");
    EXPECT_FALSE(refused.Confirm());
    EXPECT_TRUE(journal.Files().empty()) << "nothing left to retry";
    EXPECT_EQ(CentralRenewals(51), 0u);

    RenewalModel lost(Parts());
    ASSERT_TRUE(lost.Open("磁条卡", "P51", "", 51));
    server.PlanFault("CardRPC.relat", {fakecenter::TenantFault::Kind::CutBody});
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(lost.Confirm());
    const std::vector<std::string> told = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].rfind("续卡单[R2]金额[20.00]会员中心尚未确认是否登记", 0), 0u)
        << "the number and fee, not the transport's words: " << told[1];
    EXPECT_EQ(CentralRenewals(51), 1u);
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());
    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    EXPECT_EQ(params::CardRenewalResolver(services)(entry, journal), params::TMoneyResolution::Completed);
    EXPECT_EQ(CentralRenewals(51), 1u) << "read back, never recorded twice";
}

//! A cash renewal the centre never confirmed stops the card's next renewal: the gate reads it
//! back by its number and completes it (sent again only when the centre holds none), then tells
//! the cashier it is done and takes no second fee; while the centre cannot answer, the key is
//! refused with the earlier renewal's number and amount.
TEST_F(CardRenewalTest, AnUnconfirmedRenewalIsCompletedBeforeTheCardsNextOneAndNoSecondFeeIsTaken)
{
    CentralCard(52, "磁条卡", Day(2026, 4, 2));
    RenewalModel lost(Parts());
    ASSERT_TRUE(lost.Open("磁条卡", "P52", "", 52));
    server.PlanFault("CardRPC.relat", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(lost.Confirm());
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(CentralRenewals(52), 0u);

    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    params::RegisterMoneyResolver(params::cardop::kRenewal, params::CardRenewalResolver(services));
    RenewalModel next(Parts());
    ASSERT_TRUE(next.Open("磁条卡", "P52", "", 52));
    server.PlanFault("CardRPC.findRelatCardByCardUserNum", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::SystemBox,
                  "此卡上一笔续卡[R1]金额[20.00]会员中心登记结果仍未确认，核实前不能再次续卡！");
    EXPECT_FALSE(next.Confirm());
    EXPECT_EQ(CentralRenewals(52), 0u);

    // completed by the key's read-back: the card is renewed, the screen closes (a further key
    // would renew the same year again)
    prompt.Expect(PromptKind::SystemBox, "此卡上一笔续卡[R1]金额[20.00]已核实登记完成，请重新读卡确认后再操作！");
    EXPECT_TRUE(next.Confirm());
    params::UnregisterMoneyResolver(params::cardop::kRenewal);
    EXPECT_EQ(CentralRenewals(52), 1u) << "the earlier renewal completed, no second one";
    EXPECT_EQ(numbered, 1) << "no second renewal numbered";
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The renewal's read-back lists the card user's renewals: a reply that carries no list (the
//! centre's code in its place) proves nothing of the renewal, so it is not taken as "not held" and
//! nothing is sent again on it; a read that answers with the list completes it once.
TEST_F(CardRenewalTest, AReadBackWithoutItsListCannotTellAndSendsNothingAgain)
{
    CentralCard(53, "磁条卡", Day(2026, 4, 2));
    RenewalModel lost(Parts());
    ASSERT_TRUE(lost.Open("磁条卡", "P53", "", 53));
    fakecenter::TenantFault booked{fakecenter::TenantFault::Kind::DropBeforeReply};
    booked.AfterEffect = true;
    server.PlanFault("CardRPC.relat", booked);
    server.PlanFault("CardRPC.findRelatCardByCardUserNum", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(lost.Confirm());
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());

    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    server.ClearFaults();
    server.PlanFault("CardRPC.findRelatCardByCardUserNum", {fakecenter::TenantFault::Kind::ResultCode, 1, "处理中"});
    EXPECT_EQ(params::CardRenewalResolver(services)(entry, journal), params::TMoneyResolution::Pending);
    EXPECT_EQ(server.JournalOf("CardRPC.relat").size(), 1u) << "sent again on a read that held no list";
    EXPECT_EQ(params::CardRenewalResolver(services)(entry, journal), params::TMoneyResolution::Completed);
    EXPECT_EQ(server.JournalOf("CardRPC.relat").size(), 1u);
    EXPECT_EQ(CentralRenewals(53), 1u);

    // the screen's own read of a refusal the centre booked behind: such a reply does not prove
    // the refusal, so the renewal is kept open, never forgotten
    CentralCard(55, "磁条卡", Day(2026, 4, 2));
    RenewalModel refused(Parts());
    ASSERT_TRUE(refused.Open("磁条卡", "P55", "", 55));
    fakecenter::TenantFault behind{fakecenter::TenantFault::Kind::ErrorWithCode, 3, "处理失败"};
    behind.AfterEffect = true;
    server.PlanFault("CardRPC.relat", behind);
    server.PlanFault("CardRPC.findRelatCardByCardUserNum", {fakecenter::TenantFault::Kind::ResultCode, 1, "处理中"});
    const std::size_t open = journal.Files().size();
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(refused.Confirm());
    server.ClearFaults();
    EXPECT_EQ(CentralRenewals(55), 1u);
    EXPECT_EQ(journal.Files().size(), open + 1) << "a renewal the centre holds forgotten on a read without its list";
}

//! A renewal a manager wrongly found booked ("资金已发生") is kept at the till and its voucher
//! printed on his word; once the centre answers that it holds none, the check of his finding sends
//! the renewal under its number and leaves the till's own record and voucher as they are (a
//! second local row, or a key the local store refuses, would leave the check waiting for good).
TEST_F(CardRenewalTest, ARenewalFoundBookedWronglyIsSentOnceTheCentreAnswersAndNotKeptOrPrintedAgain)
{
    CentralCard(54, "磁条卡", Day(2026, 4, 2));
    RenewalModel lost(Parts());
    ASSERT_TRUE(lost.Open("磁条卡", "P54", "", 54));
    server.PlanFault("CardRPC.relat", {fakecenter::TenantFault::Kind::Http502});
    for (int i = 0; i < 40; ++i)
        server.PlanFault("CardRPC.findRelatCardByCardUserNum", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(lost.Confirm());
    ASSERT_EQ(journal.Files().size(), 1u);

    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    services.StoreRenewal = [this](const model::TRelatCard &renewal) { stored.push_back(renewal.RelatCardFid); };
    services.PrintRenewal = [this](const model::TRelatCard &renewal) { printed.push_back(renewal.RelatCardFid); };
    params::RegisterMoneyResolver(params::cardop::kRenewal, params::CardRenewalResolver(services));
    const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::Closed);
    EXPECT_EQ(stored, std::vector<std::string>{"R1"}) << "kept on his word";
    EXPECT_EQ(printed, std::vector<std::string>{"R1"});

    server.ClearFaults();
    EXPECT_EQ(CentralRenewals(54), 0u);
    prompt.Expect(PromptKind::LongMessage);
    params::ResolveAllMoneyRoads(journal, &prompt);
    params::UnregisterMoneyResolver(params::cardop::kRenewal);
    const std::vector<std::string> told = prompt.Texts(PromptKind::LongMessage);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back().find("[店长王]核实为资金已发生，对方核实为资金未发生"), std::string::npos) << told.back();
    EXPECT_EQ(CentralRenewals(54), 1u) << "sent under its number";
    EXPECT_EQ(stored, std::vector<std::string>{"R1"}) << "the till's record kept a second time";
    EXPECT_EQ(printed, std::vector<std::string>{"R1"}) << "its voucher printed a second time";
    EXPECT_EQ(params::FindingChecksKept(journal), 0u) << "the check still waits";
}

//! 续卡 paid by a code whose answer never comes, the cashier leaving the question with 关闭: the
//! screen says which renewal is left open and closes, the record's number cleared. Opened again
//! once the payment is held, its key reads the first renewal back, completes it once (its voucher
//! offered as the screen offers it) and closes; the card opened after that counts its next
//! renewal from the date the centre holds now, never from the year already paid.
TEST_F(CardRenewalTest, AFeeLeftUnknownClosesTheScreenAndTheNextKeyCompletesTheRenewalOnceAndCloses)
{
    CentralCard(58, "磁条卡", Day(2026, 4, 2));
    RenewalChannel channel;
    cardstest::ScriptedOnlinePayments &payments = channel.payments;
    const RenewalParts parts = channel.Lend(Parts(), "C");
    {
        RenewalModel screen(parts);
        ASSERT_TRUE(screen.Open("磁条卡", "P58", "", 58));
        screen.SelectPaymentType("线上结算");
        // asked, and left, under the number the login names it by
        prompt.ExpectConfirm("续卡单[R1]金额[20.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！")
            .Answer(false);
        prompt.ExpectMessage("续卡单[R1]金额[20.00]支付结果未确认，系统将按此单号自动核实，请勿重新收费续卡！");
        EXPECT_FALSE(screen.Confirm());
        EXPECT_TRUE(screen.Closes()) << "关闭 on an unknown payment closes the screen";
        ASSERT_NE(screen.Record(), nullptr);
        EXPECT_TRUE(screen.Record()->RelatCardFid.empty()) << "the record's number is cleared";
    }
    ASSERT_EQ(journal.Files().size(), 1u) << "the fee may be taken: kept under its number";
    EXPECT_EQ(CentralRenewals(58), 0u);
    // read back by the mode the fee was paid in, whatever the till's mode is by then
    EXPECT_EQ(params::PayModeOf(params::TMoneyJournal::Read(journal.Files().front())),
              std::optional<std::string>(payments.mode));

    params::TCardOpServices paid;
    paid.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    paid.ReadBackPayment = [](const params::TMoneyEntry &entry, std::string &) {
        EXPECT_EQ(entry.PaymentRef, "CR1");
        return services::EHeld::Held;
    };
    std::vector<std::string> vouchers;
    paid.PrintRenewal = [&](const model::TRelatCard &renewal) { vouchers.push_back(renewal.RelatCardFid); };
    params::RegisterMoneyResolver(params::cardop::kRenewal, params::CardRenewalResolver(paid));
    {
        RenewalModel again(parts);
        ASSERT_TRUE(again.Open("磁条卡", "P58", "", 58));
        EXPECT_EQ(core::DateOf(again.OldDeadline()), Day(2026, 4, 2));
        again.SelectPaymentType("线上结算");
        prompt.Expect(PromptKind::SystemBox, "此卡上一笔续卡[R1]金额[20.00]已核实登记完成，请重新读卡确认后再操作！");
        EXPECT_TRUE(again.Confirm()) << "the card is renewed: the screen closes";
    }
    params::UnregisterMoneyResolver(params::cardop::kRenewal);
    EXPECT_EQ(CentralRenewals(58), 1u);
    EXPECT_EQ(payments.starts.size(), 1u) << "one charge";
    EXPECT_EQ(vouchers, std::vector<std::string>{"R1"}) << "its voucher, as the screen offers it";
    EXPECT_TRUE(journal.Files().empty());

    RenewalModel next(parts);
    ASSERT_TRUE(next.Open("磁条卡", "P58", "", 58));
    EXPECT_EQ(core::DateOf(next.OldDeadline()), Day(2027, 4, 2)) << "the date the centre holds now";
    EXPECT_EQ(core::DateOf(next.NewDeadline()), Day(2028, 4, 1));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardRenewalTest, TheChecksRefuseBeforeAnythingIsRecorded)
{
    CentralCard(52, "磁条卡", Day(2026, 4, 2));
    CentralCard(53, "磁条卡", Day(2100, 1, 1));
    {
        RenewalModel model(Parts());
        ASSERT_TRUE(model.Open("磁条卡", "P52", "", 52));
        model.SelectPaymentType("支票");
        prompt.ExpectMessage("银联卡(支票)收款方式需要输入参考银联卡单据号");
        EXPECT_FALSE(model.Confirm());
        model.SelectPaymentType("");
        prompt.ExpectMessage("请选择[收款方式]！");
        EXPECT_FALSE(model.Confirm());
    }
    {
        RenewalModel model(Parts());
        ASSERT_TRUE(model.Open("磁条卡", "P53", "", 53));
        prompt.ExpectMessage("消费卡用户的有效期是 2100-01-01, 不允许续卡！");
        EXPECT_FALSE(model.Confirm());
    }
    EXPECT_EQ(numbered, 0) << "nothing numbered";
    EXPECT_EQ(CentralRenewals(52) + CentralRenewals(53), 0u);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardRenewalTest, AnIcCardGetsItsDateOnlyAfterTheCentreRecordedTheRenewal)
{
    CentralCard(54, "IC卡", Day(2026, 4, 2));
    LayIcCard(54, 5454, Day(2026, 4, 2));
    RenewalModel model(Parts());
    ASSERT_TRUE(model.Open("IC卡", "", "", 0));
    EXPECT_EQ(model.HolderName(), "张三丰");

    // the fee is taken in cash, then the centre fails
    server.PlanFault("CardRPC.relat", {fakecenter::TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(model.Confirm());
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().Deadline, Day(2026, 4, 2)) << "the card is not written";
    EXPECT_EQ(CentralRenewals(54), 0u);
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Done);
    EXPECT_EQ(entry.DocumentNum, "R1");

    // the resolver records it once; the card's date waits for the card
    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    const params::TMoneyResolver resolve = params::CardRenewalResolver(services);
    EXPECT_EQ(resolve(entry, journal), params::TMoneyResolution::Pending);
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Local);
    EXPECT_EQ(CentralRenewals(54), 1u);
    EXPECT_EQ(resolve(entry, journal), params::TMoneyResolution::Pending);
    EXPECT_EQ(CentralRenewals(54), 1u) << "never recorded twice";

    // a renewal that goes through writes the card after the centre; the date the card still
    // waited for is written first, so this one counts from it
    smart.Field().RemoveCards();
    LayIcCard(54, 5454, Day(2026, 4, 2));
    RenewalModel again(Parts());
    ASSERT_TRUE(again.Open("IC卡", "", "", 0));
    EXPECT_EQ(core::DateOf(again.OldDeadline()), Day(2027, 4, 2));
    prompt.ExpectConfirm("是否需要打印续卡凭证！").Answer(false);
    EXPECT_TRUE(again.Confirm());
    EXPECT_EQ(core::DateOf(smart.CreateCardService()->ReadIssueData().Deadline), Day(2028, 4, 1)) << "365 days on";
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardRenewalTest, AnOnlineFeeIsPaidOnItsPseudoOrderAndTheMoneyReceivedIsRecorded)
{
    CentralCard(56, "磁条卡", Day(2026, 4, 2));
    RenewalChannel channel;
    cardstest::ScriptedOnlinePayments &payments = channel.payments;
    const RenewalParts parts = channel.Lend(Parts(), "Y");
    payments.answerAt = 5;
    payments.answer.Paid = true;
    payments.answer.HasReceived = true;
    payments.answer.Received = 18;
    RenewalModel model(parts);
    ASSERT_TRUE(model.Open("磁条卡", "P56", "", 56));
    model.SelectPaymentType("线上结算");
    prompt.ExpectConfirm("是否需要打印续卡凭证！").Answer(false);
    ASSERT_TRUE(model.Confirm());
    EXPECT_EQ(payments.codeAmounts, std::vector<double>{20});
    EXPECT_EQ(payments.starts.size(), 1u);
    EXPECT_EQ(model.Record()->RelatCardPaymentType, 6);
    EXPECT_EQ(model.Record()->RelatCardPayNo, "YR1");
    EXPECT_DOUBLE_EQ(model.Record()->RelatCardMoney, 18) << "the money actually received";
    EXPECT_EQ(CentralRenewals(56), 1u);
    EXPECT_TRUE(journal.Files().empty());

    // the centre fails after the fee: the resolver's record keeps the payment's number too
    CentralCard(57, "磁条卡", Day(2026, 4, 2));
    RenewalModel failing(parts);
    ASSERT_TRUE(failing.Open("磁条卡", "P57", "", 57));
    failing.SelectPaymentType("线上结算");
    server.PlanFault("CardRPC.relat", {fakecenter::TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(failing.Confirm());
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(entry.PaymentRef, "YR2");
    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    std::vector<std::string> kept;
    services.StoreRenewal = [&kept](const model::TRelatCard &renewal) { kept.push_back(renewal.RelatCardPayNo); };
    EXPECT_EQ(params::CardRenewalResolver(services)(entry, journal), params::TMoneyResolution::Completed);
    EXPECT_EQ(kept, std::vector<std::string>{"YR2"});
    EXPECT_EQ(CentralRenewals(57), 1u);
}

TEST_F(CardRenewalTest, ADateTheCardRefusedIsWrittenAtItsNextRead)
{
    CentralCard(55, "IC卡", Day(2026, 4, 2));
    LayIcCard(55, 5555, Day(2026, 4, 2));
    RenewalModel model(Parts());
    ASSERT_TRUE(model.Open("IC卡", "", "", 0));
    smart.Field().FailNth("write", 1);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(model.Confirm());
    EXPECT_EQ(CentralRenewals(55), 1u);
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().Deadline, Day(2026, 4, 2));
    ASSERT_EQ(journal.Files().size(), 1u);

    IcCardParts later;
    later.Prompt = &prompt;
    later.CardService = [this] { return smart.CreateCardService(); };
    later.Journal = &journal;
    const std::optional<IcReadResolution> written =
        WritePendingCardWrites(smart.CreateCardService()->ReadCardData(false), later);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->What, IcReadResolution::Next::Proceed);
    EXPECT_EQ(written->CardUserNum, 55);
    EXPECT_EQ(core::DateOf(smart.CreateCardService()->ReadIssueData().Deadline), Day(2027, 4, 2));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(CentralRenewals(55), 1u);
}

} // namespace
} // namespace cards
