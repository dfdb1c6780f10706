// The receipt in the started till: the start-up steps give the report layer its environment
// (the application cache, the report service over the till's own database, the receipt
// output), so a settled order prints on the receipt printer's port, a template stored for the
// branch takes the place of the built-in one, and a failed print reaches the cashier's screen
// through the dispatcher. A sale the till was stopped in is stored after the login, and its
// receipt printed again on that port.
#include "LocalDbFixture.h"
#include "checkout/settle/SettleJournal.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "devices/printing/vendor/VendorPrintDevices.h"
#include "model/StateOps.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "reports/templates/ReportPrinting.h"
#include "shell/ConstValue.h"
#include "shell/FeatureEntry.h"
#include "model/runtime/ROExceptions.h"
#include "shell/HostServices.h"
#include "services/ro/ROErrors.h"
#include "sale/SaleScreenModel.h"
#include "shell/PostLoginHooks.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/ShellWiring.h"
#include "shell/DeviceModule.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompt.h"

#include "params/money/MoneyJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <soci/soci.h>

#include <tuple>

namespace shell {
namespace {

using namespace std::chrono_literals;

// Builds a fresh paid sale on each call, so a test may change it or move it into a journal entry
// without touching another test. The sums agree with one another: 2 at 4.5 make the line's 9, the
// order's total and payment are the same 9, and 10 received in cash leaves 1 as change. The tests
// look for its item name and its order number in the printed text and the log, so a change here
// has to be followed there.
std::unique_ptr<model::TPosOrder> SettledOrder()
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "00070001";
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->OrderPayee = "李四";
    order->OrderTime = core::EncodeDateTime(2026, 12, 15, 9, 30, 5, 0);
    model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
    line->OrderNo = order->OrderNo;
    line->ItemNum = 1;
    line->OrderDetailItem = "苹果";
    line->OrderDetailAmount = 2;
    line->OrderDetailPrice = 4.5;
    line->OrderDetailStdPrice = 5;
    line->OrderDetailMoney = 9;
    line->OrderDetailPaymentMoney = 9;
    line->OrderDetailType = "商品项目";
    line->SetOrderDetailState(model::MakeState(1, "销售"));
    order->OrderTotalMoney = 9;
    order->OrderPaymentMoney = 9;
    model::TPayment *cash = order->GetPaymentArray()->Add();
    cash->PaymentPayBy = "现金";
    cash->PaymentMoney = 9;
    cash->PaymentReceive = 10;
    order->OrderChange = 1;
    return order;
}

// Brings a till up through its start-up steps on the test's database, with one end of a pseudo
// terminal standing in for the receipt printer's port. What the till sends to COM3 is read back at
// the other end.
class ReceiptStartTest : public localdbtest::LocalDbTest
{
protected:
    // The base fixture goes first because the folder and the database used below come from it. The
    // order of the steps matters as well: the printer is chosen after the device settings exist
    // and before the device module is made. A failed assertion here skips the test's body, but
    // TearDown still runs, with steps and context possibly null.
    void SetUp() override
    {
        LocalDbTest::SetUp();
        ASSERT_TRUE(pty.Ok());
        localdb::RegisterLocalDbServices();
        // Tenant 1001 and branch 7 are the ones SettledOrder carries and the environment checks
        // expect. The Ports.COM3 entry leads that port name to the near end of the pseudo
        // terminal. The file has to be there before the start-up steps run.
        core::WriteFileAtomically(dir / "TillSettings.ini",
                                  "TillBookCode=1001\nTillBranchNum=7\nSimulateDevices=1\n"
                                  "Ports.COM3="
                                      + pty.Near().string() + "\n");
        context = std::make_unique<TAppContext>(config::AppPaths(dir.Path(), dir / "FrontTill"));
        steps = std::make_unique<TShellStartupSteps>(*context, values);
        steps->Prompt = &prompt;
        steps->Dispatcher = &dispatcher;
        steps->AdjustHostSettings = [](THostSettings &host) { host.UseHttps = false; };
        // The start-up road up to the device module, on the test's own database.
        steps->InitializeContext();
        steps->CreateDeviceSettings();
        steps->CreateMainWindow();
        // The settings are changed on a copy, which is then saved and reloaded, so the object
        // returned by GetRetailPosConfig is not altered in place.
        auto device = std::make_shared<config::TRetailPosConfig>(*config::GetRetailPosConfig());
        device->Printer.WinName = "COM3";
        device->Printer.Auto = true;
        device->SaveAndReload();
        steps->CreateDeviceModule();
    }

