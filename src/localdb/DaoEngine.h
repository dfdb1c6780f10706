// The data-access engine every table's DAO is built on: a column map from the
// table's columns to the fields of a generated record (through the record's
// field table), and the core operations (Read, Save, Update, SaveOrUpdate,
// Delete, Refresh, FindAll, Exists) plus finders, each one statement with every
// value a bound named parameter.
//
// Conventions, unless a column's flags say otherwise: texts are trimmed (every
// character up to the space) when bound and when read; Booleans are stored as
// -1 and 0 and read true for any number but 0, a NULL reads false; a NULL
// number or date reads 0; dates and date-times are bound as dates, whole seconds.
//
// An engine keeps nothing between calls but its column map and SQL texts, and the prepared
// statements of a session whose owner asked for them (EnableStatementCache). It opens
// no transaction: outside one a statement is committed when it ran (AutoCommit.h);
// inside the caller's transaction it joins it. Errors propagate unchanged.
#pragma once

#include "core/TDateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace soci {
class session;
class statement;
class row;
} // namespace soci

namespace model {
class TROComplexType;
struct TROClassInfo;
struct TROFieldInfo;
} // namespace model

namespace localdb {

//! How a column's value is bound and read.
enum class TParamKind {
    String,   //!< VARCHAR text
    Memo,     //!< BLOB text
    Integer,  //!< INTEGER or SMALLINT number
    Int64,    //!< BIGINT number
    Bcd,      //!< NUMERIC/DECIMAL/FLOAT, a Double in the record
    Boolean,  //!< SMALLINT -1/0, a Boolean in the record
    Date,     //!< DATE
    DateTime, //!< TIMESTAMP
    //! A TState field held in two columns, `<Column>_state_code` (its Code, an integer) and
    //! `<Column>_state_name` (its Name, trimmed text); the column map names the prefix only.
    State,
    //! BLOB read into a Binary field's stream (a NULL leaves the stream absent); the column
    //! is read only: the map marks it col::NotWritten.
    Binary,
};

//! Per-column rules (combine with |).
namespace col {
inline constexpr unsigned Key = 1u << 0;         //!< part of the key of Read/Update/Delete/Exists
inline constexpr unsigned NoTrimWrite = 1u << 1; //!< text bound as it is
inline constexpr unsigned NoTrimRead = 1u << 2;  //!< text read as it is
inline constexpr unsigned NotWritten = 1u << 3;  //!< left out of Save and Update
inline constexpr unsigned NotRead = 1u << 4;     //!< not selected, the field keeps its default
inline constexpr unsigned NullWhenNotPositive = 1u << 5; //!< number bound as NULL when <= 0
inline constexpr unsigned NullWhenZero = 1u << 6;        //!< number or date bound NULL when 0
inline constexpr unsigned NullReadsTrue = 1u << 7;       //!< a NULL Boolean reads true
inline constexpr unsigned NotUpdated = 1u << 8;          //!< left out of Update only
//! A NULL column leaves the field as it was (a Boolean that only a non-NULL value sets).
inline constexpr unsigned NullKeepsField = 1u << 9;
//! A text loses every single quote when written (a data rule of downloaded names and codes).
inline constexpr unsigned NoQuotes = 1u << 10;
//! Left out of Insert only. With NotUpdated on a second entry of the same column, a column is
//! bound one way by Insert and another by Update (mark one of the two NotRead).
inline constexpr unsigned NotInserted = 1u << 11;
//! A text empty after trimming is bound NULL; any other is bound as the other flags say
//! (with NoTrimWrite: as it is).
inline constexpr unsigned NullWhenBlank = 1u << 12;
//! A text wider than the column's Cut.Limit GBK bytes is bound as its first Cut.Keep bytes,
//! cut on a whole character (core::GbkHead).
inline constexpr unsigned CutHead = 1u << 13;
//! The same keeping the text's last Cut.Keep bytes (core::GbkTail).
inline constexpr unsigned CutTail = 1u << 14;
//! A State whose two columns are `<Column>_code`, a text column holding the code's digits (read
//! 0 when it holds no number), and `<Column>_name`.
inline constexpr unsigned StateCodeText = 1u << 15;
//! A secret of the row (a card password, an identity-card number): bound as every value is,
//! but shown as '***' in the diagnostic text of a failed write.
inline constexpr unsigned NotDumped = 1u << 16;
//! A NULL this column's rules bind (NullWhenZero and the like) is bound as the default the
//! schema gives the column when the column is NOT NULL; without this flag such a write is
//! refused (see TDaoTable::TWriter).
inline constexpr unsigned DefaultWhenNull = 1u << 17;
} // namespace col

//! The state a State column writes when the record's state is unset (no object, or code 0).
struct TStateValue
{
    int Code = 0;
    const char *Name = "";
};

//! The GBK byte cut of a CutHead or CutTail column: a text wider than Limit keeps Keep bytes.
struct TTextCut
{
    unsigned Limit = 0;
    unsigned Keep = 0;
};

struct TColumnDef
{
    const char *Column; //!< the column name (lower case, also the parameter name)
    const char *Field;  //!< the record's property
    TParamKind Kind;
    unsigned Flags = 0;
    //! State columns only: what an unset state is written as (the table's default).
    TStateValue UnsetState = {};
    //! CutHead and CutTail columns only: where the text is cut.
    TTextCut Cut = {};
};

//! A value given to a finder or as a key: bound as the parameter's column kind says.
using TSqlValue =
    std::variant<std::monostate, std::string, std::int64_t, double, core::TDateTime, bool>;
//! Named parameters of a finder; kinds follow the value (texts trimmed unless told).
struct TSqlParam
{
    std::string Name;
    TSqlValue Value;
    TParamKind Kind = TParamKind::String;
    bool Trim = true; //!< texts trimmed as every bound text is
};

using TRecordList = std::vector<std::unique_ptr<model::TROComplexType>>;

class TDaoTable
{
public:
    //! Raises core::Exception when a field is missing from the record class or its kind does
    //! not fit the column's (a mistake in the map, found by the first test that uses it).
    TDaoTable(std::string table,
              const model::TROClassInfo &recordClass,
              std::vector<TColumnDef> columns,
              std::string findAllOrderBy = {});
    ~TDaoTable();

