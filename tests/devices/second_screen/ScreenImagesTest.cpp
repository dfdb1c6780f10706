// Which second-screen pictures may show now, and how the carousel is loaded from the photo
// folder and the picture table and turns through its pictures.
#include "SecondScreenFixture.h"
#include "devices/second_screen/ScreenImages.h"

#include <gtest/gtest.h>

namespace secondscreentest {
namespace {

using namespace devices::second_screen;

// The default of 10:30 lies inside the 8:00 to 22:00 window used below, so cases that give only a
// date turn on the date rules alone.
core::TDateTime On(int y, int m, int d, int hh = 10, int mm = 30)
{
    return core::EncodeDateTime(y, m, d, hh, mm, 0, 0);
}

struct RuleCase
{
    const char *what;
    core::TDateTime startDate, endDate, startTime, endTime;
    // One character per weekday, Monday first, with 1 for allowed: "0000011" admits Saturday and
    // Sunday. A day beyond the end of the string is refused, so "11111" fails on a Saturday.
    const char *week;
    // Days of the month in two digits, separated by commas: "03,20" shuts out the 3rd and the
    // 20th.
    const char *exceptDays;
    core::TDateTime now;
    bool active;   // test B
    bool thisTurn; // test C
};

// The two rules part where the window is incomplete. With two of the four bounds set, the record
// is not active yet may take its turn. With no bounds, a week string makes it inactive, while an
// excluded day stops only the turn. With all four bounds set, both rules agree in every row.
TEST(ScreenImageRulesTest, WindowsWeekdaysAndExcludedDays)
{
    // A default date stands for a bound that is not set.
    const core::TDateTime zero;
    const core::TDateTime jan1 = core::EncodeDate(2026, 1, 1), dec31 = core::EncodeDate(2026, 12, 31);
    // The bounds carry a date in January while the cases run in March, so only their time of day
    // may count.
    const core::TDateTime from8 = On(2026, 1, 1, 8, 0), to22 = On(2026, 1, 1, 22, 0);
    const core::TDateTime midnight = On(2026, 1, 1, 0, 0), lastSecond = core::EncodeDateTime(2026, 1, 1, 23, 59, 59, 0);
    // 2026-03-07 is a Saturday, 2026-03-08 a Sunday, 2026-03-02 a Monday
    const RuleCase cases[] = {
        {"no window, no week", zero, zero, zero, zero, "", "", On(2026, 3, 2), true, true},
        {"no window, a week", zero, zero, zero, zero, "1111111", "", On(2026, 3, 2), false, true},
        {"all four set, now inside", jan1, dec31, from8, to22, "", "", On(2026, 3, 2), true, true},
        {"all four set, before the time window", jan1, dec31, from8, to22, "", "", On(2026, 3, 2, 7, 59), false, false},
        {"all four set, after the date range", jan1, On(2026, 2, 28), from8, to22, "", "", On(2026, 3, 2), false, false},
        {"two of four set", jan1, dec31, zero, zero, "", "", On(2026, 3, 2), false, true},
        {"weekend only, on Saturday", jan1, dec31, from8, to22, "0000011", "", On(2026, 3, 7), true, true},
        {"weekend only, on Sunday", jan1, dec31, from8, to22, "0000011", "", On(2026, 3, 8), true, true},
        {"weekend only, on Monday", jan1, dec31, from8, to22, "0000011", "", On(2026, 3, 2), false, false},
        {"excluded on the 3rd", jan1, dec31, from8, to22, "", "03,20", On(2026, 3, 3), false, false},
        {"excluded on the 20th", zero, zero, zero, zero, "", "03,20", On(2026, 3, 20), true, false},
        {"not excluded on the 2nd", jan1, dec31, from8, to22, "", "03,20", On(2026, 3, 2), true, true},
        {"five-character week on Saturday", jan1, dec31, from8, to22, "11111", "", On(2026, 3, 7), false, false},
        {"five-character week on Friday", jan1, dec31, from8, to22, "11111", "", On(2026, 3, 6), true, true},
        {"whole day window at midnight", jan1, dec31, midnight, lastSecond, "", "", On(2026, 3, 2, 0, 0), true, true},
        {"whole day window at 23:59:59", jan1, dec31, midnight, lastSecond, "", "",
         core::EncodeDateTime(2026, 3, 2, 23, 59, 59, 0), true, true},
    };
    for (const RuleCase &c : cases) {
        model::TSystemImage r;
        r.SystemImageStartDate = c.startDate;
        r.SystemImageEndDate = c.endDate;
        r.SystemImageStartTime = c.startTime;
        r.SystemImageEndTime = c.endTime;
        r.SystemImageWeek = c.week;
        r.SystemImageExceptDate = c.exceptDays;
        EXPECT_EQ(IsImageRecordActive(r, c.now), c.active) << c.what;
        EXPECT_EQ(CanShowThisTurn(r, c.now), c.thisTurn) << c.what;
        model::TSystemImageArray one;
        // Clone returns an owner of the base type, so the pointer is released, cast and wrapped
        // again before the array takes it over.
        one.Add(std::unique_ptr<model::TSystemImage>(static_cast<model::TSystemImage *>(r.Clone().release())));
        // A list of one record must give the same answer as the single-record rule for activity,
        // not the one for the turn.
        EXPECT_EQ(HasActiveImage(one, c.now), c.active) << c.what;
    }
    // The smaller limit wins, and a zero counts as not set: 8 and 0 give 8, 8 and 5 give 5, 0 and
    // 6 give 6.
    EXPECT_EQ(CarouselPictureLimit(8, 0), 8);
    EXPECT_EQ(CarouselPictureLimit(8, 5), 5);
    EXPECT_EQ(CarouselPictureLimit(8, 12), 8);
    EXPECT_EQ(CarouselPictureLimit(0, 6), 6);
}

class CarouselTest : public SecondScreenTest
{
protected:
    void SetUp() override
    {
        // The base must run first, since it creates the settings object changed on the next line.
        SecondScreenTest::SetUp();
        settings->PoleDisplay.ImageCount = 20;
        ApplySettings();
    }
    // Calls the loader without a model, with the same database lookup the model gets, and notes
    // what the loader asked for.
    TCarouselImages Load()
    {
        return LoadCarouselImages(program / "photo", decoder, [this](const std::string &book, int rows) {
            asked = book + "/" + std::to_string(rows);
            return localdb::TLocalSystemImageService(&db.Pool()).FindRecent(book, rows);
        });
    }
    std::vector<std::string> Names(const TCarouselImages &c)
    {
        std::vector<std::string> names;
        for (const auto &file : c.Files)
            names.push_back(file.filename().string());
        return names;
    }
    // Book code and row limit of the last lookup, joined as in "4020/15".
    std::string asked;
};

TEST_F(CarouselTest, TwelveMatchingFilesLoadTenWithTheirRecords)
{
    for (int i = 1; i <= 12; ++i) {
        // The leading zero makes the order by name the same as the order by number, so the tenth
        // file is p10 and not p7.
        const std::string id = "p" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        Record(id);
        Picture(id + ".jpg", "JPEG");
    }
    StoreRecords();
    Sale().MaxAssistScreenPictureNum = 15;
    const TCarouselImages carousel = Load();
    EXPECT_EQ(asked, "4020/15") << "ImageCount 20 capped by the sale parameter";
    // The lookup was allowed 15 rows and 12 pairs exist, so the cut to ten is a separate limit of
    // the loader.
    ASSERT_EQ(carousel.Pictures.size(), 10u);
    EXPECT_EQ(carousel.Records->Count(), 10);
    EXPECT_EQ(carousel.Records->GetItems(9)->SystemImageId, "p10");
    EXPECT_EQ(carousel.Pictures[0]->Width(), 8);
}

TEST_F(CarouselTest, WithoutARecordStartedByTodayEveryPictureFileShowsWithoutTests)
{
    // The lookup leaves out a record that starts after today, so the loader finds no records and
    // falls back to the files alone.
    Record("later").SystemImageStartDate = core::EncodeDate(2026, 3, 3); // tomorrow
    StoreRecords();
    Picture("x1.png", "PNG");
    Picture("X2.JPEG", "JPEG");
    WriteFile(program / "photo" / "g3.GIF", GifBytes());
    // The extension lets this file in and decoding turns it away: it is logged and skipped, and
    // the others still load.
    WriteFile(program / "photo" / "broken.jpg", "\xff\xd8\xff\xe0 not a picture");
    WriteFile(program / "photo" / "notes.txt", "text");
    // A folder with a picture's extension must not be taken for a file.
    std::filesystem::create_directories(program / "photo" / "sub.png");

    const TCarouselImages carousel = Load();
    // Extensions match in either case, and names sort by character code, capitals first: X, then
    // g, then x.
    EXPECT_EQ(Names(carousel), (std::vector<std::string>{"X2.JPEG", "g3.GIF", "x1.png"}));
    EXPECT_EQ(carousel.Records->Count(), 0);
    EXPECT_EQ(carousel.Pictures[1]->Width(), 1) << "the GIF's first frame";
    EXPECT_NE(db.Log().find("ScreenImage图片broken.jpg读取失败"), std::string::npos);

    TSecondScreenModel &m = Shown();
    ASSERT_FALSE(m.Carousel.Empty());
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[0]);
    // Without records there is no rule to test, so each interval simply moves on to the next
    // picture.
    scheduler.Advance(8s);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[1]);
}

