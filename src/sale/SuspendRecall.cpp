// Suspending ("挂单") and recalling the orders of the shift. A suspended order is an unpaid order
// of the order service: suspending stores a copy of the current order and only once that copy
// is committed does the order leave the screen, so a failed save keeps the sale as it was.
// Recalling reads the stored order again each time; it stays stored unpaid until it is settled,
// voided or suspended again (the same row), so a till that stops while a recalled order is on
// the screen loses nothing.
#include "sale/SaleScreenModel.h"

#include "calc/MemberPredicates.h"
#include "calc/members/QuickCardPay.h"
#include "calc/OrderUtils.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/MemberReads.h"
#include "params/money/MoneyJournal.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "sale/MemberLabel.h"
#include "services/posorder.h"

#include <algorithm>
#include <stdexcept>

namespace sale {
namespace {

constexpr const char *kSuspendAction = "actSuspend";

int MaxSuspendedOf(const model::TAppUser *user)
{
    const model::TAppUserProperty *property = user ? user->PeekUserProperty() : nullptr;
    return property ? property->UserMaxOrderNumber : 0;
}

bool IsCompleted(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateCompleted());
}

} // namespace

std::shared_ptr<services::IPOSOrderService> TSaleScreenModel::StoredOrders() const
{
    return m_env.OrderService ? m_env.OrderService() : nullptr;
}

std::unique_ptr<model::TPosOrderArray> TSaleScreenModel::FindSuspendedOrders(services::IPOSOrderService &service,
                                                                             std::vector<params::TOpenMoneyOp> *kept) const
{
    params::ISessionState &session = *m_env.Session;
    const auto shift = session.ActiveShift();
    std::unique_ptr<model::TPosOrderArray> unpaid =
        service.FindUnpaid(session.BookCode(), session.BranchNum(), false, shift ? shift->ShiftTableNum : 0,
                           shift ? shift->ShiftTableBizday : std::string());
    if (!unpaid || unpaid->Count() == 0 || m_env.ProgramFolder.empty())
        return unpaid;
    // An order stored unpaid while money moved for it is open (a times card use the centre has
    // not yet confirmed) is kept for that operation, not parked: recalled and sold, its goods
    // would be paid a second way while the first may have gone through. It is not suspended
    // until its operation is settled (the login or its own screen reads it back).
    const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOps(params::TMoneyJournal(m_env.ProgramFolder));
    for (int i = unpaid->Count() - 1; i >= 0; --i) {
        const std::string &number = unpaid->GetItems(i)->OrderNo;
        const auto held = std::find_if(open.begin(), open.end(), [&number](const params::TOpenMoneyOp &op) {
            return !number.empty() && op.DocumentNum == number;
        });
        if (held == open.end())
            continue;
        if (kept)
            kept->push_back(*held);
        unpaid->Delete(i);
    }
    return unpaid;
}

namespace {

//! The suspend key's caption with the count of suspended orders after it ("挂单(2)"): its own
//! caption from the layout, without a count shown before, or "挂单" where it has none.
std::string SuspendCaption(std::string caption, int count)
{
    const std::size_t open = caption.rfind('(');
    if (open != std::string::npos && caption.size() > open + 2 && caption.back() == ')'
        && caption.find_first_not_of("-0123456789", open + 1) == caption.size() - 1)
        caption.erase(open);
    const std::size_t last = caption.find_last_not_of(" \r\n");
    caption.erase(last == std::string::npos ? 0 : last + 1);
    caption.erase(0, std::min(caption.size(), caption.find_first_not_of(" \r\n")));
    if (caption.empty())
        caption = "挂单";
    return count > 0 ? caption + core::Format("(%d)", count) : caption;
}

//! The parked orders among the shift's unpaid ones: the order on the screen (recalled, or stored
//! before) is being served, not parked.
int ParkedCount(const model::TPosOrderArray *unpaid, const model::TPosOrder *onScreen)
{
    int count = unpaid ? unpaid->Count() : 0;
    if (unpaid && onScreen && !onScreen->OrderNo.empty())
        for (int i = 0; i < unpaid->Count(); ++i)
            if (const model::TPosOrder *row = unpaid->GetItems(i); row && row->OrderNo == onScreen->OrderNo) {
                --count;
                break;
            }
    return std::max(count, 0);
}

} // namespace

