#include "services/json/face/FaceTerminalRequests.h"

#include "core/TDateTime.h"
#include "services/json/face/FaceTerminalJson.h"

#include <algorithm>

namespace services::json::face {

namespace {

//! Compact text; a byte that is not UTF-8 (a name from an old database) becomes U+FFFD.
std::string FaceBodyText(const TJsonValue &object)
{
    return object.dump(-1, ' ', false, TJsonValue::error_handler_t::replace);
}

} // namespace

std::string FaceRequestAddress(std::string_view baseUrl, std::string_view path)
{
    return std::string(baseUrl) + std::string(path);
}

std::string FaceRecognitionBody()
{
    TJsonValue object = TJsonValue::object();
    object["faceRecognitionEnabled"] = true;
    return FaceBodyText(object);
}

std::string UserInfoDeleteBody(std::string_view employeeNo)
{
    TEmployeeQuest quest;
    quest.UserInfoDelCond->Add(std::string(employeeNo));
    return FaceBodyText(TEmployeeQuest::ToJson(quest));
}

std::string UserInfoDeleteBody(const std::vector<std::string> &employeeNos)
{
    TEmployeeQuest quest;
    for (const std::string &number : employeeNos)
        quest.UserInfoDelCond->Add(number);
    return FaceBodyText(TEmployeeQuest::ToJson(quest));
}

std::string UserInfoRecordBody(std::string_view employeeNo, std::string_view name, const core::IClock &clock)
{
    const core::DateParts today = core::DecodeDate(clock.Now());
    const int endYear = today.year + 5;
    const int endDay = std::min<int>(today.day, core::DaysInMonth(endYear, today.month));
    const core::TDateTime begin = core::EncodeDate(today.year, today.month, today.day);
    const core::TDateTime end = core::EncodeDate(endYear, today.month, endDay);

    TUserInfoQuestJson quest;
    TUserInfoJson &user = *quest.UserInfo;
    user.EmployeeNo = std::string(employeeNo);
    user.Name = std::string(name);
    user.UserType = "normal";
    user.DoorRight = "1";
    user.BelongGroup = "1";
    user.Valid->Enable = true;
    user.Valid->BeginTime = core::FormatDateTime("yyyy-mm-dd", begin) + "T00:00:00";
    user.Valid->EndTime = core::FormatDateTime("yyyy-mm-dd", end) + "T23:59:59";
    user.Valid->TimeType = "local";
    auto plan = std::make_unique<TRightPlanJson>();
    plan->DoorNo = "1";
    plan->PlanTemplateNo = "1";
    user.RightPlan.push_back(std::move(plan));
    return FaceBodyText(TUserInfoQuestJson::ToJson(quest));
}

std::string FaceDataRecordBody(std::string_view employeeNo)
{
    TJsonValue object = TJsonValue::object();
    object["faceLibType"] = "blackFD";
    object["FDID"] = "1";
    object["FPID"] = std::string(employeeNo);
    return FaceBodyText(object);
}

} // namespace services::json::face
