// The platform coupons at the member centre: a wallet coupon redeemed under the order's number
// before the sale is paid, and the cancellation of a redemption. Each coupon is traced under the
// till's number while its request is out; the login reads it back by the coupon's check and
// completes it (a redemption no sale holds is given back, a cancellation not yet done is sent
// again under its number), and names what it cannot settle with the coupon and its value.
#include "MoneyRoadTable.h"

#include "CouponFixture.h"
#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "PlatformCouponCentre.h"
#include "SaleFixture.h"
#include "calc/coupons/CouponWriteOff.h"
#include "checkout/refund/UnreadRefunds.h"
#include "checkout/settle/SettleRecovery.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "calc/coupons/PlatformRedemption.h"
#include "params/documents/PendingDocumentStore.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "core/Format.h"
#include "model/StateOps.h"
#include "support/TempDir.h"
#include "support/TillsWords.h"

namespace conformance {
namespace {

using nlohmann::json;

//! The till, the centre and the trace of one coupon (a wallet coupon worth 12.50 unless a row
//! names another), for every row.
class PlatformCouponRoadBase : public calc::testing::CouponTest, public IMoneyRoad
{
public:
    explicit PlatformCouponRoadBase(std::string code = "9000000000000201", std::string platform = "支付宝",
                                    long long fen = 1250)
        : kCode(std::move(code))
        , kPlatform(std::move(platform))
        , kFen(fen)
    {
        remote = services::rpc::CoPlatformCoupons::Create(*callers);
        Tenant().SetDataSet("platformCoupons", json::array({{{"code", kCode}, {"platform", kPlatform}}}));
        params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments,
                                  params::PendingDocumentsRoad(config::AppPaths(dir.Path())));
        calc::coupons::TPlatformCouponRoadParts parts;
        parts.Store = [this] { return std::make_unique<params::PendingDocumentStore>(config::AppPaths(dir.Path()), clock); };
        parts.Remote = [this] {
            return std::shared_ptr<services::rpc::IPlatformCoupons>(services::rpc::CoPlatformCoupons::Create(*callers));
        };
        parts.BookCode = [] { return std::string("4020"); };
        parts.BranchNum = [] { return 5; };
        // the order as the till stores it: sold holding the coupon redeemed, or settled with it on
        parts.SoldWith = [this](const std::string &orderNo, const std::string &code) {
            return sold && orderNo == kOrderNo
                   && (calc::coupons::OrderHoldsRedeemedCoupon(order, code)
                       || calc::coupons::OrderSettledWithCoupon(order, code));
        };
        parts.Settled = [this](const std::string &orderNo) { return sold && orderNo == kOrderNo; };
        calc::coupons::RegisterPlatformCouponsRoad(parts);
    }
    ~PlatformCouponRoadBase() override
    {
        calc::coupons::UnregisterPlatformCouponsRoad();
        params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.checkTicket"; }

    void Login() override
    {
        params::TMoneyJournal journal(dir.Path());
        params::ResolveAllMoneyRoads(journal, &cashier);
    }
    std::vector<std::string> Told() override
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }
    std::string AmountText() const override { return core::Format("%.2f", static_cast<double>(kFen) / 100); }
    std::string NumberText() const override { return calc::coupons::CouponTraceKey(kOrderNo, kCode); }

protected:
    const std::string kCode;
    const std::string kPlatform;
    static constexpr const char *kOrderNo = "5-0001";
    const long long kFen;

