// The order service's reads, its business-day document keys and the operations it refuses,
// on a real database.
#include "OrderServiceFixture.h"
#include "localdb/PKFBGenerator.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

class OrderQueryTest : public OrderServiceFixture
{
protected:
    //! A settled cash sale of the open shift; its number.
    std::string Settled(const std::string &refBill = {})
    {
        auto order = Sale();
        order->OrderRefBillNo = refBill;
        AddLine(*order, 200, 1);
        AddPayment(*order, "现金", 50);
        Service().DoPayment(order.get());
        return order->OrderNo;
    }
};

TEST_F(OrderQueryTest, RefreshReadsTheStoredOrderAndKeepsWhatOnlyTheCallerKnows)
{
    model::TPosOrder absent;
    absent.OrderNo = "100107240610029999";
    EXPECT_EQ(Service().Refresh(&absent), nullptr);
    EXPECT_NE(LogText().find("[ERROR] 数据库单据[100107240610029999]为空!"), std::string::npos)
        << LogText();

    const std::string no = Settled();
    model::TPosOrder caller;
    caller.OrderNo = no;
    caller.EnableCardChange = true;
    caller.CardUserChangeEnabled = true;
    caller.FirstConsumeTime = true;
    caller.OrderStep = 44;
    caller.OrderMemo = "不是存下的";
    auto read = Service().Refresh(&caller);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->EnableCardChange && read->CardUserChangeEnabled && read->FirstConsumeTime);
    EXPECT_EQ(read->OrderStep, 44);
    EXPECT_EQ(read->OrderMemo, "");
    EXPECT_EQ(read->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ(Service().RefreshPayments(&caller)->Count(), 1);
    EXPECT_EQ(Service().Read(no)->PeekPosOrderDetailArray()->Count(), 1);
}

TEST_F(OrderQueryTest, OpenCardPaymentsAreListedOneLinePerPaymentWithTwoDecimals)
{
    auto order = Sale(15.5);
    order->OrderCardUserNum = 8;
    AddLine(*order, 200, 1);
    for (double balance : {12.5, 3.0}) {
        model::TPayment &card = AddPayment(*order, "储值卡", balance);
        card.PaymentBalance = balance;
        card.PaymentBillNo = "CARD-1";
        card.PaymentCustNum = 8;
    }
    AddPayment(*order, "现金", 0); // no card payment: never listed
    Service().SaveOrUpdateAndPayment(order.get());
    const std::string no = order->OrderNo;
    EXPECT_EQ(Service().FindCardUnPaid("1001", 7, 8),
              "单据号[" + no + "]未扣款金额[12.50]\n单据号[" + no + "]未扣款金额[3.00]");
    EXPECT_EQ(Service().FindCardUnPaid("1001", 7, 9), "");
    EXPECT_EQ(Service().FindShiftCardUnPaid("1001", 7, "20240301", shift),
              "单据号[" + no + "]会员卡号[CARD-1]未扣款金额[12.50]\n单据号[" + no
                  + "]会员卡号[CARD-1]未扣款金额[3.00]");
    EXPECT_EQ(Service().FindShiftUnPaidPayments("1001", 7, "20240301", shift)->Count(), 2);
}

TEST_F(OrderQueryTest, DocumentKeysPeekAtTheNextOrderOrCountTheirKind)
{
    auto service = Service();
    const std::string peeked = service.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "1001", 7, "20240301");
    EXPECT_EQ(service.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "1001", 7, "20240301"), peeked);
    auto order = Sale();
    service.SaveOrUpdate(order.get());
    EXPECT_EQ(order->OrderNo, peeked);

    const std::string first = service.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, "20240301");
    const std::string second = service.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, "20240301");
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::stoll(second.substr(second.size() - 4)), std::stoll(first.substr(first.size() - 4)) + 1);
    EXPECT_FALSE(service.GenerateBizdayKey("CUST_COUPON_DEPOSIT", "DEPOSIT_ID", "1001", 7, "20240301").empty());

    // any other table is refused before the counters are touched
    const long long counters = Scalar("SELECT COUNT(*) FROM key_generator_bizday");
    for (const auto &[table, field] : std::vector<std::pair<std::string, std::string>>{
             {"POS_ORDER", "ORDER_NO"}, {"CARD_DEPOSIT", "ORDER_NO"}, {"card_deposit", "deposit_fid"},
             {"X'; DELETE FROM pos_order; --", "ORDER_NO"}})
        EXPECT_EQ(Refusal([&, &t = table, &f = field] { service.GenerateBizdayKey(t, f, "1001", 7, "20240301"); }),
                  "TLocalPosOrderService接口尚未实现！")
            << table;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM key_generator_bizday"), counters);

    // the coupon numbers' key is stored and read back per day
    EXPECT_EQ(service.GetTicketSendDetailBizdayKey("1001", 7, "20240301"), "");
    service.SaveOrUpdateTicketSendDetailBizdayKey("1001", 7, "20240301", "120");
    service.SaveOrUpdateTicketSendDetailBizdayKey("1001", 7, "20240301", "121");
    EXPECT_EQ(service.GetTicketSendDetailBizdayKey("1001", 7, "20240301"), "121");
    EXPECT_EQ(service.GetTicketSendDetailBizdayKey("1001", 7, "20240302"), "");
}

