// The valid policies of the promotion kinds the parameter cache loads at every start and after
// every download, and the download store of a kind, each against raw SOCI doing the same work:
// - FindValidPolicy of every kind over 500 valid policies of 10 lines each with JSON lists
//   (presents with 5 present and 5 buy lines), against the header query and the line queries
//   of every header read into plain rows in one transaction (goal: 2x);
// - a digest-guarded download of 500 rewards with 5,000 lines, against the book's rows deleted
//   and the same rows written by prepared inserts with plain values in one transaction
//   (goal: 1.5x).
#include "BenchDatabase.h"
#include "RawSoci.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/promotions/LocalPolicyServices.h"
#include "localdb/promotions/DiscountCodeFBDao.h"
#include "localdb/promotions/PointPolicyFBDao.h"
#include "localdb/promotions/PolicyDiscountFBDao.h"
#include "localdb/promotions/PolicyPackageFBDao.h"
#include "localdb/promotions/PolicyPresentFBDao.h"
#include "localdb/promotions/PolicyPromotionMoneyFBDao.h"
#include "localdb/promotions/PolicyPromotionQuantityFBDao.h"
#include "localdb/promotions/PolicyTimeslotFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/StateOps.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::RawSelect;
using benchsupport::TRawRow;

// Both the number of policies stored per kind and the exact count every search must return, since
// all of them are made valid for the fixed clock.
constexpr int kPolicies = 500;
// Has to stay even: presents split it into halves of present and buy lines, and the raw search
// expects kPolicies * kLines, that is 5,000 lines, for them too.
constexpr int kLines = 10;
// The list contains 7, the branch number the searches ask for.
const char *const kBranches = R"({"javaClass":"java.util.ArrayList","list":[1,2,3,4,5,6,7,8,9,10]})";

// Time stands still at 2024-06-30 15:20, inside the period from 1 June to 31 July that the
// policies get. The raw queries repeat this moment as text, so a change here has to be made in
// their WHERE clauses as well.
const std::shared_ptr<const core::IClock> &Clock()
{
    static const std::shared_ptr<const core::IClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2024, 6, 30, 15, 20, 0, 0));
    return clock;
}

// Adding 100000 keeps the numbers at six digits: 0 gives M100000 and 499 gives M100499 for the
// prefix M. Sorted as text they are therefore in numeric order, which the queries ordering by
// number rely on.
std::string Number(const char *prefix, int n)
{
    return prefix + std::to_string(100000 + n);
}

// Builds the same reward for the same n each time. The seeding and the download both use it, so a
// download brings the very numbers that are already stored. State code 3 is the one the raw query
// filters on.
std::unique_ptr<model::TPolicyPromotionMoney> MakeReward(int n)
{
    auto p = std::make_unique<model::TPolicyPromotionMoney>();
    p->PromotionMoneyNo = Number("M", n);
    p->SystemBookCode = "1001";
    p->PromotionMoneyDateFrom = core::EncodeDate(2024, 6, 1);
    p->PromotionMoneyDateTo = core::EncodeDate(2024, 7, 31);
    // Runs from 100 to 599 without repeats, so sorting by bill money leaves no ties.
    p->PromotionMoneyBillMoney = 100 + n;
    p->PromotionMoneyCreator = "bench";
    p->PromotionMoneyCreateTime = core::EncodeDate(2024, 5, 1);
    p->PromotionMoneyAppliedBranch = kBranches;
    p->PromotionMoneyCardType = R"({"list":["2","4"]})";
    p->PromotionMoneyItems = R"({"list":[{"itemNum":1001,"itemGradeNum":0},{"itemNum":1002,"itemGradeNum":3}]})";
    p->PromotionItemCount = 1;
    (void)p->SetPromotionMoneyState(model::MakeState(3, "制单|审核"));
    for (int l = 1; l <= kLines; ++l) {
        auto *line = p->GetPromotionMoneyDetailArray()->Add();
        line->PromotionMoneyDetailNum = l;
        line->ItemNum = 1000 + l;
        line->PromotionMoneyDetailSpecialPrice = 1.5;
        line->PromotionMoneyDetailAmountLimit = 2;
    }
    return p;
}

