#include "calc/coupons/CentreCoupons.h"

#include "calc/coupons/CouponEntry.h"
#include "calc/coupons/CouponWriteOff.h"
#include "calc/coupons/PlatformRedemption.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/rights/RightsChecks.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/posorder.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>

namespace calc::coupons {

namespace {

using namespace std::chrono_literals;

constexpr int kAttempts = 3;
constexpr auto kAttemptsApart = 2000ms;
//! The coupon centre's state codes.
constexpr int kEnabled = 1;
constexpr int kUsed = 3;
constexpr const char *kGiveBackNoDetail = "giveBackNo";
constexpr const char *kBookCodeDetail = "bookCode";

std::string DetailText(const params::TMoneyEntry &entry, const char *member)
{
    const services::TJsonValue details = services::TJsonValue::parse(entry.Details, nullptr, false);
    if (!details.is_object())
        return {};
    const auto found = details.find(member);
    return found != details.end() && found->is_string() ? found->get<std::string>() : std::string();
}

class CentreCoupon final : public TCouponEntry
{
public:
    CentreCoupon(model::TPosOrder &order, model::TPosOrderDetail &line, bool giveBack, std::string giveBackNo,
                 CouponWriteOffContext &ctx, bool quiet = false)
        : TCouponEntry(ctx, "消费券")
        , m_order(order)
        , m_line(line)
        , m_giveBack(giveBack)
        , m_giveBackNo(std::move(giveBackNo))
        , m_quiet(quiet)
    {
        // the bill the coupon is written off for is the one the centre keeps with it
        if (m_line.OrderNo.empty())
            m_line.OrderNo = m_order.OrderNo;
        m_bookCode = m_ctx.BookCode;
    }

    //! The cashier's road: true once the centre is proven to hold it.
    bool Run()
    {
        if (const std::optional<bool> settled = SettleEarlier(Kind(), Number(), false))
            return *settled;
        if (m_giveBack)
            if (const std::optional<bool> settled = SettleWriteOffFirst())
                return *settled;
        if (!OpenEntry())
            return false;
        Reach("coupon-sent");
        std::string failure;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (attempt > 1 && m_ctx.Wait)
                m_ctx.Wait(kAttemptsApart);
            core::LogInfo(core::Format(m_giveBack ? "消费券[%s]远程第[%d]次远程反核销" : "消费券[%s]远程第[%d]次远程核销",
                                       Code(), attempt));
            switch (SendAndReadBack(failure)) {
            case ESent::Held:
                return true;
            case ESent::Unknown:
                LeaveUnknown(failure);
                return false;
            case ESent::Refused:
                return CloseAndGiveUp(failure);
            case ESent::NotHeld:
                break;
            }
        }
        return CloseAndGiveUp(failure);
    }

    void UseBookCode(const std::string &bookCode)
    {
        if (!bookCode.empty())
            m_bookCode = bookCode;
    }

private:
    //! A give-back's coupon whose write-off is still open in the journal: that write-off is read
    //! back first (SettleEarlier's read-back), from the entry as it was sent. Held and recorded, the
    //! give-back goes (nullopt); not held, nothing is to be given back and the entry closes (true);
    //! cannot tell, or its record cannot be kept, the give-back waits and the cashier is told the
    //! write-off's number and amount (false).
    std::optional<bool> SettleWriteOffFirst();

    const std::string &Code() const { return m_line.OrderDetailMemo; }
    const std::string &Bill() const { return m_line.OrderNo; }
    std::string Number() const
    {
        return CentreCouponOperationNo(m_giveBack && !m_giveBackNo.empty() ? m_giveBackNo : Bill(), Code());
    }
    const char *Kind() const { return m_giveBack ? kCouponGiveBackJournalKind : kCouponWriteOffJournalKind; }
    double Value() const
    {
        return std::fabs(m_line.OrderDetailPaymentMoney) > 0.001 ? m_line.OrderDetailPaymentMoney : m_line.OrderDetailMoney;
    }

    void Reach(const char *point) const
    {
        if (m_ctx.Reached)
            m_ctx.Reached(std::string(point) + " " + Number());
    }

