// The main window's screen model (Qt-free): the ten function tiles and their keys, card mode,
// the bottom panel, the frame hosting of the second page, the sale tile's checks and the opening
// of the sale screen, the practice, return and reconciliation tiles, and the exit tile. Tiles
// whose feature is built elsewhere run their guards here and then their feature entry.
#pragma once

#include "shell/ScreenClass.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace model {
class TBranch;
class TCheckOrder;
class TPosMachine;
class TStorehouseArray;
} // namespace model

namespace params {
class TSessionState;
}

namespace shell {

class IProcessControl;
class ISaleFrame;
class TAppContext;
class TBaseFrame;

//! The page of the main window.
inline constexpr int kTilePage = 0;
inline constexpr int kPosPage = 1;
//! The message-centre frame's registry key.
inline constexpr const char *kMessageCentreClass = "TFmeMessageCenter";
//! The sale tile's business-scope tenants (defaults 66600 and 2095).
inline constexpr const char *kSaleScopeCheckTenants = "SaleScopeCheckTenants";

struct TMainTile
{
    std::string Key;     //!< "1" .. "9", "0"
    std::string Hint;    //!< the picture's resource name
    std::string Caption; //!< as shown ("改口令 " keeps its blank)
    std::string Picture; //!< the picture resource (prefix by screen class)
    int PictureSize = 0; //!< 0: as designed
    bool KeyLabelVisible = false;
    bool Visible = true; //!< false: the tile's screen is not on this till
};

//! What the window reads of the settings files (filled from PosConfig.xml and Config.xml).
struct TMainWindowOptions
{
    bool CardMode = false;       //!< Config.xml ViewStyle CenterCardMode
    bool EnableShortcut = false; //!< PosConfig EnableShortcut
    bool PluMode = false;        //!< PosConfig PluMode
    int ShowJinUnit = 0;
    std::string TenantName;
    TScreenClass Screen{1024, 768};
};

//! What the window needs beyond the till's state; each hook has a working default where the
//! wiring does not set one (see TMainWindowModel's constructor).
struct TMainWindowEnv
{
    TAppContext *Context = nullptr;
    params::TSessionState *Session = nullptr;
    core::IPrompt *Prompt = nullptr;
    IProcessControl *Process = nullptr;
    //! Null: the system clock.
    std::shared_ptr<const core::IClock> Clock;
    TMainWindowOptions Options;

    //! This till's machine by terminal id; default: the local POS machine service.
    std::function<std::unique_ptr<model::TPosMachine>()> FindMachine;
    //! The remote save of the machine (retail POS updatePosMachine); raises on failure.
    std::function<void(const model::TPosMachine &)> SaveMachineRemote;
    //! Default: the local POS machine service.
    std::function<void(const model::TPosMachine &)> SaveMachineLocal;
    //! Default: params::GetStorehouses.
    std::function<std::shared_ptr<const model::TStorehouseArray>()> Storehouses;
    //! Default: the session's cached current branch.
    std::function<std::shared_ptr<model::TBranch>()> CurrentBranch;
    //! The sale parameter ManagementCanSale; default false.
    std::function<bool()> ManagementCanSale;
    //! The order service's answer whether the shift may sell; raises on a service error.
    std::function<bool(int shiftNum, const std::string &bizday)> ShiftMaySell;
    //! The items with negative or excess stock of a storehouse ("" when none).
    std::function<std::string(int storehouseNum)> OverStockItems;
    //! The cached lists the sale screen preloads (store matrix, card-share group, branches,
    //! promotions, coupon parameters); each may be left empty.
    std::function<void()> LoadStoreMatrix;
    std::function<void()> LoadCardShareBranches;
    std::function<void()> LoadBranchList;
    std::function<void()> LoadPromotions;
    std::function<int()> LoadCouponParams;
    //! The customer second screen readied when the sale screen is prepared for the first time
    //! (the step "正在准备辅屏"); null: none.
    std::function<void()> PrepareCustomerScreen;
    //! The logged-in cashier's rights (default: the session's rights).
    std::function<bool(const std::string &resource, const std::string &action)> HasPrivilege;
    //! As HasPrivilege, with the refusal tip or a temporary authorisation.
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilege;
    //! Tenant switches of the opening (default: the context's tenant switches).
    std::function<bool(const char *list)> TenantSwitch;
    //! The bank-card terminal's library of the configured integration, loaded when the cashier
    //! opens the sale screen; false (after its message) keeps the cashier on this window.
    std::function<bool()> LoadBankTerminalLibrary;
    //! The device starts of the sale tile and the recognition start (logs only on Linux).
    std::function<void()> StartSaleDevices;
    std::function<void()> StartRecognition;
    //! The exit tile's release of the recognition engine.
    std::function<void()> StopRecognition;
    //! The exit tile's close of the devices kept open for the process (the ACS-A280 port).
    std::function<void()> CloseExitDevices;
    //! The palm-payment start of the opening for a document (logs only on Linux).
    std::function<void()> StartPalmPayment;
    std::function<void()> RefreshSummaryBanner;
    //! The payment box's front page, shown when the tile page comes back.
    std::function<void()> ShowPaymentBoxFacade;
    std::function<void()> CloseLocalDatabase;
    //! Closes the window (the close event switches the timers off).
    std::function<void()> CloseWindow;
    //! Switches the idle timer off (exit tile step 1).
    std::function<void()> StopIdleTimer;
    //! The unlock of a pending stock-check order on the server.
    std::function<void(const std::string &fid)> UnlockCheckOrder;
    //! The view's redraw after a state change.
    std::function<void()> Changed;
    //! The two-colour receipt printer SDK's start with its templates (the action "下载报表");
    //! answers why the templates were not stored, empty when they were; null: none.
    std::function<std::string(bool withTemplates)> StartCouponSdk;
    //! Whether the screen a feature entry opens is on this till; the card tiles hide while it
    //! is not. Null: every one is.
    std::function<bool(const std::string &feature)> FeatureAvailable;
};

class TMainWindowModel
{
public:
    explicit TMainWindowModel(TMainWindowEnv env);
    ~TMainWindowModel();
    TMainWindowModel(const TMainWindowModel &) = delete;
    TMainWindowModel &operator=(const TMainWindowModel &) = delete;

