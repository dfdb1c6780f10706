/*
 * Keeps the table that says, for each data set name, whether the set is available and which
 * function stores it. The constructor fills the table. Most entries pass the whole set to one
 * method of a local service, while a few add work, such as dropping the cached branch, fetching
 * user pictures or rewriting the pole display settings. Entries whose download does its own
 * storing have an empty Store. Replace and SetAvailable alter the table later, and Find and
 * Available read it.
 */
#include "sync/SynchRouting.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/LocalSystemBookService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/stock/LocalInventoryService.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "model/sync.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "services/discounts.h"
#include "services/itemcatalog.h"
#include "services/json/PolicyListJson.h"
#include "services/jsonrpc/JsonUtils.h"
#include "services/messageboard.h"
#include "services/organisation.h"
#include "services/points.h"
#include "services/positem.h"
#include "services/posmachine.h"
#include "services/promotions.h"
#include "services/shifts.h"
#include "services/storehouse.h"
#include "services/ticketsend.h"
#include "services/users.h"
#include "sync/SyncHost.h"
#include "sync/SynchDigests.h"
#include "sync/UserPhotos.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

namespace synch {

namespace {

using Store = std::function<void(model::TSynchBasic &)>;

template <class I>
std::shared_ptr<I> Local()
{
    return localdb::NewLocalService<I>();
}

//! A store that hands the whole set to one method of a local service.
template <class I>
Store Through(void (I::*method)(const model::TSynchBasic *))
{
    // The service is fetched when a set is stored, not when the table is built. The temporary
    // shared_ptr lives to the end of the full expression, so the service outlasts the call. Only
    // void methods that take just the set fit this pointer type; the others are wrapped in their
    // own lambdas in the constructor.
    return [method](model::TSynchBasic &set) { (Local<I>().get()->*method)(&set); };
}

//! The applied branches of a screen: JSON when the text holds "javaClass", else XML.
std::unique_ptr<model::TAppliedBranchArray> AppliedBranches(const std::string &text)
{
    if (text.find("javaClass") == std::string::npos)
        return paramdocs::TAppliedBranchXMLSerializable::Deserialize(text);
    // the bounded parse of every outside JSON: text that is no JSON, or nests too deep, names
    // no branch
    const std::shared_ptr<services::TJsonValue> value = services::ParseJsonLenient(text);
    // The exception ends in AppliesTo, which logs it and treats the screen as applying to no
    // branch.
    if (!value)
        throw core::Exception("不是可读的JSON");
    const services::TJsonValue &parsed = *value;
    // A "list" array whose first element is an object is read from the value already parsed.
    // Everything else, such as an empty list or a root that is an array, goes to FromJsonText with
    // the original text. A root that is no object yields end(), which makes the test below false.
    const auto list = parsed.is_object() ? parsed.find("list") : parsed.end();
    if (list != parsed.end() && list->is_array() && !list->empty() && list->front().is_object())
        return services::json::TAppliedBranchJson::FromJsonList(&parsed);
    return services::json::TAppliedBranchJson::FromJsonText(text);
}

// True when the screen names this branch or the number 0, which stands for every branch: for
// branch 12, a list of 3 and 0 applies, a list of 3 alone does not. A text that can't be read
// counts as not applying, so one bad screen does not stop the caller from trying the next.
bool AppliesTo(const model::TPosScreen &screen, int branchNum)
{
    std::unique_ptr<model::TAppliedBranchArray> branches;
    try {
        branches = AppliedBranches(screen.PosScreenAppliedBranch);
    } catch (const std::exception &error) {
        core::LogWarn("滚动字幕适用门店无法读取：" + std::string(error.what()));
        return false;
    }
    for (int i = 0; branches && i < branches->Count(); ++i) {
        const int num = (*branches)[i]->AppliedBranchNum;
        if (num == branchNum || num == 0)
            return true;
    }
    return false;
}

} // namespace

// Takes the first screen in list order that applies to the branch; later matches are ignored.
// Message, color and movement are reset before the search, so a set with no matching screen, or no
// list at all, clears the caption shown until now.
void ApplyScrollingCaption(const model::TSynchBasic &set, int branchNum)
{
    // A copy is edited, and `pole` refers into that copy. Nothing takes effect until SaveAndReload
    // at the end.
    config::TRetailPosConfig settings = *config::GetRetailPosConfig();
    config::TPoleDisplay &pole = settings.PoleDisplay;
    pole.ScrollingIdleMessage.clear();
    pole.MessageColor.clear();
    pole.MessageFixed = true;
    const model::TPosScreen *taken = nullptr;
    if (const model::TPosScreenArray *screens = set.PeekPosScreenList()) {
        for (int i = 0; i < screens->Count() && !taken; ++i)
            if (AppliesTo(*(*screens)[i], branchNum))
                taken = (*screens)[i];
    }
    if (taken) {
        if (!taken->PosScreenShowColor.empty())
            pole.MessageColor = taken->PosScreenShowColor;
        // Only the type "滚动" makes the message move. Another non-empty type fixes it, and an empty
        // type keeps the fixed default set above.
        if (!taken->PosScreenShowType.empty())
            pole.MessageFixed = taken->PosScreenShowType != "滚动";
        pole.ScrollingIdleMessage = taken->PosScreenContext;
    }
    // Saved also when no screen was taken, since that is how an old caption disappears.
    settings.SaveAndReload();
}

// Stores labels, label items and label branch items separately, each with its own digest, so an
// unchanged list can be told apart from a changed one. A missing or empty list is skipped without
// calling the service, so an empty download does not reach the store as an order to clear it.
void StoreItemLabels(const model::TSynchBasic &set, const std::string &book, int branchNum)
{
    const std::shared_ptr<services::IPOSItemService> service = Local<services::IPOSItemService>();
    services::IPOSItemService &items = *service;
    if (const model::TItemLabelArray *labels = set.PeekItemLabels(); labels && labels->Count() > 0)
        items.SynchronizeItemLabel(book, branchNum, ListContentDigest(*labels), labels);
    if (const model::TItemLabelItemArray *links = set.PeekItemLabelItems(); links && links->Count() > 0) {
        // The sorted copy serves only the digest; the service receives `links` as it arrived. For
        // label "5" with items 30 and 7 the text is "5" "7" "5" "30", whichever row came first.
        std::vector<const model::TItemLabelItem *> sorted;
        for (int i = 0; i < links->Count(); ++i)
            sorted.push_back(links->GetItems(i));
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
            return std::tie(a->ItemLabelNum, a->ItemNum) < std::tie(b->ItemLabelNum, b->ItemNum);
        });
        std::string text;
        for (const model::TItemLabelItem *link : sorted)
            text += link->ItemLabelNum + std::to_string(link->ItemNum);
        items.SynchronizeItemLabelItem(book, branchNum, TextDigest(text), links);
    }
    if (const model::TItemLabelBranchItemArray *links = set.PeekItemLabelBranchItems();
        links && links->Count() > 0) {
        std::string text;
        for (int i = 0; i < links->Count(); ++i) {
            const model::TItemLabelBranchItem &link = *links->GetItems(i);
            text += link.ItemLabelNum + std::to_string(link.ItemNum) + std::to_string(link.BranchNum);
        }
        // Here the digest comes before the branch number, the reverse of the two calls above.
        items.SynchronizeItemLabelBranchItem(book, TextDigest(text), branchNum, links);
    }
}

