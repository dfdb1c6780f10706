// The one routine through which the sale screen hands an order to payment, by payment kind:
// the checks of the order and the cashier, the completion of the order (storehouse, reference
// number, salesman, kit lines, customer group), the coupon checks and the platform-coupon
// redemption, the order-level promotions over a saved copy, then the payment screen of the
// kind; a settled order is freed and a fresh one begins, a cancelled payment gets the saved
// copy back. The checkout-in-progress flag and the final steps are held by guards, so they run
// on every way out, exceptions included.
#include "sale/SaleScreenModel.h"

#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/CalcSession.h"
#include "calc/coupons/CouponRules.h"
#include "calc/coupons/ItemCoupons.h"
#include "calc/coupons/PlatformRedemption.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/OrderPromotions.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/posorder.h"
#include "services/context/HostContext.h"

#include <cmath>
#include <exception>
#include <filesystem>

namespace sale {
namespace {

constexpr const char *kNoSaleLines = "请输入销售单据后在结账，当前交易没有销售项目。";
constexpr const char *kRightsRefused = "该身份权益不支持此支付方式！";
constexpr const char *kCashTip =
    "<FONT size=\"11\">应收金额[%f]实收金额[%f]找零[<FONT color=\"#FF0000\" size=\"18\">%f</FONT>]，</FONT> 完成支付。";

//! The member saving spoken last (process-wide: a second checkout of the same order is quiet).
double g_lastSpokenSaving = 0;

//! The checkout-in-progress flag for the whole routine; its release runs the final steps.
class TCheckoutRunningGuard
{
public:
    TCheckoutRunningGuard(TSaleScreenModel &model, params::TSaleSharedFlags &flags)
        : m_model(model), m_flags(flags)
    {
        m_flags.CheckoutRunning = true;
    }
    ~TCheckoutRunningGuard()
    {
        m_flags.CheckoutRunning = false;
        m_flags.PendingRecognition = 0;
        m_model.FocusInput();
    }
    TCheckoutRunningGuard(const TCheckoutRunningGuard &) = delete;
    TCheckoutRunningGuard &operator=(const TCheckoutRunningGuard &) = delete;

private:
    TSaleScreenModel &m_model;
    params::TSaleSharedFlags &m_flags;
};

//! The saved copy of the order from the promotions on; its release refreshes the suspended
//! count after a settled sale of a numbered order and forgets the order's discount code.
class TSavedCopyGuard
{
public:
    TSavedCopyGuard(TSaleScreenModel &model, const model::TPosOrder &order)
        : m_model(model), Copy(model::CloneOf(order))
    {}
    ~TSavedCopyGuard()
    {
        try {
            if (RefreshCount && Copy && !Copy->OrderNo.empty() && m_model.Paid && m_model.Env().SuspendCount)
                m_model.Env().SuspendCount->RefreshSuspendCount();
        } catch (const std::exception &e) {
            m_model.Env().Session->Log().LogError(std::string("RefreshSuspendCount: ") + e.what());
        }
        m_model.PendingDiscountCode.reset();
    }
    TSavedCopyGuard(const TSavedCopyGuard &) = delete;
    TSavedCopyGuard &operator=(const TSavedCopyGuard &) = delete;

private:
    TSaleScreenModel &m_model;

public:
    std::unique_ptr<model::TPosOrder> Copy;
    //! A refund leaves the suspended orders as they were.
    bool RefreshCount = true;
};

bool ContainsTender(const std::string &text, const char *what)
{
    return text.find(what) != std::string::npos;
}

//! The rights of the member's identity allow the tender (empty rights allow every tender).
bool RightsAllow(const model::TPosOrder &order, const char *tender)
{
    return order.SupportPaymentTypes.empty() || ContainsTender(order.SupportPaymentTypes, tender);
}

//! SaveOrUpdate of the order, the four fields the service does not carry taken over.
std::unique_ptr<model::TPosOrder> SaveKeepingFields(services::IPOSOrderService &service, model::TPosOrder &order)
{
    std::unique_ptr<model::TPosOrder> saved = service.SaveOrUpdate(&order);
    if (!saved)
        throw std::runtime_error("SaveOrUpdate");
    saved->DefaultPointMultiple = order.DefaultPointMultiple;
    saved->CardPoint = order.CardPoint;
    saved->SupportPaymentTypes = order.SupportPaymentTypes;
    saved->BirthDate = order.BirthDate;
    if (!saved->PeekPosOrderDetailArray())
        saved->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    return saved;
}

std::string Trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int CardTypeOf(const model::TCardUser *card)
{
    return card ? card->CardUserCardType : 0;
}

} // namespace

void ForgetSpokenSaving()
{
    g_lastSpokenSaving = 0;
}

void TSaleScreenModel::CashPaymentAction()
{
    Checkout(1);
}

void TSaleScreenModel::CardPaymentAction()
{
    if (!CheckNotPracticeMode() || !CheckOnlineState())
        return;
    Checkout(2);
}

void TSaleScreenModel::OtherAction()
{
    if (m_env.Session->Memos().SaleFlags.CheckoutRunning.load())
        return;
    if (m_env.MoreActions)
        m_env.MoreActions->ShowMoreActions();
    FocusInput();
}

void TSaleScreenModel::Checkout(int kind)
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();