    const std::string &Table() const { return m_table; }
    const model::TROClassInfo &RecordClass() const { return *m_class; }
    //! The map's entries in order, each once (for statements written by hand beside the map's
    //! own, and for maps derived from this one).
    std::vector<TColumnDef> Columns() const;

    //! The key values of a record, in key-column order.
    std::vector<TSqlValue> KeyOf(const model::TROComplexType &record) const;
    //! The record's key as the statements bind it, "column=literal" pairs (for the log and
    //! error texts; a col::NotDumped key shows as '***').
    std::string KeyText(const model::TROComplexType &record) const;

    //! The first row of the key, or null.
    std::unique_ptr<model::TROComplexType> Read(soci::session &session,
                                                const std::vector<TSqlValue> &key) const;
    void Save(soci::session &session, const model::TROComplexType &record) const;
    //! The number of rows changed (0 when no row has the record's key).
    std::int64_t Update(soci::session &session, const model::TROComplexType &record) const;
    //! Exists on the record's key, then Update or Save; an Update that then changes no row
    //! (the row went, or the key binds otherwise than Exists found it) raises EDatabaseError.
    void SaveOrUpdate(soci::session &session, const model::TROComplexType &record) const;
    void Delete(soci::session &session, const model::TROComplexType &record) const;
    void DeleteKey(soci::session &session, const std::vector<TSqlValue> &key) const;
    //! Reads the record's row again; the record becomes null when the row is gone.
    void Refresh(soci::session &session, std::unique_ptr<model::TROComplexType> &record) const;
    TRecordList FindAll(soci::session &session) const;
    //! At least one row has the key.
    bool Exists(soci::session &session, const std::vector<TSqlValue> &key) const;

