// The label-scale download: the frame around a family, the Toledo transfer, the download that
// goes on where it stopped, the automatic download's groups and the download flag.
#include "devices/label_scales/PluDownload.h"

#include "TillFixture.h"
#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices::label_scales {
namespace {

using testsupport::PromptKind;

//! A family that sends record by record to each scale in turn and stops at the first scale
//! that fails, as the per-scale libraries do.
class RecordByRecordFamily final : public IPluFamily
{
public:
    explicit RecordByRecordFamily(std::atomic<bool> *flag)
        : m_flag(flag)
    {}
    const PluFamilyInfo &Info() const override { return FindPluFamily("SM-110"); }
    std::string GenerationTitle() const override { return "正在生成传输文件"; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        if (!GenerateError.empty())
            throw core::Exception(GenerateError);
        Records.clear();
        std::vector<std::string> lines;
        for (const PluRecord &r : records) {
            Records.push_back(r.PluNumber);
            lines.push_back(r.PluNumber + "," + std::to_string(FenTruncated(r.Price)));
        }
        SaveTextLinesGbk(job.Env.Paths.File("SIM.txt"), lines);
        return {"SIM.txt"};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        FlagDuringTransfer = m_flag && *m_flag;
        TPluTransfer done;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            PluScaleOutcome &o = outcomes[i];
            if (o.State == PluScaleState::Sent)
                continue;
            for (int r = o.RecordsAccepted; r < static_cast<int>(Records.size()); ++r) {
                if (FailScale == job.Scales[i].PluName && r == FailAtRecord) {
                    o.State = PluScaleState::Failed;
                    o.Reason = "连接中断";
                    return done;
                }
                Sent.push_back(job.Scales[i].PluName + ":" + Records[r]);
                ++o.RecordsAccepted;
            }
            o.State = PluScaleState::Sent;
            done.LogMemos.push_back(job.Scales[i].PluName + " OK");
        }
        return done;
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

    std::string FailScale;
    int FailAtRecord = 0;
    std::string GenerateError;
    std::vector<std::string> Records;
    std::vector<std::string> Sent;
    bool FlagDuringTransfer = false;

private:
    std::atomic<bool> *m_flag;
};

class PluDownloadTest : public params::testing::TillTest
{
protected:
    PluDownloadTest()
    {
        Sale().PrefixOfWeightItem = "21";
        model::TPosItemArray items;
        for (int n = 1; n <= 2; ++n) {
            model::TPosItem *item =
                params::testing::AddItem(items, n, "P" + std::to_string(n), 1,
                                         {"210000" + std::to_string(n)});
            item->ItemRegularPrice = 8;
            item->ItemWeightFlag = true;
        }
        PutItems(items);
        env.Prompt = &prompt;
        env.Libraries = &libraries;
        env.Downloading = &downloading;
        env.Clock = clock;
        env.Wait = [this](std::chrono::milliseconds d) { clock->Advance(d.count()); ++waits; };
        env.WriteLog = [this](const std::string &memo) { logs.push_back(memo); };
    }

    void Configure(int group, int count)
    {
        TMTPluConfig list(paths, group);
        list.Scales.clear();
        for (int n = 1; n <= count; ++n)
            list.Scales.push_back({"192.168.1." + std::to_string(10 + n), std::to_string(n), ""});
        list.Save();
    }
    RecordByRecordFamily &UseSimulatedFamily()
    {
        family = std::make_shared<RecordByRecordFamily>(&downloading);
        env.MakeFamily = [this](const PluFamilyInfo &) {
            struct Lend final : IPluFamily
            {
                std::shared_ptr<RecordByRecordFamily> f;
                const PluFamilyInfo &Info() const override { return f->Info(); }
                std::string GenerationTitle() const override { return f->GenerationTitle(); }
                std::vector<std::string> Generate(TPluJob &j, const std::vector<PluRecord> &r) override
                {
                    return f->Generate(j, r);
                }
                TPluTransfer Transfer(TPluJob &j, std::vector<PluScaleOutcome> &o) override
                {
                    return f->Transfer(j, o);
                }
                void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}
            };
            auto lend = std::make_unique<Lend>();
            lend->f = family;
            return lend;
        };
        return *family;
    }
    std::vector<PluScaleState> States(int group = 0) const
    {
        std::vector<PluScaleState> out;
        const std::optional<PluDownloadRecord> record = PluDownloadRecord::Load(paths, group);
        for (const PluScaleOutcome &o : record ? record->Scales : std::vector<PluScaleOutcome>())
            out.push_back(o.State);
        return out;
    }
    std::shared_ptr<SimulatedBackend> SimulateTransferEth()
    {
        auto sim = std::make_shared<SimulatedBackend>();
        backends.Use("TransferEth.dll", sim);
        rebound = std::make_unique<VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        env.Libraries = rebound.get();
        return sim;
    }
    std::string Download(const std::string &name = "托利多", int group = 0)
    {
        return TransScale(env, CachedBranch(5), name, group);
    }

