// The sale frame the main window hosts ("TFmeRetailPos"): the main window's operations over
// the sale screen's model, the screen's ports made for this program, and the way back to the
// tile page. Made once for the process by RegisterFrames; the model is made on first use, when
// the application and its dialogs exist.
#pragma once

#include "sale/MoreActionsModel.h"
#include "sale/SaleActions.h"
#include "sale/SalePorts.h"
#include "sale/SaleScreenModel.h"
#include "shell/ISaleFrame.h"
#include "shell/wiring/SaleDeviceWiring.h"

#include <functional>
#include <memory>
#include <optional>

namespace calc {
class IOrderPromotions;
}
namespace checkout {
class ICheckoutEntry;
}

namespace core {
class IPrompt;
}
class QSystemTrayIcon;
class QWidget;
namespace platform {
class IBeeper;
class IVoicePrompt;
}
namespace services {
class IBizJsonRpcService;
}
namespace params {
class PendingDocumentStore;
}

namespace shell {

class TAppContext;
class TItemCacheFill;
class TSaleScreenPreload;

class TSaleFrameAdapter final : public ISaleFrame, public sale::ISaleHost
{
public:
    //! The program's frame: ports over the context, its own dialogs.
    explicit TSaleFrameAdapter(TAppContext &context);
    //! A frame over ready ports (tests); the env's Host is set to this frame.
    explicit TSaleFrameAdapter(sale::TSaleEnv env);
    ~TSaleFrameAdapter() override;

    // --- the base frame ---------------------------------------------------------------------
    void InitFrame() override;
    void EnterFrame() override;

    // --- what the main window asks ----------------------------------------------------------
    void SetUpFrame(const model::TPosMachine &machine) override;
    bool IsSetUp() const override { return m_setUp; }
    void LoadDocument(const std::string &orderFid, const std::string &modeText) override;
    void LoadCheckOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText) override;
    void RefreshItemCache(const model::TSynchBasic *set) override;
    void UseItemCache() override;
    //! The suspended orders' count of the shift (the opening counts them again).
    void ReadAhead() override;
    //! Starts the fill of the item cache and its look-ups off the screen thread (the post-login
    //! step); the sale screen opens meanwhile and scans are served from the database, and the
    //! screen shows the lists once they are in. A failure is logged and the sale's next read
    //! loads the lists itself.
    void FillItemCache();
    //! Reads the lists the sale screen reads as it opens on a worker of its own (as the main
    //! window shows, and the post-login step before the fill), so that the screen opened at once
    //! after the login finds them. A worker still reading is left to read on.
    void PreloadScreenLists();
    //! The fill under way, if one was started (null before the first).
    TItemCacheFill *ItemCacheFill() { return m_fill.get(); }
    //! Waits for a fill under way and makes its lists the sale's (tests).
    void FinishItemCacheFill();
    //! Waits for a fill and a preload under way and drops them, their lists left as the cache
    //! holds them (the end of the context they read for).
    void EndItemCacheFill();
    //! The payment platform's engine's start of the sale screen.
    void StartRecognition() override;
    bool CheckoutRunning() const override;
    //! A sale is under way (lines on the screen's order, or its checkout running), or the item
    //! cache is still being filled: work that wants the database to itself waits.
    bool SaleUnderWay() const;
    void EnterLossReportMode() override;
    void ShowUnreadCount(int count) override;
    void ShowOnlineOrderCount(int total) override
    {
        m_onlineOrders = total;
        Model().ShowOnlineOrderCount(total);
    }
    void OpenOnlineOrders() override;
    void ShowNewOrderMarquee() override { Model().ShowNewOrderMarquee(); }
    void ShowAbcpServiceTip() override { Model().ShowAbcpServiceTip(); }
    //! The idle countdown over the sale frame: the process's countdown overlay.
    bool ShowCountdown(int number) override;
    void HideCountdown() override;
    void ReportPayBoxFailure(const std::string &text) override;
    void SetOnlineIndicator(bool online) override { m_online = online; }

