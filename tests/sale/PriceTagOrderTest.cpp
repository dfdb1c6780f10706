// Price tags from business documents on the tenant server: the periods, the lines built from
// the ticked documents, the head office's adjustments, and the direct print of one document.
#include "PriceTagsFixture.h"
#include "sale/pricetags/PriceTagOrderModel.h"
#include "sale/views/PriceTagViews.h"
#include "CutTexts.h"
#include "UiTestApp.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using nlohmann::json;
using sale::TPriceTagOrderKind;
using testsupport::PromptKind;

class PriceTagOrderTest : public PriceTagsTest
{
protected:
    // Built on first use, with the branch number copied at that moment. A test that moves to
    // another branch has to reset orders, or the model goes on asking for the old one.
    sale::TPriceTagOrderModel &Orders()
    {
        if (!orders) {
            sale::TPriceTagOrderEnv env;
            env.BookCode = "4020";
            env.BranchNum = state.Branch;
            env.Prompt = &prompt;
            env.Biz = biz.get();
            env.Clock = &clock;
            // Takes the place of the print dialog: each list handed over is kept, so the size of
            // shown is the number of direct prints that got through.
            env.ShowOrderPriceTags = [this](TPosItemExList entries) {
                shown.push_back(std::move(entries));
            };
            orders = std::make_unique<sale::TPriceTagOrderModel>(std::move(env));
        }
        return *orders;
    }
    // Builds one request of branch 5 with a single detail line, in the nested form the server's
    // data set holds.
    static json Request(const std::string &fid, int item, std::int64_t grade, int copies)
    {
        return {{"pricetagRequestFid", fid},
                {"branchNum", 5},
                {"pricetagRequestDetails",
                 {{"list",
                   json::array({{{"itemNum", item},
                                 {"itemGradeNum", grade},
                                 {"pricetagDetailCopies", copies}}})}}}};
    }
    // State 3 is the default because such adjustments are listed by the query; a test passes
    // another state to have one left out.
    static json
    Adjustment(const std::string &fid, int branch, std::vector<int> itemNums, int state = 3)
    {
        json lines = json::array();
        for (int item : itemNums)
            lines.push_back({{"itemNum", item}});
        return {{"priceAdjustmentFid", fid},
                {"branchNum", branch},
                {"state", {{"stateCode", state}}},
                {"priceAdjustmentDetails", {{"list", lines}}}};
    }
    // Reads orders without building it, so Orders() must have been called first. The order of the
    // result is the order of the rows, which Toggle() takes its index from.
    std::vector<std::string> Fids() const
    {
        std::vector<std::string> fids;
        for (const auto &row : orders->Rows())
            fids.push_back(row.Fid);
        return fids;
    }
    static std::vector<int> ItemsOf(const model::TPosOrderDetailArray &lines)
    {
        std::vector<int> nums;
        for (int i = 0; i < lines.Count(); ++i)
            nums.push_back(lines[i]->ItemNum);
        return nums;
    }

    std::unique_ptr<sale::TPriceTagOrderModel> orders;
    std::vector<TPosItemExList> shown;
};

TEST_F(PriceTagOrderTest, TheTimeRangesEndTonightAndSevenDaysReachBackFive)
{
    // The time of day, 15:00, must not show in the result: each range starts at midnight and ends
    // at the last millisecond of the same day. Counting back from the 20th, indexes 0 to 3 start
    // 0, 3, 5 and 15 days earlier.
    const core::TDateTime day = core::EncodeDateTime(2024, 7, 20, 15, 0, 0, 0);
    const core::TDateTime end = core::EncodeDateTime(2024, 7, 20, 23, 59, 59, 999);
    const struct
    {
        int Index;
        core::TDateTime From;
    } cases[] = {{0, core::EncodeDate(2024, 7, 20)},
                 {1, core::EncodeDate(2024, 7, 17)},
                 {2, core::EncodeDate(2024, 7, 15)},
                 {3, core::EncodeDate(2024, 7, 5)}};
    for (const auto &c : cases) {
        const auto [from, to] = sale::TPriceTagOrderModel::TimeRange(c.Index, day);
        EXPECT_TRUE(core::SameDateTime(from, c.From)) << c.Index;
        EXPECT_TRUE(core::SameDateTime(to, end)) << c.Index;
    }
}

