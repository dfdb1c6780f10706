// 200 item pictures of 8 KB from a loopback server: through one TFetchClient as the item
// picture download fetches them (a work file renamed into place, the byte cap, the inactivity
// watch and the two log lines of each picture, into a real log file), against 200 bare libcurl
// GETs on one easy handle written straight to the same files, in the same run. As in the
// download, each picture's old file is deleted before it is fetched again.
#include "core/Logging.h"
#include "fakecenter/FakeCenter.h"
#include "platform/fetch/Fetch.h"
#include "platform/fetch/UrlDownloads.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPictures = 200;
constexpr std::size_t kPictureBytes = 8 * 1024;

struct TPictureServer
{
    TPictureServer()
        : Body(kPictureBytes, 'p')
        , Folder(std::filesystem::temp_directory_path() / ("picturebench" + std::to_string(::getpid())))
    {
        center.Get(R"(/p/(\d+)\.jpg)", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(Body, "image/jpeg");
        });
        center.SetServerLike();
        center.Start(0);
        std::filesystem::create_directories(Folder / "POSImages");
        core::InitLogging(Folder);
        for (int i = 0; i < kPictures; ++i) {
            Urls.push_back(center.BaseUrl() + "/p/" + std::to_string(1000 + i) + ".jpg");
            Files.push_back(Folder / "POSImages" / (std::to_string(1000 + i) + ".jpg"));
        }
    }
    ~TPictureServer()
    {
        core::ShutdownLogging();
        center.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    std::string Body;
    std::filesystem::path Folder;
    std::vector<std::string> Urls;
    std::vector<std::filesystem::path> Files;
    fakecenter::FakeCenter center;
};

TPictureServer &PictureServer()
{
    static TPictureServer server;
    return server;
}

void FetchPictures(TPictureServer &server, benchmark::State &state)
{
    platform::fetch::TFetchClient client;
    for (int i = 0; i < kPictures; ++i) {
        std::filesystem::remove(server.Files[i]);
        if (platform::fetch::UrlToFile(client, i, server.Urls[i], server.Files[i], ".jpg")
            != platform::fetch::kUrlClientDone)
            state.SkipWithError("picture not fetched");
    }
}

std::size_t PictureBenchWrite(char *data, std::size_t size, std::size_t count, void *user)
{
    return std::fwrite(data, size, count, static_cast<std::FILE *>(user)) * size;
}

void BareGets(TPictureServer &server, benchmark::State &state)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, PictureBenchWrite);
    for (int i = 0; i < kPictures; ++i) {
        std::filesystem::remove(server.Files[i]);
        std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(server.Files[i].c_str(), "wb"),
                                                                std::fclose);
        curl_easy_setopt(curl.get(), CURLOPT_URL, server.Urls[i].c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, out.get());
        if (curl_easy_perform(curl.get()) != CURLE_OK)
            state.SkipWithError("bare GET failed");
    }
}

void BM_PicturesThroughFetchClient(benchmark::State &state)
{
    TPictureServer &server = PictureServer();
    for (auto _ : state)
        FetchPictures(server, state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPictures);
}
BENCHMARK(BM_PicturesThroughFetchClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCurlOneConnection(benchmark::State &state)
{
    TPictureServer &server = PictureServer();
    for (auto _ : state)
        BareGets(server, state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPictures);
}
BENCHMARK(BM_BareCurlOneConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

//! Both roads in each iteration, their order swapped every time, so that a machine whose load
//! drifts weighs on both alike: "ratio" is the fetch client's time over the bare GETs' time.
void BM_PicturesAgainstBareCurl(benchmark::State &state)
{
    TPictureServer &server = PictureServer();
    double fetchSeconds = 0;
    double bareSeconds = 0;
    bool fetchFirst = true;
    const auto timed = [&](void (*run)(TPictureServer &, benchmark::State &)) {
        const auto start = std::chrono::steady_clock::now();
        run(server, state);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        if (fetchFirst) {
            fetchSeconds += timed(FetchPictures);
            bareSeconds += timed(BareGets);
        } else {
            bareSeconds += timed(BareGets);
            fetchSeconds += timed(FetchPictures);
        }
        fetchFirst = !fetchFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["fetch_ms"] = fetchSeconds * 1000 / iterations;
    state.counters["bare_ms"] = bareSeconds * 1000 / iterations;
    state.counters["ratio"] = bareSeconds > 0 ? fetchSeconds / bareSeconds : 0;
}
BENCHMARK(BM_PicturesAgainstBareCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