    // --- state ----------------------------------------------------------------------------
    const std::vector<TMainTile> &Tiles() const { return m_tiles; }
    const TMainTile &Tile(const std::string &key) const;
    bool CardMode() const { return m_cardMode; }
    //! "门店：" + branch + "(" + tenant + ")" + "     收银员：" + the user's name.
    std::string BottomText() const;
    int ActivePage() const { return m_activePage; }
    TBaseFrame *HostedFrame() const { return m_hosted; }
    //! The sale frame when the sale screen shows on the second page; null otherwise.
    ISaleFrame *ShowingSaleFrame() const;
    //! The registered sale frame (shown or not); null when none is registered.
    ISaleFrame *SaleFrame() const;
    bool EnteringSaleScreen = false;
    bool InSetup = false;
    std::string PendingCheckOrderFid;
    //! The trade text of the window ("零食").
    std::string TradeText = "零食";
    bool OnlineIndicator = false;
    //! The indicator has been set since the window was built: until then the window shows
    //! neither picture, not a "脱机" the first check after the login turns at once.
    bool OnlineIndicatorSet = false;
    const TMainWindowEnv &Env() const { return m_env; }
    TMainWindowEnv &Env() { return m_env; }

    // --- window ---------------------------------------------------------------------------
    //! The window-show steps: first page, bottom panel, tiles for the screen class, card mode.
    void WindowShow();
    //! Runs the tile of a key on the first page ("0" .. "9"); other keys do nothing.
    void PressKey(const std::string &key);
    void ShowFrame(const std::string &frameClass);
    void LeaveFrame(int pageIndex);
    bool RequireOnline();
    //! Shows imgOn/imgOff here and on the sale frame.
    void SetOnlineIndicator(bool online);

    // --- tiles ----------------------------------------------------------------------------
    void SaleTile();
    void PracticeTile();
    void ReturnTile();
    //! Opens the sale screen (steps 1 to 6); false when it stopped early.
    bool OpenSaleScreen();
    //! What the sale screen's opening reads of the database on this thread, read once before
    //! it (the till's machine, the frame's own reads), so that their statements are prepared on
    //! this thread's session when tile 1 comes; a failure is logged and left to the opening.
    void ReadAheadForSaleScreen();
    //! Opens the sale screen on a stock-check document with its check kind as mode text (the
    //! stock-check flow): the machine and storehouse checks, the recognition and palm-payment
    //! starts, practice and loss-report modes off, the frame loading the document; false when
    //! it stopped early.
    bool OpenSaleScreenForOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText);
    void ReconciliationTile();
    void StockCheckTile();
    void RemoteAssistanceTile();
    void SettingsTile();
    //! Runs after the settings screen closes (the idle lock re-armed with the saved lock time).
    void SetAfterSettings(std::function<void()> afterSettings) { m_afterSettings = std::move(afterSettings); }
    void MessageCentreTile();
    //! A click on the title label or picture: the promotion panel.
    void PromotePanelClick();
    void ChangePasswordTile();
    void DataSyncTile();
    //! The action "下载报表" (no tile): for the card-type tenants, the two-colour printer's SDK
    //! starts again and stores the branch's template. Answers why the download failed, empty
    //! when it did not.
    std::string ReportAction();
    void CardQueryTile();
    void CardInitTile();
    void CardReplaceTile();
    void CardRecycleTile();
    void ExitTile();
    //! The exit's last steps, for a way out that has closed its own screen (the lock screen):
    //! the recognition engine released, "用户退出系统" and the process ended with code 0.
    void EndProcess();

private:
    std::function<void()> m_afterSettings;
    //! The first preparation of the sale screen readies the second screen.
    void PrepareCustomerScreen();
    //! Runs a feature entry; a missing one (or its error) is shown in the message dialog.
    int RunEntry(const std::string &name, int argument = 0);
    bool PluModeRefused();
    void Notify();
    std::unique_ptr<model::TPosMachine> ReadMachine(bool &failed);
    bool CheckStorehouse(model::TPosMachine &machine);
    bool ChooseStorehouse(model::TPosMachine &machine, bool remoteFirstRestores);
    //! Steps 2 to 4 of the opening: the machine with a usable storehouse, null when refused.
    std::unique_ptr<model::TPosMachine> PrepareMachine();

    TMainWindowEnv m_env;
    std::vector<TMainTile> m_tiles;
    bool m_cardMode = false;
    bool m_customerScreenPrepared = false;
    int m_activePage = kTilePage;
    TBaseFrame *m_hosted = nullptr;
};


} // namespace shell
