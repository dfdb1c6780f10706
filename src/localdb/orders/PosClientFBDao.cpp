/*
 * Maps rows of pos_client to client records through one static column table and runs the client
 * queries on it. Finders that return records supply a condition, mostly to `FindWhere`, and hand
 * the result to the inherited `Rows`, so the column list stands in one place. Statements that
 * touch or return a single column bypass that table with SQL of their own, so its per-column write
 * rules do not apply to them. Reads also leave progress numbers in the shared `OrderReadStep`
 * marker, where a later read overwrites an earlier one.
 */
#include "localdb/orders/PosClientFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/retail/RetailCommon.h"

#include <soci/soci.h>

namespace localdb {

using K = TParamKind;

const TDaoTable &TPosClientFBDao::Table()
{
    // Built on the first call and kept for the life of the program, so returning a reference is
    // sound. Each entry ties a column to a record field and its kind; the flags carry the
    // exceptions. `client_last_edit_time` has no `NullWhenZero`, unlike the other date columns, so
    // a zero there is still written as a value. A new column needs a matching field in the
    // record's class info.
    static const TDaoTable table(
        "pos_client",
        model::TPosClient::kClassInfo,
        {
            {"client_fid", "ClientFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"client_name", "ClientName", K::String},
            {"client_code", "ClientCode", K::String},
            {"client_pinyin", "ClientPinyin", K::String},
            {"client_birth", "ClientBirth", K::Date, col::NullWhenZero},
            {"client_company", "ClientCompany", K::String},
            {"client_addr01", "ClientAddr01", K::String},
            {"client_addr02", "ClientAddr02", K::String},
            {"client_zip", "ClientZip", K::String},
            {"client_email", "ClientEmail", K::String},
            {"client_web_site", "ClientWebSite", K::String},
            {"client_phone", "ClientPhone", K::String},
            {"client_fax", "ClientFax", K::String},
            {"client_mobile", "ClientMobile", K::String},
            {"client_type", "ClientType", K::String},
            {"client_last_purchase", "ClientLastPurchase", K::DateTime, col::NullWhenZero},
            {"client_last_email_date", "ClientLastEmailDate", K::DateTime, col::NullWhenZero},
            {"client_last_sms_date", "ClientLastSmsDate", K::DateTime, col::NullWhenZero},
            {"client_usual_discount", "ClientUsualDiscount", K::Bcd},
            {"client_price_level", "ClientPriceLevel", K::Integer},
            {"client_ship_addr", "ClientShipAddr", K::String},
            {"client_note_info", "ClientNoteInfo", K::String},
            {"client_acct_no", "ClientAcctNo", K::String},
            {"client_credit_limit", "ClientCreditLimit", K::Bcd},
            {"client_tax1_exemption", "ClientTax1Exemption", K::Boolean},
            {"client_tax2_exemption", "ClientTax2Exemption", K::Boolean},
            {"client_flag", "ClientFlag", K::Boolean},
            {"client_del_tag", "ClientDelTag", K::Boolean},
            {"client_last_edit_time", "ClientLastEditTime", K::DateTime},
            {"client_actived", "ClientActived", K::Boolean, col::NullKeepsField},
            {"client_settlement_type", "ClientSettlementType", K::String},
            {"client_settle_period", "ClientSettlePeriod", K::Integer},
            {"client_settle_day_of_month", "ClientSettleDayOfMonth", K::Integer},
            {"client_barcode", "ClientBarCode", K::String},
            {"client_shared", "ClientShared", K::Boolean, col::NullKeepsField},
            {"region_num", "RegionNum", K::Integer},
            {"client_wholesale_discount", "ClientWholesaleDiscount", K::Bcd},
            {"client_wholesale_level", "ClientWholesaleLevel", K::Integer},
            // read into the record's stream, never written: Update keeps the stored picture
            {"client_picture", "ClientPicture", K::Binary, col::NotWritten},
        });
    return table;
}

// Overridden only to place the step marker between the query and the mapping of its row.
std::unique_ptr<model::TPosClient> TPosClientFBDao::ReadKey(const std::vector<TSqlValue> &key)
{
    std::unique_ptr<model::TROComplexType> row = Table().Read(Connection(), key);
    // Set after `Read` has returned: if the query throws, the marker keeps its former value, and
    // if the mapping throws, it stays at 42.
    items::OrderReadStep() = 42;
    return Row(std::move(row));
}

// Leaves the record untouched, hence the unnamed parameter. Since list reads complete their rows
// here too, the marker can reach 44 without ever having been 42.
void TPosClientFBDao::Complete(model::TPosClient &)
{
    // the engine has mapped the row; the marker still shows that the mapping ran to its end
    items::OrderReadStep() = 43;
    items::OrderReadStep() = 44;
}

void TPosClientFBDao::UpdateLastPurchase(const model::TPosClient &client)
{
    // The parameter is built here rather than from the column table, so a zero time is not turned
    // into NULL as it would be in a full write of the record. `TextParam` without its third
    // argument trims the fid; the finders below pass false to bind text as given.
    retail::ExecuteSql(Connection(),
                       "UPDATE POS_CLIENT SET   CLIENT_LAST_PURCHASE = :CLIENT_LAST_PURCHASE "
                       "WHERE CLIENT_FID = :CLIENT_FID",
                       {TSqlParam{"CLIENT_LAST_PURCHASE", client.ClientLastPurchase, TParamKind::DateTime},
                        TextParam("CLIENT_FID", client.ClientFid)});
}

std::unique_ptr<model::TPosClientArray> TPosClientFBDao::FindByBook(const std::string &book)
{
    return FindBookRows(book);
}

// Covers the whole table, across books and with deleted clients included. A caller has to look up
// fids in exactly the stored form, as a trailing blank makes a different entry in the set.
TClientFidSet TPosClientFBDao::FindClientFids()
{
    TClientFidSet fids;
    ForEachRow(Connection(), "SELECT client_fid FROM pos_client", {}, [&](const soci::row &row) {
        // `get` without a default throws on NULL, which relies on the key column always being
        // filled.
        fids.insert(row.get<std::string>(0));
    });
    return fids;
}

std::unique_ptr<model::TPosClientArray> TPosClientFBDao::FindByCode(const std::string &book,
                                                                   const std::string &code)
{
    // Equality on both columns, so a partial code finds nothing. More than one client may come
    // back, as nothing here limits the result to a single row.
    return Rows(Table().FindWhere(Connection(),
                                  "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CLIENT_CODE = :CLIENT_CODE "
                                  "AND CLIENT_DEL_TAG = 0",
                                  {TextParam("SYSTEM_BOOK_CODE", book, false),
                                   TextParam("CLIENT_CODE", code, false)}));
}

// Shared body of the name and pinyin searches. The column goes into the SQL text itself, so it
// must be a fixed column name from the code and never user input; only the text is bound as a
// parameter.
std::unique_ptr<model::TPosClientArray>
TPosClientFBDao::FindByText(const std::string &book, const char *column, const std::string &text, bool equal)
{
    const std::string name = column;
    // The parameter is named after its column, so the name bound below must be this same string.
    // For CLIENT_NAME with equal false the condition ends in "AND CLIENT_NAME like :CLIENT_NAME".
    std::string where = "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CLIENT_DEL_TAG = 0";
    where += equal ? " AND " + name + " = :" + name : " AND " + name + " like :" + name;
    const std::string trimmed = TrimBlanks(text);
    // The text is already trimmed, and false keeps the bound value exactly as built. With equal
    // false, " li " becomes "%li%", and blanks alone become "%%", which matches any name that is
    // not NULL; with equal true, blanks alone look for an empty name.
    return Rows(Table().FindWhere(Connection(),
                                  where,
                                  {TextParam("SYSTEM_BOOK_CODE", book, false),
                                   TextParam(name, equal ? trimmed : "%" + trimmed + "%", false)}));
}

std::unique_ptr<model::TPosClientArray>
TPosClientFBDao::FindByName(const std::string &book, const std::string &name, bool equal)
{
    return FindByText(book, "CLIENT_NAME", name, equal);
}

std::unique_ptr<model::TPosClientArray>
TPosClientFBDao::FindByPinyin(const std::string &book, const std::string &pinyin, bool equal)
{
    return FindByText(book, "CLIENT_PINYIN", pinyin, equal);
}

std::unique_ptr<model::TPosClientArray> TPosClientFBDao::FindByPhone(const std::string &book,
                                                                    const std::string &phone)
{
    // Compares with `client_phone` only; a number stored in `client_mobile` is not found. The
    // stored spelling counts as well: "555-0100" does not match "5550100".
    return Rows(Table().FindWhere(Connection(),
                                  "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CLIENT_PHONE = :CLIENT_PHONE "
                                  "AND CLIENT_DEL_TAG = 0",
                                  {TextParam("SYSTEM_BOOK_CODE", book, false),
                                   TextParam("CLIENT_PHONE", phone, false)}));
}

core::TDateTime TPosClientFBDao::FindMaxClientEditTime(const std::string &book)
{
    // Deleted clients count too, as there is no filter on the delete tag. MAX over no rows still
    // yields one row holding NULL, which is the case that comes back as zero.
    return retail::QueryTime(Connection(),
                             "SELECT MAX(client_last_edit_time) AS client_last_edit_time FROM pos_client "
                             "WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
                             {TextParam("SYSTEM_BOOK_CODE", book, false)});
}

} // namespace localdb