    //! The order the platform holds the coupon spent for (empty: usable).
    std::string Holder()
    {
        for (const json &coupon : Tenant().DataSet("platformCoupons"))
            if (coupon.value("code", "") == kCode)
                return coupon.value("relateOrderNo", "");
        return {};
    }
    bool Spent() { return !Holder().empty(); }
    //! The order's line of the coupon, not yet redeemed, in the platform order `unit`.
    void AddCouponLine(const char *name, const char *unit)
    {
        order.OrderNo = kOrderNo;
        model::TPosOrderDetail &line = CouponLine(order, name, static_cast<double>(kFen) / 100);
        line.OrderDetailMemo = kPlatform;
        line.OrderDetailTicketUuid = kCode;
        line.OrderDetailOnlineUnit = unit;
        line.OrderDetailCouponState = 1;
        line.OrderDetailAmount = 1;
    }
    int Traced() const { return static_cast<int>(trace.All().size()); }
    //! The coupon's value booked at the centre and held by the till, and the traces still open.
    TRoadFacts FactsOf(bool booked, bool held) const
    {
        TRoadFacts facts;
        facts.CentreBookings = booked ? 1 : 0;
        facts.CentreFen = facts.CentreBookings * kFen;
        facts.TillRecords = held ? 1 : 0;
        facts.TillFen = facts.TillRecords * kFen;
        facts.Open = Traced();
        return facts;
    }
    //! The till killed inside the coupon's call, right after its trace was written "sending":
    //! the call books or not, its reply (and that run's checks) lost, and the trace put back as
    //! it was at that write.
    void RunKilledInTheCall(const TFaultCase &c, const std::function<void()> &planTheRest)
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            [](const params::TMoneyEntry &written) { return written.Stage == params::TMoneyStage::InFlight; }, c,
            dir.Path() / "killed", [this] { static_cast<IMoneyRoad &>(*this).Run(); },
            [this, &planTheRest](bool booked) {
                PlanTheKilledCall(server, MoneyMethod(), booked);
                planTheRest();
            }))
            << "the coupon's trace was never written " << c.Name;
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    bool MeetsStage(const TFaultCase &c) const
    {
        // a coupon is traced only while its request is out: there is no stage before the send,
        // and its proof ends the trace (the order holds the redeemed line from then on)
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    testsupport::TempDir dir;
    params::PendingDocumentStore trace{config::AppPaths(dir.Path()), clock};
    std::unique_ptr<services::rpc::IPlatformCoupons> remote;
    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
    model::TPosOrder order;
    bool sold = false;
};

//! The redemption before payment: the sale is sold (the till's record) once the coupon is.
class PlatformRedemptionRoad final : public PlatformCouponRoadBase
{
public:
    PlatformRedemptionRoad()
    {
        order.OrderPaymentMoney = 100;
        AddCouponLine("团购券", "W1");
    }

    std::string MoneyMethod() const override { return "BizJsonRPC.consumeTicket"; }
    bool Meets(const TFaultCase &c) const override { return MeetsStage(c); }
    //! A coupon redeemed for a sale that never settled is the customer's again.
    bool GivesBackWhatNoRecordHolds() const override { return true; }

    void Run() override
    {
        calc::coupons::PlatformRedemptionContext ctx{*remote, cashier, clock, "4020", 5, true, {}};
        ctx.OperationLog = [](const std::string &, const std::string &, const std::string &, const std::string &) {};
        ctx.Trace = &trace;
        std::string message, refused;
        // a sale whose coupon is not redeemed is not paid: the cashier takes the coupon off
        sold = calc::coupons::RedeemOrderCoupons(order, message, refused, true, ctx);
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        RunKilledInTheCall(c, [this] { server.PlanFault(ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502}); });
    }

    TRoadFacts Facts() override
    {
        return FactsOf(Spent(), sold && calc::coupons::OrderHoldsRedeemedCoupon(order, kCode));
    }
};

//! The cancellation of a redemption (the cashier closes the coupon dialog, or reverses the
//! coupons of a voided order): booked when the coupon is the customer's again.
class PlatformCancelRoad final : public PlatformCouponRoadBase
{
public:
    PlatformCancelRoad()
    {
        Tenant().SetDataSet("platformCoupons", json::array({{{"code", kCode},
                                                             {"platform", "支付宝"},
                                                             {"relateOrderNo", kOrderNo},
                                                             {"usedCount", 1}}}));
    }

    std::string MoneyMethod() const override { return "BizJsonRPC.cancelConsumeTicket"; }
    bool Meets(const TFaultCase &c) const override { return MeetsStage(c); }

    void Run() override
    {
        cancelled = calc::coupons::CancelTracedRedemption(*remote, &trace, "4020", 5, {kCode, "支付宝", 6, 12.5}, kOrderNo)
                        .IsDone();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        RunKilledInTheCall(c, [] {});
    }

    TRoadFacts Facts() override
    {
        // the till holds the cancel done once it learnt so, from the answer or the login's check
        const bool done = !Spent();
        return FactsOf(done, cancelled || (Traced() == 0 && done));
    }

private:
    bool cancelled = false;
};

