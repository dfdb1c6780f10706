/*
 * Maps client_point rows to records and runs the queries behind the upload of point movements.
 * FindUnsynch and the range delete work through Table(), while the sums, the key list and the flag
 * update go to the database with statements of their own. The column client_point_sync ties them
 * together: FindUnsynch and both sums look at rows where it is false, UpdateSynchFlag changes it,
 * and the range delete removes rows where it is true. A movement therefore has to be flagged
 * before the delete can reach it.
 */
#include "localdb/cards/ClientPointFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/cards/CardTables.h"
#include "platform/MachineIdentity.h"

#include <soci/soci.h>

#include <utility>

namespace localdb {

using K = TParamKind;
using cards::FlagParam;

namespace {

//! The pending sum of one card user; extra conditions after the card and the flag.
double SumPoints(soci::session &session, int cardUserNum, const std::string &extraWhere,
                 std::vector<TSqlParam> extraParams)
{
    // extraWhere is joined to the SQL as plain text, so it has to start with a space and its own
    // AND, and each placeholder it names needs an entry in extraParams.
    std::vector<TSqlParam> params{IntegerParam("card_user_num", cardUserNum),
                                  FlagParam("client_point_sync", false)};
    for (TSqlParam &p : extraParams)
        params.push_back(std::move(p));
    double sum = 0;
    // A SUM without GROUP BY gives one row even when no movement matches, and POINT is then NULL,
    // so the callback still runs for a card without pending rows.
    ForEachRow(session,
               "SELECT SUM(client_point_balance) AS POINT FROM client_point WHERE card_user_num = "
               ":card_user_num AND client_point_sync = :client_point_sync"
                   + extraWhere,
               params, [&](const soci::row &row) {
                   TFieldList fields(row);
                   // The name looked up here is the alias given in the SELECT; the two have to
                   // change together.
                   sum = TRowValues(row, fields).Number("POINT");
               });
    return sum;
}

} // namespace

// m_clock is not null once construction is done, which is why FindUnsynch calls it without a
// check.
TClientPointFBDao::TClientPointFBDao(soci::session &connection,
                                     std::string dbType,
                                     std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TClientPointFBDao::Table()
{
    // Built on the first call and shared by all objects of the class; the language makes that
    // first construction thread-safe. A column's kind should agree with the parameters that the
    // queries below compare it with, as client_point_date does with K::DateTime.
    static const TDaoTable table(
        "client_point",
        model::TClientPoint::kClassInfo,
        {
            {"client_point_fid", "ClientPointFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String, col::NoTrimWrite | col::NullWhenBlank},
            {"branch_num", "BranchNum", K::Integer, col::NullWhenNotPositive},
            {"card_user_num", "CardUserNum", K::Integer},
            {"client_point_branch_name", "ClientPointBranchName", K::String},
            {"client_point_cust_name", "ClientPointCustName", K::String},
            {"client_point_source", "ClientPointSource", K::String},
            {"client_point_operate_type", "ClientPointOperateType", K::String},
            {"client_point_date", "ClientPointDate", K::DateTime},
            {"client_point_balance", "ClientPointBalance", K::Bcd},
            {"client_point_operator", "ClientPointOperator", K::String},
            {"client_point_ref_bill_no", "ClientPointRefBillNo", K::String},
            {"client_point_memo", "ClientPointMemo", K::String},
            {"client_point_uuid", "ClientPointUuid", K::String},
            {"client_point_sync", "ClientPointSync", K::Boolean},
            {"client_point_del_flag", "ClientPointDelFlag", K::Boolean},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"customer_id", "CustomerId", K::String, col::NoTrimWrite},
        });
    return table;
}

void TClientPointFBDao::BeforeWrite(model::TClientPoint &point, TWriteOp op)
{
    // A key supplied by the caller is kept. An update is left alone even with an empty key,
    // because a fresh GUID would match no stored row.
    if (op == TWriteOp::Insert && point.ClientPointFid.empty())
        point.ClientPointFid = platform::NewGuidText();
}

std::unique_ptr<model::TClientPointArray> TClientPointFBDao::FindUnsynch(const std::string &bookCode,
                                                                         int branchNum)
{
    // a movement younger than a minute may still be changed by its writer
    const core::TDateTime before = core::IncMinute(m_clock->Now(), -1);
    // The bound is inclusive: at 10:05:30 it is 10:04:30, so a row dated 10:04:30 is returned and
    // one dated 10:04:31 waits for a later call. A branch below 1 is stored as NULL, which equals
    // nothing in SQL, so asking for branch 0 does not find those rows.
    return Rows(Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code and branch_num = :branch_num and "
        "client_point_sync = :client_point_sync and client_point_date <= :client_point_date",
        {TextParam("system_book_code", bookCode), IntegerParam("branch_num", branchNum),
         FlagParam("client_point_sync", false),
         TSqlParam{"client_point_date", before, K::DateTime}}));
}

// The caller sets ClientPointSync in the record first. Passing false is possible too and puts the
// row back among those waiting for upload.
void TClientPointFBDao::UpdateSynchFlag(const model::TClientPoint &point)
{
    cards::SetRowFlag(Connection(), "client_point", "client_point_sync", point.ClientPointSync,
                      "client_point_fid", point.ClientPointFid);
}

std::vector<std::string> TClientPointFBDao::FindAllFids()
{
    std::vector<std::string> fids;
    // This query bypasses the column table, so the key is trimmed by hand; otherwise a padded key
    // would differ from the ClientPointFid of a loaded record. Without an ORDER BY the database
    // decides the sequence.
    ForEachRow(Connection(), "SELECT client_point_fid FROM client_point", {},
               [&](const soci::row &row) { fids.push_back(TrimBlanks(row.get<std::string>(0))); });
    return fids;
}

// Neither age, tenant nor branch is filtered, so a movement written ten seconds ago counts here
// although FindUnsynch still holds it back.
double TClientPointFBDao::SumUnsynchPoint(int cardUserNum)
{
    return SumPoints(Connection(), cardUserNum, {}, {});
}

// NULL NOT IN (...) is unknown in SQL, not true, so the IS NULL test is what keeps rows without a
// type. The brackets matter as well: AND binds tighter than OR, and without them rows of other
// cards would enter the sum. With pending rows of +50 without a type, -30 of kPointExchangeType
// and +10 of another type, this gives 60 and SumUnsynchPoint gives 30.
double TClientPointFBDao::SumUnsynchPointExceptExchange(int cardUserNum)
{
    // the postings of a point consumption carry their mark in the operate type; a row without
    // an operate type is an ordinary movement
    return SumPoints(Connection(), cardUserNum,
                     " AND (client_point_operate_type IS NULL OR client_point_operate_type NOT IN "
                     "(:exchange_type, :deposit_type))",
                     {TextParam("exchange_type", kPointExchangeType),
                      TextParam("deposit_type", kPointToDepositType)});
}

// Both ends belong to the range: 100 to 199 includes users 100 and 199, and a first number above
// the last matches nothing. Rows still waiting for upload stay, whatever their card user.
void TClientPointFBDao::DeleteSynchedByCardUserRange(int firstCardUserNum, int lastCardUserNum)
{
    Table().DeleteWhere(Connection(),
                        "client_point_sync = :client_point_sync AND card_user_num <= "
                        ":card_user_end AND card_user_num >= :card_user_start",
                        {FlagParam("client_point_sync", true),
                         IntegerParam("card_user_end", lastCardUserNum),
                         IntegerParam("card_user_start", firstCardUserNum)});
}

} // namespace localdb
