// The session of a benchmark's till: a real cache and its context, a quiet log, the parameter
// sources given (none by default), the tenant lists and the session state over them. A till
// derives from it, so that its own members are made after the session and go before it.
#pragma once

#include "BenchSaleSources.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TkCache.h"
#include "model/runtime/TROArray.h"
#include "params/session/SessionState.h"
#include "services/context/NamedCacheContext.h"

namespace benchsupport {

template <class TSources = TNoParamSources>
struct TBenchSession
{
    core::TTkCacheT<model::TROArray> cache;
    services::TNamedCacheContext context{cache};
    TQuietLog log;
    TSources sources;
    config::TTenantLists tenants;
    params::TSessionState state{context, log, sources, tenants};
};

} // namespace benchsupport
