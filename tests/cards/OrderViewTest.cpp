// The order view: the line figures (one price or "%f(%f)", the standard amount rounded to the
// fen), the state colours, the gross figure masked without its privilege and the cost columns,
// the open amounts of the card payments, an order number read from the retail server in upper
// case or not found at all, and the history view without a history page. The dialog offscreen:
// its four pages, the hidden cost columns, the colours and alignment the model asks for, the
// history row opening the order as it was, and Ctrl+D.
#include "CardDebitFixture.h"
#include "UiTestApp.h"
#include "cards/orderview/OrderViewDialog.h"
#include "cards/orderview/OrderViewModel.h"
#include "localdb/orders/OrderXml.h"
#include "services/rpc/KivRetailRpcService.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace cardstest {
namespace {

// The tests share two recorders: granted decides which privileges the view finds, and shown
// collects one entry for each dialog that would have opened. The order data, the scripted prompt
// and the fake servers come from the base fixture.
class OrderViewTest : public CardDebitTest
{
protected:
    // Returns a new parts object on each call, but its lambdas capture this and its pointers reach
    // into the fixture, so parts may be copied and changed freely within a test and must not
    // outlive it.
    cards::OrderViewParts ViewParts()
    {
        cards::OrderViewParts parts;
        parts.Prompt = &prompt;
        parts.Orders = &orders;
        parts.Retail = retail.get();
        // The set is searched when the view asks, not when the parts are built. With granted left
        // empty, as it is at the start of a test, every privilege is refused.
        parts.HasPrivilege = [this](const std::string &resource) { return granted.count(resource) > 0; };
        parts.BranchName = [](const std::string &, int) { return std::string("分店"); };
        // Instead of opening a window this notes the caption, with ":no history" added when the
        // model has no history page. One string therefore checks both which view was opened and in
        // which form.
        parts.RunDialog = [this](cards::OrderViewModel &view) {
            shown.push_back(view.Caption() + (view.HistoryPageShown() ? "" : ":no history"));
            return true;
        };
        return parts;
    }
    std::unique_ptr<services::rpc::IKivRetailRpcService> retail =
        services::rpc::CoKivRetailRpcService::Create(callers);
    std::set<std::string> granted;
    std::vector<std::string> shown;
};

TEST_F(OrderViewTest, TheLinesShowTheirFiguresAndColoursAndTheGrossNeedsItsPrivilege)
{
    auto order = MakeOrder({{100, 30}, {200, 20}});
    model::TPosOrderDetail &discounted = *(*order->GetPosOrderDetailArray())[1];
    discounted.OrderDetailPrice = 18;
    // The price lies on half a fen, so the expected 20.01 tells rounding up apart from cutting
    // off, which would give 20.00.
    discounted.OrderDetailStdPrice = 20.005;
    discounted.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    order->OrderGrossProfit = 12.5;
    model::TPayment &card = Pay(*order, cards::kStoredValueCard, 30);
    // The open balance equals the whole payment of 30, so the text in the last payment row has to
    // name 30.00 as unsettled.
    card.PaymentBalance = 30;

    cards::OrderViewModel view(ViewParts(), *order, false);
    ASSERT_EQ(view.Lines().size(), 2u);
    EXPECT_EQ(view.Lines()[0].Cells[4], "30.00");
    EXPECT_EQ(view.Lines()[1].Cells[4], "18.00(20.01)");
    EXPECT_EQ(view.Lines()[1].Cells[5], "20.01");
    EXPECT_EQ(view.Lines()[0].Colour, cards::LineColour::Green);
    EXPECT_EQ(view.Lines()[1].Colour, cards::LineColour::Red);
    EXPECT_EQ(view.HeaderValue("edtGross"), "$$$$$");
    EXPECT_FALSE(view.CostColumnsShown());
    EXPECT_EQ(view.Payments().back()[6], "还有30.00元没有结算");

    // Both privileges are granted before a second model is built on the same order. That keeps the
    // test independent of whether a model asks for them at construction or when a value is read.
    granted = {"商品毛利查看", "商品成本价格查看"};
    cards::OrderViewModel privileged(ViewParts(), *order, false);
    EXPECT_EQ(privileged.HeaderValue("edtGross"), "12.50");
    EXPECT_TRUE(privileged.CostColumnsShown());
}

TEST_F(OrderViewTest, AnOrderNotFoundLocallyIsReadFromTheRetailServerInUpperCase)
{
    // the retail server has none either
    prompt.Expect(PromptKind::SystemBox, "POS单据号[abc-1]不存在，可能未上传！");
    EXPECT_FALSE(cards::ShowPosOrderViewByNo(ViewParts(), "abc-1"));
    // The message quotes the number as typed, in lower case, while the request must carry it in
    // upper case. The server's journal is the place where that difference can be seen, and it also
    // shows a single read.
    const auto reads = server.JournalOf("PosOrderRPC.read");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_NE(reads[0].ParamsText.find("ABC-1"), std::string::npos);
}

TEST_F(OrderViewTest, ANumberFoundNowhereIsToldAndALocalOrderIsShown)
{
    prompt.Expect(PromptKind::SystemBox, "POS单据号[NONE-1]不存在，可能未上传！").WithCaption("提示");
    cards::OrderViewParts parts = ViewParts();
    parts.PosClient = false;
    EXPECT_FALSE(cards::ShowPosOrderViewByNo(parts, "NONE-1"));

    // A settled order can be found by its number at the till, so the same parts that failed for
    // NONE-1 now open the view. The entry has no ":no history", so the ordinary view does have the
    // page.
    auto order = Settled({30}, {});
    EXPECT_TRUE(cards::ShowPosOrderViewByNo(parts, order->OrderNo));
    EXPECT_EQ(shown, std::vector<std::string>{"结账单明细"});
}

TEST_F(OrderViewTest, TheHistoryViewHasNoHistoryPage)
{
    auto order = MakeOrder({{100, 30}});
    // The history view is fed with the order as XML and not with an object, so this also checks
    // that an order survives being written out and read in again.
    const std::string xml = localdb::TPosOrderHelper::PosOrderToXml(*order);
    EXPECT_TRUE(cards::ShowInvoiceChangeOrderView(ViewParts(), xml));
    EXPECT_EQ(shown, std::vector<std::string>{"反结账单明细:no history"});
}

TEST_F(OrderViewTest, TheDesignKeyTellsThereIsNoDesigner)
{
    auto order = MakeOrder({{100, 30}});
    cards::OrderViewModel view(ViewParts(), *order, false);
    prompt.Expect(PromptKind::SystemBox, "报表设计器不可用");
    view.DesignReport();
}

QStringList PageTitles(const QTabWidget &pages)
{
    // Titles are gathered in tab order, so one comparison with the expected list checks the number
    // of pages, their names and their sequence.
    QStringList titles;
    for (int i = 0; i < pages.count(); ++i)
        titles << pages.tabText(i);
    return titles;
}

TEST_F(OrderViewTest, TheDialogShowsItsFourPagesAsTheModelFillsThem)
{
    // Qt needs its application object before the first widget is constructed, so this has to stay
    // ahead of the dialog.
    uitest::EnsureApp();
    auto order = MakeOrder({{100, 30}, {200, 20}});
    (*order->GetPosOrderDetailArray())[1]->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    order->OrderGrossProfit = 12.5;
    Pay(*order, cards::kStoredValueCard, 50);
    // This second order plays the state before the change. Its XML becomes the content of the
    // history row, and that content is what ViewChangeContent opens further down.
    auto before = MakeOrder({{100, 30}});
    model::TInvoiceChange *change = order->GetInvoiceChangeArray()->Add();
    change->InvoiceChangeAuditor = "李四";
    change->InvoiceChangeContent = localdb::TPosOrderHelper::PosOrderToXml(*before);
    order->GetClientOrder()->OrderNo = "KH1";
    order->GetClientOrder()->ClientOrderShipTo = "人民路1号";

    cards::OrderViewModel model(ViewParts(), *order, false);
    cards::TFrmViewPosOrder view(model);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("结账单明细"));
    EXPECT_EQ(PageTitles(*view.Pages()), (QStringList{"销售项目", "收款信息", "反结帐历史", "订购信息"}));
    EXPECT_EQ(view.HeaderBox("edtGross")->text(), QStringLiteral("$$$$$"));
    EXPECT_TRUE(view.HeaderBox("edtOrderNo")->isReadOnly());
    EXPECT_EQ(view.ShipToBox()->toPlainText(), QStringLiteral("人民路1号"));
    // The dialog is not shown at this point, so isVisible would be false for every child. isHidden
    // tells that this button was hidden explicitly.
    EXPECT_TRUE(view.CompleteButton()->isHidden());

