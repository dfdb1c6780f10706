// The read-only view of one sale order ("结账单明细"): its header figures, its lines with their
// state colours, its payments with the open amounts of the account and card lines, its
// anti-settlement history (each entry opens the order as it was, "反结账单明细"), the client
// order's delivery page, and the reprint of its receipt.
#pragma once

#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IPOSOrderService;
namespace rpc {
class IKivRetailRpcService;
}
} // namespace services

namespace cards {

enum class LineColour { Green, Fuchsia, Purple, Red };

struct OrderViewParts
{
    core::IPrompt *Prompt = nullptr;
    //! Empty: the till's order service and the host's retail client.
    services::IPOSOrderService *Orders = nullptr;
    services::rpc::IKivRetailRpcService *Retail = nullptr;
    //! The till is a POS client (orders not found locally are read from the retail server).
    bool PosClient = true;
    //! The name of a client by its id; empty: the order's own client when it is that one.
    std::function<std::string(const std::string &clientFid)> ClientName;
    //! The branch's name; empty: the session's cached branches.
    std::function<std::string(const std::string &bookCode, int branchNum)> BranchName;
    //! The privileges "商品毛利查看" and "商品成本价格查看" of "查询"; empty: the session's.
    std::function<bool(const std::string &resource)> HasPrivilege;
    //! The receipts of a reprint (the order carries OrderRePrintFlag).
    std::function<void(const model::TPosOrder &order)> PrintPosOrderReceipt;
    std::function<void(const model::TPosOrder &order)> PrintClientOrderReceipt;
    //! Shows the prepared view; true when closed with OK. Empty: not shown, false.
    std::function<bool(class OrderViewModel &view)> RunDialog;
};

class OrderViewModel
{
public:
    //! `history`: the view of an order kept in an anti-settlement record.
    OrderViewModel(const OrderViewParts &parts, const model::TPosOrder &order, bool history);

    const std::string &Caption() const { return m_caption; }
    //! The header's boxes by their names ("edtOrderNo", ...), in the dialog's order.
    const std::vector<std::pair<std::string, std::string>> &Header() const { return m_header; }
    std::string HeaderValue(const std::string &box) const;
    std::string OrderNoHint() const;

    static const std::vector<std::string> &LineHeaders();
    struct LineRow
    {
        std::vector<std::string> Cells; //!< number first, then the headers' columns
        LineColour Colour = LineColour::Green;
    };
    const std::vector<LineRow> &Lines() const { return m_lines; }
    //! The cost and gross columns are shown only with the cost privilege.
    bool CostColumnsShown() const { return m_costShown; }

    static const std::vector<std::string> &PaymentHeaders();
    const std::vector<std::vector<std::string>> &Payments() const { return m_payments; }

    bool HistoryPageShown() const { return !m_history; }
    const std::vector<std::vector<std::string>> &History() const { return m_historyRows; }
    //! Opens the history view of a row (its content is the order as it was then).
    bool OpenHistory(int row);

    bool ClientOrderPageShown() const { return m_clientPage; }
    std::string ShipTo() const;
    std::string BillTo() const;
    std::string ClientMemo() const;

    //! "打印": the reprint of the receipt (the client-order receipt for an ordered order).
    void Print();
    //! Ctrl+D: the till has no report designer.
    void DesignReport();

private:
    void Fill();

    OrderViewParts m_parts;
    std::unique_ptr<model::TPosOrder> m_order;
    bool m_history;
    std::string m_caption;
    std::vector<std::pair<std::string, std::string>> m_header;
    std::vector<LineRow> m_lines;
    std::vector<std::vector<std::string>> m_payments;
    std::vector<std::vector<std::string>> m_historyRows;
    bool m_costShown = false;
    bool m_clientPage = false;
};

bool ShowPosOrderView(const OrderViewParts &parts, const model::TPosOrder &order);
//! Locally first, then (on a POS client) the retail server with the number upper-cased.
bool ShowPosOrderViewByNo(const OrderViewParts &parts, const std::string &orderNo);
bool ShowInvoiceChangeOrderView(const OrderViewParts &parts, const std::string &orderXml);

} // namespace cards
