/*
 * Loads the till's master-data and promotion lists on demand and keeps them in the session cache.
 * The list getters hand a key memo, a service accessor and a small load function to a shared
 * template, and the lookups by number, name or terminal id scan the cached result. Storehouse
 * questions combine two lists, the storehouses and their branch links. The sale-enabled matrix
 * borrows its rows from the store matrix, so replacing the attributes must also drop that derived
 * list, and in the right order.
 */
#include "params/retail/ListGetters.h"

#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace params {
namespace {

//! The list of one service row: load(service, book, branch) on a miss.
template <class TArray, class Service, class Load>
std::shared_ptr<const TArray>
ServiceList(cache::TKeyMemo &key, std::shared_ptr<Service> (IParamSources::*row)(), Load load)
{
    ISessionState &session = Session();
    return cache::GetList<TArray>(session.Cache(), key, [&] {
        // The accessor is called through its member pointer inside the loader, so a hit never asks
        // the sources for a service.
        std::shared_ptr<Service> service = (session.Sources().*row)();
        return load(*service, session.BookCode(), session.BranchNum());
    });
}

//! The promotions of one policy service valid at the till's branch.
template <class TArray, class Service>
std::shared_ptr<const TArray> ValidPolicies(cache::TKeyMemo &key,
                                            std::shared_ptr<Service> (IParamSources::*row)())
{
    // The service gets both book and branch and decides what is valid; its answer is not filtered
    // again here, so a cached promotion stays listed until its key is reloaded.
    return ServiceList<TArray>(key, row, [](Service &s, const std::string &book, int branch) {
        return s.FindValidPolicy(book, branch);
    });
}

} // namespace

std::shared_ptr<const model::TPosItemCategoryArray> GetPosItemCategories()
{
    // Static, so the memo outlives the call. It is built from this getter's own key, and sharing
    // one between getters would mix up their lists.
    static cache::TKeyMemo memo{cachekey::PosItemCategories};
    // Categories are loaded for the whole book: the loader takes the branch because ServiceList
    // passes it, and ignores it.
    return ServiceList<model::TPosItemCategoryArray>(memo,
                                                     &IParamSources::PosItemCategoryService,
                                                     [](services::IPOSItemCategoryService &s,
                                                        const std::string &book,
                                                        int) { return s.Load(book); });
}

std::shared_ptr<const model::TPosItemMatrixArray> GetPosItemMatrices()
{
    static cache::TKeyMemo memo{cachekey::PosItemMatrices};
    return ServiceList<model::TPosItemMatrixArray>(memo,
                                                   &IParamSources::PosItemService,
                                                   [](services::IPOSItemService &s,
                                                      const std::string &book,
                                                      int) { return s.FindPosItemMatrix(book); });
}

std::shared_ptr<const model::TLimitPolicyBarcodeArray> GetLimitPolicyBarcodes()
{
    // Comes from the same service as the item matrices but under its own key, so either list can
    // be reloaded alone.
    static cache::TKeyMemo memo{cachekey::LimitPolicyBarcodes};
    return ServiceList<model::TLimitPolicyBarcodeArray>(
        memo,
        &IParamSources::PosItemService,
        [](services::IPOSItemService &s, const std::string &book, int) {
            return s.FindLimitPolicyBarcode(book);
        });
}

std::shared_ptr<const model::TPosMachineArray> GetBranchPosMachines()
{
    static cache::TKeyMemo memo{cachekey::BranchPosMachines};
    return ServiceList<model::TPosMachineArray>(
        memo,
        &IParamSources::PosMachineService,
        [](services::IPosMachineService &s, const std::string &book, int branch) {
            return s.FindMachineByBranch(book, branch);
        });
}

std::shared_ptr<const model::TPosMachine> FindPosMachineByTerminalId(const std::string &terminalId)
{
    const std::shared_ptr<const model::TPosMachineArray> machines = GetBranchPosMachines();
    if (!machines)
        return nullptr;
    for (int i = 0; i < machines->Count(); ++i) {
        const model::TPosMachine *machine = (*machines)[i];
        // The match is exact, and null rows are passed over. The pointer returned shares ownership
        // of the whole list while pointing at one row, so the machine stays valid after the cache
        // drops the list.
        if (machine && machine->PosMachineTerminalId == terminalId)
            return std::shared_ptr<const model::TPosMachine>(machines, machine);
    }
    return nullptr;
}

std::shared_ptr<const model::TStorehouseArray> GetStorehouses()
{
    static cache::TKeyMemo memo{cachekey::Storehouses};
    return ServiceList<model::TStorehouseArray>(memo,
                                                &IParamSources::StorehouseService,
                                                [](services::IStorehouseService &s,
                                                   const std::string &book,
                                                   int) { return s.FindAllStorehouse(book); });
}

