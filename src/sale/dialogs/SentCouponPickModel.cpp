#include "sale/dialogs/SentCouponPickModel.h"

#include "calc/coupons/CouponRules.h"
#include "calc/coupons/CouponThreshold.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "sale/dialogs/ValidTicketModel.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/RpcRows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>
#include <utility>

namespace sale {

namespace {

constexpr int kConsumedState = 3;
constexpr int kVoidedState = 5;

int CouponStateCode(const model::TTicketSendDetail &coupon)
{
    const model::TState *state = coupon.PeekTicketSendDetailState();
    return state ? state->Code : 0;
}

std::string CouponDate(core::TDateTime date)
{
    return date.Value() > 0 ? core::FormatDateTime("yyyy-mm-dd", date) : std::string();
}

void FillSentCouponDefaults(TSentCouponEnv &env)
{
    const std::string book = env.BookCode;
    if (!env.FindRange)
        env.FindRange = [book](const std::string &first, const std::string &last) {
            auto provider = services::rpc::HostCallerProvider();
            return services::rpc::CoCouponIssuers::Create(*provider)->FindEffectTicketByCode(book, first, last);
        };
    if (!env.FindMemberCoupons)
        env.FindMemberCoupons = [book](const std::string &customerId, int cardUserNum, int state,
                                       core::TDateTime validFrom) {
            auto provider = services::rpc::HostCallerProvider();
            return services::rpc::CoCouponIssuers::Create(*provider)->FindCustomerCouponsWithoutApplyBranch(
                book, customerId, cardUserNum, state, 0, TSentCouponPickModel::kMemberLimit, "ticketSendDetailSendTime",
                "DESC", validFrom)
                .TicketSendDetails;
        };
    if (!env.FindType)
        env.FindType = CachedCouponType();
    if (!env.ForThisBranch)
        env.ForThisBranch = CouponBranchRule(env.BranchNum);
    if (!env.ThresholdUnmet)
        env.ThresholdUnmet = [](const model::TPosOrder &order, const model::TTicketSendDetail &coupon) {
            return calc::IsCouponThresholdUnmet(order, coupon);
        };
}

} // namespace

TSentCouponPickModel::TSentCouponPickModel(TSentCouponEnv env, TSentCouponMode mode, const model::TPosOrder *order)
    : m_env(std::move(env))
    , m_mode(mode)
    , m_order(order)
{
    FillSentCouponDefaults(m_env);
}

TSentCouponPickModel::~TSentCouponPickModel() = default;

core::TDateTime TSentCouponPickModel::Now() const
{
    return m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
}

bool TSentCouponPickModel::NotYetValid(const model::TTicketSendDetail &coupon) const
{
    return coupon.TicketSendDetailValidStart.Value() > 0
           && std::floor(Now().Value()) < std::floor(coupon.TicketSendDetailValidStart.Value());
}

bool TSentCouponPickModel::Expired(const model::TTicketSendDetail &coupon) const
{
    return coupon.TicketSendDetailValidDate.Value() > 0
           && std::floor(Now().Value()) > std::floor(coupon.TicketSendDetailValidDate.Value());
}

bool TSentCouponPickModel::BranchInList(const std::string &list) const
{
    const std::string trimmed(core::TrimControl(list));
    if (trimmed == "0")
        return true;
    std::stringstream in(trimmed);
    std::string part;
    while (std::getline(in, part, ','))
        if (std::string(core::TrimControl(part)) == std::to_string(m_env.BranchNum))
            return true;
    return false;
}

TSentCouponRow TSentCouponPickModel::MakeRow(model::TTicketSendDetail &coupon) const
{
    TSentCouponRow row;
    row.Coupon = &coupon;
    row.Grey = NotYetValid(coupon);
    std::string status;
    if (m_order) {
        row.HasCheck = MultipleChoice();
        status = coupon.TicketSendDetailValid != 0 ? "不可用" : "可用";
    } else if (CouponStateCode(coupon) == kConsumedState) {
        status = "已消费";
    } else if (CouponStateCode(coupon) == kVoidedState) {
        status = "已作废";
    } else if (NotYetValid(coupon)) {
        status = "未生效";
    } else if (Expired(coupon)) {
        status = "已过期";
    } else if (coupon.ApplyBranchNums.empty()
               || (BranchInList(coupon.ApplyBranchNums)
                   && (coupon.ExceptionBranchIds.empty()
                       || calc::IsBranchNotInList(coupon.ExceptionBranchIds, m_env.BranchNum)))) {
        row.HasCheck = MultipleChoice();
        status = "可用";
    } else {
        status = "不可用";
    }
    row.Cells = {coupon.TicketSendDetailPrintNum,
                 core::FormatFloat("0.00", coupon.TicketSendDetailValue),
                 coupon.TicketSendDetailBarCode,
                 CouponDate(coupon.TicketSendDetailValidStart),
                 CouponDate(coupon.TicketSendDetailValidDate),
                 coupon.TicketSendDetailType,
                 status};
    return row;
}

void TSentCouponPickModel::Fill(model::TTicketSendDetailArray &coupons)
{
    m_rows.clear();
    m_count = 0;
    m_sum = 0;
    std::vector<model::TTicketSendDetail *> sorted;
    for (int i = 0; i < coupons.Count(); ++i) {
        model::TTicketSendDetail *coupon = coupons.GetItems(i);
        if (!coupon)
            continue;
        // The flag is written into the given records: the caller reads it too.
        coupon->TicketSendDetailValid = m_order ? (m_env.ThresholdUnmet(*m_order, *coupon) ? 1 : 0)
                                                : (NotYetValid(*coupon) ? 1 : 0);
        sorted.push_back(coupon);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const model::TTicketSendDetail *a, const model::TTicketSendDetail *b) {
        if (a->TicketSendDetailValid != b->TicketSendDetailValid)
            return a->TicketSendDetailValid < b->TicketSendDetailValid;
        if (a->TicketSendDetailValidValue != b->TicketSendDetailValidValue)
            return a->TicketSendDetailValidValue < b->TicketSendDetailValidValue;
        if (a->TicketSendDetailValidStart.Value() != b->TicketSendDetailValidStart.Value())
            return a->TicketSendDetailValidStart.Value() < b->TicketSendDetailValidStart.Value();
        return a->TicketSendDetailValue > b->TicketSendDetailValue;
    });
    const bool member = m_order && m_order->OrderCardUserNum != 0;
    for (model::TTicketSendDetail *coupon : sorted) {
        if (!m_env.ForThisBranch(*coupon) || coupon->TicketSendDetailSource == "中国移动券")
            continue;
        if (member) {
            const params::TicketParamPtr type = m_env.FindType(coupon->TicketSendDetailType);
            if (type && type->TicketExceptMemberPrice)
                continue;
        }
        m_rows.push_back(MakeRow(*coupon));
        ++m_count;
        m_sum += coupon->TicketSendDetailValue;
    }
    Current = 0;
}

