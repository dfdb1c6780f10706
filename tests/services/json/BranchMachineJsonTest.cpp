#include "services/json/org/BranchMachineJson.h"

#include "FieldCheck.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

using testing::DateText;
using testing::ExpectFields;
using testing::WithDate;

TEST(BranchMachineJson, BranchResourceRoundTripAndEmployeeKeys)
{
    const auto resources = ParseJsonLenient(R"({"result":{"list":[{"systemBookCode":"1001",
        "branchNum":7,"branchResourceName":"POS设置","branchResourceParam":"<参数/>"}]}})");
    auto list = TBranchResourceJson::FromResultList(resources.get());
    ASSERT_EQ(list->Count(), 1);
    ExpectFields(*list->GetItems(0),
                 {{"SystemBookCode", "1001"}, {"BranchNum", "7"},
                  {"BranchResourceName", "POS设置"}, {"BranchResourceParam", "<参数/>"}});
    const TJsonValue written = TBranchResourceJson::ToJson(*list->GetItems(0), true);
    EXPECT_EQ(written.dump(),
              R"({"javaClass":"com.tarvik.module.basic.dto.BranchResourcePosDTO","systemBookCode":"1001",)"
              R"("branchNum":7,"branchResourceName":"POS设置","branchResourceParam":"<参数/>"})");
    ExpectFields(*TBranchResourceJson::FromJson(&written),
                 {{"SystemBookCode", "1001"}, {"BranchNum", "7"},
                  {"BranchResourceName", "POS设置"}, {"BranchResourceParam", "<参数/>"}});

    const auto employees = ParseJsonLenient(WithDate(R"({"list":[{
        "systemBookCode":"1001","branchNum":7,"employeeNum":5,"employeeCode":"E5","employeeName":"李四",
        "employeeKind":"导购","employeeIdCode":"310","employeeLinktel":"139","employeeActived":true,
        "employeeMemo":"m","employeeHireDate":@DATE@,"employeeLeaveDate":@DATE@,
        "employeeBasicMoney":3000.5,"employeeBirth":@DATE@,"employeeEmail":"l@b.c",
        "employeeAddress":"路","employeePostcode":"200","employeeDelTag":true,
        "employeeGender":"男","employeePinYin":"LS"},
        {"employeeNum":6,"employeeLinkTel":"other case"}]})"));
    auto staff = TEmployeeJson::FromJsonList(employees.get());
    ASSERT_EQ(staff->Count(), 2);
    ExpectFields(*staff->GetItems(0),
                 {{"BookCode", "1001"}, {"BranchNum", "7"}, {"EmployeeNum", "5"},
                  {"EmployeeCode", "E5"}, {"EmployeeName", "李四"}, {"EmployeeKind", "导购"},
                  {"EmployeeIdCode", "310"}, {"EmployeeLinkTel", "139"}, {"EmployeeActived", "True"},
                  {"EmployeeMemo", "m"}, {"EmployeeHireDate", DateText()},
                  {"EmployeeLeaveDate", DateText()}, {"EmployeeBasicMoney", "3000.5"},
                  {"EmployeeBirth", DateText()}, {"EmployeeEmail", "l@b.c"},
                  {"EmployeeAddress", "路"}, {"Employeepostcode", "200"}, {"EmployeeDelTag", "True"}});
    ExpectFields(*staff->GetItems(1), {{"EmployeeNum", "6"}});
}

