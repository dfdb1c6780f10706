#include "localdb/cards/CardUserLogFBDao.h"

#include "localdb/cards/CardTables.h"
#include "platform/MachineIdentity.h"

#include <vector>

namespace localdb {

using K = TParamKind;
using cards::FlagParam;

const TDaoTable &TCardUserLogFBDao::Table()
{
    static const TDaoTable table("card_user_log", model::TCardUserLog::kClassInfo,
                                 {
                                     {"card_user_log_fid", "CardUserLogFid", K::String, col::Key},
                                     {"card_user_num", "CardUserNum", K::Integer},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"branch_num", "BranchNum", K::Integer},
                                     {"card_user_log_type", "CardUserLogType", K::String},
                                     {"card_user_log_operator", "CardUserLogOperator", K::String},
                                     {"card_user_log_time", "CardUserLogTime", K::DateTime},
                                     {"card_user_log_branch_name", "CardUserLogBranchName", K::String},
                                     {"card_user_log_memo", "CardUserLogMemo", K::String},
                                     // free text: a blank line or an indent is part of it
                                     {"card_user_log_context", "CardUserLogContext", K::Memo,
                                      col::NoTrimWrite},
                                     {"shift_table_bizday", "ShiftTableBizday", K::String},
                                     {"shift_table_num", "ShiftTableNum", K::Integer},
                                     {"card_user_revoke_money", "CardUserRevokeMoney", K::Bcd},
                                 });
    return table;
}

void TCardUserLogFBDao::BeforeWrite(model::TCardUserLog &log, TWriteOp op)
{
    if (op != TWriteOp::Insert)
        return;
    if (log.CardUserLogFid.empty())
        log.CardUserLogFid = platform::NewGuidText();
    if (log.CardUserLogContext.empty())
        log.CardUserLogContext.assign(1, ' '); // GCC 12 warns wrongly on = " " (-Wrestrict)
}

int TCardUserLogFBDao::CountByShiftAndType(const std::string &bookCode,
                                           int branchNum,
                                           const std::string &bizday,
                                           int shiftTableNum,
                                           const std::string &logType)
{
    return static_cast<int>(Table().CountWhere(
        Connection(),
        "system_book_code = :system_book_code AND branch_num = :branch_num AND "
        "shift_table_bizday = :shift_table_bizday AND shift_table_num = :shift_table_num AND "
        "card_user_log_type = :card_user_log_type",
        {TextParam("system_book_code", bookCode), IntegerParam("branch_num", branchNum),
         TextParam("shift_table_bizday", bizday), IntegerParam("shift_table_num", shiftTableNum),
         TextParam("card_user_log_type", logType)}));
}

const TDaoTable &TVipCardUserLogFBDao::Table()
{
    constexpr unsigned AsGiven = col::NoTrimWrite;
    static const TDaoTable table(
        "vip_card_user_log", model::TVipCardUserLog::kClassInfo,
        {
            {"vip_card_user_log_fid", "VipCardUserLogFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"vip_card_user_date", "VipCardUserDate", K::DateTime},
            {"vip_card_user_type", "VipCardUserType", K::String},
            {"vip_card_user_print_num", "VipCardUserPrintNum", K::String, AsGiven},
            {"vip_card_user_phone", "VipCardUserPhone", K::String},
            {"vip_card_user_name", "VipCardUserName", K::String},
            {"vip_card_user_money", "VipCardUserMoney", K::Bcd},
            {"vip_card_user_operator", "VipCardUserOperator", K::String, AsGiven},
            {"vip_card_user_ref_bill", "VipCardUserRefBill", K::String, AsGiven},
            {"vip_card_user_category", "VipCardUserCategory", K::Int64},
            {"vip_card_user_level", "VipCardUserLevel", K::Int64},
            {"vip_card_user_memo", "VipCardUserMemo", K::String, AsGiven},
            {"vip_card_user_payment", "VipCardUserPayment", K::String, AsGiven},
            {"vip_card_user_state", "VipCardUserState", K::Integer},
            {"vip_card_user_birthday", "VipCardUserBirthday", K::DateTime},
            // The sale's validity dates and level name stay as the sale wrote them.
            {"vip_card_user_old_date", "VipCardUserOldDate", K::DateTime, col::NotUpdated},
            {"vip_card_user_valid_date", "VipCardUserValidDate", K::DateTime, col::NotUpdated},
            {"vip_card_user_level_name", "VipCardUserLevelName", K::String,
             AsGiven | col::NoTrimRead | col::NotUpdated},
            {"vip_card_user_sync_flag", "VipCardUserSyncFlag", K::Boolean},
            {"account_bank_num", "AccountBankNum", K::Integer},
            {"vip_card_user_pay_no", "VipCardUserPayNo", K::String, AsGiven},
        });
    return table;
}

std::unique_ptr<model::TVipCardUserLogArray>
TVipCardUserLogFBDao::FindByShiftTable(const std::string &bookCode,
                                       int branchNum,
                                       const std::string &bizday,
                                       int shiftTableNum,
                                       bool onlyUnsynchronised)
{
    std::vector<TSqlParam> params = cards::ShiftParams(bookCode, branchNum, bizday, shiftTableNum);
    std::string where = cards::kShiftWhere;
    if (onlyUnsynchronised) {
        where += " AND vip_card_user_type != :vip_card_user_type AND vip_card_user_sync_flag = "
                 ":vip_card_user_sync_flag";
        params.push_back(TextParam("vip_card_user_type", kCountCardPurchase));
        params.push_back(FlagParam("vip_card_user_sync_flag", false));
    }
    return Rows(Table().FindWhere(Connection(), where, params));
}

void TVipCardUserLogFBDao::UpdateSyncFlag(const model::TVipCardUserLog &log)
{
    cards::SetRowFlag(Connection(), "vip_card_user_log", "vip_card_user_sync_flag",
                      log.VipCardUserSyncFlag, "vip_card_user_log_fid", log.VipCardUserLogFid);
}

} // namespace localdb
