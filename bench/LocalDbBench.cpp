// 100 000 rows into account_bank in one transaction: through the data-access
// engine (one statement per Save, and one prepared writer for all rows)
// against raw prepared SOCI inserts of the same rows. The ratio of the engine
// to raw SOCI is what to watch (goal: within 1.5x).
#include "BenchDatabase.h"
#include "localdb/DaoEngine.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "model/settings.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 100000;

//! One database for the whole run.
class BenchDatabase : public benchsupport::TBenchDatabase
{
public:
    BenchDatabase()
        : TBenchDatabase("till-bench")
    {
        pool->ExecuteSQL("insert into system_book (system_book_code, book_name) values ('1001', "
                         "'Bench')",
                         false);
    }
};

BenchDatabase &Database()
{
    static BenchDatabase db;
    return db;
}

const localdb::TDaoTable &Banks()
{
    using localdb::TParamKind;
    static const localdb::TDaoTable table(
        "account_bank",
        model::TAccountBank::kClassInfo,
        {{"account_bank_num", "AccountBankNum", TParamKind::Integer, localdb::col::Key},
         {"system_book_code", "SystemBookCode", TParamKind::String},
         {"account_bank_name", "AccountBankName", TParamKind::String},
         {"account_bank_balance", "AccountBankBalance", TParamKind::Bcd},
         {"account_bank_cash_flag", "AccountBankCashFlag", TParamKind::Boolean},
         {"account_bank_no", "AccountBankNo", TParamKind::String},
         {"account_bank_branch_num", "AccountBankBranchNum", TParamKind::Integer}});
    return table;
}

void Fill(model::TAccountBank &bank, int i)
{
    bank.AccountBankNum = i + 1;
    bank.SystemBookCode = "1001";
    bank.AccountBankName = " Account " + std::to_string(i) + " ";
    bank.AccountBankBalance = i * 0.25;
    bank.AccountBankCashFlag = (i % 2) == 0;
    bank.AccountBankNo = "NO" + std::to_string(i);
    bank.AccountBankBranchNum = 7;
}

//! Runs the inserts in one transaction, rolled back outside the timing so that every
//! iteration starts from an empty table.
template <class Insert>
void Measure(benchmark::State &state, Insert insert)
{
    soci::session &session = Database().pool->GetConnection();
    for (auto _ : state) {
        {
            localdb::TLocalTransaction transaction(session);
            insert(session);
            state.PauseTiming();
            transaction.Rollback();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawSociPrepared(benchmark::State &state)
{
    Measure(state, [](soci::session &session) {
        model::TAccountBank bank;
        std::string code, name, no;
        int num = 0, cash = 0, branch = 0;
        double balance = 0;
        soci::statement st = (session.prepare << "INSERT INTO account_bank (account_bank_num, "
                                                 "system_book_code, account_bank_name, "
                                                 "account_bank_balance, account_bank_cash_flag, "
                                                 "account_bank_no, account_bank_branch_num) "
                                                 "VALUES (:n, :c, :a, :b, :f, :o, :r)",
                              soci::use(num, "n"),
                              soci::use(code, "c"),
                              soci::use(name, "a"),
                              soci::use(balance, "b"),
                              soci::use(cash, "f"),
                              soci::use(no, "o"),
                              soci::use(branch, "r"));
        for (int i = 0; i < kRows; ++i) {
            Fill(bank, i);
            // the same work the engine does on each value: trimmed texts, -1/0 Booleans
            num = bank.AccountBankNum;
            code = localdb::TrimBlanks(bank.SystemBookCode);
            name = localdb::TrimBlanks(bank.AccountBankName);
            balance = bank.AccountBankBalance;
            cash = bank.AccountBankCashFlag ? -1 : 0;
            no = localdb::TrimBlanks(bank.AccountBankNo);
            branch = bank.AccountBankBranchNum;
            st.execute(true);
        }
    });
}

void BM_DaoEngineWriter(benchmark::State &state)
{
    Measure(state, [](soci::session &session) {
        localdb::TDaoTable::TWriter writer(
            Banks(), session, localdb::TDaoTable::TWriter::TMode::Insert);
        model::TAccountBank bank;
        for (int i = 0; i < kRows; ++i) {
            Fill(bank, i);
            writer.Write(bank);
        }
    });
}

void BM_DaoEngineSavePerRow(benchmark::State &state)
{
    Measure(state, [](soci::session &session) {
        model::TAccountBank bank;
        for (int i = 0; i < kRows; ++i) {
            Fill(bank, i);
            Banks().Save(session, bank);
        }
    });
}

} // namespace

BENCHMARK(BM_RawSociPrepared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DaoEngineWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DaoEngineSavePerRow)->Unit(benchmark::kMillisecond)->Iterations(3);
