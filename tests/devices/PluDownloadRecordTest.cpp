// The record of what a label-scale download sent where, and when it lets a download go on.
#include "devices/label_scales/PluDownloadRecord.h"

#include "core/AtomicFile.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices::label_scales {
namespace {

TEST(PluDownloadRecordTest, KeptPerGroupAndResumedOnlyWithTheSameFiles)
{
    testsupport::TempDir dir;
    const config::AppPaths paths(dir.Path());
    EXPECT_FALSE(PluDownloadRecord::Load(paths, 0).has_value());

    core::WriteFileAtomically(dir / "DUVMT.txt", "abc");
    PluDownloadRecord record;
    record.Family = "托利多";
    record.Time = core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0);
    record.Files = PluDownloadRecord::HashFiles(paths, {"DUVMT.txt"});
    record.Scales = {{"1", "192.168.1.10", PluScaleState::Sent, "", 12},
                     {"2", "192.168.1.11", PluScaleState::Failed, "连接超时", 3},
                     {"3", "192.168.1.12", PluScaleState::NotReached, "", 0}};
    record.Save(paths, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "PluDownload1.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PluDownload0.json"));
    EXPECT_EQ(record.Files.at("DUVMT.txt"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
        << "SHA-256 of the bytes abc";

    const std::optional<PluDownloadRecord> loaded = PluDownloadRecord::Load(paths, 1);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record);
    EXPECT_TRUE(loaded->Resumes("托利多", PluDownloadRecord::HashFiles(paths, {"DUVMT.txt"})));
    EXPECT_FALSE(loaded->Resumes("顶尖", record.Files));
    core::WriteFileAtomically(dir / "DUVMT.txt", "abd");
    EXPECT_FALSE(loaded->Resumes("托利多", PluDownloadRecord::HashFiles(paths, {"DUVMT.txt"})))
        << "changed data starts a full download";

    for (const char *broken : {"", "{", "[]", "{\"family\":1}"}) {
        core::WriteFileAtomically(dir / "PluDownload0.json", broken);
        EXPECT_FALSE(PluDownloadRecord::Load(paths, 0).has_value()) << broken;
    }
}

TEST(PluDownloadRecordTest, ACountThatIsNoIntegerOfTheRangeMakesTheRecordUnreadable)
{
    testsupport::TempDir dir;
    const config::AppPaths paths(dir.Path());
    testsupport::LogCapture logs;
    auto withCount = [](const std::string &count) {
        return R"({"family":"托利多","time":46082.4,"files":{},"scales":[{"name":"1","address":"a",)"
               R"("state":"failed","recordsAccepted":)"
               + count + "}]}";
    };
    for (const char *count : {"1e300", "-1e300", "2147483648", "-2147483649", "2.5", "\"abc\"", "true", "[]"}) {
        core::WriteFileAtomically(dir / "PluDownload0.json", withCount(count));
        EXPECT_FALSE(PluDownloadRecord::Load(paths, 0).has_value()) << count;
    }
    EXPECT_TRUE(logs.Contains("标签秤下发记录无法读取，将全部重新下发：" + (dir / "PluDownload0.json").string()));
    for (const auto &[count, read] : {std::pair{"2147483647", 2147483647}, {"0", 0}, {"12.0", 12}}) {
        core::WriteFileAtomically(dir / "PluDownload0.json", withCount(count));
        const std::optional<PluDownloadRecord> loaded = PluDownloadRecord::Load(paths, 0);
        ASSERT_TRUE(loaded.has_value()) << count;
        EXPECT_EQ(loaded->Scales.at(0).RecordsAccepted, read);
    }
}

} // namespace
} // namespace devices::label_scales
