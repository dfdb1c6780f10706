// Whether an item may still be sold from stock, as the choice dialogs, the point-exchange
// screens and the coupon input ask before they add an item: unlimited or none. A kit that came
// without its kit list has the list read from the server once; the list is kept beside the
// cached item list (never written onto the shared cached item) and goes with it.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace calc {

//! The answers of GetItemSaleStock.
inline constexpr double kUnlimitedStock = 2147483647;
inline constexpr double kNoStock = 0;

//! The kit lists read from the server, per item, for one cached item list.
class TItemKitMemo
{
public:
    using TReader = std::function<std::unique_ptr<model::TPosItemKitArray>(int itemNum)>;
    //! The item's kit list as read (empty when the server has none or the read failed), read
    //! at most once per item while the same cached item list lives.
    std::shared_ptr<const model::TPosItemKitArray> KitsOf(int itemNum, const TReader &read);
    //! Reads made so far (for the tests).
    int Reads() const { return m_reads; }

private:
    std::mutex m_lock;
    std::weak_ptr<const model::TPosItemArray> m_list;
    const model::TPosItemArray *m_address = nullptr;
    std::unordered_map<int, std::shared_ptr<const model::TPosItemKitArray>> m_kits;
    int m_reads = 0;
};

//! The kit list of an item: its own when it has one, else the server's through the session's
//! kit port (kept in the session's memo); null when neither has any.
std::shared_ptr<const model::TPosItemKitArray> GetItemKitList(const model::TPosItem &item);

//! kUnlimitedStock or kNoStock: virtual and service types (5, 7, 8, 9) and a branch that does not
//! check stock at the till are unlimited; a kit has none when a component that needs stock has
//! none (a component missing from the item cache is logged and skipped); any other item when
//! it needs stock and has none in the storehouse.
double GetItemSaleStock(const model::TPosItem &item, int storehouseNum);
//! The same in the till's own storehouse.
double GetItemSaleStock(const model::TPosItem &item);
//! The same with the storehouse's figure asked of the business server first (the session's
//! ServerItemStockPort), the till's own figure where the server cannot tell, and the till's
//! alone in local-data mode.
double GetItemSaleStockAtServer(const model::TPosItem &item);

} // namespace calc
