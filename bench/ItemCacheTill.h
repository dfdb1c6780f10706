// The till of the item cache benchmarks: 100,000 items, 20,000 store-matrix rows the branch
// does not deal in, 50,000 tenant and 10,000 branch label assignments, served by in-memory
// services to a session over a real cache, so that GetCacheFilterPosItems does all of its work.
#pragma once

#include "BenchSession.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TkCache.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemCache.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "services/context/NamedCacheContext.h"

#include <malloc.h>

#include <memory>
#include <string>
#include <unordered_set>

namespace benchitems {

// Builds one process-wide till that the item cache benchmarks share. The first call of Till() runs
// the TTill constructor, which sets the session's book and branch and fills the arrays held by the
// in-memory services; from then on the session reaches those services through BenchSources. Each
// service answers with a fresh clone of its array, so a caller may keep or change what it gets and
// the next call still starts from the same data. The loops below derive their item numbers from
// these constants, so the counts have to be changed together.
constexpr int kItems = 100000;
constexpr int kOutOfScope = 20000;
constexpr int kTenantLabels = 50000;
constexpr int kBranchLabels = 10000;
constexpr int kLabels = 40;

using model::CloneOf;

class BenchItems final : public services::TLocalPOSItemServiceBase
{
public:
    std::unique_ptr<model::TPosItemArray> FindValidBySystemBook(const std::string &) override
    {
        // The book argument is ignored: the array holds a single book, and the unique_ptr gives
        // the caller a list of its own.
        return CloneOf(Items);
    }
    std::unique_ptr<model::TItemLabelArray> FindItemLabel(const std::string &) override
    {
        return CloneOf(Labels);
    }
    std::unique_ptr<model::TItemLabelItemArray> FindItemLabelItem(const std::string &) override
    {
        return CloneOf(Tenant);
    }
    std::unique_ptr<model::TItemLabelBranchItemArray>
    FindItemLabelBranchItem(const std::string &, std::int32_t) override
    {
        return CloneOf(Branch);
    }
    model::TPosItemArray Items;
    model::TItemLabelArray Labels;
    model::TItemLabelItemArray Tenant;
    model::TItemLabelBranchItemArray Branch;
};

class BenchMatrices final : public services::TLocalStoreMatrixServiceBase
{
public:
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &, std::int32_t) override
    {
        return CloneOf(Rows);
    }
    model::TStoreMatrixArray Rows;
};

template <class T>
std::shared_ptr<T> Lend(T &service)
{
    // The aliasing constructor with an empty owner gives a non-null pointer that counts no
    // references and deletes nothing. It is valid only while the service lives, which holds here
    // because the services are members of BenchSources.
    return {std::shared_ptr<void>(), &service};
}

class BenchSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return Lend(Matrices); }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return Lend(Items); }
    BenchItems Items;
    BenchMatrices Matrices;
};

struct TTill : benchsupport::TBenchSession<BenchSources>
{
    TTill()
    {
        // The allocator keeps freed pages (as a till that rebuilds its list reuses them): with
        // glibc's default trimming, whichever side happens to free a whole list at the top of
        // the heap pays for faulting the pages in again, and the comparison measures that.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        // Book and branch have to match the SystemBookCode and BranchNum written into the rows
        // below.
        state.Book = "4020";
        state.Branch = 5;
        for (int i = 0; i < kItems; ++i) {
            model::TPosItem *item = sources.Items.Items.Add();
            item->ItemNum = 100000 + i;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(100000 + i);
            item->ItemName = "商品" + std::to_string(i);
            // Fifty categories of 2,000 items each.
            item->ItemCategoryCode = std::to_string(i % 50);
            item->ItemUnit = "个";
            auto bars = std::make_unique<model::TItemBarArray>();
            bars->Add()->ItemBarCode = "69" + std::to_string(1000000000 + i);
            // The item takes over the barcode list; bars is empty after the move.
            item->SetItemBarList(std::move(bars));
        }
        for (int i = 0; i < kOutOfScope; ++i) {
            model::TStoreMatrix *row = sources.Matrices.Rows.Add();
            row->SystemBookCode = "4020";
            row->BranchNum = 5;
            // Every fifth item, from 100000 to 199995. 20,000 rows times 5 spans the 100,000 items
            // exactly, so each row names a different existing item.
            row->ItemNum = 100000 + i * 5;
            row->StoreMatrixManage = false;
            outOfScope.insert(row->ItemNum);
        }
        for (int i = 0; i < kLabels; ++i) {
            model::TItemLabel *label = sources.Items.Labels.Add();
            label->ItemLabelNum = "L" + std::to_string(i);
            // Labels 0, 3, 6 and so on to 39 carry a corner, 14 of the 40.
            label->PosCorner = i % 3 == 0 ? 1 : 0;
            label->PosCornerContent = "角";
        }
        for (int i = 0; i < kTenantLabels; ++i) {
            model::TItemLabelItem *row = sources.Items.Tenant.Add();
            // 7 shares no factor with 100,000, so the 50,000 rows fall on 50,000 different items,
            // scattered rather than in order: i = 14286 gives 100002 and wraps to item 100002.
            row->ItemNum = 100000 + (i * 7) % kItems;
            row->ItemLabelNum = "L" + std::to_string(i % kLabels);
        }
        for (int i = 0; i < kBranchLabels; ++i) {
            model::TItemLabelBranchItem *row = sources.Items.Branch.Add();
            // 11 is coprime to 100,000 too, so these are 10,000 different items.
            row->ItemNum = 100000 + (i * 11) % kItems;
            row->ItemLabelNum = "L" + std::to_string(i % kLabels);
            row->BranchNum = 5;
        }
    }

    // The item numbers of the matrix rows, kept as a set so that a lookup needs no scan of the
    // rows.
    std::unordered_set<int> outOfScope;
};

inline TTill &Till()
{
    // Built on the first call and kept to the end of the process. The reference is mutable, so a
    // change made by one benchmark is seen by those that run after it.
    static TTill till;
    return till;
}

} // namespace benchitems
