#include "shell/wiring/FrameWiring.h"

#include "sale/views/SaleFrameView.h"
#include "shell/AppContext.h"
#include "shell/PostLoginHooks.h"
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

//! The context the process's frames were made for; a context ended forgets it, so that one made
//! later where it stood gets frames of its own.
const TAppContext *&FramesOwner()
{
    static const TAppContext *owner = nullptr;
    return owner;
}

//! The process's sale frame (made by RegisterFrames).
std::unique_ptr<TSaleFrameAdapter> &SaleFrame()
{
    static std::unique_ptr<TSaleFrameAdapter> sale;
    return sale;
}

} // namespace

bool SaleUnderWay()
{
    const std::unique_ptr<TSaleFrameAdapter> &sale = SaleFrame();
    return sale && sale->SaleUnderWay();
}

void ForgetFramesOf(const TAppContext &context)
{
    if (FramesOwner() != &context)
        return;
    FramesOwner() = nullptr;
    // the item cache's worker reads for this context: it ends with it
    if (SaleFrame())
        SaleFrame()->EndItemCacheFill();
}

void RegisterFrames(TAppContext &context, core::IPrompt *prompt)
{
    // The sale frame lives for the process; its widget is made when the main window first
    // hosts it.
    std::unique_ptr<TSaleFrameAdapter> &sale = SaleFrame();
    static std::unique_ptr<messages::TMessageCentreModel> centre;
    const bool fresh = FramesOwner() != &context;
    if (!sale || fresh)
        sale = std::make_unique<TSaleFrameAdapter>(context);
    if (!centre || fresh)
        centre = std::make_unique<messages::TMessageCentreModel>();
    FramesOwner() = &context;
    sale->SetPrompt(prompt);
    context.RegisterFrame(sale.get());
    TSaleFrameAdapter *frame = sale.get();
    // The item cache is filled once the cashier is in, off the screen thread: the main window
    // serves its events at once, and the sale screen shows the lists when they are in.
    // The lists the sale screen reads as it opens come first, on a worker of their own, so
    // that a tile pressed at once after the login finds them.
    RegisterPostLoginHook(kItemCacheHook, [frame] {
        frame->PreloadScreenLists();
        frame->FillItemCache();
    });
    RegisterFrameWidget(kSaleFrameClass, [frame]() -> QWidget * {
        return new sale::SaleFrameView(frame->Model(), frame->Actions());
    });
    // The message centre; the main window gives it the board and the till's user once it runs.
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
