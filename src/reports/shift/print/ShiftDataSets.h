// The data sets the shift printouts share: a list of named amounts ("名称", "金额" and, where
// the cashier's right decides what is shown, "新金额"), walked with its own cursor.
#pragma once

#include "reports/engine/DataSet.h"
#include "reports/shift/PaymentTotal.h"

#include <functional>
#include <string>
#include <vector>

namespace reports {

//! "#,##0.00" of the amount when the amounts may be shown or the entry is "现金"; else "****".
std::string MaskedAmountText(const TPaymentSum &sum, bool amountsShown);

//! The list set of named amounts. `shown` answers whether the cashier may see the amounts of
//! other payment types than cash; null leaves out "新金额".
class PaymentSumDataSet final : public FieldDataSet
{
public:
    using Counter = std::function<int()>;
    using Accessor = std::function<const TPaymentSum &(int row)>;

    PaymentSumDataSet(std::string name, Counter count, Accessor at, std::function<bool()> shown);
    //! A set over a list that outlives it.
    PaymentSumDataSet(std::string name, const TPaymentSumList &list, std::function<bool()> shown);
    PaymentSumDataSet(std::string name,
                      const std::vector<TPaymentSum> &list,
                      std::function<bool()> shown);
};

} // namespace reports
