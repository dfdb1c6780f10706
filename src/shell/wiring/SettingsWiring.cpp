#include "shell/wiring/SettingsWiring.h"

#include "config/PosConfig.h"
#include "core/Version.h"
#include "devices/label_scales/dialog/TFrmPluConfig.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"
#include "settings/views/TouchSetupDialog.h"
#include "platform/SettingsFile.h"
#include "reports/formats/ReportFormatViews.h"
#include "services/proxy/TenantProxy.h"
#include "settings/selfcheck/ServiceDeskDialog.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"

namespace shell {

std::function<void()>
MakeSettingsEntry(TShellStartupSteps &steps, TAppContext &context, TConstValues &values)
{
    return [&steps, &context, &values] {
        settings::TTouchSetupEnvironment environment;
        environment.Prompt = steps.Prompt;
        environment.Session = &params::Session();
        environment.Device = config::DeviceSettingsContext();
        environment.RunningConfig = [&context] { return context.Config(); };
        environment.Spooler = steps.Spooler();
        environment.FileVersion = [](const std::filesystem::path &file) {
            return core::GetFileVersion(file);
        };
        if (TPriceTagPrintingWiring *tags = steps.PriceTags())
            environment.ShowPriceTagDesigner = [tags] { tags->DesignFormats(); };
        ui::DialogContext dialog;
        dialog.screenWidth = values.ScreenWidth;
        dialog.jinName = values.WeightUnit;
        if (core::IPrompt *prompt = steps.Prompt)
            environment.ShowPluConfig = [&context, prompt, dialog](const std::string &family, int group) {
                devices::label_scales::ShowPluConfig(context.Paths(), family, group, *prompt, dialog);
            };
        // the self-check compares the till's files with the tenant's server set
        {
            const auto proxy =
                std::make_shared<const services::proxy::TTenantProxy>(steps.TenantProxySettings());
            const std::string book = context.Identity().BookCode;
            const bool test = values.TestEnvironment;
            environment.ReadServerSet = [proxy, book, test] { return proxy->GetSystemBookProxy(book, test); };
            settings::selfcheck::TServiceDeskEnvironment desk;
            desk.ReadServerSet = environment.ReadServerSet;
            desk.ProgramDir = context.Paths().ProgramDir();
            desk.ServerAliases =
                config::ReadConfigDefaults(platform::SettingsFile::InProgramDir(desk.ProgramDir).Path())
                    .ServerAliases;
            environment.ShowServiceDesk = [desk, dialog] { settings::selfcheck::ShowServiceDesk(desk, dialog); };
        }
        environment.ShowReportFormats = [dialog] { reports::ShowPOSReportManage(dialog); };
        settings::TTouchSetupSaveEnvironment save;
        save.SwapRunningConfig = [&context](std::shared_ptr<const config::TConfig> running) {
            context.ReplaceConfig(std::move(running));
        };
        save.Applied = [&values] { values.WeightUnit = params::TillRuntime().WeightUnitText(); };
        settings::ShowTouchSetupForm(environment, save, dialog);
    };
}

} // namespace shell
