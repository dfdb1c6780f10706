#include "cards/detail/DepositRefundRun.h"

#include "cards/debit/CardDebitModel.h"
#include "cards/detail/UnConsumePointModel.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/jsonrpc/HttpPost.h"

#include <cmath>
#include <exception>
#include <typeinfo>

namespace cards {

namespace {

constexpr double kRefundCardTolerance = 0.01;
constexpr const char *kRemoteDepositRefundFailed = "会员卡远程退款存款异常，请核实卡内余额是否正确！";
constexpr const char *kRefundSaveFailed = "会员卡存款退款异常，请核实卡内余额是否正确！";

//! One refund from its numbering on.
class RefundSteps
{
public:
    RefundSteps(const DepositRefundParts &parts, const DepositRefundInput &input)
        : p(parts)
        , prompt(*parts.Prompt)
        , deposit(*input.Checks.Deposit)
        , card(*input.Checks.Card)
        , in(input)
    {}

    bool Run(const DepositRefundPlan &plan);

private:
    bool ReadIcCard();
    bool Number();
    bool PayBack();
    bool BankCard();
    bool ReversalBySlip(const std::string &error);
    bool Online();
    bool CancelCoupon();
    bool Store();
    bool StoreAtTill();
    //! False when the cashier gave the write up (it waits for the card's next read).
    bool WriteCard();
    void Forget();
    void Advance(params::TMoneyStage stage);
    void Note(const std::string &error);
    bool InFlight();
    bool IsIc() const { return card.CardUserStorage == kMediumIc; }

