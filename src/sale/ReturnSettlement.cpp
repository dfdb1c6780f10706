/*
 * Decides how a return's money goes back and prepares the return order for it. SettleReturn drives
 * the rest: it checks the sale's payments, prices a partly returned times-card sale, asks whether
 * the refund can follow the sale's own payments, then takes the whole-return or the partial-return
 * path before the refund dialog. The sale and the dialog come from the screen model, so
 * OriginalOrder must be set beforehand. Helpers that answer false have already shown their
 * message, and SettleReturn turns that into Refused without a second one. The return order is
 * changed in place along the way, and the coupon list for the dialog is filled with copies.
 */
#include "sale/ReturnSettlement.h"

#include "sale/SaleScreenModel.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "params/payment/PaymentRules.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace sale {

namespace {

//! An order sold with a times card.
constexpr int kTimesCardSaleType = 10;
constexpr const char *kPointTender = "积分消费";
constexpr const char *kGiftCardTender = "礼品卡";
constexpr const char *kDouyinCardTender = "抖音惠享卡";
constexpr const char *kPointPartialRefused = "积分消费支付方式不支持部分退货！";
//! The outside platforms whose coupon a member-centre read is not needed for.
constexpr const char *kCouponPlatforms[] = {"抖音V2", "快手", "支付宝", "美团"};

// The platform is recognised by its name occurring anywhere in the memo, so text before or after
// the name does not matter. An empty memo names no platform.
bool NamesCouponPlatform(const std::string &memo)
{
    for (const char *platform : kCouponPlatforms)
        if (memo.find(platform) != std::string::npos)
            return true;
    return false;
}

//! The sale's coupon parameter gives the coupon its price when the line has none.
void FillCouponPrice(model::TPosOrderDetail &line)
{
    // A price below 0.001 counts as none, and a parameter price of 0.001 or less is not used. A
    // line at 0 with a parameter price of 5.00 becomes 5.00, while a line already at 3.00 keeps
    // it.
    const params::TicketParamPtr param = params::FindTicketParamByName(line.OrderDetailItem);
    if (param && param->TicketItemPrice > 0.001 && line.OrderDetailOnlinePrice < 0.001)
        line.OrderDetailOnlinePrice = param->TicketItemPrice;
}

//! Shares `whole` out over the kit lines by their payment money, rounded down to the fen; the
//! last kit line takes what is left, so the kit lines always add up to the line's value.
void ShareOverKits(model::TPosOrderDetail &line,
                   double whole,
                   double model::TPosOrderKitDetail::*field)
{
    // The kit list is dereferenced unchecked, so callers must first see that KitLineCount is above
    // zero.
    model::TPosOrderKitDetailArray &kits = *line.PeekPosOrderKitDetailList();
    double given = 0;
    for (int k = 0; k < kits.Count(); ++k) {
        model::TPosOrderKitDetail &kit = *kits[k];
        kit.*field = 0;
        double share = 0;
        // The last kit takes the remainder instead of its own rounded share. With 1.00 to share
        // over three kits of equal payment money, the first two get 0.33 each and the last gets
        // 0.34.
        if (k == kits.Count() - 1) {
            share = whole - given;
        } else if (line.OrderDetailPaymentMoney >= 0.001) {
            // The division needs a line payment of at least 0.001. Below that, the kits before the
            // last keep 0 and the last one receives the whole value.
            share = core::RoundMoney("舍零", "分",
                                     kit.OrderKitDetailPaymentMoney / line.OrderDetailPaymentMoney * whole);
            // never past the line's value, whatever its sign
            if (std::fabs(share + given) > std::fabs(whole))
                share = whole - given;
        }
        given += share;
        kit.*field = share;
    }
}

} // namespace

