// A shift of orders seeded through the real table objects, the upload client on the tenant
// server, and what the tests read back: the orders left unsent and the batches the server got.
#pragma once

#include "SyncFixture.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "model/sales.h"
#include "model/state.h"
#include "services/rpc/KivRetailRpcService.h"

#include <cstdio>
#include <string>
#include <vector>

namespace synchtest {

inline constexpr const char *kDay = "20240301";

//! The records of a list as the clients send it: an array, or a list object around one.
inline nlohmann::json ListOf(const nlohmann::json &value)
{
    // Anything that is neither an array nor an object with a "list" gives an empty array, so
    // callers can loop over the result without a check. For example {"list":[a,b]} gives [a,b],
    // and null gives [].
    if (value.is_object() && value.contains("list"))
        return value["list"];
    return value.is_array() ? value : nlohmann::json::array();
}

// Orders, payments, change records and the shift object belong together only through equal values:
// kBook, branch 3, shift 1 and kDay. They are repeated in AddOrder, SeedClosedShift and Shift, so
// a change to one has to be made in all of them, or the upload no longer finds the orders of the
// shift.
class ShiftFixture : public DownloadFixture
{
protected:
    ShiftFixture()
        : upload(services::rpc::CoKivRetailRpcService::Create(*host))
    {
        // Each seeded order names storehouse 1 and each line names item 100, so both are written
        // here, before a test body can add an order.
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

    // The engine gets plain pointers to clients the fixture owns, so it must not outlive the
    // fixture. The two places that RetailDataProcessTest fills with machines and resources stay
    // null here.
    synch::TLocalRetailDataProcess UploadEngine()
    {
        return synch::TLocalRetailDataProcess(
            fakeHost, {retail.get(), synchClient.get(), nullptr, nullptr, member.get(), biz.get(),
                       urlText, upload.get(), nullptr, {}});
    }
    // The text is run as it stands, with nothing bound or escaped, so values put into it must not
    // contain a quote. It executes at the end of the statement.
    void Exec(const std::string &sql) { Session() << sql; }

    //! An order of branch 3 with one line and, unless told, one payment of the shift.
    void AddOrder(const std::string &no,
                  int state = 5,
                  const std::string &time = "2024-03-01 08:00:00",
                  double balance = 0,
                  bool paid = true)
    {
        // One time serves as the order's date, operation time and order time, so a single argument
        // sets its age. The amounts agree with the line and payment below: 1 piece at 10 makes a
        // total of 10, paid with 10. The synch flag is not set here; UnsentOrders relies on it
        // starting at 0.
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
        // An unpaid order still has its line; only the payment is missing.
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
        // Padding to three digits makes text order equal to number order: No(7) is "S007" and
        // sorts before "S065". That holds up to 999, as "S1000" would sort before "S999".
        std::snprintf(text, sizeof text, "S%03d", i);
        return text;
    }
    //! 64 settled orders and a cancelled one without payments, all sendable; a made order, an
    //! anti-settled one with its record, a settled one with an anti-settlement record and a
    //! settled one without payments, none of them sendable.
    void SeedClosedShift()
    {
        // With the cancelled order this makes 65 numbers starting with S. The four that must stay
        // behind start with X, which keeps them out of the count in UnsentOrders.
        for (int i = 1; i <= 64; ++i)
            AddOrder(No(i));
        AddOrder(No(65), 17, "2024-03-01 08:00:00", 0, false);
        AddOrder("X-MADE", 1);
        AddOrder("X-ANTI", 9);
        AddOrder("X-CHANGED");
        AddOrder("X-UNPAID", 5, "2024-03-01 08:00:00", 0, false);
        // X-CHANGED looks like a sendable order by its state and payment; only the change record
        // written here holds it back.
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
    // Builds the shift in memory only, no row is written. Its end, 08:50, lies ten minutes before
    // the test clock's 09:00, so it counts as recently ended unless a test moves it.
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
        // Without the prefix filter the X orders, which are never sent, would keep this from
        // reaching 0.
        Session() << "SELECT COUNT(*) FROM pos_order WHERE order_synch_flag = 0 AND order_no "
                     "LIKE 'S%'",
            soci::into(count);
        return count;
    }
    // Reads the server's journal, one entry per call in the order received. A call answered with a
    // planned fault is listed too, so this shows what was sent, not what was stored.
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
    // Counts an order once for each time it was sent, and over the whole test. After batches of
    // 30, 30, 30 and 5 it gives 95, though the server may hold only 65 orders.
    std::size_t SentOrders() const
    {
        std::size_t count = 0;
        for (const auto &batch : Batches())
            count += batch.size();
        return count;
    }
    // Compares whole lines, so the step must be given with its leading number. The progress list
    // keeps growing over several runs until a test clears it.
    bool Reported(const std::string &step) const
    {
        for (const std::string &line : fakeHost.progress)
            if (line == step)
                return true;
        return false;
    }

    // Owned here; UploadEngine hands out only the raw pointer.
    std::unique_ptr<services::rpc::IKivRetailRpcService> upload;
};

} // namespace synchtest
