#include "cards/deposit/CardDepositExecutor.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/deposit/PlatformCouponEntry.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/ports/ICardDrawer.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardLookups.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/money/OwedByTheCustomer.h"
#include "params/members/DepositPresents.h"
#include "params/members/MemberPoints.h"
#include "params/members/StoredValueSave.h"
#include "params/coupons/TicketParams.h"
#include "core/MoneyRound.h"
#include "params/payment/AllpayParam.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/retail/ParamGetters.h"
#include "params/switches/SaleSwitches.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/Sleeper.h"
#include "platform/display/CustomerScreen.h"
#include "services/json/TextLimits.h"
#include "services/json/member/OptionalDepositJson.h"
#include "services/jsonrpc/HttpPost.h"

#include <algorithm>
#include <filesystem>
#include <cmath>

namespace cards {
namespace {

constexpr double kDepositTolerance = 0.001;
constexpr const char *kDepositFailed = "会员卡存款异常，请核实卡内余额是否正确！";
constexpr const char *kRemoteDepositFailed = "会员卡远程存款异常，请核实卡内余额是否正确！";
//! The wait while the deposit goes to the member centre and, its reply lost, is read back there.
constexpr const char *kSubmittingDeposit = "正在向会员中心提交存款，请稍候…";
constexpr const char *kCardWritePending = "存款已保存，但写卡未完成，下次读取此卡时将自动补写！";
//! A deposit whose booking the centre has not confirmed: its number and amount.
constexpr const char *kRemoteDepositUnknown =
    "%s\r\n存款单[%s]金额[%.2f]已收款，会员中心尚未确认是否入账：系统将按此单号向会员中心核实，请勿重新收款存款！";
//! The card's earlier deposit still unconfirmed when the key is pressed again.
constexpr const char *kEarlierDepositUnknown =
    "此卡上一笔存款[%s]金额[%.2f]会员中心仍未确认是否入账，请稍后再试，核实前不能再次存款！";
//! The same of one whose payment was never learnt (the centre was not yet called for it).
constexpr const char *kEarlierDepositPaymentUnknown = "此卡上一笔存款[%s]金额[%.2f]支付结果仍未确认，核实前不能再次存款！";
//! The card's earlier deposit confirmed and completed when the key is pressed again.
constexpr const char *kEarlierDepositDone = "此卡上一笔存款[%s]金额[%.2f]已入账，卡内余额已包含该笔存款，请勿重复收款！";

std::string Money(double value)
{
    return core::FormatFloat("0.00", value);
}

std::unique_ptr<model::TCardDeposit> CopyDeposit(const model::TCardDeposit &deposit)
{
    return std::unique_ptr<model::TCardDeposit>(static_cast<model::TCardDeposit *>(deposit.Clone().release()));
}

//! The steps of one run; each answers false when the run ends there.
class DepositRun
{
public:
    explicit DepositRun(CardDepositModel &screen)
        : s(screen)
        , p(screen.Parts())
        , prompt(*screen.Parts().Prompt)
    {}

    bool Run();
    bool RunBalanceToCoupon();
    IssueDepositOutcome RunIssue(const IssueDepositTerms &terms);

private:
    void AdjustForIssue(const IssueDepositTerms &terms);
    int ChannelFailure(const std::string &type) const;
    bool IssueCoupon(const model::TTicketSend &send);
    bool WriteIcCardRepeated();
    void WriteOnCard();
    bool SameCardOnReader();
    bool InputChecked();
    void LogSummary(const std::string &tail);
    void PrintReceipt();
    bool Channel();
    bool BankCard();
    bool RuralTerminal();
    bool ChulianTerminal();
    bool ChulianCode();
    bool RuralOnline();
    bool OnlinePayment();
    bool PlatformCoupons();
    bool StoredValueCoupon();
    bool CouponWriteOff(model::TTicketSendDetail &coupon, const std::string &code,
                        const StoredValueCouponParts &coupons);
    void TakeCouponAmounts(double value, double paid);
    void CouponGift(double paid);
    void KeepTemporaryDeposit();
    bool TakesPayment(const char *reverse, const char *zero);
    bool PayAtTerminal(const std::string &channel,
                       const std::function<services::TPeerOutcome(std::string &trace, std::string &error)> &pay);
    bool Number();
    bool SettleEarlierDeposit();
    //! `owesTickets`: this screen sends the deposit's coupons after it is stored.
    void OpenJournal(bool owesTickets = false);
    void Mark(params::TMoneyStage stage);
    void Calling(const char *peer, const std::string &reference);
    //! Names a terminal call in the entry before its row and its first byte go out.
    void NoteCall(const std::string &logId);
    TTerminalCallStarting CallNoted() { return [this](const std::string &logId) { NoteCall(logId); }; }
    void CloseJournal();
    void SendFollowUps(bool firstDeposit);
    bool SaveMagnetic();
    bool SaveLocal();
    bool WriteIcCard();
    void ReverseIcDeposit();
    void MarkOncePresent();
    double IcBalanceDifference();