    //! What the centre holds of the coupon: used by the bill is the write-off held and the
    //! give-back not held; enabled, or used by another bill since, the reverse. A coupon the
    //! centre does not know holds neither; a state of another kind proves nothing.
    std::optional<bool> HeldAtCentre() override
    {
        const std::unique_ptr<model::TTicketSendDetail> read = m_ctx.Centre.ReadTicketSendDetailByBarcode(m_bookCode, Code());
        if (!read)
            return false;
        const services::rpc::TCentreTicket ticket = services::rpc::CentreTicketOf(*read);
        core::LogInfo(core::Format("当前消费券[%s]状态为[%s][%s]！", Code(), ticket.OrderNo, ticket.StateName));
        if (ticket.StateCode != kUsed && ticket.StateCode != kEnabled)
            return std::nullopt;
        const bool spentByBill = ticket.StateCode == kUsed && ticket.OrderNo == Bill();
        return m_giveBack ? !spentByBill : spentByBill;
    }

    //! One send under the operation's number; an outcome that proves nothing, and a refusal, read
    //! back before they are believed.
    ESent SendAndReadBack(std::string &failure) override
    {
        services::TPeerOutcome outcome;
        std::optional<std::string> channel;
        try {
            channel = Send();
            outcome = services::TPeerOutcome::Done({Number(), Value(), {}});
        } catch (const std::exception &e) {
            outcome = services::TPeerOutcome::OfFailure(e);
            failure = services::CashierFailureText(e);
            core::LogError(core::Format(m_giveBack ? "消费券[%s]远程退回失败%s" : "消费券[%s]远程使用失败%s", Code(),
                                        e.what()));
        }
        Reach("coupon-answered");
        if (outcome.IsDone()) {
            core::LogInfo(core::Format(m_giveBack ? "消费券[%s]远程反销成功" : "消费券[%s]远程核销成功", Code()));
            Record(channel);
            return ESent::Held;
        }
        std::string why;
        const services::EHeld held = services::ReadBack([&] { return HeldAtCentre(); }, &why);
        if (held == services::EHeld::Held) {
            core::LogInfo(core::Format("消费券[%s]券中心已%s，按单号[%s]完成", Code(), m_giveBack ? "退回" : "核销", Number()));
            Record(std::nullopt);
            return ESent::Held;
        }
        if (held == services::EHeld::CannotTell) {
            core::LogError(core::Format("消费券[%s]回查失败：%s", Code(), why));
            return ESent::Unknown;
        }
        return outcome.IsRefused() ? ESent::Refused : ESent::NotHeld;
    }

    //! The call itself; the write-off answers the issuing channel's name.
    std::optional<std::string> Send()
    {
        if (m_giveBack) {
            m_line.TransactionNo = m_order.TransactionNo;
            m_line.OrderDetailCouponDate = m_ctx.Clock.Now();
            m_ctx.Centre.AntiUsedTicket(m_bookCode, m_giveBackNo, m_line, m_ctx.BranchNum);
            return std::nullopt;
        }
        m_line.BranchNum = m_order.BranchNum;
        m_line.SystemBookCode = m_order.SystemBookCode;
        m_line.TransactionNo = m_order.TransactionNo;
        return m_ctx.Centre.UsedTicket(m_line.SystemBookCode.empty() ? m_bookCode : m_line.SystemBookCode, m_line,
                                       m_order.OrderPayee, m_line.RelateOrderMoney);
    }

    //! The till's record of what the centre holds; the entry goes. A record that cannot be kept
    //! leaves the entry done, for the login to record.
    bool Record(const std::optional<std::string> &channel)
    {
        try {
            if (m_giveBack) {
                // (given back on a person's word, the till's log of it stands: the check of his
                // finding only sends it)
                if (m_ctx.RecordGivenBack && !services::TFindingCheck::Living())
                    m_ctx.RecordGivenBack(m_line, Number());
            } else {
                if (channel)
                    m_line.OrderDetailCouponChannel = PlatformChannelCode(*channel);
                m_line.OrderDetailCouponDate = m_ctx.Clock.Now();
                m_line.OrderDetailCouponState = 0;
                m_ctx.Orders.UpdateCouponDetail(&m_line);
            }
        } catch (const std::exception &e) {
            core::LogError(core::Format("消费券[%s]%s记录保存失败：%s", Code(), m_giveBack ? "退回" : "核销", e.what()));
            Mark(params::TMoneyStage::Done, e.what());
            return false;
        }
        m_recorded = true;
        CloseEntry();
        return true;
    }

