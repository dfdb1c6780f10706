/*
 * Decides whether an entered deposit may be taken, and names the field to return to when it may
 * not. CheckDepositInput fills in the missing parts and runs a DepositChecker, whose Run first
 * reduces the IC card or card user to one set of values and then goes through the rules in a fixed
 * order, ending at the first refusal. Later rules rely on earlier ones, such as the payment type
 * being present and the card user loaded. The rules can ask the operator questions, and one may
 * start a repair of the card, after which the deposit is still stopped.
 */
#include "cards/deposit/DepositChecks.h"

#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/IcTotalsRepair.h"
#include "cards/pinpad/PasswordPads.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/DepositLimits.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "services/cardusers.h"

#include <cmath>

namespace cards {
namespace {

// Slack for comparing amounts held as double; also used to ask whether an amount or limit is
// really above zero.
constexpr double kAmountTolerance = 0.001;
// One hundredth, for comparisons with balances and sums, where rounding can add up.
constexpr double kBalanceTolerance = 0.01;
// Applied to the absolute value: 99999 and -99999 pass, 100000 does not.
constexpr double kAmountLimit = 99999;
// Shown when the till is offline and also when the unsettled sums cannot be read.
constexpr const char *kOffline = "当前网络不通畅，请在联机情况下存款！";

//! The card values the checks compare, from the card read or the card user.
struct CheckedCard
{
    core::TDateTime Deadline;
    std::string PrintedNum;
    // For an IC card this is the serial number as decimal text.
    std::string PhysicalNum;
    int CardUserNum = 0;
    // Includes PresentBalance, so the principal is the difference of the two.
    double Balance = 0;
    int IssuingBranch = 0;
    double PresentBalance = 0;
    int CardType = 0;
};

// Serves one check: it refers to the input and parts without copying them, and Run fills `card`
// and `type` as it goes.
class DepositChecker
{
public:
    DepositChecker(const DepositCheckInput &input, const DepositCheckParts &parts)
        : in(input)
        , p(parts)
        , prompt(*parts.Prompt)
    {}

    DepositCheckResult Run();

private:
    // Logs and shows the reason, then returns a failed result with the field to focus; an empty
    // focus names no field.
    DepositCheckResult Refuse(const std::string &text, const char *focus = "", bool autoClose = false)
    {
        core::LogWarn(text);
        prompt.message(text, autoClose);
        return {false, focus};
    }
    // Ends without a message, for cases where the operator has declined or a called step has
    // already dealt with the matter.
    static DepositCheckResult Stop(const char *focus = "") { return {false, focus}; }
    // Returns true to go on and leaves `refusal` untouched; on false, `refusal` holds the result
    // Run must return.
    bool CheckUnsettled(DepositCheckResult &refusal);
    bool CheckSignBill(DepositCheckResult &refusal);
    bool OverLimitPassword();

