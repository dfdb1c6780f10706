// The login's one resolve over a money journal of 1,000 entries that settle without a call (the
// journal read, each entry's resolver, the file set aside, then every road asked what is still
// open), beside its floor (deleting the same files alone) and the resolve of an empty journal;
// and the listing of 1,000 open entries that the login names.
#include "BenchSaleSources.h"
#include "BenchSession.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TkCache.h"
#include "model/cards.h"
#include "params/money/MoneyJournal.h"
#include "params/session/SessionState.h"
#include "services/context/NamedCacheContext.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *kSettledKind = "benchSettled";
constexpr int kEntries = 1000;

struct TResolveTill : benchsupport::TBenchSession<>
{
    TResolveTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        // an entry of this kind settles at once, as one the centre already holds
        params::RegisterMoneyResolver(kSettledKind, [](params::TMoneyEntry &, const params::TMoneyJournal &) {
            return params::TMoneyResolution::Done;
        });
    }

    void Fill(int count, const char *kind) const
    {
        for (int i = 0; i < count; ++i) {
            params::TMoneyEntry entry;
            entry.Kind = kind;
            entry.DocumentNum = "CZ" + std::to_string(100000 + i);
            entry.CardUserNum = 17;
            entry.Stage = params::TMoneyStage::Central;
            entry.Time = "2026-03-02 10:30:00";
            auto deposit = std::make_unique<model::TCardDeposit>();
            deposit->DepositFid = entry.DocumentNum;
            deposit->DepositMoney = 50;
            entry.Records.push_back(std::move(deposit));
            journal.Write(entry);
        }
    }

    testsupport::TempDir dir;
    params::TMoneyJournal journal{dir.Path()};
};

void BM_LoginResolve1000SettledEntries(benchmark::State &bench)
{
    TResolveTill till;
    params::TScopedSession scoped(till.state);
    for (auto _ : bench) {
        bench.PauseTiming();
        till.Fill(kEntries, kSettledKind);
        bench.ResumeTiming();
        const params::TMoneySummary summary = params::ResolveAllMoneyRoads(till.journal, nullptr);
        if (summary.Done != kEntries)
            bench.SkipWithError("not every entry settled");
    }
}
BENCHMARK(BM_LoginResolve1000SettledEntries)->Unit(benchmark::kMillisecond);

// The floor under the resolve: the same 1,000 files deleted one by one and the folder synced,
// nothing read (what the disk alone costs).
void BM_Delete1000JournalFilesAlone(benchmark::State &bench)
{
    TResolveTill till;
    params::TScopedSession scoped(till.state);
    for (auto _ : bench) {
        bench.PauseTiming();
        till.Fill(kEntries, kSettledKind);
        const std::vector<std::filesystem::path> files = till.journal.Files();
        bench.ResumeTiming();
        for (const std::filesystem::path &file : files)
            ::unlink(file.c_str());
        till.journal.SyncFolder();
    }
}
BENCHMARK(BM_Delete1000JournalFilesAlone)->Unit(benchmark::kMillisecond);

// What reading the same 1,000 entries alone costs (the journal listed, each file read and decoded).
void BM_Read1000JournalEntriesAlone(benchmark::State &bench)
{
    TResolveTill till;
    params::TScopedSession scoped(till.state);
    till.Fill(kEntries, kSettledKind);
    for (auto _ : bench)
        for (const std::filesystem::path &file : till.journal.Files())
            benchmark::DoNotOptimize(params::TMoneyJournal::Read(file));
}
BENCHMARK(BM_Read1000JournalEntriesAlone)->Unit(benchmark::kMillisecond);

void BM_LoginResolveEmptyJournal(benchmark::State &bench)
{
    TResolveTill till;
    params::TScopedSession scoped(till.state);
    for (auto _ : bench)
        benchmark::DoNotOptimize(params::ResolveAllMoneyRoads(till.journal, nullptr));
}
BENCHMARK(BM_LoginResolveEmptyJournal)->Unit(benchmark::kMillisecond);

void BM_Naming1000OpenEntries(benchmark::State &bench)
{
    TResolveTill till;
    params::TScopedSession scoped(till.state);
    till.Fill(kEntries, "benchUnresolved");
    for (auto _ : bench)
        benchmark::DoNotOptimize(params::OpenMoneyOpsText(params::OpenMoneyOpsOfAllRoads(till.journal)));
}
BENCHMARK(BM_Naming1000OpenEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
