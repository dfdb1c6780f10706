/*
 * Compares a card user record with an operation, a typed number or the data read from an IC card,
 * and turns a mismatch into a message. The cloud check of an IC card runs state, lock, printed
 * number, medium and tip first, then the balance and the counters, and stops at the first refusal.
 * Between calls it shares one checked-card copy: a check that passes the balance steps stores it,
 * and the next check of the same card user number uses it up. Refusals on the record or the
 * balance clear that copy, so the balance steps run again next time.
 */
#include "params/members/CardChecks.h"

#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <mutex>

namespace params {

namespace {

constexpr int kStateNew = 1;
constexpr int kStateInUse = 3;
// Tested as a bit, so the codes 8 and 11 both count as recycled, while the two codes above are
// compared as whole values.
constexpr int kStateRecycledBit = 8;

std::mutex g_checkedMutex;
// Null until a check stores a card and again after a clear. Only copies go in and out, so no
// pointer to this object leaves the lock.
std::unique_ptr<model::TCardUser> g_checkedCard;

std::unique_ptr<model::TCardUser> CopyOf(const model::TCardUser &card)
{
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card.Clone().release()));
}

int StateCode(const model::TCardUser &card)
{
    const model::TState *state = card.PeekCardUserState();
    return state ? state->Code : 0;
}

std::string StateName(const model::TCardUser &card)
{
    const model::TState *state = card.PeekCardUserState();
    return state ? state->Name : std::string();
}

//! The tip the centre attached to the card, asked about; false when the cashier declines.
bool TipAccepted(const model::TCardUser &card, core::IPrompt &prompt)
{
    return card.CardUserTips.empty()
           || prompt.confirm(core::Format("【云检测】卡操作提示：[%s]，是否继续？", card.CardUserTips));
}

//! Both caches forgotten: the next read of the card goes to the server and checks it anew.
void ForgetCard()
{
    DropMemcacheCardUser();
    ClearCheckedCardUser();
}

//! A refusal: the warning (the log text, which may mask what the cashier sees), the message,
//! both caches cleared; answers false.
bool Refuse(const std::string &shown, const std::string &logged, core::IPrompt &prompt)
{
    // Logged before the dialog opens, so the warning is on record while the message is still on
    // screen.
    Session().Log().LogWarn(logged);
    prompt.message(shown);
    ForgetCard();
    return false;
}

std::string WithCardNum(const std::string &text, int cardUserNum)
{
    return text + core::Format("会员卡编号[%d]", cardUserNum);
}

//! The state and lock steps shared by both cloud checks; the lock warning names that number.
bool StateAndLockPass(const model::TCardUser &card, int lockNum, core::IPrompt &prompt)
{
    // The whole code must be 3: a card without a state reads as 0 and is refused, and so is 11,
    // which has the recycled bit added.
    if (StateCode(card) != kStateInUse) {
        const std::string text = core::Format("【云检测】当前消费卡状态为[%s]，不能使用！", StateName(card));
        return Refuse(text, text, prompt);
    }
    if (card.CardUserLocked) {
        const std::string text = "【云检测】当前消费卡已被中心锁定，不能使用！";
        return Refuse(text, WithCardNum(text, lockNum), prompt);
    }
    return true;
}

//! Steps 3 to 6 of the IC card check: state, lock, printed number, medium and tip.
bool CardRecordPasses(const model::TCardUser &card, const platform::TIcCardData &onCard, core::IPrompt &prompt)
{
    if (!StateAndLockPass(card, onCard.CardUserNum, prompt))
        return false;
    // The two texts differ on purpose: the cashier sees both full numbers to compare them, the log
    // gets them masked plus the card user number to find the record by.
    if (card.CardUserPrintedNum != onCard.PrintedNum) {
        const char *pattern = "【云检测】当前消费卡(%s)和数据库卡号(%s)不一致，可能已换新卡，不能使用！";
        return Refuse(core::Format(pattern, onCard.PrintedNum, card.CardUserPrintedNum),
                      WithCardNum(core::Format(pattern,
                                               core::MaskPaymentCode(onCard.PrintedNum),
                                               core::MaskPaymentCode(card.CardUserPrintedNum)),
                                  card.CardUserNum),
                      prompt);
    }
    if (card.CardUserStorage == "电子卡" || card.CardUserStorage == "磁条卡") {
        prompt.message("【云检测】当前系统卡介质不合法，不允许使用！");
        ForgetCard();
        return false;
    }
    if (!TipAccepted(card, prompt)) {
        ForgetCard();
        return false;
    }
    return true;
}

// Absorbs floating-point rounding but still tells one cent apart: 10.10 and 10.1004 are equal,
// 10.10 and 10.11 are not.
bool Near(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

} // namespace

int CardUserStateCode(const model::TCardUser &card)
{
    return StateCode(card);
}

std::string CardUserStateName(const model::TCardUser &card)
{
    return StateName(card);
}

// The message is written on a refusal only; on success the caller's text stays as it was.
bool CheckCardUserState(const model::TCardUser *card, const std::string &operation, std::string &message)
{
    if (!card) {
        message = "当前的卡用户为空，无法操作！";
        return false;
    }
    if (card->CardUserNum == 0) {
        message = "当前的卡编号为空，无法操作！";
        return false;
    }
    const model::TState *state = card->PeekCardUserState();
    // A missing state gives 0, which fails "发卡" and the default case but passes "回收", because bit
    // 8 is not set.
    const int code = state ? state->Code : 0;
    bool allowed;
    if (operation == "发卡")
        allowed = code == kStateNew;
    else if (operation == "回收")
        allowed = (code & kStateRecycledBit) == 0;
    else
        allowed = code == kStateInUse;
    if (!allowed)
        message = core::Format("当前卡用户处于[%s]状态，无法进行[%s]操作！", state ? state->Name : std::string(), operation);
    return allowed;
}

