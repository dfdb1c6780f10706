// The local camera service played by fakecenter on loopback: the feedback's exact query and
// header, its replies (status, not JSON, too late, nobody listening), a recognition's answer, and
// the download of the payment platform's candidate pictures.
#include "RecognitionFixture.h"

#include "devices/recognition/CameraServiceClient.h"
#include "devices/recognition/workers/RecognitionWorkers.h"
#include "fakecenter/FakeCenter.h"
#include "platform/JobRunner.h"
#include "platform/SettingsFile.h"

#include <httplib.h>

#include <future>

namespace devices::recognition::testing {
namespace {

class CameraServiceTest : public RecognitionTest
{
protected:
    CameraServiceTest()
    {
        center.Get("/api/call", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard guard(lock);
                targets.push_back(req.target);
                contentTypes.push_back(req.get_header_value("Content-Type"));
            }
            if (delayed)
                release.get_future().wait();
            res.set_content(reply, "application/json");
        });
        for (const char *name : {"/a.png", "/b.png", "/c.png"})
            center.Get(name, [this](const httplib::Request &req, httplib::Response &res) {
                {
                    std::lock_guard guard(lock);
                    targets.push_back(req.target);
                }
                res.set_content("PNG-" + req.path, "image/png");
            });
        port = center.Start();
    }
    ~CameraServiceTest() override
    {
        if (delayed)
            release.set_value();
        center.Stop();
    }

    TCameraServiceSettings Service() const
    {
        TCameraServiceSettings settings;
        settings.Port = port;
        return settings;
    }
    std::vector<std::string> Targets()
    {
        std::lock_guard guard(lock);
        return targets;
    }

    fakecenter::FakeCenter center;
    int port = 0;
    std::mutex lock;
    std::vector<std::string> targets;
    std::vector<std::string> contentTypes;
    std::string reply = R"({"status":0,"message":""})";
    bool delayed = false;
    std::promise<void> release;
};

TDataBackRequest Apples(std::string session)
{
    TDataBackRequest request;
    request.ShopCode = 12;
    request.SessionId = std::move(session);
    request.OriginGoodsIds = "2001,2002";
    request.DisplayType = "sku";
    request.DisplayId = "00451";
    request.DisplayName = "青 苹果";
    request.SettleType = "sku";
    request.SettleId = "00451";
    request.SettleName = "青 苹果";
    return request;
}

TEST_F(CameraServiceTest, TheFeedbackArrivesAsTheExactQueryWithEveryValueEncoded)
{
    TAIFourCallService::Run(Service(), Apples("S-7"));
    TAIFourCallService::Run(Service(), Apples("A&B=1"));
    const auto sent = Targets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "/api/call?className=CameraAiService&methodName=DataBack&sessionId=S-7"
                       "&shopCode=12&originGoodsIds=2001%2c2002&displayType=sku&displayId=00451"
                       "&displayName=%e9%9d%92+%e8%8b%b9%e6%9e%9c&settleType=sku&settleId=00451"
                       "&settleName=%e9%9d%92+%e8%8b%b9%e6%9e%9c");
    EXPECT_NE(sent[1].find("&sessionId=A%26B%3d1&shopCode=12"), std::string::npos) << sent[1];
    EXPECT_EQ(contentTypes[0], "application/json");
    EXPECT_TRUE(logs.Contains("start feedback ai"));
    EXPECT_TRUE(logs.Contains("feed_Result:{\"status\":0"));
    EXPECT_EQ(logs.Count("end feedback ai"), 2u);
}

TEST_F(CameraServiceTest, EachReplyOfTheFeedbackIsLoggedByItsKind)
{
    reply = R"({"status":2,"message":"busy?"})";
    TAIFourCallService::Run(Service(), Apples("S-1"));
    EXPECT_TRUE(logs.Contains("error feedback ai:busy")) << "every \"?\" is removed first";
    EXPECT_FALSE(logs.Contains("busy?"));

    reply = "<html>oops</html>";
    TAIFourCallService::Run(Service(), Apples("S-2"));
    EXPECT_TRUE(logs.Contains("feed_Result:<html>"));
    EXPECT_EQ(logs.Count("error feedback ai"), 2u);
}

TEST_F(CameraServiceTest, AFeedbackTooLateOrUnheardIsLostWithNothingLogged)
{
    delayed = true;
    TCameraServiceSettings slow = Service();
    slow.ConnectTimeoutMs = 200;
    slow.TotalTimeoutMs = 200;
    TAIFourCallService::Run(slow, Apples("S-3"));
    EXPECT_EQ(Targets().size(), 1u) << "the request went out";
    EXPECT_FALSE(logs.Contains("feed_Result:"));
    EXPECT_FALSE(logs.Contains("error feedback ai"));

    fakecenter::FakeCenter closed;
    TCameraServiceSettings nobody = Service();
    nobody.Port = closed.Start();
    closed.Stop();
    TAIFourCallService::Run(nobody, Apples("S-4"));
    EXPECT_FALSE(logs.Contains("feed_Result:"));
    EXPECT_EQ(TCameraServiceClient(nobody).ShootAndRecognition("G"), nullptr);
}

