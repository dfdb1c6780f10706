/*
 * Serves the till's master data (users, employees, branches, regions, groups, banks, switches)
 * from a shared cache and loads a list from its service on first use. Most getters go through one
 * load-and-store helper, so a failed load is shown to the user and tried again at the next call,
 * while an empty answer is stored. The filtered views and single-record finders work on those
 * cached lists and hand out pointers into them, not copies. The group rows are walked in both
 * directions: down to the branches a branch may query, up to its supply centre. The current branch
 * and the card-sharing numbers are kept in members beside the cache and have to be dropped
 * separately.
 */
#include "params/session/CachedLists.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/state.h"
#include "model/runtime/CloneOf.h"

#include <algorithm>

namespace params {

namespace {

constexpr const char *kQueryGroup = "查询分组";
constexpr const char *kCardShareGroup = "储值卡共享分组";
// Group rows that lead back to a branch already on the walk would recurse without end; the
// walk stops there (and at this depth, whatever the data).
constexpr int kMaxGroupDepth = 64;

bool OnPath(const std::vector<int> &path, int branchNum)
{
    return std::find(path.begin(), path.end(), branchNum) != path.end();
}

// Strips blanks, tabs and line ends at both ends; text made of nothing else gives an empty string.
std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Changes ASCII letters only. The bytes of multi-byte characters lie outside a to z and pass
// unchanged, so the result does not depend on the locale.
std::string Upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The matching records of a list, in list order, as pointers into it. The view's Keep holds the
// list, so the pointers stay good while the view lives, even if the cache drops the list
// meanwhile. A null list gives an empty view.
template <class T, class TArray, class Pred>
TRecordView<T> Pick(const std::shared_ptr<TArray> &list, Pred pred)
{
    TRecordView<T> view;
    view.Keep = list;
    if (!list)
        return view;
    for (int i = 0; i < list->Count(); ++i)
        if (T *item = list->GetItems(i); item && pred(*item))
            view.Items.push_back(item);
    return view;
}

// The first match in list order, so of duplicates the earlier row wins. Unlike Pick it returns a
// bare pointer that does not hold the list: it is good only while the cache or someone else keeps
// the list alive.
template <class T, class TArray, class Pred>
T *First(const std::shared_ptr<TArray> &list, Pred pred)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (T *item = list->GetItems(i); item && pred(*item))
            return item;
    return nullptr;
}

using model::CloneOf;

} // namespace

TCachedLists::TCachedLists(services::ICacheContext &cache,
                           IOrgServiceFactory &factory,
                           core::IPrompt &prompt,
                           std::string bookCode,
                           int branchNum)
    : m_cache(cache)
    , m_factory(factory)
    , m_prompt(prompt)
    , m_bookCode(std::move(bookCode))
    , m_branchNum(branchNum)
{}

void TCachedLists::ShowError(const std::string &getterName, const std::exception &e)
{
    m_prompt.systemBox(
        "错误", core::Format(getterName + "错误[%s]", e.what()), core::SystemIcon::Error);
}

// Answers from the cache, else runs load and stores its result. Null comes back after an
// exception, which has then been shown; nothing was stored in that case, so the next call loads
// again. Callers must therefore tell null (failed) from an empty list (nothing there).
template <class TArray, class Load>
std::shared_ptr<TArray> TCachedLists::Cached(const char *key, const char *getterName, Load load)
{
    if (auto hit = CachedList<TArray>(m_cache.GetCache(key)))
        return hit;
    try {
        std::unique_ptr<TArray> list = load();
        // An empty list is stored in place of null, so a service with nothing to give is asked
        // once and not at each call.
        if (!list)
            list = std::make_unique<TArray>();
        m_cache.AddCache(key, std::move(list), -1, -1);
        // Ownership of the list went to the cache with the move above, so the answer has to be
        // fetched back from there.
        return CachedList<TArray>(m_cache.GetCache(key));
    } catch (const std::exception &e) {
        ShowError(getterName, e);
        return nullptr;
    }
}