    CardDepositModel &s;
    const CardDepositParts &p;
    core::IPrompt &prompt;
    std::unique_ptr<model::TCardDeposit> deposit;
    std::unique_ptr<model::TOptionalDepositApply> gift;
    std::string presentCode;
    double computed = 0;
    std::optional<params::TMoneyEntry> entry;
    //! The entry left in the journal for the card's next read (the deposit stored, its card write
    //! pending): what follows the deposit is marked there.
    std::optional<params::TMoneyEntry> leftForTheCard;
    //! The coupon of an exchange, kept in the journal until the till has stored it.
    std::unique_ptr<model::TTicketSend> couponSend;
    //! Paid by platform coupons: the screen may stay open for the next coupon.
    bool platformCoupon = false;
    //! Paid online: a payment that cannot be reversed at the till.
    bool onlinePaid = false;
    //! The channel was called and its answer proves nothing: the money may be taken.
    bool paymentUnknown = false;
    //! The first deposit of a card just issued: a failure says the card stands.
    bool issuing = false;
};

void DepositRun::OpenJournal(bool owesTickets)
{
    if (!p.Journal)
        return;
    entry.emplace();
    entry->Kind = params::cardop::kDeposit;
    entry->DocumentNum = deposit->DepositFid;
    entry->CardUserNum = deposit->DepositCustNum;
    if (s.IsIc())
        entry->CardSerial = std::to_string(s.CardData()->SerialNo);
    entry->Stage = params::TMoneyStage::Numbered;
    entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", p.Clock->Now());
    entry->Records.push_back(params::WithoutSecrets(*deposit));
    if (owesTickets && p.SendDepositMarketTickets)
        params::OweMoneyFollowUp(*entry, params::depositfollowup::kMarketTickets);
    // a deposit the login completes in this screen's place prints the voucher this screen would
    if (p.PrintReceipt)
        params::OweMoneyFollowUp(*entry, params::depositfollowup::kVoucher);
    p.Journal->Write(*entry);
}

//! A deposit of this card still open in the journal (its money taken, the centre not known to
//! hold it) is read back under its own number before anything new: true when none is left.
bool DepositRun::SettleEarlierDeposit()
{
    if (!p.Journal)
        return true;
    for (const std::filesystem::path &file : p.Journal->Files()) {
        params::TMoneyEntry earlier;
        try {
            earlier = params::TMoneyJournal::Read(file);
        } catch (const params::EMoneyJournalUnreadable &) {
            continue;
        }
        if (earlier.Kind != params::cardop::kDeposit || earlier.CardUserNum != deposit->DepositCustNum
            || (earlier.Stage != params::TMoneyStage::Done && earlier.Stage != params::TMoneyStage::Central
                && !params::MayHaveMoved(earlier.Stage)))
            continue;
        const auto *record = earlier.RecordAs<model::TCardDeposit>();
        const double money = record ? record->DepositMoney : 0;
        // in flight at a payment's channel: what is not confirmed is the payment
        const bool itsPaymentUnknown =
            params::MayHaveMoved(earlier.Stage) && earlier.Peer != params::cardpeer::kMemberCentre;
        core::LogInfo(core::Format("存款前核实此卡未完成的存款[%s]", earlier.DocumentNum));
        if (params::IsSettled(params::ResolveMoneyOp(earlier, *p.Journal))) {
            prompt.systemBox("提示", core::Format(kEarlierDepositDone, earlier.DocumentNum, money),
                             core::SystemIcon::Information);
            s.ShowEarlierDepositBooked();
        } else if (params::OwedByTheCustomer(earlier)) {
            // proved unpaid, the card credited all the same: its customer owes it
            prompt.systemBox("提示", params::OwedByTheCustomerGateText(earlier, "此卡", "存款"),
                             core::SystemIcon::Warning);
        } else {
            prompt.systemBox("提示",
                             core::Format(itsPaymentUnknown ? kEarlierDepositPaymentUnknown : kEarlierDepositUnknown,
                                          earlier.DocumentNum, money),
                             core::SystemIcon::Warning);
        }
        return false;
    }
    return true;
}

void DepositRun::Mark(params::TMoneyStage stage)
{
    if (!entry)
        return;
    entry->Records.clear();
    entry->Records.push_back(params::WithoutSecrets(*deposit));
    if (couponSend)
        entry->Records.push_back(params::WithoutSecrets(*couponSend));
    p.Journal->Mark(*entry, stage);
}

//! The payment's channel is about to be called: from here on the money may be moving, so the
//! entry is marked in flight under the number the channel gets, before the first byte goes out.
void DepositRun::Calling(const char *peer, const std::string &reference)
{
    if (!entry)
        return;
    entry->Peer = peer;
    entry->PaymentRef = reference;
    entry->Amount = deposit->DepositCash;
    if (std::string(peer) == params::cardpeer::kOnlinePayment)
        KeepFeePayMode(*entry, p.OnlinePayments);
    Mark(params::TMoneyStage::InFlight);
}

void DepositRun::NoteCall(const std::string &logId)
{
    if (!entry)
        return;
    params::NoteTerminalCall(*entry, logId);
    // a raise here sends nothing: no call goes out that the journal cannot name
    p.Journal->Write(*entry);
}

//! The deposit's coupons and the card's issue log (for the first deposit of a card that counts
//! as issued by it), each marked in the deposit's entry while the journal holds it, so that the
//! resolver completing the entry later sends neither again.
void DepositRun::SendFollowUps(bool firstDeposit)
{
    params::TMoneyEntry scratch;
    params::TMoneyEntry *open = entry ? &*entry : leftForTheCard ? &*leftForTheCard : &scratch;
    const params::TMoneyJournal *journal = open == &scratch ? nullptr : p.Journal;
    (void)params::RunMoneyFollowUps(
        *open, journal, params::DepositFollowUps(*deposit, firstDeposit, p.SendDepositMarketTickets, p.WriteIssueUserLog));
}

void DepositRun::CloseJournal()
{
    if (entry)
        p.Journal->Remove(*entry);
    entry.reset();
}

bool DepositRun::Number()
{
    if (!deposit->DepositFid.empty())
        return true;
    core::LogInfo("开始生成存款单号");
    try {
        deposit->DepositFid = "A" + p.NextDepositKey(deposit->ShiftTableBizday);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成存款单据号失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("生成存款单据号失败！:%s", e.what()), core::SystemIcon::Error);
        s.SetDepositEnabled(true);
        return false;
    }
    core::LogInfo("完成生成存款单号");
    return true;
}

//! Runs `pay` until it takes the money or the operator gives up on the failure of `channel`;
//! the terminal's trace number becomes the deposit's reference. A call whose answer proves
//! nothing is never sent again from here: the cashier reads the slip and types its trace number
//! (the amount was charged) or leaves (the terminal's log row keeps the unknown call).
bool DepositRun::PayAtTerminal(const std::string &channel,
                               const std::function<services::TPeerOutcome(std::string &trace, std::string &error)> &pay)
{
    for (;;) {
        std::string trace;
        std::string error;
        const services::TPeerOutcome outcome = pay(trace, error);
        if (outcome.IsDone()) {
            if (!trace.empty())
                deposit->DepositBillref = trace;
            return true;
        }
        if (outcome.IsUnknown()) {
            const double amount = std::fabs(deposit->DepositCash);
            core::LogError(core::Format("%s交易结果未知[%s][%s]", channel, deposit->DepositFid, error));
            const std::optional<std::string> typed = prompt.inputNumberString(
                core::Format("%s交易结果未知[%.2f]元，请核对终端签购单：已扣款请输入签购单流水号，未扣款请取消", channel,
                             amount),
                "", true);
            const std::string slip = typed ? std::string(core::TrimControl(*typed)) : std::string();
            // the call's log row takes the cashier's answer: no login asks of it again
            if (p.Channels)
                p.Channels->AnswerLastCallBySlip(slip);
            if (slip.empty()) {
                // the cashier read on the slip that nothing was charged
                prompt.message(core::Format("%s交易结果未知[%.2f]元，本次存款未完成。\r\n请核对终端签购单，确认未扣款后再存款。",
                                            channel, amount));
                return false;
            }
            core::LogInfo(core::Format("%s交易结果未知[%s]，收银员按签购单录入流水号[%s]", channel, deposit->DepositFid,
                                       slip));
            deposit->DepositBillref = slip;
            return true;
        }
        if (!prompt.confirm(core::Format("%s支付失败[%s]\r\n点击“是”将进行重试，点击“否”将自动退出。", channel, error)))
            return false;
    }
}

bool DepositRun::BankCard()
{
    const std::string payType = p.MisAllinPayType;
    if (!p.MisAllinPayEnabled) {
        OpenCashDrawerFor(DrawerRule::Standard, deposit->DepositPaymentTypeName, *p.Drawer);
        return true;
    }
    if (!p.Channels) {
        prompt.message("银联卡接口尚未实现！");
        return false;
    }
    const double payment = deposit->DepositCash;
    std::string voucher;
    int kind = 2;
    if (payment < -kDepositTolerance) {
        if (!prompt.confirm("当前进行银联卡交易撤销，必须与原金额相同，同时需输入原6位凭证号！"))
            return false;
        voucher = std::string(core::TrimControl(s.BillRef()));
        if (voucher.empty()) {
            prompt.message("银联卡交易撤销，参考单据必须输入原6位凭证号！");
            s.SetFocus(depositfield::BillRef);
            return false;
        }
        kind = 3;
    }
    Calling(params::cardpeer::kTerminal, deposit->DepositFid);
    const bool paid = PayAtTerminal("银行卡", [&](std::string &trace, std::string &error) {
        return p.Channels->PayAmountByBankTerminal("01", kind, voucher, payType, deposit->DepositFid,
                                                   std::fabs(payment), trace, error, CallNoted());
    });
    if (!paid)
        return false;
    OpenCashDrawerFor(DrawerRule::Standard, deposit->DepositPaymentTypeName, *p.Drawer);
    return true;
}

//! False, after `reverse` or `zero`, for a payment below nothing or of nothing.
bool DepositRun::TakesPayment(const char *reverse, const char *zero)
{
    const double payment = deposit->DepositCash;
    if (payment < -kDepositTolerance || std::fabs(payment) <= kDepositTolerance) {
        prompt.message(payment < -kDepositTolerance ? reverse : zero);
        return false;
    }
    return true;
}

//! The rural-credit terminal's pay types: taken at the terminal when the bank-card setting names
//! "浙江农信", at the till's drawer otherwise.
bool DepositRun::RuralTerminal()
{
    const double payment = deposit->DepositCash;
    if (!TakesPayment("线上支付交易不允许反存款！", "0元账单，无需线上支付！"))
        return false;
    if (p.MisAllinPayEnabled && p.MisAllinPayType == "浙江农信") {
        if (!p.Channels) {
            prompt.message(deposit->DepositPaymentTypeName + "接口尚未实现！");
            return false;
        }
        Calling(params::cardpeer::kTerminal, deposit->DepositFid);
        const bool paid = PayAtTerminal("银行卡", [&](std::string &trace, std::string &error) {
            return p.Channels->PayAmountByRuralBankTerminal("01", 2, deposit->DepositPaymentTypeName, payment, trace,
                                                            error, CallNoted());
        });
        if (!paid)
            return false;
    }
    OpenCashDrawerFor(DrawerRule::Standard, deposit->DepositPaymentTypeName, *p.Drawer);
    return true;
}

//! The 触联 terminal's prepaid and all-in-one cards: taken at the terminal when the bank-card
//! setting names "触联天下", at once otherwise.
bool DepositRun::ChulianTerminal()
{
    const std::string type = deposit->DepositPaymentTypeName;
    const double payment = deposit->DepositCash;
    if (!TakesPayment("触联支付交易不允许反存款！", "0元账单，无需支付！"))
        return false;
    s.SetAmountsEnabled(false);
    if (!p.MisAllinPayEnabled || p.MisAllinPayType != "触联天下")
        return true;
    if (!p.Channels) {
        prompt.message(type + "接口尚未实现！");
        return false;
    }
    Calling(params::cardpeer::kTerminal, deposit->DepositFid);
    return PayAtTerminal(type, [&](std::string &trace, std::string &error) {
        return p.Channels->PayAmountByChulianTerminal("01", 2, type, deposit->DepositFid, payment, trace, error,
                                                      CallNoted());
    });
}

//! The 触联 online channels: the numbered deposit paid in the partner's pay-code dialog.
bool DepositRun::ChulianCode()
{
    const std::string type = deposit->DepositPaymentTypeName;
    if (!TakesPayment("触联支付交易不允许反存款！", "0元账单，无需支付！"))
        return false;
    s.SetAmountsEnabled(false);
    if (!p.Channels) {
        prompt.message(type + "支付通道未配置！");
        return false;
    }
    // the code is charged at the 触联 terminal: its call is named in the entry and read back from
    // the terminal's log, as an amount call's is
    Calling(params::cardpeer::kTerminal, deposit->DepositFid);
    switch (p.Channels->PayDepositByChulianCode(*deposit, CallNoted()).Kind) {
    case services::EPeerOutcome::Done:
        return true;
    case services::EPeerOutcome::Unknown:
        paymentUnknown = true;
        // the partner may have charged the customer: the cashier checks before charging again
        core::LogError("触联存款支付结果未知，单号:" + deposit->DepositFid);
        prompt.systemBox("提示", core::Format("%s交易结果未知，请先核实该笔交易，确认未支付后再存款！", type),
                         core::SystemIcon::Error);
        return false;
    case services::EPeerOutcome::Refused:
        break;
    }
    return false;
}

//! "农信线上结算": the numbered deposit paid with the customer's code through the rural-credit
//! channel, which the bank-card setting must name.
bool DepositRun::RuralOnline()
{
    if (!TakesPayment("农信线上支付交易不允许反存款！", "0元账单，无需线上支付！"))
        return false;
    s.SetAmountsEnabled(false);
    if (!p.MisAllinPayEnabled) {
        prompt.message("启用银联卡配置！");
        return false;
    }
    if (p.MisAllinPayType != "浙江农信") {
        prompt.message("【农信线上结算】启用需要银联配置为【浙江农信】！");
        return false;
    }
    if (!p.Channels) {
        prompt.message(deposit->DepositPaymentTypeName + "支付通道未配置！");
        return false;
    }
    std::string error;
    Calling(params::cardpeer::kTerminal, deposit->DepositFid);
    if (!p.Channels->PayDepositByRuralBankCode(*deposit, error, CallNoted())) {
        prompt.message(core::Format("支付失败原因：%s", error));
        return false;
    }
    return true;
}

//! A failed online payment: the deposit is kept as a temporary deposit with its gift, so that
//! a payment the customer made after all can be found again; the screen may pay anew.
void DepositRun::KeepTemporaryDeposit()
{
    deposit->DepositPresentNo = presentCode;
    deposit->CustomerId = s.CustomerId();
    if (gift)
        deposit->DepositGiftedJson = services::json::TOptionalDepositApplyJson::ToJson(*gift, true).dump();
    if (p.SaveTmpDeposit) {
        try {
            p.SaveTmpDeposit(*deposit);
        } catch (const std::exception &e) {
            core::LogError(std::string("保存临时存款失败：") + e.what() + ";单号:" + deposit->DepositFid);
        }
    }
    s.SelectPaymentType(deposittype::Online);
    // a payment that may be taken keeps its number: the journal reads it back under it
    if (!paymentUnknown)
        deposit->DepositFid.clear();
}

//! The customer's pay code, the payment worker and its wait; an unknown outcome is confirmed
//! only through the channel's appeal.
bool DepositRun::OnlinePayment()
{
    if (!TakesPayment("线上支付交易不允许反存款！", "0元账单，无需线上支付！"))
        return false;
    s.SetAmountsEnabled(false);
    TOnlineFeeParts parts;
    parts.Payments = p.OnlinePayments;
    parts.Prompt = p.Prompt;
    parts.Scheduler = p.Scheduler;
    parts.Dispatcher = p.Dispatcher;
    parts.RunUntil = p.RunUntil;
    if (!p.OnlinePayments || !p.Scheduler) {
        prompt.message(deposit->DepositPaymentTypeName + "接口尚未实现！");
        return false;
    }
    TOnlineFeeTexts texts;
    // left unconfirmed, the cashier is told that it is read back under its number
    texts.LeftOpen = "支付结果未确认，系统将按此单号自动核实，请勿重新收款存款！";
    if (issuing) {
        texts.FailedLog = "发卡成功，但卡存款操作未完成[%s]";
        texts.Failed = "发卡成功，但卡存款失败，请重新存款[%s]";
    }
    OnlineFeePayment fee(parts, texts);
    if (!fee.AskPayCode(deposit->DepositCash))
        return false;
    deposit->DepositPaymentTypeName = fee.PayTypeName();
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = params::BuildCardDepositPayOrder(params::TillPseudoOrderContext(), *deposit, fee.Code(),
                                                 fee.BankReference(), "");
    } catch (const std::exception &e) {
        core::LogError(std::string("生成存款支付单失败：") + e.what());
        prompt.message(core::Format("在线卡存款支付失败[%s]", e.what()));
        return false;
    }
    deposit->DepositPayNo = order->OrderNo;
    Calling(params::cardpeer::kOnlinePayment, order->OrderNo);
    // an answer after the wait: the customer paid after all, the journal posts it at the next opening
    std::shared_ptr<model::TCardDeposit> held = CopyDeposit(*deposit);
    held->DepositPresentNo = presentCode;
    held->CustomerId = s.CustomerId();
    const params::TMoneyJournal *journal = p.Journal;
    auto late = [held, journal](const TCardOnlinePayAnswer &answer) {
        if (!answer.Paid)
            return;
        core::LogError("在线卡存款支付结果迟到，已支付:" + held->DepositFid + ";支付单号:" + held->DepositPayNo);
        if (!journal)
            return;
        held->ChannelTransactionNo = answer.TransactionNo;
        if (answer.HasReceived)
            held->DepositCash = answer.Received;
        params::TMoneyEntry paidLate;
        paidLate.Kind = params::cardop::kDeposit;
        paidLate.DocumentNum = held->DepositFid;
        paidLate.CardUserNum = held->DepositCustNum;
        paidLate.Stage = params::TMoneyStage::Done;
        paidLate.Records.push_back(params::WithoutSecrets(*held));
        // the screen never got to the deposit's coupons: the resolver that books it sends them
        params::OweMoneyFollowUp(paidLate, params::depositfollowup::kMarketTickets);
        try {
            journal->Write(paidLate);
        } catch (const std::exception &e) {
            core::LogError(std::string("卡操作日志写入失败：") + e.what());
        }
    };
    const services::TPeerOutcome paid = fee.Pay(std::move(order), deposit->DepositOperator, late);
    if (!paid.IsDone()) {
        paymentUnknown = paid.IsUnknown();
        KeepTemporaryDeposit();
        return false;
    }
    if (fee.Confirmed()) {
        core::LogInfo(core::Format("存款单据号[%s]收银确认为支付成功。", deposit->DepositFid));
        deposit->DepositMemo = "由收银员确认为支付成功";
        if (p.WritePayAdjustLog)
            p.WritePayAdjustLog("收银员确认调整为支付成功", deposit->DepositPayNo, deposit->DepositCash);
    }
    if (const std::optional<double> received = paid.Proof.Amount) {
        if (std::fabs(deposit->DepositCash - *received) > kDepositTolerance)
            core::LogWarn(core::Format("在线卡存款付款金额[%f][%f] 在线付款金额[%f]", deposit->DepositCash, s.Payment(),
                                       *received));
        if (std::fabs(deposit->DepositMoney - *received) > kDepositTolerance)
            core::LogWarn(core::Format("在线卡存款存款金额[%f][%f] 在线付款金额[%f]", deposit->DepositMoney,
                                       s.Credited(), *received));
        if (const auto parameter = params::GetCardParameter(); parameter && parameter->IsDepositModify
                                                               && std::fabs(deposit->DepositCash - deposit->DepositMoney)
                                                                      > kDepositTolerance)
            core::LogWarn(core::Format("After 卡存款存款金额[%f] 付款金额[%f]不一致", deposit->DepositMoney,
                                       deposit->DepositCash));
        deposit->DepositCash = *received;
    }
    deposit->DepositPaymentTypeName = fee.PaidTypeName();
    if (!fee.TransactionNo().empty())
        deposit->ChannelTransactionNo = fee.TransactionNo();
    onlinePaid = true;
    // the customer's payment is done: the second screen no longer shows it
    if (p.CustomerScreen)
        p.CustomerScreen->CustomerScreenShowOrder(nullptr, false, 0);
    return true;
}

