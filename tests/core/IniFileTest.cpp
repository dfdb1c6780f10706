// INI files: keys found in their section whatever the letter case, written in place or
// appended to their section, every other line kept, Booleans and numbers, a missing file.
#include "core/IniFile.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadIniBack(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(IniFile, KeysAreWrittenInPlaceOrAppendedToTheirSection)
{
    const coretest::ScratchFolder dir("inifile");
    const auto file = dir / "FBRepair.ini";
    std::ofstream(file, std::ios::binary)
        << "; kept\n[Configuration]\nAutoBak = 1\n\n[Other]\nAutoBak=0\n";
    core::TIniFile ini(file);
    EXPECT_TRUE(ini.ReadBool("configuration", "AUTOBAK", false));
    EXPECT_FALSE(ini.ReadBool("Other", "AutoBak", true));
    EXPECT_EQ(ini.Find("Configuration", "RepairDays"), std::nullopt);

    ini.WriteBool("Configuration", "AutoBak", false);
    ini.WriteInteger("Configuration", "RepairDays", 7);
    ini.WriteString("New", "Key", "v");
    ini.Save();
    EXPECT_EQ(ReadIniBack(file),
              "; kept\r\n[Configuration]\r\nAutoBak=0\r\nRepairDays=7\r\n\r\n"
              "[Other]\r\nAutoBak=0\r\n[New]\r\nKey=v\r\n");
}

TEST(IniFile, ValuesReadByTheirKind)
{
    const coretest::ScratchFolder dir("inifile");
    const auto file = dir / "a.ini";
    std::ofstream(file, std::ios::binary)
        << "[S]\r\nN=12\r\nBad=12x\r\nNeg=-3\r\nB=2\r\nT= text \r\n";
    const core::TIniFile ini(file);
    struct Case
    {
        const char *key;
        int number;
        bool flag;
    };
    for (const Case &c : {Case{"N", 12, true},
                          Case{"Bad", 99, false},
                          Case{"Neg", -3, true},
                          Case{"B", 2, true},
                          Case{"Missing", 99, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("S", c.key, 99), c.number);
        EXPECT_EQ(ini.ReadBool("S", c.key, false), c.flag);
    }
    EXPECT_EQ(ini.ReadString("S", "T", ""), "text");

    // a missing file reads empty and is created by the first save
    core::TIniFile fresh(dir / "new.ini");
    EXPECT_EQ(fresh.ReadString("S", "T", "default"), "default");
    EXPECT_EQ(fresh.Text(), "");
    fresh.WriteBool("S", "On", true);
    fresh.Save(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadIniBack(dir / "new.ini"), "[S]\r\nOn=1\r\n");
    EXPECT_EQ(std::filesystem::status(dir / "new.ini").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
