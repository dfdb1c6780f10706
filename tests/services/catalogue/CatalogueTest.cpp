// The catalogue of the module's services against what the service
// descriptions state: per service its number, count of operations and
// co-class, and for the irregular operations (misspelt names, unusual
// parameter order, var and out parameters, operations without parameters)
// the exact signature and what the local implementation does. Every expected
// value below is written from the descriptions, never from the schemas.
#include "services/ro/ServiceCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

using services::TServiceInfo;
using services::TServiceMethodInfo;

// Turns the type of a parameter or result into the word the descriptions use, so that a whole
// signature can be compared as one text.
std::string TypeName(const services::TROParamType &type)
{
    // There is no default label, so a compiler that checks switches over enums can report a kind
    // that is added later and not handled here.
    switch (type.Kind) {
    // Both kinds print as String, so the signature checks do not tell them apart.
    case model::TFieldKind::String:
    case model::TFieldKind::Text:
        return "String";
    case model::TFieldKind::Integer:
        return "Integer";
    case model::TFieldKind::Int64:
        return "Int64";
    case model::TFieldKind::Double:
        return "Double";
    case model::TFieldKind::DateTime:
        return "DateTime";
    case model::TFieldKind::Boolean:
        return "Boolean";
    case model::TFieldKind::Binary:
        return "Binary";
    // Records and arrays both print the name of their class. An array has a class name of its own,
    // such as TCardUserArray, so nothing is appended here.
    case model::TFieldKind::Record:
    case model::TFieldKind::Array:
        // A null class gives a text that no expected signature contains. The comparison then fails
        // with a readable reason, and no null pointer is followed.
        return type.Class ? type.Class->Name : "<no class>";
    }
    // Reached only by a value that is none of the kinds above; without this line the function
    // would end without returning a string.
    return "<bad kind>";
}

//! "Name(var A: String; B: Integer): Result", the form the descriptions use.
std::string Signature(const TServiceMethodInfo &m)
{
    // An operation with neither parameters nor result gives "Logout()", and one with a result
    // alone gives "FindNewAll(): TPrivilegeResourceNewArray".
    std::string out = std::string(m.Name) + "(";
    for (std::size_t i = 0; i < m.Params.size(); ++i) {
        const services::TServiceParamInfo &p = m.Params[i];
        // The separator goes in front of each parameter but the first, so none is left after the
        // last one.
        if (i > 0)
            out += "; ";
        // Only Var and Out are spelt out; another direction adds no word. SavePosMachine therefore
        // reads "SavePosMachine(var APosMachine: TPosMachine)".
        if (p.Direction == services::TParamDirection::Var)
            out += "var ";
        else if (p.Direction == services::TParamDirection::Out)
            out += "out ";
        out += std::string(p.Name) + ": " + TypeName(p.Type);
    }
    out += ")";
    // Result is a member of every entry, also of an operation that returns nothing, so HasResult
    // decides whether it is printed.
    if (m.HasResult)
        out += ": " + TypeName(m.Result);
    return out;
}

// Raises where FindService gives null, so the tests below can use the service without a check, and
// a mistyped name in a table fails with that name in the message. The reference is to the
// catalogue's own entry and not to a copy, which the comparison of addresses with FindMethod
// relies on.
const TServiceInfo &Service(std::string_view name)
{
    const TServiceInfo *s = services::FindService(services::ServiceCatalogue(), name);
    if (!s)
        throw std::runtime_error("no service " + std::string(name));
    return *s;
}

// One expected row. Rows are matched with the catalogue by position, so their order counts as much
// as their content.
struct CatalogueRow
{
    int Number;
    const char *ServiceName;
    // Compared twice: with the count the service states for itself and with the number of
    // operations it lists.
    int Methods;
    bool CoClass;
};

