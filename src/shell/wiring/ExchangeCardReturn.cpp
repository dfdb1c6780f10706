#include "shell/wiring/ExchangeCardReturn.h"

#include "core/Logging.h"

#include <cmath>
#include <exception>

namespace shell {

namespace {

std::string BillNoOf(const model::TPosOrder &order, const std::string &payBy)
{
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            if (tenders->GetItems(i)->PaymentPayBy == payBy)
                return tenders->GetItems(i)->PaymentBillNo;
    return {};
}

} // namespace

bool ReturnExchangeCardConsume(services::rpc::IMemberRpcService &members,
                               const ExchangeReturnPlace &place,
                               const model::TPosOrder &order,
                               const model::TPosOrder *refund,
                               std::string &message,
                               double &money)
{
    std::string cardId = BillNoOf(order, "现金");
    if (cardId.empty())
        cardId = BillNoOf(order, "次卡兑换");
    if (cardId.empty()) {
        message = "单据无次卡信息，无法退款";
        return false;
    }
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
    taking.RelationOrderNo = order.OrderNo + (refund ? "R" : "C");
    taking.OriginalOrderNo = order.OrderNo;
    try {
        money = members.AntiConsume(place.BookCode, taking);
        return true;
    } catch (const std::exception &e) {
        message = std::string("次卡退货失败：") + e.what();
        core::LogError(message);
        return false;
    }
}

} // namespace shell
