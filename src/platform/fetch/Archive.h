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
};

//! Unpacks `packed` into `folder`, all or nothing: the entries go to a work folder beside it,
//! which replaces `folder` only when every entry was read whole (the archive's checks pass).
//! Only the files the filter takes (and folders) with relative names inside the folder are
//! written; an entry named outside it ("..", an absolute name), a link, a device, more than
//! 10,000 entries or more than 4 GB unpacked refuse the whole package.
//! False with `error` set on any failure; `folder` is then as it was.
bool UnpackArchive(const std::filesystem::path &packed, const std::filesystem::path &folder,
                   TArchiveEntries filter, std::string &error, const TArchiveLimits &limits = {});

} // namespace platform::fetch
