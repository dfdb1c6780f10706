// The sale screen's model: the order being built and the screen's modes and flags, how the
// current order is made and replaced, how an order is shown (totals, line rows, tip line), the
// one-time set-up, the enter step on every showing, leaving the screen, the closing-time rule,
// and item entry with its pricing (AddItem.cpp, EntryPricing.cpp). No widgets: the Qt view
// renders View() and forwards keys and clicks; dialogs go through core::IPrompt and the ports.
#pragma once

#include "model/cards.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/memberdto.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/settings.h"
#include "calc/LineMoneyRules.h"
#include "calc/promotions/Applicability.h"
#include "sale/AddItem.h"
#include "sale/BarcodeSearch.h"
#include "sale/LargeOrderEnd.h"
#include "sale/SaleActions.h"
#include "sale/SaleLayout.h"
#include "sale/SalePorts.h"
#include "sale/SpecialPriceIndex.h"
#include "sale/SyncProcess.h"
#include "sale/actions/BackOfficeRows.h"
#include "sale/coupons/CouponPorts.h"
#include "sale/coupons/CouponRules.h"
#include "sale/SaleViewRows.h"
#include "sale/Tiles.h"
#include "sale/codes/SpecialCodes.h"
#include "sale/input/Shortcuts.h"
#include "params/layout/ItemCategories.h"
#include "platform/recognition/AiItemPopup.h"
#include "platform/recognition/RecognitionEngines.h"
#include "sale/recognition/RecognitionPorts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace core {
class IPrompt;
}
namespace params {
class ISessionState;
class PendingDocumentStore;
struct TOpenMoneyOp;
}
namespace config {
class TConfig;
}
namespace platform {
class IBeeper;
class IVoicePrompt;
}
namespace platform::display {
class ICustomerScreenOperations;
}
namespace services {
class IPOSOrderService;
class IRetailParamService;
namespace rpc {
class IPlatformCoupons;
}
}
namespace calc {
class IOrderPromotions;
struct TLineMoneyRules;
}
namespace core {
class IClock;
class IDispatcher;
}

namespace sale {

class TSaleRecognition;
class TInnerOrderMode;

//! The modes RefuseInMode tests, as callers pass them.
inline constexpr int kModeStockCheck = 1;
//! "下传条码秤" with no label scale chosen in either group of the settings.
//! The captions of the header's reminder strip.
inline constexpr const char *kNewOrderMarquee = "新订单提醒";
inline constexpr const char *kAbcpServiceTip = "请先启动ABCP服务";
inline constexpr const char *kNoLabelScaleText = "未设置条码秤，请在[前台系统设置-其他设备]中选择条码秤类型！";
inline constexpr int kModeReturn = 4;

//! Everything the model talks to; each port may be null (absent: nothing happens).
struct TSaleEnv
{
    params::ISessionState *Session = nullptr;
    core::IPrompt *Prompt = nullptr;
    IEntryPromotions *Promotions = nullptr;
    //! The order-level promotions of the checkout.
    IOrderPromotions *OrderPromotions = nullptr;
    ISaleDialogs *Dialogs = nullptr;
    ISaleRemote *Remote = nullptr;
    ISaleHost *Host = nullptr;
    IScale *Scale = nullptr;
    ILabelPrinter *LabelPrinter = nullptr;
    IPoleDisplay *Pole = nullptr;
    ICustomerScreen *CustomerScreen = nullptr;
    IPaymentBox *PaymentBox = nullptr;
    //! Where a line added while a recognition result is pending goes; null: the screen's own
    //! recognition.
    IRecognitionFeedback *Recognition = nullptr;
    platform::IBeeper *Beeper = nullptr;
    //! The bar-item picker ("多品一码"); null: several candidates are a cancel.
    IBarItemPicker *BarItemPicker = nullptr;
    //! The order service of the retail service factory (the first-item save); null: none.
    std::function<std::shared_ptr<services::IPOSOrderService>()> OrderService;
    //! The program's folder (PosOrders and the money journal live beside the program); empty:
    //! not created, and no journal is read.
    std::string ProgramFolder;
    //! Config.xml AlipayBCType: the payment box's display kind, 0 without a box.
    int AlipayBCType = 0;
    //! The configured service hotline; empty or the built-in default shows the logo.
    std::string ServiceHotline;
    //! The screen's size (for the keyboard sizing).
    int ScreenWidth = 1024;
    int ScreenHeight = 768;
    //! Random source of practice-mode weights: a value in [0, 1).
    std::function<double()> Random;
    //! Config.xml DBServer's recognition settings (the row of recognised items over the tiles).
    bool EnableAI = false;
    std::string AIType;
    std::string AIShowType;
    //! Config.xml's server address holds ":8099": traffic items are refused as for the
    //! card-payment-discount tenants.
    bool TrafficItemServer = false;

    // --- checkout (each may be null: see Checkout.cpp for what its absence does) -----------
    IPaymentScreens *Payments = nullptr;
    IOrderEvaluationUpload *EvaluationUpload = nullptr;
    ISpeech *Speech = nullptr;
    IMemberCouponOffer *CouponOffer = nullptr;
    IReturnSettlement *ReturnSettlement = nullptr;
    ISuspendCount *SuspendCount = nullptr;
    IMoreActions *MoreActions = nullptr;
    //! The help centre of a click on the user label; null: nothing.
    std::function<void()> ShowUserHelp;
    //! The back-office screens of the sale screen's actions; null shows the not-built text.
    IBackOfficeScreens *BackOffice = nullptr;
    //! The platform-coupon rows of the redemption before payment.
    std::function<std::shared_ptr<services::rpc::IPlatformCoupons>()> PlatformCoupons;
    //! Where the redeemed coupons are traced while their request is out; null: not kept.
    params::PendingDocumentStore *CouponTrace = nullptr;
    //! The main window applies broadcast commands (the redemption shows no progress then).
    std::function<bool()> BroadcastRunning;
    //! The main window's broadcast commands, run after a settled sale.
    std::function<void()> RunBroadcastCommands;
    //! Prints the stock-take grid as a receipt (stock-take mode's checkout).
    std::function<void(model::TPosOrder &)> PrintStockTake;
    //! Gives the heap's free memory back to the system, once an order of many lines has ended
    //! and what it held is freed (TLargeOrderEndGuard). Null: the allocator keeps it.
    std::function<void()> ReturnFreeHeap;
    //! The branch matrix asks the customer to evaluate each sale.
    std::function<bool()> RequireEvaluation;
    //! Opens the cash drawer of the till's settings (null: no drawer).
    std::function<void()> OpenCashDrawer;
    //! The remote package read of a package line's kit lines (after the local one).
    std::function<std::unique_ptr<model::TPackageItem>(const std::string &barcode)> RemotePackage;
    //! The clock of the coupon redemption's five-minute rule; null: the session's.
    std::shared_ptr<const core::IClock> Clock;
    //! A click on the message icon: the user's unread messages (null: nothing happens).
    std::function<void()> ShowUnreadMessages;
    //! The money channels of a reverse settlement; null: "IReverseChannels接口尚未实现！" before
    //! any money moves.
    IReverseChannels *Reverse = nullptr;
    TReversePorts ReversePorts;

    // --- label scales, price tags and card management -------------------------------------
    //! Sends the PLU files of the label-scale family to the scales of the group (0 or 1) of
    //! the current branch; answers the text to show, empty when there is nothing to say.
    std::function<std::string(const std::string &family, int group)> DownloadScalePlu;
    //! The price-tag print list.
    std::function<void()> ShowPriceTagForm;
    //! The member-card query screen.
    std::function<void()> ShowPosCardQueryForm;
    //! The list of card payments whose debit failed ("未扣款记录") and their supplementary debit.
    std::function<void()> ShowCardUnpayForm;
    //! The card initialisation screen the till's card data calls for.
    std::function<void()> ShowCardInitForm;
    //! Config.xml as the till runs it: its HandyTerminal element names the label-scale families
    //! PosConfig.xml leaves empty. Null: none named there.
    std::function<std::shared_ptr<const config::TConfig>()> RunningConfig;

