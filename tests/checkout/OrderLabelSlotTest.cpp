// The order-line labels after payment as the shell registers them in the settlement's slot: a
// settled sale prints its labels on the label printer, a failing print never fails the sale,
// and the recovery prints a set only for a sale whose label slot never started.
#include "CheckoutFixture.h"
#include "ReportTestSupport.h"
#include "calc/OrderTotals.h"
#include "checkout/session/CheckoutSession.h"
#include "core/Exception.h"
#include "shell/wiring/ReceiptWiring.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::SettlePoint;

// Thrown to cut a settlement short, as if the till had died at that point. It does not derive from
// std::exception, so a handler for std::exception on the way up cannot swallow it.
struct Killed
{
};

//! A label printer that runs out of paper.
class PaperOutDispatch final : public platform::printing::IBrandPrintDispatch
{
public:
    bool PrintReportByBrand(const std::string &,
                            platform::printing::IPrintableReport &,
                            const std::string &,
                            bool,
                            bool) override
    {
        return false;
    }
    bool
    PrintLabelByBrand(const std::string &, platform::printing::IPrintableReport &, int) override
    {
        // Label printing fails by raising an exception, unlike the report method above, which just
        // answers false. The text is what the message and the log line are later checked for.
        throw core::Exception("打印机缺纸");
    }
};

class OrderLabelSlotTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        // Item 100 asks for a label.
        auto list = std::make_unique<model::TPosItemArray>();
        // Only item 100 carries the label flag; 200 and 300 are ordinary items. The new list takes
        // the place of the cached one, which is removed first.
        for (int num : {100, 200, 300}) {
            auto item = itemstest::MakeItem(num, 1, "商品" + std::to_string(num));
            item->SystemBookCode = "1001";
            item->ItemPrintLabelFlag = num == 100;
            list->Add(std::move(item));
        }
        host.RemoveCache2("FILTER", "POS_ITEM");
        host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
        Sale().PaymentPrintLabel = true;
        labelEnv.lookups = &lookups;
        labelEnv.programDir = dir.Path();
        // The name given here is what the printing fixture records for each label, so the tests
        // recognise a label print by Label-1.
        labelEnv.receiptPrinter = [] {
            config::TPrinter printer;
            printer.LabelWinName = "Label-1";
            return printer;
        };
        // Only the address of the member is handed over, so it must be taken back in TearDown;
        // otherwise the reports would keep pointing at a fixture that no longer exists.
        reports::SetReceiptEnvironment(&labelEnv);
        shell::RegisterOrderLabelServices(services);
        // The upload is replaced by a counter, which lets a test see whether the settlement went
        // on to this service after the labels.
        services.Register(
            checkout::service::StartPosOrderUpload,
            [this](checkout::AfterCommitCall &) {
                ++uploads;
                return checkout::SlotResult{};
            },
            true);
    }
    void TearDown() override
    {
        reports::SetReceiptEnvironment(nullptr);
        CheckoutTest::TearDown();
    }

    //! A cash sale of two units of the label item.
    std::unique_ptr<model::TPosOrder> LabelSale()
    {
        auto order = MakeOrder({{100, 20}});
        model::TPosOrderDetail &line = *order->GetPosOrderDetailArray()->GetItems(0);
        // Two units at 10.00 make the 20.00 paid in cash. Labels are printed per unit and not per
        // line, so this one line gives two of them.
        line.OrderDetailAmount = 2;
        line.OrderDetailPrice = line.OrderDetailStdPrice = 10;
        calc::RecalcPosOrder(*order, true, 0);
        Pay(*order, "现金", 20);
        return order;
    }
    //! Settles the label sale, stopped at the point (and service) given.
    std::string SettleUntil(SettlePoint point, const std::string &detail = {})
    {
        // An empty detail stops at the first time the point is reached, whatever the service. With
        // a detail, the settlement runs on through other services until the named one is reached.
        observer.OnPoint = [point, detail](SettlePoint reached, const std::string &name) {
            if (reached == point && (detail.empty() || name == detail))
                throw Killed{};
        };
        auto order = LabelSale();
        checkout::SettlementCommit commit(CommitParts());
        try {
            // Only Killed is caught, so a real error in the commit still fails the test. The
            // exception leaves the journal as it stood at the stop, and this is what the recovery
            // then works from.
            commit.Run(*order, {});
        } catch (const Killed &) {
        }
        // The hook must go before the recovery runs, because the recovery gets the same commit
        // parts and could be stopped by it again.
        observer.OnPoint = nullptr;
        return order->OrderNo;
    }
    void Recover()
    {
        // Phase A runs before phase B, and only phase B gets the commit parts, with which it can
        // run the services a sale still lacks.
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.RunPhaseA();
        recovery.RunPhaseB(CommitParts());
    }
    int ErrorLines(const std::string &text) const
    {
        const std::string written = LogText();
        int count = 0;
        // Looks at each place where the text occurs and takes the part of its line before it. The
        // match counts only when ERROR stands in that part, so the same text on a line of another
        // level is passed over.
        for (std::size_t at = written.find(text); at != std::string::npos;
             at = written.find(text, at + 1)) {
            const std::size_t lineStart = written.rfind('\n', at);
            const std::string head =
                written.substr(lineStart == std::string::npos ? 0 : lineStart, at - lineStart);
            if (head.find("ERROR") != std::string::npos)
                ++count;
        }
        return count;
    }

    reporttest::PrintingFixture print;
    shell::TTillReceiptLookups lookups;
    reports::ReceiptEnvironment labelEnv;
    int uploads = 0;
};

