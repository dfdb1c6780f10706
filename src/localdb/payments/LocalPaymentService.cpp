/*
 * Answers the till's payment queries and keeps the two terminal logs, by creating a DAO for the
 * pool's connection and database type at each call. Reads go straight to the DAO, while writes are
 * wrapped in a transaction. Saving works on a clone, so the caller's record stays as it was;
 * marking as uploaded, in contrast, changes the caller's own elements. The upload cycle is to find
 * the unsent logs, send them, and then pass the same array to the marking call.
 */
#include "localdb/payments/LocalPaymentService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/payments/AllinpayLogFBDao.h"
#include "localdb/payments/RetailPosLogFBDao.h"
#include "model/runtime/CloneOf.h"

namespace localdb {

namespace {

// Turns a null record into an exception that names the operation, such as "SaveAllinpayLog: no
// record". The reference returned is to the caller's record and is valid only as long as that is.
template <class TRecord>
const TRecord &Given(const TRecord *record, const char *operation)
{
    if (record == nullptr)
        throw core::Exception(std::string(operation) + ": no record");
    return *record;
}

// The two overloads hide that the record types name their flag differently, which lets
// MarkUploaded be one template.
void SetUploaded(model::TAllinpayLog &log)
{
    log.SynchFlag = true;
}

void SetUploaded(model::TRetailPosLog &log)
{
    log.RetailPosLogSynchFlag = true;
}

//! Sets every element's upload flag and writes it, all in one transaction.
template <class TDao, class TArray>
void MarkUploaded(TShopDBPool &pool, const TArray *records)
{
    soci::session &connection = pool.GetConnection();
    WithTransaction(connection, [&] {
        // Created on the connection that holds the transaction, so that all the flag updates
        // commit or roll back together.
        auto dao = TDao::Create(connection, pool.GetDBType());
        // A null array counts as empty: the transaction still runs, but nothing is written.
        const int count = records ? records->Count() : 0;
        for (int i = 0; i < count; ++i) {
            auto *record = records->GetItems(i);
            if (!record)
                continue;
            // The flag is set first because UpdateSynchFlag writes the value it finds in the
            // record. A rollback does not undo this in memory: if the third of three writes fails,
            // no row is marked, yet all three elements read true.
            SetUploaded(*record);
            dao->UpdateSynchFlag(*record);
        }
    });
}

} // namespace

// A null pool is kept as null and settled by PoolOrDefault at each call, not here.
TLocalPaymentService::TLocalPaymentService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TPaymentArray>
TLocalPaymentService::FindByShiftTable(const std::string &SystemBookCode,
                                       std::int32_t BranchNum,
                                       const std::string &ShiftTableBizday,
                                       std::int32_t ShiftTableNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The DAO is a temporary that ends with this statement; the array it returns belongs to the
    // caller.
    return CoPaymentFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum, false);
}

std::unique_ptr<model::TPaymentArray>
TLocalPaymentService::FindAllAccountPayment(const std::string &ASystemBookCode,
                                            std::int32_t ABranchNum,
                                            core::TDateTime ADateFrom,
                                            core::TDateTime ADateTo)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPaymentFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->SumSaleMoneyByBizday(ASystemBookCode, ABranchNum, ADateFrom, ADateTo);
}

std::unique_ptr<model::TPaymentArray>
TLocalPaymentService::FindUnClearData(const std::string &ASystemBookCode,
                                      std::int32_t ABranchNum,
                                      const model::TPosClient *APosClient)
{
    // Checked before the pool is asked for a connection, so a missing client fails without
    // touching the database.
    const model::TPosClient &client = Given(APosClient, "FindUnClearData");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPaymentFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindUnsettledSignBills(ASystemBookCode, ABranchNum, client);
}

std::unique_ptr<model::TAllinpayLog>
TLocalPaymentService::SaveAllinpayLog(const model::TAllinpayLog *AAllinpayLog)
{
    // The clone is needed because Insert may give the record an id and shorten its texts. It is
    // returned so that the caller learns that id: a later UpdateAllinpayLog with a record lacking
    // it would add a second row.
    auto log = model::CloneOf(Given(AAllinpayLog, "SaveAllinpayLog"));
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    WithTransaction(connection,
                    [&] { CoAllinpayLogDao::Create(connection, pool.GetDBType())->Insert(*log); });
    return log;
}

