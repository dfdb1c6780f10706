// The label-scale download runs on the user-interface thread after every master-data download:
// 20,000 weighed items (a quarter graded, three grades each) selected, priced and written as
// DUVMT.txt, against the floor of that work, writing the same lines from a list prepared
// beforehand. Goal: within 2x of the floor and below 200 ms. The other families' files are
// measured on the same items (DUVACLAS.TXT, DUV_SM110.txt with its records, RLS1000A.TXT, and in
// a block of their own PLUIn1.TXT, Plu.xml, IshidaScaledata.TXT, MTScaleXML/Data1.xml and
// dibalscopItems.txt); goal: each within 2x of the DUVMT.txt case.
#include "BenchSaleSources.h"
#include "BenchSession.h"
#include "QuietLog.h"
#include "config/AppPaths.h"
#include "config/TenantLists.h"
#include "core/AtomicFile.h"
#include "core/TDateTime.h"
#include "core/TkCache.h"
#include "devices/label_scales/ToledoFamily.h"
#include "devices/label_scales/families/AclasFamily.h"
#include "devices/label_scales/families/Bc8000Family.h"
#include "devices/label_scales/families/I585Family.h"
#include "devices/label_scales/families/MdsFamily.h"
#include "devices/label_scales/families/MtScaleKeyFamily.h"
#include "devices/label_scales/families/Rls1000aFamily.h"
#include "devices/label_scales/families/Scii800Family.h"
#include "devices/label_scales/families/Sm110Family.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/context/NamedCacheContext.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Times how long it takes to turn one generated item list into label-scale files of several
// formats. A fixture, built once per process, puts the items, the sale parameter and two empty
// lists into a named cache. Each benchmark opens a scoped session on that fixture so that the
// params getters have a current session, then loops over selecting the items, building records,
// formatting them and writing a file. One benchmark does everything except the write before its
// loop, which gives the floor. The files go to a temporary folder that the fixture creates and
// removes.
constexpr int kPluBenchItems = 20000;

// The constructor fills the session state and cache context that come from the base. Keep one
// instance per process: the folder name depends on nothing but the process id, so a second
// instance would share the folder, and whichever is destroyed first would delete the other's
// files.
struct TPluBenchTill : benchsupport::TBenchSession<>
{
    TPluBenchTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        // A fixed clock, so that a file which carries the time has the same content on every run.
        state.Clock = [] { return core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0); };
        branch.BookCode = "4020";
        branch.BranchNum = 5;
        auto items = std::make_unique<model::TPosItemArray>();
        // Item numbers run from 100000 to 119999. The remainders of i below spread the variants
        // evenly, so the mix is the same on every run.
        for (int i = 0; i < kPluBenchItems; ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = 100000 + i;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(item->ItemNum);
            item->ItemName = "称重商品" + std::to_string(i);
            // Every fourth item gets type 10 and, further down, three grades: 5,000 items with
            // 15,000 grade rows in total.
            item->ItemType = i % 4 == 0 ? 10 : 1;
            // Prices run from 5.8 to 101.8 and repeat after 97 items.
            item->ItemRegularPrice = 5.8 + i % 97;
            // The flag is off for i = 0, 5, 10 and so on, which is 4,000 of the 20,000 items.
            // 1,000 of those (i divisible by 20) are graded as well.
            item->ItemWeightFlag = i % 5 != 0;
            item->ItemValidPeriod = 3;
            item->ItemPlace = i % 2 == 0 ? "海南" : "";
            // Every third item has a note with a line break inside it, so the record building and
            // the line-based formats are measured with text that spans two lines.
            item->ItemNoteInfo = i % 3 == 0 ? "产地直供\r\n冷藏保存" : "";
            auto bars = std::make_unique<model::TItemBarArray>();
            // Adding 100000 and dropping the first digit pads i to five digits: i = 42 gives
            // "100042", then "00042", and the barcode "2100042".
            bars->Add()->ItemBarCode = "21" + std::to_string(100000 + i).substr(1);
            // The item takes over the list, so bars is empty after this line.
            item->SetItemBarList(std::move(bars));
            if (item->ItemType == 10) {
                auto grades = std::make_unique<model::TPosItemGradeArray>();
                for (int g = 1; g <= 3; ++g) {
                    model::TPosItemGrade *grade = grades->Add();
                    grade->ItemNum = item->ItemNum;
                    grade->ItemGradeNum = g;
                    // Joins the item index and the grade digit: i = 12 with g = 3 gives "123".
                    grade->ItemGradeCode = std::to_string(i) + std::to_string(g);
                    // Unlike the item barcode this number is not padded, so its length varies: i =
                    // 4, g = 1 gives "2141", while i = 19996, g = 3 gives "21199963".
                    grade->ItemGradeBarcode = "21" + std::to_string(i * 10 + g);
                    grade->ItemGradeName = item->ItemName + "-" + std::to_string(g);
                }
                item->SetPosItemGradeList(std::move(grades));
            }
        }
        auto sale = std::make_unique<model::TPosSaleParamArray>();
        // The same "21" that starts the item and grade barcodes above; change them together. The
        // benchmarks dereference the cached sale parameter without a check, so this entry has to
        // exist before the first one runs.
        sale->Add()->PrefixOfWeightItem = "21";
        context.AddCache(params::cachekey::PosSaleParam, std::move(sale), -1, -1);
        // This list and the branch grades below are cached empty, so the records come from the
        // item data and the sale parameter, with no store matrix or branch grade rows to apply.
        context.AddCache(
            params::cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        context.AddCache(params::cachekey::BranchItemGrades,
                         std::make_unique<model::TBranchItemGradeArray>(), -1, -1);
        // The cache takes over the whole item list here; the local pointer is empty afterwards.
        context.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        // The benchmarks write straight into this folder. The one that needs a subfolder creates
        // that itself.
        std::filesystem::create_directories(dir);
    }
    // Runs at process exit, because the one instance is a function-local static, and deletes every
    // file the benchmarks left behind.
    ~TPluBenchTill() { std::filesystem::remove_all(dir); }

    model::TBranch branch;
    // The process id keeps two runs on the same machine out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plu_bench_" + std::to_string(::getpid()));
    // Initialised from dir, so it has to stay declared after it: members are built in declaration
    // order.
    config::AppPaths paths{dir};
    // A single scale, used by the DUVMT.txt case alone; the other benchmarks name their output
    // file themselves.
    std::vector<devices::label_scales::TMTPlu> scales{{"192.168.1.11", "1", ""}};
};

