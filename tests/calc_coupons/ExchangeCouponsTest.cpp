// Coupons bought with points and the exchange coupon of a card deposit, numbered from the
// store or the till's own day counter on the embedded database.
#include "StoredOrderFixture.h"
#include "calc/coupons/ExchangeCoupons.h"
#include "localdb/coupons/LocalTicketSendService.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// The context's callbacks run against the same local service the tests query, so a number used by
// an exchange shows up at once in the test's own reads. The base fixture supplies the database
// pool, the order service and the fixed time.
class ExchangeCouponsTest : public StoredOrderTest
{
protected:
    ExchangeCouponsTest()
        : local(pool.get(), std::make_shared<core::FixedClock>(now))
        , context{local, *orders, prompt, clock, "1001", 7, "七号店", 2, "店长", "20260302", {}, {}, {}, {}}
    {
        // Finding numbers does not use them up: a find with the same call later in the rule test
        // returns S-3, and the next exchange still gets it. Only marking or storing takes a number
        // out of the store.
        context.TakeNumbers = [this](int count) { return local.FindTicketStoreBySize("1001", count); };
        context.MarkNumbersUsed = [this](const model::TTicketStoreArray &numbers) { local.UpdateTicketStores(&numbers); };
        context.NumberPrefix = [] { return std::string("0107"); };
        // Counts up before use, so the coupons of a test are U1, U2 and so on in the order they
        // are built.
        context.NewUuid = [this] { return "U" + std::to_string(++uuids); };
        type.TicketName = "十元券";
        type.TicketValue = 10;
        type.TicketItemPrice = 8;
        type.CouponActionDetailId = 55;
        type.TicketMemo = "兑换";
        // Deliberately just under three: the fraction is cut off, not rounded, so this buys two
        // coupons.
        exchange.ConsumePointAmount = 2.9;
        exchange.ConsumePointFid = "CP1";
        exchange.ConsumePointCustNum = 77;
    }

    // Book code 1001 has to match the one TakeNumbers asks for, or the exchange would find no
    // numbers.
    void StoreNumbers(std::initializer_list<const char *> numbers)
    {
        model::TTicketStoreArray stored;
        for (const char *number : numbers) {
            model::TTicketStore *store = stored.Add();
            store->TicketPrintNum = number;
            store->CreateTime = now;
        }
        local.SaveOrUpdateTicketStore("1001", "20260302", &stored);
    }

    // Drops the time of day, so validity is compared in whole days whatever hour the fixed time
    // has.
    static double Day(core::TDateTime value) { return core::DateOf(value).Value(); }

    // Must stay declared before context: members are initialised in declaration order, and context
    // is built from this service.
    localdb::TLocalTicketSendService local;
    coupons::ExchangeCouponContext context;
    model::TTicketParam type;
    model::TConsumePoint exchange;
    int uuids = 0;
};

