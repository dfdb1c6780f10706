/*
 * Turns an outside platform's type id into one coupon parameter: look up the candidates, drop
 * those this branch cannot use, let the chooser decide among the rest. Null stands for every way
 * of ending without a type, so a caller cannot tell a failed look-up from a cancelled choice; only
 * the log can.
 */
#include "calc/coupons/ThirdCouponTypePick.h"

#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "params/coupons/TicketParams.h"
#include "params/session/SessionState.h"

#include <exception>

namespace calc::coupons {

// Makes exactly one row per type and skips none, because the chooser's answer is used as an index
// into the same list. The entries must not be null. A price of 12.5 is listed as "12.50".
std::vector<TThirdCouponRow> ThirdCouponRows(const std::vector<std::shared_ptr<const model::TTicketParam>> &types)
{
    std::vector<TThirdCouponRow> rows;
    rows.reserve(types.size());
    for (const auto &type : types)
        rows.push_back({type->TicketName, core::FormatFloat("0.00", type->TicketItemPrice),
                        core::FormatFloat("0.00", type->TicketValue)});
    return rows;
}

std::unique_ptr<model::TTicketParam> ChooseThirdCouponParam(const std::string &typeId,
                                                            const std::string &platform,
                                                            const std::string &category,
                                                            IThirdCouponChooser &chooser,
                                                            int branchNum)
{
    params::TicketParamList candidates;
    try {
        candidates = params::FindCouponByThirdV2(typeId, platform, category);
    } catch (const std::exception &e) {
        core::LogError(std::string("coupon type look-up: ") + e.what());
        return nullptr;
    }
    // The front entry is dereferenced just below, so it has to be known as non-null first.
    if (candidates.empty() || !candidates.front())
        return nullptr;
    // A single mapping is the answer as it is; the caller judges its branches with its own texts.
    if (candidates.size() == 1)
        return model::CloneOf(*candidates.front());
    std::vector<std::shared_ptr<const model::TTicketParam>> usable;
    // A single type left by this filter is still put to the chooser; only a single mapping goes
    // without the question.
    for (const auto &candidate : candidates)
        if (candidate && !params::TicketParamExceptsBranch(*candidate, branchNum)
            && !params::TicketParamAppliedElsewhere(*candidate, branchNum))
            usable.push_back(candidate);
    // With nothing left the dialog could not be confirmed nor left: answer none without it.
    if (usable.empty())
        return nullptr;
    const std::optional<std::size_t> chosen = chooser.Choose(ThirdCouponRows(usable));
    // The answer counts from 0, so with three usable types a 3 is out of range and is taken as no
    // choice.
    if (!chosen || *chosen >= usable.size())
        return nullptr;
    return model::CloneOf(*usable[*chosen]);
}

std::unique_ptr<model::TTicketParam> ChooseThirdCouponParam(const std::string &typeId,
                                                            const std::string &platform,
                                                            const std::string &category,
                                                            IThirdCouponChooser &chooser)
{
    return ChooseThirdCouponParam(typeId, platform, category, chooser, params::Session().BranchNum());
}

} // namespace calc::coupons
