#include "shell/wiring/MemberPointsWiring.h"

#include "params/members/CardRemote.h"

#include "calc/CalcSession.h"
#include "calc/points/OrderPoints.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/sales.h"
#include "params/members/CoinWallet.h"
#include "params/members/GoldBeans.h"
#include "params/members/MemberPoints.h"
#include "params/money/MoneyJournal.h"
#include "platform/ProgramDir.h"
#include "services/cards.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "shell/wiring/MessageLoopWait.h"

#include <cmath>

namespace shell {

void ConnectMemberPoints(calc::TCalcSession &calculation)
{
    calculation.MemberCentrePointRulePort = []() -> std::unique_ptr<calc::TMemberCentrePointRule> {
        const auto rule = params::GetPointDepositRule();
        if (!rule)
            return nullptr;
        auto answer = std::make_unique<calc::TMemberCentrePointRule>();
        answer->RoundingMode = rule->RoundingMode;
        return answer;
    };
    calculation.MaxPointMagnificationPort = [] { return params::GetMaxPointMagnification(); };
    params::RegisterPointPolicyMultiple([](const std::string &levelId) { return calc::GetPointPolicyMultiple(levelId); });
}

params::PointPostingPorts MemberPointPorts(core::BackgroundJobs &pool)
{
    services::rpc::PointJobClients clients;
    clients.Members = [] { return services::rpc::CoMemberRpcService::Create(); };
    clients.Partner = [] { return services::rpc::CoGiftRpcService::Create(); };
    clients.Cards = [] { return services::rpc::CoCardRemoteRpcService::Create(); };
    return params::PointPostingPorts{pool, std::move(clients)};
}

void PostTillCoinWallet(model::TPosOrder &order, bool reverse, const std::function<std::string()> &machineId)
{
    static const core::SystemClock clock;
    auto members = services::rpc::CoMemberRpcService::Create();
    auto deposits = localdb::CreateCardDepositService(false);
    params::CoinWalletPorts ports{*members,
                                  [deposits](const model::TCardChange &change) { deposits->SaveCardChange(&change); },
                                  machineId(), clock, WaitWithMessageLoop};
    params::PostOrderCoinWallet(order, reverse, ports);
}

void RegisterMemberPointServices(checkout::AfterCommitServices &services, core::BackgroundJobs &pool,
                                 std::function<std::string()> machineId)
{
    // a sale's points whose posting was not proven: sent again under their bill number at the login
    params::RegisterSalePointsRecovery([] { return services::rpc::CoMemberRpcService::Create(); });
    // a partner deduction whose outcome was not learnt, or that the programme refused: named at
    // every login for a person; one that never left the till: sent at the login
    params::RegisterPartnerPointsRecovery([] { return services::rpc::CoGiftRpcService::Create(); });
    services.Register(
        checkout::service::PostOrderPointPayments,
        [&pool](checkout::AfterCommitCall &call) {
            params::PostOrderPointPayments(call.Saved, false, MemberPointPorts(pool));
            return checkout::SlotResult{};
        },
        false);
    services.Register(
        checkout::service::PostOrderCoinWallet,
        [machineId](checkout::AfterCommitCall &call) {
            PostTillCoinWallet(call.Saved, false, machineId);
            return checkout::SlotResult{};
        },
        false);
    // The receipt's balance: the balance before the sale (read when the checkout had none),
    // the points used and the points earned, or for a card-consumption rule the card's points.
    services.Register(
        checkout::service::ReadCustomerPointBalance,
        [](checkout::AfterCommitCall &call) {
            model::TPosOrder &saved = call.Saved;
            const bool hasRule = params::HasVipPointRule(saved.CustomerLevel);
            double before = call.CheckoutOrder ? call.CheckoutOrder->CardPoint : 0;
            if (before < 0.001 && hasRule) {
                before = params::ReadCustomerPoint(saved.CustomerId);
                if (call.CheckoutOrder)
                    call.CheckoutOrder->CardPoint = before;
            }
            const double used = params::GetOrderCustomerPointsUsed(saved);
            if (params::IsCardConsumePointRule(saved.CustomerLevel))
                saved.CardPoint = params::SumCardPaymentPoints(saved) + used + before;
            else
                saved.CardPoint = used + before + saved.OrderPoint;
            return checkout::SlotResult{};
        },
        false);
    services.Register(
        checkout::service::PostOrderPointsToCustomer,
        [&pool](checkout::AfterCommitCall &call) {
            if (params::HasVipPointRule(call.Saved.CustomerLevel))
                params::PostOrderPointsToCustomer(call.Saved, false, "", MemberPointPorts(pool));
            return checkout::SlotResult{};
        },
        false);
    services.RegisterCheck(checkout::precheck::CheckOrderPointBalance,
                           [](model::TPosOrder &order, core::IPrompt &) { return params::CheckOrderPointBalance(order); });
    // the cashier stored the change: the member's wallet is switched on (no money moves here)
    services.Register(
        checkout::service::RemoteSetCustomerEnableCoinWallet,
        [](checkout::AfterCommitCall &call) {
            checkout::SlotResult result;
            try {
                params::RemoteSetCustomerEnableCoinWallet(call.Saved.CustomerId, true);
            } catch (const std::exception &e) {
                core::LogError(std::string("开启零钱包失败：") + e.what());
                result.Outcome = checkout::SlotOutcome::Failed;
                result.Message = e.what();
            }
            return result;
        },
        false);
}

void RegisterGoldBeanServices(checkout::AfterCommitServices &services,
                              std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> gift,
                              std::filesystem::path programDir)
{
    if (!gift)
        gift = [] { return services::rpc::CoGiftRpcService::Create(); };
    if (programDir.empty())
        programDir = platform::ProgramDir();
    services.Register(
        checkout::service::PayJdBeans,
        [gift = std::move(gift), programDir](checkout::AfterCommitCall &call) {
            checkout::SlotResult result;
            try {
                static const core::SystemClock clock;
                auto client = gift();
                localdb::TLocalPosOrderService orders;
                const params::TMoneyJournal journal(programDir);
                const params::GoldBeanPayOutcome paid =
                    params::PayJdBeans(*client, orders, call.Saved, &journal, clock.Now());
                if (paid.Outcome.IsUnknown()) {
                    // the platform cannot be asked: the cashier is told the number and amount to
                    // check there, and the login names it until a person has
                    result.Outcome = checkout::SlotOutcome::Failed;
                    result.Message = core::Format(
                        "金豆支付单号[%s]金额[%.2f]结果未知，系统无法自动核实，请到金豆平台核实后处理，请勿重复收款！",
                        paid.Number, paid.Money);
                    result.MessageAsIs = true;
                } else if (paid.Outcome.IsRefused()) {
                    // the sale stands; the cashier is told the beans were not taken
                    result.Outcome = checkout::SlotOutcome::Failed;
                    result.Message = core::TranslateDbErrorText(paid.Outcome.Reason);
                }
            } catch (const std::exception &e) {
                core::LogError(std::string("金豆支付失败：") + e.what());
                result.Outcome = checkout::SlotOutcome::Failed;
                result.Message = core::TranslateDbErrorText(e.what());
            }
            return result;
        },
        false);
    params::RegisterMoneyResolver(params::kGoldBeanPayJournalKind,
                                  [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                      localdb::TLocalPosOrderService orders;
                                      return params::ResolveGoldBeanPay(entry, journal, orders);
                                  });
}

} // namespace shell