namespace {

//! `call` on the parameter source's service; a source without that service answers an empty
//! list (null, which the cache stores as empty) with a warning.
template <class TService, class Call>
auto FromService(const std::shared_ptr<TService> &service, const char *getter, Call &&call)
    -> decltype(call(*service))
{
    // Called from inside Cached, this warning appears once per load and not per call, because the
    // empty list is then found in the cache.
    if (!service) {
        core::LogWarn(std::string(getter) + "：参数来源无此服务，按空列表处理");
        return nullptr;
    }
    return call(*service);
}

} // namespace

std::shared_ptr<model::TAppUserArray> TCachedLists::GetCacheAppUserListAll()
{
    return Cached<model::TAppUserArray>(cachekey::AppUser, "GetCacheAppUserListAll", [&] {
        return FromService(m_factory.AppUserService(), "GetCacheAppUserListAll",
                           [&](services::IAppUserService &users) { return users.FindBySystemBookCode(m_bookCode); });
    });
}

std::shared_ptr<model::TEmployeeArray> TCachedLists::GetCacheEmployeeListAll()
{
    return Cached<model::TEmployeeArray>(cachekey::Employee, "GetCacheEmployeeListAll", [&] {
        return FromService(m_factory.EmployeeService(), "GetCacheEmployeeListAll",
                           [&](services::IEmployeeService &employees) { return employees.FindBySystembook(m_bookCode); });
    });
}

std::shared_ptr<model::TBranchArray> TCachedLists::GetCacheBranchListALL()
{
    return Cached<model::TBranchArray>(cachekey::Branch, "GetCacheBranchListALL", [&] {
        return FromService(m_factory.BranchService(), "GetCacheBranchListALL",
                           [&](services::IBranchService &branches) { return branches.FindBySystemBookCode(m_bookCode); });
    });
}

std::shared_ptr<model::TBranchRegionArray> TCachedLists::GetCacheBranchRegionList()
{
    return Cached<model::TBranchRegionArray>(
        cachekey::BranchRegion, "GetCacheBranchRegionList", [&] {
            return FromService(m_factory.BranchRegionService(), "GetCacheBranchRegionList",
                               [&](services::IBranchRegionService &regions) { return regions.FindBySystemBook(m_bookCode); });
        });
}

std::shared_ptr<model::TBranchGroupArray> TCachedLists::GetCacheBranchGroupList()
{
    return Cached<model::TBranchGroupArray>(cachekey::BranchGroup, "GetCacheBranchGroupList", [&] {
        return FromService(m_factory.BranchService(), "GetCacheBranchGroupList",
                           [&](services::IBranchService &branches) { return branches.FindBranchGroup(m_bookCode); });
    });
}

std::shared_ptr<model::TAccountBankArray> TCachedLists::GetAccountBankListAll()
{
    auto list =
        Cached<model::TAccountBankArray>(cachekey::AccountBank, "GetAccountBankListAll", [&] {
            return FromService(m_factory.AccountBankService(), "GetAccountBankListAll",
                               [&](services::IAccountBankService &banks) { return banks.FindBySystemBookCode(m_bookCode); });
        });
    // A failed load answers a fresh empty list here, where the other getters answer null, so
    // callers can iterate without a test. It is not stored, and the next call tries the service
    // again.
    return list ? list : std::make_shared<model::TAccountBankArray>();
}

