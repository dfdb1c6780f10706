/*
 * Replaces a member's card, or issues a physical card to an electronic card user, as one sequence:
 * settle an earlier open operation, check, identify the new card, number and journal the document,
 * take the fee, book at the centre, store at the till, write the card. The document and the
 * journal entry are shared by the steps, and each stage reached is marked in the journal so an
 * interrupted run can be resumed from there. Before the fee a run can simply stop; once the centre
 * has booked, later failures are recorded but the result stays Replaced. RunCardReplace uses the
 * parts as given, so defaults have to be filled in beforehand.
 */
#include "cards/replace/CardReplaceRun.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/common/TillOperator.h"
#include "cards/dialogs/CardNoInputModel.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/replace/LostCardModel.h"
#include "core/Exception.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "cards/common/OpenCardOps.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/Sleeper.h"
#include "platform/cards/CardCodecs.h"
#include "services/cardusers.h"
#include "services/posorder.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <typeinfo>

namespace cards {
namespace {

constexpr const char *kReplaceOnline = "线上结算";

// Strips spaces and tabs at both ends; text of nothing else becomes empty. For "  1200" plus a
// tab, first is 2 and the last kept index is 5, so 5 - 2 + 1 = 4 characters remain.
std::string TrimmedNumber(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A card without a balance record counts as 0.
double BalanceMoneyOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardBalanceMoney : 0;
}

} // namespace

// Turns the card on the reader into the carrier of an electronic card user, then reads it back to
// see that its printed number survived. Failures leave as exceptions; both callers catch them and
// run the whole function again.
void MarkElectronicCarrier(const std::function<std::unique_ptr<platform::ISmartCardService>()> &cardService,
                           std::uint32_t serial, int cardUserNum, int cardType, const std::string &printedNum,
                           const std::string &shownNum)
{
    auto service = cardService();
    // The card may have been swapped since it was identified; switching whatever lies there now
    // would change a stranger's card.
    if (service->GetSerialNo() != serial)
        throw std::runtime_error("读写器上的卡片已更换");
    service->SwitchToECard(cardUserNum, cardType);
    platform::TCenterData centre = service->ReadCenterData();
    // The number is rewritten only if it is blank and the card belongs to this card user; a card
    // with a number, or of another user, is left as it is.
    if (TrimmedNumber(centre.PrintedNum).empty() && centre.CardUserNum == cardUserNum) {
        // The log shows `shownNum`, for which the callers pass the old card's number, while
        // `printedNum` is what goes onto the card.
        const std::string shown = core::MaskPaymentCode(shownNum);
        core::LogWarn(core::Format("换卡卡片[%s]存在写入卡号异常，重新写入卡！", shown));
        centre.PrintedNum = printedNum;
        service->WriteCenterData(centre);
        core::LogInfo(core::Format("换卡卡片[%s]存在写入卡号异常，写卡成功！", shown));
    }
}

// Builds the full content of the new card from the member record. The serial number is not set
// here: WriteNewCard adds it before writing.
platform::TCardData ReplacementCardData(const model::TCardUser &card, int bookCode, const std::string &printedNum,
                                        core::TDateTime deadline)
{
    platform::TCardData data;
    data.CenterData.BookCode = bookCode;
    data.CenterData.CardUserNum = card.CardUserNum;
    data.CenterData.InitTime = card.CardUserDate;
    data.CenterData.PrintedNum = printedNum;
    data.CenterData.CardType = card.CardUserCardType;
    data.CustData.CustName = card.CardUserCustName;
    data.CustData.Phone = card.CardUserPhone;
    data.CustData.Birth = card.CardUserBirth;
    // Only this exact text gives true; an empty or different value gives false.
    data.CustData.IsFemale = card.CardUserCustSex == "女";
    data.CustData.IdCardType = card.CardUserIdCardType;
    data.CustData.IdCardNum = card.CardUserIdCardNum;
    data.IssueData.IssueTime = card.CardUserDate;
    data.IssueData.BranchNum = card.CardUserEnrollShop;
    data.IssueData.State = platform::cardstate::Issued;
    // The deadline comes from the request and not from the old card, so a replacement can carry a
    // new one.
    data.IssueData.Deadline = deadline;
    data.TotalData.TotalCash = card.CardUserTotalCash;
    data.TotalData.TotalInvoice = card.CardUserTotalInvoice;
    data.TotalData.BalanceCount = card.CardUserBalanceCount;
    data.TotalData.InvoiceCount = card.CardUserInvoiceCount;
    data.TotalData.DepositCount = card.CardUserDepositCount;
    data.TotalData.ConsumeCount = card.CardUserConsumeCount;
    // Without a balance record the purse keeps its default values.
    if (const model::TCardBalance *balance = card.PeekCardBalance()) {
        data.PurseData.TotalDeposit = balance->CardBalanceTotalDeposit;
        data.PurseData.TotalConsume = balance->CardBalanceTotalConsume;
        data.PurseData.Balance = balance->CardBalanceMoney;
    }
    return data;
}

// Returns a copy in which only the empty members receive the till's defaults; whatever the caller
// supplied stays.
CardReplaceParts CardReplaceParts::Filled() const
{
    CardReplaceParts p = *this;
    params::ISessionState &session = params::Session();
    // Runs before the defaults below, whose lambdas copy BookCode, BranchNum and OperatorName by
    // value: a later change to those members would not reach them.
    FillTillOperator(p, session);
    // without an open shift the replacement is booked on today's business day
    if (p.ShiftBizday.empty())
        p.ShiftBizday = core::FormatDateTime("yyyymmdd", session.Now());
    if (p.MachineId.empty())
        p.MachineId = platform::MachineId();
    if (!p.Clock) {
        // Static, because the parts keep a bare pointer and may be copied and outlive this call.
        static const core::SystemClock wall;
        p.Clock = &wall;
    }
    if (!p.Sleeper) {
        static platform::RealSleeper real;
        p.Sleeper = &real;
    }
    if (!p.CheckReplaceRight)
        p.CheckReplaceRight = TillCardRightCheck("POS换卡");
    if (!p.VerifySms)
        p.VerifySms = TillCardSmsCheck(p.Prompt);
    if (!p.InputCardNo)
        p.InputCardNo = [](std::string &printed, std::string &second) {
            return ShowCardNoInput("卡号", "请输入卡号：", printed, second);
        };
    if (!p.FindByPrintedNum)
        p.FindByPrintedNum = [book = p.BookCode](const std::string &printed) {
            return params::RemoteFindCardUsersByPrintedNum(book, printed);
        };
    if (!p.NextReplaceKey)
        p.NextReplaceKey = [book = p.BookCode, branch = p.BranchNum](const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey("REPLACE_CARD", "REPLACE_CARD_FID", book,
                                                                         branch, bizday);
        };
    if (!p.AccountBankNum)
        p.AccountBankNum = [](const std::string &type) { return params::GetPaymentAccountBankNum(type); };
    if (!p.BuildPayOrder)
        p.BuildPayOrder = [](const model::TReplaceCard &r, const std::string &code, const std::string &token) {
            return params::BuildReplaceCardPayOrder(params::TillPseudoOrderContext(), r, code, token);
        };
    if (!p.RemoteReplace)
        p.RemoteReplace = [](const model::TReplaceCard &r) { return params::RemoteReplaceCard(r); };
    if (!p.ReadCardUser)
        p.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "换卡"); };
    // Stays empty outside local data mode; Replace then skips the till's copy and still marks the
    // local stage.
    if (!p.StoreLocally && session.IsLocalDataMode())
        p.StoreLocally = [](const model::TReplaceCard &r) {
            (void)localdb::CreateCardUserService(false)->ReplaceCard(&r);
        };
    if (!p.ChangeStorage)
        p.ChangeStorage = [op = p.OperatorName](int num, const std::string &storage) {
            params::RemoteChangeCardStorage(num, storage, op);
        };
    if (!p.WritePayAdjustLog)
        p.WritePayAdjustLog = [](const std::string &memo, const std::string &orderNo, double money) {
            params::WriteRetailPosLog("支付结果调整", 0, "", money, memo, "", orderNo, 0, 0, 0);
        };
    return p;
}

