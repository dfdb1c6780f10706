// Printed discount codes on the sale screen: the entry's checks of branch, days and hours on the
// session clock (Monday 2 March 2026 10:30, branch 5), and the discount the kept code gives the
// next line: rate or special price, the three ways a promoted line takes part, the minimum-price
// floor, the tenant's rounding, the lines a code never touches, and one line per code.
#include "SaleFixture.h"

#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "params/cache/ParamCacheKeys.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

// Two routes lead to a discount here. ScanCode goes through the entry and its checks against the
// published list; EnterWithCode puts a code straight into PendingDiscountCode, so the pricing
// tests skip those checks and need no PutCodes.
class DiscountCodesTest : public SaleTest
{
protected:
    DiscountCodesTest()
    {
        Sale().DiscountCodeIdentifier = "DC";
        FreeItem(1, 10).ItemBarcode = "6901";
        FreeItem(2, 2.37);
        // Item 3 costs 20 and is the only one flagged as weighed here, which lets a test tell a
        // line from the scale apart from a scanned one.
        model::TPosItem &weighed = FreeItem(3, 20);
        weighed.ItemWeightFlag = true;
        FreeItem(4, 5).ItemCategoryCode = "07";
        PutCatalogue();
        PutCodes();
    }

    //! A code valid all of March at every hour at every branch, at `rate` on item 1.
    model::TDiscountCode &Code(const std::string &barcode, double rate)
    {
        // This only adds to the local array. A test that scans the code must call PutCodes
        // afterwards, since the list published by the constructor was still empty.
        model::TDiscountCode *code = codes.Add();
        code->DiscountCodeBarcode = barcode;
        code->DiscountCodeDateFrom = core::EncodeDate(2026, 3, 1);
        code->DiscountCodeDateTo = core::EncodeDate(2026, 3, 31);
        code->DiscountCodeTimeFrom = core::EncodeTime(0, 0, 0, 0);
        code->DiscountCodeTimeTo = core::EncodeTime(23, 59, 59, 0);
        code->DiscountCodeDiscount = rate;
        // Promoted lines take part at their promotion price unless a test sets another rule.
        code->DiscountCodeType = "按促销价参与";
        code->DiscountCodeAssignedType = "商品项目";
        code->SetDiscountCodeDetails(std::make_unique<model::TDiscountCodeDetailArray>());
        // Exactly one detail row is made, so tests retarget a code by changing GetItems(0) instead
        // of adding a row.
        code->GetDiscountCodeDetails()->Add()->ItemNum = 1;
        return *code;
    }
    void PutCodes() { PutList(params::cachekey::DiscountCodes, params::testing::Copy(codes)); }
    //! The code scanned into the box.
    void ScanCode(const std::string &barcode)
    {
        Model().MutableView().InputText = barcode;
        Model().ActFindDiscountCode();
    }
    //! The code kept, then one line of the item.
    const model::TPosOrderDetail &EnterWithCode(const model::TDiscountCode &code, int item, double amount,
                                                const std::string &scanned = "69")
    {
        // Starting from a fresh order keeps earlier lines and promotions out of the result. A line
        // reference from a previous call belongs to the replaced order, so read it before calling
        // again.
        Model().ReplaceCurrentOrder(nullptr);
        // The model gets its own copy of the code, so a test can edit its code and enter again,
        // and the edit counts from the next call.
        Model().PendingDiscountCode = std::shared_ptr<const model::TDiscountCode>(params::testing::Copy(code));
        Enter(item, amount, false, scanned);
        return LineAt(Lines().Count() - 1);
    }

    model::TDiscountCodeArray codes;
};

