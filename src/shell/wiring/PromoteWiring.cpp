/*
 * Fills the promotion panel's environment from the session, the settings file and three callbacks
 * for registering a merchant, finding the payment picture's address and downloading it. Session
 * and settings values are copied once, while the callbacks do their work each time the panel calls
 * them.
 */
#include "shell/wiring/PromoteWiring.h"

#include "platform/SettingsFile.h"
#include "platform/fetch/UrlDownloads.h"
#include "services/allpay/AllpayRpcService.h"
#include "shell/AppContext.h"
#include "shell/HostServices.h"

namespace shell {

promote::TPromotePanelEnv MakePromotePanelEnv(TAppContext &context, THostServices *host,
                                             services::proxy::TTenantProxySettings proxy, bool testEnvironment,
                                             core::IScheduler *scheduler)
{
    params::TSessionState &session = context.Session();
    const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(context.Paths().ProgramDir());
    promote::TPromotePanelEnv env;
    env.Scheduler = scheduler;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.BranchName = session.BranchNameText;
    env.NotifyHost = settings.Read(promote::kNotifyHostKey).value_or("");
    env.NotifyTestHost = settings.Read(promote::kNotifyTestHostKey).value_or("");
    env.TestEnvironment = testEnvironment;
    env.ProgramDir = context.Paths().ProgramDir();
    // Without a host, RegisterMerchant stays an empty function, so it has to be tested before it
    // is called. Book and branch are captured by value; the host is a bare pointer and must
    // outlive the environment.
    if (host)
        env.RegisterMerchant = [host, book = session.Book, branch = session.Branch](
                                   const services::allpay::TMerchantRegister &request) {
            services::allpay::TAllpayContext allpay;
            allpay.TillBookCode = book;
            allpay.TillBranchNum = branch;
            return services::allpay::CoAllpayRpcService::Create(*host, std::move(allpay))
                ->MerchantRegisterToken(request);
        };
    // The proxy sits in a shared_ptr because std::function needs a copyable callable: copies of
    // the environment then share one proxy.
    env.PayImageUrl = [proxy = std::make_shared<const services::proxy::TTenantProxy>(std::move(proxy))](
                          const std::string &token, bool test) {
        // Stays empty unless the proxy writes an address into it.
        std::string address;
        proxy->GetPayImageUrl(token, test, address);
        return address;
    };
    env.Download = [](const std::string &url, const std::filesystem::path &file) {
        return platform::fetch::UrlToFileWith(url, ".PNG", file, platform::fetch::PictureOptions(), false).Ok();
    };
    return env;
}

} // namespace shell
