// The digests of downloaded sets, one table of rules: which sets always count as changed,
// which are recognised when unchanged, and what changes them.
#include "sync/SynchDigests.h"

#include "core/TDateTime.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "model/state.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// The digest starts as the marker "made", so a test can see whether ApplySynchDigest replaced it
// or left it alone.
std::unique_ptr<model::TSynchBasic> Set(const std::string &name)
{
    auto set = std::make_unique<model::TSynchBasic>();
    set->SystemBookCode = "1001";
    set->BranchNum = 7;
    set->SynchBasicItemName = name;
    set->SynchBasicDigest = "made";
    return set;
}

// The counter is static and goes on through all calls, so the maker gives id1, id2 and so on
// without a repeat. Two equal digests from this helper therefore cannot come from the maker. The
// set must have a rule: for a name without one the expectation fails and the old digest is
// returned.
std::string DigestOf(model::TSynchBasic &set)
{
    static int calls = 0;
    EXPECT_TRUE(synch::ApplySynchDigest(set, [] { return "id" + std::to_string(++calls); }))
        << set.SynchBasicItemName;
    return set.SynchBasicDigest;
}

// Roles are appended, so the order of the calls is the order in the set.
void AddRole(model::TSynchBasic &set, int num, const std::string &name)
{
    model::TSystemRole *role = set.GetSystemRoleList()->Add();
    role->SystemRoleNum = num;
    role->SystemBookCode = "1001";
    role->SystemRoleName = name;
}

TEST(SynchDigests, EveryRuleGivesItsKindOfDigest)
{
    // every set that is always stored again, and every promotion kind whose empty list must be
    const std::set<std::string> alwaysNew = {"分店",
                                             "分店用户",
                                             "商品项目",
                                             "分店分类属性",
                                             "分级码价格",
                                             "销售模式商品",
                                             "分店销售模式价格",
                                             "折扣码",
                                             "促销特价单",
                                             "超额折扣单",
                                             "赠送促销",
                                             "超量特价单"};
    const std::set<std::string> kept = {"库存", "商品标签"};
    for (const synch::TSynchDigestRow &row : synch::SynchDigestRows()) {
        // Two separate sets for each row, because the digest is written into the set and the
        // second run should not start from the first one's result.
        auto first = Set(row.Name);
        auto second = Set(row.Name);
        const std::string a = DigestOf(*first);
        const std::string b = DigestOf(*second);
        if (kept.count(row.Name)) {
            EXPECT_EQ(a, "made") << row.Name << ": the digest it was made with stays";
        } else if (alwaysNew.count(row.Name)) {
            EXPECT_NE(a, b) << row.Name << ": a new digest every time";
            // rfind from position 0 is a starts-with test: "id12" gives 0, a digest made from
            // content gives npos.
            EXPECT_EQ(a.rfind("id", 0), 0u) << row.Name;
        } else {
            EXPECT_EQ(a, b) << row.Name << ": the same empty set, the same digest";
            EXPECT_EQ(a.rfind("id", 0), std::string::npos) << row.Name;
        }
    }
    // The count pins the table. A newly added row falls into the last branch above unless it is
    // named in one of the two lists, so whoever adds a set has to decide here which kind it is.
    EXPECT_EQ(synch::SynchDigestRows().size(), 33u);

    auto money = Set("超额奖励");
    EXPECT_EQ(DigestOf(*money), "1B2M2Y8AsgTpgAmY7PhCfg==") << "the digest of the empty text";
    auto staff = Set("人员资料");
    const std::string staffDigest = DigestOf(*staff);
    EXPECT_EQ(staffDigest.back(), 'R');
    EXPECT_EQ(staffDigest.size(), 25u) << "24 Base64 characters and the letter";

    // A known set without a rule and a name nobody knows are answered alike: false, with the
    // digest untouched. The caller cannot tell the two apart by the result.
    auto caption = Set("滚动字幕");
    EXPECT_FALSE(synch::ApplySynchDigest(*caption)) << "no digest rule";
    EXPECT_EQ(caption->SynchBasicDigest, "made");
    auto unknown = Set("未知数据");
    EXPECT_FALSE(synch::ApplySynchDigest(*unknown));
    EXPECT_EQ(unknown->SynchBasicDigest, "made");

    // without a maker of its own, a new identifier is the model's random one
    auto branch = Set("分店");
    auto again = Set("分店");
    // The maker is left out here, and random identifiers can only be checked for being different,
    // not for a value.
    synch::ApplySynchDigest(*branch);
    synch::ApplySynchDigest(*again);
    EXPECT_NE(branch->SynchBasicDigest, again->SynchBasicDigest);
}

