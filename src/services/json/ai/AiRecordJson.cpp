#include "services/json/ai/AiRecordJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

namespace {

//! The elements of an array read one by one; objects that are not records are left out.
template <typename Record>
std::vector<Record> AiRecordList(const TJsonValue *array)
{
    std::vector<Record> records;
    if (IsNil(array) || !array->is_array())
        return records;
    for (const TJsonValue &element : *array)
        if (auto record = Record::FromJson(&element))
            records.push_back(std::move(*record));
    return records;
}

} // namespace

TJsonValue TPosAiRecordDTO::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = kJavaClass;
    object["posAiSerialNum"] = PosAiSerialNum;
    object["weightTime"] = DateObject(WeightTime);
    object["branchNum"] = BranchNum;
    object["orderDetailNum"] = OrderDetailNum;
    object["skuItemNum"] = SkuItemNum;
    object["spuItemNum"] = SpuItemNum;
    object["itemNum"] = ItemNum;
    object["shiftTableBizday"] = ShiftTableBizday;
    object["orderNo"] = OrderNo;
    object["weightSessionId"] = WeightSessionId;
    object["weightNum"] = WeightNum;
    object["spuWeight"] = SpuWeight;
    return object;
}

TJsonValue TPosAiRecordDTO::ToJsonList(const std::vector<TPosAiRecordDTO> &records)
{
    TJsonValue items = TJsonValue::array();
    for (const TPosAiRecordDTO &record : records)
        items.push_back(record.ToJson());
    return ListObject(std::move(items));
}

std::unique_ptr<TAiDllJson> TAiDllJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto entry = std::make_unique<TAiDllJson>();
    entry->Id = ReadText(Member(object, "id"));
    entry->Url = ReadText(Member(object, "url"));
    entry->Version = ReadText(Member(object, "version"));
    entry->Md5 = ReadText(Member(object, "md5"));
    entry->Ext = ReadText(Member(object, "ext"));
    entry->Type = ReadText(Member(object, "type"));
    return entry;
}

std::vector<TAiDllJson> TAiDllJson::ListFromJsonText(std::string_view text)
{
    const auto value = ParseJsonLenient(text);
    return AiRecordList<TAiDllJson>(value.get());
}

std::unique_ptr<TAiYmDllJson> TAiYmDllJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto entry = std::make_unique<TAiYmDllJson>();
    entry->Path = ReadText(Member(object, "path"));
    entry->Name = ReadText(Member(object, "name"));
    entry->Md5 = ReadText(Member(object, "md5"));
    entry->Version = ReadText(Member(object, "version"));
    entry->Exe = ReadText(Member(object, "exe"));
    entry->Type = ReadText(Member(object, "type"));
    return entry;
}

std::vector<TAiYmDllJson> TAiYmDllJson::ListFromJsonText(std::string_view text)
{
    const auto value = ParseJsonLenient(text);
    return AiRecordList<TAiYmDllJson>(value.get());
}

std::unique_ptr<TUpdateChannelJson> TUpdateChannelJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object) || !object->is_object())
        return nullptr;
    auto channel = std::make_unique<TUpdateChannelJson>();
    channel->Name = ReadText(Member(object, "name"));
    channel->BookCode = ReadText(Member(object, "book_code"));
    channel->StartBranch = ReadInt(Member(object, "start_branch"));
    channel->EndBranch = ReadInt(Member(object, "end_branch"));
    channel->ExceptBranch = ReadText(Member(object, "except_branch"));
    channel->Branches = ReadText(Member(object, "branches"));
    return channel;
}

std::vector<TUpdateChannelJson> TUpdateChannelJson::ListFromJsonText(std::string_view text)
{
    const auto value = ParseJsonLenient(text);
    return AiRecordList<TUpdateChannelJson>(Member(value.get(), "list"));
}

} // namespace services::json
