// The stock-check action around the main window's flow (practice refusal, the scale paused and
// read again whatever happens), the copy the stock-take keeps, the mode switches and the
// return-mode picture.
#include "SaleFixture.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

// The constructor puts a hook into env, and ActCheckOrder runs it only once its own checks have
// passed. The hook compares the scale counters with fixed values, so they must stand at zero
// before a call that reaches it.
class StockCheckModeTest : public SaleTest
{
protected:
    StockCheckModeTest()
    {
        env.RunStockCheck = [this] {
            ++flowRuns;
            EXPECT_EQ(scale.Leaves, 1) << "the scale pauses before the flow";
            EXPECT_EQ(scale.Enters, 0);
            if (flowFails)
                throw std::runtime_error("盘点单加载错误");
        };
    }
    int flowRuns = 0;
    // Read when the hook runs, not when it is installed, so a test may set it just before the
    // action.
    bool flowFails = false;
};

TEST_F(StockCheckModeTest, PracticeModeRefusesBeforeTheScalePauses)
{
    state.Practice = true;
    prompt.Expect(PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    Model().ActCheckOrder();
    EXPECT_EQ(flowRuns, 0);
    EXPECT_EQ(scale.Leaves, 0);
    EXPECT_EQ(scale.Enters, 0);
}

TEST_F(StockCheckModeTest, TheScaleReadsAgainOnlineOfflineAndAfterAFailure)
{
    Model().ActCheckOrder();
    EXPECT_EQ(flowRuns, 1);
    EXPECT_EQ(scale.Leaves, 1);
    EXPECT_EQ(scale.Enters, 1);

    // Without this the totals would be 2 after the second call, and the checks for exactly one
    // pause and one restart would fail.
    scale.Leaves = scale.Enters = 0;
    state.Online = false;
    state.LocalData = true;
    prompt.Expect(PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    Model().ActCheckOrder();
    EXPECT_EQ(flowRuns, 1) << "offline the flow is skipped";
    EXPECT_EQ(scale.Leaves, 1);
    EXPECT_EQ(scale.Enters, 1);

    scale.Leaves = scale.Enters = 0;
    // The flow has to be reachable again, otherwise the offline refusal would come first and
    // nothing would throw.
    state.Online = true;
    flowFails = true;
    EXPECT_THROW(Model().ActCheckOrder(), std::runtime_error);
    EXPECT_EQ(scale.Enters, 1);
}

TEST_F(StockCheckModeTest, StockTakeKeepsItsOwnCopyAndTheModesShareTheGridPicture)
{
    auto order = std::make_unique<model::TCheckOrder>();
    order->CheckOrderFid = "PD-7";
    model::TCheckOrderDetail *line = order->GetCheckOrderDetailList()->Add();
    line->ItemNum = 11;
    line->CheckOrderDetailQty = 2;
    // Starts from an open keyboard, so that None further down proves StartStockTake closed it.
    Model().QueryKeyboard = TSaleScreenModel::EQueryKeyboard::Letter;
    Model().StartStockTake(*order, "批量逐个盘点");
    // Changing the source line to 9 and then destroying the order shows that the model holds a
    // deep copy: it must still read 2.
    order->GetCheckOrderDetailList()->GetItems(0)->CheckOrderDetailQty = 9;
    order.reset();
    ASSERT_TRUE(Model().CheckOrder);
    EXPECT_EQ(Model().CheckOrder->CheckOrderFid, "PD-7");
    EXPECT_DOUBLE_EQ(Model().CheckOrder->GetCheckOrderDetailList()->GetItems(0)->CheckOrderDetailQty, 2);
    EXPECT_TRUE(Model().StockCheckMode);
    EXPECT_EQ(Model().View().GridBackground, "CheckOrderLabel");
    EXPECT_EQ(Model().QueryKeyboard, TSaleScreenModel::EQueryKeyboard::None);

    // Leaving return mode inside stock-check mode keeps the stock-check picture.
    Model().SetReturnMode(true);
    EXPECT_TRUE(Model().ReturnMode);
    EXPECT_EQ(Model().View().GridBackground, "ReturnLabel");
    Model().SetReturnMode(false);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_EQ(Model().View().GridBackground, "ReturnLabel");

    Model().SetStockTakeMode(false);
    EXPECT_EQ(Model().View().GridBackground, "");
    Model().StockCheckMode = false;
    Model().SetReturnMode(true);
    Model().SetReturnMode(false);
    EXPECT_EQ(Model().View().GridBackground, "");
}

TEST(StockCheckPicture, CentredAndAtTheLeftEdgeOnANarrowGrid)
{
    struct Case
    {
        int Width, Height, Left, Top;
    };
    // The numbers fit a picture of 280 by 110 centred with whole-number halves: (600 - 280) / 2 =
    // 160 and (410 - 110) / 2 = 150. An odd pixel is dropped, so 281 by 111 gives 0, 0. A width of
    // 200 would give -40 and is held at 0, while the top is not held: (100 - 110) / 2 = -5.
    for (const Case &c : {Case{600, 410, 160, 150}, Case{281, 111, 0, 0}, Case{280, 300, 0, 95}, Case{200, 100, 0, -5}}) {
        const auto place = TSaleScreenModel::StockCheckPicturePlace(c.Width, c.Height);
        EXPECT_EQ(place.Left, c.Left) << c.Width;
        EXPECT_EQ(place.Top, c.Top) << c.Height;
    }
}

} // namespace
} // namespace sale::testing
