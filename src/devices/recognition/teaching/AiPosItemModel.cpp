/*
 * Turns button presses into engine calls and keeps the captures, the display index and the view
 * data in step. A capture press sets Busy and starts one of two chains: WmAceKG detects, sends
 * feedback and uploads with a pause between the calls, while SnackDetect inserts an entry and
 * saves its picture in one go. A chain ends in AddCapture on success and in CaptureEnded on
 * failure, and both ways turn Busy off. Submitting checks the count, may send a display picture
 * and closes the form. FormShow has to run before the first press, since it resets the state and
 * grades the engine generation.
 */
#include "devices/recognition/teaching/AiPosItemModel.h"

#include "calc/TenantSwitch.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/Version.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "params/items/ItemLookup.h"
#include "params/session/RecognitionState.h"
#include "platform/MachineIdentity.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/RecognitionEngines.h"
#include "platform/symbols/ZintSymbol.h"
#include "services/retail/RetailPosRpcService.h"

#include <chrono>
#include <exception>
#include <system_error>

namespace devices::recognition {

namespace {

using platform::recognition::EngineCode;
using platform::recognition::TDetectResult;
using platform::recognition::TEntryInfo;

// The form compares its type with these two texts exactly. With another text both Pellow() and
// Alipay() are false, and a capture press ends without a picture.
constexpr const char *kTeachPellow = "PellowAI";
constexpr const char *kTeachAlipay = "支付宝AI";
// Waited before the feedback and again before the upload, so one WmAceKG capture takes at least
// 120 ms on the scheduler.
constexpr auto kTeachPause = std::chrono::milliseconds(60);
//! The largest picture an entry may claim: 64 MiB of picture bytes.
constexpr std::int64_t kTeachMaxPictureBytes = 64LL * 1024 * 1024;

// An empty code means that the call gave no number. It is written as -1, the same value the error
// text lookups fall back to.
std::string TeachCodeText(EngineCode code)
{
    return code ? std::to_string(*code) : std::string("-1");
}

std::string TeachBoolText(bool value)
{
    return value ? "True" : "False";
}

} // namespace

int TeachingEngineGeneration(const std::string &version)
{
    if (core::CompareVersion(version, "3.0.2.10") >= 0)
        return 3;
    if (core::CompareVersion(version, "3.0.2.7") >= 0)
        return 2;
    return 1;
}

// Only hooks left empty get a default, so a caller can replace one and keep the others. Engines
// and scheduler may stay null, because their users test for that; Prompt is used without a test
// and has to be set.
TFrmTouchAiPosItem::TFrmTouchAiPosItem(TAiPosItemEnv env, const model::TPosItem &item, std::string aiType)
    : m_env(std::move(env))
    , m_item(item)
    , m_aiType(std::move(aiType))
{
    // HasSession() is asked first, so without a session the switch is simply off and the tenant
    // list is not consulted.
    if (!m_env.AnyCardTenant)
        m_env.AnyCardTenant = [] { return params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType); };
    if (!m_env.CardPayDiscountTenant)
        m_env.CardPayDiscountTenant = [] {
            return params::HasSession() && calc::IsTenantIn(config::tenantlist::CardPayDiscount);
        };
    if (!m_env.RetailService)
        m_env.RetailService = [] { return services::CoRetailPosRpcService::Create(); };
    if (!m_env.NewName)
        m_env.NewName = [] { return platform::NewGuidText(); };
    // This version grades as generation 1, which means that WmAceUpload does not crop.
    if (!m_env.EngineVersion)
        m_env.EngineVersion = [] { return std::string("0.0.0.0"); };
}

// The scheduled step holds this form's pointer, so a timer still pending must be cancelled or it
// would run on a destroyed form.
TFrmTouchAiPosItem::~TFrmTouchAiPosItem()
{
    if (m_timer && m_env.Scheduler)
        m_env.Scheduler->Cancel(m_timer);
}

