// The order service's tests beyond settlement: a till of tenant 1001 with an open shift opened
// through the login service, cached items 100 (graded) and 200 and 300 with stock rows for 100
// and 200, and a line recalculation that recomputes money as price x quantity plus append
// money, counting its calls.
#pragma once

#include "ItemsTest.h"
#include "SaleOrderFixture.h"
#include "core/Exception.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrderLineRecalc.h"
#include "localdb/retail/LocalLoginService.h"
#include "model/ERemoteException.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orderstest {

class FakeLineRecalc final : public localdb::IOrderLineRecalc
{
public:
    void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recomputeMoney) override
    {
        ++Calls;
        if (!recomputeMoney)
            return;
        line.OrderDetailMoney = line.OrderDetailPrice * line.OrderDetailAmount;
        line.OrderDetailPaymentMoney = line.OrderDetailMoney + line.OrderDetailAppendMoney;
    }
    int Calls = 0;
};

//! A shift of 2024-03-01 opened as the login screen opens one; its number.
inline int OpenShiftThroughLogin(localdb::TShopDBPool &pool, const std::string &book, int branch)
{
    model::TShiftTable given;
    given.BookCode = book;
    given.BranchNum = branch;
    given.ShiftTableBizday = "20240301";
    given.ShiftTableBizDate = At("2024-03-01");
    given.ShiftTableUserNum = 1;
    given.ShiftTableUserCode = "c1";
    given.ShiftTableTerminalId = "T-1";
    return localdb::TLocalLoginService(&pool).NewShiftTable(&given)->ShiftTableNum;
}

class OrderServiceFixture : public SaleOrderFixture
{
protected:
    void SetUp() override
    {
        SaleOrderFixture::SetUp();
        services::SetHost(&host);
        auto graded = itemstest::MakeItem(100, 10, "散称米");
        auto big = itemstest::MakeGrade(31, 100, "袋");
        big->ItemGradeRate = 2.5;
        graded->GetPosItemGradeList()->Add(std::move(big));
        auto items = localdb::CoPosItemFBDao::Create(Session(), "Firebird");
        auto list = std::make_unique<model::TPosItemArray>();
        for (auto &item : {std::move(graded), itemstest::MakeItem(200, 1, "可乐"),
                           itemstest::MakeItem(300, 1, "纸巾")}) {
            auto copy = std::unique_ptr<model::TPosItem>(
                static_cast<model::TPosItem *>(item->Clone().release()));
            items->Save(*copy, true);
            list->Add(std::move(copy));
        }
        host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
        Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) "
             "VALUES (1, 1, 100, 50)");
        Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) "
             "VALUES (1, 2, 200, 40)");
        shift = OpenShift("1001", 7);
    }
    void TearDown() override
    {
        services::SetHost(nullptr);
        SaleOrderFixture::TearDown();
    }

    int OpenShift(const std::string &book, int branch) { return OpenShiftThroughLogin(*pool, book, branch); }

    //! The service with the fake recalculation.
    localdb::TLocalPosOrderService Service() { return localdb::TLocalPosOrderService(pool.get(), recalc); }

    //! An order of the open shift.
    std::unique_ptr<model::TPosOrder> Sale(double money = 50)
    {
        auto order = MakeOrder("20240301", shift);
        order->OrderTotalMoney = money;
        order->OrderPaymentMoney = money;
        return order;
    }
    static model::TPosOrderDetail &AddLine(model::TPosOrder &order, int itemNum, double amount,
                                           double price = 10, const std::string &aiInfo = "Inventory")
    {
        model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
        line->ItemNum = itemNum;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = "商品" + std::to_string(itemNum);
        line->OrderDetailAmount = amount;
        line->OrderDetailStdPrice = 10;
        line->OrderDetailPrice = price;
        line->OrderDetailMoney = price * amount;
        line->OrderDetailPaymentMoney = price * amount;
        line->OrderDetailAiInfo = aiInfo;
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        return *line;
    }
    model::TPayment &AddPayment(model::TPosOrder &order, const std::string &payBy, double money)
    {
        model::TPayment *payment = order.GetPaymentArray()->Add();
        payment->SystemBookCode = order.SystemBookCode;
        payment->BranchNum = order.BranchNum;
        payment->ShiftTableNum = order.ShiftTableNum;
        payment->ShiftTableBizday = order.ShiftTableBizDay;
        payment->PaymentTime = At("2024-03-01 09:30:00");
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
        payment->PaymentPaid = money;
        payment->PaymentMachine = "POS1";
        return *payment;
    }
    double Stock(int itemNum)
    {
        return static_cast<double>(Scalar("SELECT CAST(inventory_amount * 10000 AS BIGINT) FROM "
                                          "inventory WHERE item_num = "
                                          + std::to_string(itemNum)))
               / 10000;
    }
    long long Count(const std::string &table, const std::string &orderNo)
    {
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE order_no = '" + orderNo + "'");
    }
    std::string OrderColumn(const std::string &orderNo, const std::string &column)
    {
        return Text("SELECT CAST(" + column + " AS VARCHAR(200)) FROM pos_order WHERE order_no = '"
                    + orderNo + "'");
    }
    //! Everything stored of an order, its lines, kit lines and payments, as one text.
    std::string Stored(const std::string &orderNo)
    {
        const std::string where = " WHERE order_no = '" + orderNo + "'";
        auto list = [&](const std::string &expr, const std::string &table) {
            return Text("SELECT COALESCE(CAST(LIST(" + expr + ", ';') AS VARCHAR(8000)), '') FROM "
                        "(SELECT * FROM " + table + where + ")");
        };
        return list("order_state_code || ':' || order_payment_money || ':' || order_commission || "
                    "':' || order_time || ':' || order_memo",
                    "pos_order")
               + "|"
               + list("order_detail_num || ':' || item_num || ':' || order_detail_price || ':' || "
                      "order_detail_amount || ':' || order_detail_commission",
                      "pos_order_detail")
               + "|" + list("order_kit_detail_num || ':' || order_kit_detail_money", "pos_order_kit_detail")
               + "|" + list("payment_no || ':' || payment_money", "payment");
    }
    //! The text of the refusal the call raises (a service exception, or the generated base's
    //! refusal of an operation the till does not carry out); empty when it raises none.
    static std::string Refusal(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const model::ERemoteException &e) {
            return e.Text();
        } catch (const core::Exception &e) {
            return e.Text();
        }
        return {};
    }

    testsupport::TestHost host;
    std::shared_ptr<FakeLineRecalc> recalc = std::make_shared<FakeLineRecalc>();
    int shift = 0;
};

} // namespace orderstest
