// The print form of the shift table ("零售交班报表"): one shift's totals (not owned) and the
// data sets the templates read them through: the totals as one record, the six payment lists,
// the coupons, the item sales and the returned lines. Values are computed when a template asks
// for them; those that reach a service go through the look-ups.
#pragma once

#include "reports/engine/DataSet.h"
#include "reports/shift/PaymentTotal.h"
#include "reports/shift/print/ShiftDataSets.h"
#include "reports/templates/PrintForm.h"

#include <optional>
#include <string>
#include <vector>

namespace reports {

class IShiftPrintLookups;

inline constexpr const char *kShiftTableOverrideFile = "report/ShiftTable.fr3";
//! The right that shows other payment types' amounts than cash.
inline constexpr const char *kPaymentQueryRight = "支付类型查询";

class TFrmRptRetailShiftTable final : public PrintForm
{
public:
    TFrmRptRetailShiftTable(const TPaymentTotal &totals, IShiftPrintLookups &lookups);

    //! The data sets in the order the designer lists them.
    std::vector<IReportDataSet *> DataSetsInOrder();
    //! The print time of the built-in template.
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    //! The cashier's right to see non-cash amounts, asked once per form.
    bool AmountsShown();
    const model::TShiftTable &Shift() const { return *m_totals.ShiftTable; }
    void DeclareTotals();
    void DeclareReturnLines();

    const TPaymentTotal &m_totals;
    IShiftPrintLookups &m_lookups;
    std::vector<TPaymentSum> m_merged;
    std::optional<bool> m_amountsShown;
    FieldDataSet m_total;
    PaymentSumDataSet m_sum;
    PaymentSumDataSet m_pos;
    PaymentSumDataSet m_deposit;
    PaymentSumDataSet m_relat;
    PaymentSumDataSet m_other;
    PaymentSumDataSet m_replace;
    FieldDataSet m_coupon;
    FieldDataSet m_itemCollect;
    FieldDataSet m_orderDetail;
};

//! The report variable the built-in shift printouts print their print time from.
inline constexpr const char *kPrintTimeVariable = "Var_PrintTime";

} // namespace reports
