/*
 * Holds two similar data-access objects, one for coupon types and one for payment types. Both keep
 * their keys exactly as given, blanks included, so single-row reads, deletes and existence checks
 * use conditions with untrimmed parameters instead of the engine's own key handling. Saves and
 * updates go through the column tables. Emptying a table concerns all of its rows: the book code
 * in those calls is not used.
 */
#include "localdb/retail/CouponTypeTicketFBDao.h"

#include "localdb/SystemBookFBDao.h"
#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {

// Text is written with its blanks, so it must also be looked up with them. An id stored as "A1"
// with a leading blank would be missed if the search value were trimmed to "A1"; hence the `false`
// in the two key helpers below.
constexpr unsigned kUntrimmed = col::NoTrimWrite;

std::vector<TSqlParam> CouponKey(const std::string &id)
{
    return {TSqlParam{"coupon_type_id", id, TParamKind::String, false}};
}

// The counterpart of `CouponKey` for payment types; the name must equal the placeholder in the
// conditions that use it.
std::vector<TSqlParam> PaymentKey(const std::string &code)
{
    return {TSqlParam{"pos_payment_type_code", code, TParamKind::String, false}};
}

} // namespace

const TDaoTable &TCouponTypeTicketFBDao::Table()
{
    // The book code is written but not read back, so a record from `Read` or `FindAll` does not
    // carry the stored one. The time column is really named `udate_at`, and the query in
    // `FindLastEditTime` spells it the same way.
    static const TDaoTable table(
        "coupon_type_ticket",
        model::TCouponTypeTicket::kClassInfo,
        {
            {"coupon_type_id", "CouponTypeId", TParamKind::String, col::Key | kUntrimmed},
            {"system_book_code", "SystemBookCode", TParamKind::String, kUntrimmed | col::NotRead},
            {"coupon_type_value", "CouponTypeValue", TParamKind::Memo, kUntrimmed},
            {"udate_at", "UpdateAt", TParamKind::DateTime},
            {"coupon_type_name", "CouponTypeName", TParamKind::String, kUntrimmed},
        });
    return table;
}

// Keeps a reference to the connection, which must outlive this object.
TCouponTypeTicketFBDao::TCouponTypeTicketFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TCouponTypeTicket>
TCouponTypeTicketFBDao::Read(const std::string &couponTypeId)
{
    // Uses a condition instead of the table's own `Read` so that the id is bound by `CouponKey`,
    // untrimmed like the stored value.
    TRecordList rows = Table().FindWhere(
        m_connection, "coupon_type_id = :coupon_type_id", CouponKey(couponTypeId));
    if (rows.empty())
        return nullptr;
    // The id is the key, so there is at most one row; it is moved out of the list, which is then
    // dropped.
    return CastRecord<model::TCouponTypeTicket>(std::move(rows.front()));
}