// The catalogue of the module, row for row.
const CatalogueRow kCatalogue[] = {
    {1, "BranchResourceService", 7, true},
    {2, "SystemBookService", 5, false},
    {3, "BranchService", 16, true},
    {4, "AppUserService", 15, true},
    {5, "BookResourceService", 10, true},
    {6, "EmployeeService", 10, true},
    {7, "PrivilegeResourceService", 5, true},
    {8, "SystemRoleService", 8, false},
    {9, "LoginService", 11, true},
    {10, "ReportService", 8, true},
    {11, "SynchLogService", 4, false},
    {12, "ShiftTableService", 18, true},
    {13, "AccountBankService", 6, true},
    {14, "GridCustomSettingService", 2, true},
    {15, "CardUserService", 49, true},
    {16, "ConsumePointService", 4, true},
    {17, "CardConsumeService", 10, true},
    {18, "CardDepositService", 13, true},
    {19, "CardUserQueryService", 54, true},
    {20, "CardParameterService", 11, true},
    {21, "CardUserExceptionService", 2, false},
    {22, "POSOrderService", 64, true},
    {23, "POSItemService", 122, true},
    {24, "POSClientService", 31, true},
    {25, "POSClientTypeService", 2, false},
    {26, "POSItemCategoryService", 2, true},
    {27, "POSItemDepartmentService", 2, false},
    {28, "StoreMatrixService", 20, true},
    {29, "InventoryService", 22, true},
    {30, "PaymentService", 21, true},
    {31, "RetailParamService", 60, true},
    {32, "PosItemLogService", 7, false},
    {33, "ClientOrderService", 4, false},
    {34, "StorehouseService", 11, true},
    {35, "PosMachineService", 15, true},
    {36, "CheckOrderService", 14, false},
    {37, "InitRetailAppService", 1, false},
    {38, "OtherInoutService", 10, true},
    {39, "PolicyPromotionService", 14, true},
    {40, "PolicyPromotionQuantityService", 14, true},
    {41, "PolicyPromotionMoneyService", 13, true},
    {42, "PolicyPresentService", 14, true},
    {43, "RetailShiftTableService", 7, true},
    {44, "PosDeleteDataService", 11, false},
    {45, "TicketSendService", 35, true},
    {46, "MessageBoardService", 17, false},
    {47, "BranchModuleService", 4, false},
    {48, "PointPolicyService", 5, true},
    {49, "BranchRegionService", 7, true},
    {50, "ClientPointService", 3, false},
    {51, "StoreItemSerialService", 5, true},
    {52, "MobilePOSService", 3, false},
    {53, "PosSynchService", 14, false},
    {54, "PolicyDiscountService", 10, true},
    {55, "PointOrderService", 8, true},
    {56, "ManagementTemplateService", 7, true},
    {57, "SaleModeService", 6, true},
    {58, "VipPointRuleService", 7, false},
    {59, "StoreItemClientService", 8, true},
    {60, "VipLevelOfflineService", 8, false},
    {61, "DiscountCodeService", 2, true},
    {62, "PolicyPackageService", 3, true},
    {63, "PolicyTimeslotService", 3, false},
};

// Compares the catalogue with kCatalogue row by row and then checks two sums. A new operation
// needs the count of its row and the total changed together; a service that gains a co-class
// changes its row and the second sum.
TEST(ServiceCatalogue, ListsEveryServiceWithItsCountOfOperationsAndItsCoClass)
{
    const auto catalogue = services::ServiceCatalogue();
    // ASSERT ends the test when the lengths differ, because the loop runs to the catalogue's size
    // and would otherwise index past the end of kCatalogue.
    ASSERT_EQ(catalogue.size(), std::size(kCatalogue));
    int total = 0, coClasses = 0;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const TServiceInfo &s = *catalogue[i];
        const CatalogueRow &want = kCatalogue[i];
        // Adds the service name to the failures of this pass, as the checks on numbers and flags
        // would not show it.
        SCOPED_TRACE(want.ServiceName);
        EXPECT_EQ(s.Number, want.Number);
        EXPECT_STREQ(s.ServiceName, want.ServiceName);
        EXPECT_EQ(s.HasCoClass, want.CoClass);
        EXPECT_EQ(s.MethodCount, want.Methods);
        // Fully transcribed: the listed operations are exactly the counted ones.
        EXPECT_EQ(s.Methods.size(), static_cast<std::size_t>(want.Methods));
        total += static_cast<int>(s.Methods.size());
        coClasses += s.HasCoClass ? 1 : 0;
    }
    // Both sums follow from the table: its 63 counts add up to 904, and 44 rows are marked true
    // against 19 marked false. A wrong count in the table itself is therefore noticed too.
    EXPECT_EQ(total, 904);
    EXPECT_EQ(coClasses, 44);
}