// Answers AsSale when there is no original route, Refused when a rule stopped the return, and
// Refunded or Cancelled according to the refund dialog. The order of the steps matters: payment
// refusals come before any change to the order, and the times-card pricing comes before the route
// is asked about, so it also holds for a refund that ends up paid as a sale.
EReturnSettled TReturnSettlement::SettleReturn(model::TPosOrder &order, int kind)
{
    (void)kind;
    // This is a borrowed pointer, set when the return's source order was loaded. The sale stays
    // owned by the screen model.
    model::TPosOrder *sale = m_model.OriginalOrder;
    IPaymentScreens *payments = m_model.Env().Payments;
    // Without the sale or the refund dialog there is no route to go back along.
    if (!sale || !payments)
        return EReturnSettled::AsSale;
    // Decided once here and handed on, so the payment rules, the times-card pricing and the choice
    // of path agree on whether the return is whole.
    const bool whole = calc::IsWholeReturn(*sale, order);
    if (!PaymentsAllow(*sale, whole))
        return EReturnSettled::Refused;
    if (sale->OrderSaleType == kTimesCardSaleType && !PriceTimesCardLines(order, whole))
        return EReturnSettled::Refused;

    // Holds this call's own copies of the coupon lines and outlives the dialog that reads them. A
    // partial return leaves it empty and `untracked` false.
    model::TPosOrderDetailArray refunded;
    bool untracked = false;
    if (!payments->CanRefundToOriginal(*sale, order))
        return EReturnSettled::AsSale;
    if (whole) {
        // Prices are restored before the coupons are collected, because collecting may add coupon
        // lines to the order and the restoring loop runs over every line it finds.
        RestoreSalePrices(*sale, order);
        if (!CollectSaleCoupons(*sale, order, refunded, untracked))
            return EReturnSettled::Refused;
    } else if (!SettlePartialReturn(*sale, order)) {
        return EReturnSettled::Refused;
    }
    return payments->ShowRefund(*sale, order, &refunded, untracked) ? EReturnSettled::Refunded
                                                                    : EReturnSettled::Cancelled;
}

// The rules run in a fixed order and the first refusal ends the check, so the cashier sees one
// message even if several payments stand in the way.
bool TReturnSettlement::PaymentsAllow(const model::TPosOrder &sale, bool whole)
{
    core::IPrompt &prompt = *m_model.Env().Prompt;
    // Points block a partial return but not a whole one.
    if (calc::HasPaymentType(sale, kPointTender) && !whole) {
        prompt.message(kPointPartialRefused);
        return false;
    }
    // The usability question is a port that may be unset. A gift card is refused when the port is
    // set and answers false for that payment.
    const auto &usable = m_model.Env().ReversePorts.IsGiftCardUsable;
    if (const model::TPayment *gift = calc::FindPayment(sale, kGiftCardTender); gift && usable && !usable(*gift)) {
        prompt.message("当前礼品卡已锁定，无法退货！");
        return false;
    }
    // This tender refuses the return whether it is whole or partial, which is why `whole` is not
    // consulted.
    if (calc::HasPaymentType(sale, kDouyinCardTender)) {
        prompt.message("当前单据存在抖音惠享卡，无法退货！");
        return false;
    }
    return true;
}

