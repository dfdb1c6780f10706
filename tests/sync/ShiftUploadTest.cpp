// The shift upload against the tenant server on loopback, over a shift seeded through the real
// table objects: which orders go, in which batches and order, what is marked, what a failing
// server leaves, and the renaming of a repair upload.
#include "ShiftFixture.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/sales.h"
#include "model/state.h"
#include "services/rpc/KivRetailRpcService.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace synchtest {
namespace {

using ShiftUploadTest = ShiftFixture;

// The 65 sendable orders are cut from the end of the list: S065 to S036, then S035 to S006, then
// the remaining S005 to S001. Within a batch the numbers run downwards too.
TEST_F(ShiftUploadTest, AClosedShiftGoesUpInBatchesOfThirtyTakenFromTheEndAndIsMarked)
{
    SeedClosedShift();
    const auto shift = Shift(true);
    auto engine = UploadEngine();
    EXPECT_TRUE(engine.UploadShiftBizData(*shift, true));

    const auto batches = Batches();
    // Fatal on a wrong count, as the lines below index the batches directly.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 30u);
    EXPECT_EQ(batches[1].size(), 30u);
    EXPECT_EQ(batches[2].size(), 5u);
    EXPECT_EQ(batches[0].front(), No(65)) << "the last order first";
    EXPECT_EQ(batches[0].back(), No(36));
    EXPECT_EQ(batches[2].back(), No(1));
    for (const char *step : {"21 正在上传营业销售数据[1]...", "22 正在上传营业销售数据[2]...",
                             "23 正在上传营业销售数据[3]...", "29 正在上传反结账记录数据...",
                             "49 正在上传营业日数据...", "50 上传营业日数据完毕"})
        EXPECT_TRUE(Reported(step)) << step;
    // The seed holds 69 orders; the four with an X number must not arrive.
    EXPECT_EQ(server.Tenant(kBook).StoredCount(fakecenter::stored::kOrders), 65u)
        << "none of the made, anti-settled, changed or unpaid orders";
    EXPECT_EQ(UnsentOrders(), 0);
    // Both change records travel in one call, although the orders they belong to are held back.
    EXPECT_EQ(CallsOf("PosOrderRPC.batchUploadInvoiceChanges"), 1);

    // the points and the coupons sold go at the end, also when empty
    const auto bundles = server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData");
    // Stops the test here when there is no bundle, since back() on an empty list is undefined.
    ASSERT_FALSE(bundles.empty());
    std::vector<std::string> kinds;
    // Only the last bundle is looked at, and its list is the third parameter of the call.
    for (const auto &bundle : ListOf(bundles.back().Params[2]))
        kinds.push_back(bundle.value("synchBizName", std::string()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"积分兑换", "POS售券"}));
    EXPECT_EQ(Calls().back(), "PosSynchJsonRPC.uploadShiftTableBizData");
}

TEST_F(ShiftUploadTest, AnOpenShiftHoldsBackFreshAndUnbalancedOrdersThatAClosedOneSends)
{
    struct Case
    {
        bool Closed;
        std::size_t Sent;
    };
    // The open shift sends only S001: S002 is too fresh and S003 still has a balance of 0.02. The
    // closed shift sends all three, since no later run of an open shift would pick them up.
    for (const Case &c : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(c.Closed ? "closed" : "open");
        // Payments and lines go before the orders they refer to. Emptying the tables also drops
        // the sent marks of the first round, so the same numbers can be used again as unsent
        // orders.
        Exec("DELETE FROM payment");
        Exec("DELETE FROM pos_order_detail");
        Exec("DELETE FROM pos_order");
        AddOrder("S001");                                    // settled an hour ago
        AddOrder("S002", 5, "2024-03-01 08:59:50");          // settled ten seconds ago
        AddOrder("S003", 5, "2024-03-01 08:00:00", 0.02);    // a balance left
        // The journal keeps the calls of the earlier round, so only the difference counts: the
        // total goes from 0 to 1 for the open shift and from 1 to 4 for the closed one.
        const std::size_t before = SentOrders();
        auto engine = UploadEngine();
        engine.UploadShiftBizData(*Shift(c.Closed), c.Closed);
        EXPECT_EQ(SentOrders() - before, c.Sent);
    }

    // nothing to send: a closed shift says so, an open one says nothing
    fakeHost.progress.clear();
    // The closed round above has sent and marked all three orders, which leaves nothing for these
    // two runs.
    UploadEngine().UploadShiftBizData(*Shift(true), true);
    EXPECT_TRUE(Reported("12 正在上传营业销售数据..."));
    // Without this the step reported by the closed shift would still be in the list and fail the
    // check below.
    fakeHost.progress.clear();
    UploadEngine().UploadShiftBizData(*Shift(false), false);
    EXPECT_FALSE(Reported("12 正在上传营业销售数据..."));
}

