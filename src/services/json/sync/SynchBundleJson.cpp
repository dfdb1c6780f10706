#include "services/json/sync/SynchBundleJson.h"

#include "core/Exception.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "services/json/BundleLists.h"
#include "services/json/RowMakers.h"
#include "services/json/order/PosOrderJson.h"
#include "services/json/order/SalePartsJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/shift/ShiftTableJson.h"

namespace services::json {

using namespace rows;
using model::TLocalMaxData;
using model::TSynchBiz;

namespace {

bool HasElements(const TROArray *array)
{
    return array != nullptr && array->Count() > 0;
}

// A list whose element converter is registered under the key.
void WriteRegistered(TJsonValue &object, const char *key, const TROArray *array)
{
    if (HasElements(array))
        object[key] = RequireBundleListCodec(key).WriteList(*array);
}

template <typename TArray>
void WriteOwn(TJsonValue &object, const char *key, const TArray *array, const TJsonConverterDef &def)
{
    if (HasElements(array))
        object[key] = json::ToJsonList(def, array, true);
}

template <typename T>
std::unique_ptr<T> Typed(std::unique_ptr<TROComplexType> record, std::string_view key)
{
    if (!record)
        return nullptr;
    if (!record->ClassInfo().InheritsFrom(T::kClassInfo))
        throw core::Exception("数据[" + std::string(key) + "]的JSON转换给出了" + record->ClassInfo().Name
                              + "，而不是" + T::kClassInfo.Name);
    return std::unique_ptr<T>(static_cast<T *>(record.release()));
}

// One record read through the converter registered under the key, when the key is present.
template <typename T>
std::unique_ptr<T> ReadRegisteredRecord(const TJsonValue &object, const char *key)
{
    const TJsonValue *value = Member(&object, key);
    if (IsNil(value))
        return nullptr;
    const TBundleListCodec codec = RequireBundleListCodec(key);
    return Typed<T>(codec.ReadRecord(*value), key);
}

std::unique_ptr<model::TTicketSendDetailArray> ReadRegisteredList(const TJsonValue &object,
                                                                  const char *key)
{
    const TJsonValue *value = Member(&object, key);
    if (IsNil(value))
        return nullptr;
    const TBundleListCodec codec = RequireBundleListCodec(key);
    std::unique_ptr<TROComplexType> array = codec.ReadList(*value);
    return Typed<model::TTicketSendDetailArray>(std::move(array), key);
}

// The keys both readers of the last records share; `paidOrderKey` names the paid order.
std::unique_ptr<TLocalMaxData> ReadMaxData(const TJsonValue &object,
                                           const char *paidOrderKey,
                                           bool maxKeyForm)
{
    auto data = std::make_unique<TLocalMaxData>();
    if (const TJsonValue *value = Member(&object, "posOrder"); !IsNil(value))
        data->SetPOSOrder(TPosOrderJson::FromJson(value));
    if (const TJsonValue *value = Member(&object, paidOrderKey); !IsNil(value))
        data->SetPaymentOrder(TPosOrderJson::FromJson(value));
    if (!maxKeyForm) {
        if (const TJsonValue *value = Member(&object, "invoiceChange"); !IsNil(value))
            data->SetInvoiceChange(TInvoiceChangeJson::FromJson(value));
    }
    if (const TJsonValue *value = Member(&object, "shiftTables"); !IsNil(value))
        data->SetShiftTables(TShiftTableJson::FromJsonList(value));
    if (auto deposit = ReadRegisteredRecord<model::TCardDeposit>(object, "cardDeposit"))
        data->SetCardDeposit(std::move(deposit));
    if (auto consume = ReadRegisteredRecord<model::TCardConsume>(object, "cardConsume"))
        data->SetCardConsume(std::move(consume));
    if (maxKeyForm) {
        if (auto replace = ReadRegisteredRecord<model::TReplaceCard>(object, "replaceCard"))
            data->SetReplaceCard(std::move(replace));
    }
    if (auto point = ReadRegisteredRecord<model::TConsumePoint>(object, "consumePoint"))
        data->SetConsumePoint(std::move(point));
    if (auto coupons = ReadRegisteredList(object, "ticketSendDetails"))
        data->SetTicketSendDetails(std::move(coupons));
    if (const TJsonValue *value = Member(&object, "cardChange"); !IsNil(value))
        data->SetCardChange(TCardChangeJson::FromJson(value));
    return data;
}

} // namespace

TJsonValue TSynchBizJson::ToJson(TSynchBiz &bundle, bool withJavaClass)
{
    TJsonValue object = TJsonValue::object();
    if (withJavaClass)
        object["javaClass"] = "com.tarvik.module.cpp.export.dto.SynchBiz";
    object["synchBizName"] = TrimText(bundle.SynchBizItem);
    if (const model::TShiftTable *shift = bundle.PeekShiftTable(); shift && shift->ShiftTableNum != 0)
        object["shiftTable"] = TShiftTableJson::ToJson(*shift, true);
    WriteRegistered(object, "cardConsumes", bundle.PeekCardConsumeList());
    WriteRegistered(object, "cardDeposits", bundle.PeekCardDepositList());
    if (model::TPosOrderArray *orders = bundle.PeekPosOrderList(); HasElements(orders))
        object["posOrders"] = TPosOrderJson::ToJsonList(*orders, true);
    WriteOwn(object, "payments", bundle.PeekPaymentList(), TPaymentJson::Table());
    WriteOwn(object, "invoiceChanges", bundle.PeekInvoiceChangeList(), TInvoiceChangeJson::Table());
    WriteRegistered(object, "consumePoints", bundle.PeekConsumePointList());
    WriteOwn(object, "retailPosLogs", bundle.PeekRetailPosLogList(), TRetailPosLogJson::Table());
    WriteOwn(object, "ticketSends", bundle.PeekTicketSendList(), TTicketSendJson::Table());
    WriteRegistered(object, "ticketSendDetails", bundle.PeekTicketSendDetailList());
    WriteRegistered(object, "clientPoints", bundle.PeekClientPointArray());
    WriteOwn(object,
             "shiftTableSummaries",
             bundle.PeekShiftTableSummaryList(),
             TShiftTableSummaryJson::Table());
    WriteOwn(object,
             "shiftTablePayments",
             bundle.PeekShiftTablePaymentList(),
             TShiftTablePaymentJson::Table());
    WriteOwn(object, "cardChanges", bundle.PeekCardChangeList(), TCardChangeJson::Table());
    WriteRegistered(object, "custCouponDeposits", bundle.PeekCustCouponDepositList());
    WriteRegistered(object, "vipCardUserLogs", bundle.PeekVipCardUserLogList());
    return object;
}

TJsonValue TSynchBizJson::ToJsonList(model::TSynchBizArray &bundles, bool withJavaClass)
{
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < bundles.Count(); ++i) {
        if (TSynchBiz *bundle = bundles.GetItems(i))
            items.push_back(ToJson(*bundle, withJavaClass));
    }
    return ListObject(std::move(items));
}

