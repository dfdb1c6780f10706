// The downloads of pictures and texts the screens use: a text, and a file in three forms (one
// that only logs, one with a status, one over a kept connection with an index for the log).
// A ".png" file is decoded and written again as PNG (PictureRecoder.h), so a body that is no
// picture writes nothing.
#pragma once

#include "platform/fetch/Fetch.h"

#include <filesystem>
#include <string>

namespace platform::fetch {

//! The body of the answer (20 s to connect, 20 s for each read, 8 MB); core::Exception with
//! the reason on any failure.
void UrlToText(const std::string &url, std::string &text);

//! Downloads into `file` (20 s to connect and for each read, 16 MB): logs "开始下载：" and
//! "完成下载：" with the address, a failure as "UrlToFile商品图片[%s]超时错误[%s]" on a
//! time-out, else "UrlToFile商品图片[%s]读取错误[%s]"; nothing is raised and a failure leaves
//! `file` as it was. `extension` ".png" (any case) re-encodes the picture. `options` other
//! than the defaults only for a caller with its own time-outs.
void UrlToFile(const std::string &url, const std::string &extension, const std::filesystem::path &file,
               const TFetchOptions &options = PictureOptions());

//! Status of the UrlToFile with a status.
inline constexpr int kUrlFileOther = 0;
inline constexpr int kUrlFileDone = 1;
inline constexpr int kUrlFileTimeOut = 2;
//! The same; `status` is 0 at the start, 1 once the file is written, 2 after a time-out.
void UrlToFile(const std::string &url, const std::string &extension, const std::filesystem::path &file,
               int &status, const TFetchOptions &options = PictureOptions());

//! Answers of the UrlToFile with a client.
inline constexpr int kUrlClientDone = 1;
inline constexpr int kUrlClientConnectionFailure = -2;
inline constexpr int kUrlClientOther = -3;
//! The same over `client` with the client's own options; every log line ends "; Index:" and
//! the index, a failure logs the read-error text. 1 done, -2 connection failure, -3 other.
int UrlToFile(TFetchClient &client, int index, const std::string &url, const std::filesystem::path &file,
              const std::string &extension);

//! The download of the UrlToFile above with the caller's options: the same log lines, each
//! ending with `logSuffix`; a time-out logs the time-out text only with `timeOutText`.
TFetchResult UrlToFileWith(const std::string &url, const std::string &extension, const std::filesystem::path &file,
                           const TFetchOptions &options, bool timeOutText = true, const std::string &logSuffix = {});

//! The extension of a picture's address, from its path only (not the query): "png", "jpg",
//! "jpeg" or "bmp" lower-cased; any other (or none) gives "png".
std::string PictureExtensionOfUrl(const std::string &url);

//! The fetch of one picture or file as the downloads above do it (".png": re-encoded), without
//! their log lines.
TFetchResult FetchPictureFile(const std::string &url, const std::string &extension,
                              const std::filesystem::path &file, const TFetchOptions &options);

} // namespace platform::fetch
