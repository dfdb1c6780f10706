/*
 * Connects the till's features at start and builds what the login dialog works with.
 * RegisterShellWiring stores the login callbacks in the start-up steps and registers tile entries
 * under feature names. When a login opens, LoginEnvironment copies the till's identity and wraps
 * much of the rest in callbacks that ask the host, the session or the server at the time of use.
 * The shift closer passes through a mutex-guarded slot that another feature fills. Steps, context
 * and values are captured by reference, so they must outlive the registered callbacks.
 */
#include "shell/wiring/ShellWiring.h"

#include "checkout/settle/SettleRecovery.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/money/ReversalJournal.h"
#include "params/payment/OnlinePayQueries.h"
#include "platform/ProgramDir.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "model/cards.h"
#include "model/settings.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "platform/MachineIdentity.h"
#include "reports/views/CloseCashScreen.h"
#include "sale/views/SaleChoiceViews.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/DailySync.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/LoginModel.h"
#include "shell/ShellStartupSteps.h"
#include "shell/TerminalIdentity.h"
#include "shell/views/LoginView.h"
#include "shell/wiring/SharedDialogsWiring.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/AiDataWiring.h"
#include "shell/wiring/LabelScaleWiring.h"
#include "shell/wiring/MainWindowWiring.h"
#include "shell/wiring/MemberPointsWiring.h"
#include "shell/wiring/CardWiring.h"
#include "shell/wiring/QzqzCardWiring.h"
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/CardScreensWiring.h"
#include "shell/wiring/CardTenderWiring.h"
#include "shell/wiring/MarketActionWiring.h"
#include "shell/wiring/SettingsWiring.h"
#include "shell/wiring/ShiftCloseWiring.h"
#include "shell/wiring/UploadWiring.h"
#include "shell/wiring/UsersWiring.h"
#include "shell/wiring/ReceiptWiring.h"

#include <mutex>

