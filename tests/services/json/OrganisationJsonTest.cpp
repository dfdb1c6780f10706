/*
 * Checks the readers that turn server replies into model objects, and the writers that turn some
 * of them back into JSON. Each test builds JSON text, hands the parsed value to a static method of
 * a converter class, and compares the resulting fields as text through ExpectFields. Nested lists
 * and objects show up there only as a type name, so the tests fetch them through the Peek methods
 * and check them on their own. The tests share no data; the last one runs on a log-capturing
 * fixture because it also looks at the warnings a reader leaves behind.
 */
#include "services/json/org/OrganisationJson.h"

#include "FieldCheck.h"
#include "LogCapture.h"
#include "model/state.h"

#include <gtest/gtest.h>


namespace services::json {
namespace {

using testing::DateText;
using testing::ExpectFields;
using testing::Parse;
using testing::WithDate;

// Gives nearly every key its own value, so a reader that mixes up two keys fails on a visible
// difference. The flags are the exception: they are true throughout, which proves they are read
// but not which key each one came from.
TEST(OrganisationJson, BranchReadsItsKeyTableAndJoinsTemplates)
{
    // The @DATE@ marks stand bare, without quotes, so this text is not valid JSON until WithDate
    // has put a value in their place. The matching fields are then compared with DateText().
    const auto object = Parse(WithDate(R"({
        "systemBookCode":"1001","branchNum":7,"branchRegionNum":2,"branchCode":"007",
        "branchName":"人民路店","branchActived":true,"branchPostcode":"200000","branchAddr":"人民路1号",
        "branchFax":"021-1","branchPhone":"021-2","branchRdc":true,"branchType":"直营",
        "branchMatrixPriceActived":true,"branchSynchId":"S7","branchTransferType":"配送",
        "branchDigest":"d","branchCreditLimit":1000.5,"branchOffLineDay":3,
        "branchRequestCheckMoney":true,"branchCardBalanceLimit":20.25,"branchArea":88.5,
        "branchLinkMan":"王","branchModule":"M","branchJiraUser":"ju","branchJiraPw":"jp",
        "branchEmail":"a@b.c","branchEmployeeCount":12,"branchRegionType":"华东",
        "branchExpiration":@DATE@,"branchSellerId":"s1","branchSellerEmail":"s@b.c",
        "branchMemo":"备注","branchStatus":1,"managementTemplateNum":4,"branchKitEnabled":true,
        "branchCloseTime":@DATE@,"branchVirtual":true,"enablePosFaceRec":true,
        "posFaceRecIdleMinute":5,"posScanKitItemNoIn":true,"posShiftEnableOnlineCash":true,
        "branchLastEditTime":@DATE@,"branchExtend1":"not read","branchOffLocked":true,
        "managementTemplates":{"list":[{"managementTemplateNum":3},{"managementTemplateNum":12}]}})"));
    // An ASSERT and not an EXPECT, because the next statement dereferences the pointer.
    auto branch = TBranchJson::FromJson(object.get());
    ASSERT_NE(branch, nullptr);
    // The left names are model fields and do not always follow the JSON key: systemBookCode lands
    // in BookCode and branchRdc in BranchRDC. Values are compared as text, so true becomes "True"
    // and 1000.5 becomes "1000.5". ManagementTemplateNums has no key of its own in this object; it
    // is joined from the nested managementTemplates list, 3 and 12 giving "3,12".
    ExpectFields(*branch,
                 {{"BookCode", "1001"},           {"BranchNum", "7"},
                  {"BranchRegionNum", "2"},       {"BranchCode", "007"},
                  {"BranchName", "人民路店"},     {"BranchActived", "True"},
                  {"BranchPostcode", "200000"},   {"BranchAddr", "人民路1号"},
                  {"BranchFax", "021-1"},         {"BranchPhone", "021-2"},
                  {"BranchRDC", "True"},          {"BranchType", "直营"},
                  {"BranchMatrixPriceActived", "True"}, {"BranchSynchId", "S7"},
                  {"BranchTransferType", "配送"}, {"BranchDigest", "d"},
                  {"BranchCreditLimit", "1000.5"}, {"BranchOffLineDay", "3"},
                  {"BranchRequestCheckMoney", "True"}, {"BranchCardBalanceLimit", "20.25"},
                  {"BranchArea", "88.5"},         {"BranchLinkMan", "王"},
                  {"BranchModule", "M"},          {"BranchJiraUser", "ju"},
                  {"BranchJiraPw", "jp"},         {"BranchEmail", "a@b.c"},
                  {"BranchEmployeeCount", "12"},  {"BranchRegionType", "华东"},
                  {"BranchExpiration", DateText()}, {"BranchSellerId", "s1"},
                  {"BranchSellerEmail", "s@b.c"}, {"BranchMemo", "备注"},
                  {"BranchStatus", "1"},          {"ManagementTemplateNum", "4"},
                  {"BranchKitEnabled", "True"},   {"BranchCloseTime", DateText()},
                  {"BranchVirtual", "True"},      {"EnablePosFaceRec", "True"},
                  {"PosFaceRecIdleMinute", "5"},  {"PosScanKitItemNoIn", "True"},
                  {"PosShiftEnableOnlineCash", "True"}, {"BranchLastEditTime", DateText()},
                  {"ManagementTemplateNums", "3,12"}});
    // The secret of the branch never reaches a dump.
    EXPECT_EQ(branch->DumpText().find("jp"), std::string::npos);

    struct Case
    {
        // Object members without the outer braces; the loop below adds them before parsing.
        const char *members;
        const char *nums;
    };
    // Two keys can feed the joined numbers, and they are not merged: with 3 in managementTemplates
    // and 5 in branchManagementTemplateNums the result is "5", not "3,5". The second key may also
    // arrive as a string that itself holds JSON, with its numbers quoted, and still gives "8,9".
    // The last row uses 4294967297, which is 2^32 + 1 and would shrink to 1 if it passed through a
    // 32-bit integer.
    const Case cases[] = {
        {R"("managementTemplates":{"list":[{"managementTemplateNum":3}]},
            "branchManagementTemplateNums":{"javaClass":"java.util.ArrayList","list":[5]})",
         "5"},
        {R"("managementTemplates":{"list":[{"managementTemplateNum":3}]},
            "branchManagementTemplateNums":"")",
         "3"},
        {R"("managementTemplates":{"list":[]})", ""},
        {R"("branchManagementTemplateNums":"{\"javaClass\":\"java.util.ArrayList\",\"list\":[\"8\",\"9\"]}")",
         "8,9"},
        {R"("managementTemplates":{"list":[{"managementTemplateNum":4294967297}]})", "4294967297"},
    };
    for (const Case &c : cases) {
        const auto value = Parse(std::string("{") + c.members + "}");
        // The members are appended to the failure message because the loop runs one assertion for
        // several inputs, and the input tells which one broke.
        EXPECT_EQ(TBranchJson::FromJson(value.get())->ManagementTemplateNums, c.nums) << c.members;
    }

