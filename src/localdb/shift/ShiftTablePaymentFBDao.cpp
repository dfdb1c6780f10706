#include "localdb/shift/ShiftTablePaymentFBDao.h"

namespace localdb {

namespace {

constexpr const char *kPaymentShiftWhere =
    "system_book_code = :system_book_code AND branch_num = :branch_num AND shift_table_num = "
    ":shift_table_num AND shift_table_bizday = :shift_table_bizday";

std::vector<TSqlParam> PaymentShiftParams(const std::string &bookCode,
                                          int branchNum,
                                          const std::string &bizday,
                                          int shiftNum)
{
    return {
        TextParam("system_book_code", bookCode),
        IntegerParam("branch_num", branchNum),
        IntegerParam("shift_table_num", shiftNum),
        TextParam("shift_table_bizday", bizday),
    };
}

} // namespace

const TDaoTable &TShiftTablePaymentFBDao::Table()
{
    // the record holds the business day before the shift number; the key keeps the table's order
    static const TDaoTable table(
        "shift_table_payment",
        model::TShiftTablePayment::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"shift_table_num", "ShiftTableNum", TParamKind::Integer, col::Key},
            {"shift_table_bizday", "ShiftTableBizday", TParamKind::String, col::Key},
            {"shift_table_payment_num", "ShiftTablePaymentNum", TParamKind::Integer, col::Key},
            {"shift_table_payment_type", "ShiftTablePaymentType", TParamKind::String},
            {"shift_table_payment_money", "ShiftTablePaymentMoney", TParamKind::Bcd},
            {"shift_table_payment_sync_flag", "ShiftTablePaymentSyncFlag", TParamKind::Boolean},
        });
    return table;
}

std::unique_ptr<model::TShiftTablePaymentArray>
TShiftTablePaymentFBDao::FindByShiftTable(const std::string &bookCode,
                                          int branchNum,
                                          const std::string &bizday,
                                          int shiftTableNum)
{
    return Rows(Table().FindWhere(Connection(),
                                  kPaymentShiftWhere,
                                  PaymentShiftParams(bookCode, branchNum, bizday, shiftTableNum)));
}

void TShiftTablePaymentFBDao::DeleteByShiftTable(const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &bizday,
                                                 int shiftTableNum)
{
    Table().DeleteWhere(Connection(),
                        kPaymentShiftWhere,
                        PaymentShiftParams(bookCode, branchNum, bizday, shiftTableNum));
}

} // namespace localdb