namespace {

class ReplaceRun
{
public:
    // Request and parts are held by reference and must outlive the run. Prompt is dereferenced
    // here, so it must not be null.
    ReplaceRun(const TReplaceRequest &request, const CardReplaceParts &parts)
        : r(request)
        , p(parts)
        , prompt(*parts.Prompt)
    {}

    TReplaceOutcome Run();

private:
    bool Checks();
    bool NewCard();
    //! The fee taken: done (in the cashier's hand, or paid online), refused (nothing taken, the
    //! cashier told) or unknown (the online fee's outcome never learnt: the money may be taken).
    services::TPeerOutcome Pay();
    services::TPeerOutcome PayOnline();
    bool Replace();
    bool WriteNewCard();
    bool MarkReissuedCard();
    bool MarkCarrier();
    void LeaveCardStep(const std::string &storage);
    //! The receipt and the message; `cardDone` false: the entry waits for the card's next read.
    void Finish(bool cardDone = true);
    void Mark(params::TMoneyStage stage);

    const TReplaceRequest &r;
    const CardReplaceParts &p;
    core::IPrompt &prompt;
    const model::TCardUser &card() const { return *r.Card; }

    std::string newPrinted;
    std::string newPhysical;
    // The card user number already held by the new card, or 0 when a typed number matched no such
    // record.
    int initCardNum = 0;
    std::uint32_t newSerial = 0;
    // The replacement document. Replace may exchange it for the centre's answer, so later steps
    // must read this member and not an earlier copy.
    std::unique_ptr<model::TReplaceCard> doc;
    // Empty when there is no journal or once the entry has been handed over or removed; journal
    // steps test it first.
    std::optional<params::TMoneyEntry> entry;
    // Set when the centre has booked but the till could not store. While it is set, the entry is
    // neither advanced nor removed, or the missing local copy would be forgotten.
    bool localFailed = false;
};

// Decides whether the replacement may start, asking the cashier last so that no question is put
// for a card that would be refused anyway. A reissue skips the loss rules and the final question,
// but not the right, card type, fee and state checks.
bool ReplaceRun::Checks()
{
    // The null test must come first, since card() dereferences the pointer.
    if (!r.Card || !p.CheckReplaceRight())
        return false;
    if (!params::IsCardTypeEnabled(card().CardUserCardType)) {
        prompt.message("当前会员卡类型未启用！");
        return false;
    }
    if (r.Reissue) {
        if (p.IcCardEnabled && card().CardUserStorage == "磁条卡") {
            prompt.message("当前系统卡介质不合法，不允许换卡！");
            return false;
        }
    } else if (p.IcCardEnabled) {
        // With IC cards enabled, an electronic card passes only in online mode. With them
        // disabled, the storage is not looked at.
        if (card().CardUserStorage == "电子卡" && !p.IcOnline) {
            prompt.message("当前会员卡为电子卡，请在收银前台使用【卡查询】-【补发电子卡】功能！");
            return false;
        }
        if (card().CardUserStorage == "磁条卡") {
            prompt.message("当前系统卡介质不合法，不允许换卡！");
            return false;
        }
    }
    // A negative count means the card was not reported lost; 0 days passes this test.
    if (!r.Reissue && r.LossDays < 0) {
        prompt.message("当前会员卡未挂失，不允许换卡！");
        return false;
    }
    const auto parameter = params::GetCardParameter();
    // Without a parameter record no waiting time applies. With 3 days required, LossDays 2 is
    // refused and 3 passes; CardMode skips the rule.
    const int required = parameter ? parameter->ReplaceControlLossDay : 0;
    if (!r.Reissue && !p.CardMode && r.LossDays < required) {
        prompt.message(core::Format("挂失天数[%d]小于中心挂失天数要求[%d]天，不允许换卡！", r.LossDays, required));
        return false;
    }
    // The margin keeps rounding remains from counting as a fee, so a free replacement needs no
    // payment type.
    if (r.Fee > 0.001 && r.PaymentType.empty()) {
        prompt.message("请选择[收款方式]！");
        return false;
    }
    const int code = params::CardUserStateCode(card());
    // Refused is the value 1 exactly, or any value with bit 8 set: 12 contains 8 and is refused, 2
    // passes.
    if (code == 1 || (code & 8) != 0) {
        prompt.message(core::Format("当前会员卡状态为[%s]，不能换卡！", params::CardUserStateName(card())));
        return false;
    }
    if (card().CardUserLocked) {
        prompt.message("当前会员卡已锁定，不能换卡！");
        return false;
    }
    if (r.Reissue)
        return true;
    // The code sent to the phone takes the place of the plain question below. It needs a valid
    // phone number; without one the cashier is only asked to confirm.
    if (!p.CardMode && parameter && parameter->ReplaceCardNeedSmsCheck && core::IsPhoneNumber(card().CardUserPhone)) {
        if (!prompt.confirm("会员卡换卡将发生验证码到顾客登记手机，是否继续？"))
            return false;
        return p.VerifySms(card().CardUserNum, card().CardUserPhone);
    }
    return prompt.confirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？");
}

// Identifies the new card from one of three sources: the request for a reissue, the reader for IC
// cards, or typed input. On true, newPrinted is not blank and newPhysical is filled.
bool ReplaceRun::NewCard()
{
    if (r.Reissue) {
        newPrinted = TrimmedNumber(r.NewPrintedNum);
        newPhysical = newPrinted;
        newSerial = r.NewSerial;
        initCardNum = r.NewCardUserNum;
        if (newPrinted.empty()) {
            prompt.message("会员卡对应的卡存在异常，请使用新卡操作!");
            return false;
        }
        return true;
    }
    if (p.IcCardEnabled) {
        platform::TCardData data;
        try {
            data = p.CardService()->ReadCardData(false);
        } catch (const std::exception &) {
            prompt.message("读卡失败，请正确放置新卡片！");
            return false;
        }
        // Only an initialised card may be used; one already issued could hold another member's
        // data.
        if (data.IssueData.State != platform::cardstate::Initialised) {
            prompt.message(core::Format("您放置的新消费卡处于[%s]状态，不能用于[换卡]",
                                        platform::CardStateName(data.IssueData.State)));
            return false;
        }
        newPrinted = data.CenterData.PrintedNum;
        initCardNum = data.CenterData.CardUserNum;
        // Kept so that the later card steps can name or recheck this same card.
        newSerial = data.SerialNo;
        newPhysical = std::to_string(data.SerialNo);
    } else {
        std::string printed;
        std::string second;
        // Leaving the input ends the run without a message.
        if (!p.InputCardNo(printed, second))
            return false;
        newPrinted = TrimmedNumber(printed);
        newPhysical = second;
        // A blank number is not looked up; the common check below refuses it.
        if (!newPrinted.empty()) {
            std::unique_ptr<model::TCardUserArray> found;
            try {
                found = p.FindByPrintedNum(newPrinted);
            } catch (const std::exception &e) {
                prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
                return false;
            }
            // Each record with this number is judged: state 1 supplies the initial card number,
            // bit 8 is passed over, and any other state means the number is in use. A null result
            // counts as no holder.
            for (int i = 0; found && i < found->Count(); ++i) {
                const model::TCardUser *held = found->GetItems(i);
                const int code = params::CardUserStateCode(*held);
                if (code == 1) {
                    initCardNum = held->CardUserNum;
                } else if ((code & 8) == 0) {
                    prompt.message(core::Format("表面卡号[%s]已存在，不能重复发卡！", newPrinted));
                    return false;
                }
            }
        }
    }
    if (TrimmedNumber(newPrinted).empty()) {
        prompt.message("换卡对应的卡存在异常，请使用新卡操作!");
        return false;
    }
    // Input without a physical number uses the printed one, which makes both equal and can trigger
    // the question about equal numbers in Run.
    if (newPhysical.empty())
        newPhysical = newPrinted;
    return true;
}

// Saves the document's current state together with the new stage, so changes such as the pay
// number or the centre's answer reach the journal. It replaces all records: a card record added by
// LeaveCardStep would be lost, so no Mark may follow that call.
void ReplaceRun::Mark(params::TMoneyStage stage)
{
    if (!entry)
        return;
    entry->Records.clear();
    entry->Records.push_back(params::WithoutSecrets(*doc));
    p.Journal->Mark(*entry, stage);
}

// Takes the fee through the online service. Refused is returned for stops before the payment is
// started, and the payment's own result after that, which may be unknown.
services::TPeerOutcome ReplaceRun::PayOnline()
{
    if (r.Fee < -0.001) {
        prompt.message("线上支付交易不允许小于0！");
        return services::TPeerOutcome::Refused("");
    }
    if (!p.OnlinePayments || !p.Scheduler) {
        prompt.message(std::string(kReplaceOnline) + "接口尚未实现！");
        return services::TPeerOutcome::Refused("");
    }
    TOnlineFeeParts parts;
    parts.Payments = p.OnlinePayments;
    parts.Prompt = p.Prompt;
    parts.Scheduler = p.Scheduler;
    parts.Dispatcher = p.Dispatcher;
    parts.RunUntil = p.RunUntil;
    if (r.Reissue)
        parts.ExtraSeconds = 70;
    TOnlineFeeTexts texts;
    texts.Reverse = "线上支付交易不允许小于0！";
    texts.FailedLog = "在线换卡支付支付失败[%s]";
    texts.Failed = "%s";
    // named as the journal and the login name the replacement
    texts.Operation = core::Format(r.Reissue ? "补发实体卡单[%s]" : "换卡单[%s]", doc->ReplaceCardFid);
    texts.LeftOpen = "支付结果未确认，系统将按此单号自动核实，请勿重新收费换卡！";
    OnlineFeePayment fee(parts, texts);
    // Leaving the code input counts as refused, as no payment has been started.
    if (!fee.AskPayCode(r.Fee))
        return services::TPeerOutcome::Refused("");
    // A first value taken from the scanned code; the name reported by the payment replaces it
    // below if there is one.
    doc->ReplaceCardPaymentTypeName = fee.PayTypeName();
    doc->ReplaceCardPaymentType = 6;
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = p.BuildPayOrder(*doc, fee.Code(), fee.BankReference());
    } catch (const std::exception &e) {
        core::LogError(std::string("生成换卡支付单失败：") + e.what());
        prompt.message(e.what());
        return services::TPeerOutcome::Refused("");
    }
    // Must be set before Mark, because a payment of unknown outcome can be looked up later only by
    // a number that was saved.
    doc->ReplaceCardPayNo = order->OrderNo;
    // from here the customer's money may be moving: in flight under the pay number
    if (entry) {
        entry->Peer = params::cardpeer::kOnlinePayment;
        entry->PaymentRef = doc->ReplaceCardPayNo;
        entry->Amount = r.Fee;
        Mark(params::TMoneyStage::InFlight);
    }
    const services::TPeerOutcome paid = fee.Pay(std::move(order), p.OperatorName);
    // Run tells refused from unknown and treats the journal entry accordingly, so the result is
    // passed on unchanged.
    if (!paid.IsDone())
        return paid;
    if (fee.Confirmed()) {
        core::LogInfo(core::Format("在线换卡单据号[%s]收银确认为支付成功。", doc->ReplaceCardFid));
        if (p.WritePayAdjustLog)
            p.WritePayAdjustLog("在线换卡收银员确认调整为支付成功", doc->ReplaceCardPayNo, doc->ReplaceCardMoney);
    }
    // The amount proven by the payment wins over the requested fee: with a fee of 10.00 and a
    // proof of 9.50 the document gets 9.50. A missing or zero proof leaves 10.00.
    if (paid.Proof.Amount && std::fabs(*paid.Proof.Amount) > 0.001)
        doc->ReplaceCardMoney = *paid.Proof.Amount;
    if (!fee.PaidTypeName().empty())
        doc->ReplaceCardPaymentTypeName = fee.PaidTypeName();
    return paid;
}

