// The order tests: a till of tenant 1001, branch 7, storehouse 1, on a real embedded database,
// with a clock that stands still (business day 2024-03-01), the key generator's machine
// sequence 2, and the item tests' helpers that read the database straight.
#pragma once

#include "ItemsTest.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "model/StateOps.h"
#include "model/sales.h"

#include <soci/soci.h>

#include <memory>
#include <string>

namespace orderstest {

inline core::TDateTime At(const char *text)
{
    return core::StrToDateTime(text);
}

class SaleOrderFixture : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
        localdb::TKeyGeneratorSettings keys;
        keys.MachineSequence = 2;
        keys.TenantCode = "1001";
        keys.BranchNum = 7;
        keys.Clock = clock;
        localdb::TPKFBGenerator::Configure(keys);
        retailState.Clock = clock;
        localdb::retail::ConfigureRetailState(retailState);
        localdb::orders::ConfigurePosOrderService({});
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')");
        for (int branch : {7, 99})
            Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                 "branch_actived, branch_rdc) VALUES ('1001', "
                 + std::to_string(branch) + ", 'B" + std::to_string(branch) + "', '分店', -1, 0)");
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) "
             "VALUES (1, '1001', 'S1', '门店仓', -1, 0)");
    }

    void TearDown() override
    {
        localdb::orders::ConfigurePosOrderService({});
        localdb::retail::ConfigureRetailState({});
        localdb::TPKFBGenerator::Configure({});
        ItemsTest::TearDown();
    }

    //! Replaces the retail state (the clock stays the test's).
    void SetRetailState(localdb::retail::TRetailState next)
    {
        next.Clock = clock;
        retailState = next;
        localdb::retail::ConfigureRetailState(retailState);
    }

    std::shared_ptr<core::FixedClock> clock;
    localdb::retail::TRetailState retailState;
};

//! An order of tenant 1001, branch 7, shift 1 of 2024-03-01, storehouse 1, made (state 1), with
//! every NOT NULL column given and no number.
inline std::unique_ptr<model::TPosOrder> MakeOrder(const std::string &bizday = "20240301", int shift = 1)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->StorehouseNum = 1;
    order->ShiftTableNum = shift;
    order->ShiftTableBizDay = bizday;
    order->OrderDate = At("2024-03-01 09:00:00");
    order->OrderSoldBy = "张三";
    order->OrderOperator = "张三";
    order->OrderOperateTime = At("2024-03-01 09:00:00");
    order->OrderTime = At("2024-03-01 09:01:00");
    order->OrderMachine = "POS1";
    order->OrderPayee = "张三";
    order->OrderTotalMoney = 50;
    order->OrderPaymentMoney = 50;
    order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    return order;
}

} // namespace orderstest
