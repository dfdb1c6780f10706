// The quick cash screen ("现金结帐") of the sale screen's cash key, without widgets: the order
// paid in cash in one step, with the zero-out keys, the change shown as the amount is typed,
// and the settlement on SettlementCommit. The payment is built and completed before the drawer
// opens, with the journal written in between, as on the payment screen: a till killed at any
// point never has cash in the drawer for a sale it does not know. The view shows State() and
// forwards keys; every question goes through the prompt.
#pragma once

#include "checkout/settle/SettlementCommit.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}
namespace params {
class IAuthorizer;
}
namespace services {
class IPOSOrderService;
}

namespace checkout {

class CheckoutRegistry;
class ICheckoutDevices;
class IPendingAppealCheck;
class IReceiptPrinting;
class ISpeechPrompt;

struct QuickCashParts
{
    core::IPrompt &Prompt;
    CheckoutRegistry &Registry;
    ICheckoutDevices &Devices;
    IReceiptPrinting &Receipts;
    const AfterCommitServices &Services;
    const SettleJournal &Journal;
    services::IPOSOrderService &Orders;
    ISpeechPrompt &Speech;
    //! "Cash/" of the diagnostic files lies here.
    std::filesystem::path ProgramDir;
    //! The chain of temporary authorisations of the zero-out keys; null allows none.
    params::IAuthorizer *Authorizer = nullptr;
    ISettleObserver *Observer = nullptr;
    //! The appeal of an order whose earlier online payment may have gone through, asked before
    //! the cash is taken; null: none.
    IPendingAppealCheck *PendingAppeal = nullptr;
    //! The PosConfig.xml option VoiceSpeak.
    bool VoiceSpeak = false;
    bool ShortcutsEnabled = false;
    std::function<void(model::TPosOrder &order)> ReserveNumbers = {};
    std::function<std::string()> MachineId = {};
    //! The recalculation after the payment is built; empty: the order calculation's.
    std::function<void(model::TPosOrder &order)> Recalculate = {};
};

enum class QuickCashResult { Open, Ok, Cancel };

//! The keys of the screen.
enum class QuickCashKey {
    ZeroOut1, //!< "抹零1角" (F1)
    ZeroOut2, //!< "抹零2角" (F2)
    ZeroOut3, //!< "抹零3角" (F3)
    ZeroOut4, //!< "抹零4角" (F4)
    ZeroOutCustom, //!< "自定义" (F5)
    ZeroOutClear,  //!< "清除抹零" (F6)
};

struct QuickCashState
{
    std::string LineCount;     //!< "数量："
    std::string DiscountMoney; //!< "优惠合计："
    std::string MgrDiscount;   //!< "抹零："
    std::string AmountText;    //!< the amount edit
    std::string Due;           //!< "应付："
    std::string Paid;          //!< "已付："
    std::string Change;        //!< "找零："
    bool ChangeIsRed = false;  //!< more than 0.001 of change
    std::string Tips;          //!< lblTips
    bool ZeroOutVisible = false;
    bool SettleEnabled = true;
    bool AmountEnabled = true;
    bool CancelEnabled = true;
};

class QuickCashModel
{
public:
    static constexpr const char *kCaption = "现金结帐";
    static constexpr const char *kTipsIdle = "按ESC退出";
    static constexpr const char *kTipsBusy = "结账中，请稍候...";
    static constexpr const char *kTipsDone = "结账成功，按ESC退出";

    QuickCashModel(QuickCashParts parts, std::unique_ptr<model::TPosOrder> order);
    ~QuickCashModel();

    //! The coupons of the order allow cash (CheckCouponPaymentType with "现金").
    static bool MayPayInCash(const model::TPosOrder &order, core::IPrompt &prompt);

    void Show();
    void Refresh();
    //! Every change of the amount edit.
    void AmountChanged(const std::string &text);
    void Press(QuickCashKey key);
    //! "确认支付": the 13th key or Enter.
    void Settle();
    //! "取消(F12)", Esc, the 14th key.
    void Cancel();
    //! The window's close button.
    void Close();
    //! Ctrl+Alt+R: a stuck settle is released.
    void Reset();

    const QuickCashState &State() const noexcept { return m_state; }
    QuickCashResult Result() const noexcept { return m_result; }
    int SettleState() const noexcept { return m_settleState; }
    bool Paying() const noexcept { return m_paying; }
    bool Busy() const noexcept { return m_busy; }
    double RoundRemainder() const noexcept { return m_roundRemainder; }
    bool RoundedDue() const noexcept { return m_roundedDue; }
    const model::TPosOrder &Order() const { return *m_order; }
    //! The settled order, once the screen closed with OK.
    std::unique_ptr<model::TPosOrder> TakeOrder();
    //! The order the screen worked on, whatever the outcome (null once taken).
    std::unique_ptr<model::TPosOrder> ReleaseOrder() { return std::move(m_order); }
    //! The last commit's result (null before one ran).
    const CommitResult *LastCommit() const { return m_lastCommit.get(); }

private:
    void ApplyZeroOut(double amount);
    void CashRounding();
    double ShownChange(double change) const;
    //! Ends a settle that did not settle: flags cleared, cancel enabled, the idle tip.
    void StopSettle();
    bool RunSettle(double amount);
    //! The screen settled: OK, the flags cleared, the done tip.
    void FinishSettled();
    void WriteDiagnostic(const std::string &json);
    void Leave(bool cancelKey);

    QuickCashParts m_parts;
    std::unique_ptr<model::TPosOrder> m_order;
    std::unique_ptr<model::TPosOrder> m_settled;
    std::unique_ptr<CommitResult> m_lastCommit;
    QuickCashState m_state;
    QuickCashResult m_result = QuickCashResult::Open;
    bool m_paying = false;
    bool m_busy = false;
    int m_settleState = 0;
    double m_roundRemainder = 0;
    bool m_roundedDue = false;
    bool m_zeroOutEnabled = false;
    double m_amount = 0;
    std::string m_failedOrderNo;
};

} // namespace checkout