    const DepositRefundParts &p;
    core::IPrompt &prompt;
    const model::TCardDeposit &deposit;
    const model::TCardUser &card;
    const DepositRefundInput &in;
    std::unique_ptr<model::TCardDeposit> reversal;
    std::optional<platform::TCardData> onCard;
    params::TMoneyEntry entry;
    bool journalled = false;
    //! The refund's result is not known: its entry stays open.
    bool keptOpen = false;
};

void RefundSteps::Forget()
{
    if (!journalled)
        return;
    journalled = false;
    try {
        p.Journal->Remove(entry);
    } catch (const std::exception &e) {
        core::LogError(std::string("存款退款记录删除失败：") + e.what());
    }
}

void RefundSteps::Advance(params::TMoneyStage stage)
{
    entry.Stage = stage;
    entry.LastError.clear();
    entry.Records.clear();
    entry.Records.push_back(params::WithoutSecrets(*reversal));
    if (!journalled)
        return;
    try {
        p.Journal->Write(entry);
    } catch (const std::exception &e) {
        core::LogError(std::string("存款退款记录失败：") + e.what());
    }
}

//! The entry, naming the peer the money goes back through, written in flight before that peer's
//! first byte; false (the cashier told) when it cannot be: nothing may go out then.
bool RefundSteps::InFlight()
{
    entry.KindText = "存款退款";
    entry.Stage = params::TMoneyStage::InFlight;
    entry.Records.clear();
    entry.Records.push_back(params::WithoutSecrets(*reversal));
    if (!journalled)
        return true;
    try {
        p.Journal->Write(entry);
    } catch (const std::exception &e) {
        core::LogError(std::string("存款退款记录失败：") + e.what());
        prompt.systemBox("提示", core::Format("存款退款失败[%s]", services::CashierFailureText(e)), core::SystemIcon::Error);
        return false;
    }
    return true;
}

void RefundSteps::Note(const std::string &error)
{
    if (!journalled)
        return;
    try {
        p.Journal->Note(entry, error);
    } catch (const std::exception &e) {
        core::LogError(std::string("存款退款记录失败：") + e.what());
    }
}

bool RefundSteps::ReadIcCard()
{
    try {
        auto reader = p.CardService();
        if (std::to_string(reader->GetSerialNo()) != card.CardUserPhysicalNum) {
            prompt.message("存款过程中，不允许更换卡片！");
            return false;
        }
        onCard = reader->ReadCardData(false);
    } catch (const std::exception &) {
        prompt.message("读写器设备打开失败，请检查读写器！");
        return false;
    }
    return true;
}

//! The reversal's number, and its journal entry, before any money goes back.
bool RefundSteps::Number()
{
    try {
        reversal->DepositFid = "A" + p.NextDepositKey(deposit.ShiftTableBizday);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成存款单据号失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("生成存款单据号失败！:%s", std::string(e.what())), core::SystemIcon::Error);
        return false;
    }
    // The reversal is a deposit of its own number: the card's next read writes it when the
    // card write is left.
    entry.Kind = params::cardop::kDeposit;
    entry.DocumentNum = reversal->DepositFid;
    entry.CardUserNum = card.CardUserNum;
    if (onCard)
        entry.CardSerial = std::to_string(onCard->SerialNo);
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", p.Clock->Now());
    entry.Stage = params::TMoneyStage::Numbered;
    entry.Records.push_back(params::WithoutSecrets(*reversal));
    // a refund the login completes in this screen's place prints the voucher this screen would
    if (p.PrintReceipt)
        params::OweMoneyFollowUp(entry, params::depositfollowup::kVoucher);
    if (!p.Journal)
        return true;
    try {
        p.Journal->Write(entry);
        journalled = true;
    } catch (const std::exception &e) {
        // without its entry no money may go back
        core::LogError(std::string("存款退款记录失败：") + e.what());
        prompt.systemBox("提示", core::Format("存款退款失败[%s]", services::CashierFailureText(e)), core::SystemIcon::Error);
        return false;
    }
    return true;
}

bool RefundSteps::BankCard()
{
    if (!p.MisAllinPayEnabled)
        return true;
    if (p.MisAllinPayType == "触联天下") {
        const std::optional<std::string> voucher = p.InputVoucher ? p.InputVoucher("请输入凭证号：") : std::nullopt;
        if (!voucher)
            return false;
        reversal->DepositBillref = *voucher;
    }
    if (!p.Channels) {
        prompt.message(core::Format("银行卡撤销失败[%s]", std::string("银行卡终端未配置")));
        return false;
    }
    for (;;) {
        std::string trace;
        std::string error;
        services::TPeerOutcome reversed = services::TPeerOutcome::Refused("");
        // from here the money may be going back: the entry is in flight before the terminal is called
        entry.Peer = params::cardpeer::kTerminal;
        entry.PaymentRef = reversal->DepositFid;
        entry.Amount = reversal->DepositMoney;
        Advance(params::TMoneyStage::InFlight);
        try {
            reversed = p.Channels->PayAmountByBankTerminal(
                "01", 3, reversal->DepositBillref, p.MisAllinPayType, reversal->DepositAntiFid, reversal->DepositMoney,
                trace, error, [this](const std::string &logId) {
                    // named before its row and its first byte: a stop inside the call is read back by it
                    params::NoteTerminalCall(entry, logId);
                    if (journalled)
                        p.Journal->Write(entry);
                });
        } catch (const std::exception &e) {
            error = e.what();
        }
        if (reversed.IsUnknown())
            return ReversalBySlip(error);
        if (reversed.IsDone()) {
            entry.PaymentRef = trace.empty() ? reversal->DepositBillref : trace;
            return true;
        }
        if (!prompt.confirm(core::Format("银行卡撤销失败[%s]\r\n点击“是”将进行重试，点击“否”将自动退出。", error)))
            return false;
    }
}

//! The terminal's answer to the reversal proved nothing: the customer's bank card may be
//! credited already, so it is never sent again from here. The cashier reads the terminal's slip
//! and types its trace number (the reversal went through: the refund goes on under it) or leaves
//! it empty (nothing went back); the call's log row takes that answer, so no login asks of it
//! again.
bool RefundSteps::ReversalBySlip(const std::string &error)
{
    const double amount = std::fabs(reversal->DepositMoney);
    core::LogError(core::Format("银行卡撤销结果未知[%s][%s]", reversal->DepositFid, error));
    const std::optional<std::string> typed = prompt.inputNumberString(
        core::Format("银行卡撤销结果未知[%.2f]元，请核对终端签购单：已撤销请输入签购单流水号，未撤销请取消", amount), "",
        true);
    const std::string slip = typed ? std::string(core::TrimControl(*typed)) : std::string();
    p.Channels->AnswerLastCallBySlip(slip);
    if (slip.empty()) {
        prompt.message(core::Format("银行卡撤销结果未知[%.2f]元，本次退款未完成。\r\n请核对终端签购单，确认未撤销后再退款。",
                                    amount));
        return false;
    }
    core::LogInfo(core::Format("银行卡撤销结果未知[%s]，收银员按签购单录入流水号[%s]", reversal->DepositFid, slip));
    entry.PaymentRef = slip;
    return true;
}

//! What the cashier is told of a refund whose result was not learnt; the transaction query
//! settles it through its temporary deposit, the login reads it back under its refund number.
constexpr const char *kDepositRefundUnknown = "退款结果获取异常，请到交易查询中确认结果！";

bool RefundSteps::Online()
{
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = p.BuildRefundOrder(deposit);
    } catch (const std::exception &e) {
        core::LogError(core::Format("存款退款失败[%s]！", std::string(e.what())));
        prompt.systemBox("提示", core::Format("存款退款失败[%s]", services::CashierFailureText(e)), core::SystemIcon::Error);
        return false;
    }
    // Numbered before the call: the entry names the refund the service is asked for, whatever
    // happens inside the call; the same number goes out on every attempt.
    const std::string payNo = params::OrderPayNumber(*order);
    std::string refundNo;
    try {
        if (p.NewRefundNo)
            refundNo = p.NewRefundNo(payNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成退款单号失败：") + e.what());
    }
    if (refundNo.empty()) {
        prompt.systemBox("提示", "存款退款失败[生成退款单号失败]", core::SystemIcon::Error);
        return false;
    }
    reversal->DepositPayNo = refundNo;
    entry.RefundPayNo = payNo;
    entry.RefundNo = refundNo;
    entry.PaymentRef = refundNo;
    entry.Peer = params::cardpeer::kOnlinePayment;
    // the money the channel gives back
    entry.Amount = std::fabs(reversal->DepositCash);
    if (!InFlight())
        return false;

    params::TTerminalAnswer answer;
    try {
        answer = p.RefundOnline(*order, deposit.DepositPaymentTypeName, refundNo);
    } catch (const std::exception &e) {
        // raised after the call may have left: only the service's own refusal proves nothing went back
        answer.Outcome = services::TPeerOutcome::OfFailure(e);
        answer.Message = e.what();
    }
    if (answer.Paid())
        return true;
    if (!answer.Unknown() && !answer.Outcome.NeverSent()) {
        // a refusal is read back under the refund's number before it is believed: a refund the
        // service holds went back, whatever its answer said, and one the read-back cannot tell
        // of may have (one that never left the till gave nothing back)
        const services::TPeerOutcome seen =
            p.ReadBackRefund ? p.ReadBackRefund(payNo, refundNo) : services::TPeerOutcome::Unknown("退款结果无法查询");
        if (seen.IsDone()) {
            core::LogInfo(core::Format("存款退款[%s]退款单号[%s]回查已退款", reversal->DepositFid, refundNo));
            return true;
        }
        if (seen.IsUnknown()) {
            core::LogError(core::Format("存款退款[%s]退款单号[%s]被拒绝[%s]，回查无法确认：%s", reversal->DepositFid,
                                        refundNo, answer.Message, seen.Reason));
            answer.Outcome = services::TPeerOutcome::Unknown(answer.Message);
        }
    }
    if (answer.Unknown()) {
        // Whether the money went back is not known: the entry stays open under its refund number
        // (the login reads it back, never sends it again) and the reversal waits as a temporary
        // deposit for the transaction query; nothing is booked on the card before either proves it.
        core::LogError(core::Format("存款退款[%s]退款单号[%s]金额[%.2f]结果未确认：%s", reversal->DepositFid, refundNo,
                                    *entry.Amount, answer.Message));
        entry.Stage = params::TMoneyStage::Unknown;
        Note(answer.Message.empty() ? std::string("存款退款结果未确认") : answer.Message);
        try {
            p.SaveTmpDeposit(*reversal);
        } catch (const std::exception &e) {
            core::LogError(core::Format("存款退款[%s]临时保存失败：%s", reversal->DepositFid, std::string(e.what())));
        }
        keptOpen = true;
        prompt.message(kDepositRefundUnknown);
        return false;
    }
    core::LogError(core::Format("存款退款失败[%s]！", answer.Message));
    prompt.systemBox("提示", core::Format("存款退款失败[%s]", answer.Message), core::SystemIcon::Error);
    return false;
}

//! What the cashier is told of a platform coupon's cancel whose answer never came: the refund's
//! number and amount; the login reads the coupon back at the platform.
constexpr const char *kCouponCancelUnknown =
    "第三方券退券结果未知，存款退款单[%s]金额[%.2f]：系统将向平台核实，请勿重复退款！";

//! The coupon that paid the deposit taken back at its platform (or the member programme's own
//! coupon's write-off reversed); false when nothing went back. A platform's cancel gives its
//! buyer's money back there: it is in flight under the refund's number before its first byte,
//! and a cancel whose answer never came keeps the entry open for the login's read-back.
bool RefundSteps::CancelCoupon()
{
    const bool platform = !DepositCouponPlatform(deposit.DepositMemo).empty();
    if (platform) {
        entry.Peer = params::cardpeer::kPlatformCoupon;
        entry.PaymentRef = deposit.DepositBillref;
        entry.Amount = std::fabs(reversal->DepositMoney);
        NoteDepositCouponCancel(entry, deposit);
        if (!InFlight())
            return false;
    }
    DepositCouponCancel cancelled = CancelDepositCoupon(deposit, reversal->DepositFid, p.Coupons);
    if (cancelled == DepositCouponCancel::Refused && platform) {
        // A platform that cancelled and answered an error in place of its result has given the
        // buyer's money back: its refusal stands only once the coupon is seen still redeemed.
        std::string why = "第三方券退券无法回查";
        const services::EHeld seen =
            p.Coupons.ReadBackCancel ? p.Coupons.ReadBackCancel(entry, why) : services::EHeld::CannotTell;
        if (seen == services::EHeld::Held) {
            core::LogWarn(core::Format("存款退款[%s]第三方券退券返回失败，但核实已退券", reversal->DepositFid));
            cancelled = DepositCouponCancel::Cancelled;
        } else if (seen == services::EHeld::CannotTell) {
            core::LogError(core::Format("存款退款[%s]第三方券退券返回失败，回查无法确认：%s", reversal->DepositFid, why));
            cancelled = DepositCouponCancel::Unknown;
        }
    }
    switch (cancelled) {
    case DepositCouponCancel::Cancelled:
    case DepositCouponCancel::HandedOver:
    case DepositCouponCancel::NotPlatform:
        return true;
    case DepositCouponCancel::Unknown:
        core::LogError(core::Format("存款退款[%s]第三方券退券结果未确认", reversal->DepositFid));
        entry.Stage = params::TMoneyStage::Unknown;
        Note("第三方券退券结果未确认");
        keptOpen = true;
        prompt.systemBox("提示", core::Format(kCouponCancelUnknown, reversal->DepositFid, std::fabs(reversal->DepositMoney)),
                         core::SystemIcon::Warning);
        return false;
    case DepositCouponCancel::Refused:
        break;
    }
    return false;
}

//! The payment back through the channel that took it; false when nothing went back.
bool RefundSteps::PayBack()
{
    const std::string &type = deposit.DepositPaymentTypeName;
    bool back = true;
    if (type == "银联卡")
        back = BankCard();
    else if (p.IsOnlinePaymentType && p.IsOnlinePaymentType(type))
        back = Online();
    else if (type == "会员卡储值券" && NamesPlatformCoupon(deposit.DepositMemo))
        back = CancelCoupon();
    if (!back) {
        // an entry whose money may have gone back stays for the read-back
        if (!keptOpen)
            Forget();
        return false;
    }
    Advance(params::TMoneyStage::Done);
    return true;
}

//! The reversal in the till's database; a failure is noted for the journal and shown.
bool RefundSteps::StoreAtTill()
{
    try {
        if (auto stored = p.SaveLocal(*reversal))
            reversal = std::move(stored);
    } catch (const std::exception &e) {
        core::LogError(std::string("卡存款退款保存数据库失败") + core::ErrorClassName(e) + ":" + e.what());
        Note(e.what());
        prompt.systemBox("提示", kRefundSaveFailed, core::SystemIcon::Error);
        return false;
    }
    return true;
}

bool RefundSteps::Store()
{
    if (IsIc()) {
        if (!StoreAtTill())
            return false;
        Advance(params::TMoneyStage::Local);
        return true;
    }
    const params::TStoredValueTexts texts{"退款卡存款远程保存失败", "远程校验卡存款成功", "开始第[%d]次退款卡存款远程保存",
                                          "第[%d]次退款卡存款远程保存失败：", "第[%d]次远程校验退款卡存款失败："};
    params::TStoredValueResult<model::TCardDeposit> saved;
    try {
        saved = params::SaveCardDepositWithReadBack(*reversal, p.RemoteDeposit, p.RemoteReadDeposit, *p.Sleeper, texts);
    } catch (const std::exception &e) {
        saved.Outcome = services::TPeerOutcome::OfFailure(e);
    }
    if (!saved.Outcome.IsDone()) {
        // the money went back: the journal books the reversal under its number
        Note(saved.Outcome.Reason);
        prompt.systemBox("提示", kRemoteDepositRefundFailed, core::SystemIcon::Error);
        return false;
    }
    if (saved.Record)
        reversal = std::move(saved.Record);
    Advance(params::TMoneyStage::Central);
    if (p.LocalDataMode) {
        reversal->DepositSynchFlag = true;
        if (!StoreAtTill())
            return false;
    }
    Forget();
    return true;
}

bool RefundSteps::WriteCard()
{
    int failures = 0;
    for (;;) {
        try {
            auto reader = p.CardService();
            if (reader->GetSerialNo() != onCard->SerialNo)
                throw platform::ECardServiceError("存款退款过程中，不允许更换卡片！");
            // a write that went through before (a retry after a lost answer) is not made twice
            const double moved = std::fabs(reader->GetBalance() - onCard->PurseData.Balance);
            if (std::fabs(moved - std::fabs(reversal->DepositMoney)) > kRefundCardTolerance)
                WriteDepositOnCard(*reader, *reversal, onCard->IssueData.BranchNum);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("消费卡保存数据库成功，但存款退款写卡失败：") + core::ErrorClassName(e) + e.what());
            prompt.systemBox(
                "错误",
                core::Format("写卡失败,可能是由于卡片没有放置到读写器上。\r\n\r\n按确认按钮后系统将重新写卡：%s",
                             std::string(e.what())),
                core::SystemIcon::Error);
            try {
                if (p.CardService()->GetSerialNo() != onCard->SerialNo)
                    prompt.message("存款退款过程中，不允许更换卡片！");
            } catch (const std::exception &) {
                // the reader itself failed: the next attempt says so
            }
            if (++failures >= kCardWriteAttempts && prompt.confirm(iccardtexts::kGiveUp))
                return false;
        }
    }
}