bool TFrmTouchAiPosItem::Alipay() const
{
    return m_aiType == kTeachAlipay;
}

bool TFrmTouchAiPosItem::Pellow() const
{
    return m_aiType == kTeachPellow;
}

// Changed is empty while no view is attached.
void TFrmTouchAiPosItem::Notify()
{
    if (Changed)
        Changed();
}

// Only the first result counts. m_result is set before the callback runs, so a second Close from
// inside Closed returns at once.
void TFrmTouchAiPosItem::Close(TAiPosItemResult result)
{
    if (m_result != TAiPosItemResult::Open)
        return;
    m_result = result;
    if (Closed)
        Closed(result);
}

void TFrmTouchAiPosItem::FormShow()
{
    m_captures.clear();
    m_display = -1;
    m_view = TAiPosItemView{};
    m_view.ItemLabel = m_item.ItemName;
    params::TPosItemPtr parent;
    // CardPayDiscount tenants get a branch kit if there is one; everybody else, and they too when
    // none is found, get the ordinary kit. Item "A" in kit "B" is labelled "A--B", without a kit
    // just "A".
    if (m_env.CardPayDiscountTenant())
        parent = params::FindBranchKitItemByComponent(m_item.ItemNum);
    if (!parent)
        parent = params::FindKitItemByComponent(m_item.ItemNum);
    if (parent)
        m_view.ItemLabel = m_item.ItemName + "--" + parent->ItemName;
    // The generation lives in the shared recognition state and is graded only while it is still 0,
    // so the version is not asked for again once a value is there. WmAceUpload reads it to decide
    // on cropping.
    auto &state = params::Recognition();
    if (Pellow() && state.AiEngineGeneration() == 0)
        state.SetAiEngineGeneration(TeachingEngineGeneration(m_env.EngineVersion()));
    RefreshCards();
    Notify();
}

// Works the buttons out from Busy and the number of captures, so it must run after m_captures has
// changed. With 4 captures submitting is off and with 5 it is on; with 10 capturing is off and
// submitting stays on.
void TFrmTouchAiPosItem::SetBusy(bool busy)
{
    m_view.Busy = busy;
    m_view.CaptureEnabled = !busy && static_cast<int>(m_captures.size()) < kMaxTeachingCaptures;
    m_view.SubmitEnabled = !busy && m_captures.size() > 4;
    m_view.ExitEnabled = !busy;
}

// Returns at once and runs the next step later. Without a scheduler the step runs immediately,
// inside this call.
void TFrmTouchAiPosItem::Pause(std::function<void()> next)
{
    if (!m_env.Scheduler) {
        next();
        return;
    }
    m_timer = m_env.Scheduler->After(kTeachPause, [this, next = std::move(next)] {
        // Cleared before the step runs, because the step may start a pause of its own. Clearing
        // afterwards would wipe out the new timer and the destructor could no longer cancel it.
        m_timer = 0;
        next();
    });
}

void TFrmTouchAiPosItem::actSxcjExecute()
{
    if (m_view.Busy || static_cast<int>(m_captures.size()) >= kMaxTeachingCaptures)
        return;
    // Set and shown before the engine is called. The WmAceKG chain returns here while its later
    // steps still wait on the scheduler, and Busy is what keeps a second capture, a deletion or a
    // submission out until they are done.
    SetBusy(true);
    Notify();
    if (Pellow() && m_env.WmAce)
        CaptureWmAce();
    else if (Alipay() && m_env.SnackDetect)
        CaptureSnack();
    else
        CaptureEnded();
}

// Every way out of a capture has to come through here, or Busy stays set and the form remains
// locked.
void TFrmTouchAiPosItem::CaptureEnded()
{
    SetBusy(false);
    Notify();
}

