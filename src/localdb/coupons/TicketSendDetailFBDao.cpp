/*
 * Maps ticket_send_detail rows to coupon records and runs the till's searches, sync updates and
 * voiding on them. Table() is the one column list: the record searches add a condition with bound
 * values to it, while the updates and FindMaxPrintNum send their own SQL. BeforeWrite settles the
 * order number and the number within the issue before a row is stored; Complete derives fields
 * after a read. The table knows no book, so a book is checked through ticket_send and
 * SystemBookCode is filled in by hand. The searches for valid coupons take today from m_clock.
 */
#include "localdb/coupons/TicketSendDetailFBDao.h"

#include "core/Logging.h"
#include "localdb/PKFBGenerator.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "services/json/PolicyListJson.h"

#include <soci/soci.h>

#include <utility>

namespace localdb {

using K = TParamKind;

namespace {

// A statement that includes this must also bind system_book_code. A coupon whose issue has no row
// in ticket_send belongs to no book and is not found through it.
constexpr const char *kOfBook =
    "ticket_send_fid IN (SELECT ticket_send_fid FROM ticket_send WHERE system_book_code = :system_book_code)";

//! Every record of the array given the book (the table has no book column of its own).
void SetBook(model::TTicketSendDetailArray &details, const std::string &book)
{
    // Only the records in memory change; no row is written.
    for (int i = 0; i < details.Count(); ++i)
        details.GetItems(i)->SystemBookCode = book;
}

} // namespace

// Walks the text with two counters: characters stops the loop at 20, at is the byte offset
// reached. 25 digits end at byte 20; 25 Chinese characters of three bytes each end at byte 60.
std::string CouponOrderNo(const std::string &orderNo)
{
    // Trimmed before the cut, so that leading blanks do not use up any of the 20 characters.
    const std::string trimmed = TrimBlanks(orderNo);
    std::size_t at = 0;
    for (int characters = 0; at < trimmed.size() && characters < 20; ++characters) {
        // a UTF-8 sequence is one character: its lead byte and the continuation bytes after it
        ++at;
        // Continuation bytes have the top bits 10. For 券, the bytes E5 88 B8: E5 is taken as the
        // lead byte, then 88 and B8 both give 0x80 under the mask and are skipped with it.
        while (at < trimmed.size() && (static_cast<unsigned char>(trimmed[at]) & 0xC0) == 0x80)
            ++at;
    }
    // The offset never passes the end, so a text of 20 characters or fewer comes back whole and an
    // empty one stays empty.
    return trimmed.substr(0, at);
}

// A null clock is replaced by the system clock, so m_clock is never null and StartOfToday uses it
// unchecked. Passing a clock fixes what counts as today.
TTicketSendDetailFBDao::TTicketSendDetailFBDao(soci::session &connection,
                                               std::string dbType,
                                               std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

// The list is built on the first call and shared by every instance, so nothing in it may depend on
// a connection or a clock.
const TDaoTable &TTicketSendDetailFBDao::Table()
{
    // For texts whose blanks are kept in both directions.
    constexpr unsigned raw = col::NoTrimWrite | col::NoTrimRead;
    // The state is one entry over two columns, which is why the SQL below names
    // ticket_send_detail_code although no entry does. SystemBookCode has no entry, so reading a
    // row cannot fill it.
    static const TDaoTable table(
        "ticket_send_detail",
        model::TTicketSendDetail::kClassInfo,
        {
            {"ticket_send_fid", "TicketSendFid", K::String, col::Key},
            {"ticket_send_detail_num", "TicketSendDetailNum", K::Integer, col::Key},
            {"ticket_send_detail_print_num", "TicketSendDetailPrintNum", K::String},
            {"ticket_send_detail_value", "TicketSendDetailValue", K::Bcd},
            {"ticket_send_detail_valid_date", "TicketSendDetailValidDate", K::DateTime},
            {"ticket_send_detail_type", "TicketSendDetailType", K::String},
            // ticket_send_detail_code (a text column holding the code) and ticket_send_detail_name
            {"ticket_send_detail", "TicketSendDetailState", K::State, col::StateCodeText},
            {"ticket_send_detail_memo", "TicketSendDetailMemo", K::String},
            {"ticket_send_detail_sync_flag", "TicketSendDetailSyncFlag", K::Boolean},
            {"ticket_send_detail_uuid", "TicketSendDetailUuid", K::String},
            {"ticket_send_bar_code", "TicketSendDetailBarCode", K::String},
            {"ticket_send_detail_branch", "TicketSendDetailBranch", K::Memo},
            {"ticket_send_detail_branch_num", "TicketSendDetailBranchNum", K::Integer},
            {"ticket_send_detail_time", "TicketSendDetailTime", K::DateTime},
            {"ticket_send_detail_user", "TicketSendDetailUser", K::String, raw},
            {"ticket_send_detail_card_num", "TicketSendDetailCardNum", K::Integer},
            {"action_id", "ActionId", K::String, raw},
            // written trimmed and cut (BeforeWrite), read as it is
            {"ticket_send_detail_order_no", "TicketSendDetailOrderNo", K::String, col::NoTrimRead},
            {"ticket_send_detail_send_time", "TicketSendDetailSendTime", K::DateTime, col::NullKeepsField},
            {"ticket_send_detail_send_branch", "TicketSendDetailSendBranch", K::Integer, col::NullKeepsField},
            {"ticket_send_detail_valid_start", "TicketSendDetailValidStart", K::DateTime, col::NullKeepsField},
            {"ticket_send_detail_pre_order_no", "TicketSendDetailPreOrderNo", K::String, raw},
            {"ticket_send_detail_type_code", "TicketSendDetailTypeCode", K::String, col::NoTrimWrite},
            // the 64-bit id as its decimal text, 0 when the text is no number
            {"coupon_action_detail_id", "CouponActionDetailId", K::String},
            {"ticket_send_detail_phone", "TicketSendDetailPhone", K::String, raw},
            {"ticket_send_detail_customer", "TicketSendDetailCustomerId", K::String, raw},
            {"ticket_send_detail_sale_price", "TicketSendDetailSalePrice", K::Bcd},
            {"create_order_money", "CreateOrderMoney", K::Bcd},
        });
    return table;
}

// The order number is settled for every kind of write, the coupon number only for an insert. The
// updates below that go straight to RunWrite do not pass through here.
void TTicketSendDetailFBDao::BeforeWrite(model::TTicketSendDetail &detail, TWriteOp op)
{
    detail.TicketSendDetailOrderNo = CouponOrderNo(detail.TicketSendDetailOrderNo);
    // A number already set is kept, so a coupon that arrives with number 7 stays 7. Number 0 in an
    // issue whose greatest number is 3 becomes 4. The issue key must be in the record before this,
    // because the counting is done within that key.
    if (op == TWriteOp::Insert && detail.TicketSendDetailNum == 0)
        detail.TicketSendDetailNum = TPKFBGenerator::NextNumBy(Connection(),
                                                               "TICKET_SEND_DETAIL",
                                                               "TICKET_SEND_FID",
                                                               TrimBlanks(detail.TicketSendFid),
                                                               "TICKET_SEND_DETAIL_NUM");
}

// Fills what follows from the columns just read; it needs the branch text, the type and the type
// code to be loaded already.
void TTicketSendDetailFBDao::Complete(model::TTicketSendDetail &detail)
{
    const std::string branches = TrimBlanks(detail.TicketSendDetailBranch);
    // Blank text leaves the applied branches as they are. The marker is looked for anywhere in the
    // text, since it decides alone which of the two parsers gets it.
    if (!branches.empty())
        (void)detail.SetAppliedBranchArray(
            branches.find("javaClass") != std::string::npos
                ? services::json::TAppliedBranchJson::FromJsonText(branches)
                : paramdocs::TAppliedBranchXMLSerializable::Deserialize(branches));
    // From here on the record no longer shows whether the code was empty in the row.
    // FindUnsyncedByBook relies on this: type "A" with an empty code becomes "A" and "A", which it
    // leaves out.
    if (detail.TicketSendDetailTypeCode.empty())
        detail.TicketSendDetailTypeCode = detail.TicketSendDetailType;
}

// Midnight rather than the present moment: at 15:30 a coupon whose valid date is today at 00:00
// still passes the >= test, and would fail it against the full time.
core::TDateTime TTicketSendDetailFBDao::StartOfToday() const
{
    return core::DateOf(m_clock->Now());
}

// Only the key of the given issue is used. The coupons come in no stated order, as the query has
// no ORDER BY.
TRecordVector<model::TTicketSendDetail> TTicketSendDetailFBDao::FindByTicketSend(const model::TTicketSend &send)
{
    TRecordList rows = Table().FindWhere(
        Connection(), "ticket_send_fid = :ticket_send_fid", {TextParam("ticket_send_fid", send.TicketSendFid)});
    // The rows are completed here, while the list still holds them; the return below moves the
    // list away. The cast holds because Table() is declared for TTicketSendDetail.
    for (auto &row : rows)
        Complete(static_cast<model::TTicketSendDetail &>(*row));
    return RowsAs<TRecordVector<model::TTicketSendDetail>, model::TTicketSendDetail>(std::move(rows));
}

// The column name goes into the SQL text and also names its parameter, as in "ticket_send_bar_code
// = :ticket_send_bar_code", so callers pass a fixed column name. The value and the book are bound.
std::unique_ptr<model::TTicketSendDetailArray>
TTicketSendDetailFBDao::FindOfBook(const std::string &column, const std::string &value, const std::string &book)
{
    return Rows(Table().FindWhere(Connection(),
                                  column + " = :" + column + " AND " + kOfBook,
                                  {TextParam(column, value), TextParam("system_book_code", book)}));
}

std::unique_ptr<model::TTicketSendDetailArray> TTicketSendDetailFBDao::FindByBarCode(const std::string &book,
                                                                                     const std::string &barCode)
{
    return FindOfBook("ticket_send_bar_code", barCode, book);
}

std::unique_ptr<model::TTicketSendDetailArray> TTicketSendDetailFBDao::FindByPrintNum(const std::string &book,
                                                                                      const std::string &printNum)
{
    return FindOfBook("ticket_send_detail_print_num", printNum, book);
}

// Both ends are included, and text order makes the length matter: "15" lies between "100" and
// "200". Start and end should therefore have as many digits as the codes sought. A coupon without
// a valid date does not match, and the sync flag plays no part.
std::unique_ptr<model::TTicketSendDetailArray> TTicketSendDetailFBDao::FindValidByPrintNumRange(
    const std::string &book, const std::string &startNum, const std::string &endNum)
{
    // the code column holds text: compared as text, so that no row's text is converted
    return Rows(Table().FindWhere(
        Connection(),
        std::string(kOfBook)
            + " AND ticket_send_detail_code = :code AND ticket_send_detail_valid_date >= :today"
              " AND ticket_send_detail_print_num BETWEEN :start_num AND :end_num",
        {TextParam("system_book_code", book),
         TextParam("code", "1"),
         TSqlParam{"today", StartOfToday(), TParamKind::DateTime},
         TextParam("start_num", startNum),
         TextParam("end_num", endNum)}));
}

std::unique_ptr<model::TTicketSendDetail> TTicketSendDetailFBDao::ReadByUuid(const std::string &uuid)
{
    TRecordList rows = Table().FindWhere(Connection(),
                                         "ticket_send_detail_uuid = :ticket_send_detail_uuid",
                                         {TextParam("ticket_send_detail_uuid", uuid)});
    // Taking the front of an empty list is undefined, so no match has to end here as null. With
    // several matches the first row delivered wins.
    if (rows.empty())
        return nullptr;
    return Row(std::move(rows.front()));
}

// Reads all unsent coupons first, then splits them: those fit for upload are cloned into the
// result in send time order, the others are only gathered for the log.
std::unique_ptr<model::TTicketSendDetailArray> TTicketSendDetailFBDao::FindUnsyncedByBook(const std::string &book)
{
    auto found = Rows(Table().FindWhere(
        Connection(),
        "ticket_send_detail_sync_flag = :ticket_send_detail_sync_flag AND " + std::string(kOfBook)
            + " ORDER BY ticket_send_detail_send_time",
        {TSqlParam{"ticket_send_detail_sync_flag", false, TParamKind::Boolean}, TextParam("system_book_code", book)}));
    auto result = std::make_unique<model::TTicketSendDetailArray>();
    // Builds a comma list: the count is 0 before the first code, so it gets no comma, and "A1"
    // then "A2" give "A1,A2".
    std::string skipped;
    int skippedCount = 0;
    for (int i = 0; i < found->Count(); ++i) {
        model::TTicketSendDetail &detail = *found->GetItems(i);
        detail.SystemBookCode = book;
        if (detail.TicketSendDetailType == detail.TicketSendDetailTypeCode) {
            // the head office takes no coupon whose type has no code of its own; the coupon
            // stays unsent, so say which
            skipped += (skippedCount++ ? "," : "") + detail.TicketSendDetailPrintNum;
            continue;
        }
        // The result needs records of its own, because found is destroyed when the method returns.
        result->TROArray::Add(detail.Clone());
    }
    // One line for the whole call instead of one per coupon. Nothing here changes their sync flag,
    // so the same coupons are logged again at the next call.
    if (skippedCount > 0)
        core::LogWarn("未上传的券中类型编码与类型相同而不上传：" + std::to_string(skippedCount) + " 张 [" + skipped
                      + "]");
    return result;
}

// The flag written is the one in the record, so the caller sets it first. Both key parts are
// needed: the number alone repeats from issue to issue.
void TTicketSendDetailFBDao::UpdateSyncFlag(const model::TTicketSendDetail &detail)
{
    RunWrite(Connection(),
             "UPDATE ticket_send_detail SET   ticket_send_detail_sync_flag = :ticket_send_detail_sync_flag WHERE "
             "ticket_send_fid = :ticket_send_fid AND ticket_send_detail_num = :ticket_send_detail_num",
             {TSqlParam{"ticket_send_detail_sync_flag", detail.TicketSendDetailSyncFlag, TParamKind::Boolean},
              TextParam("ticket_send_fid", detail.TicketSendFid),
              IntegerParam("ticket_send_detail_num", detail.TicketSendDetailNum)});
}

// The maximum is by text, so "A9" beats "A10"; it is the last number only among codes of equal
// length. A % or _ within the prefix acts as a LIKE wildcard.
std::string TTicketSendDetailFBDao::FindMaxPrintNum(const std::string &prefix)
{
    std::string last;
    ForEachRow(Connection(),
               "SELECT MAX(ticket_send_detail_print_num) AS last_seq FROM  ticket_send_detail WHERE "
               "ticket_send_detail_print_num like :ticket_send_detail_print_num",
               {TextParam("ticket_send_detail_print_num", prefix + "%", false)},
               [&](const soci::row &row) {
                   // MAX over no rows still yields one row, holding NULL. Getting a string from a
                   // NULL column throws in SOCI, so the indicator is checked first and the result
                   // stays empty.
                   if (row.get_indicator(0) != soci::i_null)
                       last = TrimBlanks(row.get<std::string>(0));
               });
    return last;
}

// Code and name together make up the state, so they change in one statement. With code 5 the
// coupon drops out of the searches for code 1, and the cleared sync flag brings it into
// FindUnsyncedByBook. The present state is not checked, so voiding twice writes the same values
// again.
void TTicketSendDetailFBDao::UpdateVoidedByPreOrderNo(const std::string &preOrderNo)
{
    RunWrite(Connection(),
             "UPDATE ticket_send_detail SET ticket_send_detail_code = :ticket_send_detail_code, "
             "ticket_send_detail_name = :ticket_send_detail_name, "
             "ticket_send_detail_sync_flag = :ticket_send_detail_sync_flag "
             "WHERE ticket_send_detail_pre_order_no = :ticket_send_detail_pre_order_no",
             {TextParam("ticket_send_detail_code", "5"),
              TextParam("ticket_send_detail_name", "启用|作废"),
              TSqlParam{"ticket_send_detail_sync_flag", false, TParamKind::Boolean},
              TextParam("ticket_send_detail_pre_order_no", preOrderNo, false)});
}

std::unique_ptr<model::TTicketSendDetailArray> TTicketSendDetailFBDao::FindValidByCard(const std::string &book,
                                                                                       int cardNum)
{
    // The book is tested on the joined issue. Both tables have a ticket_send_fid and an action_id
    // column, so the columns in the condition carry their table's name.
    auto found = Rows(Table().FindFrom(
        Connection(),
        "ticket_send_detail  INNER JOIN ticket_send ON ticket_send.ticket_send_fid = "
        "ticket_send_detail.ticket_send_fid WHERE ticket_send_detail.ticket_send_detail_card_num = :card_num "
        "AND ticket_send_detail.ticket_send_detail_code = :code "
        "AND ticket_send_detail.ticket_send_detail_valid_date >= :today "
        "AND ticket_send.system_book_code = :system_book_code "
        "AND ticket_send_detail.ticket_send_detail_sync_flag = :sync_flag",
        {IntegerParam("card_num", cardNum),
         TextParam("code", "1"),
         TSqlParam{"today", StartOfToday(), TParamKind::DateTime},
         TextParam("system_book_code", book),
         TSqlParam{"sync_flag", false, TParamKind::Boolean}},
        "ticket_send_detail"));
    // The join has already proved the book, but the coupon row has no column to read it from.
    SetBook(*found, book);
    return found;
}

std::unique_ptr<model::TTicketSendDetailArray> TTicketSendDetailFBDao::FindByPreOrderNo(const std::string &book,
                                                                                        const std::string &preOrderNo)
{
    auto found = Rows(Table().FindWhere(Connection(),
                                        "ticket_send_detail_pre_order_no = :ticket_send_detail_pre_order_no",
                                        {TextParam("ticket_send_detail_pre_order_no", preOrderNo, false)}));
    // The query did not test the book, so this is the caller's word and not something read from
    // the database.
    SetBook(*found, book);
    return found;
}

} // namespace localdb
