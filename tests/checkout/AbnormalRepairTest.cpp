// The repair of a business day's abnormal orders on the real database with the real recovery:
// which days may be chosen, which orders are listed, the single-order look-up and the repair's
// results, and that every repaired order's shift is marked for upload again.
#include "CheckoutFixture.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/history/AbnormalRepairModel.h"
#include "services/allpay/PayAppeal.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "services/allpay/PayAppeal.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "localdb/retail/LocalShiftTableService.h"

#include <gtest/gtest.h>

#include <map>

namespace checkouttest {
namespace {

using testsupport::PromptKind;

//! Confirms the pay numbers it was told, refuses every other.
class RepairAppeal final : public checkout::IOnlinePayAppeal
{
public:
    // An entry in Paid is the whole condition: a number found there is answered with its amount,
    // any other with the not-paid outcome and no money set. The second argument is ignored.
    checkout::OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo, const std::string &) override
    {
        checkout::OnlinePayAppealAnswer answer;
        auto it = Paid.find(payNo);
        if (it == Paid.end()) {
            answer.Outcome = services::PayNotPaid();
            return answer;
        }
        // One amount fills the peer outcome, the paid money and the received money, so the three
        // agree. The transaction number is derived from the pay number: "A1" would give "T-A1".
        answer.Outcome = services::TPeerOutcome::Done({payNo, it->second, {}});
        answer.PaidMoney = answer.ReceivedMoney = it->second;
        answer.TransactionNo = "T-" + payNo;
        answer.Channel = "微信";
        return answer;
    }
    // Pay number to the money paid under it. A test adds its entries before calling Repair; while
    // the map is empty every appeal is refused.
    std::map<std::string, double> Paid;
};

// Runs the model over real tables and snapshot files, while the prompt is scripted and the payment
// appeal is answered from a map. Each test fills the database through SentOrder, builds a model
// through Model and then compares the rows, the prompts and the shift's upload mark.
class AbnormalRepairTest : public TenderTest
{
protected:
    //! A made order of 10 of the open shift whose online payment was sent: stored, with
    //! `temps` temporary payments and, when `snapshot`, its snapshot file.
    std::string SentOrder(int temps = 1, bool snapshot = true)
    {
        auto order = MakeOrder({{100, 10}});
        calc::RecalcPosOrder(*order, true, 0);
        // The number given by the save has to be on the order before the next steps, because the
        // snapshot and the temporary payments are both filed under it. The save also comes before
        // Pay, so the payment is not part of what this call stores; it gets there only through the
        // snapshot or the temporary payments.
        order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
        Pay(*order, "微信支付", 10);
        // Totals are taken again because the payment was added after the first calculation, and
        // the snapshot should hold the order as paid.
        calc::RecalcPosOrder(*order, true, 0);
        std::string error;
        if (snapshot) {
            EXPECT_TRUE(snapshots.Write(order->OrderNo, *order, error)) << error;
        }
        model::TPaymentArray tempPayments;
        // Every temporary payment is a separate clone of the order's first payment, so two of them
        // differ in nothing but being two. The released pointer goes straight into a new
        // unique_ptr, which leaves the array as the owner.
        for (int i = 0; i < temps; ++i)
            tempPayments.Add(std::unique_ptr<model::TPayment>(
                static_cast<model::TPayment *>((*order->GetPaymentArray())[0]->Clone().release())));
        if (temps > 0)
            orders.SaveTempPayment(&tempPayments, order->OrderNo);
        return order->OrderNo;
    }

    // Builds a new model over the fixture's own stores, so several models in a test see the same
    // data and the same prompt script. The callbacks capture the fixture, which therefore has to
    // outlive the model.
    checkout::AbnormalRepairModel Model()
    {
        checkout::AbnormalRepairParts parts{prompt, orders, login, shifts, snapshots};
        // The recovery is put together anew for each order and reads the appeal at that moment, so
        // an entry added to Paid between two repairs counts for the second one.
        parts.Recover = [this](model::TPosOrder &order, bool ask, const std::string &payNo) {
            checkout::RecoveryParts recovery{prompt,  registry, devices,   receipts, services,
                                             journal, orders,   snapshots, appeal};
            recovery.MachineId = [] { return std::string("MAC-1"); };
            return checkout::AbnormalOrderRecovery(recovery).RecoverAbnormalOrder(order, ask, payNo, false);
        };
        parts.ShowOrder = [this](const std::string &no) { opened.push_back(no); };
        // The model's time is the fixture's clock, which keeps the window of allowed days
        // independent of the machine's date.
        parts.Now = [this] { return clock->Now(); };
        parts.BookCode = "1001";
        parts.BranchNum = 7;
        return checkout::AbnormalRepairModel(std::move(parts));
    }

