// The shift upload against the tenant server on loopback, over a shift seeded through the real
// table objects: which orders go, in which batches and order, what is marked, what a failing
// server leaves, and the renaming of a repair upload.
#include "SyncFixture.h"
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

constexpr const char *kDay = "20240301";

//! The records of a list as the clients send it: an array, or a list object around one.
nlohmann::json ListOf(const nlohmann::json &value)
{
    if (value.is_object() && value.contains("list"))
        return value["list"];
    return value.is_array() ? value : nlohmann::json::array();
}

class ShiftUploadTest : public DownloadFixture
{
protected:
    ShiftUploadTest()
        : upload(services::rpc::CoKivRetailRpcService::Create(*host))
    {
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '"
             + std::string(kBook) + "', 'S1', '仓库', -1, 0)");
        auto item = std::make_unique<model::TPosItem>();
        item->ItemNum = 100;
        item->SystemBookCode = kBook;
        item->ItemCode = "C100";
        item->ItemName = "商品100";
        item->ItemUnit = "个";
        localdb::CoPosItemFBDao::Create(Session(), "Firebird")->Save(*item, true);
    }

    synch::TLocalRetailDataProcess UploadEngine()
    {
        return synch::TLocalRetailDataProcess(
            fakeHost, {retail.get(), synchClient.get(), nullptr, nullptr, member.get(), biz.get(),
                       urlText, upload.get(), nullptr, {}});
    }
    void Exec(const std::string &sql) { Session() << sql; }

    //! An order of branch 3 with one line and, unless told, one payment of the shift.
    void AddOrder(const std::string &no,
                  int state = 5,
                  const std::string &time = "2024-03-01 08:00:00",
                  double balance = 0,
                  bool paid = true)
    {
        Exec("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
             "order_operate_time, order_flag, order_discount_money, order_commission, "
             "order_total_money, order_payment_money, order_round, order_balance, "
             "order_total_invoice, order_change, order_time, order_machine, order_payee, "
             "order_state_code, order_state_name, order_card_user_num, "
             "order_mgr_discount_money) VALUES ('"
             + no + "', 1, '" + kBook + "', 3, 1, '" + kDay + "', '" + time + "', 'U1', 'U1', '"
             + time + "', 0, 0, 0, 10, 10, 0, " + std::to_string(balance) + ", 0, 0, '" + time
             + "', 'MAC1', 'U1', " + std::to_string(state) + ", '结算', 0, 0)");
        auto line = std::make_unique<model::TPosOrderDetail>();
        line->OrderNo = no;
        line->ItemNum = 100;
        line->OrderDetailType = "商品";
        line->OrderDetailItem = "商品100";
        line->OrderDetailPrice = 10;
        line->OrderDetailAmount = 1;
        line->OrderDetailMoney = 10;
        line->OrderDetailPaymentMoney = 10;
        localdb::CoPosOrderDetailFBDao::Create(Session(), "Firebird")->Insert(*line);
        if (!paid)
            return;
        auto payment = std::make_unique<model::TPayment>();
        payment->SystemBookCode = kBook;
        payment->BranchNum = 3;
        payment->ShiftTableNum = 1;
        payment->ShiftTableBizday = kDay;
        payment->OrderNo = no;
        payment->PaymentTime = core::StrToDateTime(time);
        payment->PaymentPayBy = "现金";
        payment->PaymentMoney = 10;
        payment->PaymentReceive = 10;
        payment->PaymentPaid = 10;
        payment->PaymentMachine = "MAC1";
        localdb::CoPaymentFBDao::Create(Session(), "Firebird")->Insert(*payment);
    }
    static std::string No(int i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "S%03d", i);
        return text;
    }
    //! 64 settled orders and a cancelled one without payments, all sendable; a made order, an
    //! anti-settled one with its record, a settled one with an anti-settlement record and a
    //! settled one without payments, none of them sendable.
    void SeedClosedShift()
    {
        for (int i = 1; i <= 64; ++i)
            AddOrder(No(i));
        AddOrder(No(65), 17, "2024-03-01 08:00:00", 0, false);
        AddOrder("X-MADE", 1);
        AddOrder("X-ANTI", 9);
        AddOrder("X-CHANGED");
        AddOrder("X-UNPAID", 5, "2024-03-01 08:00:00", 0, false);
        for (const char *no : {"X-ANTI", "X-CHANGED"}) {
            model::TInvoiceChange change;
            change.OrderNo = no;
            change.SystemBookCode = kBook;
            change.BranchNum = 3;
            change.ShiftTableNum = 1;
            change.ShiftTableBizday = kDay;
            change.InvoiceChangeContent = "<order/>";
            change.InvoiceChangeDate = core::StrToDateTime("2024-03-01 08:30:00");
            change.InvoiceChangeMachine = "MAC1";
            localdb::CoInvoiceChangeFBDao::Create(Session(), "Firebird")->Insert(change);
        }
    }
    std::unique_ptr<model::TShiftTable> Shift(bool closed)
    {
        auto shift = std::make_unique<model::TShiftTable>();
        shift->BookCode = kBook;
        shift->BranchNum = 3;
        shift->ShiftTableNum = 1;
        shift->ShiftTableBizday = kDay;
        shift->ShiftTableUserName = "收银员";
        shift->ShiftTableClosed = closed;
        shift->ShiftTableEnd = core::StrToDateTime("2024-03-01 08:50:00");
        return shift;
    }
    int UnsentOrders()
    {
        int count = 0;
        Session() << "SELECT COUNT(*) FROM pos_order WHERE order_synch_flag = 0 AND order_no "
                     "LIKE 'S%'",
            soci::into(count);
        return count;
    }
    std::vector<std::vector<std::string>> Batches() const
    {
        std::vector<std::vector<std::string>> batches;
        for (const auto &entry : server.JournalOf("PosOrderRPC.batchUploadPosOrder")) {
            std::vector<std::string> numbers;
            for (const auto &order : ListOf(entry.Params[0]["posOrders"]))
                numbers.push_back(order["orderNo"].get<std::string>());
            batches.push_back(numbers);
        }
        return batches;
    }
    std::size_t SentOrders() const
    {
        std::size_t count = 0;
        for (const auto &batch : Batches())
            count += batch.size();
        return count;
    }
    bool Reported(const std::string &step) const
    {
        for (const std::string &line : fakeHost.progress)
            if (line == step)
                return true;
        return false;
    }

    std::unique_ptr<services::rpc::IKivRetailRpcService> upload;
};

