#include "calc/coupons/PlatformCouponTrace.h"

#include "calc/LineKinds.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <exception>
#include <utility>

namespace calc::coupons {

namespace {

using nlohmann::json;

//! What the login did with a traced coupon whose redemption no longer stands.
constexpr const char *kCancelledText = "券已退回顾客";
constexpr const char *kGivenBackText = "单据未结算，核销已撤销，券已退回顾客";
constexpr const char *kTakenOffText = "单据已结算但未用此券，核销已撤销，券已退回顾客";

json TraceDocument(const std::string &number, const TTracedCoupon &coupon, bool deposit)
{
    // "couponMoney" is the money the login names the coupon with
    json document = {{"relateOrderNo", number},       {"ticketPrintNum", coupon.Code}, {"teamType", coupon.Platform},
                     {"grouponType", coupon.GrouponType}, {"couponMoney", coupon.Money},  {"deposit", deposit}};
    if (coupon.GivesBack)
        document["givesBack"] = true;
    return document;
}

std::string Text(const json &document, const char *key)
{
    const auto found = document.find(key);
    return found != document.end() && found->is_string() ? found->get<std::string>() : std::string();
}

class TCouponRoadRun
{
public:
    TCouponRoadRun(const TPlatformCouponRoadParts &parts, params::PendingDocumentStore &store,
                   services::rpc::IPlatformCoupons &remote)
        : m_parts(parts)
        , m_store(store)
        , m_remote(remote)
        , m_book(parts.BookCode ? parts.BookCode() : std::string())
        , m_branch(parts.BranchNum ? parts.BranchNum() : 0)
    {}

