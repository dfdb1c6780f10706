#include "calc/coupons/AnonymousCoupons.h"

#include "calc/LineKinds.h"
#include "calc/coupons/CouponEntry.h"
#include "calc/coupons/CouponWriteOff.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "params/money/HandFindingEffects.h"
#include "services/json/JsonValueForms.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/posorder.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <exception>
#include <memory>
#include <optional>

namespace calc::coupons {

namespace {

constexpr const char *kUploadBookDetail = "bookCode";
constexpr const char *kUploadCouponsDetail = "coupons";
//! The bit of the centre's state code that marks a coupon used.
constexpr int kUsedStateBit = 2;

bool IsAnonymousLine(const model::TPosOrderDetail &line)
{
    return IsCouponLine(line) && line.OrderDetailTicketUuid.empty() && StateCode(line) == linestate::kSale;
}

class AnonymousUpload final : public TCouponEntry
{
public:
    //! `coupons`: the list object as it goes out, the same on every attempt.
    AnonymousUpload(model::TPosOrder *order, std::string orderNo, std::string bookCode, services::TJsonValue coupons,
                    double value, CouponWriteOffContext &ctx, bool quiet)
        : TCouponEntry(ctx, "不记名券")
        , m_order(order)
        , m_orderNo(std::move(orderNo))
        , m_bookCode(std::move(bookCode))
        , m_coupons(std::move(coupons))
        , m_value(value)
        , m_quiet(quiet)
    {}

    //! The cashier's road (and the retry's): true once the centre is proven to hold the coupons.
    bool Run(bool readFirst)
    {
        if (const std::optional<bool> settled = SettleEarlier(kAnonymousCouponsJournalKind, m_orderNo, readFirst))
            return *settled;
        if (!OpenEntry())
            return false;
        std::string failure;
        switch (SendAndReadBack(failure)) {
        case ESent::Held:
            return m_recorded;
        case ESent::Unknown:
            LeaveUnknown(failure);
            return false;
        case ESent::Refused:
        case ESent::NotHeld:
            break;
        }
        return CloseAndGiveUp(failure);
    }

private:
    int Count() const
    {
        const services::TJsonValue *items = services::json::ListItems(&m_coupons);
        return items ? static_cast<int>(items->size()) : 0;
    }

    //! What the centre holds under the bill: the coupons marked anonymous and used by it, as many
    //! as were sent, is the upload held; none of them at all, not held; some, or some not used,
    //! proves nothing.
    std::optional<bool> HeldAtCentre() override
    {
        const std::unique_ptr<model::TTicketSendDetailArray> held =
            m_ctx.Centre.FindTicketSendDetailsByPreOrderNo(m_bookCode, m_orderNo);
        int used = 0;
        int other = 0;
        for (int i = 0; held && i < held->Count(); ++i) {
            const model::TTicketSendDetail &coupon = *held->GetItems(i);
            if (coupon.TicketSendDetailMemo != kAnonymousCouponMemo
                || (!coupon.TicketSendDetailOrderNo.empty() && coupon.TicketSendDetailOrderNo != m_orderNo))
                continue;
            const model::TState *state = coupon.PeekTicketSendDetailState();
            if (state && (state->Code & kUsedStateBit) != 0)
                ++used;
            else
                ++other;
        }
        core::LogInfo(core::Format("单据[%s]券中心不记名券已核销[%d]张，未核销[%d]张，本单[%d]张", m_orderNo, used, other,
                                   Count()));
        if (used >= Count())
            return true;
        if (used == 0 && other == 0)
            return false;
        return std::nullopt;
    }

    //! The one upload under the bill's number; an outcome that proves nothing, and a refusal, read
    //! back before they are believed.
    ESent SendAndReadBack(std::string &failure) override
    {
        services::TPeerOutcome outcome;
        try {
            core::LogInfo(core::Format("不记名消费券[%d]远程核销", Count()));
            m_ctx.Centre.UploadAndUseTicketSendDetailList(m_bookCode, m_coupons);
            outcome = services::TPeerOutcome::Done({m_orderNo, m_value, {}});
        } catch (const std::exception &e) {
            outcome = services::TPeerOutcome::OfFailure(e);
            failure = services::CashierFailureText(e);
            core::LogError(core::Format("不记名券核销失败【%s】", e.what()));
        }
        if (outcome.IsDone()) {
            core::LogInfo(core::Format("不记名消费券[%d]远程核销成功", Count()));
            Mark(params::TMoneyStage::Done, {});
            Finish();
            return ESent::Held;
        }
        std::string why;
        const services::EHeld held = services::ReadBack([&] { return HeldAtCentre(); }, &why);
        if (held == services::EHeld::Held) {
            core::LogInfo(core::Format("不记名券券中心已核销，按单号[%s]完成", m_orderNo));
            Finish();
            return ESent::Held;
        }
        if (held == services::EHeld::CannotTell) {
            core::LogError(core::Format("单据[%s]不记名券回查失败：%s", m_orderNo, why));
            return ESent::Unknown;
        }
        return outcome.IsRefused() ? ESent::Refused : ESent::NotHeld;
    }

