#include "shell/wiring/CouponWiring.h"

#include "platform/ProgramDir.h"
#include "params/money/MoneyJournal.h"

#include "calc/coupons/AnonymousCoupons.h"
#include "calc/coupons/CardDebits.h"
#include "calc/coupons/CentreCoupons.h"
#include "calc/coupons/CouponWriteOff.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "calc/coupons/RemoteCouponCheck.h"
#include "checkout/settle/AfterCommitServices.h"
#include "checkout/settle/SettleJournal.h"
#include "checkout/settle/SettleRecovery.h"
#include "config/AppPaths.h"
#include "config/PosConfig.h"
#include "config/TillIdentity.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/coupons/UsableTickets.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/ProgramDir.h"
#include "platform/SettingsFile.h"
#include "services/posorder.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"

#include <algorithm>
#include "shell/wiring/MessageLoopWait.h"

namespace shell {

namespace {

//! Starts the forwarding of an electronic coupon's redemption: its number, the branch number
//! and code, and its coupon type.
std::function<void(const model::TPosOrderDetail &)> ElectronicCouponForwarder(core::BackgroundJobs *pool)
{
    if (!pool)
        return {};
    return [pool](const model::TPosOrderDetail &line) {
        const auto settings = platform::SettingsFile::InProgramDir(config::AppPaths::ForRunningProgram().ProgramDir());
        params::TCachedLists *lists = params::Session().CachedLists();
        const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
        services::rpc::TRemoteMCouponService::Start(*pool, CouponJobClients(), MCouponQueueSetting(settings),
                                                    line.OrderDetailMemo, params::Session().BranchNum(),
                                                    branch ? branch->BranchCode : std::string(), line.OrderDetailItem);
    };
}

} // namespace

std::string GiftCardSignKey()
{
    const auto settings = platform::SettingsFile::InProgramDir(config::AppPaths::ForRunningProgram().ProgramDir());
    return settings.Read(config::kTillGiftCardSignKey).value_or(std::string());
}

services::rpc::TMCouponQueue MCouponQueueSetting(const platform::SettingsFile &settings)
{
    return {settings.Read(config::kTillMCouponQueueKey).value_or(std::string()),
            settings.Read(config::kTillMCouponSecondKey).value_or(std::string())};
}

//! Runs `use` with the till's card systems and the money journal of the program folder.
template <typename TUse>
auto WithGiftCardContext(core::IPrompt &prompt, bool recovery, const params::TMoneyJournal &journal, TUse use)
{
    static const core::SystemClock clock;
    auto provider = services::rpc::HostCallerProvider();
    auto cards = services::rpc::CoCardSystems::Create(*provider, GiftCardSignKey(), clock);
    auto orders = localdb::GetPOSOrderService(false);
    const auto pos = params::Session().PosConfig();
    const config::TPOSOption none;
    const auto &option = pos ? pos->PosOption : none;
    calc::coupons::CardDebitContext context{*cards,
                                            *orders,
                                            prompt,
                                            clock,
                                            params::Session().BookCode(),
                                            params::Session().BranchName(),
                                            option.FrmBookCode,
                                            option.FrmBranchNum,
                                            option.VRNShopNo,
                                            option.VRNPosNo,
                                            recovery,
                                            &journal};
    return use(context);
}

bool RunGiftCardPayments(model::TPosOrder &order, bool reverse, core::IPrompt &prompt, bool recovery,
                         std::vector<std::string> *givenUp)
{
    // A repeat after a restart asks the member centre first and skips payments stored as paid,
    // so no card is debited twice; a payment whose outcome was never learnt stays in the money
    // journal, named at the login, and is never sent again unread.
    const params::TMoneyJournal journal(platform::ProgramDir());
    return WithGiftCardContext(prompt, recovery, journal, [&](calc::coupons::CardDebitContext &context) {
        return calc::coupons::DeductGiftCardPayments(order, reverse, context, givenUp);
    });
}

//! Runs `use` with the till's coupon issuers, its order service and the money journal of the
//! program folder, the centre's coupons given back recorded in the till's log.
template <typename TUse>
auto WithCouponContext(core::IPrompt &prompt, const std::function<void(const model::TPosOrderDetail &)> &forward,
                       TUse use)
{
    static const core::SystemClock clock;
    auto provider = services::rpc::HostCallerProvider();
    auto platforms = services::rpc::CoPlatformCoupons::Create(*provider);
    auto centre = services::rpc::CoCouponIssuers::Create(*provider);
    auto orders = localdb::GetPOSOrderService(false);
    const params::TMoneyJournal journal(platform::ProgramDir());
    calc::coupons::CouponWriteOffContext context{*platforms, *centre, *orders, prompt, clock,
                                                 params::Session().BookCode(),
                                                 params::Session().BranchNum(), WaitWithMessageLoop,
                                                 params::Session().BranchName(), forward};
    context.Journal = &journal;
    const std::unique_ptr<params::PendingDocumentStore> trace = TillCouponTrace();
    context.Trace = trace.get();
    context.RecordGivenBack = calc::coupons::LogCouponGivenBack;
    return use(context);
}

bool RunCouponWriteOff(model::TPosOrder &order, bool writeOff, bool retry, core::IPrompt &prompt,
                       const std::function<void(const model::TPosOrderDetail &)> &forward, bool *leftUnknown)
{
    // A repeat after a restart asks the coupon centre first, so nothing is used twice.
    return WithCouponContext(prompt, forward, [&](calc::coupons::CouponWriteOffContext &context) {
        const bool done = calc::coupons::WriteOffOrderCoupons(order, writeOff, retry, true, {}, context);
        if (leftUnknown)
            *leftUnknown = context.LeftUnknown > 0;
        return done;
    });
}

void RegisterCouponServices(checkout::AfterCommitServices &services, core::BackgroundJobs *pool)
{
    // the login reads back the centre coupons written off or given back whose answer was lost
    for (const char *kind : {calc::coupons::kCouponWriteOffJournalKind, calc::coupons::kCouponGiveBackJournalKind})
        params::RegisterMoneyResolver(kind, [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
            params::TCachedLists *lists = params::Session().CachedLists();
            if (!lists)
                return params::TMoneyResolution::Pending;
            return WithCouponContext(lists->Prompt(), {}, [&](calc::coupons::CouponWriteOffContext &context) {
                return calc::coupons::ResolveCentreCoupon(entry, journal, context);
            });
        });
    // and the anonymous coupons' uploads, by the bill's number
    params::RegisterMoneyResolver(calc::coupons::kAnonymousCouponsJournalKind,
                                  [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                      params::TCachedLists *lists = params::Session().CachedLists();
                                      if (!lists)
                                          return params::TMoneyResolution::Pending;
                                      return WithCouponContext(
                                          lists->Prompt(), {}, [&](calc::coupons::CouponWriteOffContext &context) {
                                              return calc::coupons::ResolveAnonymousCoupons(entry, journal, context);
                                          });
                                  });
    // the login reads back the card payments a lost reply or a stop left open
    params::RegisterMoneyResolver(
        calc::coupons::kCardSystemPaymentJournalKind,
        [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
            params::TCachedLists *lists = params::Session().CachedLists();
            if (!lists)
                return params::TMoneyResolution::Pending;
            return WithGiftCardContext(lists->Prompt(), false, journal, [&](calc::coupons::CardDebitContext &context) {
                return calc::coupons::ResolveCardSystemPayment(entry, journal, context);
            });
        });
    services.Register(
        checkout::service::DeductGiftCardPayments,
        [](checkout::AfterCommitCall &call) {
            std::vector<std::string> givenUp;
            checkout::SlotResult result;
            if (!RunGiftCardPayments(call.Saved, false, call.Prompt, call.Recovery, &givenUp)) {
                result.Outcome = checkout::SlotOutcome::Failed;
                std::string numbers;
                for (const std::string &no : givenUp)
                    numbers += (numbers.empty() ? "" : ",") + no;
                result.Message = "卡付款[" + numbers + "]扣款未完成，请联系总部进行扣款处理";
            }
            return result;
        },
        true, calc::coupons::HasCardSystemPayment);
    services.Register(
        checkout::service::WriteOffOrderCoupons,
        [forward = ElectronicCouponForwarder(pool)](checkout::AfterCommitCall &call) {
            bool leftUnknown = false;
            const bool done = RunCouponWriteOff(call.Saved, true, call.Recovery, call.Prompt, forward, &leftUnknown);
            checkout::SlotResult result;
            if (!done) {
                result.Outcome = checkout::SlotOutcome::Failed;
                result.Message = "消费券核销未完成，请到交易查询重新核销";
                // a write-off left unknown was told with its number, and is read back, not written off again
                if (leftUnknown) {
                    result.Message = "消费券核销结果未确认，系统将自动核实";
                    result.MessageShown = true;
                }
            }
            return result;
        },
        true);
    services.RegisterCheck(checkout::precheck::CheckOrderCouponsRemote,
                           [](model::TPosOrder &order, core::IPrompt &prompt) {
                               static const core::SystemClock clock;
                               auto provider = services::rpc::HostCallerProvider();
                               auto centre = services::rpc::CoCouponIssuers::Create(*provider);
                               return calc::coupons::CheckOrderCouponsRemote(order, prompt, *centre, clock);
                           });
}

services::rpc::CouponJobClients CouponJobClients()
{
    services::rpc::CouponJobClients clients;
    clients.Members = [] { return services::rpc::CoMemberRpcService::Create(); };
    clients.Uploads = [] { return services::rpc::CoCouponUploads::Create(); };
    clients.Marks = []() -> std::unique_ptr<services::IPosSynchService> {
        return std::make_unique<localdb::TLocalPosSynchService>();
    };
    return clients;
}

std::function<std::unique_ptr<model::TTicketSendDetailArray>(const model::TPosOrder &order)> TillUsableTicketsReader()
{
    return [](const model::TPosOrder &order) {
        auto provider = services::rpc::HostCallerProvider();
        auto centre = services::rpc::CoCouponIssuers::Create(*provider);
        const params::ISessionState &session = params::Session();
        return params::RemoteFindUsableTickets(*centre, session.BookCode(), session.BranchNum(), order.OrderCardUserNum,
                                               order.CustomerId, 0, 0, session.Now());
    };
}

bool CancelOrderCoupons(model::TPosOrder &original, const std::string &refundOrderNo, core::IPrompt &prompt)
{
    return WithCouponContext(prompt, {}, [&](calc::coupons::CouponWriteOffContext &context) {
        return calc::coupons::WriteOffOrderCoupons(original, false, false, true, refundOrderNo, context);
    });
}

core::TDateTime CentreCouponValidDate(const std::string &bookCode, const std::string &ticketUuid)
{
    auto provider = services::rpc::HostCallerProvider();
    const std::optional<services::rpc::TCentreTicket> ticket =
        services::rpc::CoCouponIssuers::Create(*provider)->ReadDetailByUUid(bookCode, ticketUuid);
    return ticket ? ticket->ValidDate : core::TDateTime();
}

bool GiveBackCentreCoupon(const model::TPosOrder &original, const std::string &refundOrderNo,
                          const model::TPosOrderDetail &line, core::IPrompt &prompt)
{
    std::unique_ptr<model::TPosOrder> order = model::CloneOf(original);
    std::unique_ptr<model::TPosOrderDetail> coupon = model::CloneOf(line);
    return WithCouponContext(prompt, {}, [&](calc::coupons::CouponWriteOffContext &context) {
        if (!order->SystemBookCode.empty())
            context.BookCode = order->SystemBookCode;
        return calc::coupons::RunCentreCoupon(*order, *coupon, true, refundOrderNo, false, context);
    });
}

std::unique_ptr<params::PendingDocumentStore> TillCouponTrace()
{
    static const core::SystemClock clock;
    return std::make_unique<params::PendingDocumentStore>(config::AppPaths(platform::ProgramDir()), clock);
}

std::shared_ptr<services::rpc::IPlatformCoupons> TillPlatformCoupons()
{
    // the rows keep the caller provider they were made over
    struct TRows
    {
        std::unique_ptr<services::IJsonCallerProvider> Provider;
        std::unique_ptr<services::rpc::IPlatformCoupons> Coupons;
    };
    auto rows = std::make_shared<TRows>();
    rows->Provider = services::rpc::HostCallerProvider();
    rows->Coupons = services::rpc::CoPlatformCoupons::Create(*rows->Provider);
    return {rows, rows->Coupons.get()};
}

void RegisterPlatformCouponsRoad()
{
    calc::coupons::TPlatformCouponRoadParts parts;
    parts.Store = [] { return TillCouponTrace(); };
    parts.Remote = [] { return TillPlatformCoupons(); };
    parts.BookCode = [] { return params::Session().BookCode(); };
    parts.BranchNum = [] { return params::Session().BranchNum(); };
    // the order as stored: one that holds the coupon redeemed, or that was settled with it on
    parts.SoldWith = [](const std::string &orderNo, const std::string &code) {
        const std::unique_ptr<model::TPosOrder> order = localdb::GetPOSOrderService(false)->Read(orderNo);
        return order
               && (calc::coupons::OrderHoldsRedeemedCoupon(*order, code)
                   || calc::coupons::OrderSettledWithCoupon(*order, code));
    };
    parts.Settled = [](const std::string &orderNo) {
        const std::unique_ptr<model::TPosOrder> order = localdb::GetPOSOrderService(false)->Read(orderNo);
        return order && calc::coupons::OrderStoredSettled(*order);
    };
    parts.SaleStillOpen = [](const std::string &orderNo) {
        const std::vector<params::TOpenMoneyOp> open =
            checkout::OpenSettlements(checkout::SettleJournal(platform::ProgramDir()));
        return std::any_of(open.begin(), open.end(),
                           [&orderNo](const params::TOpenMoneyOp &op) { return op.DocumentNum == orderNo; });
    };
    calc::coupons::RegisterPlatformCouponsRoad(parts);
}

} // namespace shell