    //! Reads the traced coupon back and completes it; true once its fate is known (the trace
    //! gone), false while it stays. `settle` is told what is left for a person to settle.
    bool Resolve(const params::TPendingDocument &entry, std::string &settle,
                 std::optional<services::EHeld> keptFinding = std::nullopt)
    {
        const json &doc = entry.Document;
        const std::string number = Text(doc, "relateOrderNo");
        const std::string code = Text(doc, "ticketPrintNum");
        const std::string platform = Text(doc, "teamType");
        const int grouponType = doc.value("grouponType", 0);
        if (number.empty() || code.empty() || CouponTraceKey(number, code) != entry.Key) {
            core::LogError("平台券待确认记录无法读取[" + entry.Key + "]");
            return false;
        }
        const std::string shown = core::MaskPaymentCode(code);
        const bool cancel = entry.Kind == kPlatformCancelKind;
        bool settled = false;
        bool checked = false;
        std::string why;
        // whether the trace's own request was booked (a cancellation: the redemption gone); a
        // manager's finding answers for a check that cannot tell (the closing by hand)
        const services::EHeld booked = services::ReadBack(
            [&]() -> std::optional<bool> {
                const auto answer = m_remote.CheckTicket(m_book, m_branch, grouponType, platform, code);
                const services::EHeld own = services::rpc::RedeemedUnder(answer.get(), number);
                if (own == services::EHeld::CannotTell)
                    return std::nullopt;
                checked = true;
                return (own == services::EHeld::Held) != cancel;
            },
            &why);
        if (booked == services::EHeld::CannotTell) {
            core::LogError(core::Format("平台券[%s]单据[%s]回查失败：%s", shown, number, why));
            Keep(entry);
            return false;
        }
        // a cancel found done is a manager's word, not the platform's: it stands only until the
        // platform answers, and the platform takes a cancel under the order once (one it took
        // already is answered "券核销已被撤销", taken as done), so it goes again as for a coupon
        // still redeemed, and only the platform's answer closes it
        const bool foundCancelled = cancel && !checked && booked == services::EHeld::Held;
        const bool redeemed = foundCancelled || (booked == services::EHeld::Held) != cancel;
        if (foundCancelled)
            core::LogInfo(core::Format("平台券[%s]单据[%s]已按[资金已发生]核实，按原单再次撤销核销以待平台确认", shown, number));
        if (!cancel && !redeemed && !checked) {
            // "not redeemed" is a manager's word, not the platform's: the redemption is cancelled
            // under the sale's number first, so that the coupon is the customer's again whatever
            // happened; only a cancel the platform took lets the road go on without it, and while
            // it takes none the coupon stays open with his finding, for the check to settle
            const services::TPeerOutcome undone =
                services::rpc::CancelRedemption(m_remote, m_book, m_branch, code, platform, grouponType, number);
            if (!undone.IsDone()) {
                core::LogWarn(core::Format("平台券[%s]单据[%s]已按[资金未发生]核实，撤销核销未完成，待平台可查询后处理：%s",
                                           shown, number, undone.Reason));
                Keep(entry);
                return false;
            }
        }
        if (!cancel) {
            const bool deposit = doc.value("deposit", false);
            // the sale as stored took the coupon's value
            const bool soldWith = !deposit && m_parts.SoldWith && m_parts.SoldWith(number, code);
            if (!deposit && !soldWith && m_parts.SaleStillOpen && m_parts.SaleStillOpen(number)) {
                // cancelled now, a sale its road then stores with the coupon would have taken its
                // value for nothing: the coupon waits for the sale
                core::LogInfo(core::Format("平台券[%s]单据[%s]待该销售单核实后处理", shown, number));
                Keep(entry);
                return false;
            }
            if (!redeemed) {
                if (soldWith)
                    return SettleUnspentCouponOfASale(entry, checked, settle, keptFinding);
                core::LogInfo(core::Format("平台券[%s]未在单据[%s]核销", shown, number));
                m_store.Remove(entry.Kind, entry.Key);
                return true;
            }
            if (deposit) {
                // the deposit's own road decides whether the coupon paid it
                Keep(entry);
                return false;
            }
            if (soldWith) {
                m_store.Remove(entry.Kind, entry.Key);
                return true;
            }
            settled = m_parts.Settled && m_parts.Settled(number);
            core::LogInfo(core::Format(settled ? "平台券[%s]已在单据[%s]核销而单据结算未用此券，撤销核销"
                                               : "平台券[%s]已在单据[%s]核销而单据未结算，撤销核销",
                                       shown, number));
        } else if (!redeemed) {
            core::LogInfo(core::Format("平台券[%s]单据[%s]的核销已撤销", shown, number));
            m_store.Remove(entry.Kind, entry.Key);
            Completed(entry, kCancelledText);
            return true;
        } else if (!doc.value("givesBack", false) && m_parts.SoldWith && m_parts.SoldWith(number, code)) {
            // redeemed again for the order and stored with it since: that redemption stands (an
            // order given back keeps its coupon line stored: its redemption is cancelled again)
            core::LogInfo(core::Format("平台券[%s]已再次用于单据[%s]，不再撤销核销", shown, number));
            m_store.Remove(entry.Kind, entry.Key);
            return true;
        } else if (const std::string refused = Text(doc, "refused"); !refused.empty() && !foundCancelled) {
            // refused where the till's side had moved: a person settles it at the platform, and
            // nothing is sent again by itself (a manager who found it done has it sent once more,
            // for the platform's answer to prove)
            core::LogWarn(core::Format("平台券[%s]单据[%s]撤销核销被拒绝（%s），待人工处理", shown, number, refused));
            Keep(entry);
            return false;
        }
        const services::TPeerOutcome cancelled =
            services::rpc::CancelRedemption(m_remote, m_book, m_branch, code, platform, grouponType, number);
        if (cancelled.IsDone()) {
            m_store.Remove(entry.Kind, entry.Key);
            Completed(entry, cancel ? kCancelledText : settled ? kTakenOffText : kGivenBackText);
            return true;
        }
        core::LogError(core::Format(foundCancelled ? "平台券[%s]单据[%s]已按[资金已发生]核实，再次撤销核销未完成，待平台应答后处理：%s"
                                                   : "平台券[%s]单据[%s]撤销核销未完成：%s",
                                    shown, number, cancelled.Reason));
        Keep(entry);
        return false;
    }

private:
    //! The coupon is the customer's again: the cashier is told once, by the one resolve's message.
    static void Completed(const params::TPendingDocument &entry, const char *what)
    {
        params::TOpenMoneyOp op = params::PendingDocumentOp(entry);
        op.Stage = params::TMoneyStage::Done;
        op.Note = what;
        (void)params::CompletedOnTheRoad(op);
    }

