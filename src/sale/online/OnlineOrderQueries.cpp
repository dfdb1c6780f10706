/*
 * Builds the signed queries for online orders, sends them through m_env.Oms and decides whether an
 * order may be handed out at this branch. The look-ups start from NewQuery and narrow it by state,
 * number, phone or id. The two cashier look-ups then pass the first kept order through
 * AdmitForPickup, which may offer to move it here from another shop. A refused check shows its
 * reason and returns false, so the callers only pass the result on. Failures either reach the
 * caller as exceptions or end in a box plus an empty result, depending on the method.
 */
#include "sale/online/OnlineOrderQueries.h"

#include "core/AsciiText.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/json/JsonValueForms.h"

#include <algorithm>
#include <sstream>

namespace sale::online {

namespace {

using services::json::OmsOrderStatusName;
using services::json::OmsRefundStatusName;
using services::json::TOmsNewQueryJson;

constexpr const char *kAllPlatforms = "1,2,3,4";

std::string Trimmed(const std::string &text)
{
    return services::json::TrimText(text);
}

//! The platforms whose orders may move to another shop of the tenant.
bool SwitchablePlatform(int platform)
{
    return platform == 1 || platform == 58 || platform == 75 || platform == 76 || platform == 80;
}

//! Today is after the date of `value` (0: unset).
bool AfterDateOf(core::TDateTime today, core::TDateTime value)
{
    // Whole days are compared, so a deadline of 10:00 today still admits at 18:00 and refuses from
    // tomorrow on. An unset date closes nothing.
    return value.Value() != 0 && core::DateOf(today).Value() > core::DateOf(value).Value();
}

bool BeforeDateOf(core::TDateTime today, core::TDateTime value)
{
    // By whole days as well: a begin of 15:00 today already admits in the morning.
    return value.Value() != 0 && core::DateOf(today).Value() < core::DateOf(value).Value();
}

std::string TimeText(core::TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

} // namespace

std::string LowerAscii(const std::string &text)
{
    std::string lower = text;
    // Bytes from 0x80 up stay as they are, which keeps multi-byte UTF-8 characters intact. The
    // unsigned parameter matters, since std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) {
        return static_cast<char>(ch < 0x80 ? std::tolower(ch) : ch);
    });
    return lower;
}

std::size_t Utf8Length(const std::string &text)
{
    std::size_t count = 0;
    // Continuation bytes (10xxxxxx) are skipped, so "单据" with its 6 bytes counts as 2.
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool IsOnlineOrderCode(const std::string &code)
{
    const std::string lower = LowerAscii(code);
    for (const char *mark : {"cobalt", "me", "oms", "we"})
        if (lower.find(mark) != std::string::npos)
            return true;
    // The prefix tests read the code as typed, not the lower-cased copy: a leading "n" does not
    // qualify.
    if (code.rfind("93", 0) == 0 && Utf8Length(code) == 16)
        return true;
    return code.rfind('N', 0) == 0 && Utf8Length(code) <= 20;
}

int OnlineTabState(int tab)
{
    // Tab numbers and query states run in different orders: tab 1 asks for state 2 and tab 2 for
    // state 1. The State column of the screen model's tab table holds the same pairs, so change
    // both together.
    switch (tab) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 0;
    }
}

TOnlineOrderQueries::TOnlineOrderQueries(TOnlineOrderEnv env)
    : m_env(std::move(env))
{}

core::TDateTime TOnlineOrderQueries::Today() const
{
    return m_env.Signing.Clock ? m_env.Signing.Clock->Now() : core::Now();
}

TOmsNewQueryJson TOnlineOrderQueries::NewQuery() const
{
    TOmsNewQueryJson query;
    // Callers add their own filters to the returned query; Platform is preset here and
    // ReadOnlineOrderOrThrow may narrow it.
    services::oms::SignOmsQuery(query, m_env.BookCode, m_env.BranchNum, m_env.Signing);
    query.Platform = kAllPlatforms;
    return query;
}

void TOnlineOrderQueries::Info(const std::string &text) const
{
    if (m_env.Prompt)
        m_env.Prompt->systemBox("提示", text, core::SystemIcon::Information);
}

TOnlineOrderList TOnlineOrderQueries::QueryOnlineOrders(int state, int page, int pageSize, int days)
{
    TOmsNewQueryJson query = NewQuery();
    query.State = state;
    query.Page = page;
    query.PerPage = pageSize;
    // The span goes out in hours: 3 days become 72.
    query.Hour = days * 24;
    return m_env.Oms->GetOrder(query);
}

TOnlineOrderList TOnlineOrderQueries::FindOnlineOrdersByNumber(const std::string &number)
{
    TOmsNewQueryJson query = NewQuery();
    query.DisplayOrderId = number;
    query.SameCustomer = true;
    query.Hour = 336;
    query.Page = 1;
    query.PerPage = 50;
    return m_env.Oms->GetOrder(query);
}

