#include "shell/wiring/FrameWiring.h"

#include "sale/views/SaleFrameView.h"
#include "shell/AppContext.h"
#include "shell/SaleFrameAdapter.h"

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
