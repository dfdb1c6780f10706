/*
 * Changes records in place just before an upload and builds the envelope that names their shift.
 * Every PrepareUploadRecords overload reads the same TUploadStamp, whose two halves work apart:
 * the shift may be null and the suffix empty, and with neither the records come through unchanged.
 * The overloads differ in which helper stamps the shift, StampUpTo by day or StampAll without
 * looking at it, and in which numbers take the suffix. Nothing marks a record as done, so a list
 * must pass through once per upload: a second pass would append the suffix again.
 */
#include "sync/UploadRecords.h"

#include "model/cards.h"
#include "model/sales.h"
#include "model/sync.h"

namespace synch {

namespace {

//! A shift's own records and those dated before it take the shift; later-dated ones keep
//! their own (business days compare as text).
template <class TRecord, class TDay>
void StampUpTo(TRecord &record, TDay TRecord::*day, const model::TShiftTable &shift)
{
    // The negated "greater" lets an equal day through as well. With a shift day of "20240310", a
    // record of "20240309" takes that day and the shift's number, while one of "20240311" keeps
    // both of its own.
    if (!(record.*day > shift.ShiftTableBizday)) {
        record.ShiftTableNum = shift.ShiftTableNum;
        record.*day = shift.ShiftTableBizday;
    }
}

// Null entries of the array are passed over, so the work gets a reference to a real record and
// needs no check of its own.
template <class TArray, class Work>
void ForEach(TArray &records, Work &&work)
{
    for (int i = 0; i < records.Count(); ++i)
        if (auto *record = records.GetItems(i))
            work(*record);
}

//! Every record takes the shift.
template <class TArray>
void StampAll(TArray &records, const model::TShiftTable *shift)
{
    // Here a null shift is allowed, so callers pass stamp.Shift on unchecked; StampUpTo takes a
    // reference and needs the check before the call.
    if (!shift)
        return;
    ForEach(records, [&](auto &record) {
        record.ShiftTableNum = shift->ShiftTableNum;
        record.ShiftTableBizday = shift->ShiftTableBizday;
    });
}

//! The old number kept in ReSendFid and the suffix appended to the number.
template <class TRecord>
void Rename(TRecord &record, std::string TRecord::*number, const std::string &suffix)
{
    // The copy has to come before the suffix is added, or the old number is lost. Number "A1" with
    // suffix "-R" gives ReSendFid "A1" and number "A1-R"; a second call would leave "A1-R" in
    // ReSendFid and "A1-R-R" as the number.
    record.ReSendFid = record.*number;
    record.*number += suffix;
}

} // namespace

void PrepareUploadRecords(const TUploadStamp &stamp, model::TPosOrderArray &records)
{
    const std::string &suffix = stamp.Suffix;
    // The shift is written to the order alone, while the suffix goes down to lines, kit lines and
    // payments. They refer to their order by OrderNo, so all of them must get the same suffix or
    // they no longer belong to the renamed order.
    ForEach(records, [&](model::TPosOrder &order) {
        if (stamp.Shift)
            StampUpTo(order, &model::TPosOrder::ShiftTableBizDay, *stamp.Shift);
        if (suffix.empty())
            return;
        Rename(order, &model::TPosOrder::OrderNo, suffix);
        if (auto *lines = order.PeekPosOrderDetailArray())
            ForEach(*lines, [&](model::TPosOrderDetail &line) {
                line.OrderNo += suffix;
                if (auto *kits = line.PeekPosOrderKitDetailList())
                    ForEach(*kits, [&](model::TPosOrderKitDetail &kit) { kit.OrderNo += suffix; });
            });
        if (auto *payments = order.PeekPaymentArray())
            ForEach(*payments, [&](model::TPayment &payment) {
                payment.OrderNo += suffix;
                payment.PaymentNo += suffix;
            });
    });
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TPaymentArray &records)
{
    ForEach(records, [&](model::TPayment &payment) {
        if (stamp.Shift)
            StampUpTo(payment, &model::TPayment::ShiftTableBizday, *stamp.Shift);
        // Both numbers change just as they do for payments nested in an order, so a payment sent
        // on its own still points to the renamed order. The same payment object must not go
        // through both overloads, or it takes the suffix twice.
        if (!stamp.Suffix.empty()) {
            payment.OrderNo += stamp.Suffix;
            payment.PaymentNo += stamp.Suffix;
        }
    });
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TInvoiceChangeArray &records)
{
    ForEach(records, [&](model::TInvoiceChange &change) {
        if (stamp.Shift)
            StampUpTo(change, &model::TInvoiceChange::ShiftTableBizday, *stamp.Shift);
        if (!stamp.Suffix.empty())
            Rename(change, &model::TInvoiceChange::InvoiceChangeNo, stamp.Suffix);
    });
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TShiftTableSummaryArray &records)
{
    // The suffix plays no part for summaries: they get the shift's number and day and nothing
    // else.
    StampAll(records, stamp.Shift);
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TShiftTablePaymentArray &records)
{
    StampAll(records, stamp.Shift);
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TCardDepositArray &records)
{
    StampAll(records, stamp.Shift);
    if (!stamp.Suffix.empty())
        ForEach(records, [&](model::TCardDeposit &deposit) {
            Rename(deposit, &model::TCardDeposit::DepositFid, stamp.Suffix);
        });
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TCardConsumeArray &records)
{
    StampAll(records, stamp.Shift);
    if (!stamp.Suffix.empty())
        ForEach(records, [&](model::TCardConsume &consume) {
            Rename(consume, &model::TCardConsume::ConsumeFid, stamp.Suffix);
        });
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TConsumePointArray &records)
{
    StampAll(records, stamp.Shift);
    if (!stamp.Suffix.empty())
        ForEach(records, [&](model::TConsumePoint &point) {
            Rename(point, &model::TConsumePoint::ConsumePointFid, stamp.Suffix);
        });
}

void PrepareUploadRecords(const TUploadStamp &stamp, model::TCardChangeArray &records)
{
    StampAll(records, stamp.Shift);
}

std::unique_ptr<model::TSynchBiz> MakeShiftSynchBiz(const model::TShiftTable *shift,
                                                    const std::string &item,
                                                    core::TDateTime now,
                                                    const std::string &machineId)
{
    // Without a shift the book, branch, day and number stay as the new object has them; time,
    // operator, item and terminal are filled in either way. The caller owns the envelope, which is
    // only built here, not sent.
    auto biz = std::make_unique<model::TSynchBiz>();
    biz->SynchBizTime = now;
    if (shift) {
        biz->SystemBookCode = shift->BookCode;
        biz->BranchNum = shift->BranchNum;
        biz->ShiftTableBizday = shift->ShiftTableBizday;
        biz->ShiftTableNum = shift->ShiftTableNum;
    }
    biz->SynchBizOperator = "SYSTEM";
    biz->SynchBizItem = item;
    biz->SynchBizTerminalId = machineId;
    return biz;
}

} // namespace synch
