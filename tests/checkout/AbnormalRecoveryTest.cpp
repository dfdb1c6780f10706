// The recovery of an order whose online payment may have gone through, on the real database:
// the temporary payments and the snapshot it needs, the appeal with its retries, the amount and
// balance checks, the two ways of settling and what a failure leaves.
#include "CheckoutFixture.h"
#include "OperationLogs.h"
#include "RecordedAppeal.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "config/TenantLists.h"

#include <gtest/gtest.h>

#include <map>

namespace checkouttest {
namespace {

using checkout::OnlinePayAppealAnswer;

class AbnormalRecoveryTest : public TenderTest
{
protected:
    //! The order of 30 with its online payment sent under `sentNo` + letter, its snapshot
    //! written and `temps` temporary payments stored.
    std::unique_ptr<model::TPosOrder> SentOrder(const std::string &letter, double onlineMoney = 30, int temps = 1,
                                                double received = -1)
    {
        auto order = MakeOrder({{100, 30}});
        order->OrderNo = sentNo;
        order->OrderPayNo = letter;
        model::TPayment &online = Pay(*order, "微信支付", onlineMoney);
        online.PaymentBillNo = "134567890123456789";
        if (received >= 0)
            online.PaymentReceive = received;
        calc::RecalcPosOrder(*order, true, 0);
        std::string error;
        EXPECT_TRUE(snapshots.Write(sentNo, *order, error)) << error;
        model::TPaymentArray tempPayments;
        for (int i = 0; i < temps; ++i)
            tempPayments.Add(std::unique_ptr<model::TPayment>(
                static_cast<model::TPayment *>((*order->GetPaymentArray())[0]->Clone().release())));
        if (temps > 0)
            orders.SaveTempPayment(&tempPayments, sentNo);
        return order;
    }

    checkout::RecoveryParts Parts()
    {
        checkout::RecoveryParts parts{prompt,   registry, devices,   receipts, services,
                                      journal,  orders,   snapshots, appeal};
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }

    bool Recover(model::TPosOrder &order, bool dialogs, const std::string &appealNo = {}, bool paymentFlag = false)
    {
        checkout::AbnormalOrderRecovery recovery(Parts());
        return recovery.RecoverAbnormalOrder(order, dialogs, appealNo, paymentFlag);
    }

    long long TempPayments() { return static_cast<long long>(orders.GetTempPayment("P1001")->Count()); }

