// The till of the price-tag benchmarks: 1,000 cached items (a third sold by the 公斤) with
// barcodes, prices and texts, the session over them, and one tag per item with a promotion's
// texts.
#pragma once

#include "BenchSaleSources.h"
#include "BenchSession.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/TkCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemLookup.h"
#include "params/pricetags/PosItemEx.h"
#include "params/session/SessionState.h"
#include "services/context/NamedCacheContext.h"

namespace benchsupport {

// Item numbers run from 100000 to 100999, and both constructor loops use this bound, so every tag
// looks up an item that was cached.
constexpr int kTagBenchItems = 1000;

// The constructor does all the work in a fixed order: session state, then caches, then the tags,
// which find their items by number.
struct TTagBenchTill : benchsupport::TBenchSession<>
{
    TTagBenchTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        // The clock gives the same moment on every call, inside the promotion's date range set on
        // the tags below.
        state.Clock = [] { return core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0); };
        auto items = std::make_unique<model::TPosItemArray>();
        for (int i = 0; i < kTagBenchItems; ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = 100000 + i;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(item->ItemNum);
            item->ItemName = "商品" + std::to_string(i);
            // Items 0, 3, 6 up to 999 are sold by weight: 334 of the 1,000.
            item->ItemUnit = i % 3 == 0 ? "公斤" : "个";
            // Prices repeat every 97 items: item 0 costs 5.8, item 96 costs 101.8 and item 97
            // costs 5.8 again.
            item->ItemRegularPrice = 5.8 + i % 97;
            item->ItemLevel2Price = 5.5 + i % 97;
            item->ItemMinPrice = 4.0;
            item->ItemSpec = "500g";
            item->ItemPlace = "海南";
            item->ItemValidPeriod = 180;
            item->ItemNoteInfo = "产地：海南\r\n冷藏 保存";
            auto bars = std::make_unique<model::TItemBarArray>();
            // Adding to 1000000000 keeps the width constant, so every code has 12 digits and is
            // unique: item 7 gets 691000000007.
            bars->Add()->ItemBarCode = "69" + std::to_string(1000000000 + i);
            item->SetItemBarList(std::move(bars));
        }
        context.AddCache(
            params::cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        context.AddCache(params::cachekey::BranchItemGrades,
                         std::make_unique<model::TBranchItemGradeArray>(),
                         -1,
                         -1);
        // Ownership moves away here and the local pointer is null afterwards, so the tags have to
        // find their items by number.
        context.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        params::TScopedSession scoped(state);
        for (int i = 0; i < kTagBenchItems; ++i) {
            auto tag = std::make_shared<params::TPosItemEx>(params::FindPosItemByNum(100000 + i));
            tag->AddVariable("MapPolicyPromotionDetailSpecialPrice", "4.99");
            tag->AddVariable("MapPolicyPromotionDateRange", "2026-03-01至2026-03-31");
            tag->ItemExtendN(1) = "甲";
            tags.push_back(std::move(tag));
        }
    }

    // In item order: tags[5] belongs to item 100005.
    params::TPosItemExList tags;
};

inline TTagBenchTill &TagBenchTill()
{
    // Built once, at the first call, and shared by every caller, so a change to a tag stays
    // visible to later users.
    static TTagBenchTill till;
    return till;
}

} // namespace benchsupport
