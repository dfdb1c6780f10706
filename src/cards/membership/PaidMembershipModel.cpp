/*
 * Sells or renews a paid membership. Show fills the lists, the Select methods set level, period
 * and tender, and Deliver checks them, numbers a log, takes an online fee if there is one and
 * books the purchase at the member centre. From then until it is booked or refused the purchase
 * stays in m_pending, and a further Deliver only retries the booking. The journal entry is marked
 * stage by stage alongside, so that ResolvePaidMemberEntry can finish what the screen left open.
 * ShowPaidMembershipForm finds the member and runs the screen over the model.
 */
#include "cards/membership/PaidMembershipModel.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/common/OnlineFeePayment.h"
#include "params/payment/OnlinePayQueries.h"
#include "cards/common/OpenCardOps.h"
#include "cards/ports/ICardDrawer.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/money/CompletionShift.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "platform/Sleeper.h"
#include "platform/cards/CardCodecs.h"
#include "platform/cards/ISmartCardService.h"
#include "platform/display/CustomerScreen.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/MemberRpcService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <typeinfo>

namespace cards {

namespace {

constexpr const char *kRenewal = "续卡";
constexpr const char *kUpgrade = "升级";
// Counts passes of the booking loop, not only posts: the second and third pass read the centre's
// record back first. A third post that fails is not read back in the same run.
constexpr int kBookingTries = 3;

std::string Trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text must leave here, because substr throws when it starts at npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

//! The class of an error for the log, as the till's other lines name it.
std::string ErrorClass(const std::exception &e)
{
    return core::ErrorClassName(e);
}

} // namespace

//! A purchase once numbered: its log, its request and, after an online payment, its pay number.
struct PaidMembershipModel::Pending
{
    // Log and Request describe the same purchase and share its number: the request's BillNo is the
    // log's VipCardUserLogFid. Pay number, amount and tender are also held in both and have to be
    // changed together.
    std::unique_ptr<model::TVipCardUserLog> Log;
    std::unique_ptr<model::TCustomerRegister> Request;
    bool Renewal = false;
    // Starts as the tender chosen on the screen and is replaced by the type the online payment
    // reports. Finish uses the last value for the cash drawer.
    std::string Tender;
    //! The customer paid online: whatever the centre answers, the purchase is kept until booked.
    bool PaidOnline = false;
    // Null when no journal is configured, so each use tests it first.
    std::unique_ptr<params::TMoneyEntry> Entry;
};

PaidPeriod PaidPeriodOf(const model::TCustomerLevelDetail &d)
{
    // The values are matched by position, so this order has to follow the order of the fields in
    // PaidPeriod.
    return {d.CustomerLevelDetailCategoryId, d.CustomerLevelDetailKind, d.CustomerLevelDetailDays,
            d.CustomerLevelDetailRealPrice, d.CustomerLevelDetailRenewalPrice, d.CustomerLevelDetailRepurchasePrice,
            d.CustomerLevelPriceType, d.CustomerLevelState};
}

PaidLevel PaidLevelOf(const model::TCustomerLevel &level)
{
    PaidLevel paid;
    paid.Id = level.CustomerLevelId;
    paid.Name = level.CustomerLevelName;
    paid.Rank = level.CustomerLevelRank;
    paid.NeedPay = level.NeedPay;
    paid.PurchaseChannel = level.PurchaseChannel;
    // A level without loaded details gives null here and ends up with no periods.
    if (const model::TCustomerLevelDetailArray *details = level.PeekCustomerLevelDetailArray())
        for (int i = 0; i < details->Count(); ++i)
            paid.Periods.push_back(PaidPeriodOf(*details->GetItems(i)));
    return paid;
}

double PeriodMoney(const PaidPeriod &period)
{
    // Prices are whole hundredths. A RENEWAL period with a renewal price of 9900 costs 99.0; with
    // a renewal price of 0 it falls back to the real price, as does any price type not named here.
    int fen = period.RealPrice;
    if (period.PriceType == "RENEWAL" && period.RenewalPrice > 0)
        fen = period.RenewalPrice;
    else if (period.PriceType == "REPURCHASE" && period.RepurchasePrice > 0)
        fen = period.RepurchasePrice;
    return fen / 100.0;
}

core::TDateTime NewExpiry(core::TDateTime oldExpiry, int days, core::TDateTime now)
{
    // Values count days. A membership still running is extended from its old deadline: with now
    // 100.6, old 110.25 and 30 days the result is 140.25. One that has run out, or has no deadline
    // (0), starts at today's midnight: old 90 gives 100 + 30 = 130.
    if (oldExpiry.Value() > now.Value())
        return core::TDateTime(oldExpiry.Value() + days);
    return core::TDateTime(std::floor(now.Value()) + days);
}

PaidMembershipModel::PaidMembershipModel(const PaidMembershipParts &parts,
                                         std::unique_ptr<model::TCustomerDTO> member,
                                         std::string printedNum)
    : m_parts(parts)
    , m_member(std::move(member))
    , m_printedNum(std::move(printedNum))
{
    m_oldExpiry = m_member->LevelDeadline;
    // Until a period is chosen, the new expiry equals the old one.
    m_newExpiry = m_oldExpiry;
}

PaidMembershipModel::~PaidMembershipModel() = default;

void PaidMembershipModel::Show()
{
    m_levels.clear();
    if (m_parts.Levels)
        for (PaidLevel &level : m_parts.Levels())
            if (level.NeedPay && level.PurchaseChannel != 0 && level.Rank != 0)
                m_levels.push_back(std::move(level));
    // Levels with equal names keep the order in which they were delivered. The indexes given to
    // SelectLevel refer to this sorted list, so the sort has to come before any selection.
    std::stable_sort(m_levels.begin(), m_levels.end(),
                     [](const PaidLevel &a, const PaidLevel &b) { return a.Name < b.Name; });

    m_tenders = m_parts.Tenders;
    // -1 means no tender, which Check turns down. A default tender that isn't in the list leaves
    // the first one selected.
    m_tender = m_tenders.empty() ? -1 : 0;
    if (!m_parts.DefaultTender.empty()) {
        const auto it = std::find(m_tenders.begin(), m_tenders.end(), m_parts.DefaultTender);
        if (it != m_tenders.end())
            m_tender = static_cast<int>(it - m_tenders.begin());
    }

    if (m_member->Level != 0 && m_parts.CurrentLevel)
        if (const std::optional<PaidLevel> current = m_parts.CurrentLevel(m_member->Level)) {
            // Taken from the member's level as read, not from the filtered list, so the rank rule
            // in Check also holds for a level that isn't on sale.
            m_memberRank11 = current->Rank == 11;
            // The current level is looked up by name. If it isn't among the levels on sale, only
            // its name is shown and m_currentLevelId is not set, so whatever the cashier picks
            // counts as an upgrade.
            const auto it = std::find_if(m_levels.begin(), m_levels.end(),
                                         [&](const PaidLevel &level) { return level.Name == current->Name; });
            if (it != m_levels.end()) {
                // Id and rank must be set before SelectLevel, whose period filter reads
                // m_currentRank.
                m_currentLevelId = it->Id;
                m_currentRank = it->Rank;
                SelectLevel(static_cast<int>(it - m_levels.begin()));
            } else {
                m_levelText = current->Name;
            }
        }
    m_seller = m_parts.Till.UserName;
}

std::string PaidMembershipModel::OldExpiryText() const
{
    // A deadline of 0 stands for a membership without end. Check relies on the same meaning when
    // it turns down a renewal.
    if (m_oldExpiry.Value() == 0)
        return "永久有效";
    return core::FormatDateTime("yyyy-mm-dd", m_oldExpiry);
}

std::string PaidMembershipModel::Tender() const
{
    return m_tender >= 0 && m_tender < static_cast<int>(m_tenders.size()) ? m_tenders[m_tender] : std::string();
}

void PaidMembershipModel::SelectLevel(int index)
{
    // An index outside the list leaves the present selection as it was.
    if (index < 0 || index >= static_cast<int>(m_levels.size()))
        return;
    m_level = index;
    const PaidLevel &level = m_levels[index];
    std::vector<PaidPeriod> periods;
    bool read = false;
    try {
        if (m_parts.MemberCentre) {
            auto centre = m_parts.MemberCentre();
            // The periods are asked for this very member, so they can differ from those delivered
            // with the level.
            auto details = centre->ReadVipLevel(m_parts.Till.BookCode, std::to_string(level.Id),
                                                std::to_string(m_member->CustomerId));
            if (details && details->Count() > 0) {
                read = true;
                for (int i = 0; i < details->Count(); ++i)
                    periods.push_back(PaidPeriodOf(*details->GetItems(i)));
            }
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员等级周期失败：") + e.what());
    }
    // No centre, an empty answer or a failure before any detail was received all end here, and the
    // periods that came with the level are offered instead.
    if (!read)
        periods = level.Periods;
    m_periods.clear();
    for (PaidPeriod &period : periods) {
        if (period.State == "DISABLED")
            continue;
        // A trial period is offered only while no current rank is set, that is, when Show did not
        // find the member's level among those on sale.
        if (period.Kind == "体验卡" && m_currentRank != 0)
            continue;
        m_periods.push_back(std::move(period));
    }
    // The old period index would point into the new list, so it is dropped together with the money
    // and expiry derived from it. Check then asks for a new period.
    m_period = -1;
    m_money = 0;
    m_newExpiry = m_oldExpiry;
}

void PaidMembershipModel::SelectPeriod(int index)
{
    if (index < 0 || index >= static_cast<int>(m_periods.size()))
        return;
    m_period = index;
    const PaidPeriod &period = m_periods[index];
    m_money = PeriodMoney(period);
    // This date is a forecast for the screen and the log. Book replaces it when the centre answers
    // with a date of its own.
    m_newExpiry = NewExpiry(m_oldExpiry, period.Days, m_parts.Clock->Now());
}

void PaidMembershipModel::SelectTender(int index)
{
    // While a purchase waits for its booking the tender is fixed, since the money was taken under
    // it.
    if (index >= 0 && index < static_cast<int>(m_tenders.size()) && !m_pending)
        m_tender = index;
}

void PaidMembershipModel::ChooseSeller()
{
    // Leaving the selection without a result keeps the seller as it was. The seller goes into the
    // request's Operator, while the log carries the till's user.
    if (m_parts.SelectSeller)
        if (const auto seller = m_parts.SelectSeller())
            m_seller = *seller;
}

bool PaidMembershipModel::IsRenewal() const
{
    // Choosing the level the member already holds is a renewal, and any other is an upgrade. With
    // current level 7, picking 7 renews and picking 8 upgrades; with no current level (0) it is an
    // upgrade. The test of m_level must come first, as it guards the index.
    return m_level >= 0 && m_currentLevelId != 0 && m_levels[m_level].Id == m_currentLevelId;
}

bool PaidMembershipModel::Check()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    // The small margin lets zero and rounding noise through, so a period that costs nothing can be
    // sold.
    if (m_money < -0.001) {
        prompt.message("付款金额输入不合法！");
        return false;
    }
    if (m_tender < 0) {
        prompt.message("请选择[收款方式]！", true);
        return false;
    }
    if (m_period < 0) {
        prompt.message("请选择[周期]！", true);
        return false;
    }
    // The rule works on both sides: a member who holds a rank 11 level can't buy at all, and
    // nobody can buy such a level.
    if (m_parts.Till.Rank11Rule) {
        if (m_memberRank11) {
            prompt.message("当前会员等级无法购买付费会员！");
            return false;
        }
        if (m_level >= 0 && m_levels[m_level].Rank == 11) {
            prompt.message(core::Format("当前会员等级[%s]无法购买！", m_levels[m_level].Name));
            return false;
        }
    }
    if (m_level < 0) {
        prompt.message("请选择会员级别！");
        return false;
    }
    if (IsRenewal()) {
        // Without an end date there is nothing to extend. Only renewals are stopped here; an
        // upgrade from such a membership goes on.
        if (m_oldExpiry.Value() == 0) {
            prompt.message(core::Format("会员[%s]属于永久有效卡，无需续费操作！", m_member->Phone));
            return false;
        }
        if (!m_levels[m_level].NeedPay) {
            prompt.message(core::Format("会员[%s]属于非付费会员，无需续费操作！", m_member->Phone));
            return false;
        }
    }
    return true;
}

bool PaidMembershipModel::Number(model::TVipCardUserLog &log)
{
    try {
        // The number ties the log, the centre's booking and the journal entry together, so a
        // failure here ends the delivery before anything is charged.
        log.VipCardUserLogFid = m_parts.NextLogKey(m_parts.Till.Bizday);
        return true;
    } catch (const std::exception &e) {
        core::LogError("生成会员单据号失败" + ErrorClass(e) + ":" + e.what());
        m_parts.Prompt->systemBox("错误", core::Format("生成会员号失败！:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
}

PaidMembershipModel::Outcome PaidMembershipModel::Deliver()
{
    // A call made while another is still running is turned away. An unset CheckOnline counts as
    // being online.
    if (m_busy || (m_parts.CheckOnline && !m_parts.CheckOnline()))
        return Outcome::Stay;
    m_busy = true;
    // The destructor clears the flag on every way out, exceptions included; a flag left set would
    // block all later deliveries.
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};

    if (m_pending) {
        // paid already: only the booking is tried again, never a second payment
        if (!Book(*m_pending))
            return Outcome::Stay;
        Finish(*m_pending);
        return Outcome::Ok;
    }
    if (!Check())
        return Outcome::Stay;
    // an earlier purchase of this member still open (its fee never learnt, its booking not
    // confirmed) is read back before another is charged
    const auto ofThisMember = [phone = Trimmed(m_member->Phone)](const params::TMoneyEntry &entry) {
        // An entry without a log record matches nobody. Both phones are trimmed, so stray blanks
        // don't hide an open purchase.
        const auto *log = entry.RecordAs<model::TVipCardUserLog>(0);
        return log && Trimmed(log->VipCardUserPhone) == phone;
    };
    if (!SettleOpenOps(m_parts.Journal, kPaidMemberJournalKind, ofThisMember, *m_parts.Prompt, "此会员", "购买付费会员"))
        return Outcome::Stay;

    // Check has passed, so both indexes are set and within their lists.
    const PaidLevel &level = m_levels[m_level];
    const PaidPeriod &period = m_periods[m_period];
    auto pending = std::make_unique<Pending>();
    pending->Renewal = IsRenewal();
    pending->Tender = Tender();
    const PaidMemberTill &till = m_parts.Till;

    pending->Log = std::make_unique<model::TVipCardUserLog>();
    model::TVipCardUserLog &log = *pending->Log;
    log.SystemBookCode = till.BookCode;
    log.BranchNum = till.BranchNum;
    log.ShiftTableBizday = till.Bizday;
    log.ShiftTableNum = till.ShiftNum;
    log.VipCardUserOperator = till.UserName;
    log.VipCardUserState = 1;
    log.VipCardUserType = pending->Renewal ? kRenewal : kUpgrade;
    log.VipCardUserPayment = pending->Tender;
    // The account depends on the tender. PayOnline looks it up again if the fee turns out to be
    // paid by another type.
    log.AccountBankNum = m_parts.AccountBankNum ? m_parts.AccountBankNum(pending->Tender) : 0;
    log.VipCardUserPhone = Trimmed(m_member->Phone);
    log.VipCardUserName = Trimmed(m_member->Name);
    log.VipCardUserPrintNum = Trimmed(m_printedNum);
    log.VipCardUserMoney = m_money;
    log.VipCardUserLevel = level.Rank;
    log.VipCardUserLevelName = level.Name;
    log.VipCardUserCategory = period.CategoryId;
    log.VipCardUserOldDate = m_oldExpiry;
    log.VipCardUserValidDate = m_newExpiry;
    log.VipCardUserBirthday = m_member->Birth;
    log.VipCardUserSyncFlag = false;
    log.VipCardUserDate = m_parts.Clock->Now();
    if (!Number(log))
        return Outcome::Stay;

    // Decided once from the tender chosen on the screen. PayOnline may rename the tender later
    // without changing this.
    const bool online = m_parts.IsOnlineTender && m_parts.IsOnlineTender(pending->Tender);
    pending->Request = std::make_unique<model::TCustomerRegister>();
    model::TCustomerRegister &request = *pending->Request;
    request.Phone = Trimmed(m_member->Phone);
    request.PrintNum = Trimmed(m_printedNum);
    request.Name = Trimmed(m_member->Name);
    request.CategoryId = period.CategoryId;
    request.BranchNum = till.BranchNum;
    request.BranchName = till.BranchName;
    // The centre's record is read back under this number, so every retry has to send the same one.
    request.BillNo = log.VipCardUserLogFid;
    request.MacAddress = till.MachineId;
    request.Birthday = m_member->Birth;
    request.ReceivedAmount = m_money;
    request.LevelId = 0;
    request.PaymentType = pending->Tender;
    request.Operator = Trimmed(m_seller);
    request.PriceType = period.PriceType.empty() ? std::string("DEFAULT") : period.PriceType;
    request.AccountBranchNum = online && till.CentreAccountForOnline ? 99 : till.BranchNum;
    core::LogInfo("操作员2:" + m_seller);

    try {
        // Asked before any payment, so a purchase the centre won't accept ends here with nothing
        // to give back.
        m_parts.MemberCentre()->CheckPurchase(till.BookCode, request);
    } catch (const std::exception &e) {
        core::LogError(std::string("校验升级/续费错误；") + e.what());
        m_parts.Prompt->systemBox("错误", core::Format("校验升级/续费错误！:%s", e.what()), core::SystemIcon::Error);
        return Outcome::Stay;
    }

    // journalled under its number before any money moves
    if (m_parts.Journal) {
        pending->Entry = std::make_unique<params::TMoneyEntry>();
        params::TMoneyEntry &entry = *pending->Entry;
        entry.Kind = kPaidMemberJournalKind;
        entry.DocumentNum = log.VipCardUserLogFid;
        entry.Amount = m_money;
        entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_parts.Clock->Now());
    }
    // Writes the purchase's present state to the journal at the given stage. Without a journal it
    // reports success, so sales work without one; false means that the journal's write threw.
    const auto mark = [&](params::TMoneyStage stage) {
        if (!pending->Entry)
            return true;
        params::TMoneyEntry &entry = *pending->Entry;
        entry.PaymentRef = log.VipCardUserPayNo;
        // an online fee is read back at the payment service under its pay number, by the mode
        // it is paid in
        if (online) {
            entry.Peer = params::cardpeer::kOnlinePayment;
            // A pay mode already in the entry is kept, so later marks don't replace the one set
            // first.
            if (!params::PayModeOf(entry))
                KeepFeePayMode(entry, m_parts.OnlinePayments);
        }
        // Rebuilt at each mark, because PayOnline changes the log and the request in between. The
        // order is fixed: ResolvePaidMemberEntry reads the log at 0 and the request at 1.
        entry.Records.clear();
        entry.Records.push_back(model::CloneOf(log));
        entry.Records.push_back(model::CloneOf(*pending->Request));
        try {
            m_parts.Journal->Mark(entry, stage);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("付费会员单据记录失败：") + e.what());
            return false;
        }
    };
    // An online fee passes through Numbered and InFlight before Done, while other tenders go
    // straight to Done.
    if (online) {
        if (!mark(params::TMoneyStage::Numbered)) {
            // no money is taken that the journal could not keep
            m_parts.Prompt->systemBox("错误", "付费会员单据记录失败，请重试！", core::SystemIcon::Error);
            log.VipCardUserLogFid.clear();
            return Outcome::Stay;
        }
        // The callback runs inside PayOnline once the pay number is known and just before the
        // payment is sent, so the InFlight entry carries the number it is read back under.
        const services::TPeerOutcome payment = PayOnline(*pending, [&] { (void)mark(params::TMoneyStage::InFlight); });
        if (!payment.IsDone()) {
            if (payment.IsUnknown()) {
                // the fee may be taken: the entry stays open under its numbers and is read back
                (void)mark(params::TMoneyStage::Unknown);
                return Outcome::Cancel;
            }
            // The payment is known not to have been made, so there is nothing left to settle and
            // the entry goes.
            if (pending->Entry)
                m_parts.Journal->Remove(*pending->Entry);
            log.VipCardUserLogFid.clear();
            return Outcome::Cancel;
        }
        // Tells Book not to end the purchase when the centre refuses it, since the customer's
        // money is already taken.
        pending->PaidOnline = true;
    }
    // the purchase goes on when the mark fails: the screen itself keeps it until it is booked
    (void)mark(params::TMoneyStage::Done);
    // After this move the local pointer is empty. The mark lambda works through it and must not be
    // called below this line.
    m_pending = std::move(pending);
    // Unless the centre's refusal stood, m_pending is still set after a failed booking, and the
    // next Deliver goes straight to booking.
    if (!Book(*m_pending))
        return Outcome::Stay;
    Finish(*m_pending);
    return Outcome::Ok;
}

services::TPeerOutcome PaidMembershipModel::PayOnline(Pending &pending, const std::function<void()> &calling)
{
    model::TVipCardUserLog &log = *pending.Log;
    const TOnlineFeeParts parts = OnlineFeePartsOf(m_parts);
    TOnlineFeeTexts texts;
    texts.Reverse = "线上支付交易不允许小于0！";
    texts.FailedLog = "在线续费支付支付失败[%s]";
    texts.Failed = "在线续卡支付失败[%s]";
    // Nothing has been sent at this point, so the result is a refusal and not an unknown outcome.
    // Deliver then removes the journal entry.
    if (!m_parts.OnlinePayments || !m_parts.Scheduler || !m_parts.BuildPayOrder) {
        m_parts.Prompt->message("线上结算接口尚未配置！");
        log.VipCardUserLogFid.clear();
        return services::TPeerOutcome::Refused("");
    }
    OnlineFeePayment fee(parts, texts);
    // Without a pay code no payment is started, which again counts as refused.
    if (!fee.AskPayCode(m_money)) {
        log.VipCardUserLogFid.clear();
        return services::TPeerOutcome::Refused("");
    }
    // The pay code settles the actual tender, and it goes to all three holders so that log,
    // request and drawer agree.
    pending.Tender = fee.PayTypeName();
    log.VipCardUserPayment = pending.Tender;
    pending.Request->PaymentType = pending.Tender;
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = m_parts.BuildPayOrder(log, fee.Code(), fee.BankReference());
    } catch (const std::exception &e) {
        m_parts.Prompt->systemBox("提示", core::Format("在线续卡支付失败[%s]", e.what()), core::SystemIcon::Error);
        log.VipCardUserLogFid.clear();
        return services::TPeerOutcome::Refused("");
    }
    // Copied first, because the order is moved into Pay below while its number is still needed for
    // the log lines.
    const std::string orderNo = order->OrderNo;
    log.VipCardUserPayNo = orderNo;
    pending.Request->TransactionNo = orderNo;
    // The log and the request must hold the pay number by now, as the mark behind this call clones
    // both.
    calling();
    const services::TPeerOutcome paid = fee.Pay(std::move(order), m_parts.Till.UserName);
    // Runs whatever the outcome was, so it stands before the outcome is tested.
    if (m_parts.CustomerScreen)
        m_parts.CustomerScreen->CustomerScreenShowOrder(nullptr, false, 0);
    if (!paid.IsDone())
        return paid; // an outcome never learnt keeps the number: the journal reads it back under it
    if (fee.Confirmed()) {
        core::LogInfo(core::Format("在线续卡单据号[%s]收银确认为支付成功。", orderNo));
        if (m_parts.WritePayAdjustLog)
            m_parts.WritePayAdjustLog("在线续卡收银员确认调整为支付成功", orderNo, log.VipCardUserMoney);
    }
    // An amount that is missing or practically zero counts as not stated, and the asked amount
    // stays. If 99.00 was asked and the proof says 95.50, the log and the request both take 95.50.
    if (paid.Proof.Amount && std::fabs(*paid.Proof.Amount) > 0.0001) {
        log.VipCardUserMoney = *paid.Proof.Amount;
        pending.Request->ReceivedAmount = *paid.Proof.Amount;
    }
    if (const std::string &type = fee.PaidTypeName(); !type.empty()) {
        pending.Tender = type;
        log.VipCardUserPayment = type;
        pending.Request->PaymentType = type;
        // The account was looked up for the earlier tender and has to follow the type really paid.
        if (m_parts.AccountBankNum)
            log.AccountBankNum = m_parts.AccountBankNum(type);
    }
    return paid;
}

