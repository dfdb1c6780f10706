// The bulk saves of the card downloads: card users from a download set or an array, the list
// of abnormal cards (card_user_exception replaced whole) and the card replacements. Each save
// runs in one transaction on the pool's script session through the bulk store, every value a
// bound parameter: a failed save leaves the tables as they were, writes its dump file into
// the log folder (card passwords and identity-card numbers as "***") and raises the error.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/settings.h"
#include "model/sync.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

//! The dump files of the failed saves (in the log folder).
inline constexpr const char *kCardUserDumpFile = "CARD_USER_Exception.SQL";
inline constexpr const char *kCardExceptionDumpFile = "Exception.SQL";
inline constexpr const char *kReplaceCardDumpFile = "ReplceCard_Exception.SQL";

class TCardDownloadStore
{
public:
    //! clock: the time of the log entries (the system clock when null); machineId: the till's
    //! identifier in them (platform::MachineId() when empty).
    TCardDownloadStore(soci::session &session,
                       std::shared_ptr<const core::IClock> clock = nullptr,
                       std::string machineId = {});

    //! The card users of the set's transfer XML, updated when stored, inserted otherwise, in one
    //! commit; one log entry per card user. A set without card users writes nothing and opens
    //! no transaction.
    std::unique_ptr<model::TObjectSyncLogArray> Synchronize(const model::TSynchBasic &set);
    //! Inserts the new card users (all columns) and updates fifteen columns of the stored ones.
    void UpdateFlagList(const model::TCardUserArray &cardUsers);
    //! card_user_exception afterwards holds exactly the given cards.
    void SynchronizeArray(const model::TCardUserArray &cardUsers);
    //! Inserts the replacements whose number is not yet stored (a number given twice once).
    void ImportReplaceCard(const model::TReplaceCardArray &replacements);

private:
    soci::session &m_session;
    std::shared_ptr<const core::IClock> m_clock;
    std::string m_machineId;
};

} // namespace localdb
