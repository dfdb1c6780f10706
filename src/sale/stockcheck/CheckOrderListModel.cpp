/*
 * Runs the list of stock-check orders: it filters the caller's orders into rows and views, creates
 * and audits them through the server. The rows are bare pointers into the caller's array, so that
 * array must outlive the model, and adding or removing orders calls for a new Fill, as Adopt does.
 * Open comes first, since it builds the rows and fetches the user whose rights are tested. Ok and
 * a successful Audit both note the chosen order, which ChosenIndex turns into a position in the
 * array.
 */
#include "sale/stockcheck/CheckOrderListModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/items/ItemCache.h"
#include "params/layout/ItemCategories.h"
#include "params/retail/ListGetters.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/retail/BizJsonRpcService.h"

#include <algorithm>

namespace sale {

namespace {

constexpr const char *kAuditedRefusal = "已审核的盘点单，不允许操作！";

} // namespace

// Cells returns its texts in this same order, so a column has to be changed in both places.
const std::vector<std::string> &TCheckOrderListModel::Headers()
{
    static const std::vector<std::string> headers = {"盘点单号", "操作时间", "盘点仓库", "盘点范围", "盘点类别", "备注"};
    return headers;
}

TCheckOrderListModel::TCheckOrderListModel(TCheckOrderEnv env, model::TCheckOrderArray &orders, TCheckOrderListViews views)
    : m_env(std::move(env))
    , m_orders(orders)
    , m_views(std::move(views))
{}

bool TCheckOrderListModel::Audited(const model::TCheckOrder &order)
{
    // An order without a state counts as not audited. The test is containment, not equality, so a
    // state holding more than the audited one also passes.
    const model::TState *state = order.PeekCheckOrderState();
    return state && model::StateContains(*state, *paramdocs::NewCheckOrderStateAudited());
}

void TCheckOrderListModel::Open()
{
    m_onlyMine = false;
    Fill();
    bool loggedIn = true;
    m_tested = UserCentreUser(m_env, loggedIn);
    // A failed login does not stop the list: UserCentreUser has still returned the copy of the
    // logged-in user, and Right tests that.
    if (!loggedIn)
        m_env.Prompt->message("用户中心用户查询用户权限失败");
}

void TCheckOrderListModel::Fill()
{
    m_rows.clear();
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    for (int i = 0; i < m_orders.Count(); ++i) {
        model::TCheckOrder *order = m_orders.GetItems(i);
        if (!order)
            continue;
        // The branch owning the storehouse decides whether an order is listed; the order's own
        // BranchNum is not looked at. An order whose storehouse has no owner is logged and left
        // out.
        std::optional<int> owner;
        if (m_env.StorehouseBranch) {
            owner = m_env.StorehouseBranch(order->StorehouseNum);
        } else if (const model::TBranch *branch = params::FindStorehouseBranch(order->StorehouseNum)) {
            owner = branch->BranchNum;
        }
        if (!owner) {
            core::LogError("未找到仓库：" + std::to_string(order->StorehouseNum));
            continue;
        }
        if (*owner != m_env.BranchNum)
            continue;
        // With the filter on and nobody logged in, no order passes.
        if (m_onlyMine && (!user || order->CheckOrderCreator != user->AppUserName))
            continue;
        m_rows.push_back(order);
    }
    // An empty list gets one null row, which shows blank and selects no order. It also keeps the
    // upper bound of the clamp below at 0 instead of -1, which std::clamp does not allow. The
    // selection is kept by position: 5 becomes 2 when three rows remain.
    if (m_rows.empty())
        m_rows.push_back(nullptr);
    Selected = std::clamp(Selected, 0, static_cast<int>(m_rows.size()) - 1);
}

std::vector<std::string> TCheckOrderListModel::Cells(int row) const
{
    const model::TCheckOrder *order =
        row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)] : nullptr;
    if (!order)
        return std::vector<std::string>(Headers().size());
    const model::TStorehouse *house = params::FindStorehouseByNum(order->StorehouseNum);
    const auto category = params::FindPosItemCategoryByCode(
        params::GetActivePosItemCategories(params::GetPosItemCategories()), order->CheckOrderItemCategory);
    return {order->CheckOrderFid,
            core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order->CheckOrderDate),
            house ? house->StorehouseName : std::string(),
            order->CheckOrderScope,
            category ? category->PosItemCategoryName : std::string(),
            order->CheckOrderMemo};
}