// The document list at both till sizes shows every column whole, the audit time among them.
TEST_F(PriceTagOrderTest, TheDocumentListShowsEveryColumnWholeAtBothTillSizes)
{
    uitest::EnsureApp();
    // A long number, an auditor, an audit time and a memo are filled in because empty cells could
    // not show whether a column cuts its text.
    json adjustment = Adjustment("PA20240720000123", state.Branch, {1, 2});
    adjustment["priceAdjustmentAuditor"] = "店长王五";
    adjustment["priceAdjustmentAuditTime"] = 1721441730000;
    adjustment["priceAdjustmentMemo"] = "周末特价调价";
    Tenant().SetDataSet("priceAdjustments", json::array({adjustment}));
    Orders().ChooseKind(TPriceTagOrderKind::Adjustment);
    Orders().Query();
    ASSERT_EQ(Fids(), std::vector<std::string>{"PA20240720000123"});
    for (const QSize size : uitest::kTillScreenSizes) {
        SCOPED_TRACE(size.width());
        sale::TPriceTagOrderDialog dialog(Orders());
        // Multiplying before dividing matters with whole numbers: 3 / 4 alone would be 0 and leave
        // the dialog without a size.
        dialog.resize(size.width() * 3 / 4, size.height() * 3 / 4);
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(dialog, size);
        EXPECT_TRUE(cuts.empty()) << uitest::JoinedCuts(cuts);
    }
}

TEST_F(PriceTagOrderTest, RequestsOfOneItemAndGradeMergeTheirCopiesAndNumbers)
{
    // R7 and R8 name the same item and grade, so they should merge. R9 is another item and stays
    // unticked, which shows that only ticked documents are read.
    Tenant().SetDataSet(
        "pricetagRequests",
        json::array({Request("R7", 3, 31, 3), Request("R8", 3, 31, 0), Request("R9", 1, 0, 2)}));
    Orders().ChooseKind(TPriceTagOrderKind::Request);
    Orders().Query();
    ASSERT_EQ(Fids(), (std::vector<std::string>{"R7", "R8", "R9"}));
    EXPECT_TRUE(Orders().RequestColumnsVisible());
    Orders().Toggle(0);
    Orders().Toggle(1);
    const auto lines = Orders().Confirm();
    ASSERT_EQ(lines->Count(), 1);
    const model::TPosOrderDetail &line = *lines->GetItems(0);
    // R7 asks for 3 copies and R8 for 0, yet the sum is 4: a request of 0 counts as one copy. The
    // money follows from it, 4 x 3.0 = 12.0.
    EXPECT_EQ(line.OrderDetailAmount, 4);
    EXPECT_EQ(line.OrderDetailLotNumber, "R7,R8");
    EXPECT_EQ(line.ItemGradeNum, 31);
    EXPECT_EQ(line.OrderDetailType, "商品项目");
    EXPECT_DOUBLE_EQ(line.OrderDetailPrice, 3.0);
    EXPECT_DOUBLE_EQ(line.OrderDetailMoney, 12.0);
    EXPECT_EQ(line.OrderDetailDiscount, 0);
    ASSERT_NE(line.PeekOrderDetailState(), nullptr);
    EXPECT_EQ(line.PeekOrderDetailState()->Code, 1);

    Orders().TickAll(false);
    // An empty result is an array with no lines, not a null pointer. Null is kept for a failed
    // read, so callers must tell the two apart.
    EXPECT_EQ(Orders().Confirm()->Count(), 0) << "nothing ticked: an empty array";
}

TEST_F(PriceTagOrderTest, ATransferOutListingAnItemTwiceGivesOneLine)
{
    model::TTransferOutOrder out;
    out.SystemBookCode = "4020";
    out.BranchNum = 5;
    // Item 1 comes twice to test the merging, and item 4 is the one that may not have a price tag.
    for (int item : {1, 1, 4, 2})
        out.GetOutOrderDetailArray()->Add()->ItemNum = item;
    const auto saved = biz->SaveOrUpdateOutOrderV2(out);
    ASSERT_TRUE(saved);
    // The order is saved and then audited before the query, as audit takes the saved order. No
    // kind is chosen in this test, so transfers out are what the model starts with.
    ASSERT_TRUE(biz->AuditOutOrderV2(*saved));
    Orders().Query();
    ASSERT_EQ(Orders().Rows().size(), 1u);
    EXPECT_EQ(Orders().Rows()[0].KindName, "总部调出单");
    Orders().TickAll(true);
    EXPECT_EQ(ItemsOf(*Orders().Confirm()), (std::vector<int>{1, 2}))
        << "the item without the flag left out";
}

