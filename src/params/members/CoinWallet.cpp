/*
 * Books the wallet movements of one order: a withdrawal for each payment made from the wallet,
 * then a deposit for the change put into it, with the signs turned round when the order is
 * reversed. PostOrderCoinWallet fills two records per movement, one for the member centre and one
 * for the local store, and hands them to WalletPoster. That class writes a journal entry, posts,
 * and then saves locally with a flag telling whether the post was confirmed. A failed post or save
 * is logged and does not keep the next movement from being tried.
 */
#include "params/members/CoinWallet.h"

#include "core/Format.h"
#include "params/members/CardLookups.h"
#include "params/session/SessionState.h"
#include "services/rpc/MemberRpcService.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "model/runtime/CloneOf.h"
#include "platform/ProgramDir.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <optional>

namespace params {

namespace {

using namespace std::chrono_literals;

constexpr const char *kWalletPayment = "零钱包";
// Counts the attempts after the first, so two means three tries in all. It serves both the local
// save and the post of a deposit.
constexpr int kMoreAttempts = 2;

// An id of "0" counts as no member, just like an empty one.
bool WalletHasMember(const std::string &customerId)
{
    return !customerId.empty() && customerId != "0";
}

//! The number of a movement the member centre has not given one: unique on this till, within
//! the 25 characters of a card change number.
std::string LocalChangeNumber(const core::IClock &clock)
{
    static std::atomic<unsigned> serial{0};
    // The length is fixed at 20: "L", 17 digits of time down to the millisecond, and two digits of
    // serial. The serial keeps numbers made within one millisecond apart, and the remainder by 100
    // holds it to two digits, so 7 becomes "07" and 100 starts again at "00".
    return core::Format("L%s%02u", core::FormatDateTime("yyyymmddhhnnsszzz", clock.Now()), serial++ % 100);
}

// Carries one movement at a time from journal to post to local save. It keeps references to the
// order and the ports, so it must not outlive the call that made it.
class WalletPoster
{
public:
    WalletPoster(model::TPosOrder &order, const CoinWalletPorts &ports)
        : m_order(order)
        , m_ports(ports)
        , m_log(Session().Log())
    {}

    //! One movement: the post (with `postRetries` more attempts), then the local save.
    void Post(model::TCoinWalletDetail &detail, model::TCardChange &change, int postRetries)
    {
        bool unknown = false;
        const std::optional<std::string> id = PostDetail(detail, postRetries, unknown);
        if (!id && unknown)
            m_log.LogError(core::Format("单据[%s]零钱包[%s %.2f]上传结果未知，不再重发，待核实", m_order.OrderNo,
                                        change.CardChangeType, change.CardChangeMoney));
        // An unknown outcome comes through here as well as a refusal: both are saved under a local
        // number as not uploaded. What tells them apart afterwards is the extra log line and the
        // journal entry that stays.
        if (!id) {
            change.CardChangeFid = LocalChangeNumber(m_ports.Clock);
            change.CardChangeSynchFlag = false;
            m_log.LogError(core::Format("单据[%s]零钱包[%s %.2f]未能上传会员中心，已存为未上传的零钱包记录", m_order.OrderNo,
                                        change.CardChangeType, change.CardChangeMoney));
            Save(change);
            return;
        }
        change.CardChangeFid = *id;
        change.CardChangeSynchFlag = true;
        // The order's balance moves only when the centre gave a number and the local save worked.
        // The amount is signed, so a withdrawal of 5.00 lowers the balance by 5.00.
        if (Save(change))
            m_order.CardChangeBalance += detail.Money;
    }

private:
    //! The movement's journal entry, written before its first post under its bill number.
    params::TMoneyEntry JournalEntry(const model::TCoinWalletDetail &detail) const
    {
        params::TMoneyEntry entry;
        entry.Kind = kCoinWalletJournalKind;
        // The type keeps the withdrawal and the deposit of one order apart, and the bill number's
        // "R" sets a reversal apart from the sale: order 1001 gives "1001-INCREASE" and, when
        // reversed, "1001R-INCREASE".
        entry.DocumentNum = detail.BillNum + "-" + detail.CoinWalletType;
        entry.Peer = "member centre";
        entry.Amount = detail.Money;
        // Written as in flight before anything is sent, so a program that stops during the post
        // leaves a trace of the movement.
        entry.Stage = TMoneyStage::InFlight;
        entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ports.Clock.Now());
        // The entry gets its own copy, independent of the caller's record.
        entry.Records.push_back(model::CloneOf(detail));
        return entry;
    }

