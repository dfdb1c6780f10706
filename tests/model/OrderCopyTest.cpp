// The copy of an order the checkout keeps: equal to the order in every field of the order, its
// lines, their kit lines and its payments, and apart from it (no object shared, so later edits
// of the order leave the copy as it was).
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "support/RecordFields.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ChangeEveryField;
using testsupport::FillEveryField;
using testsupport::FirstDifference;

TEST(OrderCopyTest, ACopyEqualsTheOrderInEveryFieldAndKeepsItsValuesWhenTheOrderIsEdited)
{
    model::TPosOrder order;
    FillEveryField(order, 1);
    ASSERT_EQ(order.GetPosOrderDetailArray()->Count(), 2);
    ASSERT_EQ(order.GetPosOrderDetailArray()->GetItems(1)->GetPosOrderKitDetailList()->Count(), 2);
    ASSERT_EQ(order.GetPaymentArray()->Count(), 2);

    std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
    EXPECT_EQ(FirstDifference(*copy, order), "");

    ChangeEveryField(order);
    EXPECT_EQ(FirstDifference(*copy, order), ".OrderNo") << "the edits reach the order";
    model::TPosOrder twin;
    FillEveryField(twin, 1);
    EXPECT_EQ(FirstDifference(*copy, twin), "") << "the copy is as the order was";
}

TEST(OrderCopyTest, CopyingOverAnotherOrderLeavesNothingOfIt)
{
    model::TPosOrder source;
    FillEveryField(source, 1);
    // Absent objects in the source: the target's go too.
    source.SetPaymentArray(nullptr);
    source.GetPosOrderDetailArray()->GetItems(0)->SetPosOrderKitDetailList(nullptr);
    model::TPosOrder target;
    FillEveryField(target, 2);
    target.GetPosOrderDetailArray()->Add(std::make_unique<model::TPosOrderDetail>());
    target.Assign(&source);
    EXPECT_EQ(FirstDifference(target, source), "");
    EXPECT_EQ(target.PeekPaymentArray(), nullptr);
}

} // namespace
