#include "shell/wiring/MarketActionWiring.h"

#include "calc/CalcSession.h"
#include "calc/coupons/ExchangeCoupons.h"
#include "calc/coupons/MarketActionSends.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/BackgroundJobs.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "params/coupons/CouponNumbers.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "services/jsonrpc/JsonUtils.h"
#include "services/posorder.h"
#include "services/possynch.h"
#include "services/retail/RemoteRoutines.h"
#include "services/rpc/CouponJobs.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MarketActionRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "shell/wiring/CouponWiring.h"


namespace shell {

namespace {

std::string ActiveUserField(std::string model::TAppUser::*field)
{
    const auto user = params::Session().ActiveUser();
    return user ? (*user).*field : std::string();
}

//! The till's own coupon services: the local store, the day's counter, the number store and
//! the exchange coupons' context over them.
struct TTillCoupons
{
    explicit TTillCoupons(core::IPrompt &prompt)
        : clients(CouponJobClients())
        , store(StoreParts(clients))
        , coupons{local,
                  orders,
                  prompt,
                  clock,
                  params::Session().BookCode(),
                  params::Session().BranchNum(),
                  params::Session().BranchName(),
                  services::HasHost() ? services::Host().RoContext().GetPosMachineNum() : 0,
                  ActiveUserField(&model::TAppUser::AppUserName),
                  BizDay(),
                  {},
                  {},
                  params::BuildTicketNoPrefix,
                  services::NewNonce}
    {
        const std::string book = params::Session().BookCode();
        coupons.TakeNumbers = [this, book](int count) { return store.TakeTicketStoreNumbers(book, count); };
        coupons.MarkNumbersUsed = [this](const model::TTicketStoreArray &numbers) { local.UpdateTicketStores(&numbers); };
    }
    TTillCoupons(const TTillCoupons &) = delete;
    TTillCoupons &operator=(const TTillCoupons &) = delete;

    static services::TCouponStoreRoutines::TParts StoreParts(const services::rpc::CouponJobClients &clients)
    {
        services::TCouponStoreRoutines::TParts parts;
        parts.Members = clients.Members;
        parts.Local = []() -> std::unique_ptr<services::ITicketSendService> {
            return std::make_unique<localdb::TLocalTicketSendService>();
        };
        parts.Uploads = clients.Uploads;
        parts.Marks = clients.Marks;
        parts.Clock = std::make_shared<core::SystemClock>();
        return parts;
    }
    static std::string BizDay()
    {
        const auto shift = params::Session().ActiveShift();
        return shift ? shift->ShiftTableBizday : std::string();
    }

