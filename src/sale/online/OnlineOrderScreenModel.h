// The online-order screen ("订单聚合") without Qt: the five tabs and their lists, the find by
// pick-up code, phone or order number, the list rows in the screen's small markup ("<BR>" a
// line break, "<B>...</B>" bold; the platform's own texts are escaped so that only the tags the
// screen writes are drawn), the order view with its difference texts and buttons, the item
// rows, the pending-order load, the column customisation and leaving. The taking over, pick-up
// marks, reprints, packing and weighing of its buttons build on this model.
#pragma once

#include "model/items.h"
#include "model/settings.h"
#include "sale/online/OnlineOrderQueries.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace config {
class TTenantLists;
}

namespace platform::display {
class ICustomerScreenOperations;
}

namespace sale::online {

inline constexpr const char *kOnlineOrderCaption = "订单聚合";
inline constexpr const char *kOnlineOrderRightResource = "前台在线订单";
inline constexpr const char *kOnlineOrderQrFile = "OmsQrCode.jpeg";
inline constexpr std::size_t kOnlineOrderQrLimit = 2 * 1024 * 1024;

//! The screen's markup of a platform text: "&", "<" and ">" escaped.
std::string EscapeOnlineMarkup(const std::string &text);
//! The markup as HTML for the grid's delegate ("<BR>" a line break, "<B>" bold).
std::string OnlineMarkupToHtml(const std::string &markup);
//! The markup as the cashier reads it: line breaks as "\n", the tags gone, escapes undone.
std::string OnlineMarkupToPlain(const std::string &markup);

enum class EOnlineColour { Black, Red, Blue };

class TOnlineOrderScreenModel;

struct TOnlineListRow
{
    //! The index of the order in the shown list.
    int Order = -1;
    std::string Number;
    std::string Document;
    std::string Customer;
    std::string DateMoney;
    std::string Memo;
    //! Status above 18: the row's background is $FFBBFF.
    bool HandedOut = false;
};

struct TOnlineItemRow
{
    //! The index of the item in the shown order.
    int Item = -1;
    std::string Number;
    bool HasTickBox = false;
    bool Ticked = false;
    std::string Title;
    std::string OnlineQuantity;
    std::string Quantity;
    std::string Money;
    EOnlineColour Colour = EOnlineColour::Black;
};

struct TOnlineOrderHeader
{
    std::string OrderNo;
    std::string State;
    std::string TotalMoney;
    EOnlineColour TotalColour = EOnlineColour::Black;
    std::string Name;
    std::string Phone;
    std::string Deliver;
    std::string Fee = "0.00";
    std::string PackFee = "0.00";
    std::string Address;
    std::string Transfer;
    std::string TransferHint;
    std::string DeliveryTime;
    std::string Memo;
    std::string Waiter;
    bool EmployeeEnabled = false;
    bool PackVisible = false;
    bool PaymentVisible = true;
    bool MoreRefundVisible = false;
};

struct TOnlineOrderScreenEnv
{
    TOnlineOrderQueries *Queries = nullptr;
    core::IPrompt *Prompt = nullptr;
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    //! Stops the main window's repeating new-order voice reminder.
    std::function<void()> StopVoiceReminder;
    //! The PosConfig option; above 0 the pending load clears the platform's new-order mark.
    int VoiceEnable = 0;
    //! The common service's clearOrder of this tenant and branch (kind 0); raises on failure.
    std::function<void()> ClearOrder;
    //! The main window's remembered online-order counts set to 0.
    std::function<void()> ResetOrderCounts;
    //! The sale parameter: pick-up orders are consumed by scan only (their numbers masked).
    bool FetchOrderOnlyScanConsume = false;
    //! The tenant is in TenantsMoreRefundAnyItem.
    bool MoreRefundAnyItem = false;
    //! The cached POS item of that number; null when none.
    std::function<std::shared_ptr<const model::TPosItem>(int itemNum)> FindItem;
    std::function<std::string(const model::TPosItem &item)> UnitName;
    //! Fetches the picture behind the address into the file; true when written.
    std::function<bool(const std::string &url, const std::filesystem::path &file)> FetchFile;
    //! The folder of the program (the QR picture goes beside it).
    std::filesystem::path ProgramDir;
    //! The touch layout whose "OmsOrderGridSetting" the list grid keeps.
    std::function<std::shared_ptr<model::TTouchFormStyle>()> TouchFormStyle;
    //! The column editor; true when confirmed.
    std::function<bool(model::TGridCustomSetting &setting)> EditGridColumnSettings;
    //! Saves the layout locally (SaveTouchFormStyle); raises on failure.
    std::function<void(const model::TTouchFormStyle &style)> SaveLayoutLocally;
    //! The layout also goes to the central server (branch 99, online, the tenant not excluded).
    std::function<bool()> SaveLayoutCentrally;
    //! Sends the layout as the branch resource "触摸屏界面布局"; raises on failure.
    std::function<void(const model::TTouchFormStyle &style)> SendLayoutToCentre;
    //! The actions that hand goods out and settle the shown order ("actPayment", "actPrint",
    //! "actCalc", "actCalc1", "actPack", "actMoreRefound"); null: the action's name and the
    //! not-built text. Returns the screen's close result (0: stays open).
    std::function<int(TOnlineOrderScreenModel &model, const std::string &action)> OrderAction;
    //! Called after every showing of an order (a take-over whose answer was lost completes).
    std::function<void(TOnlineOrderScreenModel &model)> OrderShown;
};

class TOnlineOrderScreenModel
{
public:
    TOnlineOrderScreenModel(TOnlineOrderScreenEnv env, bool loadPending);