// Caches a single record as a list of one. It does not use Cached, because a missing record must
// answer null and stay out of the cache instead of being stored as an empty list.
std::shared_ptr<model::TBranchCardParam> TCachedLists::GetBranchCardParam()
{
    auto first = [](const std::shared_ptr<model::TBranchCardParamArray> &list) {
        // The returned pointer shares ownership of the whole list while pointing at its first
        // record, so the record lives as long as the caller holds it.
        return list && list->Count() > 0
                   ? std::shared_ptr<model::TBranchCardParam>(list, list->GetItems(0))
                   : nullptr;
    };
    if (auto hit =
            CachedList<model::TBranchCardParamArray>(m_cache.GetCache(cachekey::BranchCardParam)))
        return first(hit);
    // A till whose parameter sources carry no card parameters has none: the card rules then
    // take their defaults, as for a branch without a stored parameter row.
    const auto service = m_factory.CardParameterService();
    if (!service) {
        core::LogWarn("GetBranchCardParam：无消费卡参数服务，按无分店消费卡参数处理");
        return nullptr;
    }
    try {
        auto record = service->LoadBranchCardPara(m_bookCode, m_branchNum);
        // Nothing is stored for a branch without a row, so the service is asked again at the next
        // call and a row added later is found.
        if (!record)
            return nullptr;
        auto list = std::make_unique<model::TBranchCardParamArray>();
        list->Add(std::move(record));
        m_cache.AddCache(cachekey::BranchCardParam, std::move(list), -1, -1);
        return first(
            CachedList<model::TBranchCardParamArray>(m_cache.GetCache(cachekey::BranchCardParam)));
    } catch (const std::exception &e) {
        ShowError("GetBranchCardParam", e);
        return nullptr;
    }
}

// The details are cached per book and branch: book "01" and branch 5 use the key
// "MANAGEMENTtEMPLETE01_5". Nothing is caught here, so a service failure reaches the caller as an
// exception and leaves the cache as it was. An unknown branch and a branch without a template both
// store an empty list.
std::shared_ptr<model::TManagementTemplateDetailArray>
TCachedLists::GetCacheManagementTemplateDetails(const std::string &bookCode, int branchNum)
{
    const std::string key = core::Format("MANAGEMENTtEMPLETE%s_%d", bookCode, branchNum);
    if (auto hit = CachedList<model::TManagementTemplateDetailArray>(m_cache.GetCache(key)))
        return hit;
    std::unique_ptr<model::TManagementTemplateDetailArray> list;
    if (auto branch = m_factory.BranchService()->ReadBranch(bookCode, branchNum)) {
        // The template service only for a branch that names a template: a branch without one
        // has every item in its scope, whatever the build offers of that service.
        if (!branch->ManagementTemplateNums.empty()) {
            list = m_factory.ManagementTemplateService()->ReadDetails(bookCode, branch->ManagementTemplateNums);
        } else if (branch->ManagementTemplateNum != 0) {
            // The single template number counts only when the list of numbers is empty. Its
            // details are cloned because they belong to the template record, which is destroyed at
            // the end of this statement.
            if (auto found = m_factory.ManagementTemplateService()->Read(branch->ManagementTemplateNum))
                if (auto *details = found->GetManagementTemplateDetailArray())
                    list.reset(static_cast<model::TManagementTemplateDetailArray *>(
                        details->Clone().release()));
        }
    }
    if (!list)
        list = std::make_unique<model::TManagementTemplateDetailArray>();
    m_cache.AddCache(key, std::move(list), -1, -1);
    return CachedList<model::TManagementTemplateDetailArray>(m_cache.GetCache(key));
}

// Null means that no active user is stored. A stored list without a user in it breaks the rule
// that the entry holds one, and throws instead of passing for "nobody logged in".
std::shared_ptr<model::TAppUser> TCachedLists::GetActiveAppUser()
{
    auto list = CachedList<model::TAppUserArray>(m_cache.GetCache(cachekey::ActiveAppUser));
    if (!list)
        return nullptr;
    if (list->Count() < 1 || !list->GetItems(0))
        throw core::Exception("Assertion failed: ActiveAppUser");
    return std::shared_ptr<model::TAppUser>(list, list->GetItems(0));
}

// Here an empty list counts as no shift and gives null; it does not throw as the active user does.
// The pointer shares ownership of the list, so it survives a later SetActiveShiftTable and then
// still shows the old shift.
std::shared_ptr<model::TShiftTable> TCachedLists::GetActiveShiftTable()
{
    auto list = CachedList<model::TShiftTableArray>(m_cache.GetCache(cachekey::ActiveShiftTable));
    if (!list || list->Count() < 1)
        return nullptr;
    return std::shared_ptr<model::TShiftTable>(list, list->GetItems(0));
}