    // Undoes what lives outside the fixture, as the next test in the same process would otherwise
    // start with it. The hooks and feature entries go before the steps and the context, which the
    // wiring that registers them is given. The steps go before the context they were built on, and
    // the base fixture is taken down last.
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

    // Changes the printer's name alone on the running till. The other settings, such as
    // Printer.Auto from SetUp, come along with the copy.
    void SetPrinter(const std::string &winName)
    {
        auto device = std::make_shared<config::TRetailPosConfig>(*config::GetRetailPosConfig());
        device->Printer.WinName = winName;
        device->SaveAndReload();
    }

    //! Prints the order and answers what reached the printer's port.
    std::string PrintAndRead(const model::TPosOrder &order)
    {
        // The receipt is printed by a queue on another thread, so the file and the port are read
        // only after the queue is idle. A missing file and an empty one both count as nothing
        // printed, and then the port is not waited on. The bytes returned are still GBK and may go
        // on past the receipt's text.
        reports::PrintPosOrderReceipt(&order, true, false);
        steps->ReceiptPrinting()->Queue().WaitIdle();
        const std::string text = core::ReadWholeFile(dir / "pos.txt").value_or("");
        if (text.empty())
            return {};
        return pty.FarReadFor(500ms);
    }

    // The steps are declared last and so destroyed first, should TearDown not have reset them.
    // They hold the addresses of the prompt and the dispatcher and were built on the context and
    // the values.
    testsupport::PtyPair pty;
    testsupport::ScriptedPrompt prompt;
    // Holds the work posted to the screen's thread until RunPending, so a test decides when the
    // cashier would see it.
    testsupport::QueueDispatcher dispatcher;
    TConstValues values;
    std::unique_ptr<TAppContext> context;
    std::unique_ptr<TShellStartupSteps> steps;
};

// A "Stream read error" from the server is taken as the sign of an outdated client: the text is
// shown, the exception counts as handled and the window closes exactly once. The closing is
// replaced by a counter, so no window has to go.
TEST_F(ReceiptStartTest, TheCentresOutdatedClientAnswerClosesTheMainWindow)
{
    int closed = 0;
    steps->CloseMainWindowNow = [&] { ++closed; };
    prompt.ExpectMessage(services::kClientTooOldText);
    ASSERT_NE(steps->Host(), nullptr);
    EXPECT_TRUE(steps->Host()->HandleServerException(model::EROServerException("Stream read error")));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReceiptStartTest, TheStartedTillPrintsTheBuiltInReceiptOnItsComPrinter)
{
    ASSERT_NE(steps->Reports(), nullptr);
    reports::ReportEnvironment &env = reports::Environment();
    // Addresses are compared, not contents: an equal copy would not do, since the printing code
    // has to reach the very object the steps own.
    EXPECT_EQ(&env, &steps->Reports()->Environment()) << "the process's environment";
    EXPECT_EQ(env.dispatch, &steps->ReceiptPrinting()->Dispatch());
    EXPECT_EQ(env.bookCode, "1001");
    EXPECT_EQ(env.branchNum, 7);
    EXPECT_EQ(env.cache, &context->CacheContext());
    EXPECT_NE(env.chooser, nullptr);
    EXPECT_EQ(&reports::GetReceiptEnvironment(), &steps->ReceiptPrinting()->Environment());

    testsupport::LogCapture log;
    const auto order = SettledOrder();
    const std::string sent = PrintAndRead(*order);
    const std::string text = core::ReadWholeFile(dir / "pos.txt").value_or("");
    ASSERT_FALSE(text.empty()) << "the receipt was exported for the port";
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check. It allows further bytes after the text.
    EXPECT_EQ(sent.rfind(text, 0), 0u) << "the port gets the receipt's lines first";
    // The exported file is GBK while the literals here are UTF-8, so the text is converted before
    // the search.
    EXPECT_NE(core::GbkToUtf8(text).find("苹果"), std::string::npos);
    EXPECT_NE(core::GbkToUtf8(text).find("欢迎光临"), std::string::npos);
    EXPECT_TRUE(log.Contains("完成打印默认小票00070001")) << "no record of the kind: built in";
    EXPECT_TRUE(log.Contains("打印任务已发生至COM口"));

    // The receipt kind's records came from the till's database once and now sit in the
    // application cache.
    EXPECT_NE(context->CacheContext().GetCache("POS单据报表"), nullptr);
}

TEST_F(ReceiptStartTest, ATemplateStoredForTheTenantPrintsAndAFailureReachesTheScreen)
{
    const std::string stored =
        "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row>"
        "<Text width=\"*\" align=\"center\">本店小票[frxsrdtstOrder.\"单据号\"]</Text></Row>"
        "</ReportTitle></TillReport>";
    model::TReportArray set;
    model::TReport *record = set.Add();
    record->ReportName = "门店小票";
    record->ReportDefault = true;
    record->ReportFile = stored;
    Session() << "insert into system_book (system_book_code, book_name) values ('1001', '测试')";
    model::TBookResource resource;
    resource.BookCode = "1001";
    // The record goes under the same name the receipt kind has in the application cache. It is
    // stored before the first print of this test, because the records are read from the database
    // once and then kept.
    resource.BookResourceName = "POS单据报表";
    resource.BookResourceParam = localdb::ReportSetDocument()->Write(set);
    localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(resource);

    testsupport::LogCapture log;
    const auto order = SettledOrder();
    const std::string sent = PrintAndRead(*order);
    const std::string text = core::GbkToUtf8(core::ReadWholeFile(dir / "pos.txt").value_or(""));
    // The template's page has 32 columns. The title takes 16 of them, two for each of the four
    // Chinese characters and one for each of the eight digits, so centring leaves (32 - 16) / 2 =
    // 8 spaces in front. Nothing pads the line on the right.
    EXPECT_EQ(text, std::string(8, ' ') + "本店小票00070001\r\n");
    EXPECT_EQ(core::GbkToUtf8(sent).rfind(text, 0), 0u);
    EXPECT_FALSE(log.Contains("完成打印默认小票"));

    // A vendor printer's row prints through its (simulated) library; with the library gone, the
    // failure shows once the screen's thread runs what the print queue posted.
    SetPrinter("iSmart");
    devices::VendorLibraryRegistry &libraries = steps->Devices()->Libraries();
    auto ismart = steps->Devices()->Backends().Simulator("pos_ad_dll.dll");
    ASSERT_NE(ismart, nullptr);
    // This print with the library in place has to succeed first; it shows that the later failure
    // comes from the unbinding alone.
    reports::PrintPosOrderReceipt(order.get(), true, false);
    steps->ReceiptPrinting()->Queue().WaitIdle();
    bool printedText = false;
    for (const devices::VendorCall &call : ismart->Calls())
        printedText = printedText || call.entry == "PrintTextByPaperWidth";
    EXPECT_TRUE(printedText);
    libraries.Library("pos_ad_dll.dll").Unbind();
    reports::PrintPosOrderReceipt(order.get(), true, false);
    steps->ReceiptPrinting()->Queue().WaitIdle();
    EXPECT_TRUE(prompt.Shown().empty()) << "nothing is shown from the printing thread";
    // The message is expected only now, after the check that the print queue itself showed
    // nothing. RunPending then plays the screen's thread and runs what was posted.
    prompt.Expect(testsupport::PromptKind::TimedMessage);
    dispatcher.RunPending();
    const std::vector<std::string> shown = prompt.Texts(testsupport::PromptKind::TimedMessage);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "小票打印失败[pos_ad_dll.dll不存在！]");
    EXPECT_TRUE(log.Contains("打印机[iSmart]打印失败"));

