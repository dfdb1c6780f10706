// The held-order list on the real order store: the shown order read afresh, OK reading again,
// and the deletion with its right, its confirmation, its log and the void.
#include "OrderServiceFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "sale/dialogs/HeldOrdersModel.h"
#include "sale/views/ItemPickerViews.h"
#include "support/ScriptedPrompt.h"
#include "UiTestApp.h"
#include "CutTexts.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include <gtest/gtest.h>

namespace orderstest {
namespace {

// The list model is tried directly through Env(), and the whole dialog through TTouchSaleDialogs.
// Both work on orders that the real service saved, so their effect can be read back from the
// database.
class HeldOrdersTest : public OrderServiceFixture
{
protected:
    testsupport::ScriptedPrompt prompt;
    // The MayDelete hook reads this at each call, so a test can withdraw and restore the right
    // while the same model lives.
    bool mayDelete = true;
    std::vector<std::pair<std::string, std::string>> logged; // order number, authoriser

    sale::THeldOrdersEnv Env()
    {
        sale::THeldOrdersEnv env;
        env.Prompt = &prompt;
        env.OrderService = std::make_shared<localdb::TLocalPosOrderService>(pool.get(), recalc);
        env.MayDelete = [this](std::string &authoriser) {
            // The authoriser is written on a refusal too, as an empty name, so no name from an
            // earlier call is left in the argument.
            authoriser = mayDelete ? "店长" : "";
            return mayDelete;
        };
        env.ActiveUserName = [] { return std::string("收银甲"); };
        env.LogDeleted = [this](const model::TPosOrder &order, const std::string &authoriser) {
            logged.emplace_back(order.OrderNo, authoriser);
        };
        return env;
    }
    //! Two held orders: one of two lines, one without lines; the list as the sale screen has it.
    std::unique_ptr<model::TPosOrderArray> Held()
    {
        auto list = std::make_unique<model::TPosOrderArray>();
        auto withLines = Sale(30);
        AddLine(*withLines, 200, 2);
        AddLine(*withLines, 300, 1);
        withLines->OrderSoldBy = "销售1";
        // The list holds what the service gave back from the save, so its orders carry the numbers
        // under which the tests later look them up.
        list->Add(Service().SaveOrUpdate(withLines.get()));
        // An order without lines is the case in which a deletion writes no log entry.
        auto empty = Sale(0);
        list->Add(Service().SaveOrUpdate(empty.get()));
        return list;
    }
    //! The dialog reads through the till's order service: this store's, while it lives.
    struct StoreOrderService
    {
        // The service stays registered for the lifetime of this object. The factory holds a
        // reference to the test, so the object has to be a local of the test body and must stay
        // until the dialog has closed.
        explicit StoreOrderService(HeldOrdersTest &test)
        {
            localdb::RegisterLocalService<services::IPOSOrderService>(
                [&test] { return std::make_shared<localdb::TLocalPosOrderService>(test.pool.get(), test.recalc); });
        }
        // Without this the process-wide registry would keep a factory that refers to a finished
        // test.
        ~StoreOrderService() { localdb::UnregisterLocalService<services::IPOSOrderService>(); }
    };
};

TEST_F(HeldOrdersTest, TheListShowsTheOrderReadAfreshAndOkReadsAgain)
{
    auto held = Held();
    sale::THeldOrdersModel model(Env(), *held);
    ASSERT_EQ(model.Rows().size(), 2u);
    // The number cell has two lines, the order number and below it the seller.
    EXPECT_EQ(model.Rows()[0].OrderNo, held->GetItems(0)->OrderNo + "\n销售1");
    EXPECT_EQ(model.Rows()[0].TotalMoney, "30.00");

    model.Select(0);
    ASSERT_EQ(model.Lines().size(), 2u);
    EXPECT_EQ(model.Lines()[0][2], "2");
    EXPECT_EQ(model.Header().PaymentMoney, "30.00");

    // a line changed in the store since the list was built shows as stored
    Exec("UPDATE pos_order_detail SET order_detail_memo = '加急' WHERE order_no = '" + held->GetItems(0)->OrderNo
         + "' AND order_detail_num = 1");
    // Selecting the row that is already selected must read the store again; a model that kept the
    // first reading would still show the line without its memo.
    model.Select(0);
    EXPECT_EQ(model.Lines()[0][7], "加急");
    auto chosen = model.Ok();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ((*chosen)->OrderNo, held->GetItems(0)->OrderNo);
    // The order handed out is a separate object, read for the purpose, and not the entry of the
    // list the dialog was given.
    EXPECT_NE(chosen->get(), held->GetItems(0));
}

TEST_F(HeldOrdersTest, AnEmptyListHasNoOrderToChoose)
{
    model::TPosOrderArray none;
    sale::THeldOrdersModel model(Env(), none);
    // Row 0 does not exist here. The selection stays empty, so Ok asks for an order, and Delete
    // has no confirmation scripted because there is nothing to confirm.
    model.Select(0);
    prompt.ExpectMessage("请选择单据");
    EXPECT_FALSE(model.Ok().has_value());
    model.Delete();
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(HeldOrdersTest, DeletingNeedsTheRightAndTheConfirmationAndLogsOnlyOrdersWithLines)
{
    auto held = Held();
    const std::string first = held->GetItems(0)->OrderNo;
    const std::string second = held->GetItems(1)->OrderNo;
    sale::THeldOrdersModel model(Env(), *held);
    model.Select(0);

    mayDelete = false;
    // No confirmation is scripted for this call: the right is asked first, and a refusal ends the
    // deletion before any question is put.
    model.Delete();
    mayDelete = true;
    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(false);
    model.Delete();
    EXPECT_EQ(OrderColumn(first, "order_state_code"), "1") << "still held";

    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(true);
    model.Delete();
    EXPECT_EQ(OrderColumn(first, "order_state_code"), "17");
    EXPECT_EQ(OrderColumn(first, "order_payee"), "收银甲");
    // The one entry comes from the confirmed deletion. Neither the missing right nor the answer no
    // has left anything in the log.
    EXPECT_EQ(logged, (std::vector<std::pair<std::string, std::string>>{{first, "店长"}}));
    ASSERT_EQ(model.Rows().size(), 1u);
    // The rows are numbered afresh after a deletion, so the order that was second now has number
    // 1.
    EXPECT_EQ(model.Rows()[0].Number, "1");
    // Nothing is selected after a deletion. The next order must be chosen first, so pressing
    // delete twice cannot void two orders.
    EXPECT_EQ(model.Selected(), -1);
    EXPECT_TRUE(model.Lines().empty());

    model.Select(0);
    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(true);
    model.Delete();
    EXPECT_EQ(OrderColumn(second, "order_state_code"), "17");
    EXPECT_EQ(logged.size(), 1u) << "an order without lines is voided without a log";
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(HeldOrdersTest, ARefusedVoidKeepsTheRowAndLogsNothing)
{
    auto held = Held();
    const std::string first = held->GetItems(0)->OrderNo;
    // The order is completed in the store while the list still has it as held. The void is then
    // refused by the store, not by the list.
    Exec("UPDATE pos_order SET order_state_code = 5, order_state_name = '制单|完成' WHERE order_no = '" + first + "'");
    sale::THeldOrdersModel model(Env(), *held);
    model.Select(0);
    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(true);
    prompt.Expect(testsupport::PromptKind::Message);
    model.Delete();
    EXPECT_EQ(model.Rows().size(), 2u);
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! Presses the keys in the held-order dialog once it is the active window.
void PressInHeldOrders(std::vector<Qt::Key> keys)
{
    // The timer is started before the dialog opens and fires in the dialog's own event loop, since
    // SelectHeldOrder blocks until it closes. The keys are captured by value because this function
    // has returned by then.
    QTimer::singleShot(0, [keys] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Pending events are handled first, so that the window has become active before it is
        // checked.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), dialog);
        auto *list = dialog->findChild<QTableWidget *>("asgUnpaidOrder");
        ASSERT_NE(list, nullptr);
        // The keys go to the table, not to the dialog, so Enter and F2 must work while the list
        // has the focus.
        for (Qt::Key key : keys)
            QTest::keyClick(list, key);
    });
}

TEST_F(HeldOrdersTest, TheDialogConfirmsOnEnterAsOnF2AndCancelsOnEsc)
{
    uitest::EnsureApp();
    const StoreOrderService store(*this);
    auto held = Held();
    sale::TTouchSaleDialogs dialogs(prompt);

    PressInHeldOrders({Qt::Key_Return});
    auto chosen = dialogs.SelectHeldOrder(*held);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->OrderNo, held->GetItems(0)->OrderNo);

    // The first row is selected when the dialog opens, so one step down reaches the second order.
    PressInHeldOrders({Qt::Key_Down, Qt::Key_F2});
    chosen = dialogs.SelectHeldOrder(*held);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->OrderNo, held->GetItems(1)->OrderNo);

    PressInHeldOrders({Qt::Key_Escape});
    EXPECT_EQ(dialogs.SelectHeldOrder(*held), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The list's amounts stand to the right, as figures do.
TEST_F(HeldOrdersTest, TheListsAmountsAreRightAligned)
{
    uitest::EnsureApp();
    const StoreOrderService store(*this);
    auto held = Held();
    sale::TTouchSaleDialogs dialogs(prompt);
    std::vector<std::string> amounts;
    QTimer::singleShot(0, [&amounts] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        const auto *list = dialog->findChild<QTableWidget *>("asgUnpaidOrder");
        for (int r = 0; list && r < list->rowCount(); ++r)
            if (const QTableWidgetItem *amount = list->item(r, 2))
                amounts.push_back(amount->text().toStdString()
                                  + ((amount->textAlignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight ? "|right"
                                                                                                            : "|left"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.SelectHeldOrder(*held), nullptr);
    // Comparing the count keeps the loop below from passing on an empty list, as it would if the
    // dialog or its table had not been found.
    ASSERT_EQ(amounts.size(), static_cast<std::size_t>(held->Count()));
    for (const std::string &amount : amounts)
        EXPECT_EQ(amount.substr(amount.find('|')), "|right") << amount;
}

// On both till screens the held-order list shows each order's number, amount and date whole,
// and the shown order's lines their figures.
TEST_F(HeldOrdersTest, TheListShowsNumbersAmountsAndDatesWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    const StoreOrderService store(*this);
    // the largest figures a held order has come first, so that its lines are the ones shown
    auto held = std::make_unique<model::TPosOrderArray>();
    auto large = Sale(99999.99);
    AddLine(*large, 400, 1234.567, 81.0).OrderDetailMemo = "加急，放在门口";
    AddLine(*large, 300, 1, 9.99);
    large->OrderSoldBy = "销售1";
    held->Add(Service().SaveOrUpdate(large.get()));
    // The two usual orders are copied in behind the large one, which makes three rows with the
    // large order in front.
    const auto more = Held();
    for (int i = 0; i < more->Count(); ++i)
        held->Add()->Assign(more->GetItems(i));
    sale::TTouchSaleDialogs dialogs(prompt);
    for (const QSize screen : uitest::kTillScreenSizes) {
        // The list starts with an entry of its own, which the measurement replaces. If the dialog
        // is not found, the entry stays and the check for an empty list fails.
        std::vector<std::string> cuts{"the list never showed"};
        // cuts can be captured by reference because SelectHeldOrder returns only after the dialog
        // is closed, within the same round.
        QTimer::singleShot(0, [&cuts, screen] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            cuts = uitest::CutTextsOnScreen(*dialog, screen);
            // The picture is for looking at by eye and is not compared. Its name has the width, so
            // a screen 1024 wide gives held_orders_1024.png.
            ui::SavePng(*dialog, QString::fromStdString((std::filesystem::temp_directory_path()
                                                         / ("held_orders_" + std::to_string(screen.width()) + ".png"))
                                                            .string()));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialogs.SelectHeldOrder(*held), nullptr);
        EXPECT_TRUE(cuts.empty()) << screen.width() << " x " << screen.height() << uitest::JoinedCuts(cuts);
    }
}

} // namespace
} // namespace orderstest
