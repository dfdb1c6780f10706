// The cost of a till's first start on the local database: creating the file
// from the schema script, and bringing it through all upgrade steps. Paid once
// per till; also what every later start pays to find all steps recorded.
#include "localdb/ShopDBPool.h"
#include "localdb/upgrade/SchemaUpgrade.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "till-bench-upgrade-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_dir = pattern;
        std::filesystem::create_directories(m_dir / "lock");
        ::setenv("FIREBIRD_LOCK", (m_dir / "lock").c_str(), 1);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path &Path() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

//! One folder per run: the engine reads its lock folder once per process.
const std::filesystem::path &RunFolder()
{
    static const BenchFolder folder;
    return folder.Path();
}

std::filesystem::path NewFolder()
{
    static int round = 0;
    const std::filesystem::path dir = RunFolder() / std::to_string(round++);
    std::filesystem::create_directories(dir);
    return dir;
}

localdb::TShopDBSettings SettingsIn(const std::filesystem::path &dir)
{
    localdb::TShopDBSettings s;
    s.TenantCode = "1001";
    s.BranchNum = 7;
    s.AutoSynch = false;
    s.ProgramDir = dir;
    s.WorkingDir = dir;
    s.PasswordStoreKey = "00112233445566778899aabbccddeeff";
    return s;
}

std::unique_ptr<localdb::TShopDBPool> NewPool(const std::filesystem::path &dir)
{
    return std::make_unique<localdb::TShopDBPool>(
        SettingsIn(dir), std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
}

localdb::TUpgradeSettings Upgrade()
{
    localdb::TUpgradeSettings s;
    s.TenantCode = "1001";
    return s;
}

//! From no file to a fully upgraded database.
void BM_CreateAndUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path dir = NewFolder();
        state.ResumeTiming();
        auto pool = NewPool(dir);
        localdb::UpgradeSchema1(*pool, Upgrade());
        benchmark::DoNotOptimize(pool.get());
        state.PauseTiming();
        pool.reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateAndUpgrade)->Unit(benchmark::kMillisecond)->Iterations(3);

//! Creation alone, to tell the two parts apart.
void BM_CreateOnly(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path dir = NewFolder();
        state.ResumeTiming();
        auto pool = NewPool(dir);
        benchmark::DoNotOptimize(pool.get());
        state.PauseTiming();
        pool.reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

//! A later start: every step found recorded.
void BM_UpgradeNothingLeft(benchmark::State &state)
{
    auto pool = NewPool(NewFolder());
    localdb::UpgradeSchema1(*pool, Upgrade());
    for (auto _ : state)
        localdb::UpgradeSchema1(*pool, Upgrade());
}
BENCHMARK(BM_UpgradeNothingLeft)->Unit(benchmark::kMillisecond);

} // namespace
