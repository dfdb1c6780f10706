// The checkout receipt of a 100-line order, from PrintPosOrderReceipt up to the lines a serial
// receipt job is handed (QR pictures off, the built-in receipt), against rendering the same
// built-in template over values computed beforehand (the report layer alone), in one run; and
// the two-colour receipt up to its queued job against the normal receipt's data preparation.
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "devices/printing/PortReceipts.h"
#include "model/StateOps.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "platform/printing/IBrandPrintDispatch.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/TextExport.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "reports/receipt/RetailPosOrderReceipt.h"
#include "reports/templates/ReportPrinting.h"
#include "reports/twocolour/TwoColourPrint.h"
#include "services/json/receipt/MasfTemplateJson.h"
#include "services/context/NamedCacheContext.h"
#include "services/shifts.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <filesystem>
#include <map>

namespace {

// Measures printing one 100-line order with no database, service or printer behind it. Stub
// classes answer lookups, report records and print dispatch from memory, and Till installs them in
// process-wide settings for its lifetime, so one Till may exist at a time. The print path runs
// from the order through PrintPosOrderReceipt to a dispatcher that keeps the lines. The baseline
// copies the form's data sets first and times the report layer alone. The last two benchmarks time
// data preparation and the two-colour path up to its captured job.
class Lookups final : public reports::IReceiptLookups
{
public:
    // Items 1 to 100 match the ItemNum values that MakeOrder gives its lines, so each order line
    // finds its item.
    Lookups()
    {
        for (int i = 1; i <= 100; ++i) {
            auto item = std::make_shared<model::TPosItem>();
            item->ItemNum = i;
            item->ItemName = "商品" + std::to_string(i);
            // Adding 10000 keeps the tail at five digits and the barcode at 13: i = 7 gives
            // "6900000010007".
            item->ItemBarcode = "69000000" + std::to_string(10000 + i);
            items[i] = item;
        }
        branch->BranchName = "人民路店";
    }
    std::shared_ptr<const model::TPosItem> FindPosItemByNum(int n) override
    {
        auto f = items.find(n);
        return f == items.end() ? nullptr : f->second;
    }
    // The empty results here and below mean "not found", so the receipt is made without matrix,
    // card type, address, marketing or machine data.
    std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int, int) override { return {}; }
    std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int) override { return {}; }
    std::string OrderDetailDisplayName(const model::TPosOrderDetail &l) override
    {
        return l.OrderDetailItem;
    }
    bool IsWeightOrderDetail(const model::TPosOrderDetail &) override { return false; }
    std::shared_ptr<const model::TCardType> FindCardType(int) override { return {}; }
    std::string MemberAddress(int) override { return {}; }
    std::string MarketingText(const model::TPosOrder &) override { return {}; }
    std::shared_ptr<const model::TPosMachine> FindPosMachineByTerminalId(const std::string &) override
    {
        return {};
    }
    // Returns the same branch for any book code and number.
    std::shared_ptr<const model::TBranch> FindBranch(const std::string &, int) override
    {
        return branch;
    }
    std::string BranchTitle(const std::string &, int) override { return "7|人民路店"; }
    std::string CashierCode(const std::string &, const std::string &, int) override
    {
        return "0012";
    }
    std::shared_ptr<const model::TPosSaleParam> SaleParam() override { return param; }
    bool PromotionTipOnReceipt() override { return true; }

    std::map<int, std::shared_ptr<model::TPosItem>> items;
    // Created by the member initialiser, before the constructor body runs, which is why that body
    // can set the name through it.
    std::shared_ptr<model::TBranch> branch = std::make_shared<model::TBranch>();
    std::shared_ptr<model::TPosSaleParam> param = std::make_shared<model::TPosSaleParam>();
};

// Hands out null services, so the session's parameters can come from the cache but not from a
// service.
class NoSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return {}; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return {}; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return {}; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return {}; }
};