    model::TAppliedBranchArray applied;
    applied.Add()->AppliedBranchNum = 7;
    applied.Add()->AppliedBranchNum = 9;
    // Compares the serialised text, so the key order, the class marker and the unquoted numbers
    // are all part of what is fixed here.
    EXPECT_EQ(TBranchJson::ToBranchNumList(applied, false).dump(),
              R"({"javaClass":"java.util.ArrayList","list":[7,9]})");
    // The second argument makes no difference to the result for these two entries.
    EXPECT_EQ(TBranchJson::ToBranchNumList(applied, true), TBranchJson::ToBranchNumList(applied, false));
}

// Walks through the smaller readers. Their entry points differ in where they look for the list:
// the ones with Result in their name start at "result", while FromJsonList takes the object that
// holds "list" directly.
TEST(OrganisationJson, StorehouseTemplateBookAndSmallListsFromReplies)
{
    // The second storehouse carries only its number, so that it can show what the reader leaves in
    // place when the "branchs" key is absent.
    const auto storehouses = Parse(R"({"result":{"list":[
        {"storehouseNum":31,"systemBookCode":"1001","storehouseCode":"C1","storehouseName":"总仓",
         "storehouseLocation":"L","storehouseActived":true,"storehouseMemo":"m","storehouseLinkman":"李",
         "storehouseLinktel":"1","storehouseAddr":"a","storehousePostcode":"p","storehouseEmail":"e",
         "storehouseDelTag":true,"storehouseCenterTag":true,"storehouseOverflow":true,"branchNum":7,
         "branchs":{"list":[{"systemBookCode":"1001","branchNum":7},{"systemBookCode":"1001","branchNum":9}]}},
        {"storehouseNum":32}]}})");
    auto houses = TStorehouseJson::FromResultList(storehouses.get());
    // Stops the test on a wrong count, since items 0 and 1 are accessed by index further down.
    ASSERT_EQ(houses->Count(), 2);
    ExpectFields(*houses->GetItems(0),
                 {{"StorehouseNum", "31"}, {"SystemBookCode", "1001"}, {"StorehouseCode", "C1"},
                  {"StorehouseName", "总仓"}, {"StorehouseLocation", "L"}, {"StorehouseActived", "True"},
                  {"StorehouseMemo", "m"}, {"StorehouseLinkman", "李"}, {"StorehouseLinktel", "1"},
                  {"StorehouseAddr", "a"}, {"StorehousePostcode", "p"}, {"StorehouseEmail", "e"},
                  {"StorehouseDelTag", "True"}, {"StorehouseCenterTag", "True"},
                  {"StorehouseOverflow", "True"}, {"BranchNum", "7"},
                  {"BranchStorehouseList", "TBranchStorehouseArray"}});
    const auto *rows = houses->GetItems(0)->PeekBranchStorehouseList();
    ASSERT_EQ(rows->Count(), 2);
    // The JSON row holds only the book code and branch number 9. The storehouse number 31 comes
    // from the enclosing storehouse, so the reader has to pass it down to each row it builds.
    ExpectFields(*rows->GetItems(1), {{"SystemBookCode", "1001"}, {"BranchNum", "9"}, {"StorehouseNum", "31"}});
    // Without a "branchs" key the list is null, not an empty array, so code that peeks at it has
    // to test the pointer first.
    EXPECT_EQ(houses->GetItems(1)->PeekBranchStorehouseList(), nullptr);

    // The template number is 2^32 + 1 both in the header and in the detail row, so a 32-bit step
    // on either path would show up as 1.
    const auto templates = Parse(WithDate(R"({"result":{"list":[{"managementTemplateNum":4294967297,
        "systemBookCode":"1001","managementTemplateName":"标准","managementTemplateLastEditTime":@DATE@,
        "managementTemplateDetails":{"list":[{"itemNum":5,"managementTemplateNum":4294967297}]}}]}})"));
    auto ranges = TManagementTemplateJson::FromJsonListResult(templates.get());
    ASSERT_EQ(ranges->Count(), 1);
    ExpectFields(*ranges->GetItems(0),
                 {{"ManagementTemplateNum", "4294967297"}, {"SystemBookCode", "1001"},
                  {"ManagementTemplateName", "标准"}, {"ManagementTemplateLastEditTime", DateText()},
                  {"ManagementTemplateDetailArray", "TManagementTemplateDetailArray"}});
    ExpectFields(*ranges->GetItems(0)->PeekManagementTemplateDetailArray()->GetItems(0),
                 {{"ItemNum", "5"}, {"ManagementTemplateNum", "4294967297"}});

    // Here "result" is one object and not a list; the reader still returns an array, with that
    // object as its single entry.
    const auto book = Parse(R"({"result":{"systemBookCode":"1001","bookName":"演示","bookKey":"k",
        "bookActived":true,"bookJiraUrl":"not read"}})");
    auto books = TSystemBookJson::FromResultArray(book.get());
    ASSERT_EQ(books->Count(), 1);
    ExpectFields(*books->GetItems(0),
                 {{"BookCode", "1001"}, {"BookName", "演示"}, {"BookKey", "k"}, {"BookActived", "True"}});
    // An error reply without "result" and a null pointer both end in an empty array rather than a
    // null one, so Count() can be called straight on the return value.
    EXPECT_EQ(TSystemBookJson::FromResultArray(Parse(R"({"error":null})").get())->Count(), 0);
    EXPECT_EQ(TSystemBookJson::FromResultArray(nullptr)->Count(), 0);

    // The parsed value is a temporary that lives only to the end of this statement. The bank
    // fields are compared afterwards, so they must not point into the JSON they were read from.
    auto banks = TAccountBankJson::FromResultList(Parse(R"({"result":{"list":[{"accountBankNum":3,
        "systemBookCode":"1001","accountBankName":"现金","accountBankBalance":12.5,"accountBankCashFlag":true,
        "accountBankNo":"6222","accountBankBranchNum":7,"accountBankEnabled":true,"accountBankBank":"工行",
        "accountBankBankUser":"王","accountBankOpened":true}]}})").get());
    ASSERT_EQ(banks->Count(), 1);
    ExpectFields(*banks->GetItems(0),
                 {{"AccountBankNum", "3"}, {"SystemBookCode", "1001"}, {"AccountBankName", "现金"},
                  {"AccountBankBalance", "12.5"}, {"AccountBankCashFlag", "True"},
                  {"AccountBankNo", "6222"}, {"AccountBankBranchNum", "7"},
                  {"AccountBankEnabled", "True"}, {"AccountBankBank", "工行"},
                  {"AccountBankBankUser", "王"}, {"AccountBankOpened", "True"}});

    // Passes the object holding "list" with no "result" around it, unlike the bank reply above.
    auto regions = TBranchRegionJson::FromJsonList(Parse(R"({"list":[{"branchRegionNum":2,
        "systemBookCode":"1001","branchRegionCode":"E","branchRegionName":"华东","parentRegionNum":1}]})").get());
    ExpectFields(*regions->GetItems(0),
                 {{"BranchRegionNum", "2"}, {"SystemBookCode", "1001"}, {"BranchRegionCode", "E"},
                  {"BranchRegionName", "华东"}, {"ParentRegionNum", "1"}});

    auto resources = TBookResourceJson::FromResultList(Parse(R"({"result":{"list":[{"systemBookCode":"1001",
        "bookResourceName":"POS销售参数","bookResourceParam":"<xml/>"}]}})").get());
    ExpectFields(*resources->GetItems(0),
                 {{"BookCode", "1001"}, {"BookResourceName", "POS销售参数"}, {"BookResourceParam", "<xml/>"}});

    // The first group names its detail branch twice with different values, nested as 7 in book
    // 1001 and flat as 8 in book 9999. The second group has the flat keys alone.
    const auto groups = Parse(R"({"list":[
        {"branchGroupId":"G1","branchNum":1,"branchGroupType":"T","branchGroupName":"华东组",
         "detailBranch":{"branchNum":7,"systemBookCode":"1001"},"detailBranchNum":8,"systemBookCode":"9999"},
        {"branchGroupId":"G2","detailBranchNum":8,"systemBookCode":"9999"}]})");
    auto grouped = TBranchGroupJson::FromJsonList(groups.get());
    ASSERT_EQ(grouped->Count(), 2);
    // The nested detailBranch wins for both fields: 7 and "1001", not 8 and "9999".
    ExpectFields(*grouped->GetItems(0),
                 {{"BranchGroupId", "G1"}, {"BranchNum", "1"}, {"BranchGroupType", "T"},
                  {"BranchGroupName", "华东组"}, {"DetailBranchNum", "7"}, {"SystemBookCode", "1001"}});
    // With no nested object the flat keys are used, so 8 and "9999" come through.
    ExpectFields(*grouped->GetItems(1),
                 {{"BranchGroupId", "G2"}, {"DetailBranchNum", "8"}, {"SystemBookCode", "9999"}});

    // Replies that lack a usable list at different depths: no "list", an empty one, no "result",
    // and a JSON null. The four readers below must each return an empty array and never a null
    // pointer, as Count() is called on the result unchecked.
    for (const char *reply : {R"({"result":{}})", R"({"result":{"list":[]}})", R"({})", "null"}) {
        const auto value = ParseJsonLenient(reply);
        EXPECT_EQ(TStorehouseJson::FromResultList(value.get())->Count(), 0) << reply;
        EXPECT_EQ(TBranchGroupJson::FromJsonListResult(value.get())->Count(), 0) << reply;
        EXPECT_EQ(TPosScreenJson::FromJsonListResult(value.get())->Count(), 0) << reply;
        EXPECT_EQ(TPrivilegeResourceNewJson::FromJsonListResult(value.get())->Count(), 0) << reply;
    }
}

