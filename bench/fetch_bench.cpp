// A 64 MB body from a loopback server through FetchToFile (work file, byte cap, inactivity
// watch, rename) against a bare libcurl GET written straight to a file, in the same run.
#include "fakecenter/FakeCenter.h"
#include "platform/fetch/Fetch.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Times the same download through FetchToFile and through plain libcurl, each into its own file in
// one temporary folder. A single server object, started on first use, sends the body from memory,
// so no disk read on the sending side enters either figure. Both benchmarks derive their
// throughput from the same body size.
constexpr std::size_t kBodyBytes = 64u * 1024 * 1024;

struct TBenchServer
{
    TBenchServer()
        : Body(kBodyBytes, 'b')
        , Folder(std::filesystem::temp_directory_path() / ("fetchbench" + std::to_string(::getpid())))
    {
        center.Get("/package.zip", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(Body.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                         // Hands over at most 1 MiB per call; httplib calls again
                                         // with the offset moved on, so the full 64 MiB body takes
                                         // 64 such calls.
                                         return sink.write(Body.data() + offset, std::min<std::size_t>(length, 1 << 20));
                                     });
        });
        center.Start(0);
        std::filesystem::create_directories(Folder);
        Url = center.BaseUrl() + "/package.zip";
    }
    // The server stops before its folder goes, and the error_code overload keeps a failed removal
    // from throwing out of the destructor.
    ~TBenchServer()
    {
        center.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    std::string Body;
    std::filesystem::path Folder;
    std::string Url;
    fakecenter::FakeCenter center;
};

TBenchServer &BenchServer()
{
    static TBenchServer server;
    return server;
}

void BM_FetchToFile(benchmark::State &state)
{
    TBenchServer &server = BenchServer();
    const std::filesystem::path target = server.Folder / "fetched.zip";
    for (auto _ : state) {
        const auto result = platform::fetch::FetchToFile(server.Url, target);
        if (!result.Ok())
            state.SkipWithError(result.Message.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBodyBytes));
}
// Wall time is what counts here: waiting on the socket and work in the server's threads would not
// show in this thread's CPU time.
BENCHMARK(BM_FetchToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// fwrite returns items, libcurl expects bytes, hence the multiplication. A short write returns
// less than was offered, which makes curl_easy_perform fail.
std::size_t BenchWrite(char *data, std::size_t size, std::size_t count, void *user)
{
    return std::fwrite(data, size, count, static_cast<std::FILE *>(user)) * size;
}

void BM_BareCurlToFile(benchmark::State &state)
{
    TBenchServer &server = BenchServer();
    const std::filesystem::path target = server.Folder / "bare.zip";
    for (auto _ : state) {
        // Declared before the curl handle, so the handle is cleaned up first and the file closed
        // after it, both within the timed iteration.
        std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(target.c_str(), "wb"), std::fclose);
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        curl_easy_setopt(curl.get(), CURLOPT_URL, server.Url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, BenchWrite);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, out.get());
        if (curl_easy_perform(curl.get()) != CURLE_OK)
            state.SkipWithError("bare GET failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBodyBytes));
}
BENCHMARK(BM_BareCurlToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
