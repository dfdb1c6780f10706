// The tenant's organisation lists kept in the named cache: each getter looks its key up, loads
// the list through the local-first services on a miss, stores it with no hit limit and no
// lifetime and returns it. A load error shows "<getter>错误[<message>]" (caption "错误") and
// stores nothing, so the next call tries again.
//
// A list handed out keeps its cache entry alive, so a reset or removal on another thread never
// frees records under the holder. Derived lists are views over the cached records.
#pragma once

#include "model/cards.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "services/cards.h"
#include "services/context/HostContext.h"
#include "services/messageboard.h"
#include "services/organisation.h"
#include "services/shifts.h"
#include "services/users.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace core {
class IPrompt;
}

namespace params {

//! The local-first services the getters load through.
class IOrgServiceFactory
{
public:
    virtual ~IOrgServiceFactory() = default;
    virtual std::shared_ptr<services::IAppUserService> AppUserService() = 0;
    virtual std::shared_ptr<services::IEmployeeService> EmployeeService() = 0;
    virtual std::shared_ptr<services::IBranchService> BranchService() = 0;
    virtual std::shared_ptr<services::IBranchRegionService> BranchRegionService() = 0;
    virtual std::shared_ptr<services::IAccountBankService> AccountBankService() = 0;
    virtual std::shared_ptr<services::ICardParameterService> CardParameterService() = 0;
    virtual std::shared_ptr<services::IManagementTemplateService> ManagementTemplateService() = 0;
    virtual std::shared_ptr<services::IBookResourceService> BookResourceService() = 0;
    virtual std::shared_ptr<services::IPrivilegeResourceService> PrivilegeResourceService() = 0;
};

//! Records of a cached list picked by a rule; the view keeps the list alive.
template <class T>
struct TRecordView
{
    std::shared_ptr<const void> Keep;
    std::vector<T *> Items;

    std::size_t size() const { return Items.size(); }
    bool empty() const { return Items.empty(); }
    T *operator[](std::size_t i) const { return Items[i]; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
};

namespace cachekey {
inline constexpr const char *AppUser = "APP_USER";
inline constexpr const char *Employee = "EMPLOYEE";
inline constexpr const char *Branch = "BRANCH";
inline constexpr const char *BranchRegion = "BRANCH_REGION";
inline constexpr const char *BranchGroup = "BRANCH_GROUP";
inline constexpr const char *BranchCardGroup = "BRANCH_CARD_GROUP";
inline constexpr const char *AccountBank = "ACCOUNT_BANK";
inline constexpr const char *BranchCardParam = "分店消费卡参数";
inline constexpr const char *ActiveAppUser = "ActiveAppUser";
inline constexpr const char *ActiveShiftTable = "ActiveShiftTable";
inline constexpr const char *ActiveCloneAppUser = "ActiveCloneAppUser";
inline constexpr const char *PrivilegeResource = "PRIVILEGE_RESOURCE_NEW_V2";
} // namespace cachekey

class TCachedLists
{
public:
    TCachedLists(services::ICacheContext &cache,
                 IOrgServiceFactory &factory,
                 core::IPrompt &prompt,
                 std::string bookCode,
                 int branchNum);

    const std::string &BookCode() const { return m_bookCode; }
    int BranchNum() const { return m_branchNum; }
    services::ICacheContext &Cache() { return m_cache; }
    IOrgServiceFactory &Factory() { return m_factory; }
    core::IPrompt &Prompt() { return m_prompt; }

    // --- Getters: the cached list, or null after an error ------------------------------------
    std::shared_ptr<model::TAppUserArray> GetCacheAppUserListAll();
    std::shared_ptr<model::TEmployeeArray> GetCacheEmployeeListAll();
    std::shared_ptr<model::TBranchArray> GetCacheBranchListALL();
    std::shared_ptr<model::TBranchRegionArray> GetCacheBranchRegionList();
    std::shared_ptr<model::TBranchGroupArray> GetCacheBranchGroupList();
    //! Copies of the branches of the till's card-sharing group; empty (not cached) without one.
    std::shared_ptr<model::TBranchArray> GetCacheCardShareBranchList();
    //! A new empty list (not cached) after an error.
    std::shared_ptr<model::TAccountBankArray> GetAccountBankListAll();
    std::shared_ptr<model::TBranchCardParam> GetBranchCardParam();
    //! The item list of the branch's management template(s); a load error reaches the caller.
    std::shared_ptr<model::TManagementTemplateDetailArray>
    GetCacheManagementTemplateDetails(const std::string &bookCode, int branchNum);
    //! Null when nobody is logged in.
    std::shared_ptr<model::TAppUser> GetActiveAppUser();
    std::shared_ptr<model::TShiftTable> GetActiveShiftTable();
    //! Stores a copy of the shift as the active shift.
    void SetActiveShiftTable(const model::TShiftTable &shift);