std::unique_ptr<model::TAllinpayLog>
TLocalPaymentService::UpdateAllinpayLog(const model::TAllinpayLog *AAllinpayLog)
{
    auto log = model::CloneOf(Given(AAllinpayLog, "UpdateAllinpayLog"));
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    // Save updates the row with the record's id and inserts when there is none, so the outcome of
    // a terminal call is stored even if its first row never was. A blank id therefore leads to an
    // insert under a new id.
    WithTransaction(connection,
                    [&] { CoAllinpayLogDao::Create(connection, pool.GetDBType())->Save(*log); });
    return log;
}

std::unique_ptr<model::TAllinpayLogArray>
TLocalPaymentService::FindPendingAllinpayLogs(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    // A row stays in this list until its rej_code is updated to another text. The word has to
    // match exactly what was written when the call began.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoAllinpayLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByRejCode(ASystemBookCode, ABranchNum, "PENDING");
}

std::unique_ptr<model::TAllinpayLogArray>
TLocalPaymentService::FindUnknownAllinpayLogs(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    // The same query with another text. A row has one rej_code, so it is never in both this list
    // and the pending one.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoAllinpayLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByRejCode(ASystemBookCode, ABranchNum, "UNKNOWN");
}

std::unique_ptr<model::TAllinpayLogArray> TLocalPaymentService::FindAllinpayLogsOf(const std::string &ASystemBookCode,
                                                                               std::int32_t ABranchNum,
                                                                               const std::string &AOrderNo)
{
    // Relies on the log having been saved with the bare order number as its memo, since the whole
    // memo is compared.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoAllinpayLogDao::Create(pool.GetConnection(), pool.GetDBType())->FindByMemo(ASystemBookCode, ABranchNum, AOrderNo);
}

std::unique_ptr<model::TAllinpayLogArray>
TLocalPaymentService::FindUploadLogs(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    // Rows come back on each call until UpdateTranFlag marks them. Marking before the upload has
    // succeeded would drop them from later calls.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoAllinpayLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindUnsynchronized(ASystemBookCode, ABranchNum);
}

void TLocalPaymentService::UpdateTranFlag(const model::TAllinpayLogArray *AllinpayLogs)
{
    // The template argument picks the DAO; the matching SetUploaded follows from the element type
    // of the array.
    MarkUploaded<CoAllinpayLogDao>(PoolOrDefault(m_pool), AllinpayLogs);
}

void TLocalPaymentService::SaveRetailPosLog(const model::TRetailPosLog *ARetailPosLog)
{
    // Unlike SaveAllinpayLog, the clone is not handed back, so whatever Insert changes in it stays
    // unseen by the caller.
    auto log = model::CloneOf(Given(ARetailPosLog, "SaveRetailPosLog"));
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    WithTransaction(connection,
                    [&] { CoRetailPosLogDao::Create(connection, pool.GetDBType())->Insert(*log); });
}

std::unique_ptr<model::TRetailPosLogArray>
TLocalPaymentService::FindUpLoadPosLogs(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    // The retail log's counterpart of FindUploadLogs; its rows are marked through
    // UpdatePosLogFlag.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoRetailPosLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindUnsynchronized(ASystemBookCode, ABranchNum);
}

void TLocalPaymentService::UpdatePosLogFlag(const model::TRetailPosLogArray *ARetailPosLogs)
{
    MarkUploaded<CoRetailPosLogDao>(PoolOrDefault(m_pool), ARetailPosLogs);
}

std::unique_ptr<model::TRetailPosLog>
TLocalPaymentService::SumShiftPosLogs(const model::TShiftTable *AShiftTable,
                                      const std::string &ARetailPosLogType)
{
    // The shift is only read, so a checked reference is enough and no clone is made.
    const model::TShiftTable &shift = Given(AShiftTable, "SumShiftPosLogs");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoRetailPosLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->SumShift(shift, ARetailPosLogType);
}

double TLocalPaymentService::FindCardItemAmount(const std::string &ASystemBookCode,
                                                std::int32_t ABranchNum,
                                                const std::string &ABizday,
                                                std::int32_t AItemNum,
                                                std::int32_t ACardNum)
{
    // Reads through the order detail DAO rather than a log or payment one; the five values go to
    // it unchanged and the sum is made there.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosOrderDetailFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->SumCardItemAmount(ASystemBookCode, ABranchNum, ABizday, AItemNum, ACardNum);
}

bool TLocalPaymentService::CheckShiftTableAndType(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  const std::string &ShiftTableBizday,
                                                  std::int32_t ShiftTableNum,
                                                  const std::string &PosLogType)
{
    // The answer holds for the moment of the read: nothing here reserves the shift and type for a
    // SaveRetailPosLog that follows.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoRetailPosLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->ExistsInShift(ASystemBookCode, ABranchNum, ShiftTableBizday, ShiftTableNum, PosLogType);
}

} // namespace localdb
