#include "services/json/item/PosExchangeJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

namespace {

//! The item numbers and display name of a record's nested item ("posItem", "exchangePosItem").
void ReadRecordItem(const TJsonValue *item, int &itemNum, int &gradeNum, std::string &name)
{
    if (IsNil(item))
        return;
    itemNum = ReadInt(Member(item, "itemNum"));
    gradeNum = ReadInt(Member(item, "itemGradeNum"));
    name = ReadText(Member(item, "itemGradeName"));
    if (name.empty())
        name = ReadText(Member(item, "itemName"));
}

} // namespace

std::optional<TPosExchangeActivityPosDetailDTO> TPosExchangeActivityPosDetailDTO::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return std::nullopt;
    TPosExchangeActivityPosDetailDTO d;
    d.PosExchangeNo = ReadText(Member(object, "posExchangeNo"));
    d.PosExchangeDetailNum = ReadInt(Member(object, "posExchangeDetailNum"));
    d.ItemNum = ReadInt(Member(object, "itemNum"));
    d.ItemGradeNum = ReadInt(Member(object, "itemGradeNum"));
    d.ExchangeItemGradeNum = ReadInt(Member(object, "exchangeItemGradeNum"));
    d.ExchangeItemNum = ReadInt(Member(object, "exchangeItemNum"));
    d.ExchangeAddMoney = ReadDouble(Member(object, "exchangeAddMoney"));
    d.ExchangeOneNum = ReadDouble(Member(object, "exchangeOneNum"));
    d.ExchangeAllNum = ReadDouble(Member(object, "exchangeAllNum"));
    d.ExchangeDateFrom = ReadDate(Member(object, "exchangeDateFrom"));
    d.ExchangeDateTo = ReadDate(Member(object, "exchangeDateTo"));
    d.ItemRegularPrice = ReadDouble(Member(object, "itemRegularPrice"));
    return d;
}

std::vector<TPosExchangeActivityPosDetailDTO> TPosExchangeActivityPosDetailDTO::FromJsonList(const TJsonValue *object,
                                                                                             core::TDateTime dateFrom,
                                                                                             core::TDateTime dateTo)
{
    std::vector<TPosExchangeActivityPosDetailDTO> details;
    if (const TJsonValue *items = ListItems(object))
        for (const TJsonValue &item : *items)
            if (auto detail = FromJson(&item)) {
                detail->ExchangeDateFrom = dateFrom;
                detail->ExchangeDateTo = dateTo;
                details.push_back(std::move(*detail));
            }
    return details;
}

std::optional<TPosExchangeActivityPosDTO> TPosExchangeActivityPosDTO::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return std::nullopt;
    TPosExchangeActivityPosDTO a;
    a.PosExchangeNo = ReadText(Member(object, "posExchangeNo"));
    a.PosExchangeName = ReadText(Member(object, "posExchangeName"));
    a.PosExchangeStateStr = ReadText(Member(object, "posExchangeStateStr"));
    a.PosExchangeMemo = ReadText(Member(object, "posExchangeMemo"));
    a.PosExchangeCreator = ReadText(Member(object, "posExchangeCreator"));
    a.PosExchangeAuditor = ReadText(Member(object, "posExchangeAuditor"));
    a.PosExchangeCancelOperator = ReadText(Member(object, "posExchangeCancelOperator"));
    a.BranchNum = ReadInt(Member(object, "branchNum"));
    a.ExchangeDateFrom = ReadDate(Member(object, "exchangeDateFrom"));
    a.ExchangeDateTo = ReadDate(Member(object, "exchangeDateTo"));
    a.PosExchangeCreateTime = ReadDate(Member(object, "posExchangeCreateTime"));
    a.PosExchangeAuditTime = ReadDate(Member(object, "posExchangeAuditTime"));
    a.PosExchangeCancelTime = ReadDate(Member(object, "posExchangeCancelTime"));
    if (const TJsonValue *details = Member(object, "details"); !IsNil(details))
        a.Details = TPosExchangeActivityPosDetailDTO::FromJsonList(details, a.ExchangeDateFrom, a.ExchangeDateTo);
    return a;
}

std::vector<TPosExchangeActivityPosDTO> TPosExchangeActivityPosDTO::FromResultList(const TJsonValue *reply)
{
    std::vector<TPosExchangeActivityPosDTO> activities;
    if (const TJsonValue *items = ListItems(Member(reply, "result")))
        for (const TJsonValue &item : *items)
            if (auto activity = FromJson(&item))
                activities.push_back(std::move(*activity));
    return activities;
}

std::optional<TPosExchangeRecordPagePosDTO> TPosExchangeRecordPagePosDTO::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return std::nullopt;
    TPosExchangeRecordPagePosDTO r;
    r.RecordFid = ReadText(Member(object, "recordFid"));
    r.RecordOperator = ReadText(Member(object, "recordOperator"));
    r.PaymentType = ReadText(Member(object, "paymentType"));
    r.PaymentTransactionNo = ReadText(Member(object, "paymentTransactionNo"));
    r.PosExchangeNo = ReadText(Member(object, "posExchangeNo"));
    r.CreateTime = ReadDate(Member(object, "createTime"));
    r.CardUserNum = ReadInt(Member(object, "cardUserNum"));
    r.RefundFlag = ReadBool(Member(object, "refundFlag"));
    r.ItemAmount = ReadDouble(Member(object, "itemAmount"));
    r.ExchangeAddMoney = ReadDouble(Member(object, "exchangeAddMoney"));
    r.ExchangeAmount = ReadDouble(Member(object, "exchangeAmount"));
    r.ItemRegularPrice = ReadDouble(Member(object, "itemRegularPrice"));
    r.TillRecordNo = ReadText(Member(object, "tillRecordNo"));
    ReadRecordItem(Member(object, "posItem"), r.ItemNum, r.ItemGradeNum, r.ItemName);
    ReadRecordItem(Member(object, "exchangePosItem"), r.ExchangeItemNum, r.ExchangeItemGradeNum, r.ExchangeItemName);
    return r;
}

std::optional<TPosExchangeRecordPageTotalDTO> TPosExchangeRecordPageTotalDTO::FromResult(const TJsonValue *reply)
{
    const TJsonValue *result = Member(reply, "result");
    if (IsNil(result))
        return std::nullopt;
    TPosExchangeRecordPageTotalDTO page;
    page.TotalPages = ReadInt(Member(result, "totalPages"));
    if (const TJsonValue *items = ListItems(Member(result, "content")))
        for (const TJsonValue &item : *items)
            if (auto record = TPosExchangeRecordPagePosDTO::FromJson(&item))
                page.Content.push_back(std::move(*record));
    return page;
}

} // namespace services::json
