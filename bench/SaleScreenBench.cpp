// A scan on the real sale screen (offscreen), as the cashier makes it: the barcode typed into the
// input box key by key, Enter, and the screen painted, into orders of 10, 100 and 300 lines over
// a catalogue of 100,000 items, of an item with and without special prices, with the function
// keys on and off. Each figure has its baselines in the same run: the same scan into 10 lines
// (goal: at 300 lines within twice that, and within 16 ms, one frame), and the model's own entry
// of the same item without a screen. The cash key on a 300-line order on the screen is measured
// against the checkout's model cost alone (the same key without a screen); goal: within 16 ms
// plus that cost. The first scan after the screen opens is measured against a later one, on a
// fully cached till and on a tenant's (branch-attribute rows, promotions and card parameters in
// the embedded database read by the first fill, the screen opened during the fill saying that
// the items load); goal: within twice a later one.
#include "BenchDatabase.h"
#include "OffscreenBenchMain.h"
#include "sale/SaleFixture.h"

#include "config/PosConfig.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/promotions/LocalPolicyServices.h"
#include "localdb/promotions/PolicyPresentFBDao.h"
#include "localdb/promotions/PolicyPromotionQuantityFBDao.h"
#include "localdb/promotions/PolicyTimeslotFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "model/runtime/TText.h"
#include "params/items/ItemCache.h"
#include "params/members/CardLookups.h"
#include "params/retail/ListGetters.h"
#include "sale/BarcodeSearch.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "support/DeviceSettings.h"
#include "support/TestHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <soci/soci.h>

#include <chrono>
#include <memory>
#include <string>
#include <type_traits>

namespace {

constexpr int kCatalogue = 100000;
//! Items 1..kSpecialItems have running special prices (ten rows each over 200 policies).
constexpr int kSpecialItems = 2000;

std::string BarcodeOf(int itemNum)
{
    std::string digits = std::to_string(itemNum);
    return "690" + std::string(10 - digits.size(), '0') + digits;
}

struct TScreenBench : sale::testing::SaleTest
{
    explicit TScreenBench(bool functionKeys)
    {
        env.Promotions = &programRows;
        // The catalogue holds each text once, as the till's item cache does (its fill reads the
        // items with a text pool in use): a copy of "个" per item would be 100,000 small blocks,
        // freed later than the records around them and left as holes in the heap.
        model::TTextPool texts;
        const model::TTextPool::TUse pooled(texts);
        for (int n = 1; n <= kCatalogue; ++n) {
            model::TPosItem *item = params::testing::AddItem(items, n, "C" + std::to_string(n), 1, {BarcodeOf(n)});
            item->ItemBarcode = BarcodeOf(n);
            item->ItemRegularPrice = 2 + n % 97 * 0.5;
            item->ItemCategoryCode = "01";
            item->ItemDiscounted = true;
            item->ItemSaleNoStore = true;
            item->StoreItemPinyin = "SP" + std::to_string(n);
        }
        PutCatalogue();
        for (int p = 0; p < 200; ++p) {
            model::TPolicyPromotion &policy = SpecialPrice("SP" + std::to_string(p));
            for (int d = 0; d < 10; ++d) {
                const int item = 1 + (p * 10 + d) % kSpecialItems;
                Detail(policy, item, 1 + item % 97 * 0.4);
            }
        }
        PutSpecials();
        auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        pos->PosOption.EnableShortcut = functionKeys;
        state.PosSettings = pos;
        // The till's own layout: its function list gives the keys their actions.
        auto style = std::make_unique<model::TTouchFormStyle>();
        for (const char *name : {"结算", "挂单", "商品查询", "删除"})
            style->GetActionSequenceList()->Add()->ActionName = name;
        PutStyle(std::move(style));
        Sale().PosSameItemMerge = false;
        env.Payments = &cash;
    }
    void TestBody() override {}
    using SaleTest::Enter;
    using SaleTest::Model;
    using SaleTest::prompt;
    int Lines() { return Model().CurrentOrder().GetPosOrderDetailArray()->Count(); }
    //! The order cut back to its first `lines` lines, its totals and its view again.
    void KeepLines(int lines)
    {
        model::TPosOrder &order = Model().CurrentOrder();
        model::TPosOrderDetailArray &all = *order.GetPosOrderDetailArray();
        auto kept = std::make_unique<model::TPosOrderDetailArray>();
        for (int i = 0; i < lines; ++i)
            kept->Add(all.ReleaseItem(i));
        order.SetPosOrderDetailArray(std::move(kept));
        Model().RefreshOrderView(&order);
    }
    sale::TCalcEntryPromotions programRows;
    //! The cash screen, shown and left: the checkout goes as far as the cashier's payment.
    struct TCancelledCash final : sale::testing::SilentPayments
    {
        bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &) override
        {
            ++Shown;
            return false;
        }
        int Shown = 0;
    } cash;
};

