#include "cards/detail/DepositRefundChecks.h"

#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "model/state.h"

#include <exception>

namespace cards {

namespace {

constexpr double kTolerance = 0.0001;
constexpr std::int64_t kHourMs = 60 * 60 * 1000;
constexpr std::int64_t kTenMinutesMs = 10 * 60 * 1000;

std::int64_t AgeMs(const core::IClock &clock, core::TDateTime since)
{
    return clock.Now() > since ? core::MillisecondsBetween(clock.Now(), since) : 0;
}

//! The first refusal of the selected record; empty when it may be refunded.
std::string RecordRefusal(const DepositRefundCheckInput &in, double balance)
{
    const model::TCardDeposit &d = *in.Deposit;
    if (balance < d.DepositMoney)
        return "卡内余额不足，无法退款";
    if (in.Points < d.DepositPoint)
        return "卡内积分不足，无法退款";
    if (d.DepositMoney <= 0)
        return "该订单储值金额小于零，无法退款";
    if (d.DepositPaymentTypeName == "积分")
        return "积分储值，无法退款";
    if (d.DepositRepealed)
        return "该储值单据已退款，无法再次退款";
    if (d.ShiftTableNum != in.ShiftTableNum || d.ShiftTableBizday != in.ShiftTableBizday)
        return "非本班次的存款，无法退款";
    return {};
}

} // namespace

std::optional<DepositRefundPlan> CheckDepositRefund(const DepositRefundCheckInput &in,
                                                    const DepositRefundCheckParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    const core::IClock &clock = *parts.Clock;
    if (parts.CheckRefundRight && !parts.CheckRefundRight())
        return std::nullopt;
    const model::TCardUser empty;
    const model::TCardUser &card = in.Card ? *in.Card : empty;
    // The deadline day counts to its last millisecond.
    if (in.CardTypeWithDeadline
        && clock.Now() >= core::IncDay(core::DateOf(card.CardUserDeadline), 1)) {
        prompt.message("当前消费卡用户已过有效期，不能继续使用！");
        return std::nullopt;
    }
    if (!in.Deposit) {
        prompt.message("请先选择单据！");
        return std::nullopt;
    }
    const model::TCardDeposit &deposit = *in.Deposit;
    const model::TCardBalance *balance = card.PeekCardBalance();
    const double money = balance ? balance->CardBalanceMoney : 0;
    const double present = balance ? balance->CardBalancePresentMoney : 0;
    if (const std::string refusal = RecordRefusal(in, money); !refusal.empty()) {
        prompt.message(refusal);
        return std::nullopt;
    }
    if (deposit.DepositPaymentTypeName == "会员卡储值券") {
        const std::int64_t age = AgeMs(clock, deposit.DepositDate);
        if (age >= kHourMs) {
            prompt.message("储值时间已超过 1小时，无法退款处理！");
            return std::nullopt;
        }
        if (deposit.DepositMemo.find("美团") != std::string::npos && age >= kTenMinutesMs
            && parts.IsMeituanRetailAuthWay && parts.IsMeituanRetailAuthWay()) {
            prompt.message("美团券不允许撤销，已超过反核销时间！");
            return std::nullopt;
        }
    }
    if (in.CardInitDepositTenant) {
        std::unique_ptr<model::TCardDeposit> central;
        try {
            central = parts.ReadCentralDeposit(deposit.DepositFid);
        } catch (const std::exception &e) {
            prompt.systemBox("提示", e.what(), core::SystemIcon::Error);
            return std::nullopt;
        }
        if (central && central->DepositRefundableMoney > kTolerance
            && deposit.DepositMoney - central->DepositRefundableMoney > kTolerance) {
            prompt.message(core::Format("当前存款单据存款金额退款金额不允许大于金额[%.2f]！",
                                        central->DepositRefundableMoney));
            return std::nullopt;
        }
    }
    DepositRefundPlan plan;
    try {
        plan.GiftCoupons = parts.ReadGiftCoupons(deposit.DepositFid + "A");
    } catch (const std::exception &e) {
        prompt.systemBox("提示", core::Format("查询存款赠券失败[%s]", std::string(e.what())), core::SystemIcon::Error);
        return std::nullopt;
    }
    if (!plan.GiftCoupons)
        plan.GiftCoupons = std::make_unique<model::TTicketSendDetailArray>();
    bool couponUsed = false;
    for (int i = 0; i < plan.GiftCoupons->Count() && !couponUsed; ++i) {
        const model::TState *state = (*plan.GiftCoupons)[i]->PeekTicketSendDetailState();
        couponUsed = state && state->Code == 3;
    }
    if (couponUsed) {
        if (in.DisableCancelDepositWithCoupon) {
            prompt.message("赠券已核销的存款单，不允许退款！");
            return std::nullopt;
        }
        if (!prompt.confirm("原单赠券已核销，是否继续退款？"))
            return std::nullopt;
    }
    plan.Principal = money - present;
    const double gift = deposit.DepositMoney - deposit.DepositCash;
    if (gift > kTolerance && gift - present > kTolerance
        && !prompt.confirm(core::Format("储值卡赠金[%.2f]不足，是否用本金[%.2f]补足？", present, plan.Principal)))
        return std::nullopt;
    if (deposit.DepositCash - plan.Principal > kTolerance) {
        prompt.message(core::Format("付款金额退款不允许大于本金[%.2f]！", plan.Principal));
        return std::nullopt;
    }
    return plan;
}

std::unique_ptr<model::TCardDeposit> DepositReversal(const model::TCardDeposit &deposit,
                                                     const model::TCardUser &card,
                                                     const DepositReversalContext &context)
{
    auto reversal = model::CloneOf(deposit);
    const model::TCardBalance *balance = card.PeekCardBalance();
    reversal->DepositFid = context.Fid;
    reversal->DepositMoney = -deposit.DepositMoney;
    reversal->DepositPoint = -deposit.DepositPoint;
    reversal->DepositCash = -deposit.DepositCash;
    reversal->DepositBalance = balance ? balance->CardBalanceMoney : 0;
    reversal->DepositPresentBalance = balance ? balance->CardBalancePresentMoney : 0;
    reversal->BranchNum = context.BranchNum;
    reversal->DepositBranchName = context.BranchName;
    reversal->DepositDate = context.Now;
    reversal->DepositOperator = context.Operator;
    reversal->DepositCount = card.CardUserDepositCount + 1;
    reversal->DepositType = "反存款";
    reversal->DepositAntiFid = deposit.DepositFid;
    reversal->DepositPrintedNum = card.CardUserPrintedNum;
    reversal->DepositPhysicalNum = card.CardUserPhysicalNum;
    reversal->DepositRepealed = false;
    if (!context.CustomerId.empty())
        reversal->CustomerId = context.CustomerId;
    return reversal;
}

} // namespace cards
