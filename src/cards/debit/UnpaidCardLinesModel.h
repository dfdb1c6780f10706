// The list of card lines left un-debited ("未扣款记录") and their supplementary debit ("补扣"):
// the lines of settled orders whose card debit failed without an anti-settlement. Before any new
// debit every card line of the order, IC lines included, is looked up (the local table, then
// the member centre): a line whose consumption is there with its amount is only completed, so a
// card is never charged twice for one line.
#pragma once

#include "cards/debit/OrderCardDebits.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services::rpc {
class IKivRetailRpcService;
}

namespace cards {

struct UnpaidLinesParts
{
    //! The debit parts (prompt, services, member centre) the look-ups and stores use.
    CardDebitParts Debit;
    //! The order read from the retail server; empty: the host's client.
    services::rpc::IKivRetailRpcService *Retail = nullptr;
    //! The order debit of the supplementary debit (no re-read, no anti-settle, no keep-order, no
    //! retry, plain messages).
    std::function<bool(model::TPosOrder &order)> ShowCardConsumeForm;
    //! The partner chain card's consumptions saved again; true when saved.
    std::function<bool(model::TPosOrder &order)> SaveQzqzCardConsumes;
    //! Posts the order's points to its member when its level has a point rule.
    std::function<void(model::TPosOrder &order)> PostOrderPoints;
    //! The order view of F3.
    std::function<void(model::TPosOrder &order)> ShowPosOrderView;
    //! Shows the dialog modally; empty: nothing shown.
    std::function<void(class UnpaidCardLinesModel &list)> RunDialog;
};

//! "PosOrderRPC.read" with its start and finish lines; null when the server has none.
std::unique_ptr<model::TPosOrder> RemoteReadPosOrder(services::rpc::IKivRetailRpcService &retail,
                                                     const std::string &bookCode,
                                                     const std::string &orderNo);

class UnpaidCardLinesModel
{
public:
    explicit UnpaidCardLinesModel(const UnpaidLinesParts &parts);

    //! The lines: the active shift's from the local table and, when online, the branch's other
    //! shifts' from the business server (a failure there is ignored).
    void Load();
    const std::vector<std::unique_ptr<model::TPayment>> &Lines() const { return m_lines; }
    int Selected() const { return m_selected; }
    void Select(int row);
    //! F2; true when the dialog closes with OK.
    bool SupplementaryDebit();
    //! F3.
    void ViewDetails();

private:
    std::unique_ptr<model::TPosOrder> ReadOrder(const model::TPayment &line);
    bool CompleteBooked(model::TPosOrder &order, const model::TPayment &selected, bool &stop);
    void PostPoints(model::TPosOrder &order);

    UnpaidLinesParts m_parts;
    std::vector<std::unique_ptr<model::TPayment>> m_lines;
    int m_selected = 0;
};

//! Creates, shows and frees the dialog.
void ShowCardUnpayForm(const UnpaidLinesParts &parts);

} // namespace cards
