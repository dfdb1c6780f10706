// The settlement after a confirmed online payment over the template database: the sale stored,
// the customer screen told, the amount and points spoken, the receipt printed only when the
// coupon write-off allows it and the cashier (with the print question on) wants it, and a card
// debit that raises leaving the sale stored with its card payment open for the shift close's
// supplementary debit.
#include "OnlineCheckoutFixture.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/OnlineSettlement.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "calc/OrderTotals.h"

namespace checkouttest {
namespace {

using testsupport::PromptKind;
using ::testing::HasSubstr;

// Keeps each spoken text in order, so a test can compare the whole list and thereby also prove
// that nothing was spoken twice.
class OnlineSettleSpeech final : public checkout::ISpeechPrompt
{
public:
    bool IsSpeechAvailable() const override { return true; }
    void Speak(const std::string &text) override { Spoken.push_back(text); }
    std::vector<std::string> Spoken;
};

class OnlineSettlementTest : public OnlineCheckoutTest
{
protected:
    //! 12.50 paid by WeChat (and `card` more on a stored-value card not debited yet).
    std::unique_ptr<model::TPosOrder> PaidSale(double card = 0)
    {
        // The single item line is priced at both payments together, so the payments cover it
        // exactly: a card part of 2.50 makes a line of 15.00 against 2.50 and 12.50.
        auto order = MakeOrder({{100, 12.5 + card}});
        if (card > 0) {
            model::TPayment &stored = Pay(*order, "储值卡", card);
            stored.PaymentBalance = card;
            stored.PaymentAcctNO = "电子卡";
        }
        model::TPayment &online = Pay(*order, "微信支付", 12.5);
        online.PaymentAcctNO = "POS消费";
        // Recalculated only once the payments are on the order, so the totals are worked out over
        // the finished sale.
        calc::RecalcPosOrder(*order, false, 0);
        return order;
    }
    checkout::OnlineSettleOutcome Settle(model::TPosOrder &order, checkout::OnlineSettlementOptions options)
    {
        checkout::SettlementParts commit{orders, journal, screen, receipts, services, prompt};
        commit.Registry = &registry;
        commit.MachineId = [] { return std::string("MAC-1"); };
        checkout::OnlineSettlementParts parts{commit, registry, snapshots, options, &speech};
        // The amount here is the online part alone. With a card part of 2.50 the order is worth
        // 15.00, yet the settlement is still told that 12.50 was paid online under transaction
        // T-100.
        checkout::OnlineSettleInput input{order, "", "T-100", "微信支付", "134567890123456789", 12.5};
        return checkout::OnlineSettlement(std::move(parts)).Run(input);
    }

    checkout::OrderSnapshotStore snapshots{dir.Path()};
    OnlineSettleSpeech speech;
    PayScreenDevices screen;
};

TEST_F(OnlineSettlementTest, TheSettledSaleIsSpokenAndPrintedAsAllowed)
{
    struct Case
    {
        const char *Name;
        double Points;
        bool PrintAllowed;
        bool PrintTips;
        bool PrintWanted;
        const char *Spoken;
        bool Printed;
    };
    // Each row gives the exact sentence expected. The amount is spoken with two decimals (12.5
    // becomes 12.50), and with 0 points the points part is left out altogether instead of being
    // spoken as zero.
    const Case cases[] = {
        {"with points", 13, true, false, true, "微信支付到账12.50元,积分13", true},
        {"without points", 0, true, false, true, "微信支付到账12.50元", true},
        {"no print permission", 0, false, true, true, "微信支付到账12.50元", false},
        {"print question refused", 0, true, true, false, "微信支付到账12.50元", false},
        {"print question accepted", 0, true, true, true, "微信支付到账12.50元", true},
    };
    // The write-off service below captures this by reference, so one registration serves all rows:
    // each row sets the flag before it settles. The service's last argument accepts whatever order
    // it is given, so the write-off also runs for these sales, which carry no coupon.
    bool printAllowed = true;
    services.Register(
        checkout::service::WriteOffOrderCoupons,
        [&printAllowed](checkout::AfterCommitCall &call) {
            call.PrintAllowed = printAllowed;
            return checkout::SlotResult{};
        },
        false, [](const model::TPosOrder &) { return true; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The recorders belong to the fixture and live through the whole loop. Without clearing
        // them, the second row would see the first row's speech and receipt and its counts would
        // be wrong.
        speech.Spoken.clear();
        receipts.Printed.clear();
        screen.Calls.clear();
        printAllowed = c.PrintAllowed;
        auto order = PaidSale();
        order->OrderPoint = c.Points;
        // The question is expected only when the write-off allows printing. The row without
        // permission has the print question on but scripts no answer, which shows that the
        // permission is looked at before the cashier is asked.
        if (c.PrintAllowed && c.PrintTips)
            prompt.Expect(PromptKind::Confirm, "确实要打印单据么？").Answer(c.PrintWanted);
        checkout::OnlineSettlementOptions options;
        options.VoiceSpeak = true;
        options.ShowPrintTips = c.PrintTips;
        checkout::OnlineSettleOutcome outcome = Settle(*order, options);
        EXPECT_EQ(outcome.Result, checkout::kOnlinePayPaid);
        EXPECT_EQ(outcome.Step, 16);
        ASSERT_NE(outcome.Settled, nullptr);
        // Read back from the database by number, so the check covers what was stored and not just
        // the object the settlement returned.
        EXPECT_TRUE(checkout::IsSettledOrder(*orders.Read(outcome.Settled->OrderNo)));
        EXPECT_EQ(outcome.Settled->TransactionNo, "T-100");
        EXPECT_EQ(speech.Spoken, std::vector<std::string>{c.Spoken});
        EXPECT_EQ(receipts.Printed.size(), c.Printed ? 1u : 0u);
        EXPECT_THAT(screen.Calls, ::testing::Contains("state:支付成功！"));
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // Checked once after the loop: none of the five settlements may leave a journal file behind.
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(OnlineSettlementTest, ARaisingCardDebitLeavesTheSaleStoredForTheSupplementaryDebit)
{
    // The exception's text turns up at the end of the message expected below, wrapped in the
    // till's own wording, so the cashier sees why the debit failed.
    services.Register(
        checkout::service::ShowCardConsumeForm,
        [](checkout::AfterCommitCall &) -> checkout::SlotResult { throw std::runtime_error("卡服务无响应"); }, false);
    auto order = PaidSale(2.5);
    prompt.ExpectMessage("消费卡扣款错误：消费卡扣款失败：卡服务无响应");
    checkout::OnlineSettleOutcome outcome = Settle(*order, {});
    EXPECT_EQ(outcome.Result, checkout::kOnlinePayPaid) << "the sale is settled";
    ASSERT_NE(outcome.Settled, nullptr);
    const std::string no = outcome.Settled->OrderNo;
    EXPECT_TRUE(checkout::IsSettledOrder(*orders.Read(no)));
    // the shift close finds the card payment still to be taken
    std::unique_ptr<model::TPaymentArray> open = orders.FindShiftUnPaidPayments("1001", 7, "20240301", shiftNum);
    ASSERT_NE(open, nullptr);
    bool found = false;
    // The order number and the tender are both compared, because the shift's list may hold other
    // open payments. The flag is only ever raised, so one match anywhere in the list is enough.
    for (int i = 0; i < open->Count(); ++i)
        found |= open->GetItems(i)->OrderNo == no && open->GetItems(i)->PaymentPayBy == "储值卡";
    EXPECT_TRUE(found);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