    // 1. Stock-take mode prints the grid as a receipt and settles nothing.
    if (StockCheckMode) {
        std::unique_ptr<model::TPosOrderDetailArray> counted = CollectGridOrderLines();
        if (counted->Count() > 0) {
            // The counted lines are lent to the order for the print only: a later sale must
            // not start with them.
            model::TPosOrder &order = CurrentOrder();
            std::unique_ptr<model::TPosOrderDetailArray> own = order.SetPosOrderDetailArray(std::move(counted));
            order.OrderNo = "盘点模式";
            // The slip names who counted and when; the order itself is not settled by it.
            const std::string payee = order.OrderPayee;
            const core::TDateTime time = order.OrderTime;
            if (order.OrderPayee.empty()) {
                const auto user = session.ActiveUser();
                order.OrderPayee = user ? user->AppUserName : order.OrderOperator;
            }
            if (order.OrderTime.Value() == 0)
                order.OrderTime = session.Now();
            const auto restore = [&order, &payee, time] {
                order.OrderNo.clear();
                order.OrderPayee = payee;
                order.OrderTime = time;
            };
            try {
                // The program always prints through the receipt printer; a screen made without
                // one (a headless tool) says so in the log.
                if (m_env.PrintStockTake)
                    m_env.PrintStockTake(order);
                else
                    log.LogWarn("盘点记录未打印：没有小票打印");
            } catch (...) {
                restore();
                order.SetPosOrderDetailArray(std::move(own));
                throw;
            }
            restore();
            order.SetPosOrderDetailArray(std::move(own));
        }
        return;
    }
    if (AiNewItemMode) {
        prompt.message("上新模式下，不允许结算！");
        return;
    }
    if (!CanSell) {
        prompt.message("当前用户没有[前台销售]权限， 请和管理员联系！");
        return;
    }
    if (AddingItem)
        return;
    params::TSaleSharedFlags &flags = session.Memos().SaleFlags;
    if (flags.CheckoutRunning.load())
        return;
    const TCheckoutRunningGuard running(*this, flags);
    // after the saved copy below is gone
    const TLargeOrderEndGuard largeOrder(*this);
    Paid = false;
    m_view.WeighTotalText.clear();

    if (!m_current) {
        ShowTip(kNoSaleLines);
        return;
    }
    if (const model::TState *state = m_current->PeekOrderState();
        state && model::StateContains(*state, model::PosOrderStateCompleted())) {
        ShowTip("当前销售单据已结账。");
        return;
    }
    if (!ReturnMode && m_env.CouponOffer)
        m_env.CouponOffer->RemindMemberCoupons(*m_current);
    if (!CheckBranchCloseTime())
        return;
    if (calc::OrderHasNoSaleLines(*m_current)) {
        ShowTip(kNoSaleLines);
        return;
    }

    // 12. The kind's tender must be allowed.
    const auto paymentTypes = params::GetPosPaymentTypeParams();
    if (kind == 1 && !RightsAllow(*m_current, "现金")) {
        prompt.message(kRightsRefused);
        return;
    }
    if (kind == 2) {
        if (!paymentTypes || !params::IsPaymentTypeUsable(*paymentTypes, "储值卡", 1)) {
            prompt.message("不支持会员卡结算！");
            return;
        }
        if (!RightsAllow(*m_current, "储值卡")) {
            prompt.message(kRightsRefused);
            return;
        }
        std::string authoriser;
        if (!params::CheckPrivilege("消费卡消费", authoriser, "查询"))
            return;
    }
    if (kind == 3 || kind == 5) {
        if (!RightsAllow(*m_current, "第三方在线支付")) {
            prompt.message(kRightsRefused);
            return;
        }
        if (!params::IsOnlinePaymentTypeAvailable()) {
            prompt.message("不支持线上结算！");
            return;
        }
        if (!calc::CheckCouponPaymentType(*m_current, "第三方在线支付"))
            return;
    }

