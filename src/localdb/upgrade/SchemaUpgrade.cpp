/*
 * Brings a shop database's schema up to date by running three routines of numbered steps, each
 * step being a list of checks and statements. A routine skips the steps recorded in batch_sql_log;
 * RunStep carries out the others in a transaction and records a step when it is done. A failed
 * step is logged, its open transaction is rolled back and the next step still runs, so it gets
 * another try at a later start. Catalogue queries on the same connection decide which statements
 * apply. Changing a column's domain is the hardest case: it may rebuild the column and its keys,
 * with commits in between.
 */
#include "localdb/upgrade/SchemaUpgrade.h"

#include "core/Exception.h"
#include "core/Codec.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/FbSession.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"

#include <soci/soci.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace localdb {

using upgrade::TUpgradeAction;
using upgrade::TUpgradeCheck;
using upgrade::TUpgradeStatement;

// The three dm_ domains must exist before this runs. The primary key refuses a second record of
// the same step.
const char *const kCreateBatchSqlLog =
    "CREATE TABLE batch_sql_log (sql_log_id dm_uuid NOT NULL, sql_log_text dm_text, "
    "sql_log_time dm_datetime NOT NULL, CONSTRAINT PK_BATCH_SQL_LOG PRIMARY KEY (sql_log_id))";

