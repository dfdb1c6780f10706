// How the sale screen reaches checkout without including it: the shell hands the sale screen an
// ICheckoutEntry. No Qt here.
#pragma once

#include <memory>
#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

class ICheckoutEntry
{
public:
    virtual ~ICheckoutEntry() = default;

    //! The payment screen ("收款结账") for the order; `startTender` "零钱包" opens the wallet
    //! tender at once. True when the order was settled: `order` is then the settled order to
    //! take over. On every other outcome `order` is left exactly as it was given.
    virtual bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) = 0;
};

} // namespace checkout