    //! Whole rows selected by `where` (the text after WHERE, with ":name" parameters, and an
    //! optional ORDER BY; or only "ORDER BY ..."); empty `where` selects every row.
    TRecordList FindWhere(soci::session &session,
                          std::string_view where,
                          const std::vector<TSqlParam> &params) const;
    //! Whole rows of a hand-written FROM clause (joins, WHERE, ORDER BY, ROWS): the statement
    //! selects the map's read columns of this table only, each prefixed with `alias` (the
    //! table's name or alias as the clause names it), so the joined tables add no column.
    TRecordList FindFrom(soci::session &session,
                         std::string_view fromClause,
                         const std::vector<TSqlParam> &params,
                         std::string_view alias,
                         bool distinct = false) const;
    //! As FindFrom, with integer columns of the joined tables selected after the map's columns
    //! (full names, "SALE_ITEM.ITEM_GRADE_NUM"); `extras` gets each row's values in that
    //! order, a NULL as 0.
    TRecordList FindFromWith(soci::session &session,
                             std::string_view fromClause,
                             const std::vector<TSqlParam> &params,
                             std::string_view alias,
                             const std::vector<std::string> &extraColumns,
                             std::vector<std::vector<std::int64_t>> &extras) const;
    //! DELETE FROM table WHERE where.
    void DeleteWhere(soci::session &session,
                     std::string_view where,
                     const std::vector<TSqlParam> &params) const;
    //! SELECT COUNT(*) AS RECORD_COUNT FROM table WHERE where.
    std::int64_t CountWhere(soci::session &session,
                            std::string_view where,
                            const std::vector<TSqlParam> &params) const;

    //! The SQL texts of the core operations.
    std::string SelectSql(std::string_view where = {}) const;
    //! The read columns, comma-separated, each with "alias." in front when one is given.
    std::string ColumnList(std::string_view alias = {}) const;
    //! The read columns in ColumnList's order, each with the kind its value is read as.
    std::vector<std::pair<std::string, TParamKind>> ReadColumns() const;
    const std::string &InsertSql() const { return m_insertSql; }
    const std::string &UpdateSql() const { return m_updateSql; }
    const std::string &DeleteSql() const { return m_deleteSql; }
    const std::string &ExistsSql() const { return m_existsSql; }

    //! One prepared INSERT (or UPDATE) for many records: bulk stores prepare once and
    //! write each record with Write; one-off Save and Update use the same path.
    //!
    //! What the database's catalogue says of the table's columns is read once, when the
    //! writer is made (and kept with the session's prepared statements), and every record is
    //! checked against it before its statement runs:
    //! - a NULL for a NOT NULL column is refused with EDatabaseError naming the table and the
    //!   column (the driver would send such a column no NULL but an undefined number), unless
    //!   the map marks the column col::DefaultWhenNull and the schema gives it a default, which
    //!   is then bound; nothing of the record is written;
    //! - a text longer than its column (in characters: the database is UTF8) is cut after the
    //!   column's last whole character, with one WARN line naming the table, the column, the
    //!   row's key and both lengths. Key columns are never cut: the database refuses them.
    class TWriter
    {
    public:
        enum class TMode { Insert, Update };
        TWriter(const TDaoTable &table, soci::session &session, TMode mode);
        //! An INSERT that also writes columns the record has no field for, each the same
        //! value for every record (a download's time stamp).
        TWriter(const TDaoTable &table, soci::session &session, std::vector<TSqlParam> fixed);
        //! An INSERT or UPDATE that also sets columns without a record field, as above (the
        //! fixed columns of an UPDATE come after the record's, before the key).
        TWriter(const TDaoTable &table,
                soci::session &session,
                TMode mode,
                std::vector<TSqlParam> fixed);
        ~TWriter();
        TWriter(const TWriter &) = delete;
        TWriter &operator=(const TWriter &) = delete;
        //! Runs the statement for the record; the number of rows it changed.
        std::int64_t Write(const model::TROComplexType &record);
        //! Runs the statement for the record without asking the database how many rows it
        //! changed (a question of its own per row): for writers whose callers never look.
        void Run(const model::TROComplexType &record);
        //! A new value of the index-th fixed column for the rows that follow (a running number).
        void SetFixed(std::size_t index, const TSqlValue &value);
        //! The statement Write runs for the record, its values as SQL literals: readable
        //! diagnostics only, never run.
        std::string SqlText(const model::TROComplexType &record) const;

