// The devices of an online settlement against the tenant server's payment ledger: the buyer's
// code from the scan dialog fed by the simulated payment box and palm device (calling back from
// their own threads), a cancelled entry putting the box back on its page and paying nothing,
// the box of mode 2 paying an order numbered (and voided when cancelled) for it, nothing sent to
// a box that has not reported ready, and the TaoXianDa order created before an Alipay payment.
#include "OnlineCheckoutFixture.h"
#include "OperationLogs.h"
#include "PaymentDeviceSims.h"
#include "calc/OrderTotals.h"
#include "checkout/online/OnlineMemberStep.h"
#include "checkout/online/OnlinePayDeviceStep.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/paycode/PayCodeModel.h"
#include "checkout/snapshot/OrderSnapshotStore.h"

#include <nlohmann/json.hpp>

namespace checkouttest {
namespace {

namespace pb = platform::paybox;
using ::testing::HasSubstr;

std::string DeviceStepNfcScan(const std::string &code, const std::string &uid)
{
    return R"({"result":{"code":1000,"extInfo":"{\"barCode\":\")" + code + R"(\",\"openResult\":1,\"alipayUid\":\")"
           + uid + R"(\"}"}})";
}

//! "page/operateType" of every page the box was sent.
std::vector<std::string> DeviceStepPages(const pb::TSimulatedPaymentBox &box)
{
    std::vector<std::string> pages;
    for (const auto &call : box.CallsOf("abcp_start_service")) {
        const auto json = nlohmann::json::parse(call.Json);
        pages.push_back(json.value("page", "") + "/" + json.value("operateType", ""));
    }
    return pages;
}

class OnlinePayDeviceStepTest : public OnlineCheckoutTest, public PaymentDeviceSims
{
protected:
    OnlinePayDeviceStepTest()
    {
        palmState.PalmSdkNewVersion = true;
        palm.SetVersion("2.0.18");
    }

    std::unique_ptr<checkout::box::TPaymentBoxLink> BoxLink(int mode)
    {
        return std::make_unique<checkout::box::TPaymentBoxLink>(BoxEnv(mode));
    }
    std::unique_ptr<checkout::box::TPalmLink> PalmLink()
    {
        return std::make_unique<checkout::box::TPalmLink>(PalmEnv());
    }

    //! The scan dialog over the devices' feed; `customer` plays what happens while it is open.
    checkout::online::TOnlinePayDeviceParts DeviceParts(checkout::TPayCodeDeviceFeed &feed, int mode,
                                                         std::function<void(checkout::PayCodeModel &)> customer)
    {
        checkout::online::TOnlinePayDeviceParts parts{screen};
        parts.Box = boxLink.get();
        parts.EnterCode = [this, &feed, mode, customer](const model::TPosOrder &order, double amount,
                                                        checkout::online::TOnlinePayCodeEntry &entry) {
            checkout::TPayCodeParts codeParts{prompt, memos};
            codeParts.BookCode = "4021";
            codeParts.Devices = feed.Devices(mode);
            codeParts.Devices.NextPreOrderNo = [] { return std::string("PRE0001"); };
            codeParts.Mode = till.alipayType;
            codeParts.RuyiSerial = ruyiSerial;
            entry.PayType = entry.PayType.empty() ? "支付宝" : entry.PayType;
            return checkout::InputOnlinePayCodeForOrder(customer, std::move(codeParts), order, entry.Code,
                                                        entry.PayType, !order.CustomerId.empty(),
                                                        entry.DeviceMember, entry.FromDevice, amount);
        };
        parts.EnterBoxCode = [this, customer](const std::string &boxOrderNo, double amount,
                                              checkout::online::TOnlinePayCodeEntry &entry) {
            boxOrderNos.push_back(boxOrderNo);
            checkout::TPayCodeParts codeParts{prompt, memos};
            std::string extra;
            entry.PayType = "支付宝";
            return checkout::InputOnlinePayCodeForBox(customer, std::move(codeParts), boxOrderNo, entry.Code,
                                                      entry.PayType, extra, entry.FromDevice, amount);
        };
        parts.TaoXianDaStore = [this] { return taoXianDa; };
        parts.TaoXianDa.BookCode = "4021";
        parts.TaoXianDa.BranchNum = 12;
        parts.TaoXianDa.Allpay = till.Services().Allpay;
        return parts;
    }