// Stores a clone, so later changes to the caller's record do not reach the cached shift. The
// former entry is removed before the new one is added under the same key.
void TCachedLists::SetActiveShiftTable(const model::TShiftTable &shift)
{
    auto list = std::make_unique<model::TShiftTableArray>();
    list->Add(CloneOf(shift));
    m_cache.RemoveCache(cachekey::ActiveShiftTable);
    m_cache.AddCache(cachekey::ActiveShiftTable, std::move(list), -1, -1);
}

// A switch that is on only when its parameter reads "true" in any mix of cases: "True" is on,
// while "1", "yes" or " true" with a leading blank are off. The record is cached under the
// resource name itself. A failed read is shown, answers off and is not stored.
bool TCachedLists::TrueSwitch(const char *resourceName, const char *errorText)
{
    if (auto hit = CachedList<model::TBookResourceArray>(m_cache.GetCache(resourceName)))
        return hit->Count() > 0 && Upper(hit->GetItems(0)->BookResourceParam) == "TRUE";
    try {
        auto resource = m_factory.BookResourceService()->Read(m_bookCode, resourceName);
        // This placeholder must not be read through TextSwitch under the same resource name: there
        // "False" is ordinary non-empty text, which a test for non-emptiness would take as on.
        if (!resource) {
            // Remembered as off, so the service is asked once.
            resource = std::make_unique<model::TBookResource>();
            resource->BookCode = m_bookCode;
            resource->BookResourceName = resourceName;
            resource->BookResourceParam = "False";
        }
        const bool on = Upper(resource->BookResourceParam) == "TRUE";
        auto list = std::make_unique<model::TBookResourceArray>();
        list->Add(std::move(resource));
        m_cache.AddCache(resourceName, std::move(list), -1, -1);
        return on;
    } catch (const std::exception &e) {
        m_prompt.systemBox("错误", core::Format(errorText, e.what()), core::SystemIcon::Error);
        return false;
    }
}

// A switch whose answer function judges the parameter's text. It is a plain function pointer, so
// only a lambda without captures can be passed. The record is cached, not the verdict, so the
// function runs again at each call.
bool TCachedLists::TextSwitch(const char *resourceName,
                              const char *errorText,
                              bool (*answer)(const std::string &param))
{
    if (auto hit = CachedList<model::TBookResourceArray>(m_cache.GetCache(resourceName)))
        return hit->Count() > 0 && answer(hit->GetItems(0)->BookResourceParam);
    try {
        auto resource = m_factory.BookResourceService()->Read(m_bookCode, resourceName);
        // Unlike TrueSwitch, a missing or empty parameter is not remembered: the service is asked
        // at each call until a value exists.
        if (!resource || resource->BookResourceParam.empty())
            return false;
        const bool on = answer(resource->BookResourceParam);
        auto list = std::make_unique<model::TBookResourceArray>();
        list->Add(std::move(resource));
        m_cache.AddCache(resourceName, std::move(list), -1, -1);
        return on;
    } catch (const std::exception &e) {
        m_prompt.systemBox("错误", core::Format(errorText, e.what()), core::SystemIcon::Error);
        return false;
    }
}

bool TCachedLists::GetEnableNewUserCenter()
{
    return TrueSwitch("ENABLE_USER_CENTER_V2", "GetEnableNewUserCenter错误[%s]");
}

bool TCachedLists::GetEnableAllpayMember()
{
    return TrueSwitch("ENABLE_PAYCODE_QUERY_CUSTOMER", "GetEnableAllpayMember错误[%s]");
}

bool TCachedLists::GetEnableIcOnline()
{
    return TrueSwitch("BRANCH_PARAM_ENABLE_ICCARD_ONLINE", "GetEnableIcOnline错误[%s]");
}

bool TCachedLists::GetEnableLocalOrderPayDiscount()
{
    return TrueSwitch("LOCALORDER_PAY_DICOUNT", "KIV-NEW_PAY_DISCOUNT错误[%s]");
}

