// The sales receipt of a settled order, as the report layer prints it on the till's receipt
// printer. Printing errors reach the caller: a settled sale stands whatever the printer does.
#pragma once

namespace model {
class TPosOrder;
}

namespace checkout {

class IReceiptPrinting
{
public:
    virtual ~IReceiptPrinting() = default;

    //! The checkout receipt of the stored order; a reprint when its OrderRePrintFlag is set.
    virtual void PrintPosOrderReceipt(const model::TPosOrder &order) = 0;
};

} // namespace checkout
