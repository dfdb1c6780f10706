// The card deposits whose money is a coupon, and an older till's deposit inside its online
// charge: a deposit of 50.00 paid by the member programme's own stored-value coupon (its
// write-off at the coupon centre is the money, in flight under the deposit's number before its
// first byte, read back by the coupon's state there); the refund of a deposit paid by a Douyin
// coupon (its cancel at the platform gives the buyer's money back, in flight under the refund's
// number, read back by the coupon's check there before the card's reversal is booked); and a
// deposit an older till journalled at its "intent" before taking the customer's online payment,
// which this till adopts in flight and reads back by the payment. Every stop is a kill at the
// real code point the road passes.
#include "MoneyRoadTable.h"

#include "CardDepositFixture.h"
#include "DepositRefundFixture.h"
#include "OkPrompt.h"
#include "DepositRecords.h"
#include "OlderTillFiles.h"
#include "ServicePayments.h"
#include "cards/common/StoredValueCoupon.h"
#include "cards/detail/DepositCouponCancel.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"

#include <cmath>
#include <fstream>

namespace conformance {
namespace {

//! The till stops where it is: nothing after the point of the kill runs.
struct TCouponRoadKilled
{
};

//! The cashier's texts from a mark on: what a killed run showed is not what the login told.
class MarkedCashier
{
public:
    std::vector<std::string> Since() const
    {
        const std::vector<std::string> shown = prompt.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(from, shown.size())), shown.end()};
    }
    void Mark() { from = prompt.Shown().size(); }
    //! Runs the cashier's road as a kill stops it.
    void RunKilled(const std::function<void()> &run)
    {
        try {
            run();
        } catch (const TCouponRoadKilled &) {
        }
        Mark();
    }

    checkouttest::OkPrompt prompt;

private:
    std::size_t from = 0;
};

//! A kill after the money moved: before the card's record is posted to the centre (done), or
//! before the till's own store once the centre holds it.
template <typename Parts>
void KillAfterTheMoney(const TFaultCase &c, Parts &parts)
{
    if (c.Stage == params::TMoneyStage::Done)
        parts.RemoteDeposit = [](const model::TCardDeposit &) -> std::unique_ptr<model::TCardDeposit> {
            throw TCouponRoadKilled{};
        };
    if (c.Stage == params::TMoneyStage::Central)
        parts.SaveLocal = [](const model::TCardDeposit &) -> std::unique_ptr<model::TCardDeposit> {
            throw TCouponRoadKilled{};
        };
}

// --- a deposit paid by the member programme's stored-value coupon ------------------------------

//! The coupon "SV5" of 50.00 pays a deposit on card 101; the customer's money is the coupon,
//! spent when the coupon centre holds it used by the deposit.
class StoredValueCouponDepositRoad final : public cardstest::StoredValueCouponDepositTest, public IMoneyRoad
{
public:
    //! The coupon written off, then the deposit it pays.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"BizJsonRPC.usedTicketSendDetail", "CardRPC.deposit"};
    }
    StoredValueCouponDepositRoad()
    {
        SetUp();
        Serve({AsJson(*Coupon("SV5", 50, 50))});
    }
    ~StoredValueCouponDepositRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.usedTicketSendDetail"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readTicketSendByCode"; }
    bool Meets(const TFaultCase &) const override { return true; }

    void Run() override { Deposit({}); }
    void LeaveStopped(const TFaultCase &c) override
    {
        cashier.RunKilled([&] { Deposit(c); });
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier.prompt); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        const nlohmann::json coupon = Held("SV5");
        if (coupon.at("state").at("stateCode").get<int>() == 3) {
            ++facts.CentreBookings;
            facts.CentreFen += 5000;
        }
        AddDepositRecords(facts, Ledger(), [this](const std::string &sql) { return Scalar(sql); }, false);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Since(); }
    std::string AmountText() const override { return "50.00"; }

private:
    //! The cashier's deposit by the coupon; a stop kills the till at the case's stage: before the
    //! write-off (numbered), inside it (booked or not), before the deposit's post (done) or
    //! before the till's own store (the centre holds it).
    void Deposit(const std::optional<TFaultCase> &stop)
    {
        cards::StoredValueCouponParts coupons = CouponParts();
        cards::CardDepositParts parts = DepositParts();
        parts.Prompt = &cashier.prompt;
        if (stop) {
            const TFaultCase c = *stop;
            if (c.Stage == params::TMoneyStage::Numbered)
                coupons.ReadCentral = [](const std::string &) -> std::unique_ptr<model::TTicketSendDetail> {
                    throw TCouponRoadKilled{};
                };
            if (c.Stage == params::TMoneyStage::InFlight)
                coupons.ReportUsed = [c, report = coupons.ReportUsed](const model::TTicketSendDetail &coupon) {
                    if (c.Booked)
                        report(coupon);
                    throw TCouponRoadKilled{};
                };
            KillAfterTheMoney(c, parts);
        }
        parts.StoredValueCoupons = coupons;
        parts.RunScreen = [](cards::CardDepositModel &screen) {
            screen.SelectPaymentType("会员卡储值券");
            screen.SetBillRef("SV5");
            screen.Deposit();
            return screen.Result() == 1 ? 1 : 2;
        };
        (void)cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
    }

    MarkedCashier cashier;
};