//! The scanned item: one with special prices, or one near the end of the catalogue without.
int ScannedItem(bool special)
{
    return special ? 17 : kCatalogue - 3;
}

// --- the tenant's till: what a tenant's database holds and the first fill reads -------------

constexpr int kTenantPolicies = 200;
constexpr int kPolicyLines = 10;
//! Branch-attribute rows: the scanned items' and one for every tenth item of the catalogue.
constexpr int kMatrixEvery = 10;
//! The card parameters' balance limit in the tenant's database (to tell them read from it).
constexpr int kTenantBalanceLimit = 5000;
const char *const kAppliedBranches = R"({"javaClass":"java.util.ArrayList","list":[1,5,7]})";

const std::shared_ptr<const core::IClock> &TenantClock()
{
    // The fixture's own "now": Monday 2 March 2026, 10:30.
    static const std::shared_ptr<const core::IClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0));
    return clock;
}

std::string PolicyNo(const char *prefix, int n)
{
    return prefix + std::to_string(100000 + n);
}

//! An item a policy line names: one of the catalogue's, never the scanned ones.
int PolicyItem(int policy, int line)
{
    return kSpecialItems + 1 + (policy * kPolicyLines + line) * 37 % (kCatalogue - kSpecialItems - 10);
}

//! The embedded database of the tenant: quantity, time-slot and present promotions running in
//! March 2026 at branch 5, ten lines each, as a download leaves them.
class TTenantDatabase : public benchsupport::TBenchDatabase
{
public:
    TTenantDatabase()
        : TBenchDatabase("till-bench-screen")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        soci::session &db = pool->GetConnection();
        auto presents = localdb::CoPolicyPresentFBDao::Create(db, "Firebird", TenantClock());
        auto quantities = localdb::CoPolicyPromotionQuantityFBDao::Create(db, "Firebird", TenantClock());
        auto timeslots = localdb::CoPolicyTimeslotDao::Create(db, "Firebird", TenantClock());
        const core::TDateTime from = core::EncodeDate(2026, 3, 1);
        const core::TDateTime to = core::EncodeDate(2026, 3, 31);
        localdb::WithTransaction(db, [&] {
            for (int n = 0; n < kTenantPolicies; ++n) {
                model::TPolicyPromotionQuantity quantity;
                quantity.PromotionQuantityNo = PolicyNo("Q", n);
                quantity.SystemBookCode = "4020";
                quantity.PromotionQuantityDateFrom = from;
                quantity.PromotionQuantityDateTo = to;
                quantity.PromotionQuantityCreator = "bench";
                quantity.PromotionQuantityCreateTime = core::EncodeDate(2026, 2, 1);
                quantity.PromotionQuantityAuditTime = core::EncodeDate(2026, 2, 1) + n / 1000.0;
                quantity.PromotionQuantityAppliedBranch = kAppliedBranches;
                quantity.LadderType = R"({"list":[{"level":1,"limitAmount":3,"priceType":0,"discount":0.9}]})";
                (void)quantity.SetPromotionQuantityState(model::MakeState(3, "制单|审核"));
                for (int l = 1; l <= kPolicyLines; ++l) {
                    auto *line = quantity.GetPromotionQuantityDetailArray()->Add();
                    line->PromotionQuantityDetailNum = l;
                    line->ItemNum = PolicyItem(n, l);
                }
                quantities->Insert(quantity);

                model::TPolicyTimeslot timeslot;
                timeslot.PolicyTimeslotNo = PolicyNo("T", n);
                timeslot.SystemBookCode = "4020";
                timeslot.PolicyTimeslotDateFrom = from;
                timeslot.PolicyTimeslotDateTo = to;
                timeslot.PolicyTimeslotStateCode = 3;
                timeslot.PolicyTimeslotAppliedBranch = kAppliedBranches;
                for (int l = 1; l <= kPolicyLines; ++l) {
                    auto *line = timeslot.GetPolicyTimeslotDetails()->Add();
                    line->PolicyTimeslotDetailNum = l;
                    line->ItemNum = PolicyItem(n + kTenantPolicies, l);
                }
                timeslots->Insert(timeslot);

                model::TPolicyPresent present;
                present.PolicyPresentNo = PolicyNo("G", n);
                present.SystemBookCode = "4020";
                present.PolicyPresentDateFrom = from;
                present.PolicyPresentDateTo = to;
                present.PolicyPresentCreator = "bench";
                present.PolicyPresentCreateTime = core::EncodeDate(2026, 2, 1);
                present.PolicyPresentAuditTime = core::EncodeDate(2026, 2, 1) + n / 1000.0;
                present.PolicyPresentAppliedBranch = kAppliedBranches;
                (void)present.SetPolicyPresentState(model::MakeState(3, "制单|审核"));
                for (int l = 1; l <= kPolicyLines / 2; ++l) {
                    auto *line = present.GetPolicyPresentDetailArray()->Add();
                    line->PolicyPresentDetailNum = l;
                    line->ItemNum = PolicyItem(n + 2 * kTenantPolicies, l);
                    line->PolicyPresentDetailPresentAmount = 1;
                    auto *buy = present.GetPolicyPresentBuyDetailArray()->Add();
                    buy->PolicyPresentBuyDetailNum = l;
                    buy->ItemNum = PolicyItem(n + 3 * kTenantPolicies, l);
                    buy->ItemCount = 2;
                }
                presents->Insert(present);
            }
            // the tenant's card parameters, which the first line's member price reads
            model::TSystemBook book;
            book.BookCode = "4020";
            book.BookName = "测试";
            localdb::TSystemBookFBDao(db, "Firebird").Save(book);
            db << "INSERT INTO book_resource (system_book_code, book_resource_name, book_resource_param) "
                  "VALUES ('4020', '消费卡参数', '<消费卡参数><最低控制金额>0</最低控制金额><卡内余额限额>"
                  + std::to_string(kTenantBalanceLimit) + "</卡内余额限额><启用会员卡消费抽奖>0</启用会员卡消费抽奖>"
                  "</消费卡参数>')";
        });
    }
};