    //! The entry, in flight under its number before the first byte; false (the cashier told)
    //! when the journal cannot keep it: nothing goes out then.
    bool OpenEntry()
    {
        if (!Journal())
            return true;
        StartEntry(Kind(), Number(), m_giveBack ? "消费券退回" : "消费券核销", Value());
        m_entry.PaymentRef = Code();
        m_entry.Records.push_back(model::CloneOf(m_line));
        // what a resend at the login needs of the order
        auto brief = std::make_unique<model::TPosOrder>();
        brief->OrderNo = m_order.OrderNo;
        brief->BranchNum = m_order.BranchNum;
        brief->SystemBookCode = m_order.SystemBookCode;
        brief->TransactionNo = m_order.TransactionNo;
        brief->OrderPayee = m_order.OrderPayee;
        m_entry.Records.push_back(std::move(brief));
        services::TJsonValue details = services::TJsonValue::object();
        details[kBookCodeDetail] = m_bookCode;
        if (m_giveBack)
            details[kGiveBackNoDetail] = m_giveBackNo;
        m_entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
        return WriteEntryOrGiveUp();
    }

    //! Neither proven nor disproven: the entry stays under its number, the cashier told it with
    //! the coupon's value.
    void LeaveUnknown(const std::string &failure) override
    {
        if (m_aheadOfGiveBack) {
            TellUnknown(failure,
                        core::Format("消费券[%s]核销结果未确认，单号[%s]金额[%.2f]，暂不退回，系统将按此单号向券中心核实后再退回！",
                                     Code(), Number(), Value()));
            return;
        }
        TellUnknown(
            failure, core::Format(m_giveBack
                                      ? "消费券[%s]退回结果未确认，单号[%s]金额[%.2f]，系统将按此单号向券中心核实，请勿重复退券！"
                                      : "消费券[%s]核销结果未确认，单号[%s]金额[%.2f]，系统将按此单号向券中心核实，请勿重复核销！",
                                  Code(), Number(), Value()));
    }

    //! Not done, and nothing moved: the cashier finishes it where the till says.
    void GiveUp(const std::string &failure) override
    {
        if (m_giveBack)
            m_ctx.Prompt.systemBox("提示", core::Format("远程消费券[%s]使用失败，请登录后台手工核销！\r\n%s", Code(), failure),
                                   core::SystemIcon::Information);
        else if (!m_quiet)
            m_ctx.Prompt.systemBox("提示", core::Format("远程消费券[%s]使用失败，请到交易查询重新核销！\r\n%s", Code(), failure),
                                   core::SystemIcon::Information);
    }

    //! The till still holds the document the operation is for: the sale as sold with the coupon
    //! line not yet written off; the refund stored, or for a reversal the sale stored reversed.
    bool StillWanted() override
    {
        if (m_giveBack && !m_giveBackNo.empty())
            return m_ctx.Orders.Read(m_giveBackNo) != nullptr;
        if (m_giveBack) {
            bool undone = false;
            std::unique_ptr<model::TPosOrder> sale;
            return StoredSale(Bill(), undone, sale) && undone;
        }
        return SoldWithLineOpen(Bill(), [this](const model::TPosOrderDetail &stored) {
            return stored.OrderDetailNum == m_line.OrderDetailNum;
        });
    }

    bool Finish() override { return Record(std::nullopt); }
    bool ForADocumentTheTillHolds() override { return m_giveBack || m_ctx.Orders.Read(Bill()) != nullptr; }
    std::string Named() const override
    {
        return core::Format("消费券[%s]单号[%s]%s", Code(), Number(), m_giveBack ? "退回" : "核销");
    }
    //! A write-off or give-back found done at the login was told when it was left so.
    params::TMoneyResolution FoundDone() const override { return params::TMoneyResolution::Done; }