TEST_F(ExchangeCouponsTest, WholeUnitsBuyCouponsValidFromTheirTypesStartDay)
{
    type.TicketDefaultValidDay = 7;
    type.TicketDefaultStartValidDay = 2;
    auto send = coupons::SendPointExchangeTickets(exchange, type, "13800001111", "C9", context);
    ASSERT_TRUE(send);
    EXPECT_EQ(send->TicketSendMemo, "积分兑换券");
    EXPECT_EQ(send->TicketSendMan, "店长");
    const model::TTicketSendDetailArray &coupons = *send->PeekTicketSendDetailList();
    ASSERT_EQ(coupons.Count(), 2);
    const model::TTicketSendDetail &coupon = *coupons[0];
    EXPECT_EQ(coupon.TicketSendDetailPrintNum, "");
    EXPECT_DOUBLE_EQ(coupon.TicketSendDetailValue, 10);
    EXPECT_DOUBLE_EQ(coupon.TicketSendDetailSalePrice, 8);
    EXPECT_EQ(coupon.TicketSendDetailTypeCode, "十元券");
    EXPECT_EQ(coupon.CouponActionDetailId, 55);
    // The exchange's fid with a B behind it; a deposit's coupon gets an A instead (D1A).
    EXPECT_EQ(coupon.TicketSendDetailPreOrderNo, "CP1B");
    EXPECT_EQ(coupon.TicketSendDetailCardNum, 77);
    EXPECT_EQ(coupon.TicketSendDetailPhone, "13800001111");
    EXPECT_EQ(coupon.PeekTicketSendDetailState()->Code, 1);
    EXPECT_EQ(coupons[1]->TicketSendDetailUuid, "U2");
    // from the day after tomorrow, ending on its 7th day
    EXPECT_DOUBLE_EQ(Day(coupon.TicketSendDetailValidStart), Day(now) + 2);
    // The start day counts as the first valid day: 2 + 7 - 1 = 8 days from now.
    EXPECT_DOUBLE_EQ(Day(coupon.TicketSendDetailValidDate), Day(now) + 8);

    // Less than one whole unit buys nothing, and the result is then null rather than a send
    // without coupons, so a caller has to check it.
    exchange.ConsumePointAmount = 0.5;
    EXPECT_EQ(coupons::SendPointExchangeTickets(exchange, type, "", "C9", context), nullptr);
    // a phone that is not a mobile number is not kept
    exchange.ConsumePointAmount = 1;
    EXPECT_EQ(coupons::SendPointExchangeTickets(exchange, type, "021-555", "C9", context)
                  ->PeekTicketSendDetailList()->GetItems(0)->TicketSendDetailPhone,
              "");
}

TEST_F(ExchangeCouponsTest, UnderARuleTheCouponsTakeStoreNumbersAndAreStoredWithThem)
{
    // One number more than the two coupons need, so the leftover shows that only the numbers
    // handed out were used.
    StoreNumbers({"S-1", "S-2", "S-3"});
    model::TPointOrderDetail rule;
    rule.ValidType = "DATE";
    rule.CouponStartDate = core::EncodeDateTime(2026, 4, 1, 0, 0, 0, 0);
    rule.CouponEndDate = core::EncodeDateTime(2026, 4, 30, 0, 0, 0, 0);
    // The rule carries the id as text. This one does not fit in 32 bits, so a narrower conversion
    // on the way would show here.
    rule.CouponActionDetailId = "9000000001";
    auto stored = coupons::SendPointExchangeTicketsByRule(exchange, type, rule, "C9", "", context);
    ASSERT_TRUE(stored);
    const model::TTicketSendDetailArray &coupons = *stored->PeekTicketSendDetailList();
    ASSERT_EQ(coupons.Count(), 2);
    EXPECT_EQ(coupons[0]->TicketSendDetailPrintNum, "S-1");
    EXPECT_EQ(coupons[1]->TicketSendDetailPrintNum, "S-2");
    EXPECT_EQ(coupons[0]->CouponActionDetailId, 9000000001LL);
    EXPECT_DOUBLE_EQ(coupons[0]->TicketSendDetailValidStart.Value(), rule.CouponStartDate.Value());
    EXPECT_DOUBLE_EQ(coupons[0]->TicketSendDetailValidDate.Value(), rule.CouponEndDate.Value());
    // The numbers are used with the send: the next exchange cannot get them again.
    auto left = local.FindTicketStoreBySize("1001", 10);
    ASSERT_EQ(left->Count(), 1);
    EXPECT_EQ(left->GetItems(0)->TicketPrintNum, "S-3");
    // The call has stored the coupons itself: the second one can already be read back by its print
    // number, with the customer number of the exchange.
    EXPECT_EQ(local.ReadByCode("1001", "S-2")->TicketSendDetailCardNum, 77);

    // A rule by days: from now, for its days; without valid days no end.
    rule.ValidType = "DAY";
    rule.CouponValidDay = 3;
    // Text that is not a number gives id 0, not the 55 of the coupon type.
    rule.CouponActionDetailId = "x";
    exchange.ConsumePointAmount = 1;
    auto byDays = coupons::SendPointExchangeTicketsByRule(exchange, type, rule, "C9", "", context);
    ASSERT_TRUE(byDays);
    const model::TTicketSendDetail &one = *byDays->PeekTicketSendDetailList()->GetItems(0);
    EXPECT_EQ(one.TicketSendDetailPrintNum, "S-3");
    EXPECT_EQ(one.CouponActionDetailId, 0);
    // Here today is not counted: 3 days end on today + 3, whereas the type's own days include the
    // start day.
    EXPECT_DOUBLE_EQ(Day(one.TicketSendDetailValidDate), Day(now) + 3);
}

