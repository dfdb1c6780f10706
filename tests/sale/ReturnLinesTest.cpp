// The return action on the current line with the real order calculation: the toggle into return
// state and back, a present taken back, the refusals of package and promotion lines, the
// explanation the tenant may require, the even-price undo, and the tenant that ties every
// return to an order.
#include "SaleFixture.h"

#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

// Starts with one selected sale line, 2 of item 1 at 10, a cashier who has the return right and no
// configured reasons. The return action is a toggle, so many tests call it a second time to get
// back to the sale line.
class ReturnLinesTest : public SaleTest
{
protected:
    ReturnLinesTest()
    {
        PutReasons({});
        LogIn({"退货"});
        FreeItem(1, 10);
        Enter(1, 2);
        // The action works on the selected row, so a row has to be selected before it is called.
        Model().MutableView().SelectedRow = 0;
    }
    // Replaces the cached reason list. With an empty list the action asks for typed text,
    // otherwise it opens the reason dialog.
    void PutReasons(const std::vector<std::string> &names)
    {
        auto reasons = std::make_unique<model::TPosReasonArray>();
        for (const std::string &name : names) {
            model::TPosReason *r = reasons->Add();
            r->ReasonName = name;
            r->Enable = true;
        }
        PutList(params::cachekey::ReturnReasons, std::move(reasons));
    }
    // Tests whether the line's state contains the given one, not whether they are equal, and a
    // line without a state is in none. Hence the toggle test also checks that the return state is
    // gone.
    bool InState(const model::TState &s)
    {
        const model::TState *own = LineAt(0).PeekOrderDetailState();
        return own && model::StateContains(*own, s);
    }
    bool TipHas(const std::string &text) { return Model().View().TipHtml.find(text) != std::string::npos; }
};

TEST_F(ReturnLinesTest, ASaleLineTogglesIntoReturnStateAndBack)
{
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateReturn()));
    // 2 x 10 = 20 counted against the customer before, so the order now totals -20.
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, -20, 1e-9) << "the line is paid back";

    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateSale()));
    EXPECT_FALSE(InState(model::PosOrderDetailStateReturn()));
    // Undoing the return must not leave the name of an authoriser on an ordinary sale line.
    EXPECT_TRUE(LineAt(0).OrderDetailAuditor.empty());
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 20, 1e-9);
}

TEST_F(ReturnLinesTest, APresentTakenBackStaysAPresentAndComesBackPositive)
{
    model::TPosOrderDetail &line = LineAt(0);
    line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStatePresent()));
    // Read before the action, because the action sets the line's paid money to 0 and moves the
    // value into the discount with its sign turned.
    const double paid = line.OrderDetailPaymentMoney;
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStatePresent()));
    EXPECT_DOUBLE_EQ(line.OrderDetailAmount, -2);
    EXPECT_DOUBLE_EQ(line.OrderDetailDiscount, -paid);
    EXPECT_DOUBLE_EQ(line.OrderDetailMoney, 0);
    EXPECT_DOUBLE_EQ(line.OrderDetailPaymentMoney, 0);

    // The state is present in both directions, so it is the sign of the amount that tells a
    // present taken back from one given.
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStatePresent()));
    EXPECT_DOUBLE_EQ(line.OrderDetailAmount, 2);
}