// Zero alone is success; an empty code counts as a failure with -1. The form is unlocked before
// the message is shown, and the caller must return when this gives true.
bool TFrmTouchAiPosItem::WmAceStepFailed(EngineCode code, const std::string &label)
{
    if (code && *code == 0)
        return false;
    const std::string reason = platform::recognition::WmAceKGErrorText(code.value_or(-1));
    core::LogInfo(label + TeachCodeText(code) + " 原因：" + reason);
    CaptureEnded();
    m_env.Prompt->message(label + reason);
    return true;
}

void TFrmTouchAiPosItem::CaptureWmAce()
{
    TDetectResult detected;
    const EngineCode code = m_env.WmAce->AutoDetectWithPic(detected);
    core::LogInfo("new_result_code:" + TeachCodeText(code));
    if (WmAceStepFailed(code, "采集图片失败:"))
        return;
    const std::string itemNum = std::to_string(m_item.ItemNum);
    core::LogInfo("item:" + detected.Goods + "; pic:" + detected.PicturePath + "; sessionid:" + detected.Session +
                  "; select:" + itemNum);
    const bool hit = detected.Goods.find(itemNum) != std::string::npos;
    // The result is copied into the step, since the local is gone by the time the timer fires.
    Pause([this, detected, hit] { WmAceFeedBack(detected, hit); });
}

// The second step ties the chosen item to the session of the detection. If it fails, the chain
// stops before the upload and no card is filled.
void TFrmTouchAiPosItem::WmAceFeedBack(TDetectResult detected, bool hit)
{
    const std::string itemNum = std::to_string(m_item.ItemNum);
    core::LogInfo("item:" + m_item.ItemName + "; hit:" + TeachBoolText(hit) + "; sessionid:" + detected.Session +
                  "; select:" + itemNum);
    const EngineCode code = m_env.WmAce->SetFeedBack(itemNum, detected.Session, hit, m_item.ItemName);
    if (WmAceStepFailed(code, "回调识别结果失败:"))
        return;
    Pause([this, detected = std::move(detected)] { WmAceUpload(detected); });
}

// The last step. The capture joins the list only once its upload has succeeded; a failed crop is
// merely logged, and the capture then keeps the full picture.
void TFrmTouchAiPosItem::WmAceUpload(TDetectResult detected)
{
    const std::string itemNum = std::to_string(m_item.ItemNum);
    const EngineCode code = m_env.WmAce->UploadSingleData(itemNum, m_env.TenantCode, detected.Session);
    if (WmAceStepFailed(code, "上传识别结果失败:"))
        return;
    TAiCapture capture;
    capture.SessionId = detected.Session;
    capture.PicturePath = detected.PicturePath;
    capture.Picture = detected.PicturePath;
    if (params::Recognition().AiEngineGeneration() == 3) {
        // The middle three fifths of the configured camera rectangle.
        const int w = (m_env.AIWidth * 3) / 5;
        const int h = (m_env.AIHeight * 3) / 5;
        // One fifth is skipped on the left and at the top, then the camera offset is added. With
        // AIWidth 640 and AIX 100, w is 384 and x is 128 + 100 = 228, which leaves 128 on the
        // right as well.
        const int x = m_env.AIWidth / 5 + m_env.AIX;
        const int y = m_env.AIHeight / 5 + m_env.AIY;
        core::LogInfo(core::Format("x:%d;y:%d;width:%d;height:%d", m_env.AIX, m_env.AIY, w, h));
        std::string cropped;
        const EngineCode crop = m_env.WmAce->CropPicture(x, y, w, h, detected.PicturePath, cropped);
        if (crop && *crop == 0) {
            capture.PicturePath = cropped;
            capture.Picture = cropped;
            core::LogInfo("cut_page:" + cropped);
        } else {
            core::LogError("cropPicture_error::" + TeachCodeText(crop) + " 原因：" +
                           platform::recognition::WmAceKGErrorText(crop.value_or(-1)));
        }
    }
    AddCapture(std::move(capture), detected.PicturePath);
}

