// What SOCI cannot do with Firebird: create a database file. Done here through
// fbclient directly; every other database access goes through SOCI sessions.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace localdb {

//! Creates an empty dialect-3 database with the given page size and UTF8 as its default
//! character set, and closes it again; a local file is left readable by its owner only.
//! Raises core::Exception with the engine's message.
void CreateFirebirdDatabase(const std::string &path,
                            const std::string &user,
                            const std::string &password,
                            int pageSize = 8192);

//! The database file holds the access token and the cashiers' password ciphers, so it is
//! the till user's alone: a local file wider than 0600 is narrowed to 0600. Answers the
//! mode it had when it was narrowed; nothing when it was narrow already, or is no local
//! file (a "host:path" on a server). Raises core::Exception when the mode cannot be set.
std::optional<std::filesystem::perms> RestrictDatabaseFileMode(const std::filesystem::path &file);

//! Copies a closed database file (the build's template) to `target`, which must not exist:
//! into a new file of mode 0600 in the target's folder, flushed, handed to `check` (which
//! raises when the copy is no usable database), then renamed to the target without ever
//! replacing a file of that name. False when the target appeared meanwhile (nothing is
//! changed then). Raises core::Exception naming what failed; the partial file is removed.
bool CopyDatabaseFile(const std::filesystem::path &source,
                      const std::filesystem::path &target,
                      const std::function<void(const std::filesystem::path &)> &check = {});

//! "0660" for a file's permission bits.
std::string ModeText(std::filesystem::perms mode);

//! The SOCI connection string for a database path (a file, or "host:path" for a server).
std::string FirebirdConnectString(const std::string &path,
                                  const std::string &user,
                                  const std::string &password);

} // namespace localdb
