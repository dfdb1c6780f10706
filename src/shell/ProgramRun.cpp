#include "shell/ProgramRun.h"

#include "platform/FreeHeap.h"

#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "shell/Startup.h"
#include "shell/views/SplashView.h"
#include "shell/wiring/FrameWiring.h"
#include "shell/wiring/MessageLoopWait.h"
#include "shell/wiring/ShellWiring.h"
#include "shell/wiring/SyncWiring.h"
#include "shell/wiring/UploadWiring.h"
#include "ui/QtDispatcher.h"
#include "ui/QtScheduler.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

namespace shell {

int RunProgram(TAppContext &context, const std::vector<std::string> &args, TProgramRun run)
{
    platform::KeepLargeBlocksOutOfTheHeap();
    RegisterFrames(context, &run.Prompt);
    // Messages of the print queue and other worker threads reach the screen on this thread;
    // made before the steps, so that it outlives the receipt output they end.
    QObject uiThread;
    ui::QtDispatcher dispatcher(&uiThread);
    TShellStartupSteps steps(context, ConstValues());
    steps.Prompt = &run.Prompt;
    steps.Dispatcher = &dispatcher;
    // The database check's progress animation and its wait for the tools.
    ui::QtScheduler uiTimers(&uiThread);
    steps.Scheduler = &uiTimers;
    steps.WaitUntil = WaitUntilWithMessageLoop;
    if (run.Clock)
        steps.Clock = run.Clock;
    RegisterShellWiring(steps, context, ConstValues());
    // The background uploads of settled sales; they stop before the steps shut down.
    TUploadWiring uploads(context);
    // The daily synchronisation's downloads and uploads, over the started till.
    const std::shared_ptr<TSyncEnginesAdapter> engines = MakeShellSyncEngines(steps, context);
    RegisterSyncEngines(engines);
    // the electronic-card switch sends the card user's records through the same engines
    const std::unique_ptr<params::ICardRecordUpload> cardUpload = MakeCardRecordUpload(engines, context);
    params::RegisterCardRecordUpload(cardUpload.get());
    steps.ScreenSize = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::pair<int, int>{1024, 768};
        const QSize size = screen->size();
        return std::pair<int, int>{size.width(), size.height()};
    };
    if (run.Adjust)
        run.Adjust(steps);
    TSplashView splash(context.Paths().ProgramDir(), [] { return ConstValues().ServiceHotline; });
    TPosixProcessControl process(context.Paths());
    TStartup startup(steps, splash, run.Boxes, process, ConstValues());
    int exitCode = 0;
    try {
        exitCode = startup.Run(args).ExitCode;
    } catch (...) {
        params::RegisterCardRecordUpload(nullptr);
        RegisterSyncEngines(nullptr);
        uploads.Jobs().Stop();
        steps.ShutDown();
        throw;
    }
    params::RegisterCardRecordUpload(nullptr);
    RegisterSyncEngines(nullptr);
    uploads.Jobs().Stop();
    steps.ShutDown();
    return exitCode;
}

} // namespace shell
