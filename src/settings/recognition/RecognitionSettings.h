// The camera recognition's page of the settings screen: the picture page by provider, the set
// button that hands the camera and the picture region to the vision library and shows the
// camera's picture, the export and import of the learning data, the camera's reconnection and
// the repair of the library's data. The library is reached through the screen's environment;
// the waits it needs between its steps run on the scheduler, never as sleeps. The values are
// stored by the screen's save, not here. No widgets.
#pragma once

#include "platform/recognition/RecognitionEngines.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace core {
class IScheduler;
}

namespace settings {
class TTouchSetupModel;
}

namespace settings::recognition {

inline constexpr const char *kProviderPellow = "PellowAI";
inline constexpr const char *kProviderAlipay = "支付宝AI";
inline constexpr const char *kProviderFourth = "第四范式";

inline constexpr const char *kInitFailed = "Ai init接口异常：";
inline constexpr const char *kChooseCamera = "请选择摄像头";
inline constexpr const char *kCheckCamera = "请检查摄像头连接！";
inline constexpr const char *kPictureMissing = "本地图片不存在";
inline constexpr const char *kSetDone = "设置成功";
inline constexpr const char *kSetPictureFirst = "请先设置图片！";
//! Followed by the file name the library wrote.
inline constexpr const char *kExported = "导出成功;文件名：";
inline constexpr const char *kImported = "导入成功";
inline constexpr const char *kNotSupported = "该功能不支持";
inline constexpr const char *kCameraReopened = "重连摄像头成功";
inline constexpr const char *kDataRepaired = "修复数据成功";
//! A call the library does not offer (its entry point is missing).
inline constexpr const char *kCallNotDone = "AI接口不可用";
inline constexpr const char *kLibraryDownloaded = "已下载最新AI Dll文件！";
inline constexpr const char *kAlipayDownloadFailed = "下载异常，请重试！";
inline constexpr const char *kWmDownloadFailed = "系统异常，下载失败！";
inline constexpr const char *kAlipayLibraryInUse = "dll已被系统加载，需退出系统后才能重新下载！";
inline constexpr const char *kWmLibraryInUse = "WmAceKG-x86.dll已被系统加载，需退出系统后才能重新下载！";
inline constexpr const char *kPellowV3Question =
    "切换后不可变更，非总部许可请勿操作！切换后首次登录预计耗时30分钟，确定后退出应用？";

//! The picture region lies within the camera's picture of this size.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

//! What the page reaches of the till's recognition library.
struct TRecognitionPorts
{
    //! The vision library of "PellowAI"; null: the till has none (every call is not done).
    platform::recognition::IWmAceEngine *WmAce = nullptr;
    //! Loads the library; false when it could not be (its loader has told why).
    std::function<bool()> LoadWmAceKG;
    //! The waits between the library's steps; null: the steps follow at once.
    core::IScheduler *Scheduler = nullptr;
    //! The payment platform's recognition set: its IoT library and vision runtime, then its
    //! library bundle from the test channel or the regular one by the branch's gate; true when
    //! complete. Null: nothing can be fetched.
    std::function<bool()> DownloadAlipayLibraries;
    //! The vision library's package bundle (grade 2 and above); above 0 when it was installed.
    std::function<int()> DownloadWmAiPackage;
    //! "WmAceKG-x86.dll" from the maker's update server, kept only when the downloads manifest
    //! vouches for it (the old file otherwise as it was); true when fetched.
    std::function<bool()> FetchWmAceLibrary;
    //! The crop dialog over the camera picture, starting from the screen's region: true with
    //! the four values replaced by the region it stored in the library, false when left. Null:
    //! the screen cannot crop.
    std::function<bool(const std::string &picture, int &x, int &y, int &width, int &height)> CutImage;
};

//! The page's handlers over the screen's controls; one per screen, cancelling its waits when
//! the screen goes.
class TRecognitionSettings
{
public:
    explicit TRecognitionSettings(TTouchSetupModel &model);
    ~TRecognitionSettings();
    TRecognitionSettings(const TRecognitionSettings &) = delete;
    TRecognitionSettings &operator=(const TRecognitionSettings &) = delete;

    //! The library loaded and, at grade 2 and above, initialised; false (told) when not.
    bool EnsureAiEngineReady();
    //! The provider picked: the picture page shows for the three providers only, the server
    //! address not for "支付宝AI".
    void AiTypeChanged();
    //! "设置": the camera and the region to the library, then the camera's picture shown; its
    //! last steps run after the library's waits.
    void SetCameraAndRegion();
    //! "裁剪": the crop dialog on the camera picture (one must have been set), its region into
    //! the fields, then the library's pictures after its wait: the second one shown.
    void CutImage();
    //! "导出" and "导入".
    void ExportData();
    void ImportData();
    //! "重连摄像头" and "修复数据": only for "PellowAI" with the library in the program folder.
    void ReconnectCamera();
    void RepairData();
    //! "下载AI dll" by provider: nothing for "第四范式"; never while a library is loaded.
    void DownloadLibrary();
    //! "启用AIPellowV3" ticked: once the user confirms, Config.xml asks for the V3 package and
    //! the program ends. A refused question leaves the box ticked (a later save asks for it).
    void PellowV3Ticked();

    //! A wait of the set button is pending.
    bool Waiting() const { return m_timer != 0; }

private:
    platform::recognition::IWmAceEngine *Engine() const;
    //! True when the call succeeded; else its text is shown.
    bool Succeeded(const platform::recognition::EngineCode &code);
    void After(std::chrono::milliseconds delay, void (TRecognitionSettings::*step)());
    void CheckAndStoreRegion();
    void ShowCameraPicture();
    void ShowCroppedPicture();
    //! Logs the program folder followed by each of the library's picture names; the folder.
    std::string LogPictureNames() const;
    bool HasLibraryFile() const;

    TTouchSetupModel &m_model;
    std::uint64_t m_timer = 0;
    std::string m_first;
    std::string m_second;
};

//! The till's recognition data level is 3: its tenant is listed for it, or the library is of
//! grade 2 and above with the provider "PellowAI".
bool UsesDataLevel3(const TTouchSetupModel &model);

//! dev.ini of the vision library in the program folder, changed only when it is there (its
//! section "default"); failures reach the caller.
void UpdateDevIni(const std::filesystem::path &programDir,
                  const std::vector<std::pair<std::string, std::string>> &values);

} // namespace settings::recognition