TEST_F(PriceTagOrderTest, HeadOfficeAdjustmentsLeaveTheBranchsOwnPricesAlone)
{
    OwnPrice(5);
    // One adjustment for each reason: TJ1 belongs to the head office and should be listed, TJ7
    // differs by its state, and TJ2 belongs to the branch itself.
    Tenant().SetDataSet("priceAdjustments",
                        json::array({Adjustment("TJ1", 99, {1, 5}),
                                     Adjustment("TJ7", 99, {2}, 7),
                                     Adjustment("TJ2", 5, {1, 5})}));
    Orders().ChooseKind(TPriceTagOrderKind::HeadOfficeAdjustment);
    Orders().Query();
    EXPECT_EQ(Fids(), (std::vector<std::string>{"TJ1"})) << "state 7 is not listed";
    Orders().TickAll(true);
    // TJ1 holds items 1 and 5, but item 5 has a price of the branch's own, so the head office's
    // change doesn't alter its tag and no line is made.
    EXPECT_EQ(ItemsOf(*Orders().Confirm()), (std::vector<int>{1}));

    // At the head office "调价单" lists its own orders and leaves nothing out.
    Branch(99).BranchMatrixPriceActived = true;
    SellAt(99);
    // The old model still holds the branch it was built with. Without this the next query would
    // run for branch 5.
    orders.reset();
    Orders().ChooseKind(TPriceTagOrderKind::Adjustment);
    Orders().Query();
    Orders().TickAll(true);
    EXPECT_EQ(ItemsOf(*Orders().Confirm()), (std::vector<int>{1, 5}));
}

