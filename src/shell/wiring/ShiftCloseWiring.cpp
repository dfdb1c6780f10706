/*
 * Assembles the shift close and offers it for both the manual and the automatic close. Small
 * adapters translate the ports of the close sequence into calls on the till's server, drawer,
 * synchronisation, after-sale services and snapshot files. One process-wide parts object owns them
 * together with the sequence, which holds pointers to them. WireShiftClose builds the parts, sets
 * the sequence's callbacks, and then publishes it as the runner and wrapped as the login's shift
 * closer. It also registers how shift cash paid online is read back.
 */
#include "shell/wiring/ShiftCloseWiring.h"

#include "shell/wiring/BankTerminalWiring.h"
#include "shell/wiring/CardDebitWiring.h"
#include "checkout/settle/AfterCommitServices.h"
#include "config/PosConfig.h"
#include "core/Logging.h"
#include "devices/drawer_display/CashDrawer.h"
#include "params/money/MoneyJournal.h"
#include "params/session/SessionState.h"
#include "platform/ProcessLauncher.h"
#include "platform/SettingsFile.h"
#include "platform/ports/PortMap.h"
#include "reports/shift/CloseCash.h"
#include "reports/shift/ShiftCloseSequence.h"
#include "reports/shift/ShiftIncomeJournal.h"
#include "reports/views/InputClosedCashDialog.h"
#include "reports/views/ShiftIncomeWaitLoop.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/DailySync.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/ShellWiring.h"
#include "shell/wiring/TillCashDrawer.h"
#include "ui/QtDispatcher.h"

#include <QObject>

#include <memory>