TEST_F(DiscountCodesTest, TheEntryKeepsOnlyACodeValidHereAndNow)
{
    Code("DC01", 0.8);
    // The session is at branch 5, so "3,4" shuts this code out, while DC05 with "4,5" lets it in.
    Code("DC02", 0.8).DiscountCodeAppliedBranch = "3,4";
    // The last day is 1 March and the session clock stands at 2 March, so the code has run out by
    // one day.
    Code("DC03", 0.8).DiscountCodeDateTo = core::EncodeDate(2026, 3, 1);
    model::TDiscountCode &later = Code("DC04", 0.8);
    // The window of 11:00 to 12:00 has not opened at 10:30, though the date and branch both fit.
    later.DiscountCodeTimeFrom = core::EncodeTime(11, 0, 0, 0);
    later.DiscountCodeTimeTo = core::EncodeTime(12, 0, 0, 0);
    Code("DC05", 0.8).DiscountCodeAppliedBranch = "4,5";
    PutCodes();
    struct Case
    {
        const char *code;
        const char *tip;
        bool kept;
    };
    // DC99 is in no list and gets the "not found" tip; codes that exist but fail a check get the
    // "not valid" tip. DC01 comes last because the lines below use the code it leaves pending.
    const Case cases[] = {
        {"DC99", "未找到对应的折扣码，请重试!", false}, {"DC02", "未找到有效的折扣码，请重试!", false},
        {"DC03", "未找到有效的折扣码，请重试!", false}, {"DC04", "未找到有效的折扣码，请重试!", false},
        {"DC05", "已录入折扣码，请录入商品!", true},    {"DC01", "已录入折扣码，请录入商品!", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Without the reset, a code kept by an earlier case could pass for one kept by this case.
        Model().PendingDiscountCode.reset();
        ScanCode(c.code);
        EXPECT_NE(Model().View().TipHtml.find(c.tip), std::string::npos) << Model().View().TipHtml;
        EXPECT_EQ(Model().PendingDiscountCode != nullptr, c.kept);
        // An accepted code empties the box, while a refused one stays in it.
        EXPECT_EQ(Model().View().InputText, c.kept ? "" : c.code);
    }
    EXPECT_EQ(Model().PendingDiscountCode->DiscountCodeBarcode, "DC01");

    // The code, then the item; the line after it is at its regular price.
    Enter(1, 1, false, "6901");
    // The same item again must form a second line at 10.00, because the first line used up the
    // code.
    Enter(1, 1, false, "6901");
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_NEAR(LineAt(0).OrderDetailPaymentMoney, 8.0, 1e-9);
    EXPECT_EQ(LineAt(0).DiscountCodeBarcode, "DC01");
    EXPECT_NEAR(LineAt(1).OrderDetailPaymentMoney, 10.0, 1e-9);
    EXPECT_EQ(LineAt(1).DiscountCodeBarcode, "");
    EXPECT_EQ(Model().PendingDiscountCode, nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DiscountCodesTest, TheRateFloorsAtTheMinimumPriceAndRoundsAsTheTenantRounds)
{
    const model::TDiscountCode &code = Code("DC01", 0.8);
    EXPECT_NEAR(EnterWithCode(code, 1, 2).OrderDetailMoney, 16.00, 1e-9);

    // The rate alone would give 10 × 0.8 = 8.00, below the new minimum of 9, so the unit price
    // stops at 9.00 and two pieces cost 18.00.
    const_cast<model::TPosItem &>(Cached(1)).ItemMinPrice = 9;
    PutCatalogue();
    const model::TPosOrderDetail &floored = EnterWithCode(code, 1, 2);
    EXPECT_NEAR(floored.OrderDetailMoney, 18.00, 1e-9);
    EXPECT_NEAR(floored.OrderDetailPrice, 9.00, 1e-9);

    model::TDiscountCode &small = Code("DC02", 0.9);
    small.GetDiscountCodeDetails()->GetItems(0)->ItemNum = 2;
    // 2 × 2.37 × 0.9 = 4.266: half up, or cut to the fen for the tenants that round down.
    const model::TPosOrderDetail &halfUp = EnterWithCode(small, 2, 2);
    EXPECT_NEAR(halfUp.OrderDetailPaymentMoney, 4.27, 1e-9);
    EXPECT_NEAR(halfUp.OrderDetailMoney, 4.27, 1e-9);
    EXPECT_TRUE(halfUp.OrderDetailManualChanged);
    // Only this tenant list changes between the two entries, so the same 4.266 now ends as 4.26
    // instead of 4.27.
    tenants.Set(config::tenantlist::RoundDownToFen, {"4020"});
    const model::TPosOrderDetail &cut = EnterWithCode(small, 2, 2);
    EXPECT_NEAR(cut.OrderDetailPaymentMoney, 4.26, 1e-9);
    EXPECT_NEAR(cut.OrderDetailMoney, 4.26, 1e-9);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, LinesPayment(), 1e-9);
}

TEST_F(DiscountCodesTest, ASpecialPriceNeverRaisesAPromotedLine)
{
    model::TPolicyPromotion &sp = SpecialPrice("SP-9");
    Detail(sp, 1, 9);
    PutSpecials();
    model::TDiscountCode &code = Code("DC01", 1);
    code.DiscountCodeDiscountType = "特价";
    // 9.5 is below the regular 10 but above the promotion's 9, so the code is left off the line
    // and its barcode stays empty.
    code.GetDiscountCodeDetails()->GetItems(0)->SpecialPrice = 9.5;
    const model::TPosOrderDetail &left = EnterWithCode(code, 1, 1);
    EXPECT_NEAR(left.OrderDetailPrice, 9.0, 1e-9) << "the promotion's price stays";
    EXPECT_EQ(left.DiscountCodeBarcode, "");

    code.GetDiscountCodeDetails()->GetItems(0)->SpecialPrice = 7;
    const model::TPosOrderDetail &special = EnterWithCode(code, 1, 2);
    EXPECT_NEAR(special.OrderDetailPrice, 7.0, 1e-9);
    EXPECT_NEAR(special.OrderDetailPaymentMoney, 14.0, 1e-9);
    EXPECT_EQ(special.DiscountCodeBarcode, "DC01");
}

TEST_F(DiscountCodesTest, PromotedLinesTakePartAsTheCodeSays)
{
    model::TPolicyPromotion &sp = SpecialPrice("SP-9");
    Detail(sp, 1, 9);
    PutSpecials();
    struct Case
    {
        const char *rule;
        double payment;
        bool applied;
    };
    const Case cases[] = {
        {"按促销价参与", 14.40, true},       // 0.8 × the promotion's 18.00
        {"促销商品按原价参与", 16.00, true}, // 0.8 × the regular 20.00
        {"促销商品不参与", 18.00, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        model::TDiscountCode &code = Code("DC01", 0.8);
        code.DiscountCodeType = c.rule;
        const model::TPosOrderDetail &line = EnterWithCode(code, 1, 2);
        EXPECT_NEAR(line.OrderDetailPaymentMoney, c.payment, 1e-9);
        EXPECT_EQ(line.DiscountCodeBarcode, c.applied ? "DC01" : "");
        // Clearing lets the next case add a new DC01 with its own rule; `code` must not be used
        // after this.
        codes.Clear();
    }
}

TEST_F(DiscountCodesTest, LinesTheCodeNeverTouches)
{
    model::TDiscountCode &byCategory = Code("DC01", 0.5);
    byCategory.DiscountCodeAssignedType = "商品类别";
    // Item 4 is in category 07, so 5 × 0.5 = 2.50. Item 1 still stands in the code's detail row
    // yet pays 10.00: with a category assignment that row does not count.
    byCategory.DiscountCodeAssignedCategory = "05,07";
    EXPECT_NEAR(EnterWithCode(byCategory, 4, 1).OrderDetailPaymentMoney, 2.5, 1e-9) << "a category it names";
    EXPECT_NEAR(EnterWithCode(byCategory, 1, 1).OrderDetailPaymentMoney, 10.0, 1e-9) << "another category";

    model::TDiscountCode &weighedCode = Code("DC02", 0.5);
    weighedCode.GetDiscountCodeDetails()->GetItems(0)->ItemNum = 3;
    EXPECT_NEAR(EnterWithCode(weighedCode, 3, 1, "").OrderDetailPrice, 20.0, 1e-9)
        << "weighed on the scale, no code scanned";
    EXPECT_NEAR(EnterWithCode(weighedCode, 3, 1, "2200003").OrderDetailPrice, 10.0, 1e-9);

    // From here a 13-character code starting with 22 is read as a weight code, so item 1 keeps its
    // 10.00 although it is not flagged as weighed. The EAN-13 starting with 69 has the same length
    // but another prefix, and is discounted to 5.00.
    Sale().ChooseBarType = 2;
    Sale().PrefixOfWeightItem = "22";
    EXPECT_NEAR(EnterWithCode(Code("DC03", 0.5), 1, 1, "2200001010005").OrderDetailPrice, 10.0, 1e-9)
        << "a 13-character weight code read by weight";
    EXPECT_NEAR(EnterWithCode(Code("DC05", 0.5), 1, 1, "6901000000000").OrderDetailPrice, 5.0, 1e-9)
        << "an EAN-13 item barcode";

    model::TDiscountCode &unknown = Code("DC04", 0.5);
    // The detail row still names item 1, so only the unknown assignment keeps the discount away.
    unknown.DiscountCodeAssignedType = "会员";
    EXPECT_NEAR(EnterWithCode(unknown, 1, 1).OrderDetailPrice, 10.0, 1e-9)
        << "an assignment it does not know";
}

} // namespace
} // namespace sale::testing
