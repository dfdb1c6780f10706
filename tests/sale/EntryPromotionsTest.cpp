// The program's entry-time promotion rows at the sale screen: the even-number price of a line as
// it is entered, the presents of a trigger line through the session's present chooser, and the
// money-threshold reward of the order through its reward chooser.
#include "SaleFixture.h"

#include "OrderPromotionFixture.h"
#include "calc/promotions/Presents.h"
#include "calc/promotions/QuantityPrices.h"
#include "calc/LineKinds.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using calc::testing::RunAllMarch;

// These tests put promotion lists in the cache, enter items at the sale screen and check the
// resulting order lines, the payment total and the grid rows. Scripted choosers stand in for the
// dialogs: the calculation session and the test share the same objects, so a test sets Answers
// before the entry or call that asks and reads afterwards what was asked. A list must be in the
// cache before the entry it should affect.
class EntryPromotionsTest : public SaleTest
{
protected:
    // The choosers are member initialisers, so they exist before this body runs, although they are
    // declared below it.
    EntryPromotionsTest()
    {
        FreeItem(1, 10);
        FreeItem(2, 4);
        calcSession.PresentChooser = presents;
        calcSession.RewardChooser = rewards;
    }
    std::shared_ptr<calc::testing::ScriptedPresentChooser> presents =
        std::make_shared<calc::testing::ScriptedPresentChooser>();
    std::shared_ptr<calc::testing::ScriptedRewardChooser> rewards =
        std::make_shared<calc::testing::ScriptedRewardChooser>();
};

TEST_F(EntryPromotionsTest, EvenPricePresentsAndTheRewardThroughTheProgramsRows)
{
    auto quantities = std::make_unique<model::TPolicyPromotionQuantityArray>();
    QuantityDetail(QuantityPrice(*quantities, "Q1", calc::quantitytype::kEven), 1, 6);
    PutList(params::cachekey::QuantityPromotions, std::move(quantities));

    auto presentList = std::make_unique<model::TPolicyPresentArray>();
    model::TPolicyPresent *p = presentList->Add();
    p->PolicyPresentNo = "P1";
    p->PolicyPresentType = calc::presenttype::kBuyOneGetOne;
    RunAllMarch(p->PolicyPresentDateFrom, p->PolicyPresentDateTo, p->PolicyPresentTimeFrom, p->PolicyPresentTimeTo);
    p->PolicyPresentMonActived = true;
    model::TPolicyPresentDetail *pd = p->GetPolicyPresentDetailArray()->Add();
    pd->PolicyPresentNo = "P1";
    pd->PolicyPresentDetailNum = 1;
    // The trigger item is also the present: buying one of item 2 offers one more of item 2.
    pd->ItemNum = 2; // one more of the item bought
    pd->PolicyPresentDetailBuyAmount = 1;
    pd->PolicyPresentDetailPresentAmount = 1;
    PutList(params::cachekey::PresentPromotions, std::move(presentList));

    // Two entries of the same item give two lines. The even-number price falls on the second unit
    // alone, so the first line stays at 10.
    Enter(1);
    Enter(1);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 10);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 6) << "the second unit at the even-number price";
    EXPECT_EQ(LineAt(1).OrderDetailMemo, "偶数特价");

    // The answer accepts the offer and takes one of detail 1, the number given to the detail
    // above. It has to be set first, since Enter(2) asks the chooser while it runs.
    presents->Answers = {{true, {{1, 1}}}};
    Enter(2);
    ASSERT_EQ(presents->Triggers, std::vector<int>{2}) << "the present chooser was asked for the trigger";
    ASSERT_EQ(Lines().Count(), 4);
    EXPECT_EQ(LineAt(3).ItemNum, 2);
    EXPECT_TRUE(LineAt(3).OrderDetailPolicyPresentFlag);
    // The shared ticket id ties the present to the line that triggered it.
    EXPECT_EQ(LineAt(3).OrderDetailTicketUuid, LineAt(2).OrderDetailTicketUuid);
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().OrderPaymentMoney, 20) << "10 + 6 + 4: the present is given, not sold";

    // The money promotion enters the cache only now, after the lines and their total have been
    // checked without it. Its threshold of 20 equals the order's payment of 20, so reaching the
    // sum is enough.
    auto moneys = std::make_unique<model::TPolicyPromotionMoneyArray>();
    model::TPolicyPromotionMoney *m = moneys->Add();
    m->PromotionMoneyNo = "M1";
    m->PromotionMoneyBillMoney = 20;
    m->PromotionMoneyAssignedType = "全场";
    RunAllMarch(m->PromotionMoneyDateFrom, m->PromotionMoneyDateTo, m->PromotionMoneyTimeFrom, m->PromotionMoneyTimeTo);
    m->PromotionMoneyMonActived = true;
    model::TPolicyPromotionMoneyDetail *md = m->GetPromotionMoneyDetailArray()->Add();
    md->PromotionMoneyNo = "M1";
    md->PromotionMoneyDetailNum = 1;
    md->ItemNum = 2;
    md->PromotionMoneyDetailSpecialPrice = 1;
    md->PromotionMoneyDetailAmountLimit = 1;
    PutList(params::cachekey::MoneyPromotions, std::move(moneys));
    rewards->Answers = {{true, {{"M1", 1, 1, 1}}}};
    // The count before the reward, 4, is also the index of the line the reward appends.
    const int before = Lines().Count();
    ASSERT_TRUE(Model().ApplyOrderMoneyReward());
    EXPECT_EQ(rewards->Asked, std::vector<std::string>{"M1"});
    ASSERT_EQ(Lines().Count(), before + 1);
    EXPECT_DOUBLE_EQ(LineAt(before).OrderDetailPrice, 1);
    EXPECT_TRUE(LineAt(before).OrderDetailPolicyPromotionMoneyFlag);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The grid's rows show what an entry changed on the order's other lines: the third unit of an
