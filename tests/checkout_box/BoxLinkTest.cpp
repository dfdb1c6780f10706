// The payment box, the palm-pay device and the trade report as the till drives them: the
// start-up of each box mode, the answers that come on the device's own thread and reach the till
// on the user-interface thread, the pages of the sale screen's redraw, the biz tid asked once,
// the settled order reported through the settlement's slot, the palm messages and result texts,
// and the trade report that goes out only with the IoT service program on the PC.
#include "checkout/box/BoxReports.h"
#include "checkout/box/PalmLink.h"
#include "checkout/box/PaymentBoxLink.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "params/session/SessionState.h"
#include "platform/paybox/IotTradeReport.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace checkout::box {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace pb = platform::paybox;

// Distinct markers for values that must stay out of the log. The tests pass them through the box,
// the palm device and the trade report, and the fixture's destructor searches the log for each
// one, so a further credential needs an entry here and in that loop.
constexpr const char *kBoxSign = "11111111-2222-3333-4444-555555555555";
constexpr const char *kNfcSign = "66666666-7777-8888-9999-000000000000";
constexpr const char *kRequestSign = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
constexpr const char *kPalmSecret = "palm-secret-key-0001";
constexpr const char *kPalmPayCode = "134567890123456789";

// Returns the whole log as text, so a check sees everything written since the fixture started
// logging. A file that cannot be opened gives an empty string.
std::string ReadBoxLog()
{
    std::ifstream in(core::LogFilePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the box link on a simulated box and a queued dispatcher, so a test decides when an answer
// crosses from the device's thread to its own. A link gets its collaborators from Env as pointers
// to fixture members and must therefore end before the fixture does. Nothing the box answers is
// visible to the till until Deliver, or Drain followed by RunPending, has run. Each test gets its
// own log folder.
class BoxLinkTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the log folder already exists.
    BoxLinkTest() { core::InitLogging(logDir.Path(), core::LogLevel::Debug); }
    ~BoxLinkTest() override
    {
        // The check runs after every test, whatever it was about. The body of a destructor runs
        // before the members are destroyed, so the folder is still there, while the members of a
        // derived fixture are already gone and whatever they logged on the way out is included.
        const std::string log = ReadBoxLog();
        for (const char *secret : {kBoxSign, kNfcSign, kRequestSign, kPalmSecret, kPalmPayCode})
            EXPECT_THAT(log, Not(HasSubstr(secret)));
        core::ShutdownLogging();
    }

    TPaymentBoxEnv Env(int mode)
    {
        TPaymentBoxEnv env;
        env.Box = &box;
        env.State = &state;
        env.Flags = &flags;
        env.Dispatcher = &dispatcher;
        env.Mode = mode;
        // The three app ids differ so that a recorded call shows which one was chosen: mode 2 must
        // send the second and mode 3 the third. The box and NFC sign tokens differ for the same
        // reason.
        env.Context.Settings.AppIdA = "2021000000000001";
        env.Context.Settings.AppIdB = "2021000000000002";
        env.Context.Settings.AppIdC = "2021000000000003";
        env.Context.Settings.MerchantId = "2088000000000009";
        env.Context.Settings.BoxSignToken = kBoxSign;
        env.Context.Settings.NfcSignToken = kNfcSign;
        env.Context.Settings.RequestSignToken = kRequestSign;
        env.Context.Settings.PlatformFolder = (programDir.Path() / "platform").string();
        env.ProgramDir = programDir.Path();
        // Messages for the cashier are collected instead of shown, so a test can also prove that
        // none was given.
        env.TellCashier = [this](const std::string &text) { told.push_back(text); };
        return env;
    }
    //! Runs what the box's thread has handed over so far on this (the UI) thread.
    void Deliver()
    {
        // Drain comes first because it lets the box's thread finish posting. With the two calls
        // swapped, an answer posted during Drain would stay in the queue and the link would not
        // yet know it.
        box.Drain();
        dispatcher.RunPending();
    }
    static std::unique_ptr<model::TPosOrder> BoxOrder()
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "S1";
        order->OrderPayNo = "01";
        // The totals agree with the single line below, 2 at 4.5 making 9, with no discount. The
        // slot test depends on the 9 when it sets a manager's discount of the same size.
        order->OrderPaymentMoney = 9;
        order->OrderTotalMoney = 9;
        auto &line = *order->GetPosOrderDetailArray()->Add();
        line.ItemNum = 7;
        line.OrderDetailType = "商品项目";
        line.OrderDetailItem = "苹果";
        line.OrderDetailStdPrice = 4.5;
        line.OrderDetailPrice = 4.5;
        line.OrderDetailAmount = 2;
        line.OrderDetailPaymentMoney = 9;
        line.SetOrderDetailState(model::MakeState(1, "销售"));
        return order;
    }

    // Members are destroyed in reverse order, so the box goes first, and the folders declared here
    // outlast everything that works in them.
    testsupport::TempDir logDir;
    testsupport::TempDir programDir;
    // The dispatcher outlives the devices, whose threads may still post to it while they stop.
    testsupport::QueueDispatcher dispatcher;
    pb::TPaymentBoxState state;
    params::TSaleSharedFlags flags;
    std::vector<std::string> told;
    // The library path is taken from programDir while this member is built, so programDir has to
    // be declared above it.
    pb::TSimulatedPaymentBox box{programDir.Path() / "bpaas_api.dll"};
};

