// The actions of the online-order screen that hand goods out and settle the shown order:
// taking an order over (F2) with its receipt, marking single items as picked up, the reprint
// (F8), packing done, the salesperson who hands the goods out, the weighing and quantity
// changes and the weight-difference settlement. Each change on the platform is made once:
// a take-over is kept as a pending acceptance until the platform's answer (or a read of the
// order) says what became of it, and a lost reply of any other change is read back from the
// order before anything is sent again.
#pragma once

#include "sale/online/OmsReceiptOrder.h"
#include "sale/online/OnlineOrderScreenModel.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace params {
class PendingDocumentStore;
}

namespace sale::online {

//! The pending-entry kind of a take-over whose answer is not known yet (keyed by order id).
inline constexpr const char *kOmsPendingVerify = "omsVerify";

struct TOmsPicker
{
    std::string Name;
    std::string Phone;
};

struct TOmsActionsEnv
{
    TOnlineOrderQueries *Queries = nullptr;
    core::IPrompt *Prompt = nullptr;
    //! The take-overs whose answer is not known yet; null: none kept.
    params::PendingDocumentStore *Pending = nullptr;
    //! The till's part of a receipt order, taken at each build.
    std::function<TOmsReceiptTill()> Till;
    //! Prints the receipt of an online order; raises on a print failure.
    std::function<void(const model::TPosOrder &order, const TOmsReceiptDiscounts &discounts)> PrintReceipt;
    //! The salesperson list; nothing on a cancel.
    std::function<std::optional<TOmsPicker>()> SelectWaiter;
    //! The online check (shows its own message); null: online.
    std::function<bool()> CheckOnline;
    //! The logged-in user.
    std::string UserName;
    std::string UserPhone;
    //! Sale parameters and tenant switches.
    bool FetchOrderOnlyScanConsume = false;
    bool PosFetchOrderCheckPickOperator = false;
    bool ShowPrintTips = false;
    bool AnyCardTypeTenant = false;
    bool OnlineOrderTesvarAddItemWeightFlag = false;
    //! The till's today (the take-over's fetch time check).
    std::function<core::TDateTime()> Now;
    //! The scale's weight at the unit price; nothing on a cancel.
    std::function<std::optional<double>(double unitPrice)> ReadScaleWeight;
    //! The item's level-1 price.
    std::function<double(const model::TPosItem &item)> LevelPrice;
    //! The item's unit name.
    std::function<std::string(const model::TPosItem &item)> UnitName;
    //! The wait for the customer's difference payment; true when it became complete.
    std::function<bool(const std::string &text, const std::string &orderNumber)> WaitComplete;
    //! Gives the heap's free memory back once a large order is taken over; null: nothing.
    std::function<void()> ReturnFreeHeap;
};

//! The three ways of changing an item's quantity: the scale ("称重(F3)"), a further weighing
//! added ("累加(F4)") and the number typed (a click in "数量").
enum class EOmsQuantityWay { Weigh, Add, Type };

//! The order checks the changing actions share: handed out (unless a courier is called),
//! another shop's, paid with points, a refund under way, a parcel.
enum class EOmsOrderCheck { Status, Store, Points, Refund, Parcel };

//! No other item of the order is still to be handed out.
bool IsLastOpenItem(const TOMSOrderJson &order, const services::json::TOMSOrderItemJson &item);

class TOmsOrderActions
{
public:
    explicit TOmsOrderActions(TOmsActionsEnv env);

    //! The screen's order action by name ("actPayment", "actPrint", "actPack", "btnEmployee",
    //! "tick:<row>"); the screen's close result (0: stays open).
    int Run(TOnlineOrderScreenModel &model, const std::string &action);
    //! After every showing of an order: a kept take-over of an order now verified is completed.
    void OrderShown(TOnlineOrderScreenModel &model);

    //! True when the order was taken over (settled on the platform).
    bool TakeOverOrder(TOnlineOrderScreenModel &model, TOMSOrderJson &order);
    //! The tick box of the item row.
    void TickItem(TOnlineOrderScreenModel &model, int row);
    void Reprint(TOnlineOrderScreenModel &model);
    void PackingDone(TOnlineOrderScreenModel &model);
    void ChooseSalesperson(TOnlineOrderScreenModel &model);
    //! The quantity of the item row by one of the three ways.
    void ChangeQuantity(TOnlineOrderScreenModel &model, EOmsQuantityWay way, int row);
    //! "多退少补": the weight differences settled on the platform, paid and printed.
    void SettleDifference(TOnlineOrderScreenModel &model);

    //! The action is running (its button disabled).
    bool Running(const std::string &action) const { return m_running.count(action) > 0; }

private:
    bool Refuse(const std::string &text);
    bool RefusalByStatus(const TOMSOrderJson &order) const;
    std::string RefundRefusal(const TOMSOrderJson &order) const;
    bool PickupWindowRefused(const TOMSOrderJson &order);
    //! The picker of a take-over or settlement; false on a cancel.
    bool ChoosePicker(TOnlineOrderScreenModel &model, const TOMSOrderJson &fresh);
    std::string PickerText(const TOnlineOrderScreenModel &model) const;
    //! The receipt printed after a change (the question, the print, the print count).
    void PrintAfterSettling(const TOMSOrderJson &order, const model::TPosOrder &receipt);
    //! The take-over done on the platform: the receipt and the success text.
    bool CompleteTakeOver(TOnlineOrderScreenModel &model, const TOMSOrderJson &fresh);
    bool ResolvePending(TOnlineOrderScreenModel &model, TOMSOrderJson &order, bool &done);
    void IncreasePrintCount(int platform, const std::string &orderNumber);
    std::unique_ptr<TOMSOrderJson> ReadQuietly(const std::string &id, int platform);
    TOMSOrderJson *SelectedOrder(TOnlineOrderScreenModel &model);
    void AfterTakeOver(TOnlineOrderScreenModel &model, int &result);
    TOmsReceiptTill Till() const;
    //! The first of the checks that refuses the order (shown); false when none does.
    bool OrderRefused(const TOMSOrderJson &order, const std::vector<EOmsOrderCheck> &checks, const char *parcelText);
    void SettleDifferenceAfterChecks(TOnlineOrderScreenModel &model, const TOMSOrderJson &fresh);

    TOmsActionsEnv m_env;
    std::set<std::string> m_running;
};

} // namespace sale::online
