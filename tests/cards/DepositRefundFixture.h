// The refund of a card deposit on the settling till's template database (book 1001, branch 7,
// the open shift of 2024-03-01) against the tenant server's card ledger on loopback: card user
// 101 at the centre with a balance of 100, a deposit of 50 made five minutes ago in this shift,
// and the refund's parts over the till's real stores, with the online channel's refund scripted.
#pragma once

#include "CardDebitFixture.h"
#include "cards/detail/DepositRefundRun.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "model/StateOps.h"
#include "params/money/MoneyJournal.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace cardstest {

// Sets up a card, its gift coupons and a deposit, runs one refund over them and records what the
// refund asked of its surroundings. Parts() supplies the callbacks: some reach the loopback centre
// or the till's database, the others answer from fields a test sets beforehand and append to lists
// it reads afterwards. Refund() hands the card, a deposit and those parts to a new run and returns
// its result. The derived fixture swaps in a real platform client for coupons and registers
// journal resolvers, which must be removed again before the fixture goes. The callbacks hold a
// pointer to the fixture, so the parts must not outlive it.
class DepositRefundRunTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        card = MakeCard(101, 100);
        // Set before the card is serialized, so the centre's copy carries the same count as the
        // till's.
        card->CardUserDepositCount = 3;
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        // The ledger's balance of 100 is the one Centre() reads; a booked refund of 50 brings it
        // to 50.
        fakecenter::cards::AddCard(Tenant(), served, 100);
        gifts = std::make_unique<model::TTicketSendDetailArray>();
        // The coupons become G1, G2 and G3, since the count is read after the add. A refund
        // invalidates the two in state 1 and leaves G3, in state 5, alone, which is why the tests
        // expect Success(2).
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
        // Cash equal to the whole deposit leaves no gift part, so these refunds never ask about
        // gift money.
        d->DepositCash = 50;
        d->DepositPaymentTypeName = tender;
        // Taken from the fixture's clock, so the deposit stays five minutes old whatever time the
        // clock holds.
        d->DepositDate = core::IncMinute(clock->Now(), -5);
        d->ShiftTableNum = shiftNum;
        d->ShiftTableBizday = "20240301";
        return d;
    }

    // Returns a fresh set by value, so a test can replace single callbacks without touching later
    // refunds. The lists and counters live in the fixture, however, and add up over all refunds of
    // a test.
    cards::DepositRefundParts Parts()
    {
        cards::DepositRefundParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.Checks.CheckRefundRight = [] { return true; };
        // The coupons are asked for under the deposit's number with "A" appended. A clone is
        // handed out, so the fixture's own coupons stay as they were for a second refund.
        parts.Checks.ReadGiftCoupons = [this](const std::string &fid) {
            EXPECT_EQ(fid, "A0301000009A");
            return model::CloneOf(*gifts);
        };
        parts.Coupons.Prompt = &prompt;
        parts.Coupons.Clock = clock.get();
        parts.Coupons.Sleeper = &sleeper;
        // Counts the attempt before failing, so a test can see how often the cancel was tried;
        // this callback never succeeds.
        parts.Coupons.AntiUseTicket = [this](const std::string &, const model::TPosOrderDetail &) {
            ++antiUses;
            throw std::runtime_error("券不存在");
        };
        parts.BookCode = "1001";
        parts.BranchNum = 7;
        parts.BranchName = "七号店";
        parts.OperatorName = "收银员";
        parts.LocalDataMode = true;
        // The payment type's name picks the road of the refund. "支付宝" goes to the online channel,
        // while "现金" matches neither this test nor the next.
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
        // The letter follows the count of numbers issued so far, whichever payment they are for:
        // after the first push the size is 1, giving 'A' and A0301000009A; the next one ends in
        // 'B'. The push must therefore come before the letter is worked out.
        parts.NewRefundNo = [this](const std::string &payNo) {
            issued.push_back(payNo);
            return payNo + std::string(1, static_cast<char>('A' + issued.size() - 1));
        };
        // The call is recorded first, then duringRefund runs, and only then is the answer built.
        // The hook thus sees the journal as it stands while the refund is under way, and could
        // still change the outcome returned.
        parts.RefundOnline = [this](model::TPosOrder &order, const std::string &, const std::string &refundNo) {
            refunds.push_back(order.OrderNo);
            refundNumbers.push_back(refundNo);
            if (duringRefund)
                duringRefund();
            params::TTerminalAnswer answer;
            answer.Outcome = online;
            answer.Message = onlineMessage;
            return answer;
        };
        // Answers from a field and notes both numbers, so a test can check which refund was asked
        // about as well as how often.
        parts.ReadBackRefund = [this](const std::string &payNo, const std::string &refundNo) {
            readBacks.push_back(payNo + "/" + refundNo);
            return readBack;
        };
        parts.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        parts.RemoteDeposit = [this](const model::TCardDeposit &d) { return member->Deposit(d); };
        parts.RemoteReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        // The clone is needed because the deposit arrives const and the service takes a plain
        // pointer to it.
        parts.SaveLocal = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            return localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
        };
        // Keeps only the pay number and writes no row. Tests that count rows in tmp_card_deposit
        // replace this callback with one that saves through the local service.
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) { temporary.push_back(d.DepositPayNo); };
        parts.InvalidateCoupons = [this](const model::TTicketSendDetailArray &coupons) {
            // Notes number and reason together, for example "G1/原单储值退款".
            for (int i = 0; i < coupons.Count(); ++i)
                invalidated.push_back(coupons[i]->TicketSendDetailPrintNum + "/" + coupons[i]->InvalidScore);
        };
        parts.PrintReceipt = [this](const model::TCardDeposit &d) { receipts.push_back(d.DepositFid); };
        parts.ReloadDeposits = [this] { ++reloads; };
        parts.RereadCardUser = [this] { ++rereads; };
        return parts;
    }
    //! The parts of a refund through `terminal` of the bank-card setting "通联".
    cards::DepositRefundParts TerminalParts(cards::ICardPaymentChannels &terminal)
    {
        // The parts keep the terminal's address, so the terminal must live until the refund has
        // ended.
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
        // This voucher is what the reversal sends to the terminal to name the payment it undoes.
        deposit->DepositBillref = "V0042";
        return deposit;
    }
    // Each call makes a new run, so what a second refund knows of the first comes from the
    // journal, the database and the centre. The input keeps plain pointers, but a temporary
    // deposit passed by the caller lives until this call returns. If the run throws, the Busy
    // check is skipped.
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
    // Reads the whole log at the time of the call. A file that cannot be opened gives an empty
    // text, in which every "does not contain" check holds, so pair such a check with one for text
    // that must be there.
    static std::string LogText()
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    //! The services of the card journal's resolvers over this centre and the till's database.
    params::TCardOpServices Resolving()
    {
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        return resolving;
    }
    // A reversal is stored with its amount negated, -50 here, so the sign sets it apart from
    // ordinary deposits.
    long long LocalReversals() { return Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_money < 0"); }
    // The centre still books the call and only its answer is lost, so the till has to find out by
    // reading the deposit back.
    void Drop(const std::string &method)
    {
        fakecenter::TenantFault fault;
        fault.What = fakecenter::TenantFault::Kind::DropBeforeReply;
        server.PlanFault(method, fault);
    }
    // The amount is fixed at 50 to match Deposit(); only the number of coupons varies.
    static std::string Success(int coupons)
    {
        return core::Format("退款成功，本次退款金额[%f]，退回消费券[%d]张！", 50.0, coupons);
    }

    // An entry remains here while a refund is still open, so tests take an empty journal as proof
    // that it was settled.
    params::TMoneyJournal journal{dir.Path()};
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TTicketSendDetailArray> gifts;
    // Refunds succeed unless a test sets another outcome. The callback copies it at the time of
    // the call, so it must be set before Refund().
    services::TPeerOutcome online = services::TPeerOutcome::Done({});
    std::string onlineMessage;
    //! The payment service's read-back of a refused refund, and what it was asked.
    services::TPeerOutcome readBack = services::TPeerOutcome::Refused("单据未退款");
    std::vector<std::string> readBacks;
    //! Runs inside the channel's call, as the refund goes out.
    std::function<void()> duringRefund;
    std::vector<std::string> refunds, refundNumbers, issued, temporary, invalidated, receipts;
    int antiUses = 0, reloads = 0, rereads = 0;
};

