// The restore of the newest records and day counters the server reports for this till, on the
// real database: with and without shifts, counters that only move forward, keys that are no
// numbers, and a failure that leaves nothing of the call.
#include "RetailTest.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/ConsumePointFBDao.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/retail/LocalShiftTableService.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

#include <map>

namespace retailtest {
namespace {

const char kDay[] = "20240301";

class ShiftKeyRestoreTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
             "'仓库', -1, 0)");
    }

    std::string Counter(const char *item)
    {
        return localdb::TPKFBGenerator::GetBizdayKey(Session(), item, kDay, 7, "1001");
    }
    void SetCounter(const char *item, const std::string &value)
    {
        localdb::TPKFBGenerator::SetBizdayKey(Session(), "1001", value, item, kDay, 7);
        localdb::FinishAutoStatement(Session(), true);
    }
    std::map<std::string, std::string> Counters()
    {
        std::map<std::string, std::string> all;
        for (const char *item : {"CARD_DEPOSIT", "CARD_CONSUME", "POS_ORDER", "PAYMENT",
                                 "INVOICE_CHANGE", "CONSUME_POINT", "REPLACE_CARD", "CARD_CHANGE"}) {
            const std::string value = Counter(item);
            if (!value.empty())
                all[item] = value;
        }
        return all;
    }
    long long Count(const std::string &table, const std::string &where)
    {
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    template <class T>
    static void Stamp(T &record)
    {
        record.SystemBookCode = "1001";
        record.BranchNum = 7;
        record.ShiftTableNum = 1;
        record.ShiftTableBizday = kDay;
    }

    static std::unique_ptr<model::TShiftTable> ShiftOf(int num)
    {
        auto shift = std::make_unique<model::TShiftTable>();
        shift->BookCode = "1001";
        shift->BranchNum = 7;
        shift->ShiftTableNum = num;
        shift->ShiftTableBizday = kDay;
        shift->ShiftTableUserName = "收银员";
        return shift;
    }
    static std::unique_ptr<model::TPosOrder> OrderOf(const std::string &orderNo)
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = orderNo;
        order->SystemBookCode = "1001";
        order->BranchNum = 7;
        order->ShiftTableNum = 1;
        order->ShiftTableBizDay = kDay;
        order->StorehouseNum = 1;
        order->OrderExternalNo = "X" + orderNo;
        (void)order->SetOrderState(model::MakeState(5, "制单|完成"));
        return order;
    }
    static void AddPayment(model::TPosOrder &order, const std::string &paymentNo)
    {
        model::TPayment &payment = *order.GetPaymentArray()->Add();
        Stamp(payment);
        payment.OrderNo = order.OrderNo;
        payment.PaymentNo = paymentNo;
        payment.PaymentPayBy = "现金";
    }

    //! Every part present, numbered as the server reports them.
    std::unique_ptr<model::TLocalMaxData> Data(bool withShifts)
    {
        auto data = std::make_unique<model::TLocalMaxData>();
        if (withShifts) {
            data->GetShiftTables()->Add(ShiftOf(5));
            data->GetShiftTables()->Add(ShiftOf(6));
        }
        auto order = OrderOf("100107240610020009");
        AddPayment(*order, "100107240610020007");
        (void)data->SetPOSOrder(std::move(order));
        auto paid = OrderOf("100107240610020004");
        AddPayment(*paid, "100107240610020003");
        (void)data->SetPaymentOrder(std::move(paid));
        Stamp(*data->GetInvoiceChange());
        data->GetInvoiceChange()->InvoiceChangeNo = "100107240610020003";
        data->GetInvoiceChange()->OrderNo = "100107240610020009";
        Stamp(*data->GetCardDeposit());
        data->GetCardDeposit()->DepositFid = "A100107240610020120";
        data->GetCardDeposit()->DepositMoney = 50;
        Stamp(*data->GetCardConsume());
        data->GetCardConsume()->ConsumeFid = "100107240610020040";
        Stamp(*data->GetConsumePoint());
        data->GetConsumePoint()->ConsumePointFid = "P100107240610020005";
        Stamp(*data->GetCardChange());
        data->GetCardChange()->CardChangeFid = "100107240610020012";
        Stamp(*data->GetReplaceCard());
        data->GetReplaceCard()->ReplaceCardFid = "100107240610020033";
        for (int num : {1, 2}) {
            model::TTicketSendDetail &detail = *data->GetTicketSendDetails()->Add();
            detail.TicketSendFid = "TS1";
            detail.TicketSendDetailNum = num;
            detail.TicketSendDetailPrintNum = "NEW" + std::to_string(num);
        }
        return data;
    }

    void StoreTicketDetail(int num, const std::string &printNum)
    {
        model::TTicketSendDetail detail;
        detail.TicketSendFid = "TS1";
        detail.TicketSendDetailNum = num;
        detail.TicketSendDetailPrintNum = printNum;
        localdb::CoTicketSendDetailDao::Create(Session(), "Firebird")->Insert(detail);
    }

    localdb::TLocalShiftTableService service;
};