TEST_F(CarouselTest, AFileWhoseNameDiffersInCaseKeepsItsRecordAndItsWindow)
{
    model::TSystemImage &ended = Record("a1");
    // The start date still lies in the past, so the record is found and its picture loaded; the
    // end date is tested only when the picture's turn comes.
    ended.SystemImageEndDate = core::EncodeDate(2026, 2, 1); // its time has ended
    Record("b2", ".png");
    StoreRecords();
    Picture("A1.jpg", "JPEG", Qt::red);
    Picture("b2.png", "PNG", Qt::blue);

    TSecondScreenModel &m = Shown();
    ASSERT_EQ(m.Images().Pictures.size(), 2u);
    ASSERT_EQ(m.Images().Records->Count(), 2) << "every picture keeps the record that admitted it";
    // Records and pictures run in parallel: the entry at an index belongs to the picture at that
    // index, so neither list may drop an item alone.
    EXPECT_EQ(m.Images().Records->GetItems(0)->SystemImageId, "a1");
    EXPECT_TRUE(m.Carousel.Empty()) << "the first tick passes over the ended picture";
    scheduler.Advance(8s);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[1]);
    // The turn wraps round to the ended picture, which is passed over without clearing what is on
    // the screen.
    scheduler.Advance(8s);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[1]) << "passed over again: the picture stays";
}

