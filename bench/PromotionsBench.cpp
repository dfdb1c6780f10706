// The valid special-price policies of a branch, loaded into the parameter cache at every start
// and after every download: FindValidPolicy over 500 audited policies of 20 lines each with
// JSON branch lists, against the same statements run raw through SOCI (one header query, one
// line query per header) into plain rows. The ratio is what to watch (goal: within 2x).
#include "BenchDatabase.h"
#include "RawSelect.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/promotions/PolicyPromotionFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/StateOps.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both benchmarks check their results against these two counts: 500 headers and 500 * 20 = 10000
// lines.
constexpr int kPolicies = 500;
constexpr int kLines = 20;

// The DAO that inserts the policies and the service under test share this fixed clock. The raw
// query spells the same day out as '2024-06-30', so a change of date has to be made in both
// places.
const std::shared_ptr<const core::IClock> &Clock()
{
    static const std::shared_ptr<const core::IClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2024, 6, 30, 15, 20, 0, 0));
    return clock;
}

// Fills a fresh schema once with policies that both queries must find in full: state code 3, one
// book, and dates around the fixed clock. Changing any of these fields can break the count checks
// in the benchmarks.
class PolicyDatabase : public benchsupport::TBenchDatabase
{
public:
    PolicyDatabase()
        : TBenchDatabase("till-bench-policy")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        // The tables have to exist before the DAO inserts into them.
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        auto dao = localdb::CoPolicyPromotionFBDao::Create(db, "Firebird", Clock());
        // One transaction spans all 500 inserts.
        localdb::WithTransaction(db, [&] {
            for (int n = 0; n < kPolicies; ++n) {
                model::TPolicyPromotion p;
                // Numbers run from P100000 to P100499, unique and of equal width; the lines are
                // selected by them.
                p.PolicyPromotionNo = "P" + std::to_string(100000 + n);
                p.SystemBookCode = "1001";
                // June 1 to July 31 encloses the clock's June 30, so no policy has expired or is
                // still to start.
                p.PolicyPromotionDateFrom = core::EncodeDate(2024, 6, 1);
                p.PolicyPromotionDateTo = core::EncodeDate(2024, 7, 31);
                p.PolicyPromotionCreateTime = core::EncodeDate(2024, 5, 1);
                // Each policy gets a slightly later audit time than the one before, from +0 to
                // +0.499, which gives the raw query's descending sort distinct keys.
                p.PolicyPromotionAuditTime = core::EncodeDate(2024, 5, 1) + n / 1000.0;
                p.PolicyPromotionCreator = "bench";
                // The list has to contain branch 7, the one BM_FindValidPolicy asks for.
                p.PolicyPromotionAppliedBranch =
                    R"({"javaClass":"java.util.ArrayList","list":[1,2,3,4,5,6,7,8,9,10]})";
                // 167 policies carry two categories and the other 333 an empty text.
                p.PolicyPromotionItemCategory = n % 3 == 0 ? "01,02" : "";
                (void)p.SetPolicyPromotionState(model::MakeState(3, "制单|审核"));
                // Every policy repeats the same items, 1001 to 1020.
                for (int l = 1; l <= kLines; ++l) {
                    model::TPolicyPromotionDetail *line = p.GetPolicyPromotionDetailArray()->Add();
                    line->PolicyPromotionDetailNum = l;
                    line->ItemNum = 1000 + l;
                    line->PolicyPromotionDetailStdPrice = 10;
                    line->PolicyPromotionDetailSpecialPrice = 8.5;
                }
                // The lines are already in the policy at this point; the raw benchmark later
                // expects 20 stored lines for each header.
                dao->Insert(p);
            }
        });
    }
};

PolicyDatabase &Database()
{
    // Whichever benchmark runs first builds the database; the other reuses the same rows.
    static PolicyDatabase db;
    return db;
}

using benchsupport::RawSelect;
using benchsupport::TRawRow;

void BM_FindValidPolicy(benchmark::State &state)
{
    // Fetched before the loop, so building the database is not timed.
    PolicyDatabase &db = Database();
    localdb::TLocalPolicyPromotionService service(db.pool.get(), Clock());
    for (auto _ : state) {
        auto result = service.FindValidPolicy("1001", 7);
        // A result of the wrong size is reported as an error instead of passing as a fast run.
        if (result->Count() != kPolicies)
            state.SkipWithError("unexpected count");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);

// Each iteration runs 501 statements, one for the headers and 500 for the lines, and RawSelect
// prepares every one anew. The branch lists are read as text but not parsed.
void BM_RawSociPolicies(benchmark::State &state)
{
    PolicyDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const std::string book = "1001";
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
            // The sort order travels at the end of the condition text. All policies end on July
            // 31, so the first half of the OR already accepts them.
            auto headers = RawSelect(
                session,
                localdb::TPolicyPromotionFBDao::Table(),
                "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POLICY_PROMOTION_STATE_CODE = 3 AND "
                "((POLICY_PROMOTION_DATE_TO >= '2024-06-30') OR ((policy_promotion_repeat_type is "
                "not null) and (policy_promotion_repeat_type <> ''))) ORDER BY "
                "policy_promotion_audit_time DESC",
                &book,
                "SYSTEM_BOOK_CODE");
            std::size_t lines = 0;
            // The first text column of a header row serves as its policy number, so this depends
            // on the column order of the header table's map.
            for (const TRawRow &header : headers)
                lines += RawSelect(session,
                                   localdb::TPolicyPromotionDetailFBDao::Table(),
                                   "policy_promotion_no = :policy_promotion_no",
                                   &header.Texts.front(),
                                   "policy_promotion_no")
                             .size();
            if (headers.size() != kPolicies || lines != kPolicies * kLines)
                state.SkipWithError("unexpected count");
            // Keeps the compiler from discarding the counted result.
            benchmark::DoNotOptimize(lines);
        });
    }
}
// Same unit and minimum time as the benchmark above, so the two figures compare directly.
BENCHMARK(BM_RawSociPolicies)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
