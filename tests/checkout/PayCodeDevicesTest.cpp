// The pay-code dialog fed by its devices: the simulated payment box and palm-pay device call back
// from their own threads, the links post to the user-interface thread (the test's queue) and the
// open dialog takes the code there, runs its OK once, answers the palm's member queries and sends
// the palm's start and stop notices as the SDK version allows.
#include "OnlineCheckoutFixture.h"
#include "PaymentDeviceSims.h"
#include "checkout/paycode/PayCodeModel.h"
#include "services/rpc/GiftRpcService.h"

#include <thread>

namespace checkouttest {
namespace {

using ::testing::HasSubstr;
namespace pb = platform::paybox;

class PayCodeDevicesTest : public OnlineCheckoutTest, public PaymentDeviceSims
{
protected:

    checkout::TPayCodeParts Parts(checkout::TPayCodeDeviceFeed &feed, int boxMode)
    {
        checkout::TPayCodeParts parts{prompt, memos};
        parts.BookCode = "4021";
        parts.Devices = feed.Devices(boxMode);
        parts.Devices.NextPreOrderNo = [] { return std::string("PRE0001"); };
        parts.Devices.ReadMemberByOpenId = [this](const std::string &openId) -> std::unique_ptr<model::TCustomerDTO> {
            readOpenIds.push_back(openId);
            if (openId != "oMember")
                return nullptr;
            auto member = std::make_unique<model::TCustomerDTO>();
            member->CustomerId = 9001;
            member->Level = 1;
            member->Phone = "13800000000";
            return member;
        };
        return parts;
    }
    checkout::box::TPaymentBoxLink BoxLink(int mode) { return checkout::box::TPaymentBoxLink(BoxEnv(mode)); }
    std::vector<pb::TSimulatedPalmDevice::Sent> PalmSends(int msgId) const
    {
        std::vector<pb::TSimulatedPalmDevice::Sent> sent;
        for (const auto &s : palm.Sends())
            if (s.MsgId == msgId)
                sent.push_back(s);
        return sent;
    }

    params::TPayCodeMemos memos;
    std::vector<std::string> readOpenIds;
};

std::string NfcScan(const std::string &code, const std::string &uid)
{
    return R"({"result":{"code":1000,"extInfo":"{\"barCode\":\")" + code + R"(\",\"openResult\":1,\"alipayUid\":\")"
           + uid + R"(\"}"}})";
}

TEST_F(PayCodeDevicesTest, ABoxScanFromTheBoxThreadRunsOkOnceOnTheUserInterfaceThread)
{
    checkout::box::TPaymentBoxLink link(BoxLink(3));
    checkout::TPayCodeDeviceFeed feed(&link, nullptr);
    std::string code;
    std::string payType = "支付宝";
    int changes = 0;
    const bool ok = checkout::InputOnlinePayCode(
        [&](checkout::PayCodeModel &model) {
            model.SetChanged([&] { ++changes; });
            // the show sent the NFC cashier page; the box answers through that request
            const auto pages = box.CallsOf("abcp_start_service");
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_EQ(pages[0].Second, "BPaaSCashier");
            EXPECT_THAT(pages[0].Json, HasSubstr("\"page\": \"cashier\""));
            EXPECT_THAT(pages[0].Json, HasSubstr("PRE0001"));
            model.SetText("280000000000000001");
            box.DeliverEvent(1000, NfcScan(kPayCode, "2088uid"));
            box.Drain();
            EXPECT_NE(box.AnswerThread(), std::this_thread::get_id());
            EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Open) << "nothing ran on the box's thread";
            dispatcher.RunPending();
            EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Ok);
            EXPECT_EQ(model.Code(), std::string(kPayCode) + ",2088uid");
            EXPECT_TRUE(model.FromDevice());
            // a second scan finds the dialog closed
            box.DeliverEvent(1000, NfcScan("281111111111111111", "2088uid"));
            RunDelivered();
            EXPECT_EQ(model.Code(), std::string(kPayCode) + ",2088uid");
        },
        Parts(feed, 3), code, payType, false, true, 30);
    ASSERT_TRUE(ok);
    EXPECT_EQ(code, kPayCode) << "the first of the two parts";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(feed.OpenDialog(), nullptr);
    // no dialog: the box's codes are dropped
    box.DeliverEvent(1000, NfcScan("282222222222222222", "2088uid"));
    RunDelivered();
    const std::string text = LogText();
    EXPECT_THAT(text, HasSubstr("支付盒子事件无等待的付款码窗口，已丢弃"));
    EXPECT_THAT(text, HasSubstr("str_keybd:"));
    EXPECT_THAT(text, HasSubstr("end_keybd"));

    // With the card programme and no customer on the order, the open-card-and-pay page.
    checkout::TPayCodeParts withCard = Parts(feed, 3);
    withCard.Devices.CardProgramme = [] {
        auto card = std::make_unique<services::rpc::TBpCardJson>();
        card->AppId = "A1";
        card->ProviderId = "P1";
        card->TemplateId = "T1";
        return card;
    };
    for (const bool hasCustomer : {false, true}) {
        checkout::TPayCodeRequest request;
        request.Caller = checkout::PayCodeCaller::ForOrder;
        request.OrderHasCustomer = hasCustomer;
        checkout::PayCodeModel model(withCard, request);
        model.OnShow();
        model.Cancel();
        const std::string page = box.CallsOf("abcp_start_service").back().Json;
        EXPECT_THAT(page, HasSubstr(hasCustomer ? "\"page\": \"cashier\"" : "\"page\": \"opencardpay\""))
            << hasCustomer;
    }

    // While NFC reading is suppressed the box's code fills nothing.
    memos.NfcSuppressed = true;
    checkout::TPayCodeRequest request;
    request.AcceptDeviceCodes = true;
    checkout::PayCodeModel suppressed(Parts(feed, 3), request);
    suppressed.OnShow();
    box.DeliverEvent(1000, NfcScan("283333333333333333", "2088uid"));
    RunDelivered();
    EXPECT_EQ(suppressed.Text(), "");
    EXPECT_EQ(suppressed.State(), checkout::PayCodeModel::Closed::Open);
}

