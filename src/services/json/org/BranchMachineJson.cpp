#include "services/json/org/BranchMachineJson.h"

#include "core/Codec.h"
#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"
#include "services/json/org/TerminalSettingsJson.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TBranchResourceJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TBranchResourceJson",
                model::TBranchResource::kClassInfo,
                model::TBranchResourceArray::kClassInfo,
                "com.tarvik.module.basic.dto.BranchResourcePosDTO",
                {
                    Text("systemBookCode", "SystemBookCode"),
                    Int("branchNum", "BranchNum"),
                    Text("branchResourceName", "BranchResourceName"),
                    Text("branchResourceParam", "BranchResourceParam"),
                });
    return def;
}

const TJsonConverterDef &TEmployeeJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TEmployeeJson",
                model::TEmployee::kClassInfo,
                model::TEmployeeArray::kClassInfo,
                "",
                {
                    Text("systemBookCode", "BookCode"),
                    Int("branchNum", "BranchNum"),
                    Int("employeeNum", "EmployeeNum"),
                    Text("employeeCode", "EmployeeCode"),
                    Text("employeeName", "EmployeeName"),
                    Text("employeeKind", "EmployeeKind"),
                    Text("employeeIdCode", "EmployeeIdCode"),
                    Text("employeeLinktel", "EmployeeLinkTel"),
                    Bool("employeeActived", "EmployeeActived"),
                    Text("employeeMemo", "EmployeeMemo"),
                    Date("employeeHireDate", "EmployeeHireDate"),
                    Date("employeeLeaveDate", "EmployeeLeaveDate"),
                    Number("employeeBasicMoney", "EmployeeBasicMoney"),
                    Date("employeeBirth", "EmployeeBirth"),
                    Text("employeeEmail", "EmployeeEmail"),
                    Text("employeeAddress", "EmployeeAddress"),
                    Text("employeePostcode", "Employeepostcode"),
                    Bool("employeeDelTag", "EmployeeDelTag"),
                },
                TRowUse::ReadOnly);
    return def;
}

