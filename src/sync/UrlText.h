// What lies behind an address, fetched with a plain GET over http or https (certificate and
// host verified, never rewritten to http): the text of a sales report format, and the files of
// the master-data package and of the users' pictures.
#pragma once

#include <filesystem>
#include <string>

namespace synch {

//! Most bytes of one text.
inline constexpr long kUrlTextLimit = 8L * 1024 * 1024;
//! Most bytes of one downloaded file (the day's master-data package is the largest).
inline constexpr long long kUrlFileLimit = 1024LL * 1024 * 1024;

//! The body of a successful answer (status 2xx); empty on any failure (logged without the
//! body): another scheme than http or https, a refused certificate, a time-out, a longer text.
std::string UrlToText(const std::string &url);

//! The body of a successful answer written to `file` (its folder must exist); true when the
//! whole body arrived. The body goes to a work file beside it first, so that a broken transfer
//! never leaves a partial `file`; a failure is logged and leaves `file` as it was.
bool UrlToFile(const std::string &url, const std::filesystem::path &file,
               long long limit = kUrlFileLimit);

} // namespace synch
