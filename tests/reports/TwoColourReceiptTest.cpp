// The checkout receipt on the two-colour printer, over the real local database (the branch
// resources), the real host cache, the receipt's real entry and print queue, and the scripted
// SDK on the vendor seam: the order data, the choice of the stored template, the print job with
// its retry on a large command, the fallbacks to the normal receipt, and the SDK's start-up.
#include "LocalDbFixture.h"
#include "ReceiptTestSupport.h"
#include "UiTestApp.h"
#include "core/TDateTime.h"
#include "devices/printing/ReceiptPrintQueue.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/vendor/masf/MasfPosSdk.h"
#include "devices/vendor/masf/MasfSimulator.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardRemote.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "reports/twocolour/MasfStartup.h"
#include "reports/twocolour/TwoColourPrint.h"
#include "services/json/receipt/MasfTemplateJson.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <fstream>

namespace {

using namespace receipttest;
using services::TJsonValue;

// T01 stands second on purpose: with T00 first, code that took the first entry instead of matching
// the id in the MASF_POS_ORDER setting would store the wrong template. The "dll-count:2" the tests
// look for in the log is the number of entries here.
constexpr const char *kTemplates =
    R"([{"id":"T00","name":"旧模板"},{"id":"T01","name":"双色小票","width":"80","outerJson":""}])";

// Wires the receipt's real entry to a scripted SDK. PrintPosOrderReceipt finds env through the
// global registration, env.Submit puts the job on queue, and the job calls sdk, whose vendor calls
// end in simulated. A test sets answers through script and reads the recorded commands and prints
// back from it, after queue.WaitIdle(). The normal receipt shows up in dispatch.calls instead, so
// a test can tell which way an order went. Book 1001 and branch 7 must agree in every stored row
// and in the cached lists.
class TwoColourReceiptTest : public localdbtest::LocalDbTest, public ReceiptFixture
{
protected:
    // The order matters: the base SetUp comes before the first use of Session(), the host before
    // the lists that use its cache context, and env is filled before it is registered.
    void SetUp() override
    {
        uitest::EnsureApp();
        LocalDbTest::SetUp();
        services::SetHost(&host);
        localdb::RegisterLocalDbServices();
        // The same number as in StoreBranch, SaveResource and the cached lists; a different one
        // here would separate the till from its own branch rows.
        localdb::SetTillBranchNum(7);
        dispatch.brands = {"Receipt58"};
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试商贸";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
        // This source value decides the invoice link: with "费用中心" it leads to the portal, while
        // OtherBranchesLinkTheEInvoiceServerByTheOrderNumber stores "门店" and gets the e-invoice
        // server.
        StoreBranch("", "费用中心");
        lists =
            std::make_unique<params::TCachedLists>(host.CacheContext(), factory, prompt, "1001", 7);
        // The session holds a plain pointer and lists keeps the ownership, so TearDown clears the
        // pointer before it destroys the object.
        session.Lists = lists.get();
        session.Clock = [this] { return clock.Now(); };
        // The start-up depends on this switch: with the tenant list emptied, StartMasfPosSdk
        // returns without logging a line.
        tenants.Set(config::tenantlist::AnyCardType, {"1001"});
        lookups.param->PrintMergePosItem = true;

        // An empty file is enough, because the entry points come from the simulated backend. It
        // has to exist, though: once it is removed, loading ends in the "不存在" message box.
        std::ofstream(folder.Path() / devices::TMasfPosSdk::kFile) << "";
        ASSERT_TRUE(sdk.LoadMasfPosSdk());
        env.Sdk = &sdk;
        // Printing is handed over here and not done in the caller, so a test must wait for the
        // queue before it reads commands, prints or logs.
        env.Submit = [this](std::string name, std::function<void()> job) {
            queue.Submit(std::move(name), std::move(job));
        };
        // A tip takes two steps: the job posts it to ui, and it reaches tips only when the test
        // calls ui.RunPending(). Checking tips before that would find it empty even after a
        // failure.
        env.PostTip = [this](const std::string &text) {
            ui.Post([this, text] { tips.push_back(text); });
        };
        env.PrinterName = [this] { return receiptPrinter.WinName; };
        env.AppId = "20250001";
        env.AppSecret = "Sx9PqL2mVt7RcW4nZb8YhK3dFj6GaE1u";
        // The registration keeps the address of env, so later changes to its members, such as
        // another Sdk, are made on this same object. TearDown has to withdraw it before the
        // fixture goes away.
        reports::twocolour::SetTwoColourEnvironment(&env);
        // The second and third values are the two link bases: the e-invoice server, then the
        // portal.
        params::RegisterOuterOrderLinks(
            {"测试商贸", "https://einvoice.example.test", "https://portal.example.test"});
    }