// Chooses between the online payment and money taken at the till. The second kind cannot fail
// here; at most the drawer is opened.
services::TPeerOutcome ReplaceRun::Pay()
{
    if (core::IsOnlinePaymentType(r.PaymentType) || r.PaymentType == kReplaceOnline)
        return PayOnline();
    if (p.Drawer)
        OpenCashDrawerFor(DrawerRule::OnlyControlled, r.PaymentType, *p.Drawer);
    return services::TPeerOutcome::Done({}); // the cashier holds the fee
}

// Books the replacement at the centre and then at the till. False means it was refused or could
// not be confirmed, and the cashier has been told; true means the centre has it, even if the
// till's copy failed.
bool ReplaceRun::Replace()
{
    try {
        // A null answer is no failure: the till's own document is kept.
        if (auto held = p.RemoteReplace(*doc)) {
            // the centre's answer does not carry the online payment's number: the till's copy keeps it
            if (held->ReplaceCardPayNo.empty())
                held->ReplaceCardPayNo = doc->ReplaceCardPayNo;
            doc = std::move(held);
        }
    } catch (const std::exception &e) {
        core::LogError(core::Format(r.Reissue ? "补发实体卡失败[%d]，系统重新读取会员卡校验是否换卡成功"
                                              : "换卡失败[%d]，系统重新读取会员卡校验是否换卡成功",
                                    card().CardUserNum)
                       + e.what());
        const bool online = core::IsOnlinePaymentType(r.PaymentType) || r.PaymentType == kReplaceOnline;
        // After an online payment a failure never counts as a plain refusal, because the fee has
        // already gone through and the entry must stay for a retry.
        const bool refused = !online && services::FailureOutcome(e) == services::EPeerOutcome::Refused;
        // a refusal too is read back before it is believed: a centre that booked the replacement
        // and answered an error object in place of it has taken the fee; a request that never
        // left the till has nothing to read back
        const bool neverSent = refused && services::ProvenNotSent(e);
        std::unique_ptr<model::TCardUser> again;
        if (!neverSent) {
            // Gives the centre time to finish a booking whose answer was lost before the card is
            // read again.
            p.Sleeper->Sleep(std::chrono::milliseconds(3000));
            try {
                again = p.ReadCardUser(card().CardUserNum);
            } catch (const std::exception &readError) {
                core::LogError(std::string("换卡重新读取会员卡失败：") + readError.what());
            }
        }
        // With new number 2002, a refusal followed by a read-back of 1001 ends here. A read-back
        // of 2002 means the booking went through, and the code goes on as after a normal answer. A
        // failed read-back proves nothing and falls to the next case.
        if (neverSent || (refused && again && again->CardUserPrintedNum != newPrinted)) {
            // the card still carries its old number: the centre did nothing and no payment waits
            // for it: told once, nothing retried
            if (entry)
                p.Journal->Remove(*entry);
            entry.reset();
            prompt.systemBox("错误",
                             core::Format(r.Reissue ? "补发实体卡失败：#13#10 %s" : "换卡失败：#13#10 %s", e.what()),
                             core::SystemIcon::Error);
            return false;
        }
        // The outcome is open: the entry stays in the journal with the error noted, and with an
        // entry the cashier is warned not to charge again.
        if (!again || again->CardUserPrintedNum != newPrinted) {
            std::string text = core::Format(r.Reissue ? "补发实体卡失败：#13#10 %s" : "换卡失败：#13#10 %s", e.what());
            if (entry) {
                p.Journal->Note(*entry, e.what());
                // not known to have failed: its number and fee in the till's words, the
                // transport's in the log
                text = core::Format(r.Reissue ? "补发实体卡单[%s]金额[%.2f]会员中心尚未确认是否登记"
                                              : "换卡单[%s]金额[%.2f]会员中心尚未确认是否登记",
                                    doc->ReplaceCardFid, doc->ReplaceCardMoney);
                // A free replacement must not claim that a fee was taken.
                if (doc->ReplaceCardMoney > 0.001)
                    text += "，换卡费已收取，系统将自动重试";
                text += "，请勿重新收费！";
            }
            prompt.systemBox("错误", text, core::SystemIcon::Error);
            return false;
        }
    }
    // Reached after a normal answer and after a read-back that proved the booking; in the second
    // case the document is still the till's own.
    Mark(params::TMoneyStage::Central);
    if (p.StoreLocally) {
        try {
            p.StoreLocally(*doc);
        } catch (const std::exception &e) {
            core::LogError(std::string("换卡本地保存失败：") + e.what());
            // the entry stays at the centre's mark: the resolver stores it at the till later
            localFailed = true;
            if (entry)
                p.Journal->Note(*entry, e.what());
            // The centre has replaced the card, so the card steps must go on despite the failed
            // local copy.
            return true;
        }
    }
    Mark(params::TMoneyStage::Local);
    return true;
}