    // --- recognition (each may be null: that engine or window is not there) ---------------
    TRecognitionSettings AiSettings;
    platform::recognition::IAiItemPopup *AiPopup = nullptr;
    platform::recognition::IWmAceEngine *WmAce = nullptr;
    platform::recognition::ISnackDetectEngine *SnackDetect = nullptr;
    //! The camera service, the workers, the till's AI record and the engines' files.
    IRecognitionServices *RecognitionServices = nullptr;
    //! Where the engines' call-backs are handed to the user-interface thread.
    core::IDispatcher *Ui = nullptr;
    //! The teaching form of a new item; null: there is no camera to teach.
    std::function<void(const model::TPosItem &, const std::string &aiType)> ShowAiItemCaptureForm;

    // --- coupons (each empty port is the program's own) -----------------------------------
    TCouponPorts Coupons;
    //! The customer screen's operations (the coupons shown to the customer); null: none.
    platform::display::ICustomerScreenOperations *CustomerScreenOps = nullptr;

    // --- returns --------------------------------------------------------------------------
    TReturnLookups ReturnLookups;

    // --- members and the card actions (members/, actions/CardActions.cpp) -------------------
    //! The card medium the till reads members with ("IC卡": the card on the reader first);
    //! null: the member dialog alone.
    std::function<std::string()> CardMediumType;
    //! The card-user service's card user of an IC card (card number, printed number, physical
    //! number); null: the local card-user service.
    std::function<std::unique_ptr<model::TCardUser>(int, const std::string &, const std::string &)> LoadCardUser;
    //! Starts the background read of a card's points; null: the points are not read again.
    std::function<void(int cardUserNum, int cardType)> RefreshCardPoints;
    //! Plays the analysis voice of an entered member; null: none plays.
    platform::IVoicePrompt *VoicePrompt = nullptr;
    //! The synchronisation behind the card data download; null: each step answers its name
    //! followed by kNotBuiltText.
    ISyncProcess *Sync = nullptr;

    // --- back office, online orders and package print (actions/BackOfficeActions.cpp,
    // actions/OnlineAndPackage.cpp) ---------------------------------------------------------
    //! The servers', the local data's and the main window's rows of those actions; empty rows
    //! are the program's own.
    TBackOfficeRows BackOfficeRows;
    //! The lock screen of the till; null: "LockScreen" followed by kNotBuiltText.
    std::function<void()> LockScreen;
    //! The main window's stock-check flow (it opens or picks the document and starts the
    //! stock-take on this screen); null: the name followed by kNotBuiltText.
    std::function<void()> RunStockCheck;

    // --- grid layouts (GridLayouts.cpp) --------------------------------------------------------
    //! The column-customisation form over a grid's setting; false when cancelled. Null: the
    //! shared column dialog without the right check or the server save.
    std::function<bool(model::TGridCustomSetting &setting)> EditGridColumnSettings;
    //! Where the layout is stored locally; null: the session's retail parameter service.
    std::function<std::shared_ptr<services::IRetailParamService>()> RetailParams;
    //! The central copy of the layout (BranchResourceRPC.saveBranchResource); raises on failure.
    //! Null: the name followed by kNotBuiltText, shown as the central failure.
    std::function<void(const model::TBranchResource &)> SaveBranchResource;
};

//! The names of the member-card actions the screen runs by RunCardAction.
const std::vector<std::string> &CardActionNames();

//! The process-wide "银联一码付" flag: 0 not worked out yet, 1 the payment type is usable for
//! sale orders, 2 not. Worked out once, when the button layout is first applied.
int UnionPayCodeFlag();
//! Forgets the flag (a new tenant's lists; tests).
void ResetUnionPayCodeFlag();
//! The checkout forgets the member saving it spoke last (a new order may speak the same amount).
void ForgetSpokenSaving();

//! What the view paints.
struct TSaleViewState
{
    TOrderSummaryTexts Summary;
    //! One row per line, the line list being the truth; the grid shows at least two rows.
    std::vector<TDetailRowView> Rows;
    //! The grid's row count: the lines plus the header, at least two.
    int GridRowCount = 2;
    int SelectedRow = -1;
    //! The tip line (HTML, white).
    std::string TipHtml;
    bool TipVisible = true;
    std::string UserLabel;
    std::string HotlineText;
    bool ShowLogo = true;
    //! imgCount1..imgCount4 (index 0..3), -1 none; the message timer runs while above 0.
    int MessageIcon = -1;
    bool MessageTimerRunning = false;
    bool MessageIconVisible = true;
    //! The head panel (tenant and branch) and the foot panel (branch outside head office).
    std::string HeaderText;
    std::string FooterText;
    //! The function buttons as the layout bound them.
    TScreenButtons Buttons;
    //! The focus keeper's timer.
    bool ForceTimerRunning = false;
    //! The input box text (cleared by the entry steps).
    std::string InputText;
    //! The box's text is shown selected (a refused code, for the next scan to replace): the
    //! view selects it when this is set, or the model puts a new text while it is; the
    //! cashier's typing clears it.
    bool InputSelected = false;
    //! Counts the times the box's text was asked to be selected again (OfferInputAgain): each
    //! new count selects it, though the flag above was set already and a click elsewhere has
    //! taken the selection away since.
    unsigned InputSelectRequests = 0;
    bool WeighPanelVisible = false;
    //! Off in barcode-scale mode: the lines cannot be touched while labels are printed.
    bool LineGridEnabled = true;
    //! The line grid's background picture name; empty: none.
    std::string GridBackground;
    //! The tile grids' sizes and the recognition row.
    TTileGrids TileGrids;
    //! The touch keyboards' panels and keys for this screen (set once, by InitFrame).
    TKeyboardLayout Keyboards = LayOutKeyboards(1024, 768, "", 0);
    //! The column settings the line grid and the weighing grid take; null: as designed.
    std::shared_ptr<const model::TGridCustomSetting> LineGridSetting;
    std::shared_ptr<const model::TGridCustomSetting> CalcGridSetting;
    //! Actions switched off on this screen: their buttons are greyed and running them does
    //! nothing.
    std::set<std::string> DisabledActions;
    //! The member label beside the member button (empty: no member).
    std::string CardLabel;
    //! Written over the weighing panel's total until the next checkout (the refund total of a
    //! refund the cashier cancelled; a scale reading paints over it); empty: the scale's total.
    std::string WeighTotalText;
    //! The online-order badges: imgOrder, then imgOrder1 to imgOrder4.
    bool OrderPictureVisible = true;
    std::array<bool, 4> OrderBadges{};
    //! The caption of actOnlineOrder (the count of new online orders under two blank lines).
    std::string OnlineOrderCaption;
    //! The reminder strip in the header ("新订单提醒", or the payment box's "请先启动ABCP服务");
    //! a touch on it opens the online orders.
    bool MarqueeVisible = false;
    std::string MarqueeCaption;
    //! The keyboard shortcuts of this showing, bound by the view; empty once the screen is left.
    std::vector<TShortcutBinding> Shortcuts;
};

class TSaleScreenModel : public IScaleHost
{
public:
    explicit TSaleScreenModel(TSaleEnv env);
    ~TSaleScreenModel() override;
    TSaleScreenModel(const TSaleScreenModel &) = delete;
    TSaleScreenModel &operator=(const TSaleScreenModel &) = delete;

    // --- life cycle ---------------------------------------------------------------------------
    //! One-time set-up.
    void InitFrame();
    //! Binds the screen to the till's machine: its storehouse, the touch layout and the
    //! terminal's items.
    void SetPosMachine(const model::TPosMachine &machine);
    //! The enter step, on every showing. `shown` (if given) runs once what the screen shows as
    //! it opens is set (the layout, the keys, the tiles), before the suspend key's count and what
    //! only the first line's pricing reads: the screen can be painted there.
    void EnterFrame(const std::function<void()> &shown = nullptr);
    //! Leaving the screen (F12, "退出"); false when refused.
    bool ExitScreen();
    //! Stock-check mode on the document that the main window's stock-check flow opened, with
    //! the check kind as mode text; a null document changes nothing.
    void LoadCheckOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText);
    //! Binds the function buttons from the touch layout (loss-report mode as the session has it).
    void ApplyButtonLayout();

