// The sale screen's promotion, package and card actions: the item-coupon redemption, customised
// packages, the order's promotions off and on, the times-card exchange and sale, and the prize
// exchange. Each is refused in the frame's modes (return, practice, stock-take, barcode-scale,
// tested in that order) with its own text, and gives the focus back to the input box however
// it ends.
#include "calc/OrderUtils.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "params/items/ItemLookup.h"
#include "params/items/TillItems.h"
#include "params/members/CardScreens.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "sale/InputDispatch.h"
#include "sale/SaleScreenModel.h"

#include <iterator>

namespace sale {

namespace {

//! The frame modes in the order they are tested, by the first words of their refusals.
const char *const kRefusingModes[] = {"退货模式", "练习模式", "盘点模式", "条码秤模式"};

//! What each action is called in its refusals ("<mode>，不允许<what>。").
enum class EGuardedAction
{
    ItemCoupon,
    CustomizePackage,
    CanclePolicy,
    UsedPolicy,
    ExchangeCardConsume,
    BuyExchangeCard,
    PosExchange,
};

const char *GuardedActionName(EGuardedAction action)
{
    switch (action) {
    case EGuardedAction::ItemCoupon:
        return "商品券核销";
    case EGuardedAction::CustomizePackage:
        return "自选套餐";
    case EGuardedAction::CanclePolicy:
        return "取消促销";
    case EGuardedAction::UsedPolicy:
        return "恢复促销";
    case EGuardedAction::ExchangeCardConsume:
        return "次卡兑换";
    case EGuardedAction::BuyExchangeCard:
        return "次卡购买";
    case EGuardedAction::PosExchange:
        return "兑奖";
    }
    return "";
}

//! The first frame mode that is on refuses the action with its message; true when one did.
bool RefusedInFrameMode(TSaleScreenModel &model, EGuardedAction action)
{
    const bool on[] = {model.ReturnMode, model.Env().Session->PracticeMode(), model.StockCheckMode,
                       model.LabelPrintMode};
    for (std::size_t i = 0; i < std::size(on); ++i)
        if (on[i]) {
            model.Env().Prompt->message(core::Format("%s，不允许%s。", kRefusingModes[i], GuardedActionName(action)));
            return true;
        }
    return false;
}

bool HasLines(const model::TPosOrder *order)
{
    const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
    return lines && lines->Count() > 0;
}

//! The order's promotions off ("取消促销") or on again ("恢复促销"), every line repriced.
void SwitchOrderPromotions(TSaleScreenModel &model, bool off)
{
    if (RefusedInFrameMode(model, off ? EGuardedAction::CanclePolicy : EGuardedAction::UsedPolicy))
        return;
    core::IPrompt &prompt = *model.Env().Prompt;
    if (!HasLines(model.PeekCurrentOrder())) {
        prompt.message(off ? "单据为空，无法取消促销。" : "单据为空，无法恢复促销。");
        return;
    }
    model::TPosOrder &order = model.CurrentOrder();
    if (order.CancleNoPolcy == off) {
        prompt.message(off ? "单据已经取消促销，无法再次取消促销。" : "单据有促销，无法再次恢复促销。");
        return;
    }
    model.ShowTip(off ? "本单已取消促销" : "本单已恢复促销");
    order.CancleNoPolcy = off;
    model.RepriceOrderLines(true);
}

} // namespace

void TSaleScreenModel::ActItemCoupon()
{
    TFocusInputGuard focus(*this);
    if (const model::TPosOrder *order = PeekCurrentOrder(); order && !calc::OrderHasNoSaleLines(*order)) {
        ShowTip("当前交易有销售项目，请整单取消后，在进行商品券核销！");
        return;
    }
    if (RefusedInFrameMode(*this, EGuardedAction::ItemCoupon))
        return;
    if (m_env.EnableAI && AiNewItemMode) {
        m_env.Prompt->message("上新模式，不允许商品券核销。");
        return;
    }
    if (m_env.Payments)
        m_env.Payments->ShowCouponItemInputForm();
}

void TSaleScreenModel::ActCustomizePackage()
{
    TFocusInputGuard focus(*this);
    if (RefusedInFrameMode(*this, EGuardedAction::CustomizePackage))
        return;
    const std::unique_ptr<model::TCustomizePackageArray> valid = params::GetActiveCustomizePackages();
    if (!valid || valid->Count() == 0) {
        m_env.Prompt->message("无有效套餐商品！");
        return;
    }
    if (!m_env.Dialogs)
        return;
    const std::unique_ptr<model::TCustomizePackage> package = m_env.Dialogs->ShowSelectCustomizePackageForm();
    if (!package)
        return;
    const std::unique_ptr<model::TCustomizePackageGroupDetailArray> chosen =
        m_env.Dialogs->ShowSelectPackageGroupForm(*package);
    if (!chosen)
        return;
    // The lines of one choice share one instance id, so that the package is known as one.
    const std::string instanceId = platform::NewGuidText();
    for (int i = 0; i < chosen->Count(); ++i) {
        const model::TCustomizePackageGroupDetail *detail = chosen->GetItems(i);
        if (!detail || detail->PackageNum < 0.0001)
            continue;
        const params::TPosItemPtr item = params::FindPosItemByNum(detail->ItemNum);
        if (!item)
            continue;
        const params::TPosItemGradePtr grade = params::FindPosItemGrade(detail->ItemNum, detail->ItemGradeNum);
        AddItemRequest request;
        request.Item = item.get();
        request.PackageGroupDetail = detail;
        request.ScannedCode = instanceId;
        request.Grade = grade.get();
        request.Interactive = false;
        request.Amount = detail->PackageNum;
        AddPosItem(request);
    }
}

void TSaleScreenModel::ActCanclePolicy()
{
    TFocusInputGuard focus(*this);
    SwitchOrderPromotions(*this, true);
}

void TSaleScreenModel::ActUsedPolicy()
{
    TFocusInputGuard focus(*this);
    SwitchOrderPromotions(*this, false);
}

void TSaleScreenModel::ActExchangeCardConsume()
{
    TFocusInputGuard focus(*this);
    if (RefusedInFrameMode(*this, EGuardedAction::ExchangeCardConsume))
        return;
    std::string authoriser;
    if (!params::CheckPrivilege("次卡兑换", authoriser, "查询"))
        return;
    params::TCardScreenArgs args;
    const std::string code = TrimText(m_view.InputText);
    if (CharCount(code) == 15 && code.rfind("55", 0) == 0) {
        args.PrintedNum = code;
        // The card's number is handed on: whether the exchange is done or cancelled, the next
        // scan finds the box empty, not behind the card's number.
        m_view.InputText.clear();
        Notify();
    }
    params::CardScreens().ShowExchangeConsumeForm(args);
}

void TSaleScreenModel::ActBuyExchangeCard()
{
    TFocusInputGuard focus(*this);
    if (RefusedInFrameMode(*this, EGuardedAction::BuyExchangeCard))
        return;
    params::TCardScreenArgs args;
    args.Order = PeekCurrentOrder();
    if (args.Order)
        args.CustomerId = args.Order->CustomerId;
    // The sale screen goes on whatever the purchase screen met; the log keeps it.
    try {
        params::CardScreens().ShowVipExchangeCardForm(args);
    } catch (const std::exception &e) {
        m_env.Session->Log().LogError(std::string("actBuyExchangeCard: ") + e.what());
    }
}

void TSaleScreenModel::ActPosExchange()
{
    TFocusInputGuard focus(*this);
    if (RefusedInFrameMode(*this, EGuardedAction::PosExchange))
        return;
    params::TCardScreenArgs args;
    args.Order = PeekCurrentOrder();
    try {
        params::CardScreens().ShowPosExchangeActivityForm(args);
    } catch (const std::exception &e) {
        m_env.Session->Log().LogError(std::string("actPosExchange: ") + e.what());
    }
}

} // namespace sale