    checkout::OrderSnapshotStore snapshots{dir.Path()};
    //! The number SentOrder sends its order under.
    std::string sentNo = "P1001";
    RecordedAppeal appeal;
    ScopedOperationLogs operationLogs;
};

TEST_F(AbnormalRecoveryTest, EveryFailureLeavesTheSnapshotAndTheTemporaryPaymentsAndSettlesNothing)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<model::TPosOrder>()> build;
        bool dialogs;
        std::string message; //!< with dialogs: what the cashier reads last
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"two temporary payments", [this] { return SentOrder("B", 30, 2); }, false, "", {}},
        {"no snapshot",
         [this] {
             auto order = SentOrder("B");
             snapshots.Delete("P1001");
             return order;
         },
         false, "", {}},
        {"no appeal answers", [this] { return SentOrder("B"); }, true, "[单据结账失败]原因：查无此单", {"P1001B", "P1001A"}},
        {"the paid amount differs by 0.01",
         [this] {
             appeal.Pays("P1001B", 30.01);
             return SentOrder("B");
         },
         true, "申述账单金额30.00，实际账单金额30.01元。", {"P1001B"}},
        {"a balance of 0.01 left",
         [this] {
             appeal.Pays("P1001B", 0);
             return SentOrder("B", 29.99);
         },
         true, "如果用现金支付，还需0.01元。", {"P1001B"}},
        {"a platform coupon and no redemption",
         [this] {
             appeal.Pays("P1001B", 0);
             auto order = SentOrder("B");
             auto snapshot = snapshots.Read("P1001");
             model::TPosOrderDetail *coupon = snapshot->GetPosOrderDetailArray()->Add();
             coupon->OrderDetailType = "消费券";
             coupon->OrderDetailTicketUuid = "U-1";
             coupon->OrderDetailMemo = "美团";
             std::string error;
             snapshots.Write("P1001", *snapshot, error);
             // the temporary payment holds no order: the file is read
             return order;
         },
         true, "单据包含[平台券]，当前版本暂不支持结算！", {"P1001B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        appeal.Asked.clear();
        auto order = c.build();
        const long long temps = TempPayments();
        if (c.dialogs)
            prompt.Expect(testsupport::PromptKind::OrderConfirm,
                          "单号：P1001 金额30.00元 可能存在线上结算结账成功，是否进行结账成功？")
                .Answer(true);
        if (!c.message.empty())
            prompt.ExpectMessage(c.message);
        EXPECT_FALSE(Recover(*order, c.dialogs));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(appeal.Asked, c.asked);
        EXPECT_EQ(order->OrderNo, "P1001");
        EXPECT_EQ(Orders(), 0);
        EXPECT_EQ(TempPayments(), temps);
        if (c.name != std::string("no snapshot")) {
            EXPECT_TRUE(snapshots.Exists("P1001"));
        }
        snapshots.Delete("P1001");
        appeal.Paid.clear();
    }
}

TEST_F(AbnormalRecoveryTest, TheAppealIsRepeatedWithThePreviousLetterThenTheBareNumber)
{
    // "B" fails, "A" answers
    appeal.Pays("P1001A", 30);
    auto order = SentOrder("B");
    EXPECT_TRUE(Recover(*order, false));
    EXPECT_EQ(appeal.Asked, (std::vector<std::string>{"P1001B", "P1001A"}));
    EXPECT_EQ(Orders(), 1);
}

TEST_F(AbnormalRecoveryTest, EveryRecordedPayNumberIsAppealedSoAPaymentTwoLettersBackIsFound)
{
    appeal.Pays("P1001A", 30);
    std::string error;
    for (const char *no : {"P1001", "P1001A", "P1001B", "P1001C"})
        ASSERT_TRUE(snapshots.AddPayNo("P1001", no, error)) << error;
    auto order = SentOrder("C");
    EXPECT_TRUE(Recover(*order, false));
    EXPECT_EQ(appeal.Asked, (std::vector<std::string>{"P1001C", "P1001B", "P1001A"}));
    std::unique_ptr<model::TPosOrder> stored = orders.Read("P1001");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored->PeekPaymentArray())[0]->PaymentBillNo, "P1001A");
    EXPECT_TRUE(snapshots.PayNos("P1001").empty()) << "the settled order's numbers go with its snapshot";

    // none paid: every number is asked once, the first answer is shown
    appeal.Paid.clear();
    appeal.Asked.clear();
    for (const char *no : {"P1001", "P1001A", "P1001B"})
        ASSERT_TRUE(snapshots.AddPayNo("P1001", no, error)) << error;
    auto unpaid = SentOrder("B");
    EXPECT_FALSE(Recover(*unpaid, false));
    EXPECT_EQ(appeal.Asked, (std::vector<std::string>{"P1001B", "P1001A", "P1001"}));
}

TEST_F(AbnormalRecoveryTest, ANumberTheCashierGaveUpIsNeverAskedForTheOrdersSale)
{
    // The order went out as P1001 and P1001A; the cashier gave up P1001A, whose reversal did not
    // complete, and the service booked it: it is money to give back, never this sale.
    appeal.Pays("P1001A", 30);
    std::string error;
    for (const char *no : {"P1001", "P1001A"})
        ASSERT_TRUE(snapshots.AddPayNo("P1001", no, 30, error)) << error;
    auto order = SentOrder("A");
    ASSERT_TRUE(snapshots.Payments().GiveUp(*order, "P1001", "P1001A", 30, error)) << error;
    EXPECT_FALSE(Recover(*order, false));
    EXPECT_EQ(appeal.Asked, std::vector<std::string>{"P1001"});
    EXPECT_EQ(Orders(), 0) << "no sale from a payment given up";
    EXPECT_TRUE(snapshots.Payments().IsGivenUp("P1001A"));

    // every number given up: nothing of the order's own stays to be asked, so its appeal is
    // denied and the order's pending appeal can go (the given-up money is given back on its own)
    appeal.Asked.clear();
    ASSERT_TRUE(snapshots.Payments().GiveUp(*order, "P1001", "P1001", 30, error)) << error;
    checkout::AbnormalOrderRecovery recovery(Parts());
    EXPECT_FALSE(recovery.RecoverAbnormalOrder(*order, false, "P1001A", true));
    EXPECT_TRUE(appeal.Asked.empty());
    EXPECT_TRUE(recovery.AppealDenied());
    EXPECT_EQ(snapshots.Payments().GivenUp().size(), 2u);
}

