// "The shift's records": the reads behind a shift's payment totals, in one place for the three
// screens that count a shift (the close screen, the reprint and collect report of closed
// shifts, the automatic close). Each caller takes its profile: which reads, with which
// arguments, in which order, which of them may fail without stopping the count (their records
// then stay null and the totals are marked incomplete), and the log lines and progress
// positions that the shared progress window shows. Every read goes through the service
// factories (the local services unless the configuration says otherwise).
#pragma once

#include "model/cards.h"
#include "model/sales.h"
#include "params/money/OwedByTheCustomer.h"
#include "reports/shift/PaymentTotal.h"

#include <memory>
#include <string>
#include <vector>

namespace reports {

enum class TShiftRecordsProfile {
    CloseScreen,    //!< the reconciliation screen's count
    Reprint,        //!< reprint of a closed shift and the business-day collect report
    AutomaticClose, //!< the close of a shift left open, without a screen
};

//! Where a profile reports its steps: the information log line of a step (when it has one) and
//! each position the bar reaches after it (0 to 100).
class IShiftProgress
{
public:
    virtual ~IShiftProgress() = default;
    virtual void StepLog(const std::string &line) = 0;
    virtual void StepPosition(int position) = 0;
};

//! The records of one shift as read; a null array is a read that failed and was caught (or one
//! the profile does not make).
struct TShiftRecords
{
    std::unique_ptr<model::TShiftTable> Shift;
    bool WithOrderDetail = false;
    std::unique_ptr<model::TPosOrderArray> Orders;
    std::unique_ptr<model::TReplaceCardArray> ReplaceCards;
    std::unique_ptr<model::TCardDepositArray> Deposits;
    std::unique_ptr<model::TRelatCardArray> Renewals;
    std::unique_ptr<model::TOtherInoutArray> OtherInouts;
    std::unique_ptr<model::TVipCardUserLogArray> PaidMemberLogs;
    std::unique_ptr<model::TCustCouponDepositArray> CardCoupons;
    //! Records of earlier shifts whose money a manager found the customer paid by hand while this
    //! shift was open (an operation the payment service proved unpaid, closed "资金已发生" after its
    //! own shift was handed over): each as this shift counts it, its money this shift's cash.
    std::vector<std::shared_ptr<const model::TROComplexType>> CollectedLater;
};

//! The cards issued ("发卡") and taken back ("回收") in the shift, from the card user log.
struct TIssuedAndRecycled
{
    int Issued = 0;
    int Recycled = 0;
};

//! The shift's deleted-line ("删除") and whole-order cancel ("整单取消") operation logs.
struct TOperationLogSums
{
    int DeleteCount = 0;
    double DeleteAmount = 0.0;
    int CancelCount = 0;
    double CancelAmount = 0.0;
};

//! Reads the records of the profile. `withOrderDetail` is the close screen's detail switch (the
//! orders' lines carry their items, and the totals check the items); the reprint always reads
//! the lines and checks the items, the automatic close never. A card operation the money journal
//! (`journal`; none: the till's own) keeps owed by its customer counts as its state says
//! (CountOwedIncome).
TShiftRecords ReadShiftRecords(TShiftRecordsProfile profile,
                               const model::TShiftTable &shift,
                               bool withOrderDetail = false,
                               IShiftProgress *progress = nullptr,
                               const params::TMoneyJournal *journal = nullptr);
//! An operation completed on a person's word that its customer paid online, which the payment
//! service proved he never paid, is no income of its channel: while owed, its record's money
//! counts under params::kOwedTender (not at any bank); once a manager found it paid, as cash at
//! the till (params::kCollectedTender); once given up, not at all. What a manager found collected
//! while a later shift was open is that shift's cash (TShiftRecords::CollectedLater), its own
//! shift keeping it as it was uploaded. Changes the records read.
void CountOwedIncome(TShiftRecords &records, const params::TOwedIncomes &owed);
//! The profile's steps after the totals are built (the last log lines and the bar at 100).
void FinishShiftProgress(TShiftRecordsProfile profile, IShiftProgress *progress);

//! A new TPaymentTotal of the records, every Add operation in the profile's order (a null
//! deposit, renewal or other in/out array marks it incomplete). `items` answers the item check
//! where the profile checks items (the till's item list when null).
std::unique_ptr<TPaymentTotal> BuildTotals(TShiftRecordsProfile profile,
                                           const TShiftRecords &records,
                                           const IItemLookup *items = nullptr);

TIssuedAndRecycled IssuedAndRecycledCounts(const model::TShiftTable &shift);
TOperationLogSums OperationLogSums(const model::TShiftTable &shift);

//! The till's cached item list as the item check of the totals.
class TCachedItemLookup final : public IItemLookup
{
public:
    bool HasItem(int itemNum) const override;
};

//! The configured POS payment types as the statistics' payment type names.
class TConfiguredPaymentTypeNames final : public IPaymentTypeNames
{
public:
    std::vector<std::string> PaymentTypeNames() const override;
};

} // namespace reports
