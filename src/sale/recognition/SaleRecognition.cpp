/*
 * Turns a press of the recognition button, a scale reading or an engine's call-back into items
 * shown to the cashier, and later into feedback on what was sold. The entries of a result are
 * mapped to sellable items and passed to ShowRecognizedItems, which draws a popup, picture panels
 * or tiles depending on ShowType. The raw result stays in the shared params::Recognition() state
 * as AiLineInfo until LineAdded reports and clears it. TakePorts has to run first, since it
 * supplies the engines and services. Late answers test a weak pointer to m_life before touching
 * the object.
 */
#include "sale/recognition/SaleRecognition.h"

#include "calc/Predicates.h"
#include "calc/TenantSwitch.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/Version.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemRules.h"
#include "params/session/RecognitionState.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/SettingsFile.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/LibraryGrade.h"
#include "sale/SaleScreenModel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace sale {

namespace {

// Mode names are compared as whole strings with AIShowType, so a text here has to match the
// configured value byte for byte; one changed character takes the till out of that mode.
// kPictureMode is also the tail of kAiPictureMode, and kRegularMode of kNewRegularMode, so a
// search in place of equality would confuse them.
constexpr const char *kPopupMode = "弹窗模式";
constexpr const char *kLearningMode = "AIl类别(学习模式)";
constexpr const char *kRegularMode = "常规模式";
constexpr const char *kNewRegularMode = "新常规模式";
constexpr const char *kPictureMode = "图片模式";
constexpr const char *kAiPictureMode = "AI图片模式";
constexpr const char *kFirstMode = "AI类型显示最前";
constexpr const char *kLastMode = "AI类型显示最后";
constexpr const char *kNewItemMode = "AI上新模式";
constexpr const char *kNewItemMode2 = "上新模式";
constexpr const char *kCameraQuery = "/api/call?className=CameraAiService&methodName=ShootAndRecognition&sessionId=";

// Cuts at each separator and keeps empty pieces: "a,,b" gives three parts, "a," gives "a" and an
// empty one, and an empty text gives one empty part. The result therefore has at least one
// element, and callers that want item numbers have to skip blank parts themselves.
std::vector<std::string> RecogSplit(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

// Strips spaces, tabs and line ends at both ends; a text made of nothing else comes back empty.
// The early return matters, because substr throws when its start is npos.
std::string RecogTrim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Accepts a whole decimal number within int range, blanks around it allowed. On failure value is
// left as it was, so callers preset it or test the result. " 101 " gives 101; "12a" fails because
// stoll used two of the three characters; "2147483648" fails the range test. A number too long
// even for long long makes stoll throw and ends as false too.
bool RecogParseInt(const std::string &text, int &value)
{
    const std::string trimmed = RecogTrim(text);
    if (trimmed.empty())
        return false;
    try {
        std::size_t used = 0;
        const long long parsed = std::stoll(trimmed, &used);
        if (used != trimmed.size() || parsed < INT32_MIN || parsed > INT32_MAX)
            return false;
        value = static_cast<int>(parsed);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The modes in which the kAiPellow engine runs through StartWorker and answers later in
// OnRecognitionThreadResult. In its other modes DetectPellow is called directly and the caller
// waits for the answer.
bool IsWorkerMode(const std::string &mode)
{
    return mode == kPopupMode || mode == kAiPictureMode || mode == kNewRegularMode || mode == kPictureMode;
}

bool IsNewItemMode(const std::string &mode)
{
    return mode == kNewItemMode || mode == kNewItemMode2;
}

bool IsPictureMode(const std::string &mode)
{
    return mode == kAiPictureMode || mode == kPictureMode;
}

// Compares item numbers and not pointers, because the same item can arrive as different objects,
// one from the model's list and one from a params lookup.
bool ListHolds(const std::vector<params::TPosItemPtr> &items, int num)
{
    return std::any_of(items.begin(), items.end(), [num](const params::TPosItemPtr &i) { return i->ItemNum == num; });
}

bool HasKitLines(const model::TPosItem &item)
{
    const model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
    return kits && kits->Count() > 0;
}

// The item types that the capture step refuses as made-to-order kits and that the kAiPellow
// feedback reports as Mixed, unless the engine generation is 2.
bool IsMadeToOrderType(int type)
{
    return type == 4 || type == 6 || type == 7 || type == 8;
}

} // namespace

TSaleRecognition::TSaleRecognition(TSaleScreenModel &model) : m_model(model) {}

// Copies the ports out of the environment, so a port replaced in env later is seen after another
// call. EnableAI, AIType, AIShowType and the scale are not copied; the helpers below read them
// from the model's environment on each call.
void TSaleRecognition::TakePorts(const TSaleEnv &env)
{
    Settings = env.AiSettings;
    Popup = env.AiPopup;
    WmAce = env.WmAce;
    SnackDetect = env.SnackDetect;
    Services = env.RecognitionServices;
    Ui = env.Ui;
    Clock = env.Clock;
    ShowAiItemCaptureForm = env.ShowAiItemCaptureForm;
}

// --- small helpers ---------------------------------------------------------------------------------

bool TSaleRecognition::Enabled() const
{
    return m_model.Env().EnableAI;
}

const std::string &TSaleRecognition::AiType() const
{
    return m_model.Env().AIType;
}

const std::string &TSaleRecognition::ShowType() const
{
    return m_model.Env().AIShowType;
}

// The engine generation switches behaviour in many places below. From 2 on, for example, the
// session or a time is added at the end of AiLineInfo, and below 5 automatic results disappear
// with the goods.
int TSaleRecognition::Level() const
{
    return params::Recognition().AiEngineGeneration();
}

bool TSaleRecognition::Practice() const
{
    const params::ISessionState *session = m_model.Env().Session;
    return session && session->PracticeMode();
}

bool TSaleRecognition::Checkout() const
{
    return m_model.CheckoutRunning();
}

// Without a scale this reads 0, the same as an empty platter, so callers cannot tell the two
// apart.
double TSaleRecognition::GridWeight() const
{
    const IScale *scale = m_model.Env().Scale;
    return scale ? scale->Panel().Weight : 0;
}

bool TSaleRecognition::ScaleStable() const
{
    const IScale *scale = m_model.Env().Scale;
    return scale && scale->Panel().Stable;
}

std::int64_t TSaleRecognition::NowMs() const
{
    if (Clock)
        return core::DateTimeToUnixMillis(Clock->Now(), true);
    return core::DateTimeToUnixMillis(core::SystemClock().Now(), true);
}

void TSaleRecognition::Tip(const std::string &text)
{
    m_model.ShowTip(text);
}

void TSaleRecognition::Message(const std::string &text)
{
    if (m_model.Env().Prompt)
        m_model.Env().Prompt->message(text);
}

void TSaleRecognition::Log(const std::string &text)
{
    core::LogInfo(text);
}

void TSaleRecognition::Notify()
{
    if (m_model.Changed)
        m_model.Changed();
}

// The code is kept as text in Hint, and a hint that is not blank is what ShowAiStatus takes as a
// fault to explain. For -2009 the hint is "-2009", which is parsed back there to find the error
// text.
void TSaleRecognition::SetShapeRed(int code)
{
    m_view.Shape.Color = TAiStatusShape::EColor::Red;
    m_view.Shape.Hint = std::to_string(code);
    Notify();
}

void TSaleRecognition::SetShapeGreen()
{
    m_view.Shape.Color = TAiStatusShape::EColor::Green;
    m_view.Shape.Hint.clear();
    Notify();
}

void TSaleRecognition::ShowAlertTip(const std::string &text)
{
    m_view.AlertTip = text;
    // the tip line in red
    m_model.ShowTip("<font color=\"#ff0000\">" + text + "</font>");
}

// Goes by the hint and not by the colour: a blank hint reads as normal. SetShapeGreen and the
// direct detections clear it, so an error stays readable until a later recognition replaces it.
void TSaleRecognition::ShowAiStatus()
{
    if (!m_view.Shape.Hint.empty()) {
        int code = 0;
        RecogParseInt(m_view.Shape.Hint, code);
        Message("AI识别异常提示：" + platform::recognition::WmAceKGErrorText(code));
    } else {
        Message("AI状态正常");
    }
}

bool TSaleRecognition::IsAiPopupMode() const
{
    return Enabled() && ShowType() == kPopupMode;
}

// -1 marks that no cell is chosen. It is called around a refill of the result grid, since the old
// column and row would then point at a different item.
void TSaleRecognition::ResetAiGridSelection()
{
    m_view.AiSelectedCol = -1;
    m_view.AiSelectedRow = -1;
    m_view.AiSelected = false;
}

// --- the sellable items ------------------------------------------------------------------------------

params::TPosItemPtr TSaleRecognition::FindSellableByNum(int num) const
{
    // With no item list loaded the cached items are searched instead. A list that is loaded but
    // empty finds nothing and does not fall back.
    const auto &list = m_model.Items;
    if (!list)
        return params::FindCachedPosItemByNum(num);
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPosItem *item = list->GetItems(i);
        // The returned pointer shares ownership of the whole list while pointing at one entry, so
        // the item stays valid even if the model replaces its list meanwhile.
        if (item && item->ItemNum == num)
            return params::TPosItemPtr(list, item);
    }
    return nullptr;
}

params::TPosItemPtr TSaleRecognition::FindSellableByCode(const std::string &code) const
{
    const auto &list = m_model.Items;
    if (!list)
        return params::FindPosItemByCode(code);
    // Both sides are trimmed before the comparison, so a stored code padded with blanks still
    // matches. The first match wins.
    const std::string wanted = RecogTrim(code);
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPosItem *item = list->GetItems(i);
        if (item && RecogTrim(item->ItemCode) == wanted)
            return params::TPosItemPtr(list, item);
    }
    return nullptr;
}

// A machine list that is missing or empty places no limit on this till; once it has entries, an
// item has to be among them. Results are filtered by this while they are mapped and again when
// tiles are filled.
bool TSaleRecognition::TerminalAllows(const model::TPosItem &item) const
{
    const auto &machine = m_model.MachineItems;
    if (!machine || machine->Count() == 0)
        return true;
    return params::PosItemListContains(machine.get(), item.ItemNum);
}

// Turns one entry of an engine result into at most one more item in items. A component may be
// replaced by its kit, and two of these paths append the kit's number to pending, so that selling
// the kit still counts as a hit: pending "101,S1" with 101 a component of kit 900 becomes
// "101,S1,900". Items that are flagged eliminative, ceased, not allowed on this till or already
// listed are normally left out.
void TSaleRecognition::MapPellowNumber(const std::string &number, std::vector<params::TPosItemPtr> &items,
                                       std::string &pending, bool readService)
{
    // For these tenants the entry is looked up as an item code, which need not be numeric. For the
    // rest it has to parse as an item number; otherwise item stays null and the entry ends in the
    // not-found log.
    const bool byCode = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
    int num = 0;
    const bool numeric = RecogParseInt(number, num);
    params::TPosItemPtr item = byCode ? FindSellableByCode(number) : numeric ? FindSellableByNum(num) : nullptr;
    auto push = [&](const params::TPosItemPtr &found, bool once) {
        if (!TerminalAllows(*found))
            return;
        if (once && ListHolds(items, found->ItemNum))
            return;
        items.push_back(found);
    };
    if (!item) {
        // rule 2: a component the till does not sell is offered as its kit
        if (readService && numeric && num != 0) {
            // readService is true in the paths that detect directly and false for worker results,
            // which go straight to the log. The wider lookup also finds items outside the model's
            // list, so the type and both removal flags are checked here.
            const params::TPosItemPtr read = params::FindPosItemByNum(num);
            if (read && read->ItemType == 9 && !read->ItemEliminativeFlag && !read->ItemDelTag) {
                // The branch kit is looked up first and the general kit is the fallback; the
                // tenant branch further down keeps the same order.
                params::TPosItemPtr parent = params::FindBranchKitItemByComponent(num);
                if (!parent)
                    parent = params::FindKitItemByComponent(num);
                if (parent && !params::IsItemSaleCeased(*parent) && !ListHolds(items, parent->ItemNum)) {
                    push(parent, true);
                    pending += "," + std::to_string(parent->ItemNum);
                }
                return;
            }
        }
        Log("code:" + number + " 未找到对应的商品");
        return;
    }
    if (item->ItemEliminativeFlag)
        return;
    // Components need engine generation 2 or above; below that they are dropped without a log. For
    // the tenants of the next test a component is replaced by its kit, and adds nothing when it
    // has none.
    if (item->ItemType == 9) {
        if (Level() < 2)
            return;
        if (params::HasSession() && calc::IsTenantIn(config::tenantlist::CardPayDiscount)) {
            params::TPosItemPtr parent = params::FindBranchKitItemByComponent(item->ItemNum);
            if (!parent)
                parent = params::FindKitItemByComponent(item->ItemNum);
            if (parent)
                push(parent, false);
            return;
        }
    }
    if (params::IsItemSaleCeased(*item))
        return;
    const params::ISessionState *session = m_model.Env().Session;
    const auto pos = session ? session->PosConfig() : nullptr;
    // With YmShowSpuItem on, a component of a made-to-order kit is shown as that kit, and the
    // kit's number joins pending. When the kit itself is ceased the component is offered instead.
    if (Level() >= 2 && pos && pos->PosOption.YmShowSpuItem) {
        const params::TPosItemPtr made = params::FindMadeKitItemByComponent(item->ItemNum);
        if (made) {
            if (!params::IsItemSaleCeased(*made)) {
                pending += "," + std::to_string(made->ItemNum);
                push(made, true);
            } else {
                push(item, true);
            }
            return;
        }
    }
    push(item, true);
}

// A component is replaced by its kit, whose ItemCode goes into pending. HandleCameraReply passes a
// throwaway string for that, while ShowRecognitionResult keeps it. A second component of the same
// kit adds no second entry, since ListHolds is asked about the kit's number.
void TSaleRecognition::MapCameraCode(const std::string &code, std::vector<params::TPosItemPtr> &items,
                                     std::string &pending)
{
    params::TPosItemPtr item = FindSellableByCode(code);
    if (!item) {
        Log("code:" + code + " 未找到对应的商品");
        return;
    }
    const params::TPosItemPtr parent = params::FindKitItemByComponent(item->ItemNum);
    if (parent) {
        Log("code1:" + code + " spu:" + parent->ItemName + " spu-code:" + parent->ItemCode);
        pending += "," + parent->ItemCode;
        item = parent;
    }
    if (TerminalAllows(*item) && !ListHolds(items, item->ItemNum))
        items.push_back(item);
}

// --- the engines -------------------------------------------------------------------------------------

bool TSaleRecognition::DetectPellow(platform::recognition::TDetectResult &result, int &code)
{
    // code keeps -1 when there is no engine or the engine gives no answer, so the caller still has
    // a value to log and show. Success means that an answer came and equals 0.
    code = -1;
    if (!WmAce)
        return false;
    const platform::recognition::EngineCode answer = WmAce->AutoDetect(result);
    code = answer.value_or(-1);
    return answer && *answer == 0;
}

// Tries to bring the camera back after a failed detection but does not detect again; on success
// the cashier is asked to retry. -2009 needs just the crop settings, while -2002 and -2003 reopen
// the camera first and then apply the crop. Other codes are left alone.
void TSaleRecognition::Recover(int code, const char *scalePrefix, const char *reopenPrefix)
{
    if (!WmAce)
        return;
    auto applyCrop = [&] {
        const int result = WmAce->SaveScaleSetting(Settings.AIX, Settings.AIY, Settings.AIWidth, Settings.AIHeight)
                               .value_or(-1);
        if (result == 0)
            Tip("AI识别已重连摄像头成功，请重试！");
        else
            Log(std::string(scalePrefix) + platform::recognition::WmAceKGErrorText(result) +
                "; 错误代码：" + std::to_string(result));
    };
    if (code == -2009) {
        applyCrop();
    } else if (code == -2002 || code == -2003) {
        Log("start_reopenCamera");
        const int result = WmAce->ReopenCamera(Settings.AICamera).value_or(-1);
        // Without this return the crop would be sent to a camera that did not reopen, and its
        // result could show the success tip.
        if (result != 0) {
            Log(std::string(reopenPrefix) + platform::recognition::WmAceKGErrorText(result) +
                "; 错误代码：" + std::to_string(result));
            return;
        }
        Log("end_reopenCamera");
        applyCrop();
    }
}

// Writes the engine's library version to the machine record once: the state moves from Done to
// VersionRecorded, so later detections skip the write. The state moves on without Services as
// well.
void TSaleRecognition::PellowStateOne()
{
    auto &state = params::Recognition();
    if (state.AiInitState == params::aiinit::Done) {
        if (Services)
            Services->UpdateAiTerminalInfo(Services->LibraryVersion(platform::recognition::kWmAceKGLibrary));
        state.AiInitState = params::aiinit::VersionRecorded;
    }
}

void TSaleRecognition::StartWorker()
{
    // Marked busy before the request goes out, so a trigger that comes meanwhile does not start a
    // second worker. OnRecognitionThreadResult sets it back to true; with no Services that answer
    // would not come, hence the reset below.
    WorkerIdle = false;
    if (!Services) {
        WorkerIdle = true;
        return;
    }
    // The worker may answer after this object is gone, so the weak pointer is tested before this
    // is used.
    std::weak_ptr<int> alive = m_life;
    Services->StartRecognitionWorker(
        [this, alive](bool success, int code, const std::string &goods, const std::string &session) {
            if (alive.expired())
                return;
            // The argument order changes here: the service gives code, goods, session, and the
            // handler takes goods, session, code. Goods and session are both strings, so swapping
            // them would still compile.
            OnRecognitionThreadResult(success, goods, session, code);
        });
}

// --- the button ----------------------------------------------------------------------------------------

void TSaleRecognition::actAiPositemExecute()
{
    // The three engines answer in different ways. The camera service replies later through
    // HandleCameraReply, kAiAlipay replies through its call-backs, and kAiPellow either goes to
    // the worker or detects right here. ButtonResult marks a result the cashier asked for, which
    // ClearRecognitionOnEmptyPlatter then leaves on screen.
    if (!Enabled())
        return;
    const std::string &type = AiType();
    if (type == kAiCamera) {
        CameraButton();
        return;
    }
    if (type == kAiAlipay) {
        // Back to 0 so that a count left from an earlier picture download cannot hold back
        // feedback, which SendAlipayAiFeedback sends while this counter is not positive.
        params::Recognition().AiFeedbackCounter = 0;
        if (Practice()) {
            Message("练习模式下不支持AI识别！");
            return;
        }
        if (!params::Recognition().AiReady) {
            Tip("AI未初始化完成，请稍等重试！");
            return;
        }
        // The old result is dropped before the engine starts; otherwise a line added before the
        // new answer would be reported against the previous recognition.
        params::Recognition().SetAiCurrentResult({});
        params::Recognition().SetAiLineInfo({});
        if (SnackDetect)
            SnackDetect->Recognize();
        ButtonResult = true;
        return;
    }
    if (type != kAiPellow)
        return;
    if (Practice()) {
        Message("练习模式下不支持AI识别！");
        return;
    }
    auto &state = params::Recognition();
    // A negative state is an error code from start-up and is shown with its text. A state that is
    // merely not ready yet ends the press without a message.
    if (state.AiInitState < 0) {
        SetShapeRed(state.AiInitState);
        Message(platform::recognition::WmAceKGErrorText(state.AiInitState));
        return;
    }
    if (!state.AiReady)
        return;
    PellowStateOne();
    state.SetAiLineInfo({});
    if (IsWorkerMode(ShowType())) {
        ButtonResult = true;
        // One worker at a time: a press while it is busy is logged and dropped, not queued.
        if (WorkerIdle)
            StartWorker();
        else
            core::LogDebug("中止识别");
        return;
    }
    platform::recognition::TDetectResult result;
    int code = 0;
    const bool ok = DetectPellow(result, code);
    ButtonResult = true;
    m_view.Shape.Hint.clear();
    if (!ok) {
        SetShapeRed(code);
        const std::string text = platform::recognition::WmAceKGErrorText(code);
        Tip("AI识别异常，无法找到商品,错误原因：" + text);
        Log("AI识别异常，无法找到商品,错误原因：" + text + "; 错误代码：" + std::to_string(code));
        Recover(code, "scale:", "reopen:");
        return;
    }
    // Goods first, then the session. MapPellowNumber may append kit numbers behind it, so from
    // generation 2 on the session is added once more at the end, where SendWmAceKGFeedback looks
    // for it. Goods "101,102", session "S1" and kit 900 give "101,102,S1,900,S1".
    std::string pending = result.Goods + "," + result.Session;
    Log("ItemNums:" + result.Goods + " id:" + result.Session);
    ResetAiGridSelection();
    std::vector<params::TPosItemPtr> items;
    for (const std::string &number : RecogSplit(result.Goods, ','))
        if (!RecogTrim(number).empty())
            MapPellowNumber(number, items, pending, true);
    if (Level() >= 2)
        pending += "," + result.Session;
    state.SetAiLineInfo(pending);
    SetShapeGreen();
    ShowRecognizedItems(&items, "0");
}

// Sends one request to the camera service. The action is disabled and CameraRequestRunning set
// until HandleCameraReply undoes both, so a request by button and one by weight do not overlap.
void TSaleRecognition::CameraButton()
{
    if (Practice()) {
        Message("练习模式下不支持AI识别！");
        return;
    }
    if (CameraRequestRunning)
        return;
    const double weight = GridWeight();
    // Limits repeats on an unchanged platter. ManualCount goes up with each single-item answer to
    // the button: at 0.500 three such answers raise it to 3 and a fourth press stops here, while a
    // press at 0.510 sets it back to 0 and goes ahead.
    if (std::fabs(weight - ManualWeight) >= 0.001) {
        ManualCount = 0;
    } else if (ManualCount > 2) {
        core::LogWarn("已发起三次AI识别");
        return;
    }
    params::Recognition().SetAiLineInfo({});
    const std::string id = NewRequestId ? NewRequestId() : platform::NewGuidText();
    Tip("开始AI识别");
    Log(std::string("ai:") + kCameraQuery + id);
    if (!Services) {
        Tip("设备异常，拍照插件服务没启动1！");
        return;
    }
    CameraRequestRunning = true;
    m_model.MutableView().DisabledActions.insert("actAiPositem");
    Notify();
    std::weak_ptr<int> alive = m_life;
    // id and weight are captured by value, because the platter may have changed by the time the
    // reply comes. ManualWeight has to be the weight at which the request was made.
    Services->ShootAndRecognition(id, [this, alive, id, weight](TCameraShootReply reply) {
        if (alive.expired())
            return;
        HandleCameraReply(std::move(reply), id, true, weight);
    });
}

void TSaleRecognition::HandleCameraReply(TCameraShootReply reply, const std::string &requestId, bool button,
                                         double weight)
{
    // Released ahead of the early returns below, so that a failed or empty reply cannot leave the
    // button disabled or block the next request.
    CameraRequestRunning = false;
    m_model.MutableView().DisabledActions.erase("actAiPositem");
    if (reply.Failure) {
        // No answer at all: the service is not running, or did not answer in time.
        if (button) {
            core::LogError("Error1:" + *reply.Failure);
            Message("设备异常，拍照插件服务没启动 error！");
        } else {
            Tip("重量设备异常，拍照插件服务没启动 wei！");
            core::LogError("Error:" + *reply.Failure);
        }
        Notify();
        return;
    }
    const services::json::TAIGroodResponseJson *json = reply.Json.get();
    Log(std::string(button ? "ai_Result:" : "four_ai_Result:") + reply.Text);
    if (!button)
        Log("time:" + std::to_string(reply.ElapsedMs));
    if (!json) {
        Tip(button ? "设备异常，拍照插件服务没启动1！" : "设备异常，拍照插件服务没启动！");
        Notify();
        return;
    }
    if (!json->NoError()) {
        Tip((button ? "服务异常：" : "重量服务异常：") + json->ErrMsg);
        Notify();
        return;
    }
    // No goods gives one text for the button. The weight path has two, and GoodsListGiven decides
    // between them.
    if (json->GoodsList.empty()) {
        Tip(button                  ? "AI未识别到商品，请重试！"
            : json->GoodsListGiven ? "重量AI未识别到商品数量为空，请重试！"
                                   : "重量AI未识别到商品，请重试！");
        Notify();
        return;
    }
    const std::string goods = json->GoodsIds;
    if (!button) {
        Log("ItemNums:" + goods + " id:" + requestId);
        Tip("AI识别成功");
    }
    std::string ignored;
    std::vector<params::TPosItemPtr> items;
    for (const std::string &id : RecogSplit(goods, ','))
        if (!RecogTrim(id).empty())
            MapCameraCode(RecogTrim(id), items, ignored);
    // The fields are joined by semicolons because goods itself contains commas:
    // "R1;101,102;A7;Tea;sku". SendCameraServiceFeedback reads them back by position, so the order
    // of the five has to stay the same in both places.
    auto pendingOf = [&](const model::TPosItem &item) {
        return requestId + ";" + goods + ";" + item.ItemCode + ";" + item.ItemName + ";" +
               (HasKitLines(item) ? "spu" : "sku");
    };
    if (button) {
        if (items.empty()) {
            Tip("AI识别成功,对应商品为空！");
        } else if (items.size() >= 2) {
            // Several items are not offered for a choice here. The null list takes the previous
            // result off the display, and AiLineInfo is not set, so the next line is not reported
            // as an answer to this request.
            Log("AI返回多个商品，不展示");
            Tip("AI识别成功，商品有多个，不展示商品！");
            ShowRecognizedItems(nullptr, "0");
        } else {
            params::Recognition().SetAiLineInfo(pendingOf(*items.front()));
            Tip("AI识别成功！");
            ++ManualCount;
            ManualWeight = weight;
            ShowRecognizedItems(&items, "0");
        }
        Notify();
        return;
    }
    // In these two modes the item grid stays as it is when none of the codes is sold here. The
    // other modes reach the last branch of this method, whose empty list clears the previous
    // result.
    if (items.empty() && (ShowType() == kLearningMode || ShowType() == kRegularMode)) {
        Tip("重量AI识别到商品空，未找到本地商品！");
        return;
    }
    if (items.size() == 1) {
        // An item recognised by weight gives the cashier a fresh set of button presses.
        ManualCount = 0;
        params::Recognition().SetAiLineInfo(pendingOf(*items.front()));
        Tip("AI识别成功");
        ShowRecognizedItems(&items, "0");
    } else if (items.size() > 1) {
        ShowRecognizedItems(nullptr, "0");
        Log("AI返回多个商品，不展示");
        Tip("重量AI识别成功，商品有多个，不展示商品！");
    } else {
        std::vector<params::TPosItemPtr> none;
        ShowRecognizedItems(&none, "0");
        Tip("重量AI识别到商品，未找到本地商品！");
    }
}

// --- the weight ----------------------------------------------------------------------------------------

void TSaleRecognition::RecognizeOnWeight(double weight)
{
    // Two engines are started by weight from here. kAiAlipay gets its readings through
    // FeedRecognitionWeight instead.
    if (!Enabled())
        return;
    if (AiType() == kAiCamera)
        CameraWeight(weight);
    else if (AiType() == kAiPellow)
        PellowWeight(weight);
}

// Fires once per load by means of two thresholds. With the defaults of 30 and 10 grams, a reading
// above 0.030 starts a request and disarms, further readings up there do nothing, and a reading
// below 0.010 arms it again. Between the two nothing changes, so a trembling scale does not fire
// twice.
void TSaleRecognition::CameraWeight(double weight)
{
    if (!Settings.AIWeightEnable || Checkout() || Practice())
        return;
    // The settings are grams and the reading is kilograms. Dividing by 1000.0 keeps the fraction;
    // 30 / 1000 in integers would be 0 and any load would fire.
    if (weight > Settings.AIWeight / 1000.0 && Armed) {
        // Armed stays true on this exit, so a later reading above the threshold tries again once
        // the service has answered.
        if (CameraRequestRunning) {
            // the service is still answering the last request
            Log("中止识别1");
            return;
        }
        params::Recognition().SetAiLineInfo({});
        TriggerWeight = weight;
        const std::string id = NewRequestId ? NewRequestId() : platform::NewGuidText();
        Log("start_four_ai:" + core::FormatFloat("0.000", weight));
        Tip("开始AI识别");
        Armed = false;
        if (!Services) {
            Tip("重量设备异常，拍照插件服务没启动 wei！");
            return;
        }
        CameraRequestRunning = true;
        m_model.MutableView().DisabledActions.insert("actAiPositem");
        std::weak_ptr<int> alive = m_life;
        Services->ShootAndRecognition(id, [this, alive, id, weight](TCameraShootReply reply) {
            if (alive.expired())
                return;
            HandleCameraReply(std::move(reply), id, false, weight);
        });
        return;
    }
    if (weight < Settings.AIRepeatWeight / 1000.0)
        Armed = true;
}

// Two ways of working share this method. The direct modes detect on the spot, once per load. The
// worker modes start the worker and may start it again while the load stays on, when the weight
// has changed enough.
void TSaleRecognition::PellowWeight(double weight)
{
    if (Practice() || Checkout())
        return;
    auto &state = params::Recognition();
    if (state.AiInitState < 0) {
        SetShapeRed(state.AiInitState);
        Tip(platform::recognition::WmAceKGErrorText(state.AiInitState));
        return;
    }
    if (!state.AiReady) {
        SetShapeRed(state.AiInitState);
        return;
    }
    const std::string &mode = ShowType();
    // In these two modes recognition runs while the category tile with code "-1" is selected.
    // Selected is range-checked before the cell is read, since it can be negative or lie past the
    // cells.
    if (mode == kFirstMode || mode == kLastMode) {
        const TTileGrid &grid = m_model.CategoryGrid;
        const TTileCell *cell = grid.Selected >= 0 && grid.Selected < static_cast<int>(grid.Cells.size())
                                    ? &grid.Cells[static_cast<std::size_t>(grid.Selected)]
                                    : nullptr;
        if (!cell || !cell->Category || cell->Category->PosItemCategoryCode != "-1")
            return;
    } else if (mode != kLearningMode && mode != kRegularMode && !IsWorkerMode(mode)) {
        return;
    }
    PellowStateOne();
    const double trigger = Settings.AIWeight / 1000.0;
    const double repeat = Settings.AIRepeatWeight / 1000.0;
    if (!IsWorkerMode(mode)) {
        if (weight > trigger && Armed) {
            TriggerWeight = weight;
            state.SetAiLineInfo({});
            platform::recognition::TDetectResult result;
            int code = 0;
            const bool ok = DetectPellow(result, code);
            // Disarmed whatever the detection returned, so a failing engine is not called again on
            // each reading of the same load.
            Armed = false;
            ButtonResult = false;
            m_view.Shape.Hint.clear();
            if (ok) {
                std::string pending = result.Goods + "," + result.Session;
                std::vector<params::TPosItemPtr> items;
                for (const std::string &number : RecogSplit(result.Goods, ','))
                    if (!RecogTrim(number).empty())
                        MapPellowNumber(number, items, pending, true);
                SetShapeGreen();
                // The grid is left alone here, yet AiLineInfo is set, so a weighed line the
                // cashier enters by hand afterwards is still reported with this result.
                if (items.empty() && (mode == kLearningMode || mode == kRegularMode)) {
                    state.SetAiLineInfo(pending);
                    Tip("重量AI识别到商品，未找到本地商品！");
                    return;
                }
                if (Level() >= 2)
                    pending += "," + result.Session;
                state.SetAiLineInfo(pending);
                Tip("AI识别成功");
                ResetAiGridSelection();
                ShowRecognizedItems(&items, "0");
            } else {
                state.SetAiLineInfo({});
                SetShapeRed(code);
                // In learning mode a failed detection shows in the status shape alone. The other
                // direct modes also log it, try to recover the camera and clear the previous
                // result.
                if (mode != kLearningMode) {
                    const std::string text = platform::recognition::WmAceKGErrorText(code);
                    Log(text + "; 错误代码：" + std::to_string(code));
                    Recover(code, "scale:", "reopen:");
                    Tip("AI识别异常，无法找到商品,错误原因：" + text);
                    std::vector<params::TPosItemPtr> none;
                    ShowRecognizedItems(&none, "0");
                }
            }
            return;
        }
        if (weight < repeat)
            Armed = true;
        return;
    }
    // First recognition of a load. When the worker is busy Armed stays true, so the next reading
    // above the threshold tries again.
    if (weight > trigger && Armed) {
        TriggerWeight = weight;
        ButtonResult = false;
        if (WorkerIdle) {
            LastStartMs = NowMs();
            Armed = false;
            StartWorker();
        } else {
            Log("中止识别1");
        }
        return;
    }
    // The load is still on and was recognised before. The worker starts again when the steady
    // weight differs from TriggerWeight by more than the repeat threshold and the pause since
    // LastStartMs is over. With 10 grams and AITime 1, after a trigger at 0.200 a steady 0.215
    // restarts once more than 1000 ms have passed, and 0.205 does not. kNewRegularMode recognises
    // a load once.
    if (weight > trigger && !Armed && ScaleStable()) {
        // An AITime below 1 counts as one second. The widening to 64 bits comes before the
        // multiplication, so a large setting cannot overflow int.
        const std::int64_t waitMs = static_cast<std::int64_t>(std::max(1, Settings.AITime)) * 1000;
        if (std::fabs(TriggerWeight - weight) > repeat && mode != kNewRegularMode &&
            (LastStartMs == 0 || NowMs() - LastStartMs > waitMs)) {
            TriggerWeight = weight;
            ButtonResult = false;
            if (WorkerIdle) {
                LastStartMs = NowMs();
                StartWorker();
            } else {
                Log("中止识别1");
            }
        }
        return;
    }
    if (weight < repeat)
        Armed = true;
}

// Takes automatic results off the display when the goods are gone; while ButtonResult is true, a
// result the cashier asked for stays. Clearing AiLastShownResult lets the same goods count as a
// new result when they are put back.
void TSaleRecognition::ClearRecognitionOnEmptyPlatter()
{
    if (!Enabled())
        return;
    auto &state = params::Recognition();
    const std::string &mode = ShowType();
    if (mode == kPopupMode) {
        if (!ButtonResult && Popup && Popup->IsAiPopupShowing() && state.AiPopupState == 0 && Level() <= 4) {
            state.SetAiLastShownResult({});
            Popup->HideAiPopup();
        }
    } else if (mode == kPictureMode || mode == kNewRegularMode) {
        if (!ButtonResult && Level() < 5) {
            state.SetAiLastShownResult({});
            ShowRecognizedItems(nullptr, "0");
        }
    }
}

// False during checkout and in the new-item modes, where a result is collected for a capture and
// not offered for sale.
bool TSaleRecognition::IsAlipayAiActive()
{
    return params::Recognition().AiReady && !Checkout() && Enabled() && AiType() == kAiAlipay &&
           !IsNewItemMode(ShowType());
}

// Grams and milliseconds pass through unconverted, unlike the kilogram readings of
// RecognizeOnWeight.
void TSaleRecognition::FeedRecognitionWeight(const platform::scale::TRecognitionWeight &weight)
{
    if (!SnackDetect)
        return;
    platform::recognition::TSnackWeightFrame frame;
    frame.Grams = weight.Grams;
    frame.Stable = weight.Stable;
    frame.TimeMs = weight.UnixMillis;
    SnackDetect->WeightFrame(frame);
}

// --- results -------------------------------------------------------------------------------------------

void TSaleRecognition::OnRecognitionThreadResult(bool success, const std::string &items, const std::string &id,
                                                 int code, const std::string &thread)
{
    // The handler below has to be reached for the sake of WorkerIdle: if showing the result threw
    // past this method, the worker would count as busy from then on and further triggers would be
    // dropped.
    try {
        if (success) {
            Log("thread" + thread + ";ai_thread_star_result:" + items);
            ShowRecognitionResult(items, id, thread);
            Log("thread" + thread + ";ai_thread_show_result:");
        } else {
            Log("thread" + thread + ";ai_thread_result_code:" + std::to_string(code));
            ShowRecognitionError(code);
        }
    } catch (const std::exception &e) {
        core::LogError("thread:" + thread + ";AI回调失败：" + e.what());
    }
    WorkerIdle = true;
}

// Handles worker results and the call-back of the first engine generation. For kAiPellow, result
// holds goods alone and id the session; for the other engine the request id is the first entry of
// result and id is empty. current collects the goods and serves to spot repeats, while pending
// collects what the feedback needs.
void TSaleRecognition::ShowRecognitionResult(const std::string &result, const std::string &id,
                                             const std::string &thread)
{
    auto &state = params::Recognition();
    // A result that arrives after checkout has begun is dropped. With the last result cleared, the
    // next one counts as new.
    if (Checkout() || Practice()) {
        state.SetAiLastShownResult({});
        return;
    }
    std::string pending = result + "," + id;
    SetShapeGreen();
    Tip("AI识别成功");
    std::string current;
    std::vector<params::TPosItemPtr> items;
    const std::vector<std::string> entries = RecogSplit(result, ',');
    const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string entry = RecogTrim(entries[i]);
        if (AiType() == kAiPellow) {
            if (entry.empty())
                continue;
            current += (current.empty() ? "" : ",") + entry;
            MapPellowNumber(entry, items, pending, false);
        } else {
            if (i == 0 || entry.empty())
                continue; // the request id
            current += (current.empty() ? "" : ",") + entry;
            if (anyCard) {
                MapCameraCode(entry, items, pending);
            } else {
                int num = 0;
                params::TPosItemPtr item = RecogParseInt(entry, num) ? FindSellableByNum(num) : nullptr;
                if (!item) {
                    Log("code:" + entry + " 未找到对应的商品");
                    continue;
                }
                // The kit takes the place of its component; the ListHolds test below then keeps
                // two components of one kit from giving two entries.
                if (const params::TPosItemPtr parent = params::FindKitItemByComponent(num))
                    item = parent;
                if (TerminalAllows(*item) && !ListHolds(items, item->ItemNum))
                    items.push_back(item);
            }
        }
    }
    state.SetAiCurrentResult(current);
    state.SetAiLineInfo(pending);
    // In the new-item modes the result is stored but not shown. It waits in AiLineInfo for the
    // weighed line the cashier enters next, which LineAdded then reports with it.
    if (IsNewItemMode(ShowType())) {
        Tip("照片采集完成，请录入商品的skuId");
        return;
    }
    if (!items.empty()) {
        // In popup mode a repeat while the popup is up is not redrawn, but it clears the last
        // result. Of three equal answers in a row with the popup open, the first and the third are
        // therefore shown. The other modes draw a repeat as well.
        if (current == state.AiLastShownResult()) {
            if (ShowType() == kPopupMode && Popup && Popup->IsAiPopupShowing()) {
                Log("Dialog相同结果：" + current);
                state.SetAiLastShownResult({});
                return;
            }
            if (ShowType() == kPictureMode)
                Log("Image相同结果：" + current);
        }
        state.SetAiLastShownResult(current);
        Log("same_result:" + current);
        // Kit numbers may have been appended behind the session, so from generation 2 on it is
        // added again as the last entry, which is where SendWmAceKGFeedback reads it.
        if (AiType() == kAiPellow && Level() >= 2)
            state.SetAiLineInfo(state.AiLineInfo() + "," + id);
        Log("thread" + thread + ";str_ais_show_item:" + id);
        ShowRecognizedItems(&items, thread);
        Log(";str_end_show_item:");
        return;
    }
    state.SetAiLastShownResult({});
    if (ShowType() == kPopupMode) {
        if (Popup && Popup->IsAiPopupShowing())
            Popup->HideAiPopup();
    } else {
        ShowRecognizedItems(&items, thread);
    }
    Tip("AI识别成功，未返回商品" + current);
}