    private:
        struct TState;
        std::unique_ptr<TState> m_state;
    };

    //! The prepared counterpart of DeleteWhere: one DELETE prepared once and run for many
    //! values (the parameters' names and kinds are fixed; each Run gives their values).
    class TDeleter
    {
    public:
        TDeleter(const TDaoTable &table,
                 soci::session &session,
                 std::string_view where,
                 std::vector<TSqlParam> params);
        ~TDeleter();
        TDeleter(const TDeleter &) = delete;
        TDeleter &operator=(const TDeleter &) = delete;
        void Run(const std::vector<TSqlValue> &values);
        //! The DELETE with the values as SQL literals, for diagnostics.
        std::string SqlText(const std::vector<TSqlValue> &values) const;

    private:
        struct TState;
        std::unique_ptr<TState> m_state;
    };

    //! The prepared counterpart of FindWhere: one SELECT of the map's read columns prepared
    //! once and run for many values (the parameters' names and kinds are fixed; each Run gives
    //! their values). Preparing is the dear part of a statement with many parameters, so a
    //! batch read runs its chunks through one finder. Use it inside one transaction and destroy
    //! it before that transaction ends (its BLOB columns live in the transaction).
    class TFinder
    {
    public:
        TFinder(const TDaoTable &table,
                soci::session &session,
                std::string_view where,
                std::vector<TSqlParam> params);
        ~TFinder();
        TFinder(const TFinder &) = delete;
        TFinder &operator=(const TFinder &) = delete;
        TRecordList Run(const std::vector<TSqlValue> &values);

    private:
        struct TState;
        std::unique_ptr<TState> m_state;
        const model::TROClassInfo *m_class = nullptr;
    };

    struct TColumn; // a column with its resolved field

private:
    TRecordList Select(soci::session &session,
                       const std::string &sql,
                       const std::vector<TSqlParam> &params,
                       bool firstOnly,
                       std::size_t extraCount = 0,
                       std::vector<std::vector<std::int64_t>> *extras = nullptr) const;
    std::vector<TSqlParam> KeyParams(const std::vector<TSqlValue> &key) const;

