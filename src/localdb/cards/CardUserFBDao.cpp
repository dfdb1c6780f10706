#include "localdb/cards/CardUserFBDao.h"

#include "localdb/FieldList.h"

#include <soci/soci.h>

#include <utility>

namespace localdb {

using K = TParamKind;

namespace {

//! A search argument: bound exactly as the caller gives it.
TSqlParam AsGiven(std::string name, const std::string &value)
{
    return TextParam(std::move(name), value, false);
}

//! The characters of a UTF-8 text.
int CharLength(const std::string &text)
{
    int count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

//! "column = :column" matching the argument exactly: Firebird compares texts with trailing
//! blanks ignored, so the length is compared as well (a printed number with a trailing blank
//! finds nothing). Appends the two parameters.
std::string ExactMatch(const char *column, const std::string &value, std::vector<TSqlParam> &params)
{
    const std::string length = std::string(column) + "_LENGTH";
    params.push_back(AsGiven(column, value));
    params.push_back(IntegerParam(length, CharLength(value)));
    return std::string(column) + " = :" + column + " AND CHAR_LENGTH(" + column + ") = :" + length;
}

} // namespace

const TDaoTable &TCardUserFBDao::Table()
{
    static const TDaoTable table("card_user",
                                 model::TCardUser::kClassInfo,
                                 {
                                     {"card_user_num", "CardUserNum", K::Integer, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"card_user_cust_name", "CardUserCustName", K::String},
                                     {"card_user_birth", "CardUserBirth", K::Date},
                                     {"card_user_cust_sex", "CardUserCustSex", K::String},
                                     {"card_user_id_card_type", "CardUserIdCardType", K::String},
                                     {"card_user_id_card_num", "CardUserIdCardNum", K::String,
                                      col::NotDumped},
                                     {"card_user_phone", "CardUserPhone", K::String},
                                     {"card_user_address", "CardUserAddress", K::String},
                                     {"card_user_email", "CardUserEmail", K::String},
                                     {"card_user_date", "CardUserDate", K::Date},
                                     {"card_user_deadline", "CardUserDeadline", K::Date},
                                     {"card_user_password", "CardUserPassword", K::String,
                                      col::NotDumped},
                                     {"card_user_card_type", "CardUserCardType", K::Integer},
                                     {"card_user_storage", "CardUserStorage", K::String},
                                     {"card_user_memo", "CardUserMemo", K::String},
                                     {"card_user_tips", "CardUserTips", K::String},
                                     {"card_user_firm", "CardUserFirm", K::String},
                                     {"card_user_physical_num", "CardUserPhysicalNum", K::String},
                                     {"card_user_printed_num", "CardUserPrintedNum", K::String},
                                     {"card_user", "CardUserState", K::State},
                                     {"card_user_enroll_shop", "CardUserEnrollShop", K::Integer},
                                     {"card_user_init_time", "CardUserInitTime", K::DateTime},
                                     {"card_user_deposit_count", "CardUserDepositCount", K::Integer},
                                     {"card_user_consume_count", "CardUserConsumeCount", K::Integer},
                                     {"card_user_invoice_count", "CardUserInvoiceCount", K::Integer},
                                     {"card_user_balance_count", "CardUserBalanceCount", K::Integer},
                                     {"card_user_total_cash", "CardUserTotalCash", K::Bcd},
                                     {"card_user_total_invoice", "CardUserTotalInvoice", K::Bcd},
                                     {"card_user_ref_num", "CardUserRefNum", K::String},
                                     {"card_user_ref_type", "CardUserRefType", K::String},
                                     {"card_user_locked", "CardUserLocked", K::Boolean},
                                     {"card_user_operator", "CardUserOperator", K::String},
                                     {"card_user_flag", "CardUserFlag", K::Boolean},
                                     {"card_user_last_edit_time", "CardUserLastEditTime",
                                      K::DateTime},
                                     {"card_user_uuid", "CardUserUuid", K::String},
                                 });
    return table;
}

int TCardUserFBDao::CountByBook(const std::string &bookCode)
{
    std::vector<TSqlParam> params;
    const std::string where = ExactMatch("system_book_code", bookCode, params);
    return static_cast<int>(Table().CountWhere(Connection(), where, params));
}

std::unique_ptr<model::TCardUserArray>
TCardUserFBDao::FindByPrintedNum(const std::string &bookCode, const std::string &printedNum)
{
    std::vector<TSqlParam> params;
    std::string where = ExactMatch("SYSTEM_BOOK_CODE", bookCode, params);
    where += " AND " + ExactMatch("CARD_USER_PRINTED_NUM", printedNum, params);
    return Rows(Table().FindWhere(Connection(), where, params));
}

TCardUserNumSet TCardUserFBDao::FindNumsInRange(int firstNum, int lastNum)
{
    TCardUserNumSet nums;
    if (firstNum > lastNum)
        return nums;
    ForEachRow(Connection(),
               "SELECT card_user_num FROM card_user WHERE card_user_num >= :first_num AND "
               "card_user_num <= :last_num",
               {IntegerParam("first_num", firstNum), IntegerParam("last_num", lastNum)},
               [&](const soci::row &row) { nums.insert(row.get<int>(0)); });
    return nums;
}

std::unique_ptr<model::TCardUserArray>
TCardUserFBDao::FindByName(const std::string &bookCode, const std::string &name, bool exact)
{
    // the name is always a bound value: an apostrophe in it is just a character
    std::vector<TSqlParam> params;
    std::string where = ExactMatch("SYSTEM_BOOK_CODE", bookCode, params);
    if (exact) {
        where += " AND " + ExactMatch("CARD_USER_CUST_NAME", name, params);
    } else {
        where += " AND CARD_USER_CUST_NAME like :CARD_USER_CUST_NAME";
        params.push_back(AsGiven("CARD_USER_CUST_NAME", "%" + name + "%"));
    }
    return Rows(Table().FindWhere(Connection(), where, params));
}

core::TDateTime TCardUserFBDao::FindMaxLastEditTime(const std::string &bookCode, int enrollShop)
{
    std::vector<TSqlParam> params;
    std::string sql = "SELECT MAX(card_user_last_edit_time) AS card_user_last_edit_time FROM "
                      "card_user WHERE "
                      + ExactMatch("system_book_code", bookCode, params);
    if (enrollShop != 0) {
        sql += " AND card_user_enroll_shop = :card_user_enroll_shop";
        params.push_back(IntegerParam("card_user_enroll_shop", enrollShop));
    }
    core::TDateTime latest;
    ForEachRow(Connection(), sql, params, [&](const soci::row &row) {
        TFieldList fields(row);
        latest = TRowValues(row, fields).DateTime("card_user_last_edit_time");
    });
    return latest;
}

std::unique_ptr<model::TCardUserArray> TCardUserFBDao::FindByPhone(const std::string &bookCode,
                                                                   const std::string &phone)
{
    std::vector<TSqlParam> params;
    std::string where = ExactMatch("SYSTEM_BOOK_CODE", bookCode, params);
    where += " AND " + ExactMatch("card_user_phone", phone, params);
    return Rows(Table().FindWhere(Connection(), where, params));
}

} // namespace localdb