// Writes the complete card content, with a bounded number of attempts and a new service for each.
// The cashier is prompted between attempts to place the card properly.
bool ReplaceRun::WriteNewCard()
{
    // atoi turns "1023" into 1023 and text that does not start with a number into 0.
    const platform::TCardData data =
        ReplacementCardData(card(), std::atoi(p.BookCode.c_str()), newPrinted, r.NewDeadline);
    for (int attempt = 1; attempt <= kReplaceCardWriteAttempts; ++attempt) {
        try {
            platform::TCardData onCard = data;
            onCard.SerialNo = newSerial;
            p.CardService()->WriteCardData(onCard);
            return true;
        } catch (const std::exception &e) {
            core::LogError(core::Format("换卡写卡失败[%d]", card().CardUserNum) + e.what());
            if (attempt == kReplaceCardWriteAttempts) {
                prompt.systemBox("错误", core::Format("换卡写卡失败：#13#10 %s", e.what()), core::SystemIcon::Error);
                return false;
            }
            // Shows the coming attempt, not the failed one: after the first failure with a limit
            // of 3 it reads 2/3.
            prompt.systemBox("提示",
                             core::Format("换卡写卡失败，系统尝试重新写卡[%d/%d]，请确保卡片放置正确！", attempt + 1,
                                          kReplaceCardWriteAttempts),
                             core::SystemIcon::Information);
        }
    }
    return false;
}