void TSaleScreenModel::RefreshSuspendCount()
{
    try {
        const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
        if (!service)
            return;
        const std::unique_ptr<model::TPosOrderArray> unpaid = FindSuspendedOrders(*service);
        const int count = ParkedCount(unpaid.get(), m_current.get());
        for (std::vector<TButtonBinding> *buttons : {&m_view.Buttons.Main, &m_view.Buttons.Detail})
            for (TButtonBinding &button : *buttons)
                if (button.Action == kSuspendAction)
                    button.Caption = SuspendCaption(button.Caption, count);
        Notify();
    } catch (const std::exception &e) {
        m_env.Session->Log().LogError(std::string("挂单查询错误") + e.what());
    }
}

void TSaleScreenModel::ActSuspend()
{
    params::ISessionState &session = *m_env.Session;
    if (session.Memos().SaleFlags.CheckoutRunning.load())
        return;
    bool refresh = true;
    const TLargeOrderEndGuard largeOrder(*this);
    if (!RefuseInMode(kModeStockCheck | kModeReturn)) {
        const model::TPosOrderDetailArray *lines = m_current ? m_current->PeekPosOrderDetailArray() : nullptr;
        if (m_current && RefuseUnfinishedReversal(*m_current))
            refresh = false;
        else if (m_current && params::OrderHasPlatformCoupon(m_current.get()))
            m_env.Prompt->message("存在第三方券，不允许挂单。");
        else if (lines && lines->Count() > 0)
            refresh = SuspendOrder();
        else
            RecallOrder();
    }
    if (m_env.Scale)
        m_env.Scale->SetContinuousWeight(0);
    if (refresh)
        RefreshSuspendCount();
    FocusInput();
}

