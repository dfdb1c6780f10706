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
    return static_cast<int>(Table().CountWhere(Connection(),
                                               "system_book_code = :system_book_code",
                                               {AsGiven("system_book_code", bookCode)}));
}

std::unique_ptr<model::TCardUserArray>
TCardUserFBDao::FindByPrintedNum(const std::string &bookCode, const std::string &printedNum)
{
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CARD_USER_PRINTED_NUM = :CARD_USER_PRINTED_NUM",
        {AsGiven("SYSTEM_BOOK_CODE", bookCode), AsGiven("CARD_USER_PRINTED_NUM", printedNum)}));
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
    return Rows(Table().FindWhere(
        Connection(),
        exact ? "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CARD_USER_CUST_NAME = "
                ":CARD_USER_CUST_NAME"
              : "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CARD_USER_CUST_NAME like "
                ":CARD_USER_CUST_NAME",
        {AsGiven("SYSTEM_BOOK_CODE", bookCode),
         AsGiven("CARD_USER_CUST_NAME", exact ? name : "%" + name + "%")}));
}

core::TDateTime TCardUserFBDao::FindMaxLastEditTime(const std::string &bookCode, int enrollShop)
{
    std::string sql = "SELECT MAX(card_user_last_edit_time) AS card_user_last_edit_time FROM "
                      "card_user WHERE system_book_code = :system_book_code";
    std::vector<TSqlParam> params{AsGiven("system_book_code", bookCode)};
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
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND card_user_phone = :card_user_phone",
        {AsGiven("SYSTEM_BOOK_CODE", bookCode), AsGiven("card_user_phone", phone)}));
}

} // namespace localdb
