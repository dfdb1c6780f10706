/*
 * Downloads pictures and texts for callers that want a file, a string or a status number, with the
 * start and end of each picture download logged. The UrlToFile forms go through UrlToFileWith,
 * which logs around FetchPictureFile, and differ in how they report the outcome: not at all,
 * through a status argument or as a return value. UrlToText alone reports a failed fetch by
 * throwing.
 */
#include "platform/fetch/UrlDownloads.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "platform/fetch/PictureRecoder.h"

#include <cctype>
#include <exception>

namespace platform::fetch {

namespace {

// Takes the extension with or without its dot and in any case, so ".PNG" and "png" both count.
bool DownloadsIsPng(const std::string &extension)
{
    std::string lower;
    for (const char c : extension)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".png" || lower == "png";
}

TFetchResult DownloadsFailure(TFetchStatus status, std::string message)
{
    TFetchResult result;
    result.Status = status;
    result.Message = std::move(message);
    return result;
}

} // namespace

// `timeOutText` gives a time-out its own log wording; the returned result is the same either way.
TFetchResult UrlToFileWith(const std::string &url, const std::string &extension, const std::filesystem::path &file,
                           const TFetchOptions &options, bool timeOutText, const std::string &logSuffix)
{
    core::LogInfo("开始下载：" + url + logSuffix);
    const TFetchResult result = FetchPictureFile(url, extension, file, options);
    if (result.Ok())
        core::LogInfo("完成下载：" + url + logSuffix);
    else if (timeOutText && result.Status == TFetchStatus::TimeOut)
        core::LogError(core::Format("UrlToFile商品图片[%s]超时错误[%s]", url, result.Message) + logSuffix);
    else
        core::LogError(core::Format("UrlToFile商品图片[%s]读取错误[%s]", url, result.Message) + logSuffix);
    return result;
}

std::string PictureExtensionOfUrl(const std::string &url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos)
        return "png";
    const std::string path = url.substr(start, url.find_first_of("?#", start) - start);
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: in "/v1.2/pic" a slash follows the last dot.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return "png";
    std::string extension;
    for (const char c : path.substr(dot + 1))
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char *allowed : {"png", "jpg", "jpeg", "bmp"})
        if (extension == allowed)
            return extension;
    return "png";
}

// Only a PNG is held in memory, because it must be checked or encoded again before it is written;
// other kinds go straight to the file as they came.
TFetchResult FetchPictureFile(const std::string &url, const std::string &extension, const std::filesystem::path &file,
                              const TFetchOptions &options)
{
    if (!DownloadsIsPng(extension))
        return FetchToFile(url, file, options);
    TFetchResult result = FetchText(url, options);
    if (!result.Ok())
        return result;
    std::string png;
    const bool picture = PngToWrite(result.Body, png);
    // The result is also the return value, and the picture belongs in the file, not in its Body.
    result.Body.clear();
    if (!picture)
        return DownloadsFailure(TFetchStatus::Other, "下载内容不是PNG图片：" + url);
    // A failed write becomes a result like a failed fetch, so callers have one way to handle both.
    try {
        core::WriteFileAtomically(file, png);
    } catch (const std::exception &error) {
        return DownloadsFailure(TFetchStatus::Other, error.what());
    }
    return result;
}

// On a failure `text` keeps its old value.
void UrlToText(const std::string &url, std::string &text)
{
    TFetchResult result = FetchText(url, TextOptions());
    if (!result.Ok())
        throw core::Exception(result.Message);
    text = std::move(result.Body);
}

void UrlToFile(const std::string &url, const std::string &extension, const std::filesystem::path &file,
               const TFetchOptions &options)
{
    UrlToFileWith(url, extension, file, options);
}

void UrlToFile(const std::string &url, const std::string &extension, const std::filesystem::path &file, int &status,
               const TFetchOptions &options)
{
    // Set first, so that every failure but a time-out, and an exception too, leaves this value.
    status = kUrlFileOther;
    const TFetchResult result = UrlToFileWith(url, extension, file, options);
    if (result.Ok())
        status = kUrlFileDone;
    else if (result.Status == TFetchStatus::TimeOut)
        status = kUrlFileTimeOut;
}

int UrlToFile(TFetchClient &client, int index, const std::string &url, const std::filesystem::path &file,
              const std::string &extension)
{
    // Works on a copy, so the client's own options stay as the owner set them.
    TFetchOptions options = client.Options;
    options.Client = &client;
    const TFetchResult result = UrlToFileWith(url, extension, file, options, false, "; Index:" + std::to_string(index));
    if (result.Ok())
        return kUrlClientDone;
    // Only a lost or refused connection has its own number; a time-out counts as other here.
    return result.Status == TFetchStatus::ConnectionFailure ? kUrlClientConnectionFailure : kUrlClientOther;
}

} // namespace platform::fetch
