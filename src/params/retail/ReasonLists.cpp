/*
 * Fetches the reason lists through one cached loader and derives filtered views and plain name
 * lists from them. Each list getter gives Reasons its own memo and a pointer to the service member
 * that loads its list. Enabled turns such a list into a view of pointers into the cached records,
 * and ReasonNamesForLabel picks a view by label and copies the names out.
 */
#include "params/retail/ReasonLists.h"

#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

namespace params {
namespace {

using Loader =
    std::unique_ptr<model::TPosReasonArray> (services::IRetailParamService::*)(const std::string &);

// The memo is the caller's static because this function serves every list: a static of its own
// would keep the first key for all of them.
std::shared_ptr<const model::TPosReasonArray> Reasons(cache::TKeyMemo &key, Loader load)
{
    ISessionState &session = Session();
    return cache::GetList<model::TPosReasonArray>(session.Cache(), key, [&] {
        return ((*session.Sources().RetailParamService()).*load)(session.BookCode());
    });
}

TReasonView Enabled(std::shared_ptr<const model::TPosReasonArray> list)
{
    TReasonView view;
    if (!list)
        return view;
    // Null records are skipped along with disabled ones, so users of the view need no null test.
    // Of three records with Enable true, false, true the view holds the first and the third.
    for (int i = 0; i < list->Count(); ++i)
        if (const model::TPosReason *reason = list->GetItems(i); reason && reason->Enable)
            view.Items.push_back(reason);
    // Moved only after the loop, which still reads through list. Keep owns the records that the
    // raw pointers in Items refer to.
    view.Keep = std::move(list);
    return view;
}

} // namespace

std::shared_ptr<const model::TPosReasonArray> GetReturnReasons()
{
    static cache::TKeyMemo memo{cachekey::ReturnReasons};
    return Reasons(memo, &services::IRetailParamService::LoadReturnPosReason);
}

std::shared_ptr<const model::TPosReasonArray> GetPresentReasons()
{
    static cache::TKeyMemo memo{cachekey::PresentReasons};
    return Reasons(memo, &services::IRetailParamService::LoadPresentPosReason);
}

std::shared_ptr<const model::TPosReasonArray> GetInnerOrderReasons()
{
    static cache::TKeyMemo memo{cachekey::InnerOrderReasons};
    return Reasons(memo, &services::IRetailParamService::LoadInnerReason);
}

std::shared_ptr<const model::TPosReasonArray> GetCardRevokeReasons()
{
    static cache::TKeyMemo memo{cachekey::CardRevokeReasons};
    return Reasons(memo, &services::IRetailParamService::LoadCardRevokePosReason);
}

std::shared_ptr<const model::TPosReasonArray> GetQuickMemos()
{
    static cache::TKeyMemo memo{cachekey::QuickMemos};
    return Reasons(memo, &services::IRetailParamService::LoadPosMemoPosReason);
}

TReasonView GetEnabledReturnReasons()
{
    return Enabled(GetReturnReasons());
}

TReasonView GetEnabledPresentReasons()
{
    return Enabled(GetPresentReasons());
}

TReasonView GetEnabledCardRevokeReasons()
{
    return Enabled(GetCardRevokeReasons());
}

std::vector<std::string> ReasonNamesForLabel(const std::string &label)
{
    // The view stays in a local until the loop ends because its pointers need the list it keeps;
    // the names are copies and outlive it.
    const TReasonView view = label == "前台退货原因"   ? GetEnabledReturnReasons()
                             : label == "前台退卡原因" ? GetEnabledCardRevokeReasons()
                                                       : GetEnabledPresentReasons();
    std::vector<std::string> names;
    for (const model::TPosReason *reason : view)
        names.push_back(reason->ReasonName);
    return names;
}

} // namespace params
