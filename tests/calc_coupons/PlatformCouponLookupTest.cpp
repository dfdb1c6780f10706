// The look-up of an entered platform coupon code, the read of a mobile operator's coupon by its
// barcode and the choice of the system's coupon type for a platform's type id: the real member
// centre and business server calls against the tenant server on loopback.
#include "CouponFixture.h"
#include "calc/coupons/ThirdCouponTypePick.h"
#include "model/runtime/CloneOf.h"
#include "params/coupons/TicketParams.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using nlohmann::json;

// Both clients are created over the fixture's shared callers, so a time-out that one of them
// leaves on the caller is seen by the other. The first test relies on this.
class PlatformCouponLookupTest : public CouponTest
{
protected:
    PlatformCouponLookupTest()
    {
        platforms = services::rpc::CoPlatformCoupons::Create(*callers);
        issuers = services::rpc::CoCouponIssuers::Create(*callers);
    }

    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> issuers;
};

TEST_F(PlatformCouponLookupTest, TheLookUpRunsWithTheCallersTimeOutAndReadsTheWholeAnswer)
{
    // The first coupon is a single one. The second carries two details without a platform of their
    // own, to show that they take it from their parent and that a used detail does not hide a
    // usable one.
    Tenant().SetDataSet(
        "platformCoupons",
        json::array({{{"code", "123456789012"},
                      {"platform", "美团"},
                      {"ticketType", "美团50元券"},
                      {"ticketValue", 50},
                      {"ticketTypeId", "MT50"},
                      {"orderId", "O1"},
                      {"count", 3},
                      {"ticketValidDateMs", 1767139200000LL}},
                     {{"code", "DY1"},
                      {"platform", "抖音V2"},
                      {"details",
                       json::array({{{"ticketStatus", true}, {"grouponType", 3}, {"timeCount", 4}},
                                    {{"ticketStatus", false}, {"ticketStatusMsg", "已核销"}}})}}}));
    // A call that puts its own time-out back leaves 30000 on the caller; the look-up sets and
    // puts back nothing.
    issuers->ReadTicketSendByCode("4020", "none");
    ASSERT_EQ(callers->caller.ReadTimeout(), 30000);
    testsupport::LogCapture capture;
    // The code is entered with spaces around it. The request and the log lines below show it
    // trimmed, and the time-out stays at the 30000 left by the call before.
    const auto meituan = platforms->QueryTicket("4020", 5, " 123456789012 ", "美团");
    EXPECT_EQ(callers->caller.ReadTimeout(), 30000);
    ASSERT_NE(meituan, nullptr);
    EXPECT_TRUE(meituan->TicketStatus);
    EXPECT_EQ(meituan->TicketType, "美团50元券");
    EXPECT_EQ(meituan->Count, 3);
    EXPECT_EQ(meituan->OrderId, "O1");
    // Only the year is compared, so the check does not depend on the time zone in which the
    // milliseconds are turned into a date.
    EXPECT_EQ(core::DecodeDate(meituan->TicketValidDate).year, 2025);
    EXPECT_EQ(Params("BizJsonRPC.queryTicket", 0),
              json({{"systemBookCode", "4020"}, {"branchNum", 5}, {"ticketPrintNum", "123456789012"},
                    {"teamType", "美团"}}))
        << "the query object: texts trimmed, no groupon type";
    EXPECT_TRUE(capture.Contains("Crovid开始在线查询美团编号 123456789012 "));
    EXPECT_TRUE(capture.Contains("完成在线查询美团编号 123456789012 状态可用"));

    const auto douyin = platforms->QueryTicket("4020", 5, "DY1", "抖音V2");
    ASSERT_NE(douyin, nullptr);
    ASSERT_EQ(douyin->Details.size(), 2u);
    EXPECT_EQ(douyin->Details[0].TimeCount, 4);
    EXPECT_EQ(douyin->Details[0].Platform, "抖音V2") << "inherited from the parent";
    EXPECT_FALSE(douyin->Details[1].TicketStatus);

    // An unknown code is no error: the answer is null and the log records an abnormal state. Only
    // an error reply from the server raises, as the next step shows.
    EXPECT_EQ(platforms->QueryTicket("4020", 5, "X", "美团"), nullptr);
    EXPECT_TRUE(capture.Contains("完成在线查询美团编号X状态异常"));

    server.PlanFault("BizJsonRPC.queryTicket", {fakecenter::TenantFault::Kind::ErrorWithCode, 501, "券码无效"});
    try {
        platforms->QueryTicket("4020", 5, "123456789012", "美团");
        // Without this line a look-up that wrongly returned would skip the handler and the test
        // would pass unnoticed.
        ADD_FAILURE() << "an error reply raises";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("501 : 券码无效"));
    }
}