    void TearDown() override
    {
        // Jobs still queued use env and sdk, so they must finish before the environment is
        // withdrawn and the database is closed.
        queue.WaitIdle();
        reports::twocolour::SetTwoColourEnvironment(nullptr);
        session.Lists = nullptr;
        lists.reset();
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
        LocalDbTest::TearDown();
    }

    // Writes the row through the DAO directly and leaves the caches alone, so a test that replaces
    // the branch has to drop the cached copies itself.
    void StoreBranch(const std::string &memo, const std::string &source)
    {
        model::TBranch branch;
        branch.BookCode = "1001";
        branch.BranchNum = 7;
        branch.BranchCode = "B7";
        branch.BranchName = "人民路店";
        branch.BranchActived = true;
        branch.BranchMemo = memo;
        branch.BranchPhone = "0571-1234567";
        branch.BranchAddr = "人民路1号";
        branch.BasicSetSource = source;
        localdb::CoBranchFBDao::Create(Session(), pool->GetDBType())->Save(branch);
    }

    // Stores one named setting of branch 7. The template feature reads two of them:
    // MASF_POS_ORDER, which holds the wanted template id before the bar, and "旷印小票模板", which holds
    // the template itself as JSON.
    void SaveResource(const std::string &name, const std::string &param)
    {
        model::TBranchResource resource;
        resource.SystemBookCode = "1001";
        resource.BranchNum = 7;
        resource.BranchResourceName = name;
        resource.BranchResourceParam = param;
        localdb::GetBranchResourceService()->SaveBranchResource(&resource);
    }

    //! The branch uses the template service and has template T01 stored.
    void StoreTemplate()
    {
        // Only the part before the bar is the id: "T01|双色" selects T01. This row alone turns the
        // feature on but gives no template, and the receipt then falls back to the normal printer.
        SaveResource("MASF_POS_ORDER", "T01|双色");
        services::json::receipt::TDllMasfPosTemplateContext templ;
        templ.Id = "T01";
        templ.Name = "双色小票";
        SaveResource("旷印小票模板", services::json::receipt::IndentedAsciiJson(templ.ToJson()));
    }