TOnlineOrderList TOnlineOrderQueries::FindOnlineOrdersByCode(const std::string &code, int tab)
{
    const std::string trimmed = Trimmed(code);
    const bool phone = core::IsMobileNumber(trimmed);
    TOnlineOrderList found;
    try {
        TOmsNewQueryJson query = NewQuery();
        query.SameCustomer = true;
        query.Page = 1;
        query.PerPage = 50;
        // The length and form of the text choose the search. Up to 5 characters is a print id over
        // 24 hours, a mobile number reaches back 72 hours, and both are limited to the tab's
        // state. Anything else is an order number over 336 hours (14 days) in whatever state. An
        // empty text would count as a print id; the screen's Find deals with empty input before
        // calling.
        if (Utf8Length(trimmed) <= 5) {
            query.PrintId = trimmed;
            query.Hour = 24;
            query.State = OnlineTabState(tab);
        } else if (phone) {
            query.Phone = trimmed;
            query.Hour = 72;
            query.State = OnlineTabState(tab);
        } else {
            query.DisplayOrderId = trimmed;
            query.Hour = 336;
        }
        found = m_env.Oms->GetOrder(query);
    } catch (const std::exception &e) {
        Info(e.what());
        return {};
    }
    TOnlineOrderList kept;
    // A phone search keeps the whole reply. Otherwise a delivery order stays only if its
    // DisplayOrderId equals the typed text, so one found merely by print id is dropped.
    for (TOMSOrderJson &order : found)
        if (phone || IsPickupOrder(order) || order.DisplayOrderId == trimmed)
            kept.push_back(std::move(order));
    // The first order decides for the whole list. The check works on the element inside `kept`, so
    // a store switch shows in the returned order.
    if (!kept.empty() && !AdmitForPickup(kept.front(), false))
        return {};
    return kept;
}

std::optional<TOnlineOrderList> TOnlineOrderQueries::FindOnlineOrderForPickup(const std::string &code)
{
    try {
        TOnlineOrderList found = FindOnlineOrdersByNumber(code);
        if (found.empty()) {
            if (m_env.Prompt)
                m_env.Prompt->message(core::Format("单据号[%s]不存在！", code));
            return std::nullopt;
        }
        TOnlineOrderList kept;
        // The first order stays whatever its shipping type, because the admission check below is
        // made on it; the loop starts at 1 so that it is not added twice.
        kept.push_back(found.front());
        for (std::size_t i = 1; i < found.size(); ++i)
            if (IsPickupOrder(found[i]))
                kept.push_back(std::move(found[i]));
        if (!AdmitForPickup(kept.front(), true))
            return std::nullopt;
        return kept;
    } catch (const std::exception &e) {
        Info(e.what());
        return std::nullopt;
    }
}

std::unique_ptr<TOMSOrderJson> TOnlineOrderQueries::ReadOnlineOrderOrThrow(const std::string &orderId, int platform)
{
    TOmsNewQueryJson query = NewQuery();
    // An id holding "we" in either case is searched as a display number on the preset platforms.
    // Other ids go by OrderId, with platform 58 asking for "2", 75 for "1" and the rest for the
    // full list.
    if (LowerAscii(orderId).find("we") != std::string::npos) {
        query.DisplayOrderId = orderId;
    } else {
        query.OrderId = orderId;
        query.Platform = platform == 58 ? "2" : platform == 75 ? "1" : kAllPlatforms;
    }
    query.Page = 1;
    query.PerPage = 50;
    TOnlineOrderList found = m_env.Oms->GetOrder(query);
    if (found.empty())
        return nullptr;
    return std::make_unique<TOMSOrderJson>(std::move(found.front()));
}

std::unique_ptr<TOMSOrderJson> TOnlineOrderQueries::ReadOnlineOrder(const std::string &orderId, int platform)
{
    // Null has two meanings here, not found and failed; a caller that must tell them apart needs
    // the throwing variant, as SwitchToThisBranch does.
    try {
        return ReadOnlineOrderOrThrow(orderId, platform);
    } catch (const std::exception &e) {
        Info(e.what());
        return nullptr;
    }
}

bool TOnlineOrderQueries::Refuse(const std::string &text) const
{
    // Without a prompt the check still refuses, only silently.
    if (m_env.Prompt)
        m_env.Prompt->message(text);
    return false;
}

bool TOnlineOrderQueries::AllowedHere(const TOMSOrderJson &order) const
{
    // An empty list means no restriction. Otherwise whole entries are compared after trimming:
    // "12, 15" admits branch 15 but not branch 1.
    if (order.AllowedBranchNums.empty())
        return true;
    std::stringstream list(order.AllowedBranchNums);
    for (std::string part; std::getline(list, part, ',');)
        if (Trimmed(part) == std::to_string(m_env.BranchNum))
            return true;
    return false;
}

