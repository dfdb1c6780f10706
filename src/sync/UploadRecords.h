// How records go up to the servers: a repair upload stamps its shift into them and renames
// them with a suffix, so that the server takes them as new documents; the envelope of a kind
// of business data carries the shift's keys.
#pragma once

#include "core/TDateTime.h"

#include <memory>
#include <string>

namespace model {
class TShiftTable;
class TSynchBiz;
class TPosOrderArray;
class TPaymentArray;
class TInvoiceChangeArray;
class TShiftTableSummaryArray;
class TShiftTablePaymentArray;
class TCardDepositArray;
class TCardConsumeArray;
class TConsumePointArray;
class TCardChangeArray;
} // namespace model

namespace synch {

//! The shift stamped into uploaded records (none: they keep theirs) and the suffix their
//! numbers take (empty: none), the old number kept in ReSendFid.
struct TUploadStamp
{
    const model::TShiftTable *Shift = nullptr;
    std::string Suffix;
};

//! Orders, payments and invoice changes of the shift's day or before take the shift (a later
//! day keeps its own); the lines, kit lines and payments of an order take its new number.
void PrepareUploadRecords(const TUploadStamp &stamp, model::TPosOrderArray &records);
void PrepareUploadRecords(const TUploadStamp &stamp, model::TPaymentArray &records);
void PrepareUploadRecords(const TUploadStamp &stamp, model::TInvoiceChangeArray &records);
//! The rest take the shift whatever their day.
void PrepareUploadRecords(const TUploadStamp &stamp, model::TShiftTableSummaryArray &records);
void PrepareUploadRecords(const TUploadStamp &stamp, model::TShiftTablePaymentArray &records);
void PrepareUploadRecords(const TUploadStamp &stamp, model::TCardDepositArray &records);
void PrepareUploadRecords(const TUploadStamp &stamp, model::TCardConsumeArray &records);
void PrepareUploadRecords(const TUploadStamp &stamp, model::TConsumePointArray &records);
//! Change-wallet records take the shift; their numbers stay.
void PrepareUploadRecords(const TUploadStamp &stamp, model::TCardChangeArray &records);

//! An envelope of one kind of the shift's business data, made by "SYSTEM" at `now`.
std::unique_ptr<model::TSynchBiz> MakeShiftSynchBiz(const model::TShiftTable *shift,
                                                    const std::string &item,
                                                    core::TDateTime now,
                                                    const std::string &machineId);

} // namespace synch