// Runs from start to end in one call, without pauses. Each failure unlocks the form, shows a timed
// message and leaves the list of captures as it was.
void TFrmTouchAiPosItem::CaptureSnack()
{
    platform::recognition::TSnackEntry entry;
    // The SkuId stands for the item and the SpuId for the kit it belongs to, or for the item again
    // if it is in none. AnyCard tenants use item codes and made kits, the others item numbers and
    // ordinary kits: item 12 in kit 90 gives "12" and "90", without a kit "12" twice.
    const bool anyCard = m_env.AnyCardTenant();
    entry.SkuId = anyCard ? m_item.ItemCode : std::to_string(m_item.ItemNum);
    entry.SkuName = m_item.ItemName;
    if (anyCard) {
        const params::TPosItemPtr made = params::FindMadeKitItemByComponent(m_item.ItemNum);
        entry.SpuId = made ? made->ItemCode : m_item.ItemCode;
        entry.SpuName = made ? made->ItemName : m_item.ItemName;
    } else {
        const params::TPosItemPtr kit = params::FindKitItemByComponent(m_item.ItemNum);
        entry.SpuId = std::to_string(kit ? kit->ItemNum : m_item.ItemNum);
        entry.SpuName = kit ? kit->ItemName : m_item.ItemName;
    }
    entry.Flag1 = 1;
    entry.Flag2 = 1;
    // Kept for SubmitDisplayCapture, which needs the id long after this entry is gone.
    m_spuId = entry.SpuId;

    std::optional<TEntryInfo> inserted = m_env.SnackDetect->InsertEntry(entry);
    const std::string codeText = inserted ? std::to_string(inserted->Code) : std::string("-1");
    if (!inserted || inserted->Code != 0) {
        core::LogInfo("采集图片失败:" + codeText);
        CaptureEnded();
        m_env.Prompt->timedMessage("采集图片失败:" + platform::recognition::SnackDetectErrorText(codeText), true);
        return;
    }
    // The size the engine claims is checked before a byte is copied: a picture that cannot be
    // there is refused, and the capture is not taken.
    const std::int64_t bytes = static_cast<std::int64_t>(inserted->Width) * inserted->Height * 3;
    // A picture of 640 × 480 needs 640 * 480 * 3 = 921600 bytes. A shorter buffer is refused; a
    // longer one passes and is cut to that length by the copy below.
    if (inserted->Width <= 0 || inserted->Height <= 0 || bytes > kTeachMaxPictureBytes ||
        static_cast<std::int64_t>(inserted->Picture.size()) < bytes) {
        core::LogError(core::Format("采集图片失败:%s 图片大小[%d×%d]与数据[%d]不符", codeText, inserted->Width,
                                    inserted->Height, static_cast<int>(inserted->Picture.size())));
        CaptureEnded();
        m_env.Prompt->timedMessage("采集图片失败:" + codeText, true);
        return;
    }
    TEntryInfo own;
    own.SessionId = inserted->SessionId;
    own.Width = inserted->Width;
    own.Height = inserted->Height;
    own.Picture.assign(inserted->Picture.begin(), inserted->Picture.begin() + static_cast<std::ptrdiff_t>(bytes));
    own.Code = 0;
    core::LogInfo("session_id:" + own.SessionId + "; sku_id:" + entry.SkuId + "; spu_id:" + entry.SpuId);
    std::filesystem::path file;
    if (!SaveEntryPicture(own, file)) {
        CaptureEnded();
        m_env.Prompt->timedMessage("采集图片失败:" + codeText, true);
        return;
    }
    TAiCapture capture;
    capture.SessionId = own.SessionId;
    capture.Picture = file;
    capture.PicturePath = file;
    capture.Entry = std::move(own);
    // Both values are taken before the move empties the capture. The old size is the index the new
    // capture will get.
    const std::size_t index = m_captures.size();
    const std::string session = capture.SessionId;
    AddCapture(std::move(capture), file);
    core::LogInfo("采集数据；" + std::to_string(index) + " - session_id:" + session);
}