void PutBoxLibrary(const std::filesystem::path &file)
{
    // Creates the parent folder as well, because the platform folder does not exist at the start;
    // an existing folder is not an error.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "library";
}

TEST_F(BoxLinkTest, EachModeLoadsAndInitialisesTheBoxAsItShould)
{
    // Mode 0 and mode 1 load nothing and initialise nothing.
    for (int mode : {0, 1}) {
        // The library is put in place even for these modes, so that a box left unloaded is due to
        // the mode and not to a missing file.
        PutBoxLibrary(programDir.Path() / "bpaas_api.dll");
        TPaymentBoxLink link(Env(mode));
        EXPECT_TRUE(link.StartUp()) << mode;
        Deliver();
        EXPECT_TRUE(box.Calls().empty()) << mode;
        EXPECT_FALSE(state.BoxDllLoaded.load()) << mode;
        EXPECT_FALSE(link.Ready()) << mode;
        // Removed so that every round starts from the same folder.
        std::filesystem::remove(programDir.Path() / "bpaas_api.dll");
    }

    // Mode 2: initialised with app id B and the merchant; an answer of 0 makes the box ready,
    // only once it has reached this thread.
    PutBoxLibrary(programDir.Path() / "bpaas_api.dll");
    box.InitCode = 0;
    TPaymentBoxLink two(Env(2));
    EXPECT_TRUE(two.StartUp());
    EXPECT_TRUE(state.BoxDllLoaded.load());
    EXPECT_TRUE(state.BoxSendsHid.load());
    // Drain without RunPending stops halfway: the box has answered and the answer is queued, but
    // the link has not seen it. Ready may change only on the UI thread, so it must still be false
    // here.
    box.Drain();
    EXPECT_FALSE(two.Ready()) << "the answer waits for the UI thread";
    dispatcher.RunPending();
    EXPECT_TRUE(two.Ready());
    const auto init = box.CallsOf("abcp_init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].AppId, "2021000000000002");
    EXPECT_EQ(init[0].Second, "1.0.0.0");
    // The whole text is compared, including the key order. Mode 2 signs with the box token and
    // sends the merchant id, while mode 3 sends the NFC token and no merchant.
    EXPECT_EQ(init[0].Json, std::string("{\"bpaasSign\":\"") + kBoxSign
                                + "\",\"appId\":\"2021000000000002\",\"merchantId\":\"2088000000000009\"}");
    EXPECT_EQ(init[0].RequestId.size(), 32u);
    const std::string log = ReadBoxLog();
    EXPECT_THAT(log, HasSubstr("加载Bcdll成功"));
    EXPECT_THAT(log, HasSubstr("bcdll_result:successs"));
    EXPECT_TRUE(told.empty());
}

TEST_F(BoxLinkTest, TheNfcBoxIsCopiedInFromThePlatformFolderAndAFailedStartIsToldOnlyOutsideNfc)
{
    const std::filesystem::path installed = programDir.Path() / "platform" / "bpaas_api.dll";
    // The library exists only in the platform folder, so it can reach the program folder only
    // through the link's own copying.
    PutBoxLibrary(installed);
    // The library loads and the initialisation is what fails, with code 2001 and the message
    // below, so the copying and the reporting of a failure are checked in one start.
    box.InitCode = 2001;
    box.SetInitMessage("设备未激活");
    TPaymentBoxLink three(Env(3));
    three.StartUp();
    Deliver();
    EXPECT_TRUE(std::filesystem::exists(programDir.Path() / "bpaas_api.dll")) << "copied in";
    const auto init = box.CallsOf("abcp_init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].AppId, "2021000000000003");
    // No merchant id here, but the encode_sys_ansi flag in its place.
    EXPECT_EQ(init[0].Json, std::string("{\"bpaasSign\":\"") + kNfcSign
                                + "\",\"appId\":\"2021000000000003\",\"encode_sys_ansi\":1}");
    EXPECT_FALSE(three.Ready());
    EXPECT_TRUE(told.empty()) << "mode 3 keeps quiet";
    EXPECT_THAT(ReadBoxLog(), HasSubstr("bcdll_result:fail:2001 sub_code:INIT_FAIL msg:设备未激活"));

    // The same failing box in mode 2. The file copied by the first link is still there, so the
    // mode is what makes the cashier hear about it this time.
    TPaymentBoxLink two(Env(2));
    two.StartUp();
    Deliver();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "BC互动启用失败：设备未激活");
    EXPECT_FALSE(two.Ready());
}

TEST_F(BoxLinkTest, TheRedrawSendsTheSkuPageAndAsksTheBizTidOnceAndBoxEventsArriveOnTheUiThread)
{
    PutBoxLibrary(programDir.Path() / "bpaas_api.dll");
    box.SetBizTid("BIZ-0001");
    TPaymentBoxLink link(Env(2));
    auto order = BoxOrder();
    // These two calls come before StartUp on purpose. They must be dropped and not kept for later,
    // since the counts below allow for one biz tid request and two pages in all.
    link.ShowOrder(order.get());
    link.RequestBizTid();
    EXPECT_TRUE(box.CallsOf("abcp_start_service").empty()) << "nothing before the box is ready";
    link.StartUp();
    Deliver();
    ASSERT_TRUE(link.Ready());

    // Two redraws before the answer comes: one request.
    for (int i = 0; i < 2; ++i) {
        // The second request comes while the first is still unanswered, so the link has to
        // remember that it asked; looking for a stored biz tid would not be enough. Pages are not
        // held back in this way, and both redraws send one.
        link.RequestBizTid();
        link.ShowOrder(order.get());
    }
    Deliver();
    EXPECT_EQ(box.CallsOf("iotsdk_get_biztid").size(), 1u);
    EXPECT_EQ(flags.PayBoxBizTid(), "BIZ-0001");
    // Once the biz tid is known, a further request sends nothing and the count stays at one.
    link.RequestBizTid();
    EXPECT_EQ(box.CallsOf("iotsdk_get_biztid").size(), 1u);
    EXPECT_THAT(ReadBoxLog(), HasSubstr("biztid:BIZ-0001"));

    const auto pages = box.CallsOf("abcp_start_service");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].AppId, "2021000000000002");
    EXPECT_EQ(pages[0].Second, "BPaaSTemplatePosV1");
    EXPECT_THAT(pages[0].Json, HasSubstr("\"page\": \"sku\""));
    // An order without lines has no goods to show, so the page changes from sku to all.
    model::TPosOrder empty;
    link.ShowOrder(&empty);
    Deliver();
    EXPECT_THAT(box.CallsOf("abcp_start_service").back().Json, HasSubstr("\"page\": \"all\""));

    // A card read on the box comes from the box's thread and reaches the screen on this one.
    std::vector<TBoxEvent> events;
    std::thread::id seenOn;
    link.SetEventListener([&](const TBoxEvent &event) {
        events.push_back(event);
        seenOn = std::this_thread::get_id();
    });
    // extInfo is itself JSON packed into a string, so the link has to parse twice to get from the
    // outer code 1000 to the card code NFC77.
    box.DeliverEvent(1000, R"({"result":{"code":1000,"extInfo":"{\"codeType\":\"nfcscan\",\"cardCode\":\"NFC77\"}"}})");
    box.Drain();
    // Draining alone must not call the listener; it runs only when the dispatcher is pumped on
    // this thread.
    EXPECT_TRUE(events.empty());
    dispatcher.RunPending();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Code, "1000");
    EXPECT_EQ(events[0].BarCode, "NFC77");
    EXPECT_TRUE(events[0].TypedByBox);
    EXPECT_EQ(seenOn, std::this_thread::get_id());
    // Shows that the simulated box really answers on another thread; without this the comparison
    // above would prove nothing about the crossing.
    EXPECT_NE(seenOn, box.AnswerThread());
}

