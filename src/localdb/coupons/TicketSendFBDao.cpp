/*
 * Maps ticket_send, the issues that coupon rows point to through ticket_send_fid, and finds and
 * marks those still to be uploaded. An insert creates the key when the record has none, so an
 * issue is stored before its coupons, which need that key for their own rows and numbering. For
 * the upload, FindUnsyncedByBranch delivers the issues whose flag is false, and UpdateSyncFlag
 * stores the flag the caller has since set in the record.
 */
#include "localdb/coupons/TicketSendFBDao.h"

#include "platform/MachineIdentity.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TTicketSendFBDao::Table()
{
    // action_id is listed twice on purpose, and the flags share out the work: insert and read use
    // the first entry, update the second. An id " A1 " is inserted with its blanks and becomes
    // "A1" at the next update. Changing the flags of one entry alone could make a statement name
    // the column twice or not at all.
    static const TDaoTable table("ticket_send",
                                 model::TTicketSend::kClassInfo,
                                 {
                                     {"ticket_send_fid", "TicketSendFid", K::String, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"branch_num", "BranchNum", K::Integer},
                                     {"ticket_send_date", "TicketSendDate", K::DateTime},
                                     {"ticket_send_man", "TicketSendMan", K::String},
                                     {"ticket_send_money", "TicketSendMoney", K::Bcd},
                                     {"account_bank_num", "AccountNum", K::Integer},
                                     {"ticket_send_start_num", "TicketSendStartNum", K::String},
                                     {"ticket_send_end_num", "TicketSendEndNum", K::String},
                                     {"ticket_send_memo", "TicketSendMemo", K::String},
                                     {"ticket_send_sync_flag", "TicketSendSyncFlag", K::Boolean},
                                     {"ticket_send_uuid", "TicketSendUuid", K::String},
                                     // as it is on insert, trimmed on update; read as it is
                                     {"action_id",
                                      "ActionId",
                                      K::String,
                                      col::NoTrimWrite | col::NoTrimRead | col::NotUpdated},
                                     {"action_id", "ActionId", K::String, col::NotInserted | col::NotRead},
                                 });
    return table;
}

// A key of blanks counts as none, while a key that came with the record is kept. Update never
// makes a key, since it needs the existing one to find its row.
void TTicketSendFBDao::BeforeWrite(model::TTicketSend &send, TWriteOp op)
{
    if (op == TWriteOp::Insert && TrimBlanks(send.TicketSendFid).empty())
        send.TicketSendFid = platform::NewGuidText();
}

std::unique_ptr<model::TTicketSendArray> TTicketSendFBDao::FindUnsyncedByBranch(const std::string &book,
                                                                                int branchNum)
{
    return Rows(Table().FindWhere(Connection(),
                                  "ticket_send_sync_flag = :ticket_send_sync_flag AND system_book_code = "
                                  ":system_book_code AND branch_num = :branch_num",
                                  {TSqlParam{"ticket_send_sync_flag", false, TParamKind::Boolean},
                                   TextParam("system_book_code", book),
                                   IntegerParam("branch_num", branchNum)}));
}

// Sends its own SQL, so the other fields of the record, changed or not, stay out of the row.
void TTicketSendFBDao::UpdateSyncFlag(const model::TTicketSend &send)
{
    RunWrite(Connection(),
             "UPDATE ticket_send SET   ticket_send_sync_flag = :ticket_send_sync_flag WHERE ticket_send_fid = "
             ":ticket_send_fid",
             {TSqlParam{"ticket_send_sync_flag", send.TicketSendSyncFlag, TParamKind::Boolean},
              TextParam("ticket_send_fid", send.TicketSendFid)});
}

// ROWS 1 ends the read after one row. Without an ORDER BY, which of several issues of the same
// action comes back is left to the database.
std::unique_ptr<model::TTicketSend> TTicketSendFBDao::ReadByActionId(const std::string &actionId)
{
    TRecordList rows = Table().FindFrom(Connection(),
                                        "ticket_send WHERE action_id = :action_id ROWS 1",
                                        {TextParam("action_id", actionId)},
                                        "ticket_send");
    if (rows.empty())
        return nullptr;
    return Row(std::move(rows.front()));
}

} // namespace localdb