model::TCheckOrder *TCheckOrderListModel::SelectedOrder() const
{
    return Selected >= 0 && Selected < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(Selected)]
                                                                       : nullptr;
}

bool TCheckOrderListModel::Right(const std::string &resource, const std::string &action)
{
    // This branch has to show its own refusal, while CheckPrivilegeWithTip brings its tip with it.
    // Without a tested user the logged-in user's right is asked instead.
    if (m_env.NewUserCenter && m_env.NewUserCenter() && m_tested) {
        if (m_env.AppUserHasPrivilege && m_env.AppUserHasPrivilege(*m_tested, resource, action))
            return true;
        m_env.Prompt->message(core::Format("当前用户没有[%s][%s]权限", resource, action));
        return false;
    }
    return m_env.CheckPrivilegeWithTip && m_env.CheckPrivilegeWithTip(resource, action);
}

bool TCheckOrderListModel::Ok()
{
    const model::TCheckOrder *order = SelectedOrder();
    if (!order)
        return false;
    if (Audited(*order)) {
        m_env.Prompt->message(kAuditedRefusal);
        return false;
    }
    m_chosen = order;
    return true;
}

int TCheckOrderListModel::ChosenIndex() const
{
    // The order is found by address, not by number. Testing m_chosen in the condition gives -1
    // when nothing was chosen, where a null slot in the array would otherwise match.
    for (int i = 0; m_chosen && i < m_orders.Count(); ++i)
        if (m_orders.GetItems(i) == m_chosen)
            return i;
    return -1;
}

void TCheckOrderListModel::ToggleOnlyMine()
{
    m_onlyMine = !m_onlyMine;
    Fill();
}

void TCheckOrderListModel::Adopt(std::unique_ptr<model::TCheckOrder> order)
{
    if (!order)
        return;
    // The array takes ownership here. The new order shows up only if it passes the filters in
    // Fill.
    m_orders.Add(std::move(order));
    // Highest number first, by plain text comparison ("PD20" before "PD3").
    std::vector<std::unique_ptr<model::TCheckOrder>> all;
    for (int i = 0; i < m_orders.Count(); ++i)
        all.push_back(m_orders.ReleaseItem(i));
    // A null slot compares as an empty number and so goes to the end; orders with equal numbers
    // keep their present order.
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return (a ? a->CheckOrderFid : std::string()) > (b ? b->CheckOrderFid : std::string());
    });
    for (int i = 0; i < m_orders.Count(); ++i)
        m_orders.SetItems(i, std::move(all[static_cast<std::size_t>(i)]));
    Fill();
}

void TCheckOrderListModel::New()
{
    if (!Right("盘点单新增", "编辑"))
        return;
    const auto terminal = params::GetCachePosMachineItems();
    // Both a missing and an empty terminal item list lead to the dialog, and cancelling it adds
    // nothing.
    if (!terminal || terminal->Count() == 0) {
        TCheckOrderApplyModel apply(m_env);
        if (m_views.Apply && m_views.Apply(apply))
            Adopt(apply.TakeResult());
        return;
    }
    m_env.Prompt->message("系统将以当前终端设置的商品作为盘点范围直接生成盘点单。");
    try {
        CreateFromTerminalItems();
    } catch (const std::exception &e) {
        m_env.Prompt->message(CheckOrderErrorText(e));
    }
}