    testsupport::TempDir dir;
    config::AppPaths paths{dir.Path()};
    DeviceBackendRegistry backends;
    VendorLibraryRegistry libraries{dir.Path(), backends, &prompt};
    std::unique_ptr<VendorLibraryRegistry> rebound;
    std::atomic<bool> downloading{false};
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0));
    int waits = 0;
    std::vector<std::string> logs;
    std::shared_ptr<RecordByRecordFamily> family;
    TPluDownloadEnv env{paths};
};

TEST_F(PluDownloadTest, FrameWithoutScalesOrWithoutTheTransferLibrary)
{
    prompt.Expect(PromptKind::SystemBox, kPluNoScalesText).WithCaption("提示");
    EXPECT_EQ(Download(), "");
    EXPECT_EQ(prompt.Shown().back().detail, "information");
    EXPECT_FALSE(std::filesystem::exists(dir / "DUVMT.txt"));
    EXPECT_FALSE(std::filesystem::exists(PluDownloadRecord::FileFor(paths, 0)));

    // TransferEth.dll is not on this machine: the files are made, nothing is sent or logged.
    Configure(0, 2);
    const std::string text = Download();
    EXPECT_EQ(text, std::string(kTransferEthAbsentText) + "\r\n传秤文件已生成：" + (dir / "DUVMT.txt").string()
                        + "\r\n本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_TRUE(std::filesystem::exists(dir / "DUVMT.txt"));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(States(), (std::vector<PluScaleState>{PluScaleState::NotReached,
                                                    PluScaleState::NotReached}));
    EXPECT_FALSE(downloading);
}

