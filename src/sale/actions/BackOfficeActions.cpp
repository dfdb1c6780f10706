// The sale screen's doors to the back office: the reference number, the item-query keyboard,
// the storehouse of the sale, other cash income and expense, the stock query, the screen lock,
// assemble and split orders, the live shift statistics, the component price adjustment and the
// till's own items. Each action makes its fixed checks before the screen that does the work
// opens, and the focus goes back to the input box on every way out.
#include "sale/SaleScreenModel.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/ERemoteException.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemRules.h"
#include "params/items/TillItems.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "sale/recognition/SaleRecognition.h"
#include "services/context/HostContext.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <algorithm>
#include <string>

namespace sale {

namespace {

// A missing configuration and an error while reading it both count as shortcuts off, so
// ActQueryItem then goes on to its keyboard instead of refusing.
bool BackOfficeShortcutsOn(params::ISessionState &session)
{
    try {
        const auto pos = session.PosConfig();
        return pos && pos->PosOption.EnableShortcut;
    } catch (const std::exception &) {
        return false;
    }
}

//! The right of the logged-in user, or a temporary authorisation by another user.
bool AuthorisedRight(params::ISessionState &session, const std::string &module)
{
    std::string authoriser;
    // The user's own right is tried first; CheckPrivilege runs when that is missing. The
    // authoriser's name stays in this function, so a caller learns that the action is allowed but
    // not by whom.
    return session.HasPrivilege(module, "查询") || params::CheckPrivilege(module, authoriser, "查询");
}

//! A server's refusal shows its own words (caption "提示"), any other failure its text
//! (caption "错误").
void ShowServerFailure(core::IPrompt &prompt, const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another type of error, which then falls
    // through to the general box. A refusal without words of its own shows what() instead, so the
    // box is not left blank.
    if (const auto *remote = dynamic_cast<const model::ERemoteException *>(&error)) {
        prompt.systemBox("提示", remote->AddonMessage().empty() ? std::string(remote->what()) : remote->AddonMessage(),
                         core::SystemIcon::Information);
        return;
    }
    prompt.systemBox("错误", error.what(), core::SystemIcon::Error);
}

//! Wipes a typed secret before its memory is let go.
void WipeSecret(std::string &secret)
{
    // The overwrite has to come before clear(): afterwards the range from begin() to end() is
    // empty and the fill would touch nothing.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

// Fills the empty callbacks with the program's own service calls and keeps those already set, so
// the environment can replace one call without supplying the rest. The set is taken by value,
// which leaves the environment's own copy unchanged. The services are created inside the
// callbacks, when they run, not here. SetTradeStorehouse and AppUserHasPrivilege get no default,
// so whoever uses them must test them first, as ActChangeStorehouse and ActFindInventory do.
TBackOfficeRows ProgramBackOfficeRows(TBackOfficeRows rows, const std::string &bookCode, int branchNum)
{
    if (!rows.UpdatePosMachineRemote)
        rows.UpdatePosMachineRemote = [](const model::TPosMachine &machine) {
            services::CoBizJsonRpcService::Create()->UpdatePosMachineV2(machine);
        };
    if (!rows.SaveAssembleSplit)
        rows.SaveAssembleSplit = [](const model::TAssembleSplit &record) {
            return services::CoBizJsonRpcService::Create()->SaveOrUpdateAssembleSplitV2(record);
        };
    if (!rows.AuditAssembleSplit)
        rows.AuditAssembleSplit = [](const model::TAssembleSplit &record) {
            return services::CoBizJsonRpcService::Create()->AuditAssembleSplitV2(record);
        };
    if (!rows.SaveAndAuditPriceAdjustment)
        rows.SaveAndAuditPriceAdjustment = [](const model::TElementPriceAdjustment &order) {
            services::CoBizJsonRpcService::Create()->SaveAndAuditElementPriceAdjustment(order);
        };
    // The book code and branch are captured by value because the returned callback outlives these
    // parameters. A set built earlier therefore keeps the branch it was built with; the actions
    // below build theirs afresh when they need one.
    if (!rows.SavePackageRemote)
        rows.SavePackageRemote = [bookCode, branchNum](const model::TPackageItem &package) {
            return services::CoRetailPosRpcService::Create()->SavePackageItem(bookCode, branchNum, package);
        };
    if (!rows.UpdatePosMachineLocal)
        rows.UpdatePosMachineLocal = [](const model::TPosMachine &machine) {
            // A missing local service throws instead of returning quietly, so that a save which
            // wrote nothing is not taken for a success. SavePackageLocal below keeps the same
            // rule.
            const auto service = localdb::GetAppPosMachineService(false);
            if (!service)
                throw core::Exception(std::string("IPosMachineService") + kNotBuiltText);
            service->UpdatePosMachine(&machine);
        };
    if (!rows.SavePackageLocal)
        rows.SavePackageLocal = [](const model::TPackageItem &package) {
            const auto service = localdb::GetAppPOSItemService(false);
            if (!service)
                throw core::Exception(std::string("IPOSItemService") + kNotBuiltText);
            service->SavePackageItem(&package);
        };
    if (!rows.SavePosMachineItems)
        rows.SavePosMachineItems = [](const model::TPosItemArray &items) { params::SavePosMachineItems(items); };
    if (!rows.ReadAppUser)
        rows.ReadAppUser = [](int appUserNum) -> std::unique_ptr<model::TAppUser> {
            // A missing service gives null here instead of an exception, and ActFindInventory
            // answers a null with a copy of the active user.
            const auto service = localdb::GetAppUserService();
            return service ? service->ReadAppUser(appUserNum) : nullptr;
        };
    if (!rows.UserCenterLogin)
        rows.UserCenterLogin = [bookCode, branchNum](const std::string &code, const std::string &password) {
            return services::rpc::CoCardRemoteRpcService::Create()->UserCenterLogin(bookCode, branchNum, code,
                                                                                   password);
        };
    return rows;
}

void TSaleScreenModel::ActSetRefOrderNo()
{
    TFocusInputGuard focus(*this);
    model::TPosOrder &order = CurrentOrder();
    // No value from the prompt leaves the order's number as it was. A returned string replaces it
    // even when it is empty, which is how a number can be cleared.
    if (const std::optional<std::string> typed =
            m_env.Prompt->inputCode("请输入参考单据号：", order.OrderRefBillNo, false))
        order.OrderRefBillNo = *typed;
}

void TSaleScreenModel::ActQueryItem()
{
    if (BackOfficeShortcutsOn(*m_env.Session)) {
        m_env.Prompt->message("快捷键模式下，不支持商品查询");
        FocusInput();
        return;
    }
    KeypadVisible = false;
    // Filter types 1 and 2 settle the keyboard before the tenant list is looked at, so a listed
    // tenant gets the full keyboard just for the other filter types. Letter remains when nothing
    // else applies.
    EQueryKeyboard wanted = EQueryKeyboard::Letter;
    if (ItemFilterType == 1)
        wanted = EQueryKeyboard::Chinese;
    else if (ItemFilterType == 2)
        wanted = EQueryKeyboard::Numeric;
    else if (m_env.Session->TenantLists().Contains("FullKeyboardTenants", m_env.Session->BookCode()))
        wanted = EQueryKeyboard::Full;
    // Asking again for the keyboard already shown closes it, while asking for another switches to
    // it: Letter shown and Letter wanted gives None, but Numeric shown and Letter wanted gives
    // Letter.
    QueryKeyboard = QueryKeyboard == wanted ? EQueryKeyboard::None : wanted;
    m_view.InputSelected = true;
    Notify();
    FocusInput();
}

void TSaleScreenModel::ActChangeStorehouse()
{
    TFocusInputGuard focus(*this);
    core::IPrompt &prompt = *m_env.Prompt;
    if (!CheckNotPracticeMode() || !CheckOnlineState())
        return;
    const auto saleParam = params::GetPosSaleParam();
    // A parameter that cannot be had refuses the change just as one that forbids it.
    if (!saleParam || !saleParam->CanChangeOutStorehouse) {
        ShowTip("当前系统设置不能修改出货仓库。");
        return;
    }
    if (const model::TPosOrder *order = PeekCurrentOrder()) {
        // An order that is open but has no lines yet does not block the change; it is given the
        // new storehouse further down.
        const model::TPosOrderDetailArray *lines = order->PeekPosOrderDetailArray();
        if (lines && lines->Count() > 0) {
            ShowTip("当前已有业务发生，不能修改此次交易的仓库信息。");
            return;
        }
    }
    if (!m_machine)
        return;
    if (!m_env.BackOffice) {
        prompt.message(std::string("ShowChangeStorehouseForm") + kNotBuiltText);
        return;
    }
    // The form gets a local copy of the number. The till's machine record takes it over after the
    // form has returned true, so leaving the form otherwise changes nothing.
    int storehouse = m_machine->StorehouseNum;
    if (!m_env.BackOffice->ShowChangeStorehouseForm(storehouse))
        return;
    m_machine->StorehouseNum = storehouse;
    const TBackOfficeRows rows = ProgramBackOfficeRows(m_env.BackOfficeRows, m_env.Session->BookCode(),
                                                       m_env.Session->BranchNum());
    // The till sells from the chosen storehouse even when a save fails: the cashier is told
    // and the other save is still made.
    for (const auto *save : {&rows.UpdatePosMachineRemote, &rows.UpdatePosMachineLocal}) {
        try {
            (*save)(*m_machine);
        } catch (const std::exception &e) {
            m_env.Session->Log().LogError(std::string("远程修改仓库失败：") + e.what());
            prompt.message("远程修改仓库失败");
        }
    }
    // This callback has no default, so it may be empty, and calling an empty std::function would
    // throw.
    if (rows.SetTradeStorehouse)
        rows.SetTradeStorehouse(storehouse);
    // An order opened before the change, still without lines, would otherwise keep the former
    // storehouse while the till already uses the new one.
    if (m_current)
        m_current->StorehouseNum = storehouse;
    ShowOrderSummary(PeekCurrentOrder());
    const model::TStorehouse *house = params::FindStorehouseByNum(storehouse);
    ShowTip(core::Format("交易仓库更改为[%s]。", house ? house->StorehouseName : std::to_string(storehouse)));
}

void TSaleScreenModel::ActOtherInout()
{
    TFocusInputGuard focus(*this);
    // The checks stop at the first that fails, and the right comes last because it may turn to
    // another user for authorisation. Nobody is asked for that in practice mode or without a
    // connection.
    if (!CheckNotPracticeMode() || !CheckOnlineState() || !AuthorisedRight(*m_env.Session, "其他收支"))
        return;
    if (!m_env.BackOffice)
        m_env.Prompt->message(std::string("ShowOtherInOutForm") + kNotBuiltText);
    else
        m_env.BackOffice->ShowOtherInOutForm();
}

void TSaleScreenModel::ActFindInventory()
{
    TFocusInputGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    constexpr const char *kResource = "库存查询";
    constexpr const char *kAction = "查询";
    if (!CheckNotPracticeMode() || !CheckOnlineState())
        return;
    params::TCachedLists *lists = session.CachedLists();
    // With the new user centre enabled and the session online, the roles come from the centre
    // after a password; otherwise the session's own check decides. Either way a refusal returns
    // before the stock form is reached.
    if (lists && lists->GetEnableNewUserCenter() && session.IsOnline()) {
        const std::shared_ptr<const model::TAppUser> active = session.ActiveUser();
        if (!active)
            return;
        TBackOfficeRows rows = ProgramBackOfficeRows(m_env.BackOfficeRows, session.BookCode(), session.BranchNum());
        // The user centre wants the password in the clear; the till keeps none, so the cashier
        // types it and it goes to the one call, never to a log, the session or the database.
        std::optional<std::string> password = prompt.inputPassword("请输入密码：");
        if (!password)
            return;
        std::unique_ptr<model::TAppUser> user;
        try {
            // The user is read or cloned into an object of its own because its roles are replaced
            // below. The active user is shared and const, and must keep the roles it logged in
            // with.
            user = rows.ReadAppUser(active->AppUserNum);
            if (!user)
                user = model::CloneOf(*active);
            std::unique_ptr<model::TAppUser> centre = rows.UserCenterLogin(user->AppUserCode, *password);
            // Both the normal path and the catch wipe the password, so it is no longer held while
            // the right is being checked.
            WipeSecret(*password);
            // Setting a null list hands back the one held before, so the roles move from the
            // centre's user to this one without a copy. When the centre returns no user, the roles
            // already in hand stay and are the ones checked.
            if (centre)
                user->SetSystemRoleList(centre->SetSystemRoleList(nullptr));
        } catch (const std::exception &e) {
            WipeSecret(*password);
            session.Log().LogError(std::string("查询用户错误：") + e.what());
            prompt.message("用户中心用户查询用户权限失败");
            return;
        }
        // Refusal is the starting point: without a callback, and without a session that has a
        // Rights object, nothing sets this to true and the form stays closed.
        bool allowed = false;
        if (rows.AppUserHasPrivilege)
            allowed = rows.AppUserHasPrivilege(*user, kResource, kAction);
        else if (auto *state = dynamic_cast<params::TSessionState *>(&session); state && state->Rights)
            allowed = state->Rights->AppUserHasPrivilege(*user, kResource, kAction);
        if (!allowed) {
            prompt.message(core::Format("当前用户没有[%s][%s]权限", kResource, kAction));
            return;
        }
    } else if (!session.CheckPrivilegeWithTip(kResource, kAction)) {
        return;
    }
    if (!m_env.BackOffice)
        prompt.message(std::string("ShowInventoryQueryForm") + kNotBuiltText);
    else
        m_env.BackOffice->ShowInventoryQueryForm(m_machine ? m_machine->StorehouseNum : 0);
}

void TSaleScreenModel::ActLockScreen()
{
    TFocusInputGuard focus(*this);
    // A branch that cannot be had counts as one without face recognition, so the question is
    // asked.
    const std::shared_ptr<model::TBranch> branch = params::CurrentBranch();
    // With face recognition the cashier unlocks by face, so nothing needs asking.
    if (!(branch && branch->EnablePosFaceRec) && !m_env.Prompt->confirm("锁屏后只能由您亲自解锁，确定要锁屏吗？"))
        return;
    if (!m_env.LockScreen)
        m_env.Prompt->message(std::string("LockScreen") + kNotBuiltText);
    else
        m_env.LockScreen();
}

void TSaleScreenModel::ActAssembleSplit()
{
    TFocusInputGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (!CheckNotPracticeMode() || !CheckOnlineState() || !session.CheckPrivilegeWithTip("组合拆分", "编辑"))
        return;
    if (!m_env.BackOffice) {
        prompt.message(std::string("ShowAssembleSplitForm") + kNotBuiltText);
        return;
    }
    model::TAssembleSplit record;
    record.SystemBookCode = session.BookCode();
    record.BranchNum = session.BranchNum();
    // A till without a machine record passes storehouse 0, as the stock query and the price
    // adjustment do.
    record.StorehouseNum = m_machine ? m_machine->StorehouseNum : 0;
    if (!m_env.BackOffice->ShowAssembleSplitForm(record))
        return;
    const TBackOfficeRows rows = ProgramBackOfficeRows(m_env.BackOfficeRows, session.BookCode(), session.BranchNum());
    try {
        // The audit below works on the record the server gave back. When the save succeeds but
        // returns nothing, a copy of the record as entered stands in for it.
        std::unique_ptr<model::TAssembleSplit> saved = rows.SaveAssembleSplit(record);
        if (!saved)
            saved = model::CloneOf(record);
        // The record is already saved at this point. Without the audit right, or when the question
        // is declined, it stays saved and unaudited, and the action ends without an error.
        if (!session.HasPrivilege("组合拆分", "审核") || !prompt.confirm("是否现在审核？"))
            return;
        // One component with an amount is enough, and the loop stops there: 0, 3, 0 passes after
        // the second line, while 0, 0, 0 is turned back. A missing or empty detail list is turned
        // back too. The saved record is not removed.
        bool counted = false;
        if (const model::TAssembleSplitDetailArray *details = saved->PeekAssembleSplitDetailList())
            for (int i = 0; i < details->Count() && !counted; ++i)
                counted = details->GetItems(i)->AssembleSplitDetailItemAmount != 0;
        if (!counted) {
            prompt.tip("成分商品数量不能为0！");
            return;
        }
        const std::shared_ptr<const model::TAppUser> user = session.ActiveUser();
        saved->AssembleSplitAuditor = user ? user->AppUserName : std::string();
        rows.AuditAssembleSplit(*saved);
    } catch (const std::exception &e) {
        ShowServerFailure(prompt, e);
    }
}

void TSaleScreenModel::ActShiftCollect()
{
    TFocusInputGuard focus(*this);
    // There is no online check here, unlike in ActOtherInout, so a lost connection does not by
    // itself stop the statistics from opening.
    if (!CheckNotPracticeMode() || !AuthorisedRight(*m_env.Session, "实时营业统计"))
        return;
    // A false from ShowCurrentShift() leads to the same message as having no back office at all.
    if (!m_env.BackOffice || !m_env.BackOffice->ShowCurrentShift())
        m_env.Prompt->message(std::string("ShowCurrentShift") + kNotBuiltText);
}

void TSaleScreenModel::ActPriceAdjustment()
{
    TFocusInputGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();
    // The right is checked before the tenant list. A book code outside the list ends the action
    // here without a message from this function.
    if (!session.CheckPrivilegeWithTip("商品档案", "编辑")
        || !session.TenantLists().Contains(config::tenantlist::CardPayDiscount, session.BookCode()))
        return;
    if (!m_env.BackOffice) {
        prompt.message(std::string("ShowElementPriceAdjustment") + kNotBuiltText);
        return;
    }
    model::TElementPriceAdjustment order;
    order.SystemBookCode = session.BookCode();
    order.BranchNum = session.BranchNum();
    const std::shared_ptr<const model::TAppUser> user = session.ActiveUser();
    order.ElementPriceAdjustmentCreator = user ? user->AppUserName : std::string();
    order.ElementPriceAdjustmentCreateTime = session.Now();
    order.SetElementPriceAdjustmentState(paramdocs::NewPriceAdjustmentStateMade());
    order.StorehouseNum = m_machine ? m_machine->StorehouseNum : 0;
    if (!m_env.BackOffice->ShowElementPriceAdjustment(order))
        return;

    // Two stages follow: the adjustment is saved and audited, then the changed items are fetched.
    // A failure in the first ends the action. A failure in the second does not undo the
    // adjustment; it leaves the till's cached items as they were until a later refresh.
    std::unique_ptr<core::IProgress> progress = prompt.progress("开始保存/审核调价单", 100);
    // Keeps the last percentage shown, so that a new text can be set without moving the bar. If
    // the download last reported 60, step(position, ...) changes the words and stays at 60.
    int position = 0;
    const auto step = [&](int percent, const std::string &text) {
        position = percent;
        if (progress)
            progress->set(percent, text);
    };
    // The ways out below this point call finish() themselves, so a new early return has to call it
    // as well or the progress is left unclosed by this code. The progress object may be null,
    // which both helpers allow for.
    const auto finish = [&] {
        if (progress) {
            progress->set(100, "");
            progress->close();
        }
    };
    step(15, "开始保存/审核调价单");
    try {
        ProgramBackOfficeRows(m_env.BackOfficeRows, session.BookCode(), session.BranchNum())
            .SaveAndAuditPriceAdjustment(order);
    } catch (const std::exception &e) {
        finish();
        ShowServerFailure(prompt, e);
        return;
    }
    step(19, "");
    step(20, "开始下载调价商品");

    // The changed items come down with the synchronisation and join the cached item list.
    if (!m_env.Sync) {
        finish();
        prompt.message(std::string("ISyncProcess") + kNotBuiltText);
        return;
    }
    ISyncProcess &sync = *m_env.Sync;
    // The callback reaches this function's locals by reference, so it may stay set no longer than
    // they live. A report of 0 percent is logged but not shown; otherwise a mere log text would
    // throw the bar back to the start.
    sync.SetProgress([&](int percent, const std::string &text) {
        log.LogInfo(text);
        if (percent != 0)
            step(percent, text);
    });
    try {
        bool loggedIn = false;
        // The login has its own try so that its failure gets its own message. loggedIn then stays
        // false, and the download is passed over without a second error box.
        try {
            loggedIn = sync.RemoteLogin();
        } catch (const std::exception &e) {
            const std::string text = core::Format("远程登录失败[%s]！", std::string(e.what()));
            log.LogError(text);
            prompt.systemBox("提示", text, core::SystemIcon::Information);
        }
        if (loggedIn) {
            // The downloaded set is owned here and lent to RefreshItemCache, so it lives until the
            // end of this block. No set means that the cache is left alone.
            if (std::unique_ptr<model::TSynchBasic> set = sync.DownloadByCommand("POS_ITEM")) {
                step(position, "正在更新缓存");
                RefreshItemCache(set.get());
            }
            // Closes the session opened by the login, and so stands outside the test for a set: it
            // runs as well when the download brought nothing.
            sync.EndSync();
        }
    } catch (const std::exception &e) {
        const std::string text = core::Format("下载基础资料错误[%s]！", std::string(e.what()));
        log.LogError(text);
        prompt.systemBox("提示", text, core::SystemIcon::Information);
    }
    // The synchronisation object belongs to the environment and outlives this action. A callback
    // left in place would later write to locals that are gone, which is why it is taken out after
    // a caught failure too.
    sync.SetProgress(nullptr);
    finish();
}

void TSaleScreenModel::ActSetMachineItem()
{
    TFocusInputGuard focus(*this);
    std::string authoriser;
    if (!params::CheckPrivilege("终端商品设置", authoriser, "查询"))
        return;
    if (!m_env.BackOffice) {
        m_env.Prompt->message(std::string("SelectTerminalItems") + kNotBuiltText);
        return;
    }
    // The cashier edits a copy: a cancel leaves the till's items as they were.
    std::unique_ptr<model::TPosItemArray> edited =
        MachineItems ? model::CloneOf(*MachineItems) : std::make_unique<model::TPosItemArray>();
    if (!m_env.BackOffice->SelectTerminalItems(*edited))
        return;
    // Saving comes before the model is touched, so a failure returns with the former items, list
    // and tiles still in agreement.
    try {
        ProgramBackOfficeRows(m_env.BackOfficeRows, m_env.Session->BookCode(), m_env.Session->BranchNum())
            .SavePosMachineItems(*edited);
    } catch (const std::exception &e) {
        m_env.Session->Log().LogError(std::string("终端商品保存失败：") + e.what());
        m_env.Prompt->message(std::string("终端商品保存失败：") + e.what());
        return;
    }
    // Ownership passes from the edited copy to a shared const list. From here on the items are no
    // longer changed in place; the next edit starts from a new clone.
    MachineItems = std::shared_ptr<const model::TPosItemArray>(std::move(edited));
    Recognition().ResetAiGridSelection();
    // while the fill builds the list none is waited for: its end shows it
    Items = params::ItemCacheFilling() ? std::make_shared<const model::TPosItemArray>()
                                       : params::GetCacheFilterPosItems();
    // Tile cells hold plain pointers to their items, so the list and the tiles are rebuilt as soon
    // as Items has been replaced. A cell kept from the former list could point to an item already
    // released.
    PrepareItemList();
    FillItemTiles(nullptr, false);
}

} // namespace sale
