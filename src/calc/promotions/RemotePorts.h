// What the calculation asks of the central servers while it prices an order: the retail POS
// server's key/value cache and the business server's sold amounts of limited promotions. The
// program fills them with the remote routines (ConnectRemoteRoutines); tests give in-memory
// ones.
#pragma once

#include "services/retail/PolicyAction.h"

#include <memory>
#include <optional>
#include <string>

namespace services {
class TRemoteRoutines;
}

namespace calc {

class TCalcSession;

class IRemotePosCache
{
public:
    virtual ~IRemotePosCache() = default;
    //! The value stored under the key (empty when none); `value` is left as passed when the
    //! cache cannot be read. Never raises.
    virtual void Get(const std::string &key, std::string &value) = 0;
    //! Stores the value for the lifetime (seconds).
    virtual void Set(const std::string &key, const std::string &value, int lifetimeSeconds) = 0;
    virtual void Delete(const std::string &key) = 0;
};

class IPolicySaleAmounts
{
public:
    virtual ~IPolicySaleAmounts() = default;
    //! The sold amounts of the given policies; nothing after a failure (logged).
    virtual std::optional<services::TPolicyActionList>
    Find(const services::TPolicyActionList &actions) = 0;
};

//! Fills the session's remote cache, sold-amount, new-user-centre and kit-list ports with the
//! routines.
void ConnectRemoteRoutines(TCalcSession &session, std::shared_ptr<services::TRemoteRoutines> routines);

} // namespace calc