TEST_F(CarouselTest, ASinglePictureShowsAtTheFirstTickAndStays)
{
    Record("only");
    StoreRecords();
    Picture("only.jpg", "JPEG");
    TSecondScreenModel &m = Shown();
    const TStillPtr first = m.Carousel.Still;
    ASSERT_NE(first, nullptr);
    // Emptied by hand so that a later tick that set the picture again would be noticed over three
    // intervals.
    m.Carousel = TScreenPicture();
    scheduler.Advance(24s);
    EXPECT_TRUE(m.Carousel.Empty()) << "later ticks change nothing";
}

TEST_F(CarouselTest, WithNoRecordActiveThePictureIsCleared)
{
    // Keeps its dates but loses its times: two of four bounds, so it may take a turn but does not
    // count as active.
    model::TSystemImage &partial = Record("half");
    partial.SystemImageStartTime = core::TDateTime();
    partial.SystemImageEndTime = core::TDateTime();
    Record("other").SystemImageWeek = "0000011"; // a Monday: not today
    StoreRecords();
    Picture("half.jpg", "JPEG");
    Picture("other.jpg", "JPEG");
    TSecondScreenModel &m = Shown();
    // Put there by hand so that the clearing has something to remove. As neither record is active,
    // the tick empties the carousel, even though the first one would pass the test for its turn.
    m.Carousel.Still = m.Images().Pictures[0];
    scheduler.Advance(8s);
    EXPECT_TRUE(m.Carousel.Empty());
}

