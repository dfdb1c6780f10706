// A shift, its tender totals (summaries) and its totals per payment type, in
// the plain form of the audit calls and the upload form of the shift close,
// with the requests of the batch uploads.
#pragma once

#include "model/sales.h"
#include "services/json/JsonConverter.h"

#include <string_view>

namespace services::json {

//! "shiftTableDpcSynchronized" always goes up false; "shiftTableErrorFlag" is written, never read.
class TShiftTableJson
    : public TTableJsonConverter<TShiftTableJson, model::TShiftTable, model::TShiftTableArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    static TJsonValue ToUploadJson(const model::TShiftTable &shift, bool withJavaClass);
};

//! Written only: the server sends no summaries back.
class TShiftTableSummaryJson
    : public TTableJsonConverter<TShiftTableSummaryJson,
                                 model::TShiftTableSummary,
                                 model::TShiftTableSummaryArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    static TJsonValue ToUploadJson(const model::TShiftTableSummary &summary, bool withJavaClass);
    static TJsonValue ToRequestJson(std::string_view systemBookCode,
                                    int branchNum,
                                    std::string_view shiftTableBizday,
                                    int shiftTableNum,
                                    std::string_view appUserCode,
                                    std::string_view terminalId,
                                    const model::TShiftTableSummaryArray &summaries,
                                    bool withJavaClass);
};

class TShiftTablePaymentJson
    : public TTableJsonConverter<TShiftTablePaymentJson,
                                 model::TShiftTablePayment,
                                 model::TShiftTablePaymentArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    static TJsonValue ToUploadJson(const model::TShiftTablePayment &payment, bool withJavaClass);
    //! Every element with the java class hint.
    static TJsonValue ToUploadJsonList(const model::TShiftTablePaymentArray &payments);
    static TJsonValue ToRequestJson(std::string_view systemBookCode,
                                    int branchNum,
                                    std::string_view terminalId,
                                    std::string_view appUserCode,
                                    std::string_view shiftTableBizday,
                                    int shiftTableNum,
                                    const model::TShiftTablePaymentArray &payments,
                                    bool withJavaClass);
};

} // namespace services::json