    // --- the order ----------------------------------------------------------------------------
    //! The order being built, made on demand; a saved paid, cancelled or price-enquiry order is
    //! replaced.
    model::TPosOrder &CurrentOrder();
    //! The current order without making one; null when there is none.
    model::TPosOrder *PeekCurrentOrder() const { return m_current.get(); }
    //! Replaces the current order (a saved copy); the old one is freed.
    void ReplaceCurrentOrder(std::unique_ptr<model::TPosOrder> order);
    //! Shows the order; null clears the view (and leaves return mode) and reads the limited
    //! promotions' sold counts again.
    void RefreshOrderView(model::TPosOrder *order);
    void ShowOrderSummary(model::TPosOrder *order);
    void FillOrderDetailGrid(model::TPosOrder &order);
    //! Writes the line into the row (0-based over the lines).
    void FillOrderDetailRow(const model::TPosOrderDetail &line, int row);
    //! The saved salesperson on every line.
    static void FillOrderDetailsEmployee(model::TPosOrder *order);
    static void FillLineEmployee(model::TPosOrderDetail &line, const model::TPosOrder &order);

    // --- tips and modes -----------------------------------------------------------------------
    void ShowDefaultTip();
    //! The tip of a screen with nothing to say: its keys' help when they are on.
    std::string DefaultTipText() const;
    void ShowTip(const std::string &text) override;
    //! True when the screen is in one of the modes (kModeStockCheck | kModeReturn); the mode's
    //! message was shown.
    bool RefuseInMode(int modes);
    void ShowMessageCount(int count);
    //! One blink of the message icon.
    void BlinkMessageIcon();
    //! A click on the message icon: the unread messages, then the focus back to the input box.
    void MessageIconClick();
    //! A click on the user label: the help centre, then the focus back to the input box.
    void UserLabelClick();
    //! True when selling may go on; the closing-time message was shown otherwise.
    bool CheckBranchCloseTime();
    //! The keyboard focus back to the input box (the view's; never fails).
    void FocusInput() override;
    //! The box's text was refused: it is selected, with the focus there, for the next scan to
    //! replace. Every refusal of what the box holds ends here, whichever road refused it.
    void OfferInputAgain();
    //! The head panel: tenant and branch (the branch alone for some tenants).
    void ShowTillHeader();
    //! False, with the practice-mode tip, in practice mode.
    bool CheckNotPracticeMode();
    //! False, with the offline tip, when the till works on local data and is offline.
    bool CheckOnlineState();

    // --- label scales, price tags and card management (ScaleActions.cpp) ---------------------
    //! "条码秤模式": barcode-scale mode on (with the right) or off; a Bizerba label printer
    //! follows the mode.
    void ActLabelPrint();
    //! A "BIZERBA" label printer set for labels or for receipts, a failure shown; false when the
    //! till has no such printer.
    bool SwitchBizerbaPrinter(bool labels);
    //! "下传条码秤": the item list to the label scales of the family chosen; without one in the
    //! settings the cashier is told so.
    void ActDownPlu();
    //! "价签打印": the price-tag print list, with the right.
    void ActPriceTag();
    //! "会员卡管理": the member-card query screen (online, not in practice mode, with the right).
    void ActCardMgt();
    //! "未扣款查询": the list of failed card debits (not in practice mode).
    void ActCardUnPay();
    //! "卡初始化": the card initialisation screen (online, not in practice mode, with the right).
    void ActInitCard();
    //! "次卡兑换": the times-card exchange screen, with the times-card code of the input box.
    void ActExchangeCardConsume();
    //! "次卡购买": the times-card sale screen for the member of the current order.
    void ActBuyExchangeCard();

    // --- what the scale asks of the screen ---------------------------------------------------
    std::string SelectedLineItemText() override;
    std::string CurrentOrderNo() override;
    bool CheckoutRunning() override;
    void ShowWeightOnCustomerScreen(double weight) override;
    void RecognizeOnWeight(double weight) override;
    void ClearRecognitionOnEmptyPlatter() override;
    bool IsRecognitionWeightFeedActive() override;
    void FeedRecognitionWeight(const platform::scale::TRecognitionWeight &weight) override;
    //! The camera recognition of the screen (SaleRecognition.h).
    TSaleRecognition &Recognition() { return *m_recognition; }
    //! The internal requisition of the loss-report mode (InnerOrderMode.h).
    TInnerOrderMode &InnerOrder();

    // --- item entry and pricing ---------------------------------------------------------------
    //! The single entry of an item into the order; never raises.
    void AddPosItem(const AddItemRequest &request);
    //! The entry price of the item and grade for the order's client and member.
    double GetMemberPrice(const model::TPosItem &item, std::int64_t gradeNum);
    std::unique_ptr<model::TPosOrderDetail>
    NewOrderDetail(const model::TPosItem &item, const model::TItemMatrix *matrix, const model::TPosItemGrade *grade);
    //! The entry-time promotions of one line.
    bool ApplyDetailPromotions(model::TPosOrderDetail &line, bool &tried, bool presentOnce, double &remainder);
    bool ApplySpecialPrice(model::TPosOrderDetail &line, double &remainder);
    //! Re-prices every line (client, member or coupon changed).
    void RepriceOrderLines(bool withPromotions);
    bool ApplyLineTimeslot(model::TPosOrderDetail &line);
    bool ApplyLineQuantityPrice(model::TPosOrderDetail &line);
    bool ApplyLinePresent(model::TPosOrderDetail &line, bool presentOnce, int triggerIndex);
    bool ApplyOrderMoneyReward();
    double GetPromotionSoldAmount(int itemNum, std::int64_t gradeNum, const std::string &policyNo, int kind);
    //! 2147483647 when the item may be sold, 0 when a needed stock is missing (the order's
    //! storehouse).
    double GetItemStock(const model::TPosItem &item);

