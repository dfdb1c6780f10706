// The receipt order of an online order: a POS order record made from a copy of the platform's
// order only to print its receipt (taking over, pick-up, reprint). It is never settled through
// the order service and never stored; the online order itself is settled on the platform.
#pragma once

#include "core/TDateTime.h"
#include "model/items.h"
#include "model/sales.h"
#include "services/json/oms/OmsJson.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale::online {

//! What the receipt order takes of the till.
struct TOmsReceiptTill
{
    std::string BookCode;
    int BranchNum = 0;
    int StorehouseNum = 0;
    std::string UserName;
    //! The sale parameter OperatorAsDefaultSaleman.
    bool OperatorAsDefaultSaleman = false;
    //! The active shift; null: none.
    std::shared_ptr<const model::TShiftTable> Shift;
    std::string MachineId;
    core::TDateTime Now;
    //! The cached POS item of that number; null when none.
    std::function<std::shared_ptr<const model::TPosItem>(int itemNum)> FindItem;
    //! Shows the refusals; null: none shown.
    core::IPrompt *Prompt = nullptr;
};

//! The discounts of the online order as the receipt lists them (title, fee).
using TOmsReceiptDiscounts = std::vector<std::pair<std::string, double>>;
TOmsReceiptDiscounts OmsReceiptDiscounts(const services::json::TOMSOrderJson &order);

//! The take-over and pick-up receipt ("ZXDD_" + number, or "ZXDD_TRAN" with transfer). The
//! refusal for an unmatched item is decided by `shownPlatform` (the order on the screen):
//! 58, 75 and 76 refuse unless the order itself is on platform 80, the others take a blank
//! item. Null on a refusal (shown).
std::unique_ptr<model::TPosOrder> BuildReceiptOrder(const services::json::TOMSOrderJson &order,
                                                    bool transfer,
                                                    const std::string &pickerName,
                                                    bool &hasUnmatched,
                                                    const TOmsReceiptTill &till,
                                                    int shownPlatform);
//! The reprint: the unmatched items of the other platforms than 58, 75, 76 and 80 are listed
//! in `unmatchedTitles` (joined by ","). Null on a refusal (shown).
std::unique_ptr<model::TPosOrder> BuildPrintOrder(const services::json::TOMSOrderJson &order,
                                                  bool transfer,
                                                  std::string &unmatchedTitles,
                                                  bool &hasUnmatched,
                                                  const TOmsReceiptTill &till);

} // namespace sale::online
