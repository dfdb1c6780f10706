// The touch layout over the till's real local services and upgraded template database: the
// layout a download stored for the branch is read through the service factories, completed
// for this till (and its PosConfig.xml) and cached, so the second call asks no database.
#include "HostFixture.h"
#include "LocalDbFixture.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/layout/TouchLayout.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <string>
#include <vector>

namespace params {
namespace {

class TouchLayoutDatabaseTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        services::SetHost(&MakeHost());
        localdb::RegisterLocalDbServices();
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')");
        for (int branch : {7, 99})
            Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                 "branch_actived, branch_rdc) VALUES ('1001', " +
                 std::to_string(branch) + ", 'B" + std::to_string(branch) + "', '分店', -1, 0)");

        auto ctx = std::make_shared<config::TDeviceSettingsContext>();
        ctx->ProgramDir = dir.Path();
        ctx->BookCode = "1001";
        config::SetDeviceSettingsContext(ctx);

        state = std::make_unique<TSessionState>(*hostServices, *hostServices, sources, lists);
        state->Book = "1001";
        state->Branch = 7;
        scoped = std::make_unique<TScopedSession>(*state);
    }
    void TearDown() override
    {
        scoped.reset();
        config::SetDeviceSettingsContext(nullptr);
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
        LocalDbTest::TearDown();
    }

    void Exec(const std::string &sql)
    {
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }

    //! What a download stores: the branch's layout through the local retail parameter service.
    void StoreLayout(int branch, const std::vector<std::string> &mainBar)
    {
        model::TTouchFormStyle layout;
        layout.POSSystemType = "零食";
        layout.CategoryWidth = 111;
        layout.PosItemHeigh = 66;
        int order = 0;
        for (const auto &name : mainBar) {
            auto *action = layout.GetActionSequenceList()->Add();
            action->ActionName = name;
            action->ActionOrder = ++order;
        }
        localdb::GetAppRetailParamService(false)->SaveTouchFormStyle("1001", branch, &layout);
    }

    static std::vector<std::string> Names(const model::TActionSequenceArray *bar)
    {
        std::vector<std::string> names;
        for (int i = 0; bar && i < bar->Count(); ++i)
            names.push_back(bar->GetItems(i)->ActionName);
        return names;
    }

    TFactoryParamSources sources;
    config::TTenantLists lists;
    std::unique_ptr<TSessionState> state;
    std::unique_ptr<TScopedSession> scoped;
};

TEST_F(TouchLayoutDatabaseTest, StoredBranchLayoutIsCompletedForTheTillAndCached)
{
    StoreLayout(7, {"结算", "客户订单", "会员续费"});
    StoreLayout(99, {"总部结算"});

    const auto layout = GetTouchFormStyle();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->CategoryWidth, 111);
    EXPECT_EQ(layout->PosItemHeigh, 66);
    EXPECT_EQ(Names(layout->PeekActionSequenceList()),
              (std::vector<std::string>{"结算", "付费会员"}));
    EXPECT_EQ(Names(layout->PeekInputActionSequenceList()).size(), 4u);
    EXPECT_EQ(Names(layout->PeekCardActionSequenceList()).size(), 3u);

    Exec("DELETE FROM branch_resource");
    EXPECT_EQ(GetTouchFormStyle().get(), layout.get()) << "the second answer is the cached one";
    EXPECT_EQ(Names(GetCenterTouchFormStyle()->PeekActionSequenceList()).size(), 34u)
        << "the head-office layout is read on its own; none is stored any more";

    hostServices->RemoveCache(cachekey::TouchFormStyle);
    const auto reloaded = GetTouchFormStyle();
    EXPECT_EQ(reloaded->CategoryWidth, 80) << "without a stored layout the default is cached";
    EXPECT_EQ(GetTouchFormStyle().get(), reloaded.get());
}

TEST_F(TouchLayoutDatabaseTest, ThePosConfigSectionOfTheTillsTypeOverridesTheStoredSizes)
{
    StoreLayout(7, {"结算"});
    {
        // The settings screen writes the till's own sizes and main bar into PosConfig.xml.
        config::TRetailPosConfig posConfig(config::DeviceSettingsContext());
        config::TTouchFormStyleXml section;
        section.POSSystemType = "零食";
        section.CategoryWidth = 95;
        section.PosItemHeigh = 88;
        posConfig.TouchFormStyleXml = section;
        posConfig.ActionSequenceList = config::TActionSequenceList{{"挂单", 1, "F2"}};
        posConfig.SaveAndReload();
    }

    const auto layout = GetTouchFormStyle();
    EXPECT_EQ(layout->CategoryWidth, 95);
    EXPECT_EQ(layout->PosItemHeigh, 88);
    EXPECT_EQ(Names(layout->PeekActionSequenceList()), std::vector<std::string>{"挂单"});
}

} // namespace
} // namespace params
