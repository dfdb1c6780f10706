// The one port through which screens print price tags. The report layer implements it and the
// shell registers it at start-up.
//
// Every entry answers the number of tags handed to the printer, 0 when nothing was printed (no
// format, a cancelled choice, a failed preparation), so that no caller reports tags as printed
// that were not.
#pragma once

#include "model/items.h"
#include "model/sales.h"
#include "params/pricetags/PosItemEx.h"

#include <memory>

namespace params {

class TFRPriceTagPrintProcess;

class IPriceTagPrinting
{
public:
    virtual ~IPriceTagPrinting() = default;

    //! Every tag `Copies` times, in a format chosen from the branch's formats (and the head
    //! office's when `includeHeadquarters`).
    virtual int PrintPriceTagList(const TPosItemExList &items, bool includeHeadquarters) = 0;
    //! One tag per whole unit of each order line's amount.
    virtual int PrintOrderDetailPriceTags(const model::TPosOrderDetailArray &lines,
                                          bool includeHeadquarters) = 0;
    //! The tags as given (no copies added) in the format; nothing without a format.
    virtual int PrintPriceTags(const model::TPriceTag *format,
                               TFRPriceTagPrintProcess &process,
                               const TPosItemExList &items,
                               const model::TBarcodePrinterSetting &printer) = 0;
};

//! Registers the process's tag printing (null removes it).
void SetPriceTagPrinting(std::shared_ptr<IPriceTagPrinting> printing);
//! The registered tag printing; null while none is.
std::shared_ptr<IPriceTagPrinting> PriceTagPrinting();

} // namespace params