    checkout::OnlinePayOutcomeOfFlow Run(checkout::online::TOnlinePayDeviceStep &deviceStep,
                                         std::unique_ptr<model::TPosOrder> order)
    {
        checkout::online::TOnlineMemberPorts memberPorts{prompt, {}};
        memberPorts.PalmReady = true;
        memberPorts.Members.ReadBuyerId = [](const std::string &) { return std::string(); };
        checkout::online::TOnlineMemberStep member(std::move(memberPorts));
        checkout::OnlinePaymentFlowParts parts{prompt, registry, screen, orders, snapshots, payer, appeal,
                                               CommitParts(), [] { return true; }, &member};
        parts.MachineId = [] { return std::string("MAC-1"); };
        parts.DeviceStep = &deviceStep;
        checkout::OnlinePaymentFlow flow(std::move(parts));
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        flow.PayOnline(std::move(order), "", "", false,
                       [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        EXPECT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        return got ? std::move(*got) : checkout::OnlinePayOutcomeOfFlow{};
    }
    std::unique_ptr<model::TPosOrder> Sale(double money = 12.5)
    {
        auto order = MakeOrder({{100, money}});
        calc::RecalcPosOrder(*order, false, 0);
        return order;
    }
    ScopedOperationLogs operationLogs;
    testsupport::ManualScheduler scheduler;
    PayScreenDevices screen;
    params::TPayCodeMemos memos;
    std::unique_ptr<checkout::box::TPaymentBoxLink> boxLink;
    checkout::OnlinePayProgressModel progress{[this](const std::string &no) { return orders.Read(no); }};
    checkout::OnlinePaymentWorker worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment payer{{scheduler, worker, progress, prompt, screen, till.Services(), "RY-1"}};
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    LedgerAppeal appeal{till};
    std::vector<std::string> boxOrderNos;
    bool taoXianDa = false;
    std::string ruyiSerial;
};

TEST_F(OnlinePayDeviceStepTest, TheRuyiDevicePaysTheSaleUnderItsNumberWithoutACode)
{
    // The Ruyi device takes the money itself: the scan dialog answers at once without a code,
    // and the sale is paid at the device under the order's own number.
    struct Case
    {
        const char *name;
        const char *serial;
        int result;
    };
    const std::vector<Case> cases = {
        {"the device's serial set: paid at the device", "RY-1", checkout::kOnlinePayPaid},
        {"no serial: nothing paid", "", checkout::kOnlinePayStay},
    };
    till.alipayType = checkout::kRuyiMode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ruyiSerial = c.serial;
        if (ruyiSerial.empty())
            prompt.ExpectMessage("请设置如意设备号！");
        checkout::TPayCodeDeviceFeed feed(nullptr, nullptr);
        bool dialogShown = false;
        checkout::online::TOnlinePayDeviceStep deviceStep(
            DeviceParts(feed, 0, [&dialogShown](checkout::PayCodeModel &) { dialogShown = true; }));
        const std::size_t paymentsBefore = Ledger().Count("payment");
        const std::size_t sentBefore = Calls("ruyiRpc.payByRuyi");
        checkout::OnlinePayOutcomeOfFlow outcome = Run(deviceStep, Sale());
        EXPECT_EQ(outcome.Result, c.result) << LogText();
        EXPECT_FALSE(dialogShown) << "no code is asked of the cashier";
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Calls("payRpc.payByBarcode"), 0u);
        if (c.result != checkout::kOnlinePayPaid) {
            EXPECT_EQ(Ledger().Count("payment"), paymentsBefore);
            EXPECT_EQ(Calls("ruyiRpc.payByRuyi"), sentBefore);
            continue;
        }
        ASSERT_NE(outcome.Order, nullptr);
        EXPECT_EQ(Calls("ruyiRpc.payByRuyi"), sentBefore + 1);
        const auto paid = Ledger().Find("payment", outcome.Order->OrderNo);
        ASSERT_TRUE(paid) << "paid under the order's own number";
        EXPECT_EQ(paid->Fen, 1250);
        EXPECT_EQ(paid->PayType, "如意支付");
        const auto stored = orders.Read(outcome.Order->OrderNo);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
        EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentMoney, 12.5);
    }
}

