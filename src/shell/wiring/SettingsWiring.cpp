#include "shell/wiring/SettingsWiring.h"

#include "config/PosConfig.h"
#include "devices/DeviceStarts.h"
#include "core/Version.h"
#include "devices/label_scales/dialog/TFrmPluConfig.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"
#include "settings/views/TouchSetupDialog.h"
#include "platform/SettingsFile.h"
#include "reports/formats/ReportFormatViews.h"
#include "services/proxy/TenantProxy.h"
#include "services/retail/RetailPosRpcService.h"
#include "settings/crop/CropDialogView.h"
#include "settings/selfcheck/ServiceDeskDialog.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/FeatureEntry.h"
#include "shell/ShellStartupSteps.h"
#include "shell/ai/AiBundles.h"
#include "shell/downloads/ResourceDownloader.h"
#include "shell/wiring/AiDataWiring.h"
#include "shell/wiring/FrameWiring.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/VoiceWiring.h"
#include "cards/debit/UnpaidCardLinesModel.h"
#include "platform/MachineIdentity.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/upload/UploadJobs.h"
#include "shell/dbrepair/FirebirdTools.h"
#include "shell/DeviceModule.h"
#include "devices/cards/readers/CardReaders.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/printing/PortReceipts.h"
#include "platform/ProcessLauncher.h"
#include "platform/ports/PortMap.h"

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
        // vendor libraries only through the downloads manifest
        {
            const std::filesystem::path programDir = context.Paths().ProgramDir();
            const config::TTenantLists lists = params::Session().TenantLists();
            environment.FetchLibrary = [programDir, lists](const std::string &file, const std::string &path,
                                                           std::string &error) {
                downloads::TResourceDownloader downloader(downloads::DownloaderEnvFor(programDir, lists));
                if (downloader.FetchVerified(downloader.Env().Hosts.ResourceUrl(path), programDir / file, file))
                    return true;
                error = file + downloads::kUntrustedText;
                return false;
            };
        }
        // the device and sound tests: the till's readers, drawer dispatch and voice devices
        environment.DeviceTests = SetupDeviceTests([&steps] { return steps.Devices(); },
                                                   [&steps] { return steps.Spooler(); }, &steps.Voice(),
                                                   context.Paths().ProgramDir());
        environment.Repair = SetupRepairPorts(context, steps.Prompt);
        environment.Repair.ValidateDatabase = [&steps] { return steps.ValidateDatabaseOnRequest(); };
        environment.Repair.SaleUnderWay = [] { return SaleUnderWay(); };
        // the recognition page works with the till's vision library, as the sale screen does
        if (TDeviceModule *devices = steps.Devices()) {
            devices::recognition::TRecognitionLibraries &libraries = devices->Recognition();
            environment.Recognition.WmAce = &libraries.WmAce();
            environment.Recognition.LoadWmAceKG = [&libraries] { return libraries.LoadWmAceKG(); };
        }
        environment.Recognition.Scheduler = steps.Scheduler;
        // the crop dialog stores the region in the same library
        environment.Recognition.CutImage = [crop = settings::crop::TCropDialogEnv{
                                                steps.Prompt, environment.Recognition.WmAce,
                                                context.Paths().ProgramDir()}](const std::string &picture, int &x,
                                                                               int &y, int &width, int &height) {
            return settings::crop::ShowTouchCutImage(crop, picture, x, y, width, height);
        };
        environment.AiData = AiDataPorts(steps, context);
        {
            const std::filesystem::path programDir = context.Paths().ProgramDir();
            const config::TTenantLists lists = params::Session().TenantLists();
            const std::string book = context.Identity().BookCode;
            const int branch = context.Identity().BranchNumber();
            environment.Recognition.DownloadAlipayLibraries = [&steps, programDir, lists, book, branch] {
                downloads::TResourceDownloader downloader(downloads::DownloaderEnvFor(programDir, lists));
                downloader.DownloadIotSdk();
                downloader.DownloadVcPlatform();
                ai::TAiBundles bundles = steps.AiBundles();
                return bundles.IsAlipayAiGreyBranch(book, branch) ? bundles.DownloadAlipayAiBetaBundle()
                                                                  : bundles.DownloadAlipayAiBundle();
            };
            environment.Recognition.DownloadWmAiPackage = [&steps] { return steps.AiBundles().DownloadWmAiBundle({}); };
            environment.Recognition.FetchWmAceLibrary = [programDir, lists] {
                downloads::TResourceDownloader downloader(downloads::DownloaderEnvFor(programDir, lists));
                return downloader.FetchVerified(downloader.Env().Hosts.UpdateUrl("/pos/WmAceKG-x86.dll"),
                                                programDir / "WmAceKG-x86.dll", "WmAceKG-x86.dll");
            };
        }
        environment.ExitProgram = [] {
            if (HasFeatureEntry(feature::kExitProgram))
                RunFeatureEntry(feature::kExitProgram);
        };
        settings::ShowTouchSetupForm(environment,
                                     SetupSaveEnvironment(context, values,
                                                          [&steps]() -> devices::VendorLibraryRegistry * {
                                                              TDeviceModule *devices = steps.Devices();
                                                              return devices ? &devices->Libraries() : nullptr;
                                                          }),
                                     dialog);
    };
}

