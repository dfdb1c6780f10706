// Money and points on the card: the checks, the limits, the invoice rule, and what a refused or
// broken operation leaves on the card.
#include "CardsFixture.h"

namespace {

using cardstest::Failure;
using cardstest::Head;

class CardMoney : public cardstest::CardsTest
{
protected:
    // The purse is not reachable through the general service interface, hence the cast. Casting to
    // a reference makes a wrong service type throw instead of yielding a null pointer.
    platform::TPurseData Purse()
    {
        auto service = Service();
        return dynamic_cast<devices::cards::TMifareCardService &>(*service).ReadPurseData();
    }
};

// The balance check lets a consumption equal to the balance through and refuses one cent more.
TEST_F(CardMoney, ConsumingTheWholeBalanceAndOneCentMore)
{
    LayIssuedCard(1, 88.50);
    Service()->Consume(88.50, 0, 2);
    EXPECT_EQ(Purse().Balance, 0);
    EXPECT_EQ(Purse().Point, 2);
    EXPECT_EQ(Service()->ReadTotalData().ConsumeCount, 2);

    // The first card has to go before the next is laid: two cards together are refused by the
    // reader, and block lookups use the card's index in the field.
    Field().RemoveCards();
    LayIssuedCard(2, 88.50);
    const platform::TTotalData before = Service()->ReadTotalData();
    std::string cls;
    // The inner ERangeError is caught and raised again as an ECardError, with its class name and
    // text inside the new message.
    EXPECT_EQ(Failure([&] { Service()->Consume(88.51, 0, 0); }, &cls),
              "[消费异常][ERangeError: 卡内余额不足(当前余额:88.50 < 消费金额:88.51)，请存款。]");
    EXPECT_EQ(cls, "ECardError");
    // Nothing was counted for the refused consumption.
    EXPECT_EQ(Service()->ReadTotalData(), before);
    EXPECT_EQ(Purse().Balance, 88.50);
    // A handle of 0 means that the reader was closed although the operation failed.
    EXPECT_EQ(devices::cards::DcRfHandle(), 0);
}

TEST_F(CardMoney, DepositLimitAndTheLayoutOfThePurse)
{
    LayIssuedCard(3, 0);
    Service()->Deposit(12.34, 12.34, 0, 0);
    // 12.34 is 123400 ten-thousandths, or 0x01E208, in the eight-byte form MoneyToBytes produces.
    // Cards already in use depend on this position and layout.
    EXPECT_THAT(Head(Field().Block(0, 24), 8), testing::ElementsAre(0, 0, 0, 0, 0, 0x01, 0xE2, 0x08));
    EXPECT_THAT(Head(Field().Block(0, 25), 8), testing::ElementsAre(0, 0, 0, 0, 0, 0x01, 0xE2, 0x08));
    const platform::TTotalData totals = Service()->ReadTotalData();
    EXPECT_EQ(totals.DepositCount, 1);
    EXPECT_EQ(totals.BalanceCount, 4);
    EXPECT_NEAR(totals.TotalCash, 12.34, 1e-9);

    Field().RemoveCards();
    LayIssuedCard(13, 0);
    // The upper limit is inclusive: a balance of exactly 100000000 is accepted and the next 0.01
    // is refused. With no cash part given, the whole sum still reaches the balance.
    Service()->Deposit(0, 100000000, 0, 0);
    EXPECT_EQ(Purse().Balance, 100000000);
    std::string cls;
    // Here the wrapped class is the plain Exception, unlike the ERangeError of a refused
    // consumption.
    EXPECT_EQ(Failure([&] { Service()->Deposit(0, 0.01, 0, 0); }, &cls),
              "[存款异常][Exception: 存款后卡内余额太大(当前余额:100000000.00 < 存款金额:0.01)，请检查。]");
    EXPECT_EQ(cls, "ECardError");
}

TEST_F(CardMoney, ReversalsAndTheirLimits)
{
    LayIssuedCard(4, 0.0007);
    Service()->DeDeposit(0, -0.0015, 0, 0);
    EXPECT_NEAR(Purse().Balance, -0.0008, 1e-9);
    Field().RemoveCards();
    LayIssuedCard(5, 0);
    // The message rounds to two decimals, so both amounts print as 0.00 even though the check
    // worked on finer values.
    EXPECT_EQ(Failure([&] { Service()->DeDeposit(0, -0.0015, 0, 0); }),
              "[反存款异常][ERangeError: 反存款后卡内余额小于0(当前余额:0.00 < 反存款金额:0.00)，请检查。]");
    // Reversals take negative amounts. Minus 5 of consumption puts 5 back on the balance and takes
    // the consumption total to -5.
    Service()->AntiConsume(-5, -1, -3);
    EXPECT_EQ(Purse().Balance, 5);
    EXPECT_EQ(Purse().TotalConsume, -5);
    EXPECT_EQ(Service()->ReadTotalData().TotalInvoice, -1);
    Service()->AddPoint(10);
    Service()->ConsumePoint(14);
    // Points run -3 from the reversal, +10, then -14, which makes -7. Neither call stops at zero.
    EXPECT_EQ(Purse().Point, -7);
}

TEST_F(CardMoney, ArgumentChecksComeFirstAndTouchNoCard)
{
    LayIssuedCard(6, 10);
    // Laying the card may leave entries in the journal, so it is emptied before the calls under
    // test.
    Field().ClearJournal();
    struct Case
    {
        std::function<void(platform::ISmartCardService &)> call;
        const char *text;
    };
    // Consumptions and deposits refuse negative amounts and their reversals refuse positive ones.
    // The amount and its invoice are checked separately, each with its own text.
    const Case cases[] = {
        {[](auto &s) { s.Consume(-0.01, 0, 0); }, "[TSmartCardService.Consume]消费金额不能小于0。"},
        {[](auto &s) { s.Consume(1, -1, 0); }, "[TSmartCardService.Consume]消费发票金额不能小于0。"},
        {[](auto &s) { s.AntiConsume(1, 0, 0); }, "[TSmartCardService.AntiConsume]反消费金额不能大于0。"},
        {[](auto &s) { s.AntiConsume(-1, 1, 0); }, "[TSmartCardService.AntiConsume]反消费发票金额不能大于0。"},
        {[](auto &s) { s.Deposit(0, -1, 0, 0); }, "[TSmartCardService.Deposit]存款金额不能小于0。"},
        {[](auto &s) { s.Deposit(0, 1, -1, 0); }, "[TSmartCardService.Deposit]存款发票金额不能小于0。"},
        {[](auto &s) { s.DeDeposit(0, 1, 0, 0); }, "[TMifareCard.DeDeposit]反存款金额不能大于0。"},
        {[](auto &s) { s.DeDeposit(0, -1, 1, 0); }, "[TMifareCard.DeDeposit]反存款发票金额不能大于0。"},
        {[](auto &s) { s.AddPoint(-1); }, "[TSmartCardService.ConsumePoint]消费积分不能小于0。"},
        {[](auto &s) { s.ConsumePoint(-1); }, "[TSmartCardService.ConsumePoint]消费积分不能小于0。"},
    };
    for (const Case &c : cases) {
        std::string cls;
        auto service = Service();
        // These errors arrive bare, without the "[消费异常]" style of wrapper, since they are raised
        // before the card operation begins.
        EXPECT_EQ(Failure([&] { c.call(*service); }, &cls), c.text);
        EXPECT_EQ(cls, "ERangeError");
    }
    // An empty journal after all the cases proves that no reader was opened and no card was
    // touched.
    EXPECT_TRUE(Field().Journal().empty());
}

// A zero invoice leaves both the invoice total and the invoice count alone; an invoice of 0.01 is
// enough to raise both.
TEST_F(CardMoney, AnInvoiceCountsOnlyWhenGiven)
{
    LayIssuedCard(7, 50);
    Service()->Consume(1, 0, 0);
    platform::TTotalData totals = Service()->ReadTotalData();
    EXPECT_EQ(totals.TotalInvoice, 0);
    EXPECT_EQ(totals.InvoiceCount, 0);
    Service()->Consume({}, {}, 1, 0.01, 0);
    totals = Service()->ReadTotalData();
    EXPECT_NEAR(totals.TotalInvoice, 0.01, 1e-9);
    EXPECT_EQ(totals.InvoiceCount, 1);
}

// The counters and the purse are separate writes with no rollback, so a failure between them
// leaves the consumption counted but the money still there. Changing the write order changes what
// a broken operation leaves behind.
TEST_F(CardMoney, APurseWriteThatFailsLeavesTheCountersWritten)
{
    LayIssuedCard(8, 50);
    const platform::TTotalData before = Service()->ReadTotalData();
    // Counters are blocks 20 and 21; the purse write comes next.
    Field().ClearJournal();
    Field().FailNth("write", 3);
    std::string cls;
    EXPECT_EQ(Failure([&] { Service()->Consume(5, 0, 0); }, &cls),
              "[消费异常][EDcRfError: 读写器[写卡]失败！]");
    EXPECT_EQ(Service()->ReadTotalData().ConsumeCount, before.ConsumeCount + 1);
    EXPECT_EQ(Purse().Balance, 50);
}

// Each setter rewrites one part of the card and is checked by reading it back. The totals 3 and 23
// agree with the balance of 20, which SetPurseTotals leaves as it was.
TEST_F(CardMoney, RepairSetters)
{
    LayIssuedCard(9, 20);
    Service()->SetPurseTotals(3, 23);
    EXPECT_EQ(Purse().TotalConsume, 3);
    EXPECT_EQ(Purse().TotalDeposit, 23);
    Service()->SetIssueBranch(42);
    EXPECT_EQ(Service()->ReadIssueData().BranchNum, 42);
    Service()->SetCardType(6);
    EXPECT_EQ(Service()->ReadCenterData().CardType, 6);
    Service()->SetDeadline(core::EncodeDate(2031, 2, 3));
    EXPECT_EQ(Service()->ReadIssueData().Deadline, core::EncodeDate(2031, 2, 3));
    EXPECT_EQ(Service()->GetBalance(), 20);
}

} // namespace