TEST_F(PayCodeDevicesTest, ThePalmDevicesMessagesAsOneTable)
{
    struct Case
    {
        const char *Name;
        std::string Version;
        int MsgId;
        std::string Record;
        // what the device is answered (7007), empty: nothing
        std::string Answer;
        // the filled code, empty: the dialog stays open with nothing filled
        std::string Code;
        std::string LastPalmOpenId;
        const char *Logged;
    };
    const std::string pay = kPayCode;
    const Case cases[] = {
        {"scanner member", "2.0.18", 7007,
         R"({"pay_code":")" + pay + R"(","open_id":"oMember","source":"scanner","session_id":"s1","msg_id":"m1"})",
         R"("is_member":true,"user_id":"9001")", pay + ",oMember", "", "扫码会员查询发送成功"},
        {"scanner stranger", "2.0.18", 7007,
         R"({"pay_code":")" + pay + R"(","open_id":"oNobody","source":"scanner","session_id":"s2","msg_id":"m2"})",
         R"("is_member":false,"user_id":"0")", "", "oNobody", "会员注册发送成功"},
        {"palm cancel", "2.0.17", 7008, R"({"pay_code":")" + pay + R"(","open_id":"oMember","action_type":"cancel"})",
         "", "", "", "hand付款取消"},
        {"palm pay", "2.0.17", 7008,
         R"({"pay_code":")" + pay + R"(","open_id":"oMember","action_type":"direct_pay"})", "", pay + ",oMember", "",
         "input pay_code: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        palm.SetVersion(c.Version);
        palmState.PalmSdkNewVersion = c.Version == "2.0.18";
        const std::size_t sentBefore = palm.Sends().size();
        checkout::box::TPalmLink link(PalmEnv());
        checkout::TPayCodeDeviceFeed feed(nullptr, &link);
        memos.SetLastPalmOpenId("");
        checkout::TPayCodeRequest request;
        request.Caller = checkout::PayCodeCaller::ForOrder;
        request.Amount = 12.34;
        checkout::PayCodeModel model(Parts(feed, 0), request);
        model.OnShow();
        palm.Deliver(c.MsgId, c.Record);
        RunDelivered();
        EXPECT_EQ(model.Code(), c.Code);
        EXPECT_EQ(model.State(),
                  c.Code.empty() ? checkout::PayCodeModel::Closed::Open : checkout::PayCodeModel::Closed::Ok);
        if (c.Code.empty())
            model.Cancel();
        EXPECT_EQ(memos.LastPalmOpenId(), c.LastPalmOpenId);
        const auto sends = palm.Sends();
        std::vector<int> ids;
        std::string answer;
        for (std::size_t i = sentBefore; i < sends.size(); ++i) {
            ids.push_back(sends[i].MsgId);
            if (sends[i].MsgId == 7007)
                answer = sends[i].Json;
        }
        std::vector<int> expected;
        if (c.Version == "2.0.18")
            expected.push_back(7010);
        if (!c.Answer.empty())
            expected.push_back(7007);
        if (c.Version == "2.0.18")
            expected.push_back(7011); // on OK as on cancel
        EXPECT_EQ(ids, expected);
        if (!c.Answer.empty()) {
            EXPECT_THAT(answer, HasSubstr(c.Answer));
        }
        EXPECT_THAT(LogText(), HasSubstr(c.Logged));
    }
    const auto starts = PalmSends(7010);
    ASSERT_FALSE(starts.empty());
    EXPECT_THAT(starts[0].Json, HasSubstr("\"total_amount\":1234"));
    EXPECT_EQ(readOpenIds, (std::vector<std::string>{"oMember", "oNobody"}));

    // No dialog waits: the device's record is dropped.
    checkout::box::TPalmLink link(PalmEnv());
    {
        checkout::TPayCodeDeviceFeed feed(nullptr, &link);
        checkout::PayCodeModel model(Parts(feed, 0), {});
        model.OnShow();
        model.Cancel();
        palm.Deliver(7008, R"({"pay_code":")" + pay + R"(","open_id":"oMember","action_type":"direct_pay"})");
        RunDelivered();
        EXPECT_EQ(model.Code(), "");
    }
    EXPECT_THAT(LogText(), HasSubstr("刷掌消息无等待的付款码窗口，已丢弃：7008"));
}

} // namespace
} // namespace checkouttest
