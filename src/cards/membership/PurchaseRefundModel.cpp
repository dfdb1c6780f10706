#include "cards/membership/PurchaseRefundModel.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/CompletionShift.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlineChannel.h"
#include "platform/Sleeper.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/MemberRpcService.h"

#include <chrono>
#include <typeinfo>

namespace cards {

namespace {

constexpr int kCancelTries = 3;
constexpr const char *kPaidRefundUnconfirmed = "付费会员退款结果未确认";

void NoteQuietly(const params::TMoneyJournal *journal, params::TMoneyEntry &entry, const std::string &error)
{
    if (!journal)
        return;
    try {
        journal->Note(entry, error);
    } catch (const std::exception &e) {
        core::LogError(std::string("付费会员退款记录失败：") + e.what());
    }
}

void MarkQuietly(const params::TMoneyJournal *journal, params::TMoneyEntry &entry, params::TMoneyStage stage)
{
    if (!journal)
        return;
    try {
        journal->Mark(entry, stage);
    } catch (const std::exception &e) {
        core::LogError(std::string("付费会员退款记录失败：") + e.what());
    }
}

//! The centre's cancel of a purchase; after a failed try the refund check tells whether it went
//! through (the purchase then no longer refundable). With `endOnRefusal`, a first try the centre
//! refuses by its code ends the cancel with `refused` set: nothing went through.
bool CancelPurchase(services::rpc::IMemberRpcService &centre, platform::ISleeper *sleeper, const std::string &bookCode,
                    const std::string &uid, const std::string &operatorName, std::string &error, bool endOnRefusal,
                    bool &refused)
{
    refused = false;
    for (int attempt = 1; attempt <= kCancelTries; ++attempt) {
        try {
            if (attempt > 1) {
                if (sleeper)
                    sleeper->Sleep(std::chrono::seconds(3));
                if (centre.CheckRefundPurchase(bookCode, uid)->Uid == 0) {
                    core::LogInfo(core::Format("付费会员记录[%s]远程校验退款成功", uid));
                    return true;
                }
            }
            centre.RefundPurchase(uid, operatorName);
            return true;
        } catch (const std::exception &e) {
            if (error.empty())
                error = e.what();
            if (endOnRefusal && attempt == 1 && services::FailureOutcome(e) == services::EPeerOutcome::Refused) {
                refused = true;
                return false;
            }
        }
    }
    return false;
}

//! A cash refund whose cancel at the centre may have gone through: its number and amount.
constexpr const char *kCashRefundUnknown =
    "\r\n付费会员退款单[%s]金额[%.2f]会员中心尚未确认是否退款，请勿付款；系统将按此单号向会员中心核实！";

} // namespace

PurchaseRefundModel::PurchaseRefundModel(const PurchaseRefundParts &parts, const model::TCustomerDTO &member)
    : m_parts(parts)
    , m_member(member)
{}

PurchaseRefundModel::~PurchaseRefundModel() = default;

void PurchaseRefundModel::Show()
{
    m_rows.clear();
    std::unique_ptr<model::TCustomerPurchaseArray> list;
    try {
        list = m_parts.MemberCentre()->FindPurchaseRecords(m_parts.Till.BookCode, std::to_string(m_member.CustomerId));
    } catch (const std::exception &e) {
        core::LogError(std::string("读取付费会员记录失败：") + e.what());
    }
    for (int i = 0; list && i < list->Count(); ++i) {
        Row row;
        row.Purchase = model::CloneOf(*list->GetItems(i));
        if (m_parts.FindLevel)
            if (const std::optional<PaidLevel> level = m_parts.FindLevel(row.Purchase->LevelId)) {
                row.LevelName = level->Name;
                for (const PaidPeriod &period : level->Periods)
                    if (period.CategoryId == row.Purchase->CategoryId)
                        row.PeriodKind = period.Kind;
            }
        m_rows.push_back(std::move(row));
    }
    if (m_rows.empty())
        m_rows.emplace_back();
    m_selected = 0;
}

void PurchaseRefundModel::Select(int row)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_selected = row;
}