bool TSaleScreenModel::SuspendOrder()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();
    model::TPosOrder &order = *m_current;
    try {
        const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
        if (!service)
            throw std::runtime_error(std::string("IPOSOrderService") + kNotBuiltText);
        // 1. A stored copy already settled (by another screen) cannot be parked again.
        if (!order.OrderNo.empty()) {
            const std::unique_ptr<model::TPosOrder> stored = service->Read(order.OrderNo);
            if (stored && IsCompleted(*stored)) {
                ShowTip(core::Format("单据[%s]已结账，不能挂单。", order.OrderNo));
                return true;
            }
        }
        // 2. The right, or a supervisor's authorisation.
        std::shared_ptr<const model::TAppUser> authoriser;
        if (!params::CheckPrivilegeUser("挂单", authoriser, "查询"))
            return true;
        // 3. The limits of the shift's suspended orders; the order itself, stored among them
        // already, does not count against itself.
        const std::unique_ptr<model::TPosOrderArray> unpaid = FindSuspendedOrders(*service);
        const int count = ParkedCount(unpaid.get(), &order);
        auto refuseLimit = [&](int limit) {
            ShowTip(core::Format("用户允许最大挂单数量为[%d]，不能挂单。", limit));
            return false;
        };
        if (const int limit = MaxSuspendedOf(authoriser.get()); authoriser && limit > 0 && count >= limit)
            return refuseLimit(limit);
        const auto user = session.ActiveUser();
        if (const int own = MaxSuspendedOf(user.get()); !authoriser && own > 0 && count >= own) {
            const auto sale = params::GetPosSaleParam();
            if (!(sale && sale->EnableUserAuthorization))
                return refuseLimit(own);
            if (!prompt.confirm(core::Format("用户允许最大挂单数量为[%d]，是否继续其他用户授权？", own)))
                return false;
            const std::shared_ptr<params::IAuthorizer> authorizer = params::GetAuthorizer();
            authoriser = authorizer ? authorizer->RequestTempAuthorization("挂单", "查询") : nullptr;
            if (!authoriser)
                return false;
            if (const int limit = MaxSuspendedOf(authoriser.get()); limit > 0 && count >= limit)
                return refuseLimit(limit);
        }
        // 4.
        if (session.TenantLists().Contains(config::tenantlist::SuspendConfirmTenants, session.BookCode())
            && !prompt.confirm("当前订单是否挂单处理？"))
            return true;
        // 5.
        if (!params::OrderHasActiveNonCouponLine(&order)) {
            ShowTip("没有录入商品不允许挂单！");
            prompt.message("没有录入商品不允许挂单！");
            return true;
        }
        // From here the changes go to the copy that is stored; the screen's order is left as it
        // is until the store has committed.
        std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
        // 6.
        const auto sale = params::GetPosSaleParam();
        if (sale && sale->HangOrderNeedSaleman && copy->OrderSoldBy.empty()) {
            params::TCachedLists *lists = session.CachedLists();
            const auto salesmen = lists ? lists->GetBranchSalesmen() : params::TRecordView<model::TEmployee>{};
            const model::TEmployee *chosen = m_env.Dialogs ? m_env.Dialogs->SelectWaiter(salesmen.Items) : nullptr;
            if (!chosen) {
                ShowTip("请输入销售员，销售员不能为空。");
                return true;
            }
            copy->OrderSoldBy = chosen->EmployeeName;
            copy->EmployeeNum = chosen->EmployeeNum;
            FillOrderDetailsEmployee(copy.get());
            ShowTip(core::Format("已选择销售员[%s]", chosen->EmployeeName));
        }
        // 7.
        log.LogInfo(core::Format("单据[%s]开始挂单。", copy->OrderNo));
        // 8. A reverse-settled order being sold again is stored as a new order.
        if (model::TState *state = copy->PeekOrderState();
            state && model::StateContains(*state, model::PosOrderStateReversed())
            && !model::StateContains(*state, model::PosOrderStateCompleted())) {
            model::RemoveState(*state, model::PosOrderStateReversed());
            copy->OrderNo.clear();
            copy->OrderPayNo.clear();
            copy->SetInvoiceChangeArray(std::make_unique<model::TInvoiceChangeArray>());
        }
        // 9.
        const std::unique_ptr<model::TPosOrder> saved = service->SaveOrUpdate(copy.get());
        if (!saved)
            throw std::runtime_error("SaveOrUpdate");
        const std::string number = saved->OrderNo;
        try {
            params::WriteRetailPosLog("挂单", 0, calc::GetOrderItemsText(*copy), copy->OrderPaymentMoney, "",
                                      authoriser ? authoriser->AppUserName : std::string(), number, 0, 0, 0);
        } catch (const std::exception &e) {
            // the order is stored: a lost log line must not report the suspension as failed
            log.LogError(std::string("挂单日志保存失败：") + e.what());
        }
        // 10.
        ReleaseCurrentOrder();
        log.LogInfo(core::Format("单据[%s]完成挂单。", number));
        ShowTip(core::Format("单据[%s]挂单，开始新的交易。", number));
    } catch (const std::exception &e) {
        log.LogError(std::string("交易暂存失败：") + e.what());
        prompt.message(core::Format("交易暂存失败：%s", std::string(e.what())));
    }
    return true;
}

