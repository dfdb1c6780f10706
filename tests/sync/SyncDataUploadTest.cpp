// The repair upload of a shift through the sync server: orders in calls of 100 from the end,
// each batch marked after its accepted call, the numbers suffixed and the override shift
// stamped in, and a batch whose reply was lost sent again and held once.
#include "ShiftFixture.h"
#include "core/Exception.h"
#include "model/sales.h"
#include "sync/LocalSyncDataProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using synchtest::kBook;
using synchtest::kDay;
using synchtest::ListOf;

// Sends local orders of a shift through the sync server and compares three views: the calls in the
// journal, the orders held by the server, and the synch flags in the local database.
class SyncDataUploadTest : public synchtest::ShiftFixture
{
protected:
    synch::TLocalSyncDataProcess Process()
    {
        // No card client is given, so these uploads have to work without one.
        return synch::TLocalSyncDataProcess(fakeHost, {retail.get(), synchClient.get(), nullptr});
    }
    //! The order numbers of each upload call that carried orders, in call order.
    std::vector<std::vector<std::string>> OrderCalls() const
    {
        std::vector<std::vector<std::string>> calls;
        // One upload call can carry several bundles. Those without orders, such as the shift
        // itself or the business-day sets, are left out, so the result shows order batches alone.
        for (const auto &entry : server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData"))
            for (const json &bundle : ListOf(entry.Params.at(2))) {
                const json orders = ListOf(bundle.value("posOrders", json()));
                if (orders.empty())
                    continue;
                std::vector<std::string> numbers;
                for (const json &order : orders)
                    numbers.push_back(order.value("orderNo", std::string()));
                calls.push_back(numbers);
            }
        return calls;
    }
    // Counts what the server holds, which can be ahead of the local flags when a reply is lost.
    std::size_t StoredOrders()
    {
        return server.Tenant(kBook).Stored(fakecenter::stored::kOrders).size();
    }
    int UnsentAll()
    {
        int count = 0;
        Session() << "SELECT COUNT(*) FROM pos_order WHERE order_synch_flag = 0", soci::into(count);
        return count;
    }
};

TEST_F(SyncDataUploadTest, OrdersGoInCallsOfAHundredFromTheEndEachMarkedAfterItsCall)
{
    auto shift = Shift(true);
    // a shift without unsent orders makes no order call
    EXPECT_TRUE(Process().UploadShiftBizDataV2(*shift, *shift));
    EXPECT_TRUE(OrderCalls().empty());
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.uploadShiftTableBizData"), 1)
        << "the business-day sets only";

    for (int i = 1; i <= 250; ++i)
        AddOrder(No(i));
    // Stays at -1 if the pump never runs at the awaited moment, so the check further down cannot
    // pass by chance.
    int marked = -1;
    // The first run made one call, so a count of 2 means the first order batch has just gone out.
    // Reading the flags at that point shows whether they were set too early; the count would then
    // be 150.
    fakeHost.onPump = [&] {
        if (CallsOf("PosSynchJsonRPC.uploadShiftTableBizData") == 2)
            marked = UnsentAll();
    };
    EXPECT_TRUE(Process().UploadShiftBizDataV2(*shift, *shift));
    // The handler refers to a local variable of this test and must not stay in the host beyond it.
    fakeHost.onPump = nullptr;
    const auto calls = OrderCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].size(), 100u);
    EXPECT_EQ(calls[1].size(), 100u);
    EXPECT_EQ(calls[2].size(), 50u);
    // The first call runs from 250 down to 151, the second from 150 to 51, and the last from 50 to
    // 1.
    EXPECT_EQ(calls[0].front(), No(250)) << "the last orders first, in reverse order";
    EXPECT_EQ(calls[2].back(), No(1));
    EXPECT_EQ(marked, 250) << "nothing is marked before its call returned";
    EXPECT_EQ(UnsentAll(), 0);
}