    QTableWidget &lines = *view.LineGrid();
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_TRUE(lines.isColumnHidden(8) && lines.isColumnHidden(9)) << "cost and gross need the cost privilege";
    EXPECT_EQ(lines.item(1, 1)->foreground().color(), QColor(255, 0, 0)) << "a returned line is red";
    EXPECT_EQ(lines.item(0, 1)->foreground().color(), QColor(0, 128, 0));
    // The alignment value may hold vertical flags as well, so the test masks out the right-aligned
    // bit and does not compare the whole value.
    EXPECT_TRUE(lines.item(0, 3)->textAlignment() & Qt::AlignRight);
    EXPECT_FALSE(lines.item(0, 1)->textAlignment() & Qt::AlignRight);
    QTableWidget &payments = *view.PaymentGrid();
    EXPECT_EQ(payments.item(0, 1)->text(), QStringLiteral("储值卡"));
    EXPECT_TRUE(payments.item(0, 2)->textAlignment() & Qt::AlignRight);
    EXPECT_FALSE(payments.item(0, 5)->textAlignment() & Qt::AlignRight);

    // "反结帐内容" with the row selected opens the order as it was, without a history page
    view.HistoryGrid()->setCurrentCell(0, 1);
    view.ViewChangeContent();
    EXPECT_EQ(shown, std::vector<std::string>{"反结账单明细:no history"});

    prompt.Expect(PromptKind::SystemBox, "报表设计器不可用");
    // The message must be scripted before the key is sent, because keyClick delivers the event at
    // once and the box is asked for inside that call.
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OrderViewTest, TheHistoryDialogHasNeitherHistoryNorOrderPageAndKeepsAnEmptyRow)
{
    uitest::EnsureApp();
    auto order = MakeOrder({});
    // With the cost privilege granted, column 8 must be visible even though the order has no
    // lines. The dialog test above covers the same column hidden.
    granted = {"商品成本价格查看"};
    cards::OrderViewModel model(ViewParts(), *order, true);
    cards::TFrmViewPosOrder view(model);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("反结账单明细"));
    EXPECT_EQ(PageTitles(*view.Pages()), (QStringList{"销售项目", "收款信息"}));
    EXPECT_EQ(view.HistoryGrid(), nullptr);
    EXPECT_EQ(view.LineGrid()->rowCount(), 1) << "one empty row below the header";
    EXPECT_EQ(view.PaymentGrid()->rowCount(), 1);
    EXPECT_FALSE(view.LineGrid()->isColumnHidden(8));
    // There is no history grid in this form, so the call has no row to read and must return
    // without opening anything.
    view.ViewChangeContent();
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace cardstest