    // The end of the program takes the environment away with the receipt output.
    steps->ShutDown();
    // After the shutdown, asking for the environment throws instead of giving back an object that
    // has gone. TearDown still resets the steps afterwards.
    EXPECT_THROW(reports::Environment(), core::Exception);
}

TEST_F(ReceiptStartTest, AWintecScaleTillPrintsTheReceiptsTextBlockThenCutsThePaper)
{
    auto device = std::make_shared<config::TRetailPosConfig>(*config::GetRetailPosConfig());
    device->Printer.WinName = "WINTEC_SCALC";
    device->SCalc.SystemType = "WINTEC_S66";
    device->SaveAndReload();
    auto wintec = steps->Devices()->Backends().Simulator("wintec_pos_ad_dll.dll");
    ASSERT_NE(wintec, nullptr);

    testsupport::LogCapture log;
    const auto order = SettledOrder();
    reports::PrintPosOrderReceipt(order.get(), true, false);
    steps->ReceiptPrinting()->Queue().WaitIdle();

    std::string text = core::ReadWholeFile(dir / "pos.txt").value_or("");
    ASSERT_FALSE(text.empty()) << "the report layer exported the receipt";
    EXPECT_NE(core::GbkToUtf8(text).find("苹果"), std::string::npos);
    EXPECT_NE(core::GbkToUtf8(text).find("欢迎光临"), std::string::npos);
    // One closing line break is dropped because each feed line added below brings its own in
    // front. A text "A\r\nB\r\n" thus becomes "A\r\nB" followed by three feed lines, with no blank
    // line between. The size is checked first, since a shorter text would make the subtraction
    // wrap around.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    // The built-in receipt on a "WINTEC_S66" till: the text and three feed lines in one block,
    // no picture files in the program folder, then the cut.
    std::string block = text;
    for (int i = 0; i < 3; ++i)
        block += std::string("\r\n") + devices::kVendorFeedLine;
    const std::vector<devices::VendorCall> expected = {
        {"PrintText", {block, std::int64_t{0}}},
        {"BeginPrint", {}},
        {"CutPaper", {std::int64_t{0}}},
    };
    // The whole list of calls is compared, so an extra call, a missing one or another order fails
    // the test, not just a wrong text.
    EXPECT_EQ(wintec->Calls(), expected);
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_FALSE(log.Contains("WintecPrint ERROR"));
}