bool CheckCardPrintedNum(const model::TCardUser *card, const std::string &number, std::string &message,
                         core::IPrompt &prompt)
{
    services::ILogContext &log = Session().Log();
    if (!card) {
        message = "会员卡不存在，请核实卡的有效性！";
        return false;
    }
    if (number.empty()) {
        message = "会员卡号异常，请核实卡的有效性！";
        log.LogWarn(message);
        return false;
    }
    if (number != card->CardUserPrintedNum) {
        message = "会员卡号不匹配，可能已换新卡！";
        log.LogWarn(message + "数据库卡号：" + core::MaskPaymentCode(card->CardUserPrintedNum) + " 实体卡号:"
                    + core::MaskPaymentCode(number));
        return false;
    }
    if (card->CardUserStorage == "IC卡") {
        message = "会员卡为IC卡， 不允许电子消费！";
        log.LogWarn(message);
        return false;
    }
    if (!TipAccepted(*card, prompt)) {
        // An empty message together with false marks a tip the cashier declined; the other
        // refusals here carry a text.
        message.clear();
        return false;
    }
    return true;
}

bool CloudCheckCardUserState(std::unique_ptr<model::TCardUser> card, core::IPrompt &prompt)
{
    // No record from the server means nothing to compare, so the card is let through rather than
    // refused.
    if (!card)
        return true;
    if (!StateAndLockPass(*card, card->CardUserNum, prompt))
        return false;
    if (!TipAccepted(*card, prompt)) {
        DropMemcacheCardUser();
        return false;
    }
    return true;
}

bool CloudCheckCardUser(std::unique_ptr<model::TCardUser> card,
                        const platform::TIcCardData &onCard,
                        core::IPrompt &prompt)
{
    if (!card)
        return true;
    // The stored copy saves the balance steps once: the first check stores it, the second lands
    // here and clears it, the third compares balances again. State, lock, number, medium and tip
    // are still tested on the record just passed in.
    if (auto checked = CheckedCardUser(); checked && checked->CardUserNum == card->CardUserNum) {
        Session().Log().LogInfo(core::Format("会员卡[%d]使用缓存对象,云端不检验;", card->CardUserNum));
        if (!CardRecordPasses(*card, onCard, prompt))
            return false;
        ClearCheckedCardUser();
        return true;
    }
    if (!CardRecordPasses(*card, onCard, prompt))
        return false;

    // A record without a balance counts as zero, so it matches a card that holds 0.
    const model::TCardBalance *balance = card->PeekCardBalance();
    const double serverTotal = balance ? balance->CardBalanceTotalDeposit : 0;
    const double serverMoney = balance ? balance->CardBalanceMoney : 0;
    // Stands before the equality test below, because a negative server balance must be refused
    // even when the card shows the same amount: with total deposits of 100 on both sides and a
    // server balance of -5, a card balance of -5 does not help.
    if (Near(serverTotal, onCard.TotalDeposit) && serverMoney < -0.001) {
        const std::string text =
            core::Format("【云检测】系统余额【%f】和卡内余额【%f】不一致", serverMoney, onCard.Balance);
        return Refuse(text, WithCardNum(text, card->CardUserNum), prompt);
    }
    if (Near(serverMoney, onCard.Balance)) {
        StoreCheckedCardUser(*card);
        return true;
    }
    // From here on the balances differ. A card with 4 consumptions against 5 on the server lags
    // behind and is refused; 5 against 5, or 6 against 5, goes on to the deposit counter.
    if (onCard.ConsumeCount < card->CardUserConsumeCount) {
        const std::string text = core::Format(
            "【云检测】卡内余额【%f】和系统余额【%f】，卡内消费次数【%d】和系统消费次数【%d】不一致",
            onCard.Balance, serverMoney, onCard.ConsumeCount, card->CardUserConsumeCount);
        return Refuse(text, text, prompt);
    }
    if (onCard.DepositCount < card->CardUserDepositCount) {
        const std::string text = core::Format(
            "【云检测】卡内余额【%f】和系统余额【%f】，卡内存款次数【%d】和系统存款次数【%d】不一致",
            onCard.Balance, serverMoney, onCard.DepositCount, card->CardUserDepositCount);
        return Refuse(text, text, prompt);
    }
    ISessionState &session = Session();
    if (session.TenantLists().Contains(config::tenantlist::StrictCardBalance, session.BookCode())) {
        // A strict-balance tenant never pays with a card whose balance the server does not
        // confirm: the warning is a refusal.
        const std::string text =
            core::Format("【云检测】卡内余额【%f】和系统余额【%f】不一致 ", onCard.Balance, serverMoney);
        return Refuse(text, WithCardNum(text, card->CardUserNum), prompt);
    }
    // Reached with differing balances when neither counter of the card lags and the tenant is not
    // a strict one. The card is stored here too, so its next check skips the balance steps.
    StoreCheckedCardUser(*card);
    return true;
}

void StoreCheckedCardUser(const model::TCardUser &card)
{
    // Copied before the lock is taken, which keeps the lock short and leaves the old copy in place
    // if the copying throws.
    auto copy = CopyOf(card);
    std::lock_guard lock(g_checkedMutex);
    g_checkedCard = std::move(copy);
}

std::unique_ptr<model::TCardUser> CheckedCardUser()
{
    std::lock_guard lock(g_checkedMutex);
    // Copied while the lock is held, since another thread could otherwise reset the object halfway
    // through.
    return g_checkedCard ? CopyOf(*g_checkedCard) : nullptr;
}

void ClearCheckedCardUser()
{
    std::lock_guard lock(g_checkedMutex);
    g_checkedCard.reset();
}

} // namespace params
