/*
 * Answers two questions for the master-data downloads: from which time changes are still needed,
 * and whether a recent run succeeded; it also stores and lists the runs. Each call takes the
 * service's pool, or the default one, and works on that pool's connection. Questions about a kind
 * listed in SynchKindMarks go straight to that kind's own table, while the rest pass through a
 * data-access object built for the pool's database type. Only Save writes, inside a transaction;
 * the service itself keeps nothing between calls but its pool and clock pointers.
 */
#include "localdb/sync/LocalSynchLogService.h"

#include "core/Exception.h"
#include "localdb/FieldList.h"
#include "localdb/LocalService.h"
#include "localdb/sync/SynchLogFBDao.h"

#include <soci/soci.h>

namespace localdb {

namespace {

// A database type the factory has no object for ends in an exception here, so callers use the
// result without a null test.
std::shared_ptr<ISynchLogDao> SynchLogDao(TShopDBPool &pool)
{
    auto dao = CoSynchLogFBDao::Create(pool.GetConnection(), pool.GetDBType());
    if (!dao)
        throw core::Exception("本地数据库类型[" + pool.GetDBType() + "]不支持同步日志");
    return dao;
}

//! The newest edit time of a kind's table; 0 when no row counts. Table and column come only
//! from the fixed kind table, the tenant is bound.
core::TDateTime
NewestEditTime(soci::session &session, const TSynchKindMark &kind, const std::string &bookCode)
{
    std::string sql =
        std::string("SELECT MAX(") + kind.Column + ") AS LAST_EDIT_TIME FROM " + kind.Table;
    std::vector<TSqlParam> params;
    if (kind.PerTenant) {
        sql += " WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE";
        params.push_back(TextParam("SYSTEM_BOOK_CODE", bookCode));
    }
    core::TDateTime newest;
    // MAX without GROUP BY gives one row even over an empty table, and that row holds NULL. The
    // null test then leaves the time at its default.
    ForEachRow(session, sql, params, [&](const soci::row &row) {
        TFieldList fields(row);
        TRowValues values(row, fields);
        if (!values.IsNull("LAST_EDIT_TIME"))
            newest = values.DateTime("LAST_EDIT_TIME");
    });
    return newest;
}

} // namespace

const std::vector<TSynchKindMark> &SynchKindMarks()
{
    // The kind text need not be the table name: 超额折扣 reads POLICY_DISCOUNT. Table and column are
    // pasted into the SQL as they stand here, because identifiers cannot be bound, so an entry
    // must match the schema. The last two entries count the rows of all tenants.
    static const std::vector<TSynchKindMark> kinds = {
        {"POS_ITEM", "POS_ITEM", "ITEM_LAST_EDIT_TIME", true},
        {"REPLACE_CARD", "REPLACE_CARD", "REPLACE_CARD_OPERATE_TIME", true},
        {"POS_CLIENT", "POS_CLIENT", "CLIENT_LAST_EDIT_TIME", true},
        {"SYSTEM_ROLE", "SYSTEM_ROLE", "SYSTEM_ROLE_LAST_EDIT_TIME", true},
        {"STORE_MATRIX", "STORE_MATRIX", "STORE_MATRIX_LAST_EDIT_TIME", true},
        {"MANAGEMENT_TEMPLATE", "MANAGEMENT_TEMPLATE", "MANAGEMENT_TEMPLATE_EDIT_TIME", true},
        {"促销特价单", "POLICY_PROMOTION", "POLICY_PROMOTION_LAST_EDIT_TIME", true},
        {"超额折扣", "POLICY_DISCOUNT", "POLICY_DISCOUNT_LAST_EDIT_TIME", true},
        {"赠送促销", "POLICY_PRESENT", "POLICY_PRESENT_LAST_EDIT_TIME", true},
        {"超额奖励", "POLICY_PROMOTION_MONEY", "PROMOTION_MONEY_LAST_EDIT_TIME", true},
        {"超量特价单", "POLICY_PROMOTION_QUANTITY", "QUANTITY_LAST_EDIT_TIME", true},
        {"ITEM_POLICY_TEMPLATE", "ITEM_POLICY_TEMPLATE", "TEMPLATE_UPDATE_TIME", true},
        {"BRANCH", "BRANCH", "BRANCH_LAST_EDIT_TIME", true},
        {"TICKET_PARAM", "COUPON_TYPE_TICKET", "UDATE_AT", false},
        {"LIMIT_POLICY_BARCODE", "LIMIT_POLICY_BARCODE", "LAST_EDIT_TIME", false},
    };
    return kinds;
}

TLocalSynchLogService::TLocalSynchLogService(TShopDBPool *pool, const core::IClock *clock)
    : m_pool(pool)
    , m_clock(clock)
{}

std::unique_ptr<model::TSynchLogArray>
TLocalSynchLogService::FindLogByDate(const std::string &SystemBookCode,
                                     std::int32_t /*ABranchNum: every branch of the tenant*/,
                                     core::TDateTime AStartDate,
                                     core::TDateTime AStartEnd)
{
    return SynchLogDao(PoolOrDefault(m_pool))->FindLogByDate(SystemBookCode, AStartDate, AStartEnd);
}

std::unique_ptr<model::TSynchLog> TLocalSynchLogService::Save(const model::TSynchLog *ASynchLog)
{
    if (!ASynchLog)
        throw core::Exception("同步日志为空，无法保存");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = SynchLogDao(pool);
    // The caller's record is const, so a number given by Store goes into this copy; a caller who
    // needs it must take the returned record.
    auto saved = std::make_unique<model::TSynchLog>();
    saved->Assign(ASynchLog);
    // The look-up for an existing row, the numbering and the write share one transaction, and an
    // exception from it leaves nothing to return.
    WithTransaction(pool.GetConnection(), [&] { dao->Store(*saved); });
    return saved;
}

core::TDateTime TLocalSynchLogService::FindLastDownloadDate(const std::string &ASystemBookCode,
                                                            std::int32_t ABranchNum,
                                                            const std::string &ATerimalId)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // A match ignores the branch number: POS_ITEM gives the tenant's newest ITEM_LAST_EDIT_TIME
    // whichever branch asks. Only a text that matches no entry falls through to the branch's own
    // runs.
    for (const TSynchKindMark &kind : SynchKindMarks()) {
        if (ATerimalId == kind.Kind)
            return NewestEditTime(pool.GetConnection(), kind, ASystemBookCode);
    }
    return SynchLogDao(pool)->FindLastDownloadDate(ASystemBookCode, ABranchNum);
}

bool TLocalSynchLogService::CheckSynchLog(const std::string &ASystemBookCode,
                                          std::int32_t ABranchNum,
                                          const std::string & /*ATerimalId: not asked*/)
{
    const core::TDateTime now = m_clock ? m_clock->Now() : core::Now();
    return SynchLogDao(PoolOrDefault(m_pool))->CheckSynchLog(ASystemBookCode, ABranchNum, now);
}

} // namespace localdb
