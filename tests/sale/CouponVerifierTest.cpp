// The verification of entered electronic coupon codes: the platform detection, the refusals
// before any call, the mobile operator's coupons at the coupon centre, and the rows the
// platform's answers become, with the real member-centre calls against the tenant server on
// loopback.
#include "CouponEntryFixture.h"
#include "params/coupons/TicketParams.h"
#include "platform/SettingsFile.h"
#include "sale/coupons/CouponVerifier.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>

#include <fstream>

namespace sale::coupons {
namespace {

using nlohmann::json;
using testing::CouponEntryTest;

using CouponVerifierTest = CouponEntryTest;

// An empty Platform means automatic mode: digits alone go to 美团, a link goes to the platform whose
// prefix it starts with, and the mixed text AB12 is refused. The detected platform is cleared
// again after success and failure alike, or the next code would be sent to the platform of the
// last one.
TEST_F(CouponVerifierTest, AutomaticModeRoutesEachCodeAfresh)
{
    Coupons(json::array({Meituan("123456789012"), Douyin("https://v.douyin.com/x1", json::array({Detail("A", 0, 0)})),
                         Meituan("2222")}));
    TCouponVerifier verifier = Verifier();
    state.Platform.clear();

    // The server knows the code without blanks, so those around the typed one must be trimmed for
    // it to be found.
    EXPECT_EQ(verifier.Verify(state, " 123456789012 ").Outcome, TVerifyOutcome::Added);
    EXPECT_EQ(LastTeamType(), "美团");
    EXPECT_EQ(state.Platform, "") << "forgotten after the attempt";

    prompt.ExpectMessage("电子券码[AB12]获取失败，请选择对应平台再次扫入券码核销！");
    EXPECT_EQ(verifier.Verify(state, "AB12").Outcome, TVerifyOutcome::Refused);

    EXPECT_EQ(verifier.Verify(state, "https://v.douyin.com/x1").Outcome, TVerifyOutcome::Added);
    EXPECT_EQ(LastTeamType(), "抖音V2");
    EXPECT_EQ(state.Platform, "");

    // A link of the other platform, raising at the server, is forgotten as well.
    server.PlanFault("BizJsonRPC.queryTicket", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "维护中"});
    prompt.ExpectMessage("电子券验证: 500 : 维护中");
    testsupport::LogCapture capture;
    // The platform is detected before the call, which is why 快手 can be read from the request
    // although the server answers with an error.
    EXPECT_EQ(verifier.Verify(state, "https://v.kuaishou.com/k1").Outcome, TVerifyOutcome::Refused);
    EXPECT_TRUE(capture.Contains("电子券验证失败500 : 维护中"));
    EXPECT_EQ(LastTeamType(), "快手");
    EXPECT_EQ(state.Platform, "");
    server.ClearFaults();
    EXPECT_EQ(verifier.Verify(state, "2222").Outcome, TVerifyOutcome::Added);
    EXPECT_EQ(LastTeamType(), "美团");

