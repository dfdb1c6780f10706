// The embedded database a benchmark runs on: tenant 1001, branch 7, in a temporary folder of
// its own with its own engine lock folder, removed when the run ends.
#pragma once

#include "localdb/ShopDBPool.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace benchsupport {

class TBenchDatabase
{
public:
    //! `prefix` names the temporary folder ("till-bench" gives "till-bench-XXXXXX").
    explicit TBenchDatabase(const std::string &prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_dir = pattern;
        std::filesystem::create_directories(m_dir / "lock");
        ::setenv("FIREBIRD_LOCK", (m_dir / "lock").c_str(), 1);
        localdb::TShopDBSettings s;
        s.TenantCode = "1001";
        s.BranchNum = 7;
        s.AutoSynch = false;
        s.ProgramDir = m_dir;
        s.WorkingDir = m_dir;
        s.PasswordStoreKey = "00112233445566778899aabbccddeeff";
        pool = std::make_unique<localdb::TShopDBPool>(
            s, std::make_unique<localdb::TBookInfoFile>(m_dir / "BookInfo"));
    }
    ~TBenchDatabase()
    {
        pool.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TBenchDatabase(const TBenchDatabase &) = delete;
    TBenchDatabase &operator=(const TBenchDatabase &) = delete;

    std::unique_ptr<localdb::TShopDBPool> pool;
    //! The temporary folder of the database and its lock folder.
    const std::filesystem::path &Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

} // namespace benchsupport