settings::TTouchSetupSaveEnvironment SetupSaveEnvironment(TAppContext &context, TConstValues &values,
                                                          std::function<devices::VendorLibraryRegistry *()> libraries)
{
    settings::TTouchSetupSaveEnvironment save;
    save.SwapRunningConfig = [&context](std::shared_ptr<const config::TConfig> running) {
        context.ReplaceConfig(std::move(running));
    };
    save.Applied = [&values, libraries = std::move(libraries)] {
        values.WeightUnit = params::TillRuntime().WeightUnitText();
        devices::VendorLibraryRegistry *libs = libraries ? libraries() : nullptr;
        if (const auto settings = config::GetRetailPosConfig(); libs && settings)
            devices::StartDevicesAfterNewSettings(settings->SCalc, *libs);
    };
    save.SendBranchResource = [](const model::TBranchResource &resource) {
        services::CoRetailPosRpcService::Create()->SaveBranchResource(resource);
    };
    return save;
}

settings::repair::TRepairToolsPorts SetupRepairPorts(TAppContext &context, core::IPrompt *prompt)
{
    settings::repair::TRepairToolsPorts ports;
    ports.RemoteReadPosOrder = [](const std::string &book, const std::string &no) {
        const std::unique_ptr<services::rpc::IKivRetailRpcService> retail = services::rpc::CoKivRetailRpcService::Create();
        return cards::RemoteReadPosOrder(*retail, book, no);
    };
    ports.OnlinePay = TillOnlinePayServicesMaker(context.RefundNumbers());
    ports.StartPosOrderUpload = [](model::TPosOrder &order) {
        services::upload::StartPosOrderUpload(order, false, false);
    };
    // the coupons and points of a repaired order go the way a settlement's go
    const auto settled = [&context, prompt](const char *service) {
        return [&context, prompt, service](model::TPosOrder &order) {
            if (prompt == nullptr)
                throw core::Exception(std::string(service) + "不可用");
            RunSettledOrderSlot(context.AfterCommitServices(), service, order, *prompt, true);
        };
    };
    ports.WriteOffOrderCoupons = settled(checkout::service::WriteOffOrderCoupons);
    ports.PostOrderPointsToCustomer = settled(checkout::service::PostOrderPointsToCustomer);
    ports.NextOrderNoSuffix = [&context] { return context.CheckoutRegistry().NextOrderNoSuffix(); };
    const std::filesystem::path programDir = context.Paths().ProgramDir();
    ports.RepairToolsFound = [programDir] { return dbrepair::GbakGfixTools(programDir, {}).ToolsFound(); };
    ports.MachineId = [] { return platform::MachineId(); };
    return ports;
}

settings::TSetupDeviceTests SetupDeviceTests(std::function<TDeviceModule *()> module,
                                             std::function<platform::ISpooler *()> spooler,
                                             TVoiceDevices *voice,
                                             std::filesystem::path programDir)
{
    settings::TSetupDeviceTests tests;
    tests.TestDcRfReader = [](int port) { devices::cards::TestDcRfReader(port); };
    tests.TestMWRfReader = [] { devices::cards::TestMWRfReader(); };
    tests.ReadDcRfSerialNo = [](int port) { return devices::cards::ReadDcRfSerialNo(port); };
    tests.ReadMWRfSerialNo = [] { return devices::cards::ReadMWRfSerialNo(); };
    tests.OpenCashDrawer = [module, spooler, programDir](const config::TCashDrawer &drawer) {
        TDeviceModule *devices = module ? module() : nullptr;
        platform::ISpooler *queues = spooler ? spooler() : nullptr;
        if (devices == nullptr || queues == nullptr)
            throw std::runtime_error("钱箱设备尚未就绪");
        platform::PosixProcessLauncher launcher(programDir);
        devices::TCashDrawerDispatch dispatch(devices::TCashDrawerDevices{
            devices->Connector(), devices->Libraries(), *queues, launcher, devices->Jobs(),
            platform::PortMap(platform::SettingsFile::InProgramDir(programDir)), programDir});
        // the test opens the control anew with the device name on the screen
        dispatch.ReleaseOposControl();
        if (drawer.Port == "BIZERBA")
            devices->Libraries().LoadBizOposDll();
        else if (drawer.Port == "WINTEC_SCALC_V2")
            devices->Libraries().LoadWintecS66Dll();
        dispatch.OpenCashDrawerByBrand(drawer);
    };
    if (voice) {
        tests.LoadTtsSpeaker = [voice] { return voice->Speech().LoadTtsSpeakerLibrary(); };
        tests.Speech = &voice->Speech();
        tests.PlayVoicePrompt = [voice](const std::string &file) { voice->Player().PlayVoicePrompt(file); };
    }
    tests.ResetLptTextExport = [] { devices::ResetLptTextExport(); };
    return tests;
}

} // namespace shell
