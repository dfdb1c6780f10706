// The data-access object of shift_table_summary: the money a cashier counted per account at
// a shift's close, one row per summary line, and the shift's totals of payments, card
// deposits and card consumptions that the close screen shows beside them.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableDao.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IShiftTableSummaryDao
    : public IDaoCore<model::TShiftTableSummary,
                      model::TShiftTableSummaryArray,
                      TKey<std::string /*SystemBookCode*/,
                           int /*BranchNum*/,
                           int /*ShiftTableNum*/,
                           std::string /*ShiftTableBizday*/,
                           int /*ShiftTableSummaryNum*/>>
{
public:
    using IDaoCore::Save;
    //! INSERT of the summary; a ShiftTableSummaryNum of 0 first becomes the next number of
    //! the whole table (the largest plus 1, whatever the shift; 1 in an empty table) and stays
    //! in the record. (Save of a const record numbers its row the same way without telling.)
    virtual model::TShiftTableSummary &Insert(model::TShiftTableSummary &summary) = 0;
    //! The shift's lines; its book code and business day are bound as they stand.
    virtual std::unique_ptr<model::TShiftTableSummaryArray>
    FindByShiftTable(const model::TShiftTable &shift) = 0;
    virtual std::unique_ptr<model::TShiftTableSummaryArray>
    FindByShiftTableKey(const std::string &bookCode,
                        int branchNum,
                        const std::string &bizday,
                        int shiftTableNum) = 0;
    //! Removes the branch's lines of business days before the deadline's day whose shift row
    //! exists and is uploaded; lines of the deadline's own day stay.
    virtual void
    DeleteSynchronizedBefore(const std::string &bookCode, int branchNum, core::TDateTime deadline) = 0;
    //! A new summary carrying only the six totals of the shift: every payment, and the card
    //! deposits and consumptions of category 3 (a sum over no rows is 0).
    virtual std::unique_ptr<model::TShiftTableSummary>
    CalcShiftTotals(const model::TShiftTable &shift) = 0;
};

//! Money is NUMERIC(16,4); account_bank_num is NULL for an account of 0 or below and reads
//! back 0; a NULL sync flag reads false. Texts are trimmed on the key-by-key operations.
class TShiftTableSummaryFBDao : public TDaoOf<IShiftTableSummaryDao, TShiftTableSummaryFBDao>
{
public:
    using Base = TDaoOf<IShiftTableSummaryDao, TShiftTableSummaryFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    using IShiftTableSummaryDao::Save;
    const model::TShiftTableSummary &Save(const model::TShiftTableSummary &summary) override;
    model::TShiftTableSummary &Insert(model::TShiftTableSummary &summary) override;
    std::unique_ptr<model::TShiftTableSummaryArray>
    FindByShiftTable(const model::TShiftTable &shift) override;
    std::unique_ptr<model::TShiftTableSummaryArray>
    FindByShiftTableKey(const std::string &bookCode,
                        int branchNum,
                        const std::string &bizday,
                        int shiftTableNum) override;
    void DeleteSynchronizedBefore(const std::string &bookCode,
                                  int branchNum,
                                  core::TDateTime deadline) override;
    std::unique_ptr<model::TShiftTableSummary>
    CalcShiftTotals(const model::TShiftTable &shift) override;

private:
    int NextSummaryNum();
};

using CoShiftTableSummaryFBDao = TDaoFactory<IShiftTableSummaryDao, TShiftTableSummaryFBDao>;

} // namespace localdb
