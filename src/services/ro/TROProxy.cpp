/*
 * Runs every remote operation through one function, ROCall, on the message and channel that the
 * proxy holds. The arguments describe the caller's variables, and ROCall takes them through
 * writing, dispatch and reading. Reply values wait in boxes until the message has been cleaned up,
 * and only then reach the caller.
 */
#include "services/ro/TROProxy.h"

#include "core/Logging.h"
#include "services/ro/ROErrors.h"

#include <vector>

namespace services {

TROProxy::TROProxy(std::shared_ptr<IROMessage> message,
                   std::shared_ptr<ITransportChannel> channel,
                   std::string interfaceName)
    : m_message(std::move(message))
    , m_channel(std::move(channel))
    , m_interfaceName(std::move(interfaceName))
{}

TROProxy::~TROProxy() = default;

std::string TROProxy::ProxyInterfaceName() const
{
    return m_interfaceName.empty() ? GetInterfaceName() : m_interfaceName;
}

namespace {

// Clears the call's traces from the message on every way out of a call.
class CallCleanup
{
public:
    CallCleanup(IROMessage &message, ITransportChannel &channel)
        : m_message(message)
        , m_channel(channel)
    {}
    ~CallCleanup()
    {
        // An exception that left a destructor would end the program, so failures are only logged.
        // Each step has its own try, so the stream is released even when clearing the attributes
        // fails.
        try {
            m_message.ClearAttributes(m_channel);
        } catch (const std::exception &e) {
            core::LogError(std::string("ClearAttributes: ") + e.what());
        }
        try {
            m_message.ReleaseStream();
        } catch (const std::exception &e) {
            core::LogError(std::string("ReleaseStream: ") + e.what());
        }
    }
    CallCleanup(const CallCleanup &) = delete;
    CallCleanup &operator=(const CallCleanup &) = delete;

private:
    // Plain references are enough, as ROCall's shared pointers are declared earlier and outlive
    // this object.
    IROMessage &m_message;
    ITransportChannel &m_channel;
};

} // namespace

void ROCall(const TROProxy &proxy,
            const char *method,
            std::span<const TROArg> args,
            const TROArg *result)
{
    // Done before anything can fail, so out values are empty even when the proxy has no channel.
    // Only out arguments are cleared; ROIn leaves Clear null.
    for (const TROArg &arg : args) {
        if (arg.Direction == TParamDirection::Out)
            arg.Clear(arg.Target);
    }
    // Held for the call, so that neither goes away while it runs.
    const std::shared_ptr<IROMessage> message = proxy.ProxyMessage();
    const std::shared_ptr<ITransportChannel> channel = proxy.ProxyChannel();
    if (!message || !channel)
        throw core::EROException("Proxy has no message or channel");
    const std::string interfaceName = proxy.ProxyInterfaceName();

    // Values are read into boxes and reach the caller only once the whole reply
    // was read, so a failed call leaves every variable as it was.
    TROValueBox resultBox;
    // One box per argument, matched by index. For in, var and out arguments, boxes 1 and 2 are
    // filled and box 0 stays unused.
    std::vector<TROValueBox> boxes(args.size());
    {
        // The inner block ends before the commits, so the message is already released when the
        // caller's variables change. If anything throws, the commits are skipped and the clean-up
        // still runs.
        CallCleanup cleanup(*message, *channel);
        message->InitializeRequest(*channel, kAppModuleName, interfaceName, method);
        for (const TROArg &arg : args) {
            if (arg.Direction != TParamDirection::Out)
                message->Write(arg.Name, arg.Type, arg.Source, AttributesOf(arg.Type));
        }
        message->FinalizeMessage();
        channel->Dispatch(*message);
        if (result)
            message->Read("Result", result->Type, resultBox, AttributesOf(result->Type));
        for (std::size_t i = 0; i < args.size(); ++i) {
            const TROArg &arg = args[i];
            if (arg.Direction != TParamDirection::In)
                message->Read(arg.Name, arg.Type, boxes[i], AttributesOf(arg.Type));
        }
    }
    // The boxes own what was read, so the commits no longer need the message.
    if (result)
        result->Commit(result->Target, resultBox);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].Direction != TParamDirection::In)
            args[i].Commit(args[i].Target, boxes[i]);
    }
}

void RaiseNotImplemented(const char *className)
{
    // The text after the class name says that the interface is not yet implemented.
    throw core::Exception(std::string(className) + "接口尚未实现！");
}

} // namespace services