    calc::RecalcPosOrder(*m_current, true, 0);
    const auto sale = params::GetPosSaleParam();
    if (m_current->StorehouseNum == 0) {
        ShowTip("请选择出货仓库，出货仓库不能为空。");
        return;
    }
    if (sale && sale->NeedRefBillNo && m_current->OrderRefBillNo.empty()) {
        ShowTip("请输入参考单据号，参考单据号不能为空。");
        return;
    }
    if (sale && sale->NeedSaleman && m_current->OrderSoldBy.empty()) {
        params::TCachedLists *lists = session.CachedLists();
        const auto salesmen = lists ? lists->GetBranchSalesmen() : params::TRecordView<model::TEmployee>{};
        if (!salesmen.empty()) {
            const model::TEmployee *chosen = m_env.Dialogs ? m_env.Dialogs->SelectWaiter(salesmen.Items) : nullptr;
            if (!chosen) {
                ShowTip("请输入销售员，销售员不能为空。");
                return;
            }
            m_current->OrderSoldBy = chosen->EmployeeName;
            m_current->EmployeeNum = chosen->EmployeeNum;
            FillOrderDetailsEmployee(m_current.get());
            ShowOrderSummary(m_current.get());
            ShowTip(core::Format("已选择销售员[%s]", chosen->EmployeeName));
        }
    }
    // The salesperson is written in the kit lines' pass: a long order is walked once for both.
    const int linesBefore = m_current->PeekPosOrderDetailArray() ? m_current->PeekPosOrderDetailArray()->Count() : 0;
    if (!PrepareKitAndLotLines(*m_current, true))
        return;
    if ((m_current->PeekPosOrderDetailArray() ? m_current->PeekPosOrderDetailArray()->Count() : 0) != linesBefore)
        RefreshOrderView(m_current.get());
    if (sale && sale->NeedPosOrderUserGroup) {
        params::TCachedLists *lists = session.CachedLists();
        const auto card = lists ? lists->GetBranchCardParam() : nullptr;
        if (!(card && card->ExceptNeedPosOrderUserGroup)) {
            const std::optional<std::string> group = prompt.selectCustomerGroup();
            if (!group)
                return;
            m_current->OrderUserGroup = *group;
        }
    }
    log.LogInfo("开始结算流程");

    // The coupon checks and the platform redemption concern coupon lines only: one look over a
    // long order spares each of them its own.
    const bool hasCouponLines = calc::OrderHasCouponLine(*m_current);
    // 21. The coupon checks against the items.
    if (!ReturnMode && hasCouponLines) {
        if (params::OrderHasCouponCategory(m_current.get(), "购物抵用券")) {
            if (calc::CheckRedundantCoupons(*m_current, prompt))
                return;
        } else if (params::OrderHasCouponCategory(m_current.get(), "商品券")
                   || params::OrderHasCouponCategory(m_current.get(), "指定门槛券")) {
            if (params::OrderHasCouponCategory(m_current.get(), "指定门槛券")
                && calc::IsThresholdCouponUnmet(*m_current, prompt)) {
                RefreshOrderView(m_current.get());
                return;
            }
            if (calc::HasZeroValueCouponLine(*m_current, prompt)) {
                RefreshOrderView(m_current.get());
                return;
            }
        }
    }
    // 22. Platform coupons are redeemed at their platforms before payment, on a saved order.
    if (!ReturnMode && hasCouponLines && params::OrderHasPlatformCoupon(m_current.get())) {
        const std::shared_ptr<services::IPOSOrderService> service = m_env.OrderService ? m_env.OrderService() : nullptr;
        const std::shared_ptr<services::rpc::IPlatformCoupons> platforms =
            m_env.PlatformCoupons ? m_env.PlatformCoupons() : nullptr;
        if (!service || !platforms) {
            prompt.message(std::string("RedeemOrderCoupons") + kNotBuiltText);
            return;
        }
        if (m_current->OrderNo.empty())
            ReplaceCurrentOrder(SaveKeepingFields(*service, *m_current));
        static const core::SystemClock systemClock;
        const core::IClock &clock = m_env.Clock ? *m_env.Clock : static_cast<const core::IClock &>(systemClock);
        calc::coupons::PlatformRedemptionContext context{
            *platforms, prompt, clock, session.BookCode(), session.BranchNum(),
            calc::coupons::ShowsOrderRedemptionProgress(m_env.BroadcastRunning && m_env.BroadcastRunning()), {}};
        context.Trace = m_env.CouponTrace;
        std::string message, refused;
        if (!calc::coupons::RedeemOrderCoupons(*m_current, message, refused, true, context)) {
            if (!message.empty())
                prompt.message(message);
            RefreshOrderView(m_current.get());
            return;
        }
        log.LogInfo("开始保存单据数据V2");
        ReplaceCurrentOrder(SaveKeepingFields(*service, *m_current));
        log.LogInfo("完成保存单据数据V2");
        RefreshOrderView(m_current.get());
    }

