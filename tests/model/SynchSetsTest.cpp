// The synchronisation sets and the user rules the records carry.
#include "ModelTestHelpers.h"

#include "model/AppUserRules.h"
#include "model/StateOps.h"
#include "model/SynchSets.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace model;
using testsupport::WireNames;
using testsupport::WirePosition;

// Keeps the kind tables in step with the classes they describe: a misspelled field name would
// otherwise surface only when a set of that kind is handled.
TEST(SynchSetsTest, KindTablesNameExistingObjectFields)
{
    ASSERT_EQ(SynchBasicKinds().size(), 40u);
    ASSERT_EQ(SynchBizKinds().size(), 17u);
    EXPECT_STREQ(SynchBasicKinds().front().Name, "帐套");
    EXPECT_STREQ(SynchBasicKinds().back().Name, "折扣码");
    const struct
    {
        std::span<const TSynchKind> kinds;
        const TROClassInfo &cls;
    } tables[] = {{SynchBasicKinds(), TSynchBasic::kClassInfo}, {SynchBizKinds(), TSynchBiz::kClassInfo}};
    for (const auto &table : tables) {
        std::set<std::string> names;
        for (const TSynchKind &kind : table.kinds) {
            // Lookup goes by name, so a duplicate would hide one of the two kinds.
            EXPECT_TRUE(names.insert(kind.Name).second) << kind.Name;
            ASSERT_NE(kind.Fields[0], nullptr) << kind.Name;
            for (const char *field : kind.Fields) {
                // The field array is filled from the front and a null ends it early; the assertion
                // above demands at least one entry.
                if (!field)
                    break;
                const TROFieldInfo *info = table.cls.FindField(field);
                // Must be an assertion that stops the test, as the next line dereferences the
                // result.
                ASSERT_NE(info, nullptr) << kind.Name << " " << field;
                EXPECT_TRUE(info->Kind == TFieldKind::Array || info->Kind == TFieldKind::Record) << field;
            }
        }
    }
    const TSynchKind *labels = FindSynchBasicKind("商品标签");
    ASSERT_NE(labels, nullptr);
    EXPECT_STREQ(labels->Fields[2], "ItemLabelBranchItems");
    EXPECT_STREQ(FindSynchBizKind("交班表")->Fields[0], "ShiftTable");
    EXPECT_EQ(FindSynchBasicKind("不存在"), nullptr);
}

