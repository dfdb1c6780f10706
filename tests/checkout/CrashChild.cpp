// The till of the crash runs: a process of its own on the test's database and program folder
// that settles tagged cash sales through the real settlement, or runs both recovery phases,
// and tells its parent every point it reaches with plain write calls on descriptor 3. Told to,
// it kills itself at a point (or a moment into DoPayment), as a power cut would.
//
//   crash_child <folder> <pty> <shift> settle <first tag> <count> <kill point|none> [detail]
//               [external=<number>]
//   crash_child <folder> <pty> <shift> quick <first tag> <count> <kill point|none> [detail]
//   crash_child <folder> <pty> <shift> recover
//   crash_child <folder> <pty> <shift> terminal <tag> <kill event|none> [two]
//   crash_child <folder> <pty> <shift> online <tag> <kill point|none> <payment port>
//   crash_child <folder> <pty> <shift> card <tag> <kill point|none>
//   crash_child <folder> <pty> <shift> refund <tag> <kill point|none> <payment port>
//
// "quick" pays each sale in cash on the quick cash screen instead of the settle step.
// "external=" gives every sale that external number, as two sales of one second may share.
// "terminal" settles one sale of 10 paid by card on the settle step with the scripted terminal,
// killed at one of its events ("pending 1": inside the first call, "charged 1": after it) or
// at a point of the commit that follows; with "two" the sale of 15 is paid by two card lines of
// 10 and 5 ("pending 2": inside the second call).
// "online" settles one sale of 10 online with a customer's pay code at the payment service on
// the port given (tenant 4021), killed at a point of the online settlement ("online-records":
// before its records are written, "online-sending": before the payment is sent) or of the
// commit after the payment.
// "refund" refunds original S-<tag> of 10 paid "微信支付" (booked by the test at the payment
// service on the port given) with refund order R-<tag>, killed at a point of the refund
// ("refund-done": the online refund went through, the refund order not stored yet;
// "refund-stored": the refund order stored, its journal not marked saved yet;
// "refund-step <name>": the refund order stored, the step after the save begun); "recover"
// finishes the steps after the save of such a refund.
// "card" settles one sale of 10 by the card settlement from the stored-value card 5 the server
// knows, killed at a point of its commit; every card debit (at the settlement or in the
// recovery) tells "debit <tag>".
#include "OkPrompt.h"
#include "OnlineLedgerAppeal.h"
#include "OnlinePayFixture.h"
#include "ScriptedTerminal.h"
#include "SettlingTill.h"
#include "TillFixture.h"
#include "calc/CalcSession.h"
#include "calc/OrderTotals.h"
#include "checkout/cards/CardConsumeSlot.h"
#include "checkout/cards/CardSettlementFlow.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "checkout/refund/RefundFlow.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealStore.h"
#include "support/DeviceFakes.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/PaymentSettle.h"
#include "checkout/settle/SettleRecovery.h"
#include "checkout/settle/SettlementCommit.h"
#include "core/Logging.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/StateOps.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "params/cache/ParamCacheKeys.h"
#include "support/TestHost.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void Tell(const std::string &line)
{
    const std::string text = line + "\n";
    const ssize_t written = ::write(3, text.data(), text.size());
    (void)written;
}