void ReplaceRun::LeaveCardStep(const std::string &storage)
{
    if (!entry)
        return;
    // the card as it must end, for its next read: written whole ("IC卡") or marked as the
    // carrier of the electronic card user ("电子卡")
    auto onCard = params::WithoutSecrets(card());
    auto *user = static_cast<model::TCardUser *>(onCard.get());
    user->CardUserPrintedNum = newPrinted;
    user->CardUserDeadline = r.NewDeadline;
    user->CardUserStorage = storage;
    // Keeps the replacement document as the first record and puts the card second, dropping a card
    // record from an earlier call.
    entry->Records.resize(1);
    entry->Records.push_back(std::move(onCard));
    // A journal failure is only logged: the replacement is already booked and must not be reported
    // as failed.
    try {
        p.Journal->Write(*entry);
    } catch (const std::exception &e) {
        core::LogError(std::string("换卡写卡步骤记录失败：") + e.what());
    }
}

// Repeats until the card is marked or the cashier gives up; there is no upper limit on rounds. On
// false the caller has to leave the card step in the journal.
bool ReplaceRun::MarkCarrier()
{
    // rounds of the bounded attempts; between them the cashier may leave the marking to the
    // card's next read
    for (;;) {
        for (int attempt = 1; attempt <= kReplaceCardWriteAttempts; ++attempt) {
            try {
                MarkElectronicCarrier(p.CardService, newSerial, card().CardUserNum, card().CardUserCardType,
                                      newPrinted, card().CardUserPrintedNum);
                return true;
            } catch (const std::exception &e) {
                core::LogError(std::string("切换电子卡失败失败") + e.what());
                if (entry)
                    p.Journal->Note(*entry, e.what());
                prompt.message("切换电子卡失败，请重新操作！");
            }
        }
        if (prompt.confirm(iccardtexts::kGiveUp))
            return false;
    }
}

