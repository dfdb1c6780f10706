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

enum : unsigned { kRead = 1, kWrite = 2, kInfoUpdate = 4 };
constexpr unsigned kBoth = kRead | kWrite | kInfoUpdate;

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
        {kBoth, Text("systemBookCode", "SystemBookCode")},
        {kBoth, Int("branchNum", "BranchNum")},
        {kBoth, Int("posMachineNum", "PosMachineNum")},
        {kBoth, Int("storehouseNum", "StorehouseNum", TJsonWhen::NotZero)},
        {kBoth, Text("posMachineName", "PosMachineName")},
        {kBoth, Text("posMachineTerminalId", "PosMachineTerminalId")},
        {kBoth, Text("posMachineMemo", "PosMachineMemo")},
        {kBoth, Bool("posMachineEnabled", "PosMachineEnabled")},
        {kBoth, Date("posMachineLastUpload", "PosMachineLastUpload", TJsonWhen::NotZero)},
        {kBoth, Text("posMachineCpuId", "PosMachineCpuId")},
        {kBoth, Text("posMachineType", "PosMachineType")},
        {kBoth, Bool("posMachineRpcFlag", "PosMachineRpcFlag")},
        {kBoth, Text("posMachinePath", "PosMachinePath")},
        {kBoth, Bool("posMachineFbFlag", "PosMachineFBFlag")},
        {kBoth, Int("posMachineSequence", "PosMachineSequence")},
        {kRead, Text("posMachineInfo", "PosMachineInfo")},
        {kBoth, Text("outAccountId", "OutAccountId")},
        {kWrite, InfoRow(false)},
        {kInfoUpdate, InfoRow(true)},
        {kRead, Date("posMachineTokenCreateTime", "PosMachineTokenCreate")},
        {kRead, Text("posMachineToken", "PosMachineToken")},
        {kRead, Text("posMachineSetUp", "PosMachineSetUp")},
        {kRead, Text("posMachineOutId", "PosMachineOutId")},
        {kRead, Computed("posMachineSetUpJsonDTO", {}, ReadCategories)},
        {kRead, List("posMachineDetails", "PosMachineDetails", TPosMachineDetailJson::Table())},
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
    static const TJsonConverterDef def = PosMachineDef("TPosMachineJson", "", 0, kRead);
    return def;
}

const TJsonConverterDef &TPosMachineJson::WriteTable()
{
    static const TJsonConverterDef def = PosMachineDef(
        "TPosMachineJson.ToJson", "com.tarvik.module.base.export.dto.PosMachineDTO", kWrite, 0);
    return def;
}

const TJsonConverterDef &TPosMachineJson::InfoUpdateTable()
{
    static const TJsonConverterDef def =
        PosMachineDef("TPosMachineJson.ToInfoUpdateJson",
                      "com.tarvik.module.basic.dto.PosMachineInfoUpdateDTO",
                      kInfoUpdate,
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