//! A 美团 coupon of a platform order, redeemed in its batch before payment, with the cashier
//! doing what the till says: settling again when its redemption is not known yet, taking the coupon
//! off and taking the sale's money otherwise when it is refused or not taken. The sale is settled
//! with the coupon once it is redeemed; without it once it is taken off.
class PlatformBatchRedemptionRoad final : public PlatformCouponRoadBase
{
public:
    PlatformBatchRedemptionRoad()
        : PlatformCouponRoadBase("MT0000000001", "美团", 1000)
    {
        order.OrderPaymentMoney = 39.6;
        AddCouponLine("美团代金券", "MT-ORDER");
    }

    std::string MoneyMethod() const override { return "BizJsonRPC.consumeTicket"; }
    bool Meets(const TFaultCase &c) const override { return MeetsStage(c); }

    void Run() override
    {
        std::string refused;
        bool redeemed = Settle(refused);
        if (stopped)
            return; // the till died inside that call: nothing after it happened

        // told the redemption is not known yet: the cashier settles again, as the till asks
        if (!redeemed && refused.empty() && !toldToDelete)
            redeemed = Settle(refused);
        if (toldToDelete)
            EXPECT_NE(Holder(), kOrderNo) << "the cashier told to take off a coupon the platform holds for this very sale";
        for (const std::string &text : cashier.Shown())
            EXPECT_FALSE(testsupport::HasLatinWord(text)) << "the transport's words shown to the cashier: " << text;
        if (!redeemed && (toldToDelete || !refused.empty())) {
            // the coupon comes off and the customer pays the sale otherwise
            order.GetPosOrderDetailArray()->Clear();
            redeemed = true;
        }
        if (!redeemed)
            return; // the sale waits: the customer has not paid
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        sold = true;
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        stopped = true;
        RunKilledInTheCall(c, [this] { server.PlanFault(ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502}); });
    }
    void Login() override
    {
        const std::size_t before = cashier.Shown().size();
        PlatformCouponRoadBase::Login();
        const std::vector<std::string> told = ShownSince(cashier.Shown(), before);
        for (const std::string &text : told)
            if (sold)
                EXPECT_EQ(text.find("单据未结算"), std::string::npos) << "a settled sale called unsettled: " << text;
    }

    TRoadFacts Facts() override
    {
        return FactsOf(Holder() == kOrderNo,
                       sold
                           && (calc::coupons::OrderHoldsRedeemedCoupon(order, kCode)
                               || calc::coupons::OrderSettledWithCoupon(order, kCode)));
    }

private:
    //! The checkout's redemption, its message shown to the cashier as the checkout shows it.
    bool Settle(std::string &refused)
    {
        calc::coupons::PlatformRedemptionContext ctx{*remote, cashier, clock, "4020", 5, true, {}};
        ctx.OperationLog = [](const std::string &, const std::string &, const std::string &, const std::string &) {};
        ctx.Trace = &trace;
        std::string message;
        const bool redeemed = calc::coupons::RedeemOrderCoupons(order, message, refused, true, ctx);
        if (!message.empty())
            cashier.message(message, false);
        toldToDelete = toldToDelete || message.find("请删除") != std::string::npos;
        return redeemed;
    }
    bool toldToDelete = false;
    bool stopped = false;
};

constexpr const char *kGiveBackOriginalNo = "S5301";
constexpr const char *kGiveBackRefundNo = "R5301";
//! The 美团 code the customer showed, and the code the platform redeemed it under (the line's
//! ticket number).
constexpr const char *kShownCode = "MT0000000001";
constexpr const char *kRedeemedCode = "PMT0000000001";

