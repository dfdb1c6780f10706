// The Toledo files byte for byte: DUVMT.txt from the selected items, and the address and job
// lists of the transfer library.
#include "devices/label_scales/ToledoFamily.h"
#include "devices/label_scales/PluFamilies.h"

#include "TillFixture.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "params/retail/ParamGetters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices::label_scales {
namespace {

class ToledoFamilyTest : public params::testing::TillTest
{
protected:
    ToledoFamilyTest() { Sale().PrefixOfWeightItem = "21"; }

    std::string Read(const char *name) const
    {
        return core::GbkToUtf8(core::ReadWholeFile(m_dir / name).value_or("<missing>"));
    }

    testsupport::TempDir m_dir;
    config::AppPaths m_paths{m_dir.Path()};
};

TEST_F(ToledoFamilyTest, WritesThePluFileAndTheToolFiles)
{
    model::TPosItemArray items;
    model::TPosItem *banana = params::testing::AddItem(items, 1, "B", 1, {"2100045"});
    banana->ItemName = "香蕉";
    banana->ItemRegularPrice = 8;
    banana->ItemWeightFlag = true;
    banana->ItemValidPeriod = 3;
    banana->ItemPosChangePriceFlag = true;
    banana->BarcodeScaleLabelNum = "2";
    banana->ItemPlace = " 海南";
    banana->ItemNoteInfo = "产地直供\r\n当日到货 ";
    model::TPosItem *bun = params::testing::AddItem(items, 2, "M", 1, {"2100046"});
    bun->ItemName = "馒头";
    bun->ItemRegularPrice = 1.5;
    bun->ItemValidPeriod = 1;

    const std::vector<TMTPlu> scales{{"192.168.1.10", "1", ""}, {"192.168.1.11", "2", "3"}};
    const std::vector<PluRecord> records =
        BuildPluRecords(CachedBranch(5), items, *params::GetPosSaleParam(), nullptr, GradeRule::A);
    WriteToledoPluFile(m_paths, records, scales);
    WriteToledoToolFiles(m_paths, scales);

    EXPECT_EQ(Read("DUVMT.txt"),
              "[MT_STAND_FIRE,PLU,WRITE,0,0,0,0,MTResult.txt]\r\n"
              "45,00045,1,8.00,0,0,2,3,0,0,0,1,0,香蕉,\r\n"
              "46,00046,1,1.50,0,0,3,1,0,0,1,0,0,馒头,\r\n"
              "[MT_STAND_FIRE,Extra Text,WRITE,0,0,0,0]\r\n"
              "45,<p font=1>海南<p font=1>产地直供<br>当日到货<p font=1><p font=1>\r\n");
    EXPECT_NE(core::ReadWholeFile(m_dir / "DUVMT.txt")->find("\xCF\xE3\xBD\xB6"),
              std::string::npos)
        << "GBK bytes";
    EXPECT_EQ(Read("ScaleAddress.ini"),
              "[CONFIG]\r\nTHREADNUM=30\r\nDAYSTRING=11\r\nMEDIA=1\r\nCOMPORT=0\r\n\r\n"
              "[1]\r\nNAME=1\r\nIP=192.168.1.10\r\nPORT=3001\r\n\r\n"
              "[2]\r\nNAME=2\r\nIP=192.168.1.11\r\nPORT=3001\r\n\r\n");
    EXPECT_EQ(Read("TransScale.ini"), "DUVMT.txt\r\n1\r\n2\r\n");
}

TEST(ToledoExtraTextTest, OnlyCrLfPairsOfTheNoteBecomeLineBreaks)
{
    const struct
    {
        const char *Note;
        const char *Line;
    } cases[] = {
        {"a\r\nb\r\nc", "7,<p font=1><p font=1>a<br>b<br>c<p font=1><p font=1>"},
        {"a\rb\nc", "7,<p font=1><p font=1>a\rb\nc<p font=1><p font=1>"},
        {"a\r\r\n\nb", "7,<p font=1><p font=1>a\r<br>\nb<p font=1><p font=1>"},
        {"\r\n", "7,<p font=1><p font=1><br><p font=1><p font=1>"},
    };
    for (const auto &c : cases) {
        PluRecord r;
        r.PluNumber = "7";
        r.Note = c.Note;
        const std::vector<std::string> lines = ToledoDuvmtLines({r}, "1");
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3], c.Line) << c.Note;
    }
}

TEST(ToledoLabelDefaultTest, FirstScaleWithAType)
{
    EXPECT_EQ(ToledoLabelDefault({}), "1");
    EXPECT_EQ(ToledoLabelDefault({{"1.1.1.1", "1", ""}, {"1.1.1.2", "2", ""}}), "1");
    EXPECT_EQ(ToledoLabelDefault({{"1.1.1.1", "1", ""}, {"1.1.1.2", "2", "0"},
                                  {"1.1.1.3", "3", "2"}}),
              "0");
}

} // namespace
} // namespace devices::label_scales

namespace devices::label_scales {
namespace {

TEST(PluFamiliesTest, NamesAreExactAndOthersAreToledo)
{
    ASSERT_EQ(PluFamilies().size(), 17u);
    EXPECT_EQ(PluFamilies().back().Name, "托利多");
    const std::pair<const char *, const char *> cases[] = {
        {"顶尖", "Aclas"},       {"SM-110N", "SM110N"}, {"迪宝i585", "DIBAO TXT"},
        {"托利多", "TransScale"}, {"sm-110", "TransScale"}, {"", "TransScale"},
        {"未知秤", "TransScale"}};
    for (const auto &[name, tag] : cases)
        EXPECT_EQ(FindPluFamily(name).Tag, tag) << name;
    EXPECT_EQ(FindPluFamily("大华TM-A").Grades, GradeRule::B);
    EXPECT_EQ(FindPluFamily("迪宝i585").Writer, PluFileWriter::Utf16Bom);
}

} // namespace
} // namespace devices::label_scales