// Brings the schema up first, then stores 500 policies of each of the eight kinds. The searches
// need these rows as they are, and the two download benchmarks rewrite the rewards among them.
class KindsDatabase : public benchsupport::TBenchDatabase
{
public:
    KindsDatabase()
        : TBenchDatabase("till-bench-kinds")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        // Has to come before the inserts, which need the policy tables in place.
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        // All eight DAOs work on the same connection, so the single transaction below covers what
        // each of them writes.
        auto presents = localdb::CoPolicyPresentFBDao::Create(db, "Firebird", Clock());
        auto rewards = localdb::CoPolicyPromotionMoneyFBDao::Create(db, "Firebird", Clock());
        auto discounts = localdb::CoPolicyDiscountDao::Create(db, "Firebird", Clock());
        auto quantities = localdb::CoPolicyPromotionQuantityFBDao::Create(db, "Firebird", Clock());
        auto points = localdb::CoPointPolicyFBDao::Create(db, "Firebird", Clock());
        auto slots = localdb::CoPolicyTimeslotDao::Create(db, "Firebird", Clock());
        auto packages = localdb::CoPolicyPackageDao::Create(db, "Firebird", Clock());
        auto codes = localdb::CoDiscountCodeFBDao::Create(db, "Firebird", Clock());
        // Stores 4,000 policies with 40,000 lines in one transaction, so there is one commit
        // instead of one per policy.
        localdb::WithTransaction(db, [&] {
            for (int n = 0; n < kPolicies; ++n) {
                model::TPolicyPresent present;
                present.PolicyPresentNo = Number("G", n);
                present.SystemBookCode = "1001";
                present.PolicyPresentDateFrom = core::EncodeDate(2024, 6, 1);
                present.PolicyPresentDateTo = core::EncodeDate(2024, 7, 31);
                present.PolicyPresentCreator = "bench";
                present.PolicyPresentCreateTime = core::EncodeDate(2024, 5, 1);
                // Dates count in days, so each policy is audited 86.4 seconds after the one
                // before; policy 499 lands at about 11:58 on the same day. The times are all
                // different, which gives the descending sort one definite order.
                present.PolicyPresentAuditTime = core::EncodeDate(2024, 5, 1) + n / 1000.0;
                present.PolicyPresentAppliedBranch = kBranches;
                present.PolicyPresentCardType = R"({"list":["2","4"]})";
                (void)present.SetPolicyPresentState(model::MakeState(3, "制单|审核"));
                // Five lines go to each of the two lists, with items 1001 to 1005 as presents and
                // 2001 to 2005 to buy. They end up in two tables, and the raw search has to query
                // both to reach 10 lines per policy.
                for (int l = 1; l <= kLines / 2; ++l) {
                    auto *line = present.GetPolicyPresentDetailArray()->Add();
                    line->PolicyPresentDetailNum = l;
                    line->ItemNum = 1000 + l;
                    line->PolicyPresentDetailPresentAmount = 1;
                    auto *buy = present.GetPolicyPresentBuyDetailArray()->Add();
                    buy->PolicyPresentBuyDetailNum = l;
                    buy->ItemNum = 2000 + l;
                    buy->ItemCount = 2;
                }
                // Insert takes the header together with both line lists, so the lists must be
                // filled before it.
                presents->Insert(present);

                rewards->Insert(*MakeReward(n));

                model::TPolicyDiscount discount;
                discount.PolicyDiscountNo = Number("D", n);
                discount.SystemBookCode = "1001";
                discount.PolicyDiscountDateFrom = core::EncodeDate(2024, 6, 1);
                discount.PolicyDiscountDateTo = core::EncodeDate(2024, 7, 31);
                // Both times hold the same midnight value, as EncodeDate adds no time of day.
                discount.PolicyDiscountTimeFrom = core::EncodeDate(2024, 6, 1);
                discount.PolicyDiscountTimeTo = core::EncodeDate(2024, 6, 1);
                discount.PolicyDiscountCreator = "bench";
                discount.PolicyDiscountCreateTime = core::EncodeDate(2024, 5, 1);
                // Only seven amounts occur, 200 to 206, so policies 0 and 7 tie at 200. The
                // discount query needs its second sort column, the number, to put such ties in
                // order.
                discount.PolicyDiscountBillMoney = 200 + n % 7;
                discount.PolicyDiscountAppliedBranch = kBranches;
                discount.LadderType = R"({"list":[{"level":1,"consumeMoney":100,"discountMoney":10}]})";
                (void)discount.SetPolicyDiscountState(model::MakeState(3, "制单|审核"));
                for (int l = 1; l <= kLines; ++l) {
                    auto *line = discount.GetPolicyDiscountDetailArray()->Add();
                    line->PolicyDiscountDetailNum = l;
                    line->ItemNum = 1000 + l;
                }
                discounts->Insert(discount);

                model::TPolicyPromotionQuantity quantity;
                quantity.PromotionQuantityNo = Number("Q", n);
                quantity.SystemBookCode = "1001";
                quantity.PromotionQuantityDateFrom = core::EncodeDate(2024, 6, 1);
                quantity.PromotionQuantityDateTo = core::EncodeDate(2024, 7, 31);
                quantity.PromotionQuantityCreator = "bench";
                quantity.PromotionQuantityCreateTime = core::EncodeDate(2024, 5, 1);
                // Spaced by a thousandth of a day as with the presents, because this kind is
                // sorted by audit time too.
                quantity.PromotionQuantityAuditTime = core::EncodeDate(2024, 5, 1) + n / 1000.0;
                quantity.PromotionQuantityAppliedBranch = kBranches;
                quantity.PromotionQuantityExceptItem = R"({"list":[{"itemNum":12,"itemGradeNum":3}]})";
                quantity.LadderType = R"({"list":[{"level":1,"limitAmount":3,"priceType":0,"discount":0.9}]})";
                (void)quantity.SetPromotionQuantityState(model::MakeState(3, "制单|审核"));
                for (int l = 1; l <= kLines; ++l) {
                    auto *line = quantity.GetPromotionQuantityDetailArray()->Add();
                    line->PromotionQuantityDetailNum = l;
                    line->ItemNum = 1000 + l;
                }
                quantities->Insert(quantity);

                model::TPointPolicy point;
                // This kind is keyed by an id instead of a number; the raw search joins its lines
                // on point_policy_id accordingly.
                point.PointPolicyId = Number("P", n);
                point.SystemBookCode = "1001";
                point.PointPolicyName = "bench";
                point.PointPolicyCreator = "bench";
                point.PointPolicyDateFrom = core::EncodeDate(2024, 6, 1);
                point.PointPolicyDateTo = core::EncodeDate(2024, 7, 31);
                // Takes the place of the state code the other kinds carry. The raw query looks for
                // the true value as -1, not 1.
                point.PointPolicyStatus = true;
                point.PointPolicyAppliedBranch = kBranches;
                // The lines get an item and nothing else; no line number is set here, unlike for
                // the kinds above.
                for (int l = 1; l <= kLines; ++l)
                    point.GetPointPolicyDetails()->Add()->ItemNum = 1000 + l;
                points->Insert(point);

                model::TPolicyTimeslot slot;
                slot.PolicyTimeslotNo = Number("T", n);
                slot.SystemBookCode = "1001";
                slot.PolicyTimeslotDateFrom = core::EncodeDate(2024, 6, 1);
                slot.PolicyTimeslotDateTo = core::EncodeDate(2024, 7, 31);
                // The state is a plain code field here, with no code and name pair to build
                // through MakeState. The value is still the 3 the raw query asks for.
                slot.PolicyTimeslotStateCode = 3;
                slot.PolicyTimeslotAppliedBranch = kBranches;
                slot.PolicyTimesExceptionDay = R"({"list":[5,12]})";
                for (int l = 1; l <= kLines; ++l) {
                    auto *line = slot.GetPolicyTimeslotDetails()->Add();
                    line->PolicyTimeslotDetailNum = l;
                    line->ItemNum = 1000 + l;
                }
                slots->Insert(slot);

                // Has a plain state code like the timeslot, and like the discount it carries two
                // equal midnight times.
                model::TPolicyPackage package;
                package.PolicyPackageNo = Number("K", n);
                package.SystemBookCode = "1001";
                package.PolicyPackageDateFrom = core::EncodeDate(2024, 6, 1);
                package.PolicyPackageDateTo = core::EncodeDate(2024, 7, 31);
                package.PolicyPackageTimeFrom = core::EncodeDate(2024, 6, 1);
                package.PolicyPackageTimeTo = core::EncodeDate(2024, 6, 1);
                package.PolicyPackageStateCode = 3;
                package.PolicyPackageAppliedBranch = kBranches;
                package.PolicyPackageLadder =
                    R"({"list":[{"level":1,"policyPackagePaymentMoney":20,"policyPackageChooseAmount":3}]})";
                for (int l = 1; l <= kLines; ++l) {
                    auto *line = package.GetPolicyPackageDetails()->Add();
                    line->PolicyPackageDetailNum = l;
                    line->ItemNum = 1000 + l;
                }
                packages->Insert(package);

                model::TDiscountCode code;
                code.DiscountCodeNo = Number("C", n);
                code.SystemBookCode = "1001";
                code.DiscountCodeName = "bench";
                // Built from the same n as the number, with another prefix, so the barcodes are
                // distinct as well.
                code.DiscountCodeBarcode = Number("B", n);
                code.DiscountCodeDateFrom = core::EncodeDate(2024, 6, 1);
                code.DiscountCodeDateTo = core::EncodeDate(2024, 7, 31);
                // Validity is a plain status of 1 for this kind, and the raw query filters on that
                // instead of a state code of 3.
                code.DiscountCodeStatus = 1;
                code.DiscountCodeAppliedBranch = kBranches;
                for (int l = 1; l <= kLines; ++l) {
                    auto *line = code.GetDiscountCodeDetails()->Add();
                    // These lines carry the book code themselves; the lines of the other kinds are
                    // given none here.
                    line->SystemBookCode = "1001";
                    line->ItemNum = 1000 + l;
                }
                codes->Insert(code);
            }
        });
    }
};

