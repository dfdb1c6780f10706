#include "sale/OpeningLists.h"

#include "core/Logging.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemOrder.h"
#include "params/items/TillItems.h"
#include "params/layout/TouchLayout.h"
#include "params/members/CardLookups.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"

#include <exception>
#include <string>

namespace sale {

void ReadOpeningLists(const std::function<void()> &beforePricing)
{
    const auto read = [](const char *what, auto &&list) {
        try {
            list();
        } catch (const std::exception &e) {
            core::LogWarn(std::string("sale screen lists, ") + what + ": " + e.what());
        }
    };
    // the machine's storehouse, the layout and the till's own items (the frame's set-up)
    read("storehouses", [] { params::GetStorehouses(); });
    read("touch layout", [] { params::GetTouchFormStyle(); });
    read("machine items", [] { params::GetCachePosMachineItems(); });
    // the tiles: the item order, the categories and the labels
    read("item order", [] { params::GetItemSortParam(); });
    read("categories", [] { params::GetPosItemCategories(); });
    read("machine categories", [] { params::GetPosMachineCategories(); });
    read("item labels", [] { params::GetCacheItemLabels(); });
    // the keys and the payment types they offer
    read("centre layout", [] { params::GetCenterTouchFormStyle(); });
    read("main keys", [] { params::GetMainActionSequence(); });
    read("payment types", [] { params::GetPosPaymentTypeParams(); });
    read("sale parameters", [] { params::GetPosSaleParam(); });
    // Each list that follows waits for an opening under way before it is read: an opening that
    // begins while they are read shares the processor with none of them.
    const auto later = [&](const char *what, auto &&list) {
        if (beforePricing)
            beforePricing();
        read(what, list);
    };
    // the limited promotions the screen counts once it is shown, before its first line
    later("special prices", [] { params::GetPromotionSpecialPrices(); });
    later("money promotions", [] { params::GetMoneyPromotions(); });
    // what pricing the first line reads besides
    later("quantity promotions", [] { params::GetQuantityPromotions(); });
    later("card parameters", [] { params::ReadCardParameter(); });
    later("item specs", [] { params::GetCacheItemSpecs(); });
    later("timeslot promotions", [] { params::GetTimeslotPromotions(); });
    later("present promotions", [] { params::GetPresentPromotions(); });
}

} // namespace sale