// Works in two passes over the lines: the first checks quantities and the second prices them. An
// order without a line list has nothing to price and passes.
bool TReturnSettlement::PriceTimesCardLines(model::TPosOrder &order, bool whole)
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return true;
    // Every quantity is checked before any line changes: a refusal leaves the order as it was.
    for (int i = 0; i < lines->Count(); ++i) {
        // The distance to the truncated quantity is compared with a small tolerance, so a value a
        // hair above a whole number passes. A quantity of 2.5 or -2.5 leaves 0.5 and is refused.
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (calc::IsItemLine(line) && std::fabs(line.OrderDetailAmount - std::trunc(line.OrderDetailAmount)) > 0.0001) {
            m_model.Env().Prompt->message("次卡单据明细商品只能整数退款，不支持小数退货处理！");
            return false;
        }
    }
    // A whole return needs the quantity check but no share, so its lines leave here unchanged.
    if (whole)
        return true;
    // Lines with a zero original or returned quantity are skipped, since both quantities are
    // divisors below.
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *(*lines)[i];
        if (!calc::IsItemLine(line) || std::fabs(line.OrderDetailOriAmount) < 0.0001
            || std::fabs(line.OrderDetailAmount) < 0.0001)
            continue;
        // The share is the returned part of the quantity sold. For 4 sold at 20.00 in all and 2
        // returned, the share is 0.5, the payment becomes 10.00 and the price 10.00 / 2 = 5.00.
        const double share = line.OrderDetailAmount / line.OrderDetailOriAmount;
        line.OrderDetailPaymentMoney = share * line.OrderDetailOriPaymentMoney;
        line.OrderDetailMoney = line.OrderDetailPaymentMoney;
        line.OrderDetailPrice = line.OrderDetailPaymentMoney / line.OrderDetailAmount;
        // The standard price is set equal to the new price, which leaves no difference to show as
        // a discount, hence the 0 that follows.
        line.OrderDetailStdPrice = line.OrderDetailPrice;
        line.OrderDetailDiscount = 0;
        // Both amounts are scaled by the share, but the second also changes sign. With a share of
        // 0.5, a share discount of 4.00 becomes -2.00, while a times-card share of 4.00 becomes
        // 2.00.
        line.ExCardSaleShareDiscount = share * line.ExCardSaleShareDiscount;
        line.OrderDetailShareDiscount = -share * line.OrderDetailShareDiscount;
        if (calc::KitLineCount(line) > 0) {
            // ShareOverKits weighs the kits by their payment money, so they are reapportioned to
            // the line's new payment before the two discounts are shared out.
            calc::ReapportionKitDetails(line);
            ShareOverKits(line, line.ExCardSaleShareDiscount, &model::TPosOrderKitDetail::KitExCardSaleShareDiscount);
            ShareOverKits(line, line.OrderDetailShareDiscount, &model::TPosOrderKitDetail::OrderKitDetailShareDiscount);
        }
    }
    return true;
}

// Applies when the sale parameter shares discounts over the lines; otherwise, or without a
// parameter, the order keeps the prices it came with.
void TReturnSettlement::RestoreSalePrices(const model::TPosOrder &sale, model::TPosOrder &order)
{
    const auto param = params::GetPosSaleParam();
    if (!param || !param->EnableDiscountShare)
        return;
    params::ISessionState &session = *m_model.Env().Session;
    // Share discounts are ignored unless the cashier agreed to go on without a server copy, which
    // is what ReturnWithoutApportioning records.
    order.IgnoreShareDiscount = !m_model.ReturnWithoutApportioning;
    // Either the tenant list or the sale parameter is enough to cut to the fen. An amount of 3.856
    // then gives 3.85, where ordinary rounding gives 3.86.
    const bool cutToFen = session.TenantLists().Contains(config::tenantlist::RoundDownToFen, session.BookCode())
                          || param->ItemRoundToFen;
    const char *mode = cutToFen ? "舍零" : "四舍五入";
    // these tenants keep the sale's line money unless coupons or a manager discount are to share
    const bool recalc = !session.TenantLists().Contains(config::tenantlist::RefundLineRecalcTenants, session.BookCode())
                        || sale.OrderCouponTotalMoney > 0.001 || sale.OrderMgrDiscountMoney > 0.001;
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *(*lines)[i];
        // The member price becomes the standard price, and the discount computed below is measured
        // against it.
        line.OrderDetailStdPrice = line.OrderDetailMemberPrice;
        line.OrderDetailPaymentMoney = line.OrderDetailOriPaymentMoney;
        line.OrderDetailMoney = line.OrderDetailOriPaymentMoney;
        line.OrderDetailNotNeedCalc = true;
        // A weighed line whose rounding rule applies is rounded to the jiao, a tenth of a yuan;
        // other lines are rounded to the fen.
        const char *unit = calc::IsWeightOrderDetail(line) && params::IsWeighLineRound(line) ? "角" : "分";
        // A negative line is rounded on absolute values and then given its sign back, so it
        // mirrors the positive case. Quantity 2 at 10.00 with 18.00 paid gives 20.00 - 18.00 =
        // 2.00; quantity -2 with -18.00 paid gives -20.00 + 18.00 = -2.00.
        if (line.OrderDetailOnlinePrice * line.OrderDetailAmount <= -0.001)
            line.OrderDetailDiscount =
                -core::RoundMoney(mode, unit, std::fabs(line.OrderDetailAmount) * std::fabs(line.OrderDetailStdPrice))
                - line.OrderDetailPaymentMoney;
        else
            line.OrderDetailDiscount =
                core::RoundMoney(mode, unit, line.OrderDetailAmount * line.OrderDetailStdPrice) - line.OrderDetailPaymentMoney;
        // A line that carried a share discount takes its online price and has that discount
        // reversed. Its kit lines are reversed too, after the reapportioning, so they keep the
        // same direction as the line.
        if (std::fabs(line.OrderDetailShareDiscount) > 0.0001) {
            line.OrderDetailPrice = line.OrderDetailOnlinePrice;
            line.OrderDetailShareDiscount = -line.OrderDetailShareDiscount;
            if (calc::KitLineCount(line) > 0) {
                calc::ReapportionKitDetails(line);
                model::TPosOrderKitDetailArray &kits = *line.PeekPosOrderKitDetailList();
                for (int k = 0; k < kits.Count(); ++k)
                    kits[k]->OrderKitDetailShareDiscount = -kits[k]->OrderKitDetailShareDiscount;
            }
        }
        if (recalc)
            calc::RecalcPosOrderDetail(line, true);
    }
}

