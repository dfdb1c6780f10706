/*
 * Answers from the session's cache; on a miss the loader lambda reads the stored row under the
 * session's book code and turns its XML into the record to cache.
 */
#include "params/payment/AllpayParam.h"

#include "localdb/factory/ServiceFactories.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/docs/AllpayParamXMLSerializable.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"

namespace params {

std::shared_ptr<const model::TAllpayParam> GetAllpayParam()
{
    static cache::TKeyMemo memo{cachekey::AllpayParam};
    ISessionState &session = Session();
    return cache::GetSingle<model::TAllpayParamArray, model::TAllpayParam>(
        session.Cache(), memo, [&] {
            auto resource = localdb::GetBookResourceService(false)->Read(session.BookCode(),
                                                                       cachekey::AllpayParam);
            // A row without text holds no document either.
            if (!resource || paramdocs::Trimmed(resource->BookResourceParam).empty())
                return std::make_unique<model::TAllpayParam>();
            // Blank text has taken the empty-record path above, so the parser sees only text with
            // content; its exception leaves the lambda before there is a record to return.
            return paramdocs::TAllpayParamXMLSerializable::Deserialize(resource->BookResourceParam);
        });
}

} // namespace params
