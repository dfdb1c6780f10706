// The refund of a card deposit carried out on the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01) against the tenant server's card ledger on loopback:
// a cash refund with its gift coupons invalidated, the centre's reply lost after the booking,
// an online refund whose booking keeps failing and the journal that books it once, a refund
// whose outcome is not known, a bank-card reversal retried, a stored-value coupon the centre
// will not take back, and an IC card whose write answered a failure after it landed.
#include "CardDebitFixture.h"
#include "cards/detail/DepositRefundRun.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "model/StateOps.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardOpResolvers.h"
#include "support/SimulatedSmartCard.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace cardstest {
namespace {

using ::testing::HasSubstr;

//! A bank-card terminal that fails the first `failures` reversals.
class ScriptedTerminal final : public cards::ICardPaymentChannels
{
public:
    services::TPeerOutcome PayAmountByBankTerminal(const std::string &transaction, int kind, const std::string &voucher,
                                                    const std::string &, const std::string &documentNo, double amount,
                                                    std::string &traceNo, std::string &error, const cards::TTerminalCallStarting &) override
    {
        Calls.push_back(transaction + "/" + std::to_string(kind) + "/" + voucher + "/" + documentNo + "/"
                        + std::to_string(static_cast<int>(amount)));
        if (onCall)
            onCall();
        if (failures-- > 0) {
            error = "读卡超时";
            return services::TPeerOutcome::Refused("");
        }
        if (unknowns-- > 0) {
            error = "交易超时";
            return services::TPeerOutcome::Unknown("");
        }
        traceNo = "T000123";
        return services::TPeerOutcome::Done({});
    }
    services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &, int, const std::string &, double,
                                                         std::string &, std::string &, const cards::TTerminalCallStarting &) override
    {
        return services::TPeerOutcome::Refused("");
    }
    services::TPeerOutcome PayAmountByChulianTerminal(const std::string &, int, const std::string &,
                                                       const std::string &, double, std::string &,
                                                       std::string &, const cards::TTerminalCallStarting &) override
    {
        return services::TPeerOutcome::Refused("");
    }
    services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &) override
    {
        return services::TPeerOutcome::Refused("");
    }
    bool PayDepositByRuralBankCode(model::TCardDeposit &, std::string &, const cards::TTerminalCallStarting &) override { return false; }
    //! The cashier's readings of the slips, as the call's log row would be marked.
    void AnswerLastCallBySlip(const std::string &traceNo) override { Slips.push_back(traceNo); }

    int failures = 0;
    //! After the failures, the calls whose answer proves nothing.
    int unknowns = 0;
    //! Runs inside each call, as the terminal works.
    std::function<void()> onCall;
    std::vector<std::string> Calls;
    std::vector<std::string> Slips;
};

class DepositRefundRunTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        card = MakeCard(101, 100);
        card->CardUserDepositCount = 3;
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        fakecenter::cards::AddCard(Tenant(), served, 100);
        gifts = std::make_unique<model::TTicketSendDetailArray>();
        for (int code : {1, 1, 5}) {
            model::TTicketSendDetail *coupon = gifts->Add();
            coupon->TicketSendDetailPrintNum = "G" + std::to_string(gifts->Count());
            coupon->SetTicketSendDetailState(model::MakeState(code, "x"));
        }
    }

    //! A deposit of 50 paid `tender`, made five minutes ago in this shift.
    std::unique_ptr<model::TCardDeposit> Deposit(const std::string &tender)
    {
        auto d = std::make_unique<model::TCardDeposit>();
        d->SystemBookCode = "1001";
        d->BranchNum = 7;
        d->DepositFid = "A0301000009";
        d->DepositCustNum = 101;
        d->DepositCardType = 1;
        d->DepositMoney = 50;
        d->DepositCash = 50;
        d->DepositPaymentTypeName = tender;
        d->DepositDate = core::IncMinute(clock->Now(), -5);
        d->ShiftTableNum = shiftNum;
        d->ShiftTableBizday = "20240301";
        return d;
    }

    cards::DepositRefundParts Parts()
    {
        cards::DepositRefundParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.Checks.CheckRefundRight = [] { return true; };
        parts.Checks.ReadGiftCoupons = [this](const std::string &fid) {
            EXPECT_EQ(fid, "A0301000009A");
            return model::CloneOf(*gifts);
        };
        parts.Coupons.Prompt = &prompt;
        parts.Coupons.Clock = clock.get();
        parts.Coupons.Sleeper = &sleeper;
        parts.Coupons.AntiUseTicket = [this](const std::string &, const model::TPosOrderDetail &) {
            ++antiUses;
            throw std::runtime_error("券不存在");
        };
        parts.BookCode = "1001";
        parts.BranchNum = 7;
        parts.BranchName = "七号店";
        parts.OperatorName = "收银员";
        parts.LocalDataMode = true;
        parts.IsChulianPaymentType = [](const std::string &type) { return type == "触联预付卡支付"; };
        parts.IsOnlinePaymentType = [](const std::string &type) { return type == "支付宝"; };
        parts.BuildRefundOrder = [](const model::TCardDeposit &refunded) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = refunded.DepositFid;
            model::TPayment *payment = order->GetPaymentArray()->Add();
            payment->PaymentPayBy = "支付宝";
            payment->PaymentAcctNO = "PAY-778";
            return order;
        };
        parts.RefundOnline = [this](model::TPosOrder &order, const std::string &) {
            refunds.push_back(order.OrderNo);
            return online;
        };
        parts.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        parts.RemoteDeposit = [this](const model::TCardDeposit &d) { return member->Deposit(d); };
        parts.RemoteReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        parts.SaveLocal = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            return localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
        };
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) { temporary.push_back(d.DepositPayNo); };
        parts.InvalidateCoupons = [this](const model::TTicketSendDetailArray &coupons) {
            for (int i = 0; i < coupons.Count(); ++i)
                invalidated.push_back(coupons[i]->TicketSendDetailPrintNum + "/" + coupons[i]->InvalidScore);
        };
        parts.PrintReceipt = [this](const model::TCardDeposit &d) { receipts.push_back(d.DepositFid); };
        parts.ReloadDeposits = [this] { ++reloads; };
        parts.RereadCardUser = [this] { ++rereads; };
        return parts;
    }
    //! The parts of a refund through `terminal` of the bank-card setting "通联".
    cards::DepositRefundParts TerminalParts(ScriptedTerminal &terminal)
    {
        cards::DepositRefundParts parts = Parts();
        parts.Channels = &terminal;
        parts.MisAllinPayEnabled = true;
        parts.MisAllinPayType = "通联";
        return parts;
    }
    //! The deposit of 50 paid at the bank-card terminal under voucher "V0042".
    std::unique_ptr<model::TCardDeposit> BankCardDeposit()
    {
        auto deposit = Deposit("银联卡");
        deposit->DepositBillref = "V0042";
        return deposit;
    }
    bool Refund(const model::TCardDeposit &deposit, const cards::DepositRefundParts &parts)
    {
        cards::DepositRefundInput input;
        input.Checks.Deposit = &deposit;
        input.Checks.Card = card.get();
        input.Checks.Points = 1000;
        input.Checks.ShiftTableNum = shiftNum;
        input.Checks.ShiftTableBizday = "20240301";
        input.ShownPhone = "13900001111";
        cards::DepositRefundRun run(parts);
        const bool refunded = run.Refund(input);
        EXPECT_FALSE(run.Busy());
        return refunded;
    }
    double Centre() { return fakecenter::cards::Balance(Tenant(), 101); }
    static std::string LogText()
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    long long LocalReversals() { return Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_money < 0"); }
    void Drop(const std::string &method)
    {
        fakecenter::TenantFault fault;
        fault.What = fakecenter::TenantFault::Kind::DropBeforeReply;
        server.PlanFault(method, fault);
    }
    static std::string Success(int coupons)
    {
        return core::Format("退款成功，本次退款金额[%f]，退回消费券[%d]张！", 50.0, coupons);
    }

    params::TMoneyJournal journal{dir.Path()};
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TTicketSendDetailArray> gifts;
    cards::DepositOnlineRefundAnswer online{true, "", ""};
    std::vector<std::string> refunds, temporary, invalidated, receipts;
    int antiUses = 0, reloads = 0, rereads = 0;
};

