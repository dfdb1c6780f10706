// What the program's modules register while it starts, before any remote call or service
// hand-out, and withdraw when it ends: the model classes, the service proxies, the local
// database's services, the order recalculations and the member centre.
#pragma once

namespace shell {

class TModuleRegistration
{
public:
    TModuleRegistration();
    ~TModuleRegistration();
    TModuleRegistration(const TModuleRegistration &) = delete;
    TModuleRegistration &operator=(const TModuleRegistration &) = delete;
};

} // namespace shell