TEST_F(AbnormalRecoveryTest, ALetterAFallsBackToTheBareNumberAndSettlesWithoutTheCashier)
{
    appeal.Pays("P1001", 0);
    // the recalculation keeps the balance to the fen: what is left under half a fen settles
    auto order = SentOrder("A", 29.996);
    EXPECT_TRUE(Recover(*order, false)) << "a balance within 0.009 settles";
    EXPECT_EQ(appeal.Asked, (std::vector<std::string>{"P1001A", "P1001"}));
    EXPECT_FALSE(snapshots.Exists("P1001"));
    EXPECT_TRUE(prompt.Shown().empty()) << "nothing shown without dialogs";
    EXPECT_TRUE(receipts.Printed.empty()) << "no receipt without dialogs or payment flag";

    std::unique_ptr<model::TPosOrder> stored = orders.Read("P1001");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
    const std::string memo = stored->OrderMemo;
    EXPECT_EQ(memo.substr(memo.size() - std::string("异常单确认20240301").size()), "异常单确认20240301");
    EXPECT_FALSE(stored->OrderSynchFlag);
    EXPECT_TRUE(stored->OrderFlag);
    ASSERT_TRUE(stored->PeekPaymentArray());
    const model::TPayment &payment = *(*stored->PeekPaymentArray())[0];
    EXPECT_EQ(payment.PaymentAcctNO, "POS消费");
    EXPECT_EQ(payment.PaymentBillNo, "P1001");
    EXPECT_EQ(stored->TransactionNo, "T-P1001");
    ASSERT_EQ(operationLogs.Logs().size(), 1u);
    EXPECT_EQ(operationLogs.Logs()[0]->RetailPosLogType, "支付结果调整");
    EXPECT_EQ(operationLogs.Logs()[0]->RetailPosLogMemo, "收银员确认调整为支付成功");
    EXPECT_TRUE(journal.Files().empty());
}