TEST(SynchSetsTest, SetsMadeOnTheTillCarryTheirIdentityAndNoRows)
{
    const core::TDateTime now = core::EncodeDateTime(2026, 12, 15, 9, 30, 0, 0);
    auto basic = MakeSynchBasic("4020", 7, "仓库", now, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(basic->SystemBookCode, "4020");
    EXPECT_EQ(basic->BranchNum, 7);
    EXPECT_EQ(basic->SynchBasicItemName, "仓库");
    EXPECT_EQ(basic->SynchBasicTime, now);
    EXPECT_EQ(basic->SynchBasicDigest, "0123456789abcdef0123456789abcdef");
    // Peek reports what exists without creating it, so null proves that the new set has no list
    // even for its own kind.
    EXPECT_EQ(basic->PeekStorehouseList(), nullptr);
    // Get creates a missing list on demand and therefore never hands the caller null here, just an
    // empty list.
    EXPECT_EQ(basic->GetPosItemList()->Count(), 0); // another kind's list reads as empty

    auto biz = MakeSynchBiz("4020", 7, "20261215", 2, "销售订单", "00-1A-2B-3C-4D-5E", now);
    EXPECT_EQ(biz->SynchBizOperator, "SYSTEM");
    EXPECT_EQ(biz->ShiftTableBizday, "20261215");
    EXPECT_EQ(biz->ShiftTableNum, 2);
    EXPECT_EQ(biz->SynchBizTerminalId, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(biz->PeekShiftTable(), nullptr);
    EXPECT_EQ(biz->GetCardDepositList()->Count(), 0);
}

TEST(SynchSetsTest, FreshDigestIsThirtyTwoHexDigits)
{
    const std::string id = NewSynchDigestId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    // A second call must give another value, or two sets could not be told apart by their digest.
    EXPECT_NE(NewSynchDigestId(), id);
    // With a counter as the source the result is predictable: two 64-bit values, 1 and 2, each
    // written low byte first as 16 hex digits.
    std::uint64_t n = 0;
    const auto counter = [&n] { return ++n; };
    EXPECT_EQ(NewSynchDigestId(counter), "01000000000000000200000000000000");
}

// The digest covers the rows of the fields belonging to the set's kind, so it changes exactly when
// data of that kind does, whatever else the set carries.
TEST(SynchSetsTest, ContentDigestFollowsTheKindsRowsOnly)
{
    auto set = MakeSynchBasic("4020", 7, "分店用户", core::TDateTime(), "");
    TAppUser *user = set->GetAppUserList()->Add();
    user->AppUserCode = "001";
    const std::string digest = SynchBasicContentDigest(*set);
    EXPECT_EQ(digest.size(), 24u); // Base64 of 16 bytes
    // Equal content must give an equal digest, otherwise comparing digests would report changes
    // that never happened.
    EXPECT_EQ(SynchBasicContentDigest(*set), digest);

    set->GetPosItemList()->Add(); // another kind's field does not count
    EXPECT_EQ(SynchBasicContentDigest(*set), digest);

    // Were the password left out, a changed password alone would go undetected.
    user->AppUserPassword = "changed"; // a secret field counts all the same
    EXPECT_NE(SynchBasicContentDigest(*set), digest);
}

TEST(SynchSetsTest, WireOrderOfTheSets)
{
    const auto basic = WireNames(TSynchBasic::kClassInfo);
    EXPECT_EQ(basic.front(), "AccountBankList");
    EXPECT_EQ(basic.back(), "VipPointRuleList");
    EXPECT_LT(WirePosition(TSynchBasic::kClassInfo, "SynchBasicTime"), WirePosition(TSynchBasic::kClassInfo, "SynchLog"));
    EXPECT_GT(WirePosition(TSynchBasic::kClassInfo, "SystemBookCode"), WirePosition(TSynchBasic::kClassInfo, "SynchLog"));

    const auto biz = WireNames(TSynchBiz::kClassInfo);
    EXPECT_EQ(biz.front(), "AllinpayLogList");
    EXPECT_EQ(biz.back(), "VipCardUserLogList");
    // Shows that the order ignores case: "d" sorts before "o", whereas by byte value the capital
    // "O" would put SynchBizCloseOperator first.
    EXPECT_LT(WirePosition(TSynchBiz::kClassInfo, "SynchBizClosed"), WirePosition(TSynchBiz::kClassInfo, "SynchBizCloseOperator"));
    EXPECT_GT(WirePosition(TSynchBiz::kClassInfo, "SystemBookCode"), WirePosition(TSynchBiz::kClassInfo, "SynchBizTime"));
}

TEST(AppUserRulesTest, EnabledAndActiveUsers)
{
    // The two questions differ for a user without a state: enabled means neither deleted nor
    // disabled, active demands a state whose code is exactly 1.
    TAppUser fresh;
    EXPECT_TRUE(IsAppUserEnabled(fresh)); // no state yet: not disabled
    EXPECT_FALSE(IsAppUserActive(fresh));
    EXPECT_EQ(fresh.PeekAppUserState(), nullptr); // asking does not create it

    TAppUser active;
    active.GetAppUserState()->Code = 1;
    EXPECT_TRUE(IsAppUserEnabled(active));
    EXPECT_TRUE(IsAppUserActive(active));
    // The deletion mark outweighs the state, which still has code 1.
    active.AppUserDelTag = true;
    EXPECT_FALSE(IsAppUserEnabled(active));

    TAppUser disabled;
    AddState(*disabled.GetAppUserState(), AppUserStateDisabled());
    EXPECT_FALSE(IsAppUserEnabled(disabled));
    AddState(*disabled.GetAppUserState(), AppUserStateEnabled());
    EXPECT_FALSE(IsAppUserActive(disabled)); // code 3 is not exactly 1
}

TEST(AppUserRulesTest, UserAndEmployeeWireOrder)
{
    const auto user = WireNames(TAppUser::kClassInfo);
    // Guards the iterator arithmetic below, which would run out of range on a shorter list.
    ASSERT_GE(user.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(user.begin(), user.begin() + 3),
              (std::vector<std::string>{"ActionDesc", "ActionName", "AppUserAuthorizeCard"}));
    EXPECT_EQ(std::vector<std::string>(user.end() - 3, user.end()),
              (std::vector<std::string>{"SystemRoleList", "SystemRoleNum", "UserProperty"}));
    const auto employee = WireNames(TEmployee::kClassInfo);
    EXPECT_EQ(std::vector<std::string>(employee.begin(), employee.begin() + 3),
              (std::vector<std::string>{"BookCode", "BranchNum", "EmployeeActived"}));
    // Another case-blind neighbour: sorted by byte value, the lower-case "p" would put
    // Employeepostcode behind the fields that continue with a capital.
    EXPECT_EQ(WirePosition(TEmployee::kClassInfo, "Employeepostcode"), WirePosition(TEmployee::kClassInfo, "EmployeePinYin") + 1);
}

} // namespace
