// The repairs of the day's document-number counters, for the support tools of the settings
// and data-sync screens: the order and payment counters, or the card deposit and consumption
// counters, of the active shift's business day move on past the numbers that may already be
// in use (a database restored from an older copy hands out numbers that were sent before).
// They always work on the local database, whatever the local-data flag says.
#pragma once

#include <string>

namespace localdb {
class TShopDBPool;
}
namespace model {
class TShiftTable;
}

namespace params {

class ISessionState;

enum class TDayKeyRepair {
    OrdersAndPayments,           //!< "POS_ORDER" and "PAYMENT", step 1000
    CardDepositsAndConsumptions, //!< "CARD_DEPOSIT" and "CARD_CONSUME", step 100
};

inline constexpr const char *kOrderKeysRepaired = "PosOrder主键修复成功！";
inline constexpr const char *kCardKeysRepaired = "会员卡存款&消费主键修复成功！";
//! Without an open shift there is no business day to repair: nothing changes.
inline constexpr const char *kNoShiftToRepair = "当前没有营业班次，无法修复";

//! Moves the two counters of the active shift's day on, in one transaction, and answers the
//! text to show: the success text, or kNoShiftToRepair without an active shift. Database
//! errors are raised (nothing of the repair is kept). `pool` null: the process-wide one.
std::string RepairDayKeys(ISessionState &session, TDayKeyRepair which, localdb::TShopDBPool *pool = nullptr);
//! The same over the given shift's day; null: kNoShiftToRepair and nothing changes.
std::string RepairDayKeys(const model::TShiftTable *shift, TDayKeyRepair which, localdb::TShopDBPool *pool = nullptr);

} // namespace params