TTenantDatabase &TenantDatabase()
{
    static TTenantDatabase db;
    return db;
}

//! The fixture's sources, with the promotion lists read from the tenant's database.
class TTenantSources final : public params::IParamSources
{
public:
    TTenantSources(params::IParamSources &base, localdb::TShopDBPool &pool)
        : m_base(base)
        , m_quantities(std::make_shared<localdb::TLocalPolicyQuantityService>(&pool, TenantClock()))
        , m_slots(std::make_shared<localdb::TLocalPolicyTimeslotService>(&pool, TenantClock()))
        , m_presents(std::make_shared<localdb::TLocalPolicyPresentService>(&pool, TenantClock()))
    {}
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return m_base.RetailParamService(); }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return m_base.StoreMatrixService(); }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return m_base.PosMachineService(); }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return m_base.StorehouseService(); }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return m_base.PosItemService(); }
    std::shared_ptr<services::IPolicyPromotionQuantityService> PolicyPromotionQuantityService() override
    {
        return m_quantities;
    }
    std::shared_ptr<services::IPolicyTimeslotService> PolicyTimeslotService() override { return m_slots; }
    std::shared_ptr<services::IPolicyPresentService> PolicyPresentService() override { return m_presents; }

private:
    params::IParamSources &m_base;
    std::shared_ptr<services::IPolicyPromotionQuantityService> m_quantities;
    std::shared_ptr<services::IPolicyTimeslotService> m_slots;
    std::shared_ptr<services::IPolicyPresentService> m_presents;
};

//! The program's local services over the tenant's database, as the main window's host gives
//! them (the card parameters are read through them).
struct TTenantServices
{
    TTenantServices()
    {
        localdb::SetShopDBPool(TenantDatabase().pool.get());
        localdb::RegisterLocalDbServices();
    }
    ~TTenantServices()
    {
        localdb::UnregisterLocalDbServices();
        localdb::SetShopDBPool(nullptr);
    }
};

