// The shift close: what the reconciliation screen's "交班" runs and what the login runs, without
// the cashier, for a shift left open. Before the close it settles what is still open (online
// payments whose result never came, card debits that failed, coupon write-offs that failed,
// sales parked and never settled); then the drawer, the counted cash (optionally paid in as an
// online payment), the bank terminal's settlement, the close itself, the printed shift table,
// the upload, the pruning of old local sales and the program's end.
//
// A shift is closed once: an error of the close shows and leaves the shift open for a retry;
// once it is closed nothing stops the sequence before the program ends. Every sale settled
// while closing stays in the shift being closed and in its figures.
#pragma once

#include "core/TDateTime.h"
#include "reports/shift/CloseCash.h"
#include "reports/shift/ShiftClosePorts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IPrompt;
}
namespace params {
struct TMoneyEntry;
}

namespace reports {

inline constexpr const char *kNegativeStockRefusal = "负库存不允许手动交班";
inline constexpr const char *kCloseQuestion = "交班后再次登录将启用新的班次！确认交班吗?";
inline constexpr const char *kPendingDebitsFormat = "当前班次存在未扣款记录，是否继续交班？\r\n%s";
inline constexpr const char *kPendingDebitsFailedFormat = "未扣款记录查询失败[%s]，是否继续交班？";
//! The close never takes an open operation's money into its figures: one that completes later is
//! booked into the shift open then, which the cashier is told here.
inline constexpr const char *kOpenOnlinePaymentsFormat = "%s\r\n以上操作核实完成后将计入届时的当前班次，是否继续交班？";
inline constexpr const char *kHeldKeptFormat =
    "当前班次有[%d]张挂单，未处理将保留到下一班次。\r\n【取消】不进交班；【确定】进交班。";
inline constexpr const char *kHeldVoidFormat = "当前交班班次有[%d]张暂存交易单没有结算，是否全部取消交易？";
inline constexpr const char *kHeldNeedsRightFormat =
    "当前交班班次有[%d]张暂存交易单没有结算，请先授权处理后才允许交班！";
inline constexpr const char *kHeldPaidFormat = "挂单[%s]已有收款记录，请先结算后再交班！";
inline constexpr const char *kHeldVoidMemo = "交班时挂单取消";
inline constexpr const char *kDrawerCancelMemo = "取消交班打开钱箱";
inline constexpr const char *kBankRetryFormat =
    "银行卡结算失败[%s]\r\n点击“是”将进行重试，点击“否”将自动跳过。";
inline constexpr const char *kBankDeviceFormat =
    "银联设备结算失败[%s]。\r\n如本机未连接银联设备，请在【系统设置】-【其他设备】-【银行卡联机支付】中去除勾选！";
inline constexpr const char *kOfflineUploadText = "当前系统状态为[脱机]，请网络通畅后及时上传营业数据！";
inline constexpr const char *kRestartText = "系统重新启动后，您可以登录新的营业日继续操作！";
inline constexpr const char *kRemoteCloseDoneText = "交班成功，系统重新启动后，您可以登录新的营业日继续操作！";
inline constexpr const char *kPayOpenQuestion = "支付成功请按【确定】，支付失败请按【取消】！";
//! The question as the cashier is asked it, in the order's question box: the payment named by its
//! number and amount. 确定 is the cashier's finding that it went through (kept with the name, read
//! back still); 关闭 leaves the shift open, and the cashier is told why (kPayOpenKeptFormat).
inline constexpr const char *kPayOpenQuestionFormat =
    "交班现金收入单号[%s]金额[%.2f]元支付结果未知，\r\n支付成功请按【确定】，支付失败请按【取消】！";
inline constexpr const char *kPayOpenKeptFormat =
    "交班现金收入单号[%s]金额[%.2f]元支付结果未知，核实前不能交班，请勿重复支付！";
inline constexpr const char *kPayFailedPrefix = "支付失败：";
inline constexpr const char *kNoIncomeChannelText = "线上支付通道不可用";
inline constexpr const char *kIncomeNotJournaledText = "支付记录无法保存，未发起支付";
inline constexpr const char *kIncomeRecordFailedText = "支付记录无法更新，再次交班时将按原单号核实，请勿重复支付";
inline constexpr const char *kIncomePaidOtherAmountFormat =
    "本班次现金已线上支付，单号[%s]金额[%.2f]，与本次清点金额[%.2f]不一致，请核实！";
inline constexpr const char *kWaitTitle = "等待用户支付";
inline constexpr const char *kWaitCountdownFormat = "等待用户支付(剩余%d秒)";
inline constexpr const char *kRedeductQuestionFormat = "销售单[%s]扣款失败，是否需要补扣？";

//! The wait for the online payment of the counted cash: 60 counted-down seconds with the
//! remaining time in the window, then up to 71 more without display. The payment's answer is
//! handed in on the user-interface thread (through the dispatcher); `tick` is called once a
//! second by the screen's timer with the current time.
class ShiftIncomeWait
{
public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kExtraSeconds = 71;

