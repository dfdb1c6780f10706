// The undo of a point exchange on the settling till's template database (book 1001, branch 7,
// the open shift of 2024-03-01) against the tenant server's member centre and business server
// on loopback: the exchanges, their other income, the undo's parts and the login's resolve.
#pragma once

#include "CardDebitFixture.h"
#include "cards/detail/UnConsumePointRun.h"
#include "localdb/inout/LocalOtherInoutService.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/TerminalAnswer.h"

#include <memory>
#include <string>
#include <vector>

namespace cardstest {

// The fixture makes a point exchange, stores its income at the server when the test needs one, and
// runs the undo with callbacks bound to the server clients and till services that come from the
// base fixture. Undo() and ResolveJournal() share the one journal, so an undo left pending by the
// first can be finished by the second. Refunds, receipts and invalidated coupons are only recorded
// in vectors for the tests to check. Call Income() before Undo() for a paid goods exchange, since
// it writes the money and the bill number that the undo looks up.
class UnConsumePointRunTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        // Exchange() puts the same number 101 in ConsumePointCustNum; a test that swaps in another
        // card has to change both.
        card = MakeCard(101, 100);
        holder.CustomerId = 6000000101LL;
        holder.Point = 800;
    }

    //! An exchange of 200 points of this shift at the till's branch.
    std::unique_ptr<model::TConsumePoint> Exchange(const char *type)
    {
        // The money and the income's bill number stay unset here; Income() fills them in.
        auto r = std::make_unique<model::TConsumePoint>();
        r->SystemBookCode = "1001";
        r->BranchNum = 7;
        r->ConsumePointFid = "CP0301001";
        r->ConsumePointCustNum = 101;
        r->ConsumePointType = type;
        // The undo posts these points negated, so tests expect -200 at the centre.
        r->ConsumePointPoint = 200;
        r->ConsumePointAmount = 20;
        r->ConsumePointBalance = 1000;
        r->ConsumePointMemo = "兑换";
        r->ConsumePointDate = core::StrToDateTime("2024-03-01 09:00:00");
        r->ShiftTableBizday = "20240301";
        r->ShiftTableNum = shiftNum;
        return r;
    }
    //! The other income of a goods exchange paid `money` by `tender`, stored at the server.
    std::string Income(model::TConsumePoint &exchange, double money, const std::string &tender, int shift)
    {
        model::TOtherInout doc;
        doc.SystemBookCode = "1001";
        doc.BranchNum = 7;
        doc.OtherInoutKind = "积分换购";
        doc.OtherInoutPaymentType = tender;
        doc.OtherInoutMoney = money;
        doc.OtherInoutMemo = "换购";
        doc.OtherInoutBizday = "20240301";
        // Passing a shift other than shiftNum, such as shiftNum - 1, gives an income that the undo
        // refuses as not of this shift.
        doc.OtherInoutShiftTableNum = shift;
        // The server assigns the bill number, so the income has to be stored before the exchange
        // can refer to it. It also counts as the first entry in Documents().
        auto stored = biz->SaveAndAuditOtherInout("1001", doc);
        exchange.ConsumePointMoney = money;
        exchange.ConsumePointRefBillNo = stored->OtherInoutBillNo;
        return stored->OtherInoutBillNo;
    }

    // The result holds pointers to fixture members and callbacks that capture this, so it must not
    // outlive the test. Tests change single callbacks on the returned copy.
    cards::UnConsumePointParts Parts()
    {
        cards::UnConsumePointParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.Centre = Centre();
        parts.BookCode = "1001";
        parts.BranchNum = 7;
        parts.OperatorName = "收银员";
        parts.MachineId = "till-7";
        parts.ShiftNum = shiftNum;
        parts.ShiftBizday = "20240301";
        parts.NextBizdayKey = [this](const std::string &table, const std::string &column, const std::string &bizday) {
            return orders.GenerateBizdayKey(table, column, "1001", 7, bizday);
        };
        // Only this tender takes the refund path; an income paid by "现金" is undone without a call
        // to RefundOnline.
        parts.IsOnlinePaymentType = [](const std::string &type) { return type == "支付宝"; };
        parts.BuildRefundOrder = [](const model::TOtherInout &doc) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = doc.OtherInoutBillNo + "H";
            return order;
        };
        // Both suffixes are fixed so that tests can predict the numbers: income B1 gives the
        // refund order B1H and the refund number B1HA.
        parts.NewRefundNo = [](const std::string &payNo) { return payNo + "A"; };
        parts.RefundOnline = [this](model::TPosOrder &order, const std::string &, const std::string &refundNo) {
            refunds.push_back(order.OrderNo);
            refundNumbers.push_back(refundNo);
            params::TTerminalAnswer answer;
            // The outcome is read at the time of the call, so a test can change refundOutcome
            // between two undos.
            answer.Outcome = refundOutcome;
            answer.Message = refundOutcome.IsDone() ? "" : "余额不足";
            return answer;
        };
        parts.PrintReceipt = [this](const model::TConsumePoint &p) { receipts.push_back(p.ConsumePointFid); };
        return parts;
    }
    // ReadBackRefund is left unset, so a refund of unknown outcome stays pending under this
    // centre. Tests that need the payment service's answer set it themselves.
    cards::UnConsumePointCentre Centre()
    {
        cards::UnConsumePointCentre centre;
        centre.FindExchangeCoupons = [this](const std::string &no) {
            return biz->FindTicketSendDetailsByPreOrderNo("1001", no);
        };
        // The member service takes a list, so the single record is cloned into an array of one.
        centre.SaveConsumePoint = [this](const model::TConsumePoint &p, const std::string &customerId) {
            model::TConsumePointArray list;
            list.Add(model::CloneOf(p));
            member->SaveConsumePoints("1001", customerId, list);
        };
        centre.ReadConsumePoints = [this](int num) { return remote->FindConsumePointsV2("1001", num); };
        // Records of a member without a card are looked up by customer id, as there is no card
        // number to ask by.
        centre.ReadNoCardConsumePoints = [this](const std::string &customerId) {
            return remote->FindNoCardConsumePoints("1001", customerId);
        };
        // Nothing is sent to the server. Each coupon is noted as number/reason/order, for example
        // "T1/积分退券/CP0301001A", which shows that the undo filled in both invalidation fields
        // before the call.
        centre.InvalidateCoupons = [this](const model::TTicketSendDetailArray &coupons) {
            for (int i = 0; i < coupons.Count(); ++i)
                invalidated.push_back(coupons[i]->TicketSendDetailPrintNum + "/" + coupons[i]->InvalidScore + "/"
                                      + coupons[i]->InvalidOrderNo);
        };
        centre.ReadOtherInout = [this](const std::string &no) { return biz->ReadOtherInout("1001", no); };
        centre.SaveAndAuditOtherInout = [this](const model::TOtherInout &doc) {
            return biz->SaveAndAuditOtherInout("1001", doc);
        };
        // The result of the local save is dropped on purpose: a closed shift refuses the copy, yet
        // the undo at the server still stands.
        centre.StoreOtherInoutLocally = [this](const model::TOtherInout &doc) {
            (void)localdb::TLocalOtherInoutService(pool.get()).Save(&doc);
        };
        return centre;
    }
    // Each call builds a new model and run, so a repeated F2 can learn of an earlier attempt only
    // from what lies outside them, such as the journal. If a callback throws, the Busy() check is
    // skipped.
    bool Undo(const model::TConsumePoint &exchange, const cards::UnConsumePointParts &parts)
    {
        model::TConsumePointArray records;
        records.Add(model::CloneOf(exchange));
        cards::UnConsumePointModel model(exchange, *card, records);
        cards::UnConsumePointRun run(parts, *card, &holder);
        const bool closed = run.Undo(model);
        EXPECT_FALSE(run.Busy());
        return closed;
    }
    //! The login's pass over the journal with the undo's resolver on the tenant's centre.
    params::TMoneySummary ResolveJournal()
    {
        // The resolver keeps its own copy of the centre, but the callbacks in it still point at
        // this fixture.
        const cards::UnConsumePointCentre centre = Centre();
        params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                       [centre](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                           return cards::ResolveUnConsumePointEntry(entry, j, centre);
                                       });
        const params::TMoneySummary summary = params::ResolvePendingMoneyOps(journal);
        // The registration is made outside the fixture, so it is withdrawn here before the objects
        // its callbacks use are destroyed.
        params::UnregisterMoneyResolver(cards::kUnConsumePointJournalKind);
        return summary;
    }
    nlohmann::json CentrePoints() { return Tenant().DataSet("consumePoints"); }
    // The original income is included: one income and its reversal make two entries, and a refused
    // undo leaves one.
    std::vector<fakecenter::PeerLedgerEntry> Documents() { return Tenant().Ledger("documents").EntriesOf("otherInout"); }
    // The tests use state 1 for a coupon that can be given back, 3 for one reported as "已消费" and 5
    // for "已作废". The state name is a dummy "x", so the wording of a refusal has to come from the
    // code.
    static nlohmann::json Coupon(const char *number, int state, const char *valid = "2024-12-31")
    {
        return {{"ticketSendDetailType", "满10减2"},
                {"ticketSendDetailPrintNum", number},
                {"state", {{"stateCode", state}, {"stateName", "x"}}},
                {"ticketSendDetailValidDate",
                 {{"javaClass", "java.util.Date"},
                  {"time", core::DateTimeToUnixMillis(core::StrToDateTime(valid), true)}}}};
    }

    // The journal writes to the base fixture's directory, and tests read its files back to see the
    // stage an undo stopped at.
    params::TMoneyJournal journal{dir.Path()};
    std::unique_ptr<model::TCardUser> card;
    model::TCustomerDTO holder;
    std::vector<std::string> refunds, refundNumbers, receipts, invalidated;
    // Refunds succeed unless a test sets another outcome before the undo.
    services::TPeerOutcome refundOutcome = services::TPeerOutcome::Done({});
};

} // namespace cardstest
