// The sale screen's "下传条码秤" down to C-L-115FE scales with the operation log in the real
// embedded database: the family from PosConfig.xml, PLU.TXT in the program folder, the
// simulated SyncSDK.dll finding two of three scales, the one box the cashier reads, and a
// "下传条码秤" row for each scale that was sent.
#include "LocalDbFixture.h"
#include "SaleLabelScaleFixture.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/payments/LocalPaymentService.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace sale::testing {
namespace {

class SaleLabelScaleDatabaseTest : public SaleLabelScaleTest
{
protected:
    SaleLabelScaleDatabaseTest()
        : SaleLabelScaleTest("壹佳一C-L-115FE", "SyncSDK.dll")
    {
        core::InitLogging(dir.Path());
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(
            localdbtest::SettingsIn(dir.Path()),
            std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
        // The operation log is the till's own: WriteRetailPosLog into the local database.
        localdb::RegisterLocalClass<services::IPaymentService, localdb::TLocalPaymentService>();
        model::TPosItemArray list;
        model::TPosItem *banana = params::testing::AddItem(list, 1, "B", 1, {"2100045"});
        banana->ItemName = "香蕉";
        banana->ItemRegularPrice = 8;
        banana->ItemWeightFlag = true;
        PutItems(list);
        core::WriteFileAtomically(dir / "SyncSDK.dll", "MZ");
    }
    ~SaleLabelScaleDatabaseTest() override
    {
        localdb::UnregisterLocalService<services::IPaymentService>();
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
    }

    testsupport::TScopedHost scopedHost{host};
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::shared_ptr<devices::SimulatedBackend> &sync = library;
};

TEST_F(SaleLabelScaleDatabaseTest, ThreeClFeScalesTheSecondNotFoundInOneBoxAndTwoLogRows)
{
    Scales({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}, {"192.168.0.22", "3", ""}});
    sync->Respond("SDK_GetDeviceInfo", [](const std::vector<devices::VendorArg> &args) {
        devices::VendorBuffer &info = std::get<devices::VendorBufferArg>(args[0]).Buffer.get();
        if (std::get<std::int64_t>(args[1]) != devices::label_scales::IpStrToInt("192.168.0.21"))
            info.Write(16, std::string("\x01\0\0\0", 4));
        return std::int64_t{0};
    });

    prompt
        .Expect(PromptKind::SystemBox,
                "条码秤[1][192.168.0.20]下发成功\r\n"
                "条码秤[2][192.168.0.21]未找到设备\r\n"
                "条码秤[3][192.168.0.22]下发成功\r\n"
                "本次下发成功2台，失败1台，再次下传条码秤将继续未完成的条码秤")
        .WithCaption("提示");
    Model().ActDownPlu();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown().back().detail, "information");
    const std::string file = ReadGbk("PLU.TXT");
    EXPECT_EQ(file.rfind("LFCode\tItemCode\tDepartment\t", 0), 0u);
    EXPECT_NE(
        file.find("\r\n45\t00045\t1\t香蕉\t\t\t1\t0\t1\t0\t8.00\t0\t0\t2026/03/02 10:30:00\t"),
        std::string::npos);
    EXPECT_FALSE(downloading);

    soci::session &db = pool->GetConnection();
    std::vector<std::string> memos(8);
    std::vector<std::string> types(8);
    db << "SELECT retail_pos_log_type, retail_pos_log_memo FROM retail_pos_log "
          "ORDER BY retail_pos_log_memo",
        soci::into(types), soci::into(memos);
    localdb::FinishAutoStatement(db, true);
    EXPECT_EQ(types, (std::vector<std::string>{"下传条码秤", "下传条码秤"}));
    // The memo's closing blank is not kept by the column.
    EXPECT_EQ(
        memos,
        (std::vector<std::string>{"1[192.168.0.20]壹佳一 PLU OK", "3[192.168.0.22]壹佳一 PLU OK"}));
}

} // namespace
} // namespace sale::testing