void TSaleScreenModel::RecallOrder()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();
    try {
        const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
        if (!service)
            throw std::runtime_error(std::string("IPOSOrderService") + kNotBuiltText);
        // 1.
        std::vector<params::TOpenMoneyOp> kept;
        const std::unique_ptr<model::TPosOrderArray> unpaid = FindSuspendedOrders(*service, &kept);
        if (!unpaid || unpaid->Count() == 0) {
            if (!kept.empty()) {
                std::string text;
                for (const params::TOpenMoneyOp &op : kept)
                    text += (text.empty() ? "" : "\r\n")
                            + core::Format("单据[%s]的[%s]%s结果正在核实，核实完成前不能解挂。", op.DocumentNum,
                                           op.KindText.empty() ? std::string("资金操作") : op.KindText,
                                           op.Money ? core::Format("[%.2f]元", *op.Money) : std::string());
                prompt.message(text);
                return;
            }
            ShowTip("当前系统没有暂存的单据。");
            return;
        }
        // 2.
        CardUser.reset();
        Customer.reset();
        PendingDiscountCode.reset();
        m_view.CardLabel.clear();
        // 3. Always the stored order as it is now.
        const bool chosen = unpaid->Count() > 1;
        std::unique_ptr<model::TPosOrder> order;
        if (!chosen)
            order = service->Read(unpaid->GetItems(0)->OrderNo);
        else if (m_env.Dialogs)
            order = m_env.Dialogs->SelectHeldOrder(*unpaid);
        if (!order)
            return;
        // 4. An order of a later business day belongs to a shift still to come.
        const auto shift = session.ActiveShift();
        if (order->ShiftTableBizDay > (shift ? shift->ShiftTableBizday : std::string())) {
            ShowTip("您登录营业日不正确，请交班后重新选择营业日");
            return;
        }
        // 5. Its online payment may have gone through while the till never heard of it.
        if (m_env.Payments && m_env.Payments->RecoverAbnormalOrder(*order, true))
            return;
        // 6.
        log.LogInfo(std::string(chosen ? "开始解挂单据1：" : "开始解挂单据：") + order->OrderNo);
        const auto user = session.ActiveUser();
        order->OrderOperator = user ? user->AppUserName : std::string();
        if (shift) {
            order->ShiftTableNum = shift->ShiftTableNum;
            order->ShiftTableBizDay = shift->ShiftTableBizday;
        }
        if (!order->PeekPosOrderDetailArray())
            order->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
        params::RemoveLapsedCouponLines(*order);
        m_current = std::move(order);
        OriginalOrder = nullptr;
        // the tip of the order suspended before ("…挂单，开始新的交易。") no longer holds; the
        // member's read below may show its own
        ShowDefaultTip();
        RefreshOrderView(m_current.get());
        ForgetPendingPayment();
        if (m_current->InputCardType == 1) {
            RememberedPhone = m_current->OrderCardPhone;
            RememberedCard.clear();
        } else if (m_current->InputCardType == 4) {
            RememberedCard = m_current->OrderPrintedNum;
            RememberedPhone.clear();
        }
        // 7 and 8.
        ReadRecalledMember(*m_current, true);
        // 9.
        log.LogInfo(std::string(chosen ? "完成解挂单据1：" : "完成解挂单据：") + m_current->OrderNo);
    } catch (const std::exception &e) {
        log.LogError(std::string("解挂单据失败：") + e.what());
        prompt.message(e.what());
    }
}

