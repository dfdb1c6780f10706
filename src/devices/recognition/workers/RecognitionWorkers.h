// The recognition's one-job workers: the start of the "PellowAI" engine, one recognition with
// its camera recovery, the three feedbacks of a sold line (one per engine) and the download of
// the payment platform's candidate pictures. Each starts at once on the job runner with copies
// of its inputs and runs once; none shows a message: every failure is logged and the run ends.
// What the sale screen gets back (OnResult, OnImages) runs on the user-interface thread through
// the dispatcher, and the worker waits until it has returned.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "devices/recognition/CameraServiceClient.h"
#include "platform/JobRunner.h"
#include "platform/recognition/RecognitionEngines.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace devices::recognition {

class TRecognitionLibraries;

//! The camera and its crop rectangle (AICamera, AIX, AIY, AIWidth, AIHeight of Config.xml).
struct TAiCameraSetup
{
    std::int32_t Camera = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

//! The recognition role that makes a till a learning terminal of its region.
inline constexpr const char *kLearningTerminalRole = "学习终端";

//! Runs `call` on the user-interface thread and waits until it has returned; with no
//! dispatcher, at once on this thread. An exception it raises is logged, not carried.
void RunOnUiAndWait(core::IDispatcher *ui, const std::function<void()> &call);

//! The start of the "PellowAI" engine.
class TAiInitWmAceKG
{
public:
    struct Inputs
    {
        std::string TenantCode;
        int Generation = 0;
        //! The till's recognition role ("学习终端" marks a learning terminal).
        std::string Role;
        //! The region of the till's branch (BranchRegionNum); 0 none.
        int BranchRegionNum = 0;
        //! The tenant shares learned data by region (AiLearningTerminalTenants).
        bool LearningTenant = false;
        TAiCameraSetup Camera;
    };
    //! The library is loaded (its messages shown) on the user-interface thread through `ui`.
    static void Start(platform::IJobRunner &jobs, TRecognitionLibraries &libraries,
                      core::IDispatcher *ui, Inputs inputs);
    static void Run(TRecognitionLibraries &libraries, core::IDispatcher *ui, const Inputs &inputs);
};

//! What a recognition reports: success, the code, the candidates and the session.
using TAiResultHandler = std::function<void(bool success, std::int32_t code,
                                            const std::string &goods, const std::string &session)>;

//! One "PellowAI" recognition.
class TAiRemoteHeartbeat
{
public:
    struct Inputs
    {
        TAiCameraSetup Camera;
        TAiResultHandler OnResult;
    };
    static void Start(platform::IJobRunner &jobs, platform::recognition::IWmAceEngine &engine,
                      core::IDispatcher *ui, Inputs inputs);
    static void Run(platform::recognition::IWmAceEngine &engine, core::IDispatcher *ui,
                    const Inputs &inputs);
};

//! The "PellowAI" feedback of a sold line.
class TAIYuanMangFeedService
{
public:
    struct Inputs
    {
        std::string ItemNum;
        std::string SessionId;
        bool Hit = false;
        bool Mixed = false;
        std::string NameUtf8;
        int Generation = 0;
    };
    static void Start(platform::IJobRunner &jobs, platform::recognition::IWmAceEngine &engine,
                      Inputs inputs);
    static void Run(platform::recognition::IWmAceEngine &engine, const Inputs &inputs);
};

//! The display mode of the payment platform's feedback for an AIShowType: 2 for the picture
//! modes, 3 for the popup mode, else 1.
std::int32_t AlipayDisplayMode(const std::string &showType);

//! The "支付宝AI" feedback of a sold line.
class TAIAlipayFeedService
{
public:
    struct Inputs
    {
        std::string ItemCode;
        std::string SessionId;
        bool Hit = false;
        std::string NameUtf8;
        bool Weighed = true;
        std::int64_t TimeMs = 0;
        int Generation = 0;
        std::string ShowType;
    };
    static void Start(platform::IJobRunner &jobs,
                      platform::recognition::ISnackDetectEngine &engine, Inputs inputs);
    static void Run(platform::recognition::ISnackDetectEngine &engine, const Inputs &inputs);
};

//! The "第四范式" feedback of a sold line.
class TAIFourCallService
{
public:
    static void Start(platform::IJobRunner &jobs, TCameraServiceSettings service,
                      TDataBackRequest request);
    static void Run(const TCameraServiceSettings &service, const TDataBackRequest &request);
};

//! What the picture download reports: done, the list text and its time.
using TAiImagesHandler =
    std::function<void(bool done, const std::string &list, std::int64_t timeMs)>;

//! The download of the payment platform's candidate pictures into POSAiImages.
class TZhifubaoAiRemote
{
public:
    struct Inputs
    {
        //! The session id, then pairs of a candidate's spu id and its picture address, all
        //! separated by "," (blanks and line breaks separate too).
        std::string List;
        //! The POSAiImages folder (absolute).
        std::filesystem::path Folder;
        std::string SessionId;
        std::int64_t TimeMs = 0;
        TAiImagesHandler OnImages;
        //! The bounds of one picture.
        long TimeoutMs = 5000;
        std::size_t MaxBytes = 2u * 1024u * 1024u;
    };
    //! The caller has counted the download (Recognition().AddDownload()); every way out of the
    //! run counts it off again.
    static void Start(platform::IJobRunner &jobs, core::IDispatcher *ui, Inputs inputs);
    static void Run(core::IDispatcher *ui, const Inputs &inputs);

    //! An id a picture may be saved under: 1 to 64 letters, digits, "_" and "-".
    static bool SafePictureId(const std::string &id);
};

} // namespace devices::recognition