    // 23. From here a cancelled payment gets this copy back.
    TSavedCopyGuard saved(*this, *m_current);

    bool promotionsChanged = false;
    if (!ReturnMode && m_env.OrderPromotions) {
        calc::IOrderPromotions &promotions = *m_env.OrderPromotions;
        bool &changed = promotionsChanged;
        const bool rewarded = promotions.ApplyMoneyReward(*m_current, CardTypeOf(CardUser.get()));
        if (rewarded) {
            ShowOrderSummary(m_current.get());
            FillOrderDetailGrid(*m_current);
        }
        changed |= rewarded;
        changed |= promotions.ApplyPolicyQuantity(*m_current);
        changed |= promotions.ApplyPackagePromotions(*m_current);
        changed |= promotions.ApplyPolicyDiscount(*m_current);
        if (kind != 2 && kind != 4 && !rewarded)
            changed |= promotions.ApplyBuyNPresentsOfOrder(*m_current, false);
        if (changed) {
            calc::RecalcPosOrder(*m_current, true, 0);
            RefreshOrderView(m_current.get());
        }
    }
    log.LogInfo("完成促销计算");
    // An order that had no coupon line and that the promotions left as it was has none now:
    // the check would only walk it twice.
    if ((hasCouponLines || promotionsChanged) && !calc::CheckOrderCoupons(*m_current, true, prompt))
        return;

    // 27. The member saving, spoken once per amount.
    if (const auto pos = session.PosConfig(); pos && pos->PosOption.DiscountVoice && m_env.Speech
        && m_env.Speech->Loaded() && !ReturnMode && !m_current->CustomerId.empty()) {
        const double saving = m_current->OrderDiscountMoney;
        if (saving - pos->PosOption.DiscountMoney > 0.0001 && std::fabs(saving - g_lastSpokenSaving) > 0.0001) {
            g_lastSpokenSaving = saving;
            m_env.Speech->Speak(core::Format("本单会员可优惠%.2f", saving) + "元");
        }
    }
    // 28. Return mode settles the refund, or comes back to pay it as a sale.
    EReturnSettled returned = EReturnSettled::AsSale;
    if (ReturnMode && m_env.ReturnSettlement)
        returned = m_env.ReturnSettlement->SettleReturn(*m_current, kind);
    if (returned == EReturnSettled::Refused) {
        // the refusal was shown: the order goes back to what it was before the settlement
        ReplaceCurrentOrder(std::move(saved.Copy));
        RefreshOrderView(m_current.get());
        return;
    }

    if (returned == EReturnSettled::AsSale && m_current->PeekPaymentArray())
        m_current->SetPaymentArray(std::make_unique<model::TPaymentArray>());
    if (!m_env.Payments) {
        prompt.message(std::string("IPaymentScreens") + kNotBuiltText);
        return;
    }
    IPaymentScreens &payments = *m_env.Payments;

