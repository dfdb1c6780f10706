// The sale screen's item pictures: the local picture list fetched again, then the server's
// changed pictures page by page from the mark "分店商品图片", against the tenant server, a
// picture server on loopback and the embedded database.
#include "SyncFixture.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "fakecenter/PictureFiles.h"
#include "localdb/items/PosItemFBDao.h"
#include "model/items.h"
#include "model/organisation.h"
#include "services/organisation.h"
#include "services/positem.h"
#include "shell/wiring/SyncWiring.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/pictures/PictureFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace {

using nlohmann::json;
using synchtest::FileText;
using synchtest::kBook;
using synchtest::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// The download tests seed the fake server's picture rows, the stored mark and the POSImages
// folder, call DownloadItemPictures, and then compare files, database rows, page times and picture
// requests. The mark links one run to the next: it holds the time from which the first page is
// asked, and it moves on as pages are done. A small picture is asked for with the kResize query
// added to its address, and a request without it is for the full size. The last tests cover the
// file name and folder helpers alone, without server or database.
constexpr const char *kResize = "?x-oss-process=image/resize,m_lfit,limit_1,h_110,w_140";

// Holds the picture server and the helpers for both sides of a run: items in the host's cache and
// in pos_item, pictures on the tenant server, and the mark in the book resources.
class ItemPicturesTest : public synchtest::DownloadFixture
{
protected:
    ItemPicturesTest()
    {
        // The download puts its POSImages folder under the program folder, so this setting keeps
        // the files in the test's own directory, where Folder() looks for them.
        fakeHost.till.ProgramDir = dbDir.Path();
        // loose items and items without a standard barcode show pictures; a packaged item
        // with a "69" barcode does not
        CacheItem(1001, false, "2000001");
        // 1002 and 1003 both carry a "69" barcode and differ in the weighed flag, so the pair
        // shows that the flag decides.
        CacheItem(1002, true, "6901234567890");
        CacheItem(1003, false, "6907654321098");
        CacheItem(1004, false, "");
        CacheItem(1006, false, "");
        CacheItem(1007, false, "");
        CacheItem(1008, false, "");
        // 1005 and 1009 are left out of the cache and of pos_item; the item rules test uses 1009
        // as the item the till does not know.
        for (int num : {1001, 1002, 1003, 1004, 1006, 1007, 1008})
            StoreItem(num);
    }

    void CacheItem(int num, bool weighed, const std::string &barcode)
    {
        auto item = std::make_shared<model::TPosItem>();
        item->ItemNum = num;
        item->ItemWeightFlag = weighed;
        // An empty barcode adds no entry at all, so the item has an empty bar list and not an
        // entry with blank text.
        if (!barcode.empty())
            item->GetItemBarList()->Add()->ItemBarCode = barcode;
        fakeHost.cachedItems[num] = item;
    }
    void StoreItem(int num)
    {
        model::TPosItem item;
        item.ItemNum = num;
        item.SystemBookCode = kBook;
        item.ItemCode = "C" + std::to_string(num);
        item.ItemName = "商品" + std::to_string(num);
        item.ItemUnit = "个";
        // The row has to exist because a finished picture writes its type to pos_item, where
        // ItemImageType reads it.
        localdb::CoPosItemFBDao::Create(Session(), "Firebird")->Save(item, true);
    }

