// What the sale screen asks of the rest of the program while it builds an order: the promotion
// calculation behind the entry-time wrappers, the domain dialogs, the devices, the remote rows
// and the host (the main window). Each port has a "not there" answer, so a screen whose port is
// missing still sells: absent devices do nothing, a dialog or remote row not built yet shows its
// name followed by "接口尚未实现！" and cancels.
#pragma once

#include "calc/promotions/OrderPromotions.h"
#include "model/itemdata.h"
#include "model/logistics.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "platform/scale/IScale.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IRetailPosRpcService;
}
namespace services::rpc {
class IPlatformCoupons;
}

namespace sale {

//! The text a port row that is not built yet shows after its name.
inline constexpr const char *kNotBuiltText = "接口尚未实现！";

// --- promotions ------------------------------------------------------------------------------

//! The order calculation's entry-time operations, as the sale screen calls them. The program's
//! rows are the calculation's own; tests record the calls or inject failures.
class IEntryPromotions
{
public:
    virtual ~IEntryPromotions() = default;

    //! The cached special-price promotions in list order; null when none are cached.
    virtual std::shared_ptr<const model::TPolicyPromotionArray> SpecialPrices() = 0;
    //! The running tests of a special price now (period, time window, weekday, exception day)
    //! and its total limit not reached.
    virtual bool IsSpecialPriceRunning(const model::TPolicyPromotion &policy) = 0;
    //! Whether the member (customer id, else card user number) used the once-per-member
    //! promotion; "used" when neither identifies a member.
    virtual bool IsMemberOnceUsed(const std::string &policyNo,
                                  const std::string &cardUserText,
                                  const std::string &customerId) = 0;
    //! The value of the retail POS server's cache under the key; empty when none or unreadable.
    virtual std::string RemotePosCache(const std::string &key) = 0;
    //! The card type gives the card-payment discount.
    virtual bool IsCardPayDiscount(int cardType) = 0;

    //! The time slot of the line (the caller reads the line's policy flag).
    virtual bool ApplyTimeslot(model::TPosOrder &order, model::TPosOrderDetail &line) = 0;
    //! The over-quantity price of the line; true when it applied.
    virtual bool ApplyRangeQuantityPrice(model::TPosOrder &order, int cardType, model::TPosOrderDetail &line) = 0;
    //! The index of the line that triggers a present promotion for the item; -1 when none.
    virtual int FindPresentTriggerLine(const model::TPosOrder &order,
                                       const model::TPosItem &item,
                                       const model::TPosItemGrade *grade) = 0;
    //! The present promotion of the line; true when it applied (other lines may have changed).
    virtual bool ApplyPresentPromotion(model::TPosOrder &order,
                                       model::TPosOrderDetail &line,
                                       int cardType,
                                       int triggerIndex,
                                       bool once) = 0;
    //! The money-threshold rewards of the order; true when one applied.
    virtual bool ApplyMoneyReward(model::TPosOrder &order, int cardType) = 0;
};

//! The order-level promotion kinds the checkout routine applies, in its fixed order, on its
//! copy of the order (the calculation's port; the program's is calc::TOrderPromotions).
using IOrderPromotions = calc::IOrderPromotions;

// --- dialogs ---------------------------------------------------------------------------------

//! The domain dialogs item entry opens. An answer of nullopt is a cancel.
class ISaleDialogs
{
public:
    virtual ~ISaleDialogs() = default;
    //! The chosen matrix of a matrix item; null is a cancel.
    virtual std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &item) = 0;
    //! The weight read by the weighing dialog for a line at that unit price.
    virtual std::optional<double> ReadScaleWeight(double unitPrice) = 0;
    //! The chosen serial number of a serialized item in the storehouse.
    virtual std::optional<std::string> ChooseSerialNumber(const model::TPosItem &item, int storehouseNum) = 0;
    //! The new unit price of a line entered at the till (unit, price, amount and standard price
    //! shown); a set of dialogs without the price dialog cancels.
    virtual std::optional<double>
    ChangePriceDialog(const std::string &unit, double price, double amount, double stdPrice)
    {
        (void)unit;
        (void)price;
        (void)amount;
        (void)stdPrice;
        return std::nullopt;
    }
    //! The packaging box chosen for a weighed line, a copy carrying its count in
    //! PosItemPackageAmount; null when none is taken.
    virtual std::unique_ptr<model::TPosItemPackage> ChoosePosItemPackage(const model::TPosItem &item)
    {
        (void)item;
        return nullptr;
    }
    //! One of the customised packages valid now, a copy; null is a cancel.
    virtual std::unique_ptr<model::TCustomizePackage> ShowSelectCustomizePackageForm() { return nullptr; }
    //! The package's usable group details, copies each with its chosen whole count (0 for those
    //! not chosen) and the package's name; null is a cancel.
    virtual std::unique_ptr<model::TCustomizePackageGroupDetailArray>
    ShowSelectPackageGroupForm(const model::TCustomizePackage &package)
    {
        (void)package;
        return nullptr;
    }