//! Coupons fix the amounts: their face `value` is credited, `paid` (never above it) booked; the
//! record is built anew from the screen under its number.
void DepositRun::TakeCouponAmounts(double value, double paid)
{
    s.SetPaymentText(core::FormatFloat("0.##", paid));
    s.SetCreditedFromComputed(value); // shown even where the cashier may not edit it
    std::unique_ptr<model::TCardDeposit> rebuilt = BuildCardDeposit(s);
    rebuilt->DepositFid = deposit->DepositFid;
    rebuilt->DepositPresentNo = presentCode;
    rebuilt->DepositMoney = value;
    rebuilt->DepositCash = paid;
    deposit = std::move(rebuilt);
    // no change of the credited amount to report
    computed = value;
}

//! The journal takes the coupon's amounts; the member centre's gift of what was paid.
void DepositRun::CouponGift(double paid)
{
    Mark(params::TMoneyStage::Numbered);
    if (s.CardUser() && p.GetOptionalDepositApply)
        gift = p.GetOptionalDepositApply(s.CardUser()->CardUserCardType, s.CardUser()->CardUserNum,
                                         deposittype::StoredValueCoupon, paid, s.CustomerId());
}

//! Coupons bought on an outside platform pay the deposit: their face value is credited, what
//! the customer paid for them is booked, and they are redeemed for the deposit's number.
bool DepositRun::PlatformCoupons()
{
    if (deposit->DepositCash < -kDepositTolerance) {
        prompt.message("第三方电子券不允许反存款！");
        return false;
    }
    std::unique_ptr<model::TTicketParamArray> coupons;
    std::string platform;
    if (!p.CouponEntry->InputPlatformCoupons(coupons, platform) || !coupons || coupons->Count() == 0)
        return false;
    double value = 0;
    double paid = 0;
    for (int i = 0; i < coupons->Count(); ++i) {
        value += coupons->GetItems(i)->TicketValue;
        paid += coupons->GetItems(i)->TicketItemPrice;
    }
    if (paid > value + kDepositTolerance)
        paid = value;
    TakeCouponAmounts(value, paid);
    if (!prompt.confirm(core::Format("第三方券充值金额为%f，确定要充值？", deposit->DepositMoney)))
        return false;
    CouponGift(paid);
    std::string message;
    try {
        if (!p.RedeemPlatformCoupons(*coupons, *deposit, message)) {
            // a refusal without a reason of its own still tells the cashier nothing was redeemed
            prompt.message(message.empty() ? "会员卡第三方券核销失败，请稍候再试！" : message);
            return false;
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("卡存款会员第三方券核销失败") + e.what());
        prompt.systemBox("提示", core::Format("会员卡第三方券核销失败，请稍候再试！\r\n%s", services::CashierFailureText(e)),
                         core::SystemIcon::Information);
        return false;
    }
    deposit->DepositPaymentTypeName = deposittype::StoredValueCoupon;
    platformCoupon = true;
    return true;
}