void PurchaseRefundModel::Down()
{
    Select(m_selected + 1);
}

void PurchaseRefundModel::Up()
{
    Select(m_selected - 1);
}

std::vector<std::string> PurchaseRefundModel::RowTexts(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[row].Purchase)
        return std::vector<std::string>(7);
    const Row &r = m_rows[row];
    const model::TCustomerPurchase &p = *r.Purchase;
    return {r.LevelName,
            r.PeriodKind,
            core::FormatDateTime("yyyy-mm-dd hh:nn:ss", p.BillTime),
            core::Format("%.2f", p.ReceivedMoney),
            p.PaymentType,
            core::FormatDateTime("yyyy-mm-dd", p.StartTime),
            core::FormatDateTime("yyyy-mm-dd", p.ExpireTime)};
}

bool PurchaseRefundModel::PendingRefundOf(std::int64_t uid) const
{
    if (!m_parts.Journal)
        return false;
    for (const auto &file : m_parts.Journal->Files()) {
        try {
            const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (entry.Kind != kPaidMemberRefundJournalKind)
                continue;
            if (const auto *purchase = entry.RecordAs<model::TCustomerPurchase>(1); purchase && purchase->Uid == uid)
                return true;
        } catch (const std::exception &) {
            // an unreadable file is the resolver's to set aside
        }
    }
    return false;
}