    //! A line's new price and how it was entered (0 unit price, 1 line discount, 2 line total),
    //! with the user who authorised a cut below the given hand discount (empty when none was
    //! needed); by default the unit-price dialog.
    struct TPriceChange
    {
        double Price = 0;
        int Kind = 0;
        std::string Authoriser;
    };
    virtual std::optional<TPriceChange> ChangeLinePrice(const std::string &unit,
                                                        double price,
                                                        double maxHandDiscount,
                                                        double amount,
                                                        double stdPrice)
    {
        (void)maxHandDiscount;
        const std::optional<double> chosen = ChangePriceDialog(unit, price, amount, stdPrice);
        if (!chosen)
            return std::nullopt;
        return TPriceChange{*chosen, 0, {}};
    }
    //! A reason chosen from the list under the label; nullopt is a cancel.
    virtual std::optional<std::string> InputReason(const std::string &label, const std::vector<std::string> &reasons)
    {
        (void)label;
        (void)reasons;
        return std::nullopt;
    }
    //! The salesman list of the branch (checkout): the chosen one, null is a cancel.
    virtual const model::TEmployee *SelectWaiter(const std::vector<model::TEmployee *> &salesmen)
    {
        (void)salesmen;
        return nullptr;
    }

    //! A client account found on the business server and kept in the till's client table;
    //! null is a cancel.
    virtual std::unique_ptr<model::TPosClient> SelectPosClient() { return nullptr; }
    //! The bearer coupon types to sell, copies carrying their counts in TicketAmount, given
    //! the bearer coupons already in the order; null is a cancel.
    virtual std::unique_ptr<model::TTicketParamArray> SelectBearerCoupons(double couponsInOrder)
    {
        (void)couponsInOrder;
        return nullptr;
    }
    //! One of the client's open orders (a copy), or one voided from the list; null is a cancel.
    virtual std::unique_ptr<model::TPosOrder> SelectClientOrder(const model::TPosOrderArray &orders)
    {
        (void)orders;
        return nullptr;
    }
    //! The prices at which the client bought the item at this branch.
    virtual void ShowClientItemHistory(const std::string &clientFid, int itemNum)
    {
        (void)clientFid;
        (void)itemNum;
    }
    //! The held order to resume, read afresh from the store; null is a cancel. Held orders may
    //! be deleted in the list.
    virtual std::unique_ptr<model::TPosOrder> SelectHeldOrder(const model::TPosOrderArray &orders)
    {
        (void)orders;
        return nullptr;
    }
    //! Sent coupons looked up by a range of printed numbers: true with copies in `coupons`.
    virtual bool SelectTicketsByNumberRange(model::TTicketSendDetailArray &coupons)
    {
        (void)coupons;
        return false;
    }
    //! Among the member's coupons (given), with the toggle to all of them when allowed: true
    //! with copies of the chosen ones in `coupons`.
    virtual bool SelectMemberTickets(model::TTicketSendDetailArray &coupons,
                                     int cardUserNum,
                                     const std::string &customerId,
                                     bool showAllAllowed)
    {
        (void)coupons;
        (void)cardUserNum;
        (void)customerId;
        (void)showAllAllowed;
        return false;
    }
    //! One of the given coupons: true with a copy of it alone in `coupons`.
    virtual bool SelectOneTicket(model::TTicketSendDetailArray &coupons)
    {
        (void)coupons;
        return false;
    }
    //! One sent coupon checked before it pays: true with the coupon (the caller's) and its cached
    //! coupon type.
    virtual bool ShowValidTicketForm(std::shared_ptr<const model::TTicketParam> &type,
                                     std::unique_ptr<model::TTicketSendDetail> &coupon)
    {
        (void)type;
        (void)coupon;
        return false;
    }
    //! The yes/no box asked while a scanner may still be typing; true on yes.
    virtual bool ShowConfirmDialogV2(const std::string &question)
    {
        (void)question;
        return false;
    }
    //! The electronic coupon dialog: true on OK with copies of the entered coupons' parameters
    //! and the item lines chosen for item coupons (the caller owns both).
    virtual bool ShowCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons,
                                 std::unique_ptr<model::TPosOrderDetailArray> &lines,
                                 bool hasPlatformCoupon,
                                 bool hasActiveLines)
    {
        (void)coupons;
        (void)lines;
        (void)hasPlatformCoupon;
        (void)hasActiveLines;
        return false;
    }
    //! The member's coupons offered before payment, judged against the order: true with
    //! `coupons` narrowed to copies of the picked ones.
    virtual bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order)
    {
        (void)coupons;
        (void)order;
        return false;
    }
    //! "退货": the trimmed number of the earlier order and the authoriser of a fruit shop's
    //! return right (empty when none was asked); false on cancel.
    virtual bool InputReturnOrderNo(std::string &orderNo, std::string &authoriser)
    {
        (void)orderNo;
        (void)authoriser;
        return false;
    }
    //! "退货": a copy of the earlier order holding only the chosen lines, already return lines
    //! at the prices the return is made at (the caller's); false on cancel. A supervisor who
    //! already lent the return right for this return (`authoriser`, empty when none) is not asked
    //! again by the dialog's OK, and audits the lines.
    virtual bool SelectReturnLines(const model::TPosOrder &earlier,
                                   std::unique_ptr<model::TPosOrder> &returnOrder,
                                   const std::string &authoriser)
    {
        (void)earlier;
        (void)returnOrder;
        (void)authoriser;
        return false;
    }
    //! "商品选择": one of the items given; null is a cancel.
    virtual const model::TPosItem *SelectPosItem(const std::vector<const model::TPosItem *> &items)
    {
        (void)items;
        return nullptr;
    }
};

