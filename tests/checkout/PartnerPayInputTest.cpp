// The partner payment dialogs against the tenant server's ledger "partner": the look-up and the
// balance rules, the amount cut to what is due, and a charge that is never sent twice nor taken
// on the cashier's word alone: a lost reply or a contested "not paid" is settled by the
// programme's pay log, a pay log that cannot answer gives the reference back, and an unknown
// Douyin payment blocks its reference.
#include "PartnerFixture.h"
#include "calc/OrderTotals.h"
#include "checkout/partners/PartnerPayInputModel.h"
#include "checkout/partners/PartnerRefunds.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/GiftRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace checkouttest {
namespace partner_pay_input {

using checkout::AmountOk;
using checkout::PartnerPayInputModel;
using checkout::PartnerPayKind;
using params::testing::OnlinePayTill;
using namespace std::chrono_literals;

constexpr const char *kMealCode = "288800001111222233";
constexpr const char *kGiftCode = "677700005555666677";
constexpr const char *kDouyinCode = "DY0000111122223333";

class PartnerPayInputTest : public PartnerTest
{
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        Tenant().SetDataSet(
            "partnerCards",
            {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 50}},
             {{"programme", "qel"}, {"code", kGiftCode}, {"company_id", "5"}, {"balance", 50}},
             {{"programme", "qel"}, {"code", kGiftCode}, {"company_id", "8"}, {"balance", 100}},
             {{"programme", "dy"}, {"code", kDouyinCode}, {"balance", 50}}});
        gift = Gift();
        refunds = std::make_unique<checkout::PartnerRefunds>(RefundPorts());
        order = MakeOrder({{100, 30}});
        calc::RecalcPosOrder(*order, true, 0);
        tender.PaymentAcctNO = "S-100";
    }

    std::unique_ptr<PartnerPayInputModel> Dialog(PartnerPayKind kind)
    {
        checkout::PartnerPayPorts ports{
            prompt, *gift, *refunds, *clock, "4021", 7, "20240301", "张三"};
        ports.MachineId = [] { return std::string("MAC-1"); };
        ports.KeepCharge = [this](const model::TPayment &p) {
            kept.push_back(p.PaymentPayBy + ":" + p.PaymentTransactionNo);
        };
        ports.KeepUnknown = [this](const model::TPayment &p) { unknown.insert(p.PaymentAcctNO); };
        ports.IsUnknown = [this](const std::string &reference) {
            return unknown.count(reference) > 0;
        };
        ports.BeginCharge = [this](const model::TPayment &p) { begun.push_back(p.PaymentAcctNO); };
        ports.DropCharge = [this](const model::TPayment &p) {
            dropped.push_back(p.PaymentAcctNO);
            unknown.erase(p.PaymentAcctNO);
        };
        std::vector<services::rpc::TQelCompany> companies{{"华东礼品", "5"}, {"总部礼品", "8"}};
        auto dialog = std::make_unique<PartnerPayInputModel>(
            kind, *order, tender, std::move(ports), companies);
        dialog->Show();
        return dialog;
    }

    std::unique_ptr<services::rpc::IGiftRpcService> gift;
    std::unique_ptr<checkout::PartnerRefunds> refunds;
    std::unique_ptr<model::TPosOrder> order;
    model::TPayment tender;
    std::vector<std::string> kept;
    std::set<std::string> unknown;
    std::vector<std::string> begun;
    std::vector<std::string> dropped;
};