std::shared_ptr<const model::TBranchStorehouseArray> GetBranchStorehouseLinks()
{
    // Links of all the book's branches are loaded, not just this till's, because the lookups below
    // must tell a tenant without links from a branch without links.
    static cache::TKeyMemo memo{cachekey::BranchStorehouseLinks};
    return ServiceList<model::TBranchStorehouseArray>(
        memo,
        &IParamSources::StorehouseService,
        [](services::IStorehouseService &s, const std::string &book, int) {
            return s.FindAllBranchStorehouse(book);
        });
}

const model::TStorehouse *FindStorehouseByNum(int storehouseNum)
{
    // The row found belongs to the cached list and must not be deleted by the caller. A null list
    // ends the loop at once and counts as unknown.
    std::shared_ptr<const model::TStorehouseArray> storehouses = GetStorehouses();
    for (int i = 0; storehouses && i < storehouses->Count(); ++i)
        if ((*storehouses)[i]->StorehouseNum == storehouseNum)
            return (*storehouses)[i];
    return nullptr;
}

namespace {

// Both flags count: an active storehouse marked as deleted is as unusable as an inactive one.
bool IsUsableStorehouse(const model::TStorehouse &storehouse)
{
    return storehouse.StorehouseActived && !storehouse.StorehouseDelTag;
}

} // namespace

// Links decide first, and the till's own branch is the answer only when there are none. With links
// 7 to branch 3 and 7 to branch 5, storehouse 7 gives branch 3 and storehouse 9 gives null; with
// no links, a usable 9 gives the till's branch.
const model::TBranch *FindStorehouseBranch(int storehouseNum)
{
    TCachedLists *lists = Session().CachedLists();
    std::shared_ptr<const model::TBranchStorehouseArray> links = GetBranchStorehouseLinks();
    if (links && links->Count() > 0) {
        for (int i = 0; i < links->Count(); ++i) {
            const model::TBranchStorehouse *link = (*links)[i];
            // The branch is looked up under the link's own book code, not the session's. The
            // usable test is not applied on this path; a link is enough.
            if (link->StorehouseNum == storehouseNum)
                return lists ? lists->FindCacheBranch(link->SystemBookCode, link->BranchNum) : nullptr;
        }
        // Falling through here would hand a storehouse nobody linked to this till's branch.
        return nullptr;
    }
    // A tenant that links no storehouse to any branch lets every branch use every usable
    // storehouse, so a usable one belongs to this till's branch.
    const model::TStorehouse *storehouse = FindStorehouseByNum(storehouseNum);
    if (!storehouse || !IsUsableStorehouse(*storehouse) || !lists)
        return nullptr;
    return lists->FindCacheBranch(Session().BookCode(), Session().BranchNum());
}

std::string GetStorehouseName(int storehouseNum)
{
    // The fallback text stands for an unknown number only; a known storehouse with an empty name
    // gives the empty name.
    const model::TStorehouse *storehouse = FindStorehouseByNum(storehouseNum);
    return storehouse ? storehouse->StorehouseName : "未知仓库";
}

// The result follows the order of the storehouse list, not of the links. With storehouses 4, 5 and
// 6, where 6 is deleted, a branch linked to 4 and 6 gets only 4; if the tenant had no links at all
// it would get 4 and 5.
std::unique_ptr<model::TStorehouseArray> GetBranchStorehouses(const std::string &bookCode, int branchNum)
{
    std::shared_ptr<const model::TBranchStorehouseArray> links = GetBranchStorehouseLinks();
    // Only a tenant without any link offers every usable storehouse; once it links some, a
    // branch it links none to has none.
    const bool tenantLinks = links && links->Count() > 0;
    std::vector<int> linked;
    for (int i = 0; links && i < links->Count(); ++i) {
        const model::TBranchStorehouse *link = (*links)[i];
        // Both parts must match, so a link of another book with the same branch number does not
        // count.
        if (link->SystemBookCode == bookCode && link->BranchNum == branchNum)
            linked.push_back(link->StorehouseNum);
    }
    auto result = std::make_unique<model::TStorehouseArray>();
    std::shared_ptr<const model::TStorehouseArray> storehouses = GetStorehouses();
    for (int i = 0; storehouses && i < storehouses->Count(); ++i) {
        const model::TStorehouse *storehouse = (*storehouses)[i];
        if (!IsUsableStorehouse(*storehouse))
            continue;
        // The outer loop runs over storehouses, so a storehouse linked twice to the branch is
        // still added once.
        if (tenantLinks && std::find(linked.begin(), linked.end(), storehouse->StorehouseNum) == linked.end())
            continue;
        // Cached rows are shared and read-only; the caller gets clones it may change without
        // touching the cache.
        result->Add(model::CloneOf(*storehouse));
    }
    return result;
}