bool TCachedLists::GetEnableNewInvoice()
{
    // Either word anywhere in the parameter is enough, whatever else the text holds.
    return TextSwitch("电子发票参数", "GetEnableNewInvoice错误[%s]", [](const std::string &p) {
        return p.find("整单退货") != std::string::npos || p.find("部分退货") != std::string::npos;
    });
}

bool TCachedLists::GetEnableTaoXianda()
{
    return TextSwitch("TAOBAO_STOREID", "GetEnableTaoXianda错误[%s]", [](const std::string &p) {
        return !p.empty();
    });
}

// A user without a state record is left out, since the state must be present and have code 1.
TRecordView<model::TAppUser> TCachedLists::GetActiveAppUserList()
{
    return Pick<model::TAppUser>(GetCacheAppUserListAll(), [](model::TAppUser &u) {
        const model::TState *state = u.PeekAppUserState();
        return state && state->Code == 1 && !u.AppUserDelTag;
    });
}

TRecordView<model::TEmployee> TCachedLists::GetBranchEmployees()
{
    return Pick<model::TEmployee>(GetCacheEmployeeListAll(), [&](const model::TEmployee &e) {
        return !e.EmployeeDelTag && e.EmployeeActived && e.BranchNum == m_branchNum;
    });
}

// Narrows the branch's employees in place. The kind is trimmed before the comparison, so a value
// padded with blanks still counts.
TRecordView<model::TEmployee> TCachedLists::GetBranchSalesmen()
{
    TRecordView<model::TEmployee> view = GetBranchEmployees();
    std::erase_if(view.Items,
                  [](const model::TEmployee *e) { return Trim(e->EmployeeKind) != "销售员"; });
    return view;
}

TRecordView<model::TBranch> TCachedLists::GetActiveBranchList()
{
    return Pick<model::TBranch>(GetCacheBranchListALL(), [](const model::TBranch &b) {
        return !b.BranchVirtual && b.BranchActived;
    });
}

// Starts from the active branches, so a region's virtual or inactive branches never appear.
TRecordView<model::TBranch> TCachedLists::GetRegionBranchList(const model::TBranchRegion &region)
{
    TRecordView<model::TBranch> view = GetActiveBranchList();
    std::erase_if(view.Items, [&](const model::TBranch *b) {
        return b->BranchRegionNum != region.BranchRegionNum;
    });
    return view;
}

TRecordView<model::TAccountBank> TCachedLists::GetEnabledAccountBanks()
{
    return Pick<model::TAccountBank>(
        GetAccountBankListAll(), [](const model::TAccountBank &a) { return a.AccountBankEnabled; });
}

TRecordView<model::TAccountBank> TCachedLists::GetBranchAccountBanks()
{
    return Pick<model::TAccountBank>(GetAccountBankListAll(), [&](const model::TAccountBank &a) {
        return a.AccountBankEnabled && a.AccountBankBranchNum == m_branchNum;
    });
}

// Searches virtual and inactive branches too, so callers that need an active one test
// BranchActived themselves. Null means that the branch is unknown or that the list could not be
// loaded. The pointer leads into the cached list and must not be kept beyond it.
model::TBranch *TCachedLists::FindCacheBranch(const std::string &bookCode, int branchNum)
{
    return First<model::TBranch>(GetCacheBranchListALL(), [&](const model::TBranch &b) {
        return b.BookCode == bookCode && b.BranchNum == branchNum;
    });
}

model::TBranchRegion *TCachedLists::FindCacheBranchRegion(int regionNum)
{
    return First<model::TBranchRegion>(
        GetCacheBranchRegionList(),
        [&](const model::TBranchRegion &r) { return r.BranchRegionNum == regionNum; });
}

model::TAppUser *TCachedLists::FindCacheAppUserByNum(int appUserNum)
{
    return First<model::TAppUser>(GetCacheAppUserListAll(), [&](const model::TAppUser &u) {
        return u.AppUserNum == appUserNum;
    });
}

model::TAppUser *TCachedLists::FindCacheAppUserByCode(const std::string &code)
{
    return First<model::TAppUser>(GetCacheAppUserListAll(),
                                  [&](const model::TAppUser &u) { return u.AppUserCode == code; });
}