namespace {

constexpr const char *kNoMemberAnswered = "会员中心未返回会员记录";

//! The booking at the member centre with its read-back; the member's new expiry (0 when the
//! centre gave none) when booked. With `endOnRefusal`, a refusal by the centre's code while no
//! earlier try could have booked it is never posted again, only read back: `refused` is set once
//! a read-back shows nothing booked under the bill's number; one no read-back could check leaves
//! the purchase unknown, for a centre that booked it and answered an error object in place of
//! the member has taken the money.
std::optional<core::TDateTime> BookAtCentre(services::rpc::IMemberRpcService &centre,
                                            platform::ISleeper *sleeper,
                                            const std::string &bookCode,
                                            const model::TCustomerRegister &request,
                                            std::int64_t customerId,
                                            std::string &firstError,
                                            bool endOnRefusal,
                                            bool &refused)
{
    refused = false;
    // Once set it stays set. If the first post times out and the second is refused, the refusal
    // doesn't end the purchase, because the first post may have booked it.
    bool mayBeBooked = false;
    bool refusal = false;
    for (int attempt = 1; attempt <= kBookingTries; ++attempt) {
        try {
            // Each pass after the first waits and reads back before it posts. If the read-back
            // throws, the outer catch ends the pass without a post, so an unclear state doesn't
            // lead to a second booking.
            if (attempt > 1) {
                if (sleeper)
                    sleeper->Sleep(std::chrono::seconds(3));
                const auto record = centre.ReadPurchaseRecord(bookCode, request.BillNo);
                // The member and the bill number must both match, so a record of another purchase
                // isn't taken for this one.
                if (record && record->Uid != 0 && record->CustomerId == customerId && record->BillNo == request.BillNo) {
                    core::LogInfo("远程校验续费/升级成功");
                    return record->ExpireTime;
                }
                if (refusal) {
                    // the centre holds nothing under the bill's number: its refusal stands
                    refused = true;
                    return std::nullopt;
                }
                core::LogInfo(core::Format("开始第[%d]次续费/升级远程保存", attempt));
            }
            std::unique_ptr<model::TCustomerDTO> member;
            try {
                member = centre.Purchase(bookCode, request);
            } catch (const std::exception &e) {
                if (endOnRefusal && !mayBeBooked && services::FailureOutcome(e) == services::EPeerOutcome::Refused) {
                    refusal = true;
                    if (firstError.empty())
                        firstError = e.what();
                    // Skips the error path and lets the read-back at the start of the next pass
                    // decide whether the refusal stands.
                    continue;
                }
                mayBeBooked = true;
                throw;
            }
            // The date may be 0 here. That still counts as booked, unlike an empty result.
            if (member && member->CustomerId == customerId)
                return member->LevelDeadline;
            // a reply without the member proves nothing: the next attempt reads it back first
            mayBeBooked = true;
            if (firstError.empty())
                firstError = kNoMemberAnswered;
            core::LogError(core::Format("第[%d]次续费/升级远程保存未返回会员记录", attempt));
        } catch (const std::exception &e) {
            // The first error is the one the cashier is shown; later ones only reach the log.
            if (firstError.empty())
                firstError = e.what();
            if (attempt > 1)
                core::LogError(core::Format("第[%d]次续费/升级远程保存失败：", attempt) + e.what());
        }
    }
    // No proof either way: refused is still false, so Book keeps the purchase open.
    return std::nullopt;
}

} // namespace

