/*
 * Makes Firebird database files, either by copying a template or by having the engine create an
 * empty one. The copy grows under a temporary name in the target's folder and is flushed, closed
 * and checked before a rename gives it its real name, so the target never appears half written. A
 * target that already exists gives false, while other failures up to the rename throw
 * core::Exception. Both ways end with a file that only its owner may read and write.
 */
#include "localdb/FbDatabase.h"

#include "core/Exception.h"
#include "localdb/FbSession.h"

#include <ibase.h>

#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace localdb {

namespace {

//! A text inside an SQL string literal: every single quote doubled.
std::string Quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

// The error number is a parameter so that a caller can pass a saved one, as CopyDatabaseFile does
// with the result of Close.
std::string ErrnoText(const std::string &what, const std::filesystem::path &file, int error)
{
    return what + ": " + file.string() + ": " + std::strerror(error);
}

//! Closes a descriptor when it goes out of scope.
class TFileDescriptor
{
public:
    // Takes ownership. A negative descriptor is accepted, so the result of open can be passed in
    // directly and tested with Get.
    explicit TFileDescriptor(int fd)
        : m_fd(fd)
    {}
    ~TFileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFileDescriptor(const TFileDescriptor &) = delete;
    TFileDescriptor &operator=(const TFileDescriptor &) = delete;
    int Get() const { return m_fd; }
    //! Closes it now, answering errno of a failed close (0 on success).
    int Close()
    {
        // The member is cleared before closing so the destructor cannot close the same number
        // again, which may by then belong to another file.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

void CopyContent(int from, int to, const std::filesystem::path &source,
                 const std::filesystem::path &temp)
{
    static constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    for (;;) {
        // A 2.5 MiB source takes at least three reads with data, then one returning 0, which ends
        // the copy.
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw core::Exception(ErrnoText("无法读取数据库模板", source, errno));
        }
        if (got == 0)
            return;
        // A write may be short: if 300 of 1000 bytes go out, the next call starts at offset 300
        // with 700 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                throw core::Exception(ErrnoText("无法写入数据库文件", temp, errno));
            }
            done += put;
        }
    }
}

//! Renames without replacing: false when `to` exists.
bool RenameNoReplace(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // The existence test and the rename are one step in the kernel, so a file created meanwhile by
    // another process is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Only these two errors lead on to the hard link; any other is a real failure.
    if (errno != EINVAL && errno != ENOSYS)
        throw core::Exception(ErrnoText("无法重命名数据库文件", from, errno));
    // a file system without the no-replace rename: a hard link fails on an existing name too
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        throw core::Exception(ErrnoText("无法重命名数据库文件", from, errno));
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace

// An existing target is noticed only at the rename, after the copy and the check have run. The
// check gets the temporary path and rejects the copy by throwing; it may be empty.
bool CopyDatabaseFile(const std::filesystem::path &source,
                      const std::filesystem::path &target,
                      const std::function<void(const std::filesystem::path &)> &check)
{
    namespace fs = std::filesystem;
    TFileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        throw core::Exception(ErrnoText("无法打开数据库模板", source, errno));
    struct stat info{};
    // Testing the open descriptor rather than the path ensures that the file examined is the one
    // copied. A directory also opens read-only, so it is turned away here.
    if (::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw core::Exception("数据库模板不是文件: " + source.string());

    // The temporary file shares the target's folder because neither a rename nor a hard link can
    // cross file systems. For /data/shop.fdb the pattern is /data/.shop.fdb.XXXXXX, and mkostemp
    // writes the chosen name back into it.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    TFileDescriptor out(::mkostemp(pattern.data(), O_CLOEXEC)); // mode 0600
    if (out.Get() < 0)
        throw core::Exception(ErrnoText("无法创建数据库文件", target.parent_path(), errno));
    const fs::path temp = pattern;
    try {
        CopyContent(in.Get(), out.Get(), source, temp);
        // The content must reach the disk before the rename, or a power cut could leave the final
        // name on incomplete data.
        if (::fsync(out.Get()) != 0)
            throw core::Exception(ErrnoText("无法写入数据库文件", temp, errno));
        // Closing explicitly brings out a late write error, which the destructor would drop, and
        // ends our write access before the check opens the file.
        if (const int error = out.Close())
            throw core::Exception(ErrnoText("无法写入数据库文件", temp, error));
        if (check)
            check(temp);
        // Losing to an existing target raises nothing, so the temporary file is removed here and
        // not by the handler below.
        if (!RenameNoReplace(temp, target)) {
            ::unlink(temp.c_str());
            return false;
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // the new name itself must survive a power cut
    TFileDescriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The target is already in place, so failing to open or sync the folder does not change the
    // result.
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
    return true;
}

void CreateFirebirdDatabase(const std::string &path,
                            const std::string &user,
                            const std::string &password,
                            int pageSize)
{
    const std::string sql = "CREATE DATABASE " + Quoted(path) + " USER " + Quoted(user)
                            + " PASSWORD " + Quoted(password) + " PAGE_SIZE "
                            + std::to_string(pageSize) + " DEFAULT CHARACTER SET UTF8";
    // the first call of a run that finds no database may be the process's first into the engine
    KeepingSignalHandlers([&] {
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        // Both handles start at zero because no database exists yet. The statement leaves db
        // attached to the new one, hence the detach. Length 0 means the text is null-terminated,
        // and 3 is the SQL dialect.
        if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr))
            throw core::Exception(FirebirdStatusText(status));
        ISC_STATUS_ARRAY detachStatus{};
        if (isc_detach_database(detachStatus, &db))
            throw core::Exception(FirebirdStatusText(detachStatus));
    });
    RestrictDatabaseFileMode(path);
}

// Returns the former mode when rights were removed, and nothing when the file was already narrow
// enough, is not a regular file or could not be examined. Only a failed change throws.
std::optional<std::filesystem::perms> RestrictDatabaseFileMode(const std::filesystem::path &file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status))
        return std::nullopt;
    const fs::perms mode = status.permissions() & fs::perms::mask;
    const fs::perms allowed = fs::perms::owner_read | fs::perms::owner_write;
    if ((mode & ~allowed) == fs::perms::none)
        return std::nullopt;
    // The intersection can only take rights away: 0664 becomes 0600, and 0444 becomes 0400 without
    // gaining write access.
    fs::permissions(file, mode & allowed, fs::perm_options::replace, ec);
    if (ec)
        throw core::Exception("无法设置数据库文件的权限: " + file.string() + ": " + ec.message());
    return mode;
}

std::string ModeText(std::filesystem::perms mode)
{
    char text[8];
    // The mask limits the value to four octal digits, so the text and its terminator fit; owner
    // read and write gives "0600".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & std::filesystem::perms::mask));
    return text;
}

std::string
FirebirdConnectString(const std::string &path, const std::string &user, const std::string &password)
{
    // The character set matches the default that CreateFirebirdDatabase gives a new database.
    return "service=" + path + " user=" + user + " password=" + password + " charset=UTF8";
}

} // namespace localdb