namespace shell {

namespace fs = std::filesystem;

// The directory is kept beside the store because the open-payments check builds its money journal
// from it at each call.
TOrderSnapshotFiles::TOrderSnapshotFiles(const fs::path &programDir)
    : m_store(programDir)
    , m_programDir(programDir)
{}

std::string TOrderSnapshotFiles::OpenOnlinePaymentsText()
{
    // The shift close runs the one resolve of every money road first (the online payments among
    // them), then names what is still open on any of them, so that the cashier does not close a
    // shift over money not settled.
    return params::ResolveAllMoneyRoads(params::TMoneyJournal(m_programDir), nullptr).OpenText;
}

std::string TOrderSnapshotFiles::ReadSnapshot(const std::string &orderNo)
{
    return m_store.ReadText(orderNo);
}

void TOrderSnapshotFiles::DeleteSnapshot(const std::string &orderNo)
{
    m_store.Delete(orderNo);
}

namespace {

// Fills two ports of the sequence with one object. It holds no state and creates its service at
// each call.
class TBusinessServerPorts final : public reports::INegativeStockCheck, public reports::IShiftErrorMark
{
public:
    bool HasNegativeStock(const std::string &bookCode, int branchNum, int storehouseNum) override
    {
        return services::CoBizJsonRpcService::Create()->CheckNegativeItem(bookCode, branchNum,
                                                                         storehouseNum);
    }
    void MarkShiftErrorFlag(const model::TShiftTable &shift) override
    {
        services::CoBizJsonRpcService::Create()->UpdateShiftTableErrorFlag(
            shift.BookCode, shift.BranchNum, shift.ShiftTableNum, shift.ShiftTableBizday);
    }
};

//! The settled sale's coupon write-off and point posting through the services the
//! settlement runs after a sale, when their owners registered them.
class TAfterCommitOrderServices final : public reports::ISettledOrderServices
{
public:
    TAfterCommitOrderServices(TAppContext &context, TShellStartupSteps &steps)
        : m_context(context)
        , m_steps(steps)
    {}
    void WriteOffOrderCoupons(model::TPosOrder &order) override
    {
        Run(checkout::service::WriteOffOrderCoupons, order);
    }
    void PostOrderPointsToCustomer(model::TPosOrder &order) override
    {
        Run(checkout::service::PostOrderPointsToCustomer, order);
    }

private:
    // Looks the service up by name at each run, so one registered after the wiring is found.
    // Neither a missing service nor a result other than Done stops the shift close: both are
    // logged and the call returns normally. An exception thrown by the service is not caught here.
    void Run(const char *name, model::TPosOrder &order)
    {
        const checkout::AfterCommitSlot *slot = m_context.AfterCommitServices().Find(name);
        // The slot may be absent or registered without a function. The prompt is checked too,
        // because the call below takes it by reference.
        if (slot == nullptr || !slot->Run || m_steps.Prompt == nullptr) {
            core::LogWarn(std::string(name) + "未登记，交班时未执行：" + order.OrderNo);
            return;
        }
        // An order that has no use for the service is skipped silently; this is the normal case
        // and not worth a warning.
        if (!slot->IsNeededBy(order))
            return;
        checkout::AfterCommitCall call{order, nullptr, *m_steps.Prompt, false, true, true};
        const checkout::SlotResult result = slot->Run(call);
        if (result.Outcome != checkout::SlotOutcome::Done)
            core::LogError(std::string(name) + "：" + result.Message);
    }
    TAppContext &m_context;
    TShellStartupSteps &m_steps;
};

//! The drawer of the till, made once the device module exists.
class TTillDrawer final : public reports::ICashDrawer
{
public:
    TTillDrawer(TShellStartupSteps &steps, fs::path programDir)
        : m_drawer(steps, std::move(programDir))
    {}
    void OpenCashDrawer() override { m_drawer.Open(); }

private:
    TTillCashDrawer m_drawer;
};

// Answers false both when the till has no synchronisation and when the run itself reports failure,
// so the close cannot tell the two apart.
class TTillSync final : public reports::IDataSync
{
public:
    explicit TTillSync(TShellStartupSteps &steps)
        : m_steps(steps)
    {}
    bool SyncData(bool uploadOnly) override
    {
        TDailySync *sync = m_steps.Sync();
        return sync != nullptr && sync->SyncData(uploadOnly, false);
    }

private:
    TShellStartupSteps &m_steps;
};

//! The main window's shift-close tile closes the local database and runs the exit action
//! once the screen answers that the shift was closed: nothing is left to do here.
class TMainWindowExit final : public reports::IAppExit
{
public:
    void ExitAfterShiftClose() override { core::LogInfo("交班完成，程序退出"); }
};

// Lets the login close a shift through the same sequence that the manual close uses. It refers to
// the sequence without owning it, so it has to be registered anew whenever the parts are rebuilt.
class TAutoShiftCloser final : public IShiftCloser
{
public:
    TAutoShiftCloser(reports::ShiftCloseSequence &sequence, TShellStartupSteps &steps)
        : m_sequence(sequence)
        , m_steps(steps)
    {}
    void AutoCloseShift(const model::TShiftTable &shift) override
    {
        // The sequence needs a prompt by reference. The method has no result, so an exception is
        // how the login learns that the shift stays open.
        if (m_steps.Prompt == nullptr)
            throw std::runtime_error("自动交班失败：没有提示窗口");
        m_sequence.AutoCloseShift(shift, *m_steps.Prompt);
    }
    void UploadClosedShifts() override
    {
        // True limits the run to the upload, so the closed shifts go out without a download. A
        // till without a synchronisation sends nothing, and the outcome of the run is not
        // reported.
        if (TDailySync *sync = m_steps.Sync())
            sync->SyncData(true, false);
    }

private:
    reports::ShiftCloseSequence &m_sequence;
    TShellStartupSteps &m_steps;
};

//! Everything the process's shift close owns.
struct TShiftCloseParts
{
    // Members are initialised in the order of their declaration below, not in the order of this
    // list. The bank terminal and the checkout are passed as callbacks, so they are asked for when
    // needed and may be created after this wiring.
    TShiftCloseParts(TShellStartupSteps &steps, TAppContext &context)
        : PayQuery(TillOnlinePayServicesMaker(context.RefundNumbers()))
        , Cards(steps, context)
        , Orders(context, steps)
        , Drawer(steps, context.Paths().ProgramDir())
        , Bank([&steps] { return steps.BankTerminal(); })
        , Sync(steps)
        , Snapshots(context.Paths().ProgramDir())
        , Journal(context.Paths().ProgramDir())
        , Dispatcher(&Receiver)
        , Income([&steps]() -> checkout::ICheckoutEntry * {
                     // A till without a checkout yields null instead of a reference to an entry
                     // that does not exist.
                     TTillCheckout *till = steps.Checkout();
                     return till ? &till->Entry() : nullptr;
                 },
                 TillOnlinePayServicesMaker(context.RefundNumbers()), Dispatcher,
                 &ConstValues().AggregatedPayInitialised)
        , Sequence(reports::TShiftClosePorts{&Server, &Server, &PayQuery, &Cards, &Orders, &Income,
                                             &Drawer, &Bank, &Sync, &Exit, &Snapshots, &Dispatcher,
                                             &Journal})
    {}
    TBusinessServerPorts Server;
    TTillOnlinePayQuery PayQuery;
    TTillCardRededuct Cards;
    TAfterCommitOrderServices Orders;
    TTillDrawer Drawer;
    TShiftCloseBankTerminal Bank;
    TTillSync Sync;
    TMainWindowExit Exit;
    TOrderSnapshotFiles Snapshots;
    params::TMoneyJournal Journal;
    // Has to stand before Dispatcher, which takes its address, and Dispatcher in turn before
    // Income, which is constructed with it.
    QObject Receiver;
    ui::QtDispatcher Dispatcher;
    TTillShiftIncomePayment Income;
    // Kept last so that the parts it points to are constructed before it and destroyed after it.
    reports::ShiftCloseSequence Sequence;
};

// Holds the parts for the rest of the process; the heap allocation keeps their addresses fixed for
// the runner and the closer.
std::unique_ptr<TShiftCloseParts> g_parts;

} // namespace

// Order matters when this runs again: the runner is cleared before the old parts are destroyed, so
// it never points to a sequence that is gone.
void WireShiftClose(TShellStartupSteps &steps, TAppContext &context, TConstValues &values)
{
    reports::SetShiftCloseRunner(nullptr);
    g_parts = std::make_unique<TShiftCloseParts>(steps, context);
    reports::ShiftCloseSequence &sequence = g_parts->Sequence;
    // The screen values are captured by reference and read when the dialog opens, so it uses the
    // width and weight unit valid then.
    sequence.InputClosedCash = [&values](core::IPrompt &prompt, model::TShiftTable &shift,
                                         double expected) {
        ui::DialogContext dialog;
        dialog.screenWidth = values.ScreenWidth;
        dialog.jinName = values.WeightUnit;
        return reports::ShowInputClosedCash(dialog, prompt, shift, expected);
    };
    sequence.RunWait = [](reports::ShiftIncomeWait &wait) { reports::RunShiftIncomeWait(wait); };
    sequence.ClearRunningMark = [&context] { context.ClearRunning(); };
    // Published after the three callbacks are set, so that a close started through the runner
    // finds them in place.
    reports::SetShiftCloseRunner(&sequence);
    // the shift's cash paid online, read back under its number at the login and at the close
    // by the mode each was paid in: a code the customer may still pay is closed before "not paid"
    const auto query = std::make_shared<TTillOnlinePayQuery>(TillOnlinePayServicesMaker(context.RefundNumbers()));
    reports::TShiftIncomeRecovery recovery;
    recovery.ReadBack = [query](const std::string &payNo) { return query->CheckOnlinePayResult(payNo); };
    recovery.ReadBackMadeIn = [query](const std::string &payNo, const std::optional<std::string> &mode) {
        return query->ReadBackPaymentMadeIn(payNo, mode);
    };
    recovery.ShiftClosed = reports::LocalShiftClosed;
    reports::RegisterShiftIncomeRecovery(std::move(recovery));
    // Replaces any closer from an earlier wiring with one that refers to the new sequence.
    RegisterShiftCloser(std::make_shared<TAutoShiftCloser>(sequence, steps));
}

} // namespace shell
