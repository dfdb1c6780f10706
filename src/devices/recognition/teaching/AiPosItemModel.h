// Teaching the camera an item it does not know ("商品选择"): the cashier lays the item on the
// scale, takes five to ten pictures from different angles and submits them, optionally with one
// of them as the item's display picture. "PellowAI" (WmAceKG) uploads each picture to the learned
// data at once; "支付宝AI" (SnackDetectSolution) keeps each picture as an entry of the engine.
// No widgets: the Qt view shows View() and forwards the clicks; it repaints after each change.
//
// Each capture is one record (its picture, session id, picture file and engine entry), so that
// deleting a capture moves all of a capture's parts together. The pauses between the WmAceKG
// calls run on the scheduler with every button off, so the user-interface thread never sleeps.
#pragma once

#include "model/items.h"
#include "platform/recognition/RecognitionEngines.h"
#include "platform/recognition/RecognitionRecords.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core
namespace services {
class IRetailPosRpcService;
}

namespace devices::recognition {

inline constexpr int kMaxTeachingCaptures = 10;
//! The folder of the pictures of the payment platform's entries, in the program folder.
inline constexpr const char *kAlipayPictureFolder = "AlipayPOSImages";

struct TAiPosItemEnv
{
    platform::recognition::IWmAceEngine *WmAce = nullptr;
    platform::recognition::ISnackDetectEngine *SnackDetect = nullptr;
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    //! The program folder (absolute).
    std::filesystem::path ProgramDir;
    //! The till's tenant code (system book code).
    std::string TenantCode;
    //! Config.xml's camera rectangle.
    int AIX = 0;
    int AIY = 0;
    int AIWidth = 0;
    int AIHeight = 0;
    //! The file version of WmAceKG-x86.dll ("0.0.0.0" unless set).
    std::function<std::string()> EngineVersion;
    //! The retail POS server's client (default: over the host's callers).
    std::function<std::unique_ptr<services::IRetailPosRpcService>()> RetailService;
    //! The tenant switches (default: the session's lists).
    std::function<bool()> AnyCardTenant;
    std::function<bool()> CardPayDiscountTenant;
    //! A new file name stem (default: a new GUID text).
    std::function<std::string()> NewName;
};

//! One capture card.
struct TCaptureCardView
{
    //! The picture shown; empty while the card is empty.
    std::filesystem::path Picture;
    //! The picture file of the capture (the card's hint).
    std::string Hint;
    //! "待采集", "设为展示图" (black) or "展示图" (white on a blue panel).
    std::string Label = "待采集";
    bool DeleteVisible = false;
    //! The panel of the display capture: blue; the others have the button-face colour.
    bool Display = false;
};

struct TAiPosItemView
{
    std::string Info = "请变换角度和位置后拍照，至少5张。";
    std::string ItemLabel;
    //! The last capture's uncropped picture.
    std::filesystem::path Preview;
    std::array<TCaptureCardView, kMaxTeachingCaptures> Cards;
    bool CaptureEnabled = true; //!< "拍照"
    bool SubmitEnabled = false; //!< "提交"
    bool ExitEnabled = true;    //!< "退出"
    //! A capture is under way: no button works.
    bool Busy = false;
};

//! One capture: the picture on its card, its session, its picture file and, for the payment
//! platform's engine, its entry with its own copy of the picture bytes.
struct TAiCapture
{
    std::filesystem::path Picture;
    std::string SessionId;
    std::filesystem::path PicturePath;
    std::optional<platform::recognition::TEntryInfo> Entry;
};

enum class TAiPosItemResult { Open, Ok, Cancel };

class TFrmTouchAiPosItem
{
public:
    //! The item is not owned and outlives the form.
    TFrmTouchAiPosItem(TAiPosItemEnv env, const model::TPosItem &item, std::string aiType);
    ~TFrmTouchAiPosItem();
    TFrmTouchAiPosItem(const TFrmTouchAiPosItem &) = delete;
    TFrmTouchAiPosItem &operator=(const TFrmTouchAiPosItem &) = delete;

    void FormShow();
    //! "拍照".
    void actSxcjExecute();
    //! "提交".
    void actSaveExecute();
    //! "退出".
    void actExitExecute();
    //! The delete button of card k (0 to 9).
    void DeleteCapture(int k);
    //! A tap on the label of card k.
    void SelectDisplayCapture(int k);
    //! Makes capture k the item's display picture; `text` + "，设为展示图成功" on success.
    void SubmitDisplayCapture(int k, const std::string &text);

    const TAiPosItemView &View() const { return m_view; }
    const std::vector<TAiCapture> &Captures() const { return m_captures; }
    int DisplayIndex() const { return m_display; }
    const std::string &SpuId() const { return m_spuId; }
    TAiPosItemResult Result() const { return m_result; }

    //! Called after every change of View().
    std::function<void()> Changed;
    //! Called once when the form closes with its result.
    std::function<void(TAiPosItemResult)> Closed;

private:
    void CaptureWmAce();
    //! True when the WmAceKG call failed: logged and shown with its label, the step ended.
    bool WmAceStepFailed(platform::recognition::EngineCode code, const std::string &label);
    void WmAceFeedBack(platform::recognition::TDetectResult detected, bool hit);
    void WmAceUpload(platform::recognition::TDetectResult detected);
    void CaptureSnack();
    bool SaveEntryPicture(const platform::recognition::TEntryInfo &entry, std::filesystem::path &file);
    void AddCapture(TAiCapture capture, std::filesystem::path preview);
    void CaptureEnded();
    void RefreshCards();
    void SetBusy(bool busy);
    bool HoldsCapture(int k) const { return k >= 0 && k < static_cast<int>(m_captures.size()); }
    bool Alipay() const;
    bool Pellow() const;
    void Close(TAiPosItemResult result);
    void Notify();
    void Pause(std::function<void()> next);

    TAiPosItemEnv m_env;
    const model::TPosItem &m_item;
    std::string m_aiType;
    std::vector<TAiCapture> m_captures;
    int m_display = -1;
    std::string m_spuId;
    TAiPosItemView m_view;
    TAiPosItemResult m_result = TAiPosItemResult::Open;
    std::uint64_t m_timer = 0;
};

//! The generation of WmAceKG-x86.dll that the teaching form grades from its file version:
//! 3 from "3.0.2.10", 2 from "3.0.2.7", else 1.
int TeachingEngineGeneration(const std::string &version);

} // namespace devices::recognition