// Book, branch and name must all match, so a user of the same name in another branch is not taken
// for this one.
model::TAppUser *TCachedLists::FindCacheAppUserByName(const std::string &bookCode,
                                                      int branchNum,
                                                      const std::string &name)
{
    return First<model::TAppUser>(GetCacheAppUserListAll(), [&](const model::TAppUser &u) {
        return u.BookCode == bookCode && u.BranchNum == branchNum && u.AppUserName == name;
    });
}

// Number and name joined by a bar: branch 12 named "东门" gives "12|东门". An unknown branch, or an
// exception during the lookup, leaves the text set at the start, so the caller gets something to
// display in each case.
std::string TCachedLists::GetBranchName(const std::string &bookCode, int branchNum)
{
    std::string answer = "未知分店";
    try {
        if (const model::TBranch *b = FindCacheBranch(bookCode, branchNum))
            answer = std::to_string(b->BranchNum) + "|" + b->BranchName;
    } catch (const std::exception &e) {
        ShowError("GetBranchName", e);
    }
    return answer;
}

// The direct children only, as pointers into the given array, which must outlive the result.
std::vector<model::TBranchRegion *>
TCachedLists::GetChildRegions(const model::TBranchRegionArray &regions, int parentNum)
{
    std::vector<model::TBranchRegion *> out;
    for (int i = 0; i < regions.Count(); ++i)
        if (auto *r = regions.GetItems(i); r && r->ParentRegionNum == parentNum)
            out.push_back(r);
    return out;
}

// Appends the region and then its descendants, each parent before its children. The result also
// serves as the record of visited regions, so pass it in empty: a region already in it is skipped
// together with its whole subtree. The comparison is by pointer, so the starting region should
// come from the same array.
void TCachedLists::CollectRegionTree(const model::TBranchRegionArray &regions,
                                     model::TBranchRegion *region,
                                     std::vector<model::TBranchRegion *> &out)
{
    if (!region)
        return;
    // A region that is its own ancestor in the data ends the walk instead of recursing forever.
    if (std::find(out.begin(), out.end(), region) != out.end())
        return;
    out.push_back(region);
    for (model::TBranchRegion *child : GetChildRegions(regions, region->BranchRegionNum))
        CollectRegionTree(regions, child, out);
}

// Read once and kept in the member, outside the shared cache, so removing cache entries does not
// refresh it; DropCurrentBranch does. A branch that was not found is not remembered and is read
// again at the next call. An exception of the service goes through to the caller.
std::shared_ptr<model::TBranch> TCachedLists::GetCurrentBranch()
{
    if (!m_currentBranch)
        if (auto branch = m_factory.BranchService()->ReadBranch(m_bookCode, m_branchNum))
            m_currentBranch = std::shared_ptr<model::TBranch>(std::move(branch));
    return m_currentBranch;
}

// Callers that still hold the old record keep it; the next GetCurrentBranch reads a new one.
void TCachedLists::DropCurrentBranch()
{
    m_currentBranch.reset();
}

// Depth-first walk down the query groups: the branch itself, then the members of its group rows.
// The path holds only the branches between the start and the current one, so it stops circles but
// not repeats. With groups 1 to 2 and 3, and both 2 and 3 to 4, the result is 1, 2, 4, 3, 4.
void TCachedLists::QueryBranches(const std::string &bookCode,
                                 int branchNum,
                                 TRecordView<model::TBranch> &out,
                                 std::vector<int> &path)
{
    // The size is tested before the push, so a path can hold at most 65 branches. A group row that
    // names its own branch as a member ends here as well.
    if (path.size() > static_cast<std::size_t>(kMaxGroupDepth) || OnPath(path, branchNum))
        return;
    path.push_back(branchNum);
    // An inactive branch is left out of the result, but the walk still goes on to its members.
    if (model::TBranch *own = FindCacheBranch(bookCode, branchNum); own && own->BranchActived)
        out.Items.push_back(own);
    auto groups = GetCacheBranchGroupList();
    if (!groups)
        return;
    for (int i = 0; i < groups->Count(); ++i) {
        const model::TBranchGroup *row = groups->GetItems(i);
        if (!row || row->BranchGroupType != kQueryGroup || row->BranchNum != branchNum
            || row->SystemBookCode != bookCode)
            continue;
        if (model::TBranch *member = FindCacheBranch(row->SystemBookCode, row->DetailBranchNum))
            QueryBranches(member->BookCode, member->BranchNum, out, path);
    }
    // Taking the branch off the path again lets a sibling group reach it by another way.
    path.pop_back();
}