// The first call builds the fixture. Each benchmark calls this before its loop, so generating the
// items is not part of any measured time.
TPluBenchTill &PluBenchTill()
{
    static TPluBenchTill till;
    return till;
}

// The full DUVMT.txt path. Selecting, building and writing are all inside the loop, to be set
// against BM_WritePreparedDuvmtLines, which times the write alone.
void BM_SelectAndWriteDuvmt(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    // Has to live as long as the loop, since the params getters called there take no session
    // argument and depend on the current one.
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        // Held in a local for the whole iteration, because BuildPluRecords is given the
        // dereferenced list.
        const auto items = params::GetCacheFilterPosItems();
        const std::vector<devices::label_scales::PluRecord> built =
            devices::label_scales::BuildPluRecords(till.branch, *items, *params::GetPosSaleParam(),
                                                   nullptr, devices::label_scales::GradeRule::A);
        devices::label_scales::WriteToledoPluFile(till.paths, built, till.scales);
        // Overwritten on each pass, not summed, so the counter shows the size of one file however
        // many iterations run.
        records = built.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteDuvmt)->Unit(benchmark::kMillisecond);

// The Aclas file for the same items: 59 fields a line. Goal: within 2x of the DUVMT.txt case.
void BM_SelectAndWriteDuvaclas(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto items = params::GetCacheFilterPosItems();
        // Fetched once per iteration and kept, since the builder and the formatter both read from
        // it.
        const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
        const std::vector<devices::label_scales::PluRecord> built =
            devices::label_scales::BuildPluRecords(till.branch, *items, *sale, nullptr,
                                                   devices::label_scales::GradeRule::A);
        // Formatting is part of the measured time. Clock() returns the fixture's fixed moment, so
        // each pass formats the same content.
        devices::label_scales::SaveTextLinesGbk(
            till.paths.File("DUVACLAS.TXT"),
            devices::label_scales::AclasDuvaclasLines(built, sale->PrefixOfWeightItem,
                                                      sale->ChooseBarType, till.state.Clock()));
        records = built.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteDuvaclas)->Unit(benchmark::kMillisecond);