//! The port's defaults: every dialog without an answer of the interface's own shows its name
//! followed by kNotBuiltText and cancels (the price dialogs keep the interface's answer, a
//! cancel). A base for a host that fills only some rows.
class TSaleDialogDefaults : public ISaleDialogs
{
public:
    explicit TSaleDialogDefaults(core::IPrompt &prompt) : m_prompt(prompt) {}
    std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &item) override;
    std::optional<double> ReadScaleWeight(double unitPrice) override;
    std::optional<std::string> ChooseSerialNumber(const model::TPosItem &item, int storehouseNum) override;
    bool ShowCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons,
                         std::unique_ptr<model::TPosOrderDetailArray> &lines,
                         bool hasPlatformCoupon,
                         bool hasActiveLines) override;
    bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order) override;
    const model::TPosItem *SelectPosItem(const std::vector<const model::TPosItem *> &items) override;

protected:
    void SayNotBuilt(const char *name);
    core::IPrompt &m_prompt;
};

// --- devices ---------------------------------------------------------------------------------

//! The electronic scale as the sale screen sees it.
using IScale = platform::scale::IScale;
using IScaleHost = platform::scale::IScaleHost;

class ILabelPrinter
{
public:
    virtual ~ILabelPrinter() = default;
    //! Prints copies of the weighed line's label.
    virtual void PrintItemLabel(const model::TPosOrderDetail &line, int copies) = 0;
    //! A printer that prints receipts and labels on one paper path (the Bizerba scale's
    //! printer) is set for labels (barcode-scale mode) or for receipts. Raises what the
    //! printer's library raises; the screen's mode stands either way.
    virtual void SwitchPrinterMode(bool labels) = 0;
};

//! The customer pole display.
class IPoleDisplay
{
public:
    virtual ~IPoleDisplay() = default;
    virtual void Clear() = 0;
    virtual void Close() = 0;
    //! The display kind of the PosConfig.xml settings (1 price, 2 money, other totals).
    virtual int DisplayKind() const = 0;
    virtual void ShowPriceWeight(double price, double amount) = 0;
    virtual void ShowMoneyWeight(double money, double amount) = 0;
    virtual void ShowPriceTotal(double money, double payable) = 0;
    //! A line's figures by the display kind: 1 its price and quantity, 2 its payment money and
    //! quantity, any other its payment money and the order's payable. Displays that show the
    //! item too override it.
    virtual void ShowLine(const model::TPosOrderDetail &line, double payable)
    {
        switch (DisplayKind()) {
        case 1: ShowPriceWeight(line.OrderDetailPrice, line.OrderDetailAmount); break;
        case 2: ShowMoneyWeight(line.OrderDetailPaymentMoney, line.OrderDetailAmount); break;
        default: ShowPriceTotal(line.OrderDetailPaymentMoney, payable); break;
        }
    }
};