TEST_F(ReturnLinesTest, PackageAndPromotionLinesAreRefused)
{
    // Mark makes the line refusable in one way. Message says that the refusal also comes as a
    // message box and not just as a tip.
    struct Case
    {
        const char *Name;
        std::function<void(model::TPosOrderDetail &)> Mark;
        bool CanReturnPolicyItem;
        const char *Tip; //!< null: the return is made
        bool Message;
    };
    const std::vector<Case> cases = {
        {"package", [](model::TPosOrderDetail &l) { l.CustomizePackageNo = "K1", l.CustomizePackageGroupNum = 1; },
         true, "套餐商品，不允许退货", true},
        {"special price", [](model::TPosOrderDetail &l) { l.OrderDetailPolicyPromotionFlag = true; }, false,
         "促销政策应用商品不能退货", false},
        {"present item", [](model::TPosOrderDetail &l) { l.OrderDetailPolicyPresentItemFlag = true; }, false,
         "促销政策应用商品不能退货", false},
        {"allowed promotion", [](model::TPosOrderDetail &l) { l.OrderDetailPolicyPromotionMoneyFlag = true; }, true,
         nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        model::TPosOrderDetail &line = LineAt(0);
        // The cases share one line, so the state and the marks of the case before are removed
        // first. The allowed promotion really returns the line and therefore stands last.
        line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        line.CustomizePackageNo.clear();
        line.CustomizePackageGroupNum = 0;
        line.OrderDetailPolicyPromotionFlag = line.OrderDetailPolicyPresentItemFlag =
            line.OrderDetailPolicyPromotionMoneyFlag = false;
        c.Mark(line);
        Sale().CanReturnPolicyItem = c.CanReturnPolicyItem;
        // An old tip with the same wording would otherwise satisfy the check for the next case.
        Model().ShowTip("");
        if (c.Message)
            prompt.ExpectMessage(c.Tip);
        Model().ActReturnOrderDetail();
        EXPECT_EQ(InState(model::PosOrderDetailStateReturn()), c.Tip == nullptr);
        if (c.Tip) {
            EXPECT_TRUE(TipHas(c.Tip));
        }
        // Also catches a package refusal that set the tip but never showed its message.
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(ReturnLinesTest, AnExplanationIsRequiredWhenTheTenantAsksForOne)
{
    Sale().CancelItemNeedNote = true;
    model::TPosOrderDetail &line = LineAt(0);
    const std::string ask = "请输入商品[" + line.OrderDetailItem + "]退货说明：";

    // Blanks count as no explanation, and unlike a cancel they are answered with a tip.
    prompt.Expect(PromptKind::InputText, ask).Answer("  ");
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(TipHas("备注说明不能为空，退货失败"));
    EXPECT_TRUE(InState(model::PosOrderDetailStateSale())) << "the line stays as it was";

    prompt.Expect(PromptKind::InputText, ask).Cancel();
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateSale()));

    prompt.Expect(PromptKind::InputText, ask).Answer("坏了");
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateReturn()));
    EXPECT_EQ(line.OrderDetailMemo, "坏了");
    // Puts the line back to a sale, so that the reason dialog below starts from the same state.
    Model().ActReturnOrderDetail();

    // With reasons configured the reason dialog answers; a times-card exchange keeps its memo.
    PutReasons({"质量问题", "买错了"});
    // The scripted answers are used up one per call; nullopt stands for closing the dialog without
    // a choice.
    dialogs.Reasons.push_back(std::nullopt);
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateSale())) << "a cancelled reason is no reason";
    // This memo marks the line as a times-card exchange, so the reason is added after it instead
    // of replacing it.
    line.OrderDetailMemo = "次卡兑换商品";
    dialogs.Reasons.push_back("买错了");
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateReturn()));
    EXPECT_EQ(line.OrderDetailMemo, "次卡兑换商品,买错了");
    Model().ActReturnOrderDetail();
    // An ordinary memo is overwritten by the reason, in contrast to the exchange memo above.
    line.OrderDetailMemo = "旧备注";
    dialogs.Reasons.push_back("质量问题");
    Model().ActReturnOrderDetail();
    EXPECT_EQ(line.OrderDetailMemo, "质量问题");
}

TEST_F(ReturnLinesTest, AnEvenPriceLinePutBackGetsItsStandardPrice)
{
    // Keeps the refusal of promotion lines out of this case, as the line gets a promotion flag
    // below.
    Sale().CanReturnPolicyItem = true;
    model::TPosOrderDetail &line = LineAt(0);
    Model().ActReturnOrderDetail();
    // The promotion is put on by hand while the line is in return state; the second call then has
    // to strip flag, memo and special price together.
    line.OrderDetailPolicyPromotionQuantityFlag = true;
    line.OrderDetailMemo = "偶数特价";
    line.OrderDetailPrice = 5;
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateSale()));
    EXPECT_FALSE(line.OrderDetailPolicyPromotionQuantityFlag);
    EXPECT_EQ(line.OrderDetailMemo, "");
    EXPECT_DOUBLE_EQ(line.OrderDetailPrice, line.OrderDetailStdPrice);
    // The money follows the restored price: 2 x 10 = 20, not 2 x 5 = 10.
    EXPECT_NEAR(line.OrderDetailPaymentMoney, 2 * line.OrderDetailStdPrice, 1e-9);
}

TEST_F(ReturnLinesTest, ATenantThatTiesReturnsToOrdersAlwaysGoesToTheOrder)
{
    // With this setting a selected line no longer matters: the action wants an order number, and
    // that needs an empty screen.
    Sale().ReturnNeedOrderNo = true;
    Model().ActReturnOrderDetail();
    EXPECT_TRUE(InState(model::PosOrderDetailStateSale())) << "no line return with a line selected";
    EXPECT_TRUE(TipHas("提示：当前已有业务发生，不能进行退货操作。"));

    // On an empty screen the same action goes on to the number dialog, which is cancelled here;
    // the recorded call shows that it was reached.
    Model().ReplaceCurrentOrder(nullptr);
    dialogs.ReturnOrderNos.push_back(std::nullopt);
    Model().ActReturnOrderDetail();
    EXPECT_EQ(dialogs.Calls.back(), "InputReturnOrderNo");
}

} // namespace
} // namespace sale::testing
