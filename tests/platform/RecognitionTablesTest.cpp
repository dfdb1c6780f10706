// The recognition libraries' generations, code texts and record images.
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/LibraryGrade.h"
#include "platform/recognition/RecordLayouts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace platform::recognition {
namespace {

TEST(RecognitionTablesTest, EachLibraryVersionGivesItsGeneration)
{
    const struct
    {
        const char *Version;
        int Generation;
    } wmAce[] = {{"3.0.2.6", 1}, {"3.0.2.7", 2}, {"3.0.2.9", 2}, {"3.0.2.10", 3}, {"3.0.2.20", 4}},
      snack[] = {{"2.0.0.0", 1}, {"2.0.0.4", 3}, {"2.0.0.5", 4}, {"2.0.0.6", 5}, {"2.0.0.10", 6}};
    for (const auto &row : wmAce)
        EXPECT_EQ(GradeWmAceKGLevel(row.Version), row.Generation) << row.Version;
    for (const auto &row : snack)
        EXPECT_EQ(GradeSnackDetectLevel(row.Version), row.Generation) << row.Version;
}

TEST(RecognitionTablesTest, CodesReadAsTheirTexts)
{
    EXPECT_EQ(WmAceKGErrorText(-2010),
              "摄像头尚未加载完毕 摄像头加载根据硬件不同速度也不同,请在SetCameraId后 "
              "等待1秒在调用该函数");
    EXPECT_EQ(WmAceKGErrorText(-2012), "系统错误，请重试一次！错误代码：-2012");
    EXPECT_EQ(SnackDetectErrorText("20003"), "采集未检测到商品！");
    EXPECT_EQ(SnackDetectErrorText("12345"), "");
}

TEST(RecognitionTablesTest, RecordImagesAreWhollyCoveredByTheirFieldsWithoutOverlap)
{
    std::map<std::string, std::size_t> sizes;
    for (const TRecordLayout &layout : SnackRecordSizes())
        sizes[std::string(layout.Record)] = layout.Size;
    std::map<std::string, std::size_t> next;
    for (const TRecordField &field : SnackRecordFields()) {
        const std::string record(field.Record);
        ASSERT_TRUE(sizes.count(record)) << record;
        EXPECT_EQ(field.Offset, next[record]) << record << "." << field.Field;
        next[record] = field.Offset + field.Size;
    }
    for (const auto &[record, size] : sizes)
        EXPECT_EQ(next[record], size) << record;
    // the records are packed: the feedback's time follows its display mode at once
    for (const TRecordField &field : SnackRecordFields()) {
        if (field.Record == "TSnackFeedbackV2" && field.Field == "TimeMs") {
            EXPECT_EQ(field.Offset, 140u);
        }
    }
}

} // namespace
} // namespace platform::recognition
