// The supplementary debit of card lines left un-debited: the lines listed from the local table
// and the business server, a consumption the member centre or the local table already holds
// completing the line without touching the card, another amount debited again through the order
// debit, and an order with nothing left to debit.
#include "CardDebitFixture.h"
#include "support/TillsWords.h"
#include "cards/debit/UnpaidCardLinesModel.h"
#include "cards/debit/CardDebitViews.h"
#include "services/json/order/SalePartsJson.h"

#include "CutTexts.h"
#include "UiTestApp.h"

#include <filesystem>

namespace cardstest {
namespace {

// Each test settles an order whose card line stays open, loads UnpaidCardLinesModel and mostly
// goes on to SupplementaryDebit. The order debit and the posting of points are replaced by
// recorders, so a test can tell whether the line was completed from an existing consumption or
// sent to be debited again. The helpers seed the fake member centre's ledger and the business
// server's answer. Seeds, faults and expected prompts have to be in place before the model call
// that meets them.
class UnpaidCardLinesTest : public CardDebitTest
{
protected:
    // The callbacks capture the fixture, so a model built from these parts must not outlive the
    // test.
    cards::UnpaidLinesParts UnpaidParts()
    {
        cards::UnpaidLinesParts parts;
        parts.Debit = Parts();
        // Answers true without debiting anything, so a completed supplementary debit here proves
        // only that the order was handed over.
        parts.ShowCardConsumeForm = [this](model::TPosOrder &order) {
            debitedOrders.push_back(order.OrderNo);
            return true;
        };
        parts.PostOrderPoints = [this](model::TPosOrder &order) { posted.push_back(order.OrderNo); };
        return parts;
    }
    //! A consumption booked at the centre for the line.
    void BookAtCentre(const model::TPayment &line, double money)
    {
        fakecenter::PeerLedgerEntry entry;
        // The bill number is the line's payment number, which ties the consumption to the line;
        // the money is free, so a test can book the line's amount or another one. The balance of
        // 100 is the card's before the consumption.
        entry.Kind = "consume";
        entry.Key = "C-" + line.PaymentNo;
        entry.Request = {{"consumeFid", entry.Key},        {"consumeBillNum", line.PaymentNo},
                         {"consumeCustNum", line.PaymentCustNum}, {"consumeMoney", money},
                         {"consumeBalance", 100},          {"consumeCount", 8},
                         {"consumePoint", 2}};
        Ledger().Add(entry);
    }
    //! The business server's open card line of an earlier shift.
    void ServerLineOfAnotherShift(const std::string &orderNo, const std::string &cardNo, double balance)
    {
        model::TPayment other;
        other.SystemBookCode = "1001";
        other.BranchNum = 7;
        other.OrderNo = orderNo;
        other.PaymentNo = "OLD-1-P";
        other.PaymentBillNo = cardNo;
        other.PaymentPayBy = cards::kStoredValueCard;
        other.PaymentBalance = balance;
        // A business day before the 20240301 used for the current shift, so the line belongs to
        // another shift.
        other.ShiftTableBizday = "20240229";
        other.ShiftTableNum = 1;
        // The line is written by the program's own payment JSON and parsed again from its text, so
        // the fake server serves the same field names the till reads.
        Tenant().SetDataSet("unpaidPayments", nlohmann::json::array({nlohmann::json::parse(
                                                  services::json::TPaymentJson::ToJson(other, true).dump())}));
    }
    // Stays empty when a line is completed without the order debit.
    std::vector<std::string> debitedOrders;
    std::vector<std::string> posted;
};

TEST_F(UnpaidCardLinesTest, TheListHoldsTheShiftsOpenLinesAndTheServersOtherShifts)
{
    state.LocalData = true;
    state.Online = true;
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    ServerLineOfAnotherShift("OLD-1", "", 12);
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    ASSERT_EQ(list.Lines().size(), 2u);
    // Local lines come first, the server's after them.
    EXPECT_EQ(list.Lines()[0]->OrderNo, order->OrderNo);
    EXPECT_EQ(list.Lines()[1]->OrderNo, "OLD-1");

    // the server failing leaves the local lines
    Fail("BizJsonRPC.findShiftUnPaidPayments", "down", false);
    // Loading again replaces the list: the server's line from the first load is gone too, leaving
    // 1 of 2.
    list.Load();
    EXPECT_EQ(list.Lines().size(), 1u);
}

// On both till screens the list of lines left open shows each order number, card number and
// amount whole, none behind a scroll bar.
TEST_F(UnpaidCardLinesTest, TheListShowsNumbersAndAmountsWholeOnBothTillScreens)
{
    // Qt needs its application object before any widget is created.
    uitest::EnsureApp();
    // Text is measured with the font in use, so without one that has the Chinese glyphs the widths
    // would mean nothing.
    ASSERT_TRUE(ui::UseCjkFont());
    state.LocalData = true;
    state.Online = true;
    Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // A long order number, a long card number and a large amount, to fill the columns far more
    // than the short local line does.
    ServerLineOfAnotherShift("POS0007202402290000000123", "6200000000000000101", 99999.99);
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    ASSERT_EQ(list.Lines().size(), 2u);
    for (const QSize size : uitest::kTillScreenSizes) {
        // A new view for each size, so no layout carries over from the size before.
        cards::TFrmTouchCardUnpay view(list);
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(view, size);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        // The picture is saved even when the check above fails, and the width in its name keeps
        // the sizes apart.
        ui::SavePng(view, QString::fromStdString((std::filesystem::temp_directory_path()
                                                  / ("card_unpaid_" + std::to_string(size.width()) + ".png"))
                                                     .string()));
    }
}

TEST_F(UnpaidCardLinesTest, AConsumptionOfTheSameAmountCompletesTheLineWithoutADebit)
{
    state.LocalData = true;
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    BookAtCentre(Line(*order), 30);
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    ASSERT_EQ(list.Lines().size(), 1u);
    // Prompts are scripted ahead because SupplementaryDebit asks and reports within the one call.
    prompt.ExpectConfirm("确定要补扣单据[" + order->OrderNo + "]金额[30.00]？").Answer(true);
    prompt.ExpectMessage("补扣完成！");
    EXPECT_TRUE(list.SupplementaryDebit());
    EXPECT_TRUE(debitedOrders.empty());
    EXPECT_EQ(Calls("CardRPC.consume"), 0u);
    // Read back from the store, so the completion must have been saved and not only set in memory.
    const auto stored = StoredLine(order->OrderNo);
    EXPECT_DOUBLE_EQ(stored->PaymentBalance, 0);
    // The balance before the consumption less its money: 100 - 30 = 70. The count of 8 also comes
    // from the booked consumption.
    EXPECT_DOUBLE_EQ(stored->PaymentCardBalance, 70);
    EXPECT_EQ(stored->PaymentConsumeCount, 8);
}

TEST_F(UnpaidCardLinesTest, ACentreThatCannotTellStopsTheDebitInTheTillsWordsOnly)
{
    state.LocalData = true;
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // A dropped connection leaves open whether the consumption exists; debiting on such an answer
    // could charge the card twice.
    Plan("CardRPC.readByConsumeBillNumAndCardUserNum", fakecenter::TenantFault::Kind::DropConnection, false);
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    ASSERT_EQ(list.Lines().size(), 1u);
    prompt.ExpectConfirm("确定要补扣单据[" + order->OrderNo + "]金额[30.00]？").Answer(true);
    // The text is left open here and checked below, where only its opening is fixed.
    prompt.Expect(testsupport::PromptKind::Message);
    EXPECT_FALSE(list.SupplementaryDebit());
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(prompt.Shown().empty());
    testsupport::ExpectTillsWordsOnly(prompt.Shown().back().text, "远程校验卡消费失败：");
    EXPECT_TRUE(debitedOrders.empty()) << "nothing is debited while the centre cannot tell";
    EXPECT_EQ(Calls("CardRPC.consume"), 0u);
}

TEST_F(UnpaidCardLinesTest, AConsumptionOfAnotherAmountIsDebitedAgainThroughTheOrderDebit)
{
    state.LocalData = true;
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // Booked 20 against an open 30, so the consumption does not settle the line.
    BookAtCentre(Line(*order), 20);
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    prompt.ExpectConfirm("确定要补扣单据[" + order->OrderNo + "]金额[30.00]？").Answer(true);
    prompt.ExpectMessage("补扣完成！");
    EXPECT_TRUE(list.SupplementaryDebit());
    // Exactly one entry: the order goes to the debit once.
    EXPECT_EQ(debitedOrders, std::vector<std::string>{order->OrderNo});
}

TEST_F(UnpaidCardLinesTest, AnIcLineWhoseLocalConsumptionExistsIsCompletedWithoutTheCard)
{
    state.LocalData = true;
    auto card = MakeCard(101, 100);
    // Set before the card is moved into the fake centre, as it cannot be used here afterwards.
    card->CardUserStorage = cards::kMediumIc;
    ServeCard(std::move(card));
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    model::TCardConsume local;
    local.SystemBookCode = "1001";
    local.BranchNum = 7;
    local.ShiftTableNum = shiftNum;
    local.ShiftTableBizday = "20240301";
    local.ConsumeFid = "IC-1";
    // The local consumption is linked to the line by the payment number, as at the centre. Nothing
    // is booked at the centre in this test, so the completion rests on the local record.
    local.ConsumeBillNum = Line(*order).PaymentNo;
    local.ConsumeCustNum = 101;
    local.ConsumeMoney = 30;
    local.ConsumeBalance = 100;
    local.ConsumeCount = 8;
    local.ConsumeCategory = 3;
    local.ConsumeDate = now;
    (void)consumes->ConsumeCenter(&local);
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    prompt.ExpectConfirm("确定要补扣单据[" + order->OrderNo + "]金额[30.00]？").Answer(true);
    prompt.ExpectMessage("补扣完成！");
    EXPECT_TRUE(list.SupplementaryDebit());
    EXPECT_TRUE(debitedOrders.empty());
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
}

TEST_F(UnpaidCardLinesTest, AFullyDebitedOrderNeedsNoSupplementaryDebit)
{
    state.LocalData = true;
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    cards::UnpaidCardLinesModel list(UnpaidParts());
    list.Load();
    ASSERT_EQ(list.Lines().size(), 1u);
    // The line is closed in the store only after the list was loaded. The list still offers it and
    // the question still names 30.00, so the refusal shows that the order's state is checked again
    // after the cashier agrees.
    model::TPayment &line = Line(*order);
    line.PaymentBalance = 0;
    orders.UpdatePayment(&line);
    prompt.ExpectConfirm("确定要补扣单据[" + order->OrderNo + "]金额[30.00]？").Answer(true);
    prompt.ExpectMessage("当前单据不需要储值卡重新补扣！");
    EXPECT_FALSE(list.SupplementaryDebit());
}

} // namespace
} // namespace cardstest