TEST_F(PartnerPayInputTest, TheLookUpSetsWhatTheCodeMaySpendAndOkChargesAtMostTheBalanceDue)
{
    auto meal = Dialog(PartnerPayKind::MealCard);
    EXPECT_EQ(meal->Texts().Caption, std::string("餐卡消费"));
    EXPECT_EQ(meal->DueText(), "30.00");
    EXPECT_EQ(meal->AmountText(), "30.00");
    // OK before any look-up: the code may spend nothing
    prompt.ExpectMessage("本次使用餐卡金额[20.00]不能超过餐卡余额[0.00]，请重新输入！");
    EXPECT_EQ(meal->Ok("20"), AmountOk::FocusBack);
    EXPECT_EQ(meal->Ok("abc"), AmountOk::FocusBack);
    prompt.ExpectMessage("查询会员错误：卡不存在");
    meal->LookUp("000");
    meal->LookUp(std::string("  ") + kMealCode + " ");
    EXPECT_EQ(meal->CardBalanceText(), "50.00");
    EXPECT_TRUE(meal->CardBalanceRed());
    prompt.ExpectMessage("本次使用餐卡金额[60.00]不能超过餐卡余额[50.00]，请重新输入！");
    EXPECT_EQ(meal->Ok("60"), AmountOk::FocusBack);
    // 40 of a 30.00 balance: 30.00 is charged
    EXPECT_EQ(meal->Ok("40"), AmountOk::Closed);
    EXPECT_EQ(tender.PaymentPayBy, "餐卡");
    EXPECT_DOUBLE_EQ(tender.PaymentMoney, 30);
    EXPECT_DOUBLE_EQ(tender.PaymentPaid, 30);
    EXPECT_DOUBLE_EQ(tender.PaymentBalance, 0);
    EXPECT_EQ(tender.PaymentBillNo, kMealCode);
    EXPECT_EQ(tender.PaymentMachine, "MAC-1");
    const auto paid = Ledger().Find("payment", "S-100");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->Fen, 3000);
    EXPECT_EQ(paid->Request.at("sent").at("support_multi_pay"), false);
    EXPECT_EQ(paid->Request.at("sent").at("credentials"), kMealCode);
    EXPECT_EQ(tender.PaymentTransactionNo, paid->Request.at("answer").at("payment_log_id"));
    EXPECT_EQ(kept, std::vector<std::string>{"餐卡:" + tender.PaymentTransactionNo});
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayInputTest, AGiftCompanyPaysUnderItsNameAndTheUnlimitedCompanyNeedsNoBalance)
{
    auto company = Dialog(PartnerPayKind::GiftCompany);
    EXPECT_EQ(company->CompanyNames(), (std::vector<std::string>{"华东礼品", "总部礼品"}));
    EXPECT_EQ(company->SelectedCompany(), 0);
    prompt.ExpectMessage("请输入付款码！");
    company->LookUp("");
    // company "8": no limit, even before a look-up
    company->ChooseCompany(1);
    const std::string longCode = std::string(kGiftCode) + std::string(80, '9');
    company->LookUp(kGiftCode);
    EXPECT_EQ(company->CardBalanceText(), "  ");
    EXPECT_DOUBLE_EQ(company->CardBalance(), -1);
    EXPECT_FALSE(company->CardBalanceRed());
    EXPECT_EQ(company->Ok("12.5"), AmountOk::Closed);
    EXPECT_EQ(tender.PaymentPayBy, "总部礼品-第三方支付");
    EXPECT_EQ(tender.PaymentBillNo, "S-100");
    EXPECT_EQ(tender.PaymentAcctNO, "总部礼品");
    EXPECT_EQ(tender.PaymentAuditor, "8");
    EXPECT_EQ(tender.PaymentPaycode, kGiftCode);
    EXPECT_FALSE(tender.PaymentMemo.empty()) << "the company's out_log_id";

    // a pay code longer than 90 characters is not kept on the tender
    Tenant().SetDataSet(
        "partnerCards",
        {{{"programme", "qel"}, {"code", longCode}, {"company_id", "5"}, {"balance", 50}}});
    model::TPayment second;
    second.PaymentAcctNO = "S-101";
    checkout::PartnerPayPorts ports{prompt, *gift, *refunds, *clock, "4021", 7, "20240301", "张三"};
    PartnerPayInputModel other(
        PartnerPayKind::GiftCompany, *order, second, std::move(ports), {{"华东礼品", "5"}});
    other.Show();
    other.LookUp(longCode);
    EXPECT_EQ(other.Ok("10"), AmountOk::Closed);
    EXPECT_EQ(second.PaymentPaycode, "");
    EXPECT_EQ(Ledger().Count("payment"), 2u);
    const std::string logText = LogText();
    EXPECT_EQ(logText.find(kGiftCode), std::string::npos);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayInputTest, ALostReplyIsSettledByThePayLogAndNeverChargedTwice)
{
    // the reply is lost, the pay log shows the payment: taken with its log id, once
    fakecenter::TenantFault lost;
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("commonQxnPay", lost);
    auto meal = Dialog(PartnerPayKind::MealCard);
    meal->LookUp(kMealCode);
    EXPECT_EQ(meal->Ok("20"), AmountOk::Closed);
    EXPECT_EQ(Calls("commonQxnPay"), 1u);
    EXPECT_EQ(Calls("readQxnPayLog"), 1u);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(tender.PaymentTransactionNo,
              Ledger().Find("payment", "S-100")->Request.at("answer").at("payment_log_id"));

    // lost again, and the pay log cannot answer: the reference is given back and takes no
    // other payment
    tender.Assign(std::make_unique<model::TPayment>().get());
    tender.PaymentAcctNO = "S-200";
    server.PlanFault("commonQxnPay", lost);
    fakecenter::TenantFault down;
    down.What = fakecenter::TenantFault::Kind::Http500;
    server.PlanFault("readQxnPayLog", down);
    auto again = Dialog(PartnerPayKind::MealCard);
    again->LookUp(kMealCode);
    prompt.Expect(testsupport::PromptKind::
                      Message); // "第三方支付结果未知，已发起退款处理：餐卡支付错误：..."
    EXPECT_EQ(again->Ok("10"), AmountOk::FocusBack);
    EXPECT_EQ(
        prompt.Shown().back().text.rfind("第三方支付结果未知，已发起退款处理：餐卡支付错误：", 0),
        0u);
    EXPECT_TRUE(Ledger().Find("refund", "S-200"));
    prompt.Expect(testsupport::PromptKind::Message); // "第三方支付结果未知..."
    EXPECT_EQ(again->Ok("10"), AmountOk::FocusBack);
    EXPECT_EQ(Calls("commonQxnPay"), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayInputTest, AContestedNotPaidIsTakenOnlyWhenThePayLogShowsIt)
{
    // the company answers "not paid" although it holds the payment (booked under the reference
    // by an attempt whose answer it never gave): the cashier contests, the pay log shows it, the
    // charge is taken
    services::rpc::TQelConsumeRequst earlier;
    earlier.SystemBookCode = "4021";
    earlier.Credentials = kGiftCode;
    earlier.PosOrderNo = "S-100";
    earlier.UseMoney = 10;
    earlier.Id = "5";
    ASSERT_EQ(gift->QelCommonPay("4021", earlier)->PayState, 1);
    const auto question = [](const std::string &why) {
        return "支付失败[" + why
               + "], "
                 "请核实顾客段是否已扣款？核实客人手机上已支付成功请按【确定】继续"
                 "支付,无法核实请按【取消】返回重新结算！";
    };
    auto company = Dialog(PartnerPayKind::GiftCompany);
    company->LookUp(kGiftCode);
    prompt.ExpectConfirm(question("该订单已支付")).Answer(true);
    EXPECT_EQ(company->Ok("10"), AmountOk::Closed);
    EXPECT_EQ(Calls("readPayLog"), 1u);
    EXPECT_FALSE(tender.PaymentTransactionNo.empty());

    // not booked: contesting it does not make it paid
    tender.Assign(std::make_unique<model::TPayment>().get());
    tender.PaymentAcctNO = "S-300";
    auto refused = Dialog(PartnerPayKind::GiftCompany);
    refused->LookUp(kGiftCode);
    Tenant().SetDataSet(
        "partnerCards",
        {{{"programme", "qel"}, {"code", kGiftCode}, {"company_id", "5"}, {"balance", 5}}});
    prompt.ExpectConfirm(question("卡余额不足")).Answer(true);
    prompt.ExpectMessage("第三方支付支付错误：卡余额不足");
    EXPECT_EQ(refused->Ok("10"), AmountOk::FocusBack);
    // and the cashier's cancel stays too, without asking the pay log
    prompt.ExpectConfirm(question("卡余额不足")).Answer(false);
    prompt.ExpectMessage("第三方支付支付错误：卡余额不足");
    EXPECT_EQ(refused->Ok("10"), AmountOk::FocusBack);
    EXPECT_EQ(Calls("readPayLog"), 2u);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayInputTest, AReplyThatSaysNeitherPaidNorRefusedIsSettledByThePayLog)
{
    // the programme books and answers a bare result code: no refusal, the pay log decides
    fakecenter::TenantFault booked;
    booked.What = fakecenter::TenantFault::Kind::ResultCode;
    booked.Message = "处理中";
    booked.AfterEffect = true;
    server.PlanFault("commonQxnPay", booked);
    auto meal = Dialog(PartnerPayKind::MealCard);
    meal->LookUp(kMealCode);
    EXPECT_EQ(meal->Ok("10"), AmountOk::Closed);
    EXPECT_EQ(Calls("readQxnPayLog"), 1u);
    EXPECT_EQ(tender.PaymentTransactionNo,
              Ledger().Find("payment", "S-100")->Request.at("answer").at("payment_log_id"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayInputTest, AnUnknownDouyinPaymentBlocksItsReference)
{
    fakecenter::TenantFault lost;
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("commonDyPay", lost);
    auto douyin = Dialog(PartnerPayKind::DouyinCard);
    douyin->LookUp(kDouyinCode);
    prompt.Expect(testsupport::PromptKind::Message); // "抖音卡支付错误：..."
    EXPECT_EQ(douyin->Ok("10"), AmountOk::FocusBack);
    EXPECT_EQ(prompt.Shown().back().text.rfind("抖音卡支付错误：", 0), 0u);
    EXPECT_EQ(unknown, std::set<std::string>{"S-100"});
    prompt.ExpectMessage("抖音惠享卡支付结果未知，请核实后再操作！");
    EXPECT_EQ(douyin->Ok("10"), AmountOk::FocusBack);
    EXPECT_EQ(Calls("commonDyPay"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayInputTest, AChargeOfItsReferenceLeftOpenIsReadBackBeforeAnotherIsSent)
{
    const auto payDirectly = [this](const std::string &reference) {
        services::rpc::TQelConsumeRequst pay;
        pay.SystemBookCode = "4021";
        pay.Credentials = kMealCode;
        pay.PosOrderNo = reference;
        pay.UseMoney = 10;
        ASSERT_EQ(gift->QxnCommonPay("4021", pay)->PayState, 1);
    };
    struct Case
    {
        const char *Reference;
        bool Booked;
        bool PayLogDown;
        AmountOk Result;
        std::size_t Sent; //!< the dialog's own pay calls
    };
    const Case cases[] = {
        // the programme holds it: taken as it was booked, nothing sent
        {"S-400", true, false, AmountOk::Closed, 0},
        // it proves it does not: dropped, and this one charged
        {"S-500", false, false, AmountOk::Closed, 1},
        // it cannot tell: nothing sent, the cashier told with the reference
        {"S-600", true, true, AmountOk::FocusBack, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Reference);
        tender.Assign(std::make_unique<model::TPayment>().get());
        tender.PaymentAcctNO = c.Reference;
        unknown.insert(c.Reference); // a till stopped inside the call left it in flight
        if (c.Booked)
            payDirectly(c.Reference);
        if (c.PayLogDown)
            server.PlanFault("readQxnPayLog", {fakecenter::TenantFault::Kind::Http502});
        const std::size_t before = Calls("commonQxnPay");
        auto meal = Dialog(PartnerPayKind::MealCard);
        meal->LookUp(kMealCode);
        if (c.PayLogDown)
            prompt.ExpectMessage(std::string("单据[") + c.Reference + "]的餐卡支付结果未知，请核实后再操作！");
        EXPECT_EQ(meal->Ok("10"), c.Result);
        EXPECT_EQ(Calls("commonQxnPay") - before, c.Sent);
        EXPECT_EQ(Ledger().EntriesOf("payment").size(), static_cast<std::size_t>(std::count_if(
                                                            std::begin(cases), &c + 1, [](const Case &k) {
                                                                return k.Booked || k.Result == AmountOk::Closed;
                                                            })));
        if (c.Result == AmountOk::Closed)
            EXPECT_EQ(tender.PaymentTransactionNo,
                      Ledger().Find("payment", c.Reference)->Request.at("answer").at("payment_log_id"));
    }
    EXPECT_EQ(dropped, std::vector<std::string>{"S-500"});
    EXPECT_EQ(begun, std::vector<std::string>{"S-500"});
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace partner_pay_input
} // namespace checkouttest