    std::string m_table;
    const model::TROClassInfo *m_class;
    std::vector<TColumn> m_columns;
    std::string m_orderBy;
    std::string m_keyWhere;
    std::string m_insertSql;
    std::string m_updateSql;
    std::string m_deleteSql;
    std::string m_existsSql;
};

//! While it lives, the next record Update the engine runs on the session must change a row:
//! one that changes none raises EDatabaseError naming the table and the key. A DAO's
//! SaveOrUpdate holds one around the Update it runs after Exists found the row, so that an
//! Update whose key misses is never silently nothing.
class TUpdateMustFindRow
{
public:
    explicit TUpdateMustFindRow(const soci::session &session);
    ~TUpdateMustFindRow();
    TUpdateMustFindRow(const TUpdateMustFindRow &) = delete;
    TUpdateMustFindRow &operator=(const TUpdateMustFindRow &) = delete;

private:
    const soci::session &m_session;
    bool m_outer = false; //!< false when an outer one already waits on the session
};

//! Runs a hand-written SELECT with its named parameters and hands each result row to `visit`
//! in order (read its columns by name through TFieldList); finished as AutoCommit.h says. For
//! readers whose rows no column map fits (rules that depend on the row's own values, one-off
//! aggregates). The statement must select no BLOB column.
void ForEachRow(soci::session &session,
                const std::string &sql,
                const std::vector<TSqlParam> &params,
                const std::function<void(const soci::row &)> &visit);

//! Runs a hand-written write statement (UPDATE, DELETE) with its named parameters, memo
//! parameters included; finished as AutoCommit.h says. The number of rows it changed.
//!
//! Its values are checked as the writer's are, on the statement's own description of its
//! parameters, before it runs: a NULL for a NOT NULL column is refused with the writer's
//! EDatabaseError, and a text longer than its column (in characters) is refused with an
//! EDatabaseError "文本超过字段长度: 表[T] 字段[C] 文本长度[n] 字段长度[m]" (a hand-written
//! statement has no row key to name in a warning, so nothing is cut). The column named is the
//! one the parameter is written to or compared with in the text. Nothing is written then.
std::int64_t RunWrite(soci::session &session,
                      const std::string &sql,
                      const std::vector<TSqlParam> &params);

//! Runs a hand-written SELECT of one value (an aggregate such as MAX or a single column) with
//! its named parameters, on the session's prepared statement of it as every engine call does;
//! the first row's value, or nothing for NULL or no row. Finished as AutoCommit.h says.
std::optional<std::int64_t> ReadOneNumber(soci::session &session,
                                          const std::string &sql,
                                          const std::vector<TSqlParam> &params);
//! The same for a text value, as stored (not trimmed).
std::optional<std::string> ReadOneText(soci::session &session,
                                       const std::string &sql,
                                       const std::vector<TSqlParam> &params);

//! Keeps the session's prepared statements between the engine's calls (all but those with BLOB
//! parameters; a statement run again is not prepared again). The owner of the session turns it
//! on and turns it off before the session closes; a change of the tables' definitions on the
//! session clears it first.
void EnableStatementCache(const soci::session &session);
//! Drops the session's prepared statements and keeps the cache on (before a change of tables).
void ClearStatementCache(const soci::session &session);
//! Drops the session's prepared statements and turns the cache off.
void DisableStatementCache(const soci::session &session);

//! While it lives, the statements run on the session read in one transaction and end none of
//! their own, for a reader of several tables (an order with its lines and payments). Outside
//! an explicit transaction, on a session with the statement cache, that is the session's read
//! transaction: read only, each statement reading the rows committed when it runs, kept open
//! from one read to the next, so that a read starts and ends no transaction of its own. On
//! another session it is the automatic transaction, ended once by Finish. Inside an explicit
//! transaction it does nothing. Only for statements that read: the read transaction refuses a
//! write. Without Finish (an error) the read transaction is ended, or the automatic one rolled
//! back.
class TReadTogether
{
public:
    explicit TReadTogether(soci::session &session);
    ~TReadTogether();
    TReadTogether(const TReadTogether &) = delete;
    TReadTogether &operator=(const TReadTogether &) = delete;

    void Finish();
    //! The statements run in the session's read transaction.
    bool Shared() const { return m_mode == TMode::Shared; }

private:
    enum class TMode { Joined, Grouped, Shared };
    void End(bool succeeded);

    soci::session &m_session;
    TMode m_mode = TMode::Joined;
    unsigned long long m_saved = 0; //!< the session's own transaction while the read runs
};

//! Runs `read` (statements that only read) as TReadTogether says and hands back its result. A
//! read that fails in the session's read transaction runs once more the ordinary way, each
//! statement in a transaction of its own: under a transaction that reads committed rows, the
//! BLOB of a row another connection changed just then may be gone before it is read.
template <class Read>
auto ReadTogether(soci::session &session, Read &&read)
{
    bool shared = false;
    try {
        TReadTogether together(session);
        shared = together.Shared();
        auto result = read();
        together.Finish();
        return result;
    } catch (...) {
        if (!shared)
            throw;
    }
    return read();
}

//! Removes every character up to and including the space from both ends.
std::string TrimBlanks(std::string_view text);

} // namespace localdb
