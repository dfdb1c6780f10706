/*
 * Builds the member step and the device step of one online settlement by filling two sets of
 * callbacks and switches and moving each set into its step. Tenant switches are answered once,
 * while building; the aggregated-payment parameters are read again inside the callbacks that use
 * them. Some callbacks keep references or raw pointers into the caller's environment, the coupon
 * chooser and the payment devices. The environment must therefore outlive the steps, while the
 * returned object holds the chooser and a share of the devices itself. The session is read without
 * a test, so it must exist before the build starts.
 */
#include "shell/wiring/OnlineSettlementWiring.h"

#include "calc/coupons/CouponDailyLimits.h"
#include "calc/coupons/CouponRules.h"
#include "checkout/box/BoxReports.h"
#include "checkout/coupons/ApplyCouponsForPayType.h"
#include "checkout/online/TaoXianDa.h"
#include "checkout/session/CheckoutOperations.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/sales.h"
#include "params/coupons/UsableTickets.h"
#include "params/members/GoldBeans.h"
#include "params/members/PayCodeMembers.h"
#include "params/payment/AllpayParam.h"
#include "params/payment/PayCodeLookups.h"
#include "params/payment/PaymentRules.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "sale/views/SentCouponPickView.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/RpcRows.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/VipCustomerRpcService.h"
#include "shell/wiring/PayBoxWiring.h"
#include "ui/CheckoutConfirmDialogs.h"