    //! The server's changes start at this time; each picture `second` seconds later.
    static core::TDateTime Base() { return core::StrToDateTime("2024-02-28 10:00:00"); }
    // The same flag is passed here and in PageTimes for the way back, so a time sent to the server
    // compares equal to the one read from a call.
    static long long Ms(core::TDateTime time) { return core::DateTimeToUnixMillis(time, true); }
    static json Picture(int item, const std::string &url, int second, const std::string &type = ".jpg",
                        bool isDefault = true)
    {
        // The date goes out as an object with a Java class name and milliseconds. With second = 3
        // the picture counts as changed at 10:00:03.
        return {{"posImageId", "I" + std::to_string(item)},
                {"systemBookCode", kBook},
                {"itemNum", item},
                {"posImageDefault", isDefault},
                {"posImageType", type},
                {"posImageUrl", url},
                {"posImageLastModdate",
                 {{"javaClass", "java.util.Date"}, {"time", Ms(core::IncSecond(Base(), second))}}}};
    }
    //! Three pictures of shown items, a second apart.
    void ServerThreePictures()
    {
        ServerPictures(json::array({Picture(1001, pictures.PictureUrl("a.jpg"), 1),
                                    Picture(1002, pictures.PictureUrl("b.jpg"), 2),
                                    Picture(1004, pictures.PictureUrl("c.jpg"), 3)}));
    }
    void ServerPictures(json list) { server.Tenant(kBook).SetDataSet("posImages", std::move(list)); }
    //! The mark was left at the time.
    void SetMark(core::TDateTime time) { SetMarkText(core::DateTimeToIsoStr(time)); }
    // Takes raw text so that a test can also store a mark that does not read as a time.
    void SetMarkText(const std::string &text)
    {
        model::TBookResource mark;
        mark.BookCode = kBook;
        mark.BookResourceName = "分店商品图片";
        mark.BookResourceParam = text;
        localdb::NewLocalService<services::IBookResourceService>()->Save(&mark);
    }
    std::string Mark()
    {
        const auto mark =
            localdb::NewLocalService<services::IBookResourceService>()->Read(kBook, "分店商品图片");
        // The marker text tells a missing row from a stored empty one, which SetMarkText("") can
        // produce.
        return mark ? mark->BookResourceParam : "<none>";
    }
    //! The times the picture pages were asked from, in order.
    std::vector<std::string> PageTimes() const
    {
        std::vector<std::string> times;
        // The fourth parameter of the call is the time asked from. at() throws when it is absent,
        // so a call of another shape fails the test instead of giving a wrong time.
        for (const auto &call : server.JournalOf("PosSynchJsonRPC.downloadPOSImage"))
            times.push_back(core::DateTimeToIsoStr(
                core::UnixMillisToDateTime(call.Params.at(3).at("time").get<long long>(), true)));
        return times;
    }
    std::string ItemImageType(int num)
    {
        std::string type;
        // The type is used only when the indicator says a value came, so a null column reads as
        // "".
        soci::indicator ind = soci::i_null;
        Session() << "SELECT pos_image_type FROM pos_item WHERE item_num = :n", soci::use(num),
            soci::into(type, ind);
        return ind == soci::i_ok ? type : "";
    }
    // Counts the item's entries in the local picture list, that is, pictures still waiting for
    // their small size.
    int LocalPictureRows(int num)
    {
        int count = 0;
        Session() << "SELECT COUNT(*) FROM pos_item_image WHERE item_num = :n", soci::use(num), soci::into(count);
        return count;
    }
    // Makes a new process for each call over the same host, so what carries from one run to the
    // next lies in the database, the folder and fakeHost. The two clients stay owned by the
    // fixture.
    synch::TLocalSyncDataProcess Process() { return {fakeHost, {retail.get(), synchClient.get(), nullptr}}; }
    fs::path Folder() const { return dbDir / "POSImages"; }
    static std::string Iso(core::TDateTime time) { return core::DateTimeToIsoStr(time); }

    fakecenter::PictureFiles pictures;
};

TEST_F(ItemPicturesTest, FirstRunAsksTheLastThirtyDaysAndKeepsTheMark)
{
    // no mark yet and nothing on the server: the empty first page ends the run as done
    EXPECT_TRUE(Process().DownloadItemPictures());

    // The host's clock is a fake one, so the start time can be computed here and compared exactly.
    const std::string thirtyDaysAgo = Iso(core::IncDay(fakeHost.clock.Now(), -30));
    EXPECT_THAT(PageTimes(), ElementsAre(thirtyDaysAgo));
    // The start time is stored even though no picture came.
    EXPECT_EQ(Mark(), thirtyDaysAgo);
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_THAT(fakeHost.progress, ElementsAre("1 正在分批次下载商品图片数据，第1批"));
}

TEST_F(ItemPicturesTest, UnreadableMarkAsksTheLastThirtyDaysAgain)
{
    // A date without a time of day counts as unreadable, just as empty text does.
    for (const char *text : {"2024-02-28", ""}) {
        // The round before has left a readable mark of its own, so the table is cleared before the
        // next text is stored.
        Session() << "DELETE FROM book_resource";
        SetMarkText(text);
        EXPECT_TRUE(Process().DownloadItemPictures()) << text;
        // The journal grows over both rounds, so only its last entry belongs to this one.
        EXPECT_EQ(PageTimes().back(), Iso(core::IncDay(fakeHost.clock.Now(), -30))) << text;
    }
}

