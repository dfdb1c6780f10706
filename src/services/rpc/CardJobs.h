// The background uploads of one card record: a deposit to the message queue, a card payment
// to the member centre and a member's point change to the card service. Each job owns a copy
// of its record made on the thread that starts it, makes one attempt on the till's job pool
// and marks the local row uploaded only after the server took it; a refused or cut call
// leaves the row for the shift upload, which sends it again under the same number.
#pragma once

#include "core/BackgroundJobs.h"
#include "model/cards.h"

#include <functional>
#include <memory>

namespace services {
class IPosSynchService;
}

namespace services::rpc {

class IRemoteRpcService;
class IMemberRpcService;
class ICardRemoteRpcService;

//! How a job gets its clients and its local marks; called on the job's thread, once per job.
struct CardJobClients
{
    std::function<std::unique_ptr<IRemoteRpcService>()> Remote;
    std::function<std::unique_ptr<IMemberRpcService>()> Members;
    std::function<std::unique_ptr<ICardRemoteRpcService>()> Cards;
    std::function<std::unique_ptr<IPosSynchService>()> Marks;
};

class TRemoteCardDepositService
{
public:
    //! False when the pool refused the job (its own WARN line says so).
    static bool Start(core::BackgroundJobs &jobs, const CardJobClients &clients, const model::TCardDeposit &deposit);
};

class TRemoteCardConsumeService
{
public:
    static bool Start(core::BackgroundJobs &jobs, const CardJobClients &clients, const model::TCardConsume &consume);
};

class TRemoteClientPointService
{
public:
    static bool Start(core::BackgroundJobs &jobs, const CardJobClients &clients, const model::TClientPoint &point);
};

} // namespace services::rpc