//! A stored-value coupon of the member programme pays the deposit: its face value is credited,
//! its sale price booked, and it is written off for the deposit's number.
bool DepositRun::StoredValueCoupon()
{
    StoredValueCouponParts coupons = p.StoredValueCoupons;
    if (!coupons.Journal)
        coupons.Journal = p.Journal;
    coupons.Prompt = p.Prompt;
    coupons.Clock = p.Clock;
    coupons.Sleeper = p.Sleeper;
    if (!coupons.Filled()) {
        prompt.message("会员卡储值券接口尚未配置！");
        return false;
    }
    if (model::TTicketSendDetail *checked = s.IssueCoupon()) {
        // read, checked and confirmed by the issue screen before the card was issued
        const std::string code = s.BillRef();
        return CouponWriteOff(*checked, code, coupons);
    }
    std::string code = params::ToHalfWidth(std::string(core::TrimControl(s.BillRef())));
    if (code.empty()) {
        prompt.message("请在参考单据号中输入消费券编号");
        s.SetFocus(depositfield::BillRef);
        return false;
    }
    // the scanned barcodes of this tenant carry a leading zero before the till's prefix
    if (params::Session().BookCode() == "66066") {
        const auto sale = params::GetPosSaleParam();
        if (sale && code.size() >= 3 && code[0] == '0' && code.substr(1, 2) == sale->PrefixOfBarCode) {
            code.erase(0, 1);
            s.SetBillRef(code);
        }
    }
    std::unique_ptr<model::TTicketSendDetail> coupon = ReadDepositCoupon(code, coupons);
    if (!coupon)
        return false;
    TakeCouponAmounts(coupon->TicketSendDetailValue, std::min(coupon->TicketSendDetailSalePrice, coupon->TicketSendDetailValue));
    if (!prompt.confirm(core::Format("本券充值金额为%f，确定要充值？", deposit->DepositMoney)))
        return false;
    return CouponWriteOff(*coupon, code, coupons);
}

//! The coupon's amounts taken, its gift asked for, then written off for the numbered deposit.
bool DepositRun::CouponWriteOff(model::TTicketSendDetail &coupon, const std::string &code,
                                const StoredValueCouponParts &coupons)
{
    const double paid = std::min(coupon.TicketSendDetailSalePrice, coupon.TicketSendDetailValue);
    TakeCouponAmounts(coupon.TicketSendDetailValue, paid);
    core::LogInfo(core::Format("会员储值券[%s] 付款金额[%.2f]存款金额[%.2f]", coupon.TicketSendDetailBarCode,
                               deposit->DepositCash, deposit->DepositMoney));
    CouponGift(paid);
    // the write-off is the deposit's money: in flight under the deposit's number before its first
    // byte, the coupon's code the reference it is read back by
    StoredValueCouponParts writing = coupons;
    writing.WriteOffStarting = [this, &code](const model::TTicketSendDetail &) {
        Calling(params::cardpeer::kStoredValueCoupon, code);
    };
    switch (WriteOffDepositCoupon(coupon, code, *deposit, writing)) {
    case services::EPeerOutcome::Done:
        return true;
    case services::EPeerOutcome::Unknown:
        // the coupon may be spent: the entry stays open under the deposit's number
        paymentUnknown = true;
        return false;
    case services::EPeerOutcome::Refused:
        break;
    }
    return false;
}

bool DepositRun::Channel()
{
    const std::string type = deposit->DepositPaymentTypeName;
    if (type == deposittype::BankCard)
        return BankCard();
    if (type == "农信支付宝" || type == "农信微信支付" || type == "农信云闪付" || type == "丰收互联")
        return RuralTerminal();
    if (type == "农信线上结算")
        return RuralOnline();
    if (type == "触联预付卡支付" || type == "触联一卡通支付")
        return ChulianTerminal();
    if (params::IsPartnerPaymentTypeName(type))
        return ChulianCode();
    if (type == deposittype::Online || core::IsOnlinePaymentType(type))
        return OnlinePayment();
    if (type == deposittype::PlatformCoupon && p.CouponEntry && p.RedeemPlatformCoupons)
        return PlatformCoupons();
    if (type == deposittype::StoredValueCoupon)
        return StoredValueCoupon();
    if (type == deposittype::PlatformCoupon) {
        // these channels are not on this till yet: no money is taken
        prompt.message(type + "接口尚未实现！");
        return false;
    }
    OpenCashDrawerFor(DrawerRule::Standard, type, *p.Drawer);
    return true;
}

bool DepositRun::SaveLocal()
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            std::unique_ptr<model::TCardDeposit> saved = p.SaveLocal(*deposit);
            if (saved)
                deposit = std::move(saved);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("卡存款保存数据库失败") + core::ErrorClassName(e) + ":" + e.what() + ";单号:"
                           + deposit->DepositFid);
            if (entry)
                p.Journal->Note(*entry, e.what());
        }
    }
    // the money is taken: the journal keeps the deposit for the next opening
    prompt.systemBox("提示", kDepositFailed, core::SystemIcon::Error);
    entry.reset();
    return false;
}