    // --- the input box (InputBox.cpp) ---------------------------------------------------------
    //! A character typed into the box (13 Enter, 17 Ctrl+Q, 23 Ctrl+W, 22 Ctrl+V, else its
    //! code point); true when the model swallowed it.
    bool InputKeyPress(char32_t key);
    //! Up and Down (kKeyUp, kKeyDown) move the line selection when shortcuts are enabled;
    //! true when handled.
    bool InputKeyDown(int key);
    //! A click into the box: toggles the keypad panel (shortcuts disabled).
    void InputClick();
    //! The box text changed: the incremental search (shortcuts disabled).
    void InputChanged(const std::string &text);
    //! Enter: routes the box text to its entry action.
    void ActOk();
    void ActFindClientByBarcode();
    void ActNewItemByPLU();
    void ActFindWeightItem();
    //! Package barcodes ("," separated): each package read from the server and its item added;
    //! the first code without a package or item refuses the rest, its text left selected.
    void ActFindByPackageItem();
    // --- codes that carry more than an item (codes/SpecialCodes.cpp) -------------------------
    //! A price-change code (a 20-character weight barcode goes to the weight-barcode entry).
    void ActFindChangeDiscount();
    //! A food-traceability link: the item of its GTIN, found and weighed as an item code is.
    void ActFindGtin();
    //! A limited-time promotion barcode, cached or read from the server.
    void ActPolicyBarcode();
    //! 18-character weighed traceability codes ("," separated).
    void ActFindBqWeight();
    //! The search, weighing and entry of a searched code, shared by the item-code entry and the
    //! traceability entry (InputBox.cpp).
    void EnterSearchedCode(const TCodeSearchEntry &entry);
    // --- discount codes (codes/DiscountCodes.cpp) --------------------------------------------
    //! A printed discount code for the next item: kept when it is valid here and now.
    void ActFindDiscountCode();
    //! The entered code on a new line of `scannedCode`; true when it changed the line, which is
    //! then marked with the code and recalculated.
    bool ApplyDiscountCode(model::TPosOrderDetail &line, const std::string &scannedCode,
                           const model::TDiscountCode &code);
    // --- promotion, package and card actions (actions/PromotionActions.cpp) -------------------
    //! "商品券核销": the item-coupon redemption, on an order without sale lines.
    void ActItemCoupon();
    //! "自选套餐": the lines of a customised package chosen by the cashier.
    void ActCustomizePackage();
    //! "取消促销" and "恢复促销": the order's promotions off and on again.
    void ActCanclePolicy();
    void ActUsedPolicy();
    //! "兑奖": the prize exchange screen.
    void ActPosExchange();
    //! Runs another action of the screen by name (routed codes, one-key shortcuts); null: the
    //! action's name followed by kNotBuiltText is shown.
    std::function<bool(const std::string &)> RunAction;
    //! Replaces the checkout of a customer payment code in the box (kind 5, the code passed);
    //! null: the screen's own Checkout(5).
    std::function<void(int kind, const std::string &code)> CheckoutPort;
    //! The online-order pick-up of a code; null: the back-office screens' OpenOnlineOrderByCode.
    std::function<void(const std::string &code)> PickUpOnlineOrderPort;
    //! Whether a code is an online order's pick-up code; null: never.
    std::function<bool(const std::string &)> IsOnlineOrderCode;
    //! The client search of the client-code action (FindPosClientByBarcodeRemote by default).
    std::function<std::unique_ptr<model::TPosClient>(const std::string &code)> FindClientPort;
    //! Config.xml OnlinePay and EnableBarQuery.
    int OnlinePay = 0;
    bool EnableBarQuery = false;
    //! The keypad panel under the buttons.
    bool KeypadVisible = false;
    //! True while an item code entry searches (the recognition popup is not shown meanwhile).
    bool CodeEntryRunning = false;
    //! Set while actNewItemByPLU runs (the action is disabled).
    bool PluEntryRunning = false;
    //! The last item search of the box (mode and text), for the tile search.
    int LastSearchMode = -1;
    std::string LastSearchText;

    // --- the tiles (Tiles.cpp) ----------------------------------------------------------------
    //! Before the screen is first shown: the sellable list and the categories.
    void LoadItemsAndCategories();
    //! Rebuilds TileItems from the cached sellable list (filters, sort, kit search texts); not
    //! again for the list and the screen's inputs they were last built from (the fill's worker's
    //! list among them).
    void PrepareItemList();
    //! A new sellable list shown without building its tiles on this thread: what the tiles
    //! depend on is taken from the screen now; the answer builds them on any thread and answers
    //! what then shows the list with them, on this thread (its look-ups are expected built).
    std::function<std::function<void()>()> ItemsShowing(std::shared_ptr<const model::TPosItemArray> items);
    //! The categories the tiles offer, chosen from a sellable list.
    struct TCategoryChoice;
    //! What the grids are laid out with besides the lists, taken from the screen at once.
    struct TGridInputs;
    //! A new list's tiles built off the screen thread: its tile list and, when the categories
    //! waited for it, the categories of its items, the labels they use and both grids.
    struct TListTiles;
    //! A synchronisation set merged into the cached item list (null: the lists reloaded).
    void RefreshItemCache(const model::TSynchBasic *set);
    //! The screen opened on the item cache as it is: the list the login or the last download
    //! put there (read now only when the cache holds none), its look-ups built with it.
    void UseItemCache();
    void FillCategoryGrid();
    //! The item grid for a category (null: the selected category cell's, or all).
    void FillItemTiles(const model::TPosItemCategory *category, bool keepSelection);
    void FillMatrixTiles(const model::TPosItem &item);
    void ShowGradeTiles(const model::TPosItem &item);
    void TapCategoryTile(int cell);
    void TapItemTile(int cell);
    //! Item page buttons 1 to 5, up and down.
    void ItemPageButton(int button);
    void ItemPageUp();
    void ItemPageDown();
    void ShowItemPageButtons(int button);
    //! Category page buttons "1" and "2".
    void CategoryPageButton(int page);
    //! The tiles matching a typed text: mode 1 names and pinyin, 2 codes, other pinyin.
    void SearchItemTiles(int mode, const std::string &text);
    //! The back button of the matrix and grade tiles.
    void TileBack();

    std::vector<TTileItem> TileItems;
    params::CategoryList TileCategories;
    params::CategoryList TileAllCategories;
    TTileGrid CategoryGrid;
    TTileGrid ItemGrid;
    TPageButtons ItemPages;
    int CategoryPage = 0;
    bool ItemPagePanelVisible = true;
    bool ItemBackPanelVisible = false;
    bool ItemCellHighlighted = false;
    //! "过滤标准EAN13位条码": the pinyin search passes over EAN-13 barcodes beginning "69".
    bool Ean13Filter = false;
    //! Config.xml EnableKitItemQuery.
    int EnableKitItemQuery = 0;
    //! The grids' sizes in pixels, as the view lays them out.
    int CategoryGridWidth = 400;
    int ItemGridWidth = 400;
    int ItemGridHeight = 300;

    // --- line edits (LineEdits.cpp) -----------------------------------------------------------
    //! "赠送": makes the current line a present, or puts a present back.
    void ActPresentOrderDetail();
    //! "删除": removes (or cancels) the current line, or restores a cancelled one.
    void ActRemoveOrderDetail();
    //! A platform coupon line redeemed already (coupon state 0) about to be removed: its
    //! redemption cancelled at the platform under the order's number (traced while it is out),
    //! the line then marked not redeemed (also when the outcome is unknown: the trace stays for the
    //! login). False (the cashier told) when the line stays: refused, or the platform's time for it
    //! gone. `askedPackage`: the cashier
    //! confirmed a Douyin pick-up package's lines go with it.
    bool CancelRemovedCoupon(model::TPosOrder &order, model::TPosOrderDetail &line, bool &askedPackage);
    //! "更改数量".
    void ActChangeAmount();
    //! "修改单价".
    void ActModifyPrice();
    //! "累加": a further weighed quantity onto the current weighed line.
    void ActAmountAdd();
    //! A click on the line grid (row 0 the header).
    void OrderGridClick(int row, int col);
    //! The category and item tiles laid out again for their grids' sizes (a grid whose width
    //! now holds another number of columns); nothing before any tile was filled. A failure is
    //! logged and leaves the tiles as they were.
    void RelayTileGrids();

