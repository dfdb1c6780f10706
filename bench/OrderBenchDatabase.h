// The database the order benchmarks run on: the upgraded schema of tenant 1001 with its book,
// branch 7 and storehouse 1, the items the lines name stored (their foreign keys) and a cached
// item list the line reads take their items from, with the same items by number for the raw
// side's look-up.
#pragma once

#include "BenchDatabase.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/items.h"
#include "services/context/HostContext.h"
#include "support/TestHost.h"

#include <soci/soci.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace benchsupport {

inline void Exec(soci::session &db, const std::string &sql)
{
    db << sql;
    localdb::FinishAutoStatement(db, true);
}

//! An item of tenant 1001 with every NOT NULL column of pos_item given.
inline std::unique_ptr<model::TPosItem> MakeBenchItem(int num)
{
    auto item = std::make_unique<model::TPosItem>();
    item->ItemNum = num;
    item->SystemBookCode = "1001";
    item->ItemCode = "C" + std::to_string(num);
    item->ItemName = "商品" + std::to_string(num);
    item->ItemType = 1;
    item->ItemUnit = "个";
    item->ItemDepartment = "食品";
    item->ItemCategory = "水果";
    item->ItemCategoryCode = "01";
    item->ItemRegularPrice = 10;
    item->ItemSaleNoStore = true;
    item->ItemCreateTime = core::EncodeDate(2024, 5, 6);
    return item;
}

class TOrderBenchDatabase : public TBenchDatabase
{
public:
    //! The upgraded schema with the book, branch 7 and storehouse 1.
    explicit TOrderBenchDatabase(const std::string &prefix)
        : TBenchDatabase(prefix)
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        Exec(db, "INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', 'bench')");
        Exec(db, "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                 "branch_actived, branch_rdc) VALUES ('1001', 7, 'B7', 'bench', -1, 0)");
        Exec(db, "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
                 "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', "
                 "'S1', 'bench', -1, 0)");
    }
    ~TOrderBenchDatabase() { services::SetHost(nullptr); }

    //! Stores the items numbered `stored` and caches those numbered `cached` (the host the
    //! line reads ask becomes this one).
    void AddItems(const std::vector<int> &stored, const std::vector<int> &cached)
    {
        soci::session &db = pool->GetConnection();
        auto items = localdb::CoPosItemFBDao::Create(db, "Firebird");
        localdb::WithTransaction(db, [&] {
            for (int num : stored)
                items->Save(*MakeBenchItem(num), true);
        });
        auto list = std::make_unique<model::TPosItemArray>();
        for (int num : cached)
            list->Add(MakeBenchItem(num));
        for (int i = 0; i < list->Count(); ++i)
            byNumber.emplace(list->GetItems(i)->ItemNum, list->GetItems(i));
        host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
        services::SetHost(&host);
    }

    //! A till that settles sales: the key generator and the retail state on `clock` (machine
    //! sequence 2), the items 1 to `items` stored and cached with `stock` units each, and the
    //! open shift 1 of 2024-03-01.
    void PrepareSettlement(const std::shared_ptr<core::FixedClock> &clock, int items, int stock)
    {
        localdb::TKeyGeneratorSettings keys;
        keys.MachineSequence = 2;
        keys.TenantCode = "1001";
        keys.BranchNum = 7;
        keys.Clock = clock;
        localdb::TPKFBGenerator::Configure(keys);
        localdb::retail::TRetailState retail;
        retail.Clock = clock;
        localdb::retail::ConfigureRetailState(retail);
        std::vector<int> numbers;
        for (int item = 1; item <= items; ++item)
            numbers.push_back(item);
        AddItems(numbers, numbers);
        soci::session &db = pool->GetConnection();
        localdb::WithTransaction(db, [&] {
            db << "INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, shift_table_bizday, "
                  "shift_table_biz_date, shift_table_start, shift_table_user_num, shift_table_user_code, "
                  "shift_table_user_name, shift_table_closed, shift_table_synchronized, shift_table_need_carry, "
                  "shift_table_carried, shift_table_terminal_id) VALUES ('1001', 7, 1, '20240301', "
                  "'2024-03-01 00:00:00', '2024-03-01 08:00:00', 1, 'c1', '收银员', 0, 0, 0, 0, 'T-1')";
            // a stock row per item, as the stock download numbers them
            for (int item = 1; item <= items; ++item)
                db << "INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) VALUES (1, "
                          + std::to_string(item) + ", " + std::to_string(item) + ", " + std::to_string(stock) + ")";
        });
    }

    //! A shift of `orders` settled orders of branch 7, numbered "S<shift>-<nnnnnn>", with five
    //! lines of the items from `firstItem` on (`items` of them in turn) and two cash payments
    //! each, in one transaction.
    void SeedShiftOrders(int shiftNum, const std::string &bizday, int orders, int firstItem, int items)
    {
        soci::session &db = pool->GetConnection();
        std::string orderNo;
        localdb::WithTransaction(db, [&] {
            soci::statement order = (db.prepare <<
                "INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
                "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
                "order_operate_time, order_flag, order_discount_money, order_commission, "
                "order_total_money, order_payment_money, order_round, order_balance, "
                "order_total_invoice, order_change, order_time, order_machine, order_payee, "
                "order_state_code, order_state_name) VALUES (:no, 1, '1001', 7, :shift, "
                ":bizday, '2024-05-06 10:00:00', 'U1', 'U1', '2024-05-06 10:00:00', 0, 0, 0, "
                "20, 20, 0, 0, 0, 0, '2024-05-06 10:00:00', 'T-1', 'U1', 5, 'bench')",
                soci::use(orderNo, "no"), soci::use(shiftNum, "shift"), soci::use(bizday, "bizday"));
            auto lines = localdb::CoPosOrderDetailFBDao::Create(db, "Firebird");
            auto payments = localdb::CoPaymentFBDao::Create(db, "Firebird");
            for (int o = 0; o < orders; ++o) {
                char no[24];
                std::snprintf(no, sizeof no, "S%d-%06d", shiftNum, o);
                orderNo = no;
                order.execute(true);
                for (int l = 1; l <= 5; ++l) {
                    model::TPosOrderDetail line;
                    line.OrderNo = orderNo;
                    line.OrderDetailNum = l;
                    line.ItemNum = firstItem + (o * 5 + l) % items;
                    line.OrderDetailItem = "商品";
                    line.OrderDetailType = "商品";
                    line.OrderDetailPrice = 4;
                    line.OrderDetailAmount = 1;
                    line.OrderDetailMoney = 4;
                    line.OrderDetailPaymentMoney = 4;
                    lines->Insert(line);
                }
                for (int p = 0; p < 2; ++p) {
                    model::TPayment payment;
                    payment.PaymentNo = orderNo + "-" + std::to_string(p);
                    payment.OrderNo = orderNo;
                    payment.SystemBookCode = "1001";
                    payment.BranchNum = 7;
                    payment.ShiftTableNum = shiftNum;
                    payment.ShiftTableBizday = bizday;
                    payment.PaymentPayBy = "现金";
                    payment.PaymentMoney = 10;
                    payments->Insert(payment);
                }
            }
        });
    }

    testsupport::TestHost host;
    //! The cached items by number (the raw side's look-up).
    std::unordered_map<int, const model::TPosItem *> byNumber;
};

} // namespace benchsupport