//! The customer's second screen.
class ICustomerScreen
{
public:
    virtual ~ICustomerScreen() = default;
    //! The order (null: an empty screen) and the member saving shown with it.
    virtual void ShowOrder(const model::TPosOrder *order, double memberSaving) = 0;
    //! The weight on the scale now (screens that show it override this).
    virtual void ShowWeight(double weight) { (void)weight; }
};

//! The payment box on the counter.
class IPaymentBox
{
public:
    virtual ~IPaymentBox() = default;
    virtual bool Connected() const = 0;
    //! Asks the box library for its business terminal id (the answer comes back later).
    virtual void RequestBizTerminalId() = 0;
    //! Shows the order on the box (null clears it) as page kind 1, 2 or 3.
    virtual void ShowOrder(const model::TPosOrder *order, int kind, const std::string &requestId) = 0;
};

//! Tells the recognition engine which item the cashier took for its pending result: every line
//! added while a result is pending, with whether it was weighed and the code scanned for it.
class IRecognitionFeedback
{
public:
    virtual ~IRecognitionFeedback() = default;
    virtual void ItemTaken(const model::TPosOrderDetail &line, bool weighed, const std::string &scannedCode) = 0;
};

// --- remote rows -----------------------------------------------------------------------------

class ISaleRemote
{
public:
    virtual ~ISaleRemote() = default;
    //! Whether the item may be entered on a loss report.
    virtual bool IsLossReportItemAllowed(const model::TPosItem &item) = 0;
    //! Refreshes the item's stock in the storehouse from the server into the local stock rows;
    //! false when it could not.
    virtual bool SyncItemStockRemote(const model::TPosItem &item, int storehouseNum) = 0;
    //! The kit list of the item as the server has it; empty when none.
    virtual std::unique_ptr<model::TPosItemKitArray> RemoteFindPosItemKits(int itemNum) = 0;
    //! The package of a package barcode as the retail-POS server has it; null when none (a read
    //! that fails counts as none).
    virtual std::unique_ptr<model::TPackageItem> ReadPackageItem(const std::string &code) = 0;
    //! A limited-time promotion barcode the till has not downloaded, as the retail-POS server
    //! has it; null when none (a read that fails counts as none).
    virtual std::unique_ptr<model::TLimitPolicyBarcode> ReadLimitPolicyBarcode(const std::string &code)
    {
        (void)code;
        return nullptr;
    }
};

//! A client of the retail-POS server for one read; unset: the program's own.
using TRetailServer = std::function<std::unique_ptr<services::IRetailPosRpcService>()>;

//! The package of a package barcode at the till's tenant and branch, read from the server;
//! null when the server has none. Raises what the call raised.
std::unique_ptr<model::TPackageItem> ReadPackageItemRemote(const TRetailServer &server, const std::string &code);

//! The stock synchronisation runs the given function (the shell's: the server's stock rows of the
//! item stored in the local stock table) and answers what it answers; a failure is only logged
//! (the entry ends either way), and without one nothing is synchronised. The kit list is read through the calculation session's kit port (the
//! remote kit routine) when one is set. The loss-report check asks the business server whether the
//! item may be returned (a failure is shown and refuses the item). The package and limited-time
//! barcode reads ask the retail-POS server at the session's tenant and branch; a read that fails
//! is logged and counts as "not found", so the entry answers with its own refusal.
class TSaleRemote : public ISaleRemote
{
public:
    //! Stores the item's server stock of the storehouse locally; false when it could not.
    using TStockSync = std::function<bool(const model::TPosItem &item, int storehouseNum)>;
    //! The business server's return flag of the item at the till's branch; raises on failure.
    using TReturnFlag = std::function<bool(const model::TPosItem &item)>;