bool TOnlineOrderQueries::SwitchToThisBranch(TOMSOrderJson &order)
{
    const std::string storeName =
        m_env.BranchName ? m_env.BranchName(order.KivStoreId) : std::to_string(order.KivStoreId);
    // No prompt means no confirmation, and so no switch.
    if (!m_env.Prompt
        || !m_env.Prompt->confirm(core::Format(
            "当前单据提货门店为[%s]，请确认是否流转到本店进行提货。", storeName)))
        return false;
    try {
        m_env.Oms->SwitchStore(m_env.BookCode,
                               order.KivStoreId,
                               order.Id,
                               order.Platform,
                               m_env.BranchNum,
                               m_env.UserName ? m_env.UserName() : std::string());
    } catch (const services::ERpcOutcomeUnknown &e) {
        // The reply was lost: the order's own store tells whether the switch was made.
        std::unique_ptr<TOMSOrderJson> read;
        // If this read fails too, `read` stays null and the switch counts as not made; the box
        // then shows the first error, not this one.
        try {
            read = ReadOnlineOrderOrThrow(order.Id, order.Platform);
        } catch (const std::exception &) {
        }
        if (!read || read->KivStoreId != m_env.BranchNum) {
            Info(e.what());
            return false;
        }
    } catch (const std::exception &e) {
        Info(e.what());
        return false;
    }
    // Reached only when the switch went through or was found to be made. From here on the order
    // passes as this branch's own, without a second confirmation.
    order.KivStoreId = m_env.BranchNum;
    return true;
}

bool TOnlineOrderQueries::AdmitForPickup(TOMSOrderJson &order, bool byNumber)
{
    // The order of the checks matters. The allowed-branch list binds this branch's own orders too,
    // but those return right after it, so status, refund, overdue and date checks apply only to
    // orders of other shops. The switch comes last, so nobody is asked to confirm a move that a
    // later check would refuse.
    if (!AllowedHere(order))
        return Refuse("该活动本店没有参与，不能在本店操作。");
    if (order.KivStoreId == m_env.BranchNum)
        return true;
    if (order.Status > 18)
        return Refuse(core::Format("当前选择的单据状态为[%s]，不允许操作！", OmsOrderStatusName(order.Status)));
    if (order.RefundStatus == 7 || order.RefundStatus == 9 || order.RefundStatus == 14)
        return Refuse(core::Format("当前选择的单据状态为[%s]，不允许操作！", OmsRefundStatusName(order.RefundStatus)));
    if (order.IsOvertimed)
        return Refuse("订单已超期，不允许操作！");
    if (!PickupWindowOpen(order, byNumber))
        return false;
    return SwitchStoreIfAllowed(order);
}

bool TOnlineOrderQueries::PickupWindowOpen(const TOMSOrderJson &order, bool byNumber)
{
    // One reading of the clock serves all three checks, so they agree even around midnight.
    // byNumber changes only the wording of the log.
    const core::TDateTime today = Today();
    if (AfterDateOf(today, order.VerifyDeadlineTime)) {
        core::LogWarn(core::Format(byNumber ? "订单已过提货期限[%s]" : "单据已过提货期限[%s]",
                                   TimeText(order.VerifyDeadlineTime)));
        return Refuse("当前单据已过提货期限，不允许取货！");
    }
    if (BeforeDateOf(today, order.FetchBeginTime)) {
        core::LogWarn(core::Format("订单未到提货时间[%s]", TimeText(order.FetchBeginTime)));
        return Refuse("订单未到提货时间！");
    }
    if (AfterDateOf(today, order.FetchEndTime)) {
        core::LogWarn(core::Format(byNumber ? "订单已过提货时间[%s]" : "单据已过提货时间[%s]",
                                   TimeText(order.FetchEndTime)));
        return Refuse("群订单已过提货时间！");
    }
    return true;
}

bool TOnlineOrderQueries::SwitchStoreIfAllowed(TOMSOrderJson &order)
{
    // Without the IsTenantBranch callback every order that gets here is refused, since the other
    // shop cannot be shown to belong to the tenant.
    if (!m_env.IsTenantBranch || !m_env.IsTenantBranch(order.KivStoreId))
        return Refuse(core::Format("当前单据提货门店编号为[%d]，不允许在本店进行提货。", order.KivStoreId));
    if (SwitchablePlatform(order.Platform))
        return SwitchToThisBranch(order);
    return Refuse("单据不属于当前门店，不允许操作！");
}

bool TOnlineOrderQueries::AdmitRowClick(TOMSOrderJson &order)
{
    // Unlike AdmitForPickup, this lets the branch's own order through before looking at the
    // allowed-branch list, and it tests neither status nor dates. An order of this branch can
    // therefore always be opened from the list.
    if (order.KivStoreId == m_env.BranchNum)
        return true;
    if (!AllowedHere(order))
        return Refuse("该活动本店没有参与，不能在本店核销。");
    return SwitchStoreIfAllowed(order);
}

} // namespace sale::online
