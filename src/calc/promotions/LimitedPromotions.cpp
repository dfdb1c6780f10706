/*
 * Turns the cached limited promotions into entries of number and kind, has the session's
 * sale-amount port supply the sold counts, and answers limit checks and cashier notices from that
 * one list. Both read whatever the last load left, so LoadLimitedPromotions has to run first, and
 * again after Free. An absent list is created empty on first reading, and a limit check against an
 * empty list answers "reached". The set of announced numbers outlives reloads, since neither
 * loading nor freeing touches it.
 */
#include "calc/promotions/LimitedPromotions.h"

#include "calc/CalcSession.h"
#include "calc/PolicyLookups.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/RemotePorts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"

#include <cmath>

namespace calc {

TLimitedPromotions::TLimitedPromotions(TCalcSession &session)
    : m_session(session)
{}

// After this call HasList() answers true, even when nothing has been loaded.
services::TPolicyActionList &TLimitedPromotions::List()
{
    if (!m_list)
        m_list.emplace();
    return *m_list;
}

void TLimitedPromotions::LoadLimitedPromotions()
{
    services::TPolicyActionList entries;
    for (const auto &p : params::GetTotalLimitedPromotions()) {
        auto entry = std::make_unique<services::TPolicyAction>();
        entry->PolicyFid = p->PolicyPromotionNo;
        entry->PolicyType = kLimitedSpecialPrice;
        entries.push_back(std::move(entry));
    }
    for (const auto &p : params::GetLimitedMoneyPromotions(params::GetMoneyPromotions())) {
        auto entry = std::make_unique<services::TPolicyAction>();
        entry->PolicyFid = p->PromotionMoneyNo;
        entry->PolicyType = kLimitedMoneyReward;
        entry->BranchLimit = p->PromotionMoneyBranchLimit != 0;
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return;
    // Without the port this stays empty, and the move below then drops the old list, so old counts
    // do not pass for fresh ones.
    std::optional<services::TPolicyActionList> sold;
    if (m_session.PolicySaleAmounts)
        sold = m_session.PolicySaleAmounts->Find(entries);
    m_list = std::move(sold);
}

const services::TPolicyAction *TLimitedPromotions::FindLimitedPromotion(const std::string &no,
                                                                       const std::string &kind)
{
    const services::TPolicyAction *found = nullptr;
    for (const auto &entry : List())
        if (entry && entry->PolicyFid == no && entry->PolicyType == kind)
            found = entry.get();
    return found;
}

bool TLimitedPromotions::IsPromotionLimitReached(const std::string &no, const std::string &kind, int limit)
{
    // Being offline is only logged; the check goes on with the counts already held.
    if (params::HasSession() && !params::Session().IsOnline())
        CalcLogInfo("网络异常，无法应用促销限量！");
    const services::TPolicyAction *entry = FindLimitedPromotion(no, kind);
    if (!entry) {
        CalcLogInfo("程序不到促销活动，无法应用促销限量！");
        return true;
    }
    // The comparison is strict: with a limit of 10, 9 sold still passes and 10 sold is refused.
    if (limit > entry->PolicySaleAmount) {
        CalcLogInfo(core::Format("促销活动[%s],应用促销限量[%d]已售[%d]", no, limit, entry->PolicySaleAmount));
        return false;
    }
    CalcLogInfo(core::Format("促销活动[%s],超出促销限量[%d]已售[%d]", no, limit, entry->PolicySaleAmount));
    return true;
}

std::string TLimitedPromotions::GetLimitedPromotionNotice()
{
    std::string notice;
    auto add = [&](const std::string &text) {
        if (!notice.empty())
            notice += "\r\n";
        notice += text;
    };
    for (const auto &entry : List()) {
        if (!entry || entry->PolicyType != kLimitedSpecialPrice || m_announced.count(entry->PolicyFid))
            continue;
        int index = -1;
        const auto policy = FindPromotionSpecialPriceIndexByNo(entry->PolicyFid, index);
        if (!policy || policy->PolicyPromotionTotalLimit <= 0)
            continue;
        const int limit = policy->PolicyPromotionTotalLimit;
        const int sold = entry->PolicySaleAmount;
        const std::string &no = entry->PolicyFid;
        const std::string tag = no.size() > 3 ? no.substr(no.size() - 3) : no;
        // Only exact hits on the truncated marks count: a limit of 15 gives 7 and 13, so 8 sold
        // says nothing. These numbers are not remembered, so the notice repeats while the count
        // stands there.
        if (sold == static_cast<int>(std::trunc(limit * 0.5)) ||
            sold == static_cast<int>(std::trunc(limit * 0.9)))
            add(core::Format("限量促销[%s]剩余单量[%d]！", tag, limit - sold));
        else if (limit - sold < 0.001) {
            // An oversold promotion lands here too, as its remainder is negative.
            m_announced.insert(no);
            add(core::Format("限量促销[%s]已售完！", tag));
        }
    }
    return notice;
}

} // namespace calc