TEST_F(PlatformCouponLookupTest, TheBarcodeReadGivesTheWholeCouponAndTheWriteOffItsView)
{
    Tenant().SetDataSet("centreTickets", json::array({{{"printNum", "M1"},
                                                       {"stateCode", 1},
                                                       {"stateName", "启用"},
                                                       {"source", "中国移动券"},
                                                       {"type", "移动10元券"},
                                                       {"value", 10},
                                                       {"uuid", "U-1"},
                                                       {"actionId", "A-7"},
                                                       {"branches", "5,6"},
                                                       {"validDateMs", 1767139200000LL}}}));
    // One read fills the whole coupon. The barcode field is expected to equal the number that was
    // asked for, and an unknown number gives null, as the last check shows.
    const auto coupon = issuers->ReadTicketSendDetailByBarcode("4020", "M1");
    ASSERT_NE(coupon, nullptr);
    EXPECT_EQ(coupon->TicketSendDetailSource, "中国移动券");
    EXPECT_EQ(coupon->TicketSendDetailType, "移动10元券");
    EXPECT_DOUBLE_EQ(coupon->TicketSendDetailValue, 10);
    EXPECT_EQ(coupon->TicketSendDetailBarCode, "M1");
    EXPECT_EQ(coupon->TicketSendDetailUuid, "U-1");
    EXPECT_EQ(coupon->ActionId, "A-7");
    EXPECT_EQ(coupon->ApplyBranchNums, "5,6");
    // The smaller view is derived from the coupon already read, so the state, number and date in
    // it agree with that coupon and need no second request.
    const services::rpc::TCentreTicket view = services::rpc::CentreTicketOf(*coupon);
    EXPECT_EQ(view.StateCode, 1);
    EXPECT_EQ(view.StateName, "启用");
    EXPECT_EQ(view.PrintNum, "M1");
    EXPECT_EQ(core::DecodeDate(view.ValidDate).year, 2025);
    EXPECT_EQ(issuers->ReadTicketSendDetailByBarcode("4020", "M2"), nullptr);
}

TEST_F(PlatformCouponLookupTest, TheMeituanAuthorisationIsAskedOnceAndAFailureKeepsNothing)
{
    // The answer is kept outside the fixture and would survive from one test to the next. It is
    // forgotten here to start clean and again at the end, so that the RETAIL_AUTH kept by this
    // test cannot reach another.
    services::rpc::ForgetMeituanAuthWay();
    server.PlanFault("BizJsonRPC.getMeiTuanAuthWay", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "维护中"});
    EXPECT_FALSE(services::rpc::IsMeituanRetailAuthWay(*platforms)) << "a failure answers false, never raises";
    server.ClearFaults();
    Tenant().SetDataSet("meituanAuthWay", "RETAIL_AUTH");
    EXPECT_TRUE(services::rpc::IsMeituanRetailAuthWay(*platforms));
    // The server now answers differently, yet the result stays true because the kept answer is
    // used. The two requests counted are the failed one, which kept nothing, and the first
    // successful one.
    Tenant().SetDataSet("meituanAuthWay", "STORE");
    EXPECT_TRUE(services::rpc::IsMeituanRetailAuthWay(*platforms)) << "the kept answer";
    EXPECT_EQ(Calls("BizJsonRPC.getMeiTuanAuthWay"), 2u);
    services::rpc::ForgetMeituanAuthWay();
}

// The chooser of the tests: records the rows and answers a scripted row.
class ScriptedChooser final : public coupons::IThirdCouponChooser
{
public:
    // The answer is an index into the rows that were shown, not into all mapped types. An Answer
    // without a value stands for a choice that was called off.
    std::optional<std::size_t> Choose(const std::vector<coupons::TThirdCouponRow> &rows) override
    {
        ++Opened;
        Shown = rows;
        return Answer;
    }
    std::optional<std::size_t> Answer;
    int Opened = 0;
    std::vector<coupons::TThirdCouponRow> Shown;
};

