/*
 * Moves point movements between the local client_point table and the server's data in both
 * directions. For the upload, FindUploadData hands out the unsynchronised rows, and UpdateTranFlag
 * later marks them in the database and in the caller's objects alike. For the download,
 * SynchronizeArray replaces a card user's synchronised rows and returns log entries for them. The
 * ClientPointSync flag ties both paths together: the download deletes rows whose flag is set, so
 * movements still waiting for upload survive it.
 */
#include "localdb/cards/LocalClientPointService.h"

#include "core/Exception.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardTables.h"
#include "localdb/cards/ClientPointFBDao.h"
#include "platform/MachineIdentity.h"

#include <string_view>
#include <utility>
#include <vector>

namespace localdb {

using K = TParamKind;

namespace {

// Throws when the factory has no object for the database type, so callers can dereference the
// result without a null test.
std::shared_ptr<IClientPointDao> PointDao(soci::session &session,
                                          std::shared_ptr<const core::IClock> clock)
{
    auto dao = CoClientPointDao::Create(session, TShopDBPool::GetDBType(), std::move(clock));
    if (!dao)
        throw core::Exception("client_point: no data-access object for this database");
    return dao;
}

//! client_point as the point download writes it: the shift and customer columns left NULL.
const TDaoTable &PointDownloadTable()
{
    // Built once, on first use, by filtering the full column list, so a column added to
    // TClientPointFBDao::Table() joins the download too unless it is named here.
    static const TDaoTable table = [] {
        std::vector<TColumnDef> columns;
        for (const TColumnDef &c : TClientPointFBDao::Table().Columns()) {
            const std::string_view name = c.Column;
            if (name != "shift_table_bizday" && name != "shift_table_num" && name != "customer_id")
                columns.push_back(c);
        }
        return TDaoTable("client_point", model::TClientPoint::kClassInfo, std::move(columns));
    }();
    return table;
}

} // namespace

TLocalClientPointService::TLocalClientPointService(TShopDBPool *pool,
                                                   std::shared_ptr<const core::IClock> clock,
                                                   std::string machineId)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
    , m_machineId(std::move(machineId))
{}

std::unique_ptr<model::TClientPointArray>
TLocalClientPointService::FindUploadData(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return PointDao(PoolOrDefault(m_pool).GetConnection(), m_clock)
        ->FindUnsynch(ASystemBookCode, ABranchNum);
}

void TLocalClientPointService::UpdateTranFlag(const model::TClientPointArray *AClientPoints)
{
    if (!AClientPoints)
        return;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    auto points = PointDao(session, m_clock);
    // The caller's movements are marked, as the rows are; a failure rolls the rows back and
    // gives the movements their flags back, so that both still say what is to be uploaded.
    std::vector<bool> before;
    // The flags are saved before the transaction starts, one per movement and in list order,
    // because the loop below overwrites them as it goes.
    before.reserve(static_cast<std::size_t>(AClientPoints->Count()));
    for (int i = 0; i < AClientPoints->Count(); ++i)
        before.push_back(AClientPoints->GetItems(i)->ClientPointSync);
    try {
        WithTransaction(session, [&] {
            for (int i = 0; i < AClientPoints->Count(); ++i) {
                model::TClientPoint &record = *AClientPoints->GetItems(i);
                record.ClientPointSync = true;
                points->UpdateSynchFlag(record);
            }
        });
    } catch (...) {
        // Restores the whole list, including movements the loop had not reached: if the third of
        // five fails, three were set to true, and resetting the other two changes nothing.
        for (int i = 0; i < AClientPoints->Count(); ++i)
            AClientPoints->GetItems(i)->ClientPointSync = before[static_cast<std::size_t>(i)];
        throw;
    }
}

std::unique_ptr<model::TPointSyncLogArray>
TLocalClientPointService::SynchronizeArray(const model::TClientPointArray *ClientPointList,
                                           std::int32_t ABranchNum)
{
    auto logs = std::make_unique<model::TPointSyncLogArray>();
    // Null and empty lists give an empty log array, never null, and return before the database is
    // touched.
    if (!ClientPointList || ClientPointList->Count() == 0)
        return logs;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    pool.ConnectFIBDatabase();
    const core::TDateTime now = m_clock->Now();
    const std::string machineId = m_machineId.empty() ? platform::MachineId() : m_machineId;
    TBulkStore::Store(pool.GetConnection(), nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, kPointDumpFile});
        const TDaoTable &table = PointDownloadTable();
        // The parameters are bound by position: Delete below passes the flag first and the card
        // user second, so both lists must keep the same order.
        TDaoTable::TDeleter &synched = store.Deleter(
            table, "client_point_sync = :client_point_sync AND card_user_num = :card_user_num",
            {cards::FlagParam("client_point_sync", true), IntegerParam("card_user_num", 0)});
        TDaoTable::TWriter &inserts = store.Writer(table);
        for (int i = 0; i < ClientPointList->Count(); ++i) {
            const model::TClientPoint &element = *ClientPointList->GetItems(i);
            store.Delete(synched, {true, static_cast<std::int64_t>(element.CardUserNum)});
            // Clone returns a base-type pointer, so ownership is released and taken up again under
            // the real type. The new key, flag and rounded balance go to this copy and leave the
            // caller's element as it came.
            std::unique_ptr<model::TClientPoint> row(
                static_cast<model::TClientPoint *>(element.Clone().release()));
            row->ClientPointFid = platform::NewGuidText();
            row->ClientPointSync = true;
            row->ClientPointBalance = cards::TwoDecimals(row->ClientPointBalance);
            store.Insert(inserts, std::move(row));

            // Book and card user come from the element, but the branch is the argument, not the
            // element's own branch. Time and machine id were read once, so the entries of one call
            // agree.
            auto log = std::make_unique<model::TPointSyncLog>();
            log->SystemBookCode = element.SystemBookCode;
            log->BranchNum = ABranchNum;
            log->SyncLogItem = machineId;
            log->CardUserNum = element.CardUserNum;
            log->SyncLogTime = now;
            logs->Add(std::move(log));
        }
    });
    return logs;
}

} // namespace localdb
