// What a saved set does beside its store (the scrolling caption, the names without a store),
// the restore of the newest document keys, and the daily synchronisation's adapter over the
// engine, against the tenant server and a real database.
#include "SyncFixture.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "fakecenter/PictureFiles.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "localdb/AutoCommit.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/SynchSets.h"
#include "model/sync.h"
#include "services/ro/ROErrors.h"
#include "shell/wiring/SyncWiring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using synchtest::kBook;
using ::testing::HasSubstr;
using ::testing::Not;

class SingleDownloadsTest : public synchtest::DownloadFixture
{
};

// The till is branch 3. In the second case the screen for branch 5 is passed over and the one for
// branch 0, meaning all, is taken: its text is 欢迎光临, its colour red, and the type 滚动 makes it
// scroll. Any other type in these cases, also an empty one, leaves the caption fixed.
TEST_F(SingleDownloadsTest, TheScrollingCaptionComesFromTheFirstScreenOfTheBranch)
{
    struct Screen
    {
        // Names the branches in one of two forms, XML or a JSON list; both must be understood.
        const char *applied;
        const char *type;
        const char *color;
        const char *text;
    };
    struct Case
    {
        const char *name;
        std::vector<Screen> screens;
        const char *message;
        const char *color;
        bool fixed;
    };
    const char *other = "<AppliedBranchArray><AppliedBranch><AppliedBranchNum>5</AppliedBranchNum>"
                        "</AppliedBranch></AppliedBranchArray>";
    const char *all = "<AppliedBranchArray><AppliedBranch><AppliedBranchNum>0</AppliedBranchNum>"
                      "</AppliedBranch></AppliedBranchArray>";
    const char *branchList = R"({"javaClass":"java.util.ArrayList","list":[{"branchNum":3,"branchName":"三店"}]})";
    // The text is well-formed JSON and does list branch 3, so only its 400 nested arrays can be
    // the reason for refusing it. If it were read, the caption would become 深. The string must
    // outlive the cases, which keep a bare pointer into it.
    const std::string deep = R"({"javaClass":"java.util.ArrayList","list":[{"branchNum":3,"more":)"
                             + std::string(400, '[') + std::string(400, ']') + "}]}";
    const Case cases[] = {
        {"no screen for the branch", {{other, "滚动", "red", "别店"}}, "", "", true},
        {"a screen for all branches scrolls", {{other, "", "", "别店"}, {all, "滚动", "red", "欢迎光临"}},
         "欢迎光临", "red", false},
        {"a JSON list names the branch", {{branchList, "固定", "", "本店"}}, "本店", "", true},
        {"no type keeps it fixed", {{branchList, "", "blue", "本店2"}}, "本店2", "blue", true},
        {"JSON nested past the bound of outside input names no branch", {{deep.c_str(), "固定", "", "深"}},
         "", "", true},
    };
    // The configuration is shared by all cases, so each save has to set all three values. The last
    // case shows it: the text and the colour blue of the case before must be gone again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = model::MakeSynchBasic(kBook, 3, "滚动字幕", fakeHost.clock.Now(), "x");
        for (const Screen &s : c.screens) {
            model::TPosScreen *screen = set->GetPosScreenList()->Add();
            // The order of the screens is kept, since the first one that applies to the branch
            // decides.
            screen->PosScreenAppliedBranch = s.applied;
            screen->PosScreenShowType = s.type;
            screen->PosScreenShowColor = s.color;
            screen->PosScreenContext = s.text;
        }
        Engine().SaveSynchBasic(*set);
        const config::TPoleDisplay &pole = config::GetRetailPosConfig()->PoleDisplay;
        EXPECT_EQ(pole.ScrollingIdleMessage, c.message);
        EXPECT_EQ(pole.MessageColor, c.color);
        EXPECT_EQ(pole.MessageFixed, c.fixed);
    }
    // The caption is also written to disk, not only changed in memory.
    EXPECT_TRUE(std::filesystem::exists(dbDir / "PosConfig.xml"));

    // a name without a store only warns; without a program folder the user pictures of the
    // listed tenants are not fetched
    auto unknown = model::MakeSynchBasic(kBook, 3, "不存在的数据", fakeHost.clock.Now(), "x");
    // Must not raise: a set with an unknown name is passed over with a log line.
    Engine().SaveSynchBasic(*unknown);
    EXPECT_THAT(LogText(), HasSubstr("同步数据项[不存在的数据]没有处理"));
    auto users = model::MakeSynchBasic(kBook, 3, "分店用户", fakeHost.clock.Now(), "x");
    users->GetAppUserList();
    Engine().SaveSynchBasic(*users);
    EXPECT_FALSE(std::filesystem::exists(dbDir / "appuserPhone"));
}