    explicit TSaleRemote(core::IPrompt &prompt,
                                TStockSync stockSync = {},
                                TReturnFlag returnFlag = {},
                                TRetailServer retail = {})
        : m_prompt(prompt)
        , m_stockSync(std::move(stockSync))
        , m_returnFlag(std::move(returnFlag))
        , m_retail(std::move(retail))
    {}
    bool IsLossReportItemAllowed(const model::TPosItem &item) override;
    bool SyncItemStockRemote(const model::TPosItem &item, int storehouseNum) override;
    std::unique_ptr<model::TPosItemKitArray> RemoteFindPosItemKits(int itemNum) override;
    std::unique_ptr<model::TPackageItem> ReadPackageItem(const std::string &code) override;
    std::unique_ptr<model::TLimitPolicyBarcode> ReadLimitPolicyBarcode(const std::string &code) override;

private:
    core::IPrompt &m_prompt;
    TStockSync m_stockSync;
    TReturnFlag m_returnFlag;
    TRetailServer m_retail;
};

// --- checkout --------------------------------------------------------------------------------

//! The payment screens the checkout hands an order to. An order handed back settled replaces
//! the caller's; on every other outcome the caller's order is left as it was given.
class IPaymentScreens
{
public:
    virtual ~IPaymentScreens() = default;
    //! The quick cash screen (the cash key); true when settled.
    virtual bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order) = 0;
    //! The payment screen with the default tender; it may hand back another order object, which
    //! is then the settled one. True when settled.
    virtual bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) = 0;
    //! The stored-value card settlement on the medium ("电子卡", or the one the cashier chose).
    virtual bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &medium) = 0;
    //! The online settlement; 1 when settled. `step` rises as the payment advances (8 and on:
    //! the server has taken the money), so an exception says how far it came.
    virtual int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                          int &step,
                                          const std::string &preOrderNo,
                                          const std::string &paymentCode,
                                          int fromSaleScreen) = 0;
    //! The change display after a settled sale (only an order with a "现金" payment shows it).
    virtual void ShowChangeWindow(const model::TPosOrder &order) = 0;
    //! The customer's evaluation prompt: 4, 5 or 6 for the customer's keys, else a cancel.
    virtual int AskOrderEvaluation(const std::string &text) = 0;
    //! The card medium of a stored-value card payment; nullopt is a cancel.
    virtual std::optional<std::string> ChooseCardStorage() = 0;
    //! Settles a stored order whose online payment may have gone through unseen, asking the
    //! payment service again when `recheck`; true when it was paid and is now settled. Screens
    //! without online payment find nothing to recover.
    virtual bool RecoverAbnormalOrder(model::TPosOrder &order, bool recheck)
    {
        (void)order;
        (void)recheck;
        return false;
    }
    //! Forgets the online payment the payment screen still waits to hear about (the order it
    //! belonged to left the sale screen).
    virtual void ClearPendingOnlinePayment() {}
    //! The item-coupon redemption dialog; false when it closed (always by cancel).
    virtual bool ShowCouponItemInputForm() { return false; }
    //! The transaction history: true on OK with the order shown (the caller's; may be null),
    //! the kind (0 view, 1 return, 2 copy) and the order's number or the typed text.
    virtual bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo)
    {
        (void)order;
        (void)kind;
        (void)orderNo;
        return false;
    }
    //! The refund order goes back along the sale's own payments. Screens without the refund
    //! dialog say no: the refund is then paid as a sale.
    virtual bool CanRefundToOriginal(const model::TPosOrder &sale, const model::TPosOrder &refund)
    {
        (void)sale;
        (void)refund;
        return false;
    }
    //! The refund dialog ("原单退款"); `couponLines` (may be null) are the sale's coupons refunded
    //! with it, `returnCoupons` says coupons go back even without them. True when refunded.
    virtual bool ShowRefund(const model::TPosOrder &sale,
                            model::TPosOrder &refund,
                            const model::TPosOrderDetailArray *couponLines,
                            bool returnCoupons)
    {
        (void)sale;
        (void)refund;
        (void)couponLines;
        (void)returnCoupons;
        return false;
    }
};

//! Starts the background upload of a settled order's evaluation (a copy of the order and the
//! customer's answer).
class IOrderEvaluationUpload
{
public:
    virtual ~IOrderEvaluationUpload() = default;
    virtual void StartOrderEvaluationUpload(const model::TPosOrder &order, int answer) = 0;
};

