// The in-memory INI file: reading what is there, changing keys in place or adding them where
// they belong, and writing the whole file once.
#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Owns a fresh temporary folder for one test and deletes it with its content at the end of the
// scope. If the folder can't be made, path stays empty.
struct IniFolder
{
    IniFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "inifile-XXXXXX").string();
        // mkdtemp overwrites the six X in the buffer it is given, hence the modifiable string,
        // which afterwards holds the real name.
        if (::mkdtemp(name.data()) != nullptr)
            path = name;
    }
    ~IniFolder()
    {
        std::error_code ec;
        // The overload with an error code doesn't throw on a file system error, which matters in a
        // destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

unsigned IniModeOf(const std::filesystem::path &file)
{
    // Zeroed first, so a failed stat gives mode 0 and not leftover stack bytes.
    struct stat st
    {
    };
    ::stat(file.c_str(), &st);
    // Keeps the permission bits and drops the file type, so the result compares directly with a
    // value such as 0600.
    return st.st_mode & 0777u;
}

// Lookups ignore case, but the lists return names as the file spells them.
TEST(IniFileTest, ReadsSectionsAndKeysInFileOrderWithoutRegardToCase)
{
    IniFolder folder;
    const std::filesystem::path file = folder.path / "a.ini";
    core::WriteFileAtomically(file,
                              "; head\r\nstray=1\r\n[One]\r\nB = two words \r\na=1\r\n; c=3\r\n"
                              "\r\n[two]\r\nX=\r\nflag=0\r\nbad=1x\r\nneg=-7\r\n");
    const core::TIniFile ini(file);
    EXPECT_TRUE(ini.Existed());
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"One", "two"}));
    EXPECT_EQ(ini.ReadSection("ONE"), (std::vector<std::string>{"B", "a"}));
    // The line is "B = two words " in the file: blanks around name and value are dropped, those
    // inside the value stay.
    EXPECT_EQ(ini.ReadString("one", "b"), "two words");
    EXPECT_EQ(ini.ReadString("One", "c", "none"), "none") << "a comment is no key";
    EXPECT_EQ(ini.ReadString("", "stray", "none"), "none") << "lines before any section";
    EXPECT_TRUE(ini.ValueExists("Two", "x"));
    // A key with nothing after the equals sign exists, so its empty value wins over the default.
    EXPECT_EQ(ini.ReadString("Two", "X", "d"), "");
    EXPECT_FALSE(ini.ValueExists("Two", "y"));
    EXPECT_FALSE(ini.SectionExists("Three"));

    // Text that is not a whole number, such as 1x or an empty value, gives the default, here 5 and
    // true. With true as default, flag=0 is the only row that can show a stored false being read.
    const struct
    {
        const char *key;
        int asInteger;
        bool asBool;
    } numbers[] = {
        {"flag", 0, false}, {"bad", 5, true}, {"neg", -7, true}, {"X", 5, true}, {"none", 5, true}};
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.key);
        EXPECT_EQ(ini.ReadInteger("two", n.key, 5), n.asInteger);
        EXPECT_EQ(ini.ReadBool("two", n.key, true), n.asBool);
    }
}

TEST(IniFileTest, WritesKeysInPlaceOrAfterTheirSectionAndTheWholeFileOnce)
{
    IniFolder folder;
    const std::filesystem::path file = folder.path / "b.ini";
    const std::string before = "; kept\r\n[Other]\r\nK=other\r\n[conf]\r\nKeep=1\r\nk=old\r\n\r\n"
                               "[Last]\r\nX=2\r\n";
    core::WriteFileAtomically(file, before);

    core::TIniFile ini(file);
    // Finds "k=old" in [conf] despite the different case; the K in [Other] is a separate key.
    ini.WriteString("Conf", "K", "old");
    EXPECT_FALSE(ini.Modified()) << "the same value is no change";
    ini.UpdateFile();
    EXPECT_EQ(core::ReadWholeFile(file), before);

    // Replaces the value only, so the line keeps the file's own spelling and becomes "k=new".
    ini.WriteString("Conf", "K", "new");
    // A new key goes behind the last key of its section, before the blank line that separates it
    // from [Last]. Booleans are stored as 1 and 0.
    ini.WriteBool("Conf", "On", true);
    ini.WriteBool("Last", "Off", false);
    // An unknown section is added at the end of the file.
    ini.WriteInteger("Fresh", "N", 42);
    EXPECT_EQ(core::ReadWholeFile(file), before) << "nothing is written before UpdateFile";
    ini.UpdateFile();
    EXPECT_EQ(core::ReadWholeFile(file),
              "; kept\r\n[Other]\r\nK=other\r\n[conf]\r\nKeep=1\r\nk=new\r\nOn=1\r\n\r\n"
              "[Last]\r\nX=2\r\nOff=0\r\n[Fresh]\r\nN=42\r\n");
    EXPECT_FALSE(ini.Modified());

    ini.DeleteKey("conf", "keep");
    ini.EraseSection("other");
    ini.UpdateFile();
    // A second object reads the file again, so these checks cover what was saved and not what the
    // first one holds in memory.
    const core::TIniFile again(file);
    EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"conf", "Last", "Fresh"}));
    EXPECT_EQ(again.ReadSection("conf"), (std::vector<std::string>{"k", "On"}));
    EXPECT_TRUE(again.ReadBool("conf", "On", false));
}

TEST(IniFileTest, AMissingFileReadsEmptyAndIsMadeOnlyWhenWritten)
{
    IniFolder folder;
    const std::filesystem::path file = folder.path / "new.ini";
    {
        // The permissions given here apply to the file that UpdateFile creates; the mode is
        // checked below as 0600.
        core::TIniFile ini(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_FALSE(ini.Existed());
        EXPECT_TRUE(ini.ReadSections().empty());
        EXPECT_EQ(ini.ReadString("A", "B", "d"), "d");
        // Without a pending change UpdateFile does nothing, so merely reading settings leaves no
        // empty file behind.
        ini.UpdateFile();
        EXPECT_FALSE(std::filesystem::exists(file));
        ini.WriteString("A", "B", "c");
        ini.UpdateFile();
    }
    // A file that starts from nothing gets CRLF line ends.
    EXPECT_EQ(core::ReadWholeFile(file), "[A]\r\nB=c\r\n");
    EXPECT_EQ(IniModeOf(file), 0600u);

    // a file written with bare line ends keeps them
    core::WriteFileAtomically(file, "[A]\nB=c\n");
    core::TIniFile unix(file);
    unix.WriteString("A", "D", "e");
    unix.UpdateFile();
    EXPECT_EQ(core::ReadWholeFile(file), "[A]\nB=c\nD=e\n");

    // Only the parent folder is missing here. Building the object and changing a key still work;
    // the error comes from UpdateFile.
    core::TIniFile nowhere(folder.path / "missing" / "x.ini");
    nowhere.WriteString("A", "B", "c");
    EXPECT_THROW(nowhere.UpdateFile(), core::EInOutError);
    EXPECT_TRUE(nowhere.Modified()) << "the change stays pending";
}

} // namespace