// Filled on the first call and shared by all benchmarks below, so the seeding is paid once and
// stays outside every timed loop.
KindsDatabase &Database()
{
    static KindsDatabase db;
    return db;
}

// Times one service's search for book 1001 and branch 7. A service type fits if it can be built
// from a pool pointer and a clock and its result has a Count(). The service is created before the
// loop, so only the search is measured.
template <class TService>
void FindValid(benchmark::State &state)
{
    KindsDatabase &db = Database();
    TService service(db.pool.get(), Clock());
    for (auto _ : state) {
        auto result = service.FindValidPolicy("1001", 7);
        // A search that drops or adds policies would give a meaningless time, so any count other
        // than 500 ends the benchmark with an error.
        if (result->Count() != kPolicies)
            state.SkipWithError("unexpected count");
        benchmark::DoNotOptimize(result);
    }
}

//! The header query, then for every header the query of each line table on its number.
void RawFindValid(benchmark::State &state,
                  const localdb::TDaoTable &headers,
                  const std::string &where,
                  std::vector<std::pair<const localdb::TDaoTable *, std::string>> lineTables)
{
    KindsDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const std::string book = "1001";
    for (auto _ : state) {
        // Begins and ends a transaction in every pass, so that cost is part of the raw time.
        // Headers and lines are read inside the same one.
        localdb::WithTransaction(session, [&] {
            // The where text may carry an ORDER BY after its conditions, and the book is bound
            // under the name the text uses.
            auto rows = RawSelect(session, headers, where, &book, "SYSTEM_BOOK_CODE");
            std::size_t lines = 0;
            // The column name doubles as the bind name, as in "policy_present_no =
            // :policy_present_no". The key is taken from the header's first text value, so the
            // header table must list its number before any other text column. With 500 headers
            // this makes 501 queries for one line table and 1,001 for the two of the presents.
            for (const TRawRow &header : rows)
                for (const auto &[table, column] : lineTables)
                    lines += RawSelect(session, *table, column + " = :" + column, &header.Texts.front(), column)
                                 .size();
            // Presents reach the 5,000 lines as 500 times 5 plus 5, the other kinds as 500 times
            // 10. The check would also catch a wrong key, since that finds no lines.
            if (rows.size() != kPolicies || lines != kPolicies * kLines)
                state.SkipWithError("unexpected count");
            benchmark::DoNotOptimize(lines);
        });
    }
}

