// The day's packaged download from a packed file served over loopback, built here: a good
// package joined and saved with its folder removed afterwards; packages that are cut, damaged,
// not packed at all or that name files outside their folder, each refused with a clear log
// line and nothing of them saved or left behind; and the users' pictures of the tenants that
// show them.
#include "SyncFixture.h"
#include "fakecenter/FakeCenter.h"
#include "model/organisation.h"
#include "model/state.h"
#include "model/SynchSets.h"
#include "model/sync.h"
#include "support/PackageFiles.h"

#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

namespace {

using synchtest::kBook;
using testsupport::ZipOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;
namespace fs = std::filesystem;

json DateOf(long long ms)
{
    return {{"javaClass", "java.util.Date"}, {"time", ms}};
}

//! A package file: {"list":[one set]} with the list under its key.
std::string SetFile(const char *name, const char *key, json list)
{
    json set = {{"systemBookCode", kBook}, {"branchNum", 3}, {"synchBasicItemName", name},
                {key, {{"list", std::move(list)}}}};
    return json{{"list", json::array({set})}}.dump();
}

std::string Items(std::initializer_list<int> nums)
{
    json list = json::array();
    for (int num : nums)
        list.push_back({{"itemNum", num},
                        {"systemBookCode", kBook},
                        {"itemCode", "I" + std::to_string(num)},
                        {"itemName", "包装商品" + std::to_string(num)},
                        {"itemUnit", "个"},
                        {"itemRegularPrice", 5.5},
                        {"itemDelTag", false},
                        {"itemLastEditTime", DateOf(1709254800000LL)}});
    return SetFile("商品项目", "posItems", list);
}

std::string Prices(std::initializer_list<int> nums)
{
    json list = json::array();
    for (int num : nums)
        list.push_back({{"systemBookCode", kBook},
                        {"branchNum", 3},
                        {"itemNum", num},
                        {"storeMatrixRegularPrice", 4.5},
                        {"storeMatrixLastEditTime", DateOf(1709254800000LL)}});
    return SetFile("分店分类属性", "storeMatrixs", list);
}

std::string Resources()
{
    return SetFile("帐套资源", "bookResources",
                   json::array({{{"systemBookCode", kBook},
                                 {"bookResourceName", "包装资源"},
                                 {"bookResourceParam", "<包装/>"}}}));
}

//! The package of two item parts, the branch prices, the book resources and a file of no set.
std::vector<testsupport::TPackageEntry> GoodEntries()
{
    return {{"商品项目_1.json", Items({1, 2})},
            {"商品项目_2.json", Items({3})},
            {"分店分类属性.json", Prices({1, 2, 3})},
            {"帐套资源.json", Resources()},
            {"说明.txt", "not a set"}};
}

class PackagedDownloadTest : public synchtest::DownloadFixture
{
protected:
    PackagedDownloadTest()
    {
        fakeHost.till.ProgramDir = dbDir.Path();
        files.Get("/oss/pack.zip", [this](const httplib::Request &, httplib::Response &res) {
            ++packageCalls;
            res.status = packageStatus;
            res.set_content(package, "application/zip");
        });
        files.Get(R"(/p/(\w+)\.(\w+))", [](const httplib::Request &req, httplib::Response &res) {
            if (req.matches[1] == "missing") {
                res.status = 404;
                return;
            }
            res.set_content("picture " + std::string(req.matches[1]), "image/png");
        });
        files.Start(0);
        server.Tenant(kBook).SetDataSet("ossUrl", Url("/oss/pack.zip"));
    }

    std::string Url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(files.Port()) + path;
    }
    fs::path Datas() const { return dbDir / "Datas"; }
    fs::path Folder() const { return Datas() / "20240301"; }
    fs::path Packed() const { return Datas() / "20240301.zip"; }
    int ResourceRows()
    {
        int count = 0;
        Session() << "SELECT COUNT(*) FROM book_resource WHERE book_resource_name = '包装资源'",
            soci::into(count);
        return count;
    }

    fakecenter::FakeCenter files;
    std::string package = ZipOf(GoodEntries());
    int packageStatus = 200;
    int packageCalls = 0;
};

