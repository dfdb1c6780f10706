// Where the service factories find the local implementation of an interface.
// Local services live in several layers (this folder, the item and order data,
// the member cards, ...); each registers a creator for its interfaces at
// start-up, so the factories never include a higher layer. An interface whose
// creator is missing is refused with its local class name + "接口尚未实现！".
#pragma once

#include "services/ro/ROErrors.h"
#include "services/ro/TGuid.h"

#include <functional>
#include <memory>

namespace localdb {

template <class I>
using TLocalCreator = std::function<std::shared_ptr<I>()>;

namespace detail {
template <class I>
struct TLocalSlot
{
    static inline TLocalCreator<I> Creator;
};
//! The local class the catalogue names for an interface ("TLocalPosOrderService").
const char *LocalClassOf(const services::TGuid &guid);
} // namespace detail

//! Registered at start-up, before the first factory call; a second registration replaces.
template <class I>
void RegisterLocalService(TLocalCreator<I> creator)
{
    detail::TLocalSlot<I>::Creator = std::move(creator);
}
template <class I>
void UnregisterLocalService()
{
    detail::TLocalSlot<I>::Creator = nullptr;
}
template <class I, class TLocal>
void RegisterLocalClass()
{
    RegisterLocalService<I>([] { return std::make_shared<TLocal>(); });
}

//! A new local implementation of I.
template <class I>
std::shared_ptr<I> NewLocalService()
{
    if (const TLocalCreator<I> &creator = detail::TLocalSlot<I>::Creator)
        return creator();
    services::RaiseNotImplemented(detail::LocalClassOf(I::Guid));
}

//! Registers the local services of this folder (branches, users, rights, regions, ...).
void RegisterLocalDbServices();
void UnregisterLocalDbServices();

} // namespace localdb
