#include "services/json/receipt/MasfTemplateJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json::receipt {

namespace {

std::string MasfText(const TJsonValue *object, const char *key)
{
    return ReadText(Member(object, key));
}

bool MasfIsObject(const TJsonValue *object)
{
    return object != nullptr && object->is_object();
}

template <typename T>
std::vector<T> MasfReadArray(const TJsonValue *array)
{
    std::vector<T> items;
    if (!array || !array->is_array())
        return items;
    for (const TJsonValue &element : *array)
        if (auto item = T::FromJson(&element))
            items.push_back(std::move(*item));
    return items;
}

template <typename T>
std::vector<T> MasfReadArrayText(std::string_view text)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return parsed ? MasfReadArray<T>(parsed.get()) : std::vector<T>();
}

template <typename T>
TJsonValue MasfWriteArray(const std::vector<T> &lines)
{
    TJsonValue array = TJsonValue::array();
    for (const T &line : lines)
        array.push_back(line.ToJson());
    return array;
}

} // namespace

std::string IndentedAsciiJson(const TJsonValue &value)
{
    return value.dump(4, ' ', true, TJsonValue::error_handler_t::replace);
}

std::unique_ptr<TMasfPosTemplate> TMasfPosTemplate::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TMasfPosTemplate>();
    result->ReportTemplateId = MasfText(object, "report_template_id");
    result->ReportTemplateThirdId = MasfText(object, "report_template_third_id");
    result->ReportTemplateContent = MasfText(object, "report_template_content");
    return result;
}

std::unique_ptr<TMasfPosTemplateResponse>
TMasfPosTemplateResponse::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TMasfPosTemplateResponse>();
    result->Code = ReadInt(Member(object, "code"));
    result->Message = MasfText(object, "message");
    result->Data = TMasfPosTemplate::FromJson(Member(object, "data"));
    return result;
}

TMasfPosRequest TMasfPosRequest::Create(int branchNum, std::string templateType)
{
    TMasfPosRequest request;
    request.BranchNum = branchNum;
    request.ReportTemplateType = std::move(templateType);
    return request;
}

TJsonValue TMasfPosRequest::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["branch_num"] = BranchNum;
    object["report_template_type"] = TrimText(ReportTemplateType);
    return object;
}

std::unique_ptr<TMasfPosTemplateType> TMasfPosTemplateType::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TMasfPosTemplateType>();
    result->Code = MasfText(object, "code");
    result->Name = MasfText(object, "name");
    return result;
}

std::vector<TMasfPosTemplateType> TMasfPosTemplateType::FromJsonList(const TJsonValue *object)
{
    return MasfReadArray<TMasfPosTemplateType>(ListItems(object));
}

std::vector<TMasfPosTemplateType> TMasfPosTemplateType::FromArrayText(std::string_view text)
{
    return MasfReadArrayText<TMasfPosTemplateType>(text);
}

std::unique_ptr<TOuterPaymentJson> TOuterPaymentJson::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TOuterPaymentJson>();
    result->PayTypeName = MasfText(object, "PayTypeName");
    result->PaymentReceiveMoney = MasfText(object, "PaymentReceiveMoney");
    return result;
}

std::vector<TOuterPaymentJson> TOuterPaymentJson::FromJsonArray(const TJsonValue *orderData)
{
    return MasfReadArray<TOuterPaymentJson>(Member(orderData, "Payments"));
}

TJsonValue TOuterPaymentJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["PayTypeName"] = TrimText(PayTypeName);
    object["PaymentReceiveMoney"] = TrimText(PaymentReceiveMoney);
    return object;
}

void TOuterPaymentJson::ToJsonArray(TJsonValue &orderData,
                                    const std::vector<TOuterPaymentJson> &lines)
{
    orderData["Payments"] = MasfWriteArray(lines);
}

std::unique_ptr<TOuterTableJson> TOuterTableJson::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TOuterTableJson>();
    result->OrderDetailStdPrice = MasfText(object, "OrderDetailStdPrice");
    result->OrderDetailAmount = MasfText(object, "OrderDetailAmount");
    result->ItemName = MasfText(object, "ItemName");
    result->OrderDetailPrice = MasfText(object, "OrderDetailPrice");
    result->OrderDetailMoney = MasfText(object, "OrderDetailMoney");
    return result;
}

std::vector<TOuterTableJson> TOuterTableJson::FromJsonArray(const TJsonValue *orderData)
{
    return MasfReadArray<TOuterTableJson>(Member(orderData, "OrderDetails"));
}

TJsonValue TOuterTableJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["OrderDetailStdPrice"] = TrimText(OrderDetailStdPrice);
    object["OrderDetailAmount"] = TrimText(OrderDetailAmount);
    object["ItemName"] = TrimText(ItemName);
    object["OrderDetailPrice"] = TrimText(OrderDetailPrice);
    object["OrderDetailMoney"] = TrimText(OrderDetailMoney);
    return object;
}

void TOuterTableJson::ToJsonArray(TJsonValue &orderData, const std::vector<TOuterTableJson> &lines)
{
    orderData["OrderDetails"] = MasfWriteArray(lines);
}