    // A chosen platform stays.
    state.Platform = "口碑";
    // Text like X9 would be refused in automatic mode; with a platform chosen it is looked up and
    // reported as unknown.
    prompt.ExpectMessage("券号[X9]不存在！");
    verifier.Verify(state, "X9");
    EXPECT_EQ(state.Platform, "口碑");
}

TEST_F(CouponVerifierTest, PrefixesComeFromTheSettingsFileWithThePlatformsOwnAsDefault)
{
    testsupport::TempDir dir;
    // The file is not written yet, so both prefixes fall back to their defaults. Later, writing
    // one key changes that prefix alone, and the next read picks it up without a new SettingsFile.
    const platform::SettingsFile settings(dir.Path() / "TillSettings.ini");
    EXPECT_EQ(ReadShareLinkPrefixes(settings).Douyin, "https://v.douyin.com/");
    EXPECT_EQ(ReadShareLinkPrefixes(settings).Kuaishou, "https://v.kuaishou.com/");
    settings.Write("DouyinShareLinkPrefix", "https://dy.example/");
    EXPECT_EQ(ReadShareLinkPrefixes(settings).Douyin, "https://dy.example/");
    EXPECT_EQ(ReadShareLinkPrefixes(settings).Kuaishou, "https://v.kuaishou.com/");
}

TEST_F(CouponVerifierTest, RefusalsBeforeTheCall)
{
    Coupons(json::array({Douyin("D1", json::array({Detail("A", 0, 0, false)})),
                         {{"code", "K1"}, {"platform", "快手"}, {"ticketMsg", "抖音次卡"}, {"ticketStatus", true},
                          {"details", json::array({{{"ticketStatus", true}, {"ticketMsg", "抖音次卡"}}})}}}));
    TCouponVerifier verifier = Verifier();

    // The same code twice, also when the first attempt added no row.
    state.Platform = "抖音V2";
    // D1's only detail is unusable, so it adds no row, yet the code is remembered: the second
    // attempt is refused as a repeat.
    prompt.ExpectMessage("未查询到对应消费券，请核实券状态");
    EXPECT_EQ(verifier.Verify(state, "D1").Outcome, TVerifyOutcome::NoneUsable);
    EXPECT_TRUE(state.Rows.empty());
    prompt.ExpectMessage("当前券号已存在列表中");
    EXPECT_EQ(verifier.Verify(state, "D1").Outcome, TVerifyOutcome::Refused);

    struct Case
    {
        const char *platform;
        bool hasPlatformCoupon;
        int kuaishouMode;
        const char *code;
        const char *text;
    };
    // The first two rows are stopped by a platform coupon already in the order. The third clears
    // that flag, so only kuaishouMode 2 can be what stops it.
    const Case cases[] = {
        {"抖音V2", true, 1, "D2", "当前券已存在订单明细列表中，如要使用，请删除订单明细的抖音券！"},
        {"快手", true, 1, "K2", "当前券已存在订单明细列表中，如要使用，请删除订单明细的快手券！"},
        {"快手", false, 2, "K2", "三方券码需要在小程序兑换成消费券后消费！"},
    };
    const std::size_t calls = Calls("BizJsonRPC.queryTicket");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        state.Platform = c.platform;
        state.HasPlatformCoupon = c.hasPlatformCoupon;
        // The verifier was built before the loop, so it takes the mode at each Verify and not at
        // its creation.
        kuaishouMode = c.kuaishouMode;
        prompt.ExpectMessage(c.text);
        EXPECT_EQ(verifier.Verify(state, c.code).Outcome, TVerifyOutcome::Refused);
    }
    EXPECT_EQ(Calls("BizJsonRPC.queryTicket"), calls) << "refused before any call";

    state.HasPlatformCoupon = false;
    kuaishouMode = 1;
    state.Platform = "快手";
    EXPECT_EQ(verifier.Verify(state, "K1").Outcome, TVerifyOutcome::Added);
    ASSERT_EQ(state.Rows.size(), 1u);
    EXPECT_EQ(state.Rows[0].TeamType, "快手");
    // K1's row is in the dialog now, and that alone stops a second 快手 code: K3 is refused although
    // HasPlatformCoupon is false.
    prompt.ExpectMessage("快手券已存在订单明细列表中，如要使用，请删除列表中的快手券！");
    EXPECT_EQ(verifier.Verify(state, "K3").Outcome, TVerifyOutcome::Refused);
}

// Under 中国移动券 a code is looked up in centreTickets and not through queryTicket. M0, M3 and M6 each
// break one rule, in turn the source, the state and the branch, and MX is in no record; M5 passes
// them all at branch 5.
TEST_F(CouponVerifierTest, MobileOperatorCouponsAreJudgedAtTheCouponCentre)
{
    Tenant().SetDataSet("centreTickets",
                        json::array({{{"printNum", "M0"}, {"stateCode", 1}, {"source", "POS"}},
                                     {{"printNum", "M3"}, {"stateCode", 3}, {"stateName", "已使用"},
                                      {"source", "中国移动券"}},
                                     {{"printNum", "M6"}, {"stateCode", 1}, {"source", "中国移动券"},
                                      {"value", 10}, {"branches", "6"}},
                                     {{"printNum", "M5"}, {"stateCode", 1}, {"source", "中国移动券"},
                                      {"type", "移动10元券"}, {"value", 10}, {"barcode", "B-M5"},
                                      {"uuid", "U-5"}, {"actionId", "ACT-1"}, {"branches", "5"}}}));
    TCouponVerifier verifier = Verifier();
    struct Case
    {
        const char *code;
        const char *text;
    };
    for (const Case c : {Case{"MX", "券号[MX]不存在！"}, Case{"M0", "券号[M0]不是中国移动券！"},
                         Case{"M3", "当前消费券状态为[已使用]，不能使用！"},
                         Case{"M6", "消费券[M6]面值[10.00]不允许在本店使用！"}}) {
        SCOPED_TRACE(c.code);
        state.Platform = "中国移动券";
        prompt.ExpectMessage(c.text);
        EXPECT_EQ(verifier.Verify(state, c.code).Outcome, TVerifyOutcome::Refused);
    }
    EXPECT_TRUE(state.Rows.empty());

    state.Platform = "中国移动券";
    EXPECT_EQ(verifier.Verify(state, "M5").Outcome, TVerifyOutcome::Added);
    ASSERT_EQ(state.Rows.size(), 1u);
    const TCouponRow &row = state.Rows[0];
    // The row is built from the centre's record: type gives TicketType, uuid gives OrderId and
    // actionId gives ActionId. TicketTypeId holds the platform's name, and TicketCode keeps the
    // typed M5 and not the barcode B-M5.
    EXPECT_EQ(row.Reply.TicketType, "移动10元券");
    EXPECT_EQ(row.Reply.TicketTypeId, "中国移动券");
    EXPECT_DOUBLE_EQ(row.Reply.TicketValue, 10);
    EXPECT_EQ(row.Reply.TicketCode, "M5") << "the entered code";
    EXPECT_EQ(row.Reply.OrderId, "U-5");
    EXPECT_EQ(row.ActionId, "ACT-1");
    EXPECT_EQ(row.TeamType, "中国移动券");
    EXPECT_EQ(Calls("BizJsonRPC.queryTicket"), 0u);
}

