// The pay-code dialog's model: the shape, prefix and letter rules of the codes as one table, the
// code last used for a member, the UnionPay one-code member payment (with the payment
// service's signing on loopback), device codes that win over the edit or are dropped, the
// customer-scan and Ruyi modes, and the box page with the day's pre-order number from the
// template database.
#include "OnlineCheckoutFixture.h"
#include "checkout/paycode/BankInputModel.h"
#include "checkout/paycode/PayCodeModel.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/payment/PayCodeLookups.h"
#include "services/allpay/AllpayResponses.h"

namespace checkouttest {
namespace {

using testsupport::PromptKind;
using ::testing::HasSubstr;

class PayCodeModelTest : public OnlineCheckoutTest
{
protected:
    checkout::TPayCodeParts Parts()
    {
        checkout::TPayCodeParts parts{prompt, memos};
        parts.BookCode = "4021";
        parts.TenantLists = &tenants;
        parts.PaymentTypeUsable = [this](const std::string &name, int purpose) {
            return oneCodeUsable && name == "银联一码付" && purpose == 1;
        };
        parts.ReadMemberByPayCode = [this](const std::string &code) -> std::unique_ptr<model::TCustomerDTO> {
            asked.push_back(code);
            if (!member)
                return nullptr;
            return std::unique_ptr<model::TCustomerDTO>(static_cast<model::TCustomerDTO *>(member->Clone().release()));
        };
        parts.GetSigns = [this](const std::string &userName, const std::string &cardId) {
            return till.Services().Allpay()->GetSignsV2(kAppId, kSecret, "4021", 12, userName, cardId);
        };
        parts.AllpayInitialised = &initialised;
        parts.LoadAllpayParams = [this] { ++loads; };
        return parts;
    }
    struct Outcome
    {
        bool Ok = false;
        std::string PayType;
        std::string Code;
    };
    Outcome Try(const std::string &text, checkout::TPayCodeParts parts)
    {
        checkout::TPayCodeRequest request;
        request.Amount = 12.5;
        checkout::PayCodeModel model(std::move(parts), request);
        model.OnShow();
        model.SetText(text);
        Outcome out;
        out.Ok = model.Ok();
        out.PayType = model.PayTypeName();
        out.Code = model.Code();
        if (!out.Ok)
            model.Cancel();
        return out;
    }
    Outcome Try(const std::string &text) { return Try(text, Parts()); }