// Applies the same usable test as the branch version but ignores the links. A missing storehouse
// list gives an empty array, not null.
std::unique_ptr<model::TStorehouseArray> GetActiveStorehouses()
{
    auto result = std::make_unique<model::TStorehouseArray>();
    std::shared_ptr<const model::TStorehouseArray> storehouses = GetStorehouses();
    for (int i = 0; storehouses && i < storehouses->Count(); ++i)
        if (IsUsableStorehouse(*(*storehouses)[i]))
            result->Add(model::CloneOf(*(*storehouses)[i]));
    return result;
}

std::shared_ptr<const model::TSaleModeArray> GetSaleModes()
{
    static cache::TKeyMemo memo{cachekey::SaleModes};
    return ServiceList<model::TSaleModeArray>(memo,
                                              &IParamSources::SaleModeService,
                                              [](services::ISaleModeService &s,
                                                 const std::string &book,
                                                 int) { return s.FindSaleModes(book); });
}

std::shared_ptr<const model::TSaleMode> FindSaleModeByName(const std::string &name)
{
    const std::shared_ptr<const model::TSaleModeArray> modes = GetSaleModes();
    if (!modes)
        return nullptr;
    // The name must match exactly. As with the POS machines, the result keeps the whole list alive
    // for as long as the caller holds the one mode.
    for (int i = 0; i < modes->Count(); ++i)
        if ((*modes)[i]->SaleModeName == name)
            return std::shared_ptr<const model::TSaleMode>(modes, (*modes)[i]);
    return nullptr;
}

// Not cached: each call with a client id reads the record afresh, through the factory's local
// service rather than the session's sources.
std::unique_ptr<model::TStoreItemClient> FindStoreItemClient(const std::string &clientFid, int itemNum)
{
    // Without a client there can be no agreed price, so the service is not even fetched.
    if (clientFid.empty())
        return nullptr;
    const std::shared_ptr<services::IStoreItemClientService> service = localdb::GetStoreItemClientService();
    if (!service)
        return nullptr;
    ISessionState &session = Session();
    return service->Read(session.BookCode(), session.BranchNum(), clientFid, itemNum);
}

std::shared_ptr<const model::TPolicyPromotionQuantityArray> GetQuantityPromotions()
{
    // Key, array type and accessor belong together here and in the getters below: the type is also
    // what the cached entry is read back as, so a key must not be reused with another array type.
    static cache::TKeyMemo memo{cachekey::QuantityPromotions};
    return ValidPolicies<model::TPolicyPromotionQuantityArray>(
        memo, &IParamSources::PolicyPromotionQuantityService);
}

std::shared_ptr<const model::TPolicyPromotionMoneyArray> GetMoneyPromotions()
{
    static cache::TKeyMemo memo{cachekey::MoneyPromotions};
    return ValidPolicies<model::TPolicyPromotionMoneyArray>(
        memo, &IParamSources::PolicyPromotionMoneyService);
}

std::shared_ptr<const model::TPolicyPresentArray> GetPresentPromotions()
{
    static cache::TKeyMemo memo{cachekey::PresentPromotions};
    return ValidPolicies<model::TPolicyPresentArray>(memo, &IParamSources::PolicyPresentService);
}

std::shared_ptr<const model::TPolicyPackageArray> GetPackagePromotions()
{
    static cache::TKeyMemo memo{cachekey::PackagePromotions};
    return ValidPolicies<model::TPolicyPackageArray>(memo, &IParamSources::PolicyPackageService);
}

std::shared_ptr<const model::TPointPolicyArray> GetPointPolicies()
{
    static cache::TKeyMemo memo{cachekey::PointPolicies};
    return ValidPolicies<model::TPointPolicyArray>(memo, &IParamSources::PointPolicyService);
}

std::shared_ptr<const model::TDiscountCodeArray> GetDiscountCodes()
{
    // Discount codes are loaded through FindValidPolicy like the promotions, so they are limited
    // to the till's branch as well.
    static cache::TKeyMemo memo{cachekey::DiscountCodes};
    return ValidPolicies<model::TDiscountCodeArray>(memo, &IParamSources::DiscountCodeService);
}

std::shared_ptr<const model::TPolicyDiscountArray> GetPolicyDiscounts()
{
    static cache::TKeyMemo memo{cachekey::PolicyDiscounts};
    return ValidPolicies<model::TPolicyDiscountArray>(memo, &IParamSources::PolicyDiscountService);
}

std::shared_ptr<const model::TPolicyTimeslotArray> GetTimeslotPromotions()
{
    static cache::TKeyMemo memo{cachekey::TimeslotPromotions};
    return ValidPolicies<model::TPolicyTimeslotArray>(memo, &IParamSources::PolicyTimeslotService);
}