    // The settled sequence: the tip, the screens after a sale, a fresh order. A refund has no
    // promotion notice, winner, evaluation or closing-time check of a sale.
    auto settled = [&](std::unique_ptr<model::TPosOrder> order, const std::string &tip, bool changeWindow,
                       bool winnerAndEvaluation, bool asSale = true) {
        RefreshOrderView(nullptr);
        ShowTip(tip);
        if (asSale && calc::HasCalcSession()) {
            const std::string notice = calc::CalcSession().Limited().GetLimitedPromotionNotice();
            if (!notice.empty())
                ShowTip(notice);
        }
        if (m_env.CustomerScreen)
            m_env.CustomerScreen->ShowOrder(order.get(), 0);
        const auto pos = session.PosConfig();
        if (changeWindow && pos && pos->PosOption.EnableShowAfterPayment)
            payments.ShowChangeWindow(*order);
        if (winnerAndEvaluation) {
            if (calc::HasWinningStoredValueCardPayment(*order))
                prompt.message(core::Format("恭喜会员卡号为[%s]的会员中奖！", order->OrderPrintedNum));
            if (m_env.RequireEvaluation && m_env.RequireEvaluation()) {
                const int answer = payments.AskOrderEvaluation("请等待顾客评价");
                if (answer > 3) {
                    if (m_env.EvaluationUpload)
                        m_env.EvaluationUpload->StartOrderEvaluationUpload(*order, answer);
                    else
                        log.LogWarn(std::string("StartOrderEvaluationUpload") + kNotBuiltText);
                }
            }
        }
        order.reset();
        m_current.reset();
        if (m_env.Scale)
            m_env.Scale->SetContinuousWeight(0);
        Paid = true;
        if (asSale)
            CheckBranchCloseTime();
        if (m_env.RunBroadcastCommands)
            m_env.RunBroadcastCommands();
    };
    // The cancelled sequence: the copy from before this checkout's promotions comes back. The
    // copy itself becomes the order: it is freed at the end of the routine anyway, so a second
    // deep copy of it would only cost the time of one.
    auto cancelled = [&] {
        std::unique_ptr<model::TPosOrder> restored = std::move(saved.Copy);
        if (session.TenantLists().Contains(config::tenantlist::StoreDataPreload, session.BookCode())
            && !restored->CustomerId.empty()) {
            restored->OrderCardUser.clear();
            restored->OrderCardTypeDesc.clear();
            restored->OrderPrintedNum.clear();
            restored->CustomerLevelName.clear();
            restored->CustomerId.clear();
            restored->OrderCardUserNum = 0;
            restored->CardChangeBalance = 0;
            restored->CustomerLevel = 0;
            restored->OrderCardType = 0;
            restored->EnableCardChange = false;
            restored->CardUserChangeEnabled = false;
            restored->FirstConsumeTime = false;
            restored->UsedTicketNoDiscount = false;
            CardUser.release();
            Customer.release();
        }
        ReplaceCurrentOrder(std::move(restored));
        RefreshOrderView(m_current.get());
        ShowTip("收款结账取消。");
    };
    auto cashTip = [](const model::TPosOrder &o) {
        return core::Format(kCashTip, o.OrderPaymentMoney, calc::SumPaymentReceive(o), o.OrderChange);
    };

    if (returned == EReturnSettled::Refunded) {
        saved.RefreshCount = false;
        const std::string tip = cashTip(*m_current);
        settled(std::move(m_current), tip, true, false, false);
        return;
    }
    if (returned == EReturnSettled::Cancelled) {
        cancelled();
        m_view.WeighTotalText = core::FormatFloat("#,##0.00", calc::SumReturnPaymentMoney(*m_current));
        Notify();
        return;
    }