    // Keeps the order of the rows, so comparing the result checks their sequence as well as their
    // presence.
    std::vector<std::string> Listed(const checkout::AbnormalRepairModel &model)
    {
        std::vector<std::string> numbers;
        for (const auto &row : model.Rows())
            numbers.push_back(row.OrderNo);
        return numbers;
    }
    // There is no WHERE clause here or in the tests' UPDATE, so the value speaks for the open
    // shift only as long as the table holds a single one.
    long long Synchronised() { return Scalar("SELECT shift_table_synchronized FROM shift_table"); }

    // These members are built from the base fixture's directory and pool, which exist before them
    // and are destroyed after them.
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    localdb::TLocalLoginService login{pool.get()};
    localdb::TLocalShiftTableService shifts{pool.get()};
    RepairAppeal appeal;
    ScopedOperationLogs operationLogs;
    std::vector<std::string> opened;
};

TEST_F(AbnormalRepairTest, OnlyDaysWithinFifteenDaysMayBeChosen)
{
    struct Case
    {
        double daysBack;
        bool accepted;
    };
    // The limit is exclusive: 15 days back is refused and 14 accepted, so today and the fourteen
    // days before it make up the fifteen.
    for (const Case &c : {Case{15, false}, Case{16, false}, Case{14, true}, Case{0, true}}) {
        SCOPED_TRACE(c.daysBack);
        // A fresh model for each case, so that a day accepted earlier cannot make HasBizday true
        // for a refused one.
        auto model = Model();
        const core::TDateTime day = core::IncDay(core::DateOf(now), -static_cast<std::int64_t>(c.daysBack));
        if (!c.accepted)
            prompt.ExpectMessage("只能选择15天内的营业日！");
        EXPECT_EQ(model.SetBizday(day), c.accepted);
        EXPECT_EQ(model.HasBizday(), c.accepted);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // through the date dialog: a cancel changes nothing
    auto model = Model();
    prompt.Expect(PromptKind::InputDate).Cancel();
    model.ChooseBizday();
    EXPECT_FALSE(model.HasBizday());
    EXPECT_EQ(model.TotalText(), "单据合计：");
}

TEST_F(AbnormalRepairTest, TheDayListsOrdersWithOneTemporaryPaymentOrASnapshot)
{
    const std::string one = SentOrder(1, false);
    // Two temporary payments alone would keep this order off the list, as the next one shows; its
    // snapshot is what brings it in.
    const std::string snapshotOnly = SentOrder(2, true);
    const std::string twoWithout = SentOrder(2, false);
    auto model = Model();
    ASSERT_TRUE(model.SetBizday(now));
    EXPECT_EQ(Listed(model), (std::vector<std::string>{one, snapshotOnly}))
        << "two temporary payments and no snapshot: " << twoWithout;
    EXPECT_EQ(model.TotalText(), "单据数量：2");
    const auto rows = model.Rows();
    EXPECT_EQ(rows[0].Type, "异常销售单");
    EXPECT_EQ(rows[0].Money, "10.00");
    EXPECT_EQ(rows[0].Time, "2024-03-01 09:30:15");
    model.OpenRow(1);
    // Rows count from zero: 1 is the second of the two rows and opens, 5 lies beyond the end and
    // is ignored without an error.
    model.OpenRow(5);
    EXPECT_EQ(opened, (std::vector<std::string>{snapshotOnly}));
}

TEST_F(AbnormalRepairTest, ADayRepairCountsSuccessesAndFailuresAndRefreshes)
{
    const std::string a = SentOrder();
    const std::string b = SentOrder();
    const std::string c = SentOrder();
    // In the repair of a day no pay number is typed; the orders are found under their own numbers,
    // so these entries settle a and c and leave b unpaid.
    appeal.Paid[a] = 10;
    appeal.Paid[c] = 10;
    // A mark other than 0 is set first, so the 0 read after the repair must have been written by
    // it.
    Exec("UPDATE shift_table SET shift_table_synchronized = -1");
    auto model = Model();
    ASSERT_TRUE(model.SetBizday(now));
    ASSERT_EQ(model.Rows().size(), 3u);

    prompt.ExpectConfirm("确认修复单据数[3]，是否继续？").Answer(false);
    model.Repair();
    EXPECT_EQ(Synchronised(), -1) << "declined: nothing repaired";

    prompt.ExpectConfirm("确认修复单据数[3]，是否继续？").Answer(true);
    prompt.ExpectMessage("2个单据申述成功，1个单据未申述成功！");
    model.Repair();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(model.RepairEnabled());
    // One close after two calls of Repair: the declined one never got as far as a progress window.
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(Listed(model), (std::vector<std::string>{b})) << "refreshed: the settled orders are gone";
    EXPECT_EQ(Synchronised(), 0);
    // Read from the database again, so the completed state is known to be stored and not just set
    // on an object in memory.
    EXPECT_TRUE(model::StateContains(*orders.Read(a)->GetOrderState(), model::PosOrderStateCompleted()));

    appeal.Paid[b] = 10;
    prompt.ExpectConfirm("确认修复单据数[1]，是否继续？").Answer(true);
    // With no failure the text drops its second half, unlike the "2 and 1" message of the run
    // before.
    prompt.ExpectMessage("1个单据申述成功！");
    model.Repair();
    EXPECT_TRUE(model.Rows().empty());
    // The list is empty now, so Repair reports that and does not ask for a confirmation.
    prompt.ExpectMessage("营业日没有对应的异常单据！");
    model.Repair();
}

TEST_F(AbnormalRepairTest, ASingleOrderIsAskedForItsPayNumberAndMarksItsShiftUnsynchronised)
{
    auto model = Model();
    // Neither a day nor an order has been chosen yet, and Repair answers as it does for a day
    // without abnormal orders.
    prompt.ExpectMessage("营业日没有对应的异常单据！");
    model.Repair();

    prompt.Expect(PromptKind::InputCode, "请输入单据号：").Answer("A1");
    prompt.ExpectMessage("未找到单据号：A1");
    model.InputOrder();
    EXPECT_EQ(model.OrderNoText(), "A1");

    const std::string no = SentOrder();
    // The pay number differs from the order number on purpose: a repair that ignored the typed
    // number and asked with the order's own would be refused.
    appeal.Paid[no + "X"] = 10;
    Exec("UPDATE shift_table SET shift_table_synchronized = -1");
    model.LookUpOrder(no);
    ASSERT_EQ(Listed(model), (std::vector<std::string>{no}));
    EXPECT_EQ(model.CurrentMode(), checkout::AbnormalRepairModel::Mode::SingleOrder);

    // a cancelled pay number does nothing; a wrong one is only logged
    prompt.ExpectConfirm("确认修复单据数[1]，是否继续？").Answer(true);
    prompt.Expect(PromptKind::InputCode, "请输入支付单据号：").Cancel();
    model.Repair();
    prompt.ExpectConfirm("确认修复单据数[1]，是否继续？").Answer(true);
    prompt.Expect(PromptKind::InputCode, "请输入支付单据号：").Answer(no + "Y");
    prompt.Expect(PromptKind::OrderConfirm).Answer(true);
    // The number ending in Y is not in Paid, so the appeal refuses it and this is the last text
    // shown. The failure with both numbers is found in the log, and the shift keeps its -1.
    prompt.Expect(PromptKind::Message, "[单据结账失败]原因：单据未支付");
    model.Repair();
    EXPECT_NE(LogText().find("单据[" + no + "][" + no + "Y]申述失败"), std::string::npos);
    EXPECT_EQ(Synchronised(), -1);

    prompt.ExpectConfirm("确认修复单据数[1]，是否继续？").Answer(true);
    prompt.Expect(PromptKind::InputCode, "请输入支付单据号：").Answer(no + "X");
    prompt.Expect(PromptKind::OrderConfirm).Answer(true);
    // Two texts follow a success, first that the order was adjusted to paid and then that its
    // appeal succeeded; both have to be scripted.
    prompt.Expect(PromptKind::Message, "单据[" + no + "]已调整为已收款。");
    prompt.ExpectMessage("单据[" + no + "]申述成功！");
    model.Repair();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Synchronised(), 0) << "a repaired order of an uploaded shift is uploaded again";
}

} // namespace
} // namespace checkouttest
