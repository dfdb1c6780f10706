// The fetch step over real HTTP and TLS on loopback: a file is replaced only by a complete 2xx
// body, every failure leaves the old file byte for byte and no work file; redirects are not
// followed, other schemes are refused, https is verified and stays https.
#include "FetchServer.h"
#include "platform/fetch/Fetch.h"
#include "support/TempDir.h"
#include "support/TlsLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::fetch::TFetchStatus;

// A file that can't be opened reads as an empty string, so a lost target shows up as a failed
// comparison with "old bytes" and not as an exception.
std::string FetchTestRead(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void FetchTestWrite(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// Directory order is unspecified, so callers compare this list only where a single name is
// expected.
std::vector<std::string> FetchTestNames(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The read timeout is short so that the stalled answer fails quickly, while connecting gets a
// generous 5 seconds. The cap of 1024 bytes lies below the 4096 of "/huge".
platform::fetch::TFetchOptions FetchTestOptions()
{
    platform::fetch::TFetchOptions options;
    options.ConnectTimeout = std::chrono::milliseconds(5000);
    options.ReadTimeout = std::chrono::milliseconds(300);
    options.MaxBytes = fetchtest::kTestCap;
    return options;
}

TEST(FetchToFile, ReplacesTheTargetOnlyWithACompleteGoodBody)
{
    fetchtest::TFetchServer server;
    struct Case
    {
        std::string url;
        TFetchStatus status;
        long code;
    };
    // The code tells how far the exchange got. The stalled, cut and oversized answers keep their
    // 200 because the headers had arrived, and 0 means there was no HTTP answer. A 200 alone
    // therefore does not mean success. "/cut" announces 1000 bytes and sends 10, which must count
    // as a failure and not as a short file.
    const Case cases[] = {
        {server.Url("/good"), TFetchStatus::Done, 200},
        {server.Url("/missing"), TFetchStatus::HttpStatus, 404},
        {server.Url("/moved"), TFetchStatus::HttpStatus, 302},
        {server.Url("/stall"), TFetchStatus::TimeOut, 200},
        {server.Url("/cut"), TFetchStatus::ConnectionFailure, 200},
        {server.Url("/huge"), TFetchStatus::TooLarge, 200},
        {fetchtest::RefusedUrl(), TFetchStatus::ConnectionFailure, 0},
        {"ftp://127.0.0.1/good", TFetchStatus::NotAllowed, 0},
        {"file:///etc/passwd", TFetchStatus::NotAllowed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        testsupport::TempDir dir;
        const fs::path target = dir / "item.png";
        // Old content is in place before each fetch, so a failure that empties or removes the
        // target is noticed.
        FetchTestWrite(target, "old bytes");
        const auto started = std::chrono::steady_clock::now();
        const auto result = platform::fetch::FetchToFile(c.url, target, FetchTestOptions());
        const auto took = std::chrono::steady_clock::now() - started;
        // Names are compared instead of enum values to make a failure readable. One side is a
        // std::string so that the text is compared and not two pointers.
        EXPECT_EQ(platform::fetch::StatusName(result.Status), std::string(platform::fetch::StatusName(c.status)))
            << result.Message;
        EXPECT_EQ(result.HttpCode, c.code);
        // A message is present exactly when the fetch failed, so callers can log it without a
        // further check.
        EXPECT_EQ(result.Ok(), result.Message.empty());
        EXPECT_EQ(FetchTestRead(target), c.status == TFetchStatus::Done ? fetchtest::kGoodBody : "old bytes");
        // The target must be the only file left, whether the fetch succeeded or broke off halfway.
        EXPECT_EQ(FetchTestNames(dir.Path()), std::vector<std::string>{"item.png"});
        if (c.status == TFetchStatus::TimeOut) {
            // Allows 100 ms on top of the read timeout of 300 ms, so the stall must be ended by
            // that timeout and not by a longer one.
            EXPECT_LT(took, std::chrono::milliseconds(300 + 100));
        }
    }
    // the redirect was not followed
    EXPECT_EQ(server.Ports("/good").size(), 1u);
}

TEST(FetchText, TheWholeFetchEndsAtItsTotalTime)
{
    // no inactivity watch and no low-speed stop: only the total time ends the stalled answer
    fetchtest::TFetchServer server;
    platform::fetch::TFetchOptions options = FetchTestOptions();
    options.ReadTimeout = std::chrono::milliseconds(0);
    options.LowSpeedBytes = 0;
    options.TotalTimeout = std::chrono::milliseconds(200);
    const auto result = platform::fetch::FetchText(server.Url("/stall"), options);
    EXPECT_EQ(result.Status, TFetchStatus::TimeOut) << result.Message;
    // The stalled answer had already delivered some bytes; they are dropped instead of being
    // handed out as a partial body.
    EXPECT_TRUE(result.Body.empty());
}

TEST(FetchToFile, CodeIsFetchedOnlyOverHttps)
{
    fetchtest::TFetchServer server;
    testsupport::TempDir dir;
    platform::fetch::TFetchOptions options = FetchTestOptions();
    options.HttpsOnly = true;
    const auto result = platform::fetch::FetchToFile(server.Url("/good"), dir / "tool.so", options);
    EXPECT_EQ(result.Status, TFetchStatus::NotAllowed);
    // An empty list means the server never saw the request: the scheme is refused before anything
    // is sent.
    EXPECT_TRUE(server.Ports("/good").empty());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(FetchToFile, HttpsIsVerifiedAndReachesTheServerAsHttps)
{
    // The loopback server shows a certificate that verifies only against its own CA file, so one
    // server can play both the untrusted and the trusted side.
    testsupport::TlsLoopback tls;
    tls.Get("/tool.so", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("library bytes", "application/octet-stream");
    });
    tls.Start();
    testsupport::TempDir dir;
    const fs::path target = dir / "tool.so";
    FetchTestWrite(target, "old bytes");
    platform::fetch::TFetchOptions options = FetchTestOptions();
    options.HttpsOnly = true;

    // No CA file is set yet, so verification fails during the handshake. The code stays 0 because
    // no HTTP exchange ever began.
    const auto untrusted = platform::fetch::FetchToFile(tls.BaseUrl() + "/tool.so", target, options);
    EXPECT_FALSE(untrusted.Ok());
    EXPECT_EQ(untrusted.HttpCode, 0);
    EXPECT_TRUE(tls.Journal().empty()) << "nothing may be sent to an unverified server";
    EXPECT_EQ(FetchTestRead(target), "old bytes");

    // The only change between the two attempts, so the success that follows is due to the CA file
    // alone.
    options.CaFile = tls.CaFile();
    const auto trusted = platform::fetch::FetchToFile(tls.BaseUrl() + "/tool.so", target, options);
    EXPECT_TRUE(trusted.Ok()) << trusted.Message;
    EXPECT_EQ(FetchTestRead(target), "library bytes");
    // Exactly one entry: the second attempt arrived as https, and the first left no trace.
    EXPECT_EQ(tls.Journal(), std::vector<std::string>{"https GET /tool.so"});
    EXPECT_EQ(FetchTestNames(dir.Path()), std::vector<std::string>{"tool.so"});
}

TEST(FetchText, AnswersTheBodyOfAGoodAnswerWithinTheTextLimit)
{
    const std::string format = "<fr3>格式</fr3>";
    // "/long" is one byte over the text limit, the smallest body that must be refused.
    fetchtest::TFetchServer server({{"/format.fr3", format},
                                    {"/long", std::string(static_cast<std::size_t>(platform::fetch::kTextLimit) + 1, 'x')}});
    struct Case
    {
        std::string path;
        TFetchStatus status;
        std::string body;
    };
    const Case cases[] = {
        {"/format.fr3", TFetchStatus::Done, format},
        {"/missing", TFetchStatus::HttpStatus, ""},
        {"/long", TFetchStatus::TooLarge, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // No options are passed, so the text limit has to come from the defaults.
        const auto result = platform::fetch::FetchText(server.Url(c.path));
        EXPECT_EQ(result.Status, c.status) << result.Message;
        EXPECT_EQ(result.Body, c.body);
    }
}

TEST(FetchClient, KeepsOneConnectionForARunOfFetches)
{
    fetchtest::TFetchServer server;
    // The options keep only a pointer to the client, so it must live as long as they are used.
    platform::fetch::TFetchClient client;
    platform::fetch::TFetchOptions options = FetchTestOptions();
    options.Client = &client;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::fetch::FetchText(server.Url("/good"), options).Body, fetchtest::kGoodBody);
    const std::vector<int> ports = server.Ports("/good");
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(ports.size(), 3u);
    // The client port identifies the TCP connection, so an equal port means the earlier connection
    // was used again.
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_EQ(ports[2], ports[0]);
}

} // namespace