// Covers the user reader with its nested state, branch, rights and roles, then the choices it
// makes when keys are missing or take another form.
TEST(OrganisationJson, UserReadsRolesBranchAndTheCashierFlag)
{
    const auto object = Parse(WithDate(R"({
        "appUserNum":12,"systemBookCode":"1001","appUserCode":"0012","appUserName":"张三",
        "appUserPassword":"pw-secret","appUserCert":"cert-secret","appUserStateCode":1,
        "appUserStateName":"正常","appUserDelTag":false,"appUserProperty":"<p/>",
        "appUserAuthorizeCard":"AC","appUserPhone":"13800000000","branchNum":7,
        "appUserEmail":"z@b.c","appUserPwKey":"key-secret","appUserDepartment":"前台",
        "companyUserId":"CU","ossUrl":"http://oss","appUserPosType":"收银","systemRoleNum":4,
        "appUserMaxHandDiscount":0.85,"appUserCashier":"TRUE",
        "queryBranchNums":{"list":[1,2]},"branchGroupBranchNums":{"list":[7,4294967297]},
        "branchs":{"list":[{"branchNum":7,"branchName":"人民路店"},{"branchNum":9}]},
        "privilegeResources":{"list":[{"privilegeResourceKey":"K1","privilegeResourceName":"销售",
            "privilegeResourceCategory":"POS","privilegeResourceType":"T"}]},
        "systemRoles":{"list":[{"systemRoleNum":4,"systemBookCode":"1001","systemRoleName":"收银员",
            "systemRoleCategory":"POS","systemRoleDelTag":false,"systemRoleLastEditTime":@DATE@,
            "rolePrivilegeNews":{"list":[{"privilegeResourceKey":101,"systemRoleNum":4,
                "systemBookCode":"1001","roleQuery":true,"roleEdit":true,"roleDelete":true,
                "roleAudit":true,"roleInvalid":true,"roleChangePrice":true,"rolePrint":true,
                "roleExport":true,"privilegeResourceName":"not read"}]}}]}})"));
    auto user = TAppUserJson::FromJson(object.get());
    ASSERT_NE(user, nullptr);
    // Two values here are the outcome of a choice. The text "TRUE" becomes 1, so case does not
    // matter for the flag. QueryBranchNums is "7,4294967297", taken from branchGroupBranchNums,
    // although queryBranchNums offered 1 and 2 in the same object.
    ExpectFields(*user,
                 {{"AppUserNum", "12"}, {"BookCode", "1001"}, {"AppUserCode", "0012"},
                  {"AppUserName", "张三"}, {"AppUserPassword", "pw-secret"},
                  {"AppUserCert", "cert-secret"}, {"AppUserState", "TState"},
                  {"AppUserProperty", "<p/>"}, {"AppUserAuthorizeCard", "AC"},
                  {"AppUserPhone", "13800000000"}, {"BranchNum", "7"}, {"AppUserEmail", "z@b.c"},
                  {"AppUserPwKey", "key-secret"}, {"AppUserDepartment", "前台"},
                  {"CompanyUserId", "CU"}, {"OssUrl", "http://oss"}, {"AppUserPosType", "收银"},
                  {"SystemRoleNum", "4"}, {"AppUserMaxHandDiscount", "0.85"},
                  {"AppUserCashier", "1"}, {"QueryBranchNums", "7,4294967297"},
                  {"Branch", "TBranch"}, {"PrivilegeResourceList", "TPrivilegeResourceArray"},
                  {"SystemRoleList", "TSystemRoleArray"}});
    // The flat keys appUserStateCode and appUserStateName are gathered into one nested state
    // object.
    EXPECT_EQ(user->PeekAppUserState()->Code, 1);
    EXPECT_EQ(user->PeekAppUserState()->Name, "正常");
    // "branchs" lists branches 7 and 9 but the user holds a single branch. The name belongs to the
    // first entry, so that is the one kept.
    EXPECT_EQ(user->PeekBranch()->BranchName, "人民路店");
    ExpectFields(*user->PeekPrivilegeResourceList()->GetItems(0),
                 {{"PrivilegeResourceKey", "K1"}, {"PrivilegeResourceName", "销售"},
                  {"PrivilegeResourceCategory", "POS"}, {"PrivilegeResourceType", "T"}});
    // Borrowed from the list inside user, so it may be used only while user is alive.
    const model::TSystemRole *role = user->PeekSystemRoleList()->GetItems(0);
    // The peeked role is const, while ExpectFields is given a non-const object; the cast bridges
    // that.
    ExpectFields(*const_cast<model::TSystemRole *>(role),
                 {{"SystemRoleNum", "4"}, {"SystemBookCode", "1001"}, {"SystemRoleName", "收银员"},
                  {"SystemRoleCategory", "POS"}, {"SystemRoleLastEditTime", DateText()},
                  {"RolePrivilegeNews", "TRolePrivilegeNewArray"}});
    // The resource key is a number in a role's rights, 101 here, but text in the user's own
    // privilegeResources list, "K1" above. The two key types must not be swapped.
    ExpectFields(*role->PeekRolePrivilegeNews()->GetItems(0),
                 {{"PrivilegeResourceKey", "101"}, {"SystemRoleNum", "4"}, {"SystemBookCode", "1001"},
                  {"RoleQuery", "True"}, {"RoleEdit", "True"}, {"RoleDelete", "True"},
                  {"RoleAudit", "True"}, {"RoleInvalid", "True"}, {"RoleChangePrice", "True"},
                  {"RolePrint", "True"}, {"RoleExport", "True"}});

    struct Case
    {
        const char *members;
        // Three states, not two: 1 for yes, 2 for no, and 0 when the reply says nothing about it.
        // A plain truth test on this field would take a "no" for a "yes".
        int cashier;
        const char *branchNums;
    };
    // The flag may come as text or as a real boolean: "true" and true give 1, "false" and "0" give
    // 2, and null counts as not given and stays 0. With queryBranchNums alone its numbers are
    // used, so 1 and 2 give "1,2".
    const Case cases[] = {
        {R"("appUserCashier":"true")", 1, ""},
        {R"("appUserCashier":"false")", 2, ""},
        {R"("appUserCashier":"0")", 2, ""},
        {R"("appUserCashier":true)", 1, ""},
        {R"("appUserCashier":null)", 0, ""},
        {R"("queryBranchNums":{"list":[1,2]})", 0, "1,2"},
        {R"("queryBranchNums":{"list":[1,2]},"branchGroupBranchNums":{"list":[]})", 0, ""},
        {R"("queryBranchNums":{})", 0, ""},
        {R"("branchs":{"list":[]})", 0, ""},
    };
    for (const Case &c : cases) {
        auto read = TAppUserJson::FromJson(Parse(std::string("{") + c.members + "}").get());
        EXPECT_EQ(read->AppUserCashier, c.cashier) << c.members;
        EXPECT_EQ(read->QueryBranchNums, c.branchNums) << c.members;
        // None of these inputs names a branch, and an empty "branchs" list is treated like an
        // absent one: the pointer stays null.
        EXPECT_EQ(read->PeekBranch(), nullptr) << c.members;
    }
}