    //! A sale of several line kinds: merged apples, a discount coupon, another coupon twice, a
    //! cancelled line; cash and a card payment; card fields.
    std::unique_ptr<model::TPosOrder> Sale(const std::string &orderNo = "00070001")
    {
        auto order = MakeOrder(orderNo);
        AddLine(*order, {1, "苹果", 1.5, 12.5, 13.0});
        AddLine(*order, {1, "苹果", 0.5, 12.5, 13.0});
        AddLine(*order, {2, "牛奶", 1, 6.0, 6.0});
        AddLine(*order, {9, "满减券", 1, -5.0, 0, 1, "消费券"});
        // Index 3 is the fourth line added, so a line inserted above would move the mark to
        // another item. The lot number sets this coupon apart from the vouchers below, which share
        // its "消费券" type but stay on the two-colour receipt.
        order->GetPosOrderDetailArray()->GetItems(3)->OrderDetailLotNumber = "消费折扣券";
        AddLine(*order, {8, "代金券", 1, -2.0, 0, 1, "消费券"});
        AddLine(*order, {8, "代金券", 1, -2.0, 0, 1, "消费券"});
        // The trailing 8 makes this the cancelled line; the milk line above leaves that argument
        // out and is printed.
        AddLine(*order, {3, "面包", 1, 8.0, 8.0, 8});
        AddPayment(*order, "现金", 20.0);
        AddPayment(*order, "储值卡", 6.0);
        // The totals are set by hand and agree with the payments, 20.00 + 6.00 = 26.00, which
        // leaves no change.
        order->OrderTotalMoney = 26.0;
        order->OrderPaymentMoney = 26.0;
        order->OrderChange = 0;
        order->OrderPrintedNum = "880012345678";
        order->OrderCardUser = "王五";
        order->OrderCardPhone = "13812345678";
        order->CardPoint = 120;
        order->CardBalance = 44.5;
        order->OrderPoint = 3;
        return order;
    }

    // Builds the order data without the queue or the SDK, so the JSON can be checked field by
    // field. With withoutLink set, the InvoiceLOGO field is missing altogether, not just empty.
    TJsonValue DataOf(const model::TPosOrder &order, bool withoutLink = false)
    {
        const auto lines = reports::twocolour::BuildTwoColourLines(order, true);
        return TJsonValue::parse(params::BuildOuterOrderJson(order, lines, withoutLink));
    }

    // Counts from the start of the test and is not reset between receipts, which is why a test
    // printing three normal receipts expects 1, 2 and then 3. Each comparison adds 0 or 1.
    std::size_t NormalReceipts() const
    {
        std::size_t n = 0;
        for (const auto &call : dispatch.calls)
            n += call.printerName == "Receipt58";
        return n;
    }