TEST_F(OrderQueryTest, QueriesAnswerFromTheOrderTablesAndPracticeModeReadsThePracticeTenant)
{
    // a refund is found by its reference bill: made first, then settled
    auto refund = Sale(-10);
    refund->OrderRefBillNo = "REF-1";
    AddLine(*refund, 200, -1);
    Service().SaveOrUpdate(refund.get());
    EXPECT_FALSE(Service().CheckByRefBill("1001", 7, "REF-1"));
    EXPECT_TRUE(Service().CheckInitByRefBill("1001", 7, "REF-1"));
    EXPECT_FALSE(Service().CheckShiftTableOrder("1001", 7, "20240301", shift));
    EXPECT_EQ(Service().FindCheckPayOrderV2("1001", 7, "20240301", shift)->Count(), 1);
    AddPayment(*refund, "现金", -10);
    Service().DoPayment(refund.get());
    EXPECT_TRUE(Service().CheckByRefBill("1001", 7, "REF-1"));
    EXPECT_FALSE(Service().CheckInitByRefBill("1001", 7, "REF-1"));
    EXPECT_TRUE(Service().CheckShiftTableOrder("1001", 7, "20240301", shift));
    EXPECT_EQ(Service().FindCheckPayOrderV2("1001", 7, "20240301", shift)->Count(), 0);
    const std::string external = Service().Read(refund->OrderNo)->OrderExternalNo;
    ASSERT_EQ(Service().FindByExternalNo("1001", 7, external)->Count(), 1);

    // held orders of the till and of the practice tenant's branch 99
    auto held = Sale();
    AddLine(*held, 100, 1);
    Service().SaveOrUpdate(held.get());
    localdb::retail::TRetailState practice;
    practice.PracticeMode = true;
    practice.PracticeTenantCode = "1001";
    SetRetailState(practice);
    auto exercise = Sale();
    AddLine(*exercise, 100, 2);
    Service().SaveOrUpdate(exercise.get());
    EXPECT_EQ(exercise->BranchNum, 99);
    auto unpaid = Service().FindUnpaid("1001", 7, false, shift, "20240301");
    ASSERT_EQ(unpaid->Count(), 1);
    EXPECT_EQ(unpaid->GetItems(0)->OrderNo, exercise->OrderNo);
    EXPECT_EQ(unpaid->GetItems(0)->BranchNum, 99);
    SetRetailState({});
    unpaid = Service().FindUnpaid("1001", 7, true, shift, "20240301");
    ASSERT_EQ(unpaid->Count(), 1);
    EXPECT_EQ(unpaid->GetItems(0)->OrderNo, held->OrderNo);
    EXPECT_EQ(unpaid->GetItems(0)->PeekPosOrderDetailArray()->Count(), 1);
}

TEST_F(OrderQueryTest, OperationsOnlyTheCentreAnswersAreRefused)
{
    auto service = Service();
    model::TPosOrder order;
    const std::function<void()> refused[] = {
        [&] { service.DoQuote(&order); },
        [&] { service.DoOrder(&order); },
        [&] { service.FindInitOrder("1001"); },
        [&] { service.FindClientOrderSum("1001", "C1"); },
        [&] { service.CancelOrder(&order); },
        [&] { service.CheckPointToCard("X"); },
        [&] { service.Import(nullptr); },
        [&] { service.ReCalcPosOrderGross(&order); },
    };
    for (const auto &call : refused) {
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), "TLocalPosOrderService接口尚未实现！");
        }
    }
}

} // namespace
} // namespace orderstest