// --- the refund of a deposit paid by a platform coupon ---------------------------------------

//! The deposit of 50.00 paid by the Douyin coupon "DY7788" refunded: its cancel at the platform
//! gives the buyer's money back there, and the card's reversal of 50.00 follows it.
class DepositCouponCancelRoad final : public cardstest::PlatformCouponRefundTest, public IMoneyRoad
{
public:
    //! The platform's coupon cancelled, then the deposit's reversal.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"BizJsonRPC.cancelConsumeTicket", "CardRPC.deposit"};
    }
    DepositCouponCancelRoad()
    {
        SetUp();
        // the deposit being refunded, booked on the card and at the till
        (void)member->Deposit(*CouponDeposit());
        auto stored = CouponDeposit();
        stored->DepositSynchFlag = true;
        (void)localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
    }
    ~DepositCouponCancelRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.cancelConsumeTicket"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.checkTicket"; }
    bool Meets(const TFaultCase &c) const override
    {
        // nothing runs between the reversal's number and its cancel going in flight
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Numbered;
    }

    void Run() override { RefundIt({}); }
    void LeaveStopped(const TFaultCase &c) override
    {
        cashier.RunKilled([&] { RefundIt(c); });
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier.prompt); }

    TRoadFacts Facts() override
    {
        // the buyer's money given back at the platform, against the card's reversal
        TRoadFacts facts;
        if (!Redeemed()) {
            ++facts.CentreBookings;
            facts.CentreFen += 5000;
        }
        AddDepositRecords(facts, Ledger(), [this](const std::string &sql) { return Scalar(sql); }, true);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Since(); }
    std::string AmountText() const override { return "50.00"; }
    std::string NumberText() const override { return "A100107240610020001"; }

private:
    //! The cashier's refund; a stop kills the till at the case's stage: inside the cancel
    //! (cancelled or not), before the reversal's post (done) or before the till's own store (the
    //! centre holds it).
    void RefundIt(const std::optional<TFaultCase> &stop)
    {
        cards::DepositRefundParts parts = CouponParts();
        parts.Prompt = &cashier.prompt;
        parts.Coupons.Prompt = &cashier.prompt;
        parts.Checks.Prompt = &cashier.prompt;
        if (stop) {
            const TFaultCase c = *stop;
            if (c.Stage == params::TMoneyStage::InFlight)
                parts.Coupons.CancelPlatformCoupon = [c, cancel = parts.Coupons.CancelPlatformCoupon](
                                                         const std::string &code, const std::string &platform,
                                                         int groupon) -> services::TPeerOutcome {
                    if (c.Booked)
                        (void)cancel(code, platform, groupon);
                    throw TCouponRoadKilled{};
                };
            KillAfterTheMoney(c, parts);
        }
        const auto deposit = CouponDeposit();
        (void)Refund(*deposit, parts);
    }

    MarkedCashier cashier;
};

// --- an older till's deposit inside its online payment ---------------------------------------