// Each kind has a pair of functions like this one and the next: the service's search through
// FindValid, and the same rows read through RawFindValid. The two times are meant to be compared
// with each other.
void BM_PresentFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPolicyPresentService>(state);
}
// The date in the text is the day of the fixed clock. The policies end on 31 July, so all 500
// pass, and the latest audited one, G100499, comes first.
void BM_PresentRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPolicyPresentFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POLICY_PRESENT_STATE_CODE = 3 AND "
                 "(POLICY_PRESENT_DATE_TO >= '2024-06-30') ORDER BY policy_present_audit_time DESC",
                 {{&localdb::TPolicyPresentDetailFBDao::Table(), "policy_present_no"},
                  {&localdb::TPolicyPresentBuyDetailFBDao::Table(), "policy_present_no"}});
}
void BM_RewardFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPolicyMoneyService>(state);
}
// Sorted by bill money, so the reward with 599 comes first and the one with 100 last.
void BM_RewardRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPolicyPromotionMoneyFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND PROMOTION_MONEY_STATE_CODE = 3 AND "
                 "(PROMOTION_MONEY_DATE_TO >= '2024-06-30') ORDER BY PROMOTION_MONEY_BILL_MONEY DESC",
                 {{&localdb::TPolicyPromotionMoneyDetailFBDao::Table(), "promotion_money_no"}});
}
void BM_DiscountFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPolicyDiscountService>(state);
}
// A policy past its end date still qualifies when it has a repeat type. The seeding sets no repeat
// type, so here the rows pass by their date.
void BM_DiscountRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPolicyDiscountFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND policy_discount_STATE_CODE = 3 AND "
                 "((policy_discount_DATE_TO >= '2024-06-30') OR ((policy_discount_repeat_type is not "
                 "null) and (policy_discount_repeat_type <> ''))) ORDER BY POLICY_DISCOUNT_BILL_MONEY "
                 "DESC , policy_discount_no DESC",
                 {{&localdb::TPolicyDiscountDetailFBDao::Table(), "policy_discount_no"}});
}

