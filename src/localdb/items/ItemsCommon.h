// What the item tables share: the process-wide values of the item part (whether item reads take
// the whole pos_item row, the clock of "now", and the order-read step marker), and the list
// of item numbers that several finders hand back.
#pragma once

#include "core/TDateTime.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace localdb::items {

//! What the item tables take from the running till. The shell sets it at start-up; tests
//! set their own.
struct TItemsState
{
    //! Item reads take the unit, wholesale, extra-barcode and label columns of pos_item. The
    //! main window turns it off for the tenants whose item reads use the reduced column list.
    bool FullItemColumns = true;
    //! The clock of "now" of the item tables; the system clock when null.
    std::shared_ptr<const core::IClock> Clock;
};

void ConfigureItemsState(TItemsState state);
//! A copy of the current state.
TItemsState ItemsState();
//! The switch of TItemsState, read without a lock (every item read asks it).
bool FullItemColumns();
//! The current time of the configured clock.
core::TDateTime ItemsNow();

//! How far the last item read of the order side came (311 to 320), written into the order
//! service's error log when saving an order fails. The order-side DAOs write it on the
//! user-interface thread and on upload threads.
std::atomic<int> &OrderReadStep();

//! Item numbers as decimal texts in row order, with a hashed set for membership.
class TItemNumList
{
public:
    void Add(std::string num)
    {
        m_index.insert(num);
        m_nums.push_back(std::move(num));
    }
    bool Contains(std::string_view num) const { return m_index.count(std::string(num)) != 0; }
    const std::vector<std::string> &Nums() const { return m_nums; }
    std::size_t Count() const { return m_nums.size(); }
    bool Empty() const { return m_nums.empty(); }

private:
    std::vector<std::string> m_nums;
    std::unordered_set<std::string> m_index;
};

} // namespace localdb::items