namespace {

//! The plain text keys of the order data in the order they are written; the two picture links
//! and the change follow them.
struct MasfOuterKey
{
    const char *key;
    std::string TOuterJson::*field;
};

const MasfOuterKey kMasfOuterKeys[] = {
    {"OrderCardPhone", &TOuterJson::OrderCardPhone},
    {"BookName", &TOuterJson::BookName},
    {"CardPointBalance", &TOuterJson::CardPointBalance},
    {"OrderCardUser", &TOuterJson::OrderCardUser},
    {"CardBalanceMoney", &TOuterJson::CardBalanceMoney},
    {"CardPrintedNo", &TOuterJson::CardPrintedNo},
    {"CardPoint", &TOuterJson::CardPoint},
    {"OrderOprateDate", &TOuterJson::OrderOprateDate},
    {"BranchName", &TOuterJson::BranchName},
    {"BookCode", &TOuterJson::BookCode},
    {"OrderSoldBy", &TOuterJson::OrderSoldBy},
    {"BookLOGO", &TOuterJson::BookLOGO},
    {"PrintedTime", &TOuterJson::PrintedTime},
    {"BranchMemo", &TOuterJson::BranchMemo},
    {"BranchPhone", &TOuterJson::BranchPhone},
    {"BranchAddress", &TOuterJson::BranchAddress},
    {"BranchNum", &TOuterJson::BranchNum},
    {"TerminalId", &TOuterJson::TerminalId},
    {"OrderOperator", &TOuterJson::OrderOperator},
    {"OrderNo", &TOuterJson::OrderNo},
    {"OrderMemo", &TOuterJson::OrderMemo},
    {"OrderExternalNo", &TOuterJson::OrderExternalNo},
    {"OrderTotalMoney", &TOuterJson::OrderTotalMoney},
    {"OrderDetailItemCount", &TOuterJson::OrderDetailItemCount},
    {"OrderRound", &TOuterJson::OrderRound},
    {"OrderPaymentMoney", &TOuterJson::OrderPaymentMoney},
    {"OrderDiscount", &TOuterJson::OrderDiscount},
};

} // namespace

std::unique_ptr<TOuterJson> TOuterJson::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TOuterJson>();
    for (const MasfOuterKey &row : kMasfOuterKeys)
        (*result).*row.field = MasfText(object, row.key);
    result->BranchLOGO = MasfText(object, "BranchLOGO");
    result->InvoiceLOGO = MasfText(object, "InvoiceLOGO");
    result->OrderChange = MasfText(object, "OrderChange");
    if (const TJsonValue *payments = Member(object, "Payments"); payments && payments->is_array())
        result->Payments = TOuterPaymentJson::FromJsonArray(object);
    if (const TJsonValue *details = Member(object, "OrderDetails"); details && details->is_array())
        result->OrderDetails = TOuterTableJson::FromJsonArray(object);
    return result;
}

std::unique_ptr<TOuterJson> TOuterJson::FromJsonText(std::string_view text)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return parsed ? FromJson(parsed.get()) : nullptr;
}

TJsonValue TOuterJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    for (const MasfOuterKey &row : kMasfOuterKeys)
        object[row.key] = this->*row.field;
    if (!BranchLOGO.empty())
        object["BranchLOGO"] = BranchLOGO;
    if (!InvoiceLOGO.empty())
        object["InvoiceLOGO"] = InvoiceLOGO;
    object["OrderChange"] = OrderChange;
    if (Payments)
        TOuterPaymentJson::ToJsonArray(object, *Payments);
    if (OrderDetails)
        TOuterTableJson::ToJsonArray(object, *OrderDetails);
    return object;
}

std::unique_ptr<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TDllMasfPosTemplateContext>();
    result->Img = MasfText(object, "img");
    result->Name = MasfText(object, "name");
    result->OuterJson = MasfText(object, "outerJson");
    if (!result->OuterJson.empty())
        result->Outer = TOuterJson::FromJsonText(result->OuterJson);
    result->Width = MasfText(object, "width");
    result->IsvId = MasfText(object, "isvId");
    result->Id = MasfText(object, "id");
    result->Command = MasfText(object, "command");
    result->IfFullImg = MasfText(object, "ifFullImg");
    return result;
}

std::vector<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromJsonList(const TJsonValue *object)
{
    return MasfReadArray<TDllMasfPosTemplateContext>(ListItems(object));
}

std::unique_ptr<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromJsonText(std::string_view text)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return parsed ? FromJson(parsed.get()) : nullptr;
}

std::vector<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromArrayText(std::string_view text)
{
    return MasfReadArrayText<TDllMasfPosTemplateContext>(text);
}

TJsonValue TDllMasfPosTemplateContext::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["img"] = TrimText(Img);
    object["name"] = TrimText(Name);
    object["width"] = TrimText(Width);
    object["isvId"] = TrimText(IsvId);
    object["id"] = TrimText(Id);
    object["command"] = TrimText(Command);
    object["ifFullImg"] = TrimText(IfFullImg);
    if (Outer)
        object["outerJson"] = IndentedAsciiJson(Outer->ToJson());
    return object;
}

} // namespace services::json::receipt
