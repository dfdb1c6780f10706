// The second screen's pictures: the branch's list from the sync server and the templates from
// the retail server stored in place of the old list, the files of "photo" and "LOGO.bmp" kept in
// step, against the tenant server, a picture server on loopback and the embedded database.
#include "SyncFixture.h"
#include "core/Exception.h"
#include "fakecenter/PictureFiles.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "shell/wiring/SyncWiring.h"
#include "sync/pictures/AssistScreenImages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace {

using nlohmann::json;
using synchtest::FileText;
using synchtest::kBook;
using synchtest::WriteFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

//! A list inside a record, as the servers nest one.
json NestedList(json records)
{
    return {{"list", std::move(records)}};
}

class AssistScreenImagesTest : public synchtest::DownloadFixture
{
protected:
    AssistScreenImagesTest()
    {
        fakeHost.till.ProgramDir = dbDir.Path();
        auto branch = std::make_shared<model::TBranch>();
        branch->BranchNum = 3;
        branch->BranchRegionNum = 7;
        fakeHost.currentBranch = branch;
        // region 7 lies in 6; 9 lies in 7; 8 stands apart
        auto regions = std::make_shared<model::TBranchRegionArray>();
        for (auto [num, parent] : {std::pair{6, 0}, {7, 6}, {9, 7}, {8, 0}}) {
            model::TBranchRegion *region = regions->Add();
            region->BranchRegionNum = num;
            region->ParentRegionNum = parent;
        }
        fakeHost.regions = regions;
        SetPictures(json::array());
    }

    json Picture(const std::string &id, int region, const std::string &refType = "区域",
                 const std::string &url = {}) const
    {
        return {{"systemImageId", id},
                {"systemBookCode", kBook},
                {"systemImageType", ".jpg"},
                {"systemImageKind", "图片"},
                {"systemImageUrl", url.empty() ? pictures.PictureUrl(id + ".jpg") : url},
                {"systemImageRegion", region},
                {"systemImageRefType", refType}};
    }
    json Logo(const std::string &id) const
    {
        return {{"systemImageId", id},
                {"systemBookCode", kBook},
                {"systemImageType", ".bmp"},
                {"systemImageKind", "QR_Code_Bmp"},
                {"systemImageUrl", pictures.PictureUrl(id + ".bmp")},
                {"systemImageRegion", 0}};
    }
    //! A template picture in the retail server's form (the file type under "systemImageSuffix").
    json TemplatePicture(const std::string &id, int width = 800, int height = 600) const
    {
        return {{"systemImageId", id},
                {"systemBookCode", kBook},
                {"systemImageSuffix", ".jpg"},
                {"systemImageType", "模板"},
                {"systemImageUrl", pictures.PictureUrl(id + ".jpg")},
                {"systemImageWidth", width},
                {"systemImageHeight", height}};
    }
    void SetPictures(json list) { server.Tenant(kBook).SetDataSet("systemImages", std::move(list)); }
    void SetTemplates(json list) { server.Tenant(kBook).SetDataSet("assistScreenTemplates", std::move(list)); }