void TSaleRecognition::ShowRecognitionError(int code)
{
    const std::string text = platform::recognition::WmAceKGErrorText(code);
    Log("AI识别异常，无法找到商品,错误原因：" + text + "; 错误代码：" + std::to_string(code));
    ShowAlertTip("AI识别异常，错误代码：" + text);
    SetShapeRed(code);
}

// stamp is the time at which the picture download began. Downloads may end out of order: with
// starts at 1000 and 1500, should the second end first, AiAlipayStamp is 1500 and the answer of
// the first is dropped. An equal stamp still passes.
void TSaleRecognition::AlipayAiResultCallback(bool success, std::int64_t stamp, const std::string &result)
{
    if (!success) {
        Log("ai_thread_result_failt");
        return;
    }
    auto &state = params::Recognition();
    if (stamp < state.AiAlipayStamp) {
        Log("thread0;stop_thread: time:" + std::to_string(stamp));
        return;
    }
    state.AiAlipayStamp = stamp;
    ShowAlipayAiResult("0", RecogSplit(result, ','));
}

// In popup mode the popup is left alone while AiPopupState is not 0. The other modes are cleared
// by passing an empty list, not null, to ShowRecognizedItems.
void TSaleRecognition::HideResultsNow()
{
    if (ShowType() == kPopupMode) {
        if (Popup && Popup->IsAiPopupShowing() && params::Recognition().AiPopupState == 0)
            Popup->HideAiPopup();
    } else {
        std::vector<params::TPosItemPtr> none;
        ShowRecognizedItems(&none, "0");
    }
}

