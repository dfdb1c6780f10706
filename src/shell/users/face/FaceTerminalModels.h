// The face-recognition access terminal at the login: its settings dialog (base address, user
// and password kept in PosConfig.xml, and the library load), and the upload of the branch's
// employees with their photos. The terminal is reached only through its access-control
// library; requests are built from JSON records, never by splicing texts.
#pragma once

#include "shell/LoginModel.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace config {
class TRetailPosConfig;
}

namespace devices::voice {
class IAccessTerminal;
}

namespace shell {

//! What the face screens need.
struct TFaceEnvironment
{
    devices::voice::IAccessTerminal *Terminal = nullptr;
    core::IPrompt *Prompt = nullptr;
    std::shared_ptr<const core::IClock> Clock;
    //! The program folder; the photos are in its "appuserPhone/".
    std::filesystem::path ProgramDir;
    //! The process-wide PosConfig.xml settings (the saved values).
    std::function<std::shared_ptr<const config::TRetailPosConfig>()> Settings;
    //! Writes the settings to PosConfig.xml and makes them the process-wide ones; raises when
    //! writing fails.
    std::function<void(const config::TRetailPosConfig &)> SaveAndReload;
    std::function<bool()> IsOnline;
    //! The branch's users: employee number and name, items separated by ";".
    std::function<std::string()> UsersText;
};

//! Loads the terminal's library once per run; false (logged) when it cannot load.
bool LoadFaceLibrary(devices::voice::IAccessTerminal &terminal);

class TFaceConfigModel
{
public:
    explicit TFaceConfigModel(TFaceEnvironment environment);

    std::string Caption = "系统配置";
    std::string Url;
    std::string User;
    std::string Pass;
    LoginResult Result = LoginResult::None;

    //! The edits from the saved settings.
    void Show();
    //! "保存": the trimmed edits saved and reloaded; the dialog stays open when writing fails.
    void Save();
    void Cancel() { Result = LoginResult::Cancel; }
    //! "下载dll": loads the library and initialises it with the saved user and password.
    void Download();

private:
    TFaceEnvironment m_env;
};

//! Runs the settings dialog over `run` (the view); true when it closed with OK.
bool ShowConfigDialog(TFaceEnvironment environment, const std::function<bool(TFaceConfigModel &)> &run);

//! Uploads the users of `usersText` that have a photo to the terminal, after removing every
//! one of them from it; the summary, empty when everything succeeded.
std::string SyncFaceEmployees(const TFaceEnvironment &env, const std::string &usersText);

//! The login's Down key in a face branch: the download first when online, then the upload
//! with its result shown.
void UploadFaceEmployees(const TFaceEnvironment &env, const std::function<void()> &download);

} // namespace shell