    //! A coupon the stored sale took as paid that the platform does not hold redeemed under the
    //! sale's number: the sale stands (its redemption is never given back), and only a person
    //! settles the coupon's value. The platform's own answer waits for one (kept); a manager's
    //! finding that nothing was redeemed names the value to collect from the customer.
    bool SettleUnspentCouponOfASale(const params::TPendingDocument &entry, bool platformAnswered, std::string &settle,
                                    std::optional<services::EHeld> keptFinding)
    {
        const json &doc = entry.Document;
        const std::string number = Text(doc, "relateOrderNo");
        const std::string code = Text(doc, "ticketPrintNum");
        // the platform's own answer that it holds nothing under the sale, and a manager who found
        // so (now, or at an earlier closing whose cancel the platform did not take)
        if (platformAnswered && keptFinding != services::EHeld::NotHeld
            && services::TStandInAnswer::For(services::EHeld::CannotTell) != services::EHeld::NotHeld) {
            core::LogWarn(core::Format("平台券[%s]未在已结算单据[%s]核销，待人工核实", core::MaskPaymentCode(code), number));
            Keep(entry);
            return false;
        }
        const double money = doc.value("couponMoney", 0.0);
        settle = core::Format("销售单[%s]的%s券[%s][%.2f]平台未核销，请向顾客另行收取%.2f元", number,
                              Text(doc, "teamType"), code, money, money);
        core::LogWarn(settle);
        m_store.Remove(entry.Kind, entry.Key);
        Completed(entry, settle.c_str());
        return true;
    }

    void Keep(const params::TPendingDocument &entry)
    {
        if (entry.State != params::PendingDocumentStore::kUnknown)
            m_store.Put(entry.Kind, entry.Key, entry.Document, params::PendingDocumentStore::kUnknown);
    }

    const TPlatformCouponRoadParts &m_parts;
    params::PendingDocumentStore &m_store;
    services::rpc::IPlatformCoupons &m_remote;
    std::string m_book;
    int m_branch;
};

} // namespace

services::TPeerOutcome CancelTracedRedemption(services::rpc::IPlatformCoupons &remote,
                                              params::PendingDocumentStore *store,
                                              const std::string &bookCode,
                                              int branchNum,
                                              const TTracedCoupon &coupon,
                                              const std::string &number,
                                              bool keepRefused)
{
    TCouponTrace trace(store, kPlatformCancelKind, number);
    trace.Add(coupon);
    try {
        trace.Begin();
    } catch (const std::exception &e) {
        core::LogError(std::string("平台券记录失败：") + e.what());
        return services::TPeerOutcome::Refused(e.what());
    }
    services::TPeerOutcome cancelled = services::rpc::CancelRedemption(remote, bookCode, branchNum, coupon.Code,
                                                                       coupon.Platform, coupon.GrouponType, number);
    if (cancelled.IsRefused() && !cancelled.NeverSent()) {
        // a refusal is read back by the coupon's check before it is believed: the platform may
        // have taken the redemption back behind its error
        std::string why;
        const services::EHeld still = services::ReadBack(
            [&]() -> std::optional<bool> {
                const auto answer =
                    remote.CheckTicket(bookCode, branchNum, coupon.GrouponType, coupon.Platform, coupon.Code);
                const services::EHeld own = services::rpc::RedeemedUnder(answer.get(), number);
                if (own == services::EHeld::CannotTell)
                    return std::nullopt;
                return own == services::EHeld::Held;
            },
            &why);
        if (still == services::EHeld::NotHeld) {
            core::LogInfo(core::Format("平台券[%s]单据[%s]撤销核销被拒绝，回查已撤销", core::MaskPaymentCode(coupon.Code),
                                       number));
            cancelled = services::TPeerOutcome::Done({number, std::nullopt, {}});
        } else if (still == services::EHeld::CannotTell) {
            core::LogWarn(core::Format("平台券[%s]单据[%s]撤销核销被拒绝，回查无法确认：%s",
                                       core::MaskPaymentCode(coupon.Code), number, why));
            cancelled = services::TPeerOutcome::Unknown(cancelled.Reason);
        }
    }
    if (cancelled.IsRefused() && keepRefused)
        trace.KeepRefused(coupon.Code, cancelled.Reason);
    else if (!cancelled.IsUnknown())
        trace.Settle(coupon.Code);
    return cancelled;
}

bool OrderHoldsRedeemedCoupon(const model::TPosOrder &order, const std::string &code)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (IsCouponLine(line) && line.OrderDetailCouponState == 0
            && (line.OrderDetailItemSerialNumber == code || line.OrderDetailTicketUuid == code))
            return true;
    }
    return false;
}

