/*
 * Posts the spending of points, either on an exchange or on a conversion into stored value, and
 * lists consumptions by shift. Both postings follow one path: copy the input, obtain the
 * data-access objects, then write within one transaction the consumption, its negative ledger
 * movement and, for stored value, the deposit. The consumption comes first because the later
 * records refer to its ConsumePointFid.
 */
#include "localdb/cards/LocalConsumePointService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardServiceKit.h"
#include "localdb/cards/ClientPointFBDao.h"
#include "localdb/cards/ConsumePointFBDao.h"

#include <utility>

namespace localdb {

namespace {

using cards::CopyOf;
using cards::Required;

//! The negative movement a point consumption leaves in the ledger: synchronised, referring to
//! the consumption's number.
std::unique_ptr<model::TClientPoint> MovementOf(const model::TConsumePoint &point,
                                                const char *operateType, core::TDateTime now)
{
    // Call this after the consumption is inserted, since the insert may give it the number copied
    // into ClientPointRefBillNo. A consumption of 120 points becomes a balance of -120. As the row
    // is marked synchronised, it is among those TLocalClientPointService::SynchronizeArray deletes
    // when it stores a download for the same card user.
    auto movement = std::make_unique<model::TClientPoint>();
    movement->CardUserNum = point.ConsumePointCustNum;
    movement->SystemBookCode = point.SystemBookCode;
    movement->BranchNum = point.BranchNum;
    movement->ClientPointBranchName = point.ConsumePointBranchName;
    movement->ClientPointCustName = point.ConsumePointCustName;
    movement->ClientPointOperateType = operateType;
    movement->ClientPointOperator = point.ConsumePointOperator;
    movement->ClientPointBalance = -point.ConsumePointPoint;
    movement->ClientPointSync = true;
    movement->ClientPointDate = now;
    movement->ClientPointRefBillNo = point.ConsumePointFid;
    return movement;
}

} // namespace

TLocalConsumePointService::TLocalConsumePointService(TShopDBPool *pool,
                                                     std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

std::unique_ptr<model::TClientPoint>
TLocalConsumePointService::ConsumePointCenter(const model::TConsumePoint *AConsumePoint)
{
    // The date, and a number if one is assigned, are written to this copy, so the caller's const
    // object does not show them.
    auto point = CopyOf(AConsumePoint, "ConsumePointCenter");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    const std::string dbType = TShopDBPool::GetDBType();
    // Both data-access objects are required before the transaction opens, so a missing one fails
    // before anything is written.
    auto consumes = Required(CoConsumePointDao::Create(session, dbType), "consume_point");
    auto ledger = Required(CoClientPointDao::Create(session, dbType), "client_point");
    return WithTransaction(session, [&] {
        // One clock reading dates both the consumption and its movement, so the two rows cannot
        // fall on different sides of midnight.
        const core::TDateTime now = m_clock->Now();
        point->ConsumePointDate = now;
        consumes->Insert(*point);
        auto movement = MovementOf(*point, kPointExchangeType, now);
        ledger->Insert(*movement);
        // The movement built in the transaction is passed out through WithTransaction as the
        // method's result; if a step throws, the caller gets the exception and no movement.
        return movement;
    });
}

std::unique_ptr<model::TConsumePointArray>
TLocalConsumePointService::FindByShiftTable(const std::string &SystemBookCode, std::int32_t BranchNum,
                                            const std::string &ShiftTableBizday,
                                            std::int32_t ShiftTableNum)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return Required(CoConsumePointDao::Create(session, TShopDBPool::GetDBType()), "consume_point")
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum);
}

std::unique_ptr<model::TClientPoint>
TLocalConsumePointService::PointToDepositCenter(const model::TConsumePoint *AConsumePoint,
                                                const model::TCardDeposit *ACardDeposit)
{
    auto point = CopyOf(AConsumePoint, "PointToDepositCenter");
    // Both inputs are copied before the connection is requested, so a problem with either one
    // shows up before any database work.
    auto deposit = CopyOf(ACardDeposit, "PointToDepositCenter");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    const std::string dbType = TShopDBPool::GetDBType();
    auto consumes = Required(CoConsumePointDao::Create(session, dbType), "consume_point");
    auto ledger = Required(CoClientPointDao::Create(session, dbType), "client_point");
    auto deposits = Required(CoCardDepositDao::Create(session, dbType), "card_deposit");
    return WithTransaction(session, [&] {
        const core::TDateTime now = m_clock->Now();
        point->ConsumePointDate = now;
        consumes->Insert(*point);
        auto movement = MovementOf(*point, kPointToDepositType, now);
        ledger->Insert(*movement);
        deposit->DepositDate = now;
        // Read from the inserted copy, not from AConsumePoint, whose number may still be empty.
        // Deposit and movement thus carry the same reference to the consumption.
        deposit->DepositBillref = point->ConsumePointFid;
        deposits->Insert(*deposit);
        return movement;
    });
}

} // namespace localdb