bool TFrmTouchAiPosItem::SaveEntryPicture(const TEntryInfo &entry, std::filesystem::path &file)
{
    // Only a name of our own reaches the file system: nothing the engine or the item says.
    const std::filesystem::path folder = m_env.ProgramDir / kAlipayPictureFolder;
    // This overload reports a file system error in the variable instead of throwing. The result of
    // the write below decides whether the picture counts as saved.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    file = folder / (m_env.NewName() + ".jpg");
    platform::symbols::RgbPicture picture;
    picture.width = entry.Width;
    picture.height = entry.Height;
    picture.rgb = entry.Picture;
    if (platform::symbols::WriteBmp24(picture, file))
        return true;
    core::LogError("采集图片保存失败:" + file.string());
    return false;
}

// The capture is stored first, because the cards and the button states are both worked out from
// m_captures. CaptureEnded then notifies once for all the changes together.
void TFrmTouchAiPosItem::AddCapture(TAiCapture capture, std::filesystem::path preview)
{
    m_view.Preview = std::move(preview);
    m_captures.push_back(std::move(capture));
    RefreshCards();
    CaptureEnded();
}

// Rebuilds each card from its defaults, so a card whose capture has moved or gone shows nothing
// stale. The view sees it only after Notify.
void TFrmTouchAiPosItem::RefreshCards()
{
    for (int k = 0; k < kMaxTeachingCaptures; ++k) {
        TCaptureCardView &card = m_view.Cards[static_cast<std::size_t>(k)];
        card = TCaptureCardView{};
        if (!HoldsCapture(k))
            continue;
        const TAiCapture &capture = m_captures[static_cast<std::size_t>(k)];
        card.Picture = capture.Picture;
        card.Hint = capture.PicturePath.string();
        card.DeleteVisible = true;
        card.Display = k == m_display;
        card.Label = card.Display ? "展示图" : "设为展示图";
    }
}

void TFrmTouchAiPosItem::DeleteCapture(int k)
{
    if (m_view.Busy || !HoldsCapture(k))
        return;
    const std::string session = m_captures[static_cast<std::size_t>(k)].SessionId;
    // The engine's entry goes first. If it cannot be removed, the capture stays, so that the cards
    // and the engine still agree. For WmAceKG only the local record is dropped.
    if (Alipay() && m_env.SnackDetect) {
        core::LogInfo("删除采集数据：" + session);
        const EngineCode code = m_env.SnackDetect->RemoveEntry(session);
        if (!platform::recognition::RemoveEntryDone(code)) {
            const std::string codeText = code ? std::to_string(*code) : std::string();
            m_env.Prompt->message("删除采集图片失败:" + codeText + "," +
                                  platform::recognition::SnackDetectErrorText(codeText));
            return;
        }
    }
    m_captures.erase(m_captures.begin() + k);
    core::LogInfo("1:" + std::to_string(m_captures.size()) + " ; 2:" + std::to_string(k) + " ; 3:" +
                  std::to_string(m_display));
    // The display index follows its capture. If capture 4 is on display, deleting 2 makes it 3,
    // deleting 4 leaves none (-1), and deleting 6 changes nothing.
    if (k == m_display)
        m_display = -1;
    else if (k < m_display)
        --m_display;
    // Only logs the captures that moved down one place; the erase above has already moved them.
    for (std::size_t i = static_cast<std::size_t>(k); i < m_captures.size(); ++i) {
        core::LogInfo("调整数据；" + std::to_string(i) + " - session_id:" + m_captures[i].SessionId);
        core::LogInfo("next:" + std::to_string(i + 1));
    }
    RefreshCards();
    // Called for the new count: going from 5 to 4 turns submitting off, going from 10 to 9 turns
    // capturing on again.
    SetBusy(false);
    Notify();
}

// Only marks the capture, replacing an earlier choice. Nothing is sent until the form is
// submitted.
void TFrmTouchAiPosItem::SelectDisplayCapture(int k)
{
    if (m_view.Busy || !HoldsCapture(k))
        return;
    m_display = k;
    RefreshCards();
    Notify();
}

