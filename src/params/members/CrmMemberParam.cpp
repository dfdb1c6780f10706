/*
 * Turns the stored member-centre text into a typed record once and hands the shared cached copy to
 * later callers, with each failure on that path ending in one catch.
 */
#include "params/members/CrmMemberParam.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "services/json/org/TerminalSettingsJson.h"

#include <exception>

namespace params {

std::unique_ptr<model::TPosPersistenceParam> ReadCrmMemberParamText(std::string_view text)
{
    return services::json::TPosPersistenceParamJson::FromJsonText(text);
}

std::shared_ptr<const model::TPosPersistenceParam> GetCrmMemberParam(core::IPrompt &prompt)
{
    // Static so that the memo outlives the call, while the cache itself is taken from the session
    // on each call.
    static cache::TKeyMemo memo{cachekey::CrmMemberParam};
    ISessionState &session = Session();
    try {
        return cache::GetSingle<model::TPosPersistenceParamArray, model::TPosPersistenceParam>(
            session.Cache(), memo, [&]() -> std::unique_ptr<model::TPosPersistenceParam> {
                const std::string text =
                    localdb::GetCardParameterService()->LoadPosPersistenceParam(session.BookCode());
                // Empty text answers null before parsing, so an unset parameter is not reported as
                // an error.
                if (text.empty())
                    return nullptr;
                return ReadCrmMemberParamText(text);
            });
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format("C_BOOK_RESOURCE_CRM_PARAM错误[%s]", e.what()),
                         core::SystemIcon::Error);
        // Callers must test for null before they read a field.
        return nullptr;
    }
}

} // namespace params