bool PaidMembershipModel::Book(Pending &pending)
{
    model::TVipCardUserLog &log = *pending.Log;
    std::string firstError;
    std::optional<core::TDateTime> expiry;
    bool refused = false;
    try {
        auto centre = m_parts.MemberCentre();
        // Only a purchase not paid online may end on a refusal.
        expiry = BookAtCentre(*centre, m_parts.Sleeper, m_parts.Till.BookCode, *pending.Request, m_member->CustomerId,
                              firstError, !pending.PaidOnline, refused);
    } catch (const std::exception &e) {
        firstError = e.what();
    }
    // An empty value means not booked. A value of 0 means booked without a date and passes on.
    if (!expiry) {
        core::LogError(std::string(pending.Renewal ? "会员续卡失败！" : "会员升级失败！") + firstError);
        m_parts.Prompt->systemBox("错误",
                                  core::Format(pending.Renewal ? "会员续卡失败：%s" : "会员升级失败：%s", firstError),
                                  core::SystemIcon::Error);
        if (refused) {
            // The centre said no and the cashier still holds the money: told once, nothing is
            // kept for a later booking the cashier would not know of.
            if (m_parts.Journal && pending.Entry)
                try {
                    m_parts.Journal->Remove(*pending.Entry);
                } catch (const std::exception &e) {
                    core::LogError(std::string("付费会员单据记录失败：") + e.what());
                }
            // This destroys what the parameter refers to, so neither pending nor log may be used
            // afterwards. The next Deliver starts a new purchase.
            if (m_pending.get() == &pending)
                m_pending.reset();
            return false;
        }
        if (m_parts.Journal && pending.Entry)
            try {
                // The entry stays open with the reason noted, and so does m_pending, so the
                // booking can be retried from either.
                m_parts.Journal->Note(*pending.Entry, firstError);
            } catch (const std::exception &e) {
                core::LogError(std::string("付费会员单据记录失败：") + e.what());
            }
        return false;
    }
    // Without a date from the centre, the forecast made by SelectPeriod stays in the log.
    if (expiry->Value() != 0)
        log.VipCardUserValidDate = *expiry;
    if (m_parts.Journal && pending.Entry) {
        // The entry still holds the log cloned at the last mark, with the old date. Position 0
        // exists because Deliver marks each entry before booking.
        pending.Entry->Records[0] = model::CloneOf(log);
        try {
            // From this stage on ResolvePaidMemberEntry leaves the centre alone and only stores
            // the log at the till.
            m_parts.Journal->Mark(*pending.Entry, params::TMoneyStage::Central);
        } catch (const std::exception &e) {
            core::LogError(std::string("付费会员单据记录失败：") + e.what());
        }
    }
    try {
        // Saving comes before removing: if the save throws, the entry survives and the log can be
        // stored later. The booking counts as successful either way.
        m_parts.SaveLog(log);
        if (m_parts.Journal && pending.Entry)
            m_parts.Journal->Remove(*pending.Entry);
    } catch (const std::exception &e) {
        // booked at the centre: the journal keeps the log for the till's own store
        core::LogError(std::string("付费会员本地保存失败：") + e.what());
    }
    return true;
}

