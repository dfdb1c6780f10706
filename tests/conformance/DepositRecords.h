// The till's card deposits against the centre's card ledger, as the rows whose money is a card
// deposit count them: the till's records stand only where the centre holds them.
#pragma once

#include "MoneyRoadTable.h"

#include "fakecenter/tenant/TenantServer.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace conformance {

//! The card deposits (`reversals`: its reversals only) at the centre's card ledger
//! and in the till's database, `scalar` the till's query: the till's count stands only where the
//! centre's ledger holds the deposits the till holds with the same money (else it is made to
//! disagree with any booking of the customer's money); a deposit the centre holds that the till
//! does not hold yet (its entry still open) is counted as missing.
inline void AddDepositRecords(TRoadFacts &facts, fakecenter::PeerLedger &ledger,
                              const std::function<long long(const std::string &)> &scalar, bool reversals)
{
    int centre = 0;
    long long centreFen = 0;
    for (const fakecenter::PeerLedgerEntry &entry : ledger.EntriesOf("deposit"))
        if (!reversals || entry.Fen < 0) {
            ++centre;
            centreFen += entry.Fen;
        }
    const std::string where = reversals ? " WHERE deposit_money < 0" : "";
    const long long tillCount = scalar("SELECT COUNT(*) FROM card_deposit" + where);
    const long long tillFen = scalar("SELECT CAST(COALESCE(SUM(deposit_money), 0) * 100 AS BIGINT) FROM card_deposit" + where);
    const bool agree = tillCount < centre || (centre == tillCount && centreFen == tillFen);
    facts.TillRecords = agree ? static_cast<int>(tillCount) : static_cast<int>(tillCount) + centre + 10;
    facts.TillFen = std::llabs(tillFen);
}

} // namespace conformance
