// An order of the till stored in an embedded database copied from the template, with the real
// order service that the after-sale routines store their results through.
#pragma once

#include "CouponFixture.h"
#include "LocalDbFixture.h"
#include "localdb/AutoCommit.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/runtime/CloneOf.h"

#include <soci/soci.h>

#include <filesystem>
#include <memory>

namespace calc::testing {

class StoredOrderTest : public CouponTest
{
protected:
    StoredOrderTest()
    {
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), db / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(db.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(db / "BookInfo"));
        orders = std::make_unique<localdb::TLocalPosOrderService>(pool.get());
        soci::session &session = pool->GetConnection();
        session << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
                   "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
                   "'仓', -1, 0)";
        localdb::FinishAutoStatement(session, true);
        order.OrderNo = "5-0100";
        order.OrderPaymentMoney = 30;
        order.OrderPayee = "收银员";
        order.ShiftTableBizDay = "20260302";
        order.OrderDate = now;
        order.StorehouseNum = 1;
        order.OrderTime = now;
    }
    ~StoredOrderTest() override
    {
        orders.reset();
        pool.reset();
    }

    //! Stores the order with its lines (not its payments), as the settlement stored it.
    void Store()
    {
        soci::session &session = pool->GetConnection();
        auto copy = model::CloneOf(order);
        localdb::CoPosOrderFBDao::Create(session, "Firebird")->Insert(*copy);
        auto lines = localdb::CoPosOrderDetailFBDao::Create(session, "Firebird");
        for (int i = 0; i < copy->GetPosOrderDetailArray()->Count(); ++i)
            lines->Insert(*copy->GetPosOrderDetailArray()->GetItems(i));
        localdb::FinishAutoStatement(session, true);
    }

    testsupport::TempDir db;
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::unique_ptr<localdb::TLocalPosOrderService> orders;
    model::TPosOrder order;
};

} // namespace calc::testing