class ThirdCouponTypePickTest : public CouponTest
{
protected:
    // Adds a coupon type mapped to the platform's type id and publishes the list at once. A branch
    // added afterwards through the returned reference needs another PutTickets, which is why the
    // tests below call it again.
    model::TTicketParam &Mapped(const std::string &name, const std::string &typeId, double price = 0)
    {
        model::TTicketParam &t = Ticket(name);
        t.TicketCategory = "购物抵用券";
        t.TicketItemPrice = price;
        t.TicketValue = 20;
        auto *entry = t.GetThirdCouponList()->Add();
        entry->Key = "MT";
        entry->Value = typeId;
        PutTickets();
        return t;
    }
    static void AddBranch(model::TAppliedBranchArray *list, int branch) { list->Add()->AppliedBranchNum = branch; }

    std::unique_ptr<model::TTicketParam> Pick(const std::string &typeId)
    {
        return coupons::ChooseThirdCouponParam(typeId, "美团", "购物抵用券", chooser);
    }

    ScriptedChooser chooser;
};

TEST_F(ThirdCouponTypePickTest, OneMappingIsTheAnswerWithoutTheChooser)
{
    Mapped("美团50元", "T1");
    const auto picked = Pick("T1");
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->TicketName, "美团50元");
    EXPECT_EQ(chooser.Opened, 0);
    // An id that no type is mapped to gives null, and the chooser stays closed here too: it is
    // needed only when there is something to choose between.
    EXPECT_EQ(Pick("T9"), nullptr);
    EXPECT_EQ(chooser.Opened, 0);
}

TEST_F(ThirdCouponTypePickTest, SeveralMappingsOfferThoseOfThisBranchAndAnswerACopy)
{
    Mapped("早餐", "T2", 9.5);
    // Three types share T2. This one excepts branch 5, where the test runs, and drops out; the
    // next applies to branch 0, which does not restrict it to another branch, and stays.
    AddBranch(Mapped("午餐", "T2").GetOfflineExceptionBranchIds(), 5);
    AddBranch(Mapped("晚餐", "T2", 12).GetAppliedBranchArray(), 0);
    PutTickets();

    // Row 1 is counted after the filter. The rows are 早餐 and 晚餐, so 晚餐 is expected; an index
    // applied to the unfiltered list would wrongly give 午餐.
    chooser.Answer = 1;
    auto picked = Pick("T2");
    ASSERT_EQ(chooser.Shown.size(), 2u) << "the type excepting this branch is not offered";
    EXPECT_EQ(chooser.Shown[0].Name, "早餐");
    // Prices and values reach the chooser as text with two decimals, so 9.5 is shown as 9.50.
    EXPECT_EQ(chooser.Shown[0].Price, "9.50");
    EXPECT_EQ(chooser.Shown[0].Value, "20.00");
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->TicketName, "晚餐");

    // What the caller writes into the answer stays out of the cached parameter.
    picked->TicketRefNo = "CODE-1";
    picked->TicketValue = 1;
    const auto cached = params::FindTicketParamByName("晚餐");
    EXPECT_EQ(cached->TicketRefNo, "");
    EXPECT_DOUBLE_EQ(cached->TicketValue, 20);

    chooser.Answer.reset();
    EXPECT_EQ(Pick("T2"), nullptr) << "nothing chosen";
}

TEST_F(ThirdCouponTypePickTest, NoTypeLeftAtThisBranchAnswersNoneWithoutTheChooser)
{
    // The two ways to rule out a branch are covered together: the first type excepts branch 5, the
    // second applies to branch 6 only. With no row left the answer is null, and no empty list is
    // shown.
    AddBranch(Mapped("早餐", "T3").GetOfflineExceptionBranchIds(), 5);
    AddBranch(Mapped("午餐", "T3").GetAppliedBranchArray(), 6);
    PutTickets();
    EXPECT_EQ(Pick("T3"), nullptr);
    EXPECT_EQ(chooser.Opened, 0);
}

} // namespace
} // namespace calc::testing