// The first entry is the session and is kept at the head of pending. The rest may mix item numbers
// with picture addresses; an entry that does not parse as a number other than 0 is skipped in the
// loop.
void TSaleRecognition::ShowAlipayAiResult(const std::string &thread, const std::vector<std::string> &entries)
{
    auto &state = params::Recognition();
    if (Checkout() || Practice()) {
        state.SetAiLastShownResult({});
        return;
    }
    // Below generation 5, a result for a platter that was emptied in the meantime hides the
    // display instead of filling it.
    if (Level() < 5 && GridWeight() < 0.0001) {
        HideResultsNow();
        Tip("隐藏AI效果");
        return;
    }
    if (entries.size() == 1 && RecogTrim(entries[0]) == "empty_tray") {
        state.SetAiLastShownResult({});
        Tip("AI识别,未返回有效商品");
        return;
    }
    // One entry containing "close" turns the whole result into a request to hide; its other
    // entries are ignored.
    for (const std::string &entry : entries)
        if (entry.find("close") != std::string::npos) {
            Tip("AI识别自动隐藏");
            HideResultsNow();
            return;
        }
    if (entries.size() < 2) {
        state.SetAiLastShownResult({});
        Tip("AI识别,未返回有效商品信息");
    }
    state.SetAiLineInfo({});
    Tip("AI识别成功");
    std::string pending = entries.empty() ? std::string() : RecogTrim(entries[0]);
    std::string current;
    std::vector<params::TPosItemPtr> items;
    const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
    // For these tenants the made-to-order kit is tried first, and the general kit lookup is the
    // fallback. For the others the general lookup is the one that decides.
    const bool madeParent = params::HasSession() && (anyCard || calc::IsTenantIn("IsTenantAiMadeKitParent"));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const std::string entry = RecogTrim(entries[i]);
        int num = 0;
        if (!RecogParseInt(entry, num) || num == 0)
            continue;
        current += (current.empty() ? "" : ",") + entry;
        pending += "," + entry;
        params::TPosItemPtr item = anyCard ? FindSellableByCode(entry) : FindSellableByNum(num);
        if (!item) {
            Log("code:" + entry + " 未找到对应的商品");
            continue;
        }
        params::TPosItemPtr parent = madeParent ? params::FindMadeKitItemByComponent(item->ItemNum) : nullptr;
        if (!parent)
            parent = params::FindKitItemByComponent(item->ItemNum);
        if (parent) {
            pending += "," + parent->ItemCode;
            item = parent;
        }
        if (TerminalAllows(*item) && !ListHolds(items, item->ItemNum))
            items.push_back(item);
    }
    state.SetAiCurrentResult(current);
    state.SetAiLineInfo(pending);
    if (!items.empty()) {
        if (current == state.AiLastShownResult()) {
            if (ShowType() == kPopupMode && Popup && Popup->IsAiPopupShowing()) {
                Log("Dialog相同结果：" + current);
                state.SetAiLastShownResult({});
                return;
            }
            if (ShowType() == kPictureMode)
                Log("Image相同结果：" + current);
        }
        state.SetAiLastShownResult(current);
        Log("last_result:" + current);
        Log("thread" + thread + ";str_ai_show_item:");
        ShowRecognizedItems(&items, thread);
        Log("thread" + thread + ";end_ai_show_item:");
        return;
    }
    state.SetAiLastShownResult({});
    if (ShowType() == kPopupMode) {
        if (Popup && Popup->IsAiPopupShowing())
            Popup->HideAiPopup();
    } else {
        ShowRecognizedItems(&items, thread);
    }
    Tip("AI识别成功，未找到对应的商品" + current);
}

