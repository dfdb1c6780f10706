#include "shell/wiring/FrameWiring.h"

#include "shell/AppContext.h"

#include <map>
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

void RegisterFrames(TAppContext &context)
{
    // No frame of the program is built yet; the sale frame registers here.
    static_cast<void>(context);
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
