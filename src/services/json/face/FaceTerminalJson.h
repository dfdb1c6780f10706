// The JSON bodies the till sends to the face-recognition access terminal and the replies it
// reads back. Readers take every value as text and give nil for a nil object or a text that is
// not JSON; writers put their keys in the terminal's order into a new object, which the caller
// turns into text. Every record owns the records and lists it holds.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::json {

//! The recognition reply: "success" in verifyStatus with the employee's number in cardNo.
class TFaceResponseJson : public TBaseJsonObject
{
public:
    std::string VerifyStatus;
    std::string CardNo;

    static std::unique_ptr<TFaceResponseJson> FromJson(const TJsonValue *object);
    static std::unique_ptr<TFaceResponseJson> FromJsonText(std::string_view text);
};

//! The reply of the record, delete and face-data requests; statusCode "1" is success.
class TAccessResponseJson : public TBaseJsonObject
{
public:
    std::string StatusCode;
    std::string StatusString;
    std::string SubStatusCode;
    std::string ErrorCode;
    std::string ErrorMsg;

    static std::unique_ptr<TAccessResponseJson> FromJson(const TJsonValue *object);
    static std::unique_ptr<TAccessResponseJson> FromJsonText(std::string_view text);
};

//! {"employeeNo": trimmed}
class TFaceEmployeeJson : public TBaseJsonObject
{
public:
    std::string EmployeeNo;
    static TJsonValue ToJson(const TFaceEmployeeJson &record);
};

//! {"EmployeeNoList": [employees in list order]}; an empty list is written as [].
class TUserInfoDelCond : public TBaseJsonObject
{
public:
    std::vector<std::unique_ptr<TFaceEmployeeJson>> EmployeeNoList;
    void Add(std::string employeeNo);
    static TJsonValue ToJson(const TUserInfoDelCond &record);
};

//! {"UserInfoDelCond": ...}
class TEmployeeQuest : public TBaseJsonObject
{
public:
    std::unique_ptr<TUserInfoDelCond> UserInfoDelCond = std::make_unique<TUserInfoDelCond>();
    static TJsonValue ToJson(const TEmployeeQuest &record);
};

//! {"doorNo": trimmed, "planTemplateNo": trimmed}
class TRightPlanJson : public TBaseJsonObject
{
public:
    std::string DoorNo;
    std::string PlanTemplateNo;
    static TJsonValue ToJson(const TRightPlanJson &record);
    static TJsonValue ToJsonList(const std::vector<std::unique_ptr<TRightPlanJson>> &plans);
};

//! {"enable": a JSON boolean, "beginTime", "endTime", "timeType": trimmed}
class TValidJson : public TBaseJsonObject
{
public:
    bool Enable = false;
    std::string BeginTime;
    std::string EndTime;
    std::string TimeType;
    static TJsonValue ToJson(const TValidJson &record);
};

//! One employee on the terminal; its texts are written unchanged.
class TUserInfoJson : public TBaseJsonObject
{
public:
    std::string EmployeeNo;
    std::string Name;
    std::string UserType;
    std::string DoorRight;
    std::string BelongGroup;
    std::unique_ptr<TValidJson> Valid = std::make_unique<TValidJson>();
    std::vector<std::unique_ptr<TRightPlanJson>> RightPlan;
    static TJsonValue ToJson(const TUserInfoJson &record);
};

//! {"UserInfo": ...}
class TUserInfoQuestJson : public TBaseJsonObject
{
public:
    std::unique_ptr<TUserInfoJson> UserInfo = std::make_unique<TUserInfoJson>();
    static TJsonValue ToJson(const TUserInfoQuestJson &record);
};

} // namespace services::json