TEST_F(CarouselTest, AGifRecordIsReadFromItsFileAtItsTurn)
{
    Record("still");
    Record("moving", ".gif");
    StoreRecords();
    Picture("still.jpg", "JPEG");
    WriteFile(program / "photo" / "moving.gif", GifBytes());
    TSecondScreenModel &m = Shown();
    ASSERT_EQ(m.Images().Pictures.size(), 2u);
    // Files are in name order, so moving.gif comes first although its record was stored second.
    EXPECT_EQ(m.Images().Files[0].filename(), "moving.gif");
    // An animated picture is given as a path with no still, and the next ordinary picture clears
    // that path again; a view can tell the two kinds apart by which one is filled.
    EXPECT_EQ(m.Carousel.AnimatedFile, program / "photo" / "moving.gif");
    EXPECT_EQ(m.Carousel.Still, nullptr);
    scheduler.Advance(8s);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[1]);
    EXPECT_TRUE(m.Carousel.AnimatedFile.empty());
}

TEST_F(CarouselTest, TheIntervalComesFromTheSaleParameterThenTheDisplaySettings)
{
    Picture("a.jpg", "JPEG");
    Picture("b.jpg", "JPEG");
    Sale().AssistScreenPictureCarousel = 5;
    settings->PoleDisplay.ImageTime = 12;
    ApplySettings();
    // The values are in seconds and a zero passes to the next source: 5 from the sale parameter,
    // then 12 from the display settings, then a built-in 8. Each Shown() enters the same model
    // again, which picks up the new interval.
    EXPECT_EQ(Shown().CarouselInterval(), 5000ms);
    Sale().AssistScreenPictureCarousel = 0;
    EXPECT_EQ(Shown().CarouselInterval(), 12000ms);
    settings->PoleDisplay.ImageTime = 0;
    ApplySettings();
    TSecondScreenModel &m = Shown();
    EXPECT_EQ(m.CarouselInterval(), 8000ms);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[0]);
    // One millisecond short of the interval nothing may change; the next one completes the 8000.
    scheduler.Advance(7999ms);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[0]);
    scheduler.Advance(1ms);
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures[1]);
}

TEST_F(CarouselTest, NewPicturesAreLoadedWhenTheScreenIsShownAfterASynchronisation)
{
    Picture("a.jpg", "JPEG");
    TSecondScreenModel &m = Shown();
    EXPECT_EQ(m.Images().Pictures.size(), 1u);
    Picture("b.jpg", "JPEG");
    // Entering the frame again does not look into the folder by itself; only the changed flag
    // makes it reload, and the reload clears the flag.
    m.EnterFrame();
    EXPECT_EQ(m.Images().Pictures.size(), 1u) << "nothing changed: the loaded pictures stay";
    state.Memos().ScreenImagesChanged = true;
    m.EnterFrame();
    EXPECT_EQ(m.Images().Pictures.size(), 2u);
    EXPECT_FALSE(state.Memos().ScreenImagesChanged.load());
    const std::string text = db.Log();
    EXPECT_NE(text.find("开始刷新副屏图片"), std::string::npos);
    EXPECT_NE(text.find("完成刷新副屏图片"), std::string::npos);
}

TEST_F(CarouselTest, APictureSetThatCannotBeReadIsToldAndEmptiesTheCarousel)
{
    Picture("a.jpg", "JPEG");
    TSecondScreenModel &m = Shown();
    ASSERT_EQ(m.Images().Pictures.size(), 1u);
    // the picture table is gone: reading the set fails as a whole
    localdb::ClearStatementCache(db.Connection());
    db.Connection() << "DROP TABLE system_image";
    localdb::FinishAutoStatement(db.Connection(), true);
    state.Memos().ScreenImagesChanged = true;
    // The box comes up inside EnterFrame, so the expectation has to be in place before that call.
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
    m.EnterFrame();
    // The picture loaded earlier goes too: a failed reload leaves an empty set and not the old
    // one.
    EXPECT_TRUE(m.Images().Pictures.empty());
    ASSERT_FALSE(prompt.Shown().empty());
    // A search held to position 0 tests only the beginning, since the error text after the bracket
    // may vary.
    EXPECT_EQ(prompt.Shown().back().text.rfind("Photo目录下图片读取失败！[", 0), 0u);
    EXPECT_EQ(prompt.Shown().back().detail, "error");
    EXPECT_EQ(db.Log().find("完成刷新副屏图片"), std::string::npos);
}

} // namespace
} // namespace secondscreentest
