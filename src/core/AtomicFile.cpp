#include "core/AtomicFile.h"

#include "core/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

//! Writes the bytes to a new temporary file beside `file` and flushes it; answers its name.
std::string StageTemporary(const std::filesystem::path &file,
                           std::string_view bytes,
                           std::optional<std::filesystem::perms> permissions)
{
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        Fail(file, errno);
    auto cleanup = [&](int error) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        Fail(file, error);
    };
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
    if (::fchmod(fd, mode) != 0)
        cleanup(errno);
    if (const int error = WriteAll(fd, bytes))
        cleanup(error);
    if (::fsync(fd) != 0)
        cleanup(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmpl.c_str());
        Fail(file, error);
    }
    return tmpl;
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
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

} // namespace core
