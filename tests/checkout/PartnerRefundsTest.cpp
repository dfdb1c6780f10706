// The partner card programmes' refunds against the tenant server's ledger "partner": each
// programme's refund carries the request of its table and gives the money back once; a refund
// whose reply is lost is found in the programme's pay log and never sent again; a refusal is
// tried at most three times, 1 s apart, with the pay log asked before each repetition; the
// payment screen's cancel refunds a charged meal card once. No pay code or card number reaches
// the log whole.
#include "checkout/partners/PartnerRefunds.h"

#include "PartnerFixture.h"
#include "ScriptedDialogs.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/GiftRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace partner_refunds {

using checkout::PartnerProgramme;
using checkout::PaymentKey;
using checkout::PaymentScreenResult;
using params::testing::OnlinePayTill;
using services::rpc::IGiftRpcService;
using namespace std::chrono_literals;

// These serve twice: as the codes charged at the programmes, and as the texts the log is searched
// for afterwards, where none may appear whole.
constexpr const char *kMealCode = "288800001111222233";
constexpr const char *kMemberCard = "9100222233334444";
constexpr const char *kGiftCode = "677700005555666677";

// Each test first books a payment through the gift client, then refunds it through PartnerRefunds,
// and reads the outcome from the server's side: its journal of calls, its ledger and the card
// balances.
class PartnerRefundsTest : public PartnerTest
{
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        // Balance() addresses these rows by position: 0 is the meal card, 1 the member card, 2 the
        // gift code. Reordering them would make the tests read the wrong card.
        Tenant().SetDataSet(
            "partnerCards",
            {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 100}},
             {{"programme", "rw"}, {"code", kMemberCard}, {"balance", 100}},
             {{"programme", "qel"}, {"code", kGiftCode}, {"company_id", "5"}, {"balance", 100}}});
    }

    // Reads the server's own data and not a reply, so it shows what was really booked. A position
    // outside the rows throws.
    double Balance(std::size_t card)
    {
        return Tenant().DataSet("partnerCards").at(card).at("balance").get<double>();
    }
    // Each call gives a fresh object, but the waits of all of them add up in the fixture's
    // `waited`.
    checkout::PartnerRefunds Refunds() { return checkout::PartnerRefunds(RefundPorts()); }

    //! A tender the programme was paid for at the till: `reference` its order reference.
    model::TPayment &Charged(model::TPosOrder &order,
                             PartnerProgramme programme,
                             const std::string &payBy,
                             double money,
                             const std::string &reference)
    {
        model::TPayment &tender = Pay(order, payBy, money);
        tender.SystemBookCode = "4021";
        tender.PaymentAcctNO = reference;
        tender.PaymentMachine = "MAC-1";
        services::rpc::TQelConsumeRequst payment;
        payment.SystemBookCode = "4021";
        payment.PosOrderNo = reference;
        payment.UseMoney = money;
        payment.PayTime = "2024-03-01 09:30:15";
        auto gift = Gift();
        std::unique_ptr<services::rpc::TQelConsume> paid;
        // The programmes name the payer in different fields: the member card goes in Id, the meal
        // code in Credentials, and a gift payment needs the code in Credentials and the company in
        // Id. The tender keeps the same values in PaymentBillNo and PaymentAuditor, because the
        // refund request is later built from the tender alone.
        switch (programme) {
        case PartnerProgramme::CaltorMember:
            tender.PaymentBillNo = kMemberCard;
            payment.Id = kMemberCard;
            paid = gift->RwCommonPay("4021", payment);
            break;
        case PartnerProgramme::TenwickMealCard:
            tender.PaymentBillNo = kMealCode;
            payment.Credentials = kMealCode;
            paid = gift->QxnCommonPay("4021", payment);
            break;
        case PartnerProgramme::YorrelGiftCompany:
            tender.PaymentBillNo = kGiftCode;
            tender.PaymentAuditor = "5";
            payment.Credentials = kGiftCode;
            payment.Id = "5";
            paid = gift->QelCommonPay("4021", payment);
            break;
        }
        // ASSERT cannot be used in a function that returns a value, so a failed payment is only
        // recorded here and the pointer is tested again before use.
        EXPECT_TRUE(paid && paid->PayState == 1) << payBy;
        if (paid)
            tender.PaymentTransactionNo = paid->PaymentLogId;
        return tender;
    }
};