//! A deposit of 50.00 on card 101 paid by "支付宝" as an older till journalled it: its entry
//! written at "intent" once numbered, the customer's payment taken, the entry marked "paid", then
//! posted to the centre and stored at the till. That till had no stage for the payment in
//! between: a kill inside the payment leaves "intent", which this till adopts in flight and reads
//! back by the payment before anything is posted.
class OlderTillOnlineDepositRoad final : public cardstest::CardDebitTest, public IMoneyRoad
{
public:
    OlderTillOnlineDepositRoad()
    {
        SetUp();
        ServeCard(MakeCard(101, 100));
        fakecenter::cards::AddCard(Tenant(), {{"cardUserNum", 101}, {"cardUserPrintedNum", "6200000101"}}, 100);
        params::RegisterCardOpResolvers(CardOpsReadingBack(
            params::cardpeer::kOnlinePayment, [this](params::TMoneyEntry &entry, std::string &why) {
                EXPECT_EQ(entry.PaymentRef, "A0301002") << "read back under the payment's number";
                return channel.ReadBack()(entry, why);
            }));
    }
    ~OlderTillOnlineDepositRoad() override
    {
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    //! The deposit's booking and the payment service's charge of the customer's code before it.
    std::vector<std::string> MoneyCalls() const override { return {MoneyMethod(), ServiceFeeChannel::kPaymentMethod}; }
    std::string MoneyMethod() const override { return "CardRPC.deposit"; }
    std::string ReadBackMethod() const override { return "CardRPC.readDeposit"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the customer paid before the centre is asked: a refusal of the post leaves the paid
        // deposit to be posted again, so no refusal is a case of this road
        return c.Kind != ECaseKind::Refused;
    }

    void Run() override
    {
        WriteOlder("intent");
        channel.CustomerPays("A0301002", 50);
        WriteOlder("paid");
        try {
            (void)member->Deposit(*Record());
        } catch (const std::exception &) {
            // the older till kept its entry for its next login
            return;
        }
        StoreLocally();
        std::filesystem::remove(OlderFile());
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        // a kill inside the payment leaves "intent" with the customer's money taken or not; once
        // paid, "paid" (with the centre's booking, or its store too); stopped before its file was
        // deleted, "local" once the till held it, "card" once the card was written
        const bool inThePayment = c.Stage == params::TMoneyStage::Numbered || c.Stage == params::TMoneyStage::InFlight;
        const bool stored = c.Stage == params::TMoneyStage::Local || c.Stage == params::TMoneyStage::Card;
        if (!inThePayment || c.Booked)
            channel.CustomerPays("A0301002", 50);
        WriteOlder(inThePayment ? "intent" : OlderTillStageName(stored ? c.Stage : params::TMoneyStage::Done));
        if (c.Stage == params::TMoneyStage::Central || stored)
            (void)member->Deposit(*Record());
        if (stored)
            StoreLocally();
        if (c.Kind == ECaseKind::Stopped && c.Stage == params::TMoneyStage::InFlight && c.Booked)
            channel.AppealsCannotAnswer(4); // the payment service does not answer the first login
    }
    void Login() override
    {
        const std::size_t from = cashier.Shown().size();
        params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &cashier);
        const std::vector<std::string> shown = cashier.Shown();
        told.insert(told.end(), shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end());
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("deposit")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        AddDepositRecords(facts, Ledger(), [this](const std::string &sql) { return Scalar(sql); }, false);
        channel.CountTheCustomersMoney(facts);
        const params::TMoneyJournal journal(dir.Path());
        facts.Open = static_cast<int>(journal.Files().size());
        if (std::filesystem::exists(OlderFile()))
            ++facts.Open;
        return facts;
    }
    std::vector<std::string> Told() override { return told; }
    std::string AmountText() const override { return "50.00"; }
    std::string NumberText() const override { return "A0301002"; }

private:
    std::unique_ptr<model::TCardDeposit> Record() const
    {
        auto d = std::make_unique<model::TCardDeposit>();
        d->SystemBookCode = "1001";
        d->BranchNum = 7;
        d->DepositFid = "A0301002";
        d->DepositCustNum = 101;
        d->DepositPrintedNum = "6200000101";
        d->DepositMoney = 50;
        d->DepositCash = 50;
        d->DepositType = "存款";
        d->DepositPaymentTypeName = "支付宝";
        d->DepositDate = clock->Now();
        d->ShiftTableBizday = "20240301";
        d->ShiftTableNum = shiftNum;
        return d;
    }
    std::filesystem::path OlderFile() const
    {
        return dir.Path() / "CardOpJournal" / params::TMoneyJournal::FileNameOf(params::cardop::kDeposit, "A0301002");
    }
    //! The entry as an older till wrote it: its own stage name, no peer and no reference.
    void WriteOlder(const char *stage) const
    {
        params::TMoneyEntry entry;
        entry.Kind = params::cardop::kDeposit;
        entry.DocumentNum = "A0301002";
        entry.CardUserNum = 101;
        entry.Time = "2024-03-01 09:00:00";
        entry.Records.push_back(Record());
        std::string text = params::TMoneyJournal::Encode(entry);
        const std::string mark = "\"stage\":\"numbered\"";
        text.replace(text.find(mark), mark.size(), std::string("\"stage\":\"") + stage + "\"");
        std::filesystem::create_directories(OlderFile().parent_path());
        std::ofstream(OlderFile(), std::ios::binary | std::ios::trunc) << text;
    }
    void StoreLocally()
    {
        auto d = Record();
        d->DepositSynchFlag = true;
        (void)localdb::TLocalCardDepositService(pool.get()).DepositCenter(d.get());
    }

    checkouttest::OkPrompt cashier;
    std::vector<std::string> told;
    //! The customer's online payment, at the payment service of the row's centre.
    ServiceFeeChannel channel{center, server, Tenant().Code()};
};

const int kStoredValueCouponDepositRow =
    AddRow({"storedValueCouponDeposit", {}, [] { return std::make_unique<StoredValueCouponDepositRoad>(); }});
const int kDepositCouponCancelRow =
    AddRow({"depositCouponCancel", {}, [] { return std::make_unique<DepositCouponCancelRoad>(); }});
const int kOlderTillOnlineDepositRow =
    AddRow({"olderTillOnlineDeposit", {}, [] { return std::make_unique<OlderTillOnlineDepositRoad>(); }});

} // namespace
} // namespace conformance