    params::TPayCodeMemos memos;
    bool oneCodeUsable = false;
    std::unique_ptr<model::TCustomerDTO> member;
    std::vector<std::string> asked;
    std::atomic<bool> initialised{false};
    int loads = 0;
};

TEST_F(PayCodeModelTest, CodesAsOneTable)
{
    struct Case
    {
        std::string Code;
        const char *PayType; // null: refused with the text
        const char *Refusal;
    };
    const Case cases[] = {
        {std::string(33, '2'), nullptr, "付款码长度不合法，请扫描正确的付款码！"},
        {"28" + std::string(30, '1'), "支付宝", ""},
        {"14" + std::string(16, '3'), "微信支付", ""},
        {"62" + std::string(17, '3'), "云闪付", ""},
        {"51" + std::string(15, '3'), "翼支付", ""},
        {"810086" + std::string(12, '3'), "移动和包支付", ""},
        {"0100" + std::string(15, '3'), "数字人民币", ""},
        {"0100" + std::string(16, '3'), "支付宝", ""},
        {std::string(16, '2'), nullptr, "付款码输入不合法，请重新扫描！"},
        {"2876543210987654a3", nullptr, "付款码输入不合法（带字母），请重新扫描！"},
        {"  １４" + std::string(16, '5') + " ", "微信支付", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        if (!c.PayType)
            prompt.ExpectMessage(c.Refusal);
        const Outcome out = Try(c.Code);
        EXPECT_EQ(out.Ok, c.PayType != nullptr);
        if (c.PayType) {
            EXPECT_EQ(out.PayType, c.PayType);
        }
    }
    EXPECT_EQ(Try(cases[std::size(cases) - 1].Code).Code, "14" + std::string(16, '5'));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(loads, 1) << "the parameters are loaded once";
    EXPECT_THAT(LogText(), HasSubstr("input pay_code: **************5555\n"));
}

TEST_F(PayCodeModelTest, TheLastMemberCodeAndTheOneCodeMember)
{
    memos.SetLastMemberPayCode(kPayCode);
    prompt.ExpectMessage("当前微信付款码已被使用，请顾客刷新付款码后重新扫描！");
    EXPECT_FALSE(Try(kPayCode).Ok);

    oneCodeUsable = true;
    prompt.ExpectMessage("会员付款码未找到对应的会员记录！");
    EXPECT_FALSE(Try("621234567890").Ok);
    EXPECT_EQ(asked, std::vector<std::string>{"621234567890"});

    member = std::make_unique<model::TCustomerDTO>();
    member->ContractId = "C77";
    prompt.ExpectConfirm("该会员已开通会员一码付，可直接免密支付，是否确认支付？").Answer(true);
    const Outcome contract = Try("621234567890");
    EXPECT_TRUE(contract.Ok);
    EXPECT_EQ(contract.PayType, "银联一码付,C77");

    member->ContractId.clear();
    member->CodePaymentLocation = "LOC";
    member->IdName = "李四";
    member->IdCard = "330101";
    prompt.ExpectConfirm("该会员已开通银联一码付，可直接免密支付，是否确认支付？").Answer(true);
    prompt.ExpectMessage("会员付款码对应的会员签约状态异常！");
    EXPECT_FALSE(Try("621234567890").Ok);
    EXPECT_EQ(Calls("payRpc.getSignsV2"), 1u);

    member->CodePaymentLocation.clear();
    prompt.ExpectMessage("会员付款码对应的会员未签约！");
    EXPECT_FALSE(Try("621234567890").Ok);
}

TEST_F(PayCodeModelTest, DeviceCodesWinOrAreDropped)
{
    // Box mode 1: the box's code replaces what the scanner left in the edit.
    checkout::TPayCodeParts parts = Parts();
    parts.Devices.BoxMode = 1;
    {
        checkout::TPayCodeRequest request;
        request.AcceptDeviceCodes = true;
        checkout::PayCodeModel model(parts, request);
        model.OnShow();
        ASSERT_TRUE(model.FillDeviceCode("281111111111111111", false));
        model.SetText("282222222222222222");
        EXPECT_TRUE(model.Ok());
        EXPECT_EQ(model.Code(), "281111111111111111");
        EXPECT_TRUE(model.FromDevice());
        // closed: a later code is dropped
        EXPECT_FALSE(model.DeliverDeviceCode("283333333333333333", false));
    }
    EXPECT_FALSE(memos.WaitingForPayCode.load());

    // Box mode 3: three parts are no NFC code (not shown: the code came from the device).
    parts.Devices.BoxMode = 3;
    {
        checkout::TPayCodeRequest request;
        request.AcceptDeviceCodes = true;
        checkout::PayCodeModel model(parts, request);
        model.OnShow();
        EXPECT_FALSE(model.DeliverDeviceCode("281111111111111111,u1,u2", false));
        EXPECT_EQ(model.Refusal(), "NFC付款码长度不合法，请扫描正确的付款码！");
        EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Open);
        // a dialog that takes no device codes drops them
        checkout::TPayCodeRequest plain;
        checkout::PayCodeModel closedToDevices(parts, plain);
        closedToDevices.OnShow();
        EXPECT_FALSE(closedToDevices.DeliverDeviceCode("281111111111111111,u1", false));
        EXPECT_EQ(closedToDevices.Text(), "");
    }

    // Mode 3 through InputOnlinePayCode: the first of two parts is the code.
    std::string code;
    std::string payType = "支付宝";
    ASSERT_TRUE(checkout::InputOnlinePayCode(
        [](checkout::PayCodeModel &model) { model.DeliverDeviceCode("281111111111111111,uid9", false); }, parts,
        code, payType, false, true, 12.5));
    EXPECT_EQ(code, "281111111111111111");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PayCodeModelTest, TheCustomerScanAndRuyiModes)
{
    checkout::TPayCodeParts parts = Parts();
    parts.Mode = "顾客扫码";
    std::string code;
    std::string payType;
    ASSERT_TRUE(checkout::InputOnlinePayCode([](checkout::PayCodeModel &model) { model.ChoosePayType("微信支付"); },
                                             parts, code, payType, false, false, 5));
    EXPECT_EQ(payType, "微信支付");
    EXPECT_EQ(code, "");

    parts.Mode = "如意支付";
    prompt.ExpectMessage("请设置如意设备号！");
    EXPECT_FALSE(checkout::InputOnlinePayCode({}, parts, code, payType, false, false, 5));
    parts.RuyiSerial = "RY-1";
    EXPECT_TRUE(checkout::InputOnlinePayCode({}, parts, code, payType, false, false, 5));
    EXPECT_EQ(payType, "支付宝");
}

TEST_F(PayCodeModelTest, TheBoxPageOfModeThree)
{
    localdb::RegisterLocalDbServices();
    Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('4020', '测试二')");
    auto gift = services::rpc::CoGiftRpcService::Create(till.callers);
    std::vector<checkout::TPayCodeBoxPage> pages;
    checkout::TPayCodeParts parts = Parts();
    parts.Devices.BoxMode = 3;
    parts.Devices.CardProgramme = [&] { return params::GetAbcpCardConfig(*gift); };
    parts.Devices.NextPreOrderNo = [this] {
        return orders.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "1001", 7, "20240301");
    };
    parts.Devices.SendBoxPage = [&](const checkout::TPayCodeBoxPage &page) { pages.push_back(page); };
    auto show = [&](bool hasCustomer) {
        checkout::TPayCodeRequest request;
        request.Caller = checkout::PayCodeCaller::ForOrder;
        request.Amount = 20;
        request.OrderHasCustomer = hasCustomer;
        checkout::PayCodeModel model(parts, request);
        model.OnShow();
        model.Cancel();
    };
    show(false);
    server.Tenant("4021").SetDataSet(
        "bpCard", {{"app_id", "A1"}, {"provider_id", "P1"}, {"template_id", "T1"}, {"extemplate_id", "E1"}});
    params::Session().Cache().RemoveCache(params::kAbcpCardResource);
    show(false);
    show(true);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_FALSE(pages[0].OpenCardPage);
    EXPECT_TRUE(pages[1].OpenCardPage);
    EXPECT_FALSE(pages[2].OpenCardPage);
    EXPECT_EQ(pages[0].Mode, 3);
    EXPECT_DOUBLE_EQ(pages[0].Amount, 20);
    EXPECT_FALSE(pages[0].PreOrderNo.empty());
    EXPECT_EQ(pages[0].PreOrderNo, orders.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "1001", 7, "20240301"));
    localdb::UnregisterLocalDbServices();
}

} // namespace
} // namespace checkouttest