bool RefundSteps::Run(const DepositRefundPlan &plan)
{
    DepositReversalContext context;
    context.Now = p.Clock->Now();
    context.Operator = p.OperatorName;
    context.BranchNum = p.BranchNum;
    context.BranchName = p.BranchName;
    context.CustomerId = in.CustomerId;
    reversal = DepositReversal(deposit, card, context);
    if (IsIc() && !ReadIcCard())
        return false;
    if (p.MisAllinPayEnabled && p.MisAllinPayType == "触联天下" && p.IsChulianPaymentType
        && p.IsChulianPaymentType(deposit.DepositPaymentTypeName)) {
        prompt.message("触联支付不允许退款！");
        return false;
    }
    if (!Number() || !PayBack() || !Store())
        return false;
    if (IsIc()) {
        if (WriteCard()) {
            Advance(params::TMoneyStage::Card);
            Forget();
            if (p.StartIcUpload)
                p.StartIcUpload(*reversal);
        } else {
            // the entry keeps the write for this card's next read
            core::LogError(core::Format("存款退款[%s]写卡已放弃，待下次读卡补写", reversal->DepositFid));
            journalled = false;
        }
    }
    core::LogInfo("卡存款退款流水号:" + reversal->DepositFid + " 卡号:" + core::MaskPaymentCode(card.CardUserPrintedNum)
                  + " 存款类型:" + std::to_string(reversal->DepositCardType)
                  + core::Format(" 存款前余额:%.2f 付款金额:%.2f 存款金额:%.2f 发票金额:%.2f", reversal->DepositBalance,
                                 reversal->DepositCash, reversal->DepositMoney, reversal->DepositInvoice)
                  + " 编号:" + std::to_string(card.CardUserNum) + " 营业日:" + reversal->ShiftTableBizday);

    const auto invalid = CouponsToInvalidate(*plan.GiftCoupons, "原单储值退款", reversal->DepositFid);
    if (invalid->Count() > 0 && p.InvalidateCoupons)
        p.InvalidateCoupons(*invalid);
    if (p.PrintReceipt) {
        auto printed = model::CloneOf(*reversal);
        if (printed->CardUserPhone.empty())
            printed->CardUserPhone = in.ShownPhone;
        try {
            p.PrintReceipt(*printed);
        } catch (const std::exception &e) {
            core::LogError(std::string("打印存款退款凭证失败：") + e.what());
        }
    }
    if (p.ReloadDeposits)
        p.ReloadDeposits();
    prompt.message(core::Format("退款成功，本次退款金额[%f]，退回消费券[%d]张！", deposit.DepositMoney, invalid->Count()));
    return true;
}