// The first loop asks about each coupon and gathers the lines that go back, the second completes
// and copies them. After that either an expired coupon turns the coupon money into a manager
// discount, or the copies join the return order as return lines.
bool TReturnSettlement::CollectSaleCoupons(model::TPosOrder &sale,
                                           model::TPosOrder &order,
                                           model::TPosOrderDetailArray &refunded,
                                           bool &untracked)
{
    TSaleEnv &env = m_model.Env();
    params::ISessionState &session = *env.Session;
    services::ILogContext &log = session.Log();
    core::IPrompt &prompt = *env.Prompt;
    std::string names;
    bool expired = false;
    auto addName = [&names](const std::string &name) {
        if (!names.empty())
            names += ",";
        names += name;
    };
    // The sale's lines are only written once every coupon was asked about: a failed read
    // leaves the sale as it was.
    std::vector<model::TPosOrderDetail *> going;
    model::TPosOrderDetailArray *lines = sale.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *(*lines)[i];
        if (!calc::IsCouponLine(line))
            continue;
        // A coupon line without an identifier cannot be looked up. It still goes back, and
        // `untracked` tells the refund dialog that such a line is among them.
        if (line.OrderDetailTicketUuid.empty()) {
            addName(line.OrderDetailItem);
            going.push_back(&line);
            untracked = true;
            continue;
        }
        if (!NamesCouponPlatform(line.OrderDetailMemo)) {
            std::optional<services::rpc::TCentreTicket> sent;
            try {
                const std::shared_ptr<services::rpc::ICouponIssuers> issuers =
                    m_model.CouponPorts().Issuers ? m_model.CouponPorts().Issuers() : nullptr;
                // An unavailable service is raised as an exception so that it takes the same path
                // as a failed read: logged, shown, and answered with false.
                if (!issuers)
                    throw std::runtime_error("会员券服务不可用");
                sent = issuers->ReadDetailByUUid(sale.SystemBookCode, line.OrderDetailTicketUuid);
            } catch (const std::exception &e) {
                log.LogError(std::string("退款读取消费券失败：") + e.what());
                prompt.message(e.what());
                return false;
            }
            // No answer for the identifier means the coupon stays out of the refund. It is logged,
            // not named to the cashier, and does not stop the other coupons.
            if (!sent) {
                log.LogInfo(core::Format("[%s]券号[%s]", std::string("KIV券"), line.OrderDetailTicketUuid));
                continue;
            }
            // Whole days are compared, so a coupon is good through its last day. With a valid date
            // of 45000, a time of 45000.9 still passes and 45001.0 is expired.
            if (std::floor(session.Now().Value()) > std::floor(sent->ValidDate.Value())) {
                expired = true;
                log.LogInfo(core::Format("券号[%s]有效期过期[%s]", sent->PrintNum,
                                         core::FormatDateTime("yyyymmdd", sent->ValidDate)));
                addName(line.OrderDetailItem);
                continue;
            }
        }
        going.push_back(&line);
        // Lines without an identifier were named in their own branch above, so the test keeps
        // names from being added twice.
        if (!line.OrderDetailTicketUuid.empty())
            addName(line.OrderDetailItem);
    }
    for (model::TPosOrderDetail *line : going) {
        FillCouponPrice(*line);
        if (!line->OrderDetailTicketUuid.empty() && line->OrderDetailCouponDate.Value() == 0)
            line->OrderDetailCouponDate = session.Now();
        // The list owns clones, so the dialog's coupons are separate objects from the sale's
        // lines, although the sale's lines have received the completed price and date first.
        refunded.Add(model::CloneOf(*line));
    }

    // One expired coupon is enough to move the sale's whole coupon total to the manager discount.
    // With a total of 10.00 and no earlier discount the result is -10.00, shown as 10.00. The list
    // is emptied so that no coupon is also returned beside that money.
    if (expired) {
        order.OrderMgrDiscountMoney -= sale.OrderCouponTotalMoney;
        if (order.OrderMgrDiscountMoney < -0.001 && !names.empty())
            prompt.message(core::Format("[%s]将按照经理折扣退回[%f]金额！", names, std::fabs(order.OrderMgrDiscountMoney)));
        if (params::IsTenantOwnCashRounding())
            calc::RecalcPosOrder(order, true, 0);
        refunded.Clear();
        return true;
    }
    if (refunded.Count() == 0)
        return true;
    log.LogInfo("退款消费数量：" + std::to_string(refunded.Count()));
    model::TPosOrderDetailArray &own = *order.GetPosOrderDetailArray();
    int tracked = 0;
    for (int i = 0; i < refunded.Count(); ++i) {
        // A second clone goes into the return order, because the order must own its lines while
        // `refunded` keeps its own for the dialog. The order number and line number are cleared so
        // the copy does not keep the sale's.
        std::unique_ptr<model::TPosOrderDetail> copy = model::CloneOf(*refunded[i]);
        copy->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        copy->OrderNo.clear();
        copy->OrderDetailNum = 0;
        // The message counts coupons with an identifier. With three coupon lines of which one has
        // none, it says two.
        if (!copy->OrderDetailTicketUuid.empty())
            ++tracked;
        own.Add(std::move(copy));
    }
    if (tracked > 0)
        prompt.message(core::Format("系统退款将退消费券%d张！", tracked));
    m_model.RefreshOrderView(&order);
    // The sale's coupon total enters the recalculation as a negative amount, after the coupon
    // lines have been added to the order.
    calc::RecalcPosOrder(order, true, -sale.OrderCouponTotalMoney);
    return true;
}

bool TReturnSettlement::SettlePartialReturn(const model::TPosOrder &sale, model::TPosOrder &order)
{
    core::IPrompt &prompt = *m_model.Env().Prompt;
    if (params::OrderHasPlatformCouponWithKoubei(&sale)) {
        prompt.message("使用第三方券不支持部分退货！");
        return false;
    }
    if (calc::HasPaymentType(sale, kPointTender)) {
        prompt.message(kPointPartialRefused);
        return false;
    }
    const auto param = params::GetPosSaleParam();
    // The excess is what the returned lines are worth beyond what the sale was paid. With lines
    // worth -30.00 and a sale paid at 25.00 after a coupon, it is 5.00, and the manager discount
    // falls by 5.00 to hold the refund to the money received.
    const double excess = std::fabs(order.OrderPaymentMoney) - sale.OrderPaymentMoney;
    // The correction is for sales with a coupon whose discounts are not shared over the lines. An
    // excess up to 0.001 is treated as rounding noise.
    if (!(param && param->EnableDiscountShare) && excess > 0.001 && params::OrderHasCoupon(&sale)) {
        order.OrderMgrDiscountMoney -= excess;
        calc::RecalcPosOrder(order, true, 0);
    }
    return true;
}

} // namespace sale