bool DepositRun::SaveMagnetic()
{
    params::TStoredValueResult<model::TCardDeposit> saved;
    try {
        // the booking and its read-backs may take a while: the cashier sees what the till waits for
        const std::unique_ptr<core::IProgress> wait = prompt.progress(kSubmittingDeposit, 100);
        saved = params::SaveCardDepositWithReadBack(*deposit, p.RemoteDeposit, p.RemoteReadDeposit, *p.Sleeper,
                                                    params::CardDepositSaveTexts());
        wait->close();
    } catch (const std::exception &e) {
        // refused: the centre holds nothing of it
        core::LogError(std::string("卡存款远程保存失败") + e.what());
        CloseJournal();
        // a deposit that never left the till left the card's balance as it was: nothing to check
        // there, only the centre not reached, in the till's words
        if (services::ProvenNotSent(e))
            prompt.systemBox("提示", services::kNotSentText, core::SystemIcon::Error);
        else
            prompt.systemBox("提示", core::Format("%s\r\n%s", kRemoteDepositFailed, services::CashierFailureText(e)),
                             core::SystemIcon::Error);
        s.SetDepositEnabled(true);
        return false;
    }
    if (!saved.Outcome.IsDone()) {
        prompt.systemBox("提示",
                         core::Format(kRemoteDepositUnknown, kRemoteDepositFailed, deposit->DepositFid,
                                      deposit->DepositMoney),
                         core::SystemIcon::Error);
        s.SetDepositEnabled(true);
        if (entry)
            p.Journal->Note(*entry, saved.Outcome.Reason);
        entry.reset(); // stays in the journal: the next opening settles it under this number
        return false;
    }
    if (saved.Record)
        deposit = std::move(saved.Record);
    Mark(params::TMoneyStage::Central);
    deposit->DepositSynchFlag = true;
    if (!SaveLocal())
        return false;
    // kept at the till too: a stop before the steps after it never stores it twice
    Mark(params::TMoneyStage::Local);
    deposit->DepositPresentNo = presentCode;
    MarkOncePresent();
    return true;
}

double DepositRun::IcBalanceDifference()
{
    auto reader = p.CardService();
    return std::fabs(reader->GetBalance() - s.CardData()->PurseData.Balance);
}

void DepositRun::ReverseIcDeposit()
{
    std::unique_ptr<model::TCardDeposit> reversal = CopyDeposit(*deposit);
    try {
        reversal->DepositFid = "A" + p.NextDepositKey(reversal->ShiftTableBizday);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成反存款单据号失败") + e.what());
        prompt.systemBox("提示", kDepositFailed, core::SystemIcon::Error);
        entry.reset();
        return;
    }
    reversal->DepositAntiFid = deposit->DepositFid;
    reversal->DepositBalance -= reversal->DepositMoney;
    reversal->DepositMoney = -reversal->DepositMoney;
    reversal->DepositCash = -reversal->DepositCash;
    reversal->DepositPoint = -reversal->DepositPoint;
    reversal->DepositCount += 1;
    reversal->DepositType = reversal->DepositMoney >= 0 ? "存款" : "反存款";
    try {
        (void)p.SaveLocal(*reversal);
        CloseJournal();
    } catch (const std::exception &e) {
        core::LogError(std::string("卡存款冲销保存失败") + e.what());
        prompt.systemBox("提示", kDepositFailed, core::SystemIcon::Error);
        entry.reset();
    }
}

//! The deposit written on the card on the reader, unless the card holds it already.
void DepositRun::WriteOnCard()
{
    const platform::TCardData &read = *s.CardData();
    if (std::fabs(IcBalanceDifference() - std::fabs(deposit->DepositMoney)) > 0.01) {
        auto reader = p.CardService();
        if (reader->GetSerialNo() != read.SerialNo)
            throw platform::ECardServiceError("存款过程中，不允许更换卡片！");
        WriteDepositOnCard(*reader, *deposit, read.IssueData.BranchNum);
    }
}

bool DepositRun::WriteIcCard()
{
    const platform::TCardData &read = *s.CardData();
    try {
        WriteOnCard();
    } catch (const std::exception &e) {
        core::LogError(std::string("消费卡保存数据库成功，但存款写卡失败：") + core::ErrorClassName(e) + e.what());
        prompt.systemBox("错误",
                         core::Format("写卡失败,可能是由于卡片没有放置到读写器上。\r\n\r\n按确认按钮后系统将重新写卡：%s",
                                      e.what()),
                         core::SystemIcon::Error);
        bool credited = false;
        // the card's balance read back: without it a write cut after the balance block landed
        // cannot be told from one that never reached the card
        bool balanceRead = false;
        try {
            auto reader = p.CardService();
            if (reader->GetSerialNo() != read.SerialNo) {
                prompt.message("存款过程中，不允许更换卡片！");
            } else {
                credited = std::fabs(std::fabs(reader->GetBalance() - read.PurseData.Balance)
                                     - std::fabs(deposit->DepositMoney))
                           <= 0.01;
                balanceRead = true;
            }
        } catch (const std::exception &again) {
            core::LogError(std::string("读卡失败：") + again.what());
        }
        if (!credited && (onlinePaid || !balanceRead)) {
            // a payment that cannot be taken back here, or a card that may hold the credit: the
            // deposit stands, and the journal keeps the card step for this card's next read,
            // which settles it from what the card shows
            core::LogError(onlinePaid ? "消费卡保存数据库成功，同时存款写卡失败，线上存款，不做反存款处理"
                                      : "消费卡保存数据库成功，同时存款写卡结果未知，留待下次读卡核实");
            leftForTheCard = std::move(entry);
            entry.reset();
            prompt.systemBox("提示", kCardWritePending, core::SystemIcon::Warning);
            deposit->DepositPresentNo = presentCode;
            MarkOncePresent();
            return true;
        }
        if (!credited) {
            ReverseIcDeposit();
            return false;
        }
        core::LogError(std::string("消费卡保存数据库成功，同时存款写卡失败，但重新校验成功：") + e.what());
    }
    Mark(params::TMoneyStage::Card);
    if (p.StartIcUpload)
        p.StartIcUpload(*deposit);
    deposit->DepositPresentNo = presentCode;
    MarkOncePresent();
    return true;
}

//! The screen's input passes the deposit checks; else the refused field has the focus.
bool DepositRun::InputChecked()
{
    DepositCheckParts checks = p.Checks;
    checks.Prompt = p.Prompt;
    const DepositCheckResult checked = CheckDepositInput(s.CheckInput(), checks);
    if (!checked && !checked.Focus.empty())
        s.SetFocus(checked.Focus);
    return static_cast<bool>(checked);
}

//! The card on the reader is still the card read at opening.
bool DepositRun::SameCardOnReader()
{
    try {
        if (p.CardService()->GetSerialNo() != s.CardData()->SerialNo) {
            prompt.message("存款过程中，不允许更换卡片！");
            return false;
        }
    } catch (const std::exception &) {
        prompt.message("读写器设备打开失败，请检查读写器！");
        return false;
    }
    return true;
}

//! The deposit's summary line, the card number masked.
void DepositRun::LogSummary(const std::string &tail)
{
    core::LogInfo("卡存款流水号:" + deposit->DepositFid + " 卡号:" + MaskedCardNo(deposit->DepositPrintedNum)
                  + " 存款类型:" + std::to_string(deposit->DepositCardType) + " 存款前余额:"
                  + Money(deposit->DepositBalance) + " 付款金额:" + Money(deposit->DepositCash) + " 存款金额:"
                  + Money(deposit->DepositMoney) + " 发票金额:" + Money(deposit->DepositInvoice) + " 编号:"
                  + std::to_string(deposit->DepositCustNum) + " 营业日:" + deposit->ShiftTableBizday + tail);
}

void DepositRun::PrintReceipt()
{
    const auto sale = params::GetPosSaleParam();
    if (p.PrintReceipt && (!(sale && sale->ShowPrintTips) || prompt.confirm("是否需要打印存款凭证！"))) {
        try {
            p.PrintReceipt(*deposit);
        } catch (const std::exception &e) {
            core::LogError(std::string("打印存款凭证失败：") + e.what());
        }
    }
}

void DepositRun::MarkOncePresent()
{
    const auto present = params::FindDepositPresent(deposit->DepositPresentNo);
    if (!present || !present->OnceCustomerDeposit || s.CustomerId().empty() || present->PresentEndDate.Value() <= 0)
        return;
    const std::string key = params::OnceDepositKey(present->PresentCode, s.CustomerId());
    params::AddOnceDepositKey(key);
    const int seconds = params::OnceDepositKeySeconds(*present, p.Clock->Now());
    if (seconds <= 0 || !p.SetPosCache)
        return;
    try {
        p.SetPosCache(key, "YES", seconds);
    } catch (const std::exception &e) {
        core::LogError(std::string("保存存款赠金记录失败：") + e.what());
    }
}