void TFrmTouchAiPosItem::actSaveExecute()
{
    if (m_view.Busy)
        return;
    const int count = static_cast<int>(m_captures.size());
    // Tested again here because SubmitEnabled only drives the button and does not stop a direct
    // call.
    if (count <= 4) {
        m_env.Prompt->message("请采集5个照片！");
        return;
    }
    if (count > kMaxTeachingCaptures) {
        m_env.Prompt->message("请采集10个照片！");
        return;
    }
    // Without a chosen display picture, "支付宝AI" just reports success, while "PellowAI" offers to
    // take the first capture.
    if (Alipay()) {
        if (m_display < 0)
            m_env.Prompt->message("提交成功！");
        else
            SubmitDisplayCapture(m_display, "提交成功");
    } else if (Pellow()) {
        if (m_display >= 0)
            SubmitDisplayCapture(m_display, "提交成功");
        else if (m_env.Prompt->confirm(
                     core::Format("商品[%s]未存在图片，是否设置第一张图片为展示图片信息？", m_item.ItemName)))
            SubmitDisplayCapture(0, "提交成功");
        else
            m_env.Prompt->message("提交成功！");
    }
    // Reached even if the display picture could not be set: the captures went to the engine one by
    // one as they were taken, so the teaching itself stands.
    Close(TAiPosItemResult::Ok);
}

// Sends the picture in the engine's own way: "PellowAI" uploads the file as Base64 to the retail
// server, "支付宝AI" hands the stored entry to the engine under m_spuId. After a failure k stays
// marked, and closing is left to the caller.
void TFrmTouchAiPosItem::SubmitDisplayCapture(int k, const std::string &text)
{
    if (!HoldsCapture(k))
        return;
    m_display = k;
    core::LogInfo("upload_image:" + std::to_string(k));
    const TAiCapture &capture = m_captures[static_cast<std::size_t>(k)];
    if (Pellow()) {
        if (!capture.PicturePath.empty()) {
            // Reading the file, creating the client and uploading may each throw. Catching it here
            // lets actSaveExecute go on and close the form.
            try {
                services::json::TPosImageUpload image;
                image.ItemNum = m_item.ItemNum;
                image.FileSuffix = "jpg";
                image.FileContent = core::FileToBase64(capture.PicturePath);
                m_env.RetailService()->UploadImage(m_env.TenantCode, image);
            } catch (const std::exception &e) {
                RefreshCards();
                Notify();
                m_env.Prompt->message(std::string("提交成功，设为展示图失败: ") + e.what());
                return;
            }
            core::LogInfo("图片上传成功");
        }
    } else if (Alipay() && m_env.SnackDetect && capture.Entry) {
        const TEntryInfo &entry = *capture.Entry;
        core::LogInfo("设置展示图：" + m_spuId + "; size:" + std::to_string(entry.Picture.size()));
        TEntryInfo sent = entry;
        sent.Code = 0;
        const auto result = m_env.SnackDetect->SetSpuCompositeImg(m_spuId, {sent});
        // No result at all is treated as code -1, hence as a failure.
        const int code = result ? result->Code : -1;
        if (code != 0) {
            core::LogError("设为展示图片异常:" + std::to_string(code));
            RefreshCards();
            Notify();
            m_env.Prompt->message("设为展示图片异常:" + std::to_string(code));
            return;
        }
        core::LogInfo("设置成功！");
    }
    RefreshCards();
    Notify();
    core::LogInfo("项目选择成功");
    m_env.Prompt->message(text + "，设为展示图成功");
}

void TFrmTouchAiPosItem::actExitExecute()
{
    // While a capture is under way the exit is ignored without a question, so the chain can finish
    // first.
    if (m_view.Busy)
        return;
    if (m_env.Prompt->confirm("退出当前商品需重新采集,确定退出吗?"))
        Close(TAiPosItemResult::Cancel);
}

} // namespace devices::recognition
