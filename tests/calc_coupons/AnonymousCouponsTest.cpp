// The anonymous coupons of a stored sale, written off in one upload under the bill's number and the
// money journal: the real coupon-centre calls against the tenant server on loopback, its faults in
// the transport's real forms, the lines stored by the real order service in an embedded database,
// and the login's one resolve over the journal. The customer's side is the centre's ledger of the
// coupons it holds used: each coupon spent once for the sale.
#include "CouponJournalFixture.h"
#include "calc/coupons/AnonymousCoupons.h"
#include "calc/coupons/CouponWriteOff.h"
#include "model/StateOps.h"

#include <soci/soci.h>

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using nlohmann::json;
constexpr const char *kUpload = "BizJsonRPC.uploadAndUseTicketSendDetails";
constexpr const char *kReadBack = "BizJsonRPC.findTicketSendDetailsByPreOrderNo";

class AnonymousCouponsTest : public CouponJournalTest
{
protected:
    AnonymousCouponsTest()
    {
        model::TTicketParam &type = Ticket("代金券");
        type.TicketValue = 5;
        PutTickets();
        // two bearer coupons of 5.00, one line each, as the sale screen adds them
        for (int num = 1; num <= 2; ++num) {
            model::TPosOrderDetail &line = CouponLine(order, "代金券", 5);
            line.OrderNo = order.OrderNo;
            line.OrderDetailNum = num;
            line.OrderDetailCouponState = 1;
        }
        order.OrderCouponTotalMoney = 10;
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        params::RegisterMoneyResolver(coupons::kAnonymousCouponsJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          coupons::CouponWriteOffContext context = Context();
                                          return coupons::ResolveAnonymousCoupons(entry, j, context);
                                      });
    }
    ~AnonymousCouponsTest() override { params::UnregisterMoneyResolver(coupons::kAnonymousCouponsJournalKind); }

    coupons::CouponWriteOffContext Context()
    {
        coupons::CouponWriteOffContext ctx{*platforms, *centre, *orders, cashier, clock, "4020", 5, {}, "五号店", {}};
        ctx.Journal = &journal;
        return ctx;
    }
    bool WriteOff(bool retry = false)
    {
        coupons::CouponWriteOffContext ctx = Context();
        return coupons::WriteOffOrderCoupons(order, true, retry, true, "", ctx);
    }
    //! The lines stored written off.
    int StoredWrittenOff()
    {
        int count = 0;
        pool->GetConnection() << "SELECT COUNT(*) FROM pos_order_detail WHERE order_no = '5-0100' "
                                 "AND order_detail_coupon_state = 0",
            soci::into(count);
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        return count;
    }
    //! The coupons the centre holds used for the bill, and their money in fen.
    std::pair<std::size_t, long long> Spent()
    {
        std::size_t count = 0;
        long long fen = 0;
        for (const fakecenter::PeerLedgerEntry &spent : Tenant().Ledger("coupons").EntriesOf("anonymousWriteOff"))
            if (spent.Key == "5-0100") {
                ++count;
                fen += spent.Fen;
            }
        return {count, fen};
    }
};

// Every answer that proves nothing is read back by the bill's number: the centre that holds the
// coupons used is believed and nothing is sent again; one that holds none of them leaves the
// refusal standing, the lines open and nothing in the journal.
TEST_F(AnonymousCouponsTest, AnUploadWhoseAnswerProvesNothingIsReadBackByTheBill)
{
    struct Case
    {
        const char *Name;
        K Kind;
        bool Booked;
    };
    const Case cases[] = {
        {"closed before the reply", K::DropBeforeReply, true},  {"cut body", K::CutBody, true},
        {"a 502 after booking", K::Http502, true},              {"an error object after booking", K::ErrorWithCode, true},
        {"a result code after booking", K::ResultCode, true},   {"closed mid reply", K::DropConnection, true},
        {"a 502 before booking", K::Http502, false},            {"refused", K::ErrorWithCode, false},
    };
    Store();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Tenant().Ledger("coupons").Clear();
        Tenant().SetDataSet("preOrderCoupons", json::object());
        for (int i = 0; i < 2; ++i)
            order.GetPosOrderDetailArray()->GetItems(i)->OrderDetailCouponState = 1;
        pool->GetConnection() << "UPDATE pos_order_detail SET order_detail_coupon_state = 1";
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        const std::size_t sentBefore = Calls(kUpload);
        Fault(kUpload, c.Kind, c.Booked);

        EXPECT_EQ(WriteOff(), c.Booked);
        EXPECT_EQ(Calls(kUpload) - sentBefore, 1u) << "one upload, never sent again by the key";
        EXPECT_EQ(Spent(), (std::pair<std::size_t, long long>{c.Booked ? 2u : 0u, c.Booked ? 1000 : 0}));
        EXPECT_EQ(StoredWrittenOff(), c.Booked ? 2 : 0);
        EXPECT_TRUE(journal.Files().empty());
    }
    EXPECT_TRUE(Shown("不记名券核远程核销失败，请到交易查询重新核销！"));
}