//! Speaks a text through the speech library.
class ISpeech
{
public:
    virtual ~ISpeech() = default;
    virtual bool Loaded() const = 0;
    virtual void Speak(const std::string &text) = 0;
};

//! Offers the member's coupons before payment when the order has no coupon line yet.
class IMemberCouponOffer
{
public:
    virtual ~IMemberCouponOffer() = default;
    virtual void RemindMemberCoupons(model::TPosOrder &order) = 0;
};

//! How the settlement of a refund in return mode ended.
enum class EReturnSettled
{
    //! Refunded along the sale's route: the checkout ends as after a settled payment.
    Refunded,
    //! The refund dialog was cancelled: the order before the checkout comes back.
    Cancelled,
    //! The refund does not go back along the sale's route: it is paid as a sale.
    AsSale,
    //! Refused with its message shown: the order before the checkout comes back silently.
    Refused,
};

//! The settlement of a refund in return mode.
class IReturnSettlement
{
public:
    virtual ~IReturnSettlement() = default;
    virtual EReturnSettled SettleReturn(model::TPosOrder &order, int kind) = 0;
};

//! The suspended-order count on the suspend button.
class ISuspendCount
{
public:
    virtual ~ISuspendCount() = default;
    virtual void RefreshSuspendCount() = 0;
};

//! The more-actions form of "其他"; its buttons name the sale screen's actions.
class IMoreActions
{
public:
    virtual ~IMoreActions() = default;
    virtual void ShowMoreActions() = 0;
};

//! The port's defaults of the rows a host may leave out: the online settlement, the coupon item
//! input and the history look-up show their name followed by kNotBuiltText and cancel.
class TPaymentScreenDefaults : public IPaymentScreens
{
public:
    explicit TPaymentScreenDefaults(core::IPrompt &prompt) : m_prompt(prompt) {}
    int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                  int &step,
                                  const std::string &preOrderNo,
                                  const std::string &paymentCode,
                                  int fromSaleScreen) override;
    bool ShowCouponItemInputForm() override;
    bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo) override;

protected:
    core::IPrompt &m_prompt;
};

// --- back office -----------------------------------------------------------------------------

//! The back-office screens the sale screen's actions open. Each row not filled by the shell
//! shows its name followed by kNotBuiltText and cancels.
class IBackOfficeScreens
{
public:
    virtual ~IBackOfficeScreens() = default;
    //! "选择交易仓库": true with the chosen storehouse; the number is left as given otherwise.
    virtual bool ShowChangeStorehouseForm(int &storehouseNum) = 0;
    //! "库存查询" over every active storehouse (the till's is passed along).
    virtual void ShowInventoryQueryForm(int storehouseNum) = 0;
    //! "设置终端商品": the till's own item list edited in place; true when saved.
    virtual bool SelectTerminalItems(model::TPosItemArray &items) = 0;
    //! "订单聚合" from the online-order button (false) or the new-order reminder (true: the
    //! pending orders loaded); true when it closed with OK.
    virtual bool OpenOnlineOrders(bool loadPending) = 0;
    //! "订单聚合" on the orders of a scanned online-order code; true when it closed with OK.
    virtual bool OpenOnlineOrderByCode(const std::string &code) = 0;
    //! "成分商品调价单": true when the editor closed with OK (the order then holds the new
    //! header fields and lines; a cancel leaves it as it was). Saving stays with the caller.
    virtual bool ShowElementPriceAdjustment(model::TElementPriceAdjustment &order) = 0;
    //! "组合拆分" over the caller's record: true when it closed with OK (the record then holds
    //! the order). Saving and auditing stay with the caller.
    virtual bool ShowAssembleSplitForm(model::TAssembleSplit &record) = 0;
    //! "其他收支": true when it closed with OK (a document was saved).
    virtual bool ShowOtherInOutForm() = 0;
    //! "实时营业统计": the live statistics of the current shift; false when the report is not
    //! in this till.
    virtual bool ShowCurrentShift() { return false; }
};

