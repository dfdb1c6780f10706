/*
 * Answers the branch's switches from one record in the session cache, and asks the retail POS
 * service only when that record is missing. The evaluation question reads the same record, so it
 * can trigger the request too.
 */
#include "params/retail/BranchMatrix.h"

#include "core/Logging.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "services/retail/RetailPosRpcService.h"

#include <exception>

namespace params {

std::shared_ptr<const model::TBranchMatrix> GetBranchMatrix(const RetailPosServiceMaker &server)
{
    static cache::TKeyMemo memo{cachekey::BranchMatrix};
    ISessionState &session = Session();
    return cache::GetSingle<model::TBranchMatrixArray, model::TBranchMatrix>(
        session.Cache(), memo, [&]() -> std::unique_ptr<model::TBranchMatrix> {
            try {
                // Made inside the try, so a factory that throws ends in the empty record just as a
                // failed call does.
                std::unique_ptr<services::IRetailPosRpcService> service =
                    server ? server() : services::CoRetailPosRpcService::Create();
                // A null answer falls through to the empty record, because IsEvaluationForced
                // dereferences the result unchecked.
                if (auto matrix = service->FindBranchMatrix(session.BookCode(), session.BranchNum()))
                    return matrix;
            } catch (const std::exception &e) {
                core::LogError(std::string("findBranchMatrix: ") + e.what());
            }
            // none or unreachable: every switch off for the rest of the run
            return std::make_unique<model::TBranchMatrix>();
        });
}

bool IsEvaluationForced(const RetailPosServiceMaker &server)
{
    return GetBranchMatrix(server)->ForceEvaluation;
}

} // namespace params
