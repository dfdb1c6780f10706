// The member rules over the till's real local card services and an upgraded database: the
// branch's card parameters of the cached lists, the member-centre parameters and the offline
// VIP levels come from the local rows once the local card services are registered.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/LuckyDraw.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <deque>
#include <vector>

namespace params {
namespace {

class NoParamSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
};

class MembersDatabaseTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        MakeHost();
        localdb::RegisterLocalDbServices();
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
        cached = std::make_unique<TCachedLists>(hostServices->CacheContext(), factory, prompt,
                                                "1001", 7);
        state = std::make_unique<TSessionState>(*hostServices, *hostServices, sources, lists);
        state->Book = "1001";
        state->Branch = 7;
        state->Lists = cached.get();
        scoped = std::make_unique<TScopedSession>(*state);
    }
    void TearDown() override
    {
        scoped.reset();
        state.reset();
        cached.reset();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }
    void Exec(const std::string &sql)
    {
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }

    NoParamSources sources;
    config::TTenantLists lists;
    TLocalFirstOrgFactory factory;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TCachedLists> cached;
    std::unique_ptr<TSessionState> state;
    std::unique_ptr<TScopedSession> scoped;
};

TEST_F(MembersDatabaseTest, BranchCardParametersAndMemberCentreParametersAreReadLocally)
{
    auto none = cached->GetBranchCardParam();
    ASSERT_NE(none, nullptr) << "no row: an all-zero record, not a refusal";
    EXPECT_DOUBLE_EQ(none->DepositTerminalLimit, 0);
    auto crmDefault = GetCrmMemberParam(prompt);
    ASSERT_NE(crmDefault, nullptr);
    EXPECT_FALSE(crmDefault->EnableCoinWallet);

    hostServices->ResetCache();
    Exec("INSERT INTO branch_resource (system_book_code, branch_num, branch_resource_name, "
         "branch_resource_param) VALUES ('1001', 7, '分店消费卡参数', "
         "'<分店消费卡参数><终端存款限额>500</终端存款限额></分店消费卡参数>')");
    Exec("INSERT INTO book_resource (system_book_code, book_resource_name, book_resource_param) "
         "VALUES ('1001', 'CRM会员参数', '{\"enableCoinWallet\":true}')");
    EXPECT_DOUBLE_EQ(cached->GetBranchCardParam()->DepositTerminalLimit, 500);
    EXPECT_DOUBLE_EQ(GetDepositTerminalLimit(), 500);
    EXPECT_TRUE(GetCrmMemberParam(prompt)->EnableCoinWallet);
    EXPECT_DOUBLE_EQ(GetCardParameter()->BalanceLimit, 0) << "no card parameter row";
}

TEST_F(MembersDatabaseTest, OfflineVipLevelsComeFromTheLocalTableOnce)
{
    Exec("INSERT INTO vip_level_offline (vip_level_offline_id, system_book_code, discount_type, "
         "price_level) VALUES (5000000001, '1001', '折扣价', 3)");
    auto level = FindVipLevelOffline("5000000001");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->PriceLevel, 3);
    Exec("DELETE FROM vip_level_offline");
    EXPECT_NE(FindVipLevelOffline("5000000001"), nullptr) << "the cached list answers";
    const std::string log = LogText();
    EXPECT_NE(log.find("开始查询会员等级"), std::string::npos);
    EXPECT_NE(log.find("VipLevel_Count:1"), std::string::npos);
}