    // A fixed time makes PrintedTime exact, and 09:31:00 differs from the order's own 09:30:05, so
    // a mix-up of the two fields would show.
    core::FixedClock clock{"2026-12-15 09:31:00"};
    params::TLocalFirstOrgFactory factory;
    std::unique_ptr<params::TCachedLists> lists;
    // From here the declaration order is a dependency order: backends and script need simulated,
    // libraries needs backends, and sdk needs libraries. Members are built in this order and
    // destroyed in reverse, so moving one up could hand out a reference to an object not yet
    // built.
    std::shared_ptr<devices::SimulatedBackend> simulated =
        std::make_shared<devices::SimulatedBackend>();
    // Filled by a lambda because the SDK's file name must already lead to the simulated backend
    // when libraries is constructed.
    devices::DeviceBackendRegistry backends = [this] {
        devices::DeviceBackendRegistry registry;
        registry.Use(devices::TMasfPosSdk::kFile, simulated);
        return registry;
    }();
    devices::TMasfSimulator script{simulated};
    devices::VendorLibraryRegistry libraries{folder.Path(), backends, &prompt};
    devices::TMasfPosSdk sdk{libraries};
    devices::ReceiptPrintQueue queue;
    testsupport::QueueDispatcher ui;
    std::vector<std::string> tips;
    reports::twocolour::TwoColourEnvironment env;
};

TEST_F(TwoColourReceiptTest, TheOrderDataCarriesMoneyInItsFormsTheBranchAndTheInvoiceLink)
{
    const auto order = Sale();
    // The '#' and '&' would cut or split the link's query if they went in raw; the link below must
    // carry them as %23 and %26.
    order->OrderExternalNo = "MT#12&3";
    const TJsonValue data = DataOf(*order);
    EXPECT_EQ(data["CardPointBalance"], "120.00");
    EXPECT_EQ(data["CardBalanceMoney"], "44.50");
    EXPECT_EQ(data["CardPrintedNo"], "880012345678");
    EXPECT_EQ(data["OrderOprateDate"], "2026-12-15 09:30:05");
    EXPECT_EQ(data["PrintedTime"], "2026-12-15 09:31:00");
    EXPECT_EQ(data["BookName"], "测试商贸");
    EXPECT_EQ(data["BranchPhone"], "0571-1234567");
    EXPECT_EQ(data["BranchAddress"], "人民路1号");
    EXPECT_EQ(data["BranchNum"], "7");
    EXPECT_EQ(data["OrderTotalMoney"], "26.00");
    // The discount coupon and the cancelled line are left out; apples and the two vouchers merge.
    EXPECT_EQ(data["OrderDetailItemCount"], "3");
    // Seven lines were sold. Without the discount coupon and the cancelled bread five remain, and
    // merging two apple lines and two voucher lines leaves three.
    ASSERT_EQ(data["OrderDetails"].size(), 3u);
    // Merging adds amounts and money: 1.5 + 0.5 gives "2.000", and 18.75 + 6.25 gives "25.00".
    // Amounts are texts with three decimals, prices and money texts with two.
    const TJsonValue &apples = data["OrderDetails"][0];
    EXPECT_EQ(apples["ItemName"], "苹果");
    EXPECT_EQ(apples["OrderDetailAmount"], "2.000");
    EXPECT_EQ(apples["OrderDetailPrice"], "12.50");
    EXPECT_EQ(apples["OrderDetailStdPrice"], "13.00");
    EXPECT_EQ(apples["OrderDetailMoney"], "25.00");
    EXPECT_EQ(data["OrderDetails"][2]["ItemName"], "代金券");
    EXPECT_EQ(data["OrderDetails"][2]["OrderDetailAmount"], "2.000");
    // Compares the whole object, so an extra field in a payment would fail here as well as a wrong
    // value.
    EXPECT_EQ(data["Payments"][1],
              TJsonValue::parse(R"({"PayTypeName":"储值卡","PaymentReceiveMoney":"6.00"})"));
    // "费用中心" branches link the invoice portal by the external number, percent-encoded.
    EXPECT_EQ(data["InvoiceLOGO"],
              "https://portal.example.test/invoice/"
              "index?systemBookCode=1001&branchNum=7&orderNo=MT%2312%263");
    EXPECT_FALSE(DataOf(*order, true).contains("InvoiceLOGO"));

    // One weighed line of 1.5 at 12.5 alone.
    auto single = MakeOrder("00070002");
    AddLine(*single, {1, "苹果", 1.5, 12.5, 12.5});
    const TJsonValue one = DataOf(*single);
    EXPECT_EQ(one["OrderDetails"][0]["OrderDetailAmount"], "1.500");
    EXPECT_EQ(one["OrderDetails"][0]["OrderDetailPrice"], "12.50");
    EXPECT_EQ(one["OrderDetailItemCount"], "1");
}

TEST_F(TwoColourReceiptTest, OtherBranchesLinkTheEInvoiceServerByTheOrderNumber)
{
    Session() << "delete from branch";
    StoreBranch("欢迎光临", "门店");
    // The old branch may be held both in the lists and in the host cache. Both are dropped, or the
    // data could still be built from the "费用中心" row deleted above.
    lists->DropCurrentBranch();
    host.CacheContext().ResetCache();
    const TJsonValue data = DataOf(*Sale("0007&01"));
    EXPECT_EQ(data["InvoiceLOGO"],
              "https://einvoice.example.test/einvoice/pos/v1/redirect?"
              "systemBookCode=1001&branchNum=7&posOrderNo=0007%2601");
    // The branch memo is never read back from the local branch table: it stays empty there.
    EXPECT_EQ(data["BranchPhone"], "0571-1234567");
}

TEST_F(TwoColourReceiptTest, TheDefaultTemplateIsStoredByItsIdAndThenServedFromTheCache)
{
    SaveResource("MASF_POS_ORDER", "T01|x");
    EXPECT_TRUE(params::IsMasfTemplateEnabled());
    // Finding nothing must not be remembered as an answer, because the same call has to return the
    // template once it is stored further down.
    EXPECT_EQ(params::GetMasfTemplateContext(), nullptr) << "nothing stored yet, nothing cached";

    // A list without the wanted id stores nothing, not even its first entry, and the log names the
    // id that was looked for.
    params::SaveDefaultMasfTemplate(R"([{"id":"T00"},{"id":"T02"}])");
    EXPECT_NE(LogText().find("未保存模板:T01"), std::string::npos);
    EXPECT_EQ(params::GetMasfTemplateContext(), nullptr);

    params::SaveDefaultMasfTemplate(kTemplates);
    const std::string log = LogText();
    EXPECT_NE(log.find("默认模板:T01"), std::string::npos);
    EXPECT_NE(log.find("dll-count:2"), std::string::npos);
    const auto stored = params::GetMasfTemplateContext();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Id, "T01");
    EXPECT_EQ(stored->Name, "双色小票");

