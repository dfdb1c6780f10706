#include "config/DefaultValueConfig.h"

#include "config/TenantLists.h"
#include "config/TillIdentity.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace config {
namespace {

TEST(DefaultValueConfig, MissingFileIsCreatedEmpty)
{
    testsupport::TempDir dir;
    TDefaultValueConfig values(dir.Path(), "TundraConfig.xml");
    EXPECT_EQ(values.FileName(), dir / "TundraConfig.xml");
    const std::string text = *core::ReadWholeFile(dir / "TundraConfig.xml");
    EXPECT_NE(text.find("encoding=\"GBK\""), std::string::npos);
    EXPECT_NE(text.find("<DefaultValueConfig />"), std::string::npos) << text;
    TDefaultValueConfig defaultName(dir.Path(), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "DefaultValueConfig.xml"));
}

TEST(DefaultValueConfig, FirstMatchWinsAndEveryPairIsKept)
{
    testsupport::TempDir dir;
    core::WriteFileAtomically(
        dir / "TundraConfig.xml",
        core::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<DefaultValueConfig>"
                        "<ObjectMap Key=\"RUNNING\" Value=\" TRUE \"/>"
                        "<Other Key=\"X\" Value=\"skipped\"/>"
                        "<ObjectMap Key=\"RUNNING\" Value=\"second\"/>"
                        "<ObjectMap Key=\"门店\" Value=\"一号店\"/>"
                        "</DefaultValueConfig>"));
    TDefaultValueConfig values(dir.Path(), "TundraConfig.xml");
    EXPECT_EQ(values.GetValue("RUNNING"), "TRUE");
    EXPECT_EQ(values.GetValue("running"), "");
    EXPECT_EQ(values.GetValue("X"), "");
    EXPECT_EQ(values.GetValue("门店"), "一号店");
    values.SetValue("RUNNING", "  ");
    EXPECT_EQ(values.GetValue("RUNNING"), "  ") << "memory keeps the blanks until a reload";
    values.Save();
    TDefaultValueConfig back(dir.Path(), "TundraConfig.xml");
    ASSERT_EQ(back.Pairs().size(), 3u);
    EXPECT_EQ(back.GetValue("RUNNING"), "");
    EXPECT_EQ(back.Pairs()[1].second, "second");
    const std::string text = *core::ReadWholeFile(dir / "TundraConfig.xml");
    EXPECT_NE(text.find("<ObjectMap Key=\"RUNNING\" Value=\"\" />"), std::string::npos) << text;
}

TEST(DefaultValueConfig, DamagedFileLoadsNothingAndIsReplacedOnSave)
{
    testsupport::TempDir dir;
    core::WriteFileAtomically(dir / "TundraConfig.xml", "<DefaultValueConfig><ObjectMap");
    TDefaultValueConfig values(dir.Path(), "TundraConfig.xml");
    EXPECT_TRUE(values.Pairs().empty());
    values.SetValue("RUNNING", "TRUE");
    values.Save();
    EXPECT_EQ(TDefaultValueConfig(dir.Path(), "TundraConfig.xml").GetValue("RUNNING"), "TRUE");
}

TEST(DefaultValueConfig, CreateRaisesWhenTheFileCannotBeWritten)
{
    testsupport::TempDir dir;
    EXPECT_THROW(TDefaultValueConfig(dir / "no-such-folder", "TundraConfig.xml"),
                 core::EInOutError);
}

TEST(TenantLists, DefaultsAndFileOverrides)
{
    testsupport::TempDir dir;
    TTenantLists lists = TTenantLists::Load(dir / "TenantLists.ini");
    EXPECT_TRUE(lists.Contains(tenantlist::RoundDownToFen, "4020"));
    EXPECT_FALSE(lists.Contains(tenantlist::RoundDownToFen, " 4020"));
    EXPECT_EQ(lists.Codes(tenantlist::NoUsageStats), (std::vector<std::string>{"4173"}));
    EXPECT_THROW(lists.Codes("NoSuchList"), core::Exception);

    core::WriteFileAtomically(dir / "TenantLists.ini",
                              "# local lists\n"
                              "IsTenantMealCard = 1, 2 ,3\n"
                              "Unknown=9\n"
                              "broken line\n"
                              "NoUsageStatsTenants=\n");
    lists = TTenantLists::Load(dir / "TenantLists.ini");
    EXPECT_EQ(lists.Codes(tenantlist::MealCard), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(lists.Codes(tenantlist::NoUsageStats).empty());
    EXPECT_TRUE(lists.Contains(tenantlist::RoundDownToFen, "4020"))
        << "unnamed lists keep defaults";
}

TEST(TillIdentity, ReadFromTheSettingsFileWithoutShowingTheKey)
{
    testsupport::TempDir dir;
    const auto settings = platform::SettingsFile::InProgramDir(dir.Path());
    EXPECT_EQ(ReadTillIdentity(settings).BookCode, "");
    WriteTillIdentity(settings, {"4020", "12", "A1", "s3cret-key"});
    const TTillIdentity identity = ReadTillIdentity(settings);
    EXPECT_EQ(identity.BookCode, "4020");
    EXPECT_EQ(identity.BranchNumber(), 12);
    EXPECT_EQ(identity.SigningKey, "s3cret-key");
    EXPECT_EQ(identity.Describe().find("s3cret"), std::string::npos);
    EXPECT_EQ((TTillIdentity{"", "x", "", ""}.BranchNumber()), 0);
}

} // namespace
} // namespace config