TEST_F(OnlinePayDeviceStepTest, TheBoxsCodeFromItsThreadPaysAndACancelledEntryPaysNothing)
{
    struct Case
    {
        const char *name;
        int mode;
        bool ready;
        // the customer scans on the box (else the cashier cancels the dialog)
        bool scans;
        int result;
        std::vector<std::string> pagesAfterShow;
    };
    const std::vector<Case> cases = {
        {"box mode 3 scanned", 3, true, true, checkout::kOnlinePayPaid, {"cashier/pop"}},
        {"box mode 3 cancelled", 3, true, false, checkout::kOnlinePayStay, {"cashier/pop"}},
        {"box mode 1 cancelled", 1, true, false, checkout::kOnlinePayStay, {"sku/show"}},
        {"a box not ready hears nothing", 3, false, false, checkout::kOnlinePayStay, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        flags.PayBoxConnected = c.ready;
        boxLink = BoxLink(c.mode);
        checkout::TPayCodeDeviceFeed feed(boxLink.get(), nullptr);
        std::size_t pagesAtShow = 0;
        checkout::online::TOnlinePayDeviceStep deviceStep(DeviceParts(feed, c.mode, [&](checkout::PayCodeModel &model) {
            pagesAtShow = DeviceStepPages(box).size();
            if (!c.scans) {
                model.Cancel();
                return;
            }
            box.DeliverEvent(1000, DeviceStepNfcScan(kPayCode, "2088uid"));
            box.Drain();
            EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Open) << "nothing ran on the box's thread";
            dispatcher.RunPending();
            EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Ok);
        }));
        const std::size_t paymentsBefore = Ledger().Count("payment");
        screen.Calls.clear();
        checkout::OnlinePayOutcomeOfFlow outcome = Run(deviceStep, Sale());
        EXPECT_EQ(outcome.Result, c.result) << LogText();
        const std::vector<std::string> pages = DeviceStepPages(box);
        EXPECT_EQ(std::vector<std::string>(pages.begin() + static_cast<std::ptrdiff_t>(pagesAtShow), pages.end()),
                  c.pagesAfterShow);
        EXPECT_EQ(Ledger().Count("payment"), paymentsBefore + (c.scans ? 1u : 0u));
        if (c.scans) {
            ASSERT_NE(outcome.Order, nullptr);
            EXPECT_TRUE(Ledger().Find("payment", outcome.Order->OrderNo));
        } else {
            EXPECT_NE(std::find(screen.Calls.begin(), screen.Calls.end(), "state:取消支付！"), screen.Calls.end());
        }
    }
    EXPECT_EQ(Orders(), 1) << "only the paid sale is stored";
    EXPECT_THAT(LogText(), HasSubstr("[NFC设备]读取支付宝Id为[2088uid]")) << "the payer id went to the member step";
}

TEST_F(OnlinePayDeviceStepTest, APaymentTheCashierConfirmsAfterItsAppealClosesTheBoxAndUploadsAsAPaidOne)
{
    // The reply of the payment is lost; the customer's phone shows it paid, the cashier says so,
    // the appeal finds it: the box and the upload go on as for a payment answered at once.
    struct Case
    {
        const char *name;
        int mode;
        // the customer scans on the box (else the cashier types the code)
        bool boxScans;
        std::vector<std::string> pagesAfterShow;
        std::size_t uploads;
    };
    const std::vector<Case> cases = {
        {"box mode 3: its NFC cashier page closes", 3, true, {"cashier/pop"}, 0},
        // mode 1 shows its paid page before the payment, whatever comes of it
        {"box mode 1, a typed code: the order is uploaded", 1, false, {"payResult/show"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        flags.PayBoxConnected = true;
        boxLink = BoxLink(c.mode);
        checkout::TPayCodeDeviceFeed feed(boxLink.get(), nullptr);
        std::size_t pagesAtShow = 0;
        checkout::online::TOnlinePayDeviceParts parts = DeviceParts(feed, c.mode, [&](checkout::PayCodeModel &model) {
            pagesAtShow = DeviceStepPages(box).size();
            if (!c.boxScans) {
                model.SetText(kPayCode);
                EXPECT_TRUE(model.Ok());
                return;
            }
            box.DeliverEvent(1000, DeviceStepNfcScan(kPayCode, "2088uid"));
            box.Drain();
            dispatcher.RunPending();
        });
        std::vector<std::string> uploaded;
        parts.UploadIotOrder = [&uploaded](const model::TPosOrder &order, const std::string &origOrderNo) {
            uploaded.push_back(origOrderNo + "/" + order.OrderMemo);
        };
        checkout::online::TOnlinePayDeviceStep deviceStep(std::move(parts));
        server.PlanFault("payRpc.payByBarcode", {fakecenter::TenantFault::Kind::DropBeforeReply});
        prompt.Expect(testsupport::PromptKind::OrderConfirm).Answer(true);
        checkout::OnlinePayOutcomeOfFlow outcome = Run(deviceStep, Sale());
        ASSERT_EQ(outcome.Result, checkout::kOnlinePayPaid) << LogText();
        EXPECT_TRUE(prompt.AllAnswered());
        const std::vector<std::string> pages = DeviceStepPages(box);
        EXPECT_EQ(std::vector<std::string>(pages.begin() + static_cast<std::ptrdiff_t>(pagesAtShow), pages.end()),
                  c.pagesAfterShow);
        ASSERT_EQ(uploaded.size(), c.uploads);
        if (c.uploads > 0) {
            EXPECT_THAT(uploaded[0], HasSubstr("由收银员确认为支付成功")) << "the confirmed order, under its own number";
        }
    }
}

TEST_F(OnlinePayDeviceStepTest, ThePalmsPaymentCodeGoesWithoutItsOpenId)
{
    auto palmLink = PalmLink();
    checkout::TPayCodeDeviceFeed feed(nullptr, palmLink.get());
    const std::size_t sentBefore = palm.Sends().size();
    checkout::online::TOnlinePayDeviceStep deviceStep(DeviceParts(feed, 0, [&](checkout::PayCodeModel &model) {
        palm.Deliver(7008, std::string(R"({"pay_code":")") + kPayCode
                               + R"(","open_id":"oPalm","action_type":"direct_pay"})");
        RunDelivered();
        EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Ok);
    }));
    checkout::OnlinePayOutcomeOfFlow outcome = Run(deviceStep, Sale());
    ASSERT_EQ(outcome.Result, checkout::kOnlinePayPaid) << LogText();
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    std::vector<int> ids;
    for (std::size_t i = sentBefore; i < palm.Sends().size(); ++i)
        ids.push_back(palm.Sends()[i].MsgId);
    EXPECT_EQ(ids, (std::vector<int>{7010, 7011})) << "start on show, stop when the code came";
    EXPECT_THAT(LogText(), HasSubstr("[NFC设备]读取支付宝Id为[oPalm]")) << "the OpenId went to the member step";
}