bool OrderStoredSettled(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateCompleted());
}

bool OrderSettledWithCoupon(const model::TPosOrder &order, const std::string &code)
{
    if (!OrderStoredSettled(order))
        return false;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (IsCouponLine(line) && StateCode(line) == linestate::kSale
            && (line.OrderDetailItemSerialNumber == code || line.OrderDetailTicketUuid == code))
            return true;
    }
    return false;
}

std::string CouponTraceKey(const std::string &number, const std::string &code)
{
    return number + "-" + code;
}

bool IsCouponTraced(const params::PendingDocumentStore *store, const std::string &number, const std::string &code)
{
    return store && store->Find(kPlatformRedemptionKind, CouponTraceKey(number, code)).has_value();
}

void DropCouponTrace(params::PendingDocumentStore *store, const std::string &number, const std::string &code)
{
    if (!store)
        return;
    try {
        store->Remove(kPlatformRedemptionKind, CouponTraceKey(number, code));
    } catch (const std::exception &e) {
        core::LogError(std::string("平台券记录删除失败：") + e.what());
    }
}

TCouponTrace::TCouponTrace(params::PendingDocumentStore *store, std::string kind, std::string number, bool deposit)
    : m_store(store)
    , m_kind(std::move(kind))
    , m_number(std::move(number))
    , m_deposit(deposit)
{}

TCouponTrace::~TCouponTrace()
{
    if (!m_store || !m_begun)
        return;
    for (std::size_t i = 0; i < m_coupons.size(); ++i) {
        if (m_settled[i])
            continue;
        try {
            m_store->Put(m_kind, CouponTraceKey(m_number, m_coupons[i].Code),
                         TraceDocument(m_number, m_coupons[i], m_deposit), params::PendingDocumentStore::kUnknown);
        } catch (const std::exception &e) {
            // the "sending" entry stays, which the login reads the same way
            core::LogError(std::string("平台券记录失败：") + e.what());
        }
    }
}

void TCouponTrace::Add(TTracedCoupon coupon)
{
    m_coupons.push_back(std::move(coupon));
    m_settled.push_back(false);
}

void TCouponTrace::Begin()
{
    if (!m_store)
        return;
    m_begun = true;
    for (const TTracedCoupon &coupon : m_coupons)
        m_store->Put(m_kind, CouponTraceKey(m_number, coupon.Code), TraceDocument(m_number, coupon, m_deposit),
                     params::PendingDocumentStore::kSending);
}

void TCouponTrace::Settle(const std::string &code)
{
    Close(code, [this, &code](const TTracedCoupon &) {
        try {
            m_store->Remove(m_kind, CouponTraceKey(m_number, code));
        } catch (const std::exception &e) {
            core::LogError(std::string("平台券记录删除失败：") + e.what());
        }
    });
}

void TCouponTrace::KeepRefused(const std::string &code, const std::string &reason)
{
    Close(code, [this, &code, &reason](const TTracedCoupon &coupon) {
        json document = TraceDocument(m_number, coupon, m_deposit);
        document["refused"] = reason.empty() ? std::string("拒绝") : reason;
        try {
            m_store->Put(m_kind, CouponTraceKey(m_number, code), document, params::PendingDocumentStore::kUnknown);
        } catch (const std::exception &e) {
            // the "sending" entry stays: read back at the login, which sends it again
            core::LogError(std::string("平台券记录失败：") + e.what());
        }
    });
}