[[noreturn]] void Die()
{
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

class PtyDevices final : public checkout::ICheckoutDevices
{
public:
    explicit PtyDevices(const std::string &pty)
        : m_fd(::open(pty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC))
    {}
    ~PtyDevices() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void OpenCashDrawer() override
    {
        const std::string bytes = "\x1bp0" + Tag + "\n";
        if (m_fd < 0 || ::write(m_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("drawer port");
        ::tcdrain(m_fd);
    }
    void ShowTotal(double) override {}
    void ShowChange(double) override {}
    void ShowPaidChange(double, double) override {}
    std::string Tag;

private:
    int m_fd;
};

class PipeReceipts final : public checkout::IReceiptPrinting
{
public:
    void PrintPosOrderReceipt(const model::TPosOrder &order) override { Tell("print " + order.OrderMemo); }
};

class Observer final : public checkout::ISettleObserver
{
public:
    void Reached(checkout::SettlePoint point, const std::string &orderNo, const std::string &detail) override
    {
        Tell(std::string(checkout::SettlePointName(point)) + " " + orderNo + " " + detail);
        if (KillAt == checkout::SettlePointName(point) && (KillDetail.empty() || KillDetail == detail))
            Die();
    }
    std::string KillAt;
    std::string KillDetail;
};

//! DoPayment, with the kill landing while it runs when told.
class KillingOrders final : public localdb::TLocalPosOrderService
{
public:
    using TLocalPosOrderService::TLocalPosOrderService;
    std::unique_ptr<model::TPosOrder> DoPayment(const model::TPosOrder *order) override
    {
        Tell("dopayment " + order->OrderNo);
        if (KillInside)
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
                Die();
            }).detach();
        return TLocalPosOrderService::DoPayment(order);
    }
    bool KillInside = false;
};

//! One sale of 10 paid online at the payment service on `port`; the kill at `killAt`.
int SettleOnline(const std::filesystem::path &folder,
                 int shiftNum,
                 const std::string &tag,
                 const std::string &killAt,
                 int port,
                 checkout::SettlementParts parts,
                 Observer &observer,
                 localdb::TLocalPosOrderService &orders,
                 checkout::ICheckoutDevices &devices,
                 core::IPrompt &prompt,
                 const core::TDateTime &now)
{
    params::testing::OnlinePayTill till;
    till.PointAt(port);
    till.callers.Callers[services::TJsonCallerKind::Channel] = &till.centre;
    testsupport::QueueDispatcher dispatcher;
    testsupport::ManualScheduler scheduler;
    checkout::OnlinePayProgressModel progress{[&orders](const std::string &no) { return orders.Read(no); }};
    checkout::OnlinePaymentWorker worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment payer{{scheduler, worker, progress, prompt, devices, till.Services(), "RY-1"}};
    checkout::OrderSnapshotStore snapshots(folder);
    checkout::PendingAppealStore appeals(folder);
    checkout::CheckoutRegistry registry;
    registry.KeepPendingAppealIn(&appeals);
    checkouttest::LedgerAppeal appeal(till);
    observer.KillAt = killAt;
    parts.Registry = &registry;
    checkout::OnlinePaymentFlowParts flowParts{prompt,   registry, devices, orders, snapshots,
                                               payer,    appeal,   parts,   [] { return true; }};
    flowParts.Reached = [&observer](const std::string &point, const std::string &orderNo) {
        Tell(point + " " + orderNo + " ");
        if (observer.KillAt == point)
            Die();
    };
    checkout::OnlinePaymentFlow flow(std::move(flowParts));
    auto order = checkouttest::MakeSaleOrder(shiftNum, now, {{100, 10}});
    order->OrderMemo = "TAG-" + tag;
    const std::string memo = order->OrderMemo;
    calc::RecalcPosOrder(*order, false, 0);
    Tell("sale " + memo);
    std::optional<checkout::OnlinePayOutcomeOfFlow> got;
    flow.PayOnline(std::move(order), "", services::allpay::testing::kPayCode, false,
                   [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
    if (!dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(30)))
        return 3;
    if (got->Result == checkout::kOnlinePayPaid)
        Tell("settled " + memo);
    return 0;
}

//! The steps after a refund's save that the test counts, told as they run.
void TellRefundSteps(checkout::RefundFlowParts &parts)
{
    parts.Bookings = [](model::TPosOrder &saved) { Tell("refund-bookings " + saved.OrderMemo); };
    parts.PostPoints = [](model::TPosOrder &saved, bool) { Tell("refund-points " + saved.OrderMemo); };
    parts.StartUpload = [](const model::TPosOrder &saved) { Tell("refund-upload " + saved.OrderMemo); };
}

//! The refund of original S-<tag> along its route; the kill at `killAt`.
int RefundOnline(const std::filesystem::path &folder,
                 int shiftNum,
                 const std::string &tag,
                 const std::string &killAt,
                 int port,
                 localdb::TLocalPosOrderService &orders,
                 checkout::ICheckoutDevices &devices,
                 checkout::IReceiptPrinting &receipts,
                 core::IPrompt &prompt,
                 const core::TDateTime &now)
{
    params::testing::OnlinePayTill till;
    till.PointAt(port);
    testsupport::ManualScheduler scheduler;
    const checkout::RefundJournal journal(folder);
    checkout::RefundFlowParts parts{prompt, orders, journal, scheduler};
    parts.Online = [&till] { return till.Queries(); };
    parts.NewRefundNo = [&till](const std::string &payNo) { return till.till.refunds.IssueRefundNo(payNo); };
    parts.Devices = &devices;
    parts.Receipts = &receipts;
    parts.MachineId = [] { return std::string("MAC-1"); };
    TellRefundSteps(parts);
    parts.Reached = [&killAt](const std::string &point) {
        Tell(point);
        if (point.rfind(killAt, 0) == 0)
            Die();
    };
    auto original = checkouttest::MakeSaleOrder(shiftNum, now, {{100, 10}});
    original->OrderNo = "S-" + tag;
    checkouttest::AddTender(*original, shiftNum, now, "微信支付", 10);
    calc::RecalcPosOrder(*original, true, 0);
    auto refund = checkouttest::MakeSaleOrder(shiftNum, now, {{100, 10}});
    refund->OrderNo = "R-" + tag;
    refund->OrderMemo = "TAG-" + tag;
    refund->GetPosOrderDetailArray()->GetItems(0)->SetOrderDetailState(
        model::CopyState(model::PosOrderDetailStateReturn()));
    checkouttest::AddTender(*refund, shiftNum, now, "微信支付", -10);
    calc::RecalcPosOrder(*refund, true, 0);
    Tell("refund " + refund->OrderMemo);
    checkout::RefundFlow flow(std::move(parts), *original, *refund, nullptr, false, true);
    if (flow.Confirm())
        Tell("refunded " + refund->OrderMemo);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const std::filesystem::path folder = argv[1];
    const std::string pty = argv[2];
    const int shiftNum = std::stoi(argv[3]);
    const std::string mode = argv[4];

    core::InitLogging(folder);
    localdb::TShopDBSettings settings;
    settings.TenantCode = "1001";
    settings.BranchNum = 7;
    settings.AutoSynch = false;
    settings.ProgramDir = folder;
    settings.WorkingDir = folder;
    settings.PasswordStoreKey = "00112233445566778899aabbccddeeff";
    localdb::TShopDBPool pool(settings, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
    localdb::SetShopDBPool(&pool);

    // The test's process has just closed the database; now and then its engine still holds it
    // for a moment, and a second engine cannot open it then.
    for (int attempt = 0;; ++attempt) {
        try {
            pool.GetConnection();
            break;
        } catch (const std::exception &) {
            if (attempt == 50)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    testsupport::TestHost host;
    services::SetHost(&host);
    auto clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
    checkouttest::ConfigureSettlingTill(clock);

    auto items = localdb::CoPosItemFBDao::Create(pool.GetConnection(), "Firebird");
    auto list = std::make_unique<model::TPosItemArray>();
    for (int num : {100, 200, 300})
        if (auto item = items->Read(num))
            list->Add(std::move(item));
    host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
    host.AddCache(params::cachekey::PosPaymentTypeParams, std::make_unique<model::TPosPaymentTypeParamArray>(), -1, -1);

    params::testing::TillSources sources;
    sources.Retail.Sale.RoundType = "四舍五入";
    sources.Retail.Sale.RoundTo = "分";
    params::testing::LevelLog log;
    config::TTenantLists tenants;
    params::TSessionState state{host, log, sources, tenants};
    state.Book = "1001";
    state.Branch = 7;
    state.Clock = [clock] { return clock->Now(); };
    auto shifts = localdb::CoShiftTableFBDao::Create(pool.GetConnection(), "Firebird");
    state.Shift = std::shared_ptr<const model::TShiftTable>(shifts->Read("1001", 7, shiftNum, "20240301"));
    auto user = std::make_shared<model::TAppUser>();
    user->AppUserName = "张三";
    state.User = user;
    params::TScopedSession scoped(state);
    calc::TCalcSession calcSession;
    calc::TScopedCalcSession scopedCalc(calcSession);

    checkout::SettleJournal journal(folder);
    KillingOrders orders(&pool);
    PtyDevices devices(pty);
    PipeReceipts receipts;
    checkouttest::OkPrompt prompt;
    checkout::AfterCommitServices services;
    services.Register(checkout::service::StartPosOrderUpload,
                      [](checkout::AfterCommitCall &call) {
                          Tell("upload " + call.Saved.OrderMemo);
                          return checkout::SlotResult{};
                      },
                      true);
    Observer observer;
    checkout::SettlementParts parts{orders, journal, devices, receipts, services, prompt, &observer};
    parts.MachineId = [] { return std::string("MAC-1"); };
    // the card debits of the card sales, at the settlement with the card read and in the
    // recovery through the card-debit form
    checkout::TCardTenderPorts cardPorts;
    cardPorts.ShowCardConsumeForm = [](model::TPosOrder &order, const checkout::TCardConsumeFlags &) {
        Tell("debit " + order.OrderMemo);
        return true;
    };
    cardPorts.DebitReadCardPayment = [](model::TPosOrder &order, model::TPayment &payment, const platform::TCardData *,
                                        const model::TCardUser &, const std::string &) {
        Tell("debit " + order.OrderMemo);
        payment.PaymentBalance = 0;
        return true;
    };
    checkout::RegisterCardConsumeSlot(services, {[&cardPorts] { return &cardPorts; },
                                                 [&orders](const std::string &no) { return orders.Read(no); }});

    if (mode == "recover") {
        checkout::SettleRecovery recovery(journal, orders, &pool);
        // a refund stored before the stop has the steps after its save finished
        const checkout::RefundJournal refunds(folder);
        testsupport::ManualScheduler refundScheduler;
        recovery.UseRefundFinisher([&](const checkout::RefundJournalEntry &entry) {
            checkout::RefundFlowParts refundParts{prompt, orders, refunds, refundScheduler};
            refundParts.Devices = &devices;
            refundParts.Receipts = &receipts;
            refundParts.MachineId = [] { return std::string("MAC-1"); };
            TellRefundSteps(refundParts);
            refundParts.Reached = [](const std::string &point) { Tell(point); };
            return checkout::FinishSavedRefund(std::move(refundParts), entry);
        });
        recovery.RunPhaseA();
        Tell("phase-a");
        recovery.RunPhaseB(parts);
        Tell("phase-b");
        return 0;
    }
    if (mode == "online") {
        if (argc < 8)
            return 2;
        return SettleOnline(folder, shiftNum, argv[5], argv[6], std::stoi(argv[7]), parts, observer, orders, devices,
                            prompt, clock->Now());
    }
    if (mode == "refund") {
        if (argc < 8)
            return 2;
        return RefundOnline(folder, shiftNum, argv[5], argv[6], std::stoi(argv[7]), orders, devices, receipts, prompt,
                            clock->Now());
    }
    if (mode == "card") {
        if (argc < 7)
            return 2;
        observer.KillAt = argv[6];
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        type->CardTypeEnabled = true;
        type->DefaultPermanent = true;
        host.AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
        auto parameters = std::make_unique<model::TCardParameterArray>();
        parameters->Add();
        host.AddCache(params::cachekey::CardParameter, std::move(parameters), -1, -1);
        host.AddCache(params::cachekey::QuantityPromotions, std::make_unique<model::TPolicyPromotionQuantityArray>(), -1, -1);
        host.AddCache(params::cachekey::TimeslotPromotions, std::make_unique<model::TPolicyTimeslotArray>(), -1, -1);
        host.AddCache(params::cachekey::MoneyPromotions, std::make_unique<model::TPolicyPromotionMoneyArray>(), -1, -1);
        host.AddCache(params::cachekey::PackagePromotions, std::make_unique<model::TPolicyPackageArray>(), -1, -1);
        host.AddCache(params::cachekey::PresentPromotions, std::make_unique<model::TPolicyPresentArray>(), -1, -1);
        host.AddCache(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>(), -1, -1);
        host.AddCache(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>(), -1, -1);
        checkout::CardIdentifyReads reads;
        reads.ReadCardUser = [](int num) {
            auto card = std::make_unique<model::TCardUser>();
            card->SystemBookCode = "1001";
            card->CardUserNum = num;
            card->CardUserPrintedNum = "62000000" + std::to_string(num);
            card->CardUserCardType = 1;
            card->CardUserStorage = "磁条卡";
            card->CardUserDepositCount = card->CardUserConsumeCount = 1;
            card->SetCardUserState(model::MakeState(3, "初始化|启用"));
            card->GetCardBalance()->CardBalanceMoney = 100;
            return card;
        };
        auto order = checkouttest::MakeSaleOrder(shiftNum, clock->Now(), {{100, 10}});
        order->OrderMemo = std::string("TAG-") + argv[5];
        devices.Tag = order->OrderMemo;
        const std::string memo = order->OrderMemo;
        calc::RecalcPosOrder(*order, true, 0);
        Tell("sale " + memo);
        checkout::CardSettlementParts cardParts{parts, cardPorts, reads};
        cardParts.ReadMember = [](const model::TCardUser &) { return std::unique_ptr<model::TCustomerDTO>(); };
        checkout::CardSettlementFlow flow(std::move(cardParts), *order);
        if (flow.PayByCard("电子卡", "620000005", 5) == 1)
            Tell("settled " + memo);
        return 0;
    }
    if (mode == "terminal") {
        if (argc < 7)
            return 2;
        auto context = std::make_shared<config::TDeviceSettingsContext>();
        context->ProgramDir = folder;
        auto config = std::make_shared<config::TRetailPosConfig>(context);
        config->MisAllinPay.Enabled = true;
        config->MisAllinPay.PayType = "通联商务";
        state.PosSettings = config;
        checkouttest::ScriptedBank bank;
        bank.Lines = true;
        const std::string killAt = argv[6];
        observer.KillAt = killAt; // a point of the commit after the charge
        bank.OnEvent = [&killAt](const std::string &event) {
            Tell(event);
            if (event == killAt)
                Die();
        };
        const bool two = argc > 7 && std::string(argv[7]) == "two";
        auto order = two ? checkouttest::MakeSaleOrder(shiftNum, clock->Now(), {{100, 10}, {200, 5}})
                         : checkouttest::MakeSaleOrder(shiftNum, clock->Now(), {{100, 10}});
        order->OrderMemo = std::string("TAG-") + argv[5];
        devices.Tag = order->OrderMemo;
        checkouttest::AddTender(*order, shiftNum, clock->Now(), "银联卡", 10).PaymentMachine = "MAC-1";
        if (two)
            checkouttest::AddTender(*order, shiftNum, clock->Now(), "银联卡", 5).PaymentMachine = "MAC-1";
        const std::string memo = order->OrderMemo;
        Tell("sale " + memo);
        checkout::CheckoutRegistry registry;
        checkout::CheckoutSession session(std::move(order));
        checkout::PaymentSettleParts settle{prompt, registry, devices, receipts, bank, services, journal, orders};
        settle.Observer = &observer;
        settle.MachineId = [] { return std::string("MAC-1"); };
        if (checkout::PaymentSettle(std::move(settle)).Run(session) == checkout::SettleOutcome::Settled)
            Tell("settled " + memo);
        return 0;
    }
    if (argc < 8)
        return 2;
    const int firstTag = std::stoi(argv[5]);
    const int count = std::stoi(argv[6]);
    observer.KillAt = argv[7];
    std::string externalNo;
    for (int i = 8; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("external=", 0) == 0)
            externalNo = arg.substr(9);
        else
            observer.KillDetail = arg;
    }
    orders.KillInside = observer.KillAt == "inside-dopayment";
    checkout::CheckoutRegistry registry;
    checkout::TSilentSpeechPrompt speech;
    for (int tag = firstTag; tag < firstTag + count; ++tag) {
        auto order = checkouttest::MakeSaleOrder(shiftNum, clock->Now(), {{100, 10}});
        order->OrderMemo = "TAG-" + std::to_string(tag);
        order->OrderExternalNo = externalNo;
        devices.Tag = order->OrderMemo;
        Tell("sale " + order->OrderMemo);
        if (mode == "quick") {
            const std::string memo = order->OrderMemo;
            checkout::QuickCashParts cash{prompt, registry, devices, receipts, services, journal, orders, speech, folder};
            cash.Observer = &observer;
            cash.MachineId = [] { return std::string("MAC-1"); };
            calc::RecalcPosOrder(*order, true, 0);
            checkout::QuickCashModel screen(std::move(cash), std::move(order));
            screen.Show();
            screen.AmountChanged("10");
            screen.Settle();
            if (screen.Result() == checkout::QuickCashResult::Ok)
                Tell("settled " + memo);
            continue;
        }
        checkouttest::AddTender(*order, shiftNum, clock->Now(), "现金", 10).PaymentMachine = "MAC-1";
        checkout::SettlementCommit commit(parts);
        checkout::SettleRequest request;
        request.OpenDrawer = true;
        commit.Run(*order, request);
        Tell("settled " + order->OrderMemo);
    }
    return 0;
}