    switch (kind) {
    case 1: {
        log.LogInfo("开始现金结算");
        if (payments.ShowCashPayment(m_current)) {
            log.LogInfo("完成现金结算");
            const std::string tip = cashTip(*m_current);
            settled(std::move(m_current), tip, true, true);
        } else {
            log.LogInfo("取消现金结算");
            // the cash screen worked on the order itself: a number it drew stays with the sale
            if (m_current && !m_current->OrderNo.empty())
                saved.Copy->OrderNo = m_current->OrderNo;
            cancelled();
        }
        break;
    }
    case 0: {
        log.LogInfo("开始计算结算");
        std::string tender = calc::DefaultTenderOfOrder(*m_current);
        const double wallet = m_current->CardChangeBalance;
        const auto crm = params::GetCrmMemberParam(prompt);
        const bool coinWallet = crm && crm->EnableCoinWallet;
        if (((params::IsCardChangeEnabled() && std::fabs(wallet) > 0.001)
             || (params::IsCardChangeMigrateToCustomer() && !coinWallet && std::fabs(wallet) > 0.001))
            && paymentTypes && params::IsPaymentTypeUsable(*paymentTypes, "零钱包", 1)
            && RightsAllow(*m_current, "零钱包"))
            tender = "零钱包";
        if (crm && crm->CoinWalletHintWhenOrderSatisfy) {
            tender.clear();
            if (wallet > 0.001 && wallet - m_current->OrderPaymentMoney > -0.0001)
                tender = "零钱包";
        }
        if (payments.ShowTouchPayment(m_current, tender)) {
            log.LogInfo("完成计算结算");
            const std::string tip = cashTip(*m_current);
            settled(std::move(m_current), tip, true, true);
        } else {
            log.LogInfo("取消计算结算");
            cancelled();
        }
        break;
    }
    case 2:
    case 4: {
        log.LogInfo("开始卡结算");
        if (session.TenantLists().Contains(config::tenantlist::ThirdPartyPayment, session.BookCode()) && sale
            && sale->EnableCardOrPosClient && !m_current->ClientFid.empty()) {
            prompt.message("当前单据已有客户关联，不允许使用卡结算功能！");
            return;
        }
        std::string medium = "电子卡";
        if (kind == 2) {
            const std::optional<std::string> chosen = payments.ChooseCardStorage();
            if (!chosen)
                return;
            medium = *chosen;
        }
        if (payments.PayByCardWithTouchPayment(m_current, medium)) {
            log.LogInfo("完成卡结算");
            const std::string tip =
                core::Format("<FONT size=\"11\">单据已卡结算，金额[%f]。</FONT>", m_current->OrderPaymentMoney);
            settled(std::move(m_current), tip, false, true);
        } else {
            log.LogInfo("取消卡结算");
            cancelled();
        }
        break;
    }
    case 3:
    case 5: {
        if (session.PracticeMode()) {
            prompt.tip("当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
            return;
        }
        log.LogInfo("开始线上结算:");
        const std::string code = kind == 5 ? params::ToHalfWidth(Trimmed(m_view.InputText)) : std::string();
        int step = 0;
        int result = 0;
        try {
            result = payments.PayOnlineWithTouchPayment(m_current, step, "", code, 1);
        } catch (const std::exception &e) {
            flags.CheckoutRunning = false;
            log.LogError(core::Format("线上结算失败错误[%s][%d]！", e.what(), step));
            if (step >= 8) {
                log.LogInfo("结账成功，出现单据异常;");
                const std::string orderNo = m_current ? m_current->OrderNo : std::string();
                // The recovery file is the only record of a sale paid at the server but perhaps
                // not stored here: it goes only once the order service has it completed.
                if (!orderNo.empty() && !m_env.ProgramFolder.empty()) {
                    const std::filesystem::path file =
                        std::filesystem::path(m_env.ProgramFolder) / "PosOrders" / orderNo;
                    bool completed = false;
                    try {
                        const auto service = m_env.OrderService ? m_env.OrderService() : nullptr;
                        const auto stored = service ? service->Read(orderNo) : nullptr;
                        completed = stored && stored->PeekOrderState()
                                    && model::StateContains(*stored->PeekOrderState(),
                                                            model::PosOrderStateCompleted());
                    } catch (const std::exception &readError) {
                        log.LogError(core::Format("单据[%s]读取失败：%s", orderNo, readError.what()));
                    }
                    std::error_code ignored;
                    if (completed)
                        std::filesystem::remove(file, ignored);
                    else if (std::filesystem::exists(file, ignored))
                        log.LogError(core::Format("单据[%s]线上已支付但本地未完成，恢复文件保留待异常单据处理", orderNo));
                }
                RefreshOrderView(nullptr);
                if (m_env.CustomerScreen)
                    m_env.CustomerScreen->ShowOrder(m_current.get(), 0);
                m_current.reset();
                Paid = true;
                CheckBranchCloseTime();
                if (m_env.RunBroadcastCommands)
                    m_env.RunBroadcastCommands();
            } else {
                prompt.systemBox("提示", core::Format("线上结算错误[%s], 请重新结账或者整单取消操作！", e.what()),
                                 core::SystemIcon::Information);
            }
            return;
        }
        if (result == 1) {
            log.LogInfo("完成线上结算; AStep:" + std::to_string(step));
            const std::string tip =
                core::Format("<FONT size=\"11\">单据已结算，线上支付，金额[%f]。</FONT>", m_current->OrderPaymentMoney);
            settled(std::move(m_current), tip, false, false);
        } else {
            log.LogInfo("取消线上结算; AStep:" + std::to_string(step));
            cancelled();
            if (m_env.CustomerScreen)
                m_env.CustomerScreen->ShowOrder(m_current.get(), 0);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace sale