void TSaleScreenModel::ReadRecalledMember(model::TPosOrder &order, bool recall, bool byCardUserNum)
{
    services::ILogContext &log = m_env.Session->Log();
    const char *prefix = recall ? "解挂" : "";
    const auto cardParams = params::GetCardParameter();
    // A card known only by its card user number (a member entered by phone or code keeps no
    // printed number) is read by that number where the caller allows it.
    const bool cardByNum = byCardUserNum && order.OrderPrintedNum.empty() && order.OrderCardUserNum != 0;
    if (!order.OrderPrintedNum.empty() || cardByNum) {
        const std::string masked = core::MaskPaymentCode(
            cardByNum ? std::to_string(order.OrderCardUserNum) : order.OrderPrintedNum);
        try {
            CardUser = cardByNum ? params::RemoteReadCardUser(order.OrderCardUserNum, "反结账重新读取卡")
                                 : params::ReadCardUserByPrintedNum(order.OrderPrintedNum, "", "挂单重新读取卡");
        } catch (const std::exception &e) {
            log.LogError(core::Format("读取卡[%s]失败：%s", masked, std::string(e.what())));
            CardUser.reset();
        }
        if (CardUser) {
            // the stored order keeps no balance: a receipt of this sale shows the card's as read now
            calc::TakeCardBalance(order, *CardUser);
            if (recall)
                log.LogInfo("解挂单据读取卡信息：" + masked);
            ShowOrderOnPaymentBox(&order);
            ShowTip(CardChosenTip(order));
            log.LogInfo(core::Format("%s录入储值卡[%s][%s]", std::string(prefix), order.OrderCardTypeDesc, masked));
            m_view.CardLabel = CardLabelText(order, CardUser.get(), nullptr, cardParams.get(), nullptr);
            order.EnableCardChange = CardUser->CardUserChangeEnabled || (cardParams && cardParams->EnableCardChange);
            order.CardUserChangeEnabled = CardUser->CardUserChangeEnabled;
            const int type = CardUser->CardUserCardType;
            if (calc::IsCardTypeUsedTicketNoDiscount(type) && order.OrderCouponTotalMoney > 0.01
                && !calc::IsEnableCardPayDiscount(type))
                order.UsedTicketNoDiscount = true;
        }
    }
    const bool hasCustomerId = !order.CustomerId.empty() && order.CustomerId != "0";
    const bool memberByNum = byCardUserNum && !hasCustomerId && order.OrderCardUserNum != 0;
    if (hasCustomerId || memberByNum) {
        try {
            Customer = memberByNum ? params::ReadMemberByCardUserNum(order.OrderCardUserNum, "反结账读取会员")
                                   : params::ReadMemberById(order.CustomerId);
        } catch (const std::exception &e) {
            log.LogError(std::string("读取会员失败：") + e.what());
            Customer.reset();
        }
        if (memberByNum && Customer && Customer->CustomerId != 0) {
            // The order names its member from now on, as when the member is entered.
            order.CustomerId = std::to_string(Customer->CustomerId);
            order.CustomerLevel = Customer->Level;
        }
        if (calc::IsUsedTicketNoDiscount(order.OrderCardType, order.CustomerLevel) && order.OrderCouponTotalMoney > 0.01)
            order.UsedTicketNoDiscount = true;
        if (Customer) {
            if (recall)
                log.LogInfo("解挂单据读取会员信息：" + order.CustomerId);
            std::shared_ptr<const model::TPosPersistenceParam> crm;
            try {
                crm = params::GetCrmMemberParam(*m_env.Prompt);
            } catch (const std::exception &e) {
                log.LogError(std::string("读取会员参数失败：") + e.what());
            }
            if (params::IsCardChangeMigrateToCustomer()) {
                order.CardChangeBalance = Customer->CoinWalletBalance;
                order.EnableCardChange = Customer->CustomerEnableCoinWallet || (crm && crm->EnableCoinWallet);
                order.CardUserChangeEnabled = Customer->CustomerEnableCoinWallet;
            }
            order.FirstConsumeTime = Customer->NeverConsumed;
            order.CardPoint = Customer->Point;
            order.DefaultPointMultiple = Customer->PointMultiple;
            const std::string levelId = std::to_string(Customer->Level);
            try {
                if (const auto vip = params::FindVipLevelOffline(levelId))
                    order.SupportPaymentTypes = vip->PaymentTypes;
                if (const auto level = params::FindCustomerLevel(levelId); level && !level->CustomerLevelName.empty())
                    order.CustomerLevelName = level->CustomerLevelName;
            } catch (const std::exception &e) {
                // the level only labels the member and narrows the tenders; the order stays
                log.LogError(std::string("读取会员等级失败：") + e.what());
            }
            log.LogInfo(core::Format("%s录入会员[%s][%s]", std::string(prefix), order.CustomerId, order.CustomerLevelName));
            if (CardUser)
                ShowTip(CardChosenTip(order));
            m_view.CardLabel = CardLabelText(order, CardUser.get(), Customer.get(), cardParams.get(), crm.get());
        }
    }
    Notify();
}

void TSaleScreenModel::RereadOrderMember()
{
    model::TPosOrder *order = PeekCurrentOrder();
    if (!order || (!CardUser && !Customer))
        return;
    ReadRecalledMember(*order, false);
    Notify();
}

void TSaleScreenModel::ShowOrderOnPaymentBox(const model::TPosOrder *order)
{
    if (m_env.AlipayBCType >= 1 && m_env.PaymentBox && m_env.PaymentBox->Connected())
        m_env.PaymentBox->ShowOrder(order, m_env.AlipayBCType, platform::NewGuidText());
}

void TSaleScreenModel::ForgetPendingPayment()
{
    if (m_env.Payments)
        m_env.Payments->ClearPendingOnlinePayment();
    ForgetSpokenSaving();
}

} // namespace sale
