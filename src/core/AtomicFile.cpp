#include "core/AtomicFile.h"

#include "core/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace core {

namespace {

[[noreturn]] void Fail(const std::filesystem::path &file, int error)
{
    throw EInOutError("Cannot create file \"" + file.string() + "\". " + std::strerror(error));
}

//! Writes every byte; 0, or the system's error.
int WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

//! A new temporary file beside `file`, with the old file's permissions (or `permissions`, or
//! 0644); its descriptor and name.
std::pair<int, std::string> OpenTemporary(const std::filesystem::path &file,
                                          std::optional<std::filesystem::perms> permissions)
{
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        Fail(file, errno);
    mode_t mode = 0644;
    if (permissions) {
        mode = static_cast<mode_t>(*permissions) & 07777;
    } else {
        struct stat old
        {
        };
        if (::stat(file.c_str(), &old) == 0)
            mode = old.st_mode & 07777;
    }
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        Fail(file, error);
    }
    return {fd, std::move(tmpl)};
}

//! Flushes and closes the temporary; on failure it is removed and EInOutError raised.
void CloseTemporary(int fd, const std::string &temporary, const std::filesystem::path &file)
{
    int error = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail(file, error);
    }
}

//! Writes the bytes to a new temporary file beside `file` and flushes it; answers its name.
std::string StageTemporary(const std::filesystem::path &file,
                           std::string_view bytes,
                           std::optional<std::filesystem::perms> permissions)
{
    auto [fd, temporary] = OpenTemporary(file, permissions);
    if (const int error = WriteAll(fd, bytes)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail(file, error);
    }
    CloseTemporary(fd, temporary, file);
    return std::move(temporary);
}

//! Renames the temporary over the file; the temporary is removed when that fails.
void PublishTemporary(const std::string &temporary, const std::filesystem::path &file)
{
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(file, error);
    }
}

//! The renames themselves reach the disk with the folder.
void SyncFolder(const std::filesystem::path &file)
{
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

void WriteFileAtomically(const std::filesystem::path &file,
                         std::string_view bytes,
                         std::optional<std::filesystem::perms> permissions)
{
    PublishTemporary(StageTemporary(file, bytes, permissions), file);
    SyncFolder(file);
}

TAtomicFileWriter::TAtomicFileWriter(std::filesystem::path file)
    : m_file(std::move(file))
{
    std::tie(m_fd, m_temporary) = OpenTemporary(m_file, std::nullopt);
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.c_str());
    }
}

void TAtomicFileWriter::Write(std::string_view bytes)
{
    if (m_fd < 0)
        Fail(m_file, EBADF);
    if (const int error = WriteAll(m_fd, bytes))
        Fail(m_file, error);
#ifdef __linux__
    // The disk starts on these bytes while the next ones are made; Commit then waits only for
    // what is still on its way. A refusal here only leaves the work to Commit's flush.
    ::sync_file_range(m_fd,
                      static_cast<off_t>(m_written),
                      static_cast<off_t>(bytes.size()),
                      SYNC_FILE_RANGE_WRITE);
#endif
    m_written += static_cast<long long>(bytes.size());
}

void TAtomicFileWriter::Commit()
{
    if (m_fd < 0)
        Fail(m_file, EBADF);
    const int fd = std::exchange(m_fd, -1);
    CloseTemporary(fd, m_temporary, m_file);
    PublishTemporary(m_temporary, m_file);
    SyncFolder(m_file);
}

void WriteFileSetAtomically(const std::vector<TFileContent> &files, const TFileSetProbe &beforeEach)
{
    std::vector<std::string> staged;
    staged.reserve(files.size());
    try {
        for (const TFileContent &entry : files) {
            if (beforeEach)
                beforeEach(entry.File);
            staged.push_back(StageTemporary(entry.File, entry.Bytes, std::nullopt));
        }
    } catch (...) {
        // Nothing was renamed yet: every old file stays as it was.
        for (const std::string &temporary : staged)
            ::unlink(temporary.c_str());
        throw;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            PublishTemporary(staged[i], files[i].File);
        } catch (...) {
            for (std::size_t rest = i + 1; rest < staged.size(); ++rest)
                ::unlink(staged[rest].c_str());
            throw;
        }
    }
    for (const TFileContent &entry : files)
        SyncFolder(entry.File);
}

void WriteWorkFile(const std::filesystem::path &file, std::string_view bytes)
{
    // Written over the old content and then cut to length: a file emptied on open would be
    // pushed to the disk by the file system when it is closed.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(file, errno);
    int error = WriteAll(fd, bytes);
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        Fail(file, error);
    }
    if (::close(fd) != 0)
        Fail(file, errno);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path &file)
{
    // Straight system calls: journals are read a thousand files at a time at the login, and a
    // stream's buffering and copying cost more than the read itself.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        ::close(fd);
        if (got < 0)
            return std::nullopt;
        return text;
    }
}

std::string FileNamePart(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string safe;
    for (const unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_') {
            safe.push_back(static_cast<char>(c));
        } else {
            safe.push_back('%');
            safe.push_back(kHex[c >> 4]);
            safe.push_back(kHex[c & 0x0F]);
        }
    }
    return safe;
}

} // namespace core
