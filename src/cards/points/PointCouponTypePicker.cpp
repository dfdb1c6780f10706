/*
 * Builds the list of coupon types that points can buy and keeps the cashier's filter and pick over
 * it. The sources are a snapshot of the till's parameters and activities, and PointCouponChoices
 * lists from them first the parameters and then the activity details. The picker model rebuilds
 * that list on each filter change, and SelectPointTicketParam runs the picker and hands out a copy
 * of the pick.
 */
#include "cards/points/PointCouponTypePicker.h"

#include "core/FormatFloat.h"
#include "core/Pinyin.h"
#include "params/coupons/TicketParams.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"

namespace cards {

namespace {

bool NameHolds(const std::string &name, const std::string &keyword)
{
    // An empty keyword matches before any initials are worked out.
    if (keyword.empty())
        return true;
    return core::GetPinyinInitials(name).find(PointFilterKeyword(keyword)) != std::string::npos;
}

} // namespace

PointCouponSources TillPointCouponSources(const core::IClock &clock)
{
    PointCouponSources sources;
    sources.BranchParams = params::GetBranchTicketParams();
    sources.Activities = params::GetPointExchangeActivities();
    sources.BranchNum = params::Session().BranchNum();
    sources.Today = clock.Now();
    sources.FindParamByCode = [](const std::string &code) { return params::FindTicketParamByCode(code); };
    return sources;
}

std::vector<PointCouponChoice> PointCouponChoices(const PointCouponSources &sources, const std::string &keyword)
{
    std::vector<PointCouponChoice> choices;
    for (const auto &param : sources.BranchParams) {
        // A parameter with no point value is left out here, though an activity detail below may
        // still offer it at its own price.
        if (!param || param->TicketPointValue == 0 || param->OnlineTicket || !param->Actived ||
            !PointAppliesToBranch(param->PeekAppliedBranchArray(), sources.BranchNum) || !NameHolds(param->TicketName, keyword))
            continue;
        choices.push_back({param, nullptr, param->TicketName, param->TicketPointValue});
    }
    // Without activities or a lookup by code, the parameters alone are the answer.
    if (!sources.Activities || !sources.FindParamByCode)
        return choices;
    std::set<std::string> seen;
    for (int i = 0; i < sources.Activities->Count(); ++i) {
        const model::TPointOrder *activity = sources.Activities->GetItems(i);
        if (!activity || activity->PointOrderType != kCouponActivity || !IsPointActivityValidToday(*activity, sources.Today)
            || IsRepeatedPointActivity(*activity, seen))
            continue;
        const model::TPointOrderDetailArray *details = activity->PeekPointOrderDetailArray();
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPointOrderDetail *detail = details->GetItems(d);
            if (!detail)
                continue;
            const auto param = sources.FindParamByCode(detail->CouponTypeId);
            if (!param || param->OnlineTicket || !param->Actived || !NameHolds(param->TicketName, keyword))
                continue;
            PointCouponChoice choice;
            choice.Param = param;
            // The pointer aims at the detail but shares ownership of the whole activity array, so
            // a choice stays valid after the sources are gone.
            choice.Detail = std::shared_ptr<const model::TPointOrderDetail>(sources.Activities, detail);
            choice.Name = param->TicketName;
            choice.Points = detail->PointOrderDetailPoint;
            choices.push_back(std::move(choice));
        }
    }
    return choices;
}

PointCouponTypePickerModel::PointCouponTypePickerModel(PointCouponSources sources)
    : m_sources(std::move(sources))
{
    m_choices = PointCouponChoices(m_sources, m_filter);
}

// The list is replaced, so indexes taken before the call no longer apply. An earlier pick is a
// copy and stays.
void PointCouponTypePickerModel::SetFilter(const std::string &text)
{
    m_filter = text;
    m_choices = PointCouponChoices(m_sources, m_filter);
}

std::string PointCouponTypePickerModel::PointsText(const PointCouponChoice &choice)
{
    return "积分:" + core::FormatFloat("0.0", choice.Points);
}

bool PointCouponTypePickerModel::Pick(int index)
{
    // An index outside the list leaves the earlier pick as it was.
    if (index < 0 || index >= static_cast<int>(m_choices.size()))
        return false;
    m_picked = m_choices[static_cast<std::size_t>(index)];
    return true;
}

bool SelectPointTicketParam(const PointCouponSources &sources, const PointCouponPickerRunner &run,
                            PointCouponChoice &choice)
{
    // Cleared first, so a cancelled picker leaves an empty choice and not the caller's old one.
    choice = {};
    PointCouponTypePickerModel picker(sources);
    if (!run || !run(picker) || !picker.Picked())
        return false;
    // Copied out because the picker, which owns the pick, ends with this function.
    choice = *picker.Picked();
    return true;
}

} // namespace cards