TEST_F(PackagedDownloadTest, AGoodPackageIsJoinedSavedAndItsFilesRemovedWhileThePackedFileStays)
{
    EXPECT_TRUE(Engine().DownloadOssPackage());

    EXPECT_EQ(Rows("pos_item"), 3);
    EXPECT_EQ(Rows("store_matrix"), 3);
    EXPECT_EQ(ResourceRows(), 1);
    EXPECT_THAT(fakeHost.progress, ElementsAre("40 正在下载基础资料...", "75 正在备份商品项目",
                                               "80 正在备份分店分类属性", "85 正在备份帐套资源"));
    const std::string log = LogText();
    // the parts are walked from the last name to the first, the count logged after each
    EXPECT_LT(log.find("商品信息：1"), log.find("商品信息：3"));
    EXPECT_THAT(log, HasSubstr("分店分类信息：3"));
    EXPECT_THAT(log, HasSubstr("完成解析Oss数据"));
    EXPECT_FALSE(fs::exists(Folder()));
    EXPECT_TRUE(fs::exists(Packed()));
    EXPECT_EQ(packageCalls, 1);

    // the day's packed file is not downloaded again
    EXPECT_TRUE(Engine().DownloadOssPackage());
    EXPECT_EQ(packageCalls, 1);
    EXPECT_EQ(Rows("pos_item"), 3);
}

