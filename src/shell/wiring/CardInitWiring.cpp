/*
 * Opens the card initialisation screen, as a dialog or a touch view, and tells whether it ended
 * with result 1. ShowTillCardInitForm copies the till's devices and callbacks into the screen's
 * parts, adds what the session knows (local data mode, IC online use, the tenant's lists) and runs
 * the model to its end. TillHasCustomerCardData answers from the settings file.
 */
#include "shell/wiring/CardInitWiring.h"

#include "cards/init/CardInitScreenModel.h"
#include "cards/init/TFrmCardInit.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/Sleeper.h"
#include "ui/DialogContext.h"

namespace shell {

bool TillHasCustomerCardData(const std::filesystem::path &programDir)
{
    const auto text = platform::SettingsFile::InProgramDir(programDir).Read(kIcDataVersionKey);
    // A missing key and any other text, lower case included, give false.
    return text && *text == "CUSTOMER";
}

bool ShowTillCardInitForm(const TCardInitTill &till, bool touch, bool ic)
{
    static const core::SystemClock clock;
    static platform::RealSleeper sleeper;
    params::ISessionState &session = params::Session();
    cards::CardInitScreenParts parts;
    parts.Variant = touch ? cards::CardInitVariant::Touch : cards::CardInitVariant::Dialog;
    parts.Prompt = till.Prompt;
    parts.Scheduler = till.Scheduler;
    parts.Sleeper = &sleeper;
    parts.IcCardEnabled = till.IcCards;
    parts.Reader = till.Reader;
    parts.IcCardsByNumber = till.CustomerCardData
                            || session.TenantLists().Contains(config::tenantlist::IcCardByNumber, session.BookCode());
    cards::CardInitStepParts &steps = parts.Steps;
    steps.Prompt = till.Prompt;
    steps.Clock = &clock;
    steps.Sleeper = &sleeper;
    steps.Journal = till.Ic.Journal;
    steps.CardService = till.Ic.CardService;
    steps.Drawer = till.Drawer;
    steps.LocalData = session.IsLocalDataMode();
    // Without cached lists IcOnline keeps its default.
    if (params::TCachedLists *lists = session.CachedLists())
        steps.IcOnline = lists->GetEnableIcOnline();
    steps.MachineId = till.MachineId;
    // Set when the till has a sender, so that an absent one stays empty for the screen. The copy
    // is needed because the sender takes a card it may change, while the step passes a const one.
    if (till.SendOpenCardMarketTickets)
        steps.SendOpenCardMarketTickets = [send = till.SendOpenCardMarketTickets](const model::TCardUser &card) {
            model::TCardUser copy;
            copy.Assign(&card);
            send(copy);
        };
    steps.SendDepositMarketTickets = till.SendDepositMarketTickets;
    steps.StartIcUpload = till.StartIcUpload;
    cards::CardInitScreenModel model(parts.Filled(), ic);
    ui::DialogContext context;
    if (till.Prompt)
        context.showMessage = [prompt = till.Prompt](const std::string &text) { prompt->message(text); };
    const int result = cards::RunCardInitScreen(model, context);
    return result == 1;
}

} // namespace shell
