// Where the background uploads join the running till: the pool they run on, the host values
// they take from the session, and the upload after a settled sale in the settlement's slot.
#pragma once

#include "core/BackgroundJobs.h"

#include <memory>

namespace checkout {
class AfterCommitServices;
}
namespace services::upload {
class IUploadJobHost;
}

namespace shell {

class TAppContext;

//! The process's background uploads. Made once the context runs and destroyed before it: the
//! destructor withdraws the uploads and stops the pool (queued jobs are dropped, their records
//! stay unsent for the shift upload).
class TUploadWiring
{
public:
    explicit TUploadWiring(TAppContext &context, core::BackgroundJobsOptions options = {});
    ~TUploadWiring();
    TUploadWiring(const TUploadWiring &) = delete;
    TUploadWiring &operator=(const TUploadWiring &) = delete;

    core::BackgroundJobs &Jobs() { return *m_jobs; }

private:
    std::unique_ptr<services::upload::IUploadJobHost> m_host;
    std::unique_ptr<core::BackgroundJobs> m_jobs;
};

//! Registers the order upload into the settlement's after-commit slot (repeatable: the server
//! takes a re-sent order by its number). It runs through the registered uploads.
void RegisterUploadServices(checkout::AfterCommitServices &services);

} // namespace shell