namespace {

const char kRoutineError[] = "数据库补丁执行错误";

// The catalogue keeps unquoted names in capitals, so names are raised before they are compared
// with it. Only a to z change; other bytes, such as those of multi-byte text, pass through
// untouched.
std::string UpperCased(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

//! The object an unchecked DROP statement removes, as the catalogue names it.
struct TDroppedObject
{
    enum Kind { None, Constraint, Index, Column } kind = None;
    std::string table;
    std::string name;
};

//! Recognises "ALTER TABLE t DROP CONSTRAINT c", "ALTER TABLE t DROP col" and
//! "DROP INDEX i"; anything else (DROP NOT NULL, DROP DEFAULT, ...) is not a drop of an object.
TDroppedObject DroppedObject(const std::string &sql)
{
    std::vector<std::string> words;
    std::string word;
    // The added blank closes the last word, which would otherwise never reach the list. The
    // semicolon counts as a separator, so "DROP INDEX i;" still gives three words.
    for (char c : sql + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
            if (!word.empty())
                words.push_back(UpperCased(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    TDroppedObject object;
    // The number of words tells the forms apart: "ALTER TABLE t DROP col" has five and "ALTER
    // TABLE t DROP CONSTRAINT c" six. A statement with more words, such as several drops joined by
    // commas, stays at None and is left to the engine.
    if (words.size() == 3 && words[0] == "DROP" && words[1] == "INDEX") {
        object.kind = TDroppedObject::Index;
        object.name = words[2];
    } else if (words.size() >= 5 && words[0] == "ALTER" && words[1] == "TABLE"
               && words[3] == "DROP") {
        object.table = words[2];
        if (words.size() == 6 && words[4] == "CONSTRAINT") {
            object.kind = TDroppedObject::Constraint;
            object.name = words[5];
        } else if (words.size() == 5 && words[4] != "CONSTRAINT") {
            object.kind = TDroppedObject::Column;
            object.name = words[4];
        }
    }
    return object;
}

//! True when the statement drops an object the catalogue does not have: there is
//! nothing to do, and the engine's refusal would only put a false ERROR in the log.
bool DropsAbsentObject(soci::session &session, const std::string &sql)
{
    const TDroppedObject object = DroppedObject(sql);
    switch (object.kind) {
    case TDroppedObject::None:
        return false;
    case TDroppedObject::Constraint:
        return !TShopDBPool::ConstraintExists(session, object.table, object.name);
    case TDroppedObject::Index:
        return !TShopDBPool::IndexExists(session, object.name);
    case TDroppedObject::Column:
        return !TShopDBPool::FieldExists(session, object.table, object.name);
    }
    return false;
}

//! Runs a routine inside its own handler: an error ends it and is logged, never raised.
template <class Work>
void Guarded(Work &&work)
{
    // What follows the failing point inside the work is given up, but the caller carries on.
    // Nested uses therefore decide how much one error can stop.
    try {
        work();
    } catch (...) {
        TShopDBPool::LogError(kRoutineError + core::MessageOf(std::current_exception()));
    }
}

// Engine type codes of RDB$FIELDS.RDB$FIELD_TYPE.
constexpr int kTypeChar = 14;
constexpr int kTypeVarchar = 37;
constexpr int kTypeBlob = 261;

// Holds what a rebuilt column needs to look like the old one: its place, its NOT NULL and its
// default, besides the type data that decides whether a rebuild is needed.
struct TColumnInfo
{
    int Type = 0;
    int Length = 0;   // characters, for text types
    int Position = 0; // 0-based
    bool NotNull = false;
    std::optional<std::string> Default; // the column's own "DEFAULT ..." clause
};

// Returns nothing when the table has no such column. Type and length come from the field
// definition behind the column, while position, null flag and default are the column's own.
std::optional<TColumnInfo>
ReadColumn(soci::session &session, const std::string &table, const std::string &field)
{
    TColumnInfo info;
    int nullFlag = 0;
    std::string defaultSource;
    // An indicator is bound for each result because SOCI raises an error when a NULL is fetched
    // without one, and several of these catalogue fields are often NULL.
    soci::indicator typeInd = soci::i_null, lengthInd = soci::i_null, positionInd = soci::i_null,
                    nullInd = soci::i_null, defaultInd = soci::i_null;
    const std::string t = UpperCased(table), f = UpperCased(field);
    bool found = false;
    try {
        soci::statement st =
            (session.prepare
                 << "SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, RF.RDB$FIELD_POSITION, "
                    "RF.RDB$NULL_FLAG, CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(2000)) "
                    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                    "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                    "WHERE RF.RDB$RELATION_NAME = :t AND RF.RDB$FIELD_NAME = :f",
             soci::into(info.Type, typeInd),
             soci::into(info.Length, lengthInd),
             soci::into(info.Position, positionInd),
             soci::into(nullFlag, nullInd),
             soci::into(defaultSource, defaultInd),
             soci::use(t, "t"),
             soci::use(f, "f"));
        // Declared after the statement, so it is destroyed before it; both are gone by the time
        // FinishAutoStatement runs below.
        const TStatementRelease release(st, session);
        found = st.execute(true);
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    if (!found)
        return std::nullopt;
    // The catalogue gives no character length for types that are not text; 0 stands for that.
    if (lengthInd != soci::i_ok)
        info.Length = 0;
    if (positionInd != soci::i_ok)
        info.Position = 0;
    // The catalogue leaves the flag NULL for a nullable column, so NULL and 0 both mean nullable.
    info.NotNull = nullInd == soci::i_ok && nullFlag != 0;
    // The stored source includes the keyword, for example "DEFAULT 0", so ChangeColumnDomain can
    // put it straight after SET. Blank text counts as no default.
    if (defaultInd == soci::i_ok && !core::TrimControl(defaultSource).empty())
        info.Default = std::string(core::TrimControl(defaultSource));
    return info;
}

// A domain is itself a row of RDB$FIELDS, found by its name. Only type and length are filled in;
// the other members keep their initial values and say nothing about the domain.
std::optional<TColumnInfo> ReadDomain(soci::session &session, const std::string &domain)
{
    TColumnInfo info;
    soci::indicator typeInd = soci::i_null, lengthInd = soci::i_null;
    const std::string d = UpperCased(domain);
    bool found = false;
    try {
        soci::statement st = (session.prepare << "SELECT RDB$FIELD_TYPE, RDB$CHARACTER_LENGTH "
                                                 "FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :d",
                              soci::into(info.Type, typeInd),
                              soci::into(info.Length, lengthInd),
                              soci::use(d, "d"));
        const TStatementRelease release(st, session);
        found = st.execute(true);
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    if (!found)
        return std::nullopt;
    if (lengthInd != soci::i_ok)
        info.Length = 0;
    return info;
}

bool IsText(int type)
{
    return type == kTypeChar || type == kTypeVarchar;
}

//! The engine changes a column's type in place except to or from a BLOB and except a
//! shorter text.
bool NeedsCopy(const TColumnInfo &from, const TColumnInfo &to)
{
    if (from.Type == kTypeBlob || to.Type == kTypeBlob)
        return true;
    // VARCHAR(50) to VARCHAR(20) needs a copy, VARCHAR(20) to VARCHAR(50) does not. Lengths are
    // compared only when both sides are text.
    return IsText(from.Type) && IsText(to.Type) && to.Length < from.Length;
}

// Runs a query with one text column and returns its rows in order. Parameters are bound by
// position, so the first fills :p1. A NULL becomes an empty string and still takes its place,
// which ForeignKey relies on when it counts its answers.
std::vector<std::string>
Strings(soci::session &session, const std::string &sql, const std::vector<std::string> &params)
{
    std::vector<std::string> out;
    try {
        std::string value;
        soci::indicator ind = soci::i_null;
        soci::statement st(session);
        const TStatementRelease release(st, session);
        st.exchange(soci::into(value, ind));
        // SOCI keeps references to the bound values; they belong to the caller's vector, which
        // outlives the statement.
        for (const std::string &param : params)
            st.exchange(soci::use(param));
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        // execute(true) already fetches the first row, so it is stored before the next fetch; a
        // test at the top of the loop would lose it.
        if (st.execute(true)) {
            do {
                out.push_back(ind == soci::i_ok ? std::string(core::TrimControl(value)) : "");
            } while (st.fetch());
        }
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return out;
}

// Two names A and B give "A, B"; an empty list gives an empty text.
std::string JoinedColumns(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

//! A key constraint as the statements that drop and add it again.
struct TConstraint
{
    std::string Drop;
    std::string Add;
};

// The order of the segments is part of a key over several columns, so they are read by position
// and the key is added again with the same order.
std::vector<std::string> IndexColumns(soci::session &session, const std::string &constraint)
{
    return Strings(session,
                   "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                   "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                   "WHERE C.RDB$CONSTRAINT_NAME = :p1 ORDER BY S.RDB$FIELD_POSITION",
                   {constraint});
}

std::string ConstraintTable(soci::session &session, const std::string &constraint)
{
    const auto tables = Strings(session,
                                "SELECT RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS "
                                "WHERE RDB$CONSTRAINT_NAME = :p1",
                                {constraint});
    return tables.empty() ? "" : tables.front();
}

// The type is pasted into the ADD statement, so it must be the SQL wording, PRIMARY KEY or UNIQUE.
// Both texts have to be built before the drop, because the catalogue rows they come from vanish
// with the constraint.
TConstraint KeyConstraint(soci::session &session, const std::string &name, const std::string &type)
{
    const std::string table = ConstraintTable(session, name);
    return {"ALTER TABLE " + table + " DROP CONSTRAINT " + name,
            "ALTER TABLE " + table + " ADD CONSTRAINT " + name + " " + type + " ("
                + JoinedColumns(IndexColumns(session, name)) + ")"};
}

TConstraint ForeignKey(soci::session &session, const std::string &name)
{
    // One query per column keeps the answers in a fixed order: the referenced key, the delete
    // rule, the update rule.
    std::vector<std::string> ref;
    for (const char *column : {"RDB$CONST_NAME_UQ", "RDB$DELETE_RULE", "RDB$UPDATE_RULE"})
        for (const std::string &value :
             Strings(session,
                     std::string("SELECT ") + column
                         + " FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :p1",
                     {name}))
            ref.push_back(value);
    const std::string table = ConstraintTable(session, name);
    std::string add = "ALTER TABLE " + table + " ADD CONSTRAINT " + name + " FOREIGN KEY ("
                      + JoinedColumns(IndexColumns(session, name)) + ")";
    // Fewer than three answers mean that the reference could not be read, and the text then ends
    // without its REFERENCES part.
    if (ref.size() == 3) {
        add += " REFERENCES " + ConstraintTable(session, ref[0]) + " ("
               + JoinedColumns(IndexColumns(session, ref[0])) + ")";
        // RESTRICT is what the catalogue shows when no rule was declared, so no clause is written
        // for it; a rule such as CASCADE is carried over.
        if (!ref[1].empty() && ref[1] != "RESTRICT")
            add += " ON DELETE " + ref[1];
        if (!ref[2].empty() && ref[2] != "RESTRICT")
            add += " ON UPDATE " + ref[2];
    }
    return {"ALTER TABLE " + table + " DROP CONSTRAINT " + name, add};
}

//! The key constraints over a column, with the foreign keys that refer to them, in the
//! order they must be dropped (the referring ones first); they are added in reverse.
std::vector<TConstraint>
ConstraintsOver(soci::session &session, const std::string &table, const std::string &field)
{
    std::vector<TConstraint> foreign, keys;
    const std::string t = UpperCased(table), f = UpperCased(field);
    const std::string over = "SELECT C.RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS C "
                             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                             "WHERE C.RDB$RELATION_NAME = :p1 AND S.RDB$FIELD_NAME = :p2 "
                             "AND C.RDB$CONSTRAINT_TYPE = ";
    // Holds foreign keys only. One that lies over the column and also refers to a key over it, as
    // a self-reference can, is met twice and would otherwise be dropped twice, the second time
    // with an error.
    std::set<std::string> seen;
    for (const char *type : {"PRIMARY KEY", "UNIQUE"}) {
        for (const std::string &name : Strings(session, over + "'" + type + "'", {t, f})) {
            keys.push_back(KeyConstraint(session, name, type));
            for (const std::string &referring :
                 Strings(session,
                         "SELECT RDB$CONSTRAINT_NAME FROM RDB$REF_CONSTRAINTS "
                         "WHERE RDB$CONST_NAME_UQ = :p1",
                         {name}))
                if (seen.insert(referring).second)
                    foreign.push_back(ForeignKey(session, referring));
        }
    }
    for (const std::string &name : Strings(session, over + "'FOREIGN KEY'", {t, f}))
        if (seen.insert(name).second)
            foreign.push_back(ForeignKey(session, name));
    // The engine refuses to drop a primary or unique key while a foreign key refers to it, hence
    // the keys at the end.
    foreign.insert(foreign.end(), keys.begin(), keys.end());
    return foreign;
}

// True lets the deeper actions that follow the check run. The checks only read, and they see the
// database as the earlier actions of the step have left it.
bool Holds(soci::session &session, const TUpgradeAction &action, const TUpgradeSettings &settings)
{
    using C = TUpgradeCheck;
    switch (action.Check) {
    case C::None:
        return true;
    case C::TableMissing:
        return !TShopDBPool::TableExists(session, action.Table);
    case C::FieldMissing:
        return !TShopDBPool::FieldExists(session, action.Table, action.Field);
    case C::FieldPresent:
        return TShopDBPool::FieldExists(session, action.Table, action.Field);
    case C::FieldNotNullable:
        // a missing column has nothing to make nullable
        return TShopDBPool::FieldExists(session, action.Table, action.Field)
               && !TShopDBPool::FieldIsNullable(session, action.Table, action.Field);
    case C::FieldHasDomain:
        return TShopDBPool::FieldHasDomain(session, action.Table, action.Field, action.Text);
    case C::FieldLacksDomain:
        // a missing column has no domain to change
        return TShopDBPool::FieldExists(session, action.Table, action.Field)
               && !TShopDBPool::FieldHasDomain(session, action.Table, action.Field, action.Text);
    case C::ForeignKeyPresent:
        return TShopDBPool::ForeignKeyExists(session, action.Table, action.Text);
    case C::IndexMissing:
        return !TShopDBPool::IndexExists(session, action.Text);
    case C::TenantInTempPaymentKeyList:
        // Without a tenant the answer is no, whatever the list holds; RunStep then leaves such a
        // step unrecorded.
        if (settings.NoTenant)
            return false;
        return std::find(settings.TempPaymentKeyTenants.begin(),
                         settings.TempPaymentKeyTenants.end(),
                         settings.TenantCode)
               != settings.TempPaymentKeyTenants.end();
    }
    return false;
}

} // namespace

bool StepApplied(TShopDBPool &pool, const std::string &stepId)
{
    soci::session &session = pool.GetConnection();
    int count = 0;
    try {
        session << "SELECT COUNT(*) FROM batch_sql_log WHERE sql_log_id = :id", soci::into(count),
            soci::use(stepId, "id");
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return count > 0;
}

std::set<std::string> RecordedStepIds(soci::session &session)
{
    std::set<std::string> ids;
    try {
        soci::rowset<std::string> rows =
            (session.prepare << "SELECT TRIM(sql_log_id) FROM batch_sql_log");
        // The trimmed text is what RunRoutine compares exactly with the step's id, so padding must
        // not remain.
        for (const std::string &id : rows)
            ids.insert(id);
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return ids;
}

// Reports failure by its result instead of an exception, so that RunStep can roll back and log in
// its usual way.
bool MarkStepApplied(TShopDBPool &pool,
                     const std::string &stepId,
                     const std::string &text,
                     const core::IClock *clock)
{
    // Stays null until the pool has handed out a connection, so the handler does not touch one
    // that was never obtained.
    soci::session *session = nullptr;
    try {
        session = &pool.GetConnection();
        // RunStep passes an empty text; a single blank replaces it, so the blob is written with at
        // least one byte.
        std::string memo(core::TrimControl(text));
        if (memo.empty())
            memo = " ";
        std::tm time = ToSociTime(clock ? clock->Now() : core::Now());
        {
            // The inner block closes the blob before the statement is finished.
            soci::blob blob(*session);
            blob.write(0, memo.data(), memo.size());
            *session << "INSERT INTO batch_sql_log (sql_log_id, sql_log_text, sql_log_time) "
                        "VALUES (:id, :text, :time)",
                soci::use(stepId, "id"), soci::use(blob, "text"), soci::use(time, "time");
        }
        FinishAutoStatement(*session, true);
        return true;
    } catch (...) {
        if (session)
            FinishAutoStatement(*session, false);
        return false;
    }
}

namespace {

//! The ids batch_sql_log holds; the log made first where the database has none. Nearly every
//! start finds it, so it is read before the catalogue is asked whether it is there.
std::set<std::string> RecordedLogOrNew(TShopDBPool &pool)
{
    try {
        return RecordedStepIds(pool.GetConnection());
    } catch (...) {
        // Only a missing table is a reason to go on and create it. Where the table exists the
        // first error had another cause and is raised again.
        if (TShopDBPool::TableExists(pool.GetConnection(), "batch_sql_log"))
            throw;
    }
    pool.ExecuteScriptSQL(kCreateBatchSqlLog, true);
    return RecordedStepIds(pool.GetConnection());
}

} // namespace

namespace upgrade {

// One such check anywhere among the actions, at whatever depth, makes the whole step depend on the
// tenant.
bool TestsTenant(std::span<const TUpgradeAction> actions)
{
    return std::any_of(actions.begin(), actions.end(), [](const TUpgradeAction &action) {
        return action.Check == TUpgradeCheck::TenantInTempPaymentKeyList;
    });
}

namespace {

// Walks the routines in the order they run and passes the predicate a step's actions, not its id.
// The ids come back in that same order.
template <class Keep>
std::vector<std::string> StepIdsWhere(Keep &&keep)
{
    std::vector<std::string> ids;
    for (const TUpgradeRoutine &routine : {Routine1(), Routine2(), Routine3()})
        for (const TUpgradeStep &step : routine.Steps)
            if (keep(routine.ActionsOf(step)))
                ids.emplace_back(step.Id);
    return ids;
}

} // namespace

std::vector<std::string> TenantStepIds()
{
    return StepIdsWhere([](std::span<const TUpgradeAction> actions) { return TestsTenant(actions); });
}

std::vector<std::string> AllStepIds()
{
    return StepIdsWhere([](std::span<const TUpgradeAction>) { return true; });
}

// Returns false at the first statement that fails and leaves the rollback to the caller. The
// in-place way makes no commit; the copying way calls commitPending several times, and each call
// ends the caller's transaction and opens another.
bool ChangeColumnDomain(TShopDBPool &pool,
                        const std::string &table,
                        const std::string &field,
                        const std::string &domain,
                        const std::function<bool()> &commitPending)
{
    soci::session &session = pool.GetConnection();
    const std::optional<TColumnInfo> column = ReadColumn(session, table, field);
    const std::optional<TColumnInfo> target = ReadDomain(session, domain);
    // A missing column or domain goes this way too: no keys are collected, and the ALTER statement
    // itself brings the engine's refusal.
    if (!column || !target || !NeedsCopy(*column, *target)) {
        // the engine changes no column under a key constraint: such keys are taken off
        // for the change and put back as they were
        const std::vector<TConstraint> constraints =
            column ? ConstraintsOver(session, table, field) : std::vector<TConstraint>{};
        for (const TConstraint &constraint : constraints)
            if (!pool.ExecuteSQL(constraint.Drop, true))
                return false;
        if (!pool.ExecuteSQL("ALTER TABLE " + table + " ALTER COLUMN " + field + " TYPE " + domain,
                             true))
            return false;
        // Reverse order puts primary and unique keys back before the foreign keys that refer to
        // them.
        for (auto it = constraints.rbegin(); it != constraints.rend(); ++it)
            if (!pool.ExecuteSQL(it->Add, true))
                return false;
        return true;
    }

    // The engine keeps the stored values of a column it cannot convert in place: move them
    // to a new column of the domain and put that one where the old one was. A value that
    // does not fit the new domain stops the change and leaves the column as it was.
    const std::string temp = "UPGRADE$COLUMN";
    // From here on, earlier actions of the step are committed and a later rollback no longer
    // undoes them.
    if (!commitPending())
        return false;
    // An attempt that broke off after its commit can leave the helper column behind; adding it
    // again would fail, so it goes first.
    if (TShopDBPool::FieldExists(session, table, temp)
        && (!pool.ExecuteSQL("ALTER TABLE " + table + " DROP " + temp, true) || !commitPending()))
        return false;
    // The new column has to be committed before the UPDATE below can use it.
    if (!pool.ExecuteSQL("ALTER TABLE " + table + " ADD " + temp + " " + domain, true)
        || !commitPending())
        return false;
    // The helper column is already committed, so a rollback would not remove it; it is dropped and
    // that is committed too. The result of this tidying is not needed, as the answer is false
    // either way.
    if (!pool.ExecuteSQL("UPDATE " + table + " SET " + temp + " = " + field, true)) {
        pool.ExecuteSQL("ALTER TABLE " + table + " DROP " + temp, true);
        commitPending();
        return false;
    }
    // positions may have gaps: the column goes back to its place among the others
    int before = 0;
    {
        const std::string t = UpperCased(table);
        try {
            // Catalogue positions start at 0 and the POSITION clause at 1. With columns at 0, 1
            // and 4 and the changed one at 4, two lie before it and it goes to position 3; using
            // the stored 4 would ignore the gap.
            session << "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :t "
                       "AND RDB$FIELD_POSITION < :p",
                soci::into(before), soci::use(t, "t"), soci::use(column->Position, "p");
        } catch (...) {
            FinishAutoStatement(session, false);
            throw;
        }
        FinishAutoStatement(session, true);
    }
    // Read while the old column is still in place, since the catalogue can describe its keys only
    // until they are dropped.
    const std::vector<TConstraint> constraints = ConstraintsOver(session, table, field);
    bool ok = true;
    // Once one statement fails, ok keeps all later ones from running. These drops and the exchange
    // of the columns are not committed here, so the caller can still roll them back together.
    for (const TConstraint &constraint : constraints)
        ok = ok && pool.ExecuteSQL(constraint.Drop, true);
    ok = ok && pool.ExecuteSQL("ALTER TABLE " + table + " DROP " + field, true)
         && pool.ExecuteSQL("ALTER TABLE " + table + " ALTER " + temp + " TO " + field, true)
         && pool.ExecuteSQL("ALTER TABLE " + table + " ALTER " + field + " POSITION "
                                + std::to_string(before + 1),
                            true);
    // Set only now that the copied values are in the column. The keys follow later, because a
    // primary key needs columns that are NOT NULL.
    if (ok && column->NotNull)
        ok = pool.ExecuteSQL("ALTER TABLE " + table + " ALTER " + field + " SET NOT NULL", true);
    if (ok && column->Default)
        ok = pool.ExecuteSQL(
            "ALTER TABLE " + table + " ALTER " + field + " SET " + *column->Default, true);
    for (auto it = constraints.rbegin(); ok && it != constraints.rend(); ++it)
        ok = pool.ExecuteSQL(it->Add, true);
    return ok;
}

// Skipped means already recorded, Applied done and recorded, Failed rolled back and logged,
// LeftOpen committed without a record. A rollback reaches back only to the step's last commit, so
// the checks in a step must cope with work that an earlier attempt has kept.
TStepResult RunStep(TShopDBPool &pool,
                    const std::string &stepId,
                    std::span<const TUpgradeAction> actions,
                    const TUpgradeSettings &settings)
{
    // Looked up in the table even though RunRoutine tests its own set, which also covers callers
    // that run a single step directly.
    if (StepApplied(pool, stepId))
        return TStepResult::Skipped;

    soci::session &session = pool.GetConnection();
    // Empty means that no transaction is open: after the last commit, or after a refused one. The
    // helpers below replace it as they commit.
    std::optional<TLocalTransaction> transaction(std::in_place, session);
    bool ddlPending = false;

    // The test matters after a refused commit, where the transaction is already gone and only the
    // message remains to be written.
    auto fail = [&](const std::string &why) {
        if (transaction)
            transaction->Rollback();
        TShopDBPool::LogError("数据库补丁[" + stepId + "]" + why
                              + "，已回滚，下次启动时重新执行。");
        return TStepResult::Failed;
    };
    // Commits what the step has done so far. With goOn a new transaction follows at once; without
    // it the step is at its end.
    auto commitAndGoOn = [&](bool goOn) -> bool {
        try {
            transaction->Commit();
        } catch (...) {
            // the engine applies DDL at commit: its refusal can only be seen here
            try {
                // An error of this rollback is swallowed, so that the refused commit stays the one
                // reported.
                session.rollback();
            } catch (...) {
            }
            transaction.reset();
            // The inner handler has ended by now, so the current exception is the commit's again.
            TShopDBPool::LogError("数据库补丁[" + stepId + "]提交失败："
                                  + core::MessageOf(std::current_exception()));
            return false;
        }
        transaction.reset();
        if (goOn)
            transaction.emplace(session);
        ddlPending = false;
        return true;
    };
    auto commit = [&] { return commitAndGoOn(true); };

    int skipBelow = INT_MAX; // actions deeper than this belong to a check that failed
    for (const TUpgradeAction &action : actions) {
        // If a check at depth 1 fails, the limit becomes 1 and actions at depth 2 or more are
        // passed over. The next action at depth 1 or 0 lifts the limit and is looked at normally.
        if (action.Depth > skipBelow)
            continue;
        skipBelow = INT_MAX;
        if (action.Check != TUpgradeCheck::None) {
            if (!Holds(session, action, settings))
                skipBelow = action.Depth;
            // An action with a check is a condition only; its statement kind is not looked at.
            continue;
        }
        bool ok = true;
        switch (action.Kind) {
        case TUpgradeStatement::None:
            break;
        case TUpgradeStatement::Sql:
            // Only unchecked drops are tested beforehand. Skipping one leaves ddlPending as it
            // was, as nothing was changed.
            if (action.Unchecked && DropsAbsentObject(session, action.Text)) {
                TShopDBPool::LogInfo(DroppedObject(action.Text).name + " 不存在，跳过");
                break;
            }
            ok = pool.ExecuteSQL(action.Text, true);
            ddlPending = true;
            break;
        case TUpgradeStatement::ChangeDomain:
            // Gets the committing helper, so the transaction may be another one on return, or
            // missing if a commit was refused.
            ok = ChangeColumnDomain(pool, action.Table, action.Field, action.Text, commit);
            ddlPending = true;
            break;
        case TUpgradeStatement::Run:
            // a data statement sees the step's DDL only once it is committed
            if (ddlPending && !commit())
                return fail("执行失败");
            ok = pool.ExecuteSQL(action.Text, true);
            break;
        }
        // Tested before the unchecked exemption: after a refused commit the step cannot go on,
        // even for an action whose own failure would be tolerated.
        if (!transaction)
            return fail("执行失败");
        // An unchecked action may fail; the step then goes on with the next one.
        if (!ok && !action.Unchecked)
            return fail("执行失败");
    }
    if (settings.NoTenant && TestsTenant(actions)) {
        // the till runs it again with its own tenant; what ran here stays
        if (!commitAndGoOn(false))
            return fail("执行失败");
        // Nothing is written to the log, so a later run with a tenant finds the step open.
        return TStepResult::LeftOpen;
    }
    // Written before the last commit, so that the record and the step's remaining work are
    // confirmed together. If it cannot be written, the step counts as failed.
    if (!MarkStepApplied(pool, stepId, "", settings.Clock))
        return fail("无法记录");
    if (!commitAndGoOn(false))
        return fail("执行失败");
    return TStepResult::Applied;
}

void RunRoutine(TShopDBPool &pool, const TUpgradeRoutine &routine, const TUpgradeSettings &settings)
{
    // one read of the log instead of a look-up per step: on an upgraded database every
    // step is recorded, and those look-ups were most of the start's database time
    std::set<std::string> recorded = RecordedStepIds(pool.GetConnection());
    RunRoutine(pool, routine, settings, recorded);
}

void RunRoutine(TShopDBPool &pool,
                const TUpgradeRoutine &routine,
                const TUpgradeSettings &settings,
                std::set<std::string> &recorded)
{
    // Testing the set first spares RunStep's query for recorded steps. Failed and LeftOpen ids
    // stay out of the set, and neither result stops the steps after it.
    for (const TUpgradeStep &step : routine.Steps)
        if (!recorded.contains(step.Id)
            && RunStep(pool, step.Id, routine.ActionsOf(step), settings) == TStepResult::Applied)
            recorded.insert(step.Id);
}

} // namespace upgrade

// Expects batch_sql_log to exist: without it the read of the log fails, and the error is logged
// with no step run.
void UpgradeSchema2(TShopDBPool &pool, const TUpgradeSettings &settings)
{
    Guarded([&] { upgrade::RunRoutine(pool, upgrade::Routine2(), settings); });
}

void UpgradeSchema3(TShopDBPool &pool, const TUpgradeSettings &settings)
{
    Guarded([&] { upgrade::RunRoutine(pool, upgrade::Routine3(), settings); });
}

void UpgradeSchema1(TShopDBPool &pool, const TUpgradeSettings &settings)
{
    Guarded([&] {
        // the log is read once for the three routines: each step a routine records is added
        // to what the later ones see, as a read of the log after it would find it
        std::set<std::string> recorded = RecordedLogOrNew(pool);
        // Has no handler of its own: an exception here leaves the outer block and the other two
        // routines do not run. Theirs are caught one by one, so an error in the second still lets
        // the third run.
        upgrade::RunRoutine(pool, upgrade::Routine1(), settings, recorded);
        Guarded([&] { upgrade::RunRoutine(pool, upgrade::Routine2(), settings, recorded); });
        Guarded([&] { upgrade::RunRoutine(pool, upgrade::Routine3(), settings, recorded); });
    });
}

} // namespace localdb
