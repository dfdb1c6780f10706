// The order-side table tests: a till of tenant 1001, branch 7, machine sequence 2, on a real
// embedded database, with a clock that stands still at 2024-05-06 18:30:00. Orders and shifts
// are bare rows inserted straight (their own objects come later); items go through the item
// object, as the lines' and kit lines' foreign keys want them.
#pragma once

#include "ItemsTest.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderKitDetailFBDao.h"
#include "model/sales.h"
#include "model/state.h"

#include <memory>
#include <string>

namespace orderstest {

inline core::TDateTime At(const std::string &text)
{
    return core::StrToDateTime(text);
}

//! The business day of the fixture's orders (day 127 of 2024).
inline const char kBizday[] = "20240506";
//! The head of every document number of that day: tenant, branch, year, day, till.
inline const char kNumberHead[] = "10010724127002";

class OrdersTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        localdb::TKeyGeneratorSettings keys;
        keys.MachineSequence = 2;
        keys.TenantCode = "1001";
        keys.BranchNum = 7;
        keys.Clock = clock;
        localdb::TPKFBGenerator::Configure(keys);
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')");
        Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
             "branch_actived, branch_rdc) VALUES ('1001', 7, 'B7', '分店', -1, 0)");
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
             "'仓库', -1, 0)");
        for (int num : {100, 200, 300, 400}) {
            auto item = itemstest::MakeItem(num, 0, "商品" + std::to_string(num));
            item->ItemCategory = "水果";
            item->ItemCategoryCode = "01";
            Items()->Save(*item, true);
        }
    }
    void TearDown() override
    {
        localdb::TPKFBGenerator::Configure({});
        ItemsTest::TearDown();
    }

    std::shared_ptr<localdb::IPosOrderKitDetailFBDao> Kits()
    {
        return localdb::CoPosOrderKitDetailFBDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::IPosOrderDetailFBDao> Lines()
    {
        return localdb::CoPosOrderDetailFBDao::Create(Session(), "Firebird", clock);
    }
    std::shared_ptr<localdb::IPaymentFBDao> Payments()
    {
        return localdb::CoPaymentFBDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::IInvoiceChangeFBDao> Changes()
    {
        return localdb::CoInvoiceChangeFBDao::Create(Session(), "Firebird");
    }

    static std::string Q(const std::string &text) { return "'" + text + "'"; }

    //! A bare order row of branch 7 (settled unless told).
    void AddOrder(const std::string &orderNo,
                  int stateCode = 5,
                  const std::string &bizday = kBizday,
                  int shiftNum = 1,
                  int cardUser = 0,
                  double paymentMoney = 10,
                  double managerDiscount = 0)
    {
        Exec("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
             "order_operate_time, order_flag, order_discount_money, order_commission, "
             "order_total_money, order_payment_money, order_round, order_balance, "
             "order_total_invoice, order_change, order_time, order_machine, order_payee, "
             "order_state_code, order_state_name, order_card_user_num, "
             "order_mgr_discount_money) VALUES ("
             + Q(orderNo) + ", 1, '1001', 7, " + std::to_string(shiftNum) + ", " + Q(bizday)
             + ", '2024-05-06 10:00:00', 'U1', 'U1', '2024-05-06 10:00:00', 0, 0, 0, "
             + std::to_string(paymentMoney) + ", " + std::to_string(paymentMoney)
             + ", 0, 0, 0, 0, '2024-05-06 10:00:00', 'T-1', 'U1', " + std::to_string(stateCode)
             + ", '结算', " + std::to_string(cardUser) + ", " + std::to_string(managerDiscount)
             + ")");
    }
    //! A bare shift row of branch 7.
    void AddShift(const std::string &bizday, int shiftNum, bool synchronized)
    {
        Exec("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
             "shift_table_bizday, shift_table_biz_date, shift_table_start, shift_table_user_num, "
             "shift_table_user_code, shift_table_user_name, shift_table_closed, "
             "shift_table_synchronized, shift_table_need_carry, shift_table_carried, "
             "shift_table_terminal_id) VALUES ('1001', 7, "
             + std::to_string(shiftNum) + ", " + Q(bizday) + ", '2024-05-06', '2024-05-06 08:00:00', "
             "1, 'U1', '收银员', -1, " + (synchronized ? "-1" : "0") + ", 0, 0, 'T-1')");
    }
    static std::unique_ptr<model::TShiftTable> Shift(const std::string &bizday, int shiftNum)
    {
        auto shift = std::make_unique<model::TShiftTable>();
        shift->BookCode = "1001";
        shift->BranchNum = 7;
        shift->ShiftTableNum = shiftNum;
        shift->ShiftTableBizday = bizday;
        return shift;
    }

    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(std::string_view("2024-05-06 18:30:00"));
};

//! A sale line of the item, number 0 (the object numbers it).
inline std::unique_ptr<model::TPosOrderDetail>
MakeLine(const std::string &orderNo, int itemNum, const std::string &type = "商品")
{
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderNo = orderNo;
    line->ItemNum = itemNum;
    line->OrderDetailType = type;
    line->OrderDetailItem = "商品" + std::to_string(itemNum);
    line->OrderDetailStdPrice = 12.5;
    line->OrderDetailPrice = 10;
    line->OrderDetailAmount = 2;
    line->OrderDetailMoney = 20;
    line->OrderDetailPaymentMoney = 20;
    return line;
}

//! A kit line of the component item, number 0, of no line yet.
inline std::unique_ptr<model::TPosOrderKitDetail> MakeKit(int itemNum)
{
    auto kit = std::make_unique<model::TPosOrderKitDetail>();
    kit->ItemNum = itemNum;
    kit->OrderKitDetailItemName = "配件" + std::to_string(itemNum);
    kit->OrderKitDetailPrice = 5;
    kit->OrderKitDetailAmount = 1;
    kit->OrderKitDetailMoney = 5;
    kit->OrderKitDetailDiscount = 0.5;
    return kit;
}

//! The line's new kit line of the component item.
inline model::TPosOrderKitDetail &AddKit(model::TPosOrderDetail &line, int itemNum)
{
    model::TPosOrderKitDetailArray &kits = *line.GetPosOrderKitDetailList();
    kits.Add(MakeKit(itemNum));
    return *kits.GetItems(kits.Count() - 1);
}

//! A cash payment of the order in shift 1 of the fixture's day, without a number.
inline std::unique_ptr<model::TPayment> MakePayment(const std::string &orderNo,
                                                    double money = 10,
                                                    const std::string &payBy = "现金")
{
    auto payment = std::make_unique<model::TPayment>();
    payment->SystemBookCode = "1001";
    payment->BranchNum = 7;
    payment->ShiftTableNum = 1;
    payment->ShiftTableBizday = kBizday;
    payment->OrderNo = orderNo;
    payment->PaymentTime = At("2024-05-06 10:05:00");
    payment->PaymentPayBy = payBy;
    payment->PaymentMoney = money;
    payment->PaymentReceive = money;
    payment->PaymentPaid = money;
    payment->PaymentMachine = "T-1";
    return payment;
}

//! An anti-settlement record of the order in shift 1 of the fixture's day, without a number.
inline std::unique_ptr<model::TInvoiceChange> MakeChange(const std::string &orderNo)
{
    auto change = std::make_unique<model::TInvoiceChange>();
    change->OrderNo = orderNo;
    change->SystemBookCode = "1001";
    change->BranchNum = 7;
    change->ShiftTableNum = 1;
    change->ShiftTableBizday = kBizday;
    change->InvoiceChangeContent = "<order/>";
    change->InvoiceChangeDate = At("2024-05-06 11:00:00");
    change->InvoiceChangeAuditor = "U1";
    change->InvoiceChangeMachine = "T-1";
    change->InvoiceChangeMoney = 10;
    return change;
}

} // namespace orderstest