//! A deposit of 50 paid by the Douyin coupon "DY7788", which the platform holds redeemed for the
//! deposit, refunded by cancelling it there over the real platform client; the card journal's
//! resolvers read a cancel that may have gone through back by the coupon's check.
class PlatformCouponRefundTest : public DepositRefundRunTest
{
protected:
    void SetUp() override
    {
        DepositRefundRunTest::SetUp();
        // What is remembered here lies outside the fixture, so it is dropped both before and after
        // the test to keep tests independent of each other.
        services::rpc::ForgetMeituanAuthWay();
        cards::DepositCouponClients clients;
        clients.Platforms = services::rpc::CoPlatformCoupons::Create(callers);
        clients.Issuers = services::rpc::CoCouponIssuers::Create(callers);
        platforms = clients.Platforms;
        coupons = cards::DepositCouponCancelOver(clients, prompt, *clock, sleeper, "1001", 7);
        // the deposit's coupon as the platform holds it: redeemed for the deposit
        Tenant().SetDataSet("platformCoupons", nlohmann::json::array({{{"code", "DY7788"},
                                                                       {"platform", "抖音V2"},
                                                                       {"relateOrderNo", "A0301000009"},
                                                                       {"usedCount", 1}}}));
        params::TCardOpServices ops =
            CardOpsReadingBack(params::cardpeer::kPlatformCoupon, [this](params::TMoneyEntry &entry, std::string &why) {
                return cards::ReadBackDepositCouponCancel(entry, *platforms, "1001", 7, why);
            });
        // Used when the journal finds that a cancel taken as done was never made: it is then sent
        // again for the same entry.
        ops.RefundAgain = [this](const params::TMoneyEntry &entry) {
            return cards::CancelDepositCouponAgain(entry, *platforms, "1001", 7);
        };
        params::RegisterCardOpResolvers(ops);
    }
    void TearDown() override
    {
        // The registered resolvers hold a pointer to this fixture and stay registered beyond it,
        // so they are removed here, before the base class takes down what they use.
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
        services::rpc::ForgetMeituanAuthWay();
        DepositRefundRunTest::TearDown();
    }
    std::unique_ptr<model::TCardDeposit> CouponDeposit()
    {
        auto deposit = Deposit("会员卡储值券");
        // The memo carries platform and code, and both match the coupon record set up above.
        deposit->DepositMemo = "储值券[抖音V2|DY7788]";
        deposit->DepositBillref = "DY7788";
        return deposit;
    }
    cards::DepositRefundParts CouponParts()
    {
        cards::DepositRefundParts parts = Parts();
        // Replaces the whole coupon group, including the callback that always fails. The group was
        // built over the same prompt, clock and sleeper, so scripted answers still apply.
        parts.Coupons = coupons;
        return parts;
    }
    // A cancel empties relateOrderNo. A record without the field also counts as not redeemed.
    bool Redeemed() { return !Tenant().DataSet("platformCoupons")[0].value("relateOrderNo", "").empty(); }

    std::shared_ptr<services::rpc::IPlatformCoupons> platforms;
    cards::DepositCouponCancelParts coupons;
};

} // namespace cardstest