// Marks the reissued card as a carrier. Unlike MarkCarrier it lets the cashier stop after any
// failed attempt, and it records the open card step itself before returning false.
bool ReplaceRun::MarkReissuedCard()
{
    // the same bounded attempts as a replaced card's write; a card given up waits in the journal
    for (int attempt = 1; attempt <= kReplaceCardWriteAttempts; ++attempt) {
        try {
            MarkElectronicCarrier(p.CardService, newSerial, card().CardUserNum, card().CardUserCardType, newPrinted,
                                  card().CardUserPrintedNum);
            // With the local copy missing, the entry must stay at the central stage, or the later
            // resolution would take the till's copy as stored.
            if (!localFailed)
                Mark(params::TMoneyStage::Card);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("补发实体卡清除卡内数据失败") + e.what());
            if (entry)
                p.Journal->Note(*entry, e.what());
            // The last attempt gives up without asking, since the first condition already decides.
            if (attempt == kReplaceCardWriteAttempts || !prompt.confirm("补发实体卡，但清除卡片数据失败，请重新操作！")) {
                LeaveCardStep(kElectronicStorage);
                return false;
            }
        }
    }
    return false;
}

void ReplaceRun::Finish(bool cardDone)
{
    // The entry goes only when nothing is left to do: the till has its copy and the card is
    // finished.
    if (entry && !localFailed && cardDone)
        p.Journal->Remove(*entry);
    if (p.PrintReceipt)
        p.PrintReceipt(*doc);
    // The balance shown is that of the old card's record. Points at or below the unreadable mark
    // are shown as 0.
    prompt.message(core::Format("换卡成功，新卡卡号%s，卡内余额%.2f，卡内积分%.2f，原卡号%s作废！", newPrinted,
                                BalanceMoneyOf(card()),
                                r.Point > params::kCardPointUnreadable ? r.Point : 0, card().CardUserPrintedNum));
}