    // --- line and order actions (LineActions.cpp) ---------------------------------------------
    //! "上一个" and "下一个": the current row one up or down, staying at the ends.
    void ActOrderDetailPreview();
    void ActOrderDetailNext();
    //! "整单备注": the order's memo (at most 200 GBK bytes).
    void ActOrderMemo();
    //! "备注": the current line's memo.
    void ActOrderDetailMemo();
    //! "辅助数量": the line's quantity in the item's assist unit; the money stays.
    void ActEditAssistAmount();
    //! "历史价格": the client's earlier prices of the line's item.
    void ActClientItemHistory();
    //! A double-click on a line: nothing, the till always works on its local data.
    void OrderGridDoubleClick();
    //! "重称": the current weighed line weighed again.
    void ActCalc();
    //! The font colour of a line (RGB): present fuchsia, cancelled purple, return red, black.
    static unsigned GetLineColor(const model::TPosOrderDetail &line);
    //! The line of the grid's current row; null when none.
    model::TPosOrderDetail *CurrentLine();
    //! The operation log of the line edits (type, item number, name, money, memo, authoriser,
    //! order number, level-2 price, quantity); null: params::WriteRetailPosLog.
    std::function<void(const std::string &, int, const std::string &, double, const std::string &,
                       const std::string &, const std::string &, double, double)>
        OperationLogPort;
    //! Saves a complete operation record (the "修改小计" record); null: the payment service.
    std::function<void(const model::TRetailPosLog &)> SaveRetailPosLogPort;
    //! The detail panel's width, toggled by a click on the grid's header (485 or 200).
    int DetailPanelWidth = 485;
    //! The screen layout fixes the detail panel's width (the header click does nothing).
    bool FixedDetailWidth = false;
    // --- stock-check counting (StockCheck.cpp) ------------------------------------------------
    //! Counts the item (the matrix counted, 0 without) against the check order: the amount
    //! when above 0.01, else a weighing or the number pad; the count goes to the server at once
    //! and joins the grid. Nothing without a check order.
    void CheckOrderEnterItem(const model::TPosItem &item, const model::TItemMatrix *matrix, double amount);
    //! The selected counted line's new count ("更改数量": false, false; "累加": true, true).
    void CheckOrderChangeAmount(bool reweigh, bool accumulate);
    //! Takes the selected counted line back from the check order and the grid.
    void CheckOrderRemoveLine();
    //! Copies of the counted lines in grid order (printed by the stock-take checkout).
    std::unique_ptr<model::TPosOrderDetailArray> CollectGridOrderLines() const;
    //! The grid from the counted lines.
    void FillCheckOrderGrid();
    //! Sends one counted line to the business server; the line as stored. Null: the name
    //! followed by kNotBuiltText, and nothing is counted.
    std::function<std::unique_ptr<model::TCheckOrderDetail>(const model::TCheckOrderDetail &)>
        SynchCheckOrderDetailPort;
    //! The lines counted during this visit: the grid's rows in stock-check mode.
    std::unique_ptr<model::TPosOrderDetailArray> CheckOrderLines;

    // --- stock-check mode and the return-mode switch (StockCheckMode.cpp) ---------------------
    //! "商品盘点": refused in practice mode; the scale pauses, the main window's stock-check
    //! flow runs when the till may work online, and the scale reads again in every case.
    void ActCheckOrder();
    //! Stock-check mode on a copy of the document, with the check kind as text.
    void StartStockTake(const model::TCheckOrder &order, const std::string &text);
    //! On: the touch keyboards hidden and the stock-check picture behind the grid. Off: the
    //! picture removed and the tiles drawn again.
    void SetStockTakeMode(bool on);
    //! On: the keyboards hidden and the return picture behind the grid. Off (outside
    //! stock-check mode): the picture removed and the grid drawn again.
    void SetReturnMode(bool on);
    //! Where the stock-check picture (280 by 110) sits on a grid of that size: centred, at the
    //! left edge on a grid of 280 pixels or less.
    struct TPicturePlace
    {
        int Left = 0;
        int Top = 0;
    };
    static TPicturePlace StockCheckPicturePlace(int gridWidth, int gridHeight);
    //! The mode the line grid's background picture stands for, in words, written in the
    //! picture's place so that the mode shows whatever the picture holds; empty without one.
    std::string GridPictureWords() const;

    // --- grid layouts (GridLayouts.cpp) --------------------------------------------------------
    //! "初始化表格" (Ctrl+Alt+C): the weighing grid's columns customised and saved with the layout.
    void ActInitCalcGrid();
    //! Ctrl+Alt+D: the line grid's columns customised and saved with the layout and PosConfig.xml.
    void ActInitDetailGrid();
    //! The view's grid as a setting of its current columns (named after the screen and the grid)
    //! for a grid that has no saved one yet; true asks for the line grid, false the weighing grid.
    std::function<std::unique_ptr<model::TGridCustomSetting>(bool lineGrid)> CurrentGridColumnsPort;

    // --- the touch keyboards (input/Keyboards.cpp) --------------------------------------------
    //! "中/英": the input box types plain letters; with no input method on it only an INFO line.
    void ActChangeEnglish();
    //! The view's switch of the input box to plain letters (input methods off); false when the
    //! box had none on.
    std::function<bool()> EnglishInputPort;

    // --- keyboard shortcuts (input/ShortcutHelp.cpp) -----------------------------------------
    //! The first entry of the main list, else of the layout's line list, whose shortcut is the
    //! text; null for a blank text or none. Shares ownership of its list.
    std::shared_ptr<const model::TActionSequence> FindActionSequence(const std::string &shortCut) const;
    //! "帮助": the configured shortcuts in a box, only while the screen is shown and outside
    //! checkout.
    void ActShortcut();
    //! With PosOption EnableShortcut on, the shortcuts of this showing into View().Shortcuts;
    //! a text ShortcutReader refuses is logged and skipped. Without a reader (no view to bind
    //! them to) none.
    void SetupShortcuts();
    //! Every shortcut goes, F12 too.
    void ClearShortcuts();

    // --- the payment box's answers (DeviceCallbacks.cpp; on the user-interface thread) --------
    //! What a customer did on the box, as the box link read it ("1000" on success): with the NFC
    //! box connected, a scanned code without letters goes into the input box and is dispatched,
    //! unless the box is held for a payment dialog. Dropped (DEBUG) while the screen is not
    //! shown. Failed requests and the terminal id are the link's own to log and keep.
    void OnPaymentBoxFaceResult(const std::string &code, const std::string &barCode, const std::string &alipayUid);

    // --- checkout (Checkout.cpp, KitLines.cpp) -------------------------------------------------
    //! Hands the order to payment by kind: 0 the payment screen, 1 cash, 2 stored-value card,
    //! 3 online, 4 electronic card, 5 a customer payment code in the input box.
    void Checkout(int kind);
    //! "现金结算"; "卡结算" (not in practice mode, online); "其他".
    void CashPaymentAction();
    void CardPaymentAction();
    void OtherAction();
    //! The kit lines of kit, package and graded lines before payment; false stops the checkout
    //! (the message was shown). With fillEmployee the lines also get the order's salesperson
    //! (FillOrderDetailsEmployee) in the same pass.
    bool PrepareKitAndLotLines(model::TPosOrder &order, bool fillEmployee = false);
    //! The last sale was settled (cleared by the next checkout).
    bool Paid = false;

    // --- coupons (coupons/CouponActions.cpp) --------------------------------------------------
    //! "消费券": the issued coupons of a number range, one validated coupon, or anonymous coupon
    //! types, by the sale parameters.
    void ActCoupon();
    //! "会员卡读券": the coupons of a card read in the card dialog.
    void ActFindTicketByCard();
    //! "电子券": the platform and electronic coupons of the coupon dialog.
    void ActOnLineTicket();
    //! A coupon's barcode or code in the input box.
    void ActFindTicketByBar();
    //! Asks to give up the member for a coupon that does not go with member prices; on yes the
    //! order's member is cleared, the card user and member forgotten and the lines repriced.
    bool DropMemberForCoupon(model::TPosOrder &order);
    //! The card user and member onto the order (the member's identity, the lines repriced).
    void ApplyMemberToOrder(std::unique_ptr<model::TCardUser> card,
                            std::unique_ptr<model::TCustomerDTO> member,
                            bool fromMember);
    //! The coupon line onto the order and into its grid row, which becomes the current one.
    void AppendCouponLine(model::TPosOrder &order, std::unique_ptr<model::TPosOrderDetail> line);
    //! After coupons were added: recalculated, the member-price flag, the view and the totals.
    void FinishCouponEntry(model::TPosOrder &order);
    //! When coupons cancel the member's prices, the cashier must agree to drop the member.
    bool CheckMemberPriceForCoupons(model::TPosOrder &order);
    //! The chosen issued coupons onto the order, each by the checks of its way in (type, repeat,
    //! branch, the shared rules, the password); a refusal skips the coupon or ends the entry.
    void AddIssuedCoupons(model::TPosOrder &order, model::TTicketSendDetailArray &chosen, coupons::ECouponPath path);
    //! The coupon rules' environment over this screen.
    coupons::TCouponCheckEnv CouponCheckEnv();
    //! The coupon ports with the program's own filled in where the env left them empty.
    const TCouponPorts &CouponPorts();