// --- the engine's call-backs (from its own thread) ------------------------------------------------------

void TSaleRecognition::OnAiInitResult(const platform::recognition::TSnackInitStatus &status)
{
    // status is captured by value: the engine calls from its own thread, and when the body runs
    // later on the user-interface thread the reference may no longer be valid. Without Ui the body
    // runs at once on the calling thread.
    auto run = [this, status] {
        auto &state = params::Recognition();
        if (status.State == 1) {
            state.AiReady = true;
            Log("AI 初始化成功");
            ShowAlertTip("AI初始化成功，请使用支付宝AI！");
            if (SnackDetect && Level() >= 2) {
                SnackDetect->SetCameraIndex(Settings.AICamera);
                ShowAlertTip("AI初始化成功，并指定摄像头成功！");
            }
            // Stock counting is switched on once. A failed try leaves StockCheckStarted false, so
            // the next successful initialisation tries again.
            if (!StockCheckStarted && SnackDetect) {
                Log("开始库存盘点功能");
                const int result = SnackDetect->EnableStockManage(1).value_or(-1);
                if (result != 0) {
                    core::LogError("库存盘点失败：" + std::to_string(result));
                } else {
                    StockCheckStarted = true;
                    Log("完成库存盘点功能：" + std::to_string(result));
                }
            }
            return;
        }
        state.AiReady = false;
        const std::string text =
            "AI初始化失败：code:" + std::to_string(status.Code) + " msg:" + status.Message.substr(0, 256);
        core::LogError("AI 初始化失败：code:" + std::to_string(status.Code) + " msg:" + status.Message.substr(0, 256));
        ShowAlertTip(text);
    };
    std::weak_ptr<int> alive = m_life;
    if (Ui)
        Ui->Post([alive, run] {
            if (!alive.expired())
                run();
        });
    else
        run();
}

