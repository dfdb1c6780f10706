// The picture and text downloads of the screens over real HTTP on loopback: their statuses and
// client answers, their log lines, and a ".png" that is re-encoded (Qt's reader, offscreen) or
// only checked when no reader is registered.
#include "FetchServer.h"
#include "platform/fetch/PictureRecoder.h"
#include "platform/fetch/UrlDownloads.h"
#include "core/Exception.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"
#include "ui/QtPictureRecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Makes a real 4 by 3 PNG in memory; the size is checked again after the download. The buffer
// writes into bytes, so bytes must be declared first. The length is passed on explicitly because
// PNG data contains zero bytes.
std::string DownloadsTestPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Keeps the picture settings but shortens the read timeout, so the stalled case ends after 300 ms.
platform::fetch::TFetchOptions DownloadsTestOptions()
{
    platform::fetch::TFetchOptions options = platform::fetch::PictureOptions();
    options.ReadTimeout = std::chrono::milliseconds(300);
    return options;
}

TEST(UrlToFile, StatusTellsDoneTimeOutAndOtherWithTheirLogLines)
{
    fetchtest::TFetchServer server;
    struct Case
    {
        std::string path;
        int status;
        std::string line;
    };
    // The expected lines need the running server, since its port is part of the address. The error
    // lines stop at the opening bracket because the reason that follows is not fixed.
    const Case cases[] = {
        {"/good", platform::fetch::kUrlFileDone, "完成下载：" + server.Url("/good")},
        {"/stall", platform::fetch::kUrlFileTimeOut, "UrlToFile商品图片[" + server.Url("/stall") + "]超时错误["},
        {"/missing", platform::fetch::kUrlFileOther, "UrlToFile商品图片[" + server.Url("/missing") + "]读取错误["},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case, so a line logged by an earlier one can't satisfy this one.
        testsupport::LogCapture log;
        testsupport::TempDir dir;
        // Starts at a value that no case expects, so the call has to set it.
        int status = -1;
        platform::fetch::UrlToFile(server.Url(c.path), ".jpg", dir / "1.jpg", status, DownloadsTestOptions());
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(log.Contains("开始下载：" + server.Url(c.path))) << log.Text();
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_EQ(fs::exists(dir / "1.jpg"), c.status == platform::fetch::kUrlFileDone);
    }
}

TEST(UrlToFile, WithAClientAnswersOneOrTheKindOfFailureAndLogsTheIndex)
{
    fetchtest::TFetchServer server;
    platform::fetch::TFetchClient client;
    struct Case
    {
        std::string url;
        int answer;
        std::string line;
    };
    // Fetched once and kept, so the address that is called and the one expected in the log are the
    // same.
    const std::string refused = fetchtest::RefusedUrl();
    // For the refused address only the end of the line is listed, because the reason stands before
    // it. The check for "读取错误[" after the call covers the rest.
    const Case cases[] = {
        {server.Url("/good"), platform::fetch::kUrlClientDone, "完成下载：" + server.Url("/good") + "; Index:7"},
        {refused, platform::fetch::kUrlClientConnectionFailure, "]; Index:7"},
        {server.Url("/missing"), platform::fetch::kUrlClientOther,
         "UrlToFile商品图片[" + server.Url("/missing") + "]读取错误["},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        testsupport::LogCapture log;
        testsupport::TempDir dir;
        // This overload takes the file before the extension, the one without a client takes them
        // the other way round. It answers through its return value instead of a status argument.
        EXPECT_EQ(platform::fetch::UrlToFile(client, 7, c.url, dir / "7.jpg", ".jpg"), c.answer);
        EXPECT_TRUE(log.Contains("开始下载：" + c.url + "; Index:7")) << log.Text();
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        if (c.answer != platform::fetch::kUrlClientDone) {
            EXPECT_TRUE(log.Contains("读取错误[")) << log.Text();
        }
    }
}