namespace checkouttest {
namespace {

class BankInputTest : public OnlineCheckoutTest
{
};

TEST_F(BankInputTest, RuralCreditCodesPayThroughTheBanksChannels)
{
    struct Case
    {
        std::string Text;
        const char *Channel; // null: refused (or nothing done)
        const char *Message;
    };
    const Case cases[] = {
        {"１３" + std::string("１２３４５６７８９０１２３４５６"), "浙江农信微信支付", nullptr},
        {"28" + std::string(15, '7'), "浙江农信支付宝", nullptr},
        {std::string(16, '1'), nullptr, "付款码输入不合法，请重新扫描！"},
        {std::string(33, '1'), nullptr, "付款码长度不合法，请扫描正确的付款码！"},
        {"   ", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        model::TCardDeposit deposit;
        deposit.DepositCash = 50;
        deposit.DepositPaymentTypeName = "农信线上结算";
        if (c.Message)
            prompt.ExpectMessage(c.Message);
        const bool ok = checkout::ShowBankInputForDeposit(
            [&](checkout::BankInputModel &model) {
                EXPECT_EQ(model.BalanceText(), "支付金额：50.00");
                model.SetText(c.Text);
                model.Ok();
            },
            prompt, deposit, false, false);
        EXPECT_EQ(ok, c.Channel != nullptr);
        EXPECT_EQ(deposit.DepositPaymentTypeName, c.Channel ? c.Channel : "农信线上结算");
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(std::string(16, '1'))));
}

} // namespace
} // namespace checkouttest
