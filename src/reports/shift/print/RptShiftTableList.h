// The business-day statistics ("营业日统计报表"): the totals of several shifts (not owned), the
// branch and business-day texts of the caller, and the data sets over them: the day's totals,
// one row per shift, and the merged, deposit and sales payment lists.
#pragma once

#include "reports/engine/DataSet.h"
#include "reports/shift/PaymentTotal.h"
#include "reports/shift/print/ShiftDataSets.h"
#include "reports/templates/PrintForm.h"

#include <string>
#include <vector>

namespace reports {

class IShiftPrintLookups;

inline constexpr const char *kShiftTableListOverrideFile = "report/ShiftTableList.fr3";

class TFrmRptShiftTableList final : public PrintForm
{
public:
    TFrmRptShiftTableList(const TPaymentTotalList &list,
                          IShiftPrintLookups &lookups,
                          std::string branchText,
                          std::string bizdayText);

    std::vector<IReportDataSet *> DataSetsInOrder();
    //! The print time of the built-in template.
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    void DeclareTotal();
    void DeclareShifts();

    const TPaymentTotalList &m_list;
    IShiftPrintLookups &m_lookups;
    std::string m_branchText;
    std::string m_bizdayText;
    std::vector<TPaymentSum> m_merged;
    FieldDataSet m_total;
    FieldDataSet m_shifts;
    PaymentSumDataSet m_sum;
    PaymentSumDataSet m_depositSum;
    PaymentSumDataSet m_posSum;
};

} // namespace reports
