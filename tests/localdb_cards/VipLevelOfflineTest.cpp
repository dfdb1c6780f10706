// The offline VIP levels and point rules on a real database: 64-bit keys, how values are bound,
// and the digest-guarded replacement of a tenant's rows by a download.
#include "RetailTest.h"
#include "localdb/cards/LocalVipLevelOfflineService.h"
#include "localdb/cards/LocalVipPointRuleService.h"
#include "localdb/cards/VipLevelOfflineFBDao.h"
#include "localdb/cards/VipPointRuleFBDao.h"
#include "localdb/retail/RetailCommon.h"

#include <functional>
#include <utility>
#include <vector>

namespace retailtest {
namespace {

using localdb::TLocalVipLevelOfflineService;

// An id cut to 32 bits would become 705032704 (5000000000 - 4294967296), so a narrowed parameter
// or field shows up as a wrong key.
constexpr std::int64_t kBigId = 5000000000LL; // needs more than 32 bits

// Appends a level to the list, which creates and owns the element; the returned pointer is used
// just to fill it. The rule id is also beyond 32 bits, so a second column tests the wide type. An
// empty `discountType` makes the level one that the service must complete when storing.
void AddLevel(model::TVipLevelOfflineArray &list, std::int64_t id, const std::string &book,
              const std::string &discountType = "折扣价")
{
    model::TVipLevelOffline *level = list.Add();
    level->VipLevelOfflineId = id;
    level->SystemBookCode = book;
    level->DiscountType = discountType;
    level->PriceLevel = 2;
    level->PriceDiscount = 0.9;
    level->RuleId = kBigId + 1;
    level->PaymentTypes = "现金,储值卡";
}

class VipLevelOfflineTest : public RetailTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the service is built on the connection pool it
        // prepares.
        RetailTest::SetUp();
        service = std::make_unique<TLocalVipLevelOfflineService>(pool.get());
    }
    localdb::TVipLevelOfflineFBDao Levels() { return {Session(), "Firebird"}; }
    localdb::TVipPointRuleFBDao Rules() { return {Session(), "Firebird"}; }
    // Gives the stored digest text for branch 7 of tenant 1001. With no digest stored yet the text
    // is empty, which the point rule test relies on.
    std::string Digest(const char *name)
    {
        return localdb::retail::ReadDigest(Session(), "1001", 7, name).Text;
    }
    long long LevelRows() { return Scalar("SELECT COUNT(*) FROM vip_level_offline"); }

    std::unique_ptr<TLocalVipLevelOfflineService> service;
};

TEST_F(VipLevelOfflineTest, TablesKeepBigKeysAndBindTheirValues)
{
    model::TVipLevelOfflineArray levels;
    AddLevel(levels, kBigId, " 1001 ");
    Levels().Insert(*levels.GetItems(0));
    EXPECT_TRUE(Levels().Exists(kBigId));
    // This id has the same low 32 bits as the stored one, so a lookup with a narrowed key would
    // find a row here.
    EXPECT_FALSE(Levels().Exists(kBigId - (1LL << 32)));
    auto level = Levels().Read(kBigId);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->RuleId, kBigId + 1);
    EXPECT_EQ(level->SystemBookCode, "1001") << "trimmed when read";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_level_offline WHERE system_book_code = ' 1001 '"), 1)
        << "written as it comes";
    // The argument is trimmed to "1001" before it is bound, while the row was stored with its
    // blanks. The leading blank is what keeps them apart, since SQL ignores trailing blanks when
    // comparing.
    Levels().DeleteByBook(" 1001 ");
    EXPECT_EQ(LevelRows(), 1) << "the trimmed tenant matches no untrimmed row";

    model::TVipPointRule rule;
    rule.RuleId = kBigId;
    rule.SystemBookCode = "1001";
    rule.RuleMoney = 10;
    rule.RuleValue = 1;
    rule.CouponNoPoint = true;
    Rules().Insert(rule);
    // Written by plain SQL with two columns, so the flags stay NULL. The DAO's own insert would
    // not leave such a row.
    Exec("INSERT INTO vip_point_rule (rule_id, system_book_code) VALUES (7, '2002')");
    auto rules = Rules().FindAll();
    ASSERT_EQ(rules->Count(), 2) << "every tenant's rules";
    EXPECT_TRUE(Rules().Read(kBigId)->CouponNoPoint);
    EXPECT_FALSE(Rules().Read(7)->EnableBirthdayPoint) << "a NULL Boolean reads false";
    // Here the rule was stored as "1001" without blanks, so the same untrimmed argument does match
    // and removes it, while the rule of 2002 stays.
    Rules().DeleteByBook(" 1001 ");
    EXPECT_FALSE(Rules().Exists(kBigId));
    EXPECT_TRUE(Rules().Exists(7));
}