TEST_F(ItemPicturesTest, PageFollowsTheItemRulesAndMovesTheMark)
{
    SetMark(Base());
    // Files from earlier runs: 1005 must keep its file because its row is not the default picture,
    // 1003 and 1009 must lose theirs because the till does not show them, and 1001 must swap its
    // .png for the new .jpg.
    WriteFile(Folder() / "1005.png", "kept");
    WriteFile(Folder() / "1003.jpg", "old");
    WriteFile(Folder() / "1003.gif", "old");
    WriteFile(Folder() / "1009.bmp", "old");
    WriteFile(Folder() / "1001.png", "old");
    // One row for each rule, a second apart, so the time of the last row shows in the mark whether
    // or not its picture was fetched.
    ServerPictures(json::array({
        Picture(1001, pictures.PictureUrl("a.jpg"), 1),
        Picture(1002, pictures.PictureUrl("b.JPG"), 2, ".JPG"),
        Picture(1005, pictures.PictureUrl("c.png"), 3, ".png", false), // not the default picture
        Picture(1003, pictures.PictureUrl("d.jpg"), 4),                 // a packaged item
        Picture(1009, pictures.PictureUrl("e.jpg"), 5),                 // not a cached item
        Picture(1004, pictures.Url("/fullonly/f.jpg"), 6),              // only the full size comes
        Picture(1006, pictures.PictureUrl("g.jpg"), 7, "/../x"),        // no picture type
        Picture(1007, "", 8),                                           // no address
    }));

    EXPECT_TRUE(Process().DownloadItemPictures());

    EXPECT_EQ(FileText(Folder() / "1001.jpg"), fakecenter::PictureFiles::PictureBytes("a.jpg"));
    EXPECT_FALSE(fs::exists(Folder() / "1001.png")); // the item's picture of another type goes
    EXPECT_EQ(FileText(Folder() / "1002.jpg"), fakecenter::PictureFiles::PictureBytes("b.JPG"));
    EXPECT_EQ(FileText(Folder() / "1005.png"), "kept");
    EXPECT_FALSE(fs::exists(Folder() / "1003.jpg"));
    EXPECT_FALSE(fs::exists(Folder() / "1003.gif"));
    EXPECT_FALSE(fs::exists(Folder() / "1009.bmp"));
    EXPECT_EQ(FileText(Folder() / "1004.jpg"), fakecenter::PictureFiles::PictureBytes("f.jpg"));
    EXPECT_FALSE(fs::exists(dbDir / "x"));
    EXPECT_FALSE(fs::exists(dbDir / "1006"));
    // The resized address is tried first, and the plain one follows only when that fails, which is
    // why f.jpg appears twice. The rows for 1003, 1005, 1006, 1007 and 1009 cause no request at
    // all.
    EXPECT_THAT(pictures.Requests(), ElementsAre(std::string("/pictures/a.jpg") + kResize,
                                                 std::string("/pictures/b.JPG") + kResize,
                                                 std::string("/fullonly/f.jpg") + kResize,
                                                 "/fullonly/f.jpg"));
    // a small picture counts on the item; a full-size one waits in the local list for its
    // small one
    EXPECT_EQ(ItemImageType(1001), ".jpg");
    // The server sent ".JPG"; both the stored type and the file name are in lower case.
    EXPECT_EQ(ItemImageType(1002), ".jpg");
    EXPECT_EQ(LocalPictureRows(1001), 0);
    EXPECT_EQ(ItemImageType(1004), "");
    EXPECT_EQ(LocalPictureRows(1004), 1);
    // The last row changed at second 8, so the next page is asked from second 9, 10:00:09. Skipped
    // rows count too: the row at second 8 has no address. The second page is empty and ends the
    // run with that time as the mark.
    const std::string next = Iso(core::IncSecond(Base(), 9));
    EXPECT_THAT(PageTimes(), ElementsAre(Iso(Base()), next));
    EXPECT_EQ(Mark(), next);
}

