/*
 * Opens the recycle, renewal, lost-card and reissue screens over a TCardLifeCycleTill that the
 * caller fills. Each entry copies the till's devices and callbacks into the parts of its screen,
 * gives the view a dialog context whose messages go to the till's prompt, and answers true when
 * the screen ended with 1. ReplaceParts serves two of them: the lost-card screen runs a
 * replacement request with it, and the reissue screen takes it as its run.
 */
#include "shell/wiring/CardLifeCycleWiring.h"

#include "cards/lifecycle/LifeCycleViews.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardRemote.h"
#include "params/retail/ReasonLists.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "reports/cards/CardReceipts.h"
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/MessageLoopWait.h"
#include "ui/DialogContext.h"
#include "ui/TFrmReasonDialog.h"

namespace shell {
namespace {

ui::DialogContext LifeCycleDialogContext(core::IPrompt *prompt)
{
    // Without a prompt showMessage stays unset. The pointer is captured by value, so the context
    // can be returned and copied.
    ui::DialogContext context;
    if (prompt)
        context.showMessage = [prompt](const std::string &text) { prompt->message(text); };
    return context;
}

cards::CardReplaceParts ReplaceParts(const TCardLifeCycleTill &till)
{
    cards::CardReplaceParts parts;
    parts.Prompt = till.Prompt;
    parts.Journal = till.Ic.Journal;
    parts.IcCardEnabled = till.IcCards;
    parts.CardMode = till.CardMode;
    if (params::TCachedLists *lists = params::Session().CachedLists())
        parts.IcOnline = lists->GetEnableIcOnline();
    parts.CardService = till.Ic.CardService;
    parts.Drawer = till.Drawer;
    parts.OnlinePayments = till.OnlinePayments;
    parts.Scheduler = till.Scheduler;
    parts.Dispatcher = till.Dispatcher;
    parts.RunUntil = [](const std::function<bool()> &done) { WaitUntilWithMessageLoop(done); };
    parts.PrintReceipt = [](const model::TReplaceCard &replacement) {
        TillCardReceipts().PrintReplaceCardReceipt(&replacement);
    };
    return parts;
}

} // namespace

bool ShowTillCardRevokeForm(const TCardLifeCycleTill &till)
{
    cards::CardRevokeParts parts;
    parts.Prompt = till.Prompt;
    parts.Scheduler = till.Scheduler;
    parts.IcCardEnabled = till.IcCards;
    parts.CardService = till.Ic.CardService;
    parts.InputCardUser = till.InputCardUser;
    core::IPrompt *prompt = till.Prompt;
    // The label serves twice, as the caption and as the key of the list of reasons, which is
    // looked up when the screen asks.
    parts.InputReason = [prompt](const std::string &label) {
        return ui::InputReason(label, params::ReasonNamesForLabel(label), LifeCycleDialogContext(prompt), prompt);
    };
    // Starts empty: no card is handed to the recycle screen from here.
    std::vector<std::unique_ptr<model::TCardUser>> initialised;
    const ui::DialogContext context = LifeCycleDialogContext(prompt);
    return cards::ShowCardRevokeForm(initialised, parts, [&context](cards::CardRevokeModel &model) {
               return cards::RunCardRevokeScreen(model, context);
           }) == 1;
}

bool ShowTillRelatCardForm(const TCardLifeCycleTill &till, const params::TCardScreenArgs &args)
{
    cards::RenewalParts parts;
    parts.Prompt = till.Prompt;
    parts.Journal = till.Ic.Journal;
    parts.CardService = till.Ic.CardService;
    parts.Drawer = till.Drawer;
    parts.OnlinePayments = till.OnlinePayments;
    parts.Scheduler = till.Scheduler;
    parts.Dispatcher = till.Dispatcher;
    parts.RunUntil = [](const std::function<bool()> &done) { WaitUntilWithMessageLoop(done); };
    parts.DefaultMedium = till.DefaultMedium;
    parts.InputCardUser = till.InputCardUser;
    parts.PrintVoucher = [](const model::TRelatCard &renewal) { reports::PrintRelatCardVoucher(&renewal); };
    const ui::DialogContext context = LifeCycleDialogContext(till.Prompt);
    return cards::ShowRelatCardForm(args.Medium, args.PrintedNum, args.PhysicalNum, args.CardUserNum, parts,
                                    [&context](cards::RenewalModel &model) {
                                        return cards::RunRelatCardScreen(model, context);
                                    }) == 1;
}

bool ShowTillReplaceCardForm(const TCardLifeCycleTill &till)
{
    cards::LostCardParts parts;
    parts.Prompt = till.Prompt;
    cards::LostCardModel model(parts.Filled());
    // Kept in a local because the callback below refers to it while the screen runs. The IC online
    // flag in it is therefore the one at opening.
    const cards::CardReplaceParts replace = ReplaceParts(till).Filled();
    const ui::DialogContext context = LifeCycleDialogContext(till.Prompt);
    return cards::RunReplaceCardScreen(
               model, [&replace](const cards::TReplaceRequest &request) { return cards::RunCardReplace(request, replace); },
               till.ShowCardUserDetail, context)
           == 1;
}

bool ShowTillReissueCardForm(const TCardLifeCycleTill &till, const params::TCardScreenArgs &args)
{
    std::unique_ptr<model::TCardUser> card;
    try {
        // The card is read by its number before any screen is built. A failed read shows an error
        // box with the exception's text, an unknown card a plain message, and both end in false.
        card = params::RemoteReadCardUser(args.CardUserNum, "补发实体卡");
    } catch (const std::exception &e) {
        till.Prompt->systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    if (!card) {
        till.Prompt->message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        return false;
    }
    cards::ReissueCardParts parts;
    parts.Run = ReplaceParts(till);
    cards::ReissueCardModel model(parts.Filled());
    // Open can turn the card down; the screen is then not shown and the caller gets false.
    if (!model.Open(*card))
        return false;
    return cards::RunReissueCardScreen(model, *card, LifeCycleDialogContext(till.Prompt)) == 1;
}

} // namespace shell