TEST_F(PartnerRefundsTest, EachProgrammeGivesItsPaymentBackOnceWithTheRequestOfItsTable)
{
    struct Case
    {
        PartnerProgramme Programme;
        const char *PayBy;
        const char *Memo;
        std::size_t Card;
        const char *Refund;
        const char *PayLog;
    };
    // The member card is listed twice because the tender's memo decides the card type sent: "会员卡"
    // gives Rw_MEMBER_CARD, an empty memo Rw_ANONYMOUS_CARD.
    const Case cases[] = {
        {PartnerProgramme::TenwickMealCard, "餐卡", "", 0, "commonQxnRefund", "readQxnPayLog"},
        {PartnerProgramme::CaltorMember, "Caltor会员", "", 1, "commonRwRefund", "readRwPayLog"},
        {PartnerProgramme::CaltorMember,
         "Caltor会员",
         "会员卡",
         1,
         "commonRwRefund",
         "readRwPayLog"},
        {PartnerProgramme::YorrelGiftCompany,
         "企业-第三方支付",
         "",
         2,
         "commonRefund",
         "readPayLog"},
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.PayBy) + c.Memo);
        // The ledger is shared by all cases, so they run under P-1 to P-4 and each finds its own
        // booking.
        const std::string reference = "P-" + std::to_string(++serial);
        auto order = MakeOrder({{100, 30}});
        model::TPayment &tender = Charged(*order, c.Programme, c.PayBy, 12.5, reference);
        tender.PaymentMemo = c.Memo;
        tender.PaymentMoney = -12.5; // a refund order's tender carries the money negated
        // 100 less the 12.5 paid. The second member card case sees 87.5 again only because the
        // first one's refund restored the card to 100.
        EXPECT_DOUBLE_EQ(Balance(c.Card), 87.5);
        auto refunds = Refunds();
        // Starts with a leftover text to show that a successful refund clears it.
        std::string message = "old";
        // Counted from here, because the two member card cases call the same refund method.
        const std::size_t before = Calls(c.Refund);
        // The gift company's refund takes the reference as a separate argument. Its case breaks
        // out to the return below the switch, so every path returns a value.
        const auto refund = [&] {
            switch (c.Programme) {
            case PartnerProgramme::CaltorMember:
                return refunds.RefundRwMemberPayment(tender, message);
            case PartnerProgramme::TenwickMealCard:
                return refunds.RefundQxnMealCardPayment(tender, message);
            case PartnerProgramme::YorrelGiftCompany:
                break;
            }
            return refunds.RefundQelPayment(reference, tender, message);
        };
        EXPECT_TRUE(refund());
        EXPECT_EQ(message, "");
        EXPECT_EQ(Calls(c.Refund), before + 1);
        EXPECT_DOUBLE_EQ(Balance(c.Card), 100);
        const auto booked = Ledger().Find("refund", reference);
        ASSERT_TRUE(booked);
        // The request as the programme received it, stored with the ledger entry.
        const nlohmann::json &sent = booked->Request.at("sent");
        EXPECT_EQ(sent.at("pos_order_no"), reference);
        // The tender holds -12.5, but the request must carry the amount as a positive number.
        EXPECT_EQ(sent.at("use_money"), 12.5);
        // The refund names the payment by the log id the programme gave when it was charged, which
        // the tender kept as its transaction number.
        EXPECT_EQ(sent.at("payment_log_id"), tender.PaymentTransactionNo);
        EXPECT_EQ(sent.at("support_multi_refund"), false);
        EXPECT_FALSE(sent.contains("support_multi_pay"));
        EXPECT_EQ(sent.at("sale_man"), "张三");
        EXPECT_EQ(sent.at("shift_biz_day"), "20240301");
        EXPECT_EQ(sent.at("system_book_code"), "4021");
        // The time is the tender's payment time, not the moment of the refund.
        EXPECT_EQ(sent.at("pay_time"),
                  core::FormatDateTime("yyyy-mm-dd hh:nn:ss", tender.PaymentTime));
        switch (c.Programme) {
        case PartnerProgramme::CaltorMember:
            EXPECT_EQ(sent.at("id"), kMemberCard);
            EXPECT_EQ(sent.at("card_type"),
                      std::string(c.Memo) == "会员卡" ? "Rw_MEMBER_CARD" : "Rw_ANONYMOUS_CARD");
            EXPECT_EQ(sent.at("extra_info").at("pos_machine_no"), "MAC-1");
            EXPECT_FALSE(sent.contains("credentials"));
            break;
        case PartnerProgramme::TenwickMealCard:
            EXPECT_EQ(sent.at("credentials"), kMealCode);
            EXPECT_FALSE(sent.contains("id"));
            EXPECT_FALSE(sent.contains("card_type"));
            break;
        case PartnerProgramme::YorrelGiftCompany:
            EXPECT_EQ(sent.at("credentials"), kGiftCode);
            EXPECT_EQ(sent.at("id"), "5");
            break;
        }

        // the same refund again: the programme refuses it, and its pay log shows it done, so
        // it counts as refunded and nothing is given back twice
        EXPECT_TRUE(refund());
        EXPECT_EQ(message, "");
        // A second booking would have raised the card to 112.5.
        EXPECT_DOUBLE_EQ(Balance(c.Card), 100);
    }
    // Each of the four cases asked for its refund twice, yet only one per case is booked.
    EXPECT_EQ(Ledger().Count("refund"), 4u);
    EXPECT_EQ(LogText().find(kMealCode), std::string::npos);
    EXPECT_EQ(LogText().find(kMemberCard), std::string::npos);
    EXPECT_EQ(LogText().find(kGiftCode), std::string::npos);
}

