// The sale screen's recognition over the devices library: the camera service and the workers
// (each job on the job runner, its answer through the dispatcher), the engines' files in the
// program folder, the till's AI record, and the result popup with its window.
#pragma once

#include "devices/recognition/CameraServiceClient.h"
#include "sale/recognition/RecognitionPorts.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace platform {
class IJobRunner;
}
namespace devices::recognition {
class TRecognitionLibraries;
}

namespace shell {

//! What the sale screen's recognition runs on.
struct TSaleRecognitionDevices
{
    devices::recognition::TRecognitionLibraries *Libraries = nullptr;
    platform::IJobRunner *Jobs = nullptr;
    core::IDispatcher *Ui = nullptr;
    std::filesystem::path ProgramDir;
    devices::recognition::TCameraServiceSettings CameraService;
    //! The till's branch number (the camera service's feedback).
    std::function<int()> BranchNum;
    //! Records the engine's version in the machine record (null: nothing is recorded).
    std::function<void(const std::string &)> UpdateAiTerminalInfo;
    //! Config.xml's display mode (the Alipay feedback's display kind).
    std::string ShowType;
    //! The teaching form of a new item: its questions, its pauses and the tenant it teaches for
    //! (no prompt: no teaching form).
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    std::string TenantCode;
};

class TSaleRecognitionServices final : public sale::IRecognitionServices
{
public:
    explicit TSaleRecognitionServices(TSaleRecognitionDevices devices);

    void ShootAndRecognition(const std::string &sessionId,
                             std::function<void(sale::TCameraShootReply)> onReply) override;
    void SendCameraFeedback(const sale::TCameraFeedback &feedback) override;
    void StartRecognitionWorker(
        std::function<void(bool, int, const std::string &, const std::string &)> onResult) override;
    void SendWmAceFeedback(const sale::TWmAceFeedback &feedback) override;
    void SendAlipayFeedback(const sale::TAlipayFeedback &feedback) override;
    void DownloadPictures(const std::string &list, const std::string &session, std::int64_t timeMs,
                          std::function<void(bool, const std::string &, std::int64_t)> onDone) override;
    void UpdateAiTerminalInfo(const std::string &version) override;
    std::string LibraryVersion(const std::string &library) override;
    bool LibraryExists(const std::string &library) override;
    bool LoadSnackDetect() override;

private:
    TSaleRecognitionDevices m_devices;
};

} // namespace shell
