/*
 * Maps the sales of coupon packages to cust_coupon_deposit and finds the sales of one shift. The
 * shared table description drives both the general row operations of the base and the condition in
 * FindByShift. Rows stand alone here: the coupons sold with a deposit are not read or written by
 * this class.
 */
#include "localdb/coupons/CustCouponDepositFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TCustCouponDepositFBDao::Table()
{
    // The action id is a 64-bit number column here, while cust_coupon_action keeps the same id as
    // text, so the two columns differ in type when compared in SQL. The business day is a string
    // and is therefore matched as text, not as a date.
    static const TDaoTable table(
        "cust_coupon_deposit",
        model::TCustCouponDeposit::kClassInfo,
        {
            {"deposit_id", "DepositId", K::String, col::Key | col::NoTrimWrite | col::NoTrimRead},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"deposit_cust_num", "DepositCustNum", K::Integer},
            {"deposit_card_type", "DepositCardType", K::Integer},
            {"deposit_printed_num", "DepositPrintedNum", K::String},
            {"deposit_category", "DepositCategory", K::Integer},
            {"deposit_type", "DepositType", K::String},
            {"deposit_money", "DepositMoney", K::Bcd},
            {"deposit_invoice", "DepositInvoice", K::Bcd},
            {"deposit_date", "DepositDate", K::DateTime},
            {"deposit_operator", "DepositOperator", K::String},
            {"deposit_payment_type", "DepositPaymentType", K::Integer},
            {"deposit_payment_type_name", "DepositPaymentTypeName", K::String},
            {"deposit_billref", "DepositBillref", K::String},
            {"deposit_memo", "DepositMemo", K::String},
            {"deposit_physical_num", "DepositPhysicalNum", K::String},
            {"deposit_cust_name", "DepositCustName", K::String},
            {"deposit_branch_name", "DepositBranchName", K::String},
            {"account_bank_num", "AccountBankNum", K::Integer},
            {"deposit_machine", "DepositMachine", K::String},
            {"deposit_anti_fid", "DepositAntiFid", K::String},
            {"action_id", "ActionId", K::Int64},
            {"deposit_action_name", "DepositActionName", K::String},
            {"channel_name", "ChannelName", K::String, col::NoTrimWrite},
            {"deposit_phone", "DepositPhone", K::String, col::NoTrimWrite},
        });
    return table;
}

// All four values are needed to single out a shift: shift 1 of one business day and shift 1 of the
// next differ only in the day, and two branches can both have a shift 1.
std::unique_ptr<model::TCustCouponDepositArray> TCustCouponDepositFBDao::FindByShift(const std::string &book,
                                                                                     int branchNum,
                                                                                     const std::string &bizday,
                                                                                     int shiftNum)
{
    // The names after the colons must equal the names of the parameters listed below. Capitals
    // here and lower case in the table description mean the same columns, since Firebird folds
    // unquoted names to capitals.
    return Rows(Table().FindWhere(Connection(),
                                  "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
                                  "SHIFT_TABLE_NUM = :SHIFT_TABLE_NUM AND SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY",
                                  {TextParam("SYSTEM_BOOK_CODE", book),
                                   IntegerParam("BRANCH_NUM", branchNum),
                                   IntegerParam("SHIFT_TABLE_NUM", shiftNum),
                                   TextParam("SHIFT_TABLE_BIZDAY", bizday)}));
}

} // namespace localdb
