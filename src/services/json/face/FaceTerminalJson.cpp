#include "services/json/face/FaceTerminalJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

namespace {

//! The parsed text only when it is a whole JSON object; a cut or foreign text gives nil.
std::shared_ptr<TJsonValue> FaceJsonParseObject(std::string_view text)
{
    auto value = ParseJsonLenient(text);
    if (!value || !value->is_object())
        return nullptr;
    return value;
}

bool FaceJsonIsObject(const TJsonValue *object)
{
    return !IsNil(object) && object->is_object();
}

} // namespace

std::unique_ptr<TFaceResponseJson> TFaceResponseJson::FromJson(const TJsonValue *object)
{
    if (!FaceJsonIsObject(object))
        return nullptr;
    auto reply = std::make_unique<TFaceResponseJson>();
    reply->VerifyStatus = ReadText(Member(object, "verifyStatus"));
    reply->CardNo = ReadText(Member(object, "cardNo"));
    return reply;
}

std::unique_ptr<TFaceResponseJson> TFaceResponseJson::FromJsonText(std::string_view text)
{
    return FromJson(FaceJsonParseObject(text).get());
}

std::unique_ptr<TAccessResponseJson> TAccessResponseJson::FromJson(const TJsonValue *object)
{
    if (!FaceJsonIsObject(object))
        return nullptr;
    auto reply = std::make_unique<TAccessResponseJson>();
    reply->StatusCode = ReadText(Member(object, "statusCode"));
    reply->StatusString = ReadText(Member(object, "statusString"));
    reply->SubStatusCode = ReadText(Member(object, "subStatusCode"));
    reply->ErrorCode = ReadText(Member(object, "errorCode"));
    reply->ErrorMsg = ReadText(Member(object, "errorMsg"));
    return reply;
}

std::unique_ptr<TAccessResponseJson> TAccessResponseJson::FromJsonText(std::string_view text)
{
    return FromJson(FaceJsonParseObject(text).get());
}

TJsonValue TFaceEmployeeJson::ToJson(const TFaceEmployeeJson &record)
{
    TJsonValue object = TJsonValue::object();
    object["employeeNo"] = TrimText(record.EmployeeNo);
    return object;
}

void TUserInfoDelCond::Add(std::string employeeNo)
{
    auto employee = std::make_unique<TFaceEmployeeJson>();
    employee->EmployeeNo = std::move(employeeNo);
    EmployeeNoList.push_back(std::move(employee));
}

TJsonValue TUserInfoDelCond::ToJson(const TUserInfoDelCond &record)
{
    TJsonValue list = TJsonValue::array();
    for (const auto &employee : record.EmployeeNoList)
        if (employee)
            list.push_back(TFaceEmployeeJson::ToJson(*employee));
    TJsonValue object = TJsonValue::object();
    object["EmployeeNoList"] = std::move(list);
    return object;
}

TJsonValue TEmployeeQuest::ToJson(const TEmployeeQuest &record)
{
    TJsonValue object = TJsonValue::object();
    const TUserInfoDelCond none;
    object["UserInfoDelCond"] = TUserInfoDelCond::ToJson(record.UserInfoDelCond ? *record.UserInfoDelCond : none);
    return object;
}

TJsonValue TRightPlanJson::ToJson(const TRightPlanJson &record)
{
    TJsonValue object = TJsonValue::object();
    object["doorNo"] = TrimText(record.DoorNo);
    object["planTemplateNo"] = TrimText(record.PlanTemplateNo);
    return object;
}

TJsonValue TRightPlanJson::ToJsonList(const std::vector<std::unique_ptr<TRightPlanJson>> &plans)
{
    TJsonValue list = TJsonValue::array();
    for (const auto &plan : plans)
        if (plan)
            list.push_back(ToJson(*plan));
    return list;
}

TJsonValue TValidJson::ToJson(const TValidJson &record)
{
    TJsonValue object = TJsonValue::object();
    object["enable"] = record.Enable;
    object["beginTime"] = record.BeginTime;
    object["endTime"] = record.EndTime;
    object["timeType"] = TrimText(record.TimeType);
    return object;
}

TJsonValue TUserInfoJson::ToJson(const TUserInfoJson &record)
{
    TJsonValue object = TJsonValue::object();
    object["employeeNo"] = record.EmployeeNo;
    object["name"] = record.Name;
    object["userType"] = record.UserType;
    object["doorRight"] = record.DoorRight;
    object["belongGroup"] = record.BelongGroup;
    const TValidJson none;
    object["Valid"] = TValidJson::ToJson(record.Valid ? *record.Valid : none);
    object["RightPlan"] = TRightPlanJson::ToJsonList(record.RightPlan);
    return object;
}

TJsonValue TUserInfoQuestJson::ToJson(const TUserInfoQuestJson &record)
{
    TJsonValue object = TJsonValue::object();
    const TUserInfoJson none;
    object["UserInfo"] = TUserInfoJson::ToJson(record.UserInfo ? *record.UserInfo : none);
    return object;
}

} // namespace services::json
