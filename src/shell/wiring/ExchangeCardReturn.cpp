/*
 * Returns the units of a count-card order to the card at the member centre and sorts the outcome
 * into done, refused or unknown. It finds the card in the order's tenders, gathers the returned
 * item lines, sends them under a relation number derived from the order, and reads the reply or
 * the exception.
 */
#include "shell/wiring/ExchangeCardReturn.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <cmath>
#include <exception>

namespace shell {

namespace {

// Gives the bill number of the first tender paid this way, even if that number is empty; later
// tenders of the same kind are not looked at. A missing tender and an empty number look the same
// to the caller.
std::string BillNoOf(const model::TPosOrder &order, const std::string &payBy)
{
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            if (tenders->GetItems(i)->PaymentPayBy == payBy)
                return tenders->GetItems(i)->PaymentBillNo;
    return {};
}

} // namespace

services::TPeerOutcome ReturnExchangeCardConsume(services::rpc::IMemberRpcService &members,
                                                 const ExchangeReturnPlace &place,
                                                 const model::TPosOrder &order,
                                                 const model::TPosOrder *refund,
                                                 double &money,
                                                 bool sentBefore)
{
    std::string cardId = BillNoOf(order, "现金");
    if (cardId.empty())
        cardId = BillNoOf(order, "次卡兑换");
    if (cardId.empty())
        return services::TPeerOutcome::Refused("单据无次卡信息，无法退款");
    services::rpc::TExchangeReturn taking;
    const model::TPosOrder &source = refund ? *refund : order;
    if (const model::TPosOrderDetailArray *lines = source.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TPosOrderDetail &line = *lines->GetItems(i);
            if (line.OrderDetailType != "商品项目")
                continue;
            services::rpc::TExchangeReturn::Line returned;
            returned.ItemNum = line.ItemNum;
            returned.ItemGradeNum = line.ItemGradeNum;
            // Each line is cut towards zero before it is added: 2.9 counts as 2, and two lines of
            // 1.5 give a total of 2, not 3.
            returned.Times = static_cast<int>(std::trunc(line.OrderDetailAmount));
            taking.Times += returned.Times;
            taking.Lines.push_back(returned);
        }
    taking.ShiftTableBizday = place.ShiftBizday;
    taking.ShiftTableNum = std::to_string(place.ShiftNum);
    taking.BranchNum = place.BranchNum;
    taking.TerminalId = place.TerminalId;
    taking.CardId = cardId;
    taking.CustomerId = order.CustomerId;
    taking.Operator = place.Operator;
    // Order A100 gives A100R with a refund and A100C without one. The suffix does not tell two
    // refunds of one order apart, so a number already booked need not belong to this return.
    taking.RelationOrderNo = order.OrderNo + (refund ? "R" : "C");
    taking.OriginalOrderNo = order.OrderNo;
    // Cleared before the call so that a failed send leaves 0. The refusal for a missing card comes
    // earlier and leaves the caller's value untouched.
    money = 0;
    try {
        money = members.AntiConsume(place.BookCode, taking);
        return services::TPeerOutcome::Done({taking.RelationOrderNo, std::nullopt, {}});
    } catch (const services::rpc::EExchangeReturnBooked &held) {
        // Whether this number was sent before decides what the centre's answer means, so the
        // caller must pass it truthfully: a wrong true would report units as returned that never
        // were.
        if (!sentBefore) {
            // no earlier send of this number can have left: the centre holds another return under
            // it, and nothing of this one went back
            core::LogError(core::Format("次卡退货[%s]会员中心已有此单号的其他退货：%s", taking.RelationOrderNo,
                                        std::string(held.what())));
            return services::TPeerOutcome::Refused(core::Format(
                "次卡退货失败：会员中心已有单号[%s]的其他退货，本次退货未入账", taking.RelationOrderNo));
        }
        // an earlier send of this number was taken back: its reply was the one lost
        core::LogInfo(core::Format("次卡退货[%s]会员中心已撤销，按已退货完成", taking.RelationOrderNo));
        return services::TPeerOutcome::Done({taking.RelationOrderNo, std::nullopt, {}});
    } catch (const std::exception &e) {
        core::LogError(core::Format("次卡退货[%s]失败：%s", taking.RelationOrderNo, std::string(e.what())));
        // Only a failure classed as a refusal is reported as final; all others fall through to
        // unknown, since a lost reply does not show whether the centre booked the return.
        const services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
        if (failed.IsRefused())
            return services::TPeerOutcome::Refused(std::string("次卡退货失败：") + e.what());
        // the units may be back on the card: the same number goes again, and the centre's
        // answer to it settles it
        return services::TPeerOutcome::Unknown(core::Format(
            "次卡退货[%s]结果未知，请勿重复退款，再次办理时将按此单号向会员中心核实。", taking.RelationOrderNo));
    }
}

} // namespace shell