// A slot is the position counted from one, so the operation at index 0 has Number 1. The test of
// the irregular operations depends on this when it takes slot 7 from index 6.
TEST(ServiceCatalogue, OperationsRunFromSlotOneWithoutGapsAndNamesAreUniquePerService)
{
    for (const TServiceInfo *s : services::ServiceCatalogue()) {
        SCOPED_TRACE(s->ServiceName);
        // A new set for each service: one name may occur in several services, as Cancel does, but
        // not twice in the same one.
        std::set<std::string> names;
        for (std::size_t i = 0; i < s->Methods.size(); ++i) {
            const TServiceMethodInfo &m = s->Methods[i];
            EXPECT_EQ(m.Number, static_cast<int>(i) + 1);
            // insert reports false when the name is already there. FindMethod is given nothing but
            // the service and the name, so two operations of one name could not be told apart.
            EXPECT_TRUE(names.insert(m.Name).second) << m.Name;
            const std::string_view local = m.Local;
            EXPECT_FALSE(local.empty()) << m.Name;
            // A service without a local class has no local behaviour to tell.
            const bool hasLocalClass = !std::string_view(s->LocalClass).empty();
            // Both sides are booleans, so the rule holds in both directions: with a local class no
            // operation may say none, and without one each operation must.
            EXPECT_EQ(local != "none", hasLocalClass) << m.Name;
            for (const services::TServiceParamInfo &p : m.Params) {
                const auto kind = p.Type.Kind;
                // For these two kinds the class is the type, and TypeName prints its name, so an
                // entry without one could not match its description.
                if (kind == model::TFieldKind::Record || kind == model::TFieldKind::Array) {
                    EXPECT_NE(p.Type.Class, nullptr) << m.Name << "." << p.Name;
                }
            }
        }
    }
}

// A service and the class that implements it locally; an empty text stands for no such class.
struct LocalClassCase
{
    const char *ServiceName;
    const char *LocalClass;
};

