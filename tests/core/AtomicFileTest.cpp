// Files written whole: a record replaced through a temporary file, and a work file rewritten
// in place.
#include "core/AtomicFile.h"

#include "ScratchFolder.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Folder = coretest::ScratchFolder;

// One sequence of long, short and empty content runs through both writers, because each must drop
// whatever a longer earlier write left in the same file.
TEST(AtomicFileTest, BothWritesLeaveExactlyTheNewBytesAndRaiseWhereNothingCanBeWritten)
{
    Folder folder("atomicfile");
    ASSERT_FALSE(folder.path.empty());
    const std::filesystem::path &dir = folder.path;
    using Write = void (*)(const std::filesystem::path &, std::string_view);
    // The lambdas capture nothing, so they convert to the plain function pointer type and one loop
    // can drive both writers.
    const struct
    {
        const char *what;
        Write write;
    } writes[] = {
        {"record", [](const std::filesystem::path &f, std::string_view b) {
             core::WriteFileAtomically(f, b);
         }},
        {"work file", [](const std::filesystem::path &f, std::string_view b) {
             core::WriteWorkFile(f, b);
         }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        const std::filesystem::path file = dir / (std::string(w.what) + ".txt");
        // This content is 4022 bytes and the next is 7, so a rewrite that did not cut the file
        // would leave 4015 old bytes behind the new ones.
        w.write(file, std::string("a long first receipt\r\n") + std::string(4000, 'x'));
        w.write(file, "short\r\n");
        EXPECT_EQ(core::ReadWholeFile(file), "short\r\n") << "nothing of the longer one stays";
        w.write(file, "");
        EXPECT_EQ(core::ReadWholeFile(file), "");
        // A missing parent folder must raise, and neither writer may create the folder to get its
        // write through.
        EXPECT_THROW(w.write(dir / "missing" / "pos.txt", "x"), core::EInOutError);
        EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir))
        ++entries;
    // The two entries are "record.txt" and "work file.txt"; the failed writes must add nothing
    // either.
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

} // namespace

namespace {

TEST(AtomicFileTest, AFileSetIsReplacedWholeOrNotAtAll)
{
    Folder folder("atomicfile");
    ASSERT_FALSE(folder.path.empty());
    const std::filesystem::path a = folder.path / "Config.xml";
    const std::filesystem::path b = folder.path / "PosConfig.xml";
    core::WriteFileAtomically(a, "old a");
    core::WriteFileAtomically(b, "old b");
    // Counts the folder afresh on each call, so it holds after a failed set as well as after a
    // successful one.
    const auto onlyTheTwo = [&] {
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path))
            ++entries;
        return entries == 2;
    };
    // Both failures strike after at least one file of the set was acceptable: the probe lets
    // Config.xml pass and throws on PosConfig.xml, and the missing folder belongs to the last of
    // three files. A writer that replaced files one at a time would already have changed the
    // first.
    const struct
    {
        const char *what;
        std::vector<core::TFileContent> files;
        core::TFileSetProbe probe;
    } failures[] = {
        {"the probe refuses the second file",
         {{a, "new a"}, {b, "new b"}},
         [&](const std::filesystem::path &file) {
             if (file == b)
                 throw core::EInOutError("full");
         }},
        {"the third file's folder is missing",
         {{a, "new a"}, {b, "new b"}, {folder.path / "missing" / "NKSbalance.ini", "x"}},
         {}},
    };
    // The second case relies on the first having left both old contents in place, as nothing is
    // rewritten between them.
    for (const auto &f : failures) {
        SCOPED_TRACE(f.what);
        EXPECT_THROW(core::WriteFileSetAtomically(f.files, f.probe), core::EInOutError);
        EXPECT_EQ(core::ReadWholeFile(a), "old a");
        EXPECT_EQ(core::ReadWholeFile(b), "old b");
        EXPECT_TRUE(onlyTheTwo()) << "no temporary file is left";
    }
    // On success the probe sees each target once, in the order given.
    std::vector<std::filesystem::path> order;
    core::WriteFileSetAtomically({{a, "new a"}, {b, "new b"}},
                                 [&](const std::filesystem::path &file) { order.push_back(file); });
    EXPECT_EQ(order, (std::vector<std::filesystem::path>{a, b}));
    EXPECT_EQ(core::ReadWholeFile(a), "new a");
    EXPECT_EQ(core::ReadWholeFile(b), "new b");
    EXPECT_TRUE(onlyTheTwo());
}

} // namespace

namespace {

TEST(AtomicFileTest, AFileWrittenPieceByPieceReplacesTheOldOneOnlyWhenCommitted)
{
    Folder folder("atomicfile");
    ASSERT_FALSE(folder.path.empty());
    const std::filesystem::path file = folder.path / "Data1.xml";
    core::WriteFileAtomically(file, "old items");
    // One entry means only the target exists; two mean a temporary stands beside it.
    const auto entries = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path))
            ++n;
        return n;
    };
    {
        // The content fails half-way: what was written so far never shows.
        core::TAtomicFileWriter out(file);
        out.Write("<Data>\r\n");
        EXPECT_EQ(entries(), 2u) << "the pieces go to a temporary beside the file";
        EXPECT_EQ(core::ReadWholeFile(file), "old items");
    }
    // The writer left its scope without Commit, so its destructor must discard the pieces and keep
    // the old file.
    EXPECT_EQ(core::ReadWholeFile(file), "old items");
    EXPECT_EQ(entries(), 1u) << "the temporary is removed";

    // 3 << 20 is 3145728 bytes, written between small pieces and an empty one, so order and
    // completeness are checked across very different sizes.
    const std::string big(3 << 20, 'x');
    core::TAtomicFileWriter out(file);
    out.Write("<Data>\r\n");
    out.Write(big);
    out.Write("");
    out.Write("</Data>\r\n");
    out.Commit();
    EXPECT_EQ(core::ReadWholeFile(file), "<Data>\r\n" + big + "</Data>\r\n");
    EXPECT_EQ(entries(), 1u);
    EXPECT_THROW(out.Write("more"), core::EInOutError) << "a committed file takes nothing more";

    // The constructor itself raises here, before any piece is written.
    EXPECT_THROW(core::TAtomicFileWriter(folder.path / "missing" / "Data1.xml"), core::EInOutError);
}

} // namespace
