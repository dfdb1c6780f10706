/*
 * Turns one sale order into ready-made strings and colours for a read-only dialog and carries out
 * the few actions that dialog offers. The Show functions obtain an order from the caller, by its
 * number or from stored XML, build an OrderViewModel and hand it to RunDialog, whose answer they
 * return. The constructor clones the order and Fill converts the clone once, so the getters only
 * hand out finished rows. OpenHistory leads back in through ShowInvoiceChangeOrderView, where a
 * second model with its own clone runs while the first stays alive.
 */
#include "cards/orderview/OrderViewModel.h"

#include "cards/debit/UnpaidCardLinesModel.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/OrderXml.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/payment/PaymentTypes.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"
#include "services/rpc/KivRetailRpcService.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace cards {

namespace {

std::string Money(double value)
{
    return core::FormatFloat("0.00#", value);
}

std::string Stamp(core::TDateTime value)
{
    // A zero value counts as no date and gives an empty box instead of the calendar's base date.
    return value.Value() == 0 ? std::string() : core::FormatDateTime("yyyy-mm-dd HH:nn:ss", value);
}

bool HasBit(const model::TState *state, int bit)
{
    return state && (state->Code & bit) != 0;
}

} // namespace

const std::vector<std::string> &OrderViewModel::LineHeaders()
{
    // Eleven titles for twelve cells: a line row starts with its running number, so title i
    // belongs to cell i + 1. A column added here needs its cell at the same place in Fill.
    static const std::vector<std::string> headers = {"项目", "规格", "数量(辅)", "单价(原价)", "金额", "折扣",
                                                     "实际应收", "成本单价", "毛利", "备注", "批次"};
    return headers;
}

const std::vector<std::string> &OrderViewModel::PaymentHeaders()
{
    static const std::vector<std::string> headers = {"收款方式", "付款金额", "收款金额", "找零", "参考编号", "备注"};
    return headers;
}

// The clone lets the caller's order change or go away while the view lives, and lets Print set its
// flag without touching that order. HasPrivilege and BranchName get their session defaults before
// Fill, which calls them without a check; ClientName stays optional and is tested where it is
// used.
OrderViewModel::OrderViewModel(const OrderViewParts &parts, const model::TPosOrder &order, bool history)
    : m_parts(parts)
    , m_order(model::CloneOf(order))
    , m_history(history)
    , m_caption(history ? "反结账单明细" : "结账单明细")
{
    if (!m_parts.HasPrivilege)
        m_parts.HasPrivilege = [](const std::string &resource) {
            return params::Session().HasPrivilege(resource, "查询");
        };
    if (!m_parts.BranchName)
        m_parts.BranchName = [](const std::string &book, int branch) {
            params::TCachedLists *lists = params::Session().CachedLists();
            return lists ? lists->GetBranchName(book, branch) : std::string();
        };
    Fill();
}