TEST_F(PackagedDownloadTest, ABadPackageIsRefusedWithNothingOfItSavedOrLeftBehind)
{
    const std::string good = ZipOf(GoodEntries());
    // bytes of the first file's packed data changed (past its local header)
    std::string damaged = good;
    const std::size_t data = good.find("商品项目_1.json") + std::string("商品项目_1.json").size() + 64;
    for (std::size_t i = data; i < data + 16; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    auto withEntry = [](const char *name, std::string bytes = Items({9})) {
        auto entries = GoodEntries();
        entries.push_back({name, std::move(bytes)});
        return ZipOf(entries);
    };
    struct Case
    {
        const char *what;
        std::string bytes;
        int status;
        const char *logged;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() - 40), 200, "解压oss文件失败：压缩包无法打开"},
        {"damaged", damaged, 200, "解压oss文件失败：压缩包"},
        {"not packed", "this is no package", 200, "解压oss文件失败：压缩包无法打开"},
        {"outside its folder", withEntry("../商品项目_9.json"), 200, "压缩包内文件名不安全：../商品项目_9.json"},
        {"absolute name", withEntry("/tmp/商品项目_9.json"), 200, "压缩包内文件名不安全：/tmp/商品项目_9.json"},
        {"not found", "", 404, "HTTP 404"},
        // 8 MB that pack into a few kilobytes: a thousand to one, as no real package packs
        {"a zip bomb", withEntry("商品项目_9.json", std::string(8 << 20, ' ')), 200,
         "解压oss文件失败：压缩包压缩比异常"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        package = c.bytes;
        packageStatus = c.status;
        const int callsBefore = packageCalls;

        EXPECT_FALSE(Engine().DownloadOssPackage());

        EXPECT_EQ(packageCalls, callsBefore + 1);
        EXPECT_EQ(Rows("pos_item"), 0);
        EXPECT_EQ(Rows("store_matrix"), 0);
        EXPECT_EQ(ResourceRows(), 0);
        EXPECT_THAT(LogText(), HasSubstr(c.logged));
        EXPECT_THAT(LogText(), HasSubstr("解析oss文件失败， 走正常数据同步流程"));
        // nothing half-written: no folder, no work files, and the broken file is gone so
        // that the next try downloads it again
        std::set<std::string> left;
        for (const auto &entry : fs::directory_iterator(Datas()))
            left.insert(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << *left.begin();
        EXPECT_FALSE(fs::exists(dbDir / "商品项目_9.json"));
        EXPECT_FALSE(fs::exists("/tmp/商品项目_9.json"));
    }
}

TEST_F(PackagedDownloadTest, NoAddressAnEmptyPackageOrOneWithoutThePricesAnswersFalse)
{
    server.Tenant(kBook).SetDataSet("ossUrl", nullptr);
    EXPECT_FALSE(Engine().DownloadOssPackage());
    EXPECT_EQ(packageCalls, 0);
    EXPECT_FALSE(fs::exists(Datas()));

    server.Tenant(kBook).SetDataSet("ossUrl", Url("/oss/pack.zip"));
    package = ZipOf({{"说明.txt", "only JSON files are taken"}});
    EXPECT_FALSE(Engine().DownloadOssPackage());
    EXPECT_THAT(LogText(), HasSubstr("未找到本地oss文件，走正常数据同步流程"));
    EXPECT_EQ(Rows("pos_item"), 0);

    // without its branch prices the package would leave them out for the day: not applied,
    // though the items it held stay saved
    fs::remove(Packed());
    package = ZipOf({{"商品项目_1.json", Items({1, 2})}});
    EXPECT_FALSE(Engine().DownloadOssPackage());
    EXPECT_THAT(LogText(), HasSubstr("oss文件缺少数据项[分店分类属性]，走正常数据同步流程"));
    EXPECT_EQ(Rows("pos_item"), 2);
}

TEST_F(PackagedDownloadTest, TheFirstDownloadOfTheDayTakesThePackageAndFallsBackWithoutIt)
{
    SetBookAndBranch();
    server.Tenant(kBook).SetDataSet("branchMatrix", {{"systemBookCode", kBook}, {"branchNum", 3}});
    server.AddGeneratedItems(kBook, 30);
    fakeHost.lists.Set(config::tenantlist::PackageTenants, {kBook});
    auto run = [&](bool firstOfDay) {
        try {
            Engine().DownloadBaseData(firstOfDay);
            return std::string();
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
    };
    // without an earlier successful download the package is never tried
    ASSERT_EQ(run(true), "");
    EXPECT_EQ(packageCalls, 0);
    const int itemPages = CallsOf("PosBasicDataRPC.findPosItem");
    const int pricePages = CallsOf("PosBasicDataRPC.findStoreMatrix");
    ASSERT_GT(itemPages, 0);

    // a broken package: the sets are fetched one by one as always
    package = "broken";
    ASSERT_EQ(run(true), "");
    EXPECT_EQ(packageCalls, 1);
    EXPECT_GT(CallsOf("PosBasicDataRPC.findPosItem"), itemPages);
    const int itemPagesAfter = CallsOf("PosBasicDataRPC.findPosItem");
    const int pricePagesAfter = CallsOf("PosBasicDataRPC.findStoreMatrix");
    EXPECT_GT(pricePagesAfter, pricePages);

    // a good one replaces the item and price downloads; the screen's call never tries it
    package = ZipOf(GoodEntries());
    ASSERT_EQ(run(true), "");
    EXPECT_EQ(packageCalls, 2);
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findPosItem"), itemPagesAfter);
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findStoreMatrix"), pricePagesAfter);
    std::string name;
    Session() << "SELECT item_name FROM pos_item WHERE item_num = 1", soci::into(name);
    EXPECT_EQ(name, "包装商品1");
    ASSERT_EQ(run(false), "");
    EXPECT_EQ(packageCalls, 2);
}

std::unique_ptr<model::TAppUser> User(int num, const std::string &url, int state = 1, bool deleted = false)
{
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = num;
    user->AppUserCode = "U" + std::to_string(num);
    user->AppUserName = "用户" + std::to_string(num);
    user->OssUrl = url;
    user->AppUserDelTag = deleted;
    user->BookCode = kBook;
    user->BranchNum = 3;
    auto code = std::make_unique<model::TState>();
    code->Code = state;
    user->SetAppUserState(std::move(code));
    return user;
}

TEST_F(PackagedDownloadTest, TheUsersPicturesReplaceTheOldOnesForTheTenantsThatShowThem)
{
    const fs::path photos = dbDir / "appuserPhone";
    fs::create_directories(photos);
    std::ofstream(photos / "77.png") << "old";

    auto users = std::make_unique<model::TAppUserArray>();
    users->Add(User(1, Url("/p/one.png")));
    users->Add(User(2, Url("/p/missing.jpg")));      // does not arrive: logged, the rest go on
    users->Add(User(3, Url("/p/three.png"), 1, true)); // deleted
    users->Add(User(4, Url("/p/four.png"), 2));       // not active
    users->Add(User(5, ""));                          // no picture
    users->Add(User(6, Url("/p/six.png?../../escaped"))); // no plain extension
    users->Add(User(7, Url("/p/seven.exe")));          // not a picture's extension
    users->Add(User(8, Url("/p/eight.JPG")));
    auto set = model::MakeSynchBasic(kBook, 3, "分店用户", fakeHost.clock.Now(), model::NewSynchDigestId());
    set->SetAppUserList(std::move(users));

    Engine().SaveSynchBasic(*set);

    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(photos))
        names.insert(entry.path().filename().string());
    EXPECT_THAT(names, ElementsAre("1.png", "8.jpg"));
    std::ifstream in(photos / "1.png");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "picture one");
    EXPECT_THAT(LogText(), HasSubstr(Url("/p/missing.jpg") + "转图片失败"));
    EXPECT_FALSE(fs::exists(dbDir / "escaped"));

    // a tenant outside the list keeps the folder as it is
    fakeHost.lists.Set(config::tenantlist::UserPhotoTenants, {});
    auto again = model::MakeSynchBasic(kBook, 3, "分店用户", fakeHost.clock.Now(), model::NewSynchDigestId());
    auto one = std::make_unique<model::TAppUserArray>();
    one->Add(User(9, Url("/p/nine.png")));
    again->SetAppUserList(std::move(one));
    Engine().SaveSynchBasic(*again);
    EXPECT_TRUE(fs::exists(photos / "1.png"));
    EXPECT_FALSE(fs::exists(photos / "9.png"));
}

} // namespace
