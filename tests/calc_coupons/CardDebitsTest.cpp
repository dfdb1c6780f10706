// The debit of a stored order's card payments at the card systems that hold the money, and
// their credit back, through the real clients against the tenant server on loopback; debited
// payments are stored by the real order service in an embedded database.
#include "CardDebitsFixture.h"
#include "core/Codec.h"
#include "core/Format.h"

#include <filesystem>

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using nlohmann::json;
using testsupport::PromptKind;

TEST_F(CardDebitsTest, MemberCentreGiftCardsAreRecordedStoredAndCreditedBack)
{
    // Cash and bank card only: nothing to debit, nobody asked.
    Pay("现金", "P0", 10);
    Pay("银行卡", "P9", 10);
    Store();
    EXPECT_TRUE(Run(false));
    EXPECT_TRUE(server.Journal().empty());

    model::TPayment &gift = Pay("礼品卡", "P1", 50);
    gift.PaymentCustNum = 77;
    gift.PaymentBillNo = "GC0001";
    gift.PaymentBalance = 50;
    Tenant().SetDataSet("giftCards", json::array({{{"cardId", "77"}, {"balance", 80}}}));
    EXPECT_TRUE(Run(false));
    ASSERT_EQ(Calls("CustomerRPC.saveGiftCardConsume"), 1u);
    const json sent = Params("CustomerRPC.saveGiftCardConsume", 0);
    EXPECT_EQ(sent, json({{"shiftTableBizday", "20260302"}, {"cardId", "77"}, {"operator", "张三"},
                          {"memo", "销售单支付明细[5-0100]对应付款"}, {"shiftTableNum", "3"},
                          {"relationOrderNo", "5-0100"}, {"relationPaymentNo", "P1"}, {"totalConsumeMoney", 50.0}}));
    EXPECT_DOUBLE_EQ(gift.PaymentPaid, 50);
    EXPECT_DOUBLE_EQ(gift.PaymentBalance, 0);
    EXPECT_DOUBLE_EQ(StoredPaid("P1"), 50);
    EXPECT_DOUBLE_EQ(Tenant().DataSet("giftCards")[0]["balance"].get<double>(), 30);

    // The credit back: the amount negated, both numbers marked, the refund's memo.
    EXPECT_TRUE(Run(true));
    const json back = Params("CustomerRPC.saveGiftCardConsume", 1);
    EXPECT_EQ(back["totalConsumeMoney"], -50.0);
    EXPECT_EQ(back["relationOrderNo"], "5-0100C");
    EXPECT_EQ(back["relationPaymentNo"], "P1C");
    EXPECT_EQ(back["memo"], "退货单[5-0100]对应退款");
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());

    // A debit the centre took although its answer was lost: asked once, not debited again.
    gift.PaymentNo = "P2";
    FailNext("CustomerRPC.saveGiftCardConsume", 1, true);
    EXPECT_TRUE(Run(false));
    EXPECT_EQ(Calls("CustomerRPC.saveGiftCardConsume"), 3u);
    ASSERT_EQ(Calls("CustomerRPC.findGiftCardConsumes"), 1u);
    EXPECT_EQ(server.JournalOf("CustomerRPC.findGiftCardConsumes")[0].Params, json::array({"P2", "5-0100"}));
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());
}

TEST_F(CardDebitsTest, EachGiftCardPaymentGetsItsOwnThreeAttemptsAndItsOwnStatus)
{
    model::TPayment &first = Pay("礼品卡", "G1", 12.5);
    first.PaymentBillNo = "88001234";
    first.PaymentBalance = 40;
    model::TPayment &second = Pay("礼品卡", "G2", 10);
    second.PaymentBillNo = "88005678";
    Store();

    // The first needs two attempts; the second still has three of its own and needs two too.
    FailNext("withdrawal", 2);
    server.PlanFault("withdrawal", [] {
        fakecenter::TenantFault fault;
        fault.AfterCalls = 1;
        return fault;
    }());
    testsupport::LogCapture capture;
    ExpectBoxes(3);
    EXPECT_TRUE(Run(false));
    EXPECT_EQ(Calls("withdrawal"), 5u);
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_THAT(boxes[0], ::testing::StartsWith("礼品卡[88001234]金额[12.50]扣款失败，点击确定后系统再次尝试扣款！\r\n"));
    EXPECT_THAT(boxes[2], ::testing::StartsWith("礼品卡[88005678]金额[10.00]扣款失败，点击确定后系统再次尝试扣款！"));
    // The log names the card by its last four characters only.
    EXPECT_TRUE(capture.Contains("金额[12.50]扣款失败"));
    EXPECT_FALSE(capture.Contains("88001234"));

    // The signed request: its own path, no gzip announcement, the money as text, the branch
    // as a number, the operator sent but not signed.
    const auto call = server.JournalOf("withdrawal").back();
    EXPECT_EQ(call.Path, services::rpc::kGiftCardPath);
    EXPECT_EQ(call.Header("Content-Encoding"), "");
    const json &p = call.Params;
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[0], "88005678");
    EXPECT_EQ(p[3], 5);
    EXPECT_EQ(p[4], "10.00");
    EXPECT_EQ(p[5], "张三");
    EXPECT_EQ(p[9], "20260302103000");
    EXPECT_EQ(p[10], core::StrToMd5("88005678&G2&4020&5&10.00&POS-5&" + p[7].get<std::string>() + "&0.00&"
                                    + p[9].get<std::string>() + "&" + kCardSystemsSignKey));
    // A repeat of a debit the server holds counts as done.
    EXPECT_TRUE(Run(false));
    EXPECT_EQ(Calls("withdrawal"), 7u);

    // The first given up, the second debited: the order reports the failure and names it.
    second.PaymentNo = "G3";
    first.PaymentNo = "G4";
    FailNext("withdrawal", 3);
    ExpectBoxes(2);
    prompt.Expect(PromptKind::Message);
    std::vector<std::string> givenUp;
    EXPECT_FALSE(Run(false, &givenUp));
    EXPECT_EQ(givenUp, std::vector<std::string>{"G4"});
    EXPECT_THAT(prompt.Texts(PromptKind::Message),
                ::testing::ElementsAre("礼品卡[88001234]金额[12.50]扣款失败，请联系总部进行扣款处理！"));

    // The credit back cancels at the gift-card server; the debit it never took is reported in
    // full after three attempts, and the other is cancelled.
    ExpectBoxes(3);
    EXPECT_FALSE(Run(true, &givenUp));
    EXPECT_EQ(Calls("cancel"), 4u);
    EXPECT_THAT(prompt.Texts(PromptKind::SystemBox).back(),
                ::testing::StartsWith("礼品卡[88001234]金额[12.50]撤销扣款失败，请联系总部进行扣款处理！\r\n"));
    EXPECT_EQ(server.JournalOf("cancel")[0].Params.size(), 10u);
}