TEST_F(SingleDownloadsTest, TheNewestKeysAreRestoredForTheMachineOfThisPc)
{
    localdb::TLocalPosMachineService machines(pool.get());
    auto machine = std::make_unique<model::TPosMachine>();
    machine->SystemBookCode = kBook;
    machine->BranchNum = 3;
    machine->PosMachineNum = 4;
    machine->PosMachineName = "收银机4";
    // Stored in lower case with blanks around it, while the PC reports MAC1. The match must ignore
    // both differences, and the request below carries the id without blanks but still in lower
    // case.
    machine->PosMachineTerminalId = " mac1 ";
    machine->PosMachineSequence = 7;
    machine->StorehouseNum = 1;
    machine->PosMachineEnabled = true;
    machines.SavePosMachine(machine);

    // a machine not of this PC: nothing to restore
    fakeHost.machineIds = {"OTHER"};
    Engine().DownloadMaxShiftKeys(false);
    EXPECT_EQ(CallsOf("PosOrderRPC.getMaxPrimaryKey"), 0);
    EXPECT_THAT(LogText(), HasSubstr("无需恢复最新班次数据完成"));

    fakeHost.machineIds = {"MAC1"};
    Engine().DownloadMaxShiftKeys(false);
    // The host receives the number and sequence of the stored record, 4 and 7.
    EXPECT_EQ(fakeHost.machine.PosMachineNum, 4);
    EXPECT_EQ(fakeHost.machine.MachineIndex, 1);
    EXPECT_EQ(fakeHost.machine.PosMachineSequence, 7);
    ASSERT_EQ(CallsOf("PosOrderRPC.getMaxPrimaryKey"), 1);
    EXPECT_THAT(LastParams("PosOrderRPC.getMaxPrimaryKey"), HasSubstr("20240301"));
    EXPECT_THAT(LastParams("PosOrderRPC.getMaxPrimaryKey"), HasSubstr(R"("terminalId":"mac1")")) << "the machine as stored";
    EXPECT_EQ(CallsOf("CardRPC.getMaxData"), 1);
    EXPECT_THAT(LogText(), HasSubstr("下载同步最新班次数据完成：mac1"));

    // a failure is raised in the till's words
    server.PlanFault("PosOrderRPC.getMaxPrimaryKey", {fakecenter::TenantFault::Kind::Http500});
    try {
        Engine().DownloadMaxShiftKeys(false);
        ADD_FAILURE() << "no error";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.Text(), HasSubstr("下载同步最新班次数据错误["));
    }

    // a till that holds a shift keeps its own keys when asked to
    model::TShiftTable shift;
    // Book, branch and terminal must be those of this till for the shift to count as held by it.
    // Here the terminal is written as the PC reports it, MAC1.
    shift.BookCode = kBook;
    shift.BranchNum = 3;
    shift.ShiftTableBizday = "20240301";
    shift.ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", "20240301");
    shift.ShiftTableStart = shift.ShiftTableBizDate + 0.3;
    shift.ShiftTableUserNum = 1;
    shift.ShiftTableTerminalId = "MAC1";
    localdb::TShiftTableFBDao(Session(), "Firebird").Save(shift);
    localdb::FinishAutoStatement(Session(), true);
    // The journal already holds the earlier calls, so the check is that the number does not grow.
    // With false the same engine call did ask the server; true makes a held shift stop it.
    const int calls = CallsOf("PosOrderRPC.getMaxPrimaryKey");
    Engine().DownloadMaxShiftKeys(true);
    EXPECT_EQ(CallsOf("PosOrderRPC.getMaxPrimaryKey"), calls);
}

