/*
 * Reads and writes discount codes together with their item lines, which live in a second table and
 * are joined to the code by tenant and number. An update removes the stored lines first and then
 * inserts those the object holds, so the lines are replaced as a set and not compared one by one.
 * On reading, Complete turns list objects into comma texts and attaches the lines. The clock
 * supplies the day against which a code's end date is tested.
 */
#include "localdb/promotions/DiscountCodeFBDao.h"

#include "localdb/promotions/PolicyCommon.h"
#include "services/json/PolicyListJson.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TDiscountCodeDetailFBDao::Table()
{
    // Item and grade are both in the key, so one code can hold the same item twice with different
    // prices, once for grade 1 and once for grade 2.
    static const TDaoTable table("discount_code_detail",
                                 model::TDiscountCodeDetail::kClassInfo,
                                 {
                                     // the tenant is part of the key: a code's number may be
                                     // another tenant's too
                                     {"system_book_code", "SystemBookCode", K::String, col::Key},
                                     {"discount_code_no", "DiscountCodeNo", K::String, col::Key},
                                     {"item_num", "ItemNum", K::Integer, col::Key},
                                     {"item_grade_num", "ItemGradeNum", K::Integer, col::Key},
                                     {"special_price", "SpecialPrice", K::Bcd},
                                 });
    return table;
}

// The false leaves the number untrimmed, the same way DeleteDetails binds it, so reading and
// deleting address the same lines.
std::unique_ptr<model::TDiscountCodeDetailArray>
TDiscountCodeDetailFBDao::FindByDiscountCode(const model::TDiscountCode &code)
{
    // a number may be another tenant's too: the lines are the code's tenant's
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND "
                                  "discount_code_no = :discount_code_no",
                                  {TextParam("system_book_code", code.SystemBookCode),
                                   TextParam("discount_code_no", code.DiscountCodeNo, false)}));
}