//! A road whose money call is a platform coupon's cancel, traced only while its request is out
//! and read back by the coupon's check.
class PlatformCancelCalls : public IMoneyRoad
{
public:
    std::string MoneyMethod() const override { return "BizJsonRPC.cancelConsumeTicket"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.checkTicket"; }
    bool Meets(const TFaultCase &c) const override
    {
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }
};

//! The return of a sale that a 美团 coupon worth 10.00 paid part of, from the refund screen: once
//! the refund is stored the coupon is given back at the platform under the sale's number and the
//! code the platform redeemed, traced while it is out. Booked when the platform holds the coupon
//! the customer's again; the till holds it so once the line says given back or its trace is gone
//! with the platform agreeing. The goods are back before the call: a refusal stays for a person.
class PlatformCouponGiveBackAtReturnRoad final : public checkouttest::RefundFlowTest, public PlatformCancelCalls
{
public:
    PlatformCouponGiveBackAtReturnRoad()
    {
        SetUp();
        till.callers.Callers[services::TJsonCallerKind::Main] = &till.centre;
        till.callers.Callers[services::TJsonCallerKind::Crm] = &till.centre;
        server.Tenant("4021").SetDataSet("platformCoupons", json::array({{{"code", kShownCode},
                                                                          {"platform", "美团"},
                                                                          {"relateOrderNo", kGiveBackOriginalNo},
                                                                          {"usedCount", 1}}}));
        original = Original({{100, 30}}, {{"现金", 30}}, kGiveBackOriginalNo);
        auto coupon = std::make_unique<model::TPosOrderDetail>();
        coupon->OrderNo = kGiveBackOriginalNo;
        coupon->OrderDetailNum = 9;
        coupon->OrderDetailType = "消费券";
        coupon->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        coupon->OrderDetailItem = "美团代金券";
        coupon->OrderDetailAmount = 1;
        coupon->OrderDetailMoney = 10;
        coupon->OrderDetailPaymentMoney = 10;
        coupon->OrderDetailTicketUuid = kRedeemedCode;
        coupon->OrderDetailItemSerialNumber = kShownCode;
        coupon->OrderDetailMemo = std::string("美团[") + kRedeemedCode + "]";
        coupon->OrderDetailCouponState = 0;
        couponLines.Add(std::move(coupon));
        platforms = services::rpc::CoPlatformCoupons::Create(till.callers);
        coupons = services::rpc::CoCouponIssuers::Create(till.callers);
        calc::coupons::TPlatformCouponRoadParts road;
        road.Store = [this] { return std::make_unique<params::PendingDocumentStore>(config::AppPaths(dir.Path()), *clock); };
        road.Remote = [this] {
            return std::shared_ptr<services::rpc::IPlatformCoupons>(services::rpc::CoPlatformCoupons::Create(till.callers));
        };
        road.BookCode = [] { return std::string("4021"); };
        road.BranchNum = [] { return 7; };
        // the original as the till keeps it stored: sold with the coupon line redeemed, before
        // and after its return
        road.SoldWith = [](const std::string &orderNo, const std::string &code) {
            return orderNo == kGiveBackOriginalNo && code == kRedeemedCode;
        };
        calc::coupons::RegisterPlatformCouponsRoad(road);
        params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments,
                                  params::PendingDocumentsRoad(config::AppPaths(dir.Path())));
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver([this] { return &cashier; },
                                                               [this](const checkout::RefundJournalEntry &entry) {
                                                                   return checkout::FinishSavedRefund(RefundParts(), entry);
                                                               },
                                                               {}));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    }
    ~PlatformCouponGiveBackAtReturnRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
        params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
        calc::coupons::UnregisterPlatformCouponsRoad();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    bool ItsSideMovedBeforeTheCall() const override { return true; }

    void Run() override
    {
        auto refund = Refund(*original, {0}, {{"现金", -30}});
        refund->OrderNo = kGiveBackRefundNo;
        (void)checkout::RefundFlow(RefundParts(), *original, *refund, &couponLines, false, true).Confirm();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        KilledInsideTheCall(*this, calc::coupons::kPlatformCancelKind, c, dir.Path() / "killed");
        toldFrom = cashier.Shown().size();
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(refunds.Journal(), &cashier); }

    TRoadFacts Facts() override
    {
        const params::PendingDocumentStore store(config::AppPaths(dir.Path()), *clock);
        int traced = 0;
        for (const params::TPendingDocument &doc : store.All())
            traced += doc.Kind == calc::coupons::kPlatformCancelKind;
        // given back at the platform for a refund the till holds, as often as the platform's
        // ledger holds its cancels for the original (twice is the double it is)
        const bool refundHeld =
            Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '") + kGiveBackRefundNo + "'") == 1;
        int givenBack = 0;
        for (const fakecenter::PeerLedgerEntry &cancel :
             server.Tenant("4021").Ledger("platformCoupons").EntriesOf("cancel"))
            givenBack += cancel.Key == kShownCode && cancel.Parent == kGiveBackOriginalNo;
        TRoadFacts facts;
        facts.CentreBookings = refundHeld && Holder().empty() ? givenBack : 0;
        facts.CentreFen = facts.CentreBookings * 1000;
        // the stored refund holds the coupon given back once nothing of its give-back is left open:
        // a trace closed while the platform still holds the coupon spent leaves the customer short
        facts.TillRecords = refundHeld && (toldGivenBack || traced == 0) ? 1 : 0;
        facts.TillFen = facts.TillRecords * 1000;
        std::size_t open = checkout::OpenRefunds(refunds).size();
        for (const checkout::RefundJournalEntry &entry : refunds.Entries())
            open += checkout::OpenRefundOps(entry).size();
        facts.Open = static_cast<int>(open) + traced;
        return facts;
    }
    std::vector<std::string> Told() override { return ShownSince(cashier.Shown(), toldFrom); }
    std::string AmountText() const override { return "10.00"; }
    std::string NumberText() const override
    {
        return calc::coupons::CouponTraceKey(kGiveBackOriginalNo, kRedeemedCode);
    }