void TSaleRecognition::OnAiRecognizeResult(const platform::recognition::TSnackRecognizeResult &result)
{
    auto run = [this, result] {
        if (result.Code != 0) {
            Log("ai_Result: " + std::to_string(result.Code));
            ShowAlertTip(result.Code == 2001 ? "AI摄像头异常，正在重试。若长时间未恢复，请插拔摄像头。"
                                             : "AI识别异常，错误代码：" + std::to_string(result.Code));
            return;
        }
        // Repeated SKUs are dropped and the engine's order is kept. text is for the log and has
        // line breaks, list has none: session "S1" with SKUs 101, 102 and 101 gives "S1,101,102".
        std::vector<std::string> seen;
        std::string text = result.SessionId + ",";
        for (const auto &entry : result.SkuEntries) {
            if (std::find(seen.begin(), seen.end(), entry.SkuId) != seen.end())
                continue;
            seen.push_back(entry.SkuId);
        }
        std::string list = result.SessionId + ",";
        for (std::size_t i = 0; i < seen.size(); ++i) {
            text += "\r\n" + seen[i] + (i + 1 < seen.size() ? "," : "");
            list += seen[i] + (i + 1 < seen.size() ? "," : "");
        }
        Log("ai_result:" + text);
        // id is empty because the session already leads the list, and ShowRecognitionResult skips
        // that first entry for this engine.
        ShowRecognitionResult(list, "", "0");
    };
    std::weak_ptr<int> alive = m_life;
    if (Ui)
        Ui->Post([alive, run] {
            if (!alive.expired())
                run();
        });
    else
        run();
}

void TSaleRecognition::OnAiRecognizeResultV2(const platform::recognition::TSnackRecognizeResult &result)
{
    auto run = [this, result] {
        auto &state = params::Recognition();
        if (Checkout()) {
            core::LogDebug("中止识别处理");
            return;
        }
        core::LogDebug("ai_v2:" + std::to_string(result.Code) + "; sessionId:" + result.SessionId);
        // One picture download at a time: a result that arrives during a download is dropped, and
        // clearing the last result lets the next one count as new.
        if (state.AiDownloadsRunning() > 0) {
            state.SetAiLastShownResult({});
            return;
        }
        if (result.Code != 0) {
            ShowAlertTip(result.Code == 2001 ? "AI摄像头异常，正在重试。若长时间未恢复，请插拔摄像头。"
                                             : "AI识别异常，错误代码：" + std::to_string(result.Code));
            return;
        }
        // Both counts go up ahead of the early exits below, so each of those has to call countOff.
        // A missed one would make the test above drop later results, and SendAlipayAiFeedback
        // sends nothing until both counts are back at 0.
        state.AddDownload();
        ++state.AiFeedbackCounter;
        auto countOff = [&state] {
            state.EndDownload();
            if (state.AiFeedbackCounter > 0)
                --state.AiFeedbackCounter;
        };
        std::string list = result.SessionId + ",";
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < result.SpuEntries.size(); ++i) {
            const auto &entry = result.SpuEntries[i];
            core::LogDebug(std::to_string(i) + ":" + entry.SpuId + "," + entry.ImageUrl);
            if (std::find(seen.begin(), seen.end(), entry.SpuId) != seen.end())
                continue;
            seen.push_back(entry.SpuId);
            // After the session come pairs of number and picture address, each part followed by a
            // comma: "S1,77,u1,78,u2,". A reader that splits this gets a blank part at the end.
            list += entry.SpuId + "," + entry.ImageUrl + ",";
        }
        Log("ai_result_v2:" + list);
        if (list.find("empty_tray") != std::string::npos) {
            countOff();
            state.SetAiLastShownResult({});
            return;
        }
        if (seen.empty()) {
            countOff();
            Log("ai_questfid:" + result.SessionId);
            PendingSession = result.SessionId;
            return;
        }
        if (!Services) {
            countOff();
            return;
        }
        // The download counts itself off when it ends.
        const std::int64_t startMs = NowMs();
        std::weak_ptr<int> alive = m_life;
        Services->DownloadPictures(list, result.SessionId, startMs,
                                   [this, alive](bool done, const std::string &fetched, std::int64_t timeMs) {
                                       // The counter lives in the shared state, so it is lowered
                                       // even when this screen is gone. The weak pointer decides
                                       // after that whether the result is still shown.
                                       auto &shared = params::Recognition();
                                       if (shared.AiFeedbackCounter > 0)
                                           --shared.AiFeedbackCounter;
                                       if (!alive.expired())
                                           AlipayAiResultCallback(done, timeMs, fetched);
                                   });
    };
    std::weak_ptr<int> alive = m_life;
    if (Ui)
        Ui->Post([alive, run] {
            if (!alive.expired())
                run();
        });
    else
        run();
}