TEST_F(VipLevelOfflineTest, SynchronizeReplacesTheTenantsRowsOnlyWhenTheListChanged)
{
    Exec("INSERT INTO vip_level_offline (vip_level_offline_id, system_book_code, discount_type) "
         "VALUES (1, '2002', '折扣价')");
    model::TVipLevelOfflineArray first;
    AddLevel(first, kBigId, "1001");
    AddLevel(first, 2, "1001", "");
    service->Synchronize("1001", 7, &first);
    // Two levels from the list and the one row of tenant 2002 make three; the replacement deletes
    // by tenant, not the whole table.
    EXPECT_EQ(LevelRows(), 3) << "the other tenant's row stays";
    EXPECT_EQ(Levels().Read(2)->DiscountType, "折扣价") << "a level without discount kind";
    EXPECT_EQ(first.GetItems(1)->DiscountType, "") << "the caller's list stays as it came";
    EXPECT_NE(LogText().find("level：2 discount_type 为空！"), std::string::npos);
    const std::string digest = Digest(TLocalVipLevelOfflineService::kLevelDigestName);
    // The digest belongs to the list as the caller gave it, before the missing discount type is
    // filled in. That lets the next call with the same list compare equal and skip the write.
    EXPECT_EQ(digest, TLocalVipLevelOfflineService::ListDigest(first));
    EXPECT_EQ(digest.size(), 24u);
    EXPECT_EQ(service->FindAll("1001")->Count(), 3) << "FindAll applies no tenant";

    // Removing a row behind the service's back makes a rewrite visible: had the second call stored
    // the list again, the count would be 3 and not 2.
    Exec("DELETE FROM vip_level_offline WHERE vip_level_offline_id = 2");
    service->Synchronize("1001", 7, &first);
    EXPECT_EQ(LevelRows(), 2) << "the same list again writes nothing";

    model::TVipLevelOfflineArray empty;
    // An empty list leaves both rows and digest alone. Clearing a tenant's levels therefore can't
    // be done by sending nothing.
    service->Synchronize("1001", 7, &empty);
    EXPECT_EQ(LevelRows(), 2) << "an empty list never clears the table";
    EXPECT_EQ(Digest(TLocalVipLevelOfflineService::kLevelDigestName), digest);

    model::TVipLevelOfflineArray second;
    AddLevel(second, 3, "1001");
    service->Synchronize("1001", 7, &second);
    EXPECT_FALSE(Levels().Exists(kBigId));
    EXPECT_TRUE(Levels().Exists(3));
    // Just the latest digest is kept, not a history. The digest of `second` has replaced that of
    // `first`, so the first list counts as changed again.
    service->Synchronize("1001", 7, &first);
    EXPECT_TRUE(Levels().Exists(kBigId)) << "going back to the first list is stored again";
    EXPECT_EQ(Digest(TLocalVipLevelOfflineService::kLevelDigestName), digest);
}

TEST_F(VipLevelOfflineTest, AFailedSynchronizeLeavesTableAndDigestAsTheyWere)
{
    model::TVipLevelOfflineArray stored;
    AddLevel(stored, 1, "1001");
    service->Synchronize("1001", 7, &stored);
    const std::string digest = Digest(TLocalVipLevelOfflineService::kLevelDigestName);

    model::TVipLevelOfflineArray broken;
    // The list itself accepts the repeated id 10; the table refuses it. By then 10 and 11 have
    // been inserted and the old level 1 removed, so the count of 1 with level 1 present proves
    // that both steps were undone.
    for (std::int64_t id : {10, 11, 10, 12, 13}) // the third repeats a key
        AddLevel(broken, id, "1001");
    EXPECT_ANY_THROW(service->Synchronize("1001", 7, &broken));
    EXPECT_EQ(LevelRows(), 1);
    EXPECT_TRUE(Levels().Exists(1));
    EXPECT_EQ(Digest(TLocalVipLevelOfflineService::kLevelDigestName), digest);
}

