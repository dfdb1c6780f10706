/*
 * Adapts one shared remote-routines object to the ports through which a session reaches the
 * servers. The cache and the sold amounts go through small forwarding classes, the other ports
 * through lambdas. Each of them holds its own shared pointer, so the routines live as long as any
 * port does.
 */
#include "calc/promotions/RemotePorts.h"

#include "calc/CalcSession.h"
#include "services/retail/RemoteRoutines.h"

namespace calc {

namespace {

// Pure forwarding: keys, values and lifetimes pass through unchanged, and the routines decide what
// happens on failure.
class TRoutineCache final : public IRemotePosCache
{
public:
    explicit TRoutineCache(std::shared_ptr<services::TRemoteRoutines> routines)
        : m_routines(std::move(routines))
    {}
    void Get(const std::string &key, std::string &value) override
    {
        m_routines->RemoteGetPosCache(key, value);
    }
    void Set(const std::string &key, const std::string &value, int lifetimeSeconds) override
    {
        m_routines->RemoteSetPosCache(key, value, lifetimeSeconds);
    }
    void Delete(const std::string &key) override { m_routines->RemoteDeletePosCache(key); }

private:
    std::shared_ptr<services::TRemoteRoutines> m_routines;
};

class TRoutineSaleAmounts final : public IPolicySaleAmounts
{
public:
    explicit TRoutineSaleAmounts(std::shared_ptr<services::TRemoteRoutines> routines)
        : m_routines(std::move(routines))
    {}
    // An empty optional from the routines is passed on as it is, so a caller can tell it from an
    // empty list.
    std::optional<services::TPolicyActionList> Find(const services::TPolicyActionList &actions) override
    {
        return m_routines->RemoteFindPolicySaleAmounts(actions);
    }

private:
    std::shared_ptr<services::TRemoteRoutines> m_routines;
};

} // namespace

// The routines must not be null, since the ports call them without a check. The pointer is copied
// into each port rather than moved, as all of them need it. Connecting again replaces all five
// ports.
void ConnectRemoteRoutines(TCalcSession &session, std::shared_ptr<services::TRemoteRoutines> routines)
{
    session.RemotePosCache = std::make_shared<TRoutineCache>(routines);
    session.PolicySaleAmounts = std::make_shared<TRoutineSaleAmounts>(routines);
    session.NewUserCentrePort = [routines] { return routines->RemoteCheckNewUser(); };
    session.ForgetNewUserCentrePort = [routines] { routines->ForgetNewUserAnswer(); };
    session.ItemKitsPort = [routines](int itemNum) { return routines->RemoteFindPosItemKits(itemNum); };
}

} // namespace calc