    const core::SystemClock clock;
    localdb::TLocalTicketSendService local;
    // The day counter of the coupon numbers is always the till's own.
    localdb::TLocalPosOrderService orders;
    const services::rpc::CouponJobClients clients;
    services::TCouponStoreRoutines store;
    calc::coupons::ExchangeCouponContext coupons;
};

//! Runs `send` over the market actions' context of the till's own services; the coupons go up
//! on the job pool.
void SendMarketRewards(core::IPrompt &prompt,
                       core::BackgroundJobs &pool,
                       const std::string &machineId,
                       const std::function<void(calc::coupons::MarketActionContext &)> &send)
{
    static const std::shared_ptr<localdb::IRandomSource> random = localdb::NewSystemRandom();
    if (!calc::HasCalcSession())
        return;
    TTillCoupons till(prompt);
    calc::coupons::ExchangeCouponContext &coupons = till.coupons;
    const services::rpc::CouponJobClients clients = till.clients;
    auto remote = services::rpc::CoMarketActionRemote::Create();
    calc::TCalcSession &calculation = calc::CalcSession();
    calc::coupons::MarketActionContext context{coupons, *remote, *random, calculation.RemotePosCache.get(),
                                               calculation.ExhaustedMarketActions, {}, {}, {}, {}};
    const std::string userCode = ActiveUserField(&model::TAppUser::AppUserCode);
    context.UploadSend = [&pool, clients, machineId, userCode](const model::TTicketSend &sent) {
        services::rpc::TRemoteTicketSendService::Start(pool, clients, sent, machineId, userCode);
    };
    send(context);
}

//! The rewards of one paid order, on the till's own services.
void SendOrderRewards(model::TPosOrder &order,
                      core::IPrompt &prompt,
                      core::BackgroundJobs &pool,
                      const std::string &machineId)
{
    SendMarketRewards(prompt, pool, machineId, [&order](calc::coupons::MarketActionContext &context) {
        calc::coupons::SendConsumeMarketTickets(order, context);
    });
}

} // namespace

void RevokeTillOrderMarketTickets(model::TPosOrder &order,
                                  core::IPrompt &prompt,
                                  core::BackgroundJobs &pool,
                                  const std::string &machineId)
{
    SendMarketRewards(prompt, pool, machineId, [&](calc::coupons::MarketActionContext &context) {
        // the coupons the sale granted are void with it: the ones voided here go up as voided,
        // the ones only the centre holds are invalidated there; each once, on the job pool
        const services::rpc::CouponJobClients clients = CouponJobClients();
        const std::string book = context.Coupons.BookCode;
        context.UploadCoupons = [&pool, clients, book](const model::TTicketSendDetailArray &coupons) {
            (void)services::rpc::TRemoteTicketSendDetailService::Start(pool, clients, book, coupons);
        };
        context.InvalidateCoupons = [&pool, clients, book](const model::TTicketSendDetailArray &coupons) {
            (void)services::rpc::TRemotenIvalidTicketSendService::Start(pool, clients, book, coupons);
        };
        calc::coupons::RevokeOrderMarketTickets(order, "", context);
    });
}

void InvalidateTillRefundedOrderTickets(const model::TPosOrder &order,
                                        const std::string &refundedNo,
                                        core::IPrompt &prompt,
                                        core::BackgroundJobs &pool,
                                        const std::string &machineId)
{
    SendMarketRewards(prompt, pool, machineId, [&](calc::coupons::MarketActionContext &context) {
        const services::rpc::CouponJobClients clients = CouponJobClients();
        const std::string book = context.Coupons.BookCode;
        context.InvalidateCoupons = [&pool, clients, book](const model::TTicketSendDetailArray &coupons) {
            (void)services::rpc::TRemotenIvalidTicketSendService::Start(pool, clients, book, coupons);
        };
        calc::coupons::InvalidateRefundedOrderTickets(order, refundedNo, context);
    });
}

std::unique_ptr<model::TTicketSend> BuildDepositExchangeCoupon(core::IPrompt &prompt,
                                                               const model::TCardDeposit &deposit,
                                                               const model::TTicketParam &type,
                                                               const std::string &customerId,
                                                               const std::string &phone,
                                                               double salePrice,
                                                               std::string &couponNumber)
{
    TTillCoupons till(prompt);
    return calc::coupons::CreateDepositExchangeTicketSend(deposit, couponNumber, type, customerId, phone, salePrice,
                                                          till.coupons);
}

void SaveDepositExchangeCoupon(const model::TTicketSend &send)
{
    (void)localdb::TLocalTicketSendService().MarketPresentTicket(&send);
}

void UploadDepositExchangeCoupon(core::IPrompt &prompt, const model::TTicketSend &send)
{
    TTillCoupons till(prompt);
    till.store.UploadTicketSend(send);
}

void SendTillDepositMarketTickets(model::TCardDeposit &deposit,
                                  core::IPrompt &prompt,
                                  core::BackgroundJobs &pool,
                                  const std::string &machineId)
{
    SendMarketRewards(prompt, pool, machineId, [&deposit](calc::coupons::MarketActionContext &context) {
        calc::coupons::SendDepositMarketTickets(deposit, context);
    });
}

void SendTillOpenCardMarketTickets(model::TCardUser &card,
                                   core::IPrompt &prompt,
                                   core::BackgroundJobs &pool,
                                   const std::string &machineId)
{
    SendMarketRewards(prompt, pool, machineId, [&card](calc::coupons::MarketActionContext &context) {
        calc::coupons::SendOpenCardMarketTickets(card, context);
    });
}

void RegisterMarketActionServices(checkout::AfterCommitServices &services,
                                  core::BackgroundJobs &pool,
                                  std::function<std::string()> machineId)
{
    services.Register(
        checkout::service::SendConsumeMarketTickets,
        [&pool, machineId](checkout::AfterCommitCall &call) {
            // The routine shows and logs its own failures; the sale stands whatever it finds.
            SendOrderRewards(call.Saved, call.Prompt, pool, machineId());
            return checkout::SlotResult{};
        },
        false);
}

std::unique_ptr<model::TTicketSend> BuildPointExchangeCoupons(core::IPrompt &prompt,
                                                              const model::TConsumePoint &exchange,
                                                              const model::TTicketParam &type,
                                                              const model::TPointOrderDetail *rule,
                                                              const std::string &customerId,
                                                              const std::string &phone)
{
    TTillCoupons till(prompt);
    if (rule)
        return calc::coupons::SendPointExchangeTicketsByRule(exchange, type, *rule, customerId, phone, till.coupons);
    return calc::coupons::SendPointExchangeTickets(exchange, type, phone, customerId, till.coupons);
}

} // namespace shell
