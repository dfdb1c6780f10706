#include "services/json/ai/AiServiceJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

namespace {

std::shared_ptr<TJsonValue> AiServiceObject(std::string_view text)
{
    auto value = ParseJsonLenient(text);
    if (!value || !value->is_object())
        return nullptr;
    return value;
}

} // namespace

std::unique_ptr<TBaseReponse> TBaseReponse::FromJson(const TJsonValue *object)
{
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto reply = std::make_unique<TBaseReponse>();
    reply->Status = ReadInt(Member(object, "status"));
    reply->Message = ReadText(Member(object, "message"));
    return reply;
}

std::unique_ptr<TBaseReponse> TBaseReponse::FromJsonText(std::string_view text)
{
    const auto value = AiServiceObject(text);
    return value ? FromJson(value.get()) : nullptr;
}

std::unique_ptr<TAIGroodItem> TAIGroodItem::FromJson(const TJsonValue *object)
{
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto item = std::make_unique<TAIGroodItem>();
    item->GoodsId = ReadText(Member(object, "goodsId"));
    item->SessionId = ReadText(Member(object, "sessionId"));
    item->PhotoPath = ReadText(Member(object, "photoPath"));
    item->Score = ReadDouble(Member(object, "score"));
    return item;
}

std::vector<TAIGroodItem> TAIGroodItem::ListFromJson(const TJsonValue *array)
{
    std::vector<TAIGroodItem> items;
    if (IsNil(array) || !array->is_array())
        return items;
    for (const TJsonValue &element : *array)
        if (auto item = FromJson(&element))
            items.push_back(std::move(*item));
    return items;
}

bool TAIGroodResponseJson::NoError() const
{
    return ErrMsg.empty() || ErrMsg == "null";
}

std::unique_ptr<TAIGroodResponseJson> TAIGroodResponseJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto reply = std::make_unique<TAIGroodResponseJson>();
    reply->SessionId = ReadText(Member(object, "sessionId"));
    reply->ErrMsg = ReadText(Member(object, "errMsg"));
    reply->PhotoPath = ReadText(Member(object, "photoPath"));
    reply->RecognitioTime = ReadDouble(Member(object, "recognitioTime"));
    reply->TotalGoodsId = ReadText(Member(object, "totalGoodsId"));
    const TJsonValue *goods = Member(object, "goodsList");
    reply->GoodsListGiven = goods && goods->is_array();
    reply->GoodsList = TAIGroodItem::ListFromJson(goods);
    for (const TAIGroodItem &item : reply->GoodsList) {
        if (item.GoodsId.empty())
            continue;
        if (!reply->GoodsIds.empty())
            reply->GoodsIds += ",";
        reply->GoodsIds += item.GoodsId;
    }
    return reply;
}

std::unique_ptr<TAIGroodResponseJson> TAIGroodResponseJson::FromJsonText(std::string_view text)
{
    const auto value = AiServiceObject(text);
    return value ? FromJson(value.get()) : nullptr;
}

} // namespace services::json