void OrderViewModel::Fill()
{
    const model::TPosOrder &o = *m_order;
    const model::TPosClient *client = o.PeekPosClient();
    const model::TState *state = o.PeekOrderState();
    // The header's gross box hangs on this privilege, the grid's cost columns on the other one.
    // Without it the box gets one $ for each character of the formatted figure: 12.5 becomes 12.50
    // and shows as five $ signs.
    const bool grossShown = m_parts.HasPrivilege("商品毛利查看");
    m_costShown = m_parts.HasPrivilege("商品成本价格查看");
    m_header = {
        {"edtOrderNo", o.OrderNo},
        {"edtClientName", client ? client->ClientName : std::string()},
        {"edtBizDay", o.ShiftTableBizDay},
        {"edtBranchName", m_parts.BranchName(o.SystemBookCode, o.BranchNum)},
        {"dedtOrderDate", Stamp(o.OrderDate)},
        {"edtOrderSoldBy", o.OrderSoldBy},
        {"edtOrderOperator", o.OrderOperator},
        {"edtOperatorTime", Stamp(o.OrderOperateTime)},
        {"edtOrderPrintedNum", o.OrderPrintedNum},
        {"edtOrderCardUser", o.OrderCardUser},
        {"edtOrderCardTypeDesc", o.OrderCardTypeDesc},
        {"edtOrderDiscountMoney", Money(o.OrderDiscountMoney)},
        {"edtOrderPaymentMoney", Money(o.OrderPaymentMoney)},
        {"edtOrderStateName", state ? state->Name : std::string()},
        {"edtOrderCommission", Money(o.OrderCommission)},
        {"edtOrderTotalMoney", Money(o.OrderTotalMoney)},
        {"edtOrderRound", Money(o.OrderRound)},
        {"edtOrderBalance", Money(o.OrderBalance)},
        {"edtOrderMgrDiscount", Money(o.OrderMgrDiscountMoney)},
        {"edtPostFee", Money(o.OrderPostFee)},
        {"edtPaymentTime", Stamp(o.OrderTime)},
        {"edtOrderMachine", o.OrderMachine},
        {"edtOrderPayee", o.OrderPayee},
        {"edtOrderMemo", o.OrderMemo + o.OrderUserGroup},
        {"edtPoint", Money(o.OrderPoint)},
        {"edtGross", grossShown ? Money(o.OrderGrossProfit) : std::string(Money(o.OrderGrossProfit).size(), '$')},
    };

    m_lines.clear();
    if (const model::TPosOrderDetailArray *details = o.PeekPosOrderDetailArray()) {
        for (int i = 0; i < details->Count(); ++i) {
            const model::TPosOrderDetail &d = *(*details)[i];
            const params::TPosItemPtr item = params::FindPosItemByNum(d.ItemNum);
            LineRow row;
            // A second figure appears in brackets only when it adds something: an auxiliary amount
            // of at least 0.001 in size, or a standard price that differs by 0.00001 or more. The
            // money cell uses the standard price, so 2 pieces with a standard price of 10 and a
            // price of 8 show 20.00.
            row.Cells = {
                std::to_string(i + 1),
                params::GetOrderDetailDisplayName(d),
                item ? item->ItemSpec : std::string(),
                std::fabs(d.OrderDetailAssistAmount) < 0.001
                    ? Money(d.OrderDetailAmount)
                    : core::Format("%f(%f)", d.OrderDetailAmount, d.OrderDetailAssistAmount),
                std::fabs(d.OrderDetailPrice - d.OrderDetailStdPrice) < 0.00001
                    ? Money(d.OrderDetailPrice)
                    : core::Format("%f(%f)", d.OrderDetailPrice, d.OrderDetailStdPrice),
                Money(params::RoundMoneyToFen(d.OrderDetailStdPrice * d.OrderDetailAmount)),
                Money(d.OrderDetailDiscount),
                Money(d.OrderDetailPaymentMoney),
                Money(d.OrderDetailCost),
                Money(d.OrderDetailGrossProfit),
                d.OrderDetailMemo,
                d.OrderDetailLotNumber,
            };
            const model::TState *lineState = d.PeekOrderDetailState();
            // The first matching bit wins, so the order of the tests matters: code 6 has bits 2
            // and 4 and turns fuchsia, code 12 has bits 8 and 4 and turns purple. A line without a
            // state is green.
            row.Colour = HasBit(lineState, 2)   ? LineColour::Fuchsia
                         : HasBit(lineState, 8) ? LineColour::Purple
                         : HasBit(lineState, 4) ? LineColour::Red
                                                : LineColour::Green;
            m_lines.push_back(std::move(row));
        }
    }

    m_payments.clear();
    if (const model::TPaymentArray *payments = o.PeekPaymentArray()) {
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment &p = *(*payments)[i];
            std::string note = p.PaymentMemo;
            // Only the size of the balance counts, not its sign; a remainder of up to a cent is
            // treated as settled.
            const bool open = std::fabs(p.PaymentBalance) > 0.01;
            // An account line is explained by its client's name. The ClientName callback goes
            // first; without it only the order's own client can be named, and only when the ids
            // match. Memo A and client B give "A; B", followed by the open amount if there is one.
            if (p.PaymentPayBy == "签单" && !p.ClientFid.empty()) {
                std::string name;
                if (m_parts.ClientName)
                    name = m_parts.ClientName(p.ClientFid);
                else if (client && client->ClientFid == p.ClientFid)
                    name = client->ClientName;
                if (name.empty()) {
                    note.clear();
                } else {
                    note = note.empty() ? name : note + "; " + name;
                    if (open)
                        note += core::Format("; 还有%f元没有结算", p.PaymentBalance);
                }
            } else if (p.PaymentPayBy == "储值卡" && open) {
                note += (note.empty() ? "" : "; ") + core::Format("还有%f元没有结算", p.PaymentBalance);
            }
            m_payments.push_back({std::to_string(i + 1), p.PaymentPayBy, Money(p.PaymentReceive), Money(p.PaymentMoney),
                                  Money(p.PaymentChange), p.PaymentBillNo, note});
        }
    }

    m_historyRows.clear();
    if (const model::TInvoiceChangeArray *changes = o.PeekInvoiceChangeArray())
        for (int i = 0; i < changes->Count(); ++i) {
            const model::TInvoiceChange &c = *(*changes)[i];
            // Rows must stay in the order of the change array, because OpenHistory uses the row
            // number as an index into that array. Sorting or filtering here would open the wrong
            // record.
            m_historyRows.push_back({Stamp(c.InvoiceChangeDate), c.InvoiceChangeAuditor, c.InvoiceChangeMachine});
        }
    const model::TClientOrder *clientOrder = o.PeekClientOrder();
    // A client order without a number counts as none, and its page stays hidden.
    m_clientPage = clientOrder && !clientOrder->OrderNo.empty();
}