// Follows one state through several codes, so each count builds on the one before: three 美团 rows,
// none for the expired code, then one more for the 1970 date. After the clear, the two 抖音V2 codes
// bring four rows each.
TEST_F(CouponVerifierTest, AnswersBecomeRows)
{
    json meituan = Meituan("MT3", 3);
    json expired = Meituan("MTOLD");
    expired["ticketValidDateMs"] = 1772337600000LL; // yesterday
    json noDate = Meituan("MT1970");
    // 360000000 ms is 100 hours, which falls on 5 January 1970. Such a date counts as no expiry
    // date; compared as it stands it would make the coupon long expired.
    noDate["ticketValidDateMs"] = 360000000LL;
    Coupons(json::array({meituan, expired, noDate,
                         Douyin("DY3", json::array({Detail("T3", 3, 4)})),
                         Douyin("DY7", json::array({Detail("T7", 7, 4)}))}));
    TCouponVerifier verifier = Verifier();

    state.Platform = "美团";
    EXPECT_EQ(verifier.Verify(state, "MT3").Outcome, TVerifyOutcome::Added);
    EXPECT_EQ(state.Rows.size(), 3u) << "one row per coupon of the code";
    EXPECT_EQ(state.Rows[2].Reply.TicketType, "美团50元券");
    EXPECT_EQ(state.Rows[2].Reply.TicketMsg, "购物抵用券");
    EXPECT_FALSE(state.Rows[0].Ticked) << "more than one row: nothing ticked";

    prompt.ExpectMessage("券号[MTOLD]已过有效期[2026-03-01]，无法使用！");
    EXPECT_EQ(verifier.Verify(state, "MTOLD").Outcome, TVerifyOutcome::Refused);
    EXPECT_EQ(verifier.Verify(state, "MT1970").Outcome, TVerifyOutcome::Added) << "1970 is no date";
    EXPECT_EQ(state.Rows.size(), 4u);

    state.Rows.clear();
    state.Platform = "抖音V2";
    EXPECT_EQ(verifier.Verify(state, "DY3").Outcome, TVerifyOutcome::Added);
    ASSERT_EQ(state.Rows.size(), 4u);
    for (const TCouponRow &row : state.Rows) {
        EXPECT_FALSE(row.Ticked);
        EXPECT_EQ(row.Reply.TicketType, "抖音次卡");
        EXPECT_EQ(row.TeamType, "抖音V2");
    }
    EXPECT_EQ(verifier.Verify(state, "DY7").Outcome, TVerifyOutcome::Added);
    ASSERT_EQ(state.Rows.size(), 8u);
    // Rows 4 to 7 came with DY7, whose Detail was made with 7; the four rows before them, made
    // with 3, stay unticked.
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_TRUE(state.Rows[i].Ticked) << "pick-up coupons are ticked at once";
    // Clearing Rows leaves OrderIds alone, so the ids of the 美团 codes are still here. Each
    // accepted code adds its id once, O-MT3 for three rows, and the refused MTOLD adds none.
    EXPECT_EQ(state.OrderIds, (std::vector<std::string>{"O-MT3", "O-MT1970", "T3", "T7"}));
}

