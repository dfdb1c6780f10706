// The two-colour receipt in the started till of a card-type tenant: the receipt output wires
// the printer SDK on the vendor seam (simulated here), the SDK's start-up loads it, and a
// settled order with the branch's stored template reaches the printer driver under the
// receipt printer's WinName on the print queue; the normal receipt does not print.
#include "LocalDbFixture.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "reports/templates/ReportPrinting.h"
#include "reports/twocolour/MasfStartup.h"
#include "shell/ConstValue.h"
#include "shell/DeviceModule.h"
#include "shell/FeatureEntry.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/ReceiptWiring.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

class TwoColourStartTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        localdb::RegisterLocalDbServices();
        core::WriteFileAtomically(
            dir / "TillSettings.ini",
            "TillBookCode=1001\nTillBranchNum=7\nSimulateDevices=1\n"
            "MasfAppId=20250001\nMasfAppSecret=Sx9PqL2mVt7RcW4nZb8YhK3dFj6GaE1u\n");
        core::WriteFileAtomically(dir / "TenantLists.ini", "IsTenantAnyCardType=1001\n");
        core::WriteFileAtomically(dir / "masf_pos_sdk.dll", "");
        context = std::make_unique<TAppContext>(config::AppPaths(dir.Path(), dir / "FrontTill"));
        steps = std::make_unique<TShellStartupSteps>(*context, values);
        steps->Prompt = &prompt;
        steps->Dispatcher = &dispatcher;
        steps->AdjustHostSettings = [](THostSettings &host) { host.UseHttps = false; };
        steps->InitializeContext();
        steps->CreateDeviceSettings();
        steps->CreateMainWindow();
        auto device = std::make_shared<config::TRetailPosConfig>(*config::GetRetailPosConfig());
        device->Printer.WinName = "双色打印机";
        device->Printer.Auto = true;
        device->SaveAndReload();
        steps->CreateDeviceModule();
    }

    void TearDown() override
    {
        ClearPostLoginHooks();
        ClearFeatureEntries();
        steps.reset();
        context.reset();
        config::SetDeviceSettingsContext(nullptr);
        reports::ResetReportPrintSwitches();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    void SaveResource(const std::string &name, const std::string &param)
    {
        model::TBranchResource resource;
        resource.SystemBookCode = "1001";
        resource.BranchNum = 7;
        resource.BranchResourceName = name;
        resource.BranchResourceParam = param;
        localdb::GetBranchResourceService()->SaveBranchResource(&resource);
    }

    testsupport::ScriptedPrompt prompt;
    testsupport::QueueDispatcher dispatcher;
    TConstValues values;
    std::unique_ptr<TAppContext> context;
    std::unique_ptr<TShellStartupSteps> steps;
};

TEST_F(TwoColourStartTest, ASettledSaleOfACardTypeTenantReachesTheDriverUnderTheReceiptPrinter)
{
    SaveResource("MASF_POS_ORDER", "T01|双色");
    SaveResource("旷印小票模板", R"({"id":"T01","name":"双色小票"})");
    reports::twocolour::StartMasfPosSdk(false);
    const auto simulator = steps->Devices()->Backends().Simulator("masf_pos_sdk.dll");
    ASSERT_NE(simulator, nullptr);
    ASSERT_FALSE(simulator->Calls().empty()) << "the start-up registered the account";
    EXPECT_EQ(std::get<std::string>(simulator->Calls()[0].args[0]), "20250001");

    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "00070001";
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
    line->ItemNum = 1;
    line->OrderDetailItem = "苹果";
    line->OrderDetailAmount = 2;
    line->OrderDetailPrice = 4.5;
    line->OrderDetailType = "商品项目";
    line->SetOrderDetailState(model::MakeState(1, "销售"));
    model::TPayment *cash = order->GetPaymentArray()->Add();
    cash->PaymentPayBy = "现金";
    cash->PaymentMoney = 9;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    steps->ReceiptPrinting()->Queue().WaitIdle();

    std::vector<std::string> drivers;
    for (const devices::VendorCall &call : simulator->Calls())
        if (call.entry == "print_to_driver")
            drivers.push_back(core::GbkToUtf8(std::get<std::string>(call.args[0])));
    EXPECT_EQ(drivers, std::vector<std::string>{"双色打印机"});
    EXPECT_FALSE(std::filesystem::exists(dir / "pos.txt")) << "no normal receipt";
    const std::string log = LogText();
    EXPECT_EQ(log.find("Sx9PqL2mVt7RcW4nZb8YhK3dFj6GaE1u"), std::string::npos);
}

} // namespace
} // namespace shell
