/*
 * Presents lists of named payment amounts as report data sets. The two list constructors reduce
 * their list to a counter and an accessor and delegate to the first constructor, which declares
 * the fields. Rows are read from the list on demand and not copied.
 */
#include "reports/shift/print/ShiftDataSets.h"

#include "core/FormatFloat.h"

namespace reports {

std::string MaskedAmountText(const TPaymentSum &sum, bool amountsShown)
{
    // The name must match "现金" exactly. With the amounts hidden, 1234.5 under that name gives
    // "1,234.50" and under another name "****".
    if (amountsShown || sum.Name == "现金")
        return core::FormatFloat("#,##0.00", sum.Amount);
    return "****";
}

PaymentSumDataSet::PaymentSumDataSet(std::string name,
                                     Counter count,
                                     Accessor at,
                                     std::function<bool()> shown)
    : FieldDataSet(std::move(name), std::move(count))
{
    Field("名称", [at](int row) -> ReportValue { return at(row).Name; });
    Field("金额", [at](int row) -> ReportValue { return at(row).Amount; });
    // "金额" carries the bare amount whatever the right says; the masking applies to "新金额" alone.
    if (shown)
        Field("新金额", [at, shown](int row) -> ReportValue {
            // The right is asked at each read of a row, so a costly answer should be remembered by
            // the callback.
            return MaskedAmountText(at(row), shown());
        });
}

PaymentSumDataSet::PaymentSumDataSet(std::string name,
                                     const TPaymentSumList &list,
                                     std::function<bool()> shown)
    : PaymentSumDataSet(
        std::move(name),
        [&list] { return list.Count(); },
        [&list](int row) -> const TPaymentSum & { return list[row]; },
        std::move(shown))
{}

PaymentSumDataSet::PaymentSumDataSet(std::string name,
                                     const std::vector<TPaymentSum> &list,
                                     std::function<bool()> shown)
    : PaymentSumDataSet(
        std::move(name),
        [&list] { return static_cast<int>(list.size()); },
        [&list](int row) -> const TPaymentSum & { return list.at(static_cast<std::size_t>(row)); },
        std::move(shown))
{}

} // namespace reports
