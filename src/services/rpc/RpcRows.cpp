/*
 * Builds operation rows and handles what happens when a call fails. RunGuarded switches off the
 * frame's own failure handling, catches the exception itself, logs the raw text and raises the
 * translated one. KeepBadReply returns a hook that a row carries along; when it runs, it stores
 * the reply through WriteReplyDiagnostic and logs the status. Trouble with the diagnostic file is
 * only logged as a warning, so it does not replace the error of the call.
 */
#include "services/rpc/RpcRows.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "services/context/ContextCallerProvider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace services::rpc {

namespace {

constexpr std::size_t kMaxDiagnosticBytes = 1024 * 1024;
// Added on top of the limit: a longer reply leaves 1048576 bytes plus this marker, while one of
// exactly 1048576 bytes is kept whole.
constexpr std::string_view kCutMarker = "\n[... cut at 1 MB ...]\n";

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        // write may take fewer bytes than offered, so the rest is offered again until nothing is
        // left. An interrupted call (EINTR) has written nothing and is simply repeated.
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

TRpcOperation Row(TJsonCallerKind caller,
                  std::string method,
                  std::string label,
                  std::optional<int> timeout,
                  std::optional<int> putBack)
{
    TRpcOperation op;
    op.Method = std::move(method);
    op.Caller = caller;
    op.LogLabel = std::move(label);
    op.Timeout = timeout;
    op.PutBack = putBack;
    return op;
}

void WriteReplyDiagnostic(std::string_view fileName, const std::string &reply)
{
    const std::filesystem::path logFile = core::LogFilePath();
    if (logFile.empty())
        return;
    const std::filesystem::path folder = logFile.parent_path();
    const std::filesystem::path target = folder / std::string(fileName);
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the target in one step.
    const std::filesystem::path temporary = folder / (std::string(fileName) + ".tmp");

    std::string content = reply.size() > kMaxDiagnosticBytes
                              ? reply.substr(0, kMaxDiagnosticBytes) + std::string(kCutMarker)
                              : reply + "\r\n";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        core::LogWarn("无法写入诊断文件：" + target.string());
        return;
    }
    // An older file of another mode keeps none of it.
    ::fchmod(fd, 0600);
    // fsync runs only after a full write, and the rename only after both succeeded, so a failed
    // attempt leaves an earlier diagnostic file untouched.
    const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, target, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        core::LogWarn("无法写入诊断文件：" + target.string());
    }
}

std::function<void(const TJsonCallOutcome &)> KeepBadReply(std::string fileName,
                                                           std::string logPrefix)
{
    // The hook owns both texts, because it is stored in a row that lives much longer than the
    // arguments of this call.
    return [fileName = std::move(fileName),
            logPrefix = std::move(logPrefix)](const TJsonCallOutcome &outcome) {
        // A status of 0 or below leaves no file. With prefix "error:" and status 502 the log line
        // reads "error:502".
        if (outcome.ReplyStatus > 0)
            WriteReplyDiagnostic(fileName, outcome.BadReply);
        // The status only: the body may hold anything the page carried.
        core::LogError(logPrefix + std::to_string(outcome.ReplyStatus));
    };
}

void RunGuarded(IJsonCallerProvider &provider,
                const TRpcOperation &operation,
                const TRpcParams &params,
                const TRpcReader &read,
                const std::function<std::string()> &lineSuffix,
                const std::function<void()> &moreLines)
{
    TRpcOperation unguarded = operation;
    // Changed on a copy, since the callers' rows are shared constants. Unguarded lets the
    // exception reach the catch below instead of being logged and translated once already.
    unguarded.Failure = TRpcFailure::Unguarded;
    std::string message;
    try {
        RunRpcOperation(provider, unguarded, params, read ? read : [](const IJsonRpcResult &) {});
        return;
    } catch (const std::exception &e) {
        message = e.what();
    }
    core::LogError(operation.Label() + message + (lineSuffix ? lineSuffix() : std::string()));
    if (moreLines)
        moreLines();
    // The log line above keeps the original text, and only the caller gets the translated one.
    // Throwing after the extra lines makes sure they are logged first.
    throw core::Exception(TranslateNetErrorText(message));
}

std::string IndentedAscii(const TJsonValue &value)
{
    // Invalid UTF-8 is replaced by the Unicode replacement character; the default handler would
    // throw instead.
    return value.dump(2, ' ', true, TJsonValue::error_handler_t::replace);
}

std::unique_ptr<IJsonCallerProvider> HostCallerProvider()
{
    return std::make_unique<TContextCallerProvider>(Host().RoContext());
}

} // namespace services::rpc
