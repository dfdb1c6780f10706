// What SOCI cannot do with Firebird: create a database file. Done here through
// fbclient directly; every other database access goes through SOCI sessions.
#pragma once

#include <filesystem>
#include <string>

namespace localdb {

//! Creates an empty dialect-3 database with the given page size and UTF8 as its default
//! character set, and closes it again. Raises core::Exception with the engine's message.
void CreateFirebirdDatabase(const std::string &path,
                            const std::string &user,
                            const std::string &password,
                            int pageSize = 8192);

//! The SOCI connection string for a database path (a file, or "host:path" for a server).
std::string FirebirdConnectString(const std::string &path,
                                  const std::string &user,
                                  const std::string &password);

} // namespace localdb