TEST(SynchDigests, TheSameContentGivesTheSameDigestAndAnyChangedFieldAnother)
{
    auto roles = Set("角色定义");
    AddRole(*roles, 1, "收银员");
    AddRole(*roles, 2, "店长");
    auto same = Set("角色定义");
    AddRole(*same, 1, "收银员");
    AddRole(*same, 2, "店长");
    auto renamed = Set("角色定义");
    AddRole(*renamed, 1, "收银员");
    // The only difference is a space after the name, so this also shows that texts are not trimmed
    // before they are digested.
    AddRole(*renamed, 2, "店长 ");
    EXPECT_EQ(DigestOf(*roles), DigestOf(*same));
    EXPECT_NE(DigestOf(*roles), DigestOf(*renamed));

    // field texts: the listed fields count, dates to the second; branch groups in sorted order
    auto promotion = [](const char *lastEdit, bool cardOnly) {
        // This set is one whose empty list gets a new identifier each time. With one row in it the
        // digest comes from the content, which is why two equal promotions below can match
        // although the maker never repeats.
        auto set = Set("促销特价单");
        model::TPolicyPromotion *p = set->GetPolicyPromotionList()->Add();
        p->PolicyPromotionNo = "P1";
        p->GetPolicyPromotionState()->Name = "已审核";
        p->PolicyPromotionLastEditTime = core::StrToDateTime(lastEdit);
        p->PolicyPromotionCardOnly = cardOnly;
        p->PolicyPromotionMemo = "不计入";
        return DigestOf(*set);
    };
    EXPECT_EQ(promotion("2024-03-01 09:00:00", false), promotion("2024-03-01 09:00:00", false));
    // Each of these two comparisons changes one thing against the same base: first the edit time
    // by a single second, then the card-only flag.
    EXPECT_NE(promotion("2024-03-01 09:00:00", false), promotion("2024-03-01 09:00:01", false));
    EXPECT_NE(promotion("2024-03-01 09:00:00", false), promotion("2024-03-01 09:00:00", true));

    // The rows are added in the order given. The first comparison passes the same three groups
    // shuffled, so it holds only if they are sorted by branch and then by id before digesting: 1
    // A, 1 B, 2 A.
    auto groups = [](std::initializer_list<std::pair<int, const char *>> rows) {
        auto set = Set("店家分组");
        for (const auto &[branch, id] : rows) {
            model::TBranchGroup *g = set->GetBranchGroups()->Add();
            g->BranchNum = branch;
            g->BranchGroupId = id;
            g->BranchGroupName = "组";
        }
        return DigestOf(*set);
    };
    EXPECT_EQ(groups({{2, "A"}, {1, "B"}, {1, "A"}}), groups({{1, "A"}, {1, "B"}, {2, "A"}}));
    EXPECT_NE(groups({{1, "A"}, {1, "B"}}), groups({{1, "A"}, {1, "C"}}));

    EXPECT_EQ(synch::TextDigest(""), "1B2M2Y8AsgTpgAmY7PhCfg==");
    // the date pattern's last letters repeat the minutes: a date counts to the second
    EXPECT_EQ(synch::DigestDateText(core::EncodeDateTime(2024, 3, 1, 9, 7, 5, 0)),
              synch::DigestDateText(core::EncodeDateTime(2024, 3, 1, 9, 7, 5, 5)));
    // Only the start is compared, since more letters follow the seconds. Month 03, minutes 07 and
    // seconds 05 all differ, so two parts in each other's place would show, and the single-digit
    // values check the leading zeros.
    EXPECT_EQ(synch::DigestDateText(core::EncodeDateTime(2024, 3, 1, 9, 7, 5, 0))
                  .rfind("20240301090705", 0),
              0u);
}

} // namespace