void BM_QuantityFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPolicyQuantityService>(state);
}
// Differs from the present query only in its table and columns; there is a single line table,
// which holds all 10 lines.
void BM_QuantityRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPolicyPromotionQuantityFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND PROMOTION_QUANTITY_STATE_CODE = 3 AND "
                 "(PROMOTION_QUANTITY_DATE_TO >= '2024-06-30') ORDER BY promotion_quantity_audit_time DESC",
                 {{&localdb::TPolicyPromotionQuantityDetailFBDao::Table(), "promotion_quantity_no"}});
}
void BM_PointFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPointPolicyService>(state);
}
// Filters on a status of -1 and accepts repeating policies after their end date, as the discount
// query does. The id as second sort column settles the order of rows with the same edit time.
void BM_PointRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPointPolicyFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POINT_POLICY_STATUS = -1 AND "
                 "((POINT_POLICY_DATE_TO >= '2024-06-30') OR ((point_policy_repeat_type is not null) "
                 "and (point_policy_repeat_type <> ''))) ORDER BY POINT_POLICY_LAST_EDIT_TIME DESC "
                 ",POINT_POLICY_ID DESC",
                 {{&localdb::TPointPolicyDetailFBDao::Table(), "point_policy_id"}});
}
void BM_TimeslotFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPolicyTimeslotService>(state);
}
// Compares with the full time of the clock, 15:20 included, where the other kinds compare with the
// day alone. A change of the clock's hour therefore has to be repeated here.
void BM_TimeslotRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPolicyTimeslotFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND policy_timeslot_state_code = 3 AND "
                 "(policy_timeslot_date_to >= '2024-06-30 15:20:00') ORDER BY "
                 "policy_timeslot_audit_time DESC",
                 {{&localdb::TPolicyTimeslotDetailFBDao::Table(), "policy_timeslot_no"}});
}
void BM_PackageFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalPolicyPackageService>(state);
}
// Only the day is compared for packages, although their headers carry separate times as well.
void BM_PackageRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TPolicyPackageFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND policy_package_state_code = 3 AND "
                 "(policy_package_date_to >= '2024-06-30') ORDER BY policy_package_audit_time DESC",
                 {{&localdb::TPolicyPackageDetailFBDao::Table(), "policy_package_no"}});
}
void BM_DiscountCodeFindValidPolicy(benchmark::State &state)
{
    FindValid<localdb::TLocalDiscountCodeService>(state);
}
// Sorting by number alone is enough, as the numbers are unique and of equal length: C100499 comes
// first and C100000 last.
void BM_DiscountCodeRawSoci(benchmark::State &state)
{
    RawFindValid(state,
                 localdb::TDiscountCodeFBDao::Table(),
                 "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND discount_code_status = 1 AND "
                 "(discount_code_date_to >= '2024-06-30') ORDER BY discount_code_no DESC",
                 {{&localdb::TDiscountCodeDetailFBDao::Table(), "discount_code_no"}});
}

