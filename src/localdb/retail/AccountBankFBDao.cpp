/*
 * Stores and finds the account records of `account_bank` by account number or book code. Whole
 * records pass through the column table, which supplies the SQL for reading, saving, updating and
 * deleting them. `SaveOrUpdate` chooses between insert and update by asking `Exists`, and
 * `AddBalance` goes round the record with a statement of its own that touches one column.
 */
#include "localdb/retail/AccountBankFBDao.h"

#include "localdb/SystemBookFBDao.h"
#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {

// The parameter name must equal the placeholder in the conditions of `Exists` and `AddBalance`.
// The number is widened because integer parameters are held as 64-bit values.
std::vector<TSqlParam> KeyParams(int accountNum)
{
    return {
        TSqlParam{"account_bank_num", static_cast<std::int64_t>(accountNum), TParamKind::Integer}};
}

} // namespace

const TDaoTable &TAccountBankFBDao::Table()
{
    // The one list of columns, built on first use. The key flag on the account number is what
    // makes `Read`, `Update` and `Delete` address a single account.
    static const TDaoTable table(
        "account_bank",
        model::TAccountBank::kClassInfo,
        {
            {"account_bank_num", "AccountBankNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"account_bank_name", "AccountBankName", TParamKind::String},
            {"account_bank_balance", "AccountBankBalance", TParamKind::Bcd},
            {"account_bank_cash_flag", "AccountBankCashFlag", TParamKind::Boolean},
            {"account_bank_no", "AccountBankNo", TParamKind::String},
            {"account_bank_branch_num", "AccountBankBranchNum", TParamKind::Integer},
            {"account_bank_enabled", "AccountBankEnabled", TParamKind::Boolean},
        });
    return table;
}

// Only a reference to the connection is kept, so the session must outlive this object.
TAccountBankFBDao::TAccountBankFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TAccountBank> TAccountBankFBDao::Read(int accountNum)
{
    return CastRecord<model::TAccountBank>(
        Table().Read(m_connection, {static_cast<std::int64_t>(accountNum)}));
}

// Returns the very object passed in, not a copy or a fresh read, so the result is valid only as
// long as the caller's record.
const model::TAccountBank &TAccountBankFBDao::Save(const model::TAccountBank &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TAccountBankFBDao::Update(const model::TAccountBank &record)
{
    Table().Update(m_connection, record);
}

void TAccountBankFBDao::SaveOrUpdate(const model::TAccountBank &record)
{
    if (Exists(record.AccountBankNum)) {
        // The guard applies from here to the end of this branch and so covers the `Update` below.
        // A direct call to `Update` runs without it.
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TAccountBankFBDao::Delete(const model::TAccountBank &record)
{
    Table().Delete(m_connection, record);
}

void TAccountBankFBDao::Refresh(std::unique_ptr<model::TAccountBank> &record)
{
    if (!record)
        return;
    // The number is taken from the old record before the assignment destroys it. Pointers into the
    // old record are invalid afterwards, and the result is null when the account is no longer
    // stored.
    record = Read(record->AccountBankNum);
}

std::unique_ptr<model::TAccountBankArray> TAccountBankFBDao::FindAll()
{
    return retail::ToArray<model::TAccountBankArray, model::TAccountBank>(
        Table().FindAll(m_connection));
}

bool TAccountBankFBDao::Exists(int accountNum)
{
    // The number is the key, so the count is 0 or 1.
    return Table().CountWhere(
               m_connection, "account_bank_num = :account_bank_num", KeyParams(accountNum))
           == 1;
}

std::unique_ptr<model::TAccountBankArray>
TAccountBankFBDao::FindBySystemBook(const std::string &bookCode)
{
    // The final `false` binds the book code untrimmed, so blanks in the argument take part in the
    // comparison.
    return retail::ToArray<model::TAccountBankArray, model::TAccountBank>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code",
                          {TSqlParam{"system_book_code", bookCode, TParamKind::String, false}}));
}

// The new balance is worked out from the row read here, not from a record the caller may have held
// for a while. With 100.00 stored and an amount of -30.00, 70.00 is written; a negative amount is
// thus a withdrawal.
void TAccountBankFBDao::AddBalance(int accountNum, double amount)
{
    if (accountNum == 0)
        return;
    std::unique_ptr<model::TAccountBank> account = Read(accountNum);
    if (!account)
        return;
    // Parameters are matched by name: the key comes first here although the statement mentions the
    // balance first.
    std::vector<TSqlParam> params = KeyParams(accountNum);
    params.push_back(
        TSqlParam{"account_bank_balance", account->AccountBankBalance + amount, TParamKind::Bcd});
    retail::ExecuteSql(m_connection,
                       "UPDATE account_bank SET account_bank_balance = :account_bank_balance "
                       "WHERE account_bank_num = :account_bank_num",
                       params);
}

std::shared_ptr<IAccountBankFBDao> CoAccountBankFBDao::Create(soci::session &connection,
                                                              const std::string &dbType)
{
    // The comparison is case-sensitive, so "firebird" gives null and callers must test the result.
    if (dbType == "Firebird")
        return std::make_shared<TAccountBankFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
