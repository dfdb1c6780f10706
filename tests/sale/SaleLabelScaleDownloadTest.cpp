// The sale screen's "下传条码秤" down to the Aclas scales: the family from PosConfig.xml, the
// PLU file in the program folder, the simulated AclasSDK.dll calling back from its own threads,
// and the one box the cashier reads at the end.
#include "SaleFixture.h"

#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/label_scales/PluDownload.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sale::testing {
namespace {

class SaleLabelScaleDownloadTest : public SaleTest
{
protected:
    SaleLabelScaleDownloadTest()
    {
        auto pos = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        pos->PluConfig.PluProvider = "顶尖";
        state.PosSettings = pos;
        Sale().PrefixOfWeightItem = "21";
        model::TPosItemArray list;
        model::TPosItem *banana = params::testing::AddItem(list, 1, "B", 1, {"2100045"});
        banana->ItemName = "香蕉";
        banana->ItemRegularPrice = 8;
        banana->ItemWeightFlag = true;
        banana->ItemUnit = "kg";
        PutItems(list);

        backends.Use("AclasSDK.dll", aclas);
        libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        download.Prompt = &prompt;
        download.Libraries = libraries.get();
        download.Downloading = &downloading;
        download.Clock = clock;
        download.Wait = [this](std::chrono::milliseconds d) {
            aclas->JoinDeliveries();
            clock->Advance(d.count());
        };
        download.WriteLog = [](const std::string &) {};
        Model().Env().DownloadScalePlu = [this](const std::string &family, int group) {
            return devices::label_scales::TransScale(download, CachedBranch(5), family, group);
        };
    }

    testsupport::TempDir dir;
    devices::DeviceBackendRegistry backends;
    std::shared_ptr<devices::SimulatedBackend> aclas = std::make_shared<devices::SimulatedBackend>();
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    std::atomic<bool> downloading{false};
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0));
    devices::label_scales::TPluDownloadEnv download{config::AppPaths(dir.Path())};
};

TEST_F(SaleLabelScaleDownloadTest, TwoAclasScalesOneSentOneFailedInOneBox)
{
    devices::label_scales::TMTPluConfig list(download.Paths, 0);
    list.Scales = {{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}};
    list.Save();
    // Both scales answer; the first task ends with 0, the second with 17.
    aclas->Respond("AclasSDK_GetDeviceInfo", [](const std::vector<devices::VendorArg> &args) {
        devices::VendorBuffer &info = std::get<devices::VendorBufferArg>(args[0]).Buffer.get();
        info.WriteInt32(1);
        return std::int64_t{0};
    });
    int tasks = 0;
    aclas->Respond("AclasSDK_ExecTaskA", [&](const std::vector<devices::VendorArg> &) {
        aclas->DeliverAsync("AclasSDK_ExecTaskA", tasks++ == 0 ? 0 : 17, "");
        return std::int64_t{0};
    });

    prompt.Expect(PromptKind::SystemBox, "条码秤[2][192.168.0.21]下载失败，返回错误代码[17]")
        .WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox,
                  "条码秤[1][192.168.0.20]下发成功\r\n"
                  "条码秤[2][192.168.0.21]下载失败，返回错误代码[17]\r\n"
                  "本次下发成功1台，失败1台，再次下传条码秤将继续未完成的条码秤")
        .WithCaption("提示");
    Model().ActDownPlu();
    EXPECT_TRUE(prompt.AllAnswered());
    std::vector<std::string> icons;
    for (const testsupport::PromptRecord &r : prompt.Shown())
        if (r.kind == PromptKind::SystemBox)
            icons.push_back(r.detail);
    EXPECT_EQ(icons, (std::vector<std::string>{"error", "information"}));
    const std::string file =
        core::GbkToUtf8(core::ReadWholeFile(dir / "DUVACLAS.TXT").value_or(""));
    EXPECT_EQ(file.rfind("ID\tItemCode\tDepartmentID\t", 0), 0u);
    EXPECT_NE(file.find("\r\n45\t00045\t21\t0\t香蕉\t\t\t8.00\t4\t2\t2\t1\t0\t2026/03/02 10:30:00\t"),
              std::string::npos);
    EXPECT_FALSE(downloading);
}

} // namespace
} // namespace sale::testing