std::string OrderViewModel::HeaderValue(const std::string &box) const
{
    for (const auto &[name, value] : m_header)
        if (name == box)
            return value;
    return {};
}

std::string OrderViewModel::OrderNoHint() const
{
    return core::Format("外部流水号：%s", m_order->OrderExternalNo);
}

// False has several causes: a row out of range, an entry without content, content that gives no
// order, or a view not closed with OK.
bool OrderViewModel::OpenHistory(int row)
{
    const model::TInvoiceChangeArray *changes = m_order->PeekInvoiceChangeArray();
    if (!changes || row < 0 || row >= changes->Count())
        return false;
    const std::string &content = (*changes)[row]->InvoiceChangeContent;
    if (content.empty())
        return false;
    return ShowInvoiceChangeOrderView(m_parts, content);
}

std::string OrderViewModel::ShipTo() const
{
    const model::TClientOrder *c = m_order->PeekClientOrder();
    return c ? c->ClientOrderShipTo : std::string();
}

std::string OrderViewModel::BillTo() const
{
    const model::TClientOrder *c = m_order->PeekClientOrder();
    return c ? c->ClientOrderBillTo : std::string();
}

std::string OrderViewModel::ClientMemo() const
{
    const model::TClientOrder *c = m_order->PeekClientOrder();
    return c ? c->ClientOrderMemo : std::string();
}

void OrderViewModel::Print()
{
    m_order->OrderRePrintFlag = true;
    // Bit 2 of the order's own state picks the client-order receipt. If the callback for the
    // chosen kind is not set, nothing is printed and nothing is reported.
    const bool ordered = HasBit(m_order->PeekOrderState(), 2);
    const auto &print = ordered ? m_parts.PrintClientOrderReceipt : m_parts.PrintPosOrderReceipt;
    if (!print)
        return;
    try {
        print(*m_order);
    } catch (const std::exception &e) {
        m_parts.Prompt->message(core::Format("小票打印出错：%s", e.what()));
    }
}

void OrderViewModel::DesignReport()
{
    m_parts.Prompt->systemBox("提示", "报表设计器不可用", core::SystemIcon::Information);
}

bool ShowPosOrderView(const OrderViewParts &parts, const model::TPosOrder &order)
{
    OrderViewModel view(parts, order, false);
    return parts.RunDialog ? parts.RunDialog(view) : false;
}

bool ShowPosOrderViewByNo(const OrderViewParts &parts, const std::string &orderNo)
{
    std::unique_ptr<model::TPosOrder> order;
    try {
        // Keeps the default service alive until the reads are over; it stays empty when parts
        // brings its own service.
        std::shared_ptr<services::IPOSOrderService> own;
        services::IPOSOrderService *orders = parts.Orders;
        if (!orders) {
            own = localdb::GetPOSOrderService(false);
            orders = own.get();
        }
        order = orders->Read(orderNo);
        // The server is asked only when the local read returned nothing; a local read that throws
        // goes straight to the handler. The local lookup takes the number as typed, the server
        // gets it upper-cased, so ab12 is sent as AB12.
        if (!order && parts.PosClient) {
            std::string upper = orderNo;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            std::unique_ptr<services::rpc::IKivRetailRpcService> ownRetail;
            services::rpc::IKivRetailRpcService *retail = parts.Retail;
            if (!retail) {
                ownRetail = services::rpc::CoKivRetailRpcService::Create();
                retail = ownRetail.get();
            }
            order = RemoteReadPosOrder(*retail, params::Session().BookCode(), upper);
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("读取单据失败：") + e.what());
    }
    // A missing order and a failed read meet here: the user sees the same message with the number
    // as typed, and only the log tells them apart.
    if (!order) {
        parts.Prompt->systemBox("提示", core::Format("POS单据号[%s]不存在，可能未上传！", orderNo),
                                core::SystemIcon::Information);
        return false;
    }
    return ShowPosOrderView(parts, *order);
}

bool ShowInvoiceChangeOrderView(const OrderViewParts &parts, const std::string &orderXml)
{
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = localdb::TPosOrderHelper::XmlToPosOrder(orderXml);
    } catch (const std::exception &e) {
        parts.Prompt->message(e.what());
        return false;
    }
    if (!order)
        return false;
    // With true the view gets the history caption and no history page, so a stored order does not
    // lead on to further records through that page.
    OrderViewModel view(parts, *order, true);
    return parts.RunDialog ? parts.RunDialog(view) : false;
}

} // namespace cards