namespace shell {
namespace {

// Guards the closer slot below. It is not recursive, so nothing that runs while it is held may ask
// for the closer again.
std::mutex g_lock;
std::shared_ptr<IShiftCloser> g_shiftCloser;

} // namespace

// Needs an existing host and throws without one, because the callbacks keep the plain host pointer
// and use it unchecked. The terminal and the synchronisation may be missing; both are looked up
// once here, so one created later is seen by the next environment, not by this one.
TLoginEnvironment LoginEnvironment(TShellStartupSteps &steps, TAppContext &context, TConstValues &values)
{
    THostServices *host = steps.Host();
    if (!host)
        throw core::Exception("Assertion failed");
    const config::TTillIdentity &identity = context.Identity();
    const std::string book = identity.BookCode;
    const int branch = identity.BranchNumber();

    TLoginEnvironment env;
    env.BookCode = book;
    env.BranchNum = branch;
    std::string dir = context.Paths().ProgramDir().string();
    // The directory must end in a slash so that file names can be appended directly: "/opt/till"
    // becomes "/opt/till/", while "/opt/till/" stays as it is. The empty check comes first because
    // back() on an empty string is undefined.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    env.ProgramDir = dir;
    env.MachineId = platform::MachineId(steps.NetRoot);
    env.ClientVersion = steps.ProgramVersion();
    env.Clock = steps.Clock;
    env.Context = &context;
    env.Tenants = &context.TenantSwitches().Lists();
    env.Prompt = steps.Prompt;
    // A plain pointer without ownership: the slot keeps the closer alive. It is null when no
    // closer is registered at this moment.
    env.ShiftCloser = ShiftCloser().get();

    env.RecordedInstallPath = [host] { return host->TerminalValues().PosMachinePath; };
    // The host takes the terminal values as a whole, so the current set is read, one field changed
    // and the set written back; building a fresh set would lose the other fields.
    env.SetRecordedInstallPath = [host](const std::string &path) {
        TTerminalValues v = host->TerminalValues();
        v.PosMachinePath = path;
        host->SetTerminalValues(v);
    };
    env.PosMachineNumber = [host] { return host->TerminalValues().PosMachineNum; };
    env.SetMachineSequence = [host](int sequence) {
        TTerminalValues v = host->TerminalValues();
        v.PosMachineSequence = sequence;
        host->SetTerminalValues(v);
    };
    TTerminalIdentity *terminal = steps.Terminal();
    // A till without a terminal identity counts as found, so the lookup does not hold up its
    // login.
    env.LookUpTerminal = [terminal] { return terminal ? terminal->LookUpTerminal() : true; };
    // Registration is reached through its feature entry rather than by a direct call. The entry's
    // presence is tested before it is run, and 1 is the one answer taken as success; a missing
    // entry gives false.
    env.RegisterPosMachine = [] {
        return HasFeatureEntry(feature::kPosMachineRegistration)
               && RunFeatureEntry(feature::kPosMachineRegistration) == 1;
    };

    env.SaleParam = [] { return params::GetPosSaleParam(); };
    // Asked at each call, since the session's lists can change. Missing lists or a missing card
    // parameter both read as "no stock carry needed".
    env.PosNeedStockCarry = [&context] {
        params::TCachedLists *lists = context.Session().CachedLists();
        const auto card = lists ? lists->GetBranchCardParam() : nullptr;
        return card && card->PosNeedStockCarry;
    };
    env.PluMode = [] { return config::GetRetailPosConfig()->PosOption.PluMode; };
    env.ShortcutsEnabled = [host] { return host->IsShortcutEnabled(); };
    env.Hotline = values.ServiceHotline;
    env.DefaultHotline = values.ServiceHotline;
    const auto size = steps.ScreenSize ? steps.ScreenSize() : std::pair<int, int>{1024, 768};
    // Either side being short is enough: 1024x768, the fallback without a ScreenSize callback, is
    // not small; 800x600 is, and so is 1280x680 because of its height alone.
    env.SmallScreen = size.first < 900 || size.second < 700;

    // Book and branch are captured by value, as the locals are gone when the login asks. A null
    // reply from the server is passed on as null, which keeps "no balance known" apart from a
    // balance of zero.
    env.FindLoginBranchBalance = [host, book, branch]() -> std::unique_ptr<TLoginBranchBalance> {
        auto reply = services::CoBizJsonRpcService::Create(*host)->FindLoginBranchBalance(book, branch);
        if (!reply)
            return nullptr;
        return std::make_unique<TLoginBranchBalance>(
            TLoginBranchBalance{reply->itemAccountBalance, reply->itemAvailableAmount,
                                reply->cardAccountBalance, reply->cardAvailableAmount});
    };
    env.GetLastStockCarryDay = [host, book, branch] {
        return services::CoBizJsonRpcService::Create(*host)->GetLastStockCarryDay(book, branch);
    };
    env.RemoteUserCenterLogin = [host, book, branch](const std::string &code,
                                                     const std::string &password) {
        return services::rpc::CoCardRemoteRpcService::Create(*host)->UserCenterLogin(
            book, branch, code, password);
    };
    env.SettleOpenCardDebits = [&steps, &context] { return SettleOpenCardDebits(steps, context); };
    env.UpdatePosMachineRemote = [host](const model::TPosMachine &machine) {
        services::CoBizJsonRpcService::Create(*host)->UpdatePosMachineV2(machine);
    };
    env.IssuePosMachineSequence = [host, book, branch](const model::TPosMachine &machine) {
        return services::CoBizJsonRpcService::Create(*host)->IssuePosMachineSequence(
            book, branch, machine);
    };

    TDailySync *sync = steps.Sync();
    // The text comes from LastRunResult, not from the return value of SyncData. The first argument
    // false asks for the full run rather than the upload alone. Without a synchronisation the text
    // is empty.
    env.SyncData = [sync]() -> std::string {
        if (!sync)
            return {};
        sync->SyncData(false, false);
        return sync->LastRunResult();
    };
    // The setting of Config.xml, and the copy the synchronisation runs with.
    env.DownLoadRate = [&context, sync] {
        // The synchronisation's own copy wins because it is the rate really in use; the
        // configuration answers when there is no synchronisation, and 0 when there is no
        // configuration either.
        if (sync)
            return sync->DownLoadRate();
        return context.Config() ? context.Config()->DBServer.DownLoadRate : 0;
    };
    env.SetDownLoadRate = [&context, sync](int rate) {
        // The running configuration is shared, so it is not edited in place: a copy gets the new
        // rate and replaces it, and whoever still holds the old one keeps consistent values. The
        // synchronisation is then told separately, since it reads its own copy; leaving that step
        // out would make the getter above return the old rate.
        if (const auto running = context.Config()) {
            auto changed = std::make_shared<config::TConfig>(*running);
            changed->DBServer.DownLoadRate = rate;
            context.ReplaceConfig(std::move(changed));
        }
        if (sync)
            sync->SetDownLoadRate(rate);
    };
    return env;
}

// Returns a copy of the shared pointer taken under the lock, so a caller that keeps it can go on
// using the closer even if another is registered meanwhile.
std::shared_ptr<IShiftCloser> ShiftCloser()
{
    std::lock_guard lock(g_lock);
    return g_shiftCloser;
}

// Replaces the previous closer; null empties the slot. The slot's reference to the old one is
// dropped while the lock is held, so a closer's destructor must not call ShiftCloser(), which
// would wait for the same lock.
void RegisterShiftCloser(std::shared_ptr<IShiftCloser> closer)
{
    std::lock_guard lock(g_lock);
    g_shiftCloser = std::move(closer);
}

// Does not build the login environment itself: the callbacks do so when a dialog opens, so for the
// login the host may still be missing here.
void RegisterShellWiring(TShellStartupSteps &steps, TAppContext &context, TConstValues &values)
{
    steps.LoginDialog = [&steps, &context, &values] {
        const auto size = steps.ScreenSize ? steps.ScreenSize() : std::pair<int, int>{1024, 768};
        // Built anew at each opening, so host, closer and identity are current. The face terminal
        // has to be wired in before the environment is moved into the dialog.
        TLoginEnvironment env = LoginEnvironment(steps, context, values);
        WireLoginFaceTerminal(env, steps, context);
        return ShowLoginDialog(std::move(env), size.first, size.second);
    };
    // The same login, with the caller's `behind` callback handed on to the dialog as a further
    // argument.
    steps.LoginDialogOver = [&steps, &context, &values](const std::function<bool()> &behind) {
        const auto size = steps.ScreenSize ? steps.ScreenSize() : std::pair<int, int>{1024, 768};
        TLoginEnvironment env = LoginEnvironment(steps, context, values);
        WireLoginFaceTerminal(env, steps, context);
        return ShowLoginDialog(std::move(env), size.first, size.second, behind);
    };
    WireSharedDialogs();
    WireMainWindow(steps, context, values);
    RegisterSettlementRecovery(steps, context);
    // the reversals' steps are entries of the money journal; the road adopts what an older
    // till's table holds
    params::RegisterMoneyResolver(params::moneykind::kReversal,
                                  params::ReversalResolver(params::ReadBackTillRefund, [](const std::string &orderNo) {
                                      // Without a local order service the answer is false, "not
                                      // stored as reversed", so a missing service never passes for
                                      // a finished reversal.
                                      const auto orders = localdb::GetPOSOrderService(false);
                                      return orders && params::OrderStoredReversed(*orders, orderNo);
                                  }));
    params::RegisterMoneyRoad(params::moneyroad::kReversals, params::ReversalsRoad(platform::ProgramDir(), nullptr));
    RegisterOrderSnapshots(steps, context);
    RegisterCardOperationsRecovery(steps, context);
    RegisterCouponServices(context.AfterCommitServices(), &context.BackgroundJobs());
    RegisterUploadServices(context.AfterCommitServices());
    RegisterGoldBeanServices(context.AfterCommitServices());
    {
        QzqzCardWiringParts qzqz;
        // Handed over as a callback rather than a value, so that an id set in the context after
        // this registration is still picked up. The member-point and market-action services below
        // get it in the same way.
        qzqz.MachineId = [&context] { return context.TerminalMachineId; };
        RegisterQzqzCardServices(context.AfterCommitServices(), std::move(qzqz));
    }
    RegisterCardTenderServices(context.AfterCommitServices(), context.CardTenderPorts());
    WireCardDebits(steps, context);
    WireCardScreens(steps, context);
    RegisterMemberPointServices(context.AfterCommitServices(), context.BackgroundJobs(),
                                [&context] { return context.TerminalMachineId; });
    RegisterMarketActionServices(context.AfterCommitServices(), context.BackgroundJobs(),
                                 [&context] { return context.TerminalMachineId; });
    // The order-line labels after payment.
    RegisterOrderLabelServices(context.AfterCommitServices());
    // The main window's tiles reach these screens by name.
    const auto settings = MakeSettingsEntry(steps, context, values);
    // Holds its own copy of the settings entry, since the local ends with this function. The
    // answer is 1 whatever happened in the screen, because the entry itself returns nothing.
    RegisterFeatureEntry(feature::kSettings, [settings](const FeatureCall &) {
        settings();
        return 1;
    });
    RegisterFeatureEntry(feature::kShiftClose, [&steps, &values](const FeatureCall &) {
        ui::DialogContext dialog;
        dialog.screenWidth = values.ScreenWidth;
        dialog.jinName = values.WeightUnit;
        // The prompt is tested first because it is dereferenced for the screen. The result is 1
        // when the screen reports the shift closed and 0 otherwise, including when there is no
        // prompt.
        return steps.Prompt && reports::ShowCloseCash(dialog, *steps.Prompt) ? 1 : 0;
    });
    RegisterFeatureEntry(feature::kPosMachineRegistration, [&steps, &context](const FeatureCall &) {
        THostServices *host = steps.Host();
        // Host and prompt are looked up at the call, not at registration, so a till that has
        // finished starting is served. Each early return gives 0, which the login's
        // RegisterPosMachine reads as not registered.
        if (!host || !steps.Prompt)
            return 0;
        const config::TTillIdentity &identity = context.Identity();
        // A till that has not downloaded its data yet holds no storehouse to deduct its sales
        // from, so a registration could not be completed: it is not offered, and the login
        // asks for the download.
        const auto storehouses = params::GetBranchStorehouses(identity.BookCode, identity.BranchNumber());
        if (!storehouses || storehouses->Count() == 0) {
            core::LogInfo("POS机注册：本地没有门店仓库资料，请先下载数据");
            return 0;
        }
        // Must stay in scope until RegisterPosMachine returns, since the environment below carries
        // just the plain pointer to it.
        auto biz = services::CoBizJsonRpcService::Create(*host);
        sale::TPosMachineRegistrationEnv env;
        env.BookCode = identity.BookCode;
        env.BranchNum = identity.BranchNumber();
        params::TCachedLists *lists = context.Session().CachedLists();
        const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
        // The branch code may stay empty: missing cached lists or an unknown current branch does
        // not stop the registration.
        env.BranchCode = branch ? branch->BranchCode : std::string();
        env.MachineId = platform::MachineId(steps.NetRoot);
        env.Prompt = steps.Prompt;
        env.Biz = biz.get();
        env.TillSequence = [host] { return host->TerminalValues().PosMachineSequence; };
        env.SetTillSequence = [host](int sequence) {
            TTerminalValues v = host->TerminalValues();
            v.PosMachineSequence = sequence;
            host->SetTerminalValues(v);
        };
        std::unique_ptr<model::TPosMachine> created;
        // The dialog hands the new machine back through `created`, which is dropped on return;
        // success alone decides between 1 and 0, matching the comparison with 1 in
        // LoginEnvironment.
        return sale::RegisterPosMachine(std::move(env), nullptr, &created) ? 1 : 0;
    });
    // The label-scale download of the PLU-mode sale tile, the synchronisation and the sale
    // screen.
    WireLabelScales(steps, context);
    // The recognition data after the master data of the synchronisation and the data-sync
    // screen.
    WireAiData(steps, context);
    // The close runner of the reconciliation screen and the login's automatic close.
    WireShiftClose(steps, context, values);
    // The password change.
    WireUserDialogs(steps, context);
}

} // namespace shell