TEST(UrlToFile, APngIsReEncodedAndABodyThatIsNoPictureWritesNothing)
{
    const std::string png = DownloadsTestPng();
    // Without this check a failed encoding would surface later as a confusing download error.
    ASSERT_FALSE(png.empty());
    fetchtest::TFetchServer server({{"/item.png", png}, {"/page.png", "<html>no picture</html>"}});
    struct Case
    {
        bool qtReader;
        std::string path;
        bool written;
    };
    // The outcome depends on the body alone: with or without a reader, a real picture is written
    // and an HTML page is not.
    const Case cases[] = {
        {true, "/item.png", true},
        {true, "/page.png", false},
        {false, "/item.png", true},
        {false, "/page.png", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + (c.qtReader ? " with Qt" : " without a reader"));
        // Declared outside the condition so that the registration lives until the download and its
        // checks are over.
        std::unique_ptr<ui::TQtPictureRecoderRegistration> reader;
        if (c.qtReader)
            reader = std::make_unique<ui::TQtPictureRecoderRegistration>();
        testsupport::LogCapture log;
        testsupport::TempDir dir;
        const fs::path file = dir / "1.png";
        // The extension is passed in upper case, and the body must still be checked as a PNG.
        platform::fetch::UrlToFile(server.Url(c.path), ".PNG", file, DownloadsTestOptions());
        EXPECT_EQ(fs::exists(file), c.written);
        // The error line appears exactly when nothing was written, so a refused body never goes
        // unlogged.
        EXPECT_EQ(log.Contains("UrlToFile商品图片[" + server.Url(c.path) + "]读取错误["), !c.written) << log.Text();
        if (c.written) {
            // Reads the file back from disk and decodes it, which shows that it is a whole picture
            // of 4 by 3 and not merely present.
            const QImage image = QImage(QString::fromStdString(file.string()), "PNG");
            EXPECT_EQ(image.size(), QSize(4, 3));
        }
        // One file after success and none after a refusal, so no work file stays behind in either
        // case.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), c.written ? 1 : 0);
    }
    // The recoder is set outside any object of this test, so it is cleared here to keep later
    // tests in the process from inheriting it.
    platform::fetch::SetPictureRecoder(nullptr);
}

TEST(UrlToText, AnswersTheBodyAndRaisesTheReason)
{
    fetchtest::TFetchServer server;
    std::string text;
    platform::fetch::UrlToText(server.Url("/good"), text);
    EXPECT_EQ(text, fetchtest::kGoodBody);
    // Unlike the picture downloads, which report through a status or the log, a failed text
    // download throws. The refused scheme below takes the same way out as the 404.
    EXPECT_THROW(platform::fetch::UrlToText(server.Url("/missing"), text), core::Exception);
    EXPECT_THROW(platform::fetch::UrlToText("ftp://127.0.0.1/good", text), core::Exception);
}

TEST(PictureExtensionOfUrl, TakesOnlyAPictureExtensionOfThePath)
{
    // The query and fragment are cut off first, so the slashes and dots in "?x=/../../y" do not
    // matter and "a.bmp" in a query is ignored. Dots in the host or in a folder name don't count
    // either. "JPG" comes back in lower case, and an unknown or absent extension gives "png".
    const std::pair<const char *, const char *> cases[] = {
        {"https://h/q.png?x=/../../y", "png"},
        {"https://h/q.JPG", "jpg"},
        {"http://h/a/q.jpeg#top", "jpeg"},
        {"http://h/q.bmp", "bmp"},
        {"http://h/q.exe", "png"},
        {"http://h/q?name=a.bmp", "png"},
        {"http://h.example.com/dir.d/q", "png"},
        {"http://h", "png"},
    };
    for (const auto &[url, extension] : cases)
        EXPECT_EQ(platform::fetch::PictureExtensionOfUrl(url), extension) << url;
}

} // namespace