TEST_F(MembersDatabaseTest, VipPointRulesComeFromTheRegisteredLocalServiceWithTheirCategories)
{
    Exec("INSERT INTO vip_point_rule (rule_id, system_book_code, rule_name, enable_birthday_point, "
         "discount_item_no_point, rule_content) VALUES (5000000002, '2002', '金卡规则', 0, 0, "
         "'<r><积分类别明细><类别明细 类别代码=\"01\" 类别名称=\"生鲜\" 消费金额=\"10\" "
         "积分值=\"1\"/></积分类别明细></r>')");
    auto rules = GetVipPointRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->Count(), 1) << "whatever the tenant";
    ASSERT_NE(rules->GetItems(0)->PeekPointRuleCategorys(), nullptr);
    EXPECT_EQ(rules->GetItems(0)->PeekPointRuleCategorys()->GetItems(0)->PosItemCategoryCode, "01");
    Exec("DELETE FROM vip_point_rule");
    EXPECT_EQ(GetVipPointRules()->Count(), 1) << "the cached list answers";
    EXPECT_NE(LogText().find("VipPoint_Count:1"), std::string::npos);

    ASSERT_NE(FindVipPointRule("5000000002"), nullptr);
    EXPECT_EQ(FindVipPointRule("5000000002")->RuleName, "金卡规则");
    EXPECT_EQ(FindVipPointRule("5000000003"), nullptr);
    Exec("INSERT INTO vip_level_offline (vip_level_offline_id, system_book_code, price_level, rule_id) "
         "VALUES (7, '2002', 1, 5000000002)");
    Exec("INSERT INTO vip_level_offline (vip_level_offline_id, system_book_code, price_level, rule_id) "
         "VALUES (8, '2002', 1, 5000000009)");
    ASSERT_NE(FindVipPointRuleByCustomerLevel("7"), nullptr);
    EXPECT_EQ(FindVipPointRuleByCustomerLevel("7")->RuleId, 5000000002);
    EXPECT_EQ(FindVipPointRuleByCustomerLevel("8"), nullptr) << "a level whose rule is absent";
    EXPECT_EQ(FindVipPointRuleByCustomerLevel("9"), nullptr) << "an unknown level";
}

