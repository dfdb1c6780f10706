// The local order service: settles a sale on the till's own database. In one transaction a
// settlement stores the order with its lines and kit lines, writes every tender as a payment,
// marks the shifts the order and its payments belong to as carrying business (which refuses a
// closed shift), marks the order completed, drops its temporary payments after an online
// tender and takes the sold quantities off the storehouse's stock. The operations without
// local meaning keep the refusal of the generated base.
#pragma once

#include "model/sales.h"
#include "services/posorder.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;

class TLocalPosOrderService : public services::TLocalPosOrderServiceBase
{
public:
    //! The refusal of an order with more orders in its old shift than this.
    static constexpr int kShiftOrderLimit = 2000;
    //! The branch practice orders are stored under.
    static constexpr int kPracticeBranch = 99;

    //! The pool given, else the process-wide one.
    explicit TLocalPosOrderService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPosOrderService"; }

    //! Settles the order. The caller's order is completed in place (order, line and payment
    //! numbers, times, flags, kit-line prices), also when the settlement fails and nothing of
    //! it is stored; the order returned is a new copy as stored, with its stored payments.
    std::unique_ptr<model::TPosOrder> DoPayment(const model::TPosOrder *APosOrder) override;

private:
    //! Stores the order and its lines (no transaction of its own) and hands back a copy of it
    //! with the transient fields reset (and, when paying, without payments). Refuses to store
    //! again, when paying, an order stored as completed and not reversed.
    std::unique_ptr<model::TPosOrder> SaveOrder(soci::session &connection,
                                                model::TPosOrder &order,
                                                bool paying);
    //! Inserts the lines of a new order, numbered 1, 2, 3 ... in array order.
    void InsertOrderLines(soci::session &connection,
                          const std::string &book,
                          model::TPosOrderDetailArray *lines,
                          const std::string &orderNo);
    //! The line's quantity in base units (its amount times the grade's rate) into
    //! OrderDetailOnlineQty.
    void BaseUnitQuantity(soci::session &connection,
                          const std::string &book,
                          model::TPosOrderDetail &line);
    //! Shares a merchandise line's discount over its kit lines by their payment money.
    void ApportionKitLines(model::TPosOrderDetail &line);
    //! Moves the stock of the order's storehouse by its lines (settle: sold quantities go out,
    //! returns come in; otherwise the reverse). Inside a savepoint: an error puts every stock
    //! row back, is logged with the step, and is not raised.
    void UpdateInventoryForOrder(soci::session &connection,
                                 model::TPosOrder &order,
                                 bool settle,
                                 int &step);

    TShopDBPool *m_pool;
};

//! Registers the local order service with the factories (and withdraws it).
void RegisterLocalOrderServices();
void UnregisterLocalOrderServices();

} // namespace localdb