// --- the download ------------------------------------------------------------------------

void BM_RewardDownload(benchmark::State &state)
{
    KindsDatabase &db = Database();
    // The service and the whole download are prepared before the loop, so building 500 rewards is
    // not part of the measured time.
    localdb::TLocalPolicyMoneyService service(db.pool.get(), Clock());
    auto download = std::make_unique<model::TSynchBasic>();
    download->SystemBookCode = "1001";
    download->BranchNum = 7;
    download->SynchBasicItemName = "超额奖励";
    // The list takes over each reward. They are the same ones the database was seeded with, 5,000
    // lines in all, and the loop hands the same download over again in every pass.
    for (int n = 0; n < kPolicies; ++n)
        download->GetPolicyPromotionMoneyList()->Add(MakeReward(n));
    int round = 0;
    for (auto _ : state) {
        // The digest has to change in every pass, because the store is guarded by it: a repeated
        // one could be taken as already stored, and the pass would measure no writing.
        download->SynchBasicDigest = "digest " + std::to_string(++round); // always new
        service.Synchronize(download.get());
    }
}

void BM_RewardRawDownload(benchmark::State &state)
{
    KindsDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    // Copied into a string once, so that its length is known when it is written to the blob below.
    const std::string branches = kBranches;
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
            // The lines have to go first, since they are found through the headers of the book.
            // With the headers deleted before them the inner select would return nothing and the
            // lines would remain.
            session << "DELETE FROM policy_promotion_money_detail WHERE promotion_money_no IN (Select "
                       "promotion_money_no FROM  policy_promotion_money WHERE SYSTEM_BOOK_CODE = '1001')";
            session << "DELETE FROM policy_promotion_money WHERE SYSTEM_BOOK_CODE = '1001'";
            // Both inserts are prepared inside the transaction of each pass, so that cost is
            // measured, but only once for 500 headers and 5,000 lines.
            benchsupport::TPlainInsert header(session, localdb::TPolicyPromotionMoneyFBDao::Table(), nullptr);
            benchsupport::TPlainInsert line(
                session, localdb::TPolicyPromotionMoneyDetailFBDao::Table(), nullptr);
            for (int n = 0; n < kPolicies; ++n) {
                const std::string no = Number("M", n);
                // Fill comes first and the named slots after it, so the values that matter replace
                // the ones Fill put in. Columns not named below keep what Fill gave them.
                header.Fill(n);
                header.Slot("promotion_money_no").Text = no;
                header.Slot("system_book_code").Text = "1001";
                header.Slot("promotion_money_state_code").Integer = 3;
                header.Slot("promotion_money_state_name").Text = "制单|审核";
                header.Slot("promotion_money_creator").Text = "bench";
                // This column is a blob, so the text is written into the slot's blob object from
                // offset 0 instead of being assigned like the others.
                header.Slot("promotion_money_applied_branch")
                    .Blob->write(0, branches.data(), branches.size());
                header.Execute();
                for (int l = 1; l <= kLines; ++l) {
                    // The line number is not set by name, so it rests on Fill(l). The header's
                    // number is set again for each line because Fill runs before every insert.
                    line.Fill(l);
                    line.Slot("promotion_money_no").Text = no;
                    line.Slot("item_num").Integer = 1000 + l;
                    line.Execute();
                }
            }
        });
    }
}

// Benchmarks run in the order they are registered, each service right before its raw counterpart.
// The downloads stay last because they replace the reward rows, and the raw one sets just a few
// columns by name, so a reward search after it might not find 500 valid policies.
BENCHMARK(BM_PresentFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PresentRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_RewardFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_RewardRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DiscountFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DiscountRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_QuantityFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_QuantityRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PointFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PointRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_TimeslotFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_TimeslotRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PackageFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PackageRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DiscountCodeFindValidPolicy)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DiscountCodeRawSoci)->Unit(benchmark::kMillisecond)->MinTime(3);
// Runs exactly five passes instead of filling three seconds; each pass writes 500 headers and
// 5,000 lines.
BENCHMARK(BM_RewardDownload)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RewardRawDownload)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