TEST_F(BoxLinkTest, TheNfcBoxShowsTheCustomerCashierAndClosesItWhenNothingIsDue)
{
    PutBoxLibrary(programDir.Path() / "bpaas_api.dll");
    TPaymentBoxLink link(Env(3));
    link.StartUp();
    Deliver();
    auto order = BoxOrder();
    // Three calls walk through the life of the cashier page: the first opens it, the second
    // updates the open page, and a null order closes it. The link has to remember that the page is
    // open to choose between show and update.
    link.ShowOrder(order.get());
    link.ShowOrder(order.get());
    link.ShowOrder(nullptr);
    const auto pages = box.CallsOf("abcp_start_service");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].AppId, "2021000000000003");
    EXPECT_EQ(pages[0].Second, "BPaaSCashier");
    EXPECT_THAT(pages[0].Json, HasSubstr("\"operateType\": \"show\""));
    EXPECT_THAT(pages[0].Json, HasSubstr("\"__bpaas_ipc_timeout__\": 50000"));
    EXPECT_THAT(pages[1].Json, HasSubstr("\"operateType\": \"update\""));
    EXPECT_THAT(pages[2].Json, HasSubstr("\"operateType\": \"pop\""));
}

TEST_F(BoxLinkTest, ASettledModeTwoOrderSendsThePayResultThroughTheSlot)
{
    PutBoxLibrary(programDir.Path() / "bpaas_api.dll");
    box.SetBizTid("BIZ-0001");
    TPaymentBoxLink link(Env(2));
    AfterCommitServices services;
    // The environment is fetched through a callback, so the slot looks at the link's state at the
    // time of asking. The callback holds a reference to link, which is declared before services
    // and so outlives it.
    RegisterPaymentBoxReport(services, [&link] { return std::optional<TBoxReportEnv>(TBoxReportEnv{&link, 5, "五号店", {}}); });
    const AfterCommitSlot *slot = services.Find(service::ReportSettledOrderToPaymentBox);
    ASSERT_NE(slot, nullptr);
    auto order = BoxOrder();
    // The slot's need is checked in three steps: box not ready, ready without a biz tid, and both
    // present. Only the last one lets the report run.
    EXPECT_FALSE(slot->IsNeededBy(*order)) << "not ready";
    link.StartUp();
    Deliver();
    EXPECT_FALSE(slot->IsNeededBy(*order)) << "no biz tid";
    link.RequestBizTid();
    Deliver();
    ASSERT_TRUE(slot->IsNeededBy(*order));

    // The payment is added after the need was checked, so the slot asks for the report on the
    // state of the box and not on how the order was paid.
    auto &alipay = *order->GetPaymentArray()->Add();
    alipay.PaymentPayBy = "支付宝";
    alipay.PaymentMoney = 9;
    order->TransactionNo = "T20250311";
    testsupport::ScriptedPrompt prompt;
    AfterCommitCall call{*order, nullptr, prompt};
    EXPECT_EQ(slot->Run(call).Outcome, SlotOutcome::Done);
    // Only the two report pages are counted, as this test never shows the order itself. The pay
    // result has to go before the trade report.
    const auto pages = box.CallsOf("abcp_start_service");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_THAT(pages[0].Json, HasSubstr("\"page\": \"payResult\""));
    EXPECT_THAT(pages[0].Json, HasSubstr("T20250311"));
    EXPECT_THAT(pages[1].Json, HasSubstr("\"page\": \"tradeReport\""));
    EXPECT_THAT(ReadBoxLog(), HasSubstr("order_no:S1; pay_no:01; tranNo:T20250311"));

    // A failed payment: the result for order and pay number.
    ReportPayResultToPaymentBox(*order, TBoxReportEnv{&link, 5, "五号店", {}});
    // The status lies inside a JSON string within the JSON, so the text searched for contains a
    // backslash before each quote. Status 2 stands for the failed payment.
    EXPECT_THAT(box.CallsOf("abcp_start_service").back().Json, HasSubstr("\\\"payStatus\\\":2"));
    // Nothing to report when nothing was paid beyond the manager's discount.
    order->OrderMgrDiscountMoney = 9;
    ReportSettledOrderToPaymentBox(*order, "", false, "", TBoxReportEnv{&link, 5, "五号店", {}});
    EXPECT_EQ(box.CallsOf("abcp_start_service").size(), 3u);
}

