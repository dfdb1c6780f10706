// The member rules over the till's real local card services and an upgraded database: the
// branch's card parameters of the cached lists, the member-centre parameters and the offline
// VIP levels come from the local rows once the local card services are registered.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "config/TenantLists.h"
#include "localdb/AutoCommit.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace params {
namespace {

class NoSources final : public IParamSources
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

    NoSources sources;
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

} // namespace
} // namespace params