//! Whether the journal holds a refund of the deposit a failure left; it is completed first when
//! it can be. The cashier was told when one waits; false too when the entry proved that nothing
//! went back (it is then closed and the refund may be made anew).
bool RefundPending(const DepositRefundParts &p, const model::TCardDeposit &deposit)
{
    if (!p.Journal)
        return false;
    for (const auto &file : p.Journal->Files()) {
        params::TMoneyEntry entry;
        try {
            entry = params::TMoneyJournal::Read(file);
        } catch (const std::exception &) {
            continue; // the journal's settling sets an unreadable file aside
        }
        const auto *reversal = entry.RecordAs<model::TCardDeposit>(0);
        if (entry.Kind != params::cardop::kDeposit || !reversal || reversal->DepositAntiFid != deposit.DepositFid)
            continue;
        const params::TMoneyResolution resolved = params::ResolveMoneyOp(entry, *p.Journal);
        if (resolved == params::TMoneyResolution::Done) {
            // proven to have moved nothing (never sent, or the service holds no such refund):
            // the refund may be made anew, under a new number
            core::LogInfo(core::Format("存款[%s]的退款[%s]未退回款项，可重新退款", deposit.DepositFid,
                                       entry.DocumentNum));
            return false;
        }
        if (resolved == params::TMoneyResolution::Completed) {
            p.Prompt->message("该储值单据已退款，无法再次退款");
            if (p.ReloadDeposits)
                p.ReloadDeposits();
        } else {
            p.Prompt->message("该存款单据的退款尚未完成登记，不能再次退款！");
        }
        return true;
    }
    return false;
}

} // namespace