// --- palm ---------------------------------------------------------------------------------

class PalmLinkTest : public BoxLinkTest
{
protected:
    // The palm counterpart of Env. An empty port makes the link use the HIDWX device type, while a
    // port such as COM3 is handed on as it is.
    TPalmEnv PalmEnv(int weixinType, std::string port = "")
    {
        TPalmEnv env;
        env.Device = &palm;
        env.State = &palmState;
        env.Prompt = &prompt;
        env.Dispatcher = &dispatcher;
        env.WeixinType = weixinType;
        env.WeixinPort = std::move(port);
        // withCertificate is read when the link asks, not when the environment is built, so a test
        // can switch it between two links.
        env.Certificate = [this]() -> std::unique_ptr<services::json::TWeixinLicResponse> {
            if (!withCertificate)
                return nullptr;
            auto c = std::make_unique<services::json::TWeixinLicResponse>();
            // The blanks around the certificate and before the key are deliberate: the device must
            // receive both trimmed.
            c->CertStr = " CERT-TEXT ";
            c->SecretKey = std::string(" ") + kPalmSecret;
            return c;
        };
        return env;
    }

    // Members of the derived fixture are destroyed before those of the base, so the palm device
    // stops while the dispatcher it posts to still exists.
    pb::TSimulatedPalmDevice palm;
    pb::TPalmState palmState;
    testsupport::ScriptedPrompt prompt;
    bool withCertificate = true;
};