    //! The post, tried again only after the centre's proven refusal: a post whose reply proves
    //! nothing may have moved the wallet, and the centre has no read-back of a movement, so it
    //! is never sent again (`unknown`); its journal entry stays and is named at the login.
    std::optional<std::string> PostDetail(const model::TCoinWalletDetail &detail, int retries, bool &unknown)
    {
        // Used when the ports bring no journal. It is a named local so that the reference below
        // stays valid through the whole function.
        const TMoneyJournal own(platform::ProgramDir());
        const TMoneyJournal &journal = m_ports.Journal ? *m_ports.Journal : own;
        TMoneyEntry entry = JournalEntry(detail);
        try {
            journal.Write(entry);
        } catch (const std::exception &e) {
            // nothing goes out that the journal could not keep
            m_log.LogError(std::string("零钱包日志写入失败：") + e.what());
            // Returns with the outcome not marked unknown, because no post was made; the movement
            // is then saved as not uploaded.
            return std::nullopt;
        }
        std::string failure;
        // With 0 retries there is one post, with 2 there are up to three, each sending the same
        // record under the same bill number.
        for (int attempt = 1; attempt <= retries + 1; ++attempt) {
            if (attempt > 1) {
                m_ports.Sleep(500ms);
                m_log.LogInfo(core::Format("开始第[%d]次零钱包上传", attempt));
            }
            try {
                std::string id = m_ports.Members.AddCoinWalletDetail(Session().BookCode(), detail);
                if (id.empty()) {
                    // a reply without the movement's number (a result code in its place) proves
                    // neither that the wallet moved nor that it did not
                    failure = "会员中心未返回零钱包记录号";
                    m_log.LogError("零钱包上传结果未知：" + failure);
                    unknown = true;
                    break;
                }
                journal.Remove(entry);
                return id;
            } catch (const std::exception &e) {
                failure = e.what();
                m_log.LogError((attempt == 1 ? std::string("零钱包上传失败：") : core::Format("第[%d]次零钱包上传：", attempt))
                               + failure);
                // A refusal lets the loop go on, while an unknown outcome ends it at once. With
                // two retries, a refusal followed by an unknown outcome makes two posts and the
                // third is not sent.
                if (services::TPeerOutcome::OfFailure(e).IsUnknown()) {
                    unknown = true;
                    break;
                }
            }
        }
        if (unknown) {
            try {
                // The entry already exists as in flight; it is written again with the new stage
                // and the last error, so that whoever checks it later sees why it is open.
                entry.Stage = TMoneyStage::Unknown;
                entry.LastError = failure;
                journal.Write(entry);
            } catch (const std::exception &e) {
                m_log.LogError(std::string("零钱包日志写入失败：") + e.what());
            }
        } else {
            // Reached when the attempts ended without an unknown outcome, so there is no open
            // movement left to follow up.
            journal.Remove(entry);
        }
        return std::nullopt;
    }

    //! The local save, tried again twice 500 ms apart; never the post.
    bool Save(const model::TCardChange &change)
    {
        for (int attempt = 1; attempt <= kMoreAttempts + 1; ++attempt) {
            if (attempt > 1) {
                m_ports.Sleep(500ms);
                m_log.LogInfo(core::Format("开始第[%d]次零钱包保存", attempt));
            }
            try {
                // The port reports failure by throwing; coming back normally counts as saved. At
                // most three tries are made, with two pauses between them.
                m_ports.SaveCardChange(change);
                return true;
            } catch (const std::exception &e) {
                m_log.LogError((attempt == 1 ? std::string("零钱包上传失败：") : core::Format("第[%d]次零钱包保存：", attempt))
                               + e.what());
            }
        }
        m_log.LogError(core::Format("单据[%s]零钱包记录保存失败", m_order.OrderNo));
        return false;
    }