TEST_F(PluDownloadTest, ToledoSendsOnceForTheGroupAndLogsOnlyWhenItRan)
{
    Configure(0, 2);
    auto transfer = SimulateTransferEth();
    EXPECT_EQ(Download("未知秤"), "");
    EXPECT_EQ(transfer->Calls(),
              (std::vector<VendorCall>{{"Transfer_Ethernet_EX", {std::string("TransScale.ini"), 0}}}));
    EXPECT_EQ(logs, (std::vector<std::string>{"托利多 OK "}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{PluScaleState::Sent, PluScaleState::Sent}));
    EXPECT_EQ(core::GbkToUtf8(core::ReadWholeFile(dir / "DUVMT.txt").value()),
              "[MT_STAND_FIRE,PLU,WRITE,0,0,0,0,MTResult.txt]\r\n"
              "1,00001,1,8.00,0,0,1,0,0,0,0,0,0,商品P1,\r\n"
              "2,00002,1,8.00,0,0,1,0,0,0,0,0,0,商品P2,\r\n"
              "[MT_STAND_FIRE,Extra Text,WRITE,0,0,0,0]\r\n");
    const PluDownloadRecord record = PluDownloadRecord::Load(paths, 0).value();
    EXPECT_EQ(record.Family, "未知秤");
    EXPECT_EQ(record.Time, clock->Now());
    EXPECT_EQ(record.Files.count("DUVMT.txt"), 1u);
    EXPECT_GE(waits, 1);

    // A library that raises fails both scales with its reason and logs no "OK".
    transfer->FailCalls("Transfer_Ethernet_EX", "网络不可达");
    logs.clear();
    EXPECT_EQ(Download(),
              "条码秤[1][192.168.1.11]下发失败：网络不可达\r\n"
              "条码秤[2][192.168.1.12]下发失败：网络不可达\r\n"
              "本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_TRUE(logs.empty());
}

TEST_F(PluDownloadTest, AFailedDownloadGoesOnWhereItStopped)
{
    Configure(0, 3);
    RecordByRecordFamily &sim = UseSimulatedFamily();
    sim.FailScale = "2";
    sim.FailAtRecord = 1;
    EXPECT_EQ(Download("SM-110"),
              "条码秤[2][192.168.1.12]下发失败：连接中断\r\n"
              "本次下发成功1台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(States(), (std::vector<PluScaleState>{PluScaleState::Sent, PluScaleState::Failed,
                                                    PluScaleState::NotReached}));
    EXPECT_EQ(PluDownloadRecord::Load(paths, 0)->Scales[1].RecordsAccepted, 1);
    EXPECT_EQ(logs, (std::vector<std::string>{"1 OK"}));

    // The same items: scale 2 from its second record, then scale 3.
    sim.FailScale.clear();
    sim.Sent.clear();
    EXPECT_EQ(Download("SM-110"), "");
    EXPECT_EQ(sim.Sent, (std::vector<std::string>{"2:2", "3:1", "3:2"}));
    EXPECT_EQ(logs, (std::vector<std::string>{"1 OK", "2 OK", "3 OK"}));

    // Changed prices send to every scale; so does the automatic download, whatever the record
    // holds.
    const auto runs = [&](auto &&download) {
        sim.FailScale = "2";
        Download("SM-110");
        sim.FailScale.clear();
        sim.Sent.clear();
        download();
        return sim.Sent.size();
    };
    EXPECT_EQ(runs([&] {
                  model::TPosItemArray items;
                  model::TPosItem *item =
                      params::testing::AddItem(items, 1, "P1", 1, {"2100001"});
                  item->ItemRegularPrice = 9;
                  item->ItemWeightFlag = true;
                  params::testing::AddItem(items, 2, "P2", 1, {"2100002"})->ItemRegularPrice = 8;
                  PutItems(items);
                  Download("SM-110");
              }),
              6u);
    EXPECT_EQ(runs([&] {
                  config::TPluConfig pos;
                  pos.PluProvider = "SM-110";
                  AutoDownloadScalePlu(env, CachedBranch(5), pos, {});
              }),
              6u);
}

