// Packed files as the servers hold them, built in the test with libarchive: zip entries with
// UTF-8 names, and symbolic links for the packages that must be refused.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using TPackageEntry = std::pair<std::string, std::string>; //!< name, bytes

// A symbolic link entry: Name is its path in the archive, Target the path it points to.
struct TPackageLink
{
    std::string Name;
    std::string Target;
};

// Builds the archive in memory and returns its bytes, files first and links after them, each in
// the given order. Names and targets are passed on unchecked, so a test can pack paths that an
// unpacker has to refuse. Throws std::runtime_error when the archive cannot be opened or an entry
// header is rejected.
inline std::string ZipOf(const std::vector<TPackageEntry> &entries, const std::vector<TPackageLink> &links = {})
{
    std::string out;
    // Declared after `out` and so destroyed before it: if an exception leaves early, freeing the
    // archive may still call the write callback, which appends to `out`.
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(a.get());
    archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8");
    auto write = [](archive *, void *user, const void *data, size_t size) -> la_ssize_t {
        static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
        return static_cast<la_ssize_t>(size);
    };
    // A last block size of 1 keeps libarchive from padding the end of the output to a full block.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open(a.get(), &out, nullptr, write, nullptr) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a.get()));
    for (const auto &[name, bytes] : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        // The size goes into the entry before its header is written, as libarchive takes no more
        // data for an entry than it declares.
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(bytes.size()));
        // libarchive's codes fall with severity, so ARCHIVE_OK and ARCHIVE_WARN pass while failed
        // and fatal results throw.
        if (archive_write_header(a.get(), e.get()) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a.get()));
        archive_write_data(a.get(), bytes.data(), bytes.size());
    }
    for (const TPackageLink &link : links) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(e.get(), link.Name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFLNK);
        archive_entry_set_perm(e.get(), 0777);
        archive_entry_set_symlink_utf8(e.get(), link.Target.c_str());
        if (archive_write_header(a.get(), e.get()) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a.get()));
    }
    // Closing writes the zip's central directory through the callback, so it must happen before
    // `out` is returned.
    archive_write_close(a.get());
    return out;
}

} // namespace testsupport
