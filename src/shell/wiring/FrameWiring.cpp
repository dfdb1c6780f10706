#include "shell/wiring/FrameWiring.h"

#include "sale/views/SaleFrameView.h"
#include "shell/AppContext.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/messages/MessageCentreModel.h"
#include "shell/messages/views/MessageCentreView.h"

#include <map>
#include <memory>
#include <mutex>

namespace shell {
namespace {

std::mutex &Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::function<QWidget *()>> &Makers()
{
    static std::map<std::string, std::function<QWidget *()>> makers;
    return makers;
}

} // namespace

void RegisterFrames(TAppContext &context, core::IPrompt *prompt)
{
    // The sale frame lives for the process; its widget is made when the main window first
    // hosts it.
    static std::unique_ptr<TSaleFrameAdapter> sale;
    static const TAppContext *owner = nullptr;
    if (!sale || owner != &context) {
        sale = std::make_unique<TSaleFrameAdapter>(context);
        owner = &context;
    }
    sale->SetPrompt(prompt);
    context.RegisterFrame(sale.get());
    TSaleFrameAdapter *frame = sale.get();
    RegisterFrameWidget(kSaleFrameClass, [frame]() -> QWidget * {
        return new sale::SaleFrameView(frame->Model(), frame->Actions());
    });
    // The message centre; the main window gives it the board and the till's user once it runs.
    static std::unique_ptr<messages::TMessageCentreModel> centre;
    static const TAppContext *centreOwner = nullptr;
    if (!centre || centreOwner != &context) {
        centre = std::make_unique<messages::TMessageCentreModel>();
        centreOwner = &context;
    }
    centre->Env().Prompt = prompt;
    context.RegisterFrame(centre.get());
    messages::TMessageCentreModel *messageCentre = centre.get();
    RegisterFrameWidget(kMessageCentreClass, [messageCentre]() -> QWidget * {
        return new messages::TMessageCentreView(*messageCentre);
    });
}

void RegisterFrameWidget(const std::string &frameClass, std::function<QWidget *()> make)
{
    const std::lock_guard guard(Lock());
    Makers()[frameClass] = std::move(make);
}

std::function<QWidget *()> FrameWidgetMaker(const std::string &frameClass)
{
    const std::lock_guard guard(Lock());
    const auto it = Makers().find(frameClass);
    return it == Makers().end() ? nullptr : it->second;
}

} // namespace shell