// Refused before the server stored it, or stored and the reply lost: either way nothing of the
// cut batch is marked, and the next run sends it whole under the same numbers.
class CutUploadTest : public ShiftUploadTest,
                      public ::testing::WithParamInterface<fakecenter::TenantFault::Kind>
{};

TEST_P(CutUploadTest, ACutBatchIsSentWholeAgainAndTheBatchesBeforeItStayMarked)
{
    SeedClosedShift();
    const auto shift = Shift(true);
    fakecenter::TenantFault fault;
    fault.What = GetParam();
    // Lets the first batch through and makes the second one fail.
    fault.AfterCalls = 1;
    server.PlanFault("PosOrderRPC.batchUploadPosOrder", fault);
    try {
        UploadEngine().UploadShiftBizData(*shift, true);
        // Fatal: without the failure the counts below would have no meaning. It leaves the test
        // body at once and is not caught by the handler.
        FAIL() << "the failing batch raises";
    } catch (const std::exception &e) {
        // rfind with position 0 tests for a beginning: the message must start with this text,
        // whatever cause follows.
        EXPECT_EQ(std::string(e.what()).rfind("上传营业日数据时发生错误", 0), 0u) << e.what();
    }
    // 65 orders less the 30 of the first batch. Marking happens batch by batch, so a later failure
    // does not take back the marks already set.
    EXPECT_EQ(UnsentOrders(), 35) << "the first batch stays marked";
    // The second journal entry is the failed batch, S035 to S006. at() raises when it is absent
    // instead of reading past the end.
    const auto cut = Batches().at(1);

    // A new engine, so the repeat can only rest on the marks in the database.
    UploadEngine().UploadShiftBizData(*shift, true);
    EXPECT_EQ(UnsentOrders(), 0);
    // Holds for both sorts of fault. If the server had already stored the cut batch, sending it
    // again under the same numbers must not add orders.
    EXPECT_EQ(server.Tenant(kBook).StoredCount(fakecenter::stored::kOrders), 65u)
        << "each order held once";
    const auto batches = Batches();
    // The journal now reads 30, 30, 30 and 5: the second run took the 35 unsent orders from the
    // end again, which reproduces the cut batch exactly.
    ASSERT_EQ(batches.size(), 4u) << "30, cut, then 30 and 5";
    EXPECT_EQ(batches[2], cut) << "the cut batch again, as it was";
}

// Each kind runs the whole test with a fixture of its own, so neither marks nor planned faults
// pass from one to the next. The expected counts and the beginning of the message are the same for
// all of them.
INSTANTIATE_TEST_SUITE_P(Faults,
                         CutUploadTest,
                         ::testing::Values(fakecenter::TenantFault::Kind::ErrorWithCode,
                                           fakecenter::TenantFault::Kind::ErrorCodeZero,
                                           fakecenter::TenantFault::Kind::ErrorWithoutCode,
                                           fakecenter::TenantFault::Kind::Html,
                                           fakecenter::TenantFault::Kind::EmptyBody,
                                           fakecenter::TenantFault::Kind::CutBody,
                                           fakecenter::TenantFault::Kind::Http500,
                                           fakecenter::TenantFault::Kind::DropConnection,
                                           fakecenter::TenantFault::Kind::DropBeforeReply));

TEST_F(ShiftUploadTest, TheCompletenessCheckComparesTheLocalTotalsWithWhatTheServerHolds)
{
    for (int i = 1; i <= 10; ++i)
        AddOrder(No(i));
    const auto shift = Shift(true);
    // A difference is an answer, not an error: the check returns false and logs it. Only a check
    // that could not be made raises, as the last part shows.
    EXPECT_FALSE(UploadEngine().CheckShiftUploadComplete(*shift)) << "nothing sent yet";
    EXPECT_NE(LogText().find("班次数据上传完整性验证不一致"), std::string::npos);

    ASSERT_TRUE(UploadEngine().UploadShiftBizData(*shift, true));
    EXPECT_TRUE(UploadEngine().CheckShiftUploadComplete(*shift));
    const auto checks = server.JournalOf("PosOrderRPC.checkShiftTableData");
    ASSERT_FALSE(checks.empty());
    // Ten orders with one payment each. A missing field reads as 0 and so fails the comparison.
    EXPECT_EQ(checks.back().Params[0].value("paymentCount", 0), 10) << checks.back().ParamsText;

    fakecenter::TenantFault fault;
    fault.Message = "服务器忙";
    server.PlanFault("PosOrderRPC.checkShiftTableData", fault);
    try {
        UploadEngine().CheckShiftUploadComplete(*shift);
        ADD_FAILURE() << "a failing check raises";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()).rfind("验证班次数据上传完整性时发生错误", 0), 0u) << e.what();
    }
}

