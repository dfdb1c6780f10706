/*
 * Decides whether an item can be sold by going from its type to the branch's setting and then to
 * the stock figures, for a kit to those of its components. The public stock functions differ only
 * in the storehouse and in whether the business server is asked first; they all end in SaleStock.
 * Kit lists come from the item itself or from the session's memo, which forgets them when the
 * cached item list changes.
 */
#include "calc/items/SaleStock.h"

#include "calc/CalcSession.h"
#include "calc/promotions/Applicability.h"
#include "core/Exception.h"
#include "localdb/stock/LocalInventoryService.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"

#include <exception>
#include <optional>
#include <string>

namespace calc {

std::shared_ptr<const model::TPosItemKitArray> TItemKitMemo::KitsOf(int itemNum, const TReader &read)
{
    // Only which list is cached matters here: a fill under way is not waited for.
    const auto list = params::PeekCacheFilterPosItems();
    // The lock is held during the read as well, so two callers asking for the same item cause one
    // read. For that reason the reader must not call back into this memo.
    std::lock_guard<std::mutex> guard(m_lock);
    // The address alone is not enough, since a new list may be allocated where the old one was;
    // the expired weak pointer gives that away. While no list is cached the pointer is always
    // expired, so nothing is kept from one call to the next.
    if (list.get() != m_address || m_list.expired()) {
        // A new download or a cleared cache: the kits read for the old list go with it.
        m_kits.clear();
        m_list = list;
        m_address = list.get();
    }
    if (const auto it = m_kits.find(itemNum); it != m_kits.end())
        return it->second;
    std::shared_ptr<const model::TPosItemKitArray> kits;
    if (read) {
        ++m_reads;
        try {
            kits = read(itemNum);
        } catch (const core::Exception &e) {
            CalcLogError("读取组合商品明细失败:" + std::to_string(itemNum) + " " + e.Text());
        } catch (const std::exception &e) {
            CalcLogError("读取组合商品明细失败:" + std::to_string(itemNum) + " " + e.what());
        }
    }
    // An empty list is stored for a failed read too, which keeps a failing server from being asked
    // again for each sale of the item.
    if (!kits)
        kits = std::make_shared<const model::TPosItemKitArray>();
    m_kits[itemNum] = kits;
    return kits;
}

std::shared_ptr<const model::TPosItemKitArray> GetItemKitList(const model::TPosItem &item)
{
    // This pointer owns nothing: it points into the item, so the item must outlive the result.
    if (const model::TPosItemKitArray *own = item.PeekPOSItemKitList(); own && own->Count() > 0)
        return std::shared_ptr<const model::TPosItemKitArray>(std::shared_ptr<void>(), own);
    TCalcSession &session = CalcSession();
    auto kits = session.ItemKits().KitsOf(item.ItemNum, session.ItemKitsPort);
    return kits && kits->Count() > 0 ? kits : nullptr;
}

namespace {

//! Whether the storehouse holds the item: the business server's figure when asked for and it
//! answers (never in local-data mode), else the till's own.
bool HasStock(int itemNum, int storehouseNum, bool askServer)
{
    params::ISessionState &session = params::Session();
    // A figure of 0 from the server is an answer and means no stock; only a missing value falls
    // through to the till's own inventory.
    if (askServer && !session.IsLocalDataMode() && HasCalcSession() && CalcSession().ServerItemStockPort)
        if (const std::optional<double> amount = CalcSession().ServerItemStockPort(storehouseNum, itemNum))
            return *amount > 0;
    return localdb::TLocalInventoryService().ExistInventory(
        session.BookCode(), session.BranchNum(), storehouseNum, itemNum);
}

bool LacksStock(const model::TPosItem &item, int storehouseNum, bool askServer)
{
    // The need is tested first, so an item that sells without stock costs no inventory or server
    // query.
    return params::ItemNeedsStockToSell(item) && !HasStock(item.ItemNum, storehouseNum, askServer);
}

double SaleStock(const model::TPosItem &item, int storehouseNum, bool askServer)
{
    switch (item.ItemType) {
    case 5:
    case 7:
    case 8:
    case 9:
        return kUnlimitedStock;
    default:
        break;
    }
    if (!params::BranchChecksInventory())
        return kUnlimitedStock;
    if (item.ItemType != 4)
        return LacksStock(item, storehouseNum, askServer) ? kNoStock : kUnlimitedStock;
    // A kit's own stock is not looked at. Without a kit list the loop has nothing to check and the
    // kit counts as unlimited.
    const auto kits = GetItemKitList(item);
    for (int i = 0; kits && i < kits->Count(); ++i) {
        const model::TPosItemKit *kit = kits->GetItems(i);
        if (!kit)
            continue;
        const params::TPosItemPtr component = params::FindPosItemByNum(kit->KitItemNum);
        if (!component) {
            CalcLogInfo("未找到商品:" + std::to_string(kit->KitItemNum));
            continue;
        }
        if (LacksStock(*component, storehouseNum, askServer))
            return kNoStock;
    }
    return kUnlimitedStock;
}

} // namespace

double GetItemSaleStock(const model::TPosItem &item, int storehouseNum)
{
    return SaleStock(item, storehouseNum, false);
}

double GetItemSaleStockAtServer(const model::TPosItem &item)
{
    return SaleStock(item, services::Host().RoContext().GetStorehouseNum(), true);
}

double GetItemSaleStock(const model::TPosItem &item)
{
    return GetItemSaleStock(item, services::Host().RoContext().GetStorehouseNum());
}

} // namespace calc