// Drives the whole replacement. The order protects the money: questions and numbering come before
// the journal, the journal before the fee, the fee before the centre, and the centre before the
// card.
TReplaceOutcome ReplaceRun::Run()
{
    // an earlier replacement of this card whose fee was never learnt is read back before another;
    // one its read-back completed replaced the card: the screen closes, the cashier told the new
    // card and the old one voided
    TEarlierCompleted earlier;
    earlier.Told = [reissue = r.Reissue](const params::TMoneyEntry &done, const std::string &amount) {
        return ReplacementCompletedText(done, amount, reissue);
    };
    // False has two meanings: the earlier replacement was completed just now, which counts as
    // Replaced, or it is still open and blocks a new one.
    if (!SettleOpenCardOps(p.Journal, params::cardop::kReplace, card().CardUserNum, prompt,
                           r.Reissue ? "补发实体卡" : "换卡", &earlier))
        return earlier.Done ? TReplaceOutcome::Replaced : TReplaceOutcome::Refused;
    if (!Checks() || !NewCard())
        return TReplaceOutcome::Refused;
    doc = std::make_unique<model::TReplaceCard>();
    doc->ReplaceInitCardNum = initCardNum;
    doc->ReplaceCardCustNum = card().CardUserNum;
    doc->SystemBookCode = p.BookCode;
    doc->BranchNum = p.BranchNum;
    doc->ReplaceCardCustName = card().CardUserCustName;
    doc->ReplaceCardCardType = card().CardUserCardType;
    doc->ReplaceCardBranchName = p.BranchName;
    doc->ReplaceCardOldPrintedNum = card().CardUserPrintedNum;
    doc->ReplaceCardOldPhysicalNum = card().CardUserPhysicalNum;
    doc->ReplaceCardOldDeadline = card().CardUserDeadline;
    doc->ReplaceCardNewDeadline = r.NewDeadline;
    doc->ReplaceCardNewPrintedNum = newPrinted;
    doc->ReplaceCardNewPhysicalNum = newPhysical;
    doc->ReplaceCardMachine = p.MachineId;
    // An electronic card replaced through the normal path with IC cards enabled is noted as a
    // reissue. Otherwise both numbers are kept, for example [原卡号=1001|新卡号=2002].
    doc->ReplaceCardMemo = !r.Reissue && p.IcCardEnabled && card().CardUserStorage == "电子卡"
                               ? std::string("补发实体卡")
                               : core::Format("[原卡号=%s|新卡号=%s]", card().CardUserPrintedNum, newPrinted);
    doc->ReplaceCardOperator = p.OperatorName;
    doc->ReplaceCardOperateTime = p.Clock->Now();
    doc->ReplaceCardMoney = r.Fee;
    const bool online = core::IsOnlinePaymentType(r.PaymentType) || r.PaymentType == kReplaceOnline;
    doc->ReplaceCardPaymentTypeName = r.PaymentType;
    doc->ReplaceCardPaymentType = CardFeePaymentTypeCode(r.PaymentType, online);
    doc->ShiftTableBizday = p.ShiftBizday;
    doc->ShiftTableNum = p.ShiftNum;
    doc->AccountBankNum = p.AccountBankNum(r.PaymentType);
    // Asked before the document number is drawn, so declining uses up no number and leaves nothing
    // in the journal.
    if (const auto parameter = params::GetCardParameter();
        parameter && parameter->IDEqualIONumNeedTip && newPrinted == newPhysical
        && !prompt.confirm(core::Format("新卡[%s]表面卡号和物理卡号一致，是否继续？", newPrinted)))
        return TReplaceOutcome::Refused;
    try {
        doc->ReplaceCardFid = p.NextReplaceKey(p.ShiftBizday);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成换卡单据号失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("生成换卡单据号失败！:%s", e.what()), core::SystemIcon::Error);
        // Nothing has been journalled or charged yet, so there is nothing to undo.
        return TReplaceOutcome::Failed;
    }

    // numbered and journalled before any money moves
    if (p.Journal) {
        entry.emplace();
        entry->Kind = params::cardop::kReplace;
        entry->DocumentNum = doc->ReplaceCardFid;
        entry->CardUserNum = card().CardUserNum;
        // Typed cards have no serial from a reader, so the field is filled only with IC cards
        // enabled.
        if (p.IcCardEnabled)
            entry->CardSerial = std::to_string(newSerial);
        entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", p.Clock->Now());
        entry->Records.push_back(params::WithoutSecrets(*doc));
        // Not caught on purpose of order: if this throws, the run ends before Pay and no fee is
        // taken without a record.
        p.Journal->Write(*entry);
    }
    if (const services::TPeerOutcome paid = Pay(); !paid.IsDone()) {
        if (entry && paid.IsUnknown()) {
            // the fee may be taken: the entry stays open under its numbers and is read back
            Mark(params::TMoneyStage::Unknown);
            // Drops only this run's hold on the entry; the journal keeps it at the unknown stage.
            entry.reset();
        } else if (entry) {
            p.Journal->Remove(*entry);
        }
        return TReplaceOutcome::PaymentFailed;
    }
    // Saves the document after payment, with the final amount and payment type.
    Mark(params::TMoneyStage::Done);
    if (!Replace())
        return TReplaceOutcome::Failed;
    if (r.Reissue) {
        // A card that could not be marked ends the run without receipt or success message. With IC
        // cards disabled there is nothing to mark.
        if (p.IcCardEnabled && !MarkReissuedCard())
            return TReplaceOutcome::Replaced; // the card step stays in the journal for this card
        if (entry && !localFailed)
            p.Journal->Remove(*entry);
        if (p.PrintReceipt)
            p.PrintReceipt(*doc);
        prompt.message(core::Format("卡片[%s]补发实体卡成功！", newPrinted));
        return TReplaceOutcome::Replaced;
    }
    if (p.IcCardEnabled) {
        if (!WriteNewCard()) {
            // The card holds no complete data, so its next step is a full write; the carrier
            // marking is not reached in this run.
            LeaveCardStep("IC卡");
            return TReplaceOutcome::Replaced; // the card step stays in the journal for this card
        }
        if (p.IcOnline) {
            if (p.ChangeStorage) {
                try {
                    // The centre's storage is changed before the card is marked. A failure here is
                    // only logged, and the marking goes on.
                    p.ChangeStorage(card().CardUserNum, kElectronicStorage);
                } catch (const std::exception &e) {
                    core::LogError(std::string("远程切换为电子卡卡失败") + e.what());
                }
            }
            if (!MarkCarrier()) {
                // the card holds the replacement: only its marking waits for the next read
                LeaveCardStep(kElectronicStorage);
                Finish(false);
                return TReplaceOutcome::Replaced;
            }
        }
        // Finish removes the entry right afterwards; the mark counts if the program stops in
        // between, as the card would then be known as done.
        if (!localFailed)
            Mark(params::TMoneyStage::Card);
    }
    Finish();
    return TReplaceOutcome::Replaced;
}

} // namespace

