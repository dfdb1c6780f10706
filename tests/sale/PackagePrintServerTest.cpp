// The package print against the tenant server on loopback: the saved package carries the
// barcode the server gave it onto every label, and a save that fails or whose reply is lost
// prints nothing and keeps the order on the screen.
#include "SaleFixture.h"

#include "LoopbackCaller.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/retail/RetailPosRpcService.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using fakecenter::TenantFault;

//! The barcodes of the labels printed.
class BarcodeLabels final : public ILabelPrinter
{
public:
    // One entry is added per copy, not per call, so the size of this list is the number of labels
    // that would have come out. An empty list proves that nothing was printed.
    std::vector<std::string> Barcodes;
    void PrintItemLabel(const model::TPosOrderDetail &line, int copies) override
    {
        for (int i = 0; i < copies; ++i)
            Barcodes.push_back(line.OrderDetailPackageBar);
    }
    void SwitchPrinterMode(bool) override {}
};

class PackagePrintServerTest : public SaleTest
{
protected:
    // The centre has to be started before the caller is built, because Port() is read for the
    // caller. The hooks only capture this, so they run later, when a test takes the payment
    // action.
    PackagePrintServerTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        env.LabelPrinter = &printed;
        env.BackOfficeRows.SavePackageRemote = [this](const model::TPackageItem &package) {
            return services::CoRetailPosRpcService::Create(*callers)->SavePackageItem("4020", 5, package);
        };
        // This stands in for the till's own store. A code lands here only if the local save was
        // reached, which lets a test tell a finished save from one that broke off at the server.
        env.BackOfficeRows.SavePackageLocal = [this](const model::TPackageItem &package) {
            localCodes.push_back(package.PackageItemCode);
        };
        LogIn({"包装打印"});
        FreeItem(101, 5);
        FreeItem(900, 30);
        dialogs.ChosenItem = &Cached(900);
        Enter(101, 3);
    }
    std::size_t StoredPackages() { return server.Tenant("4020").StoredCount("packageItems"); }

    // The order of these members matters: the constructor hands center to server, so center must
    // exist first. Destruction runs the other way round, so server and callers go before the
    // centre they were built on.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    BarcodeLabels printed;
    std::vector<std::string> localCodes;
};

TEST_F(PackagePrintServerTest, EveryLabelCarriesTheBarcodeTheServerGaveThePackage)
{
    prompt.Expect(PromptKind::InputNumeric, "请输入份数：").Answer(3);
    Model().ActZCodePayment();
    ASSERT_EQ(StoredPackages(), 1u);
    ASSERT_EQ(localCodes.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the code begins with 29.
    EXPECT_EQ(localCodes[0].rfind("29", 0), 0u) << localCodes[0];
    EXPECT_EQ(printed.Barcodes, std::vector<std::string>(3, localCodes[0]));
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
}

// Without a label printer in the settings the package still stands; the cashier is told where
// the printer is chosen.
TEST_F(PackagePrintServerTest, WithoutALabelPrinterThePackageIsSavedAndTheCashierToldNoneIsSet)
{
    // The constructor has already set a printer, so it is taken away here, before the action runs.
    Model().Env().LabelPrinter = nullptr;
    prompt.Expect(PromptKind::InputNumeric, "请输入份数：").Answer(2);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    Model().ActZCodePayment();
    EXPECT_EQ(StoredPackages(), 1u);
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox).back(),
              "包装打印标签打印失败：没有设置标签打印机，请在【设置】中选择【标签打印机】。");
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the package is made: the order is discarded";
}

TEST_F(PackagePrintServerTest, ALostReplyOrAClosedServerPrintsNothingAndKeepsTheOrder)
{
    // The fault strikes after the server has stored the package, which is why one package is
    // counted although the till reports a failed save.
    server.PlanFault("PackageItemRPC.savePackageItem", TenantFault{TenantFault::Kind::DropBeforeReply});
    prompt.Expect(PromptKind::InputNumeric, "请输入份数：").Answer(1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    Model().ActZCodePayment();
    EXPECT_EQ(StoredPackages(), 1u) << "the server kept it, the till never heard";
    EXPECT_NE(prompt.Texts(PromptKind::SystemBox).back().find("包装打印保存失败："), std::string::npos);

    // The second failure needs no new order: the one kept after the lost reply is still on the
    // screen, so the same action can be taken again.
    center.Stop();
    prompt.Expect(PromptKind::InputNumeric, "请输入份数：").Answer(1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    Model().ActZCodePayment();
    EXPECT_NE(prompt.Texts(PromptKind::SystemBox).back().find("包装打印保存失败："), std::string::npos);
    EXPECT_TRUE(printed.Barcodes.empty());
    EXPECT_TRUE(localCodes.empty());
    EXPECT_NE(Model().PeekCurrentOrder(), nullptr);
}

} // namespace
} // namespace sale::testing
