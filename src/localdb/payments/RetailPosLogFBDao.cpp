#include "localdb/payments/RetailPosLogFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/TableDao.h"
#include "platform/MachineIdentity.h"

#include <soci/soci.h>

namespace localdb {

TRetailPosLogFBDao::TRetailPosLogFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

const TDaoTable &TRetailPosLogFBDao::Table()
{
    using K = TParamKind;
    constexpr unsigned AsGiven = col::NoTrimWrite;
    static const TDaoTable table(
        "retail_pos_log",
        model::TRetailPosLog::kClassInfo,
        {
            {"retail_pos_log_id", "RetailPosLogId", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"retail_pos_log_bizday", "RetailPosLogBizday", K::String},
            {"retail_pos_log_operator", "RetailPosLogOperator", K::String},
            {"retail_pos_log_time", "RetailPosLogTime", K::DateTime},
            {"retail_pos_log_type", "RetailPosLogType", K::String},
            {"retail_pos_log_item_num", "RetailPosLogItemNum", K::Integer},
            {"retail_pos_log_item_name", "RetailPosLogItemName", K::String},
            {"retail_pos_log_memo", "RetailPosLogMemo", K::String},
            {"retail_pos_log_authorize", "RetailPosLogAuthorize", K::String},
            {"retail_pos_log_synch_flag", "RetailPosLogSynchFlag", K::Boolean},
            {"retail_pos_log_money", "RetailPosLogMoney", K::Bcd},
            {"retail_pos_log_shift_num", "RetailPosLogShiftNum", K::Integer},
            {"retail_pos_log_machine", "RetailPosLogMachine", K::String, AsGiven},
            {"retail_pos_log_order_no", "RetailPosLogOrderNo", K::String, AsGiven},
            {"retail_pos_log_std_price", "RetailPosLogStdPrice", K::Bcd},
            {"retail_pos_log_price", "RetailPosLogPrice", K::Bcd},
            {"retail_pos_log_amount", "RetailPosLogAmount", K::Bcd},
            {"retail_pos_log_price2", "RetailPosLogPrice2", K::Bcd},
            {"pos_item_package_num", "PosItemPackageNum", K::Integer},
            {"pos_machine_terminalid", "PosMachineTerminalId", K::String, AsGiven | col::NoTrimRead},
        });
    return table;
}

model::TRetailPosLog &TRetailPosLogFBDao::Insert(model::TRetailPosLog &log)
{
    if (TrimBlanks(log.RetailPosLogId).empty())
        log.RetailPosLogId = platform::NewGuidText();
    Table().Save(m_connection, log);
    return log;
}

std::unique_ptr<model::TRetailPosLog> TRetailPosLogFBDao::SumShift(const model::TShiftTable &shift,
                                                                   const std::string &logType)
{
    std::string sql =
        "SELECT Count(*) AS RECORD_COUNT, SUM(retail_pos_log_money) AS RECORD_MONEY FROM "
        "retail_pos_log WHERE system_book_code = :system_book_code AND branch_num = :branch_num "
        "AND retail_pos_log_bizday = :retail_pos_log_bizday AND retail_pos_log_shift_num = "
        ":retail_pos_log_shift_num";
    std::vector<TSqlParam> params = {TextParam("system_book_code", shift.BookCode),
                                     IntegerParam("branch_num", shift.BranchNum),
                                     TextParam("retail_pos_log_bizday", shift.ShiftTableBizday),
                                     IntegerParam("retail_pos_log_shift_num", shift.ShiftTableNum)};
    if (!logType.empty()) {
        sql += " and retail_pos_log_type = :retail_pos_log_type";
        params.push_back(TextParam("retail_pos_log_type", logType));
    }
    auto sum = std::make_unique<model::TRetailPosLog>();
    TFieldList fields;
    ForEachRow(m_connection, sql, params, [&](const soci::row &row) {
        if (fields.Count() == 0)
            fields.LoadFields(row);
        const TRowValues values(row, fields);
        sum->RetailPosLogItemNum = values.Integer("RECORD_COUNT");
        sum->RetailPosLogMoney = values.Number("RECORD_MONEY");
    });
    return sum;
}

std::shared_ptr<IRetailPosLogDao> CoRetailPosLogDao::Create(soci::session &connection,
                                                            const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TRetailPosLogFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