// Words the message for an earlier replacement that was completed afterwards. `amount` is inserted
// as given, so it must already be formatted.
std::string ReplacementCompletedText(const params::TMoneyEntry &entry, const std::string &amount, bool reissue)
{
    const auto *done = entry.RecordAs<model::TReplaceCard>();
    // An entry without a readable document still gives a message, with the document number but no
    // card numbers.
    if (!done)
        return core::Format(reissue ? "上一笔补发实体卡[%s]%s已核实登记完成！" : "上一笔换卡[%s]%s已核实登记完成！",
                            entry.DocumentNum, amount);
    // a reissue gives the electronic card user a card: only a replacement voids the old card
    if (reissue)
        return core::Format("上一笔补发实体卡[%s]%s已核实登记完成，卡片[%s]补发实体卡成功！", entry.DocumentNum, amount,
                            done->ReplaceCardNewPrintedNum);
    return core::Format("上一笔换卡[%s]%s已核实登记完成，新卡卡号%s，原卡号%s作废！", entry.DocumentNum, amount,
                        done->ReplaceCardNewPrintedNum, done->ReplaceCardOldPrintedNum);
}

// Runs one replacement; each call has its own state, and both arguments need to live only until it
// returns.
TReplaceOutcome RunCardReplace(const TReplaceRequest &request, const CardReplaceParts &parts)
{
    ReplaceRun run(request, parts);
    return run.Run();
}

} // namespace cards