// Stands in for the report record service and counts how often the records are read.
class NoRecords final : public services::TLocalReportServiceBase
{
public:
    // Returns a list object in both cases; without the stored record it is simply empty.
    std::unique_ptr<model::TReportArray> LoadReportSet(const std::string &, std::int32_t,
                                                       const std::string &) override
    {
        // Counted before anything else, so that a read which yields no records shows up as well.
        ++loads;
        auto list = std::make_unique<model::TReportArray>();
        if (withLogoRecord) {
            // a stored default holding the built-in receipt's text; the receipt logo is
            // refreshed when the records are read
            model::TReport *record = list->Add();
            record->ReportName = "门店小票";
            record->ReportDefault = true;
            // The built-in template is read from the program's resources. If it cannot be opened,
            // the record stays in the list with no text.
            QFile builtIn(":/reports/receipt/PosOrder.xml");
            if (builtIn.open(QIODevice::ReadOnly))
                record->ReportFile = builtIn.readAll().toStdString();
        }
        return list;
    }
    // Set this before the first print if the benchmark needs the record: LoadReportSet looks at it
    // at the moment of the call.
    bool withLogoRecord = false;
    int loads = 0;
    bool CheckNotReport(const std::string &, std::int32_t, const std::string &) override
    {
        return false;
    }
};

//! Takes the serial printer's road up to the job: export, markers, feed lines.
class ComLines final : public platform::printing::IBrandPrintDispatch
{
public:
    bool PrintReportByBrand(const std::string &, platform::printing::IPrintableReport &report,
                            const std::string &, bool, bool) override
    {
        // Replaces the previous receipt, so after a loop this holds the lines of the last print.
        // Export and preparation run on the calling thread and are therefore part of the measured
        // time.
        receipt = devices::PrepareComReceipt(report.ExportTextLines(folder / "pos.txt"));
        return true;
    }
    // Reports failure, since these benchmarks print receipts and no labels.
    bool PrintLabelByBrand(const std::string &, platform::printing::IPrintableReport &, int) override
    {
        return false;
    }
    // Has to be set before printing; Till points it at its temporary folder.
    std::filesystem::path folder;
    devices::ComReceipt receipt;
};

// Builds the same order on each call, so the benchmarks in this run can be compared with one
// another.
std::unique_ptr<model::TPosOrder> MakeOrder()
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "00070001";
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->OrderTime = core::EncodeDateTime(2026, 12, 15, 9, 30, 0, 0);
    for (int i = 1; i <= 100; ++i) {
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        line->ItemNum = i;
        line->OrderDetailItem = "商品" + std::to_string(i);
        // Amounts cycle through 2, 3, 1 as i goes 1, 2, 3.
        line->OrderDetailAmount = 1 + i % 3;
        line->OrderDetailPrice = 2.5 + i;
        // Half a unit above the sale price on every line, so each line is sold below its standard
        // price.
        line->OrderDetailStdPrice = 3 + i;
        // For i = 1 this is 2 x 3.5 = 7.
        line->OrderDetailPaymentMoney = line->OrderDetailAmount * line->OrderDetailPrice;
        line->OrderDetailType = "商品项目";
        line->SetOrderDetailState(model::MakeState(1, "销售"));
    }
    model::TPayment *cash = order->GetPaymentArray()->Add();
    cash->PaymentPayBy = "现金";
    cash->PaymentMoney = 500;
    cash->PaymentReceive = 500;
    return order;
}

//! A data set of values computed beforehand.
class Precomputed final : public reports::IReportDataSet
{
public:
    // Walks the source once from first to last and leaves it at its end. The source must be filled
    // beforehand; later changes to it are not seen here.
    Precomputed(reports::IReportDataSet &from)
        : m_name(from.Name())
        , m_fields(from.DeclaredFields())
    {
        for (from.First(); !from.Eof(); from.Next()) {
            std::map<std::string, reports::ReportValue> row;
            // Copies the declared fields and no others, so a template that asks for an undeclared
            // name gets an empty value from Value.
            for (const std::string &field : m_fields)
                row[field] = from.Value(field);
            m_rows.push_back(std::move(row));
        }
    }
    const std::string &Name() const override { return m_name; }
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    // m_row is unsigned: stepping back from row 0 wraps to the largest value, which Eof reports as
    // past the end, and Next then returns to row 0.
    void Prior() override { --m_row; }
    bool Eof() const override { return m_row >= m_rows.size(); }
    reports::ReportValue Value(const std::string &field) const override
    {
        // Past the last row there is nothing to index, so an empty value is returned in place of
        // an out-of-range access.
        if (Eof())
            return {};
        auto f = m_rows[m_row].find(field);
        return f == m_rows[m_row].end() ? reports::ReportValue() : f->second;
    }
    std::vector<std::string> DeclaredFields() const override { return m_fields; }

private:
    std::string m_name;
    std::vector<std::string> m_fields;
    std::vector<std::map<std::string, reports::ReportValue>> m_rows;
    std::size_t m_row = 0;
};

