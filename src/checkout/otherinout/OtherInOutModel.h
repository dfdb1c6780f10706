// The other cash income or expense of the shift ("其他收支"): money that enters or leaves the
// till without a sale, booked against one of the tenant's fee items. A positive amount is an
// income, a negative one an expense. The document is saved and audited at the business server
// in one call, copied into the local database, and may open the drawer and be printed. An
// amount paid online ("线上结算") is collected first through the checkout's pseudo-order
// payment.
//
// Paid once and saved once: the bill number is drawn before anything is sent, on both roads;
// the save goes through the pending store and is looked up by that number when its outcome
// is unknown. The paid state and the pay number are kept in the pending store as soon as the
// payment went through, so that OK after a failed save repeats only the save; a document
// whose payment is unresolved must be resolved before anything else; a save the server took
// whose local copy failed repeats only the copy. What a dialog left unfinished is taken up by
// the next one.
#pragma once

#include "checkout/online/PseudoOrderPayment.h"
#include "model/sales.h"
#include "params/payment/PseudoOrders.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace core {
class IClock;
}
namespace params {
class PendingDocumentStore;
class TMoneyJournal;
struct TMoneyEntry;
enum class TMoneyResolution;
} // namespace params
namespace services {
class IBizJsonRpcService;
class IOtherInoutService;
} // namespace services

namespace checkout {

class ICheckoutDevices;
class ICheckoutEntry;
class IReceiptPrinting;

//! The payment-type line of every online tender.
inline constexpr const char *kOnlineSettlementLine = "线上结算";
//! The pending store's kinds: the document sent to the server (keyed by its bill number), its
//! online payment ("paying" until it is known to be paid, then "paid"), and the server's
//! document whose local copy is still to be made.
inline constexpr const char *kOtherInoutKind = "otherInout";
inline constexpr const char *kOtherInoutPayKind = "otherInoutPay";
inline constexpr const char *kOtherInoutLocalKind = "otherInoutLocal";
inline constexpr const char *kPayStatePaying = "paying";
inline constexpr const char *kPayStatePaid = "paid";
inline constexpr const char *kLocalStateSaved = "saved";
//! The byte limits of the edits (GBK, a Chinese character counts two).
inline constexpr std::size_t kRefBillMaxBytes = 25;
inline constexpr std::size_t kOperatorMaxBytes = 25;
inline constexpr std::size_t kMemoMaxBytes = 100;

struct TOtherInOutEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The pay-code dialog and the pseudo-order payment.
    ICheckoutEntry *Entry = nullptr;
    //! The drawer and the customer screen.
    ICheckoutDevices *Devices = nullptr;
    //! The print switch, the print and the design entry of the other in/out report.
    IReceiptPrinting *Receipts = nullptr;
    params::PendingDocumentStore *Pending = nullptr;
    std::function<std::shared_ptr<services::IBizJsonRpcService>()> Biz;
    //! The local other in/out service (its Save keeps the copy).
    std::function<std::shared_ptr<services::IOtherInoutService>()> LocalInouts;
    //! A new bill number of the business day ("OTHER_INOUT"/"OTHER_INOUT_BILL_NO").
    std::function<std::string(const std::string &bookCode, int branchNum, const std::string &bizday)> DrawBillNo;
    //! Empty when the pay number is paid, else why not.
    std::function<services::TPeerOutcome(const std::string &payNo)> CheckOnlinePayResult;
    //! What the pseudo order takes of the till.
    std::function<params::TPseudoOrderTill()> PseudoTill;
    //! The amount pad on the amount: true on OK (the amount then taken).
    std::function<bool(double &amount)> InputSpecialNumber;
    //! The till's machine identifier.
    std::function<std::string()> MachineId;
    //! The front-end option that shows the shortcut keys.
    bool ShortcutsEnabled = false;
};

//! Saves the document once under its bill number (`billNo`, the key of its entry): sent, or, where
//! an earlier send's entry is left, read back by that number first and sent again only when the
//! server proves it holds none; a read that cannot tell takes a person's finding where one lives.
//! Before the send's entry goes, the copy still to make of the document the server holds is kept
//! (`local`: the till keeps local copies) and the entry of its payment goes. A reply without the
//! document is an outcome not known (read back, never believed). Returns what the server holds;
//! raises as params::SaveDocumentOnce does.
std::unique_ptr<model::TOtherInout> SaveOtherInoutOnce(params::PendingDocumentStore &pending,
                                                       services::IBizJsonRpcService &biz,
                                                       const model::TOtherInout &doc,
                                                       const std::string &billNo,
                                                       bool local);
//! The till's copy of a document the server holds (`local`: kept in the local database), then the
//! document's entries go, the copy's own last.
void KeepOtherInoutCopy(params::PendingDocumentStore &pending,
                        const std::function<std::shared_ptr<services::IOtherInoutService>()> &localInouts,
                        const model::TOtherInout &held,
                        const std::string &billNo,
                        bool local);

//! What the login's resolve of a document the dialog left open takes of the till.
struct TOtherInoutRecovery
{
    std::function<std::shared_ptr<services::IBizJsonRpcService>()> Biz;
    std::function<std::shared_ptr<services::IOtherInoutService>()> LocalInouts;
    //! The time its entries are written at.
    const core::IClock *Clock = nullptr;
};

//! The login's resolve of a document whose send's outcome is not known (its entry "sending" or
//! "unknown"): read back by its bill number as the dialog does; held, the till's copy is made in
//! the shift open now and the operation completed, never sent again; proven not held, sent once
//! more under the same number and completed when the server takes it; a read that cannot tell, or
//! a resend whose outcome is unknown, leaves it open. A resend the server itself refuses stays open
//! as refused, for the dialog (which takes it up) to send again; any other failure (one that never
//! left the till, a step of the till's own after the server took it) stays to be read back again.
//! An entry already refused is left to the dialog.
params::TMoneyResolution ResolveOtherInoutEntry(params::TMoneyEntry &entry,
                                                const params::TMoneyJournal &journal,
                                                const TOtherInoutRecovery &till);
