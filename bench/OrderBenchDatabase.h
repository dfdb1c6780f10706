// The database the order benchmarks run on: the upgraded schema of tenant 1001 with its book,
// branch 7 and storehouse 1, the items the lines name stored (their foreign keys) and a cached
// item list the line reads take their items from, with the same items by number for the raw
// side's look-up.
#pragma once

#include "BenchDatabase.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/items.h"
#include "services/context/HostContext.h"
#include "support/TestHost.h"

#include <soci/soci.h>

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

    testsupport::TestHost host;
    //! The cached items by number (the raw side's look-up).
    std::unordered_map<int, const model::TPosItem *> byNumber;
};

} // namespace benchsupport
