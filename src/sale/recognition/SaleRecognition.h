// Camera recognition on the sale screen: what starts a recognition (the cashier's button, the
// weight on the scale, the payment platform's engine by itself), how the engines' item numbers
// and codes become sellable items, where the candidates are shown (tiles, the AI grid, three
// picture panels or the popup), and the feedback of the item really sold. A recognition never
// adds an item by itself: only a touch, a key or the cashier's own entry does. Everything here
// runs on the user-interface thread; the engines' and workers' answers arrive through the
// dispatcher. No widgets.
#pragma once

#include "model/items.h"
#include "model/sales.h"
#include "params/items/ItemLookup.h"
#include "platform/recognition/AiItemPopup.h"
#include "platform/recognition/RecognitionEngines.h"
#include "platform/scale/IScale.h"
#include "sale/SalePorts.h"
#include "sale/Tiles.h"
#include "sale/recognition/RecognitionPorts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IDispatcher;
} // namespace core

namespace sale {

class TSaleScreenModel;
struct TSaleEnv;

inline constexpr const char *kAiPellow = "PellowAI";
inline constexpr const char *kAiAlipay = "支付宝AI";
inline constexpr const char *kAiCamera = "第四范式";

//! The AI status shape: none, red after an engine error (the code as its hint), green after a
//! recognition.
struct TAiStatusShape
{
    enum class EColor
    {
        None,
        Red,
        Green,
    };
    EColor Color = EColor::None;
    std::string Hint;
    static constexpr unsigned kRed = 0xF95E5A;   // 249, 94, 90
    static constexpr unsigned kGreen = 0x09B765; // 9, 183, 101
};

//! One picture panel.
struct TAiPicturePanel
{
    //! The item number shown; empty when none.
    std::string Hint;
    std::string Caption;
    std::string Memo;
    std::string Picture;
};

//! What the recognition shows on the sale screen.
struct TRecognitionView
{
    //! asgAiPosItem: its cells (items), columns and rows, and the cell selected.
    TTileGrid AiGrid;
    int AiGridRows = 1;
    int AiSelectedCol = -1;
    int AiSelectedRow = -1;
    bool AiSelected = false;
    TAiPicturePanel Panels[3];
    TAiStatusShape Shape;
    //! The red alert tip (lblPosTips); empty: none.
    std::string AlertTip;
};

class TSaleRecognition final : public platform::recognition::IAiPopupHost, public IRecognitionFeedback
{
public:
    explicit TSaleRecognition(TSaleScreenModel &model);

    //! Takes the settings and ports below from the screen's environment (at construction, and
    //! again when the shell hands the screen new device ports).
    void TakePorts(const TSaleEnv &env);

    // --- settings and ports (set by the shell) ------------------------------------------------
    TRecognitionSettings Settings;
    platform::recognition::IWmAceEngine *WmAce = nullptr;
    platform::recognition::ISnackDetectEngine *SnackDetect = nullptr;
    platform::recognition::IAiItemPopup *Popup = nullptr;
    IRecognitionServices *Services = nullptr;
    core::IDispatcher *Ui = nullptr;
    //! The clock of AITime and the Alipay times (null: the system clock).
    std::shared_ptr<const core::IClock> Clock;
    //! The teaching form of a new item (null: there is no camera to teach).
    std::function<void(const model::TPosItem &, const std::string &aiType)> ShowAiItemCaptureForm;
    //! The random request ids of the camera service (null: a new GUID).
    std::function<std::string()> NewRequestId;

    // --- actions ------------------------------------------------------------------------------
    //! "AI识别".
    void actAiPositemExecute();
    //! "AI重连".
    void actAiContactExecute();
    //! "上新采集".
    void actNewAiItemExecute();
    //! The popup again ("弹窗模式", the payment platform's engine of level 2 or higher).
    void actShowAiItemExecute();
    //! The AI tile in row 0, column 0 to 3.
    void actFindPosItemExecute(int column);
    //! The status shape was clicked.
    void ShowAiStatus();

    // --- weights ------------------------------------------------------------------------------
    void RecognizeOnWeight(double weight);
    void ClearRecognitionOnEmptyPlatter();
    bool IsAlipayAiActive();
    void FeedRecognitionWeight(const platform::scale::TRecognitionWeight &weight);

    // --- results ------------------------------------------------------------------------------
    void OnRecognitionThreadResult(bool success, const std::string &items, const std::string &id, int code,
                                   const std::string &thread = "1");
    void ShowRecognitionResult(const std::string &result, const std::string &id, const std::string &thread);
    void ShowRecognitionError(int code);
    void AlipayAiResultCallback(bool success, std::int64_t stamp, const std::string &result);
    void ShowAlipayAiResult(const std::string &thread, const std::vector<std::string> &entries);
    //! The engine's call-backs, from its own thread.
    void OnAiInitResult(const platform::recognition::TSnackInitStatus &status);
    void OnAiRecognizeResult(const platform::recognition::TSnackRecognizeResult &result);
    void OnAiRecognizeResultV2(const platform::recognition::TSnackRecognizeResult &result);

