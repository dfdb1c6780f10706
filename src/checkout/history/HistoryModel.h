// The transaction history ("查询/打印历史交易"): the active shift's sale orders one at a time,
// any order of this branch found by order number, external number, payment transfer number or
// the member's phone, with its state, amounts, lines and payments; reprint and the receipt with
// the e-invoice code, the hand-back of an order for a return or a copy, the reversal of the
// platform coupons of a voided order, the shift's card deposits, and the repair of abnormal
// orders of earlier days. The screen only reads orders, apart from the coupon reversal. No Qt.
#pragma once

#include "checkout/history/SettleAbnormal.h"
#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace params {
class PendingDocumentStore;
}
namespace services {
class IBizJsonRpcService;
class ICardDepositService;
class IPOSOrderService;
namespace rpc {
class IPlatformCoupons;
}
} // namespace services

namespace checkout {

class IPosClientReader;
class IReceiptPrinting;
class OrderSnapshotStore;

struct HistoryParts
{
    core::IPrompt &Prompt;
    services::IPOSOrderService &Orders;
    const OrderSnapshotStore &Snapshots;
    IReceiptPrinting &Receipts;
    //! The shift's deposits; null: none are listed.
    services::ICardDepositService *Deposits = nullptr;
    //! The client of an order attached to its reprint; null: none.
    IPosClientReader *Clients = nullptr;
    //! The business server's order searches; null: none made.
    services::IBizJsonRpcService *Biz = nullptr;
    //! The platforms' coupon service of the reversal; null: the reversal fails.
    services::rpc::IPlatformCoupons *Coupons = nullptr;
    //! Where a reversal's coupons are traced while the cancel is out; null: not kept.
    params::PendingDocumentStore *CouponTrace = nullptr;
    //! The retail server's copy of the order (book, number); null when it has none.
    std::function<std::unique_ptr<model::TPosOrder>(const std::string &, const std::string &)> RemoteReadPosOrder = {};
    //! The member centre's deposit (book, number); null when it has none.
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &, const std::string &)>
        RemoteReadCardDeposit = {};
    //! The text message of a template (phone, template, first name, a text kept at the till,
    //! second name); raises when it was not sent.
    std::function<void(const std::string &, const std::string &, const std::string &, const std::string &,
                       const std::string &)>
        SendMessageByTemplate = {};
    //! The reprint of a card deposit's receipt.
    std::function<void(const model::TCardDeposit &)> PrintDepositReceipt = {};
    //! The repair of abnormal orders of earlier days, modally.
    std::function<void()> OpenRepair = {};
    std::function<core::TDateTime()> Now = {};
    //! btnPaid pressed on the shown order (the coupon write-off when it reads "核销券"); true
    //! when the order was settled and the screen closes. Null: the button is never shown.
    std::function<bool(const model::TPosOrder *shown, bool writeOff)> SettlePaid = {};
    //! btnDepositPay pressed on the shown temporary deposit; true when it was settled. The run
    //! switches browsing (and the button) off and on again through `enableBrowsing`. Null: the
    //! button is never shown.
    std::function<bool(model::TCardDeposit &deposit, const std::function<void(bool)> &enableBrowsing)>
        SettleDeposit = {};
};

class HistoryModel
{
public:
    static constexpr const char *kCaption = "查询/打印历史交易";

    enum ListMode { AllBills = 1, AbnormalBills = 2, AllDeposits = 3, AbnormalDeposits = 4 };
    enum ResultKind { ResultView = 0, ResultReturn = 1, ResultCopy = 2 };
    enum class Page { Bills, Deposits };

    //! What the bill page's fields show.
    struct BillFields
    {
        std::string PosOrder;   //!< edtPosOrder
        std::string ExternalNo; //!< edtOrderExternalNo
        std::string Money;      //!< edtMoney (also "无上一张单据" and the like)
        bool MoneyRed = false;
        std::string State;
        std::string Paid;
        std::string Charge;
        std::string CardChange;
        std::string OrderTime;
        std::string Phone;
    };
    struct DepositFields
    {
        std::string Fid;
        std::string Operator;
        std::string PrintedNum;
        std::string CardName;
        std::string Phone;
        std::string State;
        std::string PaymentType;
        double Cash = 0;
        double Money = 0;
        double Invoice = 0;
        std::string Date;
    };

    explicit HistoryModel(HistoryParts parts);

    //! Creating the form: the shift's orders without lines, the abnormal count, the deposits
    //! ("成功") and temporary deposits ("失败") merged by date.
    void Create();
    //! Showing the form: the last order and the last deposit.
    void Show();

    // --- lists and browsing --------------------------------------------------------------
    void ChooseList(ListMode mode);
    //! pnlHistory: the repair of earlier days' abnormal orders.
    void OpenRepair();
    void Up();
    void Down();

    // --- searching -------------------------------------------------------------------------
    //! The typed text of edtPosOrder (the cashier edits it).
    void SetOrderNoText(const std::string &text) { m_bill.PosOrder = text; }
    //! Enter in edtPosOrder: a non-empty trimmed text is searched.
    void SearchTyped();
    //! btn1 "...": the touch input preset with the field, then the search.
    void InputOrderNo();
    void Search(const std::string &text);

    // --- the hand-back ---------------------------------------------------------------------
    //! F2, F7 and copy: true when the screen closes with OK.
    bool Select(ResultKind kind);