// Owns everything the print path reaches through global pointers. Those pointers lead to this
// object's members, so it must stay where it was built for as long as anything prints.
struct Till
{
    Till()
    {
        folder = std::filesystem::temp_directory_path() / "receipt_bench";
        std::filesystem::create_directories(folder);
        session.Book = "1001";
        session.Branch = 7;
        session.BranchNameText = "人民路店";
        // The session is a member, so it already exists here; its book, branch and name are set
        // before it becomes visible.
        params::SetSession(&session);
        com.folder = folder;
        env.cache = &cacheContext;
        // Looks up records at the time of the call, so the benchmark and the print path work on
        // the same NoRecords object and the benchmark can read its counter.
        env.reportService = [this] {
            return std::static_pointer_cast<services::IReportService>(records);
        };
        env.bookCode = "1001";
        env.branchNum = 7;
        env.programDir = folder;
        env.dispatch = &com;
        reports::SetReportEnvironment(&env);
        receiptEnv.lookups = &lookups;
        receiptEnv.programDir = folder;
        // The printer is named after a serial port, in line with the serial receipt that ComLines
        // prepares.
        receiptEnv.receiptPrinter = [] {
            config::TPrinter p;
            p.WinName = "COM1";
            return p;
        };
        reports::SetReceiptEnvironment(&receiptEnv);
    }
    // Takes the pointers back in the reverse order of setting them, before the members they lead
    // to are destroyed.
    ~Till()
    {
        reports::SetReceiptEnvironment(nullptr);
        reports::SetReportEnvironment(nullptr);
        params::SetSession(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    services::TNamedCacheContext::TCache cache;
    // Built over cache, and session below is built over this, so the declaration order from cache
    // to session must be kept.
    services::TNamedCacheContext cacheContext{cache};
    services::TCoreLogContext log;
    NoSources sources;
    config::TTenantLists tenants;
    params::TSessionState session{cacheContext, log, sources, tenants};
    std::shared_ptr<NoRecords> records = std::make_shared<NoRecords>();
    ComLines com;
    reports::ReportEnvironment env;
    Lookups lookups;
    reports::ReceiptEnvironment receiptEnv;
};

// The till and the order are made before the loop, so whatever is set up on the first print is
// spread over all iterations.
void BM_PrintPosOrderReceipt(benchmark::State &state)
{
    Till till;
    const auto order = MakeOrder();
    for (auto _ : state) {
        reports::PrintPosOrderReceipt(order.get(), true, false);
        // Makes the result count as used, so that the work leading to it is kept.
        benchmark::DoNotOptimize(till.com.receipt.lines.data());
    }
    state.counters["lines"] = static_cast<double>(till.com.receipt.lines.size());
}
BENCHMARK(BM_PrintPosOrderReceipt)->Unit(benchmark::kMillisecond);

//! The same with a stored receipt record: the logo refresh is wired to the first read of the
//! records, so the prints after it cost what they cost without it.
void BM_PrintPosOrderReceiptWithLogoRefresh(benchmark::State &state)
{
    Till till;
    // Has to come before the first print, because the flag is read when the records are loaded.
    till.records->withLogoRecord = true;
    const auto order = MakeOrder();
    for (auto _ : state) {
        reports::PrintPosOrderReceipt(order.get(), true, false);
        benchmark::DoNotOptimize(till.com.receipt.lines.data());
    }
    state.counters["lines"] = static_cast<double>(till.com.receipt.lines.size());
    // The total number of loads over the whole run, not per iteration; compare it with the
    // iteration count to see whether prints reuse the records.
    state.counters["record_reads"] = static_cast<double>(till.records->loads);
}
BENCHMARK(BM_PrintPosOrderReceiptWithLogoRefresh)->Unit(benchmark::kMillisecond);

void BM_BuiltInTemplateOverPrecomputedRows(benchmark::State &state)
{
    Till till;
    const auto order = MakeOrder();
    reports::TFrmRptRetailPosOrder form(*order, till.lookups, "POS单据报表", till.folder);
    // The form is prepared and filled before its data sets are copied; copies taken earlier would
    // miss these values.
    form.BuildReceiptLines();
    form.Fill();
    // Each copy is held by pointer so that its address stays the same while the vector grows,
    // since the list below is given references.
    std::vector<std::unique_ptr<Precomputed>> sets;
    reports::DataSetList list;
    for (reports::IReportDataSet *set : form.DataSetsInOrder()) {
        sets.push_back(std::make_unique<Precomputed>(*set));
        list.Add(*sets.back());
    }
    // Refers to the template inside form, so form has to outlive the loop.
    const reports::ReportTemplate &report = form.GetReport().Template();
    std::size_t lines = 0;
    // Only Prepare and the GBK text export are timed; no form is built, no lookup is made and
    // nothing is dispatched.
    for (auto _ : state) {
        std::vector<std::string> out = reports::ReceiptTextExport::GbkLines(
            reports::Prepare(report, list, form.GetReport().Variables(), {}));
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BuiltInTemplateOverPrecomputedRows)->Unit(benchmark::kMillisecond);

//! The normal receipt's data preparation of the same order: the form, its print lines, present
//! tickets and card payments, and its data sets filled.
void BM_NormalReceiptDataPreparation(benchmark::State &state)
{
    Till till;
    const auto order = MakeOrder();
    for (auto _ : state) {
        // Built anew on each pass, because its construction is part of the preparation being
        // measured.
        reports::TFrmRptRetailPosOrder form(*order, till.lookups, "POS单据报表", till.folder);
        form.BuildReceiptLines();
        form.BuildPresentTicketSummary();
        form.BuildCardPayments();
        form.Fill();
        // Nothing reads the form afterwards, so its address is passed on to keep the preparation
        // from being optimised away.
        benchmark::DoNotOptimize(&form);
    }
}
BENCHMARK(BM_NormalReceiptDataPreparation)->Unit(benchmark::kMillisecond);

//! The two-colour receipt of the same order up to its queued job (the SDK's work runs on the
//! print queue): the print lines, the order data, its GBK text and the log line. Goal: at most
//! 1.5x BM_NormalReceiptDataPreparation.
void BM_TwoColourReceiptUpToTheJob(benchmark::State &state)
{
    Till till;
    const auto order = MakeOrder();
    // Declared before twoColour, whose Submit holds a reference to it.
    std::vector<std::function<void()>> jobs;
    reports::twocolour::TwoColourEnvironment twoColour;
    // Stores the job without running it, so the measured time ends where the print queue would
    // take over.
    twoColour.Submit = [&jobs](std::string, std::function<void()> job) { jobs.push_back(std::move(job)); };
    twoColour.PrinterName = [] { return std::string("Receipt58"); };
    reports::twocolour::SetTwoColourEnvironment(&twoColour);
    services::json::receipt::TDllMasfPosTemplateContext templ;
    templ.Id = "T01";
    for (auto _ : state) {
        reports::twocolour::PrintTwoColourReceipt(*order, true, templ);
        // Drops the captured job on each pass; otherwise the vector would grow with the iteration
        // count and hold on to every receipt's data.
        jobs.clear();
    }
    // The environment is a local variable, so the global pointer has to be cleared before the
    // function returns.
    reports::twocolour::SetTwoColourEnvironment(nullptr);
}
BENCHMARK(BM_TwoColourReceiptUpToTheJob)->Unit(benchmark::kMillisecond);

} // namespace