TEST(ShiftKeyRules, KeySequences)
{
    struct TCase
    {
        const char *Key;
        const char *Sequence;  // "!" when it fails
        const char *Letterless;
    };
    const TCase cases[] = {
        {"100107240610020012", "12", "12"},
        {"A100107240610020120", "A100107240610020120", "120"},
        {"a12", "a12", "1"}, // lower case stays in the letterless form
        {"0000", "0", "0"},
        {"12", "12", "12"},
        {"1001072406100200x7", "!", "1"},
        {"", "!", "1"},
        {"12AB34", "!", "1234"},
    };
    for (const TCase &c : cases) {
        if (std::string(c.Sequence) == "!")
            EXPECT_THROW(localdb::KeySequenceOf(c.Key), std::exception) << c.Key;
        else
            EXPECT_EQ(localdb::KeySequenceOf(c.Key), c.Sequence) << c.Key;
        EXPECT_EQ(localdb::LetterlessKeySequenceOf(c.Key), c.Letterless) << c.Key;
    }
}

// With shifts: the shifts not stored are inserted closed, the orders and payments not stored
// are inserted, and every counter moves forward only.
TEST_F(ShiftKeyRestoreTest, WithShiftsRecordsAndCountersMoveForward)
{
    auto stored = ShiftOf(6);
    stored->ShiftTableMemo = "本地";
    localdb::TShiftTableFBDao(Session(), "Firebird").Save(*stored);
    SetCounter("CARD_DEPOSIT", "80");
    SetCounter("CARD_CONSUME", "100"); // above the key's 40: stays
    StoreTicketDetail(1, "OLD1");

    service.SaveMaxData(Data(true).get());

    EXPECT_EQ(Counters(), (std::map<std::string, std::string>{{"CARD_DEPOSIT", "170"},
                                                              {"CARD_CONSUME", "100"},
                                                              {"POS_ORDER", "9"},
                                                              {"PAYMENT", "57"},
                                                              {"INVOICE_CHANGE", "3"},
                                                              {"CONSUME_POINT", "5"},
                                                              {"CARD_CHANGE", "12"}}));
    auto five = localdb::TShiftTableFBDao(Session(), "Firebird").Read("1001", 7, 5, kDay);
    ASSERT_NE(five, nullptr);
    EXPECT_TRUE(five->ShiftTableClosed);
    EXPECT_TRUE(five->ShiftTableSynchronized);
    EXPECT_EQ(five->ShiftTableStatus, 1);
    auto six = localdb::TShiftTableFBDao(Session(), "Firebird").Read("1001", 7, 6, kDay);
    EXPECT_FALSE(six->ShiftTableClosed);
    EXPECT_EQ(six->ShiftTableMemo, "本地");

    EXPECT_EQ(Count("pos_order", "order_no IN ('100107240610020009', '100107240610020004')"), 2);
    EXPECT_EQ(Count("payment", "payment_no IN ('100107240610020007', '100107240610020003')"), 2);
    EXPECT_EQ(Count("invoice_change", "invoice_change_no = '100107240610020003'"), 1);
    EXPECT_EQ(Count("card_deposit", "deposit_fid = 'A100107240610020120'"), 1);
    EXPECT_EQ(Count("card_consume", "consume_fid = '100107240610020040'"), 1);
    EXPECT_EQ(Count("consume_point", "consume_point_fid = 'P100107240610020005'"), 1);
    EXPECT_EQ(Count("card_change", "card_change_fid = '100107240610020012'"), 1);
    EXPECT_EQ(Count("replace_card", "1 = 1"), 0); // replacements only without shifts
    EXPECT_EQ(Count("ticket_send_detail", "ticket_send_detail_print_num = 'OLD1'"), 1);
    EXPECT_EQ(Count("ticket_send_detail", "ticket_send_detail_print_num = 'NEW2'"), 1);
    EXPECT_EQ(Count("ticket_send_detail", "ticket_send_detail_print_num = 'NEW1'"), 0);

    // a counter at or above the reported number leaves counter and record alone
    Exec("DELETE FROM card_deposit");
    SetCounter("CARD_DEPOSIT", "200");
    service.SaveMaxData(Data(true).get());
    EXPECT_EQ(Counter("CARD_DEPOSIT"), "200");
    EXPECT_EQ(Count("card_deposit", "1 = 1"), 0);
}