//! The port's defaults: each row shows its name followed by kNotBuiltText and cancels. A base for
//! a host that fills only some rows.
class TBackOfficeDefaults : public IBackOfficeScreens
{
public:
    explicit TBackOfficeDefaults(core::IPrompt &prompt) : m_prompt(prompt) {}
    bool ShowChangeStorehouseForm(int &storehouseNum) override;
    void ShowInventoryQueryForm(int storehouseNum) override;
    bool SelectTerminalItems(model::TPosItemArray &items) override;
    bool OpenOnlineOrders(bool loadPending) override;
    bool OpenOnlineOrderByCode(const std::string &code) override;
    bool ShowElementPriceAdjustment(model::TElementPriceAdjustment &order) override;
    bool ShowAssembleSplitForm(model::TAssembleSplit &record) override;
    bool ShowOtherInOutForm() override;

protected:
    void SayNotBuilt(const char *name);
    core::IPrompt &m_prompt;
};

// --- reverse settlement ----------------------------------------------------------------------

//! How a channel answered a reversal is the one outcome of money through a peer
//! (services::TPeerOutcome): done (the proof's number: what the channel gave back, a bank-card
//! void's trace numbers, kept in the reversal's journal), refused (nothing went back; the
//! channel's words) or unknown (the reply was lost, the terminal cannot say): an unknown answer
//! is never taken for a refusal.

//! One online refund of a reversal: the tender, its money, the order's payment reference and
//! the refund number it is (or was) sent under.
struct TReverseOnlineRefund
{
    std::string Tender;
    double Amount = 0;
    std::string PayNo;
    std::string RefundNo;
};

//! The partner programmes a reversal refunds.
enum class EReversePartner { Yorrel, MealCard };

//! The channels that give a reversed order's money back. Each answers for its own channel and
//! never raises for a refusal.
class IReverseChannels
{
public:
    virtual ~IReverseChannels() = default;
    //! The bank-card payments reversed at the terminal (mode 3) of the bank type.
    virtual services::TPeerOutcome ReverseBankCard(model::TPosOrder &order, const std::string &bankType) = 0;
    //! Whether the terminal's transaction log holds the order's reversal done.
    virtual bool BankCardReversed(const model::TPosOrder &order) = 0;
    //! A new refund number for the payment reference (asked before the refund is journaled).
    virtual std::string NewRefundNo(const std::string &payNo) = 0;
    //! The online payment of the channel refunded under `refund.RefundNo`.
    virtual services::TPeerOutcome RefundOnline(model::TPosOrder &order, const TReverseOnlineRefund &refund) = 0;
    //! The payment service's read-back of that refund under its own number (a journaled one
    //! whose answer never came): done, refused (the service certainly holds no such refund) or
    //! unknown (the read-back proves neither).
    virtual services::TPeerOutcome ReadBackOnlineRefund(const TReverseOnlineRefund &refund) = 0;
    //! Whether the payment service answers the same online refund sent again as the first and
    //! gives back nothing more (the older service's cancel of the pay number): a refund its
    //! read-back cannot tell of is then settled by sending it again.
    virtual bool SendingAgainSettlesOnlineRefund() { return false; }
    //! Whether the aggregated payment holds the order's payment refunded already.
    virtual bool IsOnlinePaymentRefunded(const model::TPosOrder &order, const std::string &payNo) = 0;
    //! The partner payment refunded (the programme asks its pay log before it sends again).
    virtual services::TPeerOutcome RefundPartner(model::TPosOrder &order, model::TPayment &payment, EReversePartner kind) = 0;
    //! The count-card exchange's consumption given back; `sentBefore`: an earlier send of it may
    //! have reached the centre (only then is the centre's answer that it took the number back that
    //! send's proof).
    virtual services::TPeerOutcome RefundExchangeCard(model::TPosOrder &order, bool sentBefore) = 0;
    //! The stored-value card debits reversed in the card-debit dialog: done, refused (nothing went
    //! back) or unknown (a card's refund may be booked: read back by the order's reversal read).
    virtual services::TPeerOutcome ReverseCardDebits(model::TPosOrder &order) = 0;
    //! The refund order of a reversal run as a refund, without dialog: true when stored, with
    //! `cardState` above 1 when a card refund failed.
    virtual bool RunRefund(const model::TPosOrder &original, model::TPosOrder &refundOrder, int &cardState) = 0;
};

