// The text behind an address, as the sales report formats are fetched: a plain GET over http
// or https (certificate and host verified), 20 seconds at most to connect and to finish, and at
// most 8 MB of text.
#pragma once

#include <string>

namespace synch {

//! Most bytes of one text.
inline constexpr long kUrlTextLimit = 8L * 1024 * 1024;

//! The body of a successful answer (status 2xx); empty on any failure (logged without the
//! body): another scheme than http or https, a refused certificate, a time-out, a longer text.
std::string UrlToText(const std::string &url);

} // namespace synch
