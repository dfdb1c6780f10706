// The till's own database at start-up: the pool on the embedded engine, filled
// from the till's identity and its settings file, made the process-wide pool.
#pragma once

#include "config/AppPaths.h"
#include "config/TillIdentity.h"
#include "localdb/ShopDBPool.h"

#include <memory>

namespace shell {

//! Settings-file keys of the database password stores and the factory password.
inline constexpr const char *kDbPasswordStoreKey = "DbPasswordStoreKey";
inline constexpr const char *kDbFactoryPassword = "DbFactoryPassword";
inline constexpr const char *kDefaultFactoryPassword = "masterkey";

//! The pool settings of this till. The key of the password stores is made once, at
//! random, and kept in the settings file (mode 0600); it never reaches the log.
localdb::TShopDBSettings LocalDatabaseSettings(const config::AppPaths &paths,
                                               const config::TTillIdentity &identity);

//! Creates the pool (creating the database file on a first start); the caller keeps it
//! and installs it as the process-wide pool.
std::unique_ptr<localdb::TShopDBPool>
CreateLocalDatabasePool(const config::AppPaths &paths, const config::TTillIdentity &identity);

} // namespace shell
