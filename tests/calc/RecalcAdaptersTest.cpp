// The calculation behind the two recalculation interfaces: registered, each recomputes a line
// as the calculation does; withdrawn, neither interface has anything registered.
#include "CalcFixture.h"
#include "calc/RecalcAdapters.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

TEST_F(CalcTest, RegisteredRecalculationsAreTheCalculations)
{
    RegisterOrderRecalculations();
    model::TPosOrder order;
    model::TPosOrderDetail &line = Line(order, 3.33, 3, 3.50);
    const auto lineRecalc = localdb::RegisteredOrderLineRecalc();
    ASSERT_TRUE(lineRecalc);
    lineRecalc->RecalcPosOrderDetail(line, true);
    EXPECT_DOUBLE_EQ(line.OrderDetailMoney, 9.99);

    line.OrderDetailMoney = 0;
    line.OrderDetailPaymentMoney = 0;
    line.OrderDetailPaymentMoney = 9.99;
    params::OrderRecalc()->RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 9.99);

    UnregisterOrderRecalculations();
    EXPECT_FALSE(localdb::RegisteredOrderLineRecalc());
    EXPECT_THROW(params::OrderRecalc(), core::Exception);
}

} // namespace
} // namespace calc::testing