TEST_F(ItemPicturesTest, LocalListIsFetchedAgainBeforeTheServerPages)
{
    SetMark(Base());
    // The server has no pictures in this test, so the one request seen below can come only from
    // this waiting row.
    model::TPosImage waiting;
    waiting.ItemNum = 1008;
    waiting.SystemBookCode = kBook;
    waiting.PosImageType = ".bmp";
    waiting.PosImageUrl = pictures.PictureUrl("h.bmp");
    waiting.PosImageDefault = true;
    localdb::NewLocalService<services::IPOSItemService>()->SaveOrUpdatePosImage(&waiting);

    EXPECT_TRUE(Process().DownloadItemPictures());

    EXPECT_EQ(FileText(Folder() / "1008.bmp"), fakecenter::PictureFiles::PictureBytes("h.bmp"));
    EXPECT_THAT(pictures.Requests(), ElementsAre(std::string("/pictures/h.bmp") + kResize));
    // Once the small picture is there, the row leaves the local list and the type moves to the
    // item.
    EXPECT_EQ(LocalPictureRows(1008), 0);
    EXPECT_EQ(ItemImageType(1008), ".bmp");
}

TEST_F(ItemPicturesTest, UnreachablePictureServerStopsBeforeThatPicture)
{
    SetMark(Base());
    // The third address refuses the connection. This differs from the full-size case, where the
    // server answers and the run goes on.
    ServerPictures(json::array({
        Picture(1001, pictures.PictureUrl("a.jpg"), 1),
        Picture(1002, pictures.PictureUrl("b.jpg"), 2),
        Picture(1004, fakecenter::PictureFiles::RefusedUrl("/pictures/c.jpg"), 3),
        Picture(1006, pictures.PictureUrl("d.jpg"), 4),
    }));

    EXPECT_FALSE(Process().DownloadItemPictures());

    EXPECT_TRUE(fs::exists(Folder() / "1001.jpg"));
    EXPECT_TRUE(fs::exists(Folder() / "1002.jpg"));
    EXPECT_FALSE(fs::exists(Folder() / "1006.jpg"));
    // The run stops at the failure instead of skipping it, so the picture behind it is not even
    // asked for.
    EXPECT_EQ(pictures.RequestsOf("/pictures/d.jpg"), 0);
    EXPECT_THAT(PageTimes(), ElementsAre(Iso(Base())));
    // The mark is set five seconds before the time of the picture that failed: 3 - 5 = -2, which
    // is 09:59:58. The next run therefore meets that picture again, and also fetches again the two
    // already done at seconds 1 and 2.
    EXPECT_EQ(Mark(), Iso(core::IncSecond(Base(), 3 - 5)));
}

TEST_F(ItemPicturesTest, PagesGoOnFromAfterTheLastPictureOfEach)
{
    SetMark(Base());
    server.Tenant(kBook).SetPageSize(2);
    ServerThreePictures();

    EXPECT_TRUE(Process().DownloadItemPictures());

    // Page one holds seconds 1 and 2, so page two is asked from 3; it holds second 3, so page
    // three is asked from 4. Page two is not full, yet a third is asked: an empty page ends the
    // run, not a short one.
    EXPECT_THAT(PageTimes(),
                ElementsAre(Iso(Base()), Iso(core::IncSecond(Base(), 3)), Iso(core::IncSecond(Base(), 4))));
    EXPECT_EQ(pictures.Requests().size(), 3u);
    EXPECT_EQ(fakeHost.progress.back(), "3 正在分批次下载商品图片数据，第3批");
}

TEST_F(ItemPicturesTest, OversizedPageOfThirdPartyPaymentTenantEndsTheRun)
{
    SetMark(Base());
    fakeHost.lists.Set(config::tenantlist::ThirdPartyPayment, {kBook});
    ServerThreePictures();
    synch::TLocalSyncDataProcess process = Process();
    // The server's page size is left alone, so its answer of three pictures exceeds the two the
    // process allows.
    process.SetPageSize(2);

    EXPECT_FALSE(process.DownloadItemPictures());

    // The page is refused as a whole: not even its first two pictures are fetched, and the mark
    // stays so that the same span is asked again.
    EXPECT_THAT(pictures.Requests(), IsEmpty());
    EXPECT_EQ(Mark(), Iso(Base()));
}

TEST_F(ItemPicturesTest, FailedPageRaisesAndKeepsTheMarkOfThePagesDone)
{
    SetMark(Base());
    server.Tenant(kBook).SetPageSize(2);
    ServerThreePictures();
    fakecenter::TenantFault fault;
    fault.Message = "图片服务停止";
    // Lets the first page through and fails the second.
    fault.AfterCalls = 1;
    server.PlanFault("PosSynchJsonRPC.downloadPOSImage", fault);

    // The error is caught by hand because two parts of its text are checked: the download's own
    // opening words and the server's message inside them.
    try {
        Process().DownloadItemPictures();
        FAIL() << "no error raised";
    } catch (const core::Exception &error) {
        EXPECT_THAT(error.what(), ::testing::StartsWith("下载商品图片数据错误["));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("图片服务停止"));
    }
    // The first page ended at second 2, so its mark is second 3. It was stored before the second
    // page was asked and outlives the error.
    EXPECT_EQ(Mark(), Iso(core::IncSecond(Base(), 3)));
}