//! Registers that resolve for the kind of the send's entry.
void RegisterOtherInoutRecovery(TOtherInoutRecovery till);

enum class OtherInOutFocus { None, RefBill, Operator, Money, FeeItem, PaymentType, Memo, OkButton };
enum class OtherInOutResult { Open, Ok, Cancel };

class OtherInOutModel
{
public:
    //! Fills the boxes (fee items of the user, the payment types) and takes up a document an
    //! earlier dialog left unfinished.
    explicit OtherInOutModel(TOtherInOutEnv env);
    ~OtherInOutModel();
    OtherInOutModel(const OtherInOutModel &) = delete;
    OtherInOutModel &operator=(const OtherInOutModel &) = delete;

    static const char *Caption() { return "其他收支"; }
    static const char *FooterText() { return "金额正数表示收入，负数表示支出"; }
    //! The caption of a side button: "..." or, with the shortcuts, "F3" to "F7" (index 0 to 4).
    std::string SideCaption(int index) const;

    // --- the boxes ------------------------------------------------------------------------
    //! A blank first entry, then the fee item names.
    const std::vector<std::string> &FeeItemEntries() const { return m_feeEntries; }
    //! -1 when nothing is selected.
    int FeeItemIndex() const { return m_feeIndex; }
    void SetFeeItemIndex(int index);
    //! A blank first entry, then the payment types ("线上结算" for each online one).
    const std::vector<std::string> &PaymentEntries() const { return m_payEntries; }
    int PaymentIndex() const { return m_payIndex; }
    void SetPaymentIndex(int index);

    const std::string &RefBill() const { return m_refBill; }
    //! Typed: at most 25 bytes are taken.
    void SetRefBill(const std::string &text);
    const std::string &Operator() const { return m_operator; }
    void SetOperator(const std::string &text);
    double Money() const { return m_money; }
    void SetMoney(double money) { m_money = money; }
    bool MoneyEnabled() const { return m_moneyEnabled; }
    const std::string &Memo() const { return m_memo; }
    void SetMemo(const std::string &text);
    //! A document taken up from an earlier dialog: the fields show it and cannot change.
    bool Locked() const { return m_stage != Stage::Fresh; }

    OtherInOutFocus Focus() const { return m_focus; }
    //! The memo's Enter.
    void MemoEntered() { m_focus = OtherInOutFocus::OkButton; }

    // --- the actions ----------------------------------------------------------------------
    void OrderNo();    //!< "请输入原始单号："
    void OrderMan();   //!< "经手人："
    void OrderMoney(); //!< the amount pad
    void OrderItem();
    void OrderPayment();
    //! The checks, then the save (or the online payment and then the save).
    void Ok();
    void Cancel();
    //! Ctrl+D: the design entry of the report.
    void DesignPrint();

    OtherInOutResult Result() const { return m_result; }
    //! Told once when the dialog is to close.
    void OnClosed(std::function<void(OtherInOutResult)> closed) { m_closed = std::move(closed); }
    //! The online payment is under way (the dialog waits for its answer).
    bool Paying() const { return m_paying; }
    //! The document as the server saved it (after OK).
    const model::TOtherInout *Saved() const { return m_saved.get(); }

private:
    enum class Stage {
        Fresh,    //!< nothing paid: OK builds the document from the fields
        Unpaid,   //!< an online payment whose outcome is unresolved
        Paid,     //!< paid online: OK saves only
        ServerSaved, //!< the server holds it: OK makes the local copy only
        Done,
    };

    void FillFeeItems();
    void FillPaymentTypes();
    void TakeUpPending();
    void ShowDocument(const model::TOtherInout &doc);
    bool Check();
    std::unique_ptr<model::TOtherInout> BuildDocument();
    bool EnsureBillNo(const model::TOtherInout &doc);
    void PayOnline(std::unique_ptr<model::TOtherInout> doc);
    void PaymentAnswered(TPseudoPayResult result);
    void ResolveUnknown();
    void MarkPaid();
    void Save();
    //! A document taken up whose shift is not the open one goes into the open shift.
    void BookIntoOpenShift(model::TOtherInout &doc);
    void AfterSave();
    void Close(OtherInOutResult result);
    void Refuse(const std::string &text, OtherInOutFocus focus, bool autoClose = false);
    const std::string &PaymentText() const;

    TOtherInOutEnv m_env;
    std::vector<std::string> m_feeEntries;
    std::vector<std::string> m_payEntries;
    int m_feeIndex = -1;
    int m_payIndex = 0;
    std::string m_refBill;
    std::string m_operator;
    double m_money = 0;
    std::string m_memo;
    bool m_moneyEnabled = true;
    OtherInOutFocus m_focus = OtherInOutFocus::RefBill;
    OtherInOutResult m_result = OtherInOutResult::Open;
    std::function<void(OtherInOutResult)> m_closed;

    Stage m_stage = Stage::Fresh;
    //! Drawn once for the dialog's document.
    std::string m_billNo;
    //! The document sent (paid or being paid on the online road).
    std::unique_ptr<model::TOtherInout> m_doc;
    std::unique_ptr<model::TOtherInout> m_saved;
    //! What the cashier is told once the document is saved when it was booked into the shift open
    //! now, its own closed meanwhile; empty otherwise.
    std::string m_shiftNote;
    bool m_paying = false;
    bool m_starting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace checkout