DepositRefundRun::DepositRefundRun(const DepositRefundParts &parts)
    : m_parts(parts)
{}

bool DepositRefundRun::Refund(const DepositRefundInput &input)
{
    if (m_busy)
        return false;
    DepositRefundCheckParts checks = m_parts.Checks;
    checks.Prompt = m_parts.Prompt;
    checks.Clock = m_parts.Clock;
    // a refund a failure left is completed under its number, never paid out again
    if (input.Checks.Deposit && RefundPending(m_parts, *input.Checks.Deposit))
        return false;
    std::optional<DepositRefundPlan> plan = CheckDepositRefund(input.Checks, checks);
    if (!plan || !input.Checks.Card)
        return false;
    m_busy = true;
    // whichever way the refund ends, the action is back and the header current
    struct Ended
    {
        const DepositRefundParts &parts;
        bool &busy;
        bool ic;
        ~Ended()
        {
            busy = false;
            if (!ic && parts.RereadCardUser) {
                try {
                    parts.RereadCardUser();
                } catch (const std::exception &e) {
                    core::LogError(std::string("读取会员卡失败：") + e.what());
                }
            }
        }
    } ended{m_parts, m_busy, input.Checks.Card->CardUserStorage == kMediumIc};
    return RefundSteps(m_parts, input).Run(*plan);
}

} // namespace cards

namespace cards {
namespace {

//! A deposit's refund through the payment channel, or by the platform coupon cancelled, cannot be
//! taken back: a finding that the money was not given back waits for the channel's refund query or
//! the coupon's check. (A deposit that takes money is its card road's: either finding waits for the
//! centre's read-back.)
const bool kDepositRefundWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(params::cardop::kDeposit, [](const params::TMoneyEntry &entry) {
        return !entry.RefundNo.empty() || entry.Peer == params::cardpeer::kPlatformCoupon;
    });
    return true;
}();

} // namespace
} // namespace cards