TEST_F(SingleDownloadsTest, TheDailySynchronisationReachesTheEngineThroughTheAdapter)
{
    // Only observes the host, which is owned by the parts handed to the adapter. It is valid no
    // longer than they are, so every use comes before Finish.
    synchtest::RecordingHost *runHost = nullptr;
    // The adapter calls this to get the parts of a run. The clients come from the fixture's host
    // and so reach the tenant server, while progress, clock and till data come from the recording
    // host.
    shell::TSyncEnginesAdapter adapter([&](shell::ISyncEngines::Progress) {
        shell::TSyncRunParts parts;
        auto recording = std::make_unique<synchtest::RecordingHost>();
        // Without a limit the deposit step would make no call, and the count of 1 below would
        // fail.
        recording->depositLimit = 100;
        // Has to be taken before the move, after which recording is null.
        runHost = recording.get();
        parts.Host = std::move(recording);
        parts.Retail = services::CoRetailPosRpcService::Create(*host);
        parts.Synch = services::rpc::CoSynchRpcService::Create(*host);
        parts.Member = services::rpc::CoMemberRpcService::Create(*host);
        parts.Biz = services::CoBizJsonRpcService::Create(*host);
        return parts;
    });
    ASSERT_TRUE(adapter.Start(nullptr));
    // Set before the download, which reads it.
    server.Tenant(kBook).SetDataSet("systemBook", {{"systemBookCode", kBook}, {"bookName", "测试"}});
    adapter.DownloadBaseData(false);
    EXPECT_EQ(CallsOf("PosBasicDataRPC.readSystemBook"), 1);
    // Fatal, because the lines below go through the pointer.
    ASSERT_NE(runHost, nullptr);
    EXPECT_EQ(runHost->progress.back(), "100 基础资料备份完毕");
    // The time remembered for this book, branch and machine is the run's own clock, not the system
    // time.
    EXPECT_EQ(adapter.LastDownload(kBook, 3, "MAC1"), runHost->clock.Now());

    adapter.DownloadUnsettledCardDeposits();
    EXPECT_EQ(CallsOf("BizJsonRPC.sumUnSettlementDeposit"), 1);
    adapter.DownloadMaxKeys();
    EXPECT_THAT(LogText(), HasSubstr("开始同步下载最新班次数据"));

    // the second screen's pictures are stored and their files kept beside the program
    fakecenter::PictureFiles pictures;
    // Changes the host of the run already started; the picture files need a program folder to be
    // kept in.
    runHost->till.ProgramDir = dbDir.Path();
    server.Tenant(kBook).SetDataSet("systemImages",
                                    nlohmann::json::array({{{"systemImageId", "P1"},
                                                            {"systemBookCode", kBook},
                                                            {"systemImageType", ".jpg"},
                                                            {"systemImageUrl", pictures.PictureUrl("P1.jpg")},
                                                            {"systemImageRegion", 0}}}));
    adapter.DownloadSecondScreenPictures(true);
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.downloadPOSSystemImage"), 1);
    // The row in the database, the file in the photo folder and the single notice to the host are
    // checked separately, as each is a result of its own.
    EXPECT_EQ(localdb::TLocalSystemImageService().FindByBook(kBook)->Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(dbDir / "photo" / "P1.jpg"));
    EXPECT_EQ(runHost->screenImageChanges, 1);
    adapter.DownloadBusinessSummaries();
    // One summary download makes four requests.
    EXPECT_EQ(CallsOf("BizJsonRPC.sumPOSCollectMoney"), 4);
    adapter.DownloadNegativeStockInventories();
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.findSaleNoStoreInventies"), 1);
    // The log covers the whole test, so this one check speaks for all the adapter's downloads
    // above: none of them may end in the not-implemented message.
    EXPECT_THAT(LogText(), Not(HasSubstr("接口尚未实现！")));
    adapter.Finish();
}

} // namespace
