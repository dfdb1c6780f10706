#include "shell/StockCheckFlow.h"

#include "config/PosConfig.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/FeatureEntry.h"
#include "shell/MainWindowModel.h"

#include <exception>
#include <optional>
#include <vector>

namespace shell {

int TStockCheckDialogs::ChooseCheckOrder(model::TCheckOrderArray &orders)
{
    sale::TCheckOrderListViews views;
    views.Apply = m_views.Apply;
    const sale::TCheckOrderEnv env = m_env();
    const sale::TCheckOrderEntryView entry = m_views.Entry;
    views.ViewOrder = [env, entry](model::TCheckOrder &order) { sale::ViewCheckOrder(env, entry, order); };
    sale::TCheckOrderListModel list(env, orders, std::move(views));
    list.Open();
    if (!m_views.List || !m_views.List(list))
        return -1;
    return list.ChosenIndex();
}

void TStockCheckDialogs::ShowItemStockCheck(model::TCheckOrder &order)
{
    if (m_views.ItemCheck)
        m_views.ItemCheck(order);
}

bool TStockCheckDialogs::ShowBatchStockCheck(model::TCheckOrder &order)
{
    return sale::EditCheckOrder(m_env(), m_views.Entry, order);
}

bool TStockCheckDialogs::PrepareCheckOrderLines(std::unique_ptr<model::TCheckOrder> &order)
{
    return sale::PrepareCheckOrderLines(m_env(), order);
}

std::string CurrentCheckOrderType()
{
    try {
        if (const auto pos = config::GetRetailPosConfig())
            return pos->PosOption.CheckOrderType;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml: ") + e.what());
    }
    return kCheckBatch;
}

TStockCheckFlow::TStockCheckFlow(TStockCheckEnv env) : m_env(std::move(env))
{
    TStockCheckEnv &e = m_env;
    if (!e.NewUserCenter)
        e.NewUserCenter = [this] {
            params::TCachedLists *lists = m_env.Session ? m_env.Session->Lists : nullptr;
            return lists && lists->GetEnableNewUserCenter();
        };
    if (!e.AppUserHasPrivilege)
        e.AppUserHasPrivilege = [this](model::TAppUser &user, const std::string &resource,
                                       const std::string &action) {
            params::TPrivileges *rights = m_env.Session ? m_env.Session->Rights : nullptr;
            return rights && rights->AppUserHasPrivilege(user, resource, action);
        };
    if (!e.CheckPrivilege)
        e.CheckPrivilege = [this](const std::string &resource, const std::string &action) {
            return m_env.Session->CheckPrivilegeWithTip(resource, action);
        };
    if (!e.Storehouses)
        e.Storehouses = [] { return params::GetStorehouses(); };
    if (!e.BranchStorehouses)
        e.BranchStorehouses = [] { return params::GetBranchStorehouseLinks(); };
}

bool TStockCheckFlow::CheckRights()
{
    params::TSessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    static const char *const kResource = "差异处理";
    static const char *const kAction = "编辑";
    if (!(m_env.NewUserCenter() && session.IsOnline()))
        return m_env.CheckPrivilege(kResource, kAction);
    const std::shared_ptr<const model::TAppUser> active = session.ActiveUser();
    if (!active) {
        prompt.message(core::Format("当前用户没有[%s][%s]权限", kResource, kAction));
        return false;
    }
    std::unique_ptr<model::TAppUser> user = model::CloneOf(*active);
    try {
        if (!m_env.UserCenterLogin)
            throw core::Exception(NotImplementedText("RemoteUserCenterLogin"));
        // The stored password is kept encrypted with the user's key; the user centre wants it
        // in the clear. It goes to the call only, never to a log line.
        const std::string password = core::DecryptWithHexKey(
            core::TrimControl(active->AppUserPassword), active->AppUserPwKey, false);
        if (std::unique_ptr<model::TAppUser> centre = m_env.UserCenterLogin(active->AppUserCode, password)) {
            std::unique_ptr<model::TSystemRoleArray> roles = centre->SetSystemRoleList(nullptr);
            user->SetSystemRoleList(std::move(roles));
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("查询用户错误：") + e.what());
        prompt.message("用户中心用户查询用户权限失败");
        return false;
    }
    if (m_env.AppUserHasPrivilege(*user, kResource, kAction))
        return true;
    prompt.message(core::Format("当前用户没有[%s][%s]权限", kResource, kAction));
    return false;
}

std::unique_ptr<model::TCheckOrderArray> TStockCheckFlow::CountableOrders(const model::TCheckOrderArray &found)
{
    const int branch = m_env.Session->Branch;
    const std::shared_ptr<const model::TStorehouseArray> houses = m_env.Storehouses();
    const std::shared_ptr<const model::TBranchStorehouseArray> links = m_env.BranchStorehouses();
    const std::unique_ptr<model::TState> audited = paramdocs::NewCheckOrderStateAudited();
    // A tenant that links no storehouse to any branch lets every branch use every usable one.
    bool tenantLinks = links && links->Count() > 0;
    for (int h = 0; houses && h < houses->Count() && !tenantLinks; ++h)
        if (const model::TBranchStorehouseArray *own = houses->GetItems(h)->PeekBranchStorehouseList())
            tenantLinks = own->Count() > 0;
    const auto ofBranch = [&](const model::TStorehouse &house) {
        if (!tenantLinks)
            return house.StorehouseActived && !house.StorehouseDelTag;
        if (const model::TBranchStorehouseArray *own = house.PeekBranchStorehouseList())
            for (int i = 0; i < own->Count(); ++i)
                if (own->GetItems(i)->BranchNum == branch)
                    return true;
        if (links)
            for (int i = 0; i < links->Count(); ++i)
                if (links->GetItems(i)->BranchNum == branch
                    && links->GetItems(i)->StorehouseNum == house.StorehouseNum)
                    return true;
        return false;
    };
    auto kept = std::make_unique<model::TCheckOrderArray>();
    for (int i = 0; i < found.Count(); ++i) {
        const model::TCheckOrder &order = *found.GetItems(i);
        const model::TStorehouse *house = nullptr;
        for (int h = 0; houses && h < houses->Count() && !house; ++h)
            if (houses->GetItems(h)->StorehouseNum == order.StorehouseNum)
                house = houses->GetItems(h);
        if (!house) {
            core::LogInfo("未找到仓库：" + std::to_string(order.StorehouseNum));
            continue;
        }
        const model::TState *state = order.PeekCheckOrderState();
        if (!ofBranch(*house) || (state && model::StateContains(*state, *audited)))
            continue;
        kept->Add(model::CloneOf(order));
    }
    return kept;
}

void TStockCheckFlow::Unlock(const std::string &orderFid)
{
    params::TSessionState &session = *m_env.Session;
    const std::shared_ptr<const model::TAppUser> user = session.ActiveUser();
    const std::string book = user && !user->BookCode.empty() ? user->BookCode : session.Book;
    m_env.Biz()->ReleaseOrderLockV2(book, user ? user->AppUserNum : 0, kCheckOrderDocType, orderFid);
}

void TStockCheckFlow::UnlockQuietly(const std::string &orderFid)
{
    try {
        Unlock(orderFid);
    } catch (const std::exception &e) {
        core::LogError(std::string("盘点单释放错误") + e.what());
    }
}

void TStockCheckFlow::Run()
{
    params::TSessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (!CheckRights())
        return;
    const auto serverError = [&prompt](const std::exception &e) {
        prompt.message(core::Format("服务端错误[%s]!", std::string(e.what())));
    };

    // 3. The check orders of the last five days that this branch may count.
    std::unique_ptr<services::IBizJsonRpcService> biz = m_env.Biz();
    std::unique_ptr<model::TCheckOrderArray> offered;
    try {
        const core::TDateTime now = session.Now();
        const std::unique_ptr<model::TCheckOrderArray> found =
            biz->FindCheckOrders(session.Book, session.Branch, now - 5.0, now);
        offered = CountableOrders(*found);
    } catch (const std::exception &e) {
        serverError(e);
        return;
    }

    // 4. The pick, the whole document and its lock.
    const int chosen = m_env.Dialogs ? m_env.Dialogs->ChooseCheckOrder(*offered) : -1;
    if (chosen < 0 || chosen >= offered->Count())
        return;
    const std::string fid = offered->GetItems(chosen)->CheckOrderFid;
    std::unique_ptr<model::TCheckOrder> order;
    try {
        order = biz->ReadCheckOrder(session.Book, fid);
    } catch (const std::exception &e) {
        prompt.message(core::Format("盘点单加载错误[%s]!", std::string(e.what())));
        return;
    }
    if (!order) {
        prompt.message(core::Format("盘点单加载错误[%s]!", fid));
        return;
    }
    const std::shared_ptr<const model::TAppUser> user = session.ActiveUser();
    if (!user)
        return;
    const std::string kind = m_env.CheckOrderType ? m_env.CheckOrderType() : CurrentCheckOrderType();
    bool keep = false;
    try {
        const std::string refusal = biz->CheckOrderLockV2(*user, kCheckOrderDocType, fid, kCheckOrderLockSeconds);
        if (!refusal.empty()) {
            prompt.message(refusal);
        } else if (kind == kCheckItemByItem) {
            // 5. Item by item: the right to adjust stock first.
            if (m_env.CheckPrivilege("库存调整", "审核") && m_env.Dialogs)
                m_env.Dialogs->ShowItemStockCheck(*order);
        } else if (kind == kCheckOnSaleScreen) {
            // The sale screen keeps the lock while it counts; leaving it releases the order.
            TMainWindowModel *window = m_env.Window;
            // An order that came without lines gets its scope's lines before it is counted.
            if (window && (!m_env.Dialogs || m_env.Dialogs->PrepareCheckOrderLines(order))) {
                window->PendingCheckOrderFid = fid;
                keep = window->OpenSaleScreenForOrder(std::move(order), kind);
                // A screen that did not open counts nothing: the order is not kept locked.
                if (!keep)
                    window->PendingCheckOrderFid.clear();
            }
        } else if (kind == kCheckBatch) {
            if (m_env.Dialogs && m_env.Dialogs->ShowBatchStockCheck(*order)) {
                order->SetAppUser(model::CloneOf(*user));
                try {
                    biz->SaveOrUpdateCheckOrderV2(*order);
                } catch (const std::exception &e) {
                    serverError(e);
                }
            }
        }
    } catch (const std::exception &e) {
        serverError(e);
    }
    // 6. Released on every way out but the counting on the sale screen.
    if (!keep)
        UnlockQuietly(fid);
}

} // namespace shell