TEST_F(CouponVerifierTest, DetailsStopAtTheirTypeBranchDateAndDepositRules)
{
    // The shop is branch 5. 外店券 is applied to branch 6 alone and 例外券 names branch 5 as an
    // exception, so both are refused here, by opposite lists.
    model::TTicketParam &elsewhere = Ticket("外店券");
    elsewhere.GetAppliedBranchArray()->Add()->AppliedBranchNum = 6;
    model::TTicketParam &excepted = Ticket("例外券");
    excepted.GetOfflineExceptionBranchIds()->Add()->AppliedBranchNum = 5;
    PutTickets();
    json later = Detail("L", 0, 0);
    // 1772683200000 ms is 5 March 2026, 04:00 UTC, the date shown in the refusal and still ahead
    // of the fixture's day.
    later["ticketStartDateMs"] = 1772683200000LL;
    json unknown = Detail("U", 0, 0);
    unknown["ticketMsg"] = "未知券";
    json other = Detail("E", 0, 0);
    other["ticketMsg"] = "外店券";
    json except = Detail("X", 0, 0);
    except["ticketMsg"] = "例外券";
    Coupons(json::array({Douyin("DL", json::array({later})), Douyin("DU", json::array({unknown})),
                         Douyin("DE", json::array({other})), Douyin("DX", json::array({except})),
                         Douyin("DP", json::array({Detail("P", 7, 2)})),
                         Douyin("DA", json::array({Detail("A1", 0, 0)})),
                         Douyin("DB", json::array({Detail("A1", 0, 0)}))}));
    TCouponVerifier verifier = Verifier();
    struct Case
    {
        const char *code;
        bool cardDeposit;
        const char *text;
    };
    // DL's refusal names the detail's own code, D-L, and not the typed DL. DP is a pick-up coupon
    // and is refused because CardDeposit is set; a similar code, DY7, is accepted without it in
    // AnswersBecomeRows.
    for (const Case c : {Case{"DL", false, "券号[D-L]未到券有效期[2026-03-05]，无法使用！"},
                         Case{"DU", false, "系统未设置消费券类型[未知券]，请联系总部设置！"},
                         Case{"DE", false, "消费券类型[外店券]总部设置不允许在当前门店使用！"},
                         Case{"DX", false, "消费券类型[例外券]总部设置不允许在当前门店使用 "},
                         Case{"DP", true, "抖音提货券不支持卡存款功能！"}}) {
        SCOPED_TRACE(c.code);
        state.Platform = "抖音V2";
        state.CardDeposit = c.cardDeposit;
        prompt.ExpectMessage(c.text);
        EXPECT_EQ(verifier.Verify(state, c.code).Outcome, TVerifyOutcome::Refused);
        EXPECT_TRUE(state.Codes.empty()) << "a stopped code does not join the entered codes";
    }
    EXPECT_TRUE(state.Rows.empty());

    state.CardDeposit = false;
    EXPECT_EQ(verifier.Verify(state, "DA").Outcome, TVerifyOutcome::Added);
    EXPECT_TRUE(state.Rows[0].Ticked) << "a single row is ticked";
    // DA and DB are different codes with the same detail A1, so the repeat is caught by the
    // platform's order id and not by the typed code.
    prompt.ExpectMessage("当前券号已存在列表中，请重新录入！");
    EXPECT_EQ(verifier.Verify(state, "DB").Outcome, TVerifyOutcome::Refused) << "the same platform order";
}

TEST_F(CouponVerifierTest, AnItemCouponOfASingleRowOpensTheItemChoiceWithACopy)
{
    model::TTicketParam &item = ItemCoupon("美团商品券", 2);
    item.TicketRefNo = "";
    PutTickets();
    json coupon = Meituan("MTI");
    coupon["ticketType"] = "美团商品券";
    Coupons(json::array({coupon}));
    TCouponVerifier verifier = Verifier();
    state.Platform = "美团";
    // With one row in the answer, the result carries a copy of the type 美团商品券 with the typed code
    // as its TicketRefNo. Writing into the cached parameter instead would leave MTI on it for
    // later coupons.
    const TVerifyResult result = verifier.Verify(state, "MTI");
    ASSERT_NE(result.ItemCoupon, nullptr);
    EXPECT_EQ(result.ItemCoupon->TicketRefNo, "MTI");
    EXPECT_TRUE(state.Rows[0].Ticked);
    EXPECT_EQ(params::FindTicketParamByName("美团商品券")->TicketRefNo, "") << "the cached parameter is untouched";
}

} // namespace
} // namespace sale::coupons