TEST_F(ExchangeCouponsTest, DepositExchangeCouponsOfOneDayGetConsecutiveNumbers)
{
    // The number store is empty at this point, so the first two coupons are numbered from the
    // day's counter.
    model::TCardDeposit deposit;
    deposit.DepositFid = "D1";
    deposit.DepositMoney = 50;
    deposit.DepositCustNum = 77;
    std::string first;
    auto send = coupons::CreateDepositExchangeTicketSend(deposit, first, type, "C9", "13800001111", 45, context);
    // The prefix 0107 followed by the sequence in four digits. The number also comes back through
    // the second argument.
    EXPECT_EQ(first, "01070001");
    const model::TTicketSendDetail &coupon = *send->PeekTicketSendDetailList()->GetItems(0);
    EXPECT_EQ(send->TicketSendMemo, "兑换充值券");
    EXPECT_EQ(coupon.TicketSendDetailBarCode, "01070001");
    // The deposited money with its sign turned, not the type's value of 10.
    EXPECT_DOUBLE_EQ(coupon.TicketSendDetailValue, -50);
    EXPECT_EQ(coupon.TicketSendDetailPreOrderNo, "D1A");
    EXPECT_DOUBLE_EQ(coupon.TicketSendDetailSalePrice, 45);
    EXPECT_EQ(coupon.TicketSendDetailMemo, "兑换");
    EXPECT_DOUBLE_EQ(coupon.TicketSendDetailValidDate.Value(), (now + 30).Value());
    ASSERT_NE(coupon.PeekAppliedBranchArray(), nullptr);
    EXPECT_EQ((*coupon.PeekAppliedBranchArray())[0]->AppliedBranchNum, 7);
    EXPECT_NE(coupon.TicketSendDetailBranch.find("七号店"), std::string::npos);

    std::string second;
    coupons::CreateDepositExchangeTicketSend(deposit, second, type, "C9", "", 45, context);
    EXPECT_EQ(second, "01070002");

    // A store number goes first and is used then; the day's counter stays.
    StoreNumbers({"S-9"});
    std::string third;
    coupons::CreateDepositExchangeTicketSend(deposit, third, type, "C9", "", 45, context);
    EXPECT_EQ(third, "S-9");
    EXPECT_EQ(local.FindTicketStoreBySize("1001", 5)->Count(), 0);
    // Still 2 after three coupons, because the third took S-9. The counter is kept as text per
    // book, branch and business day.
    EXPECT_EQ(orders->GetTicketSendDetailBizdayKey("1001", 7, "20260302"), "2");
}

TEST_F(ExchangeCouponsTest, WithoutACounterTheSequenceFollowsTheGreatestStoredNumber)
{
    EXPECT_EQ(coupons::NextCouponSequence("0107", context), 1);
    model::TTicketSend send;
    send.SystemBookCode = "1001";
    send.BranchNum = 7;
    model::TTicketSendDetail *coupon = send.GetTicketSendDetailList()->Add();
    // With the prefix 0107 taken off, 0041 is left, so the next sequence is 41 + 1 = 42. Starting
    // again at 1 would risk giving out a number that is already stored.
    coupon->TicketSendDetailPrintNum = "01070041";
    coupon->SystemBookCode = "1001";
    local.MarketPresentTicket(&send);
    EXPECT_EQ(coupons::NextCouponSequence("0107", context), 42);
}

} // namespace
} // namespace calc::testing