TEST_F(DepositRefundRunTest, ACashRefundIsBookedOnceThoughTheCentresReplyWasLost)
{
    Drop("CardRPC.deposit");
    prompt.ExpectMessage(Success(2));
    EXPECT_TRUE(Refund(*Deposit("现金"), Parts()));

    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 50);
    EXPECT_EQ(LocalReversals(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_synch_flag <> 0"), 1);
    EXPECT_THAT(invalidated, ::testing::ElementsAre("G1/原单储值退款", "G2/原单储值退款"));
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].substr(0, 1), "A");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(rereads, 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(DepositRefundRunTest, ARefundedPaymentWhoseBookingFailsIsBookedOnceByTheJournal)
{
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox, "会员卡远程退款存款异常，请核实卡内余额是否正确！").WithCaption("提示");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), Parts()));
    EXPECT_EQ(refunds, std::vector<std::string>{"A0301000009"});
    EXPECT_DOUBLE_EQ(Centre(), 100);
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry pending = params::TMoneyJournal::Read(journal.Files()[0]);
    EXPECT_EQ(pending.Stage, params::TMoneyStage::Done);
    EXPECT_EQ(pending.PaymentRef, "PAY-778");
    EXPECT_EQ(rereads, 1);

    // Asked again, the refund waits for its booking: nothing is paid out a second time.
    prompt.ExpectMessage("该存款单据的退款尚未完成登记，不能再次退款！");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), Parts()));

    // With the journal's resolvers in place the next attempt books it under its number.
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    params::RegisterCardOpResolvers(resolving);
    prompt.ExpectMessage("该储值单据已退款，无法再次退款");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), Parts()));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(params::ResolvePendingMoneyOps(journal).Done, 0);
    params::UnregisterMoneyResolver(params::cardop::kDeposit);
    params::UnregisterMoneyResolver(params::cardop::kReverseDeposit);
    params::UnregisterMoneyResolver(params::cardop::kConsume);
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 3u) << "read back before it was posted again";
    EXPECT_DOUBLE_EQ(Centre(), 50);
    EXPECT_EQ(LocalReversals(), 1);
    EXPECT_EQ(refunds.size(), 1u) << "never paid out twice";
}

TEST_F(DepositRefundRunTest, ARefundOfUnknownOutcomeIsKeptAsATemporaryDepositOnly)
{
    online = {false, "12003", "等待用户确认"};
    prompt.ExpectMessage("退款结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), Parts()));
    EXPECT_EQ(temporary, std::vector<std::string>{"PAY-778"});
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
    EXPECT_TRUE(journal.Files().empty());

    online = {false, "40004", "余额不足"};
    prompt.Expect(PromptKind::SystemBox, "存款退款失败[余额不足]").WithCaption("提示");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), Parts()));
    EXPECT_EQ(temporary.size(), 1u);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(DepositRefundRunTest, TheBankTerminalReversesTheDepositAfterARetry)
{
    ScriptedTerminal terminal;
    terminal.failures = 1;
    cards::DepositRefundParts parts = TerminalParts(terminal);
    auto deposit = BankCardDeposit();
    prompt.ExpectConfirm("银行卡撤销失败[读卡超时]\r\n点击“是”将进行重试，点击“否”将自动退出。").Answer(true);
    prompt.ExpectMessage(Success(2));
    EXPECT_TRUE(Refund(*deposit, parts));
    EXPECT_THAT(terminal.Calls, ::testing::ElementsAre("01/3/V0042/A0301000009/-50", "01/3/V0042/A0301000009/-50"));
    EXPECT_DOUBLE_EQ(Centre(), 50);

    // a 触联 payment cannot be refunded at all
    parts.MisAllinPayType = "触联天下";
    prompt.ExpectMessage("触联支付不允许退款！");
    EXPECT_FALSE(Refund(*Deposit("触联预付卡支付"), parts));
    EXPECT_EQ(terminal.Calls.size(), 2u);
}

