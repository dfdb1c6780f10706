/*
 * Holds the one card service factory of the process in an atomic pointer. The pointer is not
 * owned, so the factory must stay alive until it is withdrawn.
 */
#include "platform/cards/ISmartCardService.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<ICardServiceFactory *> g_cardServiceFactory{nullptr};

} // namespace

void RegisterCardServiceFactory(ICardServiceFactory *factory)
{
    g_cardServiceFactory.store(factory);
}

ICardServiceFactory &CardServiceFactory()
{
    // Loaded once, so the pointer tested is the pointer returned.
    ICardServiceFactory *factory = g_cardServiceFactory.load();
    if (!factory)
        throw core::Exception("ICardServiceFactory接口尚未实现！");
    return *factory;
}

bool HasCardServiceFactory()
{
    return g_cardServiceFactory.load() != nullptr;
}

} // namespace platform