    void Run(bool showBranchImages = true)
    {
        synch::TLocalRetailDataProcess engine = Engine();
        engine.SetPictureOptions(options);
        engine.DownloadAssistScreenImages(showBranchImages);
    }
    std::vector<std::string> StoredIds()
    {
        std::vector<std::string> ids;
        const auto stored = localdb::TLocalSystemImageService().FindByBook(kBook);
        for (int i = 0; stored && i < stored->Count(); ++i)
            ids.push_back(stored->GetItems(i)->SystemImageId);
        return ids;
    }
    std::unique_ptr<model::TSystemImage> Stored(const std::string &id)
    {
        const auto stored = localdb::TLocalSystemImageService().FindByBook(kBook);
        for (int i = 0; stored && i < stored->Count(); ++i)
            if (stored->GetItems(i)->SystemImageId == id)
                return std::unique_ptr<model::TSystemImage>(stored->ReleaseItem(i));
        return nullptr;
    }
    std::vector<std::string> PhotoFiles() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(Photo()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Photo() const { return dbDir / "photo"; }
    fs::path LogoFile() const { return dbDir / "LOGO.bmp"; }

    fakecenter::PictureFiles pictures;
    platform::fetch::TFetchOptions options = platform::fetch::PictureOptions();
};

// Which pictures a branch shows: its own alone, or with those of all branches and of its
// region and the regions above it.
struct TRegionCase
{
    const char *name;
    bool showBranchImages;
    bool branchHasOwnPicture;
    std::vector<std::string> shown;
};

class AssistScreenRegionTest : public AssistScreenImagesTest,
                               public ::testing::WithParamInterface<TRegionCase>
{};

TEST_P(AssistScreenRegionTest, KeepsThePicturesThatReachTheBranch)
{
    json list = json::array({Picture("A", 0), Picture("C", 5, "门店"), Picture("D", 7), Picture("E", 6),
                             Picture("F", 8), Picture("G", 9),
                             // another branch whose number is that of the till's region
                             Picture("H", 7, "门店")});
    if (GetParam().branchHasOwnPicture)
        list.push_back(Picture("B", 3, "门店"));
    SetPictures(list);

    Run(GetParam().showBranchImages);

    EXPECT_THAT(StoredIds(), ElementsAreArray(GetParam().shown));
    std::vector<std::string> files;
    for (const std::string &id : GetParam().shown)
        files.push_back(id + ".jpg");
    std::sort(files.begin(), files.end());
    EXPECT_THAT(PhotoFiles(), ElementsAreArray(files));
    EXPECT_EQ(fakeHost.screenImageChanges, 1);
    EXPECT_THAT(fakeHost.progress, ElementsAre("10 正在下载辅屏图片数据", "10 下载辅屏图片数据完成"));
}

INSTANTIATE_TEST_SUITE_P(Regions, AssistScreenRegionTest,
                         ::testing::Values(TRegionCase{"OwnPicturesOnly", false, true, {"B"}},
                                           TRegionCase{"OwnWithRegions", true, true, {"A", "D", "E", "B"}},
                                           TRegionCase{"NoOwnPictures", false, false, {"A", "D", "E"}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AssistScreenImagesTest, EmptyListEmptiesThePhotoFolder)
{
    WriteFile(Photo() / "old.jpg", "old");
    WriteFile(Photo() / "notes.txt", "old");

    Run();

    EXPECT_THAT(PhotoFiles(), IsEmpty());
    EXPECT_THAT(StoredIds(), IsEmpty());
}

TEST_F(AssistScreenImagesTest, PresentFilesStayAndUnnamedFilesGo)
{
    WriteFile(Photo() / "P1.jpg", "present");
    WriteFile(Photo() / "stray.jpg", "stray");
    SetPictures(json::array({Picture("P1", 0), Picture("P2", 0)}));

    Run();

    EXPECT_EQ(FileText(Photo() / "P1.jpg"), "present");
    EXPECT_EQ(FileText(Photo() / "P2.jpg"), fakecenter::PictureFiles::PictureBytes("P2.jpg"));
    EXPECT_THAT(PhotoFiles(), ElementsAre("P1.jpg", "P2.jpg"));
    EXPECT_THAT(pictures.Requests(), ElementsAre("/pictures/P2.jpg"));
}

TEST_F(AssistScreenImagesTest, ReadTimeOutStopsThePlainPicturesButNotTheTemplates)
{
    options.ReadTimeout = std::chrono::milliseconds(200);
    SetPictures(json::array({Picture("P1", 0, "区域", pictures.Url("/stall/P1.jpg")), Picture("P2", 0)}));
    SetTemplates(json::array({{{"assistScreenType", "ASSIST"}, {"systemImages", NestedList(json::array({TemplatePicture("T1")}))}}}));

    Run();

    EXPECT_EQ(pictures.RequestsOf("/pictures/P2.jpg"), 0);
    EXPECT_EQ(pictures.RequestsOf("/pictures/T1.jpg"), 1);
    EXPECT_THAT(StoredIds(), ElementsAre("P1", "P2", "T1"));
}

TEST_F(AssistScreenImagesTest, TemplatePicturesTakeTheirScheduleAndFitTheScreen)
{
    const json dateFrom = {{"javaClass", "java.util.Date"}, {"time", 1709251200000LL}};
    SetTemplates(json::array({
        {{"assistScreenType", "ASSIST"},
         {"assistScreenDateFrom", dateFrom},
         {"monActived", false},
         {"systemImages", NestedList(json::array({TemplatePicture("T1"), TemplatePicture("T2")}))}},
        {{"assistScreenType", "OTHER"}, {"systemImages", NestedList(json::array({TemplatePicture("X1")}))}},
        // the last template is walked first; its pictures are kept once
        {{"assistScreenType", "ASSIST"},
         {"systemImages", NestedList(json::array({TemplatePicture("T2"), TemplatePicture("T3", 2560, 1440)}))}},
    }));

    Run();

    EXPECT_THAT(StoredIds(), ElementsAre("T2", "T3", "T1"));
    EXPECT_EQ(Stored("T2")->SystemImageWeek, "1111111");
    EXPECT_EQ(Stored("T1")->SystemImageWeek, "0111111");
    EXPECT_EQ(core::DateTimeToUnixMillis(Stored("T1")->SystemImageStartDate, true), 1709251200000LL);
    EXPECT_EQ(pictures.RequestsOf("/pictures/X1.jpg"), 0);
    EXPECT_THAT(pictures.Requests(),
                ElementsAre("/pictures/T2.jpg",
                            "/pictures/T3.jpg?x-oss-process=image/resize,m_lfit,limit_1,h_768,w_1024",
                            "/pictures/T1.jpg"));
}

TEST_F(AssistScreenImagesTest, PicturesThatCannotNameAFileAreLeftOut)
{
    json bad = Picture("../a", 0);
    json badType = Picture("B1", 0);
    badType["systemImageType"] = "/../x";
    SetPictures(json::array({bad, badType, Picture("P1", 0)}));

    Run();

    EXPECT_THAT(StoredIds(), ElementsAre("P1"));
    EXPECT_THAT(PhotoFiles(), ElementsAre("P1.jpg"));
    EXPECT_FALSE(fs::exists(dbDir / "a.jpg"));
    EXPECT_THAT(pictures.Requests(), ElementsAre("/pictures/P1.jpg"));
}

TEST_F(AssistScreenImagesTest, LogoIsFetchedWhenNewAndDeletedWhenRemoved)
{
    SetPictures(json::array({Logo("L1"), Picture("P1", 0)}));
    Run();
    EXPECT_EQ(FileText(LogoFile()), fakecenter::PictureFiles::PictureBytes("L1.bmp"));
    EXPECT_THAT(StoredIds(), ElementsAre("P1", "L1"));

    // the same logo again: its file stays as it is
    Run();
    EXPECT_EQ(pictures.RequestsOf("/pictures/L1.bmp"), 1);

    SetPictures(json::array({Picture("P1", 0)}));
    Run();
    EXPECT_FALSE(fs::exists(LogoFile()));
    EXPECT_EQ(fakeHost.screenImageChanges, 3);
}

TEST_F(AssistScreenImagesTest, FailedListRaisesAndKeepsTheStoredSet)
{
    SetPictures(json::array({Picture("P1", 0)}));
    Run();
    fakecenter::TenantFault fault;
    fault.Message = "服务停止";
    server.PlanFault("PosSynchJsonRPC.downloadPOSSystemImage", fault);

    try {
        Run();
        FAIL() << "no error raised";
    } catch (const core::Exception &error) {
        EXPECT_THAT(error.what(), ::testing::StartsWith("下载辅屏图片数据错误["));
    }
    EXPECT_THAT(StoredIds(), ElementsAre("P1"));
    EXPECT_THAT(PhotoFiles(), ElementsAre("P1.jpg"));
}

TEST_F(AssistScreenImagesTest, StartedTillStoresThePicturesBesideTheProgramAndTellsTheSecondScreen)
{
    synchtest::StartedTill started;
    shell::TAppContext &context = started.context;
    const fs::path programDir = started.programDir.Path();
    SetPictures(json::array({Picture("P1", 0)}));
    SetTemplates(json::array(
        {{{"assistScreenType", "ASSIST"}, {"systemImages", NestedList(json::array({TemplatePicture("T1", 4000, 3000)}))}}}));
    ASSERT_FALSE(context.Session().Memos().ScreenImagesChanged.load());

    started.steps.ScreenSize = [] { return std::pair{1280, 1024}; };
    const std::unique_ptr<synch::ISyncHost> shellHost = shell::MakeShellSyncHost(started.steps, context);
    synch::TLocalRetailDataProcess engine(
        *shellHost, {retail.get(), synchClient.get(), nullptr, nullptr, member.get(), biz.get(), urlText, nullptr, nullptr, {}});
    engine.DownloadAssistScreenImages(false);

    EXPECT_TRUE(fs::exists(programDir / "photo" / "P1.jpg"));
    EXPECT_TRUE(fs::exists(programDir / "photo" / "T1.jpg"));
    EXPECT_THAT(StoredIds(), ElementsAre("P1", "T1"));
    EXPECT_TRUE(context.Session().Memos().ScreenImagesChanged.load());
    // the oversized template picture is asked fitted into the main window's screen
    EXPECT_EQ(pictures.Requests().back(), "/pictures/T1.jpg?x-oss-process=image/resize,m_lfit,limit_1,h_1024,w_1280");
}

struct TSubRegionCase
{
    const char *name;
    int region;
    std::vector<int> reached;
};

class SubRegionTest : public ::testing::TestWithParam<TSubRegionCase>
{};

TEST_P(SubRegionTest, CollectsTheRegionAndItsDescendantsOnce)
{
    // 1 holds 2 and 3, 2 holds 4; 5 and 6 hold each other
    model::TBranchRegionArray regions;
    for (auto [num, parent] : {std::pair{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 6}, {6, 5}}) {
        model::TBranchRegion *region = regions.Add();
        region->BranchRegionNum = num;
        region->ParentRegionNum = parent;
    }
    EXPECT_THAT(synch::CollectSubRegions(regions, GetParam().region), ElementsAreArray(GetParam().reached));
}

INSTANTIATE_TEST_SUITE_P(Trees, SubRegionTest,
                         ::testing::Values(TSubRegionCase{"Root", 1, {1, 2, 4, 3}},
                                           TSubRegionCase{"Leaf", 4, {4}},
                                           TSubRegionCase{"Unknown", 9, {}},
                                           TSubRegionCase{"Cycle", 5, {5, 6}}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