    model::TPosOrder &m_order;
    model::TPosOrderDetail &m_line;
    bool m_giveBack;
    std::string m_giveBackNo;
    //! The shift close's second pass tells the cashier nothing of a refusal.
    bool m_quiet = false;
    //! A write-off read back before its coupon is given back (SettleWriteOffFirst).
    bool m_aheadOfGiveBack = false;
    std::string m_bookCode;
};

std::optional<bool> CentreCoupon::SettleWriteOffFirst()
{
    const params::TMoneyJournal *journal = Journal();
    if (!journal)
        return std::nullopt;
    params::TMoneyEntry writeOff;
    try {
        const std::filesystem::path kept =
            journal->FileOf(kCouponWriteOffJournalKind, CentreCouponOperationNo(Bill(), Code()));
        if (!std::filesystem::exists(kept))
            return std::nullopt;
        writeOff = params::TMoneyJournal::Read(kept);
    } catch (const std::exception &e) {
        core::LogError(core::Format("消费券[%s]核销记录读取失败：%s", Code(), std::string(e.what())));
        return std::nullopt;
    }
    const auto *line = writeOff.RecordAs<model::TPosOrderDetail>(0);
    const auto *order = writeOff.RecordAs<model::TPosOrder>(1);
    std::unique_ptr<model::TPosOrderDetail> sent = model::CloneOf(line ? *line : m_line);
    std::unique_ptr<model::TPosOrder> brief = model::CloneOf(order ? *order : m_order);
    CentreCoupon earlier(*brief, *sent, false, {}, m_ctx, true);
    earlier.UseBookCode(DetailText(writeOff, kBookCodeDetail));
    earlier.m_aheadOfGiveBack = true;
    earlier.m_entry = std::move(writeOff);
    switch (earlier.ReadBackEarlier(true, false)) {
    case EEarlier::None:
        return std::nullopt;
    case EEarlier::Recorded:
        core::LogInfo(core::Format("消费券[%s]按单号[%s]核销已完成，再退回", Code(), earlier.Number()));
        return std::nullopt;
    case EEarlier::NotHeld:
        core::LogInfo(core::Format("消费券[%s]券中心未核销（单号[%s]），无需退回", Code(), earlier.Number()));
        earlier.CloseEntry();
        return true;
    case EEarlier::Waits:
        break;
    }
    if (earlier.m_entry.Stage == params::TMoneyStage::Done) {
        // given back now, the login's record of the write-off would follow it: the line stored
        // written off for a coupon the customer holds again
        const std::string text =
            core::Format("消费券[%s]已核销，单号[%s]金额[%.2f]，本机核销记录未保存，暂不退回，请稍后重新退券！", Code(),
                         earlier.Number(), earlier.Value());
        core::LogWarn(text);
        ++m_ctx.LeftUnknown;
        m_ctx.Prompt.message(text, false);
    }
    return false;
}

} // namespace

std::string CentreCouponOperationNo(const std::string &documentNo, const std::string &coupon)
{
    return documentNo + "/" + coupon;
}

bool RunCentreCoupon(model::TPosOrder &order,
                     model::TPosOrderDetail &line,
                     bool giveBack,
                     const std::string &giveBackNo,
                     bool retry,
                     CouponWriteOffContext &context)
{
    return CentreCoupon(order, line, giveBack, giveBackNo, context, retry).Run();
}

params::TMoneyResolution ResolveCentreCoupon(params::TMoneyEntry &entry,
                                             const params::TMoneyJournal &journal,
                                             CouponWriteOffContext &context)
{
    const auto *line = entry.RecordAs<model::TPosOrderDetail>(0);
    const auto *order = entry.RecordAs<model::TPosOrder>(1);
    if (!line || !order) {
        params::NoteCheckedByHand(entry, journal, "消费券记录不完整");
        return params::TMoneyResolution::Pending;
    }
    std::unique_ptr<model::TPosOrderDetail> sent = model::CloneOf(*line);
    std::unique_ptr<model::TPosOrder> brief = model::CloneOf(*order);
    const bool giveBack = entry.Kind == kCouponGiveBackJournalKind;
    CentreCoupon coupon(*brief, *sent, giveBack, DetailText(entry, kGiveBackNoDetail), context);
    coupon.UseBookCode(DetailText(entry, kBookCodeDetail));
    return coupon.Resolve(entry, journal);
}

void LogCouponGivenBack(const model::TPosOrderDetail &line, const std::string &number)
{
    const double value =
        std::fabs(line.OrderDetailPaymentMoney) > 0.001 ? line.OrderDetailPaymentMoney : line.OrderDetailMoney;
    params::WriteRetailPosLog("消费券退回", 0, line.OrderDetailMemo, value,
                              core::Format("单据[%s]消费券[%s]已退回券中心", line.OrderNo, line.OrderDetailMemo), "",
                              number, 0, 0, 0);
}

} // namespace calc::coupons