// --- the screen's steps --------------------------------------------------------------------------------

void TSaleRecognition::InitAlipayAi()
{
    if (!Enabled() || AiType() != kAiAlipay || !SnackDetect)
        return;
    Log("开始加载AI文件");
    // The generation read here decides which handler gets the results: OnAiRecognizeResult below
    // 2, which shows them directly, and OnAiRecognizeResultV2 from 2 on, which fetches pictures
    // first.
    const bool v2 = Level() >= 2;
    try {
        const std::filesystem::path program(m_model.Env().ProgramFolder);
        const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(program);
        const params::ISessionState *session = m_model.Env().Session;
        platform::recognition::TSnackDeviceInfo device;
        device.PartnerId = settings.Read("AiPartnerId").value_or("");
        device.CompanyName = settings.Read("AiCompanyName").value_or("");
        if (session) {
            device.TenantCode = session->BookCode();
            device.BranchNum = std::to_string(session->BranchNum());
            device.BranchName = session->BranchName();
            device.TerminalId = session->TerminalId();
        }
        platform::recognition::TSnackPathInfo paths;
        // AiImageFolder counts from generation 2 on. When it is blank, and in generation 1, the
        // folder is ai_img under the program folder.
        std::filesystem::path folder = v2 ? std::filesystem::path(settings.Read("AiImageFolder").value_or(""))
                                          : std::filesystem::path();
        if (folder.empty())
            folder = program / "ai_img";
        std::error_code error;
        // The form with an error_code reports a failure there and does not throw it, so a folder
        // that cannot be created does not end the start-up at this point.
        std::filesystem::create_directories(folder, error);
        std::filesystem::create_directories(program / "POSAiImages", error);
        paths.ImageFolder = folder.string();
        // The engine's library has to be loaded before Init is called; when loading fails the
        // method ends here and AiReady is left as it was.
        if (Services && !Services->LoadSnackDetect()) {
            Log("加载AI文件失败");
            return;
        }
        Log("完成加载AI文件");
        // The engine calls back from its own thread for as long as it runs; a screen that has
        // gone is not called.
        platform::recognition::TSnackCallbacks callbacks;
        std::weak_ptr<int> alive = m_life;
        callbacks.OnInit = [this, alive](const platform::recognition::TSnackInitStatus &status) {
            if (!alive.expired())
                OnAiInitResult(status);
        };
        if (!v2) {
            Log("开始初始化支付宝AI 1.0");
            callbacks.OnRecognize = [this, alive](const platform::recognition::TSnackRecognizeResult &result) {
                if (!alive.expired())
                    OnAiRecognizeResult(result);
            };
        } else {
            std::filesystem::create_directories(program / "POSImages", error);
            Log("开始初始化支付宝AI 2.0");
            callbacks.OnRecognize = [this, alive](const platform::recognition::TSnackRecognizeResult &result) {
                if (!alive.expired())
                    OnAiRecognizeResultV2(result);
            };
        }
        SnackDetect->Init(device, platform::recognition::TSnackAppInfo{}, paths, std::move(callbacks));
    } catch (const std::exception &e) {
        const std::string text = core::Format(v2 ? "支付宝AIV2初始化失败[%s]" : "支付宝AI初始化失败[%s]", e.what());
        core::LogError(text);
        Message(text);
    }
}

// Switches the model to new-item mode. For kAiAlipay the engine is told as well, which LeaveFrame
// ends with EndProductLaunch when NewItemModeStarted is set.
void TSaleRecognition::StartNewItemMode()
{
    Log("开始上新dll模式");
    if (AiType() == kAiAlipay && SnackDetect)
        SnackDetect->StartProductLaunch(1, 1);
    m_model.AiNewItemMode = true;
    NewItemModeStarted = true;
    Log("完成上新dll模式");
}

void TSaleRecognition::EnterFrame()
{
    if (!Enabled())
        return;
    auto &state = params::Recognition();
    if (IsNewItemMode(ShowType())) {
        if (AiType() == kAiAlipay) {
            if (state.AiReady)
                StartNewItemMode();
            m_model.MutableView().GridBackground = "AiNewItem";
        } else if (AiType() == kAiPellow && state.AiInitState > 1 && state.AiReady) {
            StartNewItemMode();
            m_model.MutableView().GridBackground = "AiNewItem";
        }
    }
    // The popup is built in advance and hidden at once, so the first result does not have to wait
    // for the form to be created.
    if (state.AiReady && ShowType() == kPopupMode && Popup) {
        Log("开始加载formrefer");
        if (Popup->EnsureAiPopup()) {
            Popup->HideAiPopup();
            Log("隐藏加载formrefer");
        }
        Log("完成加载formrefer");
    }
}

void TSaleRecognition::LeaveFrame()
{
    if (NewItemModeStarted && SnackDetect) {
        SnackDetect->EndProductLaunch();
        NewItemModeStarted = false;
    }
}

void TSaleRecognition::actAiContactExecute()
{
    if (!Services || !Services->LibraryExists(platform::recognition::kWmAceKGLibrary))
        return;
    const std::string version = Services->LibraryVersion(platform::recognition::kWmAceKGLibrary);
    if (core::CompareVersion(version, "1.0.11.4") < 0) {
        Message("此功能，AIdll版本必须在1.0.11.4以上的版本支持，请下载最新dll");
        return;
    }
    if (!params::Recognition().AiReady || !WmAce)
        return;
    Log("start_reopenCamera");
    // The same order as in Recover: camera first, crop settings second. A failure of either step
    // ends the method with that step's error text, and the crop is not tried on a camera that did
    // not reopen.
    const int reopened = WmAce->ReopenCamera(Settings.AICamera).value_or(-1);
    if (reopened != 0) {
        Message(platform::recognition::WmAceKGErrorText(reopened));
        return;
    }
    Log("end_reopenCamera");
    const int cropped = WmAce->SaveScaleSetting(Settings.AIX, Settings.AIY, Settings.AIWidth, Settings.AIHeight)
                            .value_or(-1);
    if (cropped != 0) {
        Message(platform::recognition::WmAceKGErrorText(cropped));
        return;
    }
    Log("set_SaveScaleSetting");
    Message("重连摄像头成功");
}

void TSaleRecognition::actNewAiItemExecute()
{
    params::ISessionState *session = m_model.Env().Session;
    if (!session || !session->CheckPrivilegeWithTip("AI上新", "查询"))
        return;
    if (!IsNewItemMode(ShowType())) {
        Message("非上新模式，无法上新采集数据！");
        return;
    }
    auto &state = params::Recognition();
    auto capture = [this](const model::TPosItem &item) {
        if (ShowAiItemCaptureForm)
            ShowAiItemCaptureForm(item, AiType());
    };
    if (AiType() == kAiAlipay) {
        if (Practice()) {
            Message("练习模式下不支持AI上新！");
            return;
        }
        if (!state.AiReady) {
            Message("AI未初始化完成，请稍等！");
            return;
        }
        // EnterFrame starts the mode when the engine is ready at that moment. An engine that
        // became ready later is switched here, before the first capture.
        if (!NewItemModeStarted)
            StartNewItemMode();
        const model::TPosOrderDetail *line = m_model.CurrentLine();
        if (line && line->PeekPosItem())
            capture(*line->PeekPosItem());
        return;
    }
    if (AiType() != kAiPellow)
        return;
    if (Practice()) {
        Message("练习模式下不支持AI识别！");
        return;
    }
    if (!state.AiReady) {
        Message("AI未初始化完成，请稍等！");
        return;
    }
    if (Level() <= 1) {
        Message("AI动态库版本过低， 无法使用此功能！");
        return;
    }
    const model::TPosOrderDetail *line = m_model.CurrentLine();
    if (!line)
        return;
    const model::TPosItem *item = line->PeekPosItem();
    if (!item) {
        Message("未找到商品，请重试！");
        return;
    }
    if (IsMadeToOrderType(item->ItemType)) {
        Message("商品为制单组合商品，无法上新采集！");
        return;
    }
    capture(*item);
}

// --- the feedback ---------------------------------------------------------------------------------------

void TSaleRecognition::LineAdded(const model::TPosOrderDetail &line, bool weighed, const std::string &scannedCode)
{
    // Feedback goes out once per recognition: AiLineInfo is cleared after the report, so the
    // following line finds it empty. A line that was not weighed sends nothing and leaves the
    // result in place for the next one. pending is a copy, so clearing the state does not change
    // it.
    if (!Enabled())
        return;
    auto &state = params::Recognition();
    const std::string pending = state.AiLineInfo();
    if (pending.empty())
        return;
    if (AiType() == kAiPellow) {
        if (!weighed)
            return;
        SendWmAceKGFeedback(pending, line);
        state.SetAiLineInfo({});
    } else if (AiType() == kAiAlipay) {
        ButtonResult = false;
        if (!weighed)
            return;
        SendAlipayAiFeedback(pending, line, weighed, scannedCode);
        state.SetAiLineInfo({});
    } else if (AiType() == kAiCamera) {
        if (!weighed)
            return;
        SendCameraServiceFeedback(pending, line);
        state.SetAiLineInfo({});
    }
}