    // --- stored orders: suspend and recall, void, the drawer, client and salesman, reopening --
    //! "挂单": suspends the current order with lines, else recalls a suspended one
    //! (SuspendRecall.cpp).
    void ActSuspend();
    //! The suspended orders of the shift counted on the suspend button's caption.
    void RefreshSuspendCount();
    //! "整单取消": drops a new order, cancels a stored one (VoidAndDrawer.cpp).
    void ActVoidOrder();
    //! The current order leaves the screen: the pending online payment and the spoken saving
    //! forgotten, the member and discount code cleared, the view emptied.
    void ReleaseCurrentOrder();
    //! "打开钱箱".
    void ActOpenDrawer();
    //! "反结账": a settled order of the shift reverse-settled, its money given back through
    //! every channel that took it, each a step of the order's reversal entry in the money
    //! journal (ReverseSettlement.cpp).
    void ActUnPayment();
    //! True when the order's reversal entry is open and the order not stored reversed: the cashier was told
    //! (and offered to finish the reversal); any other action on the order stops.
    bool RefuseUnfinishedReversal(const model::TPosOrder &order);
    //! "选择客户" and "销售员" (ClientAndSalesman.cpp).
    void ActSelectClient();
    void ActSelectSaleman();
    //! A stored order back on the screen as a new sale, its prices reset to the regular ones
    //! unless kept (ReopenOrder.cpp); a number that is not stored changes nothing.
    void ReopenStoredOrder(const std::string &number, bool keepPrices);
    //! The paid-order query's name for the same routine (`copy`: the prices are kept).
    void LoadPaidOrder(const std::string &number, bool copy) { ReopenStoredOrder(number, copy); }
    //! "退货" (Returns.cpp): marks the current line as taken back or puts it back; without a
    //! line, or when every return must name its order, looks the paid order up by its number.
    void ActReturnOrderDetail();
    //! The return of a paid order (ReturnSource.cpp): the cashier picks its lines, which come in
    //! return mode with the sale's member; cancelling the pick changes nothing.
    void LoadReturnSourceOrder(std::unique_ptr<model::TPosOrder> paid);
    //! "交易查询": a paid order found in the history taken over, returned or copied.
    void ActQueryPaidOrder();
    //! "客户订单": an open order of the order's client becomes the current order.
    void ActClientOrder();

    // --- members (members/MemberEntry.cpp, members/ApplyMember.cpp) ---------------------------
    //! "会员录入": removes the order's member, or reads one from the IC card on the reader or
    //! through the member dialog and applies it. Disabled while it runs.
    void ActVipCardUserInput();
    //! "会员卡" (btnSP7): the member entry.
    void ActSelectIcUser();
    //! "会员注册": the function now lives in the card issue.
    void ActVipCardUserDeliver();
    //! "付费会员": the paid-membership screen (with the renewal right, or none asked for the
    //! upgrade); its errors are ignored.
    void ActVipCardUserRelate();
    void ActVipCustomerUpgrade();
    //! "绑定储值卡": the card-to-phone binding screen.
    void ActVipCardUserBind();
    //! The main window's count of new online orders on the badges and actOnlineOrder's caption.
    void ShowOnlineOrderCount(int count);
    //! A click on an order badge: the online-order screen (online, with the right), then the
    //! badges hidden.
    void OrderBadgeClick();
    //! New online orders came in: the reminder strip in place of the order pictures (not while a
    //! checkout runs; offline with the local database, the cashier is told and nothing shows).
    void ShowNewOrderMarquee();
    //! The payment box's card service is not running: the strip asks for it (not during a checkout).
    void ShowAbcpServiceTip();
    //! A touch on the strip: the online-order screen for a cashier with its right, online.
    void MarqueeClick();
    //! Copies the member (fromMember) or the stored-value card alone onto the current order,
    //! reprices it and shows it; never raises (errors are logged with the step reached, and
    //! the order, its lines and the label go back to what they were, with the card user and
    //! member given as the previous ones).
    void FillCRMCard(bool fromMember);
    void FillCRMCard(bool fromMember, std::unique_ptr<model::TCardUser> previousCard,
                     std::unique_ptr<model::TCustomerDTO> previousMember);

    // --- card actions (actions/CardActions.cpp) -----------------------------------------------
    //! Runs a card action of the screen by name after its checks; false for a name that is
    //! none of them.
    bool RunCardAction(const std::string &name);
    //! "下载会员卡": the card lists downloaded through the synchronisation.
    void DownloadCardData();

    // --- back-office and query actions (actions/BackOfficeActions.cpp) ------------------------
    //! "设置参考单据": the current order's reference number typed in.
    void ActSetRefOrderNo();
    //! "商品查询": the item-query keyboard of ItemFilterType shown or hidden (not with shortcuts).
    void ActQueryItem();
    //! "选择交易仓库": the storehouse of an empty order, saved at the server and locally.
    void ActChangeStorehouse();
    //! "其他收支", "库存查询", "锁屏", "组合拆分", "实时营业统计", "商品调价".
    void ActOtherInout();
    void ActFindInventory();
    void ActLockScreen();
    void ActAssembleSplit();
    void ActShiftCollect();
    void ActPriceAdjustment();
    //! "设置终端商品": the till's own items edited, stored and the tiles rebuilt.
    void ActSetMachineItem();
    //! The keyboard "商品查询" shows at the left edge, its bottom 2 pixels above the button
    //! panel's bottom (the keyboards are drawn by the view).
    enum class EQueryKeyboard { None, Chinese, Numeric, Letter, Full };
    EQueryKeyboard QueryKeyboard = EQueryKeyboard::None;

    // --- online orders, online payment and package print (actions/OnlineAndPackage.cpp) -------
    //! "在线订单": the online-order screen, then the scale entered again and the count cleared.
    void ActOnlineOrder();
    //! "支付宝结算": the online checkout when an online payment type is enabled for sales.
    void ActAlipayPeyment();
    //! "包装打印": the order's items saved as a pre-packed item, its labels printed and the order
    //! dropped (a stored one voided).
    void ActZCodePayment();

    // --- state (read by the view, the adapter and the next screens) --------------------------
    const TSaleViewState &View() const { return m_view; }
    TSaleViewState &MutableView() { return m_view; }
    //! Called after every change of View(); while a batch holds the screen, once when the
    //! outermost batch ends.
    std::function<void()> Changed;
    //! Holds the view's notifications for one cashier action: the changes the action makes on
    //! its way (the tip cleared, the line added, the totals) reach the view once, when the
    //! outermost batch ends, and not at all when nothing changed.
    //! The changes a batch holds back reach the view now (a dialog is about to cover the
    //! screen, which must show them behind it); the batch goes on.
    void FlushView();
    class TViewBatch
    {
    public:
        explicit TViewBatch(TSaleScreenModel &model) : m_model(model) { ++m_model.m_batchDepth; }
        ~TViewBatch();
        TViewBatch(const TViewBatch &) = delete;
        TViewBatch &operator=(const TViewBatch &) = delete;

    private:
        TSaleScreenModel &m_model;
    };
    //! The view's focus keeper.
    std::function<void()> FocusInputPort;
    //! The view's test of a shortcut text its key sequences can read.
    std::function<bool(const std::string &)> ShortcutReader;

    TSaleEnv &Env() { return m_env; }
    model::TPosMachine *PosMachine() const { return m_machine.get(); }
    const model::TTouchFormStyle *Style() const { return m_style.get(); }

    //! In return mode the paid order being refunded; not owned.
    model::TPosOrder *OriginalOrder = nullptr;
    std::unique_ptr<model::TCardUser> CardUser;
    std::unique_ptr<model::TCustomerDTO> Customer;
    //! A scanned discount code for the items entered next: a reference into the cache.
    std::shared_ptr<const model::TDiscountCode> PendingDiscountCode;
    //! The stock-check document while stock-check mode is on.
    std::unique_ptr<model::TCheckOrder> CheckOrder;
    //! The check kind the document was opened with.
    std::string CheckModeText;
    //! The member-input dialog's remembered phone and card number.
    std::string RememberedPhone;
    std::string RememberedCard;