TEST_F(ItemPicturesTest, DataSyncScreenRunsTheDownloadInADataJobOfItsOwn)
{
    SetMark(Base());
    ServerPictures(json::array({Picture(1001, pictures.PictureUrl("a.jpg"), 1)}));
    // The adapter calls this to get the parts of a run. The host is handed over as a unique_ptr,
    // so fakeHost cannot be passed; a new recording host gets the same folder and cached items
    // instead.
    shell::TSyncEnginesAdapter adapter([&](shell::ISyncEngines::Progress) {
        shell::TSyncRunParts parts;
        auto recording = std::make_unique<synchtest::RecordingHost>();
        recording->till.ProgramDir = dbDir.Path();
        recording->cachedItems = fakeHost.cachedItems;
        parts.Host = std::move(recording);
        parts.Retail = services::CoRetailPosRpcService::Create(*host);
        parts.Synch = services::rpc::CoSynchRpcService::Create(*host);
        return parts;
    });

    EXPECT_TRUE(adapter.DownloadItemPictures(nullptr));

    // The clients are made for this run, so a login comes first. The second page call is the empty
    // one that ends the download.
    EXPECT_THAT(Calls(), ElementsAre("PosSynchJsonRPC.loginBranch", "PosSynchJsonRPC.downloadPOSImage",
                                     "PosSynchJsonRPC.downloadPOSImage"));
    EXPECT_TRUE(fs::exists(Folder() / "1001.jpg"));
}

// The names the till gives picture files: never a path from the server's text.
struct TNameCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    const char *id;
    const char *type;
    const char *expected;
};

// An empty expected name means the id or type is refused. An accepted type is brought to one form:
// "gif" gains its dot and ".JPEG" becomes ".jpeg". The whole type is compared, so ".jpg.exe" fails
// although it begins with a known one.
const TNameCase kNameCases[] = {
    {"PlainId", "P-1_a", ".jpg", "P-1_a.jpg"},
    {"TypeLowerCased", "P1", ".JPEG", "P1.jpeg"},
    {"TypeWithoutDot", "P1", "gif", "P1.gif"},
    {"ParentInId", "../a", ".jpg", ""},
    {"SlashInId", "a/b", ".jpg", ""},
    {"EmptyId", "", ".jpg", ""},
    {"IdTooLong", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ".jpg", ""},
    {"PathAsType", "P1", "/../x", ""},
    {"OtherType", "P1", ".exe", ""},
    {"DoubleType", "P1", ".jpg.exe", ""},
};

class PictureNameTest : public ::testing::TestWithParam<TNameCase>
{};

TEST_P(PictureNameTest, NamesOnlyCheckedIdsAndTypes)
{
    EXPECT_EQ(synch::pictures::SystemImageName(GetParam().id, GetParam().type), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(PictureFilesTest, ItemNamesAndFolderChecks)
{
    EXPECT_EQ(synch::pictures::ItemPictureName(1001, ".PNG"), "1001.png");
    // A negative item number gives no name, just as an unknown type does.
    EXPECT_EQ(synch::pictures::ItemPictureName(-1, ".png"), "");
    EXPECT_EQ(synch::pictures::ItemPictureName(1, "/../x"), "");
    const fs::path folder = "/till/POSImages";
    EXPECT_TRUE(synch::pictures::LiesInFolder(folder, folder / "1.jpg"));
    // The path starts with the folder's text but leads out of it, so the ".." has to be resolved
    // before comparing.
    EXPECT_FALSE(synch::pictures::LiesInFolder(folder, folder / ".." / "1.jpg"));
    // Only files directly in the folder count; a file in a subfolder does not.
    EXPECT_FALSE(synch::pictures::LiesInFolder(folder, folder / "sub" / "1.jpg"));
    // A plain comparison of the leading text would accept this neighbouring folder.
    EXPECT_FALSE(synch::pictures::LiesInFolder(folder, "/till/POSImagesX/1.jpg"));
    EXPECT_FALSE(synch::pictures::LiesInFolder(folder, folder));
}

} // namespace
