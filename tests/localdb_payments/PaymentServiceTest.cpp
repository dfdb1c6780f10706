// The local payment service and the bank-terminal log on the real database: the terminal log's
// table object (its id, amounts, cut texts), the uploads of both logs and their flags in one
// transaction, the payment reads of a shift, a client and a date range, the card's bought
// quantity, the refused operations and the factory.
#include "OrdersTest.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/payments/AllinpayLogFBDao.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/payments/RetailPosLogFBDao.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>
#include <type_traits>

namespace orderstest {
namespace {

class PaymentServiceTest : public OrdersTest
{
protected:
    std::unique_ptr<model::TAllinpayLog> TerminalLog(const std::string &id = {})
    {
        auto log = std::make_unique<model::TAllinpayLog>();
        log->AllinpayLogId = id;
        log->SystemBookCode = "1001";
        log->BranchNum = 7;
        log->PosNumber = " P01 ";
        log->Operator = " 收银员 ";
        log->CardName = "银联卡";
        log->TransType = 1;
        log->TransAmount = 12.3456;
        log->BalanceAmount = 100;
        log->PosTraceNumber = "000123";
        log->RejCode = "00";
        log->RejCodeExplain = "交易成功";
        log->CardNumber = "6222********1234";
        log->Transdate = At("2024-05-06 10:01:02");
        log->TerminalNumber = "T-1";
        return log;
    }
    std::unique_ptr<model::TRetailPosLog> OperationLog(const std::string &id)
    {
        auto log = std::make_unique<model::TRetailPosLog>();
        log->RetailPosLogId = id;
        log->SystemBookCode = "1001";
        log->BranchNum = 7;
        log->RetailPosLogBizday = kBizday;
        log->RetailPosLogShiftNum = 1;
        log->RetailPosLogType = "删除";
        log->RetailPosLogMoney = 5;
        return log;
    }
    template <class TArray>
    static std::set<std::string> Ids(const TArray &logs)
    {
        std::set<std::string> ids;
        for (int i = 0; i < logs.Count(); ++i) {
            if constexpr (std::is_same_v<TArray, model::TAllinpayLogArray>)
                ids.insert(logs.GetItems(i)->AllinpayLogId);
            else
                ids.insert(logs.GetItems(i)->RetailPosLogId);
        }
        return ids;
    }
    //! The database refuses every write of one log row (a real failure, not a stand-in).
    void RefuseUpdatesOf(const std::string &table, const std::string &idColumn, const std::string &id)
    {
        Exec("CREATE OR ALTER EXCEPTION e_refused 'row refused'");
        Exec("CREATE TRIGGER t_refuse_" + table + " FOR " + table + " BEFORE UPDATE AS BEGIN IF (NEW."
             + idColumn + " = '" + id + "') THEN EXCEPTION e_refused; END");
    }

    localdb::TLocalPaymentService service;
};

TEST_F(PaymentServiceTest, TheTerminalLogTableObject)
{
    auto dao = localdb::CoAllinpayLogDao::Create(Session(), "Firebird");
    EXPECT_EQ(localdb::CoAllinpayLogDao::Create(Session(), "MSSQL"), nullptr);

    auto log = TerminalLog();
    dao->Insert(*log);
    ASSERT_EQ(log->AllinpayLogId.size(), 32u) << "the new id stays in the record";
    auto read = dao->Read(log->AllinpayLogId);
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->TransAmount, 12.3456) << "four decimals kept";
    EXPECT_EQ(read->PosNumber, "P01");
    EXPECT_EQ(read->Operator, "收银员");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", read->Transdate), "2024-05-06 10:01:02");
    EXPECT_FALSE(read->SynchFlag);
    EXPECT_FALSE(dao->Read("UNKNOWN"));

    // Save: an existing id is updated, a new one inserted
    read->RejCode = "51";
    dao->Save(*read);
    auto other = TerminalLog("L-2");
    dao->Save(*other);
    EXPECT_EQ(dao->Read(log->AllinpayLogId)->RejCode, "51");
    EXPECT_EQ(dao->FindAll()->Count(), 2);
    EXPECT_TRUE(dao->Exists("L-2"));