    //! The lines stored written off (and so in the order at hand); the entry goes. A store that
    //! fails leaves the entry done, for the login to record.
    bool Finish() override
    {
        try {
            m_ctx.Orders.UpdateAllUnCouponDetail(m_orderNo);
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据[%s]不记名券核销记录保存失败：%s", m_orderNo, e.what()));
            Mark(params::TMoneyStage::Done, e.what());
            return false;
        }
        if (model::TPosOrderDetailArray *lines = m_order ? m_order->PeekPosOrderDetailArray() : nullptr)
            for (int i = 0; i < lines->Count(); ++i)
                if (model::TPosOrderDetail *line = lines->GetItems(i); line && IsAnonymousLine(*line))
                    line->OrderDetailCouponState = 0;
        m_recorded = true;
        CloseEntry();
        return true;
    }

    //! The entry, in flight under the bill's number with the coupons as sent, before the first
    //! byte; false (the cashier told) when the journal cannot keep it: nothing goes out then.
    bool OpenEntry()
    {
        if (!Journal())
            return true;
        StartEntry(kAnonymousCouponsJournalKind, m_orderNo, "不记名券核销", m_value);
        services::TJsonValue details = services::TJsonValue::object();
        details[kUploadBookDetail] = m_bookCode;
        details[kUploadCouponsDetail] = m_coupons;
        m_entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
        return WriteEntryOrGiveUp();
    }

    //! Neither proven nor disproven: the entry stays under its number, the cashier told it with
    //! the coupons' value.
    void LeaveUnknown(const std::string &failure) override
    {
        TellUnknown(
            failure, core::Format("不记名券[%d张]核销结果未确认，单号[%s]金额[%.2f]，系统将按此单号向券中心核实，请勿重复核销！",
                                  Count(), m_orderNo, m_value));
    }

    //! Not done, and nothing moved: the cashier finishes it where the till says.
    void GiveUp(const std::string &failure) override
    {
        if (!m_quiet)
            m_ctx.Prompt.systemBox("提示", core::Format("不记名券核远程核销失败，请到交易查询重新核销！\r\n%s", failure),
                                   core::SystemIcon::Information);
    }

    //! The till still holds the sale as sold, with an anonymous coupon line not yet written off.
    bool StillWanted() override
    {
        return SoldWithLineOpen(m_orderNo, [](const model::TPosOrderDetail &line) { return IsAnonymousLine(line); });
    }

    bool ForADocumentTheTillHolds() override { return m_ctx.Orders.Read(m_orderNo) != nullptr; }
    std::string Named() const override { return core::Format("不记名券[%d张]单号[%s]", Count(), m_orderNo); }

    model::TPosOrder *m_order;
    std::string m_orderNo;
    std::string m_bookCode;
    services::TJsonValue m_coupons;
    double m_value;
    bool m_quiet;
};

services::TJsonValue UploadDetailsOf(const params::TMoneyEntry &entry)
{
    services::TJsonValue details = services::TJsonValue::parse(entry.Details, nullptr, false);
    return details.is_object() ? details : services::TJsonValue::object();
}

} // namespace

bool RunAnonymousCoupons(model::TPosOrder &order,
                         const model::TTicketSendDetailArray &coupons,
                         double value,
                         bool retry,
                         CouponWriteOffContext &context)
{
    return AnonymousUpload(&order, order.OrderNo, context.BookCode,
                           services::json::TTicketSendDetailJson::ToJsonList(coupons, true), value, context, retry)
        .Run(retry);
}

params::TMoneyResolution ResolveAnonymousCoupons(params::TMoneyEntry &entry,
                                                 const params::TMoneyJournal &journal,
                                                 CouponWriteOffContext &context)
{
    const services::TJsonValue details = UploadDetailsOf(entry);
    const auto sent = details.find(kUploadCouponsDetail);
    const services::TJsonValue *items = sent == details.end() ? nullptr : services::json::ListItems(&*sent);
    if (!items || !items->is_array() || items->empty() || entry.DocumentNum.empty()) {
        params::NoteCheckedByHand(entry, journal, "不记名券记录不完整");
        return params::TMoneyResolution::Pending;
    }
    const auto book = details.find(kUploadBookDetail);
    const std::string bookCode = book != details.end() && book->is_string() ? book->get<std::string>() : context.BookCode;
    return AnonymousUpload(nullptr, entry.DocumentNum, bookCode, *sent, entry.Amount.value_or(0), context, true)
        .Resolve(entry, journal);
}

} // namespace calc::coupons

namespace calc::coupons {
namespace {

//! The coupon centre writes the same bearer coupons off again under the sale's number and takes
//! no write-off back: a finding that they were not written off waits for the centre's own
//! read-back of the coupons.
const bool kAnonymousCouponsWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kAnonymousCouponsJournalKind);
    return true;
}();

} // namespace
} // namespace calc::coupons