//! The screen's till as a tenant's database leaves it after the login: the branch's attribute
//! rows in the cache with their by-item index not built yet, and the quantity, time-slot and
//! present promotions and the card parameters not read yet (the first fill, or else the first
//! scan, reads them from the database).
struct TTenantScreenBench : TScreenBench
{
    TTenantScreenBench()
        : TScreenBench(false)
        , tenantSources(sources, *TenantDatabase().pool)
    {
        tenant.Book = state.Book;
        tenant.Branch = state.Branch;
        tenant.Clock = state.Clock;
        tenant.PosSettings = state.PosSettings;
        tenant.Lists = state.Lists;
        tenant.User = state.User.Get();
        tenant.Shift = state.Shift.Get();
        tenant.Terminal = state.Terminal;
        env.Session = &tenant;
        saleHost.Session = &tenant;
        auto matrices = std::make_unique<model::TStoreMatrixArray>();
        for (int n = kMatrixEvery; n <= kCatalogue; n += kMatrixEvery)
            params::testing::AddMatrix(*matrices, state.Branch, n)->StoreMatrixManage = true;
        for (int item : {ScannedItem(false), ScannedItem(false) - 1}) {
            model::TStoreMatrix *row = params::testing::AddMatrix(*matrices, state.Branch, item);
            row->StoreMatrixManage = true;
            row->StoreMatrixSaleEnabled = true;
        }
        PutList(params::cachekey::StoreMatrix, std::move(matrices));
        // the card parameters too: nothing reads them before the first line's member price
        for (const char *key : {params::cachekey::QuantityPromotions, params::cachekey::TimeslotPromotions,
                                params::cachekey::PresentPromotions, params::cachekey::CardParameter})
            host.RemoveCache(key);
    }
    TTenantSources tenantSources;
    //! The host stored as the main window stores its own, and the local services over it.
    testsupport::TScopedHost scopedHost{host};
    TTenantServices localServices;
    params::TSessionState tenant{host, log, tenantSources, tenants};
    params::TScopedSession scopedTenant{tenant};
};

//! Counts the paints of a widget.
struct TPaintCounter final : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    int Paints = 0;
};

//! The sale screen of the bench's till, shown at the till's usual size.
struct TShownScreen
{
    explicit TShownScreen(TScreenBench &bench)
        : actions(bench.prompt)
        , view(bench.Model(), actions)
    {
        view.resize(1366, 768);
        bench.Model().EnterFrame();
        bench.Model().CanSell = true;
        view.OrderGrid()->viewport()->installEventFilter(&gridPaints);
        view.show();
        QApplication::processEvents();
    }
    //! The code typed key by key and Enter, and the screen painted.
    void Scan(const std::string &code)
    {
        QLineEdit &box = *view.InputBox();
        QTest::keyClicks(&box, QString::fromStdString(code));
        QTest::keyClick(&box, Qt::Key_Return);
        QApplication::processEvents();
    }
    TPaintCounter gridPaints;
    sale::TSaleActionRunner actions;
    sale::SaleFrameView view;
};

//! An order of `lines` lines over items spread through the catalogue (without special prices).
void FillOrder(TScreenBench &bench, int lines)
{
    for (int i = 0; i < lines; ++i)
        bench.Enter(kSpecialItems + 1 + (i * 977) % (kCatalogue - kSpecialItems));
}

