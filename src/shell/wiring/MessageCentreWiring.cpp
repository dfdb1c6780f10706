#include "shell/wiring/MessageCentreWiring.h"
#include "ui/QtPrompt.h"

#include "localdb/factory/ServiceFactories.h"
#include "params/session/CachedLists.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/MainWindowModel.h"
#include "shell/messages/MessageCentreModel.h"
#include "shell/messages/views/MessageWindows.h"


namespace shell {

namespace {

messages::TMessageCentreModel *RegisteredCentre(TAppContext &context)
{
    try {
        return dynamic_cast<messages::TMessageCentreModel *>(&context.FindFrame(kMessageCentreClass));
    } catch (const std::exception &) {
        return nullptr; // a run without the registered frames
    }
}

} // namespace

void WireMessageCentre(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt,
                       std::shared_ptr<const core::IClock> clock)
{
    messages::TMessageCentreModel *centre = RegisteredCentre(context);
    if (!centre || !host)
        return;
    params::TSessionState &session = context.Session();
    messages::TMessageCentreEnv &env = centre->Env();
    env.Remote = std::make_shared<messages::TMessageRemote>(*host, session.Book, clock);
    env.Prompt = prompt;
    env.Clock = clock;
    env.Lists = session.CachedLists();
    env.User = [&session] { return session.ActiveUser(); };
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;

    messages::TMessageWindowsEnv windows;
    windows.Remote = env.Remote.get();
    windows.Prompt = prompt;
    windows.Clock = clock;
    windows.ShowMessageBoard = [host](const model::TReceiveMessageBoard &received) {
        return host->ShowMessageBoard(received);
    };
    // The remote operations live as long as the env that owns them.
    const auto remote = env.Remote;
    env.ShowReader = [windows, remote](model::TReceiveMessageBoard &received) {
        messages::TMessageWindowsEnv reader = windows;
        // the centre answers through its own compose page
        reader.ShowMessageBoard = nullptr;
        return messages::ShowMessageReader(reader, received);
    };
    env.ShowSent = [windows, remote](model::TMessageBoard &message) { messages::ShowSentMessage(windows, message); };
    env.ShowPreview = [windows, remote](model::TMessageBoard &message) {
        messages::ShowMessagePreview(windows, message);
    };
    env.SelectUsers = [&session](const model::TAppUserArray *preselected,
                                 std::unique_ptr<model::TAppUserArray> &selection) {
        params::TCachedLists *lists = session.CachedLists();
        return lists && messages::SelectUsers(*lists, session.Book, session.Branch, preselected, selection);
    };
    env.SelectBranchUsers = [&session](const model::TBranch &branch, model::TAppUserArray &list) {
        params::TCachedLists *lists = session.CachedLists();
        return lists && messages::SelectBranchUsers(*lists, session.Book, session.Branch, branch, list);
    };
    env.ChooseAttachmentFile = []() -> std::optional<std::filesystem::path> {
        const std::optional<std::string> file = ui::ChooseFile(nullptr, false, std::string(), std::string());
        if (!file)
            return std::nullopt;
        return std::filesystem::u8path(*file);
    };
    // The board reads the receivers from the server, so they are stored there.
    env.SaveBookResource = [](const model::TBookResource &resource) {
        localdb::GetBookResourceService(true)->SaveOrUpdate(&resource);
    };
    env.ShowMessageBoard = [centre](const model::TReceiveMessageBoard &received) {
        centre->ReplyToMessage(received);
        return true;
    };
    env.BackToTiles = [&window] { window.LeaveFrame(kTilePage); };

    RegisterFeatureEntry(feature::kMessageCentre, [&window](const FeatureCall &) {
        window.ShowFrame(kMessageCentreClass);
        return 1;
    });
    host->SetMessageBoard([&window, centre](const model::TReceiveMessageBoard &received) {
        window.ShowFrame(kMessageCentreClass);
        centre->ReplyToMessage(received);
        return true;
    });
}

void UnwireMessageCentre(TAppContext &context, THostServices *host)
{
    RegisterFeatureEntry(feature::kMessageCentre, {});
    if (host)
        host->SetMessageBoard({});
    if (messages::TMessageCentreModel *centre = RegisteredCentre(context)) {
        messages::TMessageCentreEnv &env = centre->Env();
        env.BackToTiles = nullptr;
        env.User = nullptr;
        env.Lists = nullptr;
    }
}

} // namespace shell
