// What the shift printouts look up while a template reads their values: the shift's operation
// logs, its re-debited card consumptions, the till's machines, branch names, items and their
// variants, and the configured payment types. The values are computed when a template asks, so
// every call may reach a service; its error reaches the caller as an error of the print. The
// till's look-ups are TTillShiftPrintLookups; tests give their own answers and failures.
#pragma once

#include "model/items.h"
#include "model/itemdata.h"
#include "model/sales.h"
#include "reports/shift/PaymentTotal.h"

#include <memory>
#include <string>
#include <vector>

namespace reports {

//! The count and money of one type of the shift's operation logs.
struct TPosLogSum
{
    int Count = 0;
    double Money = 0.0;
};

class IShiftPrintLookups : public IPaymentTypeNames
{
public:
    //! The shift's operation logs of one type ("删除", "整单取消").
    virtual TPosLogSum SumShiftPosLogs(const model::TShiftTable &shift, const std::string &type) = 0;
    //! The money of the shift's re-debited card consumptions.
    virtual double ReCardMoney(const model::TShiftTable &shift) = 0;
    //! The name of the till's machine with that terminal id; empty when none has it.
    virtual std::string PosMachineName(const std::string &terminalId) = 0;
    //! "<number>|<name>", or "未知分店".
    virtual std::string BranchName(const std::string &bookCode, int branchNum) = 0;
    //! Null when the item is unknown.
    virtual std::shared_ptr<const model::TPosItem> FindPosItemByNum(int itemNum) = 0;
    //! Null when the variant is unknown.
    virtual std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum) = 0;
};

//! The look-ups' items as the item check of the totals.
class TLookupItems final : public IItemLookup
{
public:
    explicit TLookupItems(IShiftPrintLookups &lookups)
        : m_lookups(lookups)
    {}
    bool HasItem(int itemNum) const override { return m_lookups.FindPosItemByNum(itemNum) != nullptr; }

private:
    IShiftPrintLookups &m_lookups;
};

//! The till's own look-ups: the service factories, the cached lists of the session and the
//! cached item list.
class TTillShiftPrintLookups : public IShiftPrintLookups
{
public:
    TPosLogSum SumShiftPosLogs(const model::TShiftTable &shift, const std::string &type) override;
    double ReCardMoney(const model::TShiftTable &shift) override;
    std::string PosMachineName(const std::string &terminalId) override;
    std::string BranchName(const std::string &bookCode, int branchNum) override;
    std::shared_ptr<const model::TPosItem> FindPosItemByNum(int itemNum) override;
    std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum) override;
    std::vector<std::string> PaymentTypeNames() const override;
};

//! The process's till look-ups (used when a print entry is given none).
IShiftPrintLookups &TillShiftPrintLookups();

} // namespace reports