// Stock-check mode on the program's sale screen: the checkout prints the lines counted during
// the visit on the receipt printer's port, every item's name in the bytes, and settles nothing.
TEST_F(ReceiptStartTest, AStockTakeCheckoutPrintsTheCountedLinesOnTheComPrinter)
{
    testsupport::LogCapture log;
    TSaleFrameAdapter frame(*context);
    sale::TSaleScreenModel &sale = frame.Model();
    auto document = std::make_unique<model::TCheckOrder>();
    document->CheckOrderFid = "PD-7";
    sale.LoadCheckOrder(std::move(document), "批量逐个盘点");
    ASSERT_TRUE(sale.StockCheckMode);
    sale.CheckOrderLines = std::make_unique<model::TPosOrderDetailArray>();
    // Both amounts are written as doubles on purpose: the two tuples must have the same type for
    // the list, and a plain 3 would not compile beside 2.5.
    for (auto [num, name, amount] : {std::tuple{1, "红富士苹果", 2.5}, std::tuple{2, "原味薯片", 3.0}}) {
        model::TPosOrderDetail *line = sale.CheckOrderLines->Add();
        line->ItemNum = num;
        line->OrderDetailItem = name;
        line->OrderDetailAmount = amount;
        line->OrderDetailPrice = 5;
        line->OrderDetailType = "商品项目";
        line->SetOrderDetailState(model::MakeState(1, "销售"));
    }
    sale.Checkout(0);
    steps->ReceiptPrinting()->Queue().WaitIdle();
    const std::string sent = core::GbkToUtf8(pty.FarReadFor(500ms));
    for (const char *name : {"红富士苹果", "原味薯片"})
        EXPECT_NE(sent.find(name), std::string::npos) << name << " in: " << sent;
    EXPECT_TRUE(log.Contains("打印任务已发生至COM口"));
    // The counted lines stay in a list of their own, so the sale has neither lines nor an order
    // number after the checkout.
    EXPECT_EQ(sale.CurrentOrder().GetPosOrderDetailArray()->Count(), 0) << "the counts never join a sale";
    EXPECT_TRUE(sale.CurrentOrder().OrderNo.empty());
    EXPECT_EQ(sale.CheckOrderLines->Count(), 2) << "the grid keeps the counts of the visit";
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(ReceiptStartTest, AfterTheLoginASaleLeftInTheJournalIsStoredAndItsReceiptPrintedAgain)
{
    // The wiring comes first, as it registers both the money roads checked next and the hooks run
    // below.
    RegisterShellWiring(*steps, *context, values);
    // the settlement journal is a road of the one resolve the login runs
    const std::vector<std::string> roads = params::RegisteredMoneyRoads();
    ASSERT_NE(std::find(roads.begin(), roads.end(), params::moneyroad::kSettlement), roads.end());
    Session() << "insert into system_book (system_book_code, book_name) values ('1001', '测试')";
    Session() << "insert into storehouse (storehouse_num, system_book_code, storehouse_code, storehouse_name, "
                 "storehouse_actived, storehouse_del_tag) values (1, '1001', 'S1', '门店仓', -1, 0)";
    localdb::FinishAutoStatement(Session(), true);

    // the till stopped once the drawer had opened: numbered and journaled, not stored
    auto order = SettledOrder();
    // The number differs from the one SettledOrder gives, so finding it in the database, the file
    // and the port can only mean this sale.
    order->OrderNo = "00070002";
    order->OrderExternalNo = "X0726349093005AB";
    order->ShiftTableNum = 1;
    order->ShiftTableBizDay = "20261215";
    order->OrderMachine = "MAC-1";
    order->StorehouseNum = 1;
    order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    model::TPayment &cash = *order->GetPaymentArray()->GetItems(0);
    cash.SystemBookCode = "1001";
    cash.BranchNum = 7;
    cash.ShiftTableNum = 1;
    cash.ShiftTableBizday = "20261215";
    // This journal is opened on the till's own program folder, which is how the hooks come to find
    // the entry. The same object later shows that the file has gone.
    checkout::SettleJournal journal(context->Paths().ProgramDir());
    checkout::SettleJournalEntry entry;
    entry.OrderNo = order->OrderNo;
    entry.ExternalNo = order->OrderExternalNo;
    entry.ShiftNum = 1;
    entry.BizDay = "20261215";
    // The entry takes over the order, and the pointer is null from here on. The number and the
    // external number are therefore copied into the entry before this line.
    entry.Order = std::move(order);
    journal.Write(entry);

    prompt.ExpectMessage("单据[00070002]已调整为已收款。");
    RunPostLoginHooks();
    steps->ReceiptPrinting()->Queue().WaitIdle();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(journal.Files().empty());
    long long stored = 0;
    // The state code is tested for the bit of value 4 alone, whatever other bits are set: 5 would
    // pass and 3 would not. The sale was journaled in the made state, so the bit shows that the
    // hooks completed it, and a count of 1 that it was not stored twice.
    Session() << "select count(*) from pos_order where order_no = '00070002' and bin_and(order_state_code, 4) = 4",
        soci::into(stored);
    EXPECT_EQ(stored, 1) << "stored completed";
    const std::string text = core::GbkToUtf8(core::ReadWholeFile(dir / "pos.txt").value_or(""));
    EXPECT_NE(text.find("00070002"), std::string::npos) << "printed again on the till's printer";
    // The number is plain digits, which are the same bytes in GBK and UTF-8, so the port's output
    // is searched without conversion.
    EXPECT_NE(pty.FarReadFor(500ms).find("00070002"), std::string::npos);

    // the next login finds nothing left to do
    RunPostLoginHooks();
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace shell
