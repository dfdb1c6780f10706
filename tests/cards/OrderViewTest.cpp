// The order view: the line figures (one price or "%f(%f)", the standard amount rounded to the
// fen), the state colours, the gross figure masked without its privilege and the cost columns,
// the open amounts of the card payments, an order number read from the retail server in upper
// case or not found at all, and the history view without a history page.
#include "CardDebitFixture.h"
#include "cards/orderview/OrderViewModel.h"
#include "localdb/orders/OrderXml.h"
#include "services/rpc/KivRetailRpcService.h"

namespace cardstest {
namespace {

class OrderViewTest : public CardDebitTest
{
protected:
    cards::OrderViewParts ViewParts()
    {
        cards::OrderViewParts parts;
        parts.Prompt = &prompt;
        parts.Orders = &orders;
        parts.Retail = retail.get();
        parts.HasPrivilege = [this](const std::string &resource) { return granted.count(resource) > 0; };
        parts.BranchName = [](const std::string &, int) { return std::string("分店"); };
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
    discounted.OrderDetailStdPrice = 20.005;
    discounted.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    order->OrderGrossProfit = 12.5;
    model::TPayment &card = Pay(*order, cards::kStoredValueCard, 30);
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

    auto order = Settled({30}, {});
    EXPECT_TRUE(cards::ShowPosOrderViewByNo(parts, order->OrderNo));
    EXPECT_EQ(shown, std::vector<std::string>{"结账单明细"});
}

TEST_F(OrderViewTest, TheHistoryViewHasNoHistoryPage)
{
    auto order = MakeOrder({{100, 30}});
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

} // namespace
} // namespace cardstest
