// The current-shift summary ("当前班次销售情况报表", caption "当前班次营业情况统计"): the running
// shift's counted sales and, per item and variant, what was sold, in the order of the quantity
// sold. TShiftTableSum is worked out from the shift's orders with their lines; the print form
// reads it through two data sets.
#pragma once

#include "model/reports.h"
#include "model/sales.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/PrintForm.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reports {

inline constexpr const char *kCurrentShiftOverrideFile = "report/CurrentShift.fr3";
inline constexpr const char *kCurrentShiftCaption = "当前班次营业情况统计";

//! The running shift's figures.
class TShiftTableSum
{
public:
    //! The shift is referenced: it must outlive the summary.
    explicit TShiftTableSum(const model::TShiftTable &shift);

    int OrderCount = 0;
    double OrderTotal = 0.0;
    const model::TShiftTable &Shift() const { return m_shift; }
    model::TRptItemSaleSummaryArray ItemSummaries;

    //! The item of that number; null when the till does not know it.
    using ItemFinder = std::function<std::shared_ptr<const model::TPosItem>(int itemNum)>;
    //! Counts the ordered or completed orders and their lines: no coupon lines, no unknown items;
    //! one summary per item and variant; a sale adds, a return subtracts, a present subtracts
    //! its quantity and adds its money. Sorted by quantity, largest first, equal quantities by
    //! item code (byte order). The summaries and counts start afresh.
    void Fill(const model::TPosOrderArray &orders, const ItemFinder &findItem);

private:
    const model::TShiftTable &m_shift;
};

class TFrmRptCurrentShift final : public PrintForm
{
public:
    //! The summary is referenced.
    explicit TFrmRptCurrentShift(const TShiftTableSum &sum);

    std::vector<IReportDataSet *> DataSetsInOrder() { return {&m_total, &m_detail}; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const TShiftTableSum &m_sum;
    FieldDataSet m_total;
    FieldDataSet m_detail;
};

} // namespace reports