TEST_F(PriceTagOrderTest, DirectPrintTakesExactlyOneTickedDocument)
{
    // TJ2 holds nothing but the item without the flag, so it can be ticked and confirmed and still
    // give no line. TJ1 has one usable item beside it.
    Tenant().SetDataSet("priceAdjustments",
                        json::array({Adjustment("TJ1", 5, {1, 4}), Adjustment("TJ2", 5, {4})}));
    Orders().ChooseKind(TPriceTagOrderKind::Adjustment);
    EXPECT_TRUE(Orders().DirectPrintVisible());
    Orders().Query();
    prompt.ExpectMessage("请选择对应的单据打印！");
    Orders().PrintDirect();
    Orders().TickAll(true);
    prompt.ExpectMessage("当前功能仅支持单条打印！");
    Orders().PrintDirect();
    // Both rows were ticked, so toggling the first leaves just TJ2.
    Orders().Toggle(0);
    prompt.ExpectConfirm("当前选中调价单据[TJ2],是否要打印？").Answer(true);
    // The question comes first and the lack of lines is told only after it is answered with yes.
    // Nothing may reach shown on this path.
    prompt.ExpectMessage("当前选中的单据无有效价签商品明细数据！");
    Orders().PrintDirect();
    // These two toggles swap the ticks, from TJ2 alone to TJ1 alone.
    Orders().Toggle(0);
    Orders().Toggle(1);
    prompt.ExpectConfirm("当前选中调价单据[TJ1],是否要打印？").Answer(true);
    Orders().PrintDirect();
    ASSERT_EQ(shown.size(), 1u);
    // TJ1 lists items 1 and 4, and 4 is left out, so a single entry arrives. That there is one
    // list in all also proves that the three earlier attempts printed nothing.
    ASSERT_EQ(shown[0].size(), 1u);
    EXPECT_EQ(shown[0][0]->PosItem->ItemNum, 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PriceTagOrderTest, AFailedServerCallShowsItsTextAndKeepsTheDialogAsItWas)
{
    Tenant().SetDataSet("priceAdjustments", json::array({Adjustment("TJ1", 5, {1})}));
    Orders().ChooseKind(TPriceTagOrderKind::Adjustment);
    Orders().Query();
    Orders().TickAll(true);
    using fakecenter::TenantFault;
    // The rows are already loaded and ticked when the query is made to fail, so the checks below
    // can tell old rows that were kept from rows that were never there.
    server.PlanFault("BizJsonRPC.findPriceAdjustments",
                     TenantFault{TenantFault::Kind::ErrorWithCode, 5, "忙"});
    prompt.Expect(PromptKind::Message);
    Orders().Query();
    EXPECT_EQ(Fids(), (std::vector<std::string>{"TJ1"}));
    EXPECT_TRUE(Orders().Rows()[0].Ticked);
    server.PlanFault("BizJsonRPC.readPriceAdjustment",
                     TenantFault{TenantFault::Kind::ErrorWithCode, 5, "忙"});
    prompt.Expect(PromptKind::Message);
    // Null marks the failure. An empty array here would look like documents without any printable
    // goods.
    EXPECT_EQ(Orders().Confirm(), nullptr);
    for (const auto &shownPrompt : prompt.Shown())
        EXPECT_NE(shownPrompt.text.find("忙"), std::string::npos) << shownPrompt.text;
    EXPECT_TRUE(prompt.AllAnswered());

    // A kind chosen after the query does not change what the listed rows are.
    Orders().ChooseKind(TPriceTagOrderKind::TransferOut);
    // The ticks have outlived both failures, and the read now succeeds. The lines still come from
    // the adjustment TJ1, although transfers out are the chosen kind.
    EXPECT_EQ(ItemsOf(*Orders().Confirm()), (std::vector<int>{1}));
}

TEST_F(PriceTagOrderTest, PromotionsFilterByKeyword)
{
    model::TPolicyPromotionArray specials;
    for (const auto &[no, item] : {std::pair{"P1", 1}, std::pair{"P2", 2}}) {
        model::TPolicyPromotion *p = specials.Add();
        p->PolicyPromotionNo = no;
        p->GetPolicyPromotionDetailArray()->Add()->ItemNum = item;
    }
    // P1 gets a second, cancelled line for item 2, so the barcode of item 2 is found in both
    // promotions while only P2 offers it.
    model::TPolicyPromotionDetail *cancelled = specials[0]->GetPolicyPromotionDetailArray()->Add();
    cancelled->ItemNum = 2;
    cancelled->PolicyPromotionDetailCancel = true;
    PutList(cachekey::PromotionSpecialPrices, Copy(specials));
    Orders().ChooseKind(TPriceTagOrderKind::Promotion);
    EXPECT_FALSE(Orders().TimeRangeVisible());
    EXPECT_TRUE(Orders().KeywordVisible());
    Orders().Query();
    EXPECT_EQ(Fids(), (std::vector<std::string>{"P1", "P2"}));
    Orders().Keyword = "6900002";
    Orders().KeywordEntered();
    EXPECT_EQ(Fids(), (std::vector<std::string>{"P1", "P2"}))
        << "a cancelled line still matches the keyword";
    // Ticks P1 alone. Its live line gives item 1 and the cancelled one nothing, so item 2 must not
    // appear.
    Orders().Toggle(0);
    EXPECT_EQ(ItemsOf(*Orders().Confirm()), (std::vector<int>{1}))
        << "cancelled lines give no tag line";
    // A single character starts no search, so the two rows stay instead of being filtered down to
    // none.
    Orders().KeywordChanged("x");
    EXPECT_EQ(Fids().size(), 2u) << "too short to search";
}

// --- direct print --------------------------------------------------------------------------

class OrderPriceTagsTest : public PriceTagsTest
{
protected:
    // Each entry starts with 1 copy and its own memo, so a test can see whether a row shows the
    // entry's values or the dialog's default.
    OrderPriceTagsTest()
    {
        for (int num : {1, 2, 3}) {
            auto tag = std::make_shared<TPosItemEx>(FindPosItemByNum(num));
            tag->Copies = 1;
            tag->Memo = "新售价" + std::to_string(num);
            entries.push_back(tag);
        }
    }
    sale::TOrderPriceTagsModel Model()
    {
        sale::TOrderPriceTagsEnv env;
        env.Prompt = &prompt;
        env.Beeper = &beeper;
        env.Picker = &picker;
        return sale::TOrderPriceTagsModel(env, entries);
    }
    TPosItemExList entries;
};

TEST_F(OrderPriceTagsTest, TheFirstScanUnticksAllSoOnlyScannedRowsPrint)
{
    // An empty list returns false and never calls the function that would show the dialog; FAIL()
    // would end the test if it did.
    EXPECT_FALSE(sale::ShowOrderPriceTags({}, {}, [](sale::TOrderPriceTagsModel &) { FAIL(); }));
    auto model = Model();
    ASSERT_EQ(model.Rows().size(), 3u);
    EXPECT_EQ(model.Rows()[0].Memo, "新售价1");
    EXPECT_EQ(model.Amount, 3) << "PriceTagCopyDefaultValue";
    // The default amount of 3 isn't put on the rows by itself: the footer's 3 is the sum of one
    // copy on each of three rows. Only SetAll() brings the amount in.
    EXPECT_EQ(model.FooterCopies(), 3);
    model.Input = "6900002";
    model.Scan();
    // Two refusals are told apart here. 6900005 is a known item that isn't in this list and gets a
    // plain message, while XX is no item at all and gets the close-only prompt, with the one tone.
    prompt.ExpectMessage("商品[本店价]未存在列表中！");
    model.Input = "6900005";
    model.Scan();
    prompt.Expect(PromptKind::CloseOnly, "商品[XX]不存在， 请确认输入的条码是否正确！");
    model.Input = "XX";
    model.Scan();
    EXPECT_EQ(beeper.Tones, (std::vector<int>{2800}));
    model.Input = "6900001";
    model.Scan();
    // 苹果 was scanned and is ticked, but 0 copies keeps it out. Row 3 was never scanned, so item 2
    // is the one tag left and Print() returns 1.
    model.Rows()[0].Copies = 0;
    EXPECT_EQ(model.Print(), 1);
    EXPECT_EQ(printing->Last(), (std::vector<std::pair<int, int>>{{2, 1}}))
        << "unticked rows and 0 copies stay out";

    prompt.Expect(PromptKind::InputNumber, "请输入打印份数：").Answer(4.6);
    model.TapAmount();
    model.SetAll();
    // 4.6 is cut to 4 and set on all three rows, giving 12. The row left unticked and the one set
    // to 0 are both included.
    EXPECT_EQ(model.FooterCopies(), 12);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
