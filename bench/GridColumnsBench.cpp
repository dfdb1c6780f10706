// ApplyGridCustomSetting of a 30-column setting on an offscreen 30-column grid, against a bare
// loop that sets the same widths and hidden flags by index on the same grid, in the same run.
// Screens apply their stored columns when they are made (the sale screen among them): the goal
// is within 1.5x of the bare loop. Two settings alternate, so every round really changes the
// widths and the hidden columns.
#include "OffscreenBenchMain.h"
#include "ui/GridColumns.h"

#include <QApplication>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int kColumns = 30;

std::unique_ptr<QTableWidget> GridOfColumns()
{
    auto grid = std::make_unique<QTableWidget>(20, kColumns);
    grid->setObjectName(QStringLiteral("asgOrder"));
    QStringList headers;
    for (int c = 0; c < kColumns; ++c)
        headers << QStringLiteral("列%1").arg(c + 1);
    grid->setHorizontalHeaderLabels(headers);
    grid->resize(1024, 400);
    // On the screen, as the screens have it when they apply their columns.
    grid->show();
    return grid;
}

//! Column c is `base` + c wide; every fifth column from `hiddenFrom` is hidden.
std::unique_ptr<model::TGridCustomSetting> SettingOf(int base, int hiddenFrom)
{
    auto setting = std::make_unique<model::TGridCustomSetting>();
    setting->GridName = "asgOrder";
    for (int c = 0; c < kColumns; ++c) {
        model::TColumnCustomSetting *column = setting->GetColSettings()->Add();
        column->ColIndex = c + 1;
        column->ColName = QStringLiteral("列%1").arg(c + 1).toStdString();
        column->ColWidth = base + c;
        column->ColVisable = c % 5 != hiddenFrom;
        column->ColHideEnable = true;
    }
    return setting;
}

void BM_ApplyGridCustomSetting30Columns(benchmark::State &state)
{
    auto grid = GridOfColumns();
    const std::array<std::unique_ptr<model::TGridCustomSetting>, 2> settings = {SettingOf(60, 1), SettingOf(80, 3)};
    std::size_t round = 0;
    for (auto _ : state) {
        const bool applied = ui::ApplyGridCustomSetting(*grid, settings[round++ % 2].get(), 0);
        benchmark::DoNotOptimize(applied);
    }
}

void BM_BareWidthsAndHiddenFlags30Columns(benchmark::State &state)
{
    auto grid = GridOfColumns();
    const std::array<std::unique_ptr<model::TGridCustomSetting>, 2> settings = {SettingOf(60, 1), SettingOf(80, 3)};
    std::size_t round = 0;
    for (auto _ : state) {
        const model::TColumnCustomSettingArray &columns = *settings[round++ % 2]->PeekColSettings();
        for (int c = 0; c < columns.Count(); ++c) {
            grid->setColumnWidth(c, columns.GetItems(c)->ColWidth);
            grid->setColumnHidden(c, !columns.GetItems(c)->ColVisable);
        }
        benchmark::DoNotOptimize(grid->columnWidth(kColumns - 1));
    }
}

} // namespace

BENCHMARK(BM_ApplyGridCustomSetting30Columns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWidthsAndHiddenFlags30Columns)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchsupport::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