// Without shifts: the card records and the replacement, counters behind them; a letter key is
// written without a counter, a counter that is no number is replaced.
TEST_F(ShiftKeyRestoreTest, WithoutShiftsCardRecordsAndTheirCounters)
{
    auto data = Data(false);
    data->GetCardConsume()->ConsumeFid = "A123";
    SetCounter("CARD_CHANGE", "x1");
    SetCounter("REPLACE_CARD", "50"); // above the replacement's 33: stays
    StoreTicketDetail(2, "OLD2");

    service.SaveMaxData(data.get());

    EXPECT_EQ(Counters(), (std::map<std::string, std::string>{{"CARD_DEPOSIT", "120"},
                                                              {"CONSUME_POINT", "5"},
                                                              {"REPLACE_CARD", "50"},
                                                              {"CARD_CHANGE", "12"}}));
    EXPECT_EQ(Count("card_consume", "consume_fid = 'A123'"), 1);
    EXPECT_EQ(Count("replace_card", "replace_card_fid = '100107240610020033'"), 1);
    EXPECT_EQ(Count("ticket_send_detail", "1 = 1"), 2);
    EXPECT_EQ(Count("ticket_send_detail", "ticket_send_detail_print_num = 'OLD2'"), 1);
    EXPECT_EQ(Count("pos_order", "1 = 1"), 0); // orders only with shifts
    EXPECT_EQ(Count("shift_table", "1 = 1"), 0);

    // a stored replacement and card change are left as they are
    Exec("UPDATE replace_card SET replace_card_memo = '本地'");
    Exec("UPDATE card_change SET card_change_memo = '本地'");
    data->GetReplaceCard()->ReplaceCardMemo = "新";
    data->GetCardChange()->CardChangeMemo = "新";
    service.SaveMaxData(data.get());
    EXPECT_EQ(Count("replace_card", "replace_card_memo = '本地'"), 1);
    EXPECT_EQ(Count("card_change", "card_change_memo = '本地'"), 1);
}

// A key that is no number, or a database error late in the call, leaves nothing of it.
TEST_F(ShiftKeyRestoreTest, AFailureRollsBackEveryInsertAndCounter)
{
    SetCounter("CARD_DEPOSIT", "80");
    struct TCase
    {
        const char *Name;
        void (*Spoil)(model::TLocalMaxData &);
    };
    const TCase cases[] = {
        {"invoice change number",
         [](model::TLocalMaxData &d) { d.GetInvoiceChange()->InvoiceChangeNo = "1001072406100200x3"; }},
        {"card change that is no UTF-8 text",
         [](model::TLocalMaxData &d) { d.GetCardChange()->CardChangeType = "x\xff\xfe"; }},
    };
    for (const TCase &c : cases) {
        auto data = Data(true);
        c.Spoil(*data);
        EXPECT_ANY_THROW(service.SaveMaxData(data.get())) << c.Name;
        EXPECT_EQ(Counters(), (std::map<std::string, std::string>{{"CARD_DEPOSIT", "80"}})) << c.Name;
        for (const char *table : {"shift_table", "pos_order", "payment", "invoice_change",
                                  "card_deposit", "card_consume", "consume_point", "card_change",
                                  "ticket_send_detail"})
            EXPECT_EQ(Count(table, "1 = 1"), 0) << c.Name << " " << table;
    }
}

} // namespace
} // namespace retailtest