bool PurchaseRefundModel::Refund()
{
    if (m_busy || m_selected < 0 || m_selected >= static_cast<int>(m_rows.size()) || !m_rows[m_selected].Purchase)
        return false;
    m_busy = true;
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    core::IPrompt &prompt = *m_parts.Prompt;
    const Row &row = m_rows[m_selected];
    const std::string uid = std::to_string(row.Purchase->Uid);

    if (PendingRefundOf(row.Purchase->Uid)) {
        prompt.message("该付费会员记录的退款尚未完成登记，不能再次退款！");
        return false;
    }
    std::unique_ptr<model::TCustomerPurchase> refundable;
    try {
        refundable = m_parts.MemberCentre()->CheckRefundPurchase(m_parts.Till.BookCode, uid);
    } catch (const std::exception &e) {
        core::LogError(std::string("付费会员记录失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("付费会员记录查询异常！:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    if (!refundable || refundable->Uid == 0) {
        prompt.message("未找到云端的付费会员记录");
        return false;
    }
    const model::TCustomerPurchase &purchase = *row.Purchase;
    const double amount = refundable->RefundMoney;
    if (!prompt.confirm(core::Format("本次退款金额为%.2f元，付款方式为%s, 确认要退款吗？", amount, purchase.PaymentType)))
        return false;

    const PaidMemberTill &till = m_parts.Till;
    auto log = std::make_unique<model::TVipCardUserLog>();
    log->SystemBookCode = till.BookCode;
    log->BranchNum = till.BranchNum;
    log->ShiftTableBizday = till.Bizday;
    log->ShiftTableNum = till.ShiftNum;
    log->VipCardUserOperator = till.UserName;
    log->VipCardUserState = 1;
    log->VipCardUserType = "退款";
    log->VipCardUserPayment = purchase.PaymentType;
    log->AccountBankNum = m_parts.AccountBankNum ? m_parts.AccountBankNum(purchase.PaymentType) : 0;
    log->VipCardUserPhone = m_member.Phone;
    log->VipCardUserName = m_member.Name;
    log->VipCardUserMoney = -amount;
    log->VipCardUserLevel = purchase.LevelId;
    log->VipCardUserCategory = purchase.CategoryId;
    log->VipCardUserLevelName = row.LevelName;
    log->VipCardUserOldDate = purchase.StartTime;
    log->VipCardUserValidDate = purchase.ExpireTime;
    log->VipCardUserBirthday = m_member.Birth;
    log->VipCardUserSyncFlag = false;
    log->VipCardUserDate = m_parts.Clock->Now();

    // numbered and journalled before any money goes back
    try {
        log->VipCardUserLogFid = m_parts.NextLogKey(till.Bizday);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成会员单据号失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("生成会员号失败！:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    params::TMoneyEntry entry;
    entry.Kind = kPaidMemberRefundJournalKind;
    entry.DocumentNum = log->VipCardUserLogFid;
    entry.PaymentRef = purchase.TransactionNo;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_parts.Clock->Now());
    entry.Records.push_back(model::CloneOf(*log));
    entry.Records.push_back(model::CloneOf(purchase));
    MarkQuietly(m_parts.Journal, entry, params::TMoneyStage::Numbered);

    const bool online = !purchase.TransactionNo.empty() && m_parts.IsOnlineTender &&
                        m_parts.IsOnlineTender(purchase.PaymentType);
    if (online) {
        params::TTerminalAnswer refund;
        std::unique_ptr<model::TPosOrder> order;
        try {
            order = m_parts.BuildRefundOrder(*log, purchase.TransactionNo);
        } catch (const std::exception &e) {
            refund.Message = e.what();
        }
        if (order && m_parts.RefundOnline) {
            entry.RefundPayNo = params::OrderPayNumber(*order);
            try {
                if (m_parts.NewRefundNo)
                    entry.RefundNo = m_parts.NewRefundNo(entry.RefundPayNo);
            } catch (const std::exception &e) {
                core::LogError(std::string("生成退款单号失败：") + e.what());
            }
            if (entry.RefundNo.empty())
                refund.Message = "生成退款单号失败";
        }
        if (order && m_parts.RefundOnline && !entry.RefundNo.empty()) {
            // in flight under the refund's own number before it goes out: a stop inside the
            // call leaves it to be read back under that number, never sent again
            entry.Peer = params::cardpeer::kOnlinePayment;
            entry.Amount = amount;
            if (m_parts.Journal) {
                try {
                    m_parts.Journal->Mark(entry, params::TMoneyStage::InFlight);
                } catch (const std::exception &e) {
                    // without the refund in its entry nothing may go out
                    core::LogError(std::string("付费会员退款记录失败：") + e.what());
                    prompt.systemBox("提示", purchase.PaymentType + core::Format("退款失败[%s]", services::CashierFailureText(e)),
                                     core::SystemIcon::Error);
                    return false;
                }
            }
            try {
                refund = m_parts.RefundOnline(*order, purchase.PaymentType, entry.RefundNo);
            } catch (const std::exception &e) {
                // the channel raised after the refund may have gone out
                refund.Outcome = services::TPeerOutcome::OfFailure(e);
                refund.Message = e.what();
            }
        }
        if (refund.Outcome.IsRefused() && !refund.Outcome.NotSent && !entry.RefundNo.empty()) {
            // a refusal is read back under the refund's number before it is believed: a payout
            // booked behind it went back, and one the read-back cannot tell of may have (one that
            // never left the till paid nothing out)
            const services::TPeerOutcome seen = m_parts.ReadBackRefund
                                                    ? m_parts.ReadBackRefund(entry.RefundPayNo, entry.RefundNo)
                                                    : services::TPeerOutcome::Unknown("退款结果无法查询");
            if (seen.IsDone()) {
                core::LogInfo(core::Format("付费会员退款[%s]回查已退款", entry.RefundNo));
                refund.Outcome = services::TPeerOutcome::Done({entry.RefundNo, std::nullopt, {}});
            } else if (seen.IsUnknown()) {
                core::LogWarn(core::Format("付费会员退款[%s]被拒绝，回查无法确认：%s", entry.RefundNo, seen.Reason));
                refund.Outcome = services::TPeerOutcome::Unknown(refund.Message);
            }
        }
        if (refund.Outcome.IsUnknown()) {
            // sent, its result not known: the entry stays with the refund's number so the refund
            // is never sent again and the resolver asks the payment service under that number
            core::LogError(purchase.PaymentType
                           + core::Format("退款[%s]结果未确认[%s]！", entry.RefundNo, refund.Message));
            NoteQuietly(m_parts.Journal, entry, kPaidRefundUnconfirmed);
            prompt.message(core::Format("付费会员退款[%s]金额[%.2f]结果获取异常，请到交易查询中确认结果！",
                                        entry.RefundNo, amount));
            return false;
        }
        if (!refund.Paid()) {
            core::LogError(purchase.PaymentType + core::Format("退款失败[%s]！", refund.Message));
            prompt.systemBox("提示", purchase.PaymentType + core::Format("退款失败[%s]", refund.Message),
                             core::SystemIcon::Error);
            if (m_parts.Journal)
                m_parts.Journal->Remove(entry);
            return false;
        }
        MarkQuietly(m_parts.Journal, entry, params::TMoneyStage::Done);
    }

    std::string error;
    bool cancelled = false;
    bool refused = false;
    // a cash refund's cancel may go through from its first byte on: in flight under its number
    if (!online)
        MarkQuietly(m_parts.Journal, entry, params::TMoneyStage::InFlight);
    try {
        cancelled = CancelPurchase(*m_parts.MemberCentre(), m_parts.Sleeper, till.BookCode, uid, till.UserName, error,
                                   !online, refused);
    } catch (const std::exception &e) {
        error = e.what();
    }
    if (!cancelled) {
        core::LogError("会员退款失败！\n" + error);
        if (online || !refused) {
            // paid out, or the centre may have cancelled it: left for the resolver, which reads
            // it back before anything is sent or paid again
            NoteQuietly(m_parts.Journal, entry, error);
            prompt.systemBox("错误",
                             core::Format("会员退款失败：%s", error)
                                 + (online ? std::string()
                                           : core::Format(kCashRefundUnknown, entry.DocumentNum, amount)),
                             core::SystemIcon::Error);
        } else {
            prompt.systemBox("错误", core::Format("会员退款失败：%s", error), core::SystemIcon::Error);
            if (m_parts.Journal)
                m_parts.Journal->Remove(entry);
        }
        return false;
    }
    MarkQuietly(m_parts.Journal, entry, params::TMoneyStage::Central);
    try {
        m_parts.SaveLog(*log);
        if (m_parts.Journal)
            m_parts.Journal->Remove(entry);
    } catch (const std::exception &e) {
        core::LogError(std::string("付费会员退款本地保存失败：") + e.what());
    }
    if (m_parts.PrintReceipt)
        try {
            m_parts.PrintReceipt(*log);
        } catch (const std::exception &e) {
            core::LogError(std::string("打印付费会员退款凭证失败：") + e.what());
        }
    return true;
}

bool ShowPurchaseRecordsForm(const model::TCustomerDTO &member, const PurchaseRefundParts &parts)
{
    PurchaseRefundModel model(parts, member);
    model.Show();
    return parts.RunList && parts.RunList(model) == 1;
}

params::TMoneyResolution ResolvePaidMemberRefundEntry(params::TMoneyEntry &entry,
                                                        const params::TMoneyJournal &journal,
                                                        services::rpc::IMemberRpcService &centre,
                                                        const std::function<void(const model::TVipCardUserLog &log)> &saveLog,
                                                        const PaidRefundReadBack &readBackRefund,
                                                        const params::TRefundAgain &refundAgain)
{
    auto *log = entry.RecordAs<model::TVipCardUserLog>(0);
    auto *purchase = entry.RecordAs<model::TCustomerPurchase>(1);
    if (!log || !purchase) {
        params::NoteCheckedByHand(entry, journal, "付费会员退款记录不完整");
        return params::TMoneyResolution::Pending;
    }
    if (params::MayHaveMoved(entry.Stage) && entry.Peer != params::cardpeer::kOnlinePayment) {
        // a cash refund's cancel went out unanswered: the centre's refund check tells whether it
        // went through; nothing is sent again from here
        const std::string uid = std::to_string(purchase->Uid);
        const auto still = centre.CheckRefundPurchase(log->SystemBookCode, uid);
        if (still && still->Uid != 0) {
            core::LogInfo(core::Format("付费会员退款[%s]回查未退款，已取消", entry.DocumentNum));
            return params::TMoneyResolution::Done;
        }
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    // numbered, nothing was sent: a cash refund's cancel and an online payout both go out only in
    // flight under their numbers, so no money moved
    if (entry.Stage == params::TMoneyStage::Numbered)
        return params::TMoneyResolution::Done;
    if (params::MayHaveMoved(entry.Stage)) {
        // the payout went out unanswered: the payment service's read-back under its refund
        // number settles it; while it cannot tell, the entry stays for the cashier
        // a manager's finding (the closing by hand) answers for a read-back that cannot tell
        const services::TPeerOutcome seen = services::WithStandIn(
            readBackRefund && !entry.RefundNo.empty() ? readBackRefund(entry.RefundPayNo, entry.RefundNo)
                                                      : services::TPeerOutcome::Unknown(kPaidRefundUnconfirmed));
        // the cancel and the log booked on a person's word that the payout went back: only the
        // payout is owed
        if (const std::optional<params::TMoneyResolution> owed = params::RefundFoundGivenAnswered(
                services::HeldOf(seen.Kind), entry, journal, refundAgain, core::Format("付费会员退款[%s]", entry.RefundNo)))
            return *owed;
        if (seen.IsRefused()) {
            core::LogWarn(core::Format("付费会员退款[%s]回查未退款，撤销该退款", entry.RefundNo));
            return params::TMoneyResolution::Done;
        }
        if (seen.IsUnknown()) {
            journal.Note(entry, kPaidRefundUnconfirmed);
            return params::TMoneyResolution::Pending;
        }
        core::LogInfo(core::Format("付费会员退款[%s]回查已退款", entry.RefundNo));
        journal.Mark(entry, params::TMoneyStage::Done);
    }
    if (entry.Stage == params::TMoneyStage::Done) {
        const std::string uid = std::to_string(purchase->Uid);
        if (centre.CheckRefundPurchase(log->SystemBookCode, uid)->Uid != 0)
            centre.RefundPurchase(uid, log->VipCardUserOperator);
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    // the till's copy is what its shift's figures count
    (void)params::BookIntoOpenShift(entry, log->ShiftTableBizday, log->ShiftTableNum, params::OpenShiftOfTill(),
                                    "付费会员退款");
    saveLog(*log);
    return params::TMoneyResolution::Completed;
}

params::TRefundAgain PaidMemberRefundAgain(
    std::function<std::unique_ptr<model::TPosOrder>(const model::TVipCardUserLog &log, const std::string &orderNo)> build,
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        refund)
{
    return [build = std::move(build), refund = std::move(refund)](const params::TMoneyEntry &entry) {
        const auto *log = entry.RecordAs<model::TVipCardUserLog>(0);
        const auto *purchase = entry.RecordAs<model::TCustomerPurchase>(1);
        if (!log || !purchase || !build || !refund)
            return services::TPeerOutcome::Refused("付费会员退款无法补退");
        std::unique_ptr<model::TPosOrder> order = build(*log, purchase->TransactionNo);
        if (!order)
            return services::TPeerOutcome::Refused("付费会员退款无法补退");
        return refund(*order, purchase->PaymentType, entry.RefundNo).Outcome;
    };
}

} // namespace cards

namespace cards {
namespace {

//! A paid membership's money given back through the payment channel cannot be taken back: a finding
//! that it was not given waits for the channel's own read-back of the refund.
const bool kPaidMemberRefundWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kPaidMemberRefundJournalKind);
    return true;
}();

} // namespace
} // namespace cards
