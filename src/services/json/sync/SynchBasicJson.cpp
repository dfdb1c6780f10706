#include "services/json/sync/SynchBasicJson.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "services/json/RowMakers.h"
#include "services/json/item/ItemJson.h"
#include "services/json/item/ItemRecordsJson.h"
#include "services/json/org/BranchMachineJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/json/params/RetailListJson.h"
#include "services/json/params/StockActionJson.h"
#include "services/json/policy/PolicyJson.h"
#include "services/json/policy/PolicyReadersJson.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TSynchBasicJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonKeyRow synchLog = Row("synchLog", "SynchLog", TJsonForm::Record, TJsonWhen::HasElements);
        synchLog.Nested = &TSynchLogJson::Table();
        return MakeDef(
            "TSynchBasicJson",
            model::TSynchBasic::kClassInfo,
            model::TSynchBasicArray::kClassInfo,
            "",
            {
                Text("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Text("synchBasicItemName", "SynchBasicItemName"),
                Text("synchBasicDigest", "SynchBasicDigest"),
                Date("synchBasicTime", "SynchBasicTime"),
                List("bookResources", "BookResouseList", TBookResourceJson::Table()),
                List("posItems", "PosItemList", TPosItemJson::Table()),
                List("branchResources", "BranchResourceList", TBranchResourceJson::Table()),
                List("storehouses", "StorehouseList", TStorehouseJson::Table()),
                List("branchs", "BranchList", TBranchJson::Table()),
                List("privilegeResources", "PrivilegeResourceList", TPrivilegeResourceJson::Table()),
                List("systemRoles", "SystemRoleList", TSystemRoleJson::Table()),
                List("appUsers", "AppUserList", TAppUserJson::Table()),
                List("systemBooks", "SystemBookList", TSystemBookJson::Table()),
                List("policyPresents", "PolicyPresentList", TPolicyPresentJson::Table()),
                List("policyPromotions", "PolicyPromotionList", TPolicyPromotionJson::Table()),
                List("policyPromotionMoneys", "PolicyPromotionMoneyList", TPolicyPromotionMoneyJson::Table()),
                List("policyPromotionQuantities", "PolicyPromotionQuantityList", TPolicyPromotionQuantityJson::Table()),
                List("policyDiscounts", "PolicyDiscountList", TPolicyDiscountJson::Table()),
                List("accountBanks", "AccountBankList", TAccountBankJson::Table()),
                List("pointPolicies", "PointPolicys", TPointPolicyJson::Table()),
                List("branchRegions", "BranchRegions", TBranchRegionJson::Table()),
                List("branchGroups", "BranchGroups", TBranchGroupJson::Table()),
                List("storeMatrixs", "StoreMatrixs", TStoreMatrixJson::Table()),
                List("employees", "EmployeeList", TEmployeeJson::Table()),
                List("posMachines", "PosMachineList", TPosMachineJson::Table()),
                List("inventories", "InventoryList", TInventoryJson::Table()),
                List("marketActions", "MarketActionList", TMarketActionJson::Table()),
                List("branchItemGrades", "BranchItemGradeList", TBranchItemGradeJson::Table()),
                List("saleModes", "SaleModeList", TSaleModeJson::Table()),
                List("saleModeItems", "SaleModeItemList", TSaleModeItemJson::Table()),
                List("pointOrders", "PointOrderList", TPointOrderJson::Table()),
                List("saleModeBranchs", "SaleModeBranchList", TSaleModeBranchJson::Table()),
                List("managementTemplates", "ManagementTemplateList", TManagementTemplateJson::Table()),
                List("branchItems", "BranchItemList", TBranchItemJson::Table()),
                List("posScreens", "PosScreenList", TPosScreenJson::Table()),
                List("privilegeResourceNews", "PrivilegeResourceNewList", TPrivilegeResourceNewJson::Table()),
                List("pointRules", "VipPointRuleList", TVipPointRuleJson::Table()),
                List("itemLabels", "ItemLabels", TItemLabelJson::Table()),
                List("itemLabelItems", "ItemLabelItems", TItemLabelItemJson::Table()),
                List("itemLabelBranchItems", "ItemLabelBranchItems", TItemLabelBranchItemJson::Table()),
                List("discountCodes", "DiscountCodes", TDiscountCodeJson::Table()),
                synchLog,
            },
            TRowUse::ReadOnly);
    }();
    return def;
}

std::unique_ptr<model::TSynchBasicArray> TSynchBasicJson::FromJsonFile(const std::filesystem::path &file)
{
    std::error_code ignored;
    std::optional<std::string> bytes;
    if (!std::filesystem::is_directory(file, ignored))
        bytes = core::ReadWholeFile(file);
    if (!bytes)
        throw core::EInOutError(core::Format("Cannot open file \"%s\"", file.string()));
    std::string_view text = *bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto value = ParseJsonLenient(text);
    return FromJsonList(value.get());
}

std::unique_ptr<model::TSynchBasic> TSynchBasicJson::FromItemLabelResult(const TJsonValue *reply)
{
    const TJsonValue *result = Member(reply, "result");
    if (IsNil(result))
        return nullptr;
    auto set = std::make_unique<model::TSynchBasic>();
    if (const TJsonValue *labels = Member(result, "itemLabelPosDTOS"); !IsNil(labels))
        set->SetItemLabels(TItemLabelJson::FromJsonList(labels));
    if (const TJsonValue *items = Member(result, "itemLabelItemPosDTOS"); !IsNil(items))
        set->SetItemLabelItems(TItemLabelItemJson::FromJsonList(items));
    if (const TJsonValue *branchItems = Member(result, "itemLabelBranchItemPosDTOS"); !IsNil(branchItems))
        set->SetItemLabelBranchItems(TItemLabelBranchItemJson::FromJsonList(branchItems));
    return set;
}

} // namespace services::json