bool DepositRun::Run()
{
    const std::string type = s.PaymentType();
    // the gift of the member centre
    if (!IsDepositCouponType(type) && s.CardUser() && p.GetOptionalDepositApply)
        gift = p.GetOptionalDepositApply(s.CardUser()->CardUserCardType, s.CardUser()->CardUserNum, type, s.Payment(),
                                         s.CustomerId());
    // the transfer of a former-system card needs that card
    if (s.TransferOpen() && !s.OriCardUser()) {
        prompt.message("使用[老会员转卡]必须存在原会员卡信息！", true);
        return false;
    }
    // the credited amount as the presents give it
    core::LogInfo("开始卡存款");
    computed = s.ComputeCredited(presentCode);
    if (!s.CreditedEditable() && std::fabs(s.Credited()) < 0.0001 && type != deposittype::OriCardTransfer)
        s.SetCreditedFromComputed(computed);
    core::LogDebug("存款赠金编号Check:" + presentCode + " 付款金额:" + Money(s.Payment()) + " 存款金额:"
                   + Money(s.Credited()));
    // amounts of nothing
    if (!IsDepositCouponType(type) && type != deposittype::OriCardTransfer) {
        if (std::fabs(s.Credited()) < 0.0001 && std::fabs(s.Payment()) > kDepositTolerance) {
            prompt.message("付款金额不为0，存款金额不允许为0！");
            s.SetFocus(depositfield::Credited);
            return false;
        }
        if (s.Payment() == 0 && !prompt.confirm("当前付款金额为0，是否继续？"))
            return false;
        if (s.Credited() == 0 && !prompt.confirm("当前存款金额为0，是否继续？"))
            return false;
    }
    // the registration limit
    if (const auto parameter = params::GetCardParameter(); parameter && parameter->RegisterInfoCardBalance != 0
                                                           && s.Credited() + s.ShownBalance()
                                                                  > parameter->RegisterInfoCardBalance) {
        const platform::TCardData *card = s.CardData();
        const model::TCardUser *user = s.CardUser();
        const bool known = card ? !card->CustData.CustName.empty() && !card->CustData.Phone.empty()
                                      && !card->CustData.IdCardNum.empty()
                                : user && !user->CardUserCustName.empty() && !user->CardUserPhone.empty()
                                      && !user->CardUserIdCardNum.empty();
        if (!known) {
            prompt.message("存款金额超过设定限额，必须录入会员信息！");
            return false;
        }
    }
    // the record and its checks
    deposit = BuildCardDeposit(s);
    deposit->DepositPresentNo = presentCode;
    if (!InputChecked())
        return false;
    // a credited amount that differs from the payment without any present
    const auto presents = params::GetDepositPresent();
    if (!s.CreditedEditable() && (!presents || presents->Count() == 0)
        && std::fabs(deposit->DepositCash - deposit->DepositMoney) > kDepositTolerance && !IsDepositCouponType(type)
        && type != deposittype::OriCardTransfer) {
        prompt.message("当前付款金额和存款金额不一致，请重新确认金额！");
        core::LogWarn(core::Format("Before 卡存款存款金额[%f] 付款金额[%f]不一致", deposit->DepositMoney,
                                   deposit->DepositCash));
        return false;
    }
    // the card on the reader is still the card read at opening
    if (s.IsIc()) {
        core::LogInfo("开始检验IC卡存款卡");
        if (!SameCardOnReader())
            return false;
    }
    // numbered and journalled before any money moves
    s.SetDepositEnabled(false);
    if (!SettleEarlierDeposit()) {
        s.SetDepositEnabled(true);
        return false;
    }
    if (!Number())
        return false;
    OpenJournal(true);
    // the channel
    if (!Channel()) {
        if (paymentUnknown && entry) {
            // the money may be taken: the entry stays open under its number, and this card
            // takes no other deposit before it is read back
            Mark(params::TMoneyStage::Unknown);
            entry.reset();
        } else {
            CloseJournal();
        }
        s.SetDepositEnabled(true);
        return false;
    }
    Mark(params::TMoneyStage::Done);
    // the former-system card
    if (const model::TOriCardUser *ori = s.OriCardUser()) {
        core::LogInfo("开始应用老会员");
        deposit->DepositPoint = ori->CardBalancePoint;
        deposit->DepositBillref = ori->CardUserPrintedNum;
        auto moved = std::unique_ptr<model::TOriCardUser>(static_cast<model::TOriCardUser *>(ori->Clone().release()));
        moved->CardUserNewPrintedNum = deposit->DepositPrintedNum;
        moved->CardUserOperator = deposit->DepositOperator;
        moved->CardUserNewNum = deposit->DepositCustNum;
        moved->CardUserOperateTime = p.Clock->Now();
        moved->CardUserOperateBranch = deposit->BranchNum;
        moved->CardUserOperateBizday = deposit->ShiftTableBizday;
        moved->CardUserOperateShift = deposit->ShiftTableNum;
        try {
            if (p.TransferOriCardUser)
                p.TransferOriCardUser(*moved);
        } catch (const std::exception &e) {
            CloseJournal();
            prompt.systemBox("提示", core::Format("老会员转卡远程修改卡状态失败！\r\n%s", e.what()),
                             core::SystemIcon::Information);
            s.SetDepositEnabled(true);
            return false;
        }
        core::LogInfo("完成应用老会员");
    }
    // gift money and the kind of deposit
    if (gift && gift->PresentMoney > 0) {
        const std::string text =
            gift->CustomerActionId + ";" + core::Format("赠金金额[%.2f]", gift->PresentMoney);
        core::LogInfo("开始应用储值有礼赠金:" + text);
        deposit->DepositGifted = true;
        deposit->DepositMoney += gift->PresentMoney;
        core::LogInfo("完成应用储值有礼赠金:" + text);
    }
    deposit->DepositType = deposit->DepositMoney >= 0 && deposit->DepositInvoice >= 0 ? "存款" : "反存款";
    // the save
    if (s.IsIc()) {
        if (!SaveLocal())
            return false;
        Mark(params::TMoneyStage::Local);
        if (!WriteIcCard())
            return false;
    } else if (!SaveMagnetic()) {
        return false;
    }
    // the logs
    if (std::fabs(computed - deposit->DepositMoney) > 0.0001 && p.WriteDepositChangeLog)
        p.WriteDepositChangeLog(deposit->DepositPrintedNum, deposit->DepositFid, deposit->DepositMoney, computed);
    LogSummary("");
    // member, gift report, coupons and the issue log
    if (const model::TCustomerDTO *member = s.Member(); member && member->Level != 0) {
        deposit->CustomerId = std::to_string(member->CustomerId);
        deposit->CustomerLevel = std::to_string(member->Level);
    }
    if (gift && p.ApplyOptionalDeposit) {
        core::LogInfo("开始应用储值有礼:" + gift->CustomerActionId);
        gift->PresentMoney = 0;
        p.ApplyOptionalDeposit(*gift, *deposit);
        core::LogInfo("完成应用储值有礼:" + gift->CustomerActionId);
    }
    SendFollowUps(deposit->DepositCount == 1);
    CloseJournal();
    // the receipt
    PrintReceipt();
    if (platformCoupon && prompt.confirm("存款成功，是否继续充值按【确定】，取消请按【取消】！")) {
        // the screen stays open for the next coupon
        s.SetDepositEnabled(true);
        return true;
    }
    s.Finish();
    return true;
}

//! The IC card written for an exchange: tried at most three times, then the cashier may give
//! up and the card step stays in the journal for that card's next read.
bool DepositRun::WriteIcCardRepeated()
{
    for (int attempt = 1;; ++attempt) {
        try {
            WriteOnCard();
            Mark(params::TMoneyStage::Card);
            if (p.StartIcUpload)
                p.StartIcUpload(*deposit);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("消费卡保存数据库成功，但存款写卡失败：") + core::ErrorClassName(e) + e.what());
            prompt.systemBox("错误",
                             core::Format("写卡失败,可能是由于卡片没有放置到读写器上。\r\n\r\n按确认按钮后系统将重新写卡：%s",
                                          e.what()),
                             core::SystemIcon::Error);
            if (attempt >= 3 && !prompt.confirm("写卡已失败3次，是否继续重试？")) {
                // the card step stays in the journal for this card's next read: the deposit
                // stands, and the cashier is told so
                entry.reset();
                prompt.systemBox("提示", kCardWritePending, core::SystemIcon::Warning);
                return false;
            }
        }
    }
}

