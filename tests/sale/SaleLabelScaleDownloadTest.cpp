// The sale screen's "下传条码秤" down to the Aclas scales: the family from PosConfig.xml, the
// PLU file in the program folder, the simulated AclasSDK.dll calling back from its own threads,
// and the one box the cashier reads at the end.
#include "SaleLabelScaleFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sale::testing {
namespace {

class SaleLabelScaleDownloadTest : public SaleLabelScaleTest
{
protected:
    SaleLabelScaleDownloadTest()
        : SaleLabelScaleTest("顶尖", "AclasSDK.dll")
    {
        model::TPosItemArray list;
        model::TPosItem *banana = params::testing::AddItem(list, 1, "B", 1, {"2100045"});
        banana->ItemName = "香蕉";
        banana->ItemRegularPrice = 8;
        banana->ItemWeightFlag = true;
        banana->ItemUnit = "kg";
        PutItems(list);
        // The message loop of the waiting side: the library's call-backs delivered so far have
        // run when it returns.
        download.Wait = [this](std::chrono::milliseconds d) {
            aclas->JoinDeliveries();
            clock->Advance(d.count());
        };
        download.WriteLog = [](const std::string &) {};
    }

    std::shared_ptr<devices::SimulatedBackend> &aclas = library;
};

TEST_F(SaleLabelScaleDownloadTest, TwoAclasScalesOneSentOneFailedInOneBox)
{
    Scales({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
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
    const std::string file = ReadGbk("DUVACLAS.TXT");
    EXPECT_EQ(file.rfind("ID\tItemCode\tDepartmentID\t", 0), 0u);
    EXPECT_NE(file.find("\r\n45\t00045\t21\t0\t香蕉\t\t\t8.00\t4\t2\t2\t1\t0\t2026/03/02 10:30:00\t"),
              std::string::npos);
    EXPECT_FALSE(downloading);
}

} // namespace
} // namespace sale::testing
