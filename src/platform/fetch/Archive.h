// The unpacking of a fetched package: a zip or 7z file (the day's master-data package, a
// verified program package), read with libarchive.
#pragma once

#include <filesystem>
#include <string>

namespace platform::fetch {

//! Which entries of a package are written.
enum class TArchiveEntries
{
    //! Only the JSON files (the master-data package); the others are read through and checked.
    JsonOnly,
    //! Every regular file (a verified program package).
    AnyRegularFile,
};

//! Guards against a package that would fill the disk: far above any real package.
struct TArchiveLimits
{
    int MostEntries = 10000;
    long long MostBytes = 4LL * 1024 * 1024 * 1024;
    //! The most bytes written per byte of the packed file; 0: no bound. An entry that would take
    //! the written bytes beyond it (by the size its header declares) is refused before any of it
    //! is written, and the bytes actually read are held to the same bound.
    long long MostRatio = 0;
};

//! The bounds of every package the till fetches: the day's master-data package, which comes
//! unsigned from an address the server gives, and the signed program packages (a signature
//! proves the sender, not that the package fits the disk). The largest tenant's master-data
//! package (100,000 items at about 2.4 KB of JSON each, with their branch prices and book
//! resources) unpacks to about 300 MB, and the program packages (the image-processing libraries
//! the largest of them) to less: 1 GB leaves more than three times that. JSON packs to about a tenth of its
//! size and program files to a half or a third; no real package comes near 100 unpacked bytes
//! per packed byte, while a zip bomb reaches a thousand.
TArchiveLimits FetchedPackageLimits();

//! Unpacks `packed` into `folder`, all or nothing: the entries go to a work folder beside it,
//! which replaces `folder` only when every entry was read whole (the archive's checks pass).
//! Only the files the filter takes (and folders) with relative names inside the folder are
//! written; an entry named outside it ("..", an absolute name), a link, a device, more than
//! 10,000 entries, more than 4 GB unpacked (the limits' bytes) or more than the limits' ratio
//! of unpacked to packed bytes refuse the whole package. An entry that reads longer than its
//! header declares is a damaged package.
//! False with `error` set on any failure; `folder` is then as it was.
bool UnpackArchive(const std::filesystem::path &packed, const std::filesystem::path &folder,
                   TArchiveEntries filter, std::string &error, const TArchiveLimits &limits = {});

} // namespace platform::fetch