// Writes one user in both forms. Some fields are filled only to prove that a writer leaves them
// out or replaces them.
TEST(OrganisationJson, UserWritersFullAndBrief)
{
    model::TAppUser user;
    user.AppUserNum = 12;
    // The spaces around the book code, and after the two names below, are deliberate: the writers
    // are expected to strip them.
    user.BookCode = " 1001 ";
    user.AppUserCode = "0012";
    user.AppUserName = "张三 ";
    user.AppUserPassword = "pw";
    user.AppUserCert = "cert";
    // The result is written to at once on a fresh user, so GetAppUserState has to return a live
    // object, and the same one on both calls. Peek methods differ, as they may return null.
    user.GetAppUserState()->Code = 1;
    user.GetAppUserState()->Name = "正常 ";
    user.AppUserProperty = "<p/>";
    user.AppUserPhone = "138";
    user.AppUserSystem = "其他";
    user.BranchNum = 7;
    user.AppUserEmail = "z@b.c";
    user.AppUserPwKey = "key";
    user.AppUserDepartment = "not written";
    // Besides trimming, this fixes which fields the full form carries. The delete flag is written
    // although it was never set, while the department, the branch number and the system name are
    // missing even though they were filled in.
    EXPECT_EQ(TAppUserJson::ToJson(user, true).dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.AppUserDTO","appUserNum":12,)"
              R"("systemBookCode":"1001","appUserCode":"0012","appUserName":"张三","appUserPassword":"pw",)"
              R"("appUserCert":"cert","appUserStateCode":1,"appUserStateName":"正常","appUserDelTag":false,)"
              R"("appUserProperty":"<p/>","appUserPhone":"138","appUserEmail":"z@b.c","appUserPwKey":"key"})");
    // The brief form drops the password, certificate and key but adds the branch number. Its
    // appUserSystem is a fixed text: the user was given another value above, and that value does
    // not appear.
    EXPECT_EQ(TAppUserJson::ToBriefJson(user, true).dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.AppUserDTO","appUserNum":12,)"
              R"("systemBookCode":"1001","appUserCode":"0012","appUserName":"张三","appUserPhone":"138",)"
              R"("appUserSystem":"POS系统","branchNum":7})");
    // The second argument decides whether the Java class marker is written.
    EXPECT_FALSE(TAppUserJson::ToBriefJson(user, false).contains("javaClass"));
    // The dump of a read user hides its secrets.
    const std::string dump = user.DumpText();
    // Searching for "= " plus the value aims at text after an equals sign. The bare words are so
    // short that they could also occur in other parts of the dump.
    for (const char *secret : {"pw", "cert", "key"})
        EXPECT_EQ(dump.find(std::string("= ") + secret), std::string::npos) << secret;
}