TEST_F(PalmLinkTest, TheDeviceStartsWithItsCertificateAndSendsPaymentsOnlyWithTheNewSdk)
{
    // Type 0 turns the device off: the login does not initialise it, and a payment start returns
    // false without sending anything.
    TPalmLink off(PalmEnv(0));
    off.StartAfterLogin();
    EXPECT_FALSE(off.StartPay(10));
    EXPECT_TRUE(palm.Inits().empty());
    EXPECT_TRUE(palm.Sends().empty());

    // With the type switched on but no certificate to be had, the initialisation is skipped and
    // the reason goes to the log only.
    withCertificate = false;
    TPalmLink none(PalmEnv(1));
    none.StartAfterLogin();
    EXPECT_TRUE(palm.Inits().empty());
    EXPECT_FALSE(none.Ready());
    EXPECT_THAT(ReadBoxLog(), HasSubstr("未查询到微信证书信息"));
    withCertificate = true;

    // 2.0.17: initialised, but no start-payment or stop-payment message.
    palm.SetVersion("2.0.17");
    TPalmLink old(PalmEnv(1));
    old.StartAfterLogin();
    ASSERT_EQ(palm.Inits().size(), 1u);
    EXPECT_EQ(palm.Inits()[0].DeviceType, "HIDWX");
    EXPECT_EQ(palm.Inits()[0].Certificate, "CERT-TEXT");
    EXPECT_EQ(palm.Inits()[0].SecretKey, kPalmSecret);
    EXPECT_TRUE(old.Ready());
    // Ready and able to send are separate conditions. The version one step below 2.0.18 is
    // initialised normally, yet both messages report false and nothing reaches the device.
    EXPECT_FALSE(old.StartPay(23.456));
    EXPECT_FALSE(old.StopPay());
    EXPECT_TRUE(palm.Sends().empty());
    EXPECT_THAT(ReadBoxLog(), HasSubstr("微信dll:2.0.17"));

    palm.SetVersion("2.0.18");
    // The links share palmState, and the previous one left it ready. Without this reset the new
    // link would take the device as started and skip the initialisation with COM3.
    palmState.PalmSdkReady = false;
    TPalmLink now(PalmEnv(1, "COM3"));
    now.StartAfterLogin();
    EXPECT_EQ(palm.Inits().back().DeviceType, "COM3");
    EXPECT_TRUE(now.StartPay(23.456));
    EXPECT_TRUE(now.StopPay());
    ASSERT_EQ(palm.Sends().size(), 2u);
    EXPECT_EQ(palm.Sends()[0].MsgId, 7010);
    // Yuan become whole fen and the rest is cut off: 23.456 gives 2345, where rounding would give
    // 2346. The comma in the text searched for rules out a longer number.
    EXPECT_THAT(palm.Sends()[0].Json, HasSubstr("\"total_amount\":2345,"));
    EXPECT_EQ(palm.Sends()[1].MsgId, 7011);
    EXPECT_THAT(palm.Sends()[1].Json, HasSubstr("终止支付"));
    // The three answers differ in what the screen knows. A success returns code 0 and the user id,
    // a failed query returns 999 with an empty user id, and a failed opening returns 999 but keeps
    // the user id.
    EXPECT_EQ(PalmMemberAnswerJson("S9", "M9", true, "U9"),
              R"({"session_id":"S9","msg_id":"M9","return_code":0,"is_member":true,"user_id":"U9","is_use_wxp":true})");
    EXPECT_EQ(PalmMemberQueryFailedJson("S9", "M9"),
              R"({"session_id":"S9","msg_id":"M9","return_code":999,"return_msg":"会员查询失败","is_member":true,"user_id":"","is_use_wxp":true})");
    EXPECT_EQ(PalmOpenFailedJson("S9", "M9", "U9"),
              R"({"session_id":"S9","msg_id":"M9","return_code":999,"return_msg":"会员开通失败","is_member":true,"user_id":"U9","is_use_wxp":true})");
    EXPECT_EQ(PalmFen(12.345), 1234);
    // In binary, 0.29 times 100 comes out just under 29, so plain truncation would lose a fen.
    // Together with 12.345 giving 1234, this pins down a cut that tolerates the floating-point
    // error.
    EXPECT_EQ(PalmFen(0.29), 29);

    // A refused send is logged with the code's text.
    palm.SendResult = -5;
    EXPECT_FALSE(now.StartPay(1));
    EXPECT_THAT(ReadBoxLog(), HasSubstr("发起支付通知异常:连接处于断开/失败状态;错误代码：-5"));
}