    // --- the host ---------------------------------------------------------------------------
    void ClearPracticeMode() override;
    void ReturnToTilePage() override;
    void RunReturnTile() override;
    //! The main window minimised (into the system tray where there is one).
    void MinimiseWindow() override;
    //! The main window's return tile (the sale screen as an internal requisition).
    void SetRunReturnTile(std::function<void()> run) { m_runReturnTile = std::move(run); }
    //! The main window's way back to its tile page.
    void SetReturnToTiles(std::function<void()> back) { m_returnToTiles = std::move(back); }
    //! Paints the main window now (the sale screen shown as it opens, before what it reads
    //! once shown); unset, it is painted when the opening is done.
    void SetShowNow(std::function<void()> show) { m_showNow = std::move(show); }
    const std::function<void()> &ShowNow() const { return m_showNow; }
    //! Runs as the frame is entered, before the sale screen (the counter devices' entry steps).
    void SetOnEnter(std::function<void()> enter) { m_onEnter = std::move(enter); }
    //! Reads a stock-check order in full by its number (LoadDocument); unset, LoadDocument
    //! shows that the reader is not there.
    void SetCheckOrderReader(std::function<std::unique_ptr<model::TCheckOrder>(const std::string &)> read)
    {
        m_readCheckOrder = std::move(read);
    }
    //! The program's customer pole display (made by the main window's wiring with the device
    //! module); it joins the model at once when the model is already made.
    void SetPoleDisplay(std::unique_ptr<sale::IPoleDisplay> pole);
    //! The program's scale (made by the main window's wiring over the device module and kept by
    //! it); it joins the model at once when the model is already made. Null: no scale.
    void SetScale(sale::IScale *scale);
    //! The customer screen, payment box, label printer and recognition feedback the settings
    //! name; they join the model at once when it is already made.
    void SetDevicePorts(TSaleDevicePorts ports);
    //! Leaves practice mode in the session (the program's frame).
    void SetClearPractice(std::function<void()> clear) { m_clearPractice = std::move(clear); }
    //! Opens the till's cash drawer ("打开钱箱"); unset, nothing opens and a warning is logged.
    void SetOpenCashDrawer(std::function<void()> open) { m_openDrawer = std::move(open); }
    //! Forgets the online payment the checkout still waits to hear about (the order left the
    //! screen).
    void SetClearPendingOnlinePayment(std::function<void()> clear) { m_clearPendingPayment = std::move(clear); }
    //! Where the checkout finds the payment screens (null while the till has none yet).
    void SetCheckoutEntry(std::function<checkout::ICheckoutEntry *()> entry) { m_checkoutEntry = std::move(entry); }
    //! The checkout entry of the moment (null while the till has none).
    checkout::ICheckoutEntry *CheckoutEntry() const { return m_checkoutEntry ? m_checkoutEntry() : nullptr; }
    //! "反结账": the money channels and the till's ports of a reverse settlement.
    void SetReverseSettlement(std::unique_ptr<sale::IReverseChannels> channels, sale::TReversePorts ports);
    //! The member-card query screen of "会员卡管理"; it joins the model at once when the model
    //! is already made.
    void SetShowPosCardQueryForm(std::function<void()> show);
    void SetShowCardUnpayForm(std::function<void()> show);
    //! The card initialisation screen of "卡初始化", joining the model as the two above do.
    void SetShowCardInitForm(std::function<void()> show);
    //! The spoken prompts of the sale screen (the member saving); null speaks none.
    void SetSpeech(sale::ISpeech *speech);
    //! The run's prompt player (the analysis voice of an entered member); null plays none.
    void SetVoicePrompt(platform::IVoicePrompt *voice);
    //! The main window's broadcast commands, run after a settled sale.
    void SetRunBroadcastCommands(std::function<void()> run);
    //! A click on the message icon (the unread messages and the count after them).
    void SetShowUnreadMessages(std::function<void()> show) { m_showUnread = std::move(show); }
    //! How the main window minimises; unset: the active window, into the tray where one exists.
    void SetMinimiseWindow(std::function<void()> minimise) { m_minimise = std::move(minimise); }
    //! The tenant proxy's user-centre address of the till's tenant; unset answers "".
    void SetUserCenterUrl(std::function<std::string()> url) { m_userCenterUrl = std::move(url); }
    //! The more-actions panel's parts over the running till: the sale actions, the layout's
    //! sequence, the tenant lists, the back-office web settings and the main window.
    sale::TMoreActionsEnv MoreActionsEnv();
    //! The help centre's facts of the logged-in till.
    sale::TUserHelpEnv UserHelpEnv();
    //! The program's prompt, set before the frame is first used; without one the frame makes
    //! its own touch prompt.
    void SetPrompt(core::IPrompt *prompt) { m_programPrompt = prompt; }

