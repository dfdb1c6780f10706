// The settings screen without widgets: its controls (the registry of SetupControls.h) and pages,
// the lists filled when the screen is made, the loading of the stored settings into the
// controls, the steps run when it is shown, and the device rules that keep dependent controls
// consistent. It edits a settings copy of PosConfig.xml of its own and reads Config.xml from the
// running configuration's snapshot; it stores nothing (TouchSetupSave.h does).
//
// Values put into controls by code never run a rule: loading changes nothing but the controls.
// A user's change (the User* calls the view makes) runs the rule of that control.
#pragma once

#include "platform/recognition/LibraryGrade.h"
#include "services/json/proxy/SystemBookProxy.h"
#include "settings/SetupControls.h"
#include "settings/layout/LayoutPages.h"
#include "settings/recognition/AiData.h"
#include "settings/recognition/RecognitionSettings.h"
#include "settings/repair/RepairTools.h"
#include "settings/tests/DeviceTests.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace config {
class TConfig;
class TRetailPosConfig;
struct TDeviceSettingsContext;
} // namespace config

namespace core {
class IPrompt;
}

namespace params {
class ISessionState;
}

namespace platform {
class ISpooler;
}

namespace settings {

// The recognition library grading is the platform's; the screen grades with it.
using platform::recognition::AiGradeLogLine;
using platform::recognition::FileVersionProbe;
using platform::recognition::GradeSnackDetectLevel;
using platform::recognition::GradeWmAceKGLevel;
using platform::recognition::kSnackDetectLibrary;
using platform::recognition::kWmAceKGLibrary;

//! What the screen reads of the running till.
struct TTouchSetupEnvironment
{
    core::IPrompt *Prompt = nullptr;
    //! Rights, the tenant and branch, the tenant lists, the log; also the process session that
    //! the parameter getters read.
    params::ISessionState *Session = nullptr;
    //! The program folder and what the settings files are read with.
    std::shared_ptr<const config::TDeviceSettingsContext> Device;
    //! The running configuration's snapshot (Config.xml); null reads the defaults.
    std::function<std::shared_ptr<const config::TConfig>()> RunningConfig;
    //! The installed printers come from its destinations; null offers none.
    platform::ISpooler *Spooler = nullptr;
    //! Null: every file reads "0.0.0.0".
    FileVersionProbe FileVersion;
    //! The price-tag format design ("格式设计"); its errors reach the screen as their text.
    //! Without it the button is hidden.
    std::function<void()> ShowPriceTagDesigner;
    //! The scale list dialog ("配置条码秤") for a label-scale family and scale group (0 or 1);
    //! its errors reach the screen as their text. Without it both buttons are hidden.
    std::function<void(const std::string &family, int group)> ShowPluConfig;
    //! The tenant's server set the self-check compares with (null: none).
    std::function<std::unique_ptr<services::json::TSystemBookProxy>()> ReadServerSet;
    //! The self-check dialog ("系统设置检测"); without it the button is hidden.
    std::function<void()> ShowServiceDesk;
    //! The report-format manager ("报表设计"), opened by the three format actions; without it
    //! they are hidden and do nothing.
    std::function<void()> ShowReportFormats;
    //! Fetches a vendor library (a file name beside the program) from the maker's resource
    //! server path, kept only when the downloads manifest vouches for it; false with the
    //! refusal or failure text, any old file then as it was. Null: nothing can be fetched.
    std::function<bool(const std::string &file, const std::string &path, std::string &error)>
        FetchLibrary;
    //! The devices and the player the device and sound tests try.
    TSetupDeviceTests DeviceTests;
    //! What the support tools (statement runner, order repair, key repairs) reach.
    repair::TRepairToolsPorts Repair;
    //! The vision library the recognition page works with.
    recognition::TRecognitionPorts Recognition;
    //! What the recognition data tools reach besides the vision library.
    recognition::TAiDataPorts AiData;
    //! The main window's exit action (the program ends); null: the screen cannot end it.
    std::function<void()> ExitProgram;
};

// The fixed entries of the device lists, in their order on the screen.
const std::vector<std::string> &ScaleTypes();
const std::vector<std::string> &LabelScales();
const std::vector<std::string> &DrawerCommands();

class TTouchSetupModel
{
public:
    explicit TTouchSetupModel(TTouchSetupEnvironment environment);
    ~TTouchSetupModel();

    //! Makes the screen: the device lists and the lists by tenant and right, then the refresh.
    //! Without a readable PosConfig.xml its error is shown and the rest is skipped.
    void Create();
    //! A new settings copy from PosConfig.xml (written with its defaults when missing), then
    //! the loading; false when the file cannot be read (its error shown).
    bool Refresh();
    //! Puts the stored settings into the controls of every page but the layout pages.
    void LoadSettingsIntoControls();
    //! The steps run when the screen is shown.
    void Show();
    //! Ctrl+S: the extra options of the screen page.
    void ShowConfig();
    //! The layout controls of the screen page and the four grids, from the settings copy and
    //! the working layout.
    void LoadLayoutPages();
    //! Ctrl+Alt+S: the quick set-up row, visible until the screen closes.
    void ShowSystemType();
    //! Ctrl+T: the remote-call test; Ctrl+Alt+Z: the LPT receipt text reset.
    void TestRpc();
    void ResetLptText();
    //! The support tools of the form's hidden actions: "actSqlExecute", "actRepirOrderExecute"
    //! and "actChangeOrderExecute" show the repair area with their one button;
    //! "actAddOrderExecute" and "actAppKeyExecute" repair the day's key counters;
    //! "actRepairDateExecute" checks for the database repair tools.
    void RepairAction(const std::string &action);
    repair::TRepairTools &Repair();