namespace shell {

namespace {

// Matches the session's book code against one tenant list. A session is a precondition here,
// whereas TenantListed in the payment wiring answers false without one.
bool OnlineWiringTenantIn(const char *list)
{
    params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

//! The aggregated parameters with their AppID and Secret, or null.
std::shared_ptr<const model::TAllpayParam> OnlineWiringAllpayParam(const params::TOnlinePayServices &services)
{
    // A reader supplied with the services wins over the global parameters, so a caller can bring
    // its own.
    auto param = services.AllpayParam ? services.AllpayParam() : params::GetAllpayParam();
    // Half-filled parameters count as missing ones: an AppID with an empty Secret gives null.
    // Callers then need a single null test before they use both values.
    return param && !param->AppID.empty() && !param->Secret.empty() ? param : nullptr;
}

// The callbacks own copies of the services and the book code, so they stay usable after this
// function returns. The prompt is the exception: it is kept as a pointer to the object that env
// refers to.
calc::TPayCodeMemberPorts OnlineWiringMemberLookups(const TOnlineSettlementEnv &env)
{
    calc::TPayCodeMemberPorts ports;
    const params::TOnlinePayServices services = env.Services;
    ports.ReadBuyerId = [services](const std::string &payCode) {
        const auto param = OnlineWiringAllpayParam(services);
        // Missing parameters give the word "error" here, while the OpenId look-up below gives an
        // empty string. The explicit std::string matters: the lambda's return type is deduced, and
        // both returns must agree on it.
        if (!param)
            return std::string("error");
        // The remote call writes its answer into this string. The string is returned as the call
        // left it, so it is empty when nothing was written.
        std::string buyerId;
        params::RemoteBarcodeToBuyerUserId(*services.Allpay(), param->AppID, param->Secret, services.BookCode,
                                           services.BranchNum, payCode, buyerId);
        return buyerId;
    };
    ports.ReadOpenId = [services](const std::string &payCode) {
        const auto param = OnlineWiringAllpayParam(services);
        std::string openId;
        if (!param)
            return openId;
        params::TOpenIdLookup lookup;
        lookup.Allpay = services.Allpay;
        // Taken from the session when the look-up runs, not when the ports are built.
        lookup.TenantLists = &params::Session().TenantLists();
        params::RemoteReadOpenIdByPayCode(lookup, param->AppID, param->Secret, services.BookCode,
                                          services.BranchNum, payCode, openId);
        return openId;
    };
    // The book code is copied now, but a member client is created for every look-up.
    ports.ReadCardByOpenId = [book = services.BookCode](const std::string &openId) {
        return services::rpc::CoMemberRpcService::Create()->ReadCardByOpenId(book, openId);
    };
    ports.MachineId = env.MachineId;
    ports.Prompt = &env.Prompt;
    return ports;
}

//! The coupon step of the payment and its coupon check: "储值卡" offers the coupons a card and
//! an online payment may both take.
std::function<bool(model::TPosOrder &, const std::string &)> OnlineWiringCouponStep(core::IPrompt &prompt,
                                                                                   checkout::IOrderCouponChooser &chooser)
{
    // Both objects are captured by reference. The chooser lives in the settlement steps and the
    // prompt with the caller, so neither may go before the step that holds this callback.
    return [&prompt, &chooser](model::TPosOrder &order, const std::string &payment) {
        const bool card = payment == "储值卡";
        // With payment "储值卡" the coupons are asked for under "第三方在线支付" and "储值卡"; with another
        // payment the second name is empty. The coupon check stands behind && so that it judges
        // the order as the coupon step left it, and it is skipped when that step answers false.
        return checkout::ApplyCouponsForPayType(order, "第三方在线支付", card ? "储值卡" : "",
                                                MemberCouponStepPorts(prompt, chooser))
               && calc::CheckOrderCoupons(order, false, prompt);
    };
}

bool OnlineWiringAutoDeducts()
{
    // the payment types may not be loaded yet: then nothing deducts by itself
    return params::GetPosPaymentTypeParams() && params::PaymentTypeAutoDeducts("积分抵扣");
}

} // namespace

// Shared by the online coupon step above and the till's stored-value card settlement, each
// bringing its own chooser. The two callbacks capture nothing; the ticket callback reads the
// session when it runs, so one set of ports follows the session of the moment.
checkout::TCouponStepPorts MemberCouponStepPorts(core::IPrompt &prompt, checkout::IOrderCouponChooser &chooser)
{
    checkout::TCouponStepPorts ports{prompt, chooser, {}, {}};
    ports.ReadUsableTickets = [](const model::TPosOrder &o) {
        params::ISessionState &session = params::Session();
        // The centre is made from *provider. Declaring the provider first means it is destroyed
        // last, after the call that uses the centre has ended.
        auto provider = services::rpc::HostCallerProvider();
        auto centre = services::rpc::CoCouponIssuers::Create(*provider);
        return params::RemoteFindUsableTickets(*centre, session.BookCode(), session.BranchNum(), o.OrderCardUserNum,
                                               o.CustomerId, 0, 0, session.Now());
    };
    ports.ConsumeCount = [](const std::string &customerId, const std::string &ticketCode) {
        return calc::coupons::GetCouponConsumeCount(customerId, ticketCode);
    };
    return ports;
}

bool TTouchOrderCouponChooser::SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order)
{
    // Without a prompt the answer is false and no dialog opens, because && stops before *Prompt is
    // dereferenced. Both pointers of the chooser start null and are filled by its owner.
    return Prompt && sale::SelectOrderTickets(*Prompt, coupons, order, Parent);
}

// Works in order of dependence: first the chooser and the share of the devices go into the result,
// then the member step and the device step are built with references to them. The result lives on
// the heap, so the chooser keeps its address when the unique_ptr is handed on; the coupon step
// relies on that.
std::unique_ptr<TOnlineSettlementSteps> MakeOnlineSettlementSteps(const TOnlineSettlementEnv &env)
{
    namespace tl = config::tenantlist;
    auto steps = std::make_unique<TOnlineSettlementSteps>();
    steps->Chooser.Prompt = &env.Prompt;
    steps->Chooser.Parent = env.Parent;
    // This share backs the raw palm and box pointers that the callbacks below capture.
    steps->PaymentDevices = env.PaymentDevices;
    params::ISessionState &session = params::Session();
    const params::TOnlinePayServices services = env.Services;
    TPaymentDevices *devices = env.PaymentDevices.get();
    // Null both when the till has no devices and when the devices have no palm link. Either case
    // leaves PalmReady false and SendPalmReply unset.
    checkout::box::TPalmLink *palm = devices ? devices->PalmLink.get() : nullptr;

    checkout::online::TOnlineMemberPorts ports{env.Prompt, OnlineWiringMemberLookups(env)};
    // Stored as a plain answer, like the other tenant switches below: a changed tenant list is
    // seen by the next settlement, not by this one.
    ports.QuickCardPayOn = OnlineWiringTenantIn(tl::OnlineQuickCardPayTenants);
    ports.CardTenant = OnlineWiringTenantIn(tl::OnlineMemberCardTenants);
    ports.CouponStep = OnlineWiringCouponStep(env.Prompt, steps->Chooser);
    ports.LookupOn = session.CachedLists() && session.CachedLists()->GetEnableAllpayMember();
    ports.PalmReady = palm && palm->Ready();
    // Without cached lists, or when the branch is not among them, AskForUnreadMember keeps the
    // default of its struct.
    if (session.CachedLists())
        if (const model::TBranch *branch = session.CachedLists()->FindCacheBranch(session.BookCode(), session.BranchNum()))
            ports.AskForUnreadMember = branch->PosWxPayUnReadMember;
    ports.ReadPalmPhone = [services](const std::string &authorizationId, const std::string &openId) {
        const auto param = OnlineWiringAllpayParam(services);
        std::string phone;
        if (param)
            params::ReadPalmMemberPhone(*services.Allpay(), param->AppID, param->Secret, services.BookCode, phone,
                                        authorizationId, openId, services.BranchNum);
        return phone;
    };
    // The return type is written out because the empty braces below give the compiler nothing to
    // deduce it from. An empty app id stands for missing parameters as well as missing settings.
    ports.ReadWeixinAppId = [services]() -> std::string {
        const auto param = OnlineWiringAllpayParam(services);
        if (!param)
            return {};
        const auto settings = params::ReadWeixinMemberSettings(*services.Allpay(), param->AppID, param->Secret,
                                                               services.BookCode, services.BranchNum);
        return settings ? settings->Appid : std::string();
    };
    ports.RegisterMember = [services](const std::string &appId, const std::string &phone,
                                      const std::string &openId) -> std::string {
        const auto member = params::RegisterCenterMember(*services::rpc::CoMemberRpcService::Create(),
                                                         services.BookCode, services.BranchNum, appId, phone, openId);
        // The member's number travels on as text: CustomerId 1024 becomes "1024", and no member
        // becomes an empty string.
        return member ? std::to_string(member->CustomerId) : std::string();
    };
    // Set only over a palm link. The callback returns nothing, so a refused send is reported by
    // throwing.
    if (palm)
        ports.SendPalmReply = [palm](const std::string &body) {
            if (!palm->Send(7008, body, "会员注册发送异常:"))
                throw core::Exception("刷掌设备未接收");
        };
    // This and the other callbacks that capture env read it when they run. The till's PayOnline
    // meets the need by declaring its environment before the steps, so that it is destroyed after
    // them.
    ports.AutoConfirm = [&env](const std::string &question) {
        return ui::ShowAutoConfirm(question, env.Dialogs, env.Parent);
    };
    ports.PaidMemberLevels = OnlineWiringTenantIn(tl::PaidMemberLevel);
    ports.PaidLevelVoice = OnlineWiringTenantIn(tl::PaidLevelVoiceTenants);
    if (env.Voice)
        ports.PlayVoice = [voice = env.Voice](const std::string &file) { checkout::PlayPaymentVoice(*voice, file); };
    ports.QueryWecom = [book = services.BookCode](const std::string &customerId) {
        return params::QueryWecomMember(*services::rpc::CoVipCustomerRpcService::Create(), book, customerId);
    };
    ports.ConfirmWithVoice = [&env](const std::string &text) {
        return ui::ShowConfirmWithVoice(text, env.Dialogs, env.Parent);
    };
    // The payment types are asked only for a listed tenant, and both answers must be yes.
    ports.AutoPointsDeduction = OnlineWiringTenantIn(tl::AutoPointsDeduction) && OnlineWiringAutoDeducts();
    ports.PointDeduction = [](const model::TPosOrder &order, const std::string &customerId, double amount) {
        return params::QueryVqdQualifications(*services::rpc::CoGiftRpcService::Create(), order, customerId, amount);
    };
    steps->Member = std::make_unique<checkout::online::TOnlineMemberStep>(std::move(ports));

    checkout::online::TOnlinePayDeviceParts parts{env.Devices};
    // Has to be set before the box report and the upload below, since each is added only when Box
    // is not null.
    parts.Box = devices ? devices->BoxLink.get() : nullptr;
    parts.CustomerScans = params::OnlinePayQueries(env.Services).CustomerScans();
    // Read when asked, not while building. All three ids must be filled: with AppId and ProviderId
    // present but TemplateId empty the answer is false.
    parts.CardProgrammeConfigured = [] {
        const auto card = params::GetAbcpCardConfig();
        return card && !card->AppId.empty() && !card->ProviderId.empty() && !card->TemplateId.empty();
    };
    // The dialog writes straight into the fields of entry. An order with CustomerId "1024" passes
    // true for the member flag, one with an empty CustomerId passes false. PayCodeParts is called
    // for each entry, so the dialog works with the settings of the moment.
    parts.EnterCode = [&env](const model::TPosOrder &order, double amount,
                             checkout::online::TOnlinePayCodeEntry &entry) {
        return checkout::InputOnlinePayCodeForOrder(env.RunPayCodeDialog, env.PayCodeParts(), order, entry.Code,
                                                    entry.PayType, !order.CustomerId.empty(), entry.DeviceMember,
                                                    entry.FromDevice, amount);
    };
    parts.EnterBoxCode = [&env](const std::string &boxOrderNo, double amount,
                                checkout::online::TOnlinePayCodeEntry &entry) {
        // The box variant of the input needs one more string to write to; entry has no field for
        // it, so it is dropped after the call.
        std::string extra;
        return checkout::InputOnlinePayCodeForBox(env.RunPayCodeDialog, env.PayCodeParts(), boxOrderNo, entry.Code,
                                                  entry.PayType, extra, entry.FromDevice, amount);
    };
    // The branch number and name are copied now, while the link stays a raw pointer kept valid by
    // the devices' share in the steps.
    if (parts.Box)
        parts.ReportBoxPayResult = [link = parts.Box, branch = session.BranchNum(),
                                    name = session.BranchName()](const model::TPosOrder &order) {
            checkout::box::TBoxReportEnv report;
            report.Link = link;
            report.BranchNum = branch;
            report.BranchName = name;
            checkout::box::ReportPayResultToPaymentBox(order, report);
        };
    if (parts.Box && env.Jobs)
        // The sale paid with a typed code on a mode-1 box goes to the payment platform's device
        // service under the order's own number, with the aggregated payment's app id.
        parts.UploadIotOrder = [jobs = env.Jobs, link = parts.Box, services, branch = session.BranchNum(),
                                name = session.BranchName(),
                                gift = env.Gift](const model::TPosOrder &order, const std::string &origOrderNo) {
            const auto param = OnlineWiringAllpayParam(services);
            // Missing parameters do not stop the upload; the order's source then carries an empty
            // app id.
            const checkout::box::TIotOrderSource source{branch, name, link->BizTid(),
                                                        param ? param->AppID : std::string()};
            // Either way client is a new object, so moving it into the service below leaves the
            // captured gift ready for the next order.
            auto client = gift ? gift : [] { return services::rpc::CoGiftRpcService::Create(); };
            // A false answer leads to a warning in the log and nothing more: no exception reaches
            // the payment that has been taken.
            if (!checkout::box::TAllpayOrderService::Start(*jobs, std::move(client), services.BookCode, origOrderNo,
                                                           order, source))
                core::LogWarn(core::Format("[%s]上传失败%s", origOrderNo, std::string("后台任务未接收")));
        };
    parts.TaoXianDaStore = [] {
        params::TCachedLists *lists = params::Session().CachedLists();
        return lists && lists->GetEnableTaoXianda();
    };
    parts.TaoXianDa = checkout::TillTaoXianDa(services.Allpay);
    parts.Jobs = env.Jobs;
    steps->DeviceStep = std::make_unique<checkout::online::TOnlinePayDeviceStep>(std::move(parts));
    return steps;
}

} // namespace shell