    sale::TSaleScreenModel &Model();
    //! A scan on the payment box while no payment dialog listens; nothing before the screen
    //! was first made, and nothing when the box also typed the code as keys.
    void OnPaymentBoxScan(const std::string &code, const std::string &barCode, const std::string &alipayUid,
                          bool typedByBox);
    sale::TSaleActionRunner &Actions();
    int OnlineOrderCount() const { return m_onlineOrders; }
    bool OnlineIndicator() const { return m_online; }

private:
    void EnsureModel();
    void BindActions();
    void ApplyRecognitionPorts();
    //! The internal requisition's ports over the program: the business server, the pending
    //! saves, the transfer-out print and the two dialogs.
    void ConnectInnerOrders();

    TAppContext *m_context = nullptr;
    sale::TSaleEnv m_env;
    std::function<void()> m_showUnread;
    std::unique_ptr<core::IPrompt> m_ownPrompt;
    std::unique_ptr<sale::IEntryPromotions> m_promotions;
    std::unique_ptr<sale::ISaleDialogs> m_dialogs;
    std::unique_ptr<sale::IBarItemPicker> m_picker;
    std::unique_ptr<services::IBizJsonRpcService> m_biz;
    std::unique_ptr<sale::ISaleRemote> m_remote;
    std::unique_ptr<platform::IBeeper> m_beeper;
    std::unique_ptr<sale::IPoleDisplay> m_pole;
    TSaleDevicePorts m_devicePorts;
    //! The result popup's window, made with the popup.
    std::unique_ptr<QWidget> m_aiPopupView;
    //! The frame form of the candidates' choice: made once, shown by no screen.
    std::unique_ptr<devices::recognition::TFmeShowAiItem> m_aiFrame;
    std::unique_ptr<sale::TSaleScreenModel> m_model;
    //! Made by the first fill; outlives nothing it reads (ended before the model).
    std::unique_ptr<TItemCacheFill> m_fill;
    std::unique_ptr<TSaleScreenPreload> m_preload;
    std::unique_ptr<sale::IMemberCouponOffer> m_couponOffer;
    std::unique_ptr<sale::TSaleActionRunner> m_actions;
    std::unique_ptr<sale::IPaymentScreens> m_payments;
    std::unique_ptr<sale::IOrderEvaluationUpload> m_evaluationUpload;
    std::function<checkout::ICheckoutEntry *()> m_checkoutEntry;
    std::unique_ptr<sale::IReverseChannels> m_reverse;
    std::unique_ptr<sale::ISyncProcess> m_sync;
    std::function<void()> m_openDrawer;
    std::function<void()> m_clearPendingPayment;
    std::unique_ptr<sale::ISuspendCount> m_suspendCount;
    std::function<void()> m_runBroadcasts;
    std::function<void()> m_returnToTiles;
    std::function<void()> m_runReturnTile;
    std::unique_ptr<params::PendingDocumentStore> m_pendingDocuments;
    std::unique_ptr<params::PendingDocumentStore> m_couponTrace;
    std::function<void()> m_onEnter;
    std::function<void()> m_showNow;
    core::IPrompt *m_programPrompt = nullptr;
    std::function<void()> m_clearPractice;
    std::function<std::unique_ptr<model::TCheckOrder>(const std::string &)> m_readCheckOrder;
    std::unique_ptr<sale::IMoreActions> m_moreActions;
    std::function<void()> m_minimise;
    std::function<std::string()> m_userCenterUrl;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    bool m_setUp = false;
    int m_onlineOrders = 0;
    bool m_online = true;
    //! The refund of a return in return mode, over the screen's model.
    std::unique_ptr<sale::IReturnSettlement> m_returnSettlement;
};

//! The weight entered in the dialog of the configured scale model at that unit price; nothing
//! when cancelled or while the till has no weighing dialogs.
std::optional<double> WeighWithScaleModel(double unitPrice);

} // namespace shell
