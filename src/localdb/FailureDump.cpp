/*
 * Puts diagnostic text into a file next to the log, looking the folder up again on each call.
 * Trouble with the dump itself is reported only through the log and a false result.
 */
#include "localdb/FailureDump.h"

#include "core/Logging.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace localdb {

std::string QuoteSqlText(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

std::filesystem::path DumpFolder()
{
    const std::filesystem::path log = core::LogFilePath();
    // A bare log name such as "till.log" has an empty parent path, so it falls through to the
    // working folder.
    if (!log.empty() && !log.parent_path().empty())
        return log.parent_path();
    // This overload reports failure through ec and gives an empty path, which leaves the dump name
    // relative.
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

bool WriteFailureDump(const std::string &fileName, const std::string &text)
{
    const std::filesystem::path file = DumpFolder() / fileName;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        core::LogError("写入 " + file.string() + " 失败: " + std::strerror(errno));
        return false;
    }
    // an older dump may have been made with wider rights
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so done marks where the next call resumes.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            core::LogError("写入 " + file.string() + " 失败: " + std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

} // namespace localdb
