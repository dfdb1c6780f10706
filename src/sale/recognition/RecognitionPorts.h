// What the sale screen's recognition needs beyond the engines themselves: the local camera
// service and the one-job workers (each runs off the user-interface thread and answers through
// the dispatcher), the till's AI record, the engines' files, and the recognition settings of
// Config.xml. The shell implements the services over the devices library.
#pragma once

#include "model/items.h"
#include "services/json/ai/AiServiceJson.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sale {

//! The recognition settings of Config.xml's server section; weights are grams.
struct TRecognitionSettings
{
    int AIWeight = 30;
    int AIRepeatWeight = 10;
    bool AIWeightEnable = true;
    int AICamera = 0;
    int AIX = 0;
    int AIY = 0;
    int AIWidth = 0;
    int AIHeight = 0;
    //! Seconds; values below 1 read as 1.
    int AITime = 1;
};

//! The camera service's answer to one recognition: Failure holds why the request got no answer
//! (no connection, past its bound, an HTTP error); else Text is the reply and Json its reading,
//! null when the reply is not JSON.
struct TCameraShootReply
{
    std::optional<std::string> Failure;
    std::string Text;
    std::unique_ptr<services::json::TAIGroodResponseJson> Json;
    std::int64_t ElapsedMs = 0;
};

//! The camera service's feedback of a sold line.
struct TCameraFeedback
{
    std::string SessionId;
    std::string OriginGoodsIds;
    std::string DisplayType;
    std::string DisplayId;
    std::string DisplayName;
    std::string SettleType;
    std::string SettleId;
    std::string SettleName;
};

struct TWmAceFeedback
{
    std::string ItemNum;
    std::string SessionId;
    bool Hit = false;
    bool Mixed = false;
    std::string Name;
};

struct TAlipayFeedback
{
    std::string ItemCode;
    std::string SessionId;
    bool Hit = false;
    std::string Name;
    bool Weighed = true;
    std::int64_t TimeMs = 0;
};

class IRecognitionServices
{
public:
    virtual ~IRecognitionServices() = default;
    //! Asks the camera service on a worker; `onReply` runs on the user-interface thread.
    virtual void ShootAndRecognition(const std::string &sessionId,
                                     std::function<void(TCameraShootReply)> onReply) = 0;
    virtual void SendCameraFeedback(const TCameraFeedback &feedback) = 0;
    //! One "PellowAI" recognition on a worker; `onResult` runs on the user-interface thread.
    virtual void StartRecognitionWorker(
        std::function<void(bool success, int code, const std::string &goods, const std::string &session)> onResult) = 0;
    virtual void SendWmAceFeedback(const TWmAceFeedback &feedback) = 0;
    virtual void SendAlipayFeedback(const TAlipayFeedback &feedback) = 0;
    //! The candidates' pictures of an Alipay result (the caller counted the download);
    //! `onDone` runs on the user-interface thread with the list and its time.
    virtual void DownloadPictures(const std::string &list, const std::string &session, std::int64_t timeMs,
                                  std::function<void(bool done, const std::string &list, std::int64_t timeMs)> onDone) = 0;
    //! Records the engine's version in the till's machine record.
    virtual void UpdateAiTerminalInfo(const std::string &version) = 0;
    //! The file version of a library in the program folder ("0.0.0.0" when missing).
    virtual std::string LibraryVersion(const std::string &library) = 0;
    virtual bool LibraryExists(const std::string &library) = 0;
    //! Loads the payment platform's engine; false when it cannot be loaded.
    virtual bool LoadSnackDetect() = 0;
};

} // namespace sale