//! The coupon of an exchange stored at the till (one more try after a failure), then uploaded;
//! false when it could not be stored, the journal keeping the exchange.
bool DepositRun::IssueCoupon(const model::TTicketSend &send)
{
    std::string error;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            p.SaveCouponSend(send);
            error.clear();
            break;
        } catch (const std::exception &e) {
            error = e.what();
            core::LogError(std::string("充值券保存错误") + e.what());
        }
    }
    if (!error.empty()) {
        if (entry)
            p.Journal->Note(*entry, error);
        entry.reset();
        prompt.systemBox("提示", core::Format("充值券保存错误：%s", error), core::SystemIcon::Error);
        return false;
    }
    if (p.UploadCouponSend) {
        try {
            p.UploadCouponSend(send);
        } catch (const std::exception &e) {
            core::LogError(std::string("充值券远程保存错误") + e.what());
        }
    }
    return true;
}

bool DepositRun::RunBalanceToCoupon()
{
    s.SetDepositEnabled(false);
    if (p.Checks.CheckPrivilege && !p.Checks.CheckPrivilege("兑换充值券", "查询"))
        return false;
    // the card and the reference are settled before the coupon type and the amount are asked
    const platform::TCardData *card = s.CardData();
    const model::TCardUser *user = s.CardUser();
    const core::TDateTime deadline =
        s.IsIc() && card ? card->IssueData.Deadline : user ? user->CardUserDeadline : core::TDateTime();
    if (!CheckCardDeadline(s.CardType(), deadline, *p.Clock, prompt)) {
        s.SetDepositEnabled(true);
        return false;
    }
    if (!s.BillRef().empty() && services::json::CharCount(s.BillRef()) > 25) {
        prompt.message("参考单据号长度限制25位，请重新输入！");
        s.SetFocus(depositfield::BillRef);
        s.SetDepositEnabled(true);
        return false;
    }
    if (!p.InputAmount || !p.BuildBalanceCouponSend || !p.SaveCouponSend) {
        prompt.message("兑换充值券接口尚未配置！");
        s.SetDepositEnabled(true);
        return false;
    }
    const params::TicketParamPtr type = params::FindCardDepositTicketParam("POS卡余额兑换券");
    if (!type) {
        prompt.message("当前门店未找到有效的【POS卡余额兑换券】消费券类型！");
        s.SetDepositEnabled(true);
        return false;
    }
    const double balance = s.ShownBalance();
    const std::optional<double> asked = p.InputAmount("请输入兑换金额", balance);
    if (!asked) {
        s.SetDepositEnabled(true);
        return false;
    }
    const double amount = *asked;
    if (amount <= kDepositTolerance || amount > balance + kDepositTolerance) {
        prompt.message(core::Format("兑换金额必须大于0且不能大于卡内余额[%.2f]！", balance));
        s.SetDepositEnabled(true);
        return false;
    }
    if (!prompt.confirm(core::Format("兑换充值券将会把兑换余额[%.2f]为会员卡充值券，确定要兑换？", amount))) {
        s.SetDepositEnabled(true);
        return false;
    }
    core::LogInfo("开始卡存款");
    s.SelectPaymentType(deposittype::StoredValueCoupon);
    // the share of the present balance in the amount stays with the card's presents
    const double present =
        balance > kDepositTolerance ? core::RoundMoney("四舍五入", "分", amount * s.PresentBalance() / balance) : 0.0;
    s.SetPaymentText(core::FormatFloat("0.##", -(amount - present)));
    s.SetCreditedText(core::FormatFloat("0.##", -amount));
    deposit = BuildCardDeposit(s);
    deposit->DepositMoney = -amount;
    deposit->DepositCash = -(amount - present);
    deposit->DepositPoint = 0;
    deposit->DepositPaymentTypeName = deposittype::StoredValueCoupon;
    deposit->AccountBankNum = 0;
    if (!InputChecked()) {
        s.SetDepositEnabled(true);
        return false;
    }
    if (s.IsIc() && !SameCardOnReader()) {
        s.SetDepositEnabled(true);
        return false;
    }
    if (!Number())
        return false;
    const model::TCustomerDTO *member = s.Member();
    std::string couponNumber;
    try {
        couponSend = p.BuildBalanceCouponSend(*deposit, *type, member ? std::to_string(member->CustomerId) : std::string(),
                                        member ? member->Phone : std::string(), std::fabs(deposit->DepositCash),
                                        couponNumber);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成充值券失败：") + e.what());
        prompt.systemBox("提示", core::Format("充值券保存错误：%s", e.what()), core::SystemIcon::Error);
        s.SetDepositEnabled(true);
        return false;
    }
    deposit->DepositMemo = core::Format("储值券[%s]", couponNumber);
    deposit->DepositBillref.clear();
    if (member)
        deposit->DepositOpenId = member->Openid;
    deposit->SetPresendTicketSendDetails(model::CloneOf(*couponSend->GetTicketSendDetailList()));
    deposit->DepositType = deposit->DepositMoney >= 0 && deposit->DepositInvoice >= 0 ? "存款" : "反存款";
    OpenJournal();
    Mark(params::TMoneyStage::Done); // nothing is paid out: the card is debited once, then the coupon issued
    if (s.IsIc()) {
        if (!SaveLocal())
            return false;
        Mark(params::TMoneyStage::Local);
        if (!WriteIcCardRepeated())
            return false;
    } else {
        if (!SaveMagnetic())
            return false;
        Mark(params::TMoneyStage::Local); // stored at the centre and here: never stored again
    }
    LogSummary(" 券编号：" + couponNumber + " 兑换储值券功能;");
    if (!IssueCoupon(*couponSend))
        return false;
    CloseJournal();
    PrintReceipt();
    s.Finish();
    return true;
}

//! The issue's own fields on the record built for the issued card: the holder as entered, the
//! points of the member the issue returned, the former-system card and its settlement rule.
void DepositRun::AdjustForIssue(const IssueDepositTerms &terms)
{
    deposit->DepositCustName = std::string(core::TrimControl(terms.CustName));
    deposit->CardUserPhone = std::string(core::TrimControl(terms.Phone));
    deposit->DepositOperatePhone = deposit->CardUserPhone;
    deposit->DepositPresentNo = presentCode;
    const model::TCustomerDTO *member = s.Member();
    const std::string level = member ? std::to_string(member->Level) : std::string();
    const double multiple = member ? member->PointMultiple : 1.0;
    const core::TDateTime birth = s.IsIc() ? s.CardData()->CustData.Birth
                                           : (s.CardUser() ? s.CardUser()->CardUserBirth : core::TDateTime());
    deposit->DepositPoint = params::GetDepositProp(deposit->DepositCardType, level, multiple, deposit->DepositCash, birth);
    deposit->CustomerId = s.CustomerId();
    deposit->CustomerLevel = level;
    if (const model::TOriCardUser *ori = s.OriCardUser()) {
        deposit->DepositBillref = ori->CardUserPrintedNum;
        if (!s.IsIc()) {
            const params::ISessionState &session = params::Session();
            deposit->DepositSettlementFlag =
                !terms.SettlementExempt
                && !session.TenantLists().Contains(config::tenantlist::DepositCashRule, session.BookCode());
        }
        if (deposit->DepositPaymentTypeName == deposittype::OriCardTransfer)
            deposit->DepositPresentMoney = ori->CardBalancePresentMoney;
    }
}

//! The outcome of a channel that took no money.
int DepositRun::ChannelFailure(const std::string &type) const
{
    if (type == deposittype::Online || core::IsOnlinePaymentType(type) || core::IsOnlinePaymentType(s.PaymentType()))
        // a payment never confirmed was kept as a temporary deposit (and in the journal)
        return deposit->DepositFid.empty() || paymentUnknown ? 18 : 4;
    if (type == deposittype::PlatformCoupon)
        return 9;
    if (type == deposittype::StoredValueCoupon)
        return 6;
    if (type.rfind("触联", 0) == 0)
        return 14;
    return 12;
}

