/*
 * Unpacks a zip or 7z package into a folder, replacing what the folder held. Entries go first into
 * a sibling work folder, and the target is replaced only after the whole package has been read. On
 * the way each entry passes the count limit, the name check and the type check, and file data is
 * written under a byte budget shared by all entries. Helpers report trouble by throwing;
 * UnpackArchive turns that into false and an error text.
 */
#include "platform/fetch/Archive.h"

#include "core/Exception.h"
#include "platform/LazyLibrary.h"

#include <archive.h>
#include <archive_entry.h>

#include <cctype>
#include <cstdio>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform::fetch {

namespace {

//! The archive library, opened at the first package unpacked.
struct TArchiveLibrary
{
    platform::TLazyLibrary Library{"libarchive.so.13"};
    TILL_LAZY_FUNCTION(archive_entry_filetype);
    TILL_LAZY_FUNCTION(archive_entry_hardlink);
    TILL_LAZY_FUNCTION(archive_entry_pathname);
    TILL_LAZY_FUNCTION(archive_entry_pathname_utf8);
    TILL_LAZY_FUNCTION(archive_entry_size);
    TILL_LAZY_FUNCTION(archive_entry_size_is_set);
    TILL_LAZY_FUNCTION(archive_error_string);
    TILL_LAZY_FUNCTION(archive_read_close);
    TILL_LAZY_FUNCTION(archive_read_data);
    TILL_LAZY_FUNCTION(archive_read_data_skip);
    TILL_LAZY_FUNCTION(archive_read_free);
    TILL_LAZY_FUNCTION(archive_read_new);
    TILL_LAZY_FUNCTION(archive_read_next_header);
    TILL_LAZY_FUNCTION(archive_read_open_filename);
    TILL_LAZY_FUNCTION(archive_read_support_filter_all);
    TILL_LAZY_FUNCTION(archive_read_support_format_7zip);
    TILL_LAZY_FUNCTION(archive_read_support_format_zip_seekable);
};

constexpr auto &Archive = platform::LazyTable<TArchiveLibrary>;

struct TPackageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

//! The entry names of the packages are UTF-8: read them so whatever the process's locale.
class TUtf8Names
{
public:
    // uselocale changes the calling thread only. m_locale is declared before m_previous, so it is
    // ready when the second initialiser uses it; if newlocale fails, both stay null and the thread
    // keeps its locale.
    TUtf8Names()
        : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)))
        , m_previous(m_locale ? uselocale(m_locale) : static_cast<locale_t>(nullptr))
    {}
    ~TUtf8Names()
    {
        if (m_locale) {
            // The previous locale goes back first, because a locale still in use must not be
            // freed.
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    TUtf8Names(const TUtf8Names &) = delete;
    TUtf8Names &operator=(const TUtf8Names &) = delete;

private:
    locale_t m_locale;
    locale_t m_previous;
};

std::string ArchiveText(archive *a)
{
    const char *text = Archive().archive_error_string(a);
    return text ? text : "unknown archive error";
}

//! The entry's name as a path inside the folder; throws for a name that leaves it.
std::filesystem::path InsideName(archive_entry *entry)
{
    const char *utf8 = Archive().archive_entry_pathname_utf8(entry);
    // The UTF-8 name is null when the stored name cannot be converted; the raw bytes are then
    // checked instead, and a missing name is refused as empty.
    const char *raw = utf8 ? utf8 : Archive().archive_entry_pathname(entry);
    const std::string name = raw ? raw : "";
    if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        throw TPackageError("压缩包内文件名不安全：" + name);
    const std::filesystem::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory())
        throw TPackageError("压缩包内文件名不安全：" + name);
    // Tested before normalising, which would fold "a/../b" into "b" and hide the step upwards.
    for (const auto &part : path)
        if (part == "..")
            throw TPackageError("压缩包内文件名不安全：" + name);
    return path.lexically_normal();
}

//! The master-data package's JSON files.
bool IsJsonName(const std::filesystem::path &name)
{
    std::string extension = name.extension().string();
    // tolower is undefined for negative values, hence the unsigned char; "A.JSON" matches as well.
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".json";
}

//! The bytes written so far and the bounds they are held to.
struct TUnpackBudget
{
    long long Unpacked = 0;
    long long MostBytes = 0;
    //! MostBytes, or less by the limits' ratio to the packed file's size.
    long long MostByRatio = 0;

    //! Throws when `more` bytes would go beyond a bound.
    void Take(long long more) const
    {
        // Compared by subtraction, since Unpacked + more could overflow for a huge declared size.
        // Unpacked grows only after a check, so it stays within both bounds.
        if (more > MostBytes - Unpacked)
            throw TPackageError("压缩包解压后过大");
        if (more > MostByRatio - Unpacked)
            throw TPackageError("压缩包压缩比异常");
    }
};

TUnpackBudget BudgetFor(const std::filesystem::path &packed, const TArchiveLimits &limits)
{
    TUnpackBudget budget;
    budget.MostBytes = limits.MostBytes;
    budget.MostByRatio = limits.MostBytes;
    if (limits.MostRatio > 0) {
        std::error_code error;
        const auto size = static_cast<long long>(std::filesystem::file_size(packed, error));
        // Dividing first keeps the product below from overflowing. With 1 GiB and ratio 100 the
        // threshold is 10,737,418 bytes: a package of 1,000,000 bytes may unpack to 100,000,000,
        // one of 20,000,000 keeps the full 1 GiB. If the size cannot be read, MostBytes alone
        // applies.
        if (!error && size < limits.MostBytes / limits.MostRatio)
            budget.MostByRatio = size * limits.MostRatio;
    }
    return budget;
}