// The class name cannot be worked out from the service name, so the pairs are written out.
// PrivilegeResourceService has TLocalPrivilegeService, StorehouseService has
// TLocalStoreHouseService with a capital H, and POSOrderService changes to Pos while
// POSItemService keeps POS.
TEST(ServiceCatalogue, NamesTheLocalClassOfEachServiceAsTheDescriptionsDo)
{
    const LocalClassCase cases[] = {
        {"POSOrderService", "TLocalPosOrderService"},
        {"POSItemService", "TLocalPOSItemService"},
        {"PrivilegeResourceService", "TLocalPrivilegeService"},
        {"StorehouseService", "TLocalStoreHouseService"},
        {"PolicyPromotionQuantityService", "TLocalPolicyQuantityService"},
        {"PolicyPromotionMoneyService", "TLocalPolicyMoneyService"},
        {"BranchService", "TLocalBranchService"},
        {"SynchLogService", "TLocalSynchLogService"},
        {"VipLevelOfflineService", "TLocalVipLevelOfflineService"},
        {"PosDeleteDataService", "TLocalPosDeleteDataService"},
        // No local implementation at all.
        {"GridCustomSettingService", ""},
        {"CardUserExceptionService", ""},
        {"POSClientTypeService", ""},
        {"POSItemDepartmentService", ""},
        {"PosItemLogService", ""},
        {"ClientOrderService", ""},
        {"CheckOrderService", ""},
        {"InitRetailAppService", ""},
        {"MobilePOSService", ""},
        {"MessageBoardService", ""},
        {"BranchModuleService", ""},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    for (const LocalClassCase &c : cases)
        EXPECT_STREQ(Service(c.ServiceName).LocalClass, c.LocalClass) << c.ServiceName;
}

// One operation as the descriptions state it: where it stands, how it reads in full and what the
// local implementation does with it.
struct GoldenCase
{
    const char *ServiceName;
    // Counted from one, like Number, so the index into Methods is one less.
    int Slot;
    // The complete text in the form Signature builds. Parameter names, order, directions and
    // misspellings are all part of it, so a single corrected letter makes the row fail.
    const char *Signature;
    // One of yes, refused, none, nothing or false in this table. The value none goes with a
    // service that has no local class, such as CheckOrderService.
    const char *Local;
};

// The irregular operations, as the descriptions write them.
const GoldenCase kGolden[] = {
    // Misspellings and letter case that travel as they are.
    {"BranchResourceService", 7, "RemoveBranchDigst(BookCode: String; BranchNum: Integer)", "yes"},
    {"BranchService",
     15,
     "FindBranchMatrixs(ASystemBookCode: String): TBranchMatrixArray",
     "refused"},
    {"EmployeeService", 8, "FindBySystembook(ASystemBookCode: String): TEmployeeArray", "yes"},
    {"AppUserService",
     14,
     "FindAllAppUserNums(SystemBookCode: String; BranchNum: Integer): String",
     "yes"},
    {"ReportService",
     7,
     "GetReportLastEditTime(ASystemBookCode: String; ReprotType: String): DateTime",
     "yes"},
    {"SynchLogService",
     3,
     "FindLastDownloadDate(ASystemBookCode: String; ABranchNum: Integer; ATerimalId: String): "
     "DateTime",
     "yes"},
    {"CardUserService",
     25,
     "FindCleatPointLog(ASystemBookCode: String): TPointClearLogArray",
     "refused"},
    {"CardUserService",
     37,
     "FindOriCardUsers(ASystembookCode: String; APrinterNum: String; AState: Integer; "
     "AOperateBranchNum: Integer; AOperateStart: DateTime; AOperateEnd: DateTime): "
     "TOriCardUserArray",
     "refused"},
    {"CardUserQueryService",
     35,
     "ExportCardLosssAll(ASystemBookCode: String): TCardLossArray",
     "refused"},
    {"CardConsumeService",
     4,
     "FindCardMoneyFlowConsumeByBizDay(ASystemBookCode: String; ABizDayFrom: DateTime; "
     "ABizDayInto: DateTime): TRptCardMoneyFlowConsumeArray",
     "refused"},
    {"CardDepositService",
     6,
     "FindCardMoneyFlowDepositByBizDay(ASystemBookCode: String; ABizDayFrom: DateTime; "
     "ABizDayInto: DateTime): TRptCardMoneyFlowDepositArray",
     "refused"},
    {"CardParameterService",
     5,
     "LoadDepositPresend(ABookCode: String): TDepositPresentArray",
     "yes"},
    {"CardParameterService",
     6,
     "SaveDepositPresend(ADepositPresentList: TDepositPresentArray; ABookCode: String)",
     "refused"},
    {"POSOrderService",
     56,
     "SaveOrUpdateTicketSendDetailBizdayKey(ASystemBookCode: String; ABranchNum: Integer; "
     "ABizDay: String; AKeyVaule: String)",
     "yes"},
    {"POSOrderService",
     41,
     "FindUnPaidOrderByCard(ASystemBookCode: String; ABranchNums: String; ADateFrom: String; "
     "ADateTo: String; ACardType: String; APrintNum: String): TPosOrderArray",
     "refused"},
    {"POSItemService",
     60,
     "QuickFindItem(ASystembookCode: String; ACode: String): TPosItemArray",
     "refused"},
    {"PosMachineService",
     4,
     "FindMachineByBranch(ASystemBookcode: String; ABranchNum: Integer): TPosMachineArray",
     "yes"},
    {"CheckOrderService",
     13,
     "DoCheckOrder(ASytemBookCode: String; ABranchNum: Integer; AData: String; AUserName: String; "
     "out AMsg: String): Boolean",
     "none"},
    {"PosDeleteDataService",
     3,
     "DeltetSettlement(SystemBookCode: String; BranchNum: Integer; Deadline: DateTime)",
     "refused"},
    {"PosSynchService", 9, "UpdateDepsoitSynchFlag(ACardDeposit: TCardDeposit)", "yes"},
    {"RetailShiftTableService",
     3,
     "ReadShiftTable(ASystemBookCode: String; ABranchNum: Integer; AShiftTableBizDay: String; "
     "AShiftTableNum: Integer): TShiftTable",
     "yes"},

    // Parameter order that differs from the neighbours'.
    {"POSOrderService",
     16,
     "FindUnpaid(SystemBookCode: String; BranchNum: Integer; AWithOrderDetail: Boolean; "
     "ShiftTableNum: Integer; ShiftTableBizday: String): TPosOrderArray",
     "yes"},
    {"POSItemService",
     97,
     "SynchronizeItemLabelBranchItem(ASystemBookCode: String; ADigst: String; ABranchNum: "
     "Integer; ALabelBranchItemArray: TItemLabelBranchItemArray)",
     "yes"},
    {"POSOrderService",
     47,
     "GenerateBizdayKey(ATableName: String; AFieldName: String; ASystemBookCode: String; "
     "ABranchNum: Integer; ABizDay: String): String",
     "yes"},

    // var and out parameters.
    {"LoginService",
     1,
     "Login(SystemBookCode: String; BranchNum: Integer; UserCode: String; Password: String; "
     "TerminalId: String; AVersion: String; var AMessage: String): TAppUser",
     "yes"},
    {"LoginService",
     10,
     "LoginBranch(SystemBookCode: String; BranchNum: Integer; TerminalId: String; AVersion: "
     "String; out AMessage: String): TBranch",
     "refused"},
    {"PosMachineService", 1, "SavePosMachine(var APosMachine: TPosMachine)", "yes"},
    {"StorehouseService",
     1,
     "SaveStorehouse(var AStorehouse: TStorehouse; ABranch: TBranch)",
     "refused"},
    {"CheckOrderService",
     14,
     "DoDirectCheckOrder(ACheckOrder: TCheckOrder; out AMsg: String): "
     "Boolean",
     "none"},

    // No parameters.
    {"LoginService", 2, "Logout()", "nothing"},
    {"LoginService", 3, "GetServerTime(): DateTime", "refused"},
    {"PrivilegeResourceService", 1, "FindAll(): TPrivilegeResourceArray", "yes"},
    {"PrivilegeResourceService", 5, "FindNewAll(): TPrivilegeResourceNewArray", "yes"},
    {"CardUserService", 31, "SynchCardUserObjectLog()", "refused"},
    {"POSItemService", 44, "RemoveAll()", "refused"},
    {"POSItemService", 121, "FindItemSpecs(): TItemSpecArray", "yes"},
    {"POSItemService", 122, "FindItemSpecLastDate(): DateTime", "yes"},
    {"POSClientService", 20, "RemoveAll()", "refused"},

    // The card user query service lists its rows by purpose; the slots are the
    // numbers, and rows 11 to 16 take the parameters of row 10.
    {"CardUserQueryService",
     10,
     "FindCardUserList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TCardUserArray",
     "refused"},
    {"CardUserQueryService",
     11,
     "FindCardDepositList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TCardDepositArray",
     "refused"},
    {"CardUserQueryService",
     12,
     "FindConsumePointList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TConsumePointArray",
     "refused"},
    {"CardUserQueryService",
     13,
     "FindRelatCardList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TRelatCardArray",
     "refused"},
    {"CardUserQueryService",
     14,
     "FindReplaceCardList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TReplaceCardArray",
     "refused"},
    {"CardUserQueryService",
     15,
     "FindCardLossList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TCardLossArray",
     "refused"},
    {"CardUserQueryService",
     16,
     "FindCardConsumeList(ASystemBookCode: String; ABranchNum: Integer; AStartDate: DateTime; "
     "AEndDate: DateTime; APrintNum: String): TCardConsumeArray",
     "refused"},
    {"CardUserQueryService",
     24,
     "FindByCardType(ASystemBookCode: String; ACardUserType: Integer): TCardUserArray",
     "refused"},
    {"CardUserQueryService", 43, "ImportReplaceCard(AImportData: TReplaceCardArray)", "yes"},

    // One operation in a different slot in each of the promotion services.
    {"PolicyPromotionService",
     8,
     "Cancel(APolicyPromotion: TPolicyPromotion): TPolicyPromotion",
     "refused"},
    {"PolicyPromotionQuantityService",
     9,
     "Cancel(APromotionQuantity: TPolicyPromotionQuantity): TPolicyPromotionQuantity",
     "refused"},
    {"PolicyPromotionQuantityService",
     8,
     "ReadDetail(APolicyFid: String; APolicyDetailNum: Integer): TPolicyPromotionQuantityDetail",
     "yes"},
    {"PolicyPresentService",
     6,
     "Cancel(APolicyPresent: TPolicyPresent): TPolicyPresent",
     "refused"},
    {"PolicyPresentService", 13, "Synchronize(SynchBasic: TSynchBasic)", "yes"},

    // Local behaviour beyond yes and refused.
    {"CardUserService",
     40,
     "ChangeCardStorage(ACardUserNum: Integer; ACardStorage: String): "
     "Boolean",
     "false"},
    {"POSClientService",
     30,
     "UpdateClientGrade(ASystemBookCode: String; AOldClientGradeNum: Integer; "
     "ANewClientGradeNum: Integer)",
     "nothing"},
    // Its local body would report a write that never happened: refused instead.
    {"SystemBookService", 5, "SaveAlipayAccount(AAlipayAccount: TAlipayAccount)", "refused"},
    {"GridCustomSettingService",
     2,
     "Load(ASystemBookCode: String; ABranchNum: Integer): TGridCustomSettingArray",
     "none"},
    {"PosDeleteDataService",
     11,
     "GetMinDate(ASystemBookCode: String; ABranchNum: Integer; AOrderType: String): DateTime",
     "refused"},
    {"POSOrderService", 8, "DoQuote(APosOrder: TPosOrder): TPosOrder", "refused"},
};

// Each operation is taken by its slot and then looked up by its name, and both ways must lead to
// the same entry. A row thus fixes the position, the spelling and the local behaviour together.
TEST(ServiceCatalogue, IrregularOperationsTravelExactlyAsDescribed)
{
    for (const GoldenCase &c : kGolden) {
        SCOPED_TRACE(std::string(c.ServiceName) + " " + std::to_string(c.Slot));
        const TServiceInfo &s = Service(c.ServiceName);
        // Both bounds are asserted before the slot is used. Slot 0 would turn into a huge unsigned
        // index when one is subtracted, and a slot above the count would read past the end of
        // Methods.
        ASSERT_GE(c.Slot, 1);
        ASSERT_LE(static_cast<std::size_t>(c.Slot), s.Methods.size());
        const TServiceMethodInfo &m = s.Methods[static_cast<std::size_t>(c.Slot) - 1];
        // Comparing one text covers every part of the signature at once, and a failure prints both
        // versions in full.
        EXPECT_EQ(Signature(m), c.Signature);
        EXPECT_STREQ(m.Local, c.Local);
        // Found by the name the wire carries, letter for letter.
        EXPECT_EQ(services::FindMethod(s, m.Name), &m);
    }
}

// The lookup corrects nothing: RemoveBranchDigst is found and the properly spelt
// RemoveBranchDigest is not. A miss gives null, which is why the last check calls FindService
// directly; Service would raise.
TEST(ServiceCatalogue, FindsOnlyExactNames)
{
    const TServiceInfo &branch = Service("BranchResourceService");
    EXPECT_NE(services::FindMethod(branch, "RemoveBranchDigst"), nullptr);
    EXPECT_EQ(services::FindMethod(branch, "RemoveBranchDigest"), nullptr);
    EXPECT_EQ(services::FindService(services::ServiceCatalogue(), "IBranchResourceService"),
              nullptr)
        << "the wire names the service, not the interface";
}

// How many operations of a service have the local word refused and how many have yes.
struct LocalSplitCase
{
    const char *ServiceName;
    int Refused;
    int Served;
};

// In most rows the two counts add up to all operations of the service, as 24 + 40 = 64 for
// POSOrderService. CardUserService stays one short, 28 + 20 of 49, because ChangeCardStorage is
// marked false, and so does LoginService, 4 + 6 of 11, because Logout is marked nothing.
TEST(ServiceCatalogue, LocalImplementationsRefuseAsManyOperationsAsDescribed)
{
    const LocalSplitCase cases[] = {
        {"POSOrderService", 24, 40},
        {"POSItemService", 64, 58},
        {"CardUserService", 28, 20},
        {"CardUserQueryService", 43, 11},
        {"ConsumePointService", 1, 3},
        {"CardConsumeService", 5, 5},
        {"CardDepositService", 3, 10},
        {"CardParameterService", 5, 6},
        {"LoginService", 4, 6},
        {"ShiftTableService", 2, 16},
        {"AccountBankService", 4, 2},
        {"TicketSendService", 11, 24},
        {"PosMachineService", 3, 12},
        {"PosDeleteDataService", 10, 1},
        {"RetailParamService", 30, 30},
        {"PolicyDiscountService", 7, 3},
        {"StorehouseService", 8, 3},
        {"OtherInoutService", 8, 2},
        {"RetailShiftTableService", 0, 7},
        {"PosSynchService", 0, 14},
    };
    for (const LocalSplitCase &c : cases) {
        SCOPED_TRACE(c.ServiceName);
        // Each word has its own counter. Taking one as the remainder of the other would be wrong,
        // since nothing and false belong to neither.
        int refused = 0, served = 0;
        for (const TServiceMethodInfo &m : Service(c.ServiceName).Methods) {
            // Wrapping Local in a string_view makes == compare the text and not a pointer.
            refused += std::string_view(m.Local) == "refused" ? 1 : 0;
            served += std::string_view(m.Local) == "yes" ? 1 : 0;
        }
        EXPECT_EQ(refused, c.Refused);
        EXPECT_EQ(served, c.Served);
    }
}

// Gathers the operations that have a date-time among their parameters or as their result and
// compares the whole set, so an extra operation fails the test just as a missing one does.
TEST(ServiceCatalogue, DateTimesOfTheItemServiceAreOnlyWhereDescribed)
{
    // Only FindNoOrderByDate takes date-times; FindItemSpecLastDate returns one.
    const TServiceInfo &items = Service("POSItemService");
    // A set keeps each name once, however many date-times the operation has.
    std::set<std::string> withDateTime;
    for (const TServiceMethodInfo &m : items.Methods) {
        for (const services::TServiceParamInfo &p : m.Params) {
            if (p.Type.Kind == model::TFieldKind::DateTime)
                withDateTime.insert(m.Name);
        }
        // HasResult is asked first, because the Result of an operation that returns nothing has no
        // meaning.
        if (m.HasResult && m.Result.Kind == model::TFieldKind::DateTime)
            withDateTime.insert(m.Name);
    }
    EXPECT_EQ(withDateTime, (std::set<std::string>{"FindNoOrderByDate", "FindItemSpecLastDate"}));
}

} // namespace
