#include "localdb/cards/CardTables.h"

#include "localdb/TableDao.h"
#include "model/sales.h"

#include <cmath>
#include <utility>

namespace localdb::cards {

const char kShiftWhere[] = "SYSTEM_BOOK_CODE =:SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
                           "SHIFT_TABLE_NUM = :SHIFT_TABLE_NUM AND SHIFT_TABLE_BIZDAY = "
                           ":SHIFT_TABLE_BIZDAY";

std::vector<TSqlParam> ShiftParams(const std::string &bookCode, int branchNum,
                                   const std::string &bizday, int shiftTableNum)
{
    return {TextParam("SYSTEM_BOOK_CODE", bookCode), IntegerParam("BRANCH_NUM", branchNum),
            IntegerParam("SHIFT_TABLE_NUM", shiftTableNum),
            TextParam("SHIFT_TABLE_BIZDAY", bizday)};
}

void ResetShiftFlag(soci::session &session, const std::string &table, const std::string &flagColumn,
                    const model::TShiftTable &shift)
{
    std::vector<TSqlParam> params =
        ShiftParams(shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
    params.push_back(FlagParam(flagColumn, false));
    RunWrite(session,
             "UPDATE " + table + " SET " + flagColumn + " = :" + flagColumn + " WHERE " + kShiftWhere,
             params);
}

void SetRowFlag(soci::session &session, const std::string &table, const std::string &flagColumn,
                bool value, const std::string &keyColumn, const std::string &key)
{
    RunWrite(session,
             "UPDATE " + table + " SET " + flagColumn + " = :" + flagColumn + " WHERE " + keyColumn
                 + " = :" + keyColumn,
             {FlagParam(flagColumn, value), TextParam(keyColumn, key)});
}

std::string CardBizday(core::TDateTime day)
{
    return core::FormatDateTime("yyyymmdd", day);
}

TSqlParam FlagParam(std::string name, bool value)
{
    return TSqlParam{std::move(name), value, TParamKind::Boolean};
}

double TwoDecimals(double value)
{
    return std::round(value * 100 + std::copysign(1e-7, value)) / 100;
}

} // namespace localdb::cards