// Stores run long after this constructor, and several keep the host pointer, so the host must
// outlive the routes. They read till values such as BranchNum at the time of storing, so a later
// change of the till is seen. Each name is entered once; Find would return only the first of two
// equal rows.
TSynchRoutes::TSynchRoutes(ISyncHost &host)
{
    ISyncHost *h = &host;
    auto on = [this](const char *name, Store store) { m_rows.push_back({name, true, std::move(store)}); };
    // the sets whose download stores them itself: only their mark is here
    auto direct = [this](const char *name, bool available) { m_rows.push_back({name, available, {}}); };
    // the sets this build has no store for yet
    auto off = [this](const char *name) { m_rows.push_back({name, false, {}}); };

    on("帐套", [](model::TSynchBasic &set) { localdb::TLocalSystemBookService().Synchronize(&set); });
    on("店家区域分组", Through(&services::IBranchRegionService::Synchronize));
    // The cached branch is dropped after the rows are stored; dropped earlier, it could be read
    // again from the old rows.
    on("分店", [h](model::TSynchBasic &set) {
        Local<services::IBranchService>()->Synchronize(&set);
        h->DropCurrentBranch();
    });
    on("店家分组", Through(&services::IBranchService::SynchronizeGroup));
    on("新权限资源", Through(&services::IPrivilegeResourceService::Synchronize));
    on("角色定义", Through(&services::ISystemRoleService::Synchronize));
    // Pictures are fetched only when the service reports the users as stored, the set carries a
    // user list, the tenant is on the UserPhotoTenants list and the program folder is known. An
    // empty ProgramDir switches the pictures off but not the storing of users.
    on("分店用户", [h](model::TSynchBasic &set) {
        const bool stored = Local<services::IAppUserService>()->Synchronize(&set);
        if (stored && set.PeekAppUserList()
            && h->TenantLists().Contains(config::tenantlist::UserPhotoTenants, set.SystemBookCode)
            && !h->Till().ProgramDir.empty())
            DownloadUserPhotos(*set.PeekAppUserList(), h->Till().ProgramDir);
    });
    on("帐套资源", Through(&services::IBookResourceService::Synchronize));
    // Needs its own lambda because this Synchronize takes a second argument, which Through can't
    // pass.
    on("商品项目", [](model::TSynchBasic &set) { Local<services::IPOSItemService>()->Synchronize(&set, true); });
    on("仓库", Through(&services::IStorehouseService::Synchronize));
    on("促销特价单", Through(&services::IPolicyPromotionService::Synchronize));
    on("赠送促销", Through(&services::IPolicyPresentService::Synchronize));
    on("超额奖励", Through(&services::IPolicyPromotionMoneyService::Synchronize));
    on("超量特价单", Through(&services::IPolicyPromotionQuantityService::Synchronize));
    on("超额折扣单", Through(&services::IPolicyDiscountService::Synchronize));
    on("现金银行", Through(&services::IAccountBankService::Synchronize));
    on("积分政策", Through(&services::IPointPolicyService::Synchronize));
    on("分店分类属性", Through(&services::IStoreMatrixService::Synchronize));
    on("分店资源", Through(&services::IBranchResourceService::Synchronize));
    on("POS终端登记", Through(&services::IPosMachineService::Synchronize));
    on("营销活动", Through(&services::ITicketSendService::SynchronizeMarketAction));
    // switched on only together with 分店分类属性, whose watermark it uses
    on("分级码价格", Through(&services::IStoreMatrixService::Synchronize));
    on("积分活动兑换物", Through(&services::IPointOrderService::Synchronize));
    on("销售模式", Through(&services::ISaleModeService::SynchronizeSaleMode));
    on("销售模式商品", Through(&services::ISaleModeService::SynchronizeSaleModeItem));
    on("分店销售模式价格", Through(&services::ISaleModeService::SynchronizeSaleModeBranch));
    on("折扣码", Through(&services::IDiscountCodeService::Synchronize));
    on("库存", [](model::TSynchBasic &set) { localdb::TLocalInventoryService().Synchronize(&set); });
    on("滚动字幕", [h](model::TSynchBasic &set) { ApplyScrollingCaption(set, h->Till().BranchNum); });
    // Three lists go to three service methods, so the set has the Kept rule in the digest table
    // and the digests are made in StoreItemLabels.
    on("商品标签", [h](model::TSynchBasic &set) { StoreItemLabels(set, h->Till().BookCode, h->Till().BranchNum); });

    // Available is true but Store is empty for these rows, so the mark alone does not say that
    // Store can be called. Calling an empty std::function throws std::bad_function_call.
    direct("消费券类型", true);
    direct("支付方式", true);
    direct("积分兑换物品", true);
    direct("时段促销单", true);
    direct("积分规则", true);
    direct("会员等级", true);
    direct("打包促销单", true);
    direct("销售小票", true);
    direct("云端券编号", true);
    direct("门店拓展参数", true);

    direct("商品规格", true);
    on("人员资料", Through(&services::IEmployeeService::Synchronize));
    on("商品经营范围", Through(&services::IManagementTemplateService::Synchronize));
    // The digest table has a rule for this name, yet the route stays unavailable until Replace
    // gives it a store.
    off("要货商品模版");
    on("售券活动", Through(&services::ITicketSendService::SynchronizeCouponAction));
    off("卡售券");
    direct("包装盒", true);
    direct("套餐商品", true);
    direct("促销例外模板", true);
    direct("限时促销条码", true);
}