//! A reversal at the terminal whose answer proves nothing is never sent again by the screen: the
//! entry is in flight while the terminal works (a stop there leaves it open, never dropped), the
//! cashier reads the slip and types its trace number (reversed: the refund is booked once under
//! it) or gives up (told the amount to check; nothing booked), and the call's log row takes the
//! answer so the login does not ask of it again.
TEST_F(DepositRefundRunTest, ABankCardReversalOfUnknownOutcomeIsDecidedByTheSlipAndNeverSentAgain)
{
    const std::string asked = "银行卡撤销结果未知[50.00]元，请核对终端签购单：已撤销请输入签购单流水号，未撤销请取消";
    const struct
    {
        const char *slip; //!< nullptr: the cashier cancels
        bool refunded;
        double centre;
    } cases[] = {
        {nullptr, false, 100},
        {"", false, 100},
        {"880012", true, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slip ? c.slip : "(cancelled)");
        ScriptedTerminal terminal;
        terminal.unknowns = 1;
        std::vector<params::TMoneyStage> stages;
        terminal.onCall = [&] {
            for (const auto &file : journal.Files())
                stages.push_back(params::TMoneyJournal::Read(file).Stage);
        };
        const cards::DepositRefundParts parts = TerminalParts(terminal);
        auto deposit = BankCardDeposit();
        auto &question = prompt.Expect(PromptKind::InputNumberString, asked);
        if (c.slip)
            question.Answer(std::string(c.slip));
        else
            question.Cancel();
        if (c.refunded)
            prompt.ExpectMessage(Success(2));
        else
            prompt.ExpectMessage("银行卡撤销结果未知[50.00]元，本次退款未完成。\r\n请核对终端签购单，确认未撤销后再退款。");
        EXPECT_EQ(Refund(*deposit, parts), c.refunded);
        EXPECT_EQ(stages, std::vector<params::TMoneyStage>{params::TMoneyStage::InFlight})
            << "in flight before the terminal was called";
        EXPECT_EQ(terminal.Calls.size(), 1u) << "sent once, never again by itself";
        EXPECT_EQ(terminal.Slips, std::vector<std::string>{c.slip ? c.slip : ""}) << "the call's log row takes the answer";
        EXPECT_DOUBLE_EQ(Centre(), c.centre);
        EXPECT_EQ(LocalReversals(), c.refunded ? 1 : 0);
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(DepositRefundRunTest, AStoredValueCouponTheCentreKeepsRefusingIsHandedOverAndTheRefundGoesOn)
{
    auto deposit = Deposit("会员卡储值券");
    deposit->DepositMemo = "储值券";
    deposit->DepositBillref = "CPN-000012345678";
    prompt.Expect(PromptKind::SystemBox, "远程消费券[CPN-000012345678]使用失败，请登录后台手工核销！\r\n券不存在")
        .WithCaption("提示");
    prompt.ExpectMessage(Success(2));
    EXPECT_TRUE(Refund(*deposit, Parts()));
    EXPECT_EQ(antiUses, 3);
    EXPECT_DOUBLE_EQ(Centre(), 50);
    const std::string written = LogText();
    EXPECT_THAT(written, HasSubstr("卡存款退款流水号:"));
    EXPECT_THAT(written, ::testing::Not(HasSubstr("CPN-000012345678")));
    EXPECT_THAT(written, ::testing::Not(HasSubstr("6200000101")));
}

class IcDepositRefundTest : public DepositRefundRunTest
{
protected:
    void SetUp() override
    {
        DepositRefundRunTest::SetUp();
        card->CardUserStorage = cards::kMediumIc;
        card->CardUserPhysicalNum = std::to_string(IcCard(100).SerialNo);
        smart.LayCard(IcCard(100));
    }
    cards::DepositRefundParts IcParts()
    {
        cards::DepositRefundParts parts = Parts();
        parts.CardService = [this] { return smart.CreateCardService(); };
        parts.StartIcUpload = [this](const model::TCardDeposit &d) { uploads.push_back(d.DepositFid); };
        return parts;
    }
    testsupport::SimulatedSmartCard smart;
    std::vector<std::string> uploads;
};

TEST_F(IcDepositRefundTest, ACardWhoseBalanceAlreadyMovedIsNotWrittenAgain)
{
    // The writes of one refund, counted on a first card.
    prompt.ExpectMessage(Success(2));
    const std::size_t before = smart.Field().Count("write");
    ASSERT_TRUE(Refund(*Deposit("现金"), IcParts()));
    const int writes = static_cast<int>(smart.Field().Count("write") - before);
    ASSERT_GT(writes, 0);
    smart.Field().RemoveCards();
    smart.LayCard(IcCard(100));
    uploads.clear();

    // On the second the balance block lands and its write still answers a failure: the retry
    // finds the refund on the card.
    smart.Field().FailNth("write", writes - 1, devices::cards::RfFault::WriteLandsThenFails);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectMessage(Success(2));
    const std::size_t second = smart.Field().Count("write");
    EXPECT_TRUE(Refund(*Deposit("现金"), IcParts()));
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 50) << "refunded once";
    EXPECT_EQ(smart.Field().Count("write") - second, static_cast<std::size_t>(writes - 1)) << "never written again";
    EXPECT_EQ(LocalReversals(), 2);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(IcDepositRefundTest, ACardWriteGivenUpWaitsInTheJournalForTheCardsNextRead)
{
    for (int nth = 1; nth <= 30; ++nth)
        smart.Field().FailNth("write", nth);
    for (int i = 0; i < cards::kCardWriteAttempts; ++i)
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectConfirm(cards::iccardtexts::kGiveUp).Answer(true);
    prompt.ExpectMessage(Success(2));
    EXPECT_TRUE(Refund(*Deposit("现金"), IcParts()));
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 100);
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry pending = params::TMoneyJournal::Read(journal.Files()[0]);
    EXPECT_EQ(pending.Stage, params::TMoneyStage::Local);
    EXPECT_EQ(pending.CardSerial, std::to_string(IcCard(100).SerialNo));
    EXPECT_TRUE(uploads.empty());
}

} // namespace
} // namespace cardstest