// The line object works on the same connection, so lines and code take part in the same
// transaction. dbType is copied into the base, not moved, because the line object's creation still
// needs it. Without a clock the system clock is used; a test can pass a fixed one.
TDiscountCodeFBDao::TDiscountCodeFBDao(soci::session &connection,
                                       std::string dbType,
                                       std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoDiscountCodeDetailFBDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TDiscountCodeFBDao::Table()
{
    // The two day bounds are K::Date and the two time bounds K::DateTime; FindValidByBook compares
    // the end bound by day, so its kind has to agree with the parameter bound there.
    static const TDaoTable table(
        "discount_code",
        model::TDiscountCode::kClassInfo,
        {
            // the tenant is part of the key, as it is of the table's
            {"system_book_code", "SystemBookCode", K::String, col::Key},
            {"discount_code_no", "DiscountCodeNo", K::String, col::Key},
            {"discount_code_name", "DiscountCodeName", K::String},
            {"discount_code_barcode", "DiscountCodeBarcode", K::String},
            {"discount_code_date_from", "DiscountCodeDateFrom", K::Date},
            {"discount_code_date_to", "DiscountCodeDateTo", K::Date},
            {"discount_code_time_from", "DiscountCodeTimeFrom", K::DateTime},
            {"discount_code_time_to", "DiscountCodeTimeTo", K::DateTime},
            {"discount_code_applied_branch", "DiscountCodeAppliedBranch", K::Memo},
            {"discount_code_status", "DiscountCodeStatus", K::Integer},
            {"discount_code_creator", "DiscountCodeCreator", K::String},
            {"discount_code_cancel_operator", "DiscountCodeCancelOperator", K::String},
            {"discount_code_create_time", "DiscountCodeCreateTime", K::DateTime},
            {"discount_code_cancel_time", "DiscountCodeCancelTime", K::DateTime},
            {"branch_num", "BranchNum", K::Integer},
            {"discount_code_discount", "DiscountCodeDiscount", K::Bcd},
            {"discount_code_money", "DiscountCodeMoney", K::Bcd},
            {"discount_code_discount_type", "DiscountCodeDiscountType", K::String},
            {"discount_code_type", "DiscountCodeType", K::String},
            {"discount_code_assigned_type", "DiscountCodeAssignedType", K::String},
            {"discount_code_assigned_item", "DiscountCodeAssignedItem", K::Memo},
            {"discount_code_assigned_category", "DiscountCodeAssignedCategory", K::Memo},
            {"discount_code_department", "DiscountCodeDepartment", K::String},
            {"discount_code_last_edit_time", "DiscountCodeLastEditTime", K::DateTime},
            {"discount_code_last_editor", "DiscountCodeLastEditor", K::String},
            {"discount_code_print_count", "DiscountCodePrintCount", K::Integer},
        });
    return table;
}

// Clears the old lines ahead of WriteDetails. Without this, a line taken out of the code would
// stay stored, and an unchanged line would collide with its own key on insert.
void TDiscountCodeFBDao::BeforeWrite(model::TDiscountCode &code, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(code);
}

// Inserts the lines the object holds now, for an insert and an update alike.
void TDiscountCodeFBDao::WriteDetails(model::TDiscountCode &code, TWriteOp)
{
    // Tenant and number are set from the code on each line, whatever the line carried before.
    // FindByDiscountCode searches by exactly these two, so a line with other values would not be
    // found again.
    promotions::InsertLines(code.PeekDiscountCodeDetails(), *m_lines, [&](model::TDiscountCodeDetail &line) {
        line.DiscountCodeNo = code.DiscountCodeNo;
        line.SystemBookCode = code.SystemBookCode;
    });
}

// One statement removes all lines of the code, including those the object in memory does not know
// of.
void TDiscountCodeFBDao::DeleteDetails(const model::TDiscountCode &code)
{
    // by the tenant and the number: a line's own key (number, item, grade) is no tenant's
    TDiscountCodeDetailFBDao::Table().DeleteWhere(
        Connection(),
        "system_book_code = :system_book_code AND discount_code_no = :discount_code_no",
        {TextParam("system_book_code", code.SystemBookCode),
         TextParam("discount_code_no", code.DiscountCodeNo, false)});
}

// Lines carry their own tenant column, so they can be deleted without looking at the codes.
void TDiscountCodeFBDao::DeleteBookDetails(const std::string &book)
{
    // the tenant's own lines, not another tenant's lines of the same numbers
    TDiscountCodeDetailFBDao::Table().DeleteWhere(
        Connection(), "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE", {TextParam("SYSTEM_BOOK_CODE", book)});
}

namespace {

//! A head-office list object in the text becomes its comma form, when that has an element.
template <class ToComma>
void CommaTextOfListObject(std::string &text, ToComma &&toComma)
{
    // A text already in comma form, such as "3,5", or an empty one is left as it is, so running
    // this twice does no harm.
    if (text.find("javaClass") == std::string::npos)
        return;
    // The result is kept apart from the text until it is known to have content; a list object
    // without elements thus keeps its original text and does not turn into an empty one.
    std::string comma = toComma(text);
    if (!comma.empty())
        text = std::move(comma);
}

} // namespace

// Changes the record in memory only; the stored row keeps its text until the code is written
// again.
void TDiscountCodeFBDao::Complete(model::TDiscountCode &code)
{
    // Branches are read as a list of numbers, the categories below as a list of strings, hence two
    // converters.
    CommaTextOfListObject(code.DiscountCodeAppliedBranch, [](const std::string &t) {
        return services::json::TAppliedBranchJson::NumbersFromJsonText(t);
    });
    CommaTextOfListObject(code.DiscountCodeAssignedCategory, [](const std::string &t) {
        return services::json::TStringListJson::FromJsonText(t);
    });
    (void)code.SetDiscountCodeDetails(m_lines->FindByDiscountCode(code));
}

std::unique_ptr<model::TDiscountCodeArray> TDiscountCodeFBDao::FindValidByBook(const std::string &book)
{
    // Comparing with >= keeps a code on its last day, and a code with a NULL end date does not
    // match. Start date, time of day and branch are not tested, so a code that starts next week is
    // returned too. The number sorts as text: "9" comes before "10".
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND discount_code_status = 1 AND "
        "(discount_code_date_to >= :DATE_TO) ORDER BY discount_code_no DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), TParamKind::Date}});
    // The SQL has already chosen the rows, so the filter accepts each one; Complete then fills the
    // code, with one line query per code.
    return promotions::KeptRows<model::TDiscountCodeArray, model::TDiscountCode>(
        std::move(rows),
        [](const model::TDiscountCode &) { return true; },
        [this](model::TDiscountCode &code) { Complete(code); });
}

} // namespace localdb