// Arguments: lines of the order, the item has special prices, the function keys are on.
void BM_ScanOnScreen(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    TScreenBench bench(state.range(2) != 0);
    TShownScreen screen(bench);
    FillOrder(bench, lines);
    const std::string code = BarcodeOf(ScannedItem(state.range(1) != 0));
    screen.Scan(code); // the first scan builds what the look-ups keep
    bench.KeepLines(lines);
    QApplication::processEvents();
    const int paintsBefore = screen.gridPaints.Paints;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen.Scan(code);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bench.Lines() != lines + 1 || screen.view.OrderGrid()->rowCount() != lines + 1) {
            state.SkipWithError("the scan did not show its line");
            break;
        }
        bench.KeepLines(lines);
        QApplication::processEvents();
    }
    // The grid's paints a scan costs (with those of cutting the order back).
    state.counters["grid_paints"] = benchmark::Counter(
        screen.gridPaints.Paints - paintsBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanOnScreen)
    ->ArgNames({"lines", "special", "keys"})
    ->ArgsProduct({{10, 100, 300}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The first scan after the sale screen opens (arg scan:0) beside the next sale's first scan
// (scan:1, which makes its order as the first did) and the sale's second scan (scan:2: another
// item after the first, its line under the first one and the totals changing, as a cashier's
// second scan does), each iteration on a screen of its own over a catalogue of its own. With
// tenant:0 the lists the scan reads are all cached and the branch has no attribute rows; with
// tenant:1 the till is a tenant's (TTenantScreenBench) and the real first fill runs before the
// screen takes a scan. Goal: the first within 2x a later one.
template <class Bench>
void FirstScanOnScreen(benchmark::State &state, Bench &bench, int scan)
{
    TShownScreen screen(bench);
    if constexpr (std::is_same_v<Bench, TTenantScreenBench>) {
        // as the till's fill does, the screen open meanwhile saying that the items load, and
        // the fill's end showing its lists on it
        {
            const params::TItemCacheFillMark filling;
            bench.Model().FillItemTiles(nullptr, false);
            QApplication::processEvents();
        }
        if (bench.Model().View().TipHtml != params::kItemsLoadingText)
            state.SkipWithError("the screen did not say that the items load");
        sale::PrepareItemLookups(params::FillItemCacheLists());
        bench.Model().UseItemCache();
    } else
        sale::PrepareItemLookups(params::GetCacheFilterPosItems());
    QApplication::processEvents();
    const std::string code = BarcodeOf(ScannedItem(false));
    auto start = std::chrono::steady_clock::now();
    screen.Scan(code);
    auto end = std::chrono::steady_clock::now();
    if (scan != 0) {
        if (scan == 1)
            bench.Model().ReleaseCurrentOrder();
        QApplication::processEvents();
        const std::string next = scan == 1 ? code : BarcodeOf(ScannedItem(false) - 1);
        start = std::chrono::steady_clock::now();
        screen.Scan(next);
        end = std::chrono::steady_clock::now();
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (bench.Lines() != (scan == 2 ? 2 : 1))
        state.SkipWithError("the scan did not show its line");
    if constexpr (std::is_same_v<Bench, TTenantScreenBench>) {
        // the promotions the scans were priced over are the database's
        const auto quantities = params::GetQuantityPromotions();
        const auto timeslots = params::GetTimeslotPromotions();
        const auto presents = params::GetPresentPromotions();
        if (!quantities || quantities->Count() != kTenantPolicies || !timeslots ||
            timeslots->Count() != kTenantPolicies || !presents || presents->Count() != kTenantPolicies)
            state.SkipWithError("the tenant's promotions were not read from its database");
        const auto card = params::GetCardParameter();
        if (!card || card->BalanceLimit != kTenantBalanceLimit)
            state.SkipWithError("the tenant's card parameters were not read from its database");
    }
}

void BM_FirstScanOnScreen(benchmark::State &state)
{
    const int scan = static_cast<int>(state.range(0));
    const bool tenant = state.range(1) != 0;
    if (tenant)
        TenantDatabase(); // made once, before the first timed scan
    for (auto _ : state) {
        if (tenant) {
            TTenantScreenBench bench;
            FirstScanOnScreen(state, bench, scan);
        } else {
            TScreenBench bench(false);
            FirstScanOnScreen(state, bench, scan);
        }
        if (state.error_occurred())
            break;
    }
}
BENCHMARK(BM_FirstScanOnScreen)
    ->ArgNames({"scan", "tenant"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The baseline: the model's own entry of the same scanned item into the same order, no screen.
void BM_ScanModelOnly(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    TScreenBench bench(state.range(2) != 0);
    FillOrder(bench, lines);
    const std::string code = BarcodeOf(ScannedItem(state.range(1) != 0));
    bench.Model().MutableView().InputText = code;
    bench.Model().InputKeyPress(13);
    bench.KeepLines(lines);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.Model().MutableView().InputText = code;
        bench.Model().InputKeyPress(13);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bench.Lines() != lines + 1) {
            state.SkipWithError("the scan did not add its line");
            break;
        }
        bench.KeepLines(lines);
    }
}
BENCHMARK(BM_ScanModelOnly)
    ->ArgNames({"lines", "special", "keys"})
    ->ArgsProduct({{10, 300}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The cash key on a 300-line order on the screen: the checkout up to the cash screen, which is
// left, and the screen painted again; the main button bound to the cash payment is clicked.
void BM_CashKeyOnScreen(benchmark::State &state)
{
    TScreenBench bench(false);
    TShownScreen screen(bench);
    screen.actions.Bind("actPayment", [&bench] { bench.Model().CashPaymentAction(); });
    bench.Model().ApplyButtonLayout();
    FillOrder(bench, 300);
    QApplication::processEvents();
    if (screen.view.MainButton(0)->property("action").toString() != QStringLiteral("actPayment"))
        state.SkipWithError("the first main button is not the payment");
    for (auto _ : state) {
        const int before = bench.cash.Shown;
        const auto start = std::chrono::steady_clock::now();
        screen.view.MainButton(0)->click();
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bench.cash.Shown != before + 1 || bench.Lines() != 300) {
            state.SkipWithError("the checkout did not reach the cash screen");
            break;
        }
    }
}
BENCHMARK(BM_CashKeyOnScreen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the checkout's model cost, the same key without a screen.
void BM_CashKeyModelOnly(benchmark::State &state)
{
    TScreenBench bench(false);
    FillOrder(bench, 300);
    for (auto _ : state) {
        const int before = bench.cash.Shown;
        bench.Model().CashPaymentAction();
        if (bench.cash.Shown != before + 1 || bench.Lines() != 300) {
            state.SkipWithError("the checkout did not reach the cash screen");
            break;
        }
    }
}
BENCHMARK(BM_CashKeyModelOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
