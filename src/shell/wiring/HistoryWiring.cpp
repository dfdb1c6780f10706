// The transaction history and the repair of abnormal orders joined to the till: the local
// order and deposit services, the business server's searches, the platforms' coupon service,
// the retail server's order copy, the member centre's deposits, the invoice message, the card
// receipts, the order view and the checkout's own recovery.
#include "shell/wiring/PaymentWiring.h"

#include "cards/debit/UnpaidCardLinesModel.h"
#include "checkout/history/AbnormalRepairModel.h"
#include "calc/coupons/PlatformRedemption.h"
#include "checkout/history/HistoryModel.h"
#include "checkout/history/SettleAbnormal.h"
#include "checkout/history/SettleAbnormalDeposit.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/payment/OnlinePayQueries.h"
#include "checkout/views/HistoryWindows.h"
#include "config/PosConfig.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/CardRemote.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardScreens.h"
#include "params/session/SessionState.h"
#include "platform/printing/ICardReceipts.h"
#include "services/cards.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"
#include "services/shifts.h"
#include "shell/MainTimers.h"
#include "shell/wiring/CardDebitWiring.h"
#include "calc/CalcSession.h"
#include "calc/promotions/RemotePorts.h"
#include "core/BackgroundJobs.h"
#include "params/members/DepositPresents.h"
#include "platform/MachineIdentity.h"
#include "platform/ProgramDir.h"
#include "platform/cards/ISmartCardService.h"
#include "services/rpc/CardJobs.h"
#include "services/rpc/CouponJobs.h"
#include "services/rpc/MarketActionRpc.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/MarketActionWiring.h"

