/*
 * Runs the slow engine calls and downloads of the recognition as jobs. Each Start moves its inputs
 * into a lambda for the job runner, and the static Run beside it does the work. Engines and
 * libraries are captured by reference, so they must outlive the job. Results reach the sale screen
 * through RunOnUiAndWait. The runs share params::Recognition(): the engine start writes
 * AiInitState and AiReady, the feedback of the later generations uses up AiChosenPosition, and the
 * picture download counts itself off with EndDownload.
 */
#include "devices/recognition/workers/RecognitionWorkers.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "devices/recognition/RecognitionHttp.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "params/session/RecognitionState.h"
#include "platform/recognition/ErrorTexts.h"

#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

namespace devices::recognition {

using platform::recognition::EngineCode;
using platform::recognition::WmAceKGErrorText;

namespace {

std::string AiWorkerThreadId()
{
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

//! A call that was not done (the library or its entry point is missing) counts as -1.
std::int32_t AiCodeOf(EngineCode code)
{
    // Callers cannot tell this -1 from a -1 the engine itself returned; both take the failure
    // path.
    return code.value_or(-1);
}

// Splits at each separator and drops empty pieces, so "a,, b" gives "a" and "b". An empty field
// therefore vanishes instead of holding its place.
std::vector<std::string> AiListEntries(const std::string &text)
{
    std::vector<std::string> entries;
    std::string current;
    for (const char c : text) {
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            if (!current.empty())
                entries.push_back(std::move(current));
            // A moved-from string has an unspecified value; clear() makes it empty again before
            // the next entry is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        entries.push_back(std::move(current));
    return entries;
}

} // namespace

void RunOnUiAndWait(core::IDispatcher *ui, const std::function<void()> &call)
{
    // The exception is caught inside the posted call, so set_value() below is still reached and
    // the waiting worker is released after a failure too.
    const auto guarded = [call] {
        try {
            call();
        } catch (const std::exception &e) {
            core::LogError(std::string("AI回调失败：") + e.what());
        }
    };
    if (!ui) {
        guarded();
        return;
    }
    // A promise cannot be copied, so a shared pointer lets the lambda holding it be copied. It
    // also keeps the promise alive until set_value() has returned, even if the waiting thread has
    // already gone on.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    ui->Post([guarded, done] {
        guarded();
        done->set_value();
    });
    finished.wait();
}

// --- TAiInitWmAceKG --------------------------------------------------------------------------

void TAiInitWmAceKG::Start(platform::IJobRunner &jobs, TRecognitionLibraries &libraries,
                           core::IDispatcher *ui, Inputs inputs)
{
    // The inputs are moved into the job and do not depend on the caller's variables; `libraries`
    // and `ui` are only referred to and must still exist when the job runs.
    jobs.Start("TAiInitWmAceKG", [&libraries, ui, inputs = std::move(inputs)] {
        Run(libraries, ui, inputs);
    });
}

void TAiInitWmAceKG::Run(TRecognitionLibraries &libraries, core::IDispatcher *ui,
                         const Inputs &inputs)
{
    auto &state = params::Recognition();
    core::LogInfo("开始初始化元芒WmAceKG-Dll");
    state.AiInitState = params::aiinit::Running;
    bool loaded = false;
    // Capturing `loaded` by reference works because the call waits. If LoadWmAceKG raises, the
    // exception is logged there, `loaded` stays false and the run ends as NotLoaded.
    RunOnUiAndWait(ui, [&] { loaded = libraries.LoadWmAceKG(); });
    if (!loaded) {
        core::LogError("初始化元芒WmAceKG-Dll失败");
        state.AiInitState = params::aiinit::NotLoaded;
        return;
    }
    core::LogInfo("完成初始化元芒WmAceKG-Dll");
    state.AiInitState = params::aiinit::Done;

    auto &engine = libraries.WmAce();
    // Only generation 2 and above needs Init before the engine counts as ready. A missing entry
    // point gives -1 through AiCodeOf and ends here as InitFailed, with AiReady false.
    if (inputs.Generation >= 2) {
        core::LogInfo("开始initV2");
        if (AiCodeOf(engine.Init()) != 0) {
            state.AiReady = false;
            core::LogError("init失败，请重试！");
            state.AiInitState = params::aiinit::InitFailed;
            core::LogInfo("完成initV2");
            return;
        }
        core::LogInfo("完成initV2");
    }
    state.AiReady = true;

    // A camera that cannot be set is only logged: AiReady stays true and the state still becomes
    // Done, so recognition remains available.
    const std::int32_t camera = AiCodeOf(engine.SetCameraId(inputs.Camera.Camera));
    if (camera != 0)
        core::LogError("设置摄像头：" + WmAceKGErrorText(camera));
    state.AiInitState = params::aiinit::Done;

    if (inputs.Generation != 4 || !inputs.LearningTenant)
        return;
    if (inputs.BranchRegionNum == 0) {
        core::LogInfo("设置区域为空，无法进入学习模式");
        return;
    }
    try {
        core::LogInfo("开始读取AI终端信息");
        // The tenant code and the region number are joined without a separator: "T01" and region
        // 12 give "T0112". Tills of one tenant and region thus use the same customer code.
        const std::string customer = inputs.TenantCode + std::to_string(inputs.BranchRegionNum);
        const bool learning = inputs.Role == kLearningTerminalRole;
        if (!learning) {
            core::LogInfo("取消设置学习终端");
            // The same customer code goes out in both branches; the second argument is 0 to
            // withdraw the learning terminal and 1 to set it.
            const std::int32_t code = AiCodeOf(engine.SetCustomerCode(customer, 0));
            if (code == 0)
                core::LogInfo("取消学习终端成功");
            else
                core::LogError("取消学习终端错误：错误代码：" + std::to_string(code) +
                               ", 错误信息：" + WmAceKGErrorText(code));
        } else {
            core::LogInfo("开始设置学习终端");
            const std::int32_t code = AiCodeOf(engine.SetCustomerCode(customer, 1));
            if (code == 0)
                core::LogInfo("设置学习终端成功");
            else
                core::LogError("设置学习终端错误：错误代码：" + std::to_string(code) +
                               ", 错误信息：" + WmAceKGErrorText(code));
        }
        core::LogInfo("完成读取AI终端信息");
    } catch (const std::exception &e) {
        core::LogError(core::Format("AI学习终端异常失败：%s", e.what()));
        // A failure here changes only AiInitState; AiReady was set earlier and stays true.
        state.AiInitState = params::aiinit::LearningFailed;
    }
}

// --- TAiRemoteHeartbeat ----------------------------------------------------------------------

void TAiRemoteHeartbeat::Start(platform::IJobRunner &jobs,
                               platform::recognition::IWmAceEngine &engine,
                               core::IDispatcher *ui, Inputs inputs)
{
    jobs.Start("TAiRemoteHeartbeat", [&engine, ui, inputs = std::move(inputs)] {
        Run(engine, ui, inputs);
    });
}

void TAiRemoteHeartbeat::Run(platform::recognition::IWmAceEngine &engine, core::IDispatcher *ui,
                             const Inputs &inputs)
{
    const std::string id = AiWorkerThreadId();
    // Stays -1 until the engine has answered, so an exception before that is reported as -1, and a
    // later one with the last code received.
    std::int32_t code = -1;
    try {
        core::LogInfo("thread" + id + ":sessionId;");
        platform::recognition::TDetectResult detected;
        code = AiCodeOf(engine.AutoDetect(detected));
        std::string goods;
        std::string session;
        const TAiCameraSetup &cam = inputs.Camera;
        // The code picks the recovery: -2002 and -2003 reopen the camera and then set the crop
        // rectangle, -2009 only sets the rectangle, and other codes are passed on. AutoDetect is
        // not repeated. For example -2002, then 0 from ReopenCamera and 0 from SaveScaleSetting,
        // ends in OnResult(true, 0, "", ""): success with no candidates, so the handler must
        // accept empty texts.
        if (code == 0) {
            goods = detected.Goods;
            session = detected.Session;
        } else if (code == -2002 || code == -2003) {
            core::LogInfo("start_thread_reopenCamera");
            const std::int32_t reopen = AiCodeOf(engine.ReopenCamera(cam.Camera));
            if (reopen != 0) {
                core::LogError("thread_reopen:" + WmAceKGErrorText(reopen) + "; 错误代码：" +
                               std::to_string(reopen));
                code = reopen;
            } else {
                core::LogInfo("end_thread_reopenCamera");
                // The rectangle is applied only after a successful reopen, and its code replaces
                // the one from AutoDetect in the report.
                code = AiCodeOf(engine.SaveScaleSetting(cam.X, cam.Y, cam.Width, cam.Height));
                if (code != 0)
                    core::LogError("thread_scale:" + WmAceKGErrorText(code) + "; 错误代码：" +
                                   std::to_string(code));
            }
        } else if (code == -2009) {
            code = AiCodeOf(engine.SaveScaleSetting(cam.X, cam.Y, cam.Width, cam.Height));
            if (code != 0)
                core::LogError("scale:" + WmAceKGErrorText(code) + "; 错误代码：" +
                               std::to_string(code));
        }
        if (inputs.OnResult) {
            const bool success = code == 0;
            RunOnUiAndWait(ui, [&] { inputs.OnResult(success, code, goods, session); });
            core::LogInfo("thread" + id + (success ? ";ends_end_thread:" : ";fail_end_thread:") +
                          std::to_string(code));
        }
    } catch (const std::exception &e) {
        core::LogError("thread" + id + ":AI识别失败：" + e.what());
        // An exception raised by OnResult is already caught in RunOnUiAndWait and does not lead
        // here, so the handler is not called a second time for its own failure.
        if (inputs.OnResult)
            RunOnUiAndWait(ui, [&] { inputs.OnResult(false, code, "", ""); });
    }
}

// --- TAIYuanMangFeedService ------------------------------------------------------------------

void TAIYuanMangFeedService::Start(platform::IJobRunner &jobs,
                                   platform::recognition::IWmAceEngine &engine, Inputs inputs)
{
    jobs.Start("TAIYuanMangFeedService",
               [&engine, inputs = std::move(inputs)] { Run(engine, inputs); });
}

void TAIYuanMangFeedService::Run(platform::recognition::IWmAceEngine &engine,
                                 const Inputs &inputs)
{
    std::int32_t code = 0;
    // The generation decides how much the engine is told: up to 1 without the mixed flag, 2 with
    // the flag but no position, above 2 with both.
    if (inputs.Generation <= 1) {
        core::LogInfo("start_feedback_ai");
        code = AiCodeOf(
            engine.SetFeedBack(inputs.ItemNum, inputs.SessionId, inputs.Hit, inputs.NameUtf8));
        if (code == 0)
            core::LogInfo("end_feedback_ai");
    } else if (inputs.Generation == 2) {
        core::LogInfo("start_feedback_ai_mix");
        code = AiCodeOf(engine.SetFeedBackMixed(inputs.ItemNum, inputs.SessionId, inputs.Hit,
                                                inputs.NameUtf8, inputs.Mixed, std::nullopt));
        if (code == 0)
            core::LogInfo("end_feedback_ai_mix");
    } else {
        auto &state = params::Recognition();
        // The position comes from the shared state when the job runs, not from the inputs. With 3
        // stored, a hit sends 3 and a miss sends -1.
        const std::int32_t position = inputs.Hit ? state.AiChosenPosition.load() : -1;
        core::LogInfo("start_feedback_ai_mix_top：" + std::to_string(position));
        code = AiCodeOf(engine.SetFeedBackMixed(inputs.ItemNum, inputs.SessionId, inputs.Hit,
                                                inputs.NameUtf8, inputs.Mixed, position));
        if (code == 0) {
            // Reset only once the engine has taken the feedback, so the next line does not report
            // this choice again.
            state.AiChosenPosition = -1;
            core::LogInfo("end_feedback_ai_mix_top");
        }
    }
    if (code != 0)
        core::LogError("error:" + WmAceKGErrorText(code));
}

// --- TAIAlipayFeedService --------------------------------------------------------------------

std::int32_t AlipayDisplayMode(const std::string &showType)
{
    // The texts must match exactly; an empty or unknown one falls through to 1.
    if (showType == "图片模式" || showType == "AI图片模式")
        return 2;
    if (showType == "弹窗模式")
        return 3;
    return 1;
}

void TAIAlipayFeedService::Start(platform::IJobRunner &jobs,
                                 platform::recognition::ISnackDetectEngine &engine, Inputs inputs)
{
    jobs.Start("TAIAlipayFeedService",
               [&engine, inputs = std::move(inputs)] { Run(engine, inputs); });
}

void TAIAlipayFeedService::Run(platform::recognition::ISnackDetectEngine &engine,
                               const Inputs &inputs)
{
    // the entry's last field: 0 for a weighed line, else 1
    const std::int32_t notWeighed = inputs.Weighed ? 0 : 1;
    // The type of the struct selects the Feedback overload: the first generation fills the sku
    // fields, later ones the spu fields plus display mode and time.
    if (inputs.Generation <= 1) {
        platform::recognition::TSnackFeedbackV1 feedback;
        feedback.SessionId = inputs.SessionId;
        feedback.Entry.SkuId = inputs.ItemCode;
        feedback.Entry.SkuName = inputs.NameUtf8;
        feedback.Entry.Flag1 = 1;
        feedback.Entry.Flag2 = notWeighed;
        feedback.Hit = inputs.Hit ? 1 : 0;
        core::LogInfo("start_alipay_feedback_ai");
        engine.Feedback(feedback);
        core::LogInfo("end_alipay_feedback_ai");
        return;
    }
    core::LogInfo("feed_back:" + std::to_string(inputs.TimeMs));
    platform::recognition::TSnackFeedbackV2 feedback;
    feedback.SessionId = inputs.SessionId;
    feedback.Entry.SpuId = inputs.ItemCode;
    feedback.Entry.SpuName = inputs.NameUtf8;
    feedback.Entry.Flag2 = notWeighed;
    feedback.Hit = inputs.Hit ? 1 : 0;
    feedback.DisplayMode = AlipayDisplayMode(inputs.ShowType);
    feedback.TimeMs = inputs.TimeMs;
    core::LogInfo("start_alipay_feedback_v2");
    engine.Feedback(feedback);
    core::LogInfo("end_alipay_feedback_ai_v2");
}

// --- TAIFourCallService ----------------------------------------------------------------------

void TAIFourCallService::Start(platform::IJobRunner &jobs, TCameraServiceSettings service,
                               TDataBackRequest request)
{
    jobs.Start("TAIFourCallService",
               [service = std::move(service), request = std::move(request)] {
                   Run(service, request);
               });
}

void TAIFourCallService::Run(const TCameraServiceSettings &service,
                             const TDataBackRequest &request)
{
    core::LogDebug("start feedback ai");
    const auto reply = TCameraServiceClient(service).DataBack(request);
    // a request that failed or timed out loses the feedback; nothing is retried
    if (!reply)
        return;
    // The raw reply is logged before it is parsed, so a reply that is no valid status can still be
    // found in the log.
    core::LogInfo("feed_Result:" + *reply);
    const auto status = services::json::TBaseReponse::FromJsonText(*reply);
    if (!status)
        core::LogDebug("error feedback ai");
    else if (status->Status == 0)
        core::LogInfo("end feedback ai");
    else
        core::LogInfo("error feedback ai:" + status->Message);
}

// --- TZhifubaoAiRemote -----------------------------------------------------------------------

bool TZhifubaoAiRemote::SafePictureId(const std::string &id)
{
    // The id becomes a file name. Dots, slashes, backslashes and colons are refused, so "1001" and
    // "a_b-2" pass while "../a" and an address do not.
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

void TZhifubaoAiRemote::Start(platform::IJobRunner &jobs, core::IDispatcher *ui, Inputs inputs)
{
    jobs.Start("TZhifubaoAiRemote", [ui, inputs = std::move(inputs)] { Run(ui, inputs); });
}

namespace {

//! Saves one candidate picture as "<id>.jpg" in the folder; false (logged) when it failed.
bool SaveCandidatePicture(const TZhifubaoAiRemote::Inputs &inputs, const std::string &id,
                          const std::string &url)
{
    // rfind with position 0 tests the beginning only; an address that merely contains "http"
    // further on is refused.
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!http)
        return false;
    // Made absolute so that the folder and the target's parent are compared in the same form.
    const std::filesystem::path folder = std::filesystem::absolute(inputs.Folder);
    const std::filesystem::path target = folder / (id + ".jpg");
    // the id holds no separator, so the file stays in the folder; checked all the same
    if (target.parent_path().lexically_normal() != folder.lexically_normal())
        return false;
    // The body is held in memory until it is written, so MaxBytes bounds the memory one picture
    // takes as well as its file size.
    TRecognitionGet request;
    request.Url = url;
    request.ConnectTimeoutMs = inputs.TimeoutMs;
    request.TotalTimeoutMs = inputs.TimeoutMs;
    request.MaxBodyBytes = inputs.MaxBytes;
    const TRecognitionGetReply reply = RecognitionHttpGet(request);
    if (!reply.Ok) {
        core::LogWarn("图片下载失败：" + reply.Error);
        return false;
    }
    std::filesystem::path work = target;
    work += ".part";
    {
        // The picture is written under a ".part" name, so a reader of the folder does not find a
        // half-written ".jpg". The block closes the stream before the rename, which Windows may
        // refuse for an open file.
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        out.write(reply.Body.data(), static_cast<std::streamsize>(reply.Body.size()));
        if (!out)
            return false;
    }
    std::error_code ec;
    // The rename replaces an existing file, so a picture fetched again for the same id takes the
    // old one's place. The error_code form reports a failure without raising.
    std::filesystem::rename(work, target, ec);
    if (ec) {
        std::filesystem::remove(work, ec);
        return false;
    }
    return true;
}

} // namespace

void TZhifubaoAiRemote::Run(core::IDispatcher *ui, const Inputs &inputs)
{
    const std::string id = AiWorkerThreadId();
    auto &state = params::Recognition();
    try {
        core::LogInfo("thread" + id + ":sessionId:" + inputs.SessionId);
        // The handler gets the list before the first download starts, so it must cope with
        // pictures that are not in the folder yet.
        if (inputs.OnImages)
            RunOnUiAndWait(ui, [&] { inputs.OnImages(true, inputs.List, inputs.TimeMs); });
        const std::vector<std::string> entries = AiListEntries(inputs.List);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string &url = entries[i];
            if (url.find("http") == std::string::npos)
                continue;
            // The entry just before an address is its id. With "S1,1001,U1,1002,U2", where U1 and
            // U2 are addresses, index 2 pairs U1 with 1001 and index 4 pairs U2 with 1002. An
            // address in first place gets an empty id, which SafePictureId refuses. A skipped or
            // failed picture does not stop the others.
            const std::string pictureId = i > 0 ? entries[i - 1] : std::string();
            if (!SafePictureId(pictureId)) {
                core::LogWarn("thread" + id + ":skip:" + pictureId);
                continue;
            }
            core::LogInfo("thread" + id + ":down:" + url);
            if (!SaveCandidatePicture(inputs, pictureId, url))
                core::LogError(core::Format("%s转图片失败", url));
            core::LogInfo("thread" + id + ";end:" + url);
        }
        core::LogInfo("thread" + id + ":end_time:" + std::to_string(inputs.TimeMs));
        // Last step of the try block, so a run that fails earlier is counted off only in the
        // handler below.
        state.EndDownload();
    } catch (const std::exception &e) {
        core::LogError("thread" + id + ":Alipay-AI识别失败：" + e.what());
        // Counted off before the report, so the count is already down when OnImages runs.
        state.EndDownload();
        if (inputs.OnImages)
            RunOnUiAndWait(ui, [&] { inputs.OnImages(false, "", inputs.TimeMs); });
    }
}

} // namespace devices::recognition
