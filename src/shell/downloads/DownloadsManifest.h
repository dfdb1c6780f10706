// The downloads manifest: the list of SHA-256 digests of the libraries, programs and packages
// the till may fetch, one line "<64 hexadecimal digits> <file name>" each (the form sha256sum
// writes), with a detached Ed25519 signature over the whole text. A fetched file is kept only
// when the signature verifies against the till's public key and the file's digest equals the
// entry of its name.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace shell::downloads {

//! SHA-256 of the file's bytes as 64 lower-case hexadecimal digits; "" when it cannot be read.
std::string FileSha256Text(const std::filesystem::path &file);

//! True when `signature` (64 bytes as base64 or hexadecimal text) is a valid Ed25519 signature
//! of `message` under `publicKey` (32 bytes as base64 or hexadecimal text); false with the
//! reason otherwise.
bool VerifyDetachedSignature(std::string_view publicKey,
                             std::string_view message,
                             std::string_view signature,
                             std::string &reason);

//! The entries by file name (digests lower-cased); lines that are no entry are skipped, and
//! so are names that are not a bare file name.
std::map<std::string, std::string> ParseDownloadsManifest(std::string_view text);

} // namespace shell::downloads