    ShiftIncomeWait(core::IProgress *window, core::TDateTime start);

    //! The time now: the window shows the seconds left; after the whole wait it ends.
    void tick(core::TDateTime now);
    //! The payment's answer (user-interface thread).
    void complete(TOnlinePayResult result);

    bool Done() const noexcept { return m_result.has_value() || m_timedOut; }
    //! The wait ended without an answer.
    bool TimedOut() const noexcept { return m_timedOut && !m_result; }
    const std::optional<TOnlinePayResult> &Result() const noexcept { return m_result; }
    //! The last countdown shown (60 .. 0), -1 before the first tick.
    int Remaining() const noexcept { return m_remaining; }

private:
    core::IProgress *m_window;
    core::TDateTime m_start;
    int m_remaining = -1;
    bool m_timedOut = false;
    std::optional<TOnlinePayResult> m_result;
};

//! Settles the shift's sales whose online payment result never came, where the channel now
//! confirms them; true when at least one sale was settled. The sales are booked to `shift`.
bool AppealOneSidedPayments(const model::TShiftTable &shift, const TShiftClosePorts &ports);
//! Completes or repeats the stored-value card debits of the shift that failed at sale time;
//! true when a payment was completed or debited again.
bool RedeductCardPayments(const model::TShiftTable &shift,
                          core::IPrompt &prompt,
                          const TShiftClosePorts &ports);
//! Writes off again the coupons of the shift's sales whose write-off was never confirmed;
//! true when a sale was written off again.
bool RetryCouponWriteOff(const model::TShiftTable &shift, const TShiftClosePorts &ports);

class ShiftCloseSequence final : public IShiftCloseRunner
{
public:
    explicit ShiftCloseSequence(TShiftClosePorts ports);

    //! "交班" of the reconciliation screen.
    void RunShiftClose(CloseCashModel &model) override;
    //! The close of a shift left open, without any dialog: figures, held sales, appeal,
    //! close and print; errors are logged.
    void AutoCloseShift(const model::TShiftTable &shift, core::IPrompt &prompt);

    //! The counted-cash dialog: true on OK with the amounts written into the shift.
    std::function<bool(core::IPrompt &prompt, model::TShiftTable &shift, double expected)> InputClosedCash;
    //! Runs the wait of the online payment until it is done (the screen's one-second timer and
    //! event loop); the dispatcher's posted calls must run meanwhile.
    std::function<void(ShiftIncomeWait &wait)> RunWait;
    //! The running mark of the till is cleared once the shift is closed.
    std::function<void()> ClearRunningMark;

    TShiftClosePorts &Ports() noexcept { return m_ports; }

private:
    struct Close;
    bool CheckNegativeStock(Close &c);
    bool SettleOpenSales(Close &c);
    bool ConfirmPendingDebits(Close &c);
    bool HandleHeldSales(Close &c);
    bool CountCash(Close &c);
    bool PayInShiftIncome(Close &c);
    bool SettleBankTerminal(Close &c);
    bool CloseShift(Close &c);
    void AfterClose(Close &c);
    //! Marks the shift's open payment outcome (the close's own and the server's mark).
    bool FlagOpenOutcome(Close &c);
    services::TPeerOutcome ReadBackIncome(const params::TMoneyEntry &entry);
    //! The income entry whose outcome is not proven, read back under its number: true or false
    //! when the close goes on or stops, nothing when it was proven not paid (the entry gone) and
    //! `tellRefusal` is off, so a new payment follows. `stillPaying`: the customer may still be
    //! confirming it, so a log that does not hold it paid proves nothing yet.
    std::optional<bool> SettleOpenIncome(Close &c, params::TMoneyEntry &entry, bool tellRefusal,
                                         bool stillPaying, const std::string &failure);
    //! The closed shift's paid income entry goes.
    void ForgetPaidIncome(const model::TShiftTable &shift);

    TShiftClosePorts m_ports;
};

} // namespace reports