namespace {

enum : unsigned { kMachineRead = 1, kMachineWrite = 2, kMachineInfoUpdate = 4 };
constexpr unsigned kMachineBoth = kMachineRead | kMachineWrite | kMachineInfoUpdate;

// The nested info object, when the kept text parses.
TJsonKeyRow InfoRow(bool infoUpdate)
{
    return Computed("posMachineInfo",
                    [infoUpdate](const TROComplexType &record, TJsonValue &object, bool) {
                        const auto &machine = As<model::TPosMachine>(record);
                        if (machine.PosMachineInfo.empty())
                            return;
                        auto info = TAiInfoParam::FromJsonText(machine.PosMachineInfo);
                        if (!info)
                            return;
                        object["posMachineInfo"] = infoUpdate
                                                       ? TAiInfoParam::ToInfoUpdateJson(*info, true)
                                                       : TAiInfoParam::ToJson(*info, true);
                    });
}

void ReadCategories(const TJsonValue &object, TROComplexType &record)
{
    auto &machine = As<model::TPosMachine>(record);
    const std::string json =
        ReadText(Member(Member(&object, "posMachineSetUpJsonDTO"), "categoryJson"));
    if (!json.empty())
        machine.CategoryJson = core::StripJsonArrayText(json);
    const std::string codes =
        ReadText(Member(Member(&object, "posMachineSetUpInfoDTO"), "categoryCodes"));
    if (!codes.empty())
        machine.CategoryJson = codes;
}

const std::vector<TFormRow> &PosMachineRows()
{
    static const std::vector<TFormRow> rows = {
        {kMachineBoth, Text("systemBookCode", "SystemBookCode")},
        {kMachineBoth, Int("branchNum", "BranchNum")},
        {kMachineBoth, Int("posMachineNum", "PosMachineNum")},
        {kMachineBoth, Int("storehouseNum", "StorehouseNum", TJsonWhen::NotZero)},
        {kMachineBoth, Text("posMachineName", "PosMachineName")},
        {kMachineBoth, Text("posMachineTerminalId", "PosMachineTerminalId")},
        {kMachineBoth, Text("posMachineMemo", "PosMachineMemo")},
        {kMachineBoth, Bool("posMachineEnabled", "PosMachineEnabled")},
        {kMachineBoth, Date("posMachineLastUpload", "PosMachineLastUpload", TJsonWhen::NotZero)},
        {kMachineBoth, Text("posMachineCpuId", "PosMachineCpuId")},
        {kMachineBoth, Text("posMachineType", "PosMachineType")},
        {kMachineBoth, Bool("posMachineRpcFlag", "PosMachineRpcFlag")},
        {kMachineBoth, Text("posMachinePath", "PosMachinePath")},
        {kMachineBoth, Bool("posMachineFbFlag", "PosMachineFBFlag")},
        {kMachineBoth, Int("posMachineSequence", "PosMachineSequence")},
        {kMachineRead, Text("posMachineInfo", "PosMachineInfo")},
        {kMachineBoth, Text("outAccountId", "OutAccountId")},
        {kMachineWrite, InfoRow(false)},
        {kMachineInfoUpdate, InfoRow(true)},
        {kMachineRead, Date("posMachineTokenCreateTime", "PosMachineTokenCreate")},
        {kMachineRead, Text("posMachineToken", "PosMachineToken")},
        {kMachineRead, Text("posMachineSetUp", "PosMachineSetUp")},
        {kMachineRead, Text("posMachineOutId", "PosMachineOutId")},
        {kMachineRead, Computed("posMachineSetUpJsonDTO", {}, ReadCategories)},
        {kMachineRead,
         List("posMachineDetails", "PosMachineDetails", TPosMachineDetailJson::Table())},
    };
    return rows;
}

TJsonConverterDef PosMachineDef(const char *name, const char *javaClass, unsigned write, unsigned read)
{
    return MakeDef(name,
                   model::TPosMachine::kClassInfo,
                   model::TPosMachineArray::kClassInfo,
                   javaClass,
                   SelectRows(PosMachineRows(), write, read));
}

} // namespace

const TJsonConverterDef &TPosMachineJson::Table()
{
    static const TJsonConverterDef def = PosMachineDef("TPosMachineJson", "", 0, kMachineRead);
    return def;
}

const TJsonConverterDef &TPosMachineJson::WriteTable()
{
    static const TJsonConverterDef def =
        PosMachineDef("TPosMachineJson.ToJson",
                      "com.tarvik.module.base.export.dto.PosMachineDTO",
                      kMachineWrite,
                      0);
    return def;
}

const TJsonConverterDef &TPosMachineJson::InfoUpdateTable()
{
    static const TJsonConverterDef def =
        PosMachineDef("TPosMachineJson.ToInfoUpdateJson",
                      "com.tarvik.module.basic.dto.PosMachineInfoUpdateDTO",
                      kMachineInfoUpdate,
                      0);
    return def;
}

TJsonValue TPosMachineJson::ToJson(const model::TPosMachine &machine, bool withJavaClass)
{
    return json::ToJson(WriteTable(), machine, withJavaClass);
}

TJsonValue TPosMachineJson::ToInfoUpdateJson(const model::TPosMachine &machine, bool withJavaClass)
{
    return json::ToJson(InfoUpdateTable(), machine, withJavaClass);
}

TJsonValue TPosMachineJson::ToTokenRequestJson(std::string_view systemBookCode,
                                               int branchNum,
                                               std::string_view terminalId,
                                               std::string_view token,
                                               std::string_view requestId)
{
    TJsonValue object = TJsonValue::object();
    auto put = [&object](const char *key, std::string_view value) {
        std::string trimmed = TrimText(value);
        if (!trimmed.empty())
            object[key] = std::move(trimmed);
    };
    put("systemBookCode", systemBookCode);
    if (branchNum != 0)
        object["branchNum"] = static_cast<std::int64_t>(branchNum);
    put("posMachineTerminalId", terminalId);
    put("token", token);
    put("requestId", requestId);
    return object;
}

} // namespace services::json
