/*
 * Maps the other_inout table to model::TOtherInout and fetches the bills of one shift. Table()
 * holds the column mapping, and FindByShiftTable runs its condition through that mapping on the
 * DAO's connection. Rows then turns the result into the model array.
 */
#include "localdb/inout/OtherInoutFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TOtherInoutFBDao::Table()
{
    // Built on the first call, once even with concurrent callers, and shared from then on. An
    // entry pairs a column with a model property and a value kind; the names are plain strings the
    // compiler cannot check, so a renamed property must be changed here too. The column
    // other_inout bears the table's own name and maps to OtherInoutState.
    static const TDaoTable table(
        "other_inout",
        model::TOtherInout::kClassInfo,
        {
            {"other_inout_bill_no", "OtherInoutBillNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"other_inout_flag", "OtherInoutFlag", K::Boolean},
            {"other_inout_kind", "OtherInoutKind", K::String},
            {"other_inout_department", "OtherInoutDepartment", K::String},
            {"other_inout_date", "OtherInoutDate", K::Date},
            {"other_inout_payment_type", "OtherInoutPaymentType", K::String},
            {"other_inout_money", "OtherInoutMoney", K::Bcd},
            {"other_inout_operator", "OtherInoutOperator", K::String},
            {"other_inout_ref_bill", "OtherInoutRefBill", K::String},
            {"other_inout_creator", "OtherInoutCreator", K::String},
            {"other_inout_create_time", "OtherInoutCreateTime", K::DateTime},
            {"other_inout_audit_man", "OtherInoutAuditMan", K::String},
            {"other_inout_audit_time", "OtherInoutAuditTime", K::DateTime},
            {"other_inout", "OtherInoutState", K::State},
            {"other_inout_memo", "OtherInoutMemo", K::String},
            {"account_bank_num", "AccountBankNum", K::Integer},
            {"other_inout_sync_flag", "OtherInoutSyncFlag", K::Boolean},
            {"other_inout_shift_table_num", "OtherInoutShiftTableNum", K::Integer},
            {"other_inout_bizday", "OtherInoutBizday", K::String},
            {"other_inout_machine", "OtherInoutMachine", K::String},
            {"supplier_num", "SupplierNum", K::Integer},
            {"inner_branch_num", "InnerBranchNum", K::Integer},
            {"client_fid", "ClientFid", K::String},
            {"other_inout_due_money", "OtherInoutDueMoney", K::Bcd},
            {"other_inout_discount_money", "OtherInoutDiscountMoney", K::Bcd},
            {"other_inout_paid_money", "OtherInoutPaidMoney", K::Bcd},
            {"other_inout_last_payment_date", "OtherInoutLastPaymentDate", K::DateTime},
            {"other_inout_pay_no", "OtherInoutPayNo", K::String},
        });
    return table;
}

std::unique_ptr<model::TOtherInoutArray> TOtherInoutFBDao::FindByShiftTable(const std::string &bookCode,
                                                                            int branchNum,
                                                                            const std::string &bizday,
                                                                            int shiftTableNum)
{
    // All four conditions must hold: for branch 3 and shift 2, a bill of shift 2 on another
    // business day is left out. The day is bound as text, so the same day written with other
    // separators finds nothing. Parameter names must equal the placeholders, which for day and
    // shift differ from the column names. The condition itself sets no row order.
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
        "other_inout_bizday = :SHIFT_TABLE_BIZDAY AND other_inout_shift_table_num = :SHIFT_TABLE_NUM",
        {TextParam("SYSTEM_BOOK_CODE", bookCode), IntegerParam("BRANCH_NUM", branchNum),
         TextParam("SHIFT_TABLE_BIZDAY", bizday), IntegerParam("SHIFT_TABLE_NUM", shiftTableNum)}));
}

} // namespace localdb
