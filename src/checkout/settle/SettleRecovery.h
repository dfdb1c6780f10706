// The recovery of settlements a stopped till left in its journal, in two phases.
//
// Phase A runs in the start-up right after the database is opened and upgraded, before the
// login, and touches only the database and the journal: an "intent" whose order is not stored
// completed is committed now (DoPayment of the journaled order; its shift closed meanwhile,
// the order is marked as flagged and not synchronised), a failing commit turns the entry
// "failed"; an unreadable file moves to "bad"; temporary files of a cut write are deleted.
//
// Phase B runs after the login, with the cashier there: for every "intent" whose order is
// stored completed, the services not done, the receipt (as a reprint) when it was not printed,
// and "单据[%s]已调整为已收款。"; every "failed" entry is shown with its reason and moved to
// "failed"; the files moved to "bad" by phase A are named once.
//
// Both phases may run any number of times: a second run changes nothing.
#pragma once

#include "checkout/settle/SettlementCommit.h"

#include <filesystem>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace localdb {
class TShopDBPool;
}
namespace services {
class IPOSOrderService;
}

namespace checkout {

struct RecoveryReport
{
    std::vector<std::string> Committed; //!< orders phase A stored
    std::vector<std::string> Finished;  //!< orders phase B finished
    std::vector<std::string> Failed;    //!< orders whose commit failed
    std::vector<std::filesystem::path> Bad;
    int TemporaryFilesDeleted = 0;
};

class SettleRecovery
{
public:
    //! The pool the shifts are read from: the one given, else the process-wide one.
    SettleRecovery(const SettleJournal &journal,
                   services::IPOSOrderService &orders,
                   localdb::TShopDBPool *pool = nullptr);

    //! Before the login: database and journal only, no prompt, no device.
    RecoveryReport RunPhaseA();
    //! After the login: the services, the receipts and the messages.
    RecoveryReport RunPhaseB(SettlementParts parts);

    //! The stored order of a journal entry when it is stored completed (by its number, then by
    //! its external number); null otherwise.
    std::unique_ptr<model::TPosOrder> FindStoredCompleted(const SettleJournalEntry &entry);

private:
    const SettleJournal &m_journal;
    services::IPOSOrderService &m_orders;
    localdb::TShopDBPool *m_pool;
};

} // namespace checkout