// A lost reply whose read-back cannot answer is kept unknown under the bill's number, told with the
// coupons' value; a later key on the same sale reads it back first and sends nothing while the
// centre cannot tell, and the login completes it once the centre answers: spent once.
TEST_F(AnonymousCouponsTest, AnUnknownUploadIsReadBackBeforeAnyKeySendsItAgainAndTheLoginCompletesIt)
{
    Store();
    Fault(kUpload, K::DropBeforeReply, true);
    Fault(kReadBack, K::Http502, false, 3);
    EXPECT_FALSE(WriteOff());
    ASSERT_EQ(journal.FilesOf(coupons::kAnonymousCouponsJournalKind).size(), 1u);
    EXPECT_TRUE(Shown("不记名券[2张]核销结果未确认，单号[5-0100]金额[10.00]"));

    // the next write-off of the sale (a repaired order's, the shift close's) asks first
    EXPECT_FALSE(WriteOff());
    EXPECT_FALSE(WriteOff(true));
    EXPECT_EQ(Calls(kUpload), 1u);
    EXPECT_EQ(StoredWrittenOff(), 0);

    Fault(kReadBack, K::Http502, false);
    const std::string open = Login();
    EXPECT_THAT(open, ::testing::HasSubstr("[不记名券核销]单号[5-0100]金额[10.00]"));
    ASSERT_EQ(journal.Files().size(), 1u);

    const std::string completed = Login();
    EXPECT_THAT(completed, ::testing::HasSubstr("以下操作已核实完成："));
    EXPECT_THAT(completed, ::testing::HasSubstr("[5-0100]金额[10.00]"));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Calls(kUpload), 1u);
    EXPECT_EQ(Spent(), (std::pair<std::size_t, long long>{2u, 1000}));
    EXPECT_EQ(StoredWrittenOff(), 2);
}

// The login sends coupons the centre proves it never took once more under the same number, the
// very request of the first attempt, while the till holds the sale as sold with the lines open; a
// sale reversed meanwhile is no longer written off.
TEST_F(AnonymousCouponsTest, TheLoginSendsAProvenUnsentUploadOnceMoreOnlyForASaleStillSold)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "sold");
        if (reversed) {
            std::unique_ptr<model::TState> state = model::CopyState(model::PosOrderStateCompleted());
            model::AddState(*state, model::PosOrderStateReversed());
            order.SetOrderState(std::move(state));
            order.OrderNo = "5-0100";
            pool->GetConnection() << "DELETE FROM pos_order_detail";
            pool->GetConnection() << "DELETE FROM pos_order";
            localdb::FinishAutoStatement(pool->GetConnection(), true);
            Tenant().Ledger("coupons").Clear();
            Tenant().SetDataSet("preOrderCoupons", json::object());
            for (int i = 0; i < 2; ++i)
                order.GetPosOrderDetailArray()->GetItems(i)->OrderDetailCouponState = 1;
        }
        Store();
        const std::size_t sentBefore = Calls(kUpload);
        // cut on its way, and the read-back cannot tell: unknown
        Fault(kUpload, K::Http502, false);
        Fault(kReadBack, K::Http502, false);
        EXPECT_FALSE(WriteOff());
        ASSERT_EQ(journal.Files().size(), 1u);

        (void)Login();
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(Calls(kUpload) - sentBefore, reversed ? 1u : 2u);
        EXPECT_EQ(Spent().first, reversed ? 0u : 2u);
        EXPECT_EQ(StoredWrittenOff(), reversed ? 0 : 2);
        if (!reversed) {
            const auto &sent = server.JournalOf(kUpload);
            EXPECT_EQ(sent.back().Params, sent[sent.size() - 2].Params) << "the same coupons on every attempt";
        }
    }
}

// The shift close's second pass sends no coupon the centre already holds (an earlier till's upload
// whose local mark was lost is only marked) and sends once, quietly, coupons it proves never
// arrived; lines written off are not read again.
TEST_F(AnonymousCouponsTest, TheShiftClosePassReadsTheCentreFirstAndSendsOnlyWhatNeverArrived)
{
    Store();
    // an earlier upload the centre holds, the lines left open
    {
        coupons::CouponWriteOffContext ctx = Context();
        ctx.Journal = nullptr;
        EXPECT_TRUE(coupons::WriteOffOrderCoupons(order, true, false, true, "", ctx));
    }
    pool->GetConnection() << "UPDATE pos_order_detail SET order_detail_coupon_state = 1";
    localdb::FinishAutoStatement(pool->GetConnection(), true);
    for (int i = 0; i < 2; ++i)
        order.GetPosOrderDetailArray()->GetItems(i)->OrderDetailCouponState = 1;
    EXPECT_TRUE(WriteOff(true));
    EXPECT_EQ(Calls(kUpload), 1u);
    EXPECT_EQ(StoredWrittenOff(), 2);
    EXPECT_EQ(Calls(kReadBack), 1u);
    EXPECT_TRUE(WriteOff(true));
    EXPECT_EQ(Calls(kReadBack), 1u) << "lines written off are not read again";

    // none arrived: sent once, and nothing is told on this pass
    Tenant().Ledger("coupons").Clear();
    Tenant().SetDataSet("preOrderCoupons", json::object());
    pool->GetConnection() << "UPDATE pos_order_detail SET order_detail_coupon_state = 1";
    localdb::FinishAutoStatement(pool->GetConnection(), true);
    for (int i = 0; i < 2; ++i)
        order.GetPosOrderDetailArray()->GetItems(i)->OrderDetailCouponState = 1;
    const std::size_t shown = cashier.Shown().size();
    EXPECT_TRUE(WriteOff(true));
    EXPECT_EQ(Calls(kUpload), 2u);
    EXPECT_EQ(Spent().first, 2u);
    EXPECT_EQ(StoredWrittenOff(), 2);
    EXPECT_EQ(cashier.Shown().size(), shown);
}

} // namespace
} // namespace calc::testing
