// The valid special-price policies of a branch, loaded into the parameter cache at every start
// and after every download: FindValidPolicy over 500 audited policies of 20 lines each with
// JSON branch lists, against the same statements run raw through SOCI (one header query, one
// line query per header) into plain rows. The ratio is what to watch (goal: within 2x).
#include "BenchDatabase.h"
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

constexpr int kPolicies = 500;
constexpr int kLines = 20;

const std::shared_ptr<const core::IClock> &Clock()
{
    static const std::shared_ptr<const core::IClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2024, 6, 30, 15, 20, 0, 0));
    return clock;
}

class PolicyDatabase : public benchsupport::TBenchDatabase
{
public:
    PolicyDatabase()
        : TBenchDatabase("till-bench-policy")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        auto dao = localdb::CoPolicyPromotionFBDao::Create(db, "Firebird", Clock());
        localdb::WithTransaction(db, [&] {
            for (int n = 0; n < kPolicies; ++n) {
                model::TPolicyPromotion p;
                p.PolicyPromotionNo = "P" + std::to_string(100000 + n);
                p.SystemBookCode = "1001";
                p.PolicyPromotionDateFrom = core::EncodeDate(2024, 6, 1);
                p.PolicyPromotionDateTo = core::EncodeDate(2024, 7, 31);
                p.PolicyPromotionCreateTime = core::EncodeDate(2024, 5, 1);
                p.PolicyPromotionAuditTime = core::EncodeDate(2024, 5, 1) + n / 1000.0;
                p.PolicyPromotionCreator = "bench";
                p.PolicyPromotionAppliedBranch =
                    R"({"javaClass":"java.util.ArrayList","list":[1,2,3,4,5,6,7,8,9,10]})";
                p.PolicyPromotionItemCategory = n % 3 == 0 ? "01,02" : "";
                (void)p.SetPolicyPromotionState(model::MakeState(3, "制单|审核"));
                for (int l = 1; l <= kLines; ++l) {
                    model::TPolicyPromotionDetail *line = p.GetPolicyPromotionDetailArray()->Add();
                    line->PolicyPromotionDetailNum = l;
                    line->ItemNum = 1000 + l;
                    line->PolicyPromotionDetailStdPrice = 10;
                    line->PolicyPromotionDetailSpecialPrice = 8.5;
                }
                dao->Insert(p);
            }
        });
    }
};

PolicyDatabase &Database()
{
    static PolicyDatabase db;
    return db;
}

//! One row read raw: every selected column into a plain value of its kind.
struct TRawRow
{
    std::vector<std::string> Texts;
    std::vector<long long> Numbers;
    std::vector<double> Reals;
    std::vector<std::tm> Times;
};

//! Runs the SELECT with the table's read columns and hands back plain rows.
std::vector<TRawRow> RawSelect(soci::session &db,
                               const localdb::TDaoTable &table,
                               const std::string &where,
                               const std::string *textParam,
                               const std::string &paramName)
{
    using K = localdb::TParamKind;
    const auto columns = table.ReadColumns();
    std::vector<std::string> texts(columns.size());
    std::vector<long long> numbers(columns.size());
    std::vector<int> ints(columns.size());
    std::vector<double> reals(columns.size());
    std::vector<std::tm> times(columns.size());
    std::vector<std::unique_ptr<soci::blob>> blobs(columns.size());
    std::vector<soci::indicator> inds(columns.size());
    soci::statement st(db);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        switch (columns[i].second) {
        case K::String:
            st.exchange(soci::into(texts[i], inds[i]));
            break;
        case K::Memo:
            blobs[i] = std::make_unique<soci::blob>(db);
            st.exchange(soci::into(*blobs[i], inds[i]));
            break;
        case K::Int64:
            st.exchange(soci::into(numbers[i], inds[i]));
            break;
        case K::Bcd:
            st.exchange(soci::into(reals[i], inds[i]));
            break;
        case K::Date:
        case K::DateTime:
            st.exchange(soci::into(times[i], inds[i]));
            break;
        default:
            st.exchange(soci::into(ints[i], inds[i]));
            break;
        }
    }
    std::string param = textParam ? *textParam : std::string();
    if (textParam)
        st.exchange(soci::use(param, paramName));
    st.alloc();
    st.prepare(table.SelectSql(where));
    st.define_and_bind();
    std::vector<TRawRow> rows;
    if (st.execute(true)) {
        do {
            TRawRow row;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const bool null = inds[i] == soci::i_null;
                switch (columns[i].second) {
                case K::String:
                    row.Texts.push_back(null ? std::string() : texts[i]);
                    break;
                case K::Memo: {
                    std::string text(null ? 0 : blobs[i]->get_len(), '\0');
                    if (!text.empty())
                        blobs[i]->read(0, text.data(), text.size());
                    row.Texts.push_back(std::move(text));
                    break;
                }
                case K::Int64:
                    row.Numbers.push_back(null ? 0 : numbers[i]);
                    break;
                case K::Bcd:
                    row.Reals.push_back(null ? 0 : reals[i]);
                    break;
                case K::Date:
                case K::DateTime:
                    row.Times.push_back(null ? std::tm{} : times[i]);
                    break;
                default:
                    row.Numbers.push_back(null ? 0 : ints[i]);
                    break;
                }
            }
            rows.push_back(std::move(row));
        } while (st.fetch());
    }
    return rows;
}

void BM_FindValidPolicy(benchmark::State &state)
{
    PolicyDatabase &db = Database();
    localdb::TLocalPolicyPromotionService service(db.pool.get(), Clock());
    for (auto _ : state) {
        auto result = service.FindValidPolicy("1001", 7);
        if (result->Count() != kPolicies)
            state.SkipWithError("unexpected count");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_RawSociPolicies(benchmark::State &state)
{
    PolicyDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const std::string book = "1001";
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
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
            for (const TRawRow &header : headers)
                lines += RawSelect(session,
                                   localdb::TPolicyPromotionDetailFBDao::Table(),
                                   "policy_promotion_no = :policy_promotion_no",
                                   &header.Texts.front(),
                                   "policy_promotion_no")
                             .size();
            if (headers.size() != kPolicies || lines != kPolicies * kLines)
                state.SkipWithError("unexpected count");
            benchmark::DoNotOptimize(lines);
        });
    }
}
BENCHMARK(BM_RawSociPolicies)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
