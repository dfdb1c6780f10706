// The card debit after the settlement's commit, through the card-debit service over the till's
// ports: a sale with a "储值卡" line is debited once, its line stored debited and its receipt
// printed; a till stopped after the centre booked and before the line was stored ends, after the
// settlement's recovery, with one booking and a debited line.
#include "CardDebitFixture.h"
#include "calc/OrderTotals.h"
#include "checkout/cards/CardConsumeSlot.h"
#include "checkout/settle/SettleRecovery.h"
#include "shell/wiring/CardDebitWiring.h"

namespace cardstest {
namespace {

struct Stopped
{
};

//! The till's order service stopping the till once when a card line is stored debited.
class StoppingOrderService final : public localdb::TLocalPosOrderService
{
public:
    StoppingOrderService()
        : localdb::TLocalPosOrderService(nullptr)
    {}
    void UpdatePayment(const model::TPayment *payment) override
    {
        if (StopNext && payment && payment->PaymentPayBy == cards::kStoredValueCard) {
            StopNext = false;
            throw Stopped{};
        }
        localdb::TLocalPosOrderService::UpdatePayment(payment);
    }
    bool StopNext = false;
};

class CardSettlementDebitTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        ServeCard(MakeCard(101, 100));
        ports.ShowCardConsumeForm = [this](model::TPosOrder &order, const checkout::TCardConsumeFlags &flags) {
            cards::CardDebitParts parts = Parts();
            parts.Orders = &stopping;
            cards::TCardDebitModelDebitor debitor(parts);
            const cards::OrderDebitParts orderParts = OrderDebitPartsOf(debitor, prompt);
            return cards::ShowCardConsumeForm(orderParts, order, shell::CardConsumeFormFlagsOf(flags));
        };
        checkout::RegisterCardConsumeSlot(
            services, {[this] { return &ports; }, [this](const std::string &no) { return orders.Read(no); }});
    }
    std::unique_ptr<model::TPosOrder> CardSale()
    {
        auto order = MakeOrder({{100, 30}});
        model::TPayment &p = Pay(*order, cards::kStoredValueCard, 30);
        p.PaymentCustNum = 101;
        p.PaymentBillNo = "6200000101";
        p.PaymentAcctNO = cards::kMediumMagnetic;
        p.PaymentBalance = 30;
        calc::RecalcPosOrder(*order, true, 0);
        return order;
    }
    checkout::TCardTenderPorts ports;
    StoppingOrderService stopping;
};

TEST_F(CardSettlementDebitTest, ASettledCardSaleIsDebitedOnceStoredDebitedAndPrinted)
{
    auto order = CardSale();
    checkout::SettlementCommit commit(CommitParts());
    (void)commit.Run(*order, {});
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    EXPECT_EQ(Ledger().Count("consume"), 1u);
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{order->OrderNo});
}

TEST_F(CardSettlementDebitTest, ATillStoppedBetweenTheBookingAndTheLineStoreDebitsOnceAfterTheRecovery)
{
    auto order = CardSale();
    stopping.StopNext = true;
    {
        checkout::SettlementCommit commit(CommitParts());
        try {
            (void)commit.Run(*order, {});
            FAIL() << "the till did not stop";
        } catch (const Stopped &) {
        }
    }
    EXPECT_EQ(Ledger().Count("consume"), 1u);
    EXPECT_GT(StoredLine(order->OrderNo)->PaymentBalance, 0);

    // the recovery tells the cashier the sale it finished
    prompt.ExpectMessage("单据[" + order->OrderNo + "]已调整为已收款。");
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    recovery.RunPhaseA();
    recovery.RunPhaseB(CommitParts());
    EXPECT_EQ(cards::ResolvePendingCardDebits(Parts()), 0);
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    EXPECT_TRUE(debitJournal.Entries().empty());
}

} // namespace
} // namespace cardstest