TEST_F(PalmLinkTest, AFailedInitialisationIsTriedAgainAtTheSaleScreenAndCodesReadAsTheirTexts)
{
    // Several codes share the general retry text, and 42, which is not a negative code like the
    // others, reads the same way. -20 has a text of its own.
    const std::pair<int, const char *> texts[] = {
        {-14, "系统错误，请重试一次！"}, {-17, "系统错误，请重试一次！"}, {-7, "系统错误，请重试一次！"},
        {-15, "TLS加密未连接"},          {-12, "数据包超出限制"},           {-2, "运行超时"},
        {-20, "未知错误"},               {42, "系统错误，请重试一次！"},
    };
    for (const auto &[code, text] : texts)
        EXPECT_EQ(pb::IotLinkErrorText(code), text) << code;

    // The first attempt fails at login and the device recovers before the sale screen opens. The
    // failure must not be remembered as final, or the cashier would have to log in again.
    palm.InitResult = -15;
    TPalmLink link(PalmEnv(1));
    link.StartAfterLogin();
    EXPECT_FALSE(link.Ready());
    EXPECT_THAT(ReadBoxLog(), HasSubstr("开始初始化刷掌DLL失败：-15; msg:TLS加密未连接"));
    palm.InitResult = 0;
    link.StartAtSaleEntry();
    EXPECT_TRUE(link.Ready());
    // Once ready, entering the sale screen again does nothing, so the device has seen one failed
    // and one successful initialisation.
    link.StartAtSaleEntry();
    EXPECT_EQ(palm.Inits().size(), 2u) << "no third initialisation once ready";

    // The absent device says so and stays off.
    auto absent = pb::MakeAbsentPalmDevice();
    TPalmEnv env = PalmEnv(1);
    env.Device = absent.get();
    // The absent device gets a state of its own, because palmState is already ready from the link
    // above and would hide that this device cannot start.
    pb::TPalmState absentState;
    env.State = &absentState;
    TPalmLink missing(env);
    prompt.Expect(testsupport::PromptKind::SystemBox, "IoTLinkSdk.dll不存在！").WithCaption("提示");
    missing.StartAfterLogin();
    EXPECT_FALSE(missing.Ready());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PalmLinkTest, ADeviceRecordComesFromTheSdkThreadAndReachesTheScreenOnTheUiThread)
{
    TPalmLink link(PalmEnv(1));
    link.StartAfterLogin();
    std::vector<std::pair<int, services::json::TWeixinHandResponse>> records;
    std::thread::id seenOn;
    link.Listen([&](int msgId, const services::json::TWeixinHandResponse &record) {
        // The record is copied, since the reference is only relied on during the callback while
        // the checks run afterwards.
        records.emplace_back(msgId, record);
        seenOn = std::this_thread::get_id();
    });
    // The pay code goes through the link as an ordinary field and must reach the screen intact,
    // while the fixture's destructor makes sure it was not written to the log.
    palm.Deliver(7007, std::string(R"({"open_id":"o1","pay_code":")") + kPalmPayCode + R"(","source":"palm"})");
    palm.Drain();
    // Nothing yet, although the device's thread has finished: the record waits in the dispatcher
    // until this thread runs it.
    EXPECT_TRUE(records.empty());
    dispatcher.RunPending();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, 7007);
    EXPECT_EQ(records[0].second.PayCode, kPalmPayCode);
    EXPECT_EQ(records[0].second.Source, "palm");
    EXPECT_EQ(seenOn, std::this_thread::get_id());
    EXPECT_NE(seenOn, palm.DeliveryThread());
}

