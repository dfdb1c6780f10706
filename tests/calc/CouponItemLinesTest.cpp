// The item lines an item coupon exchanges: the line of a chosen item or grade at its level-1
// price with the coupon's code, its kit lines shared by standard value (always adding up to the
// line's payment money), the kit list read once for a kit that came without one, and the
// checks an item must pass before a coupon takes it.
#include "CalcFixture.h"
#include "calc/coupons/CouponItemLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calc::testing {
namespace {

using coupons::BuildCouponItemLine;
using coupons::CheckCouponItemSale;

// Feeds small catalogues through the parameter cache and checks the order lines that
// BuildCouponItemLine makes of the cached records, then the answers CheckCouponItemSale gives for
// them. Data runs one way: Priced adds to the fixture's items, PutCatalogue puts that list into
// the cache, and Cached reads a record back for the call being tested. So a test finishes its
// items before it puts the catalogue. The coupon is handed over directly and needs no place among
// the cached coupon parameters.
class CouponItemLinesTest : public CalcTest
{
protected:
    CouponItemLinesTest()
    {
        coupon.TicketName = "抖音商品券";
        coupon.TicketCategory = "商品券";
        coupon.TicketItemOffsetAmount = 2;
        coupon.TicketRefNo = "DY-CODE-1";
    }

    // Adds to the fixture's list only; Cached finds the item after the next PutCatalogue. The
    // tests pass type 4 for a kit.
    model::TPosItem &Priced(int num, double price, int type = 1)
    {
        model::TPosItem *item = AddItem(items, num, std::to_string(num), type);
        item->ItemRegularPrice = price;
        return *item;
    }
    //! A kit of the components (item number, kit amount) at the price.
    model::TPosItem &Kit(int num, double price, std::initializer_list<std::pair<int, double>> parts)
    {
        model::TPosItem &kit = Priced(num, price, 4);
        for (const auto &[component, amount] : parts) {
            model::TPosItemKit *entry = kit.GetPOSItemKitList()->Add();
            entry->KitItemNum = component;
            entry->PosItemKitAmount = amount;
        }
        return kit;
    }
    // The look-up's result is dereferenced unchecked, so the number must be in the catalogue last
    // put.
    const model::TPosItem &Cached(int num) { return *params::FindPosItemByNum(num); }

    model::TTicketParam coupon;
};

TEST_F(CouponItemLinesTest, TheLineIsTheItemAtItsLevelOnePriceMarkedWithTheCouponsCode)
{
    // A binary double holds 2.675 as slightly less than that, so the 2.68 expected below also
    // shows that rounding goes by the decimal value. Two units make 5.35 exactly to the fen and
    // need no rounding.
    model::TPosItem &plain = Priced(10, 2.675);
    plain.ItemCategory = "饮料";
    plain.ItemDepartment = "食品部";
    model::TPosItem &graded = Priced(11, 8);
    model::TPosItemGrade *grade = AddGrade(graded, 1101, "G1");
    grade->ItemGradeName = "大杯";
    grade->ItemGradeRegularPrice = 12.5;
    Priced(12, 10).ItemMethod = "联营";
    // Index 2 is item 12, the third one added; an item inserted before it would shift the rate
    // onto another record.
    items[2]->ItemGrossRate = 20;
    PutCatalogue();

    // An amount of 0 means none given, so the line takes TicketItemOffsetAmount, here 2.
    auto line = BuildCouponItemLine(coupon, Cached(10), 0);
    EXPECT_EQ(line->OrderDetailType, "商品项目");
    EXPECT_DOUBLE_EQ(line->OrderDetailAmount, 2) << "the coupon's amount when none is given";
    EXPECT_EQ(line->OrderDetailLotNumber, "DY-CODE-1");
    EXPECT_EQ(line->CouponPlatformType, "抖音");
    EXPECT_EQ(line->ItemCategory, "饮料");
    EXPECT_EQ(line->OrderDetailItemDepartment, "食品部");
    EXPECT_EQ(line->PeekOrderDetailState()->Code, 1);
    EXPECT_DOUBLE_EQ(line->OrderDetailPaymentMoney, 5.35);

    line = BuildCouponItemLine(coupon, Cached(10), 1);
    EXPECT_DOUBLE_EQ(line->OrderDetailMoney, 2.68) << "half up to the fen";
    // The list names the session's own book, which switches the same 2.675 from half up to
    // cutting.
    tenants.Set(config::tenantlist::RoundDownToFen, {"4020"});
    line = BuildCouponItemLine(coupon, Cached(10), 1);
    EXPECT_DOUBLE_EQ(line->OrderDetailMoney, 2.67) << "cut under the round-down tenants";
    tenants.Set(config::tenantlist::RoundDownToFen, {});

    // The grade is taken from the cached item, so item and grade come from the same record.
    const model::TPosItemGrade *cachedGrade = Cached(11).PeekPosItemGradeList()->GetItems(0);
    line = BuildCouponItemLine(coupon, Cached(11), 1, cachedGrade);
    EXPECT_EQ(line->OrderDetailItem, "大杯");
    EXPECT_EQ(line->ItemGradeNum, 1101);
    EXPECT_DOUBLE_EQ(line->OrderDetailStdPrice, 12.5);

    // One unit at 10 with a gross rate of 20 percent earns 2.
    line = BuildCouponItemLine(coupon, Cached(12), 1);
    EXPECT_DOUBLE_EQ(line->OrderDetailGrossProfit, 2) << "a joint-operation item earns its rate";
}

TEST_F(CouponItemLinesTest, KitLinesShareTheLineByStandardValueAndAddUpToIt)
{
    struct Case
    {
        const char *name;
        double kitPrice;
        std::vector<double> componentPrices;
        bool lastMissing;
        std::vector<double> shares;
    };
    // Shares follow standard value. In the second case each component is a third of 10.01, or
    // 3.3367, which rounds to 3.34; the last takes what is left, 10.01 - 6.68 = 3.33. Three times
    // 3.34 would overshoot the line by a fen.
    const Case cases[] = {
        {"standard values 4, 3, 3", 10, {4, 3, 3}, false, {4, 3, 3}},
        {"three equal components", 10.01, {5, 5, 5}, false, {3.34, 3.34, 3.33}},
        {"the last kit entry is not in the cache", 10, {6, 4}, true, {6, 4}},
    };
    // Counts on through the cases, so no item number comes twice. The kit takes the last number of
    // its case, which is why Cached(num) below finds the kit: 104, then 108, then 111.
    int num = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the records of the previous case, so no reference to them may be kept across
        // rounds.
        items.Clear();
        std::vector<std::pair<int, double>> parts;
        for (double price : c.componentPrices) {
            Priced(++num, price);
            parts.push_back({num, 1});
        }
        model::TPosItem &kit = Priced(++num, c.kitPrice, 4);
        for (const auto &[component, amount] : parts) {
            model::TPosItemKit *entry = kit.GetPOSItemKitList()->Add();
            entry->KitItemNum = component;
            entry->PosItemKitAmount = amount;
        }
        // The entry names an item that is never added, so three entries yield two kit lines, and
        // those two must still make up the whole 10.
        if (c.lastMissing) {
            model::TPosItemKit *missing = kit.GetPOSItemKitList()->Add();
            missing->KitItemNum = 9999;
            missing->PosItemKitAmount = 1;
        }
        PutCatalogue();
        const auto line = BuildCouponItemLine(coupon, Cached(num), 1);
        const model::TPosOrderKitDetailArray *kits = line->PeekPosOrderKitDetailList();
        ASSERT_NE(kits, nullptr);
        ASSERT_EQ(kits->Count(), static_cast<int>(c.shares.size()));
        double sum = 0;
        for (int i = 0; i < kits->Count(); ++i) {
            EXPECT_NEAR(kits->GetItems(i)->OrderKitDetailPaymentMoney, c.shares[i], 1e-9) << i;
            sum += kits->GetItems(i)->OrderKitDetailPaymentMoney;
        }
        EXPECT_NEAR(sum, line->OrderDetailPaymentMoney, 1e-9);
    }
    // Checked after the loop: only the third case has the absent entry, and its single build logs
    // it once.
    EXPECT_EQ(log.Count("INFO", "未找到商品:9999"), 1);
}