TEST_F(VipLevelOfflineTest, PointRulesSynchronizeUnderTheirOwnDigest)
{
    model::TVipPointRuleArray rules;
    model::TVipPointRule *rule = rules.Add();
    rule->RuleId = kBigId;
    rule->SystemBookCode = "1001";
    rule->RuleContent = "<r/>";
    service->SynchronizeVipPointRule("1001", 7, &rules);
    EXPECT_TRUE(Rules().Exists(kBigId));
    EXPECT_EQ(Digest(TLocalVipLevelOfflineService::kRuleDigestName),
              TLocalVipLevelOfflineService::ListDigest(rules));
    // Levels and rules keep separate digests, so storing the rules leaves the level digest empty
    // and a later level list is still written.
    EXPECT_EQ(Digest(TLocalVipLevelOfflineService::kLevelDigestName), "");

    // The digest row survives this delete, so the service believes the rules are still stored.
    // Emptying the table by hand without removing the digest keeps the same list from coming back.
    Exec("DELETE FROM vip_point_rule");
    service->SynchronizeVipPointRule("1001", 7, &rules);
    EXPECT_FALSE(Rules().Exists(kBigId)) << "unchanged list, nothing written";
    try {
        service->Read("1001", "x");
        // Reached only if `Read` returns. `FAIL` records the failure and leaves the test body, so
        // the handler below doesn't see it in gtest's default mode.
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalVipLevelOfflineService接口尚未实现！");
    }
}

TEST_F(VipLevelOfflineTest, PointRuleServiceListsEveryRuleWithTheCategoriesOfItsContent)
{
    // Stores one rule with the given content through the DAO. The categories are not set on the
    // object, so those found later must come from parsing the content text.
    auto rule = [&](std::int64_t id, const std::string &book, const std::string &content) {
        model::TVipPointRule r;
        r.RuleId = id;
        r.SystemBookCode = book;
        r.RuleName = "规则" + std::to_string(id);
        r.RuleContent = content;
        Rules().Insert(r);
    };
    rule(kBigId, "1001",
         "<规则><积分类别明细><类别明细 类别代码=\"01\" 类别名称=\"生鲜\" 消费金额=\"10\" "
         "积分值=\"2\"/><类别明细 类别代码=\"02\" 类别名称=\"日化\" 消费金额=\"5\" "
         "积分值=\"1\"/></积分类别明细></规则>");
    rule(9, "2002", "");

    localdb::TLocalVipPointRuleService rules(pool.get());
    auto all = rules.FindAll("1001");
    ASSERT_EQ(all->Count(), 2) << "every row, whatever its tenant";
    for (int i = 0; i < all->Count(); ++i) {
        const model::TVipPointRule &r = *all->GetItems(i);
        // Even the rule with empty content carries a list, so a reader needs to handle zero
        // entries, not a null pointer.
        ASSERT_NE(r.PeekPointRuleCategorys(), nullptr);
        // Rows are told apart by their id, since the test makes no assumption about the order in
        // which `FindAll` returns them.
        if (r.RuleId == kBigId) {
            ASSERT_EQ(r.PeekPointRuleCategorys()->Count(), 2);
            EXPECT_EQ(r.PeekPointRuleCategorys()->GetItems(1)->PosItemCategoryName, "日化");
            EXPECT_DOUBLE_EQ(r.PeekPointRuleCategorys()->GetItems(0)->ConsumeMoney, 10);
        } else {
            EXPECT_EQ(r.PeekPointRuleCategorys()->Count(), 0) << "an empty content, an empty list";
        }
    }
    // Both calls must throw the same text. `Save` gets a null pointer, so the exception has to
    // come before the argument is used. `ADD_FAILURE` is used instead of `FAIL` so that the second
    // call still runs when the first one answers.
    for (const auto &[name, call] : std::vector<std::pair<const char *, std::function<void()>>>{
             {"Save", [&] { rules.Save(nullptr); }},
             {"Read", [&] { rules.Read("1001", "x"); }}}) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "answered";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "TLocalVipPointRuleService接口尚未实现！");
        }
    }
}

} // namespace
} // namespace retailtest
