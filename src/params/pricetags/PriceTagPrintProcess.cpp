/*
 * Turns a list of tags with copy counts into one print job. PrintItems expands the list into
 * clones and hands them, with the first format, to the registered print port, passing itself
 * along; GetVariableValue then resolves a template field for one tag with the book and branch
 * fixed at construction.
 */
#include "params/pricetags/PriceTagPrintProcess.h"

#include "params/pricetags/PriceTagPrinting.h"
#include "params/pricetags/PriceTagVariables.h"
#include "params/session/SessionState.h"

namespace params {

TFRPriceTagPrintProcess::TFRPriceTagPrintProcess(std::string bookCode, int branchNum)
    : BookCode(std::move(bookCode))
    , BranchNum(branchNum)
{}

std::string TFRPriceTagPrintProcess::MapFieldName(const std::string &fieldName, int, int *outValue)
{
    if (outValue)
        *outValue = 0;
    return fieldName;
}

std::unique_ptr<TFRPriceTagPrintProcess> CreatePriceTagPrintProcess()
{
    const ISessionState &session = Session();
    return std::make_unique<TFRPriceTagPrintProcess>(session.BookCode(), session.BranchNum());
}

TPosItemExList ExpandPriceTagCopies(const TPosItemExList &items)
{
    TPosItemExList copies;
    for (const auto &item : items) {
        if (!item)
            continue;
        // Each clone keeps the original Copies value, so a list must be expanded only once: a tag
        // with Copies 3 gives 3 clones, and expanding those again gives 9.
        for (int i = 0; i < item->Copies; ++i)
            copies.push_back(item->Clone());
    }
    return copies;
}

int TFRPriceTagPrintProcess::PrintItems(const model::TBarcodePrinterSetting &printer,
                                        int,
                                        const model::TPriceTagArray &formats,
                                        const TPosItemExList &items)
{
    if (formats.Count() == 0 || formats[0] == nullptr)
        return 0;
    // Fetched before the clones are made, so nothing is copied while no port is registered.
    const std::shared_ptr<IPriceTagPrinting> printing = PriceTagPrinting();
    if (!printing)
        return 0;
    const TPosItemExList copies = ExpandPriceTagCopies(items);
    return printing->PrintPriceTags(formats[0], *this, copies, printer);
}

std::string TFRPriceTagPrintProcess::GetVariableValue(const std::string &name,
                                                      const TPosItemEx &item) const
{
    // The params:: prefix is needed because this member hides the free function of the same name.
    return params::GetVariableValue(name, item, TPriceTagBranch{BookCode, BranchNum});
}

} // namespace params
