/*
 * Maps consume_point rows to records, numbers new ones and finds them again by shift or by
 * business day. Both finders read through the column list in Table(). BeforeWrite draws a missing
 * key from values in the record itself, so tenant, branch and business day have to be filled in
 * before an insert.
 */
#include "localdb/cards/ConsumePointFBDao.h"

#include "localdb/PKFBGenerator.h"
#include "localdb/cards/CardTables.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TConsumePointFBDao::Table()
{
    // Marks text columns whose outer blanks have to reach the database unchanged; the numeric
    // columns among them need no such flag.
    constexpr unsigned AsGiven = col::NoTrimWrite;
    // Constructed once, on first use, and shared afterwards. The grade number is K::Int64 because
    // a 32-bit kind could not hold values above 2147483647.
    static const TDaoTable table(
        "consume_point",
        model::TConsumePoint::kClassInfo,
        {
            {"consume_point_fid", "ConsumePointFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"consume_point_cust_num", "ConsumePointCustNum", K::Integer},
            {"consume_point_printed_num", "ConsumePointPrintedNum", K::String},
            {"consume_point_physical_num", "ConsumePointPhysicalNum", K::String},
            {"consume_point_date", "ConsumePointDate", K::DateTime},
            {"consume_point_balance", "ConsumePointBalance", K::Bcd},
            {"consume_point_point", "ConsumePointPoint", K::Bcd},
            {"consume_point_operator", "ConsumePointOperator", K::String},
            {"consume_point_memo", "ConsumePointMemo", K::String},
            {"consume_point_branch_name", "ConsumePointBranchName", K::String},
            {"consume_point_cust_name", "ConsumePointCustName", K::String},
            {"consume_point_card_type", "ConsumePointCardType", K::Integer},
            {"consume_point_ref_bill_no", "ConsumePointRefBillNo", K::String},
            {"consume_point_item_num", "ConsumePointItemNum", K::Integer},
            {"consume_point_storehouse_num", "ConsumePointStorehouseNum", K::Integer},
            {"consume_point_amount", "ConsumePointAmount", K::Bcd},
            {"consume_point_item_name", "ConsumePointItemName", K::String, AsGiven},
            {"consume_point_type", "ConsumePointType", K::String, AsGiven},
            {"customer_id", "CustomerId", K::String, AsGiven},
            {"point_order_fid", "PointOrderFid", K::String, AsGiven},
            {"consume_point_item_grade_num", "ConsumePointItemGradeNum", K::Int64},
        });
    return table;
}

void TConsumePointFBDao::BeforeWrite(model::TConsumePoint &point, TWriteOp op)
{
    // The business day comes from ShiftTableBizday, not from ConsumePointDate, and ShiftTableNum
    // is not passed, so two shifts of one day draw from the same series. A key that is already set
    // is kept, and updates never draw a number.
    if (op == TWriteOp::Insert && point.ConsumePointFid.empty())
        point.ConsumePointFid = TPKFBGenerator::NextBizdayNo(Connection(), "CONSUME_POINT",
                                                             point.SystemBookCode,
                                                             point.BranchNum,
                                                             point.ShiftTableBizday);
}

std::unique_ptr<model::TConsumePointArray>
TConsumePointFBDao::FindByShiftTable(const std::string &bookCode, int branchNum,
                                     const std::string &bizday, int shiftTableNum)
{
    // The condition and its parameters are a pair from the card helpers: a placeholder added to
    // kShiftWhere needs its value from ShiftParams. The table maps no sync flag, so the result
    // cannot be narrowed to rows awaiting upload as in client_point.
    return Rows(Table().FindWhere(Connection(), cards::kShiftWhere,
                                  cards::ShiftParams(bookCode, branchNum, bizday, shiftTableNum)));
}

std::unique_ptr<model::TConsumePointArray> TConsumePointFBDao::FindByBizday(const std::string &bookCode,
                                                                            core::TDateTime day)
{
    // The column holds the business day as text, so the date is first turned into that form by
    // CardBizday. Matching on it keeps a spending made at 00:20 with the previous day if its shift
    // belongs to that day. No branch is given, so rows of all the tenant's branches in this
    // database are returned.
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE =:SYSTEM_BOOK_CODE AND SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY",
        {TextParam("SYSTEM_BOOK_CODE", bookCode),
         TextParam("SHIFT_TABLE_BIZDAY", cards::CardBizday(day))}));
}

} // namespace localdb
