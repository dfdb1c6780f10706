// The coupon centre's coupons of a sale: written off once the sale is stored, and given back once
// its refund is stored, each under the till's own number (the bill or the refund, and the coupon).
// The customer's side is the coupon at the centre: spent once for a sale the till holds, given back
// once for a refund the till holds, as the centre's ledger of its write-offs and give-backs shows.
#include "MoneyRoadTable.h"
#include "StoredSaleCouponRoad.h"

#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "StoredOrderFixture.h"
#include "calc/coupons/CentreCoupons.h"
#include "calc/coupons/CouponWriteOff.h"
#include "checkout/settle/SettleRecovery.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/StateOps.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/TempDir.h"

#include <soci/soci.h>

namespace conformance {
namespace {

//! The till stops where it is: nothing after the point of the kill runs.
struct TCouponKilled
{
};

constexpr double kCouponValue = 5;

//! The centre's coupon "T1" worth 5.00, in the state given.
nlohmann::json CentreTicket(int state, const std::string &orderNo)
{
    nlohmann::json ticket = {{"printNum", "T1"}, {"stateCode", state}, {"value", kCouponValue}};
    if (!orderNo.empty())
        ticket["orderNo"] = orderNo;
    return nlohmann::json::array({ticket});
}

//! The point of a kill at the case's stage: before the call, or once the centre booked.
std::function<void(const std::string &)> KillAt(const TFaultCase &c, const std::string &number)
{
    const std::string point = std::string(c.Booked ? "coupon-answered " : "coupon-sent ") + number;
    return [point](const std::string &reached) {
        if (reached == point)
            throw TCouponKilled{};
    };
}

//! The sale 5-0100 stored with its coupon T1 and its write-off after the store.
class SaleCouponWriteOffRoad final : public TStoredSaleCouponRoad
{
public:
    SaleCouponWriteOffRoad()
    {
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        model::TPosOrderDetail &line = CouponLine(order, "代金券", kCouponValue);
        line.OrderNo = order.OrderNo;
        line.OrderDetailNum = 1;
        line.OrderDetailTicketUuid = "u1";
        line.OrderDetailMemo = "T1";
        line.OrderDetailCouponState = 1;
        Store();
        Tenant().SetDataSet("centreTickets", CentreTicket(1, ""));
        for (const char *kind : {calc::coupons::kCouponWriteOffJournalKind, calc::coupons::kCouponGiveBackJournalKind})
            params::RegisterMoneyResolver(kind, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                calc::coupons::CouponWriteOffContext context = Context();
                return calc::coupons::ResolveCentreCoupon(entry, j, context);
            });
    }
    ~SaleCouponWriteOffRoad() override
    {
        params::UnregisterMoneyResolver(calc::coupons::kCouponWriteOffJournalKind);
        params::UnregisterMoneyResolver(calc::coupons::kCouponGiveBackJournalKind);
    }
    std::string MoneyMethod() const override { return "BizJsonRPC.usedTicket"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readTicketSendDetailByBarcode"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the write-off's entry is in flight from its write to its end, with no other stage
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override { WriteOff({}); }
    void LeaveStopped(const TFaultCase &c) override
    {
        try {
            WriteOff(KillAt(c, "5-0100/T1"));
        } catch (const TCouponKilled &) {
        }
    }
    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        // spent at the centre for a sale the till holds
        const bool saleHeld = Count("SELECT COUNT(*) FROM pos_order WHERE order_no = '5-0100'") == 1;
        for (const fakecenter::PeerLedgerEntry &spent : Tenant().Ledger("coupons").EntriesOf("writeOff"))
            if (saleHeld && spent.Key == "T1" && spent.Parent == "5-0100") {
                ++facts.CentreBookings;
                facts.CentreFen += spent.Fen;
            }
        facts.TillRecords = static_cast<int>(Count("SELECT COUNT(*) FROM pos_order_detail WHERE order_no = '5-0100' "
                                                   "AND order_detail_ticket_uuid = 'u1' AND order_detail_coupon_state = 0"));
        facts.TillFen = Count("SELECT CAST(COALESCE(SUM(order_detail_payment_money), 0) * 100 AS BIGINT) FROM "
                              "pos_order_detail WHERE order_no = '5-0100' AND order_detail_ticket_uuid = 'u1' AND "
                              "order_detail_coupon_state = 0");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return "5-0100/T1"; }
};

constexpr const char *kCouponOriginalNo = "S6101";
constexpr const char *kCouponRefundNo = "R6101";

//! The sale S6101 paid in cash with the coupon T1, refunded whole from the refund screen: the coupon
//! goes back to the centre once the refund is stored, as the refund's step after its save.
class RefundCouponGiveBackRoad final : public checkouttest::RefundFlowTest, public IMoneyRoad
{
public:
    RefundCouponGiveBackRoad()
    {
        SetUp();
        // the till's log of a coupon given back goes through the local services, as at start-up
        localdb::RegisterLocalDbServices();
        till.callers.Callers[services::TJsonCallerKind::Main] = &till.centre;
        original = Original({{100, 30}}, {{"现金", 30}}, kCouponOriginalNo);
        auto coupon = std::make_unique<model::TPosOrderDetail>();
        coupon->OrderNo = kCouponOriginalNo;
        coupon->OrderDetailNum = 9;
        coupon->OrderDetailType = "消费券";
        coupon->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        coupon->OrderDetailItem = "代金券";
        coupon->OrderDetailAmount = 1;
        coupon->OrderDetailMoney = kCouponValue;
        coupon->OrderDetailPaymentMoney = kCouponValue;
        coupon->OrderDetailTicketUuid = "u1";
        coupon->OrderDetailMemo = "T1";
        coupon->OrderDetailCouponState = 0;
        couponLines.Add(std::move(coupon));
        server.Tenant("4021").SetDataSet("centreTickets", CentreTicket(3, kCouponOriginalNo));
        platforms = services::rpc::CoPlatformCoupons::Create(till.callers);
        coupons = services::rpc::CoCouponIssuers::Create(till.callers);
        for (const char *kind : {calc::coupons::kCouponWriteOffJournalKind, calc::coupons::kCouponGiveBackJournalKind})
            params::RegisterMoneyResolver(kind, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                calc::coupons::CouponWriteOffContext context = Context();
                return calc::coupons::ResolveCentreCoupon(entry, j, context);
            });
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver([this] { return &cashier; },
                                                               [this](const checkout::RefundJournalEntry &entry) {
                                                                   return checkout::FinishSavedRefund(RefundParts({}),
                                                                                                      entry);
                                                               },
                                                               {}));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    }
    ~RefundCouponGiveBackRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
        params::UnregisterMoneyResolver(calc::coupons::kCouponWriteOffJournalKind);
        params::UnregisterMoneyResolver(calc::coupons::kCouponGiveBackJournalKind);
        localdb::UnregisterLocalDbServices();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.antiUsedTicket"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readTicketSendDetailByBarcode"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the give-back's entry is in flight from its write to its end, with no other stage
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override { RefundIt({}); }
    void LeaveStopped(const TFaultCase &c) override
    {
        try {
            RefundIt(KillAt(c, std::string(kCouponRefundNo) + "/T1"));
        } catch (const TCouponKilled &) {
        }
        toldFrom = cashier.Shown().size();
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(refunds.Journal(), &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        // given back at the centre for a refund the till holds
        const bool refundHeld =
            Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '") + kCouponRefundNo + "'") == 1;
        for (const fakecenter::PeerLedgerEntry &back : server.Tenant("4021").Ledger("coupons").EntriesOf("giveBack"))
            if (refundHeld && back.Key == "T1" && back.Parent == kCouponOriginalNo
                && back.Request.value("refundOrderNo", std::string()) == kCouponRefundNo) {
                ++facts.CentreBookings;
                facts.CentreFen += back.Fen;
            }
        // the till's record of the coupon given back (not the log of a manager's closing under its number)
        const std::string logged = std::string("FROM retail_pos_log WHERE retail_pos_log_type = '消费券退回' AND "
                                               "retail_pos_log_order_no = '")
                                   + kCouponRefundNo + "/T1'";
        facts.TillRecords = static_cast<int>(Scalar("SELECT COUNT(*) " + logged));
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(retail_pos_log_money), 0) * 100 AS BIGINT) " + logged);
        std::size_t open = checkout::OpenRefunds(refunds).size();
        for (const checkout::RefundJournalEntry &entry : refunds.Entries())
            open += checkout::OpenRefundOps(entry).size();
        for (const char *kind : {calc::coupons::kCouponWriteOffJournalKind, calc::coupons::kCouponGiveBackJournalKind})
            open += refunds.Journal().FilesOf(kind).size();
        facts.Open = static_cast<int>(open);
        return facts;
    }
    std::vector<std::string> Told() override { return ShownSince(cashier.Shown(), toldFrom); }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return std::string(kCouponRefundNo) + "/T1"; }
    //! The sale's write-off of T1, booked at the centre (its coupon held used by the sale), left
    //! unknown by a reply lost and a read-back that could not answer, as the write-off writes it.
    bool LeavesItsWriteOffOpen() override
    {
        params::TMoneyEntry writeOff;
        writeOff.Kind = calc::coupons::kCouponWriteOffJournalKind;
        writeOff.DocumentNum = calc::coupons::CentreCouponOperationNo(kCouponOriginalNo, "T1");
        writeOff.KindText = "消费券核销";
        writeOff.Peer = "coupon centre";
        writeOff.Amount = kCouponValue;
        writeOff.Stage = params::TMoneyStage::Unknown;
        writeOff.PaymentRef = "T1";
        writeOff.Records.push_back(model::CloneOf(*couponLines.GetItems(0)));
        auto brief = std::make_unique<model::TPosOrder>();
        brief->OrderNo = kCouponOriginalNo;
        brief->BranchNum = 7;
        brief->SystemBookCode = "4021";
        writeOff.Records.push_back(std::move(brief));
        writeOff.Details = R"({"bookCode":"4021"})";
        refunds.Journal().Write(writeOff);
        return true;
    }

