// The tenders of a refund order, made from the paid original's tenders when the refund dialog
// opens: negative amounts of the original's tender types, with the manager discount, the cash
// rounding and the refund rounding of the tenant's sale parameters; the grid rows that show
// them; and the turn of the whole refund into one cash tender.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace model {
class TPaymentArray;
class TPosOrder;
} // namespace model

namespace checkout {

//! The sale parameters and tenant switches the tenders follow.
struct RefundTenderRules
{
    bool EnableDiscountShare = false;
    bool EnableCashRound = false;
    bool RefundRoundToJiao = false;
    std::string RoundTypeRefund;
    std::string RoundToRefund;
    //! The tenant has no cash and refund rules of its own.
    bool NotOwnRoundingTenant = true;
    //! A "积分抵扣" tender keeps the refund from turning to cash.
    bool PointDeductTenant = false;
};

//! The rules of the running till (its sale parameters and tenant lists).
RefundTenderRules TillRefundTenderRules();

struct RefundGridRow
{
    int Number = 0;
    std::string PayBy;
    double Money = 0;
    std::string BillNo;
    std::string Memo;
};

//! What the dialog shows once the tenders are made.
struct RefundTenderView
{
    bool Whole = false;
    //! "转全现金退款" is offered.
    bool ToCashAllowed = true;
    //! The part of the cash row that goes back to the member's change wallet; nothing when none.
    std::optional<double> WalletAmount;
    std::vector<RefundGridRow> Rows;
};

//! The show step: fills the refund order's tenders from the original's. `couponDeduction`:
//! the original's coupons go back with the refund (coupon lines given, or the caller says so).
RefundTenderView BuildRefundTenders(const model::TPosOrder &original,
                                    model::TPosOrder &refund,
                                    bool couponDeduction,
                                    const RefundTenderRules &rules);

//! The grid rows of the tenders: a whole refund's cash row without the part the wallet takes.
std::vector<RefundGridRow>
FillRefundGrid(const model::TPosOrder &original, bool whole, const model::TPaymentArray *tenders);

//! "转全现金退款" once the cashier holds the right: one cash tender replaces the tenders (a part
//! refund of one tender rounded as the refund rounding asks).
void RefundTendersToCash(const model::TPosOrder &original,
                         model::TPosOrder &refund,
                         bool couponDeduction,
                         const RefundTenderRules &rules);

//! One cash tender of the tenders' sum replaces them (the points question's conversion).
void ConvertRefundToCash(model::TPosOrder &refund);

} // namespace checkout