TEST_F(ShiftUploadTest, TheShiftRecordsFailuresAreToldInTheCashiersWords)
{
    struct Case
    {
        const char *Message;
        const char *Told;
    };
    // The first two messages are recognised and replaced by advice to the cashier; the third
    // stands for any other message and gets the general text.
    const Case cases[] = {
        {"Out of memory", "发生内存溢出，请重新启动系统"},
        {"Stream read error", "客户端版本过低, 请更新客户端版本"},
        {"服务器忙", "上传门店班次表时发生错误"},
    };
    const auto shift = Shift(true);
    for (const Case &c : cases) {
        fakecenter::TenantFault fault;
        fault.Message = c.Message;
        server.PlanFault("ShiftTableRPC.upload", fault);
        try {
            UploadEngine().SendShiftTable(*shift);
            ADD_FAILURE() << c.Message << " raises";
        } catch (const std::exception &e) {
            // Only the beginning is compared, so the server's own text may follow.
            EXPECT_EQ(std::string(e.what()).rfind(c.Told, 0), 0u) << e.what();
        }
    }
    // No planned fault is left after the three cases, so the same shift now goes through and is
    // the one shift the server holds.
    EXPECT_NO_THROW(UploadEngine().SendShiftTable(*shift));
    EXPECT_EQ(server.Tenant(kBook).StoredCount(fakecenter::stored::kShifts), 1u);
}

TEST_F(ShiftUploadTest, AReopenedShiftIsSentAgainUnlessItEndedMoreThanADayAgo)
{
    SeedClosedShift();
    UploadEngine().UploadShiftBizData(*Shift(true), true);
    ASSERT_EQ(UnsentOrders(), 0);
    struct Case
    {
        const char *End;
        int Unsent;
    };
    // the clock stands at 2024-03-01 09:00
    // the cancelled order is not reopened: only settled and anti-settled ones are
    for (const Case &c : {Case{"2024-02-29 08:00:00", 0}, Case{"2024-02-29 09:00:00", 64}}) {
        auto shift = Shift(true);
        shift->ShiftTableEnd = core::StrToDateTime(c.End);
        UploadEngine().ReopenShiftUpload(*shift, true);
        EXPECT_EQ(UnsentOrders(), c.Unsent) << c.End;
    }
}

TEST_F(ShiftUploadTest, ARepairUploadRenamesTheDocumentsAndKeepsLaterDaysTheirShift)
{
    auto engine = UploadEngine();
    // The suffix is appended to document numbers, so order A1 becomes A1U.
    engine.SetResendSuffix("U");
    auto shift = Shift(true);
    // Differs from the 9 given to the orders below, so it shows which orders take over the current
    // shift.
    shift->ShiftTableNum = 4;
    // No orders are seeded here, so this run has none to send; it is needed because
    // PrepareUploadRecords takes the shift number from the engine, not from an argument.
    engine.UploadShiftBizData(*shift, true); // sets the current shift
    model::TPosOrderArray orders;
    // A1 bears the day of the shift and A2 the day after. The number is repeated in the line, its
    // kit detail and the payment, each of which has to be renamed along with the order.
    for (const auto &[no, day] : {std::pair{"A1", "20240301"}, std::pair{"A2", "20240302"}}) {
        model::TPosOrder &order = *orders.Add();
        order.OrderNo = no;
        order.ShiftTableNum = 9;
        order.ShiftTableBizDay = day;
        model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->Add();
        line.OrderNo = no;
        line.GetPosOrderKitDetailList()->Add()->OrderNo = no;
        model::TPayment &payment = *order.GetPaymentArray()->Add();
        payment.OrderNo = no;
        payment.PaymentNo = std::string(no) + "-P";
    }
    // Changes the records in place, so the checks read the same array.
    engine.PrepareUploadRecords(orders);
    const model::TPosOrder &a1 = *orders[0];
    EXPECT_EQ(a1.OrderNo, "A1U");
    // The number before the renaming is kept here, which is what still links the repaired order to
    // the first one.
    EXPECT_EQ(a1.ReSendFid, "A1");
    EXPECT_EQ(a1.ShiftTableNum, 4);
    EXPECT_EQ((*a1.PeekPosOrderDetailArray())[0]->OrderNo, "A1U");
    EXPECT_EQ((*(*a1.PeekPosOrderDetailArray())[0]->PeekPosOrderKitDetailList())[0]->OrderNo, "A1U");
    EXPECT_EQ((*a1.PeekPaymentArray())[0]->OrderNo, "A1U");
    // The payment's own number gets the suffix too: A1-P becomes A1-PU.
    EXPECT_EQ((*a1.PeekPaymentArray())[0]->PaymentNo, "A1-PU");
    EXPECT_EQ(orders[1]->ShiftTableNum, 9) << "a later-dated order keeps its own shift";
    EXPECT_EQ(orders[1]->ShiftTableBizDay, "20240302");
}

} // namespace
} // namespace synchtest
