// The shift tests on the real local database: the card-table till of tenant 1001, branch 7, with
// the till's local services registered through the factories, one storehouse, and sales seeded
// one order a shift (its key "<branch>-<shift>-<business day>", one cash payment).
#pragma once

#include "CardTest.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PaymentFBDao.h"
#include "services/context/HostContext.h"
#include "support/TestHost.h"

#include <string>

namespace retailtest {

class ShiftDbTest : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        services::SetHost(&host);
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalCouponServices();
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
             "'仓库', -1, 0)");
    }
    void TearDown() override
    {
        localdb::UnregisterLocalOrderServices();
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
        CardTest::TearDown();
    }

    //! A completed sale "O<key>" of the shift paid `cash` in cash (payment "P<key>").
    void SeedSale(int branch, int shiftNum, const std::string &bizday, double cash)
    {
        const std::string key = SaleKey(branch, shiftNum, bizday);
        Exec("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
             "order_operate_time, order_flag, order_discount_money, order_commission, "
             "order_total_money, order_payment_money, order_round, order_balance, "
             "order_total_invoice, order_change, order_time, order_machine, order_payee, "
             "order_state_code, order_state_name) VALUES ('O" + key + "', 1, '1001', " +
             std::to_string(branch) + ", " + std::to_string(shiftNum) + ", '" + bizday +
             "', '2024-03-01 10:00:00', 'U1', 'U1', '2024-03-01 10:00:00', 0, 0, 0, 10, 10, 0, "
             "0, 0, 0, '2024-03-01 10:00:00', 'T-1', 'U1', 5, '制单|完成')");
        model::TPayment payment;
        payment.PaymentNo = "P" + key;
        payment.OrderNo = "O" + key;
        payment.SystemBookCode = "1001";
        payment.BranchNum = branch;
        payment.ShiftTableNum = shiftNum;
        payment.ShiftTableBizday = bizday;
        payment.PaymentPayBy = "现金";
        payment.PaymentMoney = cash;
        localdb::CoPaymentFBDao::Create(Session(), "Firebird")->Insert(payment);
    }
    static std::string SaleKey(int branch, int shiftNum, const std::string &bizday)
    {
        return std::to_string(branch) + "-" + std::to_string(shiftNum) + "-" + bizday;
    }

    testsupport::TestHost host;
};

} // namespace retailtest