void CopyData(archive *a, archive_entry *entry, const std::filesystem::path &target, TUnpackBudget &budget)
{
    // The header's size first: an entry that would go beyond a bound is not written at all.
    const bool declared = Archive().archive_entry_size_is_set(entry) != 0;
    const long long size = declared ? Archive().archive_entry_size(entry) : 0;
    // Only a check: the bytes are added to the budget as they are read, so nothing counts twice.
    if (declared)
        budget.Take(size);
    long long read = 0;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(target.c_str(), "wb"), std::fclose);
    if (!out)
        throw TPackageError("无法写入解压文件：" + target.string());
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t got = Archive().archive_read_data(a, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0)
            throw TPackageError("压缩包已损坏：" + ArchiveText(a));
        // For a declared size of 100,000, a first chunk of 65,536 leaves 34,464; a longer second
        // chunk is refused before it is written.
        if (declared && got > size - read)
            throw TPackageError("压缩包已损坏：" + target.filename().string() + "的长度与记录不符");
        // Checked for each chunk too, which is the only bound on an entry that declares no size.
        budget.Take(got);
        budget.Unpacked += got;
        read += got;
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out.get()) != static_cast<std::size_t>(got))
            throw TPackageError("无法写入解压文件：" + target.string());
    }
    // Closing flushes the last buffered bytes, so a full disk may show only here. release() keeps
    // the smart pointer from closing the file again.
    if (std::fclose(out.release()) != 0)
        throw TPackageError("无法写入解压文件：" + target.string());
}

void UnpackInto(const std::filesystem::path &packed, const std::filesystem::path &work, TArchiveEntries filter,
                const TArchiveLimits &limits)
{
    // Must live as long as entry names are read below.
    const TUtf8Names names;
    const TArchiveLibrary *library = nullptr;
    try {
        // The first use may open the library; a failure becomes a package error, which
        // UnpackArchive reports like the others.
        library = &Archive();
    } catch (const core::Exception &e) {
        throw TPackageError("无法读取压缩包：" + e.Text());
    }
    std::unique_ptr<archive, decltype(&archive_read_free)> a(library->archive_read_new(),
                                                             library->archive_read_free);
    if (!a)
        throw TPackageError("无法读取压缩包");
    // the seekable zip reader needs the archive's closing directory, so a cut file is refused
    // instead of giving the entries before the cut
    Archive().archive_read_support_format_zip_seekable(a.get());
    Archive().archive_read_support_format_7zip(a.get());
    Archive().archive_read_support_filter_all(a.get());
    if (Archive().archive_read_open_filename(a.get(), packed.c_str(), 64 * 1024) != ARCHIVE_OK)
        throw TPackageError("压缩包无法打开：" + ArchiveText(a.get()));
    std::filesystem::create_directories(work);
    archive_entry *entry = nullptr;
    TUnpackBudget budget = BudgetFor(packed, limits);
    for (int entries = 1;; ++entries) {
        const int status = Archive().archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            throw TPackageError("压缩包已损坏：" + ArchiveText(a.get()));
        // Counting starts at 1, so exactly MostEntries entries pass. Folders and filtered-out
        // files count too.
        if (entries > limits.MostEntries)
            throw TPackageError("压缩包内文件过多");
        const std::filesystem::path name = InsideName(entry);
        const std::filesystem::path target = work / name;
        switch (Archive().archive_entry_filetype(entry)) {
        case AE_IFDIR:
            std::filesystem::create_directories(target);
            break;
        case AE_IFREG:
            // A hard link can carry the regular-file type, so the type switch alone would let it
            // through.
            if (Archive().archive_entry_hardlink(entry))
                throw TPackageError("压缩包内含链接：" + name.string());
            if (filter == TArchiveEntries::JsonOnly && !IsJsonName(name)) {
                // read through all the same: its checks tell a damaged package
                if (Archive().archive_read_data_skip(a.get()) != ARCHIVE_OK)
                    throw TPackageError("压缩包已损坏：" + ArchiveText(a.get()));
                break;
            }
            // A package may list a file without an entry for its folder.
            std::filesystem::create_directories(target.parent_path());
            CopyData(a.get(), entry, target, budget);
            break;
        default:
            throw TPackageError("压缩包内含链接或设备文件：" + name.string());
        }
    }
    if (Archive().archive_read_close(a.get()) != ARCHIVE_OK)
        throw TPackageError("压缩包已损坏：" + ArchiveText(a.get()));
}

} // namespace

// MostEntries keeps the default of TArchiveLimits.
TArchiveLimits FetchedPackageLimits()
{
    TArchiveLimits limits;
    limits.MostBytes = 1024LL * 1024 * 1024;
    limits.MostRatio = 100;
    return limits;
}

bool UnpackArchive(const std::filesystem::path &packed, const std::filesystem::path &folder,
                   TArchiveEntries filter, std::string &error, const TArchiveLimits &limits)
{
    // += extends the name itself, so "data" gives "data.part" beside it, where the final rename
    // needs no copying.
    std::filesystem::path work = folder;
    work += ".part";
    std::error_code ignored;
    // Clears leftovers of an interrupted run, which would otherwise end up in the result.
    std::filesystem::remove_all(work, ignored);
    try {
        UnpackInto(packed, work, filter, limits);
        // A rename cannot replace a folder that has content, so the old one goes first, and only
        // after UnpackInto has returned without throwing.
        std::filesystem::remove_all(folder);
        std::filesystem::rename(work, folder);
        return true;
    } catch (const std::exception &failure) {
        error = failure.what();
    }
    std::filesystem::remove_all(work, ignored);
    return false;
}

} // namespace platform::fetch
