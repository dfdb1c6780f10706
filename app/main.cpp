// The till program: creates the application and its context and runs the start-up sequence
// behind the splash, up to the login. Steps whose parts are not in the program yet (the login
// dialog, the main window) keep their defaults, so a fresh machine starts on its own database,
// checks the server, and ends at the login.
#include "calc/CalcSession.h"
#include "calc/RecalcAdapters.h"
#include "config/AppPaths.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/Version.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemCategoryService.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "model/ModelRegistration.h"
#include "params/members/RpcMemberCentre.h"
#include "services/ro/ServiceCatalogue.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "shell/Startup.h"
#include "shell/views/SplashView.h"
#include "ui/QtDispatcher.h"
#include "ui/QtPrompt.h"
#include "shell/wiring/ShellWiring.h"
#include "shell/wiring/FrameWiring.h"
#include "shell/wiring/SyncWiring.h"
#include "shell/wiring/UploadWiring.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// What the program's modules register while it starts, before any remote call or
// service hand-out, and withdraw when it ends.
class ModuleRegistration
{
public:
    ModuleRegistration()
    {
        model::RegisterModelClasses();
        services::RegisterServiceProxies();
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalItemServices();
        localdb::RegisterLocalStoreMatrixServices();
        localdb::RegisterLocalPromotionServices();
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalCouponServices();
        localdb::RegisterLocalStoreHouseService();
        localdb::RegisterLocalStoreItemClientService();
        localdb::RegisterLocalPOSItemCategoryService();
        calc::RegisterOrderRecalculations();
        params::RegisterRpcMemberCentre();
    }
    ~ModuleRegistration()
    {
        params::UnregisterRpcMemberCentre();
        calc::UnregisterOrderRecalculations();
        localdb::UnregisterLocalPOSItemCategoryService();
        localdb::UnregisterLocalStoreItemClientService();
        localdb::UnregisterLocalStoreHouseService();
        localdb::UnregisterLocalCouponServices();
        localdb::UnregisterLocalOrderServices();
        localdb::UnregisterLocalPromotionServices();
        localdb::UnregisterLocalStoreMatrixServices();
        localdb::UnregisterLocalItemServices();
        localdb::UnregisterLocalDbServices();
        services::UnregisterServiceProxies();
        model::UnregisterModelClasses();
    }
    ModuleRegistration(const ModuleRegistration &) = delete;
    ModuleRegistration &operator=(const ModuleRegistration &) = delete;
};

} // namespace

int main(int argc, char **argv)
{
    std::cout << core::kProductName << ' ' << core::kVersion << " (" << core::kProductTitle << ')'
              << std::endl;
    int exitCode = 0;
    // The splash and the boxes of start-up are windows: the application comes first.
    QApplication application(argc, argv);
    try {
        const ModuleRegistration modules;
        shell::TAppContext context(config::AppPaths::ForRunningProgram());
        shell::SetAppContext(&context);
        shell::RegisterFrames(context);

        // Messages of the print queue and other worker threads reach the screen on this thread;
        // made before the steps, so that it outlives the receipt output they end.
        QObject uiThread;
        ui::QtDispatcher dispatcher(&uiThread);
        shell::TShellStartupSteps steps(context, shell::ConstValues());
        ui::QtPrompt prompt(ui::DialogContext{});
        steps.Prompt = &prompt;
        steps.Dispatcher = &dispatcher;
        shell::RegisterShellWiring(steps, context, shell::ConstValues());
        // The background uploads of settled sales; they stop before the steps shut down.
        shell::TUploadWiring uploads(context);
        // The daily synchronisation's downloads and uploads, over the started till.
        shell::RegisterSyncEngines(shell::MakeShellSyncEngines(steps, context));
        steps.ScreenSize = [] {
            const QScreen *screen = QGuiApplication::primaryScreen();
            if (!screen)
                return std::pair<int, int>{1024, 768};
            const QSize size = screen->size();
            return std::pair<int, int>{size.width(), size.height()};
        };
        shell::TSplashView splash(context.Paths().ProgramDir(),
                                  [] { return shell::ConstValues().ServiceHotline; });
        shell::TQtStartupBoxes boxes(prompt);
        shell::TPosixProcessControl process(context.Paths());
        shell::TStartup startup(steps, splash, boxes, process, shell::ConstValues());

        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        exitCode = startup.Run(args).ExitCode;
        shell::RegisterSyncEngines(nullptr);
        uploads.Jobs().Stop();
        steps.ShutDown();
    } catch (const std::exception &e) {
        std::cerr << "FrontTill: " << e.what() << std::endl;
        core::LogFatal(e.what());
        exitCode = 1;
    }
    core::ShutdownLogging();
    return exitCode;
}
