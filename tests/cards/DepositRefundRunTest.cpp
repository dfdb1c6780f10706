// The refund of a card deposit carried out on the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01) against the tenant server's card ledger on loopback:
// a cash refund with its gift coupons invalidated, the centre's reply lost after the booking,
// an online refund whose booking keeps failing and the journal that books it once, a refund
// whose outcome is not known, a bank-card reversal retried, a stored-value coupon the centre
// will not take back, and an IC card whose write answered a failure after it landed.
#include "ChannelRefundPayments.h"
#include "DepositRefundFixture.h"
#include "params/money/MoneyClosing.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "checkout/history/SettleAbnormalDeposit.h"
#include "core/Format.h"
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
    services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &, const cards::TTerminalCallStarting &) override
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
    EXPECT_EQ(pending.PaymentRef, "A0301000009A") << "the refund's own number";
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

TEST_F(DepositRefundRunTest, AnOnlineRefundIsInFlightUnderItsOwnNumberBeforeTheChannelIsCalled)
{
    // what a till killed inside the channel's call leaves in its journal
    std::optional<params::TMoneyEntry> left;
    duringRefund = [this, &left] {
        ASSERT_EQ(journal.Files().size(), 1u);
        left = params::TMoneyJournal::Read(journal.Files()[0]);
    };
    prompt.ExpectMessage(Success(2));
    EXPECT_TRUE(Refund(*Deposit("支付宝"), Parts()));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Stage, params::TMoneyStage::InFlight);
    EXPECT_EQ(left->RefundPayNo, "A0301000009");
    EXPECT_EQ(left->RefundNo, "A0301000009A");
    ASSERT_TRUE(left->Amount);
    EXPECT_DOUBLE_EQ(*left->Amount, 50);
    EXPECT_EQ(left->Peer, params::cardpeer::kOnlinePayment);
    EXPECT_EQ(refundNumbers, std::vector<std::string>{"A0301000009A"}) << "sent under the number journaled";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_pay_no = 'A0301000009A'"), 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(DepositRefundRunTest, ARefusedRefundIsReadBackAndStandsOnlyWhenNothingWentBack)
{
    // The channel refuses the refund; its read-back under the refund's number decides: no such
    // refund, and nothing is left behind; refunded behind the refusal, and the reversal is
    // booked; a read-back that cannot tell, and the refund stays open under its number with
    // its temporary deposit, as any refund whose result was not learnt.
    struct Case
    {
        const char *Name;
        services::TPeerOutcome Seen;
        bool Booked;
        bool Open;
    };
    const Case cases[] = {
        {"nothing went back", services::TPeerOutcome::Refused("单据未退款"), false, false},
        {"the read-back cannot tell", services::TPeerOutcome::Unknown("退款结果无法查询"), false, true},
        {"refunded behind the refusal", services::TPeerOutcome::Done({}), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto &file : journal.Files())
            std::filesystem::remove(file);
        online = services::TPeerOutcome::Refused("余额不足");
        onlineMessage = "余额不足";
        readBack = c.Seen;
        readBacks.clear();
        temporary.clear();
        const std::size_t depositsBefore = Calls("CardRPC.deposit");
        if (c.Open)
            prompt.ExpectMessage("退款结果获取异常，请到交易查询中确认结果！");
        else if (!c.Booked)
            prompt.Expect(PromptKind::SystemBox, "存款退款失败[余额不足]").WithCaption("提示");
        else
            prompt.ExpectMessage(Success(2));
        EXPECT_EQ(Refund(*Deposit("支付宝"), Parts()), c.Booked);
        EXPECT_EQ(readBacks.size(), 1u) << "read back before it is believed";
        EXPECT_EQ(Calls("CardRPC.deposit"), depositsBefore + (c.Booked ? 1u : 0u));
        EXPECT_EQ(temporary.size(), c.Open ? 1u : 0u);
        ASSERT_EQ(journal.Files().size(), c.Open ? 1u : 0u);
        if (c.Open)
            EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Unknown);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A refund whose result the channel could not learn, and what the login's read-back of its
//! refund number makes of it.
struct UnknownRefundCase
{
    const char *name;
    services::TPeerOutcome seen;
    //! After the login: the reversal booked at the centre and the till, or still open.
    bool booked;
    bool open;
};

inline void PrintTo(const UnknownRefundCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnknownDepositRefundTest : public DepositRefundRunTest, public ::testing::WithParamInterface<UnknownRefundCase>
{
protected:
    void TearDown() override
    {
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
        DepositRefundRunTest::TearDown();
    }
    long long Temporary() { return Scalar("SELECT COUNT(*) FROM tmp_card_deposit"); }
};

TEST_P(UnknownDepositRefundTest, StaysOpenUntilItsRefundIsReadBackAndIsNeverSentAgain)
{
    cards::DepositRefundParts parts = Parts();
    parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
        temporary.push_back(d.DepositPayNo);
        auto stored = model::CloneOf(d);
        (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
    };
    online = services::TPeerOutcome::Unknown("");
    onlineMessage = "等待用户确认";
    prompt.ExpectMessage("退款结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), parts));
    EXPECT_EQ(temporary, std::vector<std::string>{"A0301000009A"}) << "kept for the transaction query";
    EXPECT_EQ(Temporary(), 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u) << "the card is never debited before the refund is proven";
    ASSERT_EQ(journal.Files().size(), 1u) << "the money may have gone back: never forgotten";
    const params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files()[0]);
    EXPECT_EQ(kept.Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(kept.RefundNo, "A0301000009A");

    // pressed again: the refund waits, nothing is sent a second time
    prompt.ExpectMessage("该存款单据的退款尚未完成登记，不能再次退款！");
    EXPECT_FALSE(Refund(*Deposit("支付宝"), parts));
    EXPECT_EQ(refunds.size(), 1u);

    // the login reads the refund back under its own number
    std::vector<std::string> asked;
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    resolving.ReadBackRefund = [&asked](const std::string &payNo, const std::string &refundNo) {
        asked.push_back(payNo + "/" + refundNo);
        return GetParam().seen;
    };
    params::RegisterCardOpResolvers(resolving);
    prompt.Expect(PromptKind::LongMessage);
    prompt.SetRequireAllAnswered(false);
    params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_EQ(asked, std::vector<std::string>{"A0301000009/A0301000009A"});
    EXPECT_EQ(refunds.size(), 1u) << "never sent again by the login";
    EXPECT_DOUBLE_EQ(Centre(), GetParam().booked ? 50 : 100);
    EXPECT_EQ(LocalReversals(), GetParam().booked ? 1 : 0);
    EXPECT_EQ(journal.Files().size(), GetParam().open ? 1u : 0u);
    if (GetParam().booked)
        EXPECT_EQ(Temporary(), 0) << "the transaction query finds nothing left to settle";
    if (GetParam().booked) {
        ASSERT_FALSE(prompt.Shown().empty());
        EXPECT_THAT(prompt.Shown().back().text, HasSubstr("以下操作已核实完成"));
    }
    if (GetParam().open) {
        ASSERT_FALSE(prompt.Shown().empty());
        const std::string told = prompt.Shown().back().text;
        EXPECT_THAT(told, HasSubstr("存款退款"));
        EXPECT_THAT(told, HasSubstr("50.00"));
        EXPECT_THAT(told, HasSubstr(kept.DocumentNum));
        EXPECT_THAT(told, HasSubstr("退款单号[A0301000009A]"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadBacks, UnknownDepositRefundTest,
    ::testing::Values(UnknownRefundCase{"refunded", services::TPeerOutcome::Done({}), true, false},
                      UnknownRefundCase{"notRefunded", services::TPeerOutcome::Refused("单据未退款"), false, false},
                      UnknownRefundCase{"cannotTell", services::TPeerOutcome::Unknown("支付结果查询异常"), false, true}),
    [](const ::testing::TestParamInfo<UnknownRefundCase> &info) { return std::string(info.param.name); });

//! An online refund lost before the payment service booked it, every read-back failing, found
//! "资金已发生" by a manager: the reversal is booked on the card on his word.
class DepositRefundFoundGivenTest : public DepositRefundRunTest
{
protected:
    void FoundGiven()
    {
        payments.Serve(Tenant(), center.Port());
        auto deposit = Deposit("支付宝");
        payNo = deposit->DepositFid;
        payments.CustomerPaid(payNo, 50);
        cards::DepositRefundParts parts = Parts();
        parts.Prompt = &found.cashier;
        parts.Coupons.Prompt = &found.cashier;
        payments.Route(parts);
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
        };
        params::TCardOpServices resolving = Resolving();
        resolving.ReadBackRefund = payments.ReadBack();
        resolving.RefundAgain = payments.Again("卡存款");
        params::RegisterCardOpResolvers(resolving);
        ASSERT_TRUE(found.LostAndFoundGiven([&] { EXPECT_FALSE(Refund(*deposit, parts)); }));
        EXPECT_EQ(LocalReversals(), 1) << "the reversal booked on his word";
        EXPECT_DOUBLE_EQ(Centre(), 50);
    }
    //! The card's one reversal, at the centre and at the till.
    void ExpectTheReversalOnce()
    {
        EXPECT_EQ(LocalReversals(), 1) << "the till's reversal kept once";
        EXPECT_DOUBLE_EQ(Centre(), 50) << "the card's reversal booked once";
    }

    ChannelRefundPayments payments;
    RefundFoundGiven found{server, journal};
    //! The pay number the customer paid the deposit under.
    std::string payNo;
};

//! Once the service answers that it holds no such refund, the login sends it again under its own
//! refund number (the service takes that number once), keeps the card's one reversal and names
//! the difference once; a later login sends nothing more.
TEST_F(DepositRefundFoundGivenTest, ARefundFoundGivenThatTheServiceNeverMadeIsSentAgainUnderItsNumber)
{
    FoundGiven();
    found.ExpectSentAgainOnceTheServiceAnswers(Tenant(), 5000);
    ExpectTheReversalOnce();
}

//! The refund sent again lost on its way out: the login that learnt of the difference names it
//! with the refund still to confirm, and a later login (the peer's answer already heard) reads it
//! back and sends it again under the same number, never drops it as given back. The payment
//! refunded another way meanwhile: the service refuses it, and the refund is named for a person.
class DepositRefundSentAgainTest : public DepositRefundFoundGivenTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(DepositRefundSentAgainTest, ALostResendGoesAtALaterLoginAndARefusedOneIsNamedForAPerson)
{
    const bool refundedMeanwhile = GetParam();
    FoundGiven();
    server.ClearFaults();
    if (refundedMeanwhile) {
        // the customer's 50.00 given back under another refund number
        const auto order = ChannelRefundPayments::PseudoOrder(50, payNo, "卡存款");
        ASSERT_TRUE(payments.Channel()(*order, "支付宝", payNo + "X").Paid());
    } else {
        server.PlanFault("payRpc.refund", {fakecenter::TenantFault::Kind::Http502});
    }
    const std::size_t sent = Calls("payRpc.refund");
    const std::string told = found.Login();
    EXPECT_THAT(told, HasSubstr("[店长王]核实为资金已发生，对方核实为资金未发生"));
    EXPECT_EQ(Calls("payRpc.refund"), sent + 1) << "sent again under its number";
    if (refundedMeanwhile) {
        EXPECT_THAT(told, HasSubstr("金额[50.00]对方未退款，补退款被拒绝"));
        EXPECT_THAT(told, HasSubstr("请为顾客另行退款"));
        EXPECT_EQ(params::FindingChecksKept(journal), 0u) << "left to a person";
    } else {
        EXPECT_THAT(told, HasSubstr("按对方结果补退款，结果未确认，待回查"));
        EXPECT_EQ(ChannelRefundPayments::Refunded(Tenant()).first, 0);
        EXPECT_EQ(params::FindingChecksKept(journal), 1u) << "still owed";
        EXPECT_THAT(found.Login(), ::testing::Not(HasSubstr("对方核实为资金未发生"))) << "named once";
        EXPECT_EQ(Calls("payRpc.refund"), sent + 2) << "sent again at the later login, under the same number";
        EXPECT_EQ(params::FindingChecksKept(journal), 0u);
    }
    EXPECT_EQ(ChannelRefundPayments::Refunded(Tenant()), (std::pair<int, long long>{1, 5000}))
        << "the customer's money given back once";
    const std::size_t settled = Calls("payRpc.refund");
    EXPECT_EQ(found.Login(), "");
    EXPECT_EQ(Calls("payRpc.refund"), settled) << "nothing sent again";
    ExpectTheReversalOnce();
}

INSTANTIATE_TEST_SUITE_P(Resends, DepositRefundSentAgainTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("refundedMeanwhile") : std::string("resendLost");
                         });

//! A refund left unknown, then settled by both the transaction query (its temporary deposit)
//! and the login (its journal entry), in either order: the first books it, the second finds it
//! booked.
class DepositRefundSettledTwiceTest : public UnknownDepositRefundTest
{
protected:
    //! The refund left unknown, its temporary deposit in the till's database.
    void LeaveUnknown()
    {
        parts = Parts();
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
        };
        online = services::TPeerOutcome::Unknown("");
        auto deposit = Deposit("支付宝");
        deposit->DepositCategory = 1;
        prompt.ExpectMessage("退款结果获取异常，请到交易查询中确认结果！");
        ASSERT_FALSE(Refund(*deposit, parts));
        ASSERT_EQ(Temporary(), 1);
        ASSERT_EQ(journal.Files().size(), 1u);
    }
    //! The login, the refund read back as refunded.
    void Login()
    {
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        resolving.ReadBackRefund = [](const std::string &, const std::string &) {
            return services::TPeerOutcome::Done({});
        };
        params::RegisterCardOpResolvers(resolving);
        prompt.Expect(PromptKind::LongMessage);
        prompt.SetRequireAllAnswered(false);
        params::ResolveAllMoneyRoads(journal, &prompt);
    }
    //! The transaction query's settling of the temporary deposit, its refund read back as refunded.
    bool Query(const std::string &expected)
    {
        localdb::TLocalCardDepositService deposits(pool.get());
        const auto shown = deposits.FindTmpByShiftTable("1001", 7, "20240301", shiftNum);
        const std::unique_ptr<model::TCardDeposit> held =
            shown && shown->Count() == 1 ? model::CloneOf(*(*shown)[0]) : nullptr;
        std::unique_ptr<model::TCardDeposit> pending = held ? model::CloneOf(*held) : nullptr;
        if (!pending) {
            // the login settled it and took its temporary deposit: the row the screen still shows
            pending = model::CloneOf(*params::TMoneyJournal::Read(kept).RecordAs<model::TCardDeposit>());
        }
        checkout::DepositSettleParts settle{prompt, deposits, {}, {}};
        settle.QueryOnlineRefundResult = [this](const std::string &base, const std::string &payNo, std::string &) {
            queried.push_back(base + "/" + payNo);
            return services::TPeerOutcome::Done({});
        };
        settle.RemoteReadCardUser = [this](int) { return model::CloneOf(*card); };
        settle.RemoteReadCardDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        settle.RemoteCardDeposit = [this](const model::TCardDeposit &d) { (void)member->Deposit(d); };
        settle.LocalDataMode = true;
        settle.CloseJournalled = [this](const std::string &fid) {
            params::CloseDepositRefundBookedElsewhere(journal, fid);
        };
        prompt.ExpectMessage(expected);
        return checkout::SettleAbnormalDeposit(std::move(settle)).Pay(*pending);
    }

    cards::DepositRefundParts parts;
    std::filesystem::path kept;
    std::vector<std::string> queried;
};

TEST_P(DepositRefundSettledTwiceTest, TheFirstToBookItWinsAndTheOtherFindsItBooked)
{
    LeaveUnknown();
    kept = dir.Path() / "kept.cardop";
    std::filesystem::copy_file(journal.Files()[0], kept);
    const std::string fid = params::TMoneyJournal::Read(kept).DocumentNum;
    if (GetParam().booked) {
        // the transaction query first
        EXPECT_TRUE(Query(core::Format("单据[%s]已调整为已收款。", fid)));
        EXPECT_EQ(queried, std::vector<std::string>{"A0301000009/A0301000009A"});
        EXPECT_TRUE(journal.Files().empty()) << "closed in the journal once booked";
        Login();
    } else {
        Login();
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_FALSE(Query("该存款单据已处理，不允许操作！"));
        EXPECT_TRUE(queried.empty());
    }
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u) << "booked once at the centre";
    EXPECT_DOUBLE_EQ(Centre(), 50);
    EXPECT_EQ(LocalReversals(), 1) << "kept once at the till";
    EXPECT_EQ(Temporary(), 0);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(refunds.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Orders, DepositRefundSettledTwiceTest,
                         ::testing::Values(UnknownRefundCase{"queryFirst", services::TPeerOutcome::Done({}), true, false},
                                           UnknownRefundCase{"loginFirst", services::TPeerOutcome::Done({}), false, false}),
                         [](const ::testing::TestParamInfo<UnknownRefundCase> &info) {
                             return std::string(info.param.name);
                         });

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

//! The till stops where it is: nothing after the point of the kill runs.
struct RefundStopped
{
};

struct CouponCancelCase
{
    const char *name;
    //! The platform cancelled the redemption before its reply was lost.
    bool cancelled;
    //! The till stopped inside the cancel's call, else its reply was lost.
    bool stopped;
};

class CouponCancelTest : public PlatformCouponRefundTest, public testing::WithParamInterface<CouponCancelCase>
{};

//! The cancel of the platform coupon that paid a deposit gives its buyer's money back at the
//! platform: a cancel whose reply was lost (or a stop inside it) keeps the refund's entry open,
//! in flight from before its first byte, named with the refund's number and amount; the login
//! reads the coupon back at the platform and books the card's reversal once when the cancel went
//! through, or closes the entry when it did not (the refund may then be made anew).
TEST_P(CouponCancelTest, ACancelWhoseReplyWasLostIsReadBackAtThePlatform)
{
    const CouponCancelCase &c = GetParam();
    cards::DepositRefundParts parts = CouponParts();
    parts.Coupons.CancelPlatformCoupon = [this, &c, cancel = parts.Coupons.CancelPlatformCoupon](
                                             const std::string &code, const std::string &platform,
                                             int groupon) -> services::TPeerOutcome {
        EXPECT_EQ(journal.Files().size(), 1u);
        const params::TMoneyEntry sent = params::TMoneyJournal::Read(journal.Files().at(0));
        EXPECT_EQ(sent.Stage, params::TMoneyStage::InFlight) << "in flight before the cancel's first byte";
        EXPECT_EQ(sent.Peer, params::cardpeer::kPlatformCoupon);
        EXPECT_EQ(sent.PaymentRef, "DY7788");
        if (c.stopped) {
            if (c.cancelled)
                (void)cancel(code, platform, groupon);
            throw RefundStopped{};
        }
        fakecenter::TenantFault fault{c.cancelled ? fakecenter::TenantFault::Kind::DropBeforeReply
                                                  : fakecenter::TenantFault::Kind::Http502};
        fault.AfterEffect = c.cancelled;
        server.PlanFault("BizJsonRPC.cancelConsumeTicket", fault);
        return cancel(code, platform, groupon);
    };
    const auto deposit = CouponDeposit();
    if (c.stopped) {
        EXPECT_THROW((void)Refund(*deposit, parts), RefundStopped);
    } else {
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        EXPECT_FALSE(Refund(*deposit, parts));
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_DOUBLE_EQ(Centre(), 100) << "the card keeps the deposit until the cancel is proven";
    EXPECT_EQ(Redeemed(), !c.cancelled);
    ASSERT_EQ(journal.Files().size(), 1u) << "the refund's entry is kept, never taken as refused";
    const params::TMoneyEntry open = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_TRUE(params::MayHaveMoved(open.Stage));
    if (!c.stopped) {
        const auto boxes = prompt.Texts(PromptKind::SystemBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "第三方券退券结果未知，存款退款单[" + open.DocumentNum
                                + "]金额[50.00]：系统将向平台核实，请勿重复退款！");
    }

    // the login: a coupon no longer redeemed books the reversal once; one still redeemed closes it
    LoginTelling(journal, c.cancelled, open.DocumentNum, "50.00");
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_DOUBLE_EQ(Centre(), c.cancelled ? 50 : 100);
    EXPECT_EQ(LocalReversals(), c.cancelled ? 1 : 0);
    if (c.cancelled)
        return;
    // nothing went back: the refund is made anew and the coupon cancelled once
    prompt.ExpectMessage(Success(2));
    EXPECT_TRUE(Refund(*deposit, CouponParts()));
    EXPECT_FALSE(Redeemed());
    EXPECT_DOUBLE_EQ(Centre(), 50);
    EXPECT_EQ(LocalReversals(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stops, CouponCancelTest,
                         testing::Values(CouponCancelCase{"CancelledReplyLost", true, false},
                                         CouponCancelCase{"NotCancelledReplyLost", false, false},
                                         CouponCancelCase{"StoppedInTheCallCancelled", true, true},
                                         CouponCancelCase{"StoppedInTheCallNotCancelled", false, true}),
                         [](const testing::TestParamInfo<CouponCancelCase> &param) {
                             return std::string(param.param.name);
                         });

//! A cancel lost before the platform took it, every check failing, found cancelled by a manager:
//! the card's reversal is booked on his word. Once the platform answers that the coupon is still
//! redeemed for the deposit, the next login cancels it again under the coupon's code (the buyer's
//! money goes back once), keeps the one reversal, and names the difference once.
TEST_F(PlatformCouponRefundTest, ACancelFoundMadeThatThePlatformNeverTookIsMadeOnceItAnswers)
{
    server.PlanFault("BizJsonRPC.cancelConsumeTicket", {fakecenter::TenantFault::Kind::Http502});
    for (int i = 0; i < 40; ++i)
        server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(Refund(*CouponDeposit(), CouponParts()));
    ASSERT_TRUE(prompt.AllAnswered());
    LoginTelling(journal, true, "", "50.00");
    const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(open.size(), 1u);
    const std::string number = open.front().DocumentNum;
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front(), params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::Closed);
    EXPECT_DOUBLE_EQ(Centre(), 50) << "the reversal booked on his word";
    EXPECT_EQ(LocalReversals(), 1);
    EXPECT_TRUE(Redeemed());

    server.ClearFaults();
    prompt.Expect(PromptKind::LongMessage);
    params::ResolveAllMoneyRoads(journal, &prompt);
    ASSERT_TRUE(prompt.AllAnswered());
    const std::string told = prompt.Texts(PromptKind::LongMessage).back();
    EXPECT_THAT(told, HasSubstr("以下操作经对方核实与人工核实结果不符"));
    EXPECT_THAT(told, HasSubstr("单号[" + number + "]"));
    EXPECT_THAT(told, HasSubstr("[店长王]核实为资金已发生，对方核实为资金未发生"));
    EXPECT_THAT(told, HasSubstr("已按对方结果重新退款"));
    EXPECT_FALSE(Redeemed()) << "cancelled once the platform showed it still redeemed";
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 2u);
    EXPECT_DOUBLE_EQ(Centre(), 50);
    EXPECT_EQ(LocalReversals(), 1) << "the reversal kept once";

    params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_TRUE(prompt.AllAnswered()) << "named once";
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 2u);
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