private:
    //! The order the platform holds the coupon spent for (empty: the customer's again).
    std::string Holder()
    {
        for (const json &coupon : server.Tenant("4021").DataSet("platformCoupons"))
            if (coupon.value("code", "") == kShownCode)
                return coupon.value("relateOrderNo", "");
        return {};
    }
    //! The refund's parts, its coupons given back as the till's wiring gives them back.
    checkout::RefundFlowParts RefundParts()
    {
        checkout::RefundFlowParts parts = Parts(&cashier);
        parts.CancelCoupons = [this](model::TPosOrder &originalCopy, const model::TPosOrderDetailArray &lines,
                                     const std::string &savedNo) {
            originalCopy.SetPosOrderDetailArray(model::CloneOf(lines));
            params::PendingDocumentStore store(config::AppPaths(dir.Path()), *clock);
            calc::coupons::CouponWriteOffContext context{*platforms, *coupons, orders, cashier, *clock, "4021", 7, {},
                                                         "七号店", {}};
            context.Journal = &refunds.Journal();
            context.Trace = &store;
            toldGivenBack = calc::coupons::WriteOffOrderCoupons(originalCopy, false, false, true, savedNo, context)
                            || toldGivenBack;
        };
        return parts;
    }

    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
    std::unique_ptr<model::TPosOrder> original;
    model::TPosOrderDetailArray couponLines;
    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> coupons;
    //! The give-back answered done to the till.
    bool toldGivenBack = false;
};