TEST_F(PartnerRefundsTest, ARefundWhoseReplyIsLostCountsAsDoneFromThePayLogWithOneRequest)
{
    auto order = MakeOrder({{100, 30}});
    model::TPayment &tender =
        Charged(*order, PartnerProgramme::TenwickMealCard, "餐卡", 20, "P-LOST");
    fakecenter::TenantFault lost;
    // The programme books the refund and the connection drops before it answers, so the till sees
    // a failure although the money is already back.
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("commonQxnRefund", lost);
    std::string message;
    EXPECT_TRUE(Refunds().RefundQxnMealCardPayment(tender, message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(Calls("commonQxnRefund"), 1u);
    EXPECT_EQ(Calls("readQxnPayLog"), 1u);
    // The pay log is asked about the refund and not about the payment, which would be found in
    // either case.
    EXPECT_EQ(server.JournalOf("readQxnPayLog").at(0).Params.at(0).at("refund"), true);
    // One pause before the pay log is asked, made up of four 250 ms steps of the manual scheduler.
    EXPECT_EQ(waited, 1000ms);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_DOUBLE_EQ(Balance(0), 100);
    // The lost attempt is still logged as a failure, although the refund as a whole succeeds.
    EXPECT_NE(LogText().find("Tenwick餐卡 退款失败"), std::string::npos);
}

TEST_F(PartnerRefundsTest, ARefusedOrUnreachableRefundStopsAfterThreeRequestsOneSecondApart)
{
    // refused: nothing was paid under that reference
    auto order = MakeOrder({{100, 30}});
    // Added to the order only and never charged at the programme, so the ledger has no payment to
    // give back.
    model::TPayment &unpaid = Pay(*order, "企业-第三方支付", 20);
    unpaid.SystemBookCode = "4021";
    unpaid.PaymentBillNo = kGiftCode;
    unpaid.PaymentAuditor = "5";
    std::string message;
    EXPECT_FALSE(Refunds().RefundQelPayment("P-NONE", unpaid, message));
    EXPECT_EQ(message, "Yorrel支付退款错误：原支付记录不存在");
    EXPECT_EQ(Calls("commonRefund"), 3u);
    // The sequence is request, pay log, request, pay log, request. Three requests therefore go
    // with two pay log reads and two waits of 1 s, and nothing is read after the last one.
    EXPECT_EQ(Calls("readPayLog"), 2u);
    EXPECT_EQ(waited, 2000ms);
    const std::string logText = LogText();
    EXPECT_NE(logText.find("Yorrel支付 退款失败Exception:Yorrel支付退款错误：原支付记录不存在"),
              std::string::npos)
        << logText;
    EXPECT_NE(logText.find("开始第[2]次Yorrel支付退款"), std::string::npos);
    EXPECT_NE(logText.find("第[3]Yorrel支付退款 失败："), std::string::npos);

    // unreachable: every call fails on the way; no programme text to hand back
    model::TPayment &meal =
        Charged(*order, PartnerProgramme::TenwickMealCard, "餐卡", 10, "P-DOWN");
    fakecenter::TenantFault down;
    down.What = fakecenter::TenantFault::Kind::Http500;
    // A planned fault is used up by one call, so each of the three attempts needs its own.
    for (int i = 0; i < 3; ++i)
        server.PlanFault("commonQxnRefund", down);
    // Clears the 2000 ms left from the refused refund above, so that the next check counts only
    // this one's waits.
    waited = 0ms;
    EXPECT_FALSE(Refunds().RefundQxnMealCardPayment(meal, message));
    // The message still held the refusal from above; a failure on the way replaces it with an
    // empty text.
    EXPECT_EQ(message, "");
    EXPECT_EQ(Calls("commonQxnRefund"), 3u);
    EXPECT_EQ(Calls("readQxnPayLog"), 2u);
    EXPECT_EQ(waited, 2000ms);
    EXPECT_EQ(Ledger().Count("refund"), 0u);
    // Still short of the 10 that was paid, as none of the three attempts reached the ledger.
    EXPECT_DOUBLE_EQ(Balance(0), 90);

    // the pay log cannot answer either: nothing is sent again blind
    model::TPayment &blind =
        Charged(*order, PartnerProgramme::TenwickMealCard, "餐卡", 5, "P-BLIND");
    // Only one refund fault is planned, so a second request would go through and be booked. That
    // the count rises just from 3 to 4 shows that none was sent, while the pay log was asked
    // twice, from 2 to 4.
    server.PlanFault("commonQxnRefund", down);
    server.PlanFault("readQxnPayLog", down);
    server.PlanFault("readQxnPayLog", down);
    EXPECT_FALSE(Refunds().RefundQxnMealCardPayment(blind, message));
    EXPECT_EQ(Calls("commonQxnRefund"), 4u);
    EXPECT_EQ(Calls("readQxnPayLog"), 4u);
}

TEST_F(PartnerRefundsTest,
       LeavingThePaymentScreenRefundsAChargedMealCardOnceAndNeverLocksTheCashierIn)
{
    ScriptedDialogs dialogs;
    auto refunds = Refunds();
    const std::string offer = "当前单据存在餐卡，是否要退款处理？";

    auto sale = MakeOrder({{100, 30}});
    Charged(*sale, PartnerProgramme::TenwickMealCard, "餐卡", 20, "P-SCREEN");
    // The screen takes over the order here, so `sale` is empty afterwards and the outcome is read
    // from the ledger.
    checkout::PaymentScreenModel screen(checkout::PaymentScreenParts{Parts(), dialogs, refunds},
                                        std::move(sale));
    screen.Show();
    prompt.ExpectConfirm(offer).Answer(true);
    screen.Press(PaymentKey::Close);
    EXPECT_EQ(screen.Result(), PaymentScreenResult::Cancel);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_EQ(Calls("commonQxnRefund"), 1u);
    EXPECT_DOUBLE_EQ(Balance(0), 100);

    // a meal card the programme does not know: three refused refunds, then the screen lets go
    auto unknown = MakeOrder({{100, 30}});
    // The card itself is valid, but no payment was booked under P-STRAY, so each refund is
    // refused.
    model::TPayment &stray = Pay(*unknown, "餐卡", 20);
    stray.PaymentBillNo = kMealCode;
    stray.PaymentAcctNO = "P-STRAY";
    checkout::PaymentScreenModel stuck(checkout::PaymentScreenParts{Parts(), dialogs, refunds},
                                       std::move(unknown));
    stuck.Show();
    // Each of the first three closes offers the refund, reports the refusal and leaves the screen
    // open.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        prompt.ExpectConfirm(offer).Answer(true);
        prompt.ExpectMessage("Tenwick餐卡退款错误：原支付记录不存在");
        stuck.Press(PaymentKey::Close);
        EXPECT_EQ(stuck.Result(), PaymentScreenResult::Open);
    }
    // The fourth close has no question or message scripted: the screen stops offering the refund
    // and closes.
    stuck.Press(PaymentKey::Close);
    EXPECT_EQ(stuck.Result(), PaymentScreenResult::Cancel);
    // The one refund is the first sale's; the stray tender added none.
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace partner_refunds
} // namespace checkouttest