// Searches all entries for the sold number, kit numbers included, and takes the last entry as the
// session. For pending "101,102,S1,900,S1" and a sold 900 the match is at index 3, so the position
// becomes 4 and the session is S1.
void TSaleRecognition::SendWmAceKGFeedback(const std::string &pending, const model::TPosOrderDetail &line)
{
    const std::vector<std::string> entries = RecogSplit(pending, ',');
    const std::string num = std::to_string(line.ItemNum);
    bool hit = false;
    auto &state = params::Recognition();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (RecogTrim(entries[i]) == num) {
            hit = true;
            // Another value than -1 was set earlier, for example by PanelClick, and is kept
            // because it says which picture was chosen.
            if (state.AiChosenPosition == -1)
                state.AiChosenPosition = static_cast<int>(i) + 1;
            break;
        }
    const std::string id = entries.empty() ? std::string() : RecogTrim(entries.back());
    const model::TPosItem *item = line.PeekPosItem();
    // At generation 2 Mixed is reported as false even for these item types.
    const bool kit = item && IsMadeToOrderType(item->ItemType) && Level() != 2;
    Log("1:" + num + " 2:" + id + " 3:" + (hit ? "True" : "False") + " 4:" + (kit ? "True" : "False"));
    if (!Services)
        return;
    TWmAceFeedback feedback;
    feedback.ItemNum = num;
    feedback.SessionId = id;
    feedback.Hit = hit;
    feedback.Mixed = kit;
    feedback.Name = item ? item->ItemName : line.OrderDetailItem;
    Services->SendWmAceFeedback(feedback);
}

// The first entry is the session. From generation 2 on the last one is the time added by
// AppendAlipayTime: "S1,77,5000" gives session S1 and time 5000. The session is returned to the
// caller even when no feedback is sent.
std::string TSaleRecognition::SendAlipayAiFeedback(const std::string &pending, const model::TPosOrderDetail &line,
                                                   bool weighed, const std::string &scannedCode)
{
    const std::vector<std::string> entries = RecogSplit(pending, ',');
    const std::string requestId = entries.empty() ? std::string() : RecogTrim(entries.front());
    if (pending.find("empty_tray") != std::string::npos)
        return requestId;
    const model::TPosItem *item = line.PeekPosItem();
    const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
    std::string code = anyCard && item ? RecogTrim(item->ItemCode) : std::to_string(line.ItemNum);
    std::string name = item ? item->ItemName : line.OrderDetailItem;
    bool hit = false;
    // An item that came in by a scanned code counts as no hit, even when its number is among the
    // entries. The search starts at 1 because entry 0 is the session.
    if (scannedCode.empty())
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (RecogTrim(entries[i]) == code)
                hit = true;
    std::string id;
    if (Level() >= 2) {
        id = entries.empty() ? std::string() : RecogTrim(entries.back());
        // The last entry serves as a time when it consists of digits alone. Anything else, such as
        // a session left at the end, is replaced by the current time.
        bool numeric = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
        if (id.empty() || id.find("SnackRecognize") != std::string::npos || !numeric)
            id = std::to_string(NowMs());
        // The report names the made-to-order kit instead of its component. hit was settled above
        // with the code of the line itself, so the order of the two steps matters.
        if (const params::TPosItemPtr made = params::FindMadeKitItemByComponent(line.ItemNum)) {
            name = made->ItemName;
            code = anyCard ? RecogTrim(made->ItemCode) : std::to_string(made->ItemNum);
        }
    }
    auto &state = params::Recognition();
    // Nothing is sent while a picture download is running or still counted in AiFeedbackCounter.
    if (state.AiFeedbackCounter <= 0 && state.AiDownloadsRunning() <= 0) {
        Log("1:" + code + " 2:" + requestId + " 3:" + (hit ? "True" : "False") + " 4:" + id + " 5:" +
            (weighed ? "True" : "False"));
        if (Services) {
            TAlipayFeedback feedback;
            feedback.ItemCode = code;
            feedback.SessionId = requestId;
            feedback.Hit = hit;
            feedback.Name = name;
            feedback.Weighed = weighed;
            // A number of up to 18 digits fits in long long, so stoll cannot overflow here. A
            // longer id, or the empty one of generation 1, is replaced by the current time.
            feedback.TimeMs = id.empty() || id.size() > 18 ? NowMs() : std::stoll(id);
            Services->SendAlipayFeedback(feedback);
        }
        if (IsNewItemMode(ShowType()))
            Tip("商品录入成功！");
    }
    return requestId;
}

void TSaleRecognition::SendCameraServiceFeedback(const std::string &pending, const model::TPosOrderDetail &line)
{
    const std::vector<std::string> parts = RecogSplit(pending, ';');
    // A missing field reads as empty, so a short pending text leaves feedback fields blank instead
    // of reading past the end of parts.
    auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    const model::TPosItem *item = line.PeekPosItem();
    TCameraFeedback feedback;
    feedback.SessionId = part(0);
    feedback.OriginGoodsIds = part(1);
    feedback.DisplayId = part(2);
    feedback.DisplayName = part(3);
    feedback.DisplayType = part(4);
    // The display fields above describe what was offered and the settle fields what was sold. Both
    // are sent, so a choice that differs from the offer can be seen in one record.
    feedback.SettleType = item && HasKitLines(*item) ? "spu" : "sku";
    feedback.SettleId = item ? item->ItemCode : std::to_string(line.ItemNum);
    feedback.SettleName = item ? item->ItemName : line.OrderDetailItem;
    Log("1:" + feedback.SettleId + " 2:" + feedback.SessionId);
    if (Services)
        Services->SendCameraFeedback(feedback);
}

// --- the display ---------------------------------------------------------------------------------------

void TSaleRecognition::AppendAlipayTime()
{
    // Puts the time of display last, where SendAlipayAiFeedback reads it. It has to come after
    // AiLineInfo was set for the result, because a later SetAiLineInfo would wipe the time.
    if (AiType() == kAiAlipay && Level() >= 2) {
        auto &state = params::Recognition();
        state.SetAiLineInfo(state.AiLineInfo() + "," + std::to_string(NowMs()));
    }
}

// Sends a result to the display of the current mode. Null and an empty list are different inputs:
// in popup mode null hides the popup without asking whether it is showing, and while the picture
// panels are busy null is ignored but an empty list is parked. In the grid modes both give a grid
// without recognised items.
void TSaleRecognition::ShowRecognizedItems(const std::vector<params::TPosItemPtr> *items, const std::string &thread)
{
    if (!Enabled())
        return;
    auto &state = params::Recognition();
    const std::string &mode = ShowType();
    if (IsPictureMode(mode)) {
        if (!Checkout())
            AppendAlipayTime();
        if (state.AiPopupState == 0) {
            FillAiImage(items, thread);
        } else if (items) {
            // The panels are busy, so the items are parked in the shared state. They are cloned,
            // which makes the parked list independent of the caller's vector and of the lists the
            // items came from.
            auto parked = std::make_shared<model::TPosItemArray>();
            for (const auto &item : *items)
                parked->Add(model::CloneOf(*item));
            state.ParkAiItems(std::move(parked));
        }
        return;
    }
    if (mode == kPopupMode) {
        if (Checkout())
            return;
        if (!items) {
            if (Popup)
                Popup->HideAiPopup();
            return;
        }
        AppendAlipayTime();
        // The popup stays away while HideResults is set. The time was added just before, so a line
        // sold in the meantime can still be reported with it.
        if (HideResults) {
            Tip("AI识别成功, 暂时隐藏AI识别结果");
            return;
        }
        if (items->empty()) {
            if (Popup && Popup->IsAiPopupShowing())
                Popup->HideAiPopup();
            return;
        }
        ShowPopupItems(*items);
        return;
    }
    if (IsNewItemMode(mode))
        return;
    const std::vector<params::TPosItemPtr> none;
    const std::vector<params::TPosItemPtr> &list = items ? *items : none;
    m_model.ItemPageBlock = 0;
    m_model.ShowItemPageButtons(1);
    // These cases draw into the separate AiGrid. The remaining modes replace the sale screen's own
    // item grid, sub-categories included.
    if (mode == kNewRegularMode || (mode == kRegularMode && AiType() == kAiAlipay)) {
        FillAiGrid(list);
        AppendAlipayTime();
    } else {
        FillItemGridWithResult(list);
    }
    Notify();
}

void TSaleRecognition::ShowPopupItems(const std::vector<params::TPosItemPtr> &items)
{
    auto &state = params::Recognition();
    auto list = std::make_shared<model::TPosItemArray>();
    for (const auto &item : items)
        list->Add(model::CloneOf(*item));
    // While AiPopupState is positive the new list is parked, and the popup keeps what it shows.
    if (state.AiPopupState > 0) {
        state.ParkAiItems(std::move(list));
        return;
    }
    if (!Popup)
        return;
    Popup->EnsureAiPopup();
    Popup->ShowAiPopupItems(list);
    state.AiPopupState = 0;
}

void TSaleRecognition::FillAiGrid(const std::vector<params::TPosItemPtr> &items)
{
    ShownItems.clear();
    TTileGrid grid;
    const model::TTouchFormStyle *style = m_model.Style();
    const int colWidth = style && style->PosItemWidth > 0 ? style->PosItemWidth : 80;
    grid.Columns = std::max(1, m_model.ItemGridWidth / colWidth);
    const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
    for (const auto &item : items) {
        if (!TerminalAllows(*item))
            continue;
        // A cell keeps a bare pointer, so ShownItems has to own the item for as long as the grid
        // shows it. That is why both are rebuilt together.
        ShownItems.push_back(item);
        TTileCell cell;
        cell.Kind = ETileKind::Item;
        cell.Item = item.get();
        grid.Cells.push_back(std::move(cell));
        if (anyCard)
            Log(core::Format("AI 识别商品[%s][%s]", item->ItemCode, item->ItemName));
    }
    const int placed = static_cast<int>(grid.Cells.size());
    // Rounds the row count up. With a width of 500 and tiles of 80 there are 6 columns, and eight
    // items make (8 + 5) / 6 = 2 rows. Four items make one row, and Columns then shrinks to 4 so
    // that it matches the tiles. With no items both stay at 1.
    m_view.AiGridRows = std::max(1, (placed + grid.Columns - 1) / grid.Columns);
    if (m_view.AiGridRows == 1)
        grid.Columns = std::max(1, placed);
    grid.Selected = 0;
    m_view.AiGrid = std::move(grid);
    ResetAiGridSelection();
}

