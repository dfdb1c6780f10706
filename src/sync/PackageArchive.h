// The unpacking of the day's master-data package: a zip or 7z file from the central services'
// cloud storage, read with libarchive.
#pragma once

#include <filesystem>
#include <string>

namespace synch {

//! Unpacks `packed` into `folder`, all or nothing: the entries go to a work folder beside it,
//! which replaces `folder` only when every entry was read whole (the archive's checks pass).
//! Only the JSON files (and folders) with relative names inside the folder are written; an
//! entry named outside it ("..", an absolute name), a link, a device, more than 10,000 entries
//! or more than 4 GB unpacked refuse the whole package.
//! False with `error` set on any failure; `folder` is then as it was.
bool UnpackPackage(const std::filesystem::path &packed, const std::filesystem::path &folder,
                   std::string &error);

} // namespace synch