void TCouponTrace::Close(const std::string &code, const std::function<void(const TTracedCoupon &)> &write)
{
    for (std::size_t i = 0; i < m_coupons.size(); ++i) {
        if (m_settled[i] || m_coupons[i].Code != code)
            continue;
        m_settled[i] = true;
        if (m_store && m_begun)
            write(m_coupons[i]);
    }
}

void TCouponTrace::SettleAll()
{
    for (const TTracedCoupon &coupon : m_coupons)
        Settle(coupon.Code);
}

params::TMoneyResolver PlatformCouponResolver(TPlatformCouponRoadParts parts)
{
    return [parts](params::TMoneyEntry &entry, const params::TMoneyJournal &) {
        if (!parts.Store || !parts.Remote)
            return params::TMoneyResolution::Pending;
        const std::unique_ptr<params::PendingDocumentStore> store = parts.Store();
        const std::optional<params::TPendingDocument> traced = store->Find(entry.Kind, entry.DocumentNum);
        if (!traced)
            return params::TMoneyResolution::Done; // settled meanwhile
        const std::shared_ptr<services::rpc::IPlatformCoupons> remote = parts.Remote();
        TCouponRoadRun run(parts, *store, *remote);
        std::string settle;
        const bool known = run.Resolve(*traced, settle, params::HandFindingOf(entry));
        if (!settle.empty())
            params::AddCompletedNote(entry, settle);
        // what the road gave back or left to collect was named as it did it
        return known ? params::TMoneyResolution::Done : params::TMoneyResolution::Pending;
    };
}

void RegisterPlatformCouponsRoad(const TPlatformCouponRoadParts &parts)
{
    for (const char *kind : {kPlatformRedemptionKind, kPlatformCancelKind})
        params::RegisterMoneyResolver(kind, PlatformCouponResolver(parts));
    // what a manager's finding of a redemption makes the road do, told before he confirms it
    params::RegisterHandFindingEffect(kPlatformRedemptionKind, [](const params::TMoneyEntry &, params::EHandFinding finding) {
        return std::string(finding == params::EHandFinding::Moved
                               ? "系统将按已核销处理：销售单已用此券的保留核销，未用此券的在平台撤销核销、券退回顾客。"
                               : "系统将先在平台撤销该券在此单的核销（券退回顾客），平台确认后按未核销处理；未确认时该券保持未完成。");
    });
    // and of a cancel: the platform takes a cancel under the order once, so either finding has it
    // sent again and only the platform's answer closes it; a coupon taken off a sale keeps its
    // redemption where the sale was stored with it again
    params::RegisterHandFindingEffect(kPlatformCancelKind, [](const params::TMoneyEntry &entry, params::EHandFinding finding) {
        const json details = params::MoneyDetailsOf(entry);
        const bool givesBack = details.contains("document") && details["document"].is_object()
                               && details["document"].value("givesBack", false);
        if (finding == params::EHandFinding::Moved)
            return std::string(givesBack ? "系统将按原单在平台再次撤销该券的核销（平台只撤销一次），平台确认后关闭；"
                                           "未确认时该券保持未完成。"
                                         : "系统将按原单在平台再次撤销核销（平台只撤销一次；销售单已再次用此券的保留核销），"
                                           "平台确认后关闭；未确认时保持未完成。");
        return std::string(givesBack ? "系统将在平台再次撤销该券的核销（券退回顾客），平台确认后关闭；未确认时该券保持未完成。"
                                     : "系统将按未撤销处理：销售单已再次用此券的保留核销，否则在平台再次撤销核销。");
    });
    // named by the pending documents' road, whose store keeps them
    params::TMoneyRoad road;
    road.Open = [] { return std::vector<params::TOpenMoneyOp>{}; };
    params::RegisterMoneyRoad(params::moneyroad::kPlatformCoupons, std::move(road));
}

void UnregisterPlatformCouponsRoad()
{
    params::UnregisterHandFindingEffect(kPlatformRedemptionKind);
    params::UnregisterHandFindingEffect(kPlatformCancelKind);
    params::UnregisterMoneyRoad(params::moneyroad::kPlatformCoupons);
    for (const char *kind : {kPlatformRedemptionKind, kPlatformCancelKind})
        params::UnregisterMoneyResolver(kind);
}

} // namespace calc::coupons