    // --- the sale screen's steps --------------------------------------------------------------
    //! The payment platform's engine's start (the main window, when the sale screen opens).
    void InitAlipayAi();
    //! The recognition steps of entering the screen.
    void EnterFrame();
    //! The screen is left.
    void LeaveFrame();
    //! After a line was added while a result is pending (AddPosItem's last step).
    void LineAdded(const model::TPosOrderDetail &line, bool weighed, const std::string &scannedCode);
    void ItemTaken(const model::TPosOrderDetail &line, bool weighed, const std::string &scannedCode) override
    {
        LineAdded(line, weighed, scannedCode);
    }

    // --- feedback -----------------------------------------------------------------------------
    void SendWmAceKGFeedback(const std::string &pending, const model::TPosOrderDetail &line);
    std::string SendAlipayAiFeedback(const std::string &pending, const model::TPosOrderDetail &line, bool weighed,
                                     const std::string &scannedCode);
    void SendCameraServiceFeedback(const std::string &pending, const model::TPosOrderDetail &line);

    // --- display ------------------------------------------------------------------------------
    void ShowRecognizedItems(const std::vector<params::TPosItemPtr> *items, const std::string &thread);
    void FillAiImage(const std::vector<params::TPosItemPtr> *items, const std::string &thread);
    void AiGridClick(int col, int row);
    //! No cell of the recognition grid selected.
    void ResetAiGridSelection();
    void PanelClick(int panel);
    bool IsAiPopupMode() const;
    void ShowAlertTip(const std::string &text);

    // --- IAiPopupHost ---------------------------------------------------------------------------
    void AddRecognizedItem(const std::string &itemNumText) override;
    void RunRecognitionAction() override { actAiPositemExecute(); }
    void QueryItemByText(const std::string &text) override;
    void ShortcutKey(char key) override;

    // --- mapping ------------------------------------------------------------------------------
    //! Rules 1 and 3 to 6 for item numbers of the "PellowAI" engine (rule 2 when `readService`);
    //! parents are appended to `pending`.
    void MapPellowNumber(const std::string &number, std::vector<params::TPosItemPtr> &items, std::string &pending,
                         bool readService);
    //! Rule 7 for codes of the camera service (and the numbers or codes of the Alipay engine).
    void MapCameraCode(const std::string &code, std::vector<params::TPosItemPtr> &items, std::string &pending);

    // --- state --------------------------------------------------------------------------------
    const TRecognitionView &View() const { return m_view; }
    bool Armed = true;
    bool WorkerIdle = true;
    double TriggerWeight = 0;
    //! Milliseconds of the clock at the last worker start; 0 before the first.
    std::int64_t LastStartMs = 0;
    bool ButtonResult = false;
    bool HideResults = false;
    int ManualCount = 0;
    double ManualWeight = 0;
    bool NewItemModeStarted = false;
    bool StockCheckStarted = false;
    //! The camera service's request runs (the action is disabled meanwhile).
    bool CameraRequestRunning = false;
    //! The session of a result that held no candidates (the pending recognition session).
    std::string PendingSession;
    //! The recognised items shown (the grid's and panels' cells point into them).
    std::vector<params::TPosItemPtr> ShownItems;

private:
    bool Enabled() const;
    const std::string &AiType() const;
    const std::string &ShowType() const;
    int Level() const;
    bool Practice() const;
    bool Checkout() const;
    double GridWeight() const;
    bool ScaleStable() const;
    std::int64_t NowMs() const;
    void Tip(const std::string &text);
    void Message(const std::string &text);
    void Log(const std::string &text);
    void SetShapeRed(int code);
    void SetShapeGreen();
    void Recover(int code, const char *scalePrefix, const char *reopenPrefix);
    bool DetectPellow(platform::recognition::TDetectResult &result, int &code);
    void StartWorker();
    void CameraButton();
    void CameraWeight(double weight);
    void PellowWeight(double weight);
    void HandleCameraReply(TCameraShootReply reply, const std::string &requestId, bool button, double weight);
    void PellowStateOne();
    void AppendAlipayTime();
    void HideResultsNow();
    void FillAiGrid(const std::vector<params::TPosItemPtr> &items);
    void FillItemGridWithResult(const std::vector<params::TPosItemPtr> &items);
    void ShowPopupItems(const std::vector<params::TPosItemPtr> &items);
    params::TPosItemPtr FindSellableByNum(int num) const;
    params::TPosItemPtr FindSellableByCode(const std::string &code) const;
    bool TerminalAllows(const model::TPosItem &item) const;
    void AddShownItem(const params::TPosItemPtr &item, int position);
    void StartNewItemMode();
    void Notify();

    TSaleScreenModel &m_model;
    TRecognitionView m_view;
    //! Answers that arrive after the screen went are dropped.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace sale
