// The local-database test fixture: one template database per build, made from the build's
// program template by the start a fresh till makes, copied per test into the test's own
// folder, and a per-process lock folder for the embedded engine (FIREBIRD_LOCK), so that
// parallel tests never share lock files or database files.
#pragma once

#include "localdb/ShopDBPool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace localdbtest {

//! A key for the password stores in tests (the real one is a setting of the installation).
inline const char kStoreKey[] = "00112233445566778899aabbccddeeff";

//! Settings of a till of tenant 1001, branch 7, whose files all live in `folder`.
localdb::TShopDBSettings SettingsIn(const std::filesystem::path &folder);

//! The template database of tenant 1001, made on first use (once per program template, by
//! one process while the others wait).
const std::filesystem::path &TemplateDatabase();

//! A folder of files made once for many test processes: `make` fills an empty folder, which
//! is then renamed to a shared place named by `name` and `key`; the processes that need it
//! while it is being made wait for it (a lock), and later ones take it as it is. Raises what
//! `make` raised, leaving nothing behind.
std::filesystem::path SharedFolder(const std::string &name, const std::string &key,
                                   const std::function<void(const std::filesystem::path &)> &make);

//! The text written to the log so far.
std::string ReadLog(const std::filesystem::path &folder);

//! Runs isql-fb on a database with the given input; returns what it printed.
std::string RunIsql(const std::filesystem::path &database, const std::string &input);

class LocalDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    //! The log of this test.
    std::string LogText() const { return ReadLog(dir.Path()); }
    soci::session &Session() { return pool->GetConnection(); }

    testsupport::TempDir dir;
    localdb::TShopDBSettings settings;
    std::unique_ptr<localdb::TShopDBPool> pool;
};

} // namespace localdbtest