TRecordView<model::TBranch> TCachedLists::GetQueryBranchList(const std::string &bookCode,
                                                             int branchNum)
{
    // Number 99 is not walked through the groups: it gets the active branches of the whole list.
    if (branchNum == 99)
        return GetActiveBranchList();
    TRecordView<model::TBranch> out;
    // The finders return bare pointers, so the view has to hold the branch list itself to keep its
    // items alive.
    out.Keep = GetCacheBranchListALL();
    std::vector<int> path;
    QueryBranches(bookCode, branchNum, out, path);
    return out;
}

// Looks one step up, against the direction of QueryBranches: the first query group row that names
// the branch as a member gives the parent. A branch in several groups gets the parent of the
// earliest row, and one in no group gets null.
model::TBranch *TCachedLists::FindQueryParentBranch(const std::string &, int branchNum)
{
    auto groups = GetCacheBranchGroupList();
    const model::TBranchGroup *row =
        First<model::TBranchGroup>(groups, [&](const model::TBranchGroup &g) {
            return g.BranchGroupType == kQueryGroup && g.DetailBranchNum == branchNum;
        });
    return row ? FindCacheBranch(row->SystemBookCode, row->BranchNum) : nullptr;
}

// Climbs from a member to the branches that own its query groups, until one is marked BranchRDC.
// If 8 belongs to 5 and 5 to 2, and only 2 is marked, asking for 8 passes 5 and answers 2. The
// starting branch's own mark is not looked at. The path guards against circles as in
// QueryBranches.
model::TBranch *TCachedLists::SupplyCentre(int branchNum, std::vector<int> &path)
{
    if (path.size() > static_cast<std::size_t>(kMaxGroupDepth) || OnPath(path, branchNum))
        return nullptr;
    auto groups = GetCacheBranchGroupList();
    if (!groups)
        return nullptr;
    path.push_back(branchNum);
    model::TBranch *remembered = nullptr;
    for (int i = 0; i < groups->Count(); ++i) {
        const model::TBranchGroup *row = groups->GetItems(i);
        if (!row || row->BranchGroupType != kQueryGroup || row->DetailBranchNum != branchNum)
            continue;
        model::TBranch *group = FindCacheBranch(row->SystemBookCode, row->BranchNum);
        if (!group)
            continue;
        // The path is restored before this early return too, so that a caller further up continues
        // with its own path.
        if (group->BranchRDC) {
            path.pop_back();
            return group;
        }
        remembered = SupplyCentre(row->BranchNum, path);
    }
    path.pop_back();
    return remembered;
}

model::TBranch *TCachedLists::FindSupplyCentreBranch(int branchNum)
{
    std::vector<int> path;
    return SupplyCentre(branchNum, path);
}

// A view of one branch at most: the supply centre found through the groups, or else branch 99 of
// the given book. Branch 99 itself gets an empty view, as does a branch with neither.
TRecordView<model::TBranch> TCachedLists::GetSupplyBranchList(const std::string &bookCode,
                                                              int branchNum)
{
    TRecordView<model::TBranch> out;
    out.Keep = GetCacheBranchListALL();
    if (branchNum == 99)
        return out;
    model::TBranch *centre = FindSupplyCentreBranch(branchNum);
    if (!centre)
        centre = FindCacheBranch(bookCode, 99);
    if (centre)
        out.Items.push_back(centre);
    return out;
}

