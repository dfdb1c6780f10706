// The text behind an address, fetched over real HTTP on loopback: the body of a good answer,
// nothing for a failed one, another scheme or a text longer than the limit.
#include "fakecenter/FakeCenter.h"
#include "sync/UrlText.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlTextTest, OnlyTheBodyOfAGoodAnswerWithinTheLimitComesBack)
{
    fakecenter::FakeCenter center;
    center.Get("/format.fr3", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<fr3>格式</fr3>", "text/plain");
    });
    center.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    center.Get("/huge", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(static_cast<std::size_t>(synch::kUrlTextLimit) + 1, 'x'),
                        "text/plain");
    });
    center.Start(0);
    const std::string base = "http://127.0.0.1:" + std::to_string(center.Port());

    struct Case
    {
        std::string url;
        std::string text;
    };
    const Case cases[] = {
        {base + "/format.fr3", "<fr3>格式</fr3>"},
        {base + "/missing", ""},
        {base + "/huge", ""},
        {"file:///etc/passwd", ""},
        {"ftp://127.0.0.1/x", ""},
        {"https://127.0.0.1:" + std::to_string(center.Port()) + "/format.fr3", ""}, // no TLS there
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(synch::UrlToText(c.url), c.text);
    }
}

} // namespace