    const DepositCheckInput &in;
    const DepositCheckParts &p;
    core::IPrompt &prompt;
    CheckedCard card;
    // Empty until Run has made sure that a payment type was chosen.
    std::string type;
};

// A cancelled input gives false without a message, a wrong password gives false with one. A
// missing client parameter counts as a wrong password.
bool DepositChecker::OverLimitPassword()
{
    std::optional<std::string> typed = prompt.inputPassword("请输入超额密码");
    if (!typed)
        return false;
    const auto param = p.PosClientParam();
    const bool same = param && SamePassword(*typed, param->CreditControlPW);
    // Wiped right after the comparison and before any message opens, so the typed text does not
    // stay in memory while the operator reads.
    WipeSecret(*typed);
    if (!same)
        prompt.message("密码错误！");
    return same;
}

// Needs in.Client to be set, which Run tests before calling.
bool DepositChecker::CheckSignBill(DepositCheckResult &refusal)
{
    const model::TPosClient &client = *in.Client;
    if (!p.CheckPrivilege(deposittype::SignBill, "查询")) {
        refusal = Stop();
        return false;
    }
    // The limit counts only if credit is enabled and ClientBalance is not 0; a balance of 0 skips
    // the whole block.
    if (client.ClientCreditEnable && client.ClientBalance != 0 && in.Payment > client.ClientBalance) {
        const std::string refused =
            core::Format("签单总累计金额[%.2f]不能超过信用额度[%.2f]！", in.Payment, client.ClientBalance);
        const std::string question =
            core::Format("签单总累计金额[%.2f]已超过信用额度[%.2f]，是否继续！", in.Payment, client.ClientBalance);
        // Meaning from here on: 1 asks, 2 refuses, 3 wants the over-limit password, 0 lets the
        // payment through.
        int rule = client.ClientCreditRemindType;
        // The client's own 1 or 2 wins. Otherwise the client parameter decides with its different
        // numbering: remind type 0 with control type 2 gives rule 3. A missing parameter counts as
        // 0 and so refuses.
        if (rule != 1 && rule != 2) {
            const auto param = p.PosClientParam();
            const int control = param ? param->CreditControlType : 0;
            // the client parameter's 0 refuses, 1 asks, 2 asks for the over-limit password
            rule = control == 0 ? 2 : control == 1 ? 1 : control == 2 ? 3 : 0;
        }
        if (rule == 2) {
            refusal = Refuse(refused, depositfield::Payment);
            return false;
        }
        if (rule == 1 && !prompt.confirm(question)) {
            refusal = Stop();
            return false;
        }
        if (rule == 3 && !OverLimitPassword()) {
            refusal = Stop();
            return false;
        }
    }
    // Asked even when the amount is within the credit, but only for clients that require it and
    // have a password. The default verifier answers false, so such clients are refused unless a
    // real one is supplied.
    if (client.ClientCheckSign && !client.ClientPassword.empty() && !p.VerifyCardPassword(client.ClientPassword)) {
        refusal = Stop();
        return false;
    }
    return true;
}

// Tests the credited amount against the money the branch may still take in. The account card limit
// and the branch's own unsettled limit exclude each other; the consume limit is tested after
// either.
bool DepositChecker::CheckUnsettled(DepositCheckResult &refusal)
{
    const auto branchParam = p.BranchCardParam();
    try {
        if (p.IsAccountCardEnabled()) {
            if (!p.IsOnline()) {
                refusal = Refuse(kOffline);
                return false;
            }
            core::LogInfo("开始校验未结算存款额度");
            const double available = p.ReadCardBranchMoney();
            // The server gives what is still available, so no local sum is added: with 1000
            // available, a credit of 1000 passes and 1001 is refused.
            if (in.Credited - available > kAmountTolerance) {
                refusal = Refuse(core::Format("当前终端未结算存款金额超过限额[%f]，请联系总部进行结算！", available));
                return false;
            }
            core::LogInfo("未结算存款额度校验完毕");
        } else if (branchParam && branchParam->DepositUnSettlementLimit > kAmountTolerance) {
            core::LogInfo("开始校验未结算存款额度");
            // An unreadable sum would lift the limit: the deposit waits for the connection.
            const double sum = p.SumUnsettledDeposits();
            // With a limit of 5000 and 4800 unsettled, a credit of 200 gives 0 and passes, while
            // 201 gives 1 and is refused.
            if (in.Credited + sum - branchParam->DepositUnSettlementLimit > kBalanceTolerance) {
                refusal = Refuse(core::Format("当前终端未结算存款金额超过限额[%f]，请联系总部进行结算！",
                                              branchParam->DepositUnSettlementLimit));
                return false;
            }
            core::LogInfo("未结算存款额度校验完毕");
        }
        // A limit of 0, or no branch parameter, means no consume limit.
        if (branchParam && branchParam->DepositConsumeLimit > kAmountTolerance) {
            if (!p.IsOnline()) {
                refusal = Refuse(kOffline);
                return false;
            }
            const double sum = p.SumUnsettledCardTotal();
            core::LogInfo("开始校验未结算存款消费额度");
            const double limit = branchParam->DepositConsumeLimit;
            // What would be left after this deposit: limit 3000, credit 500 and sum 2600 give
            // -100, which is refused.
            if (limit - in.Credited - sum < -kAmountTolerance) {
                refusal = Refuse(core::Format(
                    "当前门店未结算存款消费额度超过限额[%f],门店使用限额[%f]，请联系总部进行结算！", limit, sum));
                return false;
            }
            core::LogInfo("未结算存消费额度校验完毕");
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("读取未结算存款额度失败：") + e.what());
        // A failed read refuses the deposit, since going on would mean taking it without knowing
        // the limit.
        refusal = Refuse(kOffline);
        return false;
    }
    return true;
}

// Runs the rules in order. The first refusal returns, so a rule may count on all those above it,
// and questions are asked only once the earlier rules have passed.
DepositCheckResult DepositChecker::Run()
{
    const bool ic = in.Medium == kMediumIc;
    if (ic && in.CardData) {
        const platform::TCardData &data = *in.CardData;
        card.Deadline = data.IssueData.Deadline;
        card.PrintedNum = data.CenterData.PrintedNum;
        card.PhysicalNum = std::to_string(data.SerialNo);
        card.CardUserNum = data.CenterData.CardUserNum;
        card.Balance = data.PurseData.Balance;
        card.IssuingBranch = data.IssueData.BranchNum;
        card.CardType = data.CenterData.CardType;
        // The purse supplies the total balance, but the present money comes from the card user.
        // Without a user or balance record it counts as 0, and the whole balance is then
        // principal.
        const model::TCardBalance *b = in.CardUser ? in.CardUser->PeekCardBalance() : nullptr;
        card.PresentBalance = b ? b->CardBalancePresentMoney : 0;
    } else if (in.Medium == kMediumMagnetic && in.CardUser) {
        const model::TCardUser &u = *in.CardUser;
        card.Deadline = u.CardUserDeadline;
        card.PrintedNum = u.CardUserPrintedNum;
        card.PhysicalNum = u.CardUserPhysicalNum;
        card.CardUserNum = u.CardUserNum;
        const model::TCardBalance *b = u.PeekCardBalance();
        card.Balance = b ? b->CardBalanceMoney : 0;
        card.PresentBalance = b ? b->CardBalancePresentMoney : 0;
        card.IssuingBranch = u.CardUserEnrollShop;
        card.CardType = u.CardUserCardType;
    } else {
        // A medium without its matching data, or an unknown medium, cannot be checked at all.
        return Stop();
    }
    // For example, a balance of 500 with 80 of present money leaves 420 of principal, the most
    // that can be paid back in money.
    const double principal = card.Balance - card.PresentBalance;

    // amounts and payment type
    if (std::fabs(in.Payment) > kAmountLimit)
        return Refuse("付款金额输入不合法，请重新输入！", depositfield::Payment);
    if (std::fabs(in.Credited) > kAmountLimit)
        return Refuse("存款金额输入不合法，请重新输入！", depositfield::Credited);
    if (!in.PaymentType)
        return Refuse("请选择[收款方式]！", depositfield::PaymentType);
    // An empty choice differs from a missing one only in that its message closes by itself.
    if (in.PaymentType->empty())
        return Refuse("请选择[收款方式]！", depositfield::PaymentType, true);
    type = *in.PaymentType;

    // deadline
    if (!CheckCardDeadline(card.CardType, card.Deadline, *p.Clock, prompt))
        return Stop();

    // the card user
    std::unique_ptr<model::TCardUser> loaded;
    // For a magnetic card this stays the given user; for an IC card it is pointed at `loaded`,
    // which must live to the end of Run because the deposit branch rule still reads it.
    const model::TCardUser *user = in.CardUser;
    if (ic) {
        try {
            loaded = p.LoadCardUser(card.CardUserNum, card.PrintedNum, card.PhysicalNum);
        } catch (const std::exception &e) {
            core::LogError(std::string("读取消费卡用户失败：") + e.what());
        }
        // Reached both when no user was found and when the read threw.
        if (!loaded)
            return Refuse("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        // The card's own deadline, type and issuing branch replace the loaded ones, so the later
        // rules judge the card in hand.
        loaded->CardUserDeadline = card.Deadline;
        loaded->CardUserCardType = card.CardType;
        loaded->CardUserEnrollShop = card.IssuingBranch;
        user = loaded.get();
    }

    // state, lock, replaced card
    if (params::CardUserStateCode(*user) != 3)
        return Refuse(core::Format("当前消费卡状态为[%s]，不能存款！", params::CardUserStateName(*user)));
    if (user->CardUserLocked)
        return Refuse(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", user->CardUserPrintedNum));
    // Only an IC card can fail here: for a magnetic card both sides come from the same card user.
    if (card.PrintedNum != user->CardUserPrintedNum || card.PhysicalNum != user->CardUserPhysicalNum)
        return Refuse("该用户已换新卡，旧卡不允许使用！");

    // sign-bill client
    if (type == deposittype::SignBill && !in.Client)
        return Refuse("签单请先选择客户！", "", true);

    // the IC card's own totals must add up: a card written on a wrong total is never topped up
    if (ic) {
        // For example, deposits of 1000 less consumption of 300 should leave 700; a balance of 650
        // is off by 50 and stops the deposit.
        const platform::TPurseData &purse = in.CardData->PurseData;
        if (std::fabs(purse.TotalDeposit - purse.TotalConsume - purse.Balance) > kBalanceTolerance) {
            core::LogWarn("会员卡内存款金额和消费金额的差额和卡内余额不一致");
            if (prompt.confirm("会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？"))
                p.RepairIcCardTotals(*in.CardData);
            // Stops even after a repair, because the input still holds the data read before it;
            // the deposit has to be started again.
            return Stop();
        }
    }

    // branch
    if (!params::IsCardUsableInBranch(card.IssuingBranch, card.CardType))
        return Refuse("当前消费卡不允许在本店使用！");

    // reverse deposit within the balance, or the balance limit
    if (in.Credited < 0 && !IsDepositCouponType(type)) {
        // Taking back the full balance is allowed, with a hundredth of slack: from a balance of
        // 100, -100 passes and -101 is refused.
        if (std::fabs(in.Credited) > card.Balance + kBalanceTolerance)
            return Refuse(core::Format("反存款金额不能大于卡内余额：反存款金额[%f] > 卡内余额[%f]",
                                       std::fabs(in.Credited), card.Balance),
                          depositfield::Payment);
        if (!p.CheckPrivilege("消费卡反存款", "查询"))
            return Stop();
    } else {
        // Coupon types come here even with a negative amount. A limit of 0 means none. With limit
        // 1000 and balance 900, a credit of 100 passes and 101 is refused.
        const double limit = params::GetCardTypeBalanceLimit(card.CardType);
        if (limit > kAmountTolerance && in.Credited + card.Balance > limit + kBalanceTolerance)
            return Refuse(core::Format("存款后卡内余额不能超过最高限额[%f]", limit), depositfield::Payment);
    }

    // invoice and money given back
    if (in.Credited < 0 && in.Invoice > 0) {
        params::ShowMessageTip(prompt, "[存款金额]小于0时[发票金额]不能大于0！");
        return Stop(depositfield::Invoice);
    }
    // Paying 100 for a credit of 90 needs a confirmation, as a later refund may not match. Card
    // transfers are exempt from the question.
    if (in.Payment > kAmountTolerance && in.Credited > kAmountTolerance && in.Payment - in.Credited > 0.0001
        && type != deposittype::OriCardTransfer
        && !prompt.confirm("存款金额小于付款金额，可能导致储值退款异常，确定继续储值吗？"))
        return Stop(depositfield::Credited);

    // money given back, reverse deposits, zero amounts and the deposit multiple
    if (!IsDepositCouponType(type)) {
        const std::string overPrincipal = core::Format("付款金额退款不允许大于本金[%.2f]！", principal);
        // With 420 of principal, a payment of -450 is refused whatever the credited amount is.
        if (in.Payment < -kAmountTolerance && std::fabs(in.Payment) > principal + kBalanceTolerance)
            return Refuse(overPrincipal);
        if (in.Credited < 0 || in.Invoice < 0) {
            if (!prompt.confirm("如果[存款金额]或[发票金额]小于0，系统将对消费卡做反存款操作！是否继续？"))
                return Stop(depositfield::Payment);
            const auto parameter = p.CardParameter();
            // When cancelling may not touch present money, two things must hold: the amount taken
            // off does not exceed the money given back, and it stays within the principal.
            if (parameter && parameter->CancelDepositCanntPresent) {
                if (std::fabs(in.Credited) - std::fabs(in.Payment) > 0.0001)
                    return Refuse("反存款金额必须跟付款金额一致！");
                if (std::fabs(in.Credited) > principal + kBalanceTolerance)
                    return Refuse(core::Format("反存款金额不能大于本金[%.2f]，赠金金额不退！", principal));
            }
            // The part of the reverse deposit not covered by money given back, which comes out of
            // present money. Credited -100 with payment -80 gives 20; with only 15 of present
            // money, the operator is asked whether principal may cover the other 5.
            const double fromPresent = std::fabs(in.Credited) - std::fabs(in.Payment);
            if (fromPresent > 0.0001 && fromPresent - card.PresentBalance > 0.0001
                && !prompt.confirm(core::Format("储值卡赠金[%.2f]不足，是否用本金[%.2f]补足？", card.PresentBalance,
                                                principal)))
                return Stop();
            // The same bound as above but with a much smaller tolerance, for reverse deposits and
            // negative invoices: with 420 of principal, -420.005 passes the first test and is
            // refused here.
            if (in.Payment < 0 && std::fabs(in.Payment) - principal > 0.0001)
                return Refuse(overPrincipal);
        }
        // Only all three at exactly 0 is refused; a deposit with one of them set goes on.
        if (in.Credited == 0 && in.Invoice == 0 && in.Payment == 0)
            return Refuse("付款金额、存款金额、发票金额要求必须正确填写", depositfield::Payment);
        if (in.Credited >= 0 && in.Invoice >= 0) {
            const double multiple = params::GetCardDepositBasic(card.CardType);
            // A multiple below 1 switches the rule off, which also keeps `step` from being 0 in
            // the remainder below.
            if (std::fabs(multiple) >= 1) {
                const long long step = static_cast<long long>(std::trunc(std::fabs(multiple)));
                const long long whole = static_cast<long long>(std::trunc(std::fabs(in.Payment)));
                // The fraction needs its own test because `whole` has lost it: with step 100,
                // 200.5 would otherwise pass as 200, while 250 fails on the remainder.
                bool ok = std::fabs(in.Payment - std::trunc(in.Payment)) <= kAmountTolerance && whole % step == 0;
                const params::ISessionState &session = params::Session();
                const config::TTenantLists &lists = session.TenantLists();
                // A payment of 0 divides by any step and so passes above. For books on either of
                // these lists it must reach at least one step.
                if (lists.Contains(config::tenantlist::DepositMultipleMinimum, session.BookCode())
                    || lists.Contains(config::tenantlist::DepositCashRule, session.BookCode()))
                    ok = ok && whole >= step;
                if (!ok)
                    return Refuse(core::Format("付款金额必须是[%d]的倍数！", static_cast<int>(step)),
                                  depositfield::Payment);
            }
        }
    }

    // single deposit
    const double single = params::GetCardTypeDepositLimit(card.CardType);
    // No absolute value here, so negative amounts do not meet this limit; a limit of 0 means none.
    if (single > kAmountTolerance && (in.Payment > single || in.Credited > single))
        return Refuse(core::Format("本次存款超过单笔存款限额[%f]！", single));

    // reference of bank card and cheque payments
    const auto parameter = p.CardParameter();
    // Only bank card and cheque payments need the reference, and only if the card parameter asks
    // for it.
    if (parameter && parameter->DepositNeedRefCode
        && (type == deposittype::BankCard || type == deposittype::Cheque) && in.BillRef.empty())
        return Refuse("银联卡(支票)收款方式需要输入参考银联卡单据号", depositfield::BillRef);

    // unsettled deposits of the branch
    DepositCheckResult refusal;
    // Placed late because it may need the connection and read sums, which is wasted on input the
    // rules above would refuse.
    if (!CheckUnsettled(refusal))
        return refusal;

    // sign-bill credit
    if (in.Client && type == deposittype::SignBill && !CheckSignBill(refusal))
        return refusal;

    // deposit branch
    const params::ISessionState &session = params::Session();
    // Applies only to books on the list and when a deposit branch was chosen. For an IC card the
    // enrolling shop compared here is the issuing branch copied from the card.
    if (in.DepositBranch && session.TenantLists().Contains(config::tenantlist::DepositBranchCheck, session.BookCode())
        && !params::IsCardUsableAtBranch(user->CardUserEnrollShop, in.DepositBranch->BranchNum, card.CardType))
        return Refuse(core::Format("当前消费卡不允许在[%s]使用！", in.DepositBranch->BranchName));
    return {true, ""};
}

} // namespace

// Keeps the parts that were given and fills the rest with the live ones. Prompt has no default, so
// the caller must supply it.
DepositCheckParts DepositCheckParts::Filled() const
{
    DepositCheckParts p = *this;
    // Static, since the returned copy keeps a pointer to it.
    static core::SystemClock clock;
    if (!p.Clock)
        p.Clock = &clock;
    if (!p.LoadCardUser)
        p.LoadCardUser = [](int num, const std::string &printed, const std::string &physical) {
            return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
        };
    if (!p.CheckPrivilege)
        p.CheckPrivilege = [](const std::string &resource, const std::string &action) {
            // Needed by the call, but the name it may receive is not passed on.
            std::string authoriser;
            return params::CheckPrivilege(resource, authoriser, action);
        };
    // This default passes on the prompt alone; the opener supplies a version that also hands over
    // its reader and card user lookup.
    if (!p.RepairIcCardTotals)
        p.RepairIcCardTotals = [prompt = p.Prompt](const platform::TCardData &card) {
            IcTotalsRepairParts repair;
            repair.Prompt = prompt;
            (void)cards::RepairIcCardTotals(card, repair);
        };
    // With no verifier given the answer is no, so a client that needs a password cannot sign.
    if (!p.VerifyCardPassword)
        p.VerifyCardPassword = [](const std::string &) { return false; };
    if (!p.IsOnline)
        p.IsOnline = [] { return params::Session().IsOnline(); };
    if (!p.IsAccountCardEnabled)
        p.IsAccountCardEnabled = [] { return params::IsAccountCardEnabled(); };
    if (!p.ReadCardBranchMoney)
        p.ReadCardBranchMoney = [] { return params::ReadCardBranchMoney(); };
    if (!p.SumUnsettledDeposits)
        p.SumUnsettledDeposits = [] { return params::SumUnsettledDeposits(); };
    if (!p.SumUnsettledCardTotal)
        p.SumUnsettledCardTotal = [] { return params::SumUnsettledCardTotal(); };
    // Gives null while the session has no cached lists; CheckUnsettled then applies no branch
    // limits.
    if (!p.BranchCardParam)
        p.BranchCardParam = []() -> std::shared_ptr<const model::TBranchCardParam> {
            params::TCachedLists *lists = params::Session().CachedLists();
            return lists ? lists->GetBranchCardParam() : nullptr;
        };
    if (!p.CardParameter)
        p.CardParameter = [] { return params::GetCardParameter(); };
    if (!p.PosClientParam)
        p.PosClientParam = [] { return params::GetPosClientParam(); };
    return p;
}

// Returns false only for an expired card. Card types without a deadline, and deadlines of 0 or
// less, pass without a message.
bool CheckCardDeadline(int cardType, core::TDateTime deadline, const core::IClock &clock, core::IPrompt &prompt)
{
    if (!params::IsCardTypeWithDeadline(cardType) || deadline.Value() <= 0)
        return true;
    const core::TDateTime now = clock.Now();
    // The whole last day counts: a deadline on the 10th, at any hour, holds until midnight at the
    // start of the 11th.
    if (!(now < core::IncDay(core::DateOf(deadline), 1))) {
        core::LogWarn("当前消费卡用户已过有效期，不能继续使用！");
        prompt.message("当前消费卡用户已过有效期，不能继续使用！");
        return false;
    }
    // Whole days, cut towards zero: 1.5 days left shows as 1. During the last day the difference
    // can be slightly negative and still shows as 0.
    const int left = static_cast<int>(std::trunc(deadline.Value() - now.Value()));
    // A reminder only; the deposit goes on.
    if (left <= 30) {
        const std::string text = core::Format("当前消费卡用户剩余有效时间[%d]天，请注意及时续卡！", left);
        core::LogWarn(text);
        prompt.message(text);
    }
    return true;
}

DepositCheckResult CheckDepositInput(const DepositCheckInput &input, const DepositCheckParts &given)
{
    // Kept in a local because the checker only refers to it while Run works.
    const DepositCheckParts parts = given.Filled();
    return DepositChecker(input, parts).Run();
}

} // namespace cards