TEST_F(ShiftUploadTest, AClosedShiftGoesUpInBatchesOfThirtyTakenFromTheEndAndIsMarked)
{
    SeedClosedShift();
    const auto shift = Shift(true);
    auto engine = UploadEngine();
    EXPECT_TRUE(engine.UploadShiftBizData(*shift, true));

    const auto batches = Batches();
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
    EXPECT_EQ(server.Tenant(kBook).StoredCount(fakecenter::stored::kOrders), 65u)
        << "none of the made, anti-settled, changed or unpaid orders";
    EXPECT_EQ(UnsentOrders(), 0);
    EXPECT_EQ(CallsOf("PosOrderRPC.batchUploadInvoiceChanges"), 1);

    // the points and the coupons sold go at the end, also when empty
    const auto bundles = server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData");
    ASSERT_FALSE(bundles.empty());
    std::vector<std::string> kinds;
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
    for (const Case &c : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(c.Closed ? "closed" : "open");
        Exec("DELETE FROM payment");
        Exec("DELETE FROM pos_order_detail");
        Exec("DELETE FROM pos_order");
        AddOrder("S001");                                    // settled an hour ago
        AddOrder("S002", 5, "2024-03-01 08:59:50");          // settled ten seconds ago
        AddOrder("S003", 5, "2024-03-01 08:00:00", 0.02);    // a balance left
        const std::size_t before = SentOrders();
        auto engine = UploadEngine();
        engine.UploadShiftBizData(*Shift(c.Closed), c.Closed);
        EXPECT_EQ(SentOrders() - before, c.Sent);
    }

    // nothing to send: a closed shift says so, an open one says nothing
    fakeHost.progress.clear();
    UploadEngine().UploadShiftBizData(*Shift(true), true);
    EXPECT_TRUE(Reported("12 正在上传营业销售数据..."));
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
    fault.AfterCalls = 1;
    server.PlanFault("PosOrderRPC.batchUploadPosOrder", fault);
    try {
        UploadEngine().UploadShiftBizData(*shift, true);
        FAIL() << "the failing batch raises";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()).rfind("上传营业日数据时发生错误", 0), 0u) << e.what();
    }
    EXPECT_EQ(UnsentOrders(), 35) << "the first batch stays marked";
    const auto cut = Batches().at(1);

    UploadEngine().UploadShiftBizData(*shift, true);
    EXPECT_EQ(UnsentOrders(), 0);
    EXPECT_EQ(server.Tenant(kBook).StoredCount(fakecenter::stored::kOrders), 65u)
        << "each order held once";
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 4u) << "30, cut, then 30 and 5";
    EXPECT_EQ(batches[2], cut) << "the cut batch again, as it was";
}

INSTANTIATE_TEST_SUITE_P(Faults,
                         CutUploadTest,
                         ::testing::Values(fakecenter::TenantFault::Kind::Http500,
                                           fakecenter::TenantFault::Kind::DropConnection));

TEST_F(ShiftUploadTest, TheShiftRecordsFailuresAreToldInTheCashiersWords)
{
    struct Case
    {
        const char *Message;
        const char *Told;
    };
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
            EXPECT_EQ(std::string(e.what()).rfind(c.Told, 0), 0u) << e.what();
        }
    }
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
    engine.SetResendSuffix("U");
    auto shift = Shift(true);
    shift->ShiftTableNum = 4;
    engine.UploadShiftBizData(*shift, true); // sets the current shift
    model::TPosOrderArray orders;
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
    engine.PrepareUploadRecords(orders);
    const model::TPosOrder &a1 = *orders[0];
    EXPECT_EQ(a1.OrderNo, "A1U");
    EXPECT_EQ(a1.ReSendFid, "A1");
    EXPECT_EQ(a1.ShiftTableNum, 4);
    EXPECT_EQ((*a1.PeekPosOrderDetailArray())[0]->OrderNo, "A1U");
    EXPECT_EQ((*(*a1.PeekPosOrderDetailArray())[0]->PeekPosOrderKitDetailList())[0]->OrderNo, "A1U");
    EXPECT_EQ((*a1.PeekPaymentArray())[0]->OrderNo, "A1U");
    EXPECT_EQ((*a1.PeekPaymentArray())[0]->PaymentNo, "A1-PU");
    EXPECT_EQ(orders[1]->ShiftTableNum, 9) << "a later-dated order keeps its own shift";
    EXPECT_EQ(orders[1]->ShiftTableBizDay, "20240302");
}

} // namespace
} // namespace synchtest