    model::TPosOrder &m_order;
    const CoinWalletPorts &m_ports;
    services::ILogContext &m_log;
};

// Fills what the two kinds of movement share. The number and the upload flag are left to Post,
// which sets them before the save because they depend on the centre's answer.
void FillChange(model::TCardChange &change, const model::TPosOrder &order, const CoinWalletPorts &ports,
                const char *type, double money, int shiftNum, const std::string &bizday)
{
    // The record is tied to the member through CustomerId, not to a card.
    change.CardUserNum = 0;
    change.SystemBookCode = Session().BookCode();
    change.BranchNum = Session().BranchNum();
    change.ShiftTableNum = shiftNum;
    change.ShiftTableBizday = bizday;
    change.CardChangeDate = ports.Clock.Now();
    change.CardChangeType = type;
    change.CardChangeMoney = money;
    change.CardChangeMemo = order.OrderNo;
    change.CardChangeOperator = order.OrderPayee;
    change.CardChangeMachine = ports.MachineId;
    change.CustomerId = order.CustomerId;
}

// Type, amount, bill number and memo are left to the caller, since they differ by kind of movement
// and by direction.
void FillDetail(model::TCoinWalletDetail &detail, const model::TPosOrder &order, const CoinWalletPorts &ports,
                int shiftNum, const std::string &bizday)
{
    detail.CustomerId = order.CustomerId;
    detail.BranchNum = Session().BranchNum();
    detail.ShiftTableNum = shiftNum;
    detail.ShiftTableBizday = bizday;
    detail.CreatedAt = ports.Clock.Now();
    detail.Operator = order.OrderPayee;
    detail.Machine = ports.MachineId;
}

} // namespace

void PostOrderCoinWallet(model::TPosOrder &order, bool reverse, const CoinWalletPorts &ports)
{
    // Without a member, or while card changes are not migrated to the customer, nothing is
    // journalled, posted or saved.
    if (!WalletHasMember(order.CustomerId) || !IsCardChangeMigrateToCustomer())
        return;
    WalletPoster poster(order, ports);

    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentPayBy != kWalletPayment)
            continue;
        model::TCardChange change;
        // The sign follows the wallet: a payment of 5.00 is recorded as -5.00 on the sale and
        // +5.00 on the reversal. The shift comes from the payment itself, whereas the deposit
        // below uses the order's.
        FillChange(change, order, ports, "取零钱包", reverse ? p.PaymentMoney : -p.PaymentMoney, p.ShiftTableNum,
                   p.ShiftTableBizday);
        model::TCoinWalletDetail detail;
        FillDetail(detail, order, ports, p.ShiftTableNum, p.ShiftTableBizday);
        detail.CoinWalletType = "DECREASE";
        // The type stays "DECREASE" in both directions; the sign of the amount, the scene and the
        // "R" on the bill number mark the reversal.
        if (reverse) {
            detail.Money = p.PaymentMoney;
            detail.BillNum = order.OrderNo + "R";
            detail.Scene = "CONSUME_REFUND_INCREASE";
            detail.Memo = "反结账存入";
        } else {
            detail.Money = -p.PaymentMoney;
            detail.BillNum = order.OrderNo;
            detail.Memo = "支付取出";
        }
        // A withdrawal is posted once and not repeated, even after a clear refusal.
        poster.Post(detail, change, 0);
    }

    // The amount is a double, so a remnant far below one cent counts as zero. The absolute value
    // lets a negative amount through as well.
    if (std::fabs(order.OrderCardChange) > 0.001) {
        const double stored = order.OrderCardChange;
        model::TCardChange change;
        FillChange(change, order, ports, "存零钱包", reverse ? -stored : stored, order.ShiftTableNum,
                   order.ShiftTableBizDay);
        model::TCoinWalletDetail detail;
        FillDetail(detail, order, ports, order.ShiftTableNum, order.ShiftTableBizDay);
        detail.CoinWalletType = "INCREASE";
        // Change of 0.30 put into the wallet is +0.30 on the sale and -0.30 on the reversal,
        // matching the sign in the local record.
        detail.Money = reverse ? -stored : stored;
        detail.BillNum = reverse ? order.OrderNo + "R" : order.OrderNo;
        detail.Memo = reverse ? "反结账取出" : "销售单存入";
        // Unlike the withdrawal, a refused deposit is tried up to two more times.
        poster.Post(detail, change, kMoreAttempts);
    }
}

} // namespace params