TEST_F(OnlinePayDeviceStepTest, TheBoxOfMode2PaysANumberedOrderAndVoidsItWhenCancelled)
{
    flags.PayBoxConnected = true;
    boxLink = BoxLink(2);
    checkout::TPayCodeDeviceFeed feed(boxLink.get(), nullptr);
    checkout::online::TOnlinePayDeviceStep deviceStep(
        DeviceParts(feed, 2, [](checkout::PayCodeModel &model) { model.Cancel(); }));
    checkout::OnlinePayOutcomeOfFlow outcome = Run(deviceStep, Sale());
    EXPECT_EQ(outcome.Result, checkout::kOnlinePayStay);
    ASSERT_EQ(boxOrderNos.size(), 1u);
    EXPECT_FALSE(boxOrderNos[0].empty()) << "the box pays the order under its number";
    auto voided = orders.Read(boxOrderNos[0]);
    ASSERT_NE(voided, nullptr);
    EXPECT_EQ(voided->OrderMemo, "线上付款自动取消");
    EXPECT_EQ(voided->GetPaymentArray()->Count(), 0);
    const std::vector<std::string> pages = DeviceStepPages(box);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back(), "all/pop");
    bool logged = false;
    for (const auto &entry : operationLogs.Logs())
        logged = logged || (entry->RetailPosLogType == "整单取消" && entry->RetailPosLogMemo == "线上付款，用户自动取消");
    EXPECT_TRUE(logged);
    EXPECT_EQ(Ledger().Count("payment"), 0u);
}

TEST_F(OnlinePayDeviceStepTest, AnAlipayPaymentOfATaoXianDaStoreCreatesItsPlatformOrderFirst)
{
    taoXianDa = true;
    checkout::TPayCodeDeviceFeed feed(nullptr, nullptr);
    checkout::online::TOnlinePayDeviceStep deviceStep(DeviceParts(feed, 0, [](checkout::PayCodeModel &model) {
        model.SetText(kPayCode);
        EXPECT_TRUE(model.Ok());
    }));
    checkout::OnlinePayOutcomeOfFlow outcome = Run(deviceStep, Sale());
    ASSERT_EQ(outcome.Result, checkout::kOnlinePayPaid) << LogText();
    ASSERT_NE(outcome.Order, nullptr);
    EXPECT_TRUE(Ledger().Find("txdOrder", outcome.Order->OrderNo));
    EXPECT_EQ(Ledger().Count("payment"), 1u);
}

} // namespace
} // namespace checkouttest