const TJsonConverterDef &TSynchCheckDataJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TSynchCheckDataJson",
                model::TShiftTableSummary::kClassInfo,
                model::TShiftTableSummaryArray::kClassInfo,
                "com.tarvik.module.cpp.export.dto.SynchCheckData",
                {
                    Int("depositCardCount", "TotalCardDepositCount"),
                    Int("consumeCardCount", "TotalCardConsumeCount"),
                    Int("paymentCount", "TotalPaymentCount"),
                    Money("depositCardMoney", "TotalCardDepositMoney"),
                    Money("consumeCardMoney", "TotalCardConsumeMoney"),
                    Money("paymentMoney", "TotalPaymentMoney"),
                    Bool("supportICCard", "SupportIDCard"),
                },
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TSynchCheckDataJson::ToJson(const model::TShiftTableSummary &summary, bool withJavaClass)
{
    return json::ToJson(Table(), summary, withJavaClass);
}

TJsonValue TSynchCheckDataJson::ToShiftCheckJson(std::string_view terminalId,
                                                 const model::TShiftTableSummary &summary)
{
    TJsonValue object = TJsonValue::object();
    object["systemBookCode"] = summary.SystemBookCode;
    object["branchNum"] = summary.BranchNum;
    object["shiftTableNum"] = summary.ShiftTableNum;
    object["shiftTableBizday"] = summary.ShiftTableBizday;
    object["shiftTableTerminalId"] = std::string(terminalId);
    object["paymentCount"] = summary.TotalPaymentCount;
    object["paymentMoney"] = DoubleText(summary.TotalPaymentMoney);
    return object;
}

std::unique_ptr<TLocalMaxData> TSynchMaxDataJson::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    return ReadMaxData(*object, "paymentPosOrder", false);
}

std::unique_ptr<TLocalMaxData> TSynchMaxDataJson::FromMaxKeyResult(const TJsonValue *reply)
{
    const TJsonValue *result = Member(reply, "result");
    if (result == nullptr || !result->is_object())
        return nullptr;
    return ReadMaxData(*result, "posOrderByPayment", true);
}

} // namespace services::json
