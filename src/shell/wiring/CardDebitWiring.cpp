/*
 * Joins the card-debit dialogs to the till's prompt, card service, journal and receipts. The entry
 * points that debit or give back first test the prompt, then build a TDebitRun on the stack, so
 * each run sees the prompt and card wiring of that moment. WireCardDebits puts such runs behind
 * the checkout's ports, a feature entry and the journal's resolver. SettleOpenCardDebits goes
 * through the journal at login and passes open entries to ResolveMoneyOp, the card debits among
 * them being of the kind that resolver is registered for. Steps and context are held by reference
 * in these callbacks and must outlive them.
 */
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/CardScreensWiring.h"

#include "reports/documents/DocumentReports.h"

#include "cards/debit/CardDebitViews.h"
#include "cards/deposit/IcTotalsRepair.h"
#include "cards/orderview/OrderViewDialog.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "params/members/CardScreens.h"
#include "params/members/MemberReads.h"
#include "params/payment/QzqzCardConsumes.h"
#include "platform/Sleeper.h"
#include "reports/cards/CardReceipts.h"
#include "reports/documents/DocumentReports.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/CardWiring.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/SyncWiring.h"
#include "services/context/HostContext.h"
#include "services/rpc/CardJobs.h"
#include "services/rpc/MemberRpcService.h"