// over-quantity price lowers the two lines before it too, and an item no promotion meets after
// it leaves the other rows as they are and adds its own.
TEST_F(EntryPromotionsTest, TheRowsShowTheOtherLinesAnEntryRepriced)
{
    auto quantities = std::make_unique<model::TPolicyPromotionQuantityArray>();
    // The special price of 8 needs three units. They may be spread over several lines, as the
    // three single entries below show.
    QuantityDetail(QuantityPrice(*quantities, "Q1", calc::quantitytype::kSingle), 1, 8)
        .PromotionQuantityDetailMinAmount = 3;
    PutList(params::cachekey::QuantityPromotions, std::move(quantities));
    // Reads the view anew on each call, so it compares the texts the grid shows now and would
    // expose a row left stale after its order line was repriced.
    const auto priceCells = [&] {
        std::vector<std::string> cells;
        for (const TDetailRowView &row : Model().View().Rows)
            cells.push_back(row.Cells[3]);
        return cells;
    };

    Enter(1);
    Enter(1);
    EXPECT_EQ(priceCells(), (std::vector<std::string>{"10.00", "10.00"}));
    // The third unit reaches the minimum, and the two earlier lines drop from 10 to 8 along with
    // the new one. Both the order line and the grid texts are checked, as either could change
    // without the other.
    Enter(1);
    ASSERT_EQ(Lines().Count(), 3);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8) << "the minimum reached";
    EXPECT_EQ(priceCells(), (std::vector<std::string>{"8.00", "8.00", "8.00"}));
    // No promotion concerns item 2, so this entry must add its own row and leave the three rows at
    // 8.00 untouched.
    Enter(2);
    ASSERT_EQ(Lines().Count(), 4);
    EXPECT_EQ(priceCells(), (std::vector<std::string>{"8.00", "8.00", "8.00", "4.00"}));
    EXPECT_EQ(Model().View().SelectedRow, 3) << "the new line is the chosen one";
    EXPECT_EQ(Model().View().Rows.back().Cells[5], "4.00");
}

} // namespace
} // namespace sale::testing