TEST_F(CameraServiceTest, ARecognitionAsksWithItsSessionAndReadsTheCandidates)
{
    reply = R"({"sessionId":"G-1","errMsg":"null","goodsList":[{"goodsId":"a"},{"goodsId":""},
              {"goodsId":"c"}]})";
    const auto answer = TCameraServiceClient(Service()).ShootAndRecognition("G-1");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GoodsIds, "a,c");
    EXPECT_TRUE(answer->NoError());
    EXPECT_EQ(Targets().back(),
              "/api/call?className=CameraAiService&methodName=ShootAndRecognition&sessionId=G-1");
    EXPECT_EQ(contentTypes.back(), "");

    // host and port come from the settings file beside the program
    platform::SettingsFile::InProgramDir(dir.Path()).Write(kAiServicePortKey, "18801");
    EXPECT_EQ(TCameraServiceSettings::FromProgramDir(dir.Path()).Port, 18801);
    EXPECT_EQ(TCameraServiceSettings::FromProgramDir(dir.Path()).Host, "127.0.0.1");
    platform::SettingsFile::InProgramDir(dir.Path()).Write(kAiServicePortKey, "x");
    EXPECT_EQ(TCameraServiceSettings::FromProgramDir(dir.Path()).Port, 18800);
}

class PictureDownloadTest : public CameraServiceTest
{
protected:
    PictureDownloadTest() { std::filesystem::create_directories(folder); }

    //! Runs one download of `list`; answers the OnImages calls.
    std::vector<std::pair<bool, std::string>> Download(const std::string &list)
    {
        std::vector<std::pair<bool, std::string>> images;
        params::Recognition().AddDownload();
        TZhifubaoAiRemote::Inputs inputs;
        inputs.List = list;
        inputs.Folder = folder;
        inputs.SessionId = "S9";
        inputs.TimeMs = 77;
        inputs.OnImages = [&](bool done, const std::string &text, std::int64_t timeMs) {
            EXPECT_EQ(timeMs, 77);
            images.emplace_back(done, text);
        };
        platform::SyncJobRunner sync;
        TZhifubaoAiRemote::Start(sync, nullptr, inputs);
        return images;
    }
    std::string Url(const char *path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    std::filesystem::path folder = dir / "POSAiImages";
};

TEST_F(PictureDownloadTest, EachCandidatePictureIsSavedUnderItsIdInTheFolder)
{
    const std::string list = "S9,spuA," + Url("/a.png") + ",spuB,\n" + Url("/b.png");
    const auto images = Download(list);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].first);
    EXPECT_EQ(images[0].second, list);
    std::ifstream a(folder / "spuA.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "PNG-/a.png");
    EXPECT_TRUE(std::filesystem::exists(folder / "spuB.jpg"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2)
        << "no work file is left";
    EXPECT_EQ(params::Recognition().AiDownloadsRunning(), 0);
}

TEST_F(PictureDownloadTest, UnsafeIdsAndRefusedAddressesSaveNothing)
{
    Download("S9,../up," + Url("/a.png") + ",spuC,https://127.0.0.1:" + std::to_string(port) +
             "/c.png,spuD,ftp://127.0.0.1/x");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_FALSE(std::filesystem::exists(dir / "up.jpg"));
    EXPECT_TRUE(logs.Contains(":skip:../up"));
    EXPECT_TRUE(logs.Contains("https://127.0.0.1:" + std::to_string(port) + "/c.png转图片失败"));
    EXPECT_TRUE(Targets().empty()) << "no plain-http request went out";
    EXPECT_EQ(params::Recognition().AiDownloadsRunning(), 0);

    for (const char *id : {"spu_A-1", "x"})
        EXPECT_TRUE(TZhifubaoAiRemote::SafePictureId(id)) << id;
    for (const std::string &id : {std::string(), std::string(65, 'a'), std::string("a/b"),
                                 std::string("a.b"), std::string("苹果")})
        EXPECT_FALSE(TZhifubaoAiRemote::SafePictureId(id)) << id;
}

TEST_F(PictureDownloadTest, AListWithoutAddressesStillReportsOnceAndCountsItselfOff)
{
    const auto images = Download("S9,spuA,spuB");
    EXPECT_EQ(images.size(), 1u);
    EXPECT_EQ(params::Recognition().AiDownloadsRunning(), 0);
    // never below 0
    params::Recognition().EndDownload();
    EXPECT_EQ(params::Recognition().AiDownloadsRunning(), 0);
}

} // namespace
} // namespace devices::recognition::testing