void TSaleRecognition::FillItemGridWithResult(const std::vector<params::TPosItemPtr> &items)
{
    ShownItems.clear();
    TTileGrid grid;
    const model::TTouchFormStyle *style = m_model.Style();
    const int colWidth = style && style->PosItemWidth > 0 ? style->PosItemWidth : 80;
    grid.Columns = std::max(1, m_model.ItemGridWidth / colWidth);
    grid.RowsPerPage = m_model.ItemGrid.RowsPerPage;
    const TTileGrid &categories = m_model.CategoryGrid;
    const TTileCell *selected = categories.Selected >= 0 && categories.Selected < static_cast<int>(categories.Cells.size())
                                    ? &categories.Cells[static_cast<std::size_t>(categories.Selected)]
                                    : nullptr;
    const std::string parent = selected && selected->Category ? selected->Category->PosItemCategoryCode : "";
    // Sub-categories are placed before the items. With a category selected its children are
    // listed; with none selected the parent test is skipped. Categories with NotShowInPos are left
    // out, and so are those with PosSaleNoShowByParent that have a parent.
    for (const auto &category : m_model.TileAllCategories) {
        if (selected && RecogTrim(category->ParentCategoryCode) != RecogTrim(parent))
            continue;
        if (category->NotShowInPos || (category->PosSaleNoShowByParent && !RecogTrim(category->ParentCategoryCode).empty()))
            continue;
        TTileCell cell;
        cell.Kind = ETileKind::SubCategory;
        cell.Category = category;
        grid.Cells.push_back(std::move(cell));
    }
    for (const auto &item : items) {
        if (!TerminalAllows(*item))
            continue;
        ShownItems.push_back(item);
        TTileCell cell;
        cell.Kind = ETileKind::Item;
        cell.Item = item.get();
        grid.Cells.push_back(std::move(cell));
    }
    const int placed = static_cast<int>(grid.Cells.size());
    const int rows = std::max(1, (placed + grid.Columns - 1) / grid.Columns);
    if (rows == 1)
        grid.Columns = std::max(1, placed);
    grid.Selected = 0;
    m_model.ItemGrid = std::move(grid);
    m_model.SelectedItemCol = -1;
    m_model.SelectedItemRow = -1;
}

void TSaleRecognition::FillAiImage(const std::vector<params::TPosItemPtr> *items, const std::string &thread)
{
    auto &state = params::Recognition();
    if (AiType() == kAiPellow && state.AiPopupState != 0)
        return;
    // Marks the panels as busy, so that ShowRecognizedItems parks a result that comes meanwhile.
    // The catch below lets the reset to 0 be reached after an error; without it later results
    // would go on being parked.
    state.AiPopupState = 1;
    const std::int64_t start = NowMs();
    try {
        if (!items || items->empty()) {
            state.SetAiLastShownResult({});
            for (TAiPicturePanel &panel : m_view.Panels)
                panel = TAiPicturePanel{};
            ShownItems.clear();
        } else {
            // The loop below writes as many panels as there are items, so with one or two items
            // the panels behind them are emptied here. From three items on each panel gets a new
            // item.
            if (items->size() == 1)
                m_view.Panels[1] = m_view.Panels[2] = TAiPicturePanel{};
            else if (items->size() == 2)
                m_view.Panels[2] = TAiPicturePanel{};
            // Three panels at most: five items give the first three, in the order of the result.
            ShownItems.assign(items->begin(), items->begin() + static_cast<long>(std::min<std::size_t>(3, items->size())));
            const model::TTouchFormStyle *style = m_model.Style();
            const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
            const std::filesystem::path images = std::filesystem::path(m_model.Env().ProgramFolder) / "POSImages";
            for (std::size_t k = 0; k < ShownItems.size(); ++k) {
                const model::TPosItem &item = *ShownItems[k];
                TAiPicturePanel &panel = m_view.Panels[k];
                const std::string num = std::to_string(item.ItemNum);
                // A panel that already shows this item keeps its caption and picture, which spares
                // the file lookups when a result repeats.
                if (panel.Hint == num)
                    continue;
                panel.Hint = num;
                TTileCell cell;
                cell.Item = &item;
                panel.Caption = style ? BuildTileText(cell, *style, anyCard, nullptr).PriceLine : "*" + item.ItemCode;
                std::error_code error;
                panel.Picture.clear();
                // A known image type gives the path without a look at the disk. Otherwise the
                // extensions are tried in order and the first existing file wins. AiImageUrl comes
                // last, and counts when it names a file that exists locally.
                if (!item.PosImageType.empty()) {
                    panel.Picture = (images / (num + item.PosImageType)).string();
                } else {
                    for (const char *ext : {".jpg", ".jpeg", ".png", ".gif"})
                        if (std::filesystem::is_regular_file(images / (num + ext), error)) {
                            panel.Picture = (images / (num + ext)).string();
                            break;
                        }
                    if (panel.Picture.empty() && !item.AiImageUrl.empty() &&
                        std::filesystem::is_regular_file(std::filesystem::u8path(item.AiImageUrl.str()), error))
                        panel.Picture = item.AiImageUrl;
                }
                panel.Memo = panel.Caption + "\r\n" + item.ItemName;
            }
        }
        Log("thread" + thread + ",time_result：" + std::to_string(NowMs() - start));
    } catch (const std::exception &e) {
        core::LogError(std::string("FillAiImage  ERROR: ") + e.what());
    }
    state.AiPopupState = 0;
    Notify();
}

// request holds a bare pointer, so the caller has to keep item alive until AddPosItem returns.
// Type 3 changes the log text here and nothing in the request.
void TSaleRecognition::AddShownItem(const params::TPosItemPtr &item, int position)
{
    (void)position;
    AddItemRequest request;
    request.Item = item.get();
    request.Amount = 1;
    request.Interactive = true;
    const bool serial = item->ItemType == 3;
    Log(core::Format(serial ? "开始AI_SERIALIZED点单录入商品[%s]" : "开始AI点单录入商品[%s]", item->ItemName));
    m_model.AddPosItem(request);
    Log(core::Format(serial ? "完成AI_SERIALIZED点单录入商品[%s]" : "完成AI点单录入商品[%s]", item->ItemName));
}

void TSaleRecognition::AiGridClick(int col, int row)
{
    const TTileGrid &grid = m_view.AiGrid;
    // Cells are stored row by row: with 6 columns, column 2 of row 1 is index 8. The column is
    // checked on its own below, because column 7 of row 0 would otherwise land on a cell of the
    // next row.
    const int index = row * grid.Columns + col;
    if (col < 0 || col >= grid.Columns || index < 0 || index >= static_cast<int>(grid.Cells.size()) ||
        !grid.Cells[static_cast<std::size_t>(index)].Item) {
        m_model.FocusInput();
        return;
    }
    m_view.AiSelectedCol = col;
    m_view.AiSelectedRow = row;
    m_view.AiSelected = true;
    m_view.AiGrid.Selected = index;
    const model::TPosItem *item = grid.Cells[static_cast<std::size_t>(index)].Item;
    const auto shown = std::find_if(ShownItems.begin(), ShownItems.end(),
                                    [item](const params::TPosItemPtr &p) { return p.get() == item; });
    if (shown != ShownItems.end()) {
        // The copy keeps the item alive through AddShownItem. Should adding the line refill
        // ShownItems, the iterator would no longer be valid.
        const params::TPosItemPtr keep = *shown;
        AddShownItem(keep, index + 1);
    }
    m_model.FocusInput();
    Notify();
}

// Picks from the first row of the result grid. A column past its end just returns the focus to the
// input box.
void TSaleRecognition::actFindPosItemExecute(int column)
{
    AiGridClick(column, 0);
}

void TSaleRecognition::PanelClick(int panel)
{
    // panel counts from 1 and the array from 0. An empty panel has a blank hint, which does not
    // parse as a number and ends the click below.
    if (panel < 1 || panel > 3)
        return;
    int num = 0;
    if (!RecogParseInt(m_view.Panels[panel - 1].Hint, num))
        return;
    const params::TPosItemPtr item = FindSellableByNum(num);
    if (!item)
        return;
    // Set before the line is added, so that the position is in place when LineAdded reports the
    // sale; SendWmAceKGFeedback keeps a position other than -1.
    params::Recognition().AiChosenPosition = panel;
    AddShownItem(item, panel);
}

// Text that is not a number, or a number the till does not sell, adds nothing and gives no
// message.
void TSaleRecognition::AddRecognizedItem(const std::string &itemNumText)
{
    int num = 0;
    if (!RecogParseInt(itemNumText, num))
        return;
    const params::TPosItemPtr item = FindSellableByNum(num);
    if (!item)
        return;
    AddShownItem(item, params::Recognition().AiChosenPosition);
}

void TSaleRecognition::actShowAiItemExecute()
{
    if (Enabled() && ShowType() == kPopupMode && !Checkout() && !HideResults && AiType() == kAiAlipay && Level() >= 2 &&
        Popup)
        Popup->ReshowAiPopup();
}

void TSaleRecognition::QueryItemByText(const std::string &text)
{
    const params::ISessionState *session = m_model.Env().Session;
    const auto pos = session ? session->PosConfig() : nullptr;
    // The text goes into the input box before the action runs, because actQueryItem is started by
    // name and gets no argument. An empty text leaves the box as it is. With EnableShortcut on,
    // the text is placed and no search is started.
    if (!text.empty())
        m_model.MutableView().InputText = text;
    if (pos && pos->PosOption.EnableShortcut)
        return;
    if (m_model.RunAction)
        m_model.RunAction("actQueryItem");
    Notify();
}

void TSaleRecognition::ShortcutKey(char key)
{
    m_model.InputKeyPress(static_cast<char32_t>(key));
}

} // namespace sale
