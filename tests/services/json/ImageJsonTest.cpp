// The picture description readers: the two forms of a system picture, which swap the keys of
// the file type and the picture kind, and item pictures; no form reads picture bytes.
#include "services/json/item/ImageJson.h"

#include "core/TDateTime.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

TJsonValue ImageDay(int year, int month, int day)
{
    return {{"time", core::DateTimeToUnixMillis(core::EncodeDate(year, month, day), true)}};
}

TJsonValue SystemPicture()
{
    return {{"systemImageId", "IMG-1"},     {"systemBookCode", "1001"},   {"systemImageType", "jpg"},
            {"systemImageKind", "AD"},      {"systemImageSuffix", "png"}, {"systemImageOrder", 3},
            {"systemImageUrl", "https://cdn/1.jpg"},                     {"systemImageWidth", 1920},
            {"systemImageHeight", 1080},    {"systemImageRegion", 12},    {"systemImageWeek", "1010101"},
            {"systemImageStartDate", ImageDay(2024, 3, 1)},              {"systemImageResource", "AAEC"}};
}

TEST(ImageJson, TheTwoSystemPictureFormsSwapFileTypeAndKind)
{
    struct Case
    {
        const char *name;
        bool suffix;
        TJsonValue object;
        const char *type;
        const char *kind;
    };
    TJsonValue withoutSuffix = SystemPicture();
    withoutSuffix.erase("systemImageSuffix");
    const Case cases[] = {
        {"plain form", false, SystemPicture(), "jpg", "AD"},
        {"suffix form", true, SystemPicture(), "png", "jpg"},
        {"suffix form without a suffix", true, withoutSuffix, "", "jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = c.suffix ? TSystemImageJson::FromSuffixJson(&c.object) : TSystemImageJson::FromJson(&c.object);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->SystemImageType, c.type);
        EXPECT_EQ(image->SystemImageKind, c.kind);
        EXPECT_EQ(image->SystemImageId, "IMG-1");
        EXPECT_EQ(image->SystemImageOrder, 3);
        EXPECT_EQ(image->SystemImageUrl, "https://cdn/1.jpg");
        EXPECT_EQ(image->SystemImageWidth, 1920);
        EXPECT_EQ(image->SystemImageHeight, 1080);
        EXPECT_EQ(image->SystemImageRegion, 12);
        EXPECT_EQ(image->SystemImageWeek, "1010101");
        EXPECT_EQ(image->SystemImageStartDate, core::EncodeDate(2024, 3, 1));
        EXPECT_FALSE(image->PeekSystemImageResource()) << "picture bytes are never read";
    }

    const TJsonValue list = {{"list", TJsonValue::array({SystemPicture(), SystemPicture()})}};
    auto suffixed = TSystemImageJson::FromSuffixJsonList(&list);
    ASSERT_TRUE(suffixed);
    ASSERT_EQ(suffixed->Count(), 2);
    EXPECT_EQ(suffixed->GetItems(1)->SystemImageKind, "jpg");
    auto plain = TSystemImageJson::FromJsonList(&list);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetItems(0)->SystemImageKind, "AD");
}

TEST(ImageJson, ItemPicturesReadTheirDescriptionWithoutBytes)
{
    const TJsonValue object = {{"posImageId", "P-7"},      {"systemBookCode", "1001"},
                               {"itemNum", 7},             {"posImageDefault", true},
                               {"posImageType", ".png"},   {"posImageUpdated", true},
                               {"posImageUrl", "https://cdn/7.png"},
                               {"posImageWidth", 140},     {"posImageHeight", 110},
                               {"posImageRefBill", "B1"},  {"posImageResource", "AAEC"},
                               {"posImageDelTag", true}};
    auto image = TPosImageJson::FromJson(&object);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PosImageId, "P-7");
    EXPECT_EQ(image->ItemNum, 7);
    EXPECT_TRUE(image->PosImageDefault);
    EXPECT_EQ(image->PosImageType, ".png");
    EXPECT_TRUE(image->PosImageUpdated);
    EXPECT_EQ(image->PosImageUrl, "https://cdn/7.png");
    EXPECT_EQ(image->PosImageWidth, 140);
    EXPECT_EQ(image->PosImageHeight, 110);
    EXPECT_EQ(image->PosImageRefBill, "B1");
    EXPECT_FALSE(image->PosImageDelTag) << "the delete mark is not read";
    EXPECT_FALSE(image->PeekPosImageResource());
    EXPECT_EQ(image->PosImageLastModdate.Value(), 0) << "no date given reads the zero date";
}

TEST(ImageJson, TemplatesFoldTheirWeekdayFlagsAndReadTheirPicturesInTheirForm)
{
    const TJsonValue reply = {
        {"result",
         {{"list",
           TJsonValue::array({{{"assistScreenFid", "T1"},
                               {"assistScreenType", "ASSIST"},
                               {"assistScreenExceptDate", "01,15"},
                               {"monActived", false},
                               {"wedActived", true},
                               {"sunActived", false},
                               {"systemImages", {{"list", TJsonValue::array({SystemPicture()})}}}},
                              {{"assistScreenFid", "T2"}}})}}}};
    auto suffixed = TAssistScreenTemplateJson::FromSuffixJsonListResult(&reply);
    auto plain = TAssistScreenTemplateJson::FromJsonListResult(&reply);
    ASSERT_TRUE(suffixed && plain);
    ASSERT_EQ(suffixed->Count(), 2);
    const model::TAssistScreenTemplate &first = *suffixed->GetItems(0);
    EXPECT_EQ(first.AssistScreenType, "ASSIST");
    EXPECT_EQ(first.AssistScreenExceptDate, "01,15");
    EXPECT_EQ(first.AssistScreenWeek, "0111110") << "missing flags count as shown";
    EXPECT_FALSE(first.MonActived) << "the flags themselves stay unset";
    EXPECT_EQ(suffixed->GetItems(1)->AssistScreenWeek, "1111111");
    const model::TAssistScreenTemplate &same = *plain->GetItems(0);
    ASSERT_TRUE(first.PeekSystemImages() && same.PeekSystemImages());
    EXPECT_EQ(first.PeekSystemImages()->GetItems(0)->SystemImageType, "png");
    EXPECT_EQ(same.PeekSystemImages()->GetItems(0)->SystemImageType, "jpg");
}

TEST(ImageJson, AWeekdayFlagIsOffForEveryFormOfFalse)
{
    const struct
    {
        TJsonValue Flag;
        char Day;
    } cases[] = {
        {false, '0'}, {0, '0'},      {0.0, '0'},       {"0", '0'},    {"false", '0'},  {"False", '0'},
        {" FALSE ", '0'}, {"0.0", '0'}, {true, '1'},   {1, '1'},      {"1", '1'},      {"true", '1'},
        {"", '1'},    {nullptr, '1'}, {"ja", '1'},    {"0x", '1'},   {"-1", '1'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Flag.dump());
        const TJsonValue reply = {
            {"result", {{"list", TJsonValue::array({{{"assistScreenFid", "T1"}, {"tueActived", c.Flag}}})}}}};
        auto templates = TAssistScreenTemplateJson::FromJsonListResult(&reply);
        ASSERT_TRUE(templates && templates->Count() == 1);
        EXPECT_EQ(templates->GetItems(0)->AssistScreenWeek, std::string("1") + c.Day + "11111");
    }
}

} // namespace
} // namespace services::json