// This reader builds the role from the result object itself, not from a "systemRoles" list as
// FromJson does.
TEST(OrganisationJson, UserWithRoleOfTheAuthorisationReply)
{
    // The reply holds two keys that differ only in the case of the first letter. Lookup is
    // case-sensitive: SystemRoleNum 4 goes to the role and systemRoleNum 9 to the user, so
    // changing either spelling would mix up the two numbers.
    auto user = TAppUserJson::FromJsonResultWithRole(Parse(R"({"result":{"appUserNum":12,
        "SystemRoleNum":4,"systemRoleNum":9,"useRolePrivilegeNews":{"list":[
        {"privilegeResourceKey":101,"roleQuery":true},{"privilegeResourceKey":102}]}}})").get());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AppUserNum, 12);
    EXPECT_EQ(user->SystemRoleNum, 9);
    ASSERT_EQ(user->PeekSystemRoleList()->Count(), 1);
    const model::TSystemRole *role = user->PeekSystemRoleList()->GetItems(0);
    EXPECT_EQ(role->SystemRoleNum, 4);
    ASSERT_EQ(role->PeekRolePrivilegeNews()->Count(), 2);
    EXPECT_TRUE(role->PeekRolePrivilegeNews()->GetItems(0)->RoleQuery);
    // The second right has no roleQuery key, and a missing flag reads as false.
    EXPECT_FALSE(role->PeekRolePrivilegeNews()->GetItems(1)->RoleQuery);

    // With only the lower-case key the role is still created, but its number stays 0; the 9 is not
    // borrowed for it. Its list of rights exists and is empty, so it can be counted without a null
    // test.
    auto lower = TAppUserJson::FromJsonResultWithRole(Parse(R"({"result":{"systemRoleNum":9}})").get());
    EXPECT_EQ(lower->PeekSystemRoleList()->GetItems(0)->SystemRoleNum, 0);
    EXPECT_EQ(lower->PeekSystemRoleList()->GetItems(0)->PeekRolePrivilegeNews()->Count(), 0);
    // A reply without a user gives a null pointer, unlike the list readers, which return an empty
    // array. Callers have to check before they use it.
    EXPECT_EQ(TAppUserJson::FromJsonResultWithRole(Parse(R"({"result":null})").get()), nullptr);
    EXPECT_EQ(TAppUserJson::FromJsonResultWithRole(nullptr), nullptr);
}