    //! The grids of the layout pages and their rules.
    layout::TLayoutPages &Layout() { return *m_layout; }
    const layout::TLayoutPages &Layout() const { return *m_layout; }
    //! The screen's own copy of this till's layout, which the save edits and stores; null
    //! before the first refresh.
    const model::TTouchFormStyle *WorkingLayout() const { return m_working.get(); }
    //! The layout a save stored becomes the working one.
    void AdoptSavedLayout(std::unique_ptr<model::TTouchFormStyle> layout) { m_working = std::move(layout); }

    TSetupControls &Controls() { return m_controls; }
    const TSetupControls &Controls() const { return m_controls; }
    //! The pages and groups in screen order, from which the view is built.
    static const std::vector<TSetupPage> &Pages();

    //! Null when PosConfig.xml could not be read: nothing may then be saved.
    config::TRetailPosConfig *SettingsCopy() { return m_copy.get(); }
    const config::TRetailPosConfig *SettingsCopy() const { return m_copy.get(); }
    bool CanSave() const { return m_copy != nullptr; }
    //! The Config.xml snapshot the screen was loaded from.
    std::shared_ptr<const config::TConfig> RunningConfig() const;
    const TTouchSetupEnvironment &Environment() const { return m_env; }

    //! The control that has the focus when the screen shows, and the pages it opens on.
    const std::string &FocusControl() const { return m_focus; }
    const std::string &ActivePage() const { return m_activePage; }
    const std::string &ActiveHardwarePage() const { return m_activeHardwarePage; }
    //! The recognition library's grade as last set here.
    int AiDllLevel() const;
    //! The camera picture's file name; empty after every refresh.
    const std::string &CameraPicture() const { return m_cameraPicture; }
    void SetCameraPicture(std::string picture) { m_cameraPicture = std::move(picture); }
    //! The recognition page's handlers.
    recognition::TRecognitionSettings &Recognition() { return *m_recognition; }
    std::filesystem::path ProgramDir() const;

    // --- The user's changes: the value, then the control's rule ------------------------------
    void UserSelect(const std::string &name, int index);
    void UserSetText(const std::string &name, const std::string &text);
    //! The user left a field: a number outside its field's range shows as the nearer end.
    void UserLeaveField(const std::string &name);
    void UserSetChecked(const std::string &name, bool checked);
    //! A button of a page pressed.
    void UserClick(const std::string &name);

    // --- The device rules ---------------------------------------------------------------------
    //! "USB" gives port number 100, read-only; any other type 1, editable.
    void ReaderPortTypeChanged();
    //! Baud rate and interval enabled only for a receipt printer whose text holds "COM".
    void ReceiptPrinterChanged();
    //! Position panel or display mode by port; an empty device name gets the port's default.
    void DisplayPortChanged();
    //! The four position fields enabled only for "用户自定义".
    void DisplayModeClicked();
    //! Interval, display, unit price, port and baud-rate field by scale type.
    void ScaleTypeChanged();
    //! Any click of "启用电子秤" runs the scale-type rule.
    void ScaleSwitchClicked();
    //! Machine list or port list by bank terminal kind.
    void BankTerminalKindChanged();

private:
    void BuildControls();
    void FillLists();
    void FillPaymentTypes();
    void ApplyVoiceEnables();
    void ApplySettleVoiceEnables();
    void ApplyAlipayType();
    int GradeLibrary(const std::string &library, bool snack);
    std::string FileVersion(const std::string &library) const;
    void SetAiLevel(int level);
    //! Runs a user's action; its error is shown as its text.
    void RunShowingErrors(const std::function<void()> &run);
    void ShowRepairArea(const char *button);
    //! The recognition data tools over the screen's library and the running configuration.
    recognition::TAiDataTools AiDataTools();

    TTouchSetupEnvironment m_env;
    TSetupControls m_controls;
    std::unique_ptr<config::TRetailPosConfig> m_copy;
    std::unique_ptr<layout::TLayoutPages> m_layout;
    std::unique_ptr<model::TTouchFormStyle> m_working;
    std::shared_ptr<const config::TConfig> m_running;
    std::string m_focus;
    std::string m_activePage = "tabHardware";
    std::string m_activeHardwarePage = "tabCard";
    std::string m_cameraPicture;
    std::unique_ptr<repair::TRepairTools> m_repair;
    std::unique_ptr<recognition::TRecognitionSettings> m_recognition;
};

} // namespace settings
