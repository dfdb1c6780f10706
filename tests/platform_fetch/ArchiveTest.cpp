// Packages unpacked all or nothing: a package with an entry outside its folder, a link, too
// many entries or too many bytes leaves the folder as it was; a good one replaces it with every
// regular file or, for the master-data package, only its JSON files.
#include "platform/fetch/Archive.h"
#include "support/PackageFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::fetch::TArchiveEntries;

// Lists paths relative to the folder with forward slashes, so they compare directly with the
// expected names. Directories are left out, which means an empty one goes unnoticed.
std::set<std::string> ArchiveTestFiles(const fs::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            names.insert(fs::relative(entry.path(), folder).generic_string());
    return names;
}

void ArchiveTestWrite(const fs::path &file, const std::string &bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line reads them.
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(UnpackArchive, ABadPackageLeavesTheFolderAsItWas)
{
    std::vector<testsupport::TPackageEntry> many;
    // The bound is inclusive: f0.json to f10000.json make 10,001 entries. They are empty, so the
    // byte limit can't be what refuses them.
    for (int i = 0; i <= 10000; ++i)
        many.push_back({"f" + std::to_string(i) + ".json", ""});
    struct Case
    {
        std::string name;
        std::string package;
        std::string error;
    };
    // In the "outside" and "link" packages a good a.json comes before the bad entry, so a package
    // that starts well must still leave nothing behind.
    const Case cases[] = {
        {"outside", testsupport::ZipOf({{"a.json", "{}"}, {"../evil", "x"}}), "压缩包内文件名不安全：../evil"},
        {"absolute", testsupport::ZipOf({{"/tmp/evil.json", "{}"}}), "压缩包内文件名不安全：/tmp/evil.json"},
        {"link", testsupport::ZipOf({{"a.json", "{}"}}, {{"b.json", "/etc/passwd"}}), "压缩包内含链接或设备文件：b.json"},
        {"10,001 entries", testsupport::ZipOf(many), "压缩包内文件过多"},
        {"too many bytes", testsupport::ZipOf({{"a.json", std::string(600, 'a')}, {"b.json", std::string(600, 'b')}}),
         "压缩包解压后过大"},
    };
    platform::fetch::TArchiveLimits limits;
    // Each file of the last case has 600 bytes and would fit alone, but together they make 1200.
    // The limit therefore counts the whole package, while the other cases stay below it and fail
    // for their own reason.
    limits.MostBytes = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path packed = dir / "package.zip";
        ArchiveTestWrite(packed, c.package);
        const fs::path folder = dir / "tools";
        fs::create_directories(folder);
        ArchiveTestWrite(folder / "old.json", "old");
        std::string error;
        EXPECT_FALSE(platform::fetch::UnpackArchive(packed, folder, TArchiveEntries::AnyRegularFile, error, limits));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ArchiveTestFiles(folder), std::set<std::string>{"old.json"});
        // Listing the parent as well catches work files left beside the target, which the listing
        // of the folder itself would miss.
        EXPECT_EQ(ArchiveTestFiles(dir.Path()), (std::set<std::string>{"package.zip", "tools/old.json"}));
        // "../evil" taken from inside tools would land here.
        EXPECT_FALSE(fs::exists(dir / "evil"));
    }
}

TEST(UnpackArchive, AnEntryBeyondTheRatioOfUnpackedToPackedBytesIsRefusedBeforeItIsWritten)
{
    // JSON of real items packs to about a tenth; spaces pack a thousand to one.
    std::string items;
    // The arithmetic varies the fields so that the text packs like real data and not like one
    // repeated line. For i = 1 it gives code C7919, name 商品31 and price 1.1. The loop stops once
    // 200,000 bytes are reached.
    for (int i = 0; items.size() < 200000; ++i)
        items += R"({"itemNum":)" + std::to_string(i) + R"(,"itemCode":"C)" + std::to_string(i * 7919 % 100003)
                 + R"(","itemName":"商品)" + std::to_string(i * 31 % 977) + R"(","itemRegularPrice":)"
                 + std::to_string(i % 97) + "." + std::to_string(i % 89) + "},";
    struct Case
    {
        std::string name;
        std::vector<testsupport::TPackageEntry> entries;
        long long mostBytes;
        std::string error;
    };
    // The first two cases allow 1 GiB, so only the ratio can refuse the 8 MiB of spaces. The third
    // allows 1 MiB, so the same spaces break both limits, and the expected text shows that the
    // byte limit is reported first.
    const Case cases[] = {
        {"real items", {{"商品项目.json", items}}, 1LL << 30, ""},
        {"one bomb", {{"a.json", "{}"}, {"b.json", std::string(8 << 20, ' ')}}, 1LL << 30, "压缩包压缩比异常"},
        {"beyond the bytes first", {{"a.json", std::string(8 << 20, ' ')}}, 1 << 20, "压缩包解压后过大"},
    };
    platform::fetch::TArchiveLimits limits;
    // Lies between the two kinds of content: about ten to one passes, about a thousand to one does
    // not.
    limits.MostRatio = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        limits.MostBytes = c.mostBytes;
        testsupport::TempDir dir;
        const fs::path packed = dir / "package.zip";
        ArchiveTestWrite(packed, testsupport::ZipOf(c.entries));
        // Not created beforehand, so its existence afterwards tells success from refusal.
        const fs::path folder = dir / "Datas";
        std::string error;
        EXPECT_EQ(platform::fetch::UnpackArchive(packed, folder, TArchiveEntries::JsonOnly, error, limits),
                  c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fs::exists(folder), c.error.empty());
        // The work folder must be gone after a success as well as after a refusal.
        EXPECT_FALSE(fs::exists(dir / "Datas.part"));
    }
}

TEST(UnpackArchive, TheFilterChoosesEveryRegularFileOrOnlyTheJsonFiles)
{
    // Holds a JSON file in a subfolder with an upper-case extension, so the filter has to ignore
    // case and look below the top level.
    const std::string package =
        testsupport::ZipOf({{"a.json", "{}"}, {"bin/tool.so", "code"}, {"readme.txt", "text"}, {"data/B.JSON", "[]"}});
    struct Case
    {
        TArchiveEntries filter;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {TArchiveEntries::AnyRegularFile, {"a.json", "bin/tool.so", "readme.txt", "data/B.JSON"}},
        {TArchiveEntries::JsonOnly, {"a.json", "data/B.JSON"}},
    };
    for (const Case &c : cases) {
        testsupport::TempDir dir;
        ArchiveTestWrite(dir / "package.zip", package);
        ArchiveTestWrite(dir / "old.json", "old");
        const fs::path folder = dir / "unpacked";
        fs::create_directories(folder);
        // Absent from the package, so it must be gone afterwards: the folder is replaced, not
        // merged with the new files.
        ArchiveTestWrite(folder / "stale.json", "from before");
        std::string error;
        EXPECT_TRUE(platform::fetch::UnpackArchive(dir / "package.zip", folder, c.filter, error)) << error;
        EXPECT_EQ(ArchiveTestFiles(folder), c.files);
    }
}

} // namespace