    // --- printing ---------------------------------------------------------------------------
    void Reprint();
    void PrintInvoice();

    // --- platform coupons -------------------------------------------------------------------
    void ReversePlatformCoupons();

    // --- deposits ----------------------------------------------------------------------------
    void SetDepositFidText(const std::string &text) { m_deposit.Fid = text; }
    void SearchDepositTyped();
    void InputDepositFid();

    // --- abnormal orders ------------------------------------------------------------------
    //! btnPaid: hidden, "已收款" or "核销券" for the displayed order.
    PaidButtonState PaidButton() const;
    //! btnPaid pressed: true when the order was settled and the screen closes.
    bool Paid();
    //! btnDepositPay: shown for a temporary deposit ("失败").
    bool DepositPayVisible() const;
    void DepositPay();
    //! Up, down and btnDepositPay work; off while a deposit is being settled.
    bool BrowsingEnabled() const { return m_browsing; }
    //! Told whenever browsing is switched (the view updates its buttons).
    void SetBrowsingListener(std::function<void()> listener) { m_browsingChanged = std::move(listener); }

    // --- what the view shows -------------------------------------------------------------
    Page CurrentPage() const { return m_page; }
    ListMode Mode() const { return m_mode; }
    const BillFields &Bill() const { return m_bill; }
    const DepositFields &Deposit() const { return m_deposit; }
    std::string OrderNoLabel() const;
    std::string ExternalNoLabel() const;
    std::string AbnormalBillsCaption() const;
    std::string AbnormalDepositsCaption() const;
    bool ReturnVisible() const { return m_returnVisible && m_page == Page::Bills; }
    bool CopyVisible() const { return m_copyVisible; }
    bool ReverseVisible() const { return m_reverseVisible; }
    bool InvoiceVisible() const { return m_page == Page::Bills; }
    //! Grid rows; each grid keeps at least one (empty) data row.
    std::vector<std::vector<std::string>> LineRows() const;
    std::vector<std::vector<std::string>> PaymentRows() const;
    int OrderPosition() const { return m_orderPos; }
    int DepositPosition() const { return m_depositPos; }
    const model::TPosOrderArray &OrderList() const { return *m_orders; }
    const model::TCardDepositArray &DepositList() const { return *m_deposits; }
    const model::TPosOrder *CurrentOrder() const { return m_current.get(); }
    const model::TCardDeposit *CurrentDeposit() const { return m_currentDeposit.get(); }
    bool RemoteReread() const { return m_remoteReread; }

    //! The result of a run closed with OK: the current order (the caller's; may be null), its
    //! kind, and the order's number or else the typed text.
    std::unique_ptr<model::TPosOrder> TakeResult();
    int ResultKindValue() const { return m_resultKind; }
    std::string ResultOrderNo() const;

private:
    bool IsAbnormalOrder(int position) const;
    bool IsAbnormalDeposit(int position) const;
    void ShowOrderAt(int position);
    void DisplayOrder(bool rewriteNumber);
    void ClearBill(const std::string &moneyText);
    void ApplyVisibility();
    void ShowDepositAt(int position);
    void DisplayDeposit(const model::TCardDeposit &deposit);
    void ClearDeposit(const std::string &fidText);
    void BrowseOrders(bool up);
    void BrowseDeposits(bool up);
    std::unique_ptr<model::TPosOrder> LookUp(const std::string &text, bool forCopy);
    std::unique_ptr<model::TPosOrder> FindByText(const std::string &text, bool &byNumber);
    bool OwnBranch(const model::TPosOrder &order) const;
    bool RemoteAllowed() const;
    std::unique_ptr<model::TPosOrder> ReadWithRemote(const std::string &orderNo);
    void PrintOrder(bool invoice);
    void LookUpDeposit(const std::string &text, bool makeCurrent);
    bool CancelTicket(const model::TPosOrderDetail &line, const std::string &platform, const std::string &orderNo);

    HistoryParts m_parts;
    std::unique_ptr<model::TPosOrderArray> m_orders;
    std::unique_ptr<model::TCardDepositArray> m_deposits;
    int m_orderPos = -1;
    int m_depositPos = -1;
    int m_abnormalOrders = 0;
    int m_tempDeposits = 0;
    ListMode m_mode = AllBills;
    Page m_page = Page::Bills;
    int m_resultKind = ResultView;
    bool m_remoteReread = false;
    std::unique_ptr<model::TPosOrder> m_current;
    std::unique_ptr<model::TPosOrder> m_withLines;
    std::unique_ptr<model::TCardDeposit> m_currentDeposit;
    BillFields m_bill;
    DepositFields m_deposit;
    bool m_returnVisible = true;
    bool m_copyVisible = false;
    bool m_reverseVisible = false;
    bool m_browsing = true;
    std::function<void()> m_browsingChanged;
};

//! One run of the screen: the right ("交易查询", "查询") first, then the lists read and the last
//! order shown, and `run` shows the window modally (true when it closed with OK). OK gives the
//! current order (the caller's; may be null), the kind and the order's number or the typed
//! text; a cancel or a refused right gives false and no order.
bool RunFindPosHistory(HistoryParts parts,
                       const std::function<bool(HistoryModel &model)> &run,
                       std::unique_ptr<model::TPosOrder> &order,
                       int &kind,
                       std::string &orderNo);

} // namespace checkout