TEST_F(CouponItemLinesTest, AKitWithoutItsListReadsItOnce)
{
    Priced(201, 3);
    Priced(202, 1);
    Priced(210, 4, 4);
    PutCatalogue();
    int reads = 0;
    // Stands in for the read of a kit list. The components cost 3 and 1, which add up to the kit's
    // price of 4, so the first share is 3.
    calcSession.ItemKitsPort = [&reads](int itemNum) {
        ++reads;
        EXPECT_EQ(itemNum, 210);
        auto kits = std::make_unique<model::TPosItemKitArray>();
        for (int component : {201, 202}) {
            model::TPosItemKit *kit = kits->Add();
            kit->KitItemNum = component;
            kit->PosItemKitAmount = 1;
        }
        return kits;
    };
    // The second build must find the list without the port, or the count below would be 2.
    for (int i = 0; i < 2; ++i) {
        const auto line = BuildCouponItemLine(coupon, Cached(210), 1);
        ASSERT_EQ(line->PeekPosOrderKitDetailList()->Count(), 2);
        EXPECT_DOUBLE_EQ(line->PeekPosOrderKitDetailList()->GetItems(0)->OrderKitDetailPaymentMoney, 3);
    }
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(Cached(210).PeekPOSItemKitList()) << "the cached item is not written";
    EXPECT_EQ(BuildCouponItemLine(coupon, Cached(210), 1)->PeekPosItem()->PeekPOSItemKitList()->Count(), 2)
        << "the line's copy keeps the list read";
}

TEST_F(CouponItemLinesTest, StoppedItemsAndGradesAndZeroPricesAreRefused)
{
    // Sold without stock: the stock rule is the stock tests' own.
    Priced(301, 5).ItemSaleCeaseFlag = true;
    model::TPosItem &graded = Priced(302, 5);
    model::TPosItemGrade *grade = AddGrade(graded, 3021, "G");
    grade->ItemGradeName = "小份";
    // Item 302 itself is on sale, so the refusal below can only come from its grade.
    grade->ItemGradeSaleCaseFlag = 1;
    Priced(303, 0);
    for (int i = 0; i < items.Count(); ++i)
        items[i]->ItemSaleNoStore = true;
    PutCatalogue();
    EXPECT_EQ(CheckCouponItemSale(Cached(301), nullptr, false), "商品[商品301]已停售！");
    EXPECT_EQ(CheckCouponItemSale(Cached(302), Cached(302).PeekPosItemGradeList()->GetItems(0), false),
              "分级商品[小份]已停售！");
    // No value means the item may be sold. A zero price is refused only when the last argument is
    // true, and CanSaleZeroPriceItem lifts even that.
    EXPECT_EQ(CheckCouponItemSale(Cached(303), nullptr, false), std::nullopt);
    EXPECT_EQ(CheckCouponItemSale(Cached(303), nullptr, true), "不能销售金额等于零的商品！");
    Sale().CanSaleZeroPriceItem = true;
    EXPECT_EQ(CheckCouponItemSale(Cached(303), nullptr, true), std::nullopt);
}

} // namespace
} // namespace calc::testing
