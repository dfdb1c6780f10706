// The bodies the till sends to the face terminal and the replies it reads, as golden texts.
#include "services/json/face/FaceTerminalJson.h"
#include "services/json/face/FaceTerminalRequests.h"

#include "core/TDateTime.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

TEST(FaceTerminalJsonTest, WritersPutTheTerminalsKeysInOrderTrimmingOnlyWhereTheyShould)
{
    TUserInfoDelCond none;
    EXPECT_EQ(TUserInfoDelCond::ToJson(none).dump(), R"({"EmployeeNoList":[]})");

    TEmployeeQuest quest;
    quest.UserInfoDelCond->Add(" 0012 ");
    quest.UserInfoDelCond->Add("7");
    EXPECT_EQ(TEmployeeQuest::ToJson(quest).dump(),
              R"({"UserInfoDelCond":{"EmployeeNoList":[{"employeeNo":"0012"},{"employeeNo":"7"}]}})");

    TUserInfoQuestJson user;
    user.UserInfo->EmployeeNo = " 0012 ";
    user.UserInfo->Name = " 王 ";
    user.UserInfo->UserType = "normal";
    user.UserInfo->DoorRight = "1";
    user.UserInfo->BelongGroup = "1";
    user.UserInfo->Valid->Enable = true;
    user.UserInfo->Valid->BeginTime = "b";
    user.UserInfo->Valid->EndTime = "e";
    user.UserInfo->Valid->TimeType = " local ";
    auto plan = std::make_unique<TRightPlanJson>();
    plan->DoorNo = " 1 ";
    plan->PlanTemplateNo = " 2 ";
    user.UserInfo->RightPlan.push_back(std::move(plan));
    EXPECT_EQ(TUserInfoQuestJson::ToJson(user).dump(),
              R"({"UserInfo":{"employeeNo":" 0012 ","name":" 王 ","userType":"normal","doorRight":"1",)"
              R"("belongGroup":"1","Valid":{"enable":true,"beginTime":"b","endTime":"e","timeType":"local"},)"
              R"("RightPlan":[{"doorNo":"1","planTemplateNo":"2"}]}})");
}

TEST(FaceTerminalJsonTest, RequestBodiesRunFromTodayToTheSameDayFiveYearsOn)
{
    struct Case
    {
        const char *now;
        const char *begin;
        const char *end;
    };
    const Case cases[] = {
        {"2025-02-28 16:20:00", "2025-02-28T00:00:00", "2030-02-28T23:59:59"},
        {"2024-02-29 09:00:00", "2024-02-29T00:00:00", "2029-02-28T23:59:59"},
    };
    for (const Case &c : cases) {
        const core::FixedClock clock{std::string_view(c.now)};
        EXPECT_EQ(face::UserInfoRecordBody("0012", "王", clock),
                  std::string(R"({"UserInfo":{"employeeNo":"0012","name":"王","userType":"normal",)"
                              R"("doorRight":"1","belongGroup":"1","Valid":{"enable":true,"beginTime":")")
                      + c.begin + R"(","endTime":")" + c.end
                      + R"(","timeType":"local"},"RightPlan":[{"doorNo":"1","planTemplateNo":"1"}]}})")
            << c.now;
    }
    EXPECT_EQ(face::FaceRecognitionBody(), R"({"faceRecognitionEnabled":true})");
    EXPECT_EQ(face::FaceDataRecordBody("0012"), R"({"faceLibType":"blackFD","FDID":"1","FPID":"0012"})");
    EXPECT_EQ(face::UserInfoDeleteBody(" 0012 "),
              R"({"UserInfoDelCond":{"EmployeeNoList":[{"employeeNo":"0012"}]}})");
    EXPECT_EQ(face::FaceRequestAddress("http://10.0.0.9", face::kFaceRecognitionPath),
              "http://10.0.0.9/ISAPI/AccessControl/faceRecognition/order?format=json");
}

TEST(FaceTerminalJsonTest, ReadersTakeEveryValueAsTextAndGiveNilForWhatIsNotAnObject)
{
    const auto face = TFaceResponseJson::FromJsonText(R"({"verifyStatus":"success","cardNo":1024})");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->VerifyStatus, "success");
    EXPECT_EQ(face->CardNo, "1024");

    const auto access = TAccessResponseJson::FromJsonText(
        R"({"statusCode":1,"statusString":"OK","subStatusCode":"ok","errorCode":0,"errorMsg":"ok"})");
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->StatusCode, "1");
    EXPECT_EQ(access->StatusString, "OK");
    EXPECT_EQ(access->SubStatusCode, "ok");
    EXPECT_EQ(access->ErrorCode, "0");
    EXPECT_EQ(access->ErrorMsg, "ok");

    for (const char *text : {"not json", "", "[1,2]", R"({"statusCode":1,"statusStr)", "42"}) {
        EXPECT_EQ(TAccessResponseJson::FromJsonText(text), nullptr) << text;
        EXPECT_EQ(TFaceResponseJson::FromJsonText(text), nullptr) << text;
    }
    EXPECT_EQ(TFaceResponseJson::FromJson(nullptr), nullptr);
    const TJsonValue null;
    EXPECT_EQ(TAccessResponseJson::FromJson(&null), nullptr);
}

} // namespace
} // namespace services::json