    // --- Book-resource switches --------------------------------------------------------------
    bool GetEnableNewUserCenter();
    bool GetEnableAllpayMember();
    bool GetEnableIcOnline();
    bool GetEnableLocalOrderPayDiscount();
    bool GetEnableNewInvoice();
    bool GetEnableTaoXianda();

    // --- Derived lists and look-ups -----------------------------------------------------------
    TRecordView<model::TAppUser> GetActiveAppUserList();
    TRecordView<model::TEmployee> GetBranchEmployees();
    TRecordView<model::TEmployee> GetBranchSalesmen();
    TRecordView<model::TBranch> GetActiveBranchList();
    TRecordView<model::TBranch> GetRegionBranchList(const model::TBranchRegion &region);
    TRecordView<model::TAccountBank> GetEnabledAccountBanks();
    TRecordView<model::TAccountBank> GetBranchAccountBanks();
    model::TBranch *FindCacheBranch(const std::string &bookCode, int branchNum);
    model::TBranchRegion *FindCacheBranchRegion(int regionNum);
    model::TAppUser *FindCacheAppUserByNum(int appUserNum);
    model::TAppUser *FindCacheAppUserByCode(const std::string &code);
    model::TAppUser *
    FindCacheAppUserByName(const std::string &bookCode, int branchNum, const std::string &name);
    //! "<number>|<name>", or "未知分店".
    std::string GetBranchName(const std::string &bookCode, int branchNum);
    static std::vector<model::TBranchRegion *>
    GetChildRegions(const model::TBranchRegionArray &regions, int parentNum);
    //! Appends the region and, depth first in list order, its descendants.
    static void CollectRegionTree(const model::TBranchRegionArray &regions,
                                  model::TBranchRegion *region,
                                  std::vector<model::TBranchRegion *> &out);
    //! A copy read once; read again while it answers none.
    std::shared_ptr<model::TBranch> GetCurrentBranch();
    //! Forgets the current branch's copy: the next GetCurrentBranch reads the stored record (a
    //! copy already handed out stays as it was).
    void DropCurrentBranch();

    // --- Branch hierarchy ---------------------------------------------------------------------
    TRecordView<model::TBranch> GetQueryBranchList(const std::string &bookCode, int branchNum);
    model::TBranch *FindQueryParentBranch(const std::string &bookCode, int branchNum);
    model::TBranch *FindSupplyCentreBranch(int branchNum);
    TRecordView<model::TBranch> GetSupplyBranchList(const std::string &bookCode, int branchNum);
    //! The branch numbers (as texts) of the till's card-sharing group.
    std::vector<std::string> GetCardShareBranchNums();
    //! Forgets the branches sharing stored-value cards with this one: read again on next use.
    void ClearCardShareBranches();
    bool IsCardShareBranch(const std::string &branchNumText);

private:
    template <class TArray, class Load>
    std::shared_ptr<TArray> Cached(const char *key, const char *getterName, Load load);
    bool TrueSwitch(const char *resourceName, const char *errorText);
    bool TextSwitch(const char *resourceName,
                    const char *errorText,
                    bool (*answer)(const std::string &param));
    void ShowError(const std::string &getterName, const std::exception &e);
    const model::TBranchGroup *CardShareGroupRow(const model::TBranchGroupArray &groups) const;
    void QueryBranches(const std::string &bookCode,
                       int branchNum,
                       TRecordView<model::TBranch> &out,
                       std::vector<int> &path);
    model::TBranch *SupplyCentre(int branchNum, std::vector<int> &path);

    services::ICacheContext &m_cache;
    IOrgServiceFactory &m_factory;
    core::IPrompt &m_prompt;
    std::string m_bookCode;
    int m_branchNum;
    std::shared_ptr<model::TBranch> m_currentBranch;
    std::vector<std::string> m_cardShareNums;
    std::unordered_set<std::string> m_cardShareIndex;
};

//! The cached entry's list as its type, keeping the entry alive; null for no entry.
template <class TArray>
std::shared_ptr<TArray> CachedList(const std::shared_ptr<services::TCacheEntry> &entry)
{
    if (!entry || !entry->GetData())
        return nullptr;
    return std::shared_ptr<TArray>(entry, static_cast<TArray *>(entry->GetData()));
}

} // namespace params