TEST_F(PluDownloadTest, AutomaticDownloadChoosesItsGroups)
{
    struct Case
    {
        const char *name;
        std::string posFamily1, posFamily2;
        bool posSwitch1, posSwitch2;
        std::string handyFamily1, handyFamily2;
        bool handySwitch1, handySwitch2;
        int scales0, scales1;
        std::vector<int> groupsRun;
    };
    const Case cases[] = {
        {"group 0 on with an empty list ends it", "托利多", "托利多", true, true, "", "", false,
         false, 0, 2, {}},
        {"only group 1 configured", "", "托利多", true, true, "", "", true, false, 0, 2, {1}},
        {"both groups", "托利多", "托利多", true, true, "", "", false, false, 1, 1, {0, 1}},
        {"Config.xml fills an empty family with its switch", "", "", true, true, "托利多", "托利多",
         false, true, 1, 1, {1}},
        {"a PosConfig.xml family keeps its own switch", "托利多", "", false, false, "托利多",
         "", true, true, 1, 1, {}},
        {"group 1 with an empty list is skipped", "托利多", "托利多", true, true, "", "", false,
         false, 1, 0, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(PluDownloadRecord::FileFor(paths, 0));
        std::filesystem::remove(PluDownloadRecord::FileFor(paths, 1));
        Configure(0, c.scales0);
        Configure(1, c.scales1);
        config::TPluConfig pos;
        pos.PluProvider = c.posFamily1;
        pos.PluProvider2 = c.posFamily2;
        pos.AutoDownload = c.posSwitch1;
        pos.AutoDownload2 = c.posSwitch2;
        config::THandyTerminal handy;
        handy.PluProvider = c.handyFamily1;
        handy.PluProvider2 = c.handyFamily2;
        handy.AutoDownload = c.handySwitch1;
        handy.AutoDownload2 = c.handySwitch2;
        const TPluAutoResult result = AutoDownloadScalePlu(env, CachedBranch(5), pos, handy);
        std::vector<int> run;
        for (int group : {0, 1})
            if (PluDownloadRecord::Load(paths, group))
                run.push_back(group);
        EXPECT_EQ(run, c.groupsRun);
        EXPECT_EQ(result.AllSent, c.groupsRun.empty()) << "TransferEth.dll is absent";
        EXPECT_FALSE(downloading);
    }
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(PluDownloadTest, TheFlagIsHeldByBothEntriesAndRefusesASecondDownload)
{
    Configure(0, 1);
    RecordByRecordFamily &sim = UseSimulatedFamily();
    EXPECT_EQ(Download("SM-110"), "");
    EXPECT_TRUE(sim.FlagDuringTransfer);
    sim.FlagDuringTransfer = false;
    config::TPluConfig pos;
    pos.PluProvider = "SM-110";
    AutoDownloadScalePlu(env, CachedBranch(5), pos, {});
    EXPECT_TRUE(sim.FlagDuringTransfer);
    EXPECT_FALSE(downloading);

    // An exception of the family passes to the caller and the flag falls.
    sim.GenerateError = "磁盘已满";
    EXPECT_THROW(Download("SM-110"), core::Exception);
    EXPECT_FALSE(downloading);
    EXPECT_THROW(AutoDownloadScalePlu(env, CachedBranch(5), pos, {}), core::Exception);
    EXPECT_FALSE(downloading);

    // A download while one runs is refused and leaves the flag standing.
    downloading = true;
    sim.Sent.clear();
    EXPECT_EQ(Download("SM-110"), kPluBusyText);
    EXPECT_TRUE(downloading);
    EXPECT_TRUE(sim.Sent.empty());
}

TEST_F(PluDownloadTest, ToolFilesAreTheFamilysOwn)
{
    const std::vector<TMTPlu> scales{{"192.168.1.10", "1", ""}};
    WritePluToolFiles(paths, "容大RLS1000A", scales);
    EXPECT_FALSE(std::filesystem::exists(dir / "ScaleAddress.ini"));
    WritePluToolFiles(paths, "托利多", scales);
    EXPECT_EQ(core::ReadWholeFile(dir / "TransScale.ini").value(), "DUVMT.txt\r\n1\r\n");
}

class LabelScaleLoadersTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    testsupport::ScriptedPrompt prompt;
    DeviceBackendRegistry backends;
};

TEST_F(LabelScaleLoadersTest, LoadersCheckTheFileAndLoadEveryTimeOrOnce)
{
    struct Case
    {
        const char *file;
        bool (VendorLibraryRegistry::*load)();
        int loadsAfterTwo; // 2: every call, 1: once
        const char *missingText;
        const char *icon;
    };
    const Case cases[] = {
        {"rtscaledrv.dll", &VendorLibraryRegistry::LoadRtScaleDrv, 2, "rtscaledrv.dll不存在！", "warning"},
        {"JHScale.dll", &VendorLibraryRegistry::LoadJHScaleDll, 2, "JHScale.dll不存在！", "warning"},
        {"SyncSDK.dll", &VendorLibraryRegistry::LoadSyncSdk, 2, "SyncSDK.dll不存在！", "warning"},
        {"PBusDrv.dll", &VendorLibraryRegistry::LoadPBusDrv, 2, "PBusDrv.dll不存在！", "warning"},
        {"SXCOMDLL.dll", &VendorLibraryRegistry::LoadSxComDll, 1, "SXCOMDLL.dll不存在！", "warning"},
        {"DhScalePluNet.dll", &VendorLibraryRegistry::LoadDhScalePluNetDll, 1,
         "DhScalePluNet.dll不存在", "error"},
        {"MTScaleAPI.dll", &VendorLibraryRegistry::LoadMtScaleApiDll, 1, "MTScaleAPI.dll不存在", "error"},
        {"scsdll.dll", &VendorLibraryRegistry::LoadScsDll, 1, "scsdll.dll不存在", "error"},
        {"Dibalscop.dll", &VendorLibraryRegistry::LoadDibalscopDll, 1, "Dibalscop.dll不存在", "error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto sim = std::make_shared<SimulatedBackend>();
        backends.Use(c.file, sim);
        const bool fileChecked = c.loadsAfterTwo == 2 || std::string(c.file) == "SXCOMDLL.dll";
        if (!fileChecked)
            sim->FailLoads(true);
        VendorLibraryRegistry libs(dir.Path(), backends, &prompt);
        prompt.Expect(PromptKind::SystemBox, c.missingText).WithCaption("提示");
        EXPECT_FALSE((libs.*c.load)());
        EXPECT_EQ(prompt.Shown().back().detail, c.icon);
        sim->FailLoads(false);
        core::WriteFileAtomically(dir / c.file, "MZ");
        EXPECT_TRUE((libs.*c.load)());
        EXPECT_TRUE((libs.*c.load)());
        EXPECT_EQ(sim->Loads(), c.loadsAfterTwo);
    }
    EXPECT_TRUE(prompt.AllAnswered());

    // A called entry point the library lacks fails the load with the library's own text.
    auto rt = std::make_shared<SimulatedBackend>();
    rt->ExportOnly({"rtscaleConnectEx", "rtscaleDisConnectEx"});
    backends.Use("rtscaledrv.dll", rt);
    VendorLibraryRegistry libs(dir.Path(), backends, &prompt);
    prompt.Expect(PromptKind::SystemBox,
                  "初始化RLS1000条码秤接口失败[找不到入口rtscaleTransferPLUCluster]");
    EXPECT_FALSE(libs.LoadRtScaleDrv());
    EXPECT_EQ(prompt.Shown().back().detail, "error");
}

TEST_F(LabelScaleLoadersTest, WrappersPassTheirArgumentsAndTheAclasCallbackComesFromTheLibrary)
{
    auto aclas = std::make_shared<SimulatedBackend>();
    backends.Use("AclasSDK.dll", aclas);
    auto sm = std::make_shared<SimulatedBackend>();
    backends.Use("SMScaleAPI.dll", sm);
    VendorLibraryRegistry libs(dir.Path(), backends, &prompt);

    aclas->Respond("AclasSDK_GetDeviceInfo", [](const std::vector<VendorArg> &args) {
        VendorBuffer &info = std::get<VendorBufferArg>(args[0]).Buffer.get();
        EXPECT_EQ(info.Size(), kAclasDeviceInfoSize);
        info.WriteInt32(7);
        return std::int64_t{0};
    });
    VendorBuffer info(kAclasDeviceInfoSize);
    libs.AclasSdk().AclasSDK_GetDeviceInfo(info, IpStrToInt("192.168.1.15"));
    EXPECT_EQ(info.ReadInt32(), 7);
    EXPECT_EQ(std::get<std::int64_t>(aclas->Calls().back().args[1]), 0xC0A8010F);

    std::vector<std::tuple<int, int, int>> reports;
    std::thread::id from;
    ASSERT_TRUE(libs.AclasSdk().SetTaskCallback([&](int status, int position, int total) {
        from = std::this_thread::get_id();
        reports.emplace_back(status, position, total);
    }));
    aclas->DeliverAsync("AclasSDK_ExecTaskA", 1, "3,10");
    aclas->JoinDeliveries();
    aclas->DeliverAsync("AclasSDK_ExecTaskA", 0, "");
    aclas->JoinDeliveries();
    EXPECT_EQ(reports, (std::vector<std::tuple<int, int, int>>{{1, 3, 10}, {0, 0, 0}}));
    EXPECT_NE(from, std::this_thread::get_id());

    sm->Answer("ConnectScale", 3);
    EXPECT_EQ(libs.SmScale().ConnectScale("192.168.1.15", 2015), 3);
    VendorBuffer record(kSmPluRecordSize);
    libs.SmScale().SendLPlu(3, record);
    EXPECT_EQ(sm->Calls().front(), (VendorCall{"ConnectScale", {std::string("192.168.1.15"), 2015}}));
    EXPECT_EQ(std::get<std::string>(sm->Calls().back().args[1]).size(), kSmPluRecordSize);
}

} // namespace
} // namespace devices::label_scales