private:
    calc::coupons::CouponWriteOffContext Context()
    {
        calc::coupons::CouponWriteOffContext context{*platforms, *coupons, orders, cashier, *clock, "4021", 7, {},
                                                     "七号店", {}};
        context.Journal = &refunds.Journal();
        context.RecordGivenBack = calc::coupons::LogCouponGivenBack;
        return context;
    }
    //! The refund's parts, its coupons given back as the till's wiring gives them back.
    checkout::RefundFlowParts RefundParts(std::function<void(const std::string &)> reached)
    {
        checkout::RefundFlowParts parts = Parts(&cashier);
        parts.CancelCoupons = [this, reached](model::TPosOrder &originalCopy, const model::TPosOrderDetailArray &lines,
                                              const std::string &savedNo) {
            originalCopy.SetPosOrderDetailArray(model::CloneOf(lines));
            calc::coupons::CouponWriteOffContext context = Context();
            context.Reached = reached;
            (void)calc::coupons::WriteOffOrderCoupons(originalCopy, false, false, true, savedNo, context);
        };
        return parts;
    }
    void RefundIt(std::function<void(const std::string &)> reached)
    {
        auto refund = Refund(*original, {0}, {{"现金", -30}});
        refund->OrderNo = kCouponRefundNo;
        (void)checkout::RefundFlow(RefundParts(std::move(reached)), *original, *refund, &couponLines, false, true)
            .Confirm();
    }

    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
    std::unique_ptr<model::TPosOrder> original;
    model::TPosOrderDetailArray couponLines;
    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> coupons;
};

const int kSaleCouponWriteOffRow = AddRow({"saleCouponWriteOff",
                                           {calc::coupons::kCouponWriteOffJournalKind},
                                           [] { return std::make_unique<SaleCouponWriteOffRoad>(); }});
const int kRefundCouponGiveBackRow = AddRow({"refundCouponGiveBack",
                                             {calc::coupons::kCouponGiveBackJournalKind},
                                             [] { return std::make_unique<RefundCouponGiveBackRoad>(); }});

} // namespace
} // namespace conformance