//! What the reversal asks besides the money channels; an empty row is skipped (a check passes,
//! a booking is logged as not done).
struct TReversePorts
{
    // --- checks
    //! The server's copy of the order; null when it has none.
    std::function<std::unique_ptr<model::TPosOrder>(const model::TPosOrder &order)> RemoteReadPosOrder;
    //! The gift card of the payment is not locked.
    std::function<bool(const model::TPayment &payment)> IsGiftCardUsable;
    std::function<bool(const model::TPosOrder &order)> HasGiftCardConsumeRecords;
    //! The code of a 美团 coupon of the order that cannot be cancelled; empty when none.
    std::function<std::string(const model::TPosOrder &order)> FindNonRefundableMeituanCoupon;
    //! The IC card reader answers.
    std::function<bool()> CardReaderAnswers;
    // --- the bookings before the record (false: not done)
    std::function<bool(model::TPosOrder &order)> CancelQzqzCardConsumes;
    std::function<bool(model::TPosOrder &order)> ReversePointPayments;
    std::function<bool(model::TPosOrder &order)> ReverseCoinWallet;
    std::function<bool(model::TPosOrder &order)> RefundGiftCards;
    // --- after the card-debit reversal and the record (raise on failure)
    std::function<void(const model::TPosOrder &order)> StartPosOrderUpload;
    std::function<void(const model::TPosOrder &reversed)> StartAntiPosOrderUpload;
    std::function<void(model::TPosOrder &order)> CancelCoupons;
    std::function<void(model::TPosOrder &order)> RevokeOrderMarketTickets;
    std::function<void(const model::TPosOrder &order)> DeleteMemberOncePromotionKeys;
    std::function<void(const model::TPosOrder &order)> RedFlushEInvoice;
    //! The order's points taken back from the member (when the member's level has a point rule)
    //! and the member's points read again into the order. The order holds the reversal's own
    //! movement as its points, as a return's order does: below zero for points the sale earned.
    std::function<void(model::TPosOrder &order)> ReversePointsToCustomer;
    //! The till's machine identifier.
    std::function<std::string()> MachineId;
    //! Told "reverse-done <channel>" once a channel is journaled done (the crash tests stop there).
    std::function<void(const std::string &point)> Reached;
    //! The folder whose money journal keeps the reversals' steps; empty: the program folder.
    std::filesystem::path JournalDir;
};

//! Bank-card payments made at the bank terminal: a bill number and "银联卡" or "万商通联".
bool HasUnionPayCardPayment(const model::TPaymentArray *payments);

//! The ticket number of a 美团 coupon line of the order whose write-off can no longer be taken
//! back: with the retail authorisation, ten minutes or more after its write-off (the order time
//! when it has none); otherwise when the platform says so. Empty when none. Raises what the
//! platform raises.
std::string FindNonRefundableMeituanCoupon(const model::TPosOrder &order,
                                           services::rpc::IPlatformCoupons &platforms,
                                           core::TDateTime now,
                                           const std::string &bookCode,
                                           int branchNum);

// --- host ------------------------------------------------------------------------------------

//! What the sale screen asks of the main window that hosts it.
class ISaleHost
{
public:
    virtual ~ISaleHost() = default;
    //! Leaves practice mode (kept by the main window).
    virtual void ClearPracticeMode() = 0;
    //! The main window shows its tile page again.
    virtual void ReturnToTilePage() = 0;
    //! The main window's return tile: the sale screen opens again as an internal requisition.
    virtual void RunReturnTile() = 0;
    //! Minimises the program's main window (into the system tray where there is one).
    virtual void MinimiseWindow() = 0;
};

// --- returns ---------------------------------------------------------------------------------

//! The business server's rows a return looks an order up with; an empty row finds nothing, and
//! a row that raises is taken as nothing found by the caller.
struct TReturnLookups
{
    //! The branch's orders of that mobile number within the period.
    std::function<std::unique_ptr<model::TPosOrderArray>(
        const std::string &bookCode, int branchNum, const std::string &phone, core::TDateTime from, core::TDateTime to)>
        FindOrderByPhone;
    //! The branch's orders of that platform number within the period.
    std::function<std::unique_ptr<model::TPosOrderArray>(const std::string &bookCode,
                                                         int branchNum,
                                                         const std::string &externalNo,
                                                         core::TDateTime from,
                                                         core::TDateTime to)>
        FindOrderByExternalNoV2;
    //! The server's copy of the order; null when it has none.
    std::function<std::unique_ptr<model::TPosOrder>(const std::string &bookCode, const std::string &orderNo)>
        RemoteReadPosOrder;
    //! Whether a till already returned the order at the server.
    std::function<bool(const std::string &bookCode, const std::string &orderNo)> CheckPosOrderByRefBillNo;
};

} // namespace sale