IssueDepositOutcome DepositRun::RunIssue(const IssueDepositTerms &terms)
{
    IssueDepositOutcome out;
    issuing = true;
    const std::string type = s.PaymentType();
    const bool coupon = IsDepositCouponType(type);
    if (!coupon && std::fabs(s.Payment()) <= kDepositTolerance && std::fabs(s.Credited()) <= kDepositTolerance)
        return out;
    core::LogInfo("开始进入存款流程");
    if (!coupon && std::fabs(s.Credited()) < 0.0001) {
        core::LogError("付款金额不为0，存款金额不允许为0！");
        prompt.message("付款金额不为0，存款金额不允许为0！");
        out.Outcome = 1;
        return out;
    }
    if (!coupon && !s.OriCardUser() && std::fabs(s.Payment()) <= kDepositTolerance
        && !prompt.confirm("当前付款金额为0，是否继续？")) {
        core::LogInfo("当前付款金额为0，用户取消存款");
        out.Outcome = 2;
        return out;
    }
    presentCode = terms.PresentCode;
    computed = terms.SystemAmount;
    deposit = BuildCardDeposit(s);
    AdjustForIssue(terms);
    const auto presents = params::GetDepositPresent();
    if (terms.CreditedReadOnly && (!presents || presents->Count() == 0)
        && std::fabs(deposit->DepositCash - deposit->DepositMoney) > kDepositTolerance && !coupon
        && type != deposittype::OriCardTransfer) {
        prompt.message("当前付款金额和存款金额不一致，请重新确认金额！");
        core::LogError(core::Format("Before 卡存款存款金额[%f] 付款金额[%f]不一致", deposit->DepositMoney,
                                    deposit->DepositCash));
        out.Outcome = 3;
        return out;
    }
    if (!coupon && type != deposittype::OriCardTransfer && !s.CustomerId().empty() && p.GetOptionalDepositApply)
        gift = p.GetOptionalDepositApply(deposit->DepositCardType, deposit->DepositCustNum, type, s.Payment(),
                                         s.CustomerId());
    // numbered and journalled before any money moves
    if (!Number()) {
        out.Outcome = 16;
        out.CloseScreen = true;
        return out;
    }
    OpenJournal(true);
    if (!Channel()) {
        out.Outcome = ChannelFailure(type);
        if (paymentUnknown && entry) {
            // the money may be taken: the entry stays open under its number for the read-back
            Mark(params::TMoneyStage::Unknown);
            entry.reset();
        } else {
            CloseJournal();
        }
        if (out.Outcome == 4)
            prompt.message("发卡成功，但卡存款操作未完成！", true);
        out.CloseScreen = out.Outcome == 18;
        return out;
    }
    if (terms.ShowAmounts && coupon)
        terms.ShowAmounts(deposit->DepositCash, deposit->DepositMoney);
    {
        // a coupon channel rebuilds the record from the card: the issue's fields again
        const std::string paidBy = deposit->DepositPaymentTypeName;
        AdjustForIssue(terms);
        deposit->DepositPaymentTypeName = paidBy;
    }
    Mark(params::TMoneyStage::Done);
    if (gift && gift->PresentMoney > 0) {
        deposit->DepositGifted = true;
        deposit->DepositMoney += gift->PresentMoney;
    }
    deposit->DepositType = deposit->DepositMoney >= 0 && deposit->DepositInvoice >= 0 ? "存款" : "反存款";
    if (s.IsIc()) {
        if (!SaveLocal()) {
            out.Outcome = 20;
            return out;
        }
        Mark(params::TMoneyStage::Local);
        if (!WriteIcCardRepeated()) {
            // saved; the card is written at its next read
            out.Outcome = 20;
            return out;
        }
        deposit->DepositPresentNo = presentCode;
        MarkOncePresent();
    } else if (!SaveMagnetic()) {
        out.Outcome = 19;
        return out;
    } else {
        out.SavedFirstAttempt = true;
    }
    if (std::fabs(computed - deposit->DepositMoney) > 0.0001 && p.WriteDepositChangeLog)
        p.WriteDepositChangeLog(deposit->DepositPrintedNum, deposit->DepositFid, deposit->DepositMoney, computed);
    LogSummary("");
    if (gift && p.ApplyOptionalDeposit) {
        deposit->CustomerId = s.CustomerId();
        gift->PresentMoney = 0;
        p.ApplyOptionalDeposit(*gift, *deposit);
    }
    SendFollowUps(true);
    CloseJournal();
    PrintReceipt();
    out.Deposit = CopyDeposit(*deposit);
    return out;
}

} // namespace

std::unique_ptr<model::TCardDeposit> BuildCardDeposit(const CardDepositModel &screen)
{
    params::ISessionState &session = params::Session();
    auto d = std::make_unique<model::TCardDeposit>();
    d->SystemBookCode = session.BookCode();
    d->BranchNum = session.BranchNum();
    if (const auto user = session.ActiveUser())
        d->DepositOperator = user->AppUserName;
    if (const auto shift = session.ActiveShift()) {
        d->ShiftTableNum = shift->ShiftTableNum;
        d->ShiftTableBizday = shift->ShiftTableBizday;
    }
    d->DepositBranchName = session.BranchName();
    d->DepositMachine = screen.Parts().MachineId;
    d->DepositOpenId = params::GetDepositWxMark();
    d->DepositSynchFlag = false;
    d->DepositSeller = std::string(core::TrimControl(screen.Seller()));
    d->DepositMoney = screen.Credited();
    d->DepositInvoice = screen.Invoice();
    d->DepositCash = screen.Payment();
    d->DepositDate = screen.Parts().Clock->Now();
    const model::TCustomerDTO *member = screen.Member();
    const bool ic = screen.IsIc();
    if (ic) {
        const platform::TCardData &card = *screen.CardData();
        if (session.BookCode() != "6767")
            d->DepositCustName = card.CustData.CustName;
        d->DepositCustNum = card.CenterData.CardUserNum;
        d->DepositCardType = card.CenterData.CardType;
        d->DepositPrintedNum = card.CenterData.PrintedNum;
        d->DepositPhysicalNum = std::to_string(card.SerialNo);
        d->DepositCount = card.TotalData.DepositCount + 1;
        d->DepositBalance = card.PurseData.Balance;
        d->CardUserPhone = card.CustData.Phone;
        d->DepositCategory = 3;
    } else if (const model::TCardUser *user = screen.CardUser()) {
        d->DepositCustName = user->CardUserCustName;
        d->DepositCustNum = user->CardUserNum;
        d->DepositCardType = user->CardUserCardType;
        d->DepositPrintedNum = user->CardUserPrintedNum;
        d->DepositPhysicalNum = user->CardUserPhysicalNum;
        d->DepositCount = user->CardUserDepositCount + 1;
        const model::TCardBalance *b = user->PeekCardBalance();
        d->DepositBalance = b ? b->CardBalanceMoney : 0;
        d->DepositPresentBalance = b ? b->CardBalancePresentMoney : 0;
        d->CardUserPhone = user->CardUserPhone;
        d->DepositCategory = 1;
        d->UnCheckShiftTable = true;
    }
    if (member && member->Level != 0) {
        d->DepositOpenId = member->Openid;
        d->CustomerId = std::to_string(member->CustomerId);
        d->CustomerLevel = std::to_string(member->Level);
        const core::TDateTime birth =
            ic ? screen.CardData()->CustData.Birth : (screen.CardUser() ? screen.CardUser()->CardUserBirth : core::TDateTime());
        d->DepositPoint = params::GetDepositProp(d->DepositCardType, std::to_string(member->Level),
                                                 member->PointMultiple, d->DepositCash, birth);
        if (!ic || !member->Phone.empty())
            d->CardUserPhone = member->Phone;
    }
    if (member && !member->Name.empty())
        d->DepositCustName = member->Name;
    const std::string type = screen.PaymentType();
    d->DepositPaymentTypeName = type;
    d->DepositBillref = screen.BillRef();
    d->DepositPaymentType = type == deposittype::Cash ? 1 : type == deposittype::BankCard ? 2 : type == deposittype::Cheque ? 3 : 0;
    d->AccountBankNum = params::GetPaymentAccountBankNum(type);
    if (const model::TPosClient *client = screen.Client())
        d->ClientFid = client->ClientFid;
    if (const model::TAccountBank *account = screen.Account())
        d->AccountBankNum = account->AccountBankNum;
    bool toCentre = false;
    if (core::IsOnlinePaymentType(type)) {
        const auto allpay = params::GetAllpayParam();
        toCentre = allpay && allpay->PosDepositToCenterAccount;
    }
    d->AccountBranchNum = toCentre ? 99 : session.BranchNum();
    if (const model::TBranch *branch = screen.DepositBranch()) {
        d->BranchNum = branch->BranchNum;
        d->DepositBranchName = branch->BranchName;
        d->AccountBranchNum = toCentre ? 99 : branch->BranchNum;
    }
    d->DepositOperatePhone = d->CardUserPhone;
    if (type == deposittype::SignBill || IsDepositCouponType(type))
        d->AccountBankNum = 0;
    return d;
}

CardDepositExecutor::CardDepositExecutor(CardDepositModel &screen, DepositPolicy policy)
    : m_screen(screen)
    , m_policy(policy)
{}

IssueDepositOutcome CardDepositExecutor::RunIssue(const IssueDepositTerms &terms)
{
    DepositRun run(m_screen);
    return run.RunIssue(terms);
}

bool CardDepositExecutor::Run()
{
    DepositRun run(m_screen);
    return m_policy == DepositPolicy::BalanceToCoupon ? run.RunBalanceToCoupon() : run.Run();
}

} // namespace cards