void PaidMembershipModel::Finish(Pending &pending)
{
    const model::TVipCardUserLog &log = *pending.Log;
    if (m_parts.PrintReceipt)
        try {
            // The purchase is already booked, so a printer failure is logged and the success
            // message and drawer still follow.
            m_parts.PrintReceipt(log);
        } catch (const std::exception &e) {
            core::LogError(std::string("打印付费会员凭证失败：") + e.what());
        }
    m_parts.Prompt->message(
        core::Format(pending.Renewal ? "手机号码[%s]续费成功！" : "手机号码[%s]升级成功！", log.VipCardUserPhone), true);
    if (m_parts.Drawer)
        OpenCashDrawerFor(DrawerRule::Standard, pending.Tender, *m_parts.Drawer);
    // Comes last because pending and log both refer into the object released here.
    m_pending.reset();
}

PaidMembershipModel::Outcome PaidMembershipModel::ShowRefunds()
{
    // While a delivery is running no refund screen is opened over it.
    if (m_busy || !m_parts.ShowRefunds)
        return Outcome::Stay;
    return m_parts.ShowRefunds(*m_member) ? Outcome::Ok : Outcome::Stay;
}

void PaidMembershipModel::Close()
{
    if (m_parts.CustomerScreen)
        m_parts.CustomerScreen->CustomerScreenHidePayPrompt();
    // Nothing is undone here: the money was taken, and a journal entry for the purchase remains
    // for a later booking.
    if (m_pending)
        core::LogWarn(core::Format("付费会员单据[%s]已收款未完成登记，留待补登", m_pending->Log->VipCardUserLogFid));
}