std::string TSentCouponPickModel::TotalText() const
{
    return core::Format("券数量：%d    合计金额：%.2f元", m_count, m_sum);
}

void TSentCouponPickModel::Toggle(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    Current = row;
    TSentCouponRow &r = m_rows[static_cast<std::size_t>(row)];
    if (r.HasCheck)
        r.Ticked = !r.Ticked;
}

void TSentCouponPickModel::TickAll(bool ticked)
{
    for (TSentCouponRow &row : m_rows)
        if (row.HasCheck)
            row.Ticked = ticked;
}

void TSentCouponPickModel::LeaveStart()
{
    if (core::TrimControl(End).empty())
        End = std::string(core::TrimControl(Start));
}

void TSentCouponPickModel::Query()
{
    const std::string first(core::TrimControl(Start));
    const std::string last(core::TrimControl(End));
    if (first.empty()) {
        m_env.Prompt->message("请输入起始编号！");
        return;
    }
    if (last.empty()) {
        m_env.Prompt->message("请输入终止编号！");
        return;
    }
    std::unique_ptr<model::TTicketSendDetailArray> found;
    try {
        found = m_env.FindRange(first, last);
    } catch (const std::exception &e) {
        m_env.Prompt->systemBox("提示", core::Format("消费券查询错误[%s]！", e.what()), core::SystemIcon::Error);
        return;
    }
    m_loaded = found ? std::move(found) : std::make_unique<model::TTicketSendDetailArray>();
    Fill(*m_loaded);
    if (m_loaded->Count() == 0)
        m_env.Prompt->message("当前编号范围内无可用消费券，请确认编号范围输入是否有误！");
}

void TSentCouponPickModel::ToggleShowAll()
{
    const bool all = ShowAllState;
    const core::TDateTime now = Now();
    m_loaded = std::make_unique<model::TTicketSendDetailArray>();
    if (!CustomerId.empty()) {
        core::LogInfo(core::Format("开始CRM-RPC查询可用消费券ALL %d %s", CardUserNum, CustomerId));
        try {
            auto found = all ? m_env.FindMemberCoupons(CustomerId, CardUserNum, kConsumedState,
                                                       core::TDateTime(now.Value() - 30))
                             : m_env.FindMemberCoupons(CustomerId, CardUserNum, 0, now);
            if (found)
                m_loaded = std::move(found);
        } catch (const std::exception &e) {
            // A failed read leaves an empty grid, never the list shown before.
            core::LogError(core::Format("远程自动读取消费券异常：%s", e.what()));
            m_loaded = std::make_unique<model::TTicketSendDetailArray>();
        }
        core::LogInfo(core::Format("完成CRM-RPC查询可用消费券ALL %d %s", CardUserNum, CustomerId));
    }
    Fill(*m_loaded);
    m_showAllCaption = all ? "仅显示可用券" : "显示所有券";
    ShowAllState = !all;
}

std::optional<std::unique_ptr<model::TTicketSendDetailArray>> TSentCouponPickModel::Ok()
{
    auto chosen = std::make_unique<model::TTicketSendDetailArray>();
    if (MultipleChoice()) {
        int discounts = 0;
        for (const TSentCouponRow &row : m_rows) {
            if (!row.HasCheck || !row.Ticked)
                continue;
            const model::TTicketSendDetail &coupon = *row.Coupon;
            const int state = CouponStateCode(coupon);
            // A coupon that expired while the dialog was open is left out silently.
            if (state == kConsumedState || state == kVoidedState || NotYetValid(coupon) || Expired(coupon))
                continue;
            if (const params::TicketParamPtr type = m_env.FindType(coupon.TicketSendDetailType);
                type && type->TicketCategory == "消费折扣券")
                ++discounts;
            chosen->Add(model::CloneOf(coupon));
        }
        if (discounts > 1) {
            m_env.Prompt->message("折扣券只能选择一张！");
            return std::nullopt;
        }
    } else if (Current >= 0 && Current < static_cast<int>(m_rows.size())) {
        chosen->Add(model::CloneOf(*m_rows[static_cast<std::size_t>(Current)].Coupon));
    }
    if (chosen->Count() == 0) {
        m_env.Prompt->message("请选择消费券！");
        return std::nullopt;
    }
    return chosen;
}

} // namespace sale
