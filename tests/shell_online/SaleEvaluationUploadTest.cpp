// The customer's rating after a sale as the program wires it: the sale frame over the till's
// context hands the rating to the run's background uploads, which send it to the tenant server
// on loopback.
#include "fakecenter/tenant/TenantServer.h"
#include "model/sales.h"
#include "services/rpc/TenantFixture.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/wiring/UploadWiring.h"

#include "UiTestApp.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

class SaleEvaluationUploadTest : public services::rpc::testing::TenantFixture
{
protected:
    SaleEvaluationUploadTest() { uitest::EnsureApp(); }
};

TEST_F(SaleEvaluationUploadTest, TheSaleFrameSendsTheCustomersRatingThroughTheRunsUploads)
{
    TUploadWiring uploads(app);
    TSaleFrameAdapter frame(app);
    sale::IOrderEvaluationUpload *evaluation = frame.Model().Env().EvaluationUpload;
    ASSERT_NE(evaluation, nullptr) << "the settlement would only log that the upload is missing";

    model::TPosOrder order;
    order.OrderNo = "EV1";
    order.SystemBookCode = services::rpc::testing::kBook;
    evaluation->StartOrderEvaluationUpload(order, 4);
    uploads.Jobs().WaitIdle();
    const auto stored = server.Tenant(services::rpc::testing::kBook)
                            .StoredOne(fakecenter::stored::kEvaluations, order.OrderNo);
    EXPECT_EQ(stored.value("orderEvaluationStarScore", -1), 5);
    EXPECT_EQ(stored.value("orderEvaluationScore", -1), 100);
}

} // namespace
} // namespace shell