void TCheckOrderListModel::CreateFromTerminalItems()
{
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    model::TCheckOrder order;
    order.SystemBookCode = m_env.BookCode;
    order.BranchNum = m_env.BranchNum;
    // A failed save keeps its stamp for the next try (see the new-order dialog).
    order.CheckOrderDate = m_terminalStamp ? *m_terminalStamp : m_env.Now();
    // Kept before the lines are built and the save goes out, so an exception in either leaves it
    // set. The date is part of the pending key, which lets the next try be recognised as the same
    // order.
    m_terminalStamp = order.CheckOrderDate;
    order.CheckOrderScope = kScopeItem;
    order.SetCheckOrderState(paramdocs::NewCheckOrderStateMade());
    order.CheckOrderCreator = user ? user->AppUserName : std::string();
    order.CheckOrderUnit = kCheckUnitBase;
    order.StorehouseNum = m_env.StorehouseNum;
    TScopeSources sources = ServerScopeSources(m_env, order.StorehouseNum);
    // The builder is given the order itself, so scope, unit and storehouse are filled in
    // beforehand.
    order.SetCheckOrderDetailList(BuildScopeCheckLines(TScopeProfile::TerminalItems(), order, sources).Lines);
    if (user)
        order.SetAppUser(model::CloneOf(*user));
    std::unique_ptr<model::TCheckOrder> saved = SaveCheckOrderOnce(m_env, order);
    // Cleared only once the save has returned; otherwise the next new order would reuse the key of
    // this one.
    m_terminalStamp.reset();
    Adopt(std::move(saved));
}

void TCheckOrderListModel::View()
{
    const model::TCheckOrder *order = SelectedOrder();
    if (!order)
        return;
    std::unique_ptr<model::TCheckOrder> read;
    try {
        // The view gets a freshly read order and the list entry stays untouched. A null answer is
        // thrown with the number as its text, so it ends in the same message as a failed call.
        read = m_env.Biz->ReadCheckOrder(order->SystemBookCode, order->CheckOrderFid);
        if (!read)
            throw core::Exception(order->CheckOrderFid);
    } catch (const std::exception &e) {
        m_env.Prompt->systemBox("提示", core::Format("盘点单加载错误[%s]!", CheckOrderErrorText(e)), core::SystemIcon::Information);
        return;
    }
    if (m_views.ViewOrder)
        m_views.ViewOrder(*read);
}

void TCheckOrderListModel::Audit()
{
    if (!Right("差异处理", "审核"))
        return;
    model::TCheckOrder *order = SelectedOrder();
    if (!order)
        return;
    core::IPrompt &prompt = *m_env.Prompt;
    if (Audited(*order)) {
        prompt.message(kAuditedRefusal);
        return;
    }
    if (!prompt.confirm(core::Format("审核盘点单[%s]将会对单据的所有商品进行差异处理，是否继续？", order->CheckOrderFid)))
        return;
    std::unique_ptr<core::IProgress> progress = prompt.progress("开始审核盘点单", 100);
    if (progress)
        progress->set(10, "开始审核盘点单");
    std::unique_ptr<model::TCheckOrder> audited;
    bool unknown = false;
    try {
        // The auditor and user are set on a fresh copy from the server, so a refused audit leaves
        // the listed order as it was.
        std::unique_ptr<model::TCheckOrder> read = m_env.Biz->ReadCheckOrder(order->SystemBookCode, order->CheckOrderFid);
        if (!read)
            throw core::Exception(order->CheckOrderFid);
        const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
        read->CheckOrderAuditor = user ? user->AppUserName : std::string();
        if (user)
            read->SetAppUser(model::CloneOf(*user));
        try {
            audited = m_env.Biz->AuditCheckOrderV2(*read);
        } catch (const std::exception &e) {
            // A definite refusal goes on to the outer handler and its error box. Only an unknown
            // outcome is settled here, and a failure of the second read also ends in that handler.
            if (!services::IsRpcOutcomeUnknown(e))
                throw;
            // The audit may have been carried out: what the server holds decides, and the
            // audit is not sent again blind.
            std::unique_ptr<model::TCheckOrder> again =
                m_env.Biz->ReadCheckOrder(order->SystemBookCode, order->CheckOrderFid);
            if (again && Audited(*again))
                audited = std::move(again);
            else
                unknown = true;
        }
    } catch (const std::exception &e) {
        if (progress)
            progress->close();
        prompt.systemBox("提示", core::Format("盘点单审核出错[%s]", CheckOrderErrorText(e)), core::SystemIcon::Error);
        return;
    }
    if (progress)
        progress->close();
    if (unknown)
        prompt.message(params::kDocumentOutcomeUnknownText);
    if (!audited)
        return;
    // Assigning into the listed object keeps its address, so the pointers in m_rows stay good and
    // ChosenIndex can find it.
    order->Assign(audited.get());
    m_chosen = order;
}

} // namespace sale
