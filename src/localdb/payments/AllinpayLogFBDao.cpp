/*
 * Maps the terminal log record to its table and adds what is special to it: a fitting step before
 * writes, an update of the upload flag alone, and three filtered reads. The reads go through the
 * shared table description, so a column missing there is not mapped. The fitting step works on the
 * record itself, which means that after a write the record shows the id and texts that were sent.
 * The flag update uses its own statement and touches no other column.
 */
#include "localdb/payments/AllinpayLogFBDao.h"

#include "core/Gbk.h"
#include "core/Logging.h"
#include "platform/MachineIdentity.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TAllinpayLogFBDao::Table()
{
    // Built once, at the first call, and shared by every DAO after that. Each entry ties a column
    // to a name in the record's class info and to the kind it is bound as; allinpay_log_id alone
    // is marked as key, so it is what identifies a row.
    static const TDaoTable table("allinpay_log",
                                 model::TAllinpayLog::kClassInfo,
                                 {
                                     {"allinpay_log_id", "AllinpayLogId", K::String, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"branch_num", "BranchNum", K::Integer},
                                     {"trans_check", "TransCheck", K::String},
                                     {"pos_number", "PosNumber", K::String},
                                     {"store_number", "StoreNumber", K::String},
                                     {"operator", "Operator", K::String},
                                     {"card_type", "CardType", K::String},
                                     {"card_name", "CardName", K::String},
                                     {"trans_type", "TransType", K::Integer},
                                     {"trans_amount", "TransAmount", K::Bcd},
                                     {"balance_amount", "BalanceAmount", K::Bcd},
                                     {"pos_trace_number", "PosTraceNumber", K::String},
                                     {"old_trace_number", "OldTraceNumber", K::String},
                                     {"rej_code", "RejCode", K::String},
                                     {"rej_code_explain", "RejCodeExplain", K::String},
                                     {"iss_number", "IssNumber", K::String},
                                     {"iss_name", "IssName", K::String},
                                     {"card_number", "CardNumber", K::String},
                                     {"transdate", "Transdate", K::DateTime},
                                     {"memo", "Memo", K::String},
                                     {"synch_flag", "SynchFlag", K::Boolean},
                                     {"terminal_number", "TerminalNumber", K::String},
                                 });
    return table;
}

namespace {

//! The text columns with their widths (the schema's domains: code 20, name 50, bill number
//! 25, memo 250, guid 64).
struct TTextWidth
{
    const char *Column;
    std::string model::TAllinpayLog::*Field;
    // Counted in GBK bytes, not in characters or UTF-8 bytes. A Chinese character takes two, so a
    // width of 50 holds 25 of them.
    std::size_t Width;
};

// Must cover the String columns of Table(): a text column added there without an entry here would
// reach the database uncut. The member pointers let one loop handle them all.
const TTextWidth kTextWidths[] = {
    {"allinpay_log_id", &model::TAllinpayLog::AllinpayLogId, 64},
    {"system_book_code", &model::TAllinpayLog::SystemBookCode, 20},
    {"trans_check", &model::TAllinpayLog::TransCheck, 20},
    {"pos_number", &model::TAllinpayLog::PosNumber, 20},
    {"store_number", &model::TAllinpayLog::StoreNumber, 20},
    {"operator", &model::TAllinpayLog::Operator, 50},
    {"card_type", &model::TAllinpayLog::CardType, 20},
    {"card_name", &model::TAllinpayLog::CardName, 50},
    {"pos_trace_number", &model::TAllinpayLog::PosTraceNumber, 20},
    {"old_trace_number", &model::TAllinpayLog::OldTraceNumber, 20},
    {"rej_code", &model::TAllinpayLog::RejCode, 20},
    {"rej_code_explain", &model::TAllinpayLog::RejCodeExplain, 50},
    {"iss_number", &model::TAllinpayLog::IssNumber, 20},
    {"iss_name", &model::TAllinpayLog::IssName, 50},
    {"card_number", &model::TAllinpayLog::CardNumber, 25},
    {"memo", &model::TAllinpayLog::Memo, 250},
    {"terminal_number", &model::TAllinpayLog::TerminalNumber, 50},
};

} // namespace

void TAllinpayLogFBDao::BeforeWrite(model::TAllinpayLog &log, TWriteOp op)
{
    // An id of blanks counts as missing. Only an insert makes a new one, because an update needs
    // the id of an existing row. This comes before the loop so that the warnings below can name
    // the row.
    if (op == TWriteOp::Insert && TrimBlanks(log.AllinpayLogId).empty())
        log.AllinpayLogId = platform::NewGuidText();
    for (const TTextWidth &text : kTextWidths) {
        std::string &value = log.*text.Field;
        // Outer blanks do not count towards the width, and a text that fits is left as it is,
        // blanks included.
        if (core::GbkWidth(TrimBlanks(value)) <= text.Width)
            continue;
        // The cut never splits a character, so the result can be shorter than the width. With
        // width 20, one ASCII letter and ten Chinese characters make 21 bytes; the letter and nine
        // characters remain, 19 bytes.
        value = core::GbkHead(TrimBlanks(value), text.Width, text.Width);
        // Logged after the assignment, so the line shows the text that was kept, not the part that
        // was lost.
        core::LogWarn("银联支付日志[" + log.AllinpayLogId + "]的" + text.Column + "超过"
                      + std::to_string(text.Width) + "字节，已截断为[" + value + "]");
    }
}

void TAllinpayLogFBDao::UpdateSynchFlag(const model::TAllinpayLog &log)
{
    // The value comes from the record, so the caller sets SynchFlag before the call. Other changes
    // in the record are not stored, which keeps a stale copy from overwriting the row.
    RunWrite(Connection(),
             "UPDATE allinpay_log SET   synch_flag = :synch_flag WHERE allinpay_log_id = "
             ":allinpay_log_id",
             {TSqlParam{"synch_flag", log.SynchFlag, TParamKind::Boolean},
              TextParam("allinpay_log_id", log.AllinpayLogId)});
}

std::unique_ptr<model::TAllinpayLogArray>
TAllinpayLogFBDao::FindUnsynchronized(const std::string &bookCode, int branchNum)
{
    // A row whose flag is null is not found, since SQL equality does not match null.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = "
                                  ":branch_num AND synch_flag = :synch_flag",
                                  {TextParam("system_book_code", bookCode),
                                   IntegerParam("branch_num", branchNum),
                                   TSqlParam{"synch_flag", false, TParamKind::Boolean}}));
}

std::unique_ptr<model::TAllinpayLogArray>
TAllinpayLogFBDao::FindByRejCode(const std::string &bookCode, int branchNum, const std::string &rejCode)
{
    // No sorting is asked for, so a caller that needs the rows by time has to sort them itself.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = "
                                  ":branch_num AND rej_code = :rej_code",
                                  {TextParam("system_book_code", bookCode),
                                   IntegerParam("branch_num", branchNum),
                                   TextParam("rej_code", rejCode)}));
}

std::unique_ptr<model::TAllinpayLogArray>
TAllinpayLogFBDao::FindByMemo(const std::string &bookCode, int branchNum, const std::string &memo)
{
    // The whole memo has to equal the text; a memo holding the order number among other words is
    // not found. As memos are cut at 250 bytes on writing, a longer search text cannot match the
    // row written from it.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = "
                                  ":branch_num AND memo = :memo",
                                  {TextParam("system_book_code", bookCode),
                                   IntegerParam("branch_num", branchNum),
                                   TextParam("memo", memo)}));
}

} // namespace localdb