    bool StockCheckMode = false;
    bool ReturnMode = false;
    //! The return goes on from the till's own copy of a paid order the server does not hold:
    //! rounding, discounts and manager discounts cannot be shared out from the server's copy.
    bool ReturnWithoutApportioning = false;
    bool LabelPrintMode = false;
    bool AiNewItemMode = false;
    bool CanSell = false;
    bool AddingItem = false;
    bool ChineseInput = false;
    int MessageCount = 0;

    // Tiles (filled by the tile pages of the next screen issue).
    std::shared_ptr<const model::TPosItemArray> Items;
    std::unique_ptr<model::TPosItemArray> ExcludedItems;
    std::shared_ptr<const model::TPosItemArray> MachineItems;
    std::shared_ptr<const model::TPosItemCategoryArray> Categories;
    std::shared_ptr<const model::TPosItemCategoryArray> AllCategories;
    bool MachineCategoryMode = false;
    int ItemPageBlock = 0;
    int ShownPage = 0;
    int SelectedItemCol = -1;
    int SelectedItemRow = -1;
    int SelectedCategoryCol = -1;
    int SelectedCategoryRow = -1;
    int ItemFilterType = 0;
    bool GradeDirectShow = false;
    bool HideZeroPrice = false;
    bool ShowItemOutCategory = false;
    bool EnableVoiceInput = false;

private:
    //! The reminder strip with this caption, in place of the order pictures.
    void ShowMarquee(const char *caption);
    //! Customises one grid's columns and saves them with the layout (true: the line grid).
    void SaveGridLayout(bool lineGrid);
    //! The two halves of the return action.
    void ReturnCurrentLine();
    void ReturnPaidOrder();
    //! The paid order of a typed number by its form (phone, platform, order or transfer number);
    //! null when none is found or a look-up fails.
    std::unique_ptr<model::TPosOrder> FindReturnSource(const std::string &typed);
    //! The server's copy of the order; null when it has none or cannot say.
    std::unique_ptr<model::TPosOrder> RemoteReturnCopy(const std::string &orderNo);
    //! With discount sharing the return works on the server's copy; without one the cashier
    //! decides whether to go on from the till's own copy. False: the return stops.
    bool UseServerCopyForReturn(std::unique_ptr<model::TPosOrder> &paid, bool needOnline);
    //! The checks a paid order passes before its return, in the order of the return action or
    //! of the query; the first refusal is shown and answers false.
    bool PassesReturnChecks(const model::TPosOrder &paid, bool query);
    //! A return the server could not check: the cashier is told, and a supervisor's temporary
    //! authorisation lets it go on (logged with the order's number); false when none is given.
    bool AuthoriseUncheckedReturn(const std::string &orderNo);
    //! The supervisor who lent the return right to the return under way (the unchecked return's
    //! authorisation), so that picking its lines does not ask him again; empty when none.
    std::string m_returnLentBy;
    //! The number of a 美团 coupon of the order whose write-off can no longer be taken back;
    //! empty when none or when the platform cannot say.
    std::string NonRefundableMeituanCoupon(const model::TPosOrder &order);
    //! The paid order a return in return mode refers to (OriginalOrder points at it).
    std::unique_ptr<model::TPosOrder> m_returnSource;
    friend class TAddingItemGuard;
    // Stock-check counting.
    model::TCheckOrderDetail *FindCheckOrderDetail(int itemNum, int matrixNum, const std::string &name);
    bool SendCheckOrderDetail(model::TCheckOrderDetail &counted, const char *failureText);
    model::TPosOrderDetail *CurrentCheckLine();
    bool IsOrderShowable() const;
    void Notify();
    //! RefreshOrderView; `loadLimited` false leaves the limited promotions' counts as they are.
    void ShowOrder(model::TPosOrder *order, bool loadLimited);
    //! The limited promotions' list and sold counts read again (a failure is logged).
    void LoadLimitedPromotions();
    //! The tiles' items from the cached sellable list, with its look-ups.
    void ShowCachedItems();
    //! The categories of the tiles, from the sellable list (Items) as LoadItemsAndCategories
    //! takes them.
    void LoadCategories();
    //! After a new list: the tiles that waited for it (and the machine's items) filled.
    void ShowListInTiles();
    struct TTileListInputs;
    TTileListInputs TileListInputs() const;
    //! The categories chosen with the tiles of a list off the screen thread, for the next load.
    struct TChosenCategories;
    std::shared_ptr<TChosenCategories> m_chosenCategories;
    //! What the item grid's cells were last laid from with no category of their own: another
    //! number of columns lays the same cells (a catalogue's are not walked again for it), while
    //! the grid holds that laying (TTileGrid::ItemLaying) and the tiles and categories are those
    //! of the same revision.
    struct TItemCellsOrigin;
    std::shared_ptr<const TItemCellsOrigin> m_itemCellsOrigin;
    std::shared_ptr<const TItemCellsOrigin> ItemCellsOrigin(const TGridInputs &in) const;
    //! Numbers the item grid's layings of the tiles with no category of their own, for the
    //! origin to name.
    void NumberItemLaying(const TGridInputs &in);
    //! Raised whenever TileItems or TileAllCategories are taken anew.
    unsigned long m_tilesRevision = 0;
    unsigned long m_itemLayings = 0;
    //! The item grid's cells laid out for the grid's size when FillItemTiles(nullptr, false)
    //! would lay the same ones; false (nothing done) otherwise.
    bool RelayItemCells();
    //! The list and the inputs TileItems were built from (none: to be built).
    std::weak_ptr<const model::TPosItemArray> m_tileItemsOf;
    //! Where TileItems' categories and labelled items lie, built with them.
    TTileListIndex m_tileIndex;
    std::shared_ptr<const TTileListInputs> m_tileItemsInputs;
    void KeepTileItemsOrigin(const std::shared_ptr<const model::TPosItemArray> &items,
                             std::shared_ptr<const TTileListInputs> inputs);
    static std::vector<TTileItem> BuildTileItems(const TTileListInputs &in, const model::TPosItemArray &items);
    void TakeCategories(TCategoryChoice &&choice);
    TGridInputs GridInputs() const;
    static void LayListTiles(const TGridInputs &in, const model::TPosItemArray &items, TListTiles &tiles);
    void ShowItems(std::shared_ptr<const model::TPosItemArray> items, const std::shared_ptr<TListTiles> &tiles);
    //! The tip that the items are loading gives way to the default tip once they are in (the
    //! tip line stays shown: hiding it would lay the screen out again, and the next scan's tip
    //! would show it again).
    void ClearLoadingTip();
    //! The label numbers the shown lists' items use, kept for the lists they were read from.
    const std::unordered_set<std::string> &UsedLabels();
    std::shared_ptr<const std::unordered_set<std::string>> m_usedLabels;
    std::weak_ptr<const model::TPosItemArray> m_usedLabelsOfItems;
    std::weak_ptr<const model::TPosItemArray> m_usedLabelsOfMachine;
    //! The batches open now, and whether a change waits for the outermost one to end.
    int m_batchDepth = 0;
    bool m_batchPending = false;
    //! The item tiles were asked for, or the categories taken, while the fill built the list:
    //! both made again once it is in.
    bool m_itemTilesAwaitList = false;
    bool m_categoriesAwaitList = false;
    // Line edits.
    //! Every line of the line's item and quantity promotion (the line included) back at the
    //! member price without the promotion; the indexes of those lines, none when the line has no
    //! quantity promotion.
    std::vector<int> ReleaseQuantityPromotion(model::TPosOrder &order, const model::TPosOrderDetail &line);
    //! The same with the line-money settings read through `rules`, kept for the caller's lines.
    std::vector<int> ReleaseQuantityPromotion(model::TPosOrder &order, const model::TPosOrderDetail &line,
                                              calc::TLineMoneyRules &rules);
    //! The quantity a limited promotion left over enters as a line of its own at the entry price,
    //! of the line's own grade and variant.
    void AddRemainderLine(const model::TPosOrderDetail &line, const model::TPosItem &item, double remainder);
    //! What a walk over the lines left over, kept until the walk is done: the item, the grade
    //! and variant of the line it came from, and the quantity.
    struct TLineRemainder
    {
        const model::TPosItem *Item = nullptr;
        std::int64_t GradeNum = 0;
        std::int64_t MatrixNum = 0;
        double Amount = 0;
    };
    static TLineRemainder RemainderOf(const model::TPosOrderDetail &line, const model::TPosItem &item, double amount);
    void AddRemainderLine(const TLineRemainder &remainder);
    //! Draws again only the rows given (0-based, in any order), as FillOrderDetailRow each.
    void FillOrderDetailRows(const model::TPosOrder &order, const std::vector<int> &rows);
    //! The settings the rows' texts depend on, read once for the rows drawn together.
    TRowRules OrderRowRules() const;
    void FillOrderDetailRow(const model::TPosOrderDetail &line, int row, const TRowRules &rules, TRowTextMemo &memo);
    double MemberSavingHint(model::TPosOrder &order);
    void AddToExistingLine(model::TPosOrderDetail &line, bool presentRule, int lineIndex);
    void AddNewLine(const AddItemRequest &request, const model::TPosItem &item, int &step);
    bool WeighKitComponent(const model::TPosItem &kitItem, const std::string &shownName,
                           const std::string &refusedName, double &weight);
    double DeductPackageBox(model::TPosOrderDetail *line, const model::TPosItem &item,
                            const model::TPosItemGrade *grade, double weight);
    int CardType() const;
    // Stored orders.
    std::shared_ptr<services::IPOSOrderService> StoredOrders() const;
    //! The shift's suspended orders; an order kept while a money operation of its number is open
    //! is left out (its operation added to `kept` when given).
    std::unique_ptr<model::TPosOrderArray> FindSuspendedOrders(services::IPOSOrderService &service,
                                                               std::vector<params::TOpenMoneyOp> *kept = nullptr) const;
    bool SuspendOrder();
    void RecallOrder();
    //! The card and member of a recalled or reopened order read again (recall: its own log texts).
    //! byCardUserNum: a card without printed number is read by its card user number, and the
    //! member, without a customer id, by the card user number too.
    void ReadRecalledMember(model::TPosOrder &order, bool recall, bool byCardUserNum = false);
    //! The order's card and member read again (after money was put on a card): the member
    //! line and the order's card balance show what the centre holds now.
    void RereadOrderMember();
    void ShowOrderOnPaymentBox(const model::TPosOrder *order);
    void ForgetPendingPayment();

