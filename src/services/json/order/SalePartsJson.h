// The kit lines, payments and invoice changes of a sale, in the plain form of
// the inventory services and the upload form of the order upload.
#pragma once

#include "model/sales.h"
#include "services/json/JsonConverter.h"

#include <string>
#include <string_view>

namespace services::json {

class TPosOrderKitDetailJson
    : public TTableJsonConverter<TPosOrderKitDetailJson,
                                 model::TPosOrderKitDetail,
                                 model::TPosOrderKitDetailArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    static TJsonValue ToUploadJson(const model::TPosOrderKitDetail &kit, bool withJavaClass);
    static TJsonValue ToUploadJsonList(const model::TPosOrderKitDetailArray &kits,
                                       bool withJavaClass);
};

class TPaymentJson : public TTableJsonConverter<TPaymentJson, model::TPayment, model::TPaymentArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    //! The reader of the recovery snapshot: also the writer's spelling "paymentOnlineUnDiscount".
    static const TJsonConverterDef &SnapshotTable();
    static TJsonValue ToUploadJson(const model::TPayment &payment, bool withJavaClass);
    static TJsonValue ToUploadJsonList(const model::TPaymentArray &payments, bool withJavaClass);
};

class TInvoiceChangeJson
    : public TTableJsonConverter<TInvoiceChangeJson, model::TInvoiceChange, model::TInvoiceChangeArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    static TJsonValue ToUploadJson(const model::TInvoiceChange &change, bool withJavaClass);
    static TJsonValue ToUploadJsonList(const model::TInvoiceChangeArray &changes,
                                       bool withJavaClass);
    //! The request of the batch upload of a shift's invoice changes.
    static TJsonValue ToBatchUploadJson(std::string_view systemBookCode,
                                        int branchNum,
                                        std::string_view terminalId,
                                        std::string_view appUserCode,
                                        std::string_view shiftTableBizday,
                                        int shiftTableNum,
                                        const model::TInvoiceChangeArray &changes,
                                        bool withJavaClass);
};

} // namespace services::json