std::shared_ptr<const model::TPointOrderArray> GetPointExchangeActivities()
{
    // Point orders also go through FindValidPolicy, with the session's book and branch.
    static cache::TKeyMemo memo{cachekey::PointExchangeActivities};
    return ValidPolicies<model::TPointOrderArray>(memo, &IParamSources::PointOrderService);
}

std::shared_ptr<const model::TBranchItemGradeArray> GetBranchItemGrades()
{
    // Shares its service with the store matrix but has its own key, so ReplaceCacheStoreMatrix
    // leaves the grades as they are.
    static cache::TKeyMemo memo{cachekey::BranchItemGrades};
    return ServiceList<model::TBranchItemGradeArray>(
        memo,
        &IParamSources::StoreMatrixService,
        [](services::IStoreMatrixService &s, const std::string &book, int branch) {
            return s.FindBranchItemGrades(book, branch);
        });
}

std::shared_ptr<const model::TStoreMatrixArray> GetCacheStoreMatrix()
{
    static cache::TKeyMemo memo{cachekey::StoreMatrix};
    ISessionState &session = Session();
    // Peeking first keeps the two log lines off a hit; ServiceList then goes through the cache
    // itself.
    if (auto hit = cache::Peek<model::TStoreMatrixArray>(session.Cache(), memo))
        return hit;
    session.Log().LogInfo("开始读取商品分店属性缓存");
    auto list = ServiceList<model::TStoreMatrixArray>(
        memo,
        &IParamSources::StoreMatrixService,
        [](services::IStoreMatrixService &s, const std::string &book, int branch) {
            return s.FindBranchArray(book, branch);
        });
    // A service error leaves the method before this line, so a start line without its end line in
    // the log points to a failed load.
    session.Log().LogInfo("完成读取商品分店属性缓存");
    return list;
}

std::shared_ptr<const model::TStoreMatrixArray> GetSaleEnabledStoreMatrices()
{
    static cache::TKeyMemo memo{cachekey::SaleEnabledStoreMatrices};
    ISessionState &session = Session();
    // Same pattern as the attributes: a hit returns without logging. On a miss the attributes' own
    // log lines may appear between these two, since building this list can load them first.
    if (auto hit = cache::Peek<model::TStoreMatrixArray>(session.Cache(), memo))
        return hit;
    session.Log().LogInfo("开始读取商品停售属性缓存A");
    auto list = cache::GetList<model::TStoreMatrixArray>(session.Cache(), memo, [] {
        // The kept rows are the attributes' own records, not copies (a tenant-sized matrix
        // held twice is felt), and the list keeps the attributes it was taken from alive.
        auto copy = std::make_unique<model::TStoreMatrixArray>();
        // Another cached getter is called while this list is being built, so the attributes must
        // never be loaded by code that asks for the sale-enabled list in turn.
        if (auto all = GetCacheStoreMatrix()) {
            std::vector<model::TROComplexType *> kept;
            for (int i = 0; i < all->Count(); ++i) {
                model::TStoreMatrix *m = all->GetItems(i);
                // A record is left out only when its setting is off, and the order is kept: of
                // three records set on, off, on, the first and third remain.
                if (!m || m->StoreMatrixSaleEnabled)
                    kept.push_back(m);
            }
            // Must follow the loop, because the move empties the local pointer. The new list takes
            // over that share of the full list and only borrows the rows, which still belong to
            // the full list.
            copy->Borrow(kept, std::move(all));
        }
        // When there are no attributes, the result is an empty list instead of null.
        return copy;
    });
    session.Log().LogInfo("完成读取商品停售属性缓存A");
    return list;
}

void ReplaceCacheStoreMatrix(std::unique_ptr<model::TStoreMatrixArray> rows)
{
    services::ICacheContext &cache = Session().Cache();
    // With null rows this removal is the whole change to the attributes, and it is what makes the
    // last call load them from the service.
    cache.RemoveCache(cachekey::StoreMatrix);
    if (rows)
        cache.AddCache(cachekey::StoreMatrix, std::move(rows), -1, -1);
    {
        // A copy being built from the old attributes is added under this lock: it goes too.
        std::lock_guard<std::mutex> guard(cache::KeyLock(cachekey::SaleEnabledStoreMatrices));
        // Dropped only after the new attributes are in: done earlier, a reader in between could
        // rebuild the list from the old rows and leave it cached.
        cache.RemoveCache(cachekey::SaleEnabledStoreMatrices);
    }
    // Loads at once when rows was null; otherwise it normally finds the rows just added. It stands
    // outside the locked block, so a slow load does not hold up readers of the sale-enabled list.
    GetCacheStoreMatrix();
}

} // namespace params
