/*
 * Answers the printouts' look-ups from the local services, the session and the item look-ups,
 * keeping no state between calls. A missing log sum, consumption list or machine becomes zero or
 * an empty name, but missing session lists raise an exception.
 */
#include "reports/shift/print/ShiftPrintLookups.h"

#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/items/ItemLookup.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "reports/shift/ShiftRecords.h"
#include "services/cards.h"
#include "services/payment.h"

namespace reports {

TPosLogSum TTillShiftPrintLookups::SumShiftPosLogs(const model::TShiftTable &shift,
                                                   const std::string &type)
{
    auto sum = localdb::GetPaymentService(false)->SumShiftPosLogs(&shift, type);
    TPosLogSum result;
    // No sum from the service leaves the defaults, a count of 0 and money of 0.0.
    if (sum) {
        result.Count = sum->RetailPosLogItemNum;
        result.Money = sum->RetailPosLogMoney;
    }
    return result;
}

double TTillShiftPrintLookups::ReCardMoney(const model::TShiftTable &shift)
{
    auto consumes = localdb::CreateCardConsumeService(false)->FindReCardByShift(
        shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
    double money = 0.0;
    // The null test sits in the loop condition, so a missing list gives 0.0 just as an empty one
    // does. Consumptions of 20 and 30.5 give 50.5.
    for (int i = 0; consumes && i < consumes->Count(); ++i)
        money += (*consumes)[i]->ConsumeMoney;
    return money;
}

std::string TTillShiftPrintLookups::PosMachineName(const std::string &terminalId)
{
    const auto machine = params::FindPosMachineByTerminalId(terminalId);
    return machine ? machine->PosMachineName : std::string();
}

std::string TTillShiftPrintLookups::BranchName(const std::string &bookCode, int branchNum)
{
    params::TCachedLists *lists = params::Session().CachedLists();
    // Without the cached lists no branch can be named, so the print fails here instead of showing
    // a blank name.
    if (lists == nullptr)
        throw core::Exception("会话状态尚未设置");
    return lists->GetBranchName(bookCode, branchNum);
}

std::shared_ptr<const model::TPosItem> TTillShiftPrintLookups::FindPosItemByNum(int itemNum)
{
    return params::FindPosItemByNum(itemNum);
}

std::shared_ptr<const model::TItemMatrix> TTillShiftPrintLookups::FindItemMatrix(int itemNum,
                                                                                int variantNum)
{
    return params::FindItemMatrix(itemNum, variantNum);
}

std::vector<std::string> TTillShiftPrintLookups::PaymentTypeNames() const
{
    return TConfiguredPaymentTypeNames().PaymentTypeNames();
}

IShiftPrintLookups &TillShiftPrintLookups()
{
    // Created on the first call and shared by all later callers, which is harmless to their
    // results because the object has no data members.
    static TTillShiftPrintLookups lookups;
    return lookups;
}

} // namespace reports