TEST(BranchMachineJson, MachineReadsCategoriesDetailsAndHidesItsToken)
{
    const auto object = ParseJsonLenient(WithDate(R"({
        "systemBookCode":"1001","branchNum":7,"posMachineNum":2,"storehouseNum":31,
        "posMachineName":"一号机","posMachineTerminalId":"T-0002","posMachineMemo":"m",
        "posMachineEnabled":true,"posMachineLastUpload":@DATE@,"posMachineCpuId":"CPU",
        "posMachineType":"收银机","posMachineRpcFlag":true,"posMachinePath":"/p",
        "posMachineFbFlag":true,"posMachineSequence":3,
        "posMachineInfo":{"aiNo":"A1","aiVersion":"2","branchNum":3},
        "outAccountId":"OA","posMachineTokenCreateTime":@DATE@,"posMachineToken":"tok-secret",
        "posMachineSetUp":"{}","posMachineOutId":"OUT","posMachineCheckDate":@DATE@,
        "posMachineSetUpJsonDTO":{"categoryJson":"[\"01\",\"02\"]"},
        "posMachineDetails":{"list":[{"itemNum":120301,"itemSequence":1}]}})"));
    auto machine = TPosMachineJson::FromJson(object.get());
    ASSERT_NE(machine, nullptr);
    ExpectFields(*machine,
                 {{"SystemBookCode", "1001"}, {"BranchNum", "7"}, {"PosMachineNum", "2"},
                  {"StorehouseNum", "31"}, {"PosMachineName", "一号机"},
                  {"PosMachineTerminalId", "T-0002"}, {"PosMachineMemo", "m"},
                  {"PosMachineEnabled", "True"}, {"PosMachineLastUpload", DateText()},
                  {"PosMachineCpuId", "CPU"}, {"PosMachineType", "收银机"},
                  {"PosMachineRpcFlag", "True"}, {"PosMachinePath", "/p"},
                  {"PosMachineFBFlag", "True"}, {"PosMachineSequence", "3"},
                  {"PosMachineInfo", R"({"aiNo":"A1","aiVersion":"2","branchNum":3})"},
                  {"OutAccountId", "OA"}, {"PosMachineTokenCreate", DateText()},
                  {"PosMachineToken", "tok-secret"}, {"PosMachineSetUp", "{}"},
                  {"PosMachineOutId", "OUT"}, {"CategoryJson", "01,02"},
                  {"PosMachineDetails", "TPosMachineDetailArray"}});
    EXPECT_EQ(machine->PeekPosMachineDetails()->GetItems(0)->ItemNum, 120301);
    EXPECT_EQ(machine->DumpText().find("tok-secret"), std::string::npos);

    const auto both = ParseJsonLenient(R"({"posMachineSetUpJsonDTO":{"categoryJson":"[\"01\",\"02\"]"},
        "posMachineSetUpInfoDTO":{"categoryCodes":"03"}})");
    EXPECT_EQ(TPosMachineJson::FromJson(both.get())->CategoryJson, "03");
    const auto emptyCodes = ParseJsonLenient(R"({"posMachineSetUpJsonDTO":{"categoryJson":"[\"01\"]"},
        "posMachineSetUpInfoDTO":{"categoryCodes":""}})");
    EXPECT_EQ(TPosMachineJson::FromJson(emptyCodes.get())->CategoryJson, "01");

    EXPECT_EQ(TPosMachineJson::FromResult(ParseJsonLenient(R"({"id":1})").get()), nullptr);
    EXPECT_NE(TPosMachineJson::FromJsonResult(ParseJsonLenient(R"({"result":{}})").get()), nullptr);
    EXPECT_EQ(TPosMachineJson::FromResultList(ParseJsonLenient(R"({"result":{}})").get())->Count(), 0);
}

TEST(BranchMachineJson, MachineWritersAndTheTokenRequest)
{
    model::TPosMachine machine;
    machine.SystemBookCode = "1001";
    machine.BranchNum = 7;
    machine.PosMachineNum = 2;
    machine.PosMachineName = "一号机";
    machine.PosMachineToken = "tok";
    machine.CategoryJson = "01";
    machine.PosMachineInfo = R"({"aiNo":"A1","aiVersion":"2","branchNum":3,"other":1})";
    const TJsonValue written = TPosMachineJson::ToJson(machine, true);
    EXPECT_EQ(written["javaClass"], "com.tarvik.module.base.export.dto.PosMachineDTO");
    EXPECT_FALSE(written.contains("storehouseNum"));
    EXPECT_FALSE(written.contains("posMachineLastUpload"));
    for (const char *absent : {"posMachineToken", "posMachineTokenCreateTime", "posMachineSetUp",
                               "posMachineOutId", "posMachineDetails", "categoryJson"})
        EXPECT_FALSE(written.contains(absent)) << absent;
    EXPECT_EQ(written["posMachineInfo"].dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.PosMachineInfoDTO","aiNo":"A1",)"
              R"("aiVersion":"2","branchNum":3})");
    EXPECT_EQ(written.back(), written["posMachineInfo"]);

    const TJsonValue update = TPosMachineJson::ToInfoUpdateJson(machine, true);
    EXPECT_EQ(update["javaClass"], "com.tarvik.module.basic.dto.PosMachineInfoUpdateDTO");
    EXPECT_EQ(update["posMachineInfo"]["javaClass"], "com.tarvik.module.basic.dto.PosMachineInfoDTO");
    TJsonValue keysOfWrite = written;
    TJsonValue keysOfUpdate = update;
    keysOfWrite.erase("javaClass");
    keysOfUpdate.erase("javaClass");
    keysOfWrite.erase("posMachineInfo");
    keysOfUpdate.erase("posMachineInfo");
    EXPECT_EQ(keysOfWrite.dump(), keysOfUpdate.dump());

    machine.StorehouseNum = 31;
    machine.PosMachineLastUpload = core::TDateTime(46000.5);
    machine.PosMachineInfo = "A1;2";
    const TJsonValue second = TPosMachineJson::ToJson(machine, false);
    EXPECT_EQ(second["storehouseNum"], 31);
    EXPECT_TRUE(second.contains("posMachineLastUpload"));
    EXPECT_FALSE(second.contains("posMachineInfo"));
    EXPECT_FALSE(second.contains("javaClass"));

    EXPECT_EQ(TPosMachineJson::ToTokenRequestJson(" 1001 ", 7, "T-0002", "", "R-1").dump(),
              R"({"systemBookCode":"1001","branchNum":7,"posMachineTerminalId":"T-0002","requestId":"R-1"})");
    EXPECT_EQ(TPosMachineJson::ToTokenRequestJson("1001", 0, "", "tok", "  ").dump(),
              R"({"systemBookCode":"1001","token":"tok"})");
}

} // namespace
} // namespace services::json