namespace shell {

namespace {

//! The parts of one debit run: built when it starts, so the prompt and the reader are there.
struct TDebitRun
{
    TDebitRun(TShellStartupSteps &steps, TAppContext &context)
        : journal(context.Paths().ProgramDir())
        , parts(TillCardDebitParts(steps, context))
        , debitor([&] {
            // Only the debitor's copy gets the journal's address; `parts` itself stays as
            // TillCardDebitParts returned it.
            cards::CardDebitParts p = parts;
            p.Journal = &journal;
            return p;
        }())
        , orders(TillOrderDebitParts(steps, context, debitor))
    {}
    // Members are built in this order, whatever the initialiser list says: the debitor needs the
    // journal and the parts, and the order parts need the debitor. As they point at each other
    // inside the object, a run must not be copied or moved.
    cards::CardDebitJournal journal;
    cards::CardDebitParts parts;
    cards::TCardDebitModelDebitor debitor;
    cards::OrderDebitParts orders;
};

} // namespace

cards::CardConsumeFormFlags CardConsumeFormFlagsOf(const checkout::TCardConsumeFlags &given)
{
    cards::CardConsumeFormFlags flags;
    flags.ReadAgain = given.ReadAgain;
    // With ReverseOnFailure and StopAtFailure both set the result is false; with ReverseOnFailure
    // alone it is true. KeepOrder has no counterpart in the given flags and keeps its default.
    flags.AntiSettle = given.ReverseOnFailure && !given.StopAtFailure;
    flags.Retry = given.Retry;
    flags.Tip = given.LaterDebitHint;
    return flags;
}

// This method and the five after it hand their pointer on untested, so what a null prints is
// decided by the report layer.
void TTillCardReceipts::PrintCardDepositReceipt(const model::TCardDeposit *deposit, bool reprint)
{
    reports::PrintCardDepositReceipt(deposit, reprint);
}

void TTillCardReceipts::PrintCardConsumeReceipt(const model::TCardConsume *consume)
{
    reports::PrintCardConsumeReceipt(consume);
}

void TTillCardReceipts::PrintConsumePointReceipt(const model::TConsumePoint *point)
{
    reports::PrintConsumePointReceipt(point);
}

void TTillCardReceipts::PrintReplaceCardReceipt(const model::TReplaceCard *replace)
{
    reports::PrintReplaceCardReceipt(replace);
}

void TTillCardReceipts::PrintPaidMemberRenewalReceipt(const model::TVipCardUserLog *log)
{
    reports::PrintVipCardRenew(log);
}

void TTillCardReceipts::PrintPaidMemberRefundReceipt(const model::TVipCardUserLog *log)
{
    reports::PrintVipCardRefund(log);
}

platform::printing::ICardReceipts &TillCardReceipts()
{
    // Built at the first call and kept until the process ends, so callers may hold the reference.
    // The class has no fields, hence no state passes from one receipt to the next.
    static TTillCardReceipts receipts;
    return receipts;
}

// Both members are functions that make a client when called. They capture nothing, so a background
// job can use them after the debit that started it is gone.
services::rpc::CardJobClients CardConsumeUploadClients()
{
    services::rpc::CardJobClients clients;
    clients.Members = [] { return services::rpc::CoMemberRpcService::Create(); };
    clients.Marks = []() -> std::unique_ptr<services::IPosSynchService> {
        return std::make_unique<localdb::TLocalPosSynchService>();
    };
    return clients;
}

cards::CardDebitParts TillCardDebitParts(TShellStartupSteps &steps, TAppContext &context)
{
    // Static because the parts carry its address out of this function.
    static platform::RealSleeper sleeper;
    cards::CardDebitParts parts;
    parts.Prompt = steps.Prompt;
    parts.Sleeper = &sleeper;
    // Without card wiring no card service is set here. With it, every call creates a service from
    // the wiring, which is held by plain pointer and must outlive the parts.
    if (TCardWiring *wiring = steps.Cards())
        parts.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
    parts.RunDialog = [](cards::CardDebitModel &model) { return cards::RunCardConsumeDialog(model); };
    parts.ShowModifyCustInfoForm = [](const model::TCardUser &card) { ShowTillModifyCustInfoForm(card); };
    parts.ShowCustomerQueryForm = [](const std::string &medium) {
        params::TCardScreenArgs query;
        query.Medium = medium;
        params::CardScreens().ShowCustomerQueryForm(query);
    };
    // Another order of the card still to debit: re-read, kept settled, with the later-debit tip.
    parts.DebitPendingOrder = [&steps, &context](model::TPosOrder &order) {
        // The other order gets a run of its own, with its own journal object and debitor. It is
        // built when the callback is called, not while these parts are filled; otherwise building
        // the parts would never end.
        TDebitRun run(steps, context);
        cards::CardConsumeFormFlags flags;
        flags.ReadAgain = true;
        flags.KeepOrder = true;
        flags.Tip = true;
        return cards::ShowCardConsumeForm(run.orders, order, flags);
    };
    // The till's card hardware is either IC or magnetic, never both.
    const bool magnetic = !TillReadsIcCards(context.Paths().ProgramDir());
    // The till's kind is read once per set of parts and kept in the callback; the next debit run
    // reads it again.
    parts.CanDebitWithoutIcCard = [magnetic](const model::TCardUser &card) {
        return cards::CanDebitWithoutIcCard(card.CardUserStorage, magnetic);
    };
    // An IC card's consumption is booked locally first; the member centre gets it in the
    // background, and the shift upload sends it again when this upload is refused.
    core::BackgroundJobs *jobs = &context.BackgroundJobs();
    // Only the pointer to the job queue is captured. The result of the start is dropped, so a
    // debit already booked does not fail because its upload could not be started.
    parts.StartIcUpload = [jobs](const model::TCardConsume &consume) {
        (void)services::rpc::TRemoteCardConsumeService::Start(*jobs, CardConsumeUploadClients(), consume);
    };
    parts.PrintConsumeReceipt = [](const model::TCardConsume &consume) { TillCardReceipts().PrintCardConsumeReceipt(&consume); };
    // Has to stay last, as it works on what has been assigned by then. Orders, CardRemote and
    // Clock, which TillOrderDebitParts copies from the debitor, are given no value above.
    return parts.Filled();
}

// Keeps the debitor's address, so the debitor must outlive the result; in TDebitRun the two are
// members of one object.
cards::OrderDebitParts TillOrderDebitParts(TShellStartupSteps &steps, TAppContext &context,
                                           cards::ICardDebitor &debitor)
{
    cards::OrderDebitParts parts;
    parts.Prompt = steps.Prompt;
    parts.Debitor = &debitor;
    // Only this kind of debitor has parts to share. Taking its order store, remote and clock keeps
    // the order level and the card level on the same ones; with another ICardDebitor the three
    // keep their defaults.
    if (auto *real = dynamic_cast<cards::TCardDebitModelDebitor *>(&debitor)) {
        parts.Orders = real->Parts().Orders;
        parts.CardRemote = real->Parts().CardRemote;
        parts.Clock = real->Parts().Clock;
    }
    core::IPrompt *prompt = steps.Prompt;
    // Nothing is returned, so a write-off that could not be undone is logged with the order number
    // and does not stop the caller. Without a prompt the undo is not tried. The prompt is captured
    // as it is now; a later change in `steps` is not seen.
    parts.UndoCouponWriteOff = [prompt](model::TPosOrder &order) {
        if (prompt && !RunCouponWriteOff(order, false, false, *prompt))
            core::LogError("反结账消费券反核销未完成：" + order.OrderNo);
    };
    // Follows the coupon undo: a failure is logged for the order and does not reach the caller.
    parts.RefundGiftCards = [prompt](model::TPosOrder &order) {
        if (prompt && !RunGiftCardPayments(order, true, *prompt, false))
            core::LogError("反结账卡付款退回未完成：" + order.OrderNo);
    };
    // The same reading that TillCardDebitParts negates, so both sets of parts agree: a till that
    // reads IC cards gives true here and `magnetic` false there.
    parts.IcCardEnabled = TillReadsIcCards(context.Paths().ProgramDir());
    parts.RunList = [](cards::CardDebitListModel &list) { cards::RunCardConsumeList(list); };
    return parts;
}

// Stores references only; the prompt is looked at when a debit is asked for, so the object may be
// built before there is one.
TTillCardRededuct::TTillCardRededuct(TShellStartupSteps &steps, TAppContext &context)
    : m_steps(steps)
    , m_context(context)
{}

// An empty optional means that the member centre answered with no consumption. Exceptions of the
// client are not caught here and reach the shift close.
std::optional<reports::TCardConsumeRecord> TTillCardRededuct::ReadRemoteCardConsume(const std::string &bookCode,
                                                                                    const std::string &paymentNo,
                                                                                    int cardUserNum)
{
    auto consume = services::rpc::CoMemberRpcService::Create()->ReadByConsumeBillNumAndCardUserNum(bookCode, paymentNo,
                                                                                                   cardUserNum);
    if (!consume)
        return std::nullopt;
    reports::TCardConsumeRecord record;
    record.ConsumeMoney = consume->ConsumeMoney;
    record.ConsumeBalance = consume->ConsumeBalance;
    record.ConsumePoint = consume->ConsumePoint;
    record.ConsumeCount = consume->ConsumeCount;
    record.WinningFlag = consume->ConsumeWinningFlag;
    return record;
}

// False also stands for a missing prompt, in which case no run is built and the order is not
// touched.
bool TTillCardRededuct::ShowCardConsumeForm(model::TPosOrder &order)
{
    if (!m_steps.Prompt)
        return false;
    TDebitRun run(m_steps, m_context);
    cards::CardConsumeFormFlags flags;
    flags.Tip = true;
    return cards::ShowCardConsumeForm(run.orders, order, flags);
}

namespace {

//! Runs a service of the settlement on a stored order (the point posting, the chain card's
//! consumptions); false when it is not registered or did not complete.
bool RunAfterCommitService(TAppContext &context, core::IPrompt &prompt, const char *name, model::TPosOrder &order)
{
    // A slot can be found and still have nothing to run; both cases end in the same warning with
    // the service's name and the order number.
    const checkout::AfterCommitSlot *slot = context.AfterCommitServices().Find(name);
    if (!slot || !slot->CanRun()) {
        core::LogWarn(std::string(name) + "未登记，补扣时未执行：" + order.OrderNo);
        return false;
    }
    // The values after the order are given by position, so they depend on the member order of
    // AfterCommitCall. Any outcome other than Done counts as false.
    checkout::AfterCommitCall call{order, nullptr, prompt, false, true, true};
    return slot->Run(call).Outcome == checkout::SlotOutcome::Done;
}

} // namespace

// Made anew for each view, so PosClient is the host's answer at that moment. The callbacks capture
// nothing; of `steps` only the prompt pointer is kept.
cards::OrderViewParts TillOrderViewParts(TShellStartupSteps &steps)
{
    cards::OrderViewParts parts;
    parts.Prompt = steps.Prompt;
    parts.PosClient = services::IROContext::IsPosClient();
    // A reprint keeps the invoice picture the order already has.
    parts.PrintPosOrderReceipt = [](const model::TPosOrder &order) { reports::PrintPosOrderReceipt(&order, false, false); };
    parts.PrintClientOrderReceipt = [](const model::TPosOrder &order) { reports::PrintClientOrderReceipt(&order); };
    parts.RunDialog = [](cards::OrderViewModel &view) { return cards::RunOrderViewDialog(view); };
    return parts;
}

// Without a prompt the view is not opened, and false is the only sign of it.
bool ShowTillPosOrderView(TShellStartupSteps &steps, const model::TPosOrder &order)
{
    if (!steps.Prompt)
        return false;
    return cards::ShowPosOrderView(TillOrderViewParts(steps), order);
}

bool ShowTillPosOrderViewByNo(TShellStartupSteps &steps, const std::string &orderNo)
{
    if (!steps.Prompt)
        return false;
    return cards::ShowPosOrderViewByNo(TillOrderViewParts(steps), orderNo);
}

void ShowTillCardUnpayForm(TShellStartupSteps &steps, TAppContext &context)
{
    if (!steps.Prompt)
        return;
    // The callbacks below hold references to this run and to the prompt, so `parts` is valid only
    // until this function returns.
    TDebitRun run(steps, context);
    core::IPrompt &prompt = *steps.Prompt;
    cards::UnpaidLinesParts parts;
    // Taken from the debitor and not from `run.parts`, because the debitor's set was given the
    // run's journal.
    parts.Debit = run.debitor.Parts();
    parts.ShowCardConsumeForm = [&run](model::TPosOrder &order) {
        return cards::ShowCardConsumeForm(run.orders, order, {});
    };
    parts.SaveQzqzCardConsumes = [&context, &prompt](model::TPosOrder &order) {
        return RunAfterCommitService(context, prompt, checkout::service::SaveQzqzCardConsumes, order);
    };
    // The result is dropped, since this callback returns nothing: an unregistered posting shows
    // only as a warning in the log, whereas the consumptions above report theirs to the list.
    parts.PostOrderPoints = [&context, &prompt](model::TPosOrder &order) {
        (void)RunAfterCommitService(context, prompt, checkout::service::PostOrderPointsToCustomer, order);
    };
    parts.ShowPosOrderView = [&steps](model::TPosOrder &order) { (void)ShowTillPosOrderView(steps, order); };
    parts.RunDialog = [](cards::UnpaidCardLinesModel &list) { cards::RunCardUnpayDialog(list); };
    cards::ShowCardUnpayForm(parts);
}

// Without a prompt the answer is refused and not unknown, because no refund has been started.
services::TPeerOutcome ReverseTillOrderCardDebits(TShellStartupSteps &steps, TAppContext &context,
                                                  model::TPosOrder &order)
{
    if (!steps.Prompt)
        return services::TPeerOutcome::Refused("收银台尚未就绪");
    TDebitRun run(steps, context);
    // This start value is what the caller gets if the form returns without writing an outcome. The
    // form's own bool is dropped, as it cannot tell a refusal from an unknown result.
    services::TPeerOutcome outcome = services::TPeerOutcome::Refused("");
    (void)cards::ShowAnitPaymenyCardConsumeForm(run.orders, order, &outcome);
    return outcome;
}

// The callbacks test the prompt when they are called, so wiring may come before the prompt is
// there. Until then the ports that return a value answer false.
void WireCardDebits(TShellStartupSteps &steps, TAppContext &context)
{
    checkout::TCardTenderPorts &ports = context.CardTenderPorts();
    ports.ShowCardConsumeForm = [&steps, &context](model::TPosOrder &order, const checkout::TCardConsumeFlags &flags) {
        if (!steps.Prompt)
            return false;
        TDebitRun run(steps, context);
        return cards::ShowCardConsumeForm(run.orders, order, CardConsumeFormFlagsOf(flags));
    };
    // The port gives the medium last, while the debit takes it before the card user. The card user
    // goes on as an address that is valid for this call only.
    ports.DebitReadCardPayment = [&steps, &context](model::TPosOrder &order, model::TPayment &payment,
                                                    const platform::TCardData *cardData,
                                                    const model::TCardUser &cardUser, const std::string &medium) {
        if (!steps.Prompt)
            return false;
        TDebitRun run(steps, context);
        return cards::DebitReadCardPayment(run.orders, order, payment, cardData, medium, &cardUser);
    };
    // Without a prompt `state` stays as the caller set it, so the returned false has to be looked
    // at first.
    ports.ShowCardConsumeRefundForm = [&steps, &context](model::TPosOrder &order, bool keep, int &state) {
        if (!steps.Prompt)
            return false;
        TDebitRun run(steps, context);
        return cards::ShowCardConsumeRefundForm(run.orders, order, keep, state);
    };
    // Needs no TDebitRun, as nothing is debited or journalled here: the prompt and, where there is
    // card wiring, the card service are enough. The result is dropped.
    ports.RepairIcCardTotals = [&steps](const platform::TCardData &card) {
        if (!steps.Prompt)
            return;
        cards::IcTotalsRepairParts repair;
        repair.Prompt = steps.Prompt;
        if (TCardWiring *wiring = steps.Cards())
            repair.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
        (void)cards::RepairIcCardTotals(card, repair);
    };
    RegisterFeatureEntry(feature::kCardUnpay, [&steps, &context](const FeatureCall &) {
        ShowTillCardUnpayForm(steps, context);
        return 1;
    });
    // the debits a stopped till left are entries of the money journal, resolved and named by its
    // one resolve at the login; an older till's own files are adopted into it first
    try {
        // A failed adoption is logged and goes no further, so the resolver below is registered all
        // the same.
        cards::CardDebitJournal(context.Paths().ProgramDir()).AdoptOldFiles();
    } catch (const std::exception &e) {
        core::LogError(std::string("卡扣款日志迁移失败：") + e.what());
    }
    // Pending without a prompt leaves the entry undecided for a later resolve. The entry is worked
    // on in the journal handed in; the run supplies only the parts.
    params::RegisterMoneyResolver(cards::kCardDebitJournalKind,
                                   [&steps, &context](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       if (!steps.Prompt)
                                           return params::TMoneyResolution::Pending;
                                       TDebitRun run(steps, context);
                                       return cards::ResolveCardDebitEntry(run.parts, entry, journal);
                                   });
}

// Works in two passes: resolve what can be resolved, then ask the journal again what is open. With
// one card debit that resolves, one that does not and one entry of another kind, the result is a
// single document number.
std::vector<std::string> SettleOpenCardDebits(TShellStartupSteps &steps, TAppContext &context)
{
    // An empty list therefore also comes back when nothing could be looked at, not only when
    // nothing is open.
    if (!steps.Prompt)
        return {};
    TDebitRun run(steps, context);
    const params::TMoneyJournal &journal = run.journal.Journal();
    // Has to come before the files are listed, so that entries taken over from old files are part
    // of both passes.
    run.journal.AdoptOldFiles();
    // the stored-value card's debits and the Zinnow card's payments: a sale's card tender the
    // login's prompt names as not yet taken
    const auto takenAtASale = [](const std::string &kind) {
        // Shared by both passes, so an entry is reported only if its kind was also tried.
        return kind == cards::kCardDebitJournalKind || kind == params::kQzqzCardPayJournalKind;
    };
    for (const std::filesystem::path &file : journal.Files()) {
        params::TMoneyEntry entry;
        // Only an unreadable entry is passed over, so that one bad file does not keep the rest
        // from being resolved; other exceptions leave the function.
        try {
            entry = params::TMoneyJournal::Read(file);
        } catch (const params::EMoneyJournalUnreadable &) {
            continue; // the login's resolve moves and names it
        }
        // The answer can be dropped because the second pass takes its list from the journal and
        // not from these results.
        if (takenAtASale(entry.Kind))
            (void)params::ResolveMoneyOp(entry, journal);
    }
    // (named by the login's one resolve, once, with the rest of what is open)
    std::vector<std::string> open;
    // Numbers are added as they come, without a test for repeats, so a caller should not take the
    // count of numbers for a count of orders.
    for (const params::TOpenMoneyOp &op : params::OpenMoneyOps(journal))
        if (takenAtASale(op.Kind))
            open.push_back(op.DocumentNum);
    return open;
}

} // namespace shell