    // Emptying the table separates the two sources: the template still comes from the cache, while
    // IsMasfTemplateEnabled turns false because its setting row is gone.
    Session() << "delete from branch_resource";
    const auto cached = params::GetMasfTemplateContext();
    ASSERT_NE(cached, nullptr) << "answered from the cache, without reading the database";
    EXPECT_EQ(cached->Id, "T01");
    EXPECT_FALSE(params::IsMasfTemplateEnabled());
}

TEST_F(TwoColourReceiptTest, TheReceiptGoesToTheDriverWithThePaperCutAndWithoutTheDiscountCoupon)
{
    StoreTemplate();
    const auto order = Sale();
    reports::PrintPosOrderReceipt(order.get(), false, false);
    queue.WaitIdle();
    EXPECT_EQ(NormalReceipts(), 0u) << "no normal receipt for this order";
    const auto commands = script.CommandCalls();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].TemplateId, "T01");
    // The size of the first request. Only when the SDK finds it too small does a second request
    // follow with a larger one, as the large-command cases show.
    EXPECT_EQ(commands[0].BufferSize, 1'024'000u);
    const TJsonValue data = TJsonValue::parse(commands[0].Data);
    EXPECT_EQ(data["OrderNo"], "00070001");
    for (const TJsonValue &line : data["OrderDetails"])
        EXPECT_NE(line["ItemName"], "满减券");
    const auto prints = script.DriverPrints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].Printer, "Receipt58");
    // The first three bytes are the text "T01" in hexadecimal, the simulator's command for that
    // template; "1D 56 42 30" is the paper cut added behind it.
    EXPECT_EQ(prints[0].Command, "54 30 31 1D 56 42 30");
    const std::string log = LogText();
    for (const char *line : {"开始双色打印对象",
                             "report-id:T01; datajson:",
                             "完成双色打印对象",
                             "开始双色打印",
                             "完成双色打印"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Of the card number only the last four digits may reach the log, so 880012345678 appears as
    // ****5678.
    EXPECT_EQ(log.find("880012345678"), std::string::npos) << "the card number is masked";
    EXPECT_NE(log.find("****5678"), std::string::npos);

    // The same order on the normal receipt keeps the discount coupon.
    const auto normal = reports::BuildReceiptLines(*order, true);
    // Leaving the coupon out belongs to the two-colour lines alone; the order itself still holds
    // it after the print above.
    bool coupon = false;
    for (const auto &line : normal)
        coupon = coupon || line->OrderDetailItem == "满减券";
    EXPECT_TRUE(coupon);
}

TEST_F(TwoColourReceiptTest, ALargeCommandIsAskedOnceMoreAndFailuresAreLoggedAndTipped)
{
    StoreTemplate();
    // One row is one SDK behaviour. A needsBuffer of 0 sets no size demand, failures maps an entry
    // point to the error code it returns, and commands and prints are the calls this row alone
    // should add.
    struct Case
    {
        const char *what;
        std::size_t needsBuffer;
        std::map<std::string, int> failures;
        std::size_t commands, prints;
        const char *logged;
    };
    // The requests offer 1,024,000 and then 5,120,000 bytes. A need of 2,000,000 fits the second,
    // so it prints; 6,000,000 fits neither, and there is no third try. Code 7 is not about size,
    // so it is not retried. Code 9 comes from the driver, after the command was made, so one print
    // call is still counted.
    const Case cases[] = {
        {"large command", 2'000'000, {}, 2, 1, "完成双色打印"},
        {"too large even then", 6'000'000, {}, 2, 0, "打印失败1：模板过大"},
        {"template refused", 0, {{"get_command", 7}}, 1, 0, "打印失败：模板不存在"},
        {"driver failed", 0, {{"print_to_driver", 9}}, 1, 1, "驱动打印失败：打印机离线"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        devices::TMasfSimulator::Script s;
        s.CommandNeedsBuffer = c.needsBuffer;
        s.Failures = c.failures;
        // Code 2 is the simulator's answer for a buffer that is too small, which is why its text
        // appears in the second row although that row scripts no failure.
        s.ErrorTexts = {{2, "模板过大"}, {7, "模板不存在"}, {9, "打印机离线"}};
        script.SetScript(s);
        // The simulator keeps its records across the rows, so each row is judged by the difference
        // from these counts.
        const std::size_t commandsBefore = script.CommandCalls().size();
        const std::size_t printsBefore = script.DriverPrints().size();
        tips.clear();
        // The order is a temporary that dies at the end of this statement, while its job may still
        // be waiting. The print path therefore has to take all it needs from the order before it
        // returns.
        reports::PrintPosOrderReceipt(Sale().get(), false, false);
        queue.WaitIdle();
        const auto commands = script.CommandCalls();
        EXPECT_EQ(commands.size() - commandsBefore, c.commands);
        if (c.commands == 2 && !commands.empty()) {
            EXPECT_EQ(commands.back().BufferSize, 5'120'000u);
        }
        EXPECT_EQ(script.DriverPrints().size() - printsBefore, c.prints);
        EXPECT_NE(LogText().find(c.logged), std::string::npos);
        ui.RunPending();
        // A row whose log text begins with "完成" is a success and must leave no tip; the others
        // must leave exactly one.
        if (std::string(c.logged).find("完成") == 0) {
            EXPECT_TRUE(tips.empty());
        } else {
            ASSERT_EQ(tips.size(), 1u);
            // The tip repeats the reason behind the full-width colon, which takes three bytes in
            // UTF-8, hence the + 3. "打印失败1：模板过大" becomes "双色打印失败：模板过大".
            EXPECT_EQ(tips[0],
                      "双色打印失败："
                          + std::string(c.logged).substr(std::string(c.logged).find("：") + 3));
        }
        // A print that failed in the SDK or the driver is not repeated on the normal receipt; that
        // fallback is for a missing template or an unusable SDK.
        EXPECT_EQ(NormalReceipts(), 0u);
    }
}

TEST_F(TwoColourReceiptTest, TwoReceiptsInQuickSuccessionBothPrintInOrder)
{
    StoreTemplate();
    devices::TMasfSimulator::Script byOrder;
    // Returns the order number as the command, so each print shows which order it came from and
    // the sequence can be checked.
    byOrder.Command = [](const std::string &, const std::string &data) {
        return std::string(TJsonValue::parse(data)["OrderNo"]);
    };
    script.SetScript(byOrder);
    reports::PrintPosOrderReceipt(Sale("00070001").get(), false, false);
    reports::PrintPosOrderReceipt(Sale("00070002").get(), false, false);
    queue.WaitIdle();
    const auto prints = script.DriverPrints();
    ASSERT_EQ(prints.size(), 2u);
    // The cut is joined directly to the command text, without a space between them.
    EXPECT_EQ(prints[0].Command, "000700011D 56 42 30");
    EXPECT_EQ(prints[1].Command, "000700021D 56 42 30");
}

TEST_F(TwoColourReceiptTest, WithoutATemplateOrWithoutTheSdkTheNormalReceiptPrints)
{
    SaveResource("MASF_POS_ORDER", "T01|x");
    reports::PrintPosOrderReceipt(Sale().get(), false, false);
    EXPECT_EQ(NormalReceipts(), 1u);
    EXPECT_NE(LogText().find("未找到模板，无法使用双色打印"), std::string::npos);

    StoreTemplate();
    host.CacheContext().ResetCache();
    // The template is now in place, so the missing environment is the only reason left for the
    // fallback.
    reports::twocolour::SetTwoColourEnvironment(nullptr);
    reports::PrintPosOrderReceipt(Sale().get(), false, false);
    EXPECT_EQ(NormalReceipts(), 2u);
    EXPECT_NE(LogText().find("双色打印不可用，改用普通小票"), std::string::npos);

    // The absent backend: the SDK never loads, the receipt still prints.
    devices::DeviceBackendRegistry absent;
    devices::VendorLibraryRegistry absentLibraries{folder.Path(), absent, &prompt};
    devices::TMasfPosSdk absentSdk{absentLibraries};
    env.Sdk = &absentSdk;
    // Registered again because the environment was withdrawn above; this time it exists but
    // carries an SDK that cannot load.
    reports::twocolour::SetTwoColourEnvironment(&env);
    std::filesystem::remove(folder.Path() / devices::TMasfPosSdk::kFile);
    prompt.Expect(testsupport::PromptKind::SystemBox, "masf_pos_sdk.dll不存在！");
    EXPECT_FALSE(absentSdk.LoadMasfPosSdk());
    EXPECT_EQ(prompt.Texts(testsupport::PromptKind::SystemBox),
              std::vector<std::string>{"masf_pos_sdk.dll不存在！"});
    reports::PrintPosOrderReceipt(Sale().get(), false, false);
    EXPECT_EQ(NormalReceipts(), 3u);
    // Covers all three receipts: none of the fallbacks may also have reached the two-colour
    // driver.
    EXPECT_TRUE(script.DriverPrints().empty());
}

TEST_F(TwoColourReceiptTest, TheStartUpRegistersTheAccountAndStoresTheTemplateWithoutLoggingSecrets)
{
    SaveResource("MASF_POS_ORDER", "T01|x");
    devices::TMasfSimulator::Script s;
    s.Token = "tok-SECRET-7788";
    s.TemplateTypes = R"([{"code":"POS_ORDER","name":"小票"},{"code":"CARD","name":"卡"}])";
    s.Templates = kTemplates;
    script.SetScript(s);
    // The return value is the reason of a failure, so an empty text means the whole chain ran:
    // account, token, template types, templates, storing.
    EXPECT_EQ(reports::twocolour::StartMasfPosSdk(true), "") << "the templates were stored";

    const std::vector<devices::VendorCall> calls = simulated->Calls();
    ASSERT_GE(calls.size(), 4u);
    // The load in SetUp leaves no recorded call, so the account registration must be the very
    // first one.
    EXPECT_EQ(calls[0].entry, "set_app_infos");
    EXPECT_EQ(std::get<std::string>(calls[0].args[2]), "ISV");
    bool condition = false;
    for (const auto &call : calls)
        if (call.entry == "get_template_by_condition")
            condition = std::get<std::string>(call.args[0]) == "[POS_ORDER\nCARD\n]";
    EXPECT_TRUE(condition);
    const std::string log = LogText();
    for (const char *line : {"开始初始化 masf_pos_sdk",
                             "setAppInfos:success",
                             "getToken:success",
                             "getTemplateType-success:",
                             "templateType:[POS_ORDER",
                             "getTemplateTypeCondition-success:",
                             "默认模板:T01",
                             "dll-count:2"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The log lines above prove that these steps were logged; these two checks prove that neither
    // the app secret nor the token went along with them.
    EXPECT_EQ(log.find(env.AppSecret), std::string::npos);
    EXPECT_EQ(log.find("tok-SECRET-7788"), std::string::npos);
    const auto stored = params::GetMasfTemplateContext();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Id, "T01");
}

// The template download's refusal is the answer the report-format download shows.
TEST_F(TwoColourReceiptTest, ARefusedTemplateDownloadAnswersItsReason)
{
    SaveResource("MASF_POS_ORDER", "T01|x");
    devices::TMasfSimulator::Script s;
    s.TemplateTypes = R"([{"code":"POS_ORDER","name":"小票"}])";
    // Only the last request is refused. The account, token and type steps still succeed, so the
    // answer must name the template step and give the text for code 401.
    s.Failures["get_template_by_condition"] = 401;
    s.ErrorTexts[401] = "令牌无效";
    script.SetScript(s);
    EXPECT_EQ(reports::twocolour::StartMasfPosSdk(true), "getTemplateTypeCondition-failt:令牌无效");
    EXPECT_EQ(params::GetMasfTemplateContext(), nullptr) << "nothing stored";
}

TEST_F(TwoColourReceiptTest, TheStartUpStopsInTheTestEnvironmentAndWhenTheLibraryIsMissing)
{
    SaveResource("MASF_POS_ORDER", "T01|x");
    // SetUp has already loaded the library; unbinding it makes the start-up go through loading
    // again, which is the step under test.
    libraries.Library(devices::TMasfPosSdk::kFile).Unbind();
    env.TestEnvironment = true;
    reports::twocolour::StartMasfPosSdk(false);
    EXPECT_TRUE(simulated->Calls().empty());
    EXPECT_NE(LogText().find("初始化 masf_pos_sdk失败"), std::string::npos);
    // The test environment stops quietly: the failure is logged, but the cashier sees no message
    // box.
    EXPECT_TRUE(prompt.Texts(testsupport::PromptKind::SystemBox).empty());

    env.TestEnvironment = false;
    std::filesystem::remove(folder.Path() / devices::TMasfPosSdk::kFile);
    prompt.Expect(testsupport::PromptKind::SystemBox, "masf_pos_sdk.dll不存在！");
    reports::twocolour::StartMasfPosSdk(false);
    EXPECT_EQ(prompt.Texts(testsupport::PromptKind::SystemBox),
              std::vector<std::string>{"masf_pos_sdk.dll不存在！"});
    EXPECT_TRUE(simulated->Calls().empty());

    // A library that lacks an entry point does not load.
    std::ofstream(folder.Path() / devices::TMasfPosSdk::kFile) << "";
    // The file is back, so this load fails for another reason: only one of the needed entry points
    // is exported.
    simulated->ExportOnly({"set_app_infos"});
    prompt.Expect(testsupport::PromptKind::SystemBox);
    reports::twocolour::StartMasfPosSdk(false);
    const auto boxes = prompt.Texts(testsupport::PromptKind::SystemBox);
    // The prompt keeps the texts of the whole test: the first box is the missing file from before,
    // the second the failed entry points. Only the beginning of the second is compared.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("初始化masf_pos_sdk接口失败[", 0), 0u) << boxes[1];

    // A tenant outside the card-type switch never starts it.
    tenants.Set(config::tenantlist::AnyCardType, {});
    simulated->ExportOnly({});
    // The start-up that stopped in the test environment still wrote to the log, so an unchanged
    // log length shows that this one ended before even that.
    const std::size_t lines = LogText().size();
    reports::twocolour::StartMasfPosSdk(true);
    EXPECT_EQ(LogText().size(), lines);
}

} // namespace