const model::TCouponTypeTicket &TCouponTypeTicketFBDao::Save(const model::TCouponTypeTicket &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TCouponTypeTicketFBDao::Update(const model::TCouponTypeTicket &record)
{
    Table().Update(m_connection, record);
}

void TCouponTypeTicketFBDao::SaveOrUpdate(const model::TCouponTypeTicket &record)
{
    if (Exists(record.CouponTypeId)) {
        // Stays in force until the end of the branch and so covers the `Update` below.
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TCouponTypeTicketFBDao::Delete(const model::TCouponTypeTicket &record)
{
    // Deletes through the same key parameter as `Read` and `Exists`, so all three agree on which
    // row an id with blanks means. Deleting an id that isn't stored matches no row.
    Table().DeleteWhere(
        m_connection, "coupon_type_id = :coupon_type_id", CouponKey(record.CouponTypeId));
}

void TCouponTypeTicketFBDao::Refresh(std::unique_ptr<model::TCouponTypeTicket> &record)
{
    if (!record)
        return;
    // The id is read before the old record is destroyed; the pointer ends up null when the row is
    // gone.
    record = Read(record->CouponTypeId);
}

bool TCouponTypeTicketFBDao::Exists(const std::string &couponTypeId)
{
    return Table().CountWhere(
               m_connection, "coupon_type_id = :coupon_type_id", CouponKey(couponTypeId))
           == 1;
}

std::unique_ptr<model::TCouponTypeTicketArray> TCouponTypeTicketFBDao::FindAll()
{
    return retail::ToArray<model::TCouponTypeTicketArray, model::TCouponTypeTicket>(
        Table().FindAll(m_connection));
}

// Removes the coupon types of all books, whichever code is passed; the parameter is unnamed
// because the statement has no condition.
void TCouponTypeTicketFBDao::DeleteAll(const std::string &)
{
    retail::ExecuteSql(m_connection, "DELETE FROM coupon_type_ticket", {});
}

core::TDateTime TCouponTypeTicketFBDao::FindLastEditTime(const std::string &)
{
    // Takes the maximum over the whole table, in line with `DeleteAll`. SQL's MAX skips rows whose
    // time is NULL and yields NULL for an empty table.
    return retail::QueryTime(m_connection, "SELECT MAX(udate_at) FROM coupon_type_ticket", {});
}

std::shared_ptr<ICouponTypeTicketDao> CoCouponTypeTicketDao::Create(soci::session &connection,
                                                                    const std::string &dbType)
{
    // Case-sensitive; any other type gives null, which callers must check.
    if (dbType == "Firebird")
        return std::make_shared<TCouponTypeTicketFBDao>(connection, dbType);
    return nullptr;
}

const TDaoTable &TPosPaymentTypeFBDao::Table()
{
    // Differs from the coupon table in two ways: the book code is read back as well as written,
    // and there is no edit time, so this object offers no query for the latest change.
    static const TDaoTable table(
        "pos_payment_type",
        model::TPosPaymentType::kClassInfo,
        {
            {"pos_payment_type_code",
             "PosPaymentTypeCode",
             TParamKind::String,
             col::Key | kUntrimmed},
            {"system_book_code", "SystemBookCode", TParamKind::String, kUntrimmed},
            {"pos_payment_type_value", "PosPaymentTypeValue", TParamKind::Memo, kUntrimmed},
            {"pos_payment_type_name", "PosPaymentTypeName", TParamKind::String, kUntrimmed},
        });
    return table;
}

TPosPaymentTypeFBDao::TPosPaymentTypeFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TPosPaymentType> TPosPaymentTypeFBDao::Read(const std::string &code)
{
    // Binds the code untrimmed through `PaymentKey`, as it was written. No match gives null, not
    // an empty record.
    TRecordList rows = Table().FindWhere(
        m_connection, "pos_payment_type_code = :pos_payment_type_code", PaymentKey(code));
    if (rows.empty())
        return nullptr;
    return CastRecord<model::TPosPaymentType>(std::move(rows.front()));
}

const model::TPosPaymentType &TPosPaymentTypeFBDao::Save(const model::TPosPaymentType &record)
{
    // Always an insert; callers that don't know whether the code is stored use `SaveOrUpdate`.
    Table().Save(m_connection, record);
    return record;
}

void TPosPaymentTypeFBDao::Update(const model::TPosPaymentType &record)
{
    Table().Update(m_connection, record);
}

void TPosPaymentTypeFBDao::SaveOrUpdate(const model::TPosPaymentType &record)
{
    if (Exists(record.PosPaymentTypeCode)) {
        // Covers only the `Update` in this branch, not direct calls to it.
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TPosPaymentTypeFBDao::Delete(const model::TPosPaymentType &record)
{
    // Only the code of the record matters here; its other fields may be unset.
    Table().DeleteWhere(m_connection,
                        "pos_payment_type_code = :pos_payment_type_code",
                        PaymentKey(record.PosPaymentTypeCode));
}

void TPosPaymentTypeFBDao::Refresh(std::unique_ptr<model::TPosPaymentType> &record)
{
    if (!record)
        return;
    // Replaces the whole object, so unsaved changes in it are lost and pointers to it become
    // invalid.
    record = Read(record->PosPaymentTypeCode);
}

bool TPosPaymentTypeFBDao::Exists(const std::string &code)
{
    // The code is the key, so the count can't exceed 1.
    return Table().CountWhere(
               m_connection, "pos_payment_type_code = :pos_payment_type_code", PaymentKey(code))
           == 1;
}

std::unique_ptr<model::TPosPaymentTypeArray> TPosPaymentTypeFBDao::FindAll()
{
    return retail::ToArray<model::TPosPaymentTypeArray, model::TPosPaymentType>(
        Table().FindAll(m_connection));
}

// Empties the table for all books; the argument has no effect.
void TPosPaymentTypeFBDao::DeleteAll(const std::string &)
{
    retail::ExecuteSql(m_connection, "DELETE FROM pos_payment_type", {});
}

std::shared_ptr<IPosPaymentTypeDao> CoPosPaymentTypeDao::Create(soci::session &connection,
                                                                const std::string &dbType)
{
    // The object returned refers to the caller's connection and does not own it.
    if (dbType == "Firebird")
        return std::make_shared<TPosPaymentTypeFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