TEST_F(SyncDataUploadTest, ARepairSendsTheSuffixedNumbersUnderTheOverrideShift)
{
    AddOrder("A1");
    auto shift = Shift(true);
    auto raised = Shift(true);
    raised->ShiftTableNum += 30;
    // One process is kept for all steps, since the suffix set on it has to hold for the uploads
    // that follow.
    auto process = Process();
    process.UploadShiftTable(*raised);
    process.SetResendSuffix("W");
    // Opens the shift for sending again after the raised copy went up; the upload below then takes
    // the orders from the original shift.
    process.ReopenShiftUpload(*shift);
    auto override = Shift(true);
    override->ShiftTableNum = 7;
    override->ShiftTableBizday = "20240301";
    ASSERT_TRUE(process.UploadShiftBizDataV2(*shift, *override));

    // The first upload call is the one made for the raised shift, before any order went out.
    const auto first = server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData").front();
    const json shiftBundle = ListOf(first.Params.at(2)).at(0);
    EXPECT_EQ(shiftBundle["shiftTable"].value("shiftTableNum", 0), 31)
        << "the shift goes up under number + 30";
    int localNumber = 0;
    Session() << "SELECT COUNT(*) FROM pos_order WHERE order_no = 'A1'", soci::into(localNumber);
    EXPECT_EQ(localNumber, 1) << "the local order keeps its number";

    // There is no early exit, so with several sendings of A1W the latest wins. If none was sent
    // the value stays null.
    auto lastSent = [&] {
        json sent;
        for (const auto &entry : server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData"))
            for (const json &bundle : ListOf(entry.Params.at(2)))
                for (const json &order : ListOf(bundle.value("posOrders", json())))
                    if (order.value("orderNo", std::string()) == "A1W")
                        sent = order;
        return sent;
    };
    const json sent = lastSent();
    ASSERT_FALSE(sent.is_null()) << "A1 goes as A1W";
    EXPECT_EQ(sent.value("reSendFid", std::string()), "A1");
    EXPECT_EQ(sent.value("shiftTableNum", 0), 7) << "stamped with the override shift";
    // The payments must carry the suffixed number too, or they would point to an order the server
    // does not know.
    for (const json &payment : ListOf(sent.value("payments", json())))
        EXPECT_EQ(payment.value("orderNo", std::string()), "A1W");

    // an order of a day later than the override's keeps its own shift
    process.ReopenShiftUpload(*shift);
    // 20240229 is the day before the order's, so the override no longer applies and the order
    // keeps shift 1. With equal days, as in the first upload, it was stamped with 7.
    override->ShiftTableBizday = "20240229";
    ASSERT_TRUE(process.UploadShiftBizDataV2(*shift, *override));
    EXPECT_EQ(lastSent().value("shiftTableNum", 0), 1);
    EXPECT_EQ(lastSent().value("shiftTableBizday", std::string()), kDay);
}

TEST_F(SyncDataUploadTest, ABatchWhoseReplyWasLostStaysUnsentAndIsHeldOnceWhenSentAgain)
{
    for (int i = 1; i <= 250; ++i)
        AddOrder(No(i));
    auto shift = Shift(true);
    fakecenter::TenantFault fault;
    fault.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    // The first batch of 100 passes. The second reaches the server and is stored, but the
    // connection drops before the reply, so the client cannot know that it arrived.
    fault.AfterCalls = 1;
    server.PlanFault("PosSynchJsonRPC.uploadShiftTableBizData", fault);
    try {
        Process().UploadShiftBizDataV2(*shift, *shift);
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("上传营业日数据时发生错误"));
    }
    // Of 250 orders only the 100 with an accepted call are marked.
    EXPECT_EQ(UnsentOrders(), 150) << "the first batch is marked, the cut one is not";
    EXPECT_EQ(StoredOrders(), 200u) << "the server stored the cut batch";
    server.ClearFaults();
    EXPECT_TRUE(Process().UploadShiftBizDataV2(*shift, *shift));
    EXPECT_EQ(UnsentOrders(), 0);
    // The second run sends the 150 unsent orders, 100 of which the server already has. It
    // recognises them, so the total is 250 and not 350.
    EXPECT_EQ(StoredOrders(), 250u) << "the re-sent batch is held once";
}

} // namespace
