// The anonymous coupons of a sale, written off at the coupon centre in one upload once the sale is
// stored, under the till's own number for it: the bill's. The customer's side is the coupon at the
// centre: spent once for a sale the till holds, as the centre's ledger of the coupons it holds used
// shows.
#include "KillAfterWrite.h"
#include "MoneyRoadTable.h"
#include "StoredSaleCouponRoad.h"

#include "calc/coupons/AnonymousCoupons.h"
#include "model/StateOps.h"

namespace conformance {
namespace {

constexpr double kBearerCouponValue = 5;

//! The sale 5-0100 stored with one bearer coupon of 5.00 and its write-off after the store.
class AnonymousCouponRoad final : public TStoredSaleCouponRoad
{
public:
    AnonymousCouponRoad()
    {
        Ticket("代金券").TicketValue = kBearerCouponValue;
        PutTickets();
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        model::TPosOrderDetail &line = CouponLine(order, "代金券", kBearerCouponValue);
        line.OrderNo = order.OrderNo;
        line.OrderDetailNum = 1;
        line.OrderDetailCouponState = 1;
        order.OrderCouponTotalMoney = kBearerCouponValue;
        Store();
        params::RegisterMoneyResolver(calc::coupons::kAnonymousCouponsJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          calc::coupons::CouponWriteOffContext context = Context();
                                          return calc::coupons::ResolveAnonymousCoupons(entry, j, context);
                                      });
    }
    ~AnonymousCouponRoad() override { params::UnregisterMoneyResolver(calc::coupons::kAnonymousCouponsJournalKind); }
    std::string MoneyMethod() const override { return "BizJsonRPC.uploadAndUseTicketSendDetails"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.findTicketSendDetailsByPreOrderNo"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the upload's entry is in flight from its write to the centre's proof, then done until the
        // lines are stored written off; it is never numbered without going out
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight
               || c.Stage == params::TMoneyStage::Done;
    }

    void Run() override { WriteOff(); }
    //! The till killed right after the upload's entry was written at the case's stage: inside the
    //! upload, its reply lost after the centre took the coupons or the request cut on its way.
    void LeaveStopped(const TFaultCase &c) override
    {
        KilledInsideTheCall(*this, calc::coupons::kAnonymousCouponsJournalKind, c, programDir / "killed");
    }
    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        // spent at the centre for a sale the till holds
        const bool saleHeld = Count("SELECT COUNT(*) FROM pos_order WHERE order_no = '5-0100'") == 1;
        for (const fakecenter::PeerLedgerEntry &spent : Tenant().Ledger("coupons").EntriesOf("anonymousWriteOff"))
            if (saleHeld && spent.Key == "5-0100" && spent.Parent == "5-0100") {
                ++facts.CentreBookings;
                facts.CentreFen += spent.Fen;
            }
        const std::string writtenOff = "FROM pos_order_detail WHERE order_no = '5-0100' AND order_detail_type = '消费券' "
                                       "AND order_detail_coupon_state = 0";
        facts.TillRecords = static_cast<int>(Count("SELECT COUNT(*) " + writtenOff));
        facts.TillFen =
            Count("SELECT CAST(COALESCE(SUM(order_detail_payment_money), 0) * 100 AS BIGINT) " + writtenOff);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return "5-0100"; }

};

const int kAnonymousCouponRow = AddRow({"saleAnonymousCoupons",
                                        {calc::coupons::kAnonymousCouponsJournalKind},
                                        [] { return std::make_unique<AnonymousCouponRoad>(); }});

} // namespace
} // namespace conformance