TEST_F(CardDebitsTest, FarmMarketAndPartnerCardsAreDebitedForTheirOwners)
{
    model::TPayment &farm = Pay("农贸支付", "P3", 20);
    farm.PaymentBillNo = "NM001";
    farm.PaymentAcctNO = "123";
    model::TPayment &partner = Pay("Pomerin卡", "P4", 20);
    partner.PaymentMemo = "VRN-CARD-9";
    partner.PaymentAcctNO = "ACC9";
    Tenant().SetDataSet("vrnCards", json::array({{{"card", "VRN-CARD-9"}, {"balance", 100}}}));
    order.CardBanlance = 55;
    Store();

    EXPECT_TRUE(Run(false));
    ASSERT_EQ(Calls("CustomerRPC.crmCardConsume"), 1u);
    const auto crm = server.JournalOf("CustomerRPC.crmCardConsume")[0].Params;
    ASSERT_EQ(crm.size(), 2u);
    EXPECT_EQ(crm[0], "4020");
    EXPECT_EQ(crm[1]["systemBookCode"], "FRM");
    EXPECT_EQ(crm[1]["branchNum"], 9);
    EXPECT_EQ(crm[1]["consumeBillNum"], "P3");
    EXPECT_EQ(crm[1]["consumeCustNum"], 123);
    EXPECT_EQ(crm[1]["consumeMoney"], "20.00");
    // the whole consumption record with its check text
    EXPECT_EQ(crm[1]["javaClass"], "com.tarvik.module.message.export.dto.CardConsumeDTO");
    EXPECT_TRUE(crm[1]["consumeCrypt"].is_string());
    EXPECT_TRUE(crm[1].contains("consumeSynchFlag"));
    EXPECT_DOUBLE_EQ(StoredPaid("P3"), 20);
    const auto vrn = server.JournalOf("CustomRPC.vrnCardConsume")[0].Params;
    EXPECT_EQ(vrn, json::array({"4020", "SHOP7", "五号店", "POS9", "张三", "VRN-CARD-9", "ACC9", "5-0100", 20.0}));
    EXPECT_DOUBLE_EQ(partner.PaymentCardBalance, 80);
    EXPECT_DOUBLE_EQ(order.CardBanlance, 80);
    EXPECT_DOUBLE_EQ(StoredPaid("P4"), 20);

    // The credit back: the farm card's money negated under a marked number; the partner's cancel.
    EXPECT_TRUE(Run(true));
    const auto crmBack = server.JournalOf("CustomerRPC.crmCardConsume")[1].Params[1];
    EXPECT_EQ(crmBack["consumeMoney"], "-20.00");
    EXPECT_EQ(crmBack["consumeBillNum"], "P3A");
    EXPECT_EQ(server.JournalOf("CustomRPC.vrnCancelCardConsume")[0].Params,
              json::array({"4020", "SHOP7", "五号店", "POS9", "张三", "VRN-CARD-9", "5-0100"}));

    // A partner card without the money: three attempts, then the partner's own final text.
    partner.PaymentMoney = 500;
    partner.PaymentNo = "P5";
    farm.PaymentPayBy = "现金";
    ExpectBoxes(2);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(Run(false));
    EXPECT_EQ(Calls("CustomRPC.vrnCardConsume"), 4u);
    EXPECT_THAT(prompt.Texts(PromptKind::SystemBox).back(),
                ::testing::HasSubstr("扣款失败E01: 余额不足"));
    EXPECT_THAT(prompt.Texts(PromptKind::Message),
                ::testing::ElementsAre("Pomerin卡[VRN-CARD-9]金额[500.00]扣款失败，请确认密码是否正确或会员卡是否被锁定！"));
}