namespace shell {

// Opens the repair of abnormal orders. The parts hold references to the three local services, so
// the shared pointers declared first must outlive the model; as locals they are destroyed after
// it.
void TTillCheckout::ShowShiftTableOrderRepair()
{
    params::ISessionState &session = params::Session();
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    const std::shared_ptr<services::ILoginService> login = localdb::GetLoginService(false);
    const std::shared_ptr<services::IShiftTableService> shifts = localdb::GetShiftTableService();
    checkout::AbnormalRepairParts parts{m_parts.Prompt, *orders, *login, *shifts, m_snapshots};
    // Recovery goes back through this checkout object, so an order repaired here takes the same
    // road as the checkout's own recovery. The last argument is fixed to false for orders opened
    // from this window.
    parts.Recover = [this](model::TPosOrder &order, bool ask, const std::string &payNo) {
        return RecoverAbnormalOrder(order, ask, payNo, false);
    };
    parts.ShowOrder = [](const std::string &orderNo) {
        params::TCardScreenArgs args;
        args.OrderNo = orderNo;
        params::CardScreens().ShowPosOrderViewByNo(args);
    };
    parts.Now = [] { return core::Now(); };
    // Tenant and branch are fixed when the window opens.
    parts.BookCode = session.BookCode();
    parts.BranchNum = session.BranchNum();
    checkout::AbnormalRepairModel model(std::move(parts));
    checkout::RunShiftTableOrderRepair(model, m_dialogContext, m_parts.Parent);
}

// Opens the transaction history and passes the window's answer back through the return value and
// the three reference arguments. The services, the coupon trace and the redemption are locals that
// the parts reach by pointer or reference, so the parts must not be kept beyond this call.
bool TTillCheckout::ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo)
{
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    const std::shared_ptr<services::ICardDepositService> deposits = localdb::CreateCardDepositService(false);
    const std::unique_ptr<services::IJsonCallerProvider> callers = services::rpc::HostCallerProvider();
    const std::unique_ptr<services::IBizJsonRpcService> biz = services::CoBizJsonRpcService::Create();
    // Built on the callers above, which are declared first and so destroyed after it.
    const std::unique_ptr<services::rpc::IPlatformCoupons> coupons = services::rpc::CoPlatformCoupons::Create(*callers);

    checkout::HistoryParts parts{m_parts.Prompt, *orders, m_snapshots, m_receipts};
    // The parts take plain pointers here; ownership stays with the locals of this method.
    parts.Deposits = deposits.get();
    parts.Clients = &m_clients;
    parts.Biz = biz.get();
    parts.Coupons = coupons.get();
    // One trace store serves both the history's own coupon work and the redemption below, so
    // coupons whose request is out are recorded in one place.
    const std::unique_ptr<params::PendingDocumentStore> couponTrace = TillCouponTrace();
    parts.CouponTrace = couponTrace.get();
    // A client is made for each read and released when the read ends, so no connection object is
    // held while the window is merely open.
    parts.RemoteReadPosOrder = [](const std::string &book, const std::string &no) {
        const std::unique_ptr<services::rpc::IKivRetailRpcService> retail = services::rpc::CoKivRetailRpcService::Create();
        return cards::RemoteReadPosOrder(*retail, book, no);
    };
    parts.RemoteReadCardDeposit = [](const std::string &book, const std::string &no) {
        return params::RemoteReadCardDeposit(book, no);
    };
    parts.SendMessageByTemplate = [](const std::string &phone, const std::string &templateId, const std::string &name1,
                                     const std::string &kept, const std::string &name2) {
        services::CoRetailPosRpcService::Create()->SendMessageByTemplate(phone, templateId, name1, kept, name2);
    };
    parts.PrintDepositReceipt = [](const model::TCardDeposit &deposit) {
        TillCardReceipts().PrintCardDepositReceipt(&deposit, true);
    };
    // The repair window fetches its own services and shares none of the locals here.
    parts.OpenRepair = [this] { ShowShiftTableOrderRepair(); };
    parts.Now = [] { return core::Now(); };
    // Static, so the reference held by the redemption context stays valid.
    static const core::SystemClock clock;
    // Whether progress is shown is worked out once from the broadcast state as the history opens;
    // a broadcast that starts or ends later does not change it.
    calc::coupons::PlatformRedemptionContext redemption{
        *coupons, m_parts.Prompt, clock, params::Session().BookCode(), params::Session().BranchNum(),
        calc::coupons::ShowsOrderRedemptionProgress(ItemBroadcastApplying()), {}};
    // Set before the redemption object is built from the context, so that it starts with the trace
    // in place.
    redemption.Trace = couponTrace.get();
    checkout::OrderCouponRedemption redeem(redemption);
    // Settles one paid order. The settle parts and the SettleAbnormal object are made afresh for
    // each order, while the snapshots, appeal, devices and journal are the checkout's own and
    // shared between runs. The redemption is captured by reference, which ties this callback to
    // the lifetime of the enclosing call.
    parts.SettlePaid = [this, orders, &redeem](const model::TPosOrder *shown, bool writeOff) {
        checkout::SettleAbnormalParts settle{m_parts.Prompt,   *orders,   m_snapshots,      m_appeal, m_parts.Registry,
                                             m_devices,        m_receipts, m_parts.Services, m_journal};
        settle.Coupons = &redeem;
        // Read from the configuration when the settle asks for it; empty without a configuration.
        settle.AlipayType = [] {
            const auto pos = config::GetRetailPosConfig();
            return pos ? pos->MisAllinPay.AlipayType : std::string();
        };
        // The pool is looked up when the refund is settled, not when the window opens. Without a
        // pool this callback does nothing.
        settle.InvalidateRefundedOrderTickets = [this](const model::TPosOrder &refund, const std::string &refundedNo) {
            if (core::BackgroundJobs *jobs = Jobs())
                InvalidateTillRefundedOrderTickets(refund, refundedNo, m_parts.Prompt, *jobs, platform::MachineId());
        };
        checkout::SettleAbnormal run(std::move(settle));
        return run.Paid(shown, writeOff);
    };
    // Settles one card deposit, with parts built anew for each run. The deposit service is
    // captured as a shared pointer because the parts hold only a reference to it.
    parts.SettleDeposit = [this, deposits](model::TCardDeposit &deposit,
                                           const std::function<void(bool)> &enableBrowsing) {
        checkout::DepositSettleParts settle{m_parts.Prompt, *deposits, {}, {}};
        // Asks the payment platform about the deposit and copies the answer into the checkout's
        // own type. The paid amount and the received amount are carried separately, as they can
        // differ.
        settle.Appeal = [this](const std::string &fid, const std::string &operatorName) {
            params::OnlinePayQueries queries(OnlinePayServices());
            const params::TOnlinePayAppealResult result =
                queries.QueryOnlinePayAppeal(fid, operatorName, false, "CARD_DEPOSIT");
            checkout::OnlinePayAppealAnswer answer;
            answer.Outcome = result.Outcome;
            answer.PaidMoney = result.Amount();
            answer.ReceivedMoney = result.ReceiptAmount;
            answer.TransactionNo = result.TransactionNo;
            answer.Channel = result.ChannelName;
            return answer;
        };
        // The transaction number comes back through the reference argument, beside the returned
        // result.
        settle.QueryOnlineRefundResult = [this](const std::string &base, const std::string &payNo,
                                                std::string &transactionNo) {
            params::OnlinePayQueries queries(OnlinePayServices());
            return queries.QueryOnlineRefundResult(base, payNo, transactionNo);
        };
        settle.AlipayType = [] {
            const auto pos = config::GetRetailPosConfig();
            return pos ? pos->MisAllinPay.AlipayType : std::string();
        };
        settle.RemoteReadCardUser = [](int custNum) { return params::RemoteReadCardUser(custNum, std::string()); };
        // The tenant is read from the session at the moment of the call.
        settle.RemoteReadCardDeposit = [](const std::string &fid) {
            return params::RemoteReadCardDeposit(params::Session().BookCode(), fid);
        };
        // The remote call takes a deposit it may change, but the one posted is const, so a clone
        // is sent and any change made to it is lost. The return value is dropped too; a failure
        // shows here only if the call throws.
        settle.RemoteCardDeposit = [](const model::TCardDeposit &posted) {
            std::unique_ptr<model::TCardDeposit> copy(static_cast<model::TCardDeposit *>(posted.Clone().release()));
            (void)params::RemoteCardDeposit(*copy);
        };
        // A plain value taken at the start of this settle, unlike the callbacks around it, which
        // ask when they are called.
        settle.LocalDataMode = params::Session().IsLocalDataMode();
        settle.ErrorLog = [](const std::string &text) { core::LogError(text); };
        settle.PrintDepositReceipt = [](const model::TCardDeposit &settled) {
            TillCardReceipts().PrintCardDepositReceipt(&settled, true);
        };
        settle.EnableBrowsing = enableBrowsing;
        settle.ApplyOptionalDepositGift = [](model::TOptionalDepositApply &apply, const model::TCardDeposit &settled) {
            params::RemoteApplyOptionalDeposit(apply, settled);
        };
        // Null tells the settle that the till has no card service; the factory is used only once
        // one is known to be registered.
        settle.CardService = []() -> std::unique_ptr<platform::ISmartCardService> {
            if (!platform::HasCardServiceFactory())
                return nullptr;
            return platform::CardServiceFactory().CreateCardService();
        };
        settle.LoadCardUser = [](int custNum, const std::string &printedNum, const std::string &physicalNum) {
            return localdb::CreateCardUserService(false)->LoadCardUser(custNum, printedNum, physicalNum);
        };
        settle.Now = [] { return core::Now(); };
        // The calculation session is asked for only after it is known to exist. Without a session
        // or a cache, SetPosCache stays empty. The captured shared pointer keeps the cache alive
        // for the settle.
        if (calc::HasCalcSession())
            if (const std::shared_ptr<calc::IRemotePosCache> cache = calc::CalcSession().RemotePosCache)
                settle.SetPosCache = [cache](const std::string &key, const std::string &value, int seconds) {
                    cache->Set(key, value, seconds);
                };
        // The client is a temporary that lives until the whole return expression is done, which
        // covers the call made on it.
        settle.FindTicketsByDepositFid = [](const std::string &fid) {
            return services::rpc::RemoteFindTicketsByDepositFid(*services::rpc::CoMarketActionRemote::Create(),
                                                                params::Session().BookCode(), fid);
        };
        // Without a job pool the upload, the ticket invalidation and the market tickets all stay
        // unset. With one, the callbacks keep a plain pointer to it, so the pool must outlive the
        // settle.
        if (core::BackgroundJobs *jobs = Jobs()) {
            // The job's return value is dropped, so the settle does not follow the upload any
            // further from here.
            settle.StartDepositUpload = [jobs](const model::TCardDeposit &written) {
                (void)services::rpc::TRemoteCardDepositService::Start(*jobs, CardConsumeUploadClients(), written);
            };
            settle.InvalidateTickets = [jobs](const model::TTicketSendDetailArray &invalid) {
                (void)services::rpc::TRemotenIvalidTicketSendService::Start(*jobs, CouponJobClients(),
                                                                            params::Session().BookCode(), invalid);
            };
            // Unlike the two jobs above, this one takes the deposit as changeable and is also
            // given the prompt.
            settle.SendDepositMarketTickets = [this, jobs](model::TCardDeposit &settled) {
                SendTillDepositMarketTickets(settled, m_parts.Prompt, *jobs, platform::MachineId());
            };
        }
        // a refund deposit this settles is closed in the money journal: the login never books it again
        settle.CloseJournalled = [](const std::string &fid) {
            // The journal is opened over the program folder for each call, here and in the look-up
            // of the kept pay number below, so both work on the same journal without sharing an
            // object.
            params::CloseDepositRefundBookedElsewhere(params::TMoneyJournal(platform::ProgramDir()), fid);
        };
        // the refund is asked of under the pay number it kept, not one read off its number
        settle.KeptRefundPayNo = [](const std::string &fid, const std::string &refundNo) {
            return params::KeptDepositRefundPayNo(params::TMoneyJournal(platform::ProgramDir()), fid, refundNo);
        };
        // The parts are moved into the run, so each callback has to be set before this line.
        checkout::SettleAbnormalDeposit run(std::move(settle));
        return run.Pay(deposit);
    };
    // This comes last because the window uses nearly everything built above; the locals are
    // released only after it returns.
    return checkout::ShowFindPosHistoryWindow(std::move(parts), m_dialogContext, m_parts.Parent, order, kind, orderNo);
}

} // namespace shell