    // the upload flag
    other->SynchFlag = true;
    dao->UpdateSynchFlag(*other);
    EXPECT_EQ(Ids(*dao->FindUnsynchronized("1001", 7)), (std::set<std::string>{log->AllinpayLogId}));
    EXPECT_EQ(Scalar("SELECT synch_flag FROM allinpay_log WHERE allinpay_log_id = 'L-2'"), -1);

    // Refresh of a deleted record leaves nothing
    std::unique_ptr<model::TAllinpayLog> gone = dao->Read("L-2");
    dao->Delete(*gone);
    dao->Refresh(gone);
    EXPECT_FALSE(gone);
}

//! A terminal message wider than its column is cut on a character, the row is stored and one
//! WARN line names the column.
TEST_F(PaymentServiceTest, AnOverWideTerminalTextIsCutAndTheRowKept)
{
    struct TCase
    {
        std::string Explain;
        std::string PosNumber;
        std::string StoredExplain;
        std::string StoredPosNumber;
        int Warnings;
    };
    std::string thirty; // 30 Chinese characters, 60 GBK bytes
    for (int i = 0; i < 30; ++i)
        thirty += "拒";
    const std::string twentyFive = thirty.substr(0, 25 * 3);
    const std::string twentyFour = thirty.substr(0, 24 * 3);
    const std::vector<TCase> cases = {
        {thirty, "P01", twentyFive, "P01", 1},
        {"A" + thirty, "P01", "A" + twentyFour, "P01", 1}, // 49 bytes: never half a character
        {twentyFive, "终端号码超过二十个字节了", twentyFive, "终端号码超过二十个字", 1},
        {twentyFive, "P01", twentyFive, "P01", 0},
    };
    int n = 0;
    for (const TCase &c : cases) {
        const std::string before = LogText();
        auto log = TerminalLog("CUT-" + std::to_string(++n));
        log->RejCodeExplain = c.Explain;
        log->PosNumber = c.PosNumber;
        auto stored = service.SaveAllinpayLog(log.get());
        EXPECT_EQ(stored->RejCodeExplain, c.StoredExplain);
        auto read = localdb::CoAllinpayLogDao::Create(Session(), "Firebird")->Read(log->AllinpayLogId);
        ASSERT_TRUE(read) << n;
        EXPECT_EQ(read->RejCodeExplain, c.StoredExplain) << n;
        EXPECT_EQ(read->PosNumber, c.StoredPosNumber) << n;
        const std::string added = LogText().substr(before.size());
        int warnings = 0;
        for (std::size_t at = added.find("WARN"); at != std::string::npos; at = added.find("WARN", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.Warnings) << n << added;
        if (c.Warnings) {
            EXPECT_NE(added.find(c.PosNumber == "P01" ? "rej_code_explain" : "pos_number"),
                      std::string::npos)
                << added;
        }
    }
}

TEST_F(PaymentServiceTest, UploadsMarkEveryLogInOneTransaction)
{
    // the terminal log: saved with a new id, listed until marked
    auto saved = service.SaveAllinpayLog(TerminalLog().get());
    EXPECT_EQ(saved->AllinpayLogId.size(), 32u);
    service.SaveAllinpayLog(TerminalLog("L-2").get());
    auto unsent = service.FindUploadLogs("1001", 7);
    EXPECT_EQ(Ids(*unsent), (std::set<std::string>{saved->AllinpayLogId, "L-2"}));
    model::TAllinpayLogArray none;
    service.UpdateTranFlag(&none); // an empty array commits and changes nothing
    EXPECT_EQ(service.FindUploadLogs("1001", 7)->Count(), 2);
    service.UpdateTranFlag(unsent.get());
    EXPECT_EQ(service.FindUploadLogs("1001", 7)->Count(), 0);
    EXPECT_TRUE(unsent->GetItems(0)->SynchFlag);

    // the operation log: the marked array is gone from the next upload
    for (const char *id : {"O-1", "O-2", "O-3"})
        service.SaveRetailPosLog(OperationLog(id).get());
    auto logs = service.FindUpLoadPosLogs("1001", 7);
    EXPECT_EQ(Ids(*logs), (std::set<std::string>{"O-1", "O-2", "O-3"}));
    service.UpdatePosLogFlag(logs.get());
    service.SaveRetailPosLog(OperationLog("O-4").get());
    EXPECT_EQ(Ids(*service.FindUpLoadPosLogs("1001", 7)), (std::set<std::string>{"O-4"}));

    // a failure at the second flag write: no flag stored, the ones set in memory stay set
    service.SaveRetailPosLog(OperationLog("O-5").get());
    auto two = service.FindUpLoadPosLogs("1001", 7);
    ASSERT_EQ(two->Count(), 2);
    const std::string second = two->GetItems(1)->RetailPosLogId;
    RefuseUpdatesOf("retail_pos_log", "retail_pos_log_id", second);
    EXPECT_ANY_THROW(service.UpdatePosLogFlag(two.get()));
    EXPECT_EQ(service.FindUpLoadPosLogs("1001", 7)->Count(), 2) << "the first flag rolled back";
    EXPECT_TRUE(two->GetItems(0)->RetailPosLogSynchFlag);
    EXPECT_TRUE(two->GetItems(1)->RetailPosLogSynchFlag);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_synch_flag = 0"), 2);

    // the terminal log's flags are written the same way
    service.SaveAllinpayLog(TerminalLog("L-3").get());
    service.SaveAllinpayLog(TerminalLog("L-4").get());
    auto terminal = service.FindUploadLogs("1001", 7);
    ASSERT_EQ(terminal->Count(), 2);
    RefuseUpdatesOf("allinpay_log", "allinpay_log_id", terminal->GetItems(1)->AllinpayLogId);
    EXPECT_ANY_THROW(service.UpdateTranFlag(terminal.get()));
    EXPECT_EQ(service.FindUploadLogs("1001", 7)->Count(), 2);
    EXPECT_TRUE(terminal->GetItems(0)->SynchFlag);
}

TEST_F(PaymentServiceTest, APendingTerminalRowIsHeldBackUntilItsAnswerCompletesIt)
{
    // a call first stores its row "PENDING" and held back from upload
    auto pending = TerminalLog("P-1");
    pending->RejCode = "PENDING";
    pending->SynchFlag = true;
    service.SaveAllinpayLog(pending.get());
    auto other = TerminalLog("P-2");
    other->BranchNum = 8; // another branch's pending row is not this till's concern
    other->RejCode = "PENDING";
    service.SaveAllinpayLog(other.get());
    EXPECT_EQ(Ids(*service.FindPendingAllinpayLogs("1001", 7)), (std::set<std::string>{"P-1"}));
    EXPECT_EQ(service.FindUploadLogs("1001", 7)->Count(), 0);

    // the answer completes the same row: no second row, now uploaded
    pending->RejCode = "00";
    pending->PosTraceNumber = "000123";
    pending->SynchFlag = false;
    service.UpdateAllinpayLog(pending.get());
    EXPECT_EQ(service.FindPendingAllinpayLogs("1001", 7)->Count(), 0);
    auto unsent = service.FindUploadLogs("1001", 7);
    ASSERT_EQ(unsent->Count(), 1);
    EXPECT_EQ(unsent->GetItems(0)->PosTraceNumber, "000123");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM allinpay_log WHERE branch_num = 7"), 1);
}

TEST_F(PaymentServiceTest, ThePaymentReadsAndTheCounts)
{
    // three days with sales in a week, one of them with two orders, a day outside the range
    // and an order not settled
    const std::vector<std::tuple<const char *, const char *, int, double, double>> orders = {
        {"D1", "20240501", 5, 30, 5}, {"D2", "20240503", 5, 10, 0}, {"D3", "20240503", 7, 20, 0},
        {"D4", "20240506", 5, 8, 0},  {"D5", "20240505", 2, 99, 0}, {"D6", "20240508", 5, 50, 0}};
    for (const auto &[no, day, state, money, discount] : orders)
        AddOrder(no, state, day, 1, 0, money, discount);
    auto days = service.FindAllAccountPayment("1001", 7, At("2024-05-01"), At("2024-05-07"));
    ASSERT_EQ(days->Count(), 3);
    const std::vector<std::pair<std::string, double>> expected = {
        {"20240501", 25}, {"20240503", 30}, {"20240506", 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(days->GetItems(i)->ShiftTableBizday, expected[i].first);
        EXPECT_DOUBLE_EQ(days->GetItems(i)->PaymentMoney, expected[i].second);
    }

    // the shift's payments whatever their flag; the client's open sign bills
    AddOrder("A1");
    auto payments = Payments();
    auto cash = MakePayment("A1", 10, "现金");
    payments->Insert(*cash);
    auto uploaded = MakePayment("A1", 5, "现金");
    uploaded->PaymentSynchFlag = true;
    payments->Insert(*uploaded);
    auto sign = MakePayment("A1", 20, "签单");
    sign->PaymentBalance = 20;
    sign->ClientFid = "C9";
    payments->Insert(*sign);
    EXPECT_EQ(service.FindByShiftTable("1001", 7, kBizday, 1)->Count(), 3);
    EXPECT_EQ(service.FindByShiftTable("1001", 7, kBizday, 2)->Count(), 0);
    model::TPosClient client;
    client.ClientFid = "C9";
    auto bills = service.FindUnClearData("1001", 7, &client);
    ASSERT_EQ(bills->Count(), 1);
    EXPECT_EQ(bills->GetItems(0)->PaymentNo, sign->PaymentNo);

    // what a card bought of an item that day: its settled sale lines only
    AddOrder("C1", 5, kBizday, 1, 11);
    auto line = MakeLine("C1", 100);
    line->OrderDetailAmount = 3;
    Lines()->Insert(*line);
    EXPECT_DOUBLE_EQ(service.FindCardItemAmount("1001", 7, kBizday, 100, 11), 3);
    EXPECT_DOUBLE_EQ(service.FindCardItemAmount("1001", 7, kBizday, 200, 11), 0);
    EXPECT_DOUBLE_EQ(service.FindCardItemAmount("1001", 7, kBizday, 100, 12), 0);

    // the operation log's counts of a shift
    service.SaveRetailPosLog(OperationLog("O-1").get());
    auto shift = Shift(kBizday, 1);
    auto all = service.SumShiftPosLogs(shift.get(), "");
    EXPECT_EQ(all->RetailPosLogItemNum, 1);
    EXPECT_TRUE(service.CheckShiftTableAndType("1001", 7, kBizday, 1, "删除"));
    EXPECT_FALSE(service.CheckShiftTableAndType("1001", 7, kBizday, 1, "整单取消"));
}

TEST_F(PaymentServiceTest, TheOperationsWithoutLocalMeaningRefuseAndTheFactoryHandsOutThisClass)
{
    const std::string refusal = "TLocalPaymentService接口尚未实现！";
    auto refused = [&](const std::function<void()> &call) {
        try {
            call();
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    model::TPayment payment;
    model::TPosOrder order;
    model::TPosOrderArray orderList;
    const std::vector<std::function<void()>> calls = {
        [&] { service.UpdateFlag(&order); },
        [&] { service.PayInvoices(&payment); },
        [&] { service.UpdateFlagList(&orderList); },
        [&] { service.Refund(&payment); },
        [&] { service.FindDueAccountPayment("1001", 7, At("2024-05-01"), At("2024-05-07")); },
        [&] { service.FindAllinpayLog("1001", 7, At("2024-05-01"), At("2024-05-07"), 0, "U1"); },
        [&] { service.FindPosLogs("1001", 7, At("2024-05-01"), At("2024-05-07"), "删除", "U1"); },
        [&] { service.FindCardUnPaid("1001", 7, At("2024-05-01"), At("2024-05-07")); },
        [&] { service.FindAlipayLogs("1001", 7, At("2024-05-01"), At("2024-05-07"), "NO", 0); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(refused(calls[i]), refusal) << i;

    testsupport::TestHost host; // a till in local-data mode
    services::SetHost(&host);
    localdb::RegisterLocalDbServices();
    auto local = localdb::GetPaymentService(false);
    localdb::UnregisterLocalDbServices();
    services::SetHost(nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalPaymentService *>(local.get()), nullptr);
}

} // namespace
} // namespace orderstest
