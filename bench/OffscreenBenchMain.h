// The main of a benchmark that needs a Qt application: the offscreen platform (nothing is
// shown), then Google Benchmark's own steps.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace benchsupport {

//! TApplication: QGuiApplication for pictures and text, QApplication for widgets.
template <class TApplication>
int RunOffscreenBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
