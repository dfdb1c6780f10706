// The binary serializer on realistic sizes: one record of 100 fields of every
// kind, and an array of 1,000 of them, written and read back.
#include "model/benchmodel.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TText.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace model;

// Registered on first use rather than from a static initialiser, so that the
// class descriptors of the generated source are surely built by then.
void EnsureRegistered()
{
    static const bool registered = [] {
        for (int i = 0; i < kBenchmodelClassCount; ++i)
            RegisterROClass(*kBenchmodelClasses[i]);
        return true;
    }();
    (void)registered;
}

// Fills every field through the class's field table, so the benchmark follows
// the schema without naming its hundred fields.
void Fill(TROComplexType &record, int seed)
{
    int n = seed;
    for (const TROFieldInfo &field : record.ClassInfo().Fields) {
        void *member = field.Access(record);
        ++n;
        switch (field.Kind) {
        case TFieldKind::String:
            *static_cast<std::string *>(member) =
                (n % 3 == 0 ? "可口可乐 330ml " : "ITEM-") + std::to_string(n);
            break;
        case TFieldKind::Text:
            *static_cast<model::TText *>(member) = (n % 3 == 0 ? "可口可乐 330ml " : "ITEM-") + std::to_string(n);
            break;
        case TFieldKind::Integer: *static_cast<std::int32_t *>(member) = n * 7; break;
        case TFieldKind::Int64:
            *static_cast<std::int64_t *>(member) = (std::int64_t{1} << 36) + n;
            break;
        case TFieldKind::Double: *static_cast<double *>(member) = n * 1.25; break;
        case TFieldKind::DateTime:
            *static_cast<core::TDateTime *>(member) = core::TDateTime(45000.0 + n / 1440.0);
            break;
        case TFieldKind::Boolean: *static_cast<bool *>(member) = n % 2 == 0; break;
        case TFieldKind::Record: {
            auto &slot = *static_cast<std::unique_ptr<TROComplexType> *>(member);
            slot = field.DeclaredClass->Create();
            Fill(*slot, n);
            break;
        }
        case TFieldKind::Array: {
            auto &slot = *static_cast<std::unique_ptr<TROComplexType> *>(member);
            slot = field.DeclaredClass->Create();
            auto &array = static_cast<TROArray &>(*slot);
            for (int i = 0; i < 3; ++i) {
                std::unique_ptr<TROComplexType> element = array.GetItemClass().Create();
                Fill(*element, n + i);
                array.Add(std::move(element));
            }
            break;
        }
        case TFieldKind::Binary:
            *static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(member) =
                std::make_unique<TROBinaryMemoryStream>(std::string(64, static_cast<char>(n)));
            break;
        }
    }
}

std::unique_ptr<TBenchRecordArray> MakeArray(int count)
{
    auto array = std::make_unique<TBenchRecordArray>();
    for (int i = 0; i < count; ++i)
        Fill(*array->Add(), i);
    return array;
}

void BM_WriteRecord(benchmark::State &state)
{
    EnsureRegistered();
    TBenchRecord record;
    Fill(record, 0);
    TROBinaryMemoryStream stream;
    for (auto _ : state) {
        stream.Clear();
        TROStreamSerializer serializer(stream);
        serializer.WriteRecordValue("Record", &record, TBenchRecord::kClassInfo, -1);
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.Size()));
}
BENCHMARK(BM_WriteRecord);

void BM_ReadRecord(benchmark::State &state)
{
    EnsureRegistered();
    TBenchRecord record;
    Fill(record, 0);
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue("Record", &record, TBenchRecord::kClassInfo, -1);
    for (auto _ : state) {
        stream.Seek(0);
        std::unique_ptr<TROComplexType> read =
            serializer.ReadRecordValue("Record", TBenchRecord::kClassInfo, nullptr, -1);
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.Size()));
}
BENCHMARK(BM_ReadRecord);

void BM_WriteArray(benchmark::State &state)
{
    EnsureRegistered();
    const auto array = MakeArray(static_cast<int>(state.range(0)));
    TROBinaryMemoryStream stream;
    for (auto _ : state) {
        stream.Clear();
        TROStreamSerializer serializer(stream);
        serializer.WriteArrayValue("Records", array.get(), TBenchRecordArray::kClassInfo, -1);
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.Size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteArray)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReadArray(benchmark::State &state)
{
    EnsureRegistered();
    const auto array = MakeArray(static_cast<int>(state.range(0)));
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    serializer.WriteArrayValue("Records", array.get(), TBenchRecordArray::kClassInfo, -1);
    for (auto _ : state) {
        stream.Seek(0);
        std::unique_ptr<TROComplexType> read =
            serializer.ReadArrayValue("Records", TBenchRecordArray::kClassInfo, nullptr, -1);
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.Size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadArray)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
