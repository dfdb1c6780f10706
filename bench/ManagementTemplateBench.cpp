// A business-scope download of 50,000 template details through the local template service
// (one transaction, the prepared detail writer) against raw prepared SOCI inserts of the same
// rows in one transaction. The ratio of the service to raw SOCI is what to watch (goal: within
// 1.5x).
#include "BenchDatabase.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/LocalManagementTemplateService.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/organisation.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kDetails = 50000;
constexpr std::int64_t kTemplate = 4294967298LL;

//! The upgraded schema (the template tables come with the upgrade steps).
class ScopeBenchDatabase : public benchsupport::TBenchDatabase
{
public:
    ScopeBenchDatabase()
        : TBenchDatabase("till-bench-scope")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
    }
};

ScopeBenchDatabase &ScopeDatabase()
{
    static ScopeBenchDatabase db;
    return db;
}

std::unique_ptr<model::TSynchBasic> ScopeDownload(int round)
{
    auto set = std::make_unique<model::TSynchBasic>();
    set->SystemBookCode = "1001";
    set->BranchNum = 7;
    set->SynchBasicItemName = "商品经营范围";
    set->SynchBasicDigest = "D" + std::to_string(round);
    model::TManagementTemplate *t = set->GetManagementTemplateList()->Add();
    t->ManagementTemplateNum = kTemplate;
    t->SystemBookCode = "1001";
    t->ManagementTemplateName = "全场";
    for (int i = 0; i < kDetails; ++i) {
        model::TManagementTemplateDetail *d = t->GetManagementTemplateDetailArray()->Add();
        d->ItemNum = i + 1;
        d->ManagementTemplateNum = kTemplate;
    }
    return set;
}

//! Runs the work in one transaction, rolled back outside the timing so that every iteration
//! starts from empty tables.
template <class Work>
void MeasureScope(benchmark::State &state, Work work)
{
    soci::session &session = ScopeDatabase().pool->GetConnection();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto download = ScopeDownload(++round);
        state.ResumeTiming();
        {
            localdb::TLocalTransaction transaction(session);
            work(session, *download);
            state.PauseTiming();
            transaction.Rollback();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDetails);
}

void BM_RawSociScopeInserts(benchmark::State &state)
{
    MeasureScope(state, [](soci::session &session, const model::TSynchBasic &download) {
        const model::TManagementTemplate &t = *download.PeekManagementTemplateList()->GetItems(0);
        long long num = t.ManagementTemplateNum;
        std::string book = t.SystemBookCode, name = t.ManagementTemplateName;
        session << "INSERT INTO management_template (management_template_num, system_book_code, "
                   "management_template_name) VALUES (:n, :b, :a)",
            soci::use(num, "n"), soci::use(book, "b"), soci::use(name, "a");
        int item = 0;
        long long templ = 0;
        soci::statement st = (session.prepare << "INSERT INTO management_template_detail (item_num, "
                                                 "management_template_num) VALUES (:i, :t)",
                              soci::use(item, "i"),
                              soci::use(templ, "t"));
        const model::TManagementTemplateDetailArray &details = *t.PeekManagementTemplateDetailArray();
        for (int i = 0; i < details.Count(); ++i) {
            item = details[i]->ItemNum;
            templ = details[i]->ManagementTemplateNum;
            st.execute(true);
        }
    });
}

void BM_TemplateServiceDownload(benchmark::State &state)
{
    MeasureScope(state, [](soci::session &, const model::TSynchBasic &download) {
        localdb::TLocalManagementTemplateService(ScopeDatabase().pool.get()).Synchronize(&download);
    });
}

} // namespace

BENCHMARK(BM_RawSociScopeInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TemplateServiceDownload)->Unit(benchmark::kMillisecond)->Iterations(3);
