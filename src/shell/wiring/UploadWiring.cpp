#include "shell/wiring/UploadWiring.h"

#include "checkout/settle/AfterCommitServices.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/session/SessionState.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "services/upload/UploadJobs.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"

namespace shell {

namespace {

//! The session's values, read on the thread that starts a job.
class SessionUploadHost final : public services::upload::IUploadJobHost
{
public:
    explicit SessionUploadHost(TAppContext &context)
        : m_context(context)
    {}
    bool PracticeMode() const override { return m_context.Session().PracticeMode(); }
    std::unique_ptr<model::TShiftTable> ActiveShiftCopy() const override
    {
        const auto shift = m_context.Session().ActiveShift();
        return shift ? model::CloneOf(*shift) : nullptr;
    }
    std::string BookCode() const override { return m_context.Session().BookCode(); }
    std::string BranchName() const override { return m_context.Session().BranchName(); }
    std::string MachineId() const override { return m_context.Session().TerminalId(); }
    std::string UserCode() const override
    {
        const auto user = m_context.Session().ActiveUser();
        return user ? user->AppUserCode : std::string();
    }
    core::TDateTime Now() const override { return m_context.Session().Now(); }
    std::atomic<bool> &AllpayComponentReady() override
    {
        return ConstValues().AggregatedPayInitialised;
    }

private:
    TAppContext &m_context;
};

bool HasCouponLine(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines == nullptr)
        return false;
    for (int i = 0; i < lines->Count(); ++i)
        if (const model::TPosOrderDetail *line = lines->GetItems(i);
            line != nullptr && line->OrderDetailType == "消费券")
            return true;
    return false;
}

} // namespace

TUploadWiring::TUploadWiring(TAppContext &context, core::BackgroundJobsOptions options)
    : m_host(std::make_unique<SessionUploadHost>(context))
    , m_jobs(std::make_unique<core::BackgroundJobs>(std::move(options)))
{
    services::upload::RegisterUploadJobs(std::make_shared<services::upload::TUploadJobs>(
        *m_jobs,
        services::upload::TUploadJobParts{
            *m_host,
            [] { return services::rpc::CoKivRetailRpcService::Create(); },
            [] { return std::make_unique<localdb::TLocalPosSynchService>(); },
            [] { return services::rpc::CoSynchRpcService::Create(); }}));
}

TUploadWiring::~TUploadWiring()
{
    // The jobs reach the host and the registered uploads: they end first.
    m_jobs->Stop();
    services::upload::RegisterUploadJobs(nullptr);
}

void RegisterUploadServices(checkout::AfterCommitServices &services)
{
    services.Register(
        checkout::service::StartPosOrderUpload,
        [](checkout::AfterCommitCall &call) {
            services::upload::StartPosOrderUpload(call.Saved, false, HasCouponLine(call.Saved));
            // A job refused leaves the order unsent for the shift upload: the sale stands.
            return checkout::SlotResult{};
        },
        true);
}

} // namespace shell