TEST_F(OrderLabelSlotTest, ASettledSalePrintsItsLabelsAndAFailedPrintLeavesTheSale)
{
    // Not repeatable means that once begun, the service may not be run again by the recovery: a
    // second set of labels could be printed. The next test depends on this.
    EXPECT_FALSE(services.Find(checkout::service::PrintOrderItemLabels)->Repeatable);
    checkout::CheckoutSession session(LabelSale());
    ASSERT_EQ(Settle(session), checkout::SettleOutcome::Settled);
    EXPECT_EQ(print.systemPrints, (std::vector<std::string>{"Label-1", "Label-1"}));
    EXPECT_EQ(print.previews, 0);
    // The order is read again from the database, to show that whatever the label print fills in
    // for its own use does not end up in the stored lines.
    const std::unique_ptr<model::TPosOrder> stored = orders.Read(session.Order().OrderNo);
    ASSERT_TRUE(stored && stored->PeekPosOrderDetailArray());
    const model::TPosOrderDetail &line = *stored->PeekPosOrderDetailArray()->GetItems(0);
    EXPECT_EQ(line.OrderDetailLabelTag, "");
    EXPECT_EQ(line.OrderDetailLotNumber, "") << "the stored lines keep their own lot numbers";
    EXPECT_EQ(uploads, 1);

    // The label printer runs out of paper: the sale stands, completed and uploaded.
    PaperOutDispatch paperOut;
    // Set only after the first sale has been settled, so the same test covers a working printer
    // and then a failing one.
    print.env.dispatch = &paperOut;
    prompt.ExpectMessage("商品标签失败：打印机缺纸");
    checkout::CheckoutSession failing(LabelSale());
    // The failed labels turn the outcome into a warning and not a failure. The checks below find
    // the second order stored, its state set and the upload counted.
    EXPECT_EQ(Settle(failing), checkout::SettleOutcome::SettledWithWarning);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Orders(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + failing.Order().OrderNo
                     + "' AND BIN_AND(order_state_code, 4) = 4"),
              1);
    EXPECT_EQ(ErrorLines("商品标签打印失败[打印机缺纸]"), 1);
    EXPECT_EQ(uploads, 2) << "the upload after the labels still runs";
    // Still the two labels of the first sale; the failing one added none.
    EXPECT_EQ(print.systemPrints.size(), 2u);
}

TEST_F(OrderLabelSlotTest, TheRecoveryPrintsTheLabelsOnlyOfASaleWhoseLabelSlotNeverStarted)
{
    // Stopped once the label slot had begun: the recovery names it and prints no second set.
    std::string orderNo =
        SettleUntil(SettlePoint::ServiceBegun, checkout::service::PrintOrderItemLabels);
    EXPECT_TRUE(print.systemPrints.empty());
    // The recovery cannot know whether the labels came out, so it names the service for the
    // cashier to check. The second message then reports the sale as paid.
    prompt.ExpectMessage(
        core::Format("单据[%s]的[商品标签]在结账中断时已开始，请核对是否已完成！", orderNo));
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", orderNo));
    Recover();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(print.systemPrints.empty());

    // Stopped right after the commit: the recovery prints the sale's labels.
    orderNo = SettleUntil(SettlePoint::Committed);
    // Nothing was printed before the stop, so the two labels found at the end can only come from
    // the recovery.
    EXPECT_TRUE(print.systemPrints.empty());
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", orderNo));
    Recover();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(print.systemPrints, (std::vector<std::string>{"Label-1", "Label-1"}));
    // Both interrupted sales are finished, and with them their journal files are gone.
    EXPECT_TRUE(journal.Files().empty());
}

} // namespace
} // namespace checkouttest
