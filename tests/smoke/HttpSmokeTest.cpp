// A request leaves libcurl, reaches the stand-in central server on loopback and
// comes back.
#include "fakecenter/FakeCenter.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <string>

namespace {

size_t Collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

TEST(HttpSmokeTest, CurlTalksToTheFakeCenterOnLoopback)
{
    fakecenter::FakeCenter center;
    center.Post("/echo", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content("收到:" + req.body, "text/plain; charset=utf-8");
    });
    center.Start();

    CURL *curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    std::string body;
    const std::string url = center.BaseUrl() + "/echo";
    const std::string payload = "开班";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    ASSERT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "收到:开班");
    center.Stop();
}

TEST(HttpSmokeTest, APlainBodyMarkedGzipIsReadAsItCame)
{
    fakecenter::FakeCenter center;
    std::string sentEncoding;
    center.Post("/json", [&](const httplib::Request &req, httplib::Response &res) {
        sentEncoding = req.get_header_value(fakecenter::kSentContentEncoding);
        res.set_content(req.body, "application/json");
    });
    center.Start();

    CURL *curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    std::string body;
    const std::string url = center.BaseUrl() + "/json";
    const std::string payload = R"({"method":"echo"})";
    curl_slist *headers = curl_slist_append(nullptr, "Content-Encoding: gzip");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    ASSERT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, payload);
    EXPECT_EQ(sentEncoding, "gzip");
    center.Stop();
}

} // namespace