bool ReadPaidMemberFromIcCard(const PaidMemberIcParts &parts, std::unique_ptr<model::TCustomerDTO> &member,
                              std::string &printedNum, bool &stop)
{
    // Three results are possible. True fills the member and the printed number; false with stop
    // unset means no card could be read and the caller may ask for the member another way; false
    // with stop set means a card was there but can't be used, and the caller must give up.
    stop = false;
    core::IPrompt &prompt = *parts.Prompt;
    const auto refuse = [&](const std::string &text) {
        prompt.message(text);
        stop = true;
        return false;
    };
    platform::TCardData card;
    std::int32_t state = 0;
    try {
        auto reader = parts.CardService ? parts.CardService() : nullptr;
        if (!reader)
            return false;
        // IsIssuedCard also fills in the state. An ECard passes although it isn't reported as
        // issued, and is checked by its own branch below.
        if (!reader->IsIssuedCard(state) && state != platform::cardstate::ECard)
            return refuse(core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(state)));
        card = reader->ReadCardData(false);
        // An issued card may leave the state at 0; it is given its proper value here.
        if (state == 0)
            state = platform::cardstate::Issued;
    } catch (const std::exception &e) {
        // no card on the reader, or no reader: the member is asked for instead
        core::LogInfo(std::string("付费会员未读取到IC卡：") + e.what());
        return false;
    }
    const int num = card.CenterData.CardUserNum;
    std::unique_ptr<model::TCardUser> user;
    // An ECard is looked up remotely and compared by printed number. Any other card uses the
    // cached user followed by a state check.
    if (state == platform::cardstate::ECard) {
        try {
            user = parts.ReadCardUser(num);
        } catch (const std::exception &e) {
            return refuse(std::string("远程读取会员卡失败！") + e.what());
        }
        if (!user)
            return refuse("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        // The number on the card no longer matches the user's record once a new card has been
        // given out, and the old one stops here.
        if (user->CardUserPrintedNum != card.CenterData.PrintedNum)
            return refuse("该用户已换新卡，旧卡不允许使用！");
    } else {
        try {
            user = parts.ReadMemcacheCardUser(num);
        } catch (const std::exception &e) {
            // Only logged, because user is still null and the next test refuses the card.
            core::LogError(std::string("读取缓存会员卡失败：") + e.what());
        }
        if (!user)
            return refuse("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        // The check receives a clone, so that user is still there for the printed number below.
        if (!parts.CloudCheckCardUserState(model::CloneOf(*user))) {
            stop = true;
            return false;
        }
    }
    try {
        member = parts.ReadMember(num);
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员失败：") + e.what());
    }
    if (!member)
        return refuse("当前消费卡用户找不到对应的会员！");
    if (parts.RequirePhoneAndLevel && (member->Phone.empty() || member->Level == 0))
        return refuse("当前会员卡未绑定手机号码或未设置等级，无法录入！");
    // The record's number wins, and the card's own number is used only when the record has none.
    printedNum = user->CardUserPrintedNum.empty() ? card.CenterData.PrintedNum : user->CardUserPrintedNum;
    return true;
}

int ShowPaidMembershipForm(const std::string &, const PaidMembershipParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    std::unique_ptr<model::TCustomerDTO> member;
    std::string printedNum;
    bool stop = false;
    // The card reader comes first. Manual input is offered only when no card could be read; a card
    // that was refused ends the form.
    if (!parts.ReadIcMember || !parts.ReadIcMember(member, printedNum, stop)) {
        if (stop)
            return 2;
        // A failed read may have left values behind, and they must not mix with the member entered
        // next.
        member.reset();
        printedNum.clear();
        if (!parts.InputMember || !parts.InputMember(member, printedNum) || !member)
            return 2;
    }
    if (!member)
        return 2;
    // Tested here for both sources, since the card path checks it only on request.
    if (member->Phone.empty() || member->Level == 0) {
        prompt.message("当前会员卡未绑定手机号码或未设置等级，无法录入！");
        return 2;
    }
    PaidMembershipModel model(parts, std::move(member), printedNum);
    model.Show();
    const int result = parts.RunScreen ? parts.RunScreen(model) : 2;
    model.Close();
    // Any result other than 1, a missing RunScreen included, is reported as 2.
    return result == 1 ? 1 : 2;
}

// Finishes a purchase the screen left open, in the order payment, centre, till. Pending leaves the
// entry for another run, and an exception from the centre's purchase or from saving goes to the
// caller.
params::TMoneyResolution ResolvePaidMemberEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                  services::rpc::IMemberRpcService &centre,
                                                  const std::function<void(const model::TVipCardUserLog &log)> &saveLog,
                                                  const params::TPaymentReadBack &readBackPayment)
{
    auto *log = entry.RecordAs<model::TVipCardUserLog>(0);
    auto *request = entry.RecordAs<model::TCustomerRegister>(1);
    if (!log || !request) {
        params::NoteCheckedByHand(entry, journal, "付费会员单据不完整");
        return params::TMoneyResolution::Pending;
    }
    // only an online fee's payment is ever left in flight: an entry written without its peer is one
    if (params::MayHaveMoved(entry.Stage) && entry.Peer.empty())
        entry.Peer = params::cardpeer::kOnlinePayment;
    // A value here means the payment side has already decided the entry's fate for this run. Only
    // without one does the booking go on.
    if (const auto settled = params::ReadBackPaymentFirst(entry, journal, readBackPayment))
        return *settled;
    // An entry at Central is already booked, so only the till's own copy is still to be saved.
    if (entry.Stage != params::TMoneyStage::Central) {
        // the centre's record under the bill number; a read that fails cannot tell (a manager's
        // finding answers for it: the closing by hand)
        std::unique_ptr<model::TCustomerPurchase> record;
        std::string why;
        const services::EHeld held = services::ReadBack(
            [&]() -> std::optional<bool> {
                record = centre.ReadPurchaseRecord(log->SystemBookCode, request->BillNo);
                return record && record->Uid != 0 && record->BillNo == request->BillNo;
            },
            &why);
        if (held == services::EHeld::CannotTell) {
            journal.Note(entry, why);
            core::LogError(core::Format("付费会员单据[%s]远程校验失败：%s", request->BillNo, why));
            return params::TMoneyResolution::Pending;
        }
        // Only a clear answer that the centre holds nothing leads to a post; posting on a failed
        // read could book the purchase twice.
        if (held == services::EHeld::NotHeld) {
            const auto member = centre.Purchase(log->SystemBookCode, *request);
            if (!member) {
                // a reply without the member proves nothing: the next run reads it back first
                journal.Note(entry, kNoMemberAnswered);
                return params::TMoneyResolution::Pending;
            }
            if (member->LevelDeadline.Value() != 0)
                log->VipCardUserValidDate = member->LevelDeadline;
        } else if (record && record->ExpireTime.Value() != 0) {
            log->VipCardUserValidDate = record->ExpireTime;
        }
        // Marked before the local save. If saveLog throws, the next run starts at this stage and
        // doesn't post the purchase again.
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    // the till's copy is what its shift's figures count
    (void)params::BookIntoOpenShift(entry, log->ShiftTableBizday, log->ShiftTableNum, params::OpenShiftOfTill(),
                                    "付费会员");
    // The log already carries the centre's date if one was given. The entry isn't removed here;
    // Completed tells the caller that it is done.
    saveLog(*log);
    return params::TMoneyResolution::Completed;
}

} // namespace cards