// --- trade report -------------------------------------------------------------------------

TEST_F(BoxLinkTest, TheTradeReportGoesOutOnlyWithTheIotServiceProgram)
{
    pb::TRecordingIotTradeReporter reporter;
    // Created only further down, so the first block runs with the service program missing and the
    // second with it present.
    const std::filesystem::path program = programDir.Path() / "iot_service_shell.exe";
    {
        pb::TQrTradeReports reports(reporter, program);
        StartQrTradeReport(kPalmPayCode, reports);
        // The reports run in the background, so looking at the reporter without waiting could find
        // it empty merely because nothing had finished yet.
        reports.Wait();
        EXPECT_TRUE(reporter.Reports().empty());
        EXPECT_FALSE(reports.IotServiceOnline());
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next reports object is created.
    std::ofstream(program) << "service";
    pb::TQrTradeReports reports(reporter, program);
    StartQrTradeReport(kPalmPayCode, reports);
    // A code with a quote in it checks the escaping: it has to arrive as 28\"x inside the JSON, or
    // the text would end too early.
    StartQrTradeReport("28\"x", reports);
    reports.Wait();
    EXPECT_TRUE(reports.IotServiceOnline());
    std::vector<std::string> sent = reporter.Reports();
    // The two reports may finish in either order. Sorting makes the indexes stable: the texts are
    // the same up to the data value, where the code starting with 1 comes before the one starting
    // with 28.
    std::sort(sent.begin(), sent.end());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::string("{\"product\":\"datadriver\",\"scene\":\"trade\",\"method\":\"qr_code\",\"data\":\"")
                           + kPalmPayCode + "\"}");
    EXPECT_EQ(sent[1], "{\"product\":\"datadriver\",\"scene\":\"trade\",\"method\":\"qr_code\",\"data\":\"28\\\"x\"}");
    // The log shows the start, the end and the success of the reports, while the pay code itself
    // must not appear, which the destructor checks after this test as well.
    const std::string log = ReadBoxLog();
    EXPECT_THAT(log, HasSubstr("start_online"));
    EXPECT_THAT(log, HasSubstr("end_online:-1"));
    EXPECT_THAT(log, HasSubstr("success:"));
}

} // namespace
} // namespace checkout::box