//! A card payment whose reply is lost (the card debited or not) is never sent again unread: the
//! member centre's gift card is read back first; a card system without a read-back leaves the
//! payment open in the journal under its number with its amount, the cashier told, and a repeat
//! after a restart sends nothing.
TEST_F(CardDebitsTest, ALostReplyMovesTheCardOnceAndLeavesThePaymentOpenUnderItsNumber)
{
    struct Case
    {
        const char *name;
        const char *payBy;
        const char *method;
        bool booked;
    };
    const Case cases[] = {
        {"farm card, booked", "农贸支付", "CustomerRPC.crmCardConsume", true},
        {"farm card, not booked", "农贸支付", "CustomerRPC.crmCardConsume", false},
        {"partner card, booked", "Pomerin卡", "CustomRPC.vrnCardConsume", true},
        {"gift-card server, booked", "礼品卡", "withdrawal", true},
    };
    Tenant().SetDataSet("vrnCards", json::array({{{"card", "VRN-CARD-9"}, {"balance", 100}}}));
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        order.GetPaymentArray()->Clear();
        model::TPayment &card = Pay(c.payBy, "L" + std::to_string(++number), 20);
        card.PaymentBillNo = "NM001";
        card.PaymentAcctNO = "123";
        card.PaymentMemo = "VRN-CARD-9";
        Store();
        fakecenter::TenantFault lost{c.booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                              : fakecenter::TenantFault::Kind::Http502};
        lost.AfterEffect = c.booked;
        server.PlanFault(c.method, lost);
        const std::size_t before = Calls(c.method);
        prompt.Expect(PromptKind::Message);
        EXPECT_FALSE(Run(false));
        EXPECT_EQ(Calls(c.method), before + 1) << "sent once, never again unread";
        EXPECT_THAT(prompt.Texts(PromptKind::Message).back(),
                    ::testing::HasSubstr(core::Format("付款[%s]金额[20.00]扣款结果未知", card.PaymentNo)));
        const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].DocumentNum, card.PaymentNo);
        EXPECT_EQ(open[0].Money, std::optional<double>(20));

        // the after-commit service repeated after a restart sends nothing either
        prompt.Expect(PromptKind::Message);
        EXPECT_FALSE(Run(false, nullptr, true));
        EXPECT_EQ(Calls(c.method), before + 1);
        EXPECT_TRUE(prompt.AllAnswered());
        for (const auto &file : journal.Files())
            std::filesystem::remove(file);
    }

    // the member centre's gift card: its read-back that cannot answer leaves it open too, after
    // a lost reply as after an error object the centre answered in place of the booking's
    // record (a refusal the read-back could not check is never believed)
    for (const bool errorObject : {false, true}) {
        SCOPED_TRACE(errorObject ? "booked behind an error object" : "booked, reply lost");
        order.GetPaymentArray()->Clear();
        model::TPayment &gift = Pay("礼品卡", errorObject ? "L10" : "L9", 30);
        gift.PaymentCustNum = 77;
        gift.PaymentBillNo = "GC0001";
        Tenant().SetDataSet("giftCards", json::array({{{"cardId", "77"}, {"balance", 80}}}));
        Store();
        fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
        if (errorObject) {
            lost.What = fakecenter::TenantFault::Kind::ErrorWithCode;
            lost.Code = 500;
            lost.Message = "Read Timeout";
        }
        lost.AfterEffect = true;
        const std::size_t sentBefore = Calls("CustomerRPC.saveGiftCardConsume");
        server.PlanFault("CustomerRPC.saveGiftCardConsume", lost);
        server.PlanFault("CustomerRPC.findGiftCardConsumes", {fakecenter::TenantFault::Kind::Http502});
        prompt.Expect(PromptKind::Message);
        EXPECT_FALSE(Run(false));
        EXPECT_EQ(Calls("CustomerRPC.saveGiftCardConsume"), sentBefore + 1) << "sent once, never again unread";
        EXPECT_THAT(prompt.Texts(PromptKind::Message).back(),
                    ::testing::HasSubstr(core::Format("付款[%s]金额[30.00]扣款结果未知", gift.PaymentNo)));
        EXPECT_DOUBLE_EQ(Tenant().DataSet("giftCards")[0]["balance"].get<double>(), 50) << "debited once";
        ASSERT_EQ(params::OpenMoneyOps(journal).size(), 1u);
        // once the centre answers, the repeat reads it back and sends nothing
        EXPECT_TRUE(Run(false, nullptr, true));
        EXPECT_EQ(Calls("CustomerRPC.saveGiftCardConsume"), sentBefore + 1);
        EXPECT_DOUBLE_EQ(StoredPaid(gift.PaymentNo), 30);
        EXPECT_TRUE(journal.Files().empty());
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace calc::testing
