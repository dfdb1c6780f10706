/*
 * Turns the choices made in the dialog into one saved check order. ChooseScope and
 * ChooseCategories set the scope and the categories, which Save reads when it assembles the order,
 * has the scope rules build the lines, checks them and sends the result. Ok wraps Save with the
 * busy flag and shows what building the lines raised. The time stamp is shared between attempts:
 * it outlives a failed save and is dropped after a successful one.
 */
#include "sale/stockcheck/CheckOrderApplyModel.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/categories/TopCategories.h"
#include "params/retail/ListGetters.h"

namespace sale {

TCheckOrderApplyModel::TCheckOrderApplyModel(TCheckOrderEnv env)
    : m_env(std::move(env))
    , m_categories(std::make_unique<model::TPosItemCategoryArray>())
{}

std::string TCheckOrderApplyModel::StorehouseText() const
{
    const model::TStorehouse *house = params::FindStorehouseByNum(m_env.StorehouseNum);
    return house ? house->StorehouseName : std::string();
}

void TCheckOrderApplyModel::ChooseScope(const std::string &scope)
{
    // Text other than the category scope falls back to the whole store, so m_scope holds one of
    // these two constants.
    m_scope = scope == kScopeCategory ? kScopeCategory : kScopeWhole;
    if (m_scope == kScopeWhole)
        m_categories = std::make_unique<model::TPosItemCategoryArray>();
}

std::string TCheckOrderApplyModel::CategoryText() const
{
    std::string text;
    for (int i = 0; i < m_categories->Count(); ++i) {
        const model::TPosItemCategory *c = m_categories->GetItems(i);
        if (!text.empty())
            text += ",";
        text += c->PosItemCategoryCode + "|" + c->PosItemCategoryName;
    }
    return text;
}

void TCheckOrderApplyModel::ChooseCategories()
{
    if (!CategoryEnabled())
        return;
    // The chooser works on a copy; when it returns false, the earlier choice stays as it was.
    auto chosen = model::CloneOf(*m_categories);
    if (params::SelectTopItemCategories(*chosen, 0))
        m_categories = std::move(chosen);
}

bool TCheckOrderApplyModel::Ok()
{
    if (m_busy)
        return false;
    m_busy = true;
    bool closed = false;
    try {
        closed = Save();
    } catch (const std::exception &e) {
        // The storehouse's stock or an item's batches could not be read: the dialog stays.
        m_env.Prompt->message(CheckOrderErrorText(e));
    }
    m_busy = false;
    return closed;
}

bool TCheckOrderApplyModel::Save()
{
    core::IPrompt &prompt = *m_env.Prompt;
    if (m_env.StorehouseNum == 0) {
        prompt.message("当前终端未设置盘点仓库，请先设置终端！");
        return false;
    }
    // An order whose save failed keeps its stamp: should the server have stored it after all,
    // the next OK finds it by that stamp instead of creating a second one.
    const core::TDateTime now = m_stamp ? *m_stamp : m_env.Now();
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    model::TCheckOrder order;
    order.StorehouseNum = m_env.StorehouseNum;
    order.SystemBookCode = m_env.BookCode;
    order.BranchNum = m_env.BranchNum;
    order.CheckOrderDate = now;
    order.CheckOrderScope = m_scope;
    if (m_scope == kScopeCategory) {
        if (m_categories->Count() == 0) {
            prompt.message("请先选择类别！");
            return false;
        }
        // Only the codes go into the order, without the names CategoryText shows: codes 01 and 02
        // give "01,02".
        std::string codes;
        for (int i = 0; i < m_categories->Count(); ++i)
            codes += (i ? "," : "") + m_categories->GetItems(i)->PosItemCategoryCode;
        order.CheckOrderItemCategory = codes;
    }
    order.SetCheckOrderState(paramdocs::NewCheckOrderStateMade());
    order.CheckOrderCreator = user ? user->AppUserName : std::string();
    order.CheckOrderSnapshot = Snapshot;
    if (Snapshot)
        order.CheckOrderSnapshotTime = now;
    // Set before the lines are built, because a line takes its use unit and rate from the order's
    // unit.
    order.CheckOrderUnit = kCheckUnitBase;
    TScopeSources sources = ServerScopeSources(m_env, order.StorehouseNum);
    // The sources only borrow this pointer, so m_categories must not be replaced until the lines
    // are built.
    sources.Categories = m_categories.get();
    order.SetCheckOrderDetailList(BuildScopeCheckLines(TScopeProfile::NewOrderDialog(), order, sources).Lines);
    order.CheckOrderDepartment = user ? user->AppUserDepartment : std::string();
    if (user)
        order.SetAppUser(model::CloneOf(*user));

    if (const std::string refusal = CheckLinesRateError(*order.GetCheckOrderDetailList()); !refusal.empty()) {
        prompt.message(refusal);
        return false;
    }
    try {
        // The stamp is set before the call so that it survives an exception. If a save at 10:00:00
        // throws, an OK at 10:00:30 still sends an order dated 10:00:00. A refusal before this
        // point sets no stamp.
        m_stamp = now;
        m_result = SaveCheckOrderOnce(m_env, order);
        m_stamp.reset();
    } catch (const std::exception &e) {
        prompt.systemBox("提示", core::Format("盘点单保存出错[%s]", CheckOrderErrorText(e)), core::SystemIcon::Error);
        return false;
    }
    return m_result != nullptr;
}

} // namespace sale
