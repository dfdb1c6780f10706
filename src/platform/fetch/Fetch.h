// The fetch step of every file and text that reaches the till from a server: one GET over
// http or https (certificate and host verified, never rewritten to http), no redirects, with
// connect and read time-outs and a byte cap. A file is written to a work file beside its target
// and renamed over it only after a complete 2xx body, so a failed fetch leaves the old file
// byte for byte.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::fetch {

//! Most bytes of one text.
inline constexpr long long kTextLimit = 8LL * 1024 * 1024;
//! Most bytes of one file (the day's master-data package is the largest).
inline constexpr long long kFileLimit = 1024LL * 1024 * 1024;
//! Most bytes of one picture.
inline constexpr long long kPictureLimit = 16LL * 1024 * 1024;

enum class TFetchStatus
{
    Done,
    TimeOut,
    ConnectionFailure,
    HttpStatus,
    TooLarge,
    NotAllowed,
    Other,
};

//! How one fetch ended.
struct TFetchResult
{
    TFetchStatus Status = TFetchStatus::Other;
    //! The server's status code when an answer came (0 otherwise).
    long HttpCode = 0;
    //! Empty when done; else the reason with the address ("下载地址失败：<url> HTTP 404").
    std::string Message;
    //! The body of a FetchText that is done; empty otherwise.
    std::string Body;

    bool Ok() const { return Status == TFetchStatus::Done; }
};

class TFetchClient;

//! The defaults are a file's (FileOptions): a fetch never waits without end.
struct TFetchOptions
{
    //! Time to set up the connection (and TLS); zero: libcurl's default.
    std::chrono::milliseconds ConnectTimeout{20000};
    //! Longest wait for the next bytes once connected; zero: none (the low-speed stop may act).
    std::chrono::milliseconds ReadTimeout{0};
    //! Longest time of the whole fetch, connection included; zero: none.
    std::chrono::milliseconds TotalTimeout{0};
    //! A transfer slower than LowSpeedBytes a second for LowSpeedSeconds is broken off (0: off).
    long LowSpeedBytes = 1024;
    long LowSpeedSeconds = 60;
    //! Most bytes of the body; a longer one fails as TooLarge.
    long long MaxBytes = kFileLimit;
    //! A file of trusted certificates instead of the system's (the tests' own authority).
    std::string CaFile;
    //! Only https addresses (libraries, programs, packages).
    bool HttpsOnly = false;
    //! Keeps one connection for a run of fetches from the same server; null: a fresh one.
    TFetchClient *Client = nullptr;
};

//! A text: 8 MB, 20 s to connect, 20 s for each read.
TFetchOptions TextOptions();
//! A file: 1 GB, 20 s to connect, broken off below 1 KB/s for 60 s.
TFetchOptions FileOptions();
//! A picture: 16 MB, 20 s to connect, 20 s for each read.
TFetchOptions PictureOptions();

//! One connection kept across fetches (pictures of one server in a row). Not shared between
//! threads at the same time.
class TFetchClient
{
public:
    TFetchClient();
    ~TFetchClient();
    TFetchClient(const TFetchClient &) = delete;
    TFetchClient &operator=(const TFetchClient &) = delete;

    //! What a fetch through the client as it is uses (UrlToFile with a client): the picture's
    //! defaults until the owner changes them.
    TFetchOptions Options;

    struct TImpl;
    TImpl &Impl() { return *m_impl; }

private:
    std::unique_ptr<TImpl> m_impl;
};

//! The body of a 2xx answer into `target` (its folder must exist): a work file beside it
//! (mode 0600) renamed over it only when the whole body arrived. On any failure the work file
//! is removed and `target` stays as it was.
TFetchResult FetchToFile(const std::string &url, const std::filesystem::path &target,
                         const TFetchOptions &options = FileOptions());

//! The body of a 2xx answer in the result's Body.
TFetchResult FetchText(const std::string &url, const TFetchOptions &options = TextOptions());

//! FetchToFile with a failure logged at ERROR (its message); true when done.
bool FetchFileOrLog(const std::string &url, const std::filesystem::path &target,
                    const TFetchOptions &options = FileOptions());
//! FetchText's body; empty on a failure, which is logged at ERROR.
std::string FetchTextOrLog(const std::string &url, const TFetchOptions &options = TextOptions());

//! "time-out", "connection failure", ...: the status in words for logs and tests.
const char *StatusName(TFetchStatus status);

} // namespace platform::fetch
