// The sales receipt of a settled order, as the report layer prints it on the till's receipt
// printer. Printing errors reach the caller: a settled sale stands whatever the printer does.
#pragma once

#include <string>

namespace model {
class TOtherInout;
class TPosOrder;
} // namespace model

namespace checkout {

class IReceiptPrinting
{
public:
    virtual ~IReceiptPrinting() = default;

    //! The checkout receipt of the stored order; a reprint when its OrderRePrintFlag is set.
    virtual void PrintPosOrderReceipt(const model::TPosOrder &order) = 0;

    //! The other income or expense's report ("其他收支报表"): whether the branch prints it, its
    //! print, and its design entry. A till without report forms prints none.
    virtual bool IsOtherInoutPrintEnabled() { return false; }
    virtual void PrintOtherInout(const model::TOtherInout &) {}
    virtual void DesignOtherInoutReport() {}
    //! The order's e-invoice address written as the QR picture beside the program; empty when
    //! it could not be made.
    virtual std::string MakeInvoiceQrPicture(const model::TPosOrder &order)
    {
        (void)order;
        return {};
    }
    //! The receipt that keeps and prints the invoice picture made just before.
    virtual void PrintInvoiceReceipt(const model::TPosOrder &order) { PrintPosOrderReceipt(order); }
};

} // namespace checkout
