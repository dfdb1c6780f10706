// The till program: creates the application, its modules and its context, and runs the till
// with the touch dialogs: the start-up behind the splash, the login, the main window.
#include "config/AppPaths.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/Version.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ModuleRegistration.h"
#include "shell/ProgramRun.h"
#include "shell/QuitOnSignal.h"
#include "shell/views/SplashView.h"
#include "ui/QtPictureRecoder.h"
#include "ui/QtPrompt.h"
#include "ui/TillApplication.h"
#include "ui/WindowActivation.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::cout << core::kProductName << ' ' << core::kVersion << " (" << core::kProductTitle << ')'
              << std::endl;
    int exitCode = 0;
    // The splash and the boxes of start-up are windows: the application comes first. An
    // exception that leaves an event handler is logged and told, and the till goes on.
    ui::TillApplication application(argc, argv);
    // A till has no window manager: the program gives the keyboard back when a dialog closes.
    const ui::TWindowActivation windowActivation;
    try {
        // SIGTERM and SIGINT end the message loops; the run then ends as after the exit key.
        const shell::TQuitOnSignal quitOnSignal;
        const shell::TModuleRegistration modules;
        // fetched PNG pictures are decoded and written again with Qt
        const ui::TQtPictureRecoderRegistration pictureRecoder;
        shell::TAppContext context(config::AppPaths::ForRunningProgram());
        shell::SetAppContext(&context);
        ui::QtPrompt prompt(ui::DialogContext{});
        application.TellCashier = [&prompt](const std::string &text) { prompt.message(text); };
        struct TToldNoMore
        {
            ui::TillApplication &App;
            ~TToldNoMore() { App.TellCashier = nullptr; }
        } toldNoMore{application};
        shell::TQtStartupBoxes boxes(prompt);
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        exitCode = shell::RunProgram(context, args, shell::TProgramRun{prompt, boxes});
    } catch (const std::exception &e) {
        std::cerr << "FrontTill: " << e.what() << std::endl;
        core::LogFatal(e.what());
        exitCode = 1;
    }
    core::ShutdownLogging();
    return exitCode;
}
