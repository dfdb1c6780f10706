// The main of a benchmark that needs a Qt application: the offscreen platform (nothing is
// shown), then Google Benchmark's own steps. With TILL_BENCH_REAL_WINDOW=1 the platform is the
// environment's own (an X server's windows, e.g. under xvfb-run): a window that is really
// mapped and painted costs what the offscreen one leaves out (the server's copy of every
// paint, the window's exposure).
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace benchsupport {

//! TApplication: QGuiApplication for pictures and text, QApplication for widgets.
template <class TApplication>
int RunOffscreenBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIntValue("TILL_BENCH_REAL_WINDOW") == 0)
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
