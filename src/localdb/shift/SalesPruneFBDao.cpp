#include "localdb/shift/SalesPruneFBDao.h"

#include "localdb/TableDao.h"
#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {

//! The order's (or temporary payment's) shift row exists and is uploaded.
constexpr const char *kShiftUploaded =
    "exists(select 1 from SHIFT_TABLE where SHIFT_TABLE.SYSTEM_BOOK_CODE = %1.SYSTEM_BOOK_CODE "
    "AND SHIFT_TABLE.BRANCH_NUM = %1.BRANCH_NUM AND SHIFT_TABLE.SHIFT_TABLE_BIZDAY = "
    "%1.SHIFT_TABLE_BIZDAY AND SHIFT_TABLE.shift_table_num = %1.shift_table_num AND "
    "SHIFT_TABLE.SHIFT_TABLE_SYNCHRONIZED = :SHIFT_TABLE_SYNCHRONIZED)";

std::string ShiftUploadedOf(const std::string &table)
{
    std::string text = kShiftUploaded;
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at))
        text.replace(at, 2, table);
    return text;
}

std::vector<TSqlParam> PruneParams(const std::string &bookCode,
                                   int branchNum,
                                   core::TDateTime deadline,
                                   const std::string &keptBizday)
{
    return {
        TextParam("SYSTEM_BOOK_CODE", bookCode, false),
        IntegerParam("BRANCH_NUM", branchNum),
        TSqlParam{"DEADLINE", deadline, TParamKind::DateTime},
        TextParam("SHIFT_TABLE_BIZDAY", keptBizday, false),
        IntegerParam("SHIFT_TABLE_SYNCHRONIZED", -1),
    };
}

} // namespace

TSalesPruneFBDao::TSalesPruneFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

core::TDateTime TSalesPruneFBDao::FindFirstSettledOperateTime(const std::string &bookCode,
                                                              int branchNum)
{
    return retail::QueryTime(m_connection,
                             "SELECT MIN(ORDER_OPERATE_TIME) AS LOG_DATE FROM POS_ORDER WHERE "
                             "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
                             "AND ORDER_STATE_CODE IN (5, 7)",
                             {TextParam("SYSTEM_BOOK_CODE", bookCode, false),
                              IntegerParam("BRANCH_NUM", branchNum)});
}

void TSalesPruneFBDao::DeleteSynchronized(const std::string &bookCode,
                                          int branchNum,
                                          core::TDateTime deadline,
                                          const std::string &keptBizday)
{
    // The cascade removes every payment of the order, also one booked to a later shift that
    // is not uploaded yet: an order goes only when it, its payments and its reversal records
    // all reached the server.
    const std::string prunable =
        "POS_ORDER.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ORDER.BRANCH_NUM = :BRANCH_NUM "
        "AND POS_ORDER.ORDER_OPERATE_TIME < :DEADLINE AND POS_ORDER.SHIFT_TABLE_BIZDAY <> "
        ":SHIFT_TABLE_BIZDAY AND "
        + ShiftUploadedOf("POS_ORDER")
        + " AND POS_ORDER.ORDER_SYNCH_FLAG <> 0 AND NOT EXISTS(SELECT 1 FROM PAYMENT WHERE "
          "PAYMENT.ORDER_NO = POS_ORDER.ORDER_NO AND PAYMENT.PAYMENT_SYNCH_FLAG = 0) AND NOT "
          "EXISTS(SELECT 1 FROM INVOICE_CHANGE IC WHERE IC.ORDER_NO = POS_ORDER.ORDER_NO AND "
          "IC.INVOICE_CHANGE_SYNCH_FLAG = 0)";
    const std::vector<TSqlParam> params = PruneParams(bookCode, branchNum, deadline, keptBizday);
    // The upgraded schema no longer cascades from an order to its reversal records (a later
    // step dropped that foreign key): they go first, by the same conditions.
    retail::ExecuteSql(m_connection,
                       "DELETE FROM INVOICE_CHANGE WHERE EXISTS(SELECT 1 FROM POS_ORDER WHERE "
                       "POS_ORDER.ORDER_NO = INVOICE_CHANGE.ORDER_NO AND "
                           + prunable + ")",
                       params);
    retail::ExecuteSql(m_connection, "DELETE FROM POS_ORDER WHERE " + prunable, params);
}

void TSalesPruneFBDao::DeleteSynchronizedTemp(const std::string &bookCode,
                                              int branchNum,
                                              core::TDateTime deadline,
                                              const std::string &keptBizday)
{
    std::vector<TSqlParam> params = PruneParams(bookCode, branchNum, deadline, keptBizday);
    params.push_back(TextParam("DEADLINE_BIZDAY", retail::BizdayText(deadline), false));
    retail::ExecuteSql(m_connection,
                       "DELETE FROM TEMP_PAYMENT WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND "
                       "BRANCH_NUM = :BRANCH_NUM AND PAYMENT_TIME < :DEADLINE AND "
                       "SHIFT_TABLE_BIZDAY <> :SHIFT_TABLE_BIZDAY AND SHIFT_TABLE_BIZDAY <> "
                       ":DEADLINE_BIZDAY AND "
                           + ShiftUploadedOf("TEMP_PAYMENT"),
                       params);
}

std::shared_ptr<ISalesPruneDao> CoSalesPruneFBDao::Create(soci::session &connection,
                                                          const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TSalesPruneFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