// The recovery completes the order it settles as the history screen does: a listed tenant's
// online payment is received at its whole money when the buyer paid less, and where the sale
// prices by whole units only each line takes the item as the till now has it.
TEST_F(AbnormalRecoveryTest, TheRecoveredSnapshotIsCompletedByTheHistoryScreensRules)
{
    struct Case
    {
        const char *name;
        bool listedTenant;
        bool integerOnly;
        double received;
        const char *itemName;
    };
    // the snapshot carries no item records of its own
    const Case cases[] = {Case{"neither", false, false, 29.5, "(none)"},
                          Case{"a tenant counting the whole money received", true, false, 30, "(none)"},
                          Case{"whole units only", false, true, 29.5, "今天的商品100"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tenants.Set(config::tenantlist::TenantsOnlineDiscountReceived,
                    c.listedTenant ? std::vector<std::string>{"1001"} : std::vector<std::string>{});
        Sale().IntegerOnlyForNormalItem = c.integerOnly;
        sentNo = "P20" + std::to_string(&c - &cases[0]);
        appeal.Pays(sentNo + "B", 30, 29.5);
        auto order = SentOrder("B", 30, 1, 29.5);
        {
            // the item as the till has it now
            auto cached = std::make_unique<model::TPosItemArray>();
            auto item = itemstest::MakeItem(100, 1, "今天的商品100");
            item->SystemBookCode = "1001";
            cached->Add(std::move(item));
            host.RemoveCache2("FILTER", "POS_ITEM");
            host.AddCache2("FILTER", "POS_ITEM", std::move(cached), -1, -1);
        }
        // the order the settlement commits, as its journal holds it before the commit
        struct Committed final : checkout::ISettleObserver
        {
            const checkout::SettleJournal &Journal;
            std::string ItemName;
            explicit Committed(const checkout::SettleJournal &journal) : Journal(journal) {}
            void Reached(checkout::SettlePoint point, const std::string &, const std::string &) override
            {
                if (point != checkout::SettlePoint::JournalWritten || Journal.Files().empty())
                    return;
                const checkout::SettleJournalEntry entry = checkout::SettleJournal::Read(Journal.Files()[0]);
                const model::TPosOrderDetailArray *lines = entry.Order ? entry.Order->PeekPosOrderDetailArray() : nullptr;
                const model::TPosItem *item = lines && lines->Count() > 0 ? (*lines)[0]->PeekPosItem() : nullptr;
                ItemName = item ? item->ItemName : "(none)";
            }
        } committed(journal);
        checkout::RecoveryParts parts = Parts();
        parts.Observer = &committed;
        checkout::AbnormalOrderRecovery recovery(parts);
        ASSERT_TRUE(recovery.RecoverAbnormalOrder(*order, false, {}, false));
        std::unique_ptr<model::TPosOrder> stored = orders.Read(sentNo);
        ASSERT_TRUE(stored);
        const model::TPayment &payment = *(*stored->PeekPaymentArray())[0];
        EXPECT_NEAR(payment.PaymentReceive, c.received, 1e-6);
        EXPECT_NEAR(stored->OrderOnlineDiscount, 0.5, 1e-6);
        EXPECT_EQ(committed.ItemName, c.itemName);
    }
}

TEST_F(AbnormalRecoveryTest, WithTheCashierTheOrderIsConfirmedPrintedAndItsFileDeleted)
{
    appeal.Pays("P1001B", 30);
    auto order = SentOrder("B");
    prompt.Expect(testsupport::PromptKind::OrderConfirm).Answer(true);
    prompt.ExpectMessage("单据[P1001]已调整为已收款。");
    EXPECT_TRUE(Recover(*order, true));
    EXPECT_FALSE(snapshots.Exists("P1001"));
    EXPECT_EQ(receipts.Printed, (std::vector<std::string>{"P1001(reprint)"}));
    std::unique_ptr<model::TPosOrder> stored = orders.Read("P1001");
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->OrderMemo.find("由收银员确认为支付成功"), std::string::npos);
    EXPECT_EQ(stored->ShiftTableNum, shiftNum);

    // the cashier's No settles nothing
    auto again = SentOrder("C");
    prompt.Expect(testsupport::PromptKind::OrderConfirm).Answer(false);
    EXPECT_FALSE(Recover(*again, true));
    EXPECT_TRUE(snapshots.Exists("P1001"));
}

TEST_F(AbnormalRecoveryTest, APendingPaymentIsRecoveredForItsOwnOrderOnly)
{
    auto sent = SentOrder("B");
    // The pending payment of P1001 went through; a new sale of the same total has no number
    // yet: it is never settled with P1001's money and its snapshot.
    appeal.Pays("P1001B", 30);
    model::TPosOrder blank;
    blank.OrderPaymentMoney = 30;
    EXPECT_FALSE(Recover(blank, false, "P1001B", true));
    EXPECT_EQ(blank.OrderNo, "");
    EXPECT_TRUE(appeal.Asked.empty()) << "nothing is asked for a sale that is not the payment's";
    EXPECT_EQ(Orders(), 0);

    // its own order: the amounts of the order and of its snapshot must agree
    model::TPosOrder other;
    other.OrderNo = "P1001";
    other.OrderPaymentMoney = 31;
    EXPECT_FALSE(Recover(other, false, "P1001B", true));
    EXPECT_NE(LogText().find("当前单据金额[30.00]跟申述单据金额[31.00], 无法申述成功！"), std::string::npos);
    EXPECT_EQ(Orders(), 0);
}

} // namespace
} // namespace checkouttest
