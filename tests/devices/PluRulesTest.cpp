// Which items go to the label scales, with which PLU number, code and price.
#include "devices/label_scales/PluRules.h"

#include "PromotionFixture.h"
#include "model/itemdata.h"
#include "params/retail/ParamGetters.h"

#include <gtest/gtest.h>

namespace devices::label_scales {
namespace {

class PluRulesTest : public calc::testing::PromotionTest
{
protected:
    PluRulesTest() { Sale().PrefixOfWeightItem = "21"; }

    model::TPosItem &Scaled(int num, const std::string &barcode, int type = 1)
    {
        model::TPosItem *item = params::testing::AddItem(list, num, "S" + std::to_string(num),
                                                         type, {barcode});
        item->ItemRegularPrice = 8;
        item->ItemDiscounted = true;
        item->ItemWeightFlag = true;
        return *item;
    }
    std::vector<PluRecord> Records(GradeRule rule = GradeRule::A,
                                   const model::TPolicyPromotionArray *promotions = nullptr)
    {
        return BuildPluRecords(CachedBranch(5), list, *params::GetPosSaleParam(), promotions, rule);
    }
    static std::vector<std::string> Numbers(const std::vector<PluRecord> &records)
    {
        std::vector<std::string> out;
        for (const PluRecord &r : records)
            out.push_back(r.PluNumber + "/" + r.Code);
        return out;
    }

    model::TPosItemArray list;
};

TEST_F(PluRulesTest, SelectionNumbersAndGrades)
{
    model::TPosItem &banana = Scaled(1, "2100045");
    banana.ItemName = "香蕉";
    banana.ItemValidPeriod = 3;
    banana.BarcodeScaleLabelNum = " 2 ";
    banana.ItemPlace = " 海南 ";
    Scaled(2, "21000");
    Scaled(3, "21B07");
    Scaled(4, "2100004").ItemEliminativeFlag = true;
    Scaled(5, "2100005").ItemSaleCeaseFlag = true;
    Scaled(6, "2200006");
    params::testing::AddItem(list, 7, "S7", 1); // no barcode
    model::TPosItem &graded = Scaled(8, "2100008", 10);
    const std::pair<const char *, const char *> grades[] = {
        {"007", "2100071"}, {"8", "2200072"}, {"A9", "21A0073"}};
    std::int64_t gradeNum = 1;
    for (const auto &[code, barcode] : grades) {
        model::TPosItemGrade *g = params::testing::AddGrade(graded, gradeNum++, barcode);
        g->ItemGradeCode = code;
        g->ItemGradeName = std::string("等级") + code;
    }
    Scaled(9, "2100009", 12); // graded, without grades

    EXPECT_EQ(Numbers(Records(GradeRule::A)),
              (std::vector<std::string>{"45/00045", "000/000", "B07/B07", "7/00071", "8/00072",
                                        "A9/A0073"}));
    EXPECT_EQ(Numbers(Records(GradeRule::B)),
              (std::vector<std::string>{"45/00045", "000/000", "B07/B07", "71/00071",
                                        "A0073/A0073"}));

    const PluRecord first = Records().front();
    EXPECT_EQ(first.Name, "香蕉");
    EXPECT_EQ(first.Barcode, "2100045");
    EXPECT_DOUBLE_EQ(first.Price, 8);
    EXPECT_TRUE(first.Weighed);
    EXPECT_EQ(first.ShelfLifeDays, 3);
    EXPECT_EQ(first.Label, "2");
    EXPECT_EQ(first.Place, "海南");
    const PluRecord grade = Records()[3];
    EXPECT_EQ(grade.Name, "等级007");
    EXPECT_EQ(grade.GradeNum, 1);
    EXPECT_EQ(grade.ItemNum, 8);

    Sale().PrefixOfWeightItem = "2";
    EXPECT_TRUE(Records().empty()) << "a prefix of another length never matches";
}

TEST_F(PluRulesTest, SpecialPriceOnlyWhenLowerAndSentToScales)
{
    Scaled(1, "2100001");
    Scaled(2, "2100002");
    Scaled(3, "2100003");
    Detail(SpecialPrice("P1"), 1, 6.5);
    Detail(SpecialPrice("P2"), 2, 9.0);
    Detail(SpecialPrice("P3"), 3, 0);

    struct Case
    {
        bool toScale;
        int barType;
        bool uses;
    };
    for (const Case c : {Case{true, 2, true}, Case{true, 1, false}, Case{true, 3, false},
                         Case{false, 2, false}}) {
        Sale().PolicyDownloadToScale = c.toScale;
        Sale().ChooseBarType = c.barType;
        EXPECT_EQ(UsesScaleSpecialPrices(*params::GetPosSaleParam()), c.uses)
            << c.toScale << " " << c.barType;
    }
    const std::vector<PluRecord> records = Records(GradeRule::A, &specials);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[0].Price, 6.5);
    EXPECT_DOUBLE_EQ(records[1].Price, 8) << "a higher special price leaves the regular one";
    EXPECT_DOUBLE_EQ(records[2].Price, 8) << "a zero special price leaves the regular one";
    EXPECT_DOUBLE_EQ(Records(GradeRule::A, nullptr)[0].Price, 8);
}

TEST(PluFenTest, TruncatedAndRounded)
{
    const struct
    {
        double price;
        std::int64_t truncated;
        std::int64_t rounded;
    } cases[] = {{0.29, 29, 29}, {12.345, 1234, 1235}, {8, 800, 800}, {1.005, 100, 101},
                 {0, 0, 0},      {6.499, 649, 650}};
    for (const auto &c : cases) {
        EXPECT_EQ(FenTruncated(c.price), c.truncated) << c.price;
        EXPECT_EQ(FenRounded(c.price), c.rounded) << c.price;
    }
}

TEST(PluNumberTest, LeadingDigitsWithoutZeros)
{
    const std::pair<const char *, const char *> cases[] = {
        {"012", "12"}, {"000", "000"}, {"A12", "A12"}, {"00045", "45"}, {"12B", "12"}, {"", ""}};
    for (const auto &[code, number] : cases)
        EXPECT_EQ(PluNumberOf(code), number) << code;
}

} // namespace
} // namespace devices::label_scales