//! Hands out the numbers a test scripts, and notes the bound of every draw; a draw with nothing
//! scripted fails the test.
class ScriptedRandom final : public localdb::IRandomSource
{
public:
    int Next(int bound) override
    {
        bounds.push_back(bound);
        if (answers.empty()) {
            ADD_FAILURE() << "an unscripted draw below " << bound;
            return 0;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<int> bounds;
};

class LuckyDrawTest : public MembersDatabaseTest
{
protected:
    void SetUp() override
    {
        MembersDatabaseTest::SetUp();
        state->Clock = [] { return core::StrToDateTime("2024-03-01 10:00:00"); };
        random = std::make_shared<ScriptedRandom>();
        SetLuckyDrawRandom(random);
    }
    void TearDown() override
    {
        SetLuckyDrawRandom(nullptr);
        MembersDatabaseTest::TearDown();
    }
    //! The card parameter document of the draw, replacing the stored one and the cached copy.
    void DrawSettings(int rate, double highest = 0, double lowest = 0,
                      const char *start = "20240101T00:00:00", bool enabled = true)
    {
        Exec("DELETE FROM book_resource WHERE book_resource_name = '消费卡参数'");
        Exec("INSERT INTO book_resource (system_book_code, book_resource_name, book_resource_param) "
             "VALUES ('1001', '消费卡参数', '<消费卡参数><启用会员卡消费抽奖>"
             + std::string(enabled ? "-1" : "0") + "</启用会员卡消费抽奖><幸运顾客中奖频率>"
             + std::to_string(rate) + "</幸运顾客中奖频率><幸运顾客中奖最高金额>"
             + core::Format("%.3f", highest) + "</幸运顾客中奖最高金额><幸运顾客中奖最低金额>"
             + core::Format("%.3f", lowest) + "</幸运顾客中奖最低金额><抽奖启用时间>" + start
             + "</抽奖启用时间></消费卡参数>')");
        hostServices->ResetCache();
    }
    static std::unique_ptr<model::TCardConsume> Consumption(double money, bool revoked = false)
    {
        auto c = std::make_unique<model::TCardConsume>();
        c->ConsumeMoney = money;
        c->ConsumeRevokeFlag = revoked;
        c->ConsumeMemo = "备注";
        c->ConsumeWinningFlag = true; // cleared by every draw
        return c;
    }
    //! A counter's stored text, "none" without its resource.
    std::string Counter(const char *name)
    {
        auto row = localdb::TBookResourceFBDao(Session(), "Firebird").Read("1001", name);
        return row ? row->BookResourceParam : "none";
    }
    std::pair<std::string, std::string> Counters()
    {
        return {Counter(kCardCurrentNo), Counter(kCardWinningCount)};
    }
    std::shared_ptr<ScriptedRandom> random;
};

using Counts = std::pair<std::string, std::string>;

TEST_F(LuckyDrawTest, ARateOfOneWinsEveryQualifyingConsumptionWithoutCounting)
{
    DrawSettings(1);
    for (int i = 0; i < 3; ++i) {
        auto cOwned = Consumption(20);
        model::TCardConsume &c = *cOwned;
        DrawLuckyCustomer(c);
        EXPECT_TRUE(c.ConsumeWinningFlag);
        EXPECT_EQ(c.ConsumeMemo, "幸运顾客备注");
    }
    EXPECT_EQ(Counters(), Counts("none", "none")) << "nothing counted";
    EXPECT_TRUE(random->bounds.empty());
}

TEST_F(LuckyDrawTest, EachRunOfNHasOneWinnerAndTheCountersStartAgain)
{
    DrawSettings(3);
    struct Step
    {
        const char *name;
        std::vector<int> scripted;
        bool wins;
        Counts after;
    };
    for (const Step &s : {
             Step{"first of three loses its 1 in 3", {1}, false, {"1", "0"}},
             Step{"second loses its 1 in 2", {1}, false, {"2", "0"}},
             Step{"third: the last of the run without a winner wins", {}, true, {"0", "0"}},
             Step{"a new run: the first wins its 1 in 3", {0}, true, {"1", "1"}},
             Step{"the run has its winner", {}, false, {"2", "1"}},
             Step{"the end of a run with its winner", {}, false, {"0", "0"}},
         }) {
        SCOPED_TRACE(s.name);
        random->answers.assign(s.scripted.begin(), s.scripted.end());
        auto cOwned = Consumption(20);
        model::TCardConsume &c = *cOwned;
        DrawLuckyCustomer(c);
        EXPECT_EQ(c.ConsumeWinningFlag, s.wins);
        EXPECT_EQ(c.ConsumeMemo, s.wins ? "幸运顾客备注" : "备注");
        EXPECT_EQ(Counters(), s.after);
        EXPECT_TRUE(random->answers.empty());
    }
    EXPECT_EQ(random->bounds, (std::vector<int>{3, 2, 3})) << "1 in k with k of the run left";

    SaveWinningCounter(kCardCurrentNo, 7, false);
    auto leftOverOwned = Consumption(20);
    model::TCardConsume &leftOver = *leftOverOwned;
    DrawLuckyCustomer(leftOver);
    EXPECT_FALSE(leftOver.ConsumeWinningFlag);
    EXPECT_EQ(Counters(), Counts("0", "0")) << "a count beyond the rate starts a new run";
}

TEST_F(LuckyDrawTest, OnlyQualifyingConsumptionsTakePartAndTheOthersLeaveTheCounters)
{
    struct Case
    {
        const char *name;
        double money;
        bool revoked;
        double highest;
        double lowest;
        const char *start;
        bool enabled;
        bool wins;
    };
    for (const Case &c : {
             Case{"a refund", -20, false, 0, 0, "20240101T00:00:00", true, false},
             Case{"nothing paid", 0.0005, false, 0, 0, "20240101T00:00:00", true, false},
             Case{"a revoked one", 20, true, 0, 0, "20240101T00:00:00", true, false},
             Case{"just above the highest, within 0.009", 100.005, false, 100, 0,
                  "20240101T00:00:00", true, true},
             Case{"above the highest", 100.01, false, 100, 0, "20240101T00:00:00", true, false},
             Case{"just below the lowest, within 0.009", 9.995, false, 0, 10, "20240101T00:00:00",
                  true, true},
             Case{"below the lowest", 9.99, false, 0, 10, "20240101T00:00:00", true, false},
             Case{"before the draw starts", 20, false, 0, 0, "20240302T00:00:00", true, false},
             Case{"on the day it starts", 20, false, 0, 0, "20240301T00:00:00", true, true},
             Case{"the draw switched off", 20, false, 0, 0, "20240101T00:00:00", false, false},
         }) {
        SCOPED_TRACE(c.name);
        DrawSettings(1, c.highest, c.lowest, c.start, c.enabled);
        auto consumeOwned = Consumption(c.money, c.revoked);
        model::TCardConsume &consume = *consumeOwned;
        DrawLuckyCustomer(consume);
        EXPECT_EQ(consume.ConsumeWinningFlag, c.wins);
    }
    DrawSettings(3);
    auto refundOwned = Consumption(-5);
    model::TCardConsume &refund = *refundOwned;
    DrawLuckyCustomer(refund);
    EXPECT_FALSE(refund.ConsumeWinningFlag);
    EXPECT_EQ(Counters(), Counts("none", "none")) << "a refund leaves the counters";

    Exec("INSERT INTO branch_resource (system_book_code, branch_num, branch_resource_name, "
         "branch_resource_param) VALUES ('1001', 7, '分店消费卡参数', "
         "'<分店消费卡参数><不启用会员卡消费抽奖>-1</不启用会员卡消费抽奖></分店消费卡参数>')");
    DrawSettings(1);
    auto offAtBranchOwned = Consumption(20);
    model::TCardConsume &offAtBranch = *offAtBranchOwned;
    DrawLuckyCustomer(offAtBranch);
    EXPECT_FALSE(offAtBranch.ConsumeWinningFlag) << "the branch has the draw switched off";
}

TEST_F(LuckyDrawTest, ReceiptMarketingTextIsDrawnOverTheWeights)
{
    EXPECT_EQ(GetReceiptMarketingText(), "") << "no resource";
    EXPECT_TRUE(random->bounds.empty()) << "and no draw";
    auto marketing = [&](const std::string &json) {
        Exec("DELETE FROM book_resource WHERE book_resource_name = '销售小票营销'");
        Exec("INSERT INTO book_resource (system_book_code, book_resource_name, book_resource_param) "
             "VALUES ('1001', '销售小票营销', '" + json + "')");
    };
    marketing(R"({"markets":[{"marketRatio":5000,"marketContent":"春季特惠"},)"
              R"({"marketRatio":4998,"marketContent":"会员日"}]})");
    struct Case
    {
        int draw;
        const char *text;
    };
    for (const Case &c : {Case{1, "春季特惠"}, Case{5000, "春季特惠"}, Case{5001, "会员日"},
                          Case{9998, "会员日"}}) {
        SCOPED_TRACE(c.draw);
        random->answers = {c.draw - 1};
        EXPECT_EQ(GetReceiptMarketingText(), c.text);
    }
    EXPECT_EQ(random->bounds.back(), 9998) << "draws run from 1 to 9998";

    marketing(R"({"markets":[{"marketRatio":60,"marketContent":"甲"},{"marketRatio":40,"marketContent":"乙"}]})");
    random->answers = {100};
    EXPECT_EQ(GetReceiptMarketingText(), "") << "draw 101 falls beyond weights summing to 100";
    marketing(R"({"markets":[]})");
    random->answers = {0};
    EXPECT_EQ(GetReceiptMarketingText(), "");
    marketing("营销文本");
    EXPECT_EQ(GetReceiptMarketingText(), "") << "not JSON: no text, the receipt goes on";
}

} // namespace
} // namespace params