    // --- state ------------------------------------------------------------------------------
    int Tab = 1;
    //! The tab drawn as chosen (the find marks 全部 without changing the tab).
    int MarkedTab = 1;
    bool BottomVisible = false;
    bool OpenedByScan = false;
    bool QrShown = false;
    bool LoadPending = false;
    bool DeliveryNoticeOnly = false;
    bool NotPresaleOnly = false;
    std::string PickerName;
    std::string PickerPhone;
    //! The item grid's selected row (the weighing's item).
    int SelectedItemRow = 0;
    //! The shown list and the lists of the tabs.
    TOnlineOrderList Shown;
    std::array<TOnlineOrderList, 5> TabLists;
    //! The shown order; null when none.
    std::unique_ptr<TOMSOrderJson> Order;
    TOnlineOrderHeader Header;
    std::vector<TOnlineListRow> ListRows;
    std::vector<TOnlineItemRow> ItemRows;
    //! The column setting applied to the list grid (the saved one, else the grid's default).
    std::unique_ptr<model::TGridCustomSetting> GridSetting;

    // --- actions ----------------------------------------------------------------------------
    //! The screen is shown: reminder stopped, tab 1, the lists emptied, the pending load or, for
    //! a screen not opened on a scanned code, the marked tab's query.
    void Show();
    //! Opened for a scanned code: that list shown and its first order.
    void OpenWithList(TOnlineOrderList list);
    void ClickTab(int tab);
    //! Enter or F9: the find, or with an empty input a new query of the current tab.
    //! Returns the input box's new text.
    std::string Find(const std::string &input);
    //! btnName "...": the number pad on the input, then the find.
    std::string FindByPad(const std::string &input);
    void ClickRow(int row);
    //! Reads the order and shows it; false when it is not shown.
    bool ShowOrder(const std::string &id, int platform);
    void SetDeliveryNoticeOnly(bool on);
    void SetNotPresaleOnly(bool on);
    //! Ctrl+Alt+D.
    void CustomiseColumns();
    //! Esc/F12: true when the screen may close.
    bool Leave();
    //! One of the order actions of the buttons; the close result (0: the screen stays open).
    int RunOrderAction(const std::string &action);

    void FillOrderList();
    void FillItemGrid();
    void ClearOrderView();
    //! The pay code of the shown order's difference on the customer screen; true when shown.
    bool ShowPayQr(double difference);

private:
    void LoadPendingOrders();
    void RunTab(int tab);
    std::string DocumentText(const TOMSOrderJson &order) const;
    void Info(const std::string &text);
    void ApplySavedColumns();

    TOnlineOrderScreenEnv m_env;
};

//! The list grid's layout also goes to the central server: at branch 99, online, for a tenant
//! outside TenantsNoCentralLayoutSave.
bool OnlineLayoutGoesToCentre(int branchNum, bool online, const config::TTenantLists &lists, const std::string &bookCode);

//! Runs the screen modally; 1 OK, 2 Cancel, 3 Yes (a single order taken over).
using TOnlineOrderScreenRunner = std::function<int(TOnlineOrderScreenModel &model)>;

//! The right, the screen made and run; true when it closed with OK.
bool OpenOnlineOrders(TOnlineOrderScreenEnv env, bool loadPending, const TOnlineOrderScreenRunner &run);
//! The online check, the right, the look-up of the code and the screen on its orders; true
//! when it closed with OK.
bool OpenOnlineOrderByCode(TOnlineOrderScreenEnv env,
                           const std::string &code,
                           const std::function<bool()> &checkOnline,
                           const TOnlineOrderScreenRunner &run);

} // namespace sale::online