    // Members.
    //! The order's member fields cleared, the card user and member forgotten, the lines back at
    //! their prices without a member and the member label emptied.
    void ClearOrderMember(model::TPosOrder &order);
    //! The two forms of FillCRMCard; `step` is the last step reached, for the error log.
    void FillMemberOntoOrder(int &step);
    void FillCardOntoOrder(int &step);
    //! The line promotions again for the member's prices, the remainders entered as lines of
    //! their own, then the order repriced.
    void RerunLinePromotions();

    // Coupon entry.
    //! The message, then the box offered again.
    void RefuseScannedCoupon(const std::string &text);
    //! A refused code: the beep (none for 0), the message or close-only message, the box text
    //! selected.
    void RefuseCode(const std::string &text, bool closeOnly, int beepHz);
    void AddBearerCoupons(model::TPosOrder &order);

    TSaleEnv m_env;
    TSaleViewState m_view;
    bool m_couponPortsFilled = false;
    std::unique_ptr<TSaleRecognition> m_recognition;
    std::unique_ptr<model::TPosOrder> m_current;
    std::unique_ptr<TInnerOrderMode> m_innerOrder;
    std::unique_ptr<model::TPosMachine> m_machine;
    std::shared_ptr<const model::TTouchFormStyle> m_style;
    // The special prices by item, for the entry's walk.
    TSpecialPriceIndex m_specialPrices;

    //! What every line of one walk over the order's promotions reads alike, read when a line
    //! first needs it and kept for the others: the special-price list, the discount type, the
    //! till's closed-discount rule, the line money's rounding and which special prices without
    //! a total limit run at the walk's moment.
    struct TPromotionWalk
    {
        bool SpecialsRead = false;
        std::shared_ptr<const model::TPolicyPromotionArray> Specials;
        std::optional<std::string> DiscountType;
        std::optional<bool> DiscountsClosed;
        //! By position in Specials: -1 not asked yet, else 0 or 1.
        std::vector<signed char> Running;
        calc::TLineMoneyRules Money;
    };
    //! One walk over the order's lines: every line is judged at one held moment with what the
    //! walk read once. A walk begun inside another is part of the outer one.
    class TPromotionWalkScope
    {
    public:
        explicit TPromotionWalkScope(TSaleScreenModel &model) : m_model(model), m_outer(model.m_walk)
        {
            if (!m_outer)
                m_model.m_walk = &m_walk;
        }
        ~TPromotionWalkScope() { m_model.m_walk = m_outer; }
        TPromotionWalkScope(const TPromotionWalkScope &) = delete;
        TPromotionWalkScope &operator=(const TPromotionWalkScope &) = delete;

    private:
        calc::TPolicyNowHold m_now;
        TSaleScreenModel &m_model;
        TPromotionWalk *m_outer;
        TPromotionWalk m_walk;
    };
    //! The walk under way; null outside one.
    TPromotionWalk *m_walk = nullptr;
};

//! FAddingItem while one entry runs (cleared on every way out).
class TAddingItemGuard
{
public:
    explicit TAddingItemGuard(TSaleScreenModel &model) : m_model(model), m_was(model.AddingItem)
    {
        m_model.AddingItem = true;
    }
    ~TAddingItemGuard() { m_model.AddingItem = m_was; }
    TAddingItemGuard(const TAddingItemGuard &) = delete;
    TAddingItemGuard &operator=(const TAddingItemGuard &) = delete;

private:
    TSaleScreenModel &m_model;
    bool m_was;
};

//! The keyboard focus back to the input box however an action ends.
class TFocusInputGuard
{
public:
    explicit TFocusInputGuard(TSaleScreenModel &model) : m_model(model) {}
    ~TFocusInputGuard() { m_model.FocusInput(); }
    TFocusInputGuard(const TFocusInputGuard &) = delete;
    TFocusInputGuard &operator=(const TFocusInputGuard &) = delete;

private:
    TSaleScreenModel &m_model;
};

//! A large order's memory given back when it leaves the screen (settled, voided, suspended,
//! reversed): the order ended when the screen holds none any more once the routine is over; one
//! taken back to the screen (a cancelled payment) or sold again has not.
class TLargeOrderEndGuard
{
public:
    //! From this many lines an order counts as large.
    static constexpr int kLargeOrderLines = TLargeOrderEnd::kLargeOrderLines;

    explicit TLargeOrderEndGuard(TSaleScreenModel &model)
        : m_model(model)
        , m_end(LinesOf(model), model.Env().ReturnFreeHeap)
    {}
    ~TLargeOrderEndGuard()
    {
        if (!m_model.PeekCurrentOrder())
            m_end.Ended();
    }
    TLargeOrderEndGuard(const TLargeOrderEndGuard &) = delete;
    TLargeOrderEndGuard &operator=(const TLargeOrderEndGuard &) = delete;

private:
    static int LinesOf(const TSaleScreenModel &model)
    {
        const model::TPosOrder *order = model.PeekCurrentOrder();
        const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
        return lines ? lines->Count() : 0;
    }

    TSaleScreenModel &m_model;
    TLargeOrderEnd m_end;
};

//! How many times a tile list was built from a sellable list (for tests of when it is taken
//! instead).
int TileListBuilds();

} // namespace sale
