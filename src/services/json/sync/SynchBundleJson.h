// The bundles of the shift upload: the upload bundle of a shift's business
// data, the till's check figures of a shift, and the server's last records of
// a till. Members whose element converters live elsewhere go through the
// bundle-list registry (BundleLists.h): a member with elements and no
// converter is refused, naming its key, and never left out.
#pragma once

#include "model/sales.h"
#include "model/sync.h"
#include "services/json/JsonConverter.h"

#include <memory>
#include <string_view>

namespace services::json {

class TSynchBizJson : public TBaseJsonObject
{
public:
    //! "synchBizName", the shift when its number is not 0, then each list that has elements,
    //! written with the java class hint whatever `withJavaClass` is. Recomputes the sums of
    //! the bundle's orders (see TPosOrderJson::ToJson).
    static TJsonValue ToJson(model::TSynchBiz &bundle, bool withJavaClass);
    static TJsonValue ToJsonList(model::TSynchBizArray &bundles, bool withJavaClass);
};

class TSynchCheckDataJson : public TBaseJsonObject
{
public:
    static const TJsonConverterDef &Table();
    static TJsonValue ToJson(const model::TShiftTableSummary &summary, bool withJavaClass);
    //! The retail form: the shift's keys as they are, the till and the payment figures.
    static TJsonValue ToShiftCheckJson(std::string_view terminalId,
                                       const model::TShiftTableSummary &summary);
};

class TSynchMaxDataJson : public TBaseJsonObject
{
public:
    //! Null for a nil object. The paid order is "paymentPosOrder".
    static std::unique_ptr<model::TLocalMaxData> FromJson(const TJsonValue *object);
    //! Null without "result". The paid order is "posOrderByPayment"; "replaceCard" is read
    //! and "invoiceChange" is not.
    static std::unique_ptr<model::TLocalMaxData> FromMaxKeyResult(const TJsonValue *reply);
    static std::unique_ptr<model::TLocalMaxData> FromJsonResult(const TJsonValue *reply)
    {
        return FromMaxKeyResult(reply);
    }
};

} // namespace services::json
