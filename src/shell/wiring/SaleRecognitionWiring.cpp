#include "shell/wiring/SaleRecognitionWiring.h"

#include "core/Logging.h"
#include "core/prompt/IDispatcher.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/workers/RecognitionWorkers.h"
#include "params/session/RecognitionState.h"
#include "platform/JobRunner.h"

#include <chrono>
#include <system_error>

namespace shell {

TSaleRecognitionServices::TSaleRecognitionServices(TSaleRecognitionDevices devices) : m_devices(std::move(devices)) {}

void TSaleRecognitionServices::ShootAndRecognition(const std::string &sessionId,
                                                   std::function<void(sale::TCameraShootReply)> onReply)
{
    auto answer = [ui = m_devices.Ui, onReply](std::shared_ptr<sale::TCameraShootReply> reply) {
        auto deliver = [onReply, reply] { onReply(std::move(*reply)); };
        if (ui)
            ui->Post(deliver);
        else
            deliver();
    };
    if (!m_devices.Jobs) {
        auto none = std::make_shared<sale::TCameraShootReply>();
        none->Failure = "no worker for the camera service";
        answer(none);
        return;
    }
    // The request never runs on the user-interface thread: the service may not answer.
    m_devices.Jobs->Start("TAIFourShoot", [service = m_devices.CameraService, sessionId, answer] {
        auto reply = std::make_shared<sale::TCameraShootReply>();
        const auto start = std::chrono::steady_clock::now();
        try {
            devices::recognition::TCameraAnswer got =
                devices::recognition::TCameraServiceClient(service).Shoot(sessionId);
            if (got.Ok) {
                reply->Text = std::move(got.Text);
                reply->Json = services::json::TAIGroodResponseJson::FromJsonText(reply->Text);
            } else {
                reply->Failure = std::move(got.Text);
            }
        } catch (const std::exception &e) {
            reply->Failure = e.what();
        }
        reply->ElapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                               .count();
        answer(reply);
    });
}

void TSaleRecognitionServices::SendCameraFeedback(const sale::TCameraFeedback &feedback)
{
    if (!m_devices.Jobs)
        return;
    devices::recognition::TDataBackRequest request;
    request.ShopCode = m_devices.BranchNum ? m_devices.BranchNum() : 0;
    request.SessionId = feedback.SessionId;
    request.OriginGoodsIds = feedback.OriginGoodsIds;
    request.DisplayType = feedback.DisplayType;
    request.DisplayId = feedback.DisplayId;
    request.DisplayName = feedback.DisplayName;
    request.SettleType = feedback.SettleType;
    request.SettleId = feedback.SettleId;
    request.SettleName = feedback.SettleName;
    devices::recognition::TAIFourCallService::Start(*m_devices.Jobs, m_devices.CameraService, std::move(request));
}

void TSaleRecognitionServices::StartRecognitionWorker(
    std::function<void(bool, int, const std::string &, const std::string &)> onResult)
{
    if (!m_devices.Jobs || !m_devices.Libraries) {
        onResult(false, -1, {}, {});
        return;
    }
    devices::recognition::TAiRemoteHeartbeat::Inputs inputs;
    inputs.OnResult = [onResult](bool success, std::int32_t code, const std::string &goods, const std::string &session) {
        onResult(success, code, goods, session);
    };
    devices::recognition::TAiRemoteHeartbeat::Start(*m_devices.Jobs, m_devices.Libraries->WmAce(), m_devices.Ui,
                                                    std::move(inputs));
}

void TSaleRecognitionServices::SendWmAceFeedback(const sale::TWmAceFeedback &feedback)
{
    if (!m_devices.Jobs || !m_devices.Libraries)
        return;
    devices::recognition::TAIYuanMangFeedService::Inputs inputs;
    inputs.ItemNum = feedback.ItemNum;
    inputs.SessionId = feedback.SessionId;
    inputs.Hit = feedback.Hit;
    inputs.Mixed = feedback.Mixed;
    inputs.NameUtf8 = feedback.Name;
    inputs.Generation = params::Recognition().AiEngineGeneration();
    devices::recognition::TAIYuanMangFeedService::Start(*m_devices.Jobs, m_devices.Libraries->WmAce(),
                                                        std::move(inputs));
}

void TSaleRecognitionServices::SendAlipayFeedback(const sale::TAlipayFeedback &feedback)
{
    if (!m_devices.Jobs || !m_devices.Libraries)
        return;
    devices::recognition::TAIAlipayFeedService::Inputs inputs;
    inputs.ItemCode = feedback.ItemCode;
    inputs.SessionId = feedback.SessionId;
    inputs.Hit = feedback.Hit;
    inputs.NameUtf8 = feedback.Name;
    inputs.Weighed = feedback.Weighed;
    inputs.TimeMs = feedback.TimeMs;
    inputs.Generation = params::Recognition().AiEngineGeneration();
    inputs.ShowType = m_devices.ShowType;
    devices::recognition::TAIAlipayFeedService::Start(*m_devices.Jobs, m_devices.Libraries->SnackDetect(),
                                                      std::move(inputs));
}

void TSaleRecognitionServices::DownloadPictures(const std::string &list, const std::string &session,
                                                std::int64_t timeMs,
                                                std::function<void(bool, const std::string &, std::int64_t)> onDone)
{
    if (!m_devices.Jobs) {
        params::Recognition().EndDownload();
        onDone(false, list, timeMs);
        return;
    }
    devices::recognition::TZhifubaoAiRemote::Inputs inputs;
    inputs.List = list;
    inputs.Folder = m_devices.ProgramDir / "POSAiImages";
    inputs.SessionId = session;
    inputs.TimeMs = timeMs;
    inputs.OnImages = std::move(onDone);
    devices::recognition::TZhifubaoAiRemote::Start(*m_devices.Jobs, m_devices.Ui, std::move(inputs));
}

void TSaleRecognitionServices::UpdateAiTerminalInfo(const std::string &version)
{
    if (m_devices.UpdateAiTerminalInfo)
        m_devices.UpdateAiTerminalInfo(version);
}

std::string TSaleRecognitionServices::LibraryVersion(const std::string &library)
{
    return m_devices.Libraries ? m_devices.Libraries->FileVersion(library) : "0.0.0.0";
}

bool TSaleRecognitionServices::LibraryExists(const std::string &library)
{
    std::error_code error;
    return std::filesystem::is_regular_file(m_devices.ProgramDir / library, error);
}

bool TSaleRecognitionServices::LoadSnackDetect()
{
    return m_devices.Libraries && m_devices.Libraries->LoadSnackDetectSolution();
}

} // namespace shell