// The SM-110 file and the 5284-byte record of every line, as the transfer makes them. Goal:
// within 2x of the DUVMT.txt case.
void BM_SelectAndWriteSm110(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    std::int64_t checksum = 0;
    for (auto _ : state) {
        const auto items = params::GetCacheFilterPosItems();
        const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
        // Uses grade rule B where the other benchmarks use A, so keep that in mind when comparing
        // its record count with theirs.
        const std::vector<std::string> lines = devices::label_scales::Sm110Lines(
            devices::label_scales::BuildPluRecords(till.branch, *items, *sale, nullptr,
                                                   devices::label_scales::GradeRule::B),
            sale->PrefixOfWeightItem);
        devices::label_scales::SaveTextLinesGbk(till.paths.File("DUV_SM110.txt"), lines);
        // Turns each line into its binary record in memory; nothing is sent to a device. The lines
        // come from the vector and are not read back from the file.
        for (const std::string &line : lines) {
            const devices::VendorBuffer record = devices::label_scales::Sm110Record(line, "18位条码");
            // Reading one byte of each record into a sum that is used after the loop keeps the
            // compiler from dropping the work.
            checksum += record.Bytes()[0];
        }
        records = lines.size();
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteSm110)->Unit(benchmark::kMillisecond);

// The floor for the DUVMT.txt case: it writes a file of the same name, but selection, building and
// formatting happen once, before the timed loop.
void BM_WritePreparedDuvmtLines(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    const auto items = params::GetCacheFilterPosItems();
    const std::vector<std::string> lines = devices::label_scales::ToledoDuvmtLines(
        devices::label_scales::BuildPluRecords(till.branch, *items, *params::GetPosSaleParam(),
                                               nullptr, devices::label_scales::GradeRule::A),
        "1");
    for (auto _ : state)
        devices::label_scales::SaveTextLinesGbk(till.paths.File("DUVMT.txt"), lines);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_WritePreparedDuvmtLines)->Unit(benchmark::kMillisecond);

void BM_SelectAndWriteRls1000a(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto items = params::GetCacheFilterPosItems();
        const auto sale = params::GetPosSaleParam();
        const std::vector<devices::label_scales::PluRecord> built =
            devices::label_scales::BuildPluRecords(till.branch, *items, *sale, nullptr,
                                                   devices::label_scales::GradeRule::A);
        devices::label_scales::SaveTextLinesGbk(
            till.paths.File("RLS1000A.TXT"),
            devices::label_scales::Rls1000aLines(built, sale->PrefixOfWeightItem));
        records = built.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteRls1000a)->Unit(benchmark::kMillisecond);

// --- The second families' files, for the same items. Goal: each within 2x of the DUVMT.txt
// case in the same run.

//! The records as the download builds them for rule A.
std::vector<devices::label_scales::PluRecord> PluBenchRecordsA(TPluBenchTill &till)
{
    // Callers must have a scoped session open, because both getters depend on it. They call this
    // inside their loops, so selection and building count towards each measured time.
    const auto items = params::GetCacheFilterPosItems();
    return devices::label_scales::BuildPluRecords(till.branch,
                                                  *items,
                                                  *params::GetPosSaleParam(),
                                                  nullptr,
                                                  devices::label_scales::GradeRule::A);
}

void BM_SelectAndWritePluIn1(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto built = PluBenchRecordsA(till);
        // Written as UTF-8 with a byte order mark, unlike the GBK text files above, so the
        // encoding cost differs too.
        devices::label_scales::SaveTextUtf8Bom(till.paths.File("PLUIn1.TXT"),
                                               devices::label_scales::Scii800Text(built));
        records = built.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWritePluIn1)->Unit(benchmark::kMillisecond);

void BM_SelectAndWriteMdsPluXml(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto built = PluBenchRecordsA(till);
        // The XML text goes to the atomic file writer as it is, with no separate encoding step
        // here.
        core::WriteFileAtomically(till.paths.File("Plu.xml"),
                                  devices::label_scales::MdsPluXml(built));
        records = built.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteMdsPluXml)->Unit(benchmark::kMillisecond);

void BM_SelectAndWriteIshidaScaledata(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto built = PluBenchRecordsA(till);
        // The sale parameter is fetched again on each pass, and the closing line end is appended
        // here to the joined text.
        devices::label_scales::SaveTextUtf8Bom(
            till.paths.File("IshidaScaledata.TXT"),
            devices::label_scales::IshidaJoined(
                built, params::GetPosSaleParam()->PrefixOfWeightItem, false)
                + "\r\n");
        records = built.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteIshidaScaledata)->Unit(benchmark::kMillisecond);

void BM_SelectAndWriteMtScaleData1(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    // Done before the loop, so that creating the folder is not measured.
    std::filesystem::create_directories(till.paths.File("MTScaleXML"));
    std::size_t records = 0;
    for (auto _ : state) {
        const auto built = PluBenchRecordsA(till);
        // A fresh list on each pass; one kept across iterations would carry entries over and
        // distort the count below.
        devices::label_scales::TPosItemPluList written;
        devices::label_scales::SaveMtScaleData(
            till.paths.File("MTScaleXML/Data1.xml"), built, written);
        records = written.Entries().size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteMtScaleData1)->Unit(benchmark::kMillisecond);

void BM_SelectAndWriteDibalscopItems(benchmark::State &state)
{
    TPluBenchTill &till = PluBenchTill();
    params::TScopedSession scoped(till.state);
    std::size_t records = 0;
    for (auto _ : state) {
        // The counter reports what I585Records returns, which is what gets written, and not the
        // number of records built.
        const auto sent = devices::label_scales::I585Records(PluBenchRecordsA(till));
        devices::label_scales::SaveTextUtf16Bom(till.paths.File("dibalscopItems.txt"),
                                                devices::label_scales::I585Text(sent, 1));
        records = sent.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SelectAndWriteDibalscopItems)->Unit(benchmark::kMillisecond);

} // namespace