// The first card-sharing row owned by this till's book and branch. Its group name is what the
// callers use to collect the other rows. The pointer leads into the given array.
const model::TBranchGroup *
TCachedLists::CardShareGroupRow(const model::TBranchGroupArray &groups) const
{
    for (int i = 0; i < groups.Count(); ++i) {
        const model::TBranchGroup *row = groups.GetItems(i);
        if (row && row->BranchGroupType == kCardShareGroup && row->BranchNum == m_branchNum
            && row->SystemBookCode == m_bookCode)
            return row;
    }
    return nullptr;
}

// Finds the till's own group name, then takes the member number of each card-sharing row with that
// name. With rows for members 5 and 7 under the till's group the answer is "5" and "7". An empty
// result is not remembered, so a till without a group searches the rows again at each call.
std::vector<std::string> TCachedLists::GetCardShareBranchNums()
{
    if (!m_cardShareNums.empty())
        return m_cardShareNums;
    auto groups = GetCacheBranchGroupList();
    if (!groups)
        return {};
    const model::TBranchGroup *own = CardShareGroupRow(*groups);
    if (!own)
        return {};
    const std::string name = own->BranchGroupName;
    for (int i = 0; i < groups->Count(); ++i) {
        const model::TBranchGroup *row = groups->GetItems(i);
        if (row && row->BranchGroupType == kCardShareGroup && row->BranchGroupName == name) {
            m_cardShareNums.push_back(std::to_string(row->DetailBranchNum));
            // The index holds the same texts as the list, for the lookup in IsCardShareBranch;
            // both must be filled and cleared together.
            m_cardShareIndex.insert(m_cardShareNums.back());
        }
    }
    return m_cardShareNums;
}

// Drops the numbers, their index and the cached branch records together, since all three come from
// the same rows. The group list itself stays cached, so a rebuild sees changed groups only after
// that entry has been removed too.
void TCachedLists::ClearCardShareBranches()
{
    m_cardShareNums.clear();
    m_cardShareIndex.clear();
    m_cache.RemoveCache(cachekey::BranchCardGroup);
}

// The call is made for its side effect of filling the index; without it the first question would
// find an empty set. The texts are compared exactly, so "7" matches branch 7 but "07" does not.
bool TCachedLists::IsCardShareBranch(const std::string &branchNumText)
{
    GetCardShareBranchNums();
    return m_cardShareIndex.count(branchNumText) > 0;
}

// The same group as in GetCardShareBranchNums, but as branch records. Without a card-sharing row,
// or after an exception, the answer is a fresh empty list that is not stored, so the next call
// tries again.
std::shared_ptr<model::TBranchArray> TCachedLists::GetCacheCardShareBranchList()
{
    if (auto hit = CachedList<model::TBranchArray>(m_cache.GetCache(cachekey::BranchCardGroup)))
        return hit;
    try {
        auto groups = GetCacheBranchGroupList();
        const model::TBranchGroup *own = groups ? CardShareGroupRow(*groups) : nullptr;
        if (!own)
            return std::make_shared<model::TBranchArray>();
        auto list = std::make_unique<model::TBranchArray>();
        for (int i = 0; i < groups->Count(); ++i) {
            const model::TBranchGroup *row = groups->GetItems(i);
            if (!row || row->BranchGroupType != kCardShareGroup
                || row->BranchGroupName != own->BranchGroupName)
                continue;
            // The new list owns its records, so each branch is cloned out of the cached branch
            // list instead of being shared with it. A member number with no branch record is
            // passed over, so this list can be shorter than the list of numbers.
            if (const model::TBranch *b =
                    FindCacheBranch(row->SystemBookCode, row->DetailBranchNum))
                list->Add(CloneOf(*b));
        }
        m_cache.AddCache(cachekey::BranchCardGroup, std::move(list), -1, -1);
        return CachedList<model::TBranchArray>(m_cache.GetCache(cachekey::BranchCardGroup));
    } catch (const std::exception &e) {
        ShowError("GetCacheBranchGroupList", e);
        return std::make_shared<model::TBranchArray>();
    }
}

} // namespace params