TEST(OrganisationJson, ScreensAndRightsKeepTextsAndWideNumbers)
{
    // The reply spells the key posScreenShowColour while the model field is PosScreenShowColor.
    // The lookalike key at the end must not be picked up, so "#FF0000" is the expected value.
    auto screens = TPosScreenJson::FromJsonListResult(Parse(R"({"result":{"list":[{
        "posScreenNum":4294967297,"systemBookCode":"1001","posScreenName":" 主屏 ",
        "posScreenContext":"<x/>","posScreenShowType":"T","posScreenShowColour":"#FF0000",
        "posScreenAppliedBranch":"1,2","posScreenShowColor":"not this key"}]}})").get());
    ASSERT_EQ(screens->Count(), 1);
    // The spaces around the screen name survive reading; trimming was seen only in the user
    // writers. The applied branches stay the plain text "1,2".
    ExpectFields(*screens->GetItems(0),
                 {{"PosScreenNum", "4294967297"}, {"SystemBookCode", "1001"},
                  {"PosScreenName", " 主屏 "}, {"PosScreenContext", "<x/>"},
                  {"PosScreenShowType", "T"}, {"PosScreenShowColor", "#FF0000"},
                  {"PosScreenAppliedBranch", "1,2"}});

    auto resources = TPrivilegeResourceNewJson::FromJsonList(Parse(R"({"list":[{
        "privilegeResourceKey":101,"privilegeResourceName":"销售","privilegeResourceCategory":"POS",
        "privilegeResourceProduct":"前台","privilegeResourceQuery":true,"privilegeResourceEdit":true,
        "privilegeResourceDelete":true,"privilegeResourceAudit":true,"privilegeResourceInvalid":true,
        "privilegeResourceChangePrice":true,"privilegeResourcePrint":true,"privilegeResourceExport":true,
        "privilegeResourceParentKey":100},{"privilegeResourceKey":102}]})").get());
    ASSERT_EQ(resources->Count(), 2);
    ExpectFields(*resources->GetItems(0),
                 {{"PrivilegeResourceKey", "101"}, {"PrivilegeResourceName", "销售"},
                  {"PrivilegeResourceCategory", "POS"}, {"PrivilegeResourceProduct", "前台"},
                  {"PrivilegeResourceQuery", "True"}, {"PrivilegeResourceEdit", "True"},
                  {"PrivilegeResourceDelete", "True"}, {"PrivilegeResourceAudit", "True"},
                  {"PrivilegeResourceInvalid", "True"}, {"PrivilegeResourceChangePrice", "True"},
                  {"PrivilegeResourcePrint", "True"}, {"PrivilegeResourceExport", "True"},
                  {"PrivilegeResourceParentKey", "100"}});
    // An entry with nothing but its key is kept in the list rather than dropped.
    ExpectFields(*resources->GetItems(1), {{"PrivilegeResourceKey", "102"}});
}

