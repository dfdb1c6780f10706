// The bank-card terminal as the main window and the shift close reach it: the library of the
// configured integration loaded when the cashier opens the sale screen, and the settlement of the
// terminal's batch through the shift close's adapter.
#include "MainFixture.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/bankterm/SimulatedTerminals.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "support/DeviceSettings.h"

namespace shell::maintest {
namespace {

using BankTerminalEntryTest = MainTest;

// The library check comes before everything else the sale tile does: when it fails, no device is
// started, the tile page stays and the sale frame is not touched.
TEST_F(BankTerminalEntryTest, AMissingBankTerminalLibraryKeepsTheCashierOnTheMainWindow)
{
    // Kept as a pointer to a mutable object that the session shares, so the change of PayType
    // further down reaches the session without storing the settings again.
    auto posSettings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    posSettings->MisAllinPay.Enabled = true;
    posSettings->MisAllinPay.PayType = "中国建行";
    context->Session().PosSettings = posSettings;
    params::TScopedSession scope(context->Session());
    devices::DeviceBackendRegistry backends;
    devices::VendorLibraryRegistry libraries(dir.Path(), backends, &prompt);
    devices::bankterm::TBankTerminalDispatch terminal({libraries, dir.Path(), &prompt, nullptr, nullptr, nullptr});

    TMainWindowEnv env = Env();
    int deviceStarts = 0;
    env.StartSaleDevices = [&] { ++deviceStarts; };
    env.LoadBankTerminalLibrary = [&] { return terminal.LoadBankTerminalLibrary(); };
    TMainWindowModel &m = Model(std::move(env));
    m.WindowShow();
    SetShift("20240301");
    // The path is not the test's directory: no bankpos path is written to the settings here,
    // unlike in the next test.
    prompt.Expect(PromptKind::SystemBox, "C:\\gmc\\bankpos.dll不存在！").WithCaption("提示");
    m.SaleTile();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(deviceStarts, 0);
    EXPECT_EQ(m.ActivePage(), kTilePage);
    EXPECT_TRUE(frame.calls.empty());

    // another integration needs no library: the sale screen opens
    posSettings->MisAllinPay.PayType = "通联商务";
    m.SaleTile();
    EXPECT_EQ(deviceStarts, 1);
    EXPECT_EQ(m.ShowingSaleFrame(), &frame);
}

TEST_F(BankTerminalEntryTest, TheShiftCloseSettlesTheTerminalsBatchThroughTheAdapter)
{
    auto posSettings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    posSettings->MisAllinPay.Enabled = true;
    posSettings->MisAllinPay.PayType = "中国建行";
    context->Session().PosSettings = posSettings;
    params::TScopedSession scope(context->Session());
    devices::DeviceBackendRegistry backends;
    auto sim = std::make_shared<devices::SimulatedBackend>();
    // The simulated backend goes in under the library's file name before the load. The two-byte
    // file written below could not be loaded as a real library; the calls are answered by sim.
    backends.Use("bankpos.dll", sim);
    devices::bankterm::TScriptedTerminal ccb(devices::bankterm::TerminalLayout::Ccb);
    ccb.Install(*sim);
    core::WriteFileAtomically(dir / "bankpos.dll", "MZ");
    platform::SettingsFile::InProgramDir(dir.Path()).Write(devices::bankfile::BankposKey, (dir / "bankpos.dll").string());
    devices::VendorLibraryRegistry libraries(dir.Path(), backends, &prompt);
    // The last callback supplies a fixed 321, which the request must carry at offset 90.
    devices::bankterm::TBankTerminalDispatch terminal({libraries, dir.Path(), &prompt, nullptr, nullptr, [] { return 321; }});
    ASSERT_TRUE(terminal.LoadBankTerminalLibrary());

    // The adapter gets the terminal through a callback that captures it by reference, so terminal
    // has to outlive bank.
    TShiftCloseBankTerminal bank([&] { return &terminal; });
    std::string error;
    EXPECT_TRUE(bank.PayAmountByBankTerminal("01", 14, 0.01, "中国建行", error)) << error;
    const std::vector<devices::VendorCall> made = sim->Calls();
    // Exactly one call, so loading the library left none in the record. It also guards made[0].
    ASSERT_EQ(made.size(), 1u);
    const std::string request = std::get<std::string>(made[0].args[0]);
    // The 14 passed above, followed by the amount in hundredths padded to twelve digits: 0.01
    // becomes 000000000001.
    EXPECT_EQ(request.substr(20, 14), "14000000000001");
    EXPECT_EQ(request.substr(90, 3), "321");
}

} // namespace
} // namespace shell::maintest