// Returns the first row with exactly this name, or null. The pointer leads into m_rows, so don't
// keep it across Replace or SetAvailable, which may append a row.
const TSynchRoute *TSynchRoutes::Find(const std::string &name) const
{
    for (const TSynchRoute &row : m_rows)
        if (row.Name == name)
            return &row;
    return nullptr;
}

TSynchRoute *TSynchRoutes::FindRow(const std::string &name)
{
    // Reuses the const search. The cast only takes off the const that std::as_const put on, since
    // this method itself is not const.
    return const_cast<TSynchRoute *>(std::as_const(*this).Find(name));
}

// An unknown name and a row that is switched off both give false; use Find to tell them apart.
bool TSynchRoutes::Available(const std::string &name) const
{
    const TSynchRoute *row = Find(name);
    return row && row->Available;
}

// Puts a new store in place and switches the set on, even if it was off before. An unknown name is
// appended as a new row, so sets the constructor does not list can be added.
void TSynchRoutes::Replace(const std::string &name, Store store)
{
    TSynchRoute *row = FindRow(name);
    if (!row) {
        m_rows.push_back({name, true, std::move(store)});
        return;
    }
    row->Store = std::move(store);
    row->Available = true;
}

// Changes only the mark and leaves an existing store alone, so a set can be switched off and on
// again without losing it. An unknown name gets a row with an empty Store, even when `available`
// is true.
void TSynchRoutes::SetAvailable(const std::string &name, bool available)
{
    if (TSynchRoute *row = FindRow(name))
        row->Available = available;
    else
        m_rows.push_back({name, available, {}});
}

} // namespace synch