//! The sale screen's 删除 of a 美团 coupon line redeemed before payment (the payment then left):
//! the redemption taken back at once under the order's number. Booked when the platform holds
//! the coupon the customer's again; the till holds it so once the line is off the order as not
//! redeemed, or its trace is gone with the platform agreeing.
class SaleCouponLineRemovalRoad final : public sale::testing::SaleTest, public PlatformCancelCalls
{
public:
    SaleCouponLineRemovalRoad()
    {
        server.Tenant("4020").SetDataSet("platformCoupons", json::array({{{"code", kShownCode},
                                                                          {"platform", "美团"},
                                                                          {"relateOrderNo", kRemovalOrderNo},
                                                                          {"usedCount", 1}}}));
        LogIn({"删除"});
        centre.WireInto(env);
        env.Prompt = &cashier;
        FreeItem(1, 30);
        calc::coupons::TPlatformCouponRoadParts road;
        road.Store = [this] {
            return std::make_unique<params::PendingDocumentStore>(config::AppPaths(dir.Path()), centre.traceClock);
        };
        road.Remote = centre.Remote();
        road.BookCode = [] { return std::string("4020"); };
        road.BranchNum = [] { return 5; };
        calc::coupons::RegisterPlatformCouponsRoad(road);
        params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments,
                                  params::PendingDocumentsRoad(config::AppPaths(dir.Path())));
    }
    ~SaleCouponLineRemovalRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
        calc::coupons::UnregisterPlatformCouponsRoad();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }

    void Run() override
    {
        Enter(1);
        model::TPosOrder &order = Model().CurrentOrder();
        order.OrderNo = kRemovalOrderNo;
        order.OrderTime = now;
        model::TPosOrderDetail *line = Lines().Add();
        line->OrderNo = kRemovalOrderNo;
        line->OrderDetailNum = 2;
        line->OrderDetailType = "消费券";
        line->OrderDetailItem = "美团代金券";
        line->OrderDetailAmount = 1;
        line->OrderDetailMoney = line->OrderDetailPaymentMoney = 10;
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        line->OrderDetailItemSerialNumber = kShownCode;
        line->OrderDetailTicketUuid = kRedeemedCode;
        line->OrderDetailMemo = std::string("美团[") + kRedeemedCode + "]";
        line->OrderDetailCouponState = 0;
        line->OrderDetailCouponDate = now;
        Model().MutableView().SelectedRow = 1;
        Model().ActRemoveOrderDetail();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        KilledInsideTheCall(*this, calc::coupons::kPlatformCancelKind, c, dir.Path() / "killed");
        toldFrom = cashier.Shown().size();
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &cashier); }

    TRoadFacts Facts() override
    {
        int traced = 0;
        for (const params::TPendingDocument &doc : trace.All())
            traced += doc.Kind == calc::coupons::kPlatformCancelKind;
        bool givenBack = false;
        for (const json &coupon : server.Tenant("4020").DataSet("platformCoupons"))
            givenBack = givenBack || (coupon.value("code", "") == kShownCode && coupon.value("relateOrderNo", "").empty());
        // the order no longer holds the coupon as redeemed
        bool lineOff = false;
        const model::TPosOrder *order = Model().PeekCurrentOrder();
        const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
        for (int i = 0; lines && i < lines->Count(); ++i)
            lineOff = lineOff
                      || (lines->GetItems(i)->OrderDetailType == "消费券" && lines->GetItems(i)->OrderDetailCouponState == 1);
        TRoadFacts facts;
        facts.CentreBookings = givenBack ? 1 : 0;
        facts.CentreFen = facts.CentreBookings * 1000;
        facts.TillRecords = lineOff && (traced == 0 ? givenBack : true) && (traced > 0 || givenBack) ? 1 : 0;
        facts.TillFen = facts.TillRecords * 1000;
        facts.Open = traced;
        return facts;
    }
    std::vector<std::string> Told() override { return ShownSince(cashier.Shown(), toldFrom); }
    std::string AmountText() const override { return "10.00"; }
    std::string NumberText() const override { return calc::coupons::CouponTraceKey(kRemovalOrderNo, kRedeemedCode); }

private:
    static constexpr const char *kRemovalOrderNo = "5-0300";
    testsupport::TempDir dir;
    sale::testing::TPlatformCouponCentre centre{dir.Path(), now};
    fakecenter::TenantServer &server = centre.server;
    params::PendingDocumentStore &trace = centre.trace;
    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
};

const int kPlatformRedemptionRow = AddRow({"platformCouponRedemption",
                                           {params::moneyroad::kPlatformCoupons, calc::coupons::kPlatformRedemptionKind},
                                           [] { return std::make_unique<PlatformRedemptionRoad>(); }});
const int kPlatformCancelRow = AddRow({"platformCouponCancel",
                                       {params::moneyroad::kPlatformCoupons, calc::coupons::kPlatformCancelKind},
                                       [] { return std::make_unique<PlatformCancelRoad>(); }});
const int kPlatformBatchRedemptionRow = AddRow({"platformCouponBatchRedemption",
                                                {params::moneyroad::kPlatformCoupons},
                                                [] { return std::make_unique<PlatformBatchRedemptionRoad>(); }});
const int kSaleCouponLineRemovalRow = AddRow({"platformCouponLineRemoved",
                                              {params::moneyroad::kPlatformCoupons, calc::coupons::kPlatformCancelKind},
                                              [] { return std::make_unique<SaleCouponLineRemovalRoad>(); }});
const int kPlatformGiveBackAtReturnRow = AddRow({"platformCouponGiveBackAtReturn",
                                                 {params::moneyroad::kPlatformCoupons, calc::coupons::kPlatformCancelKind},
                                                 [] { return std::make_unique<PlatformCouponGiveBackAtReturnRoad>(); }});

} // namespace
} // namespace conformance