using UserListLog = testing::LogCapture;

TEST_F(UserListLog, ABadCashierFlagLosesNeitherTheUserNorTheList)
{
    // The middle user has a flag that is neither a yes nor a no. It sits between two good ones to
    // show that reading goes on after it.
    auto users = TAppUserJson::FromJsonListResult(Parse(R"({"result":{"list":[
        {"appUserNum":11,"appUserCashier":"true"},
        {"appUserNum":12,"appUserCashier":"maybe","appUserPassword":"pw-of-twelve"},
        {"appUserNum":13,"appUserCashier":"false"}]}})").get());
    ASSERT_EQ(users->Count(), 3);
    EXPECT_EQ(users->GetItems(0)->AppUserCashier, 1);
    // An unreadable flag ends as 0, the same as one that was not given; only the log tells the two
    // apart.
    EXPECT_EQ(users->GetItems(1)->AppUserCashier, 0);
    EXPECT_EQ(users->GetItems(2)->AppUserCashier, 2);
    const std::string log = LogText();
    // Exactly one warning: the good flags of users 11 and 13 must stay silent.
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_NE(log.find("TAppUserJson"), std::string::npos) << log;
    // The warning identifies the entry by its user number, 12, and not by its position, which
    // would be 1 counted from zero.
    EXPECT_NE(log.find("[12]"), std::string::npos) << log;
    EXPECT_NE(log.find("appUserCashier"), std::string::npos) << log;
    EXPECT_EQ(log.find("pw-of-twelve"), std::string::npos) << log;
    // The rejected text itself is kept out of the log as well; class, user number and key name are
    // what a reader of the log has to go by.
    EXPECT_EQ(log.find("maybe"), std::string::npos) << log;
}

} // namespace
} // namespace services::json
