#include "localdb/DaoEngine.h"

#include "core/Exception.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/FbSession.h"
#include "localdb/FailureDump.h"
#include "localdb/FieldList.h"
#include "localdb/StatementsMade.h"
#include "localdb/LocalService.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"
#include "model/runtime/TText.h"
#include "model/state.h"

#include <atomic>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <cstdint>
#include <cstdio>
#include <charconv>
#include <ctime>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace localdb {

struct TDaoTable::TColumn
{
    TColumnDef Def;
    const model::TROFieldInfo *Field;
    //! The SQL column (a State column's prefix plus "_state_code" or "_state_name").
    std::string Name;
    //! How the column's slot is bound (a State column's parts: Integer and String).
    TParamKind Kind;
    //! 0 for a plain column; for the two columns of a State field: 1 the code, 2 the name.
    int StatePart = 0;

    bool Has(unsigned flag) const { return (Def.Flags & flag) != 0; }
};

// A named namespace, not the anonymous one: the states of TDaoTable's writer, deleter and finder,
// classes of the header, keep slots as members.
namespace dao_slots {

//! One bound value or one read column, kept at a fixed address while its statement lives.
struct TSlot
{
    TParamKind Kind = TParamKind::String;
    std::string Text;
    int Integer = 0;
    long long Big = 0;
    double Number = 0;
    std::tm Time{};
    std::unique_ptr<soci::blob> Blob;
    bool FirebirdBlob = false; //!< Blob is the Firebird backend's (its handle can be closed)
    soci::indicator Ind = soci::i_ok;
};

//! Frees the engine's statements as ReleaseStatement says before destroying them: a statement
//! kept on a connection the engine ended must not raise from its destructor.
struct TStatementDeleter
{
    soci::session *Session = nullptr;
    void operator()(soci::statement *statement) const noexcept
    {
        if (Session)
            ReleaseStatement(*statement, *Session);
        delete statement;
    }
};

//! A statement of the engine, prepared on the session it names.
using TOwnedStatement = std::unique_ptr<soci::statement, TStatementDeleter>;

//! The statements the engine has made in this process (each is prepared once made).
std::atomic<std::uint64_t> g_statementsMade{0};

TOwnedStatement NewStatement(soci::session &session)
{
    g_statementsMade.fetch_add(1, std::memory_order_relaxed);
    return TOwnedStatement(new soci::statement(session), TStatementDeleter{&session});
}

} // namespace dao_slots

// What the catalogue says of a table's columns, and the write rules a writer takes from it once
// for its statement (named, as the slots are: the writer's state keeps them as members).
namespace dao_columns {

struct TColumnFacts
{
    unsigned CharLength = 0; //!< the characters a text column holds; 0 for any other column
    bool NotNull = false;
    std::optional<TSqlValue> Default; //!< the schema's default, when it is a plain literal
};

//! The columns of one table by their upper-case names.
using TTableFacts = std::unordered_map<std::string, TColumnFacts>;

//! The checks of one bound column of a writer's statement.
struct TWriteCheck
{
    unsigned CharLength = 0; //!< cut a longer text to this many characters (0: never)
    bool NotNull = false;
    const TSqlValue *Default = nullptr; //!< bound in place of a NULL (col::DefaultWhenNull)
};

} // namespace dao_columns

namespace {

using dao_slots::NewStatement;
using dao_slots::TOwnedStatement;
using dao_slots::TSlot;
using model::TFieldKind;

bool Fits(TParamKind kind, TFieldKind field)
{
    switch (kind) {
    case TParamKind::String:
        // a 64-bit number kept as its decimal text (read 0 when the text is no number)
        return field == TFieldKind::String || field == TFieldKind::Text || field == TFieldKind::Int64;
    case TParamKind::Memo:
        return field == TFieldKind::String || field == TFieldKind::Text;
    case TParamKind::Integer:
    case TParamKind::Int64:
        return field == TFieldKind::Integer || field == TFieldKind::Int64;
    case TParamKind::Bcd:
        return field == TFieldKind::Double;
    case TParamKind::Boolean:
        return field == TFieldKind::Boolean;
    case TParamKind::Date:
    case TParamKind::DateTime:
        return field == TFieldKind::DateTime;
    case TParamKind::State:
        return false; // checked by IsStateField
    case TParamKind::Binary:
        return field == TFieldKind::Binary;
    }
    return false;
}

bool IsStateField(const model::TROFieldInfo &field)
{
    return field.Kind == TFieldKind::Record && field.DeclaredClass == &model::TState::kClassInfo;
}

std::tm ToTm(core::TDateTime value, bool dateOnly)
{
    std::tm tm = ToSociTime(value);
    if (dateOnly)
        tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return tm;
}

core::TDateTime FromTm(const std::tm &tm)
{
    return core::EncodeDateTime(
        tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}

void SetBlobText(TSlot &slot, const std::string &text)
{
    slot.Blob->trim(0);
    if (!text.empty())
        slot.Blob->write(0, text.data(), text.size());
}

std::string BlobText(soci::blob &blob)
{
    std::string text(blob.get_len(), '\0');
    if (!text.empty())
        blob.read(0, text.data(), text.size());
    return text;
}

//! The text of a BLOB a row was fetched into, its handle closed once it is read: a statement
//! kept for later runs then holds nothing that lives in the transaction it ran in (a handle
//! left open would be closed by the next row's fetch, after that transaction has ended).
std::string FetchedBlobText(TSlot &slot)
{
    const auto close = [&slot] {
        if (!slot.FirebirdBlob)
            return;
        auto *fetched = static_cast<soci::firebird_blob_backend *>(slot.Blob->get_backend());
        if (fetched->bhp_ != 0) {
            ISC_STATUS_ARRAY status;
            // a handle the engine refuses to close goes with its transaction (or with the
            // connection it ended): left here, the blob's destructor would raise
            (void)isc_close_blob(status, &fetched->bhp_);
            fetched->bhp_ = 0;
        }
    };
    try {
        std::string text = BlobText(*slot.Blob);
        close();
        return text;
    } catch (...) {
        close();
        throw;
    }
}

void PrepareSlot(TSlot &slot, TParamKind kind, soci::session &session)
{
    slot.Kind = kind;
    if (kind == TParamKind::Memo || kind == TParamKind::Binary) {
        slot.Blob = std::make_unique<soci::blob>(session);
        slot.FirebirdBlob = session.get_backend_name() == "firebird";
    }
}

void ExchangeUse(soci::statement &st, TSlot &slot, const std::string &name)
{
    switch (slot.Kind) {
    case TParamKind::String:
        st.exchange(soci::use(slot.Text, slot.Ind, name));
        break;
    case TParamKind::Memo:
        st.exchange(soci::use(*slot.Blob, slot.Ind, name));
        break;
    case TParamKind::Integer:
    case TParamKind::Boolean:
        st.exchange(soci::use(slot.Integer, slot.Ind, name));
        break;
    case TParamKind::Int64:
        st.exchange(soci::use(slot.Big, slot.Ind, name));
        break;
    case TParamKind::Bcd:
        st.exchange(soci::use(slot.Number, slot.Ind, name));
        break;
    case TParamKind::Date:
    case TParamKind::DateTime:
        st.exchange(soci::use(slot.Time, slot.Ind, name));
        break;
    case TParamKind::State:
        throw core::Exception("A state is bound as its two columns");
    case TParamKind::Binary:
        throw core::Exception("A binary column is read only");
    }
}

void ExchangeInto(soci::statement &st, TSlot &slot)
{
    switch (slot.Kind) {
    case TParamKind::String:
        st.exchange(soci::into(slot.Text, slot.Ind));
        break;
    case TParamKind::Memo:
        st.exchange(soci::into(*slot.Blob, slot.Ind));
        break;
    case TParamKind::Integer:
    case TParamKind::Boolean:
        st.exchange(soci::into(slot.Integer, slot.Ind));
        break;
    case TParamKind::Int64:
        st.exchange(soci::into(slot.Big, slot.Ind));
        break;
    case TParamKind::Bcd:
        st.exchange(soci::into(slot.Number, slot.Ind));
        break;
    case TParamKind::Date:
    case TParamKind::DateTime:
        st.exchange(soci::into(slot.Time, slot.Ind));
        break;
    case TParamKind::State:
        throw core::Exception("A state is read as its two columns");
    case TParamKind::Binary:
        st.exchange(soci::into(*slot.Blob, slot.Ind));
        break;
    }
}

//! A finder's or key's value into a slot of the given kind.
void SetSlotValue(TSlot &slot, const TSqlValue &value, bool trim)
{
    slot.Ind = soci::i_ok;
    if (std::holds_alternative<std::monostate>(value)) {
        slot.Ind = soci::i_null;
        return;
    }
    auto asInt = [&]() -> std::int64_t {
        if (auto v = std::get_if<std::int64_t>(&value))
            return *v;
        if (auto v = std::get_if<bool>(&value))
            return *v ? -1 : 0;
        if (auto v = std::get_if<double>(&value))
            return static_cast<std::int64_t>(*v);
        if (auto v = std::get_if<std::string>(&value))
            return std::stoll(*v);
        throw core::Exception("A date is no number");
    };
    switch (slot.Kind) {
    case TParamKind::String:
    case TParamKind::Memo: {
        std::string text;
        if (auto v = std::get_if<std::string>(&value))
            text = *v;
        else if (auto n = std::get_if<std::int64_t>(&value))
            text = std::to_string(*n);
        else
            throw core::Exception("A text parameter needs a text");
        text = trim ? TrimBlanks(text) : text;
        if (slot.Kind == TParamKind::Memo)
            SetBlobText(slot, text);
        else
            slot.Text = std::move(text);
        break;
    }
    case TParamKind::Integer:
        slot.Integer = static_cast<int>(asInt());
        break;
    case TParamKind::Boolean: {
        const bool b = std::holds_alternative<bool>(value) ? std::get<bool>(value) : asInt() != 0;
        slot.Integer = b ? -1 : 0;
        break;
    }
    case TParamKind::Int64:
        slot.Big = asInt();
        break;
    case TParamKind::Bcd:
        if (auto v = std::get_if<double>(&value))
            slot.Number = *v;
        else
            slot.Number = static_cast<double>(asInt());
        break;
    case TParamKind::Date:
    case TParamKind::DateTime:
        if (auto v = std::get_if<core::TDateTime>(&value))
            slot.Time = ToTm(*v, slot.Kind == TParamKind::Date);
        else
            throw core::Exception("A date parameter needs a date");
        break;
    case TParamKind::State:
    case TParamKind::Binary:
        throw core::Exception("A state or binary column is no parameter value");
    }
}

//! The finder's or key's parameters bound to the statement, one slot each (the slots must
//! outlive the statement's execution).
void BindParams(soci::statement &st,
                std::vector<TSlot> &slots,
                const std::vector<TSqlParam> &params,
                soci::session &session)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        PrepareSlot(slots[i], params[i].Kind, session);
        SetSlotValue(slots[i], params[i].Value, params[i].Trim);
        ExchangeUse(st, slots[i], params[i].Name);
    }
}

// --- the session's prepared statements ----------------------------------------------------
//
// Preparing is the dear part of a short statement on the embedded engine (a settlement runs
// the same INSERT for every line, a download the same for every row). A session whose owner
// turned the cache on keeps each statement the engine prepared, under its SQL text and the
// kinds of its slots, and runs it again with new values. A SELECT keeps its BLOB columns too
// (each fetched blob is closed as soon as it is read); statements with BLOB parameters are
// left out: the blob objects they write live in the transaction that made them.

//! One prepared statement with the slots it is bound to.
struct TCachedStatement
{
    std::vector<TSlot> Into;
    std::vector<TSlot> Use;
    TOwnedStatement Statement;
    bool Busy = false;
};

struct TSessionStatements
{
    std::unordered_map<std::string, std::unique_ptr<TCachedStatement>> Statements;
    //! One-off writers by table and mode ("I" or "U" after the table's address).
    std::unordered_map<std::string, std::unique_ptr<TDaoTable::TWriter>> Writers;
    //! The catalogue's columns by upper-case table name (dropped with the statements when the
    //! tables change).
    std::unordered_map<std::string, std::shared_ptr<const dao_columns::TTableFacts>> Facts;
    //! The session's read transaction (TReadTogether), 0 until a read needs it. Ended with
    //! the cache: before the tables change and before the session closes.
    isc_tr_handle ReadTransaction = 0;

    TSessionStatements() = default;
    TSessionStatements(const TSessionStatements &) = delete;
    TSessionStatements &operator=(const TSessionStatements &) = delete;
    ~TSessionStatements() { EndReadTransaction(); }

    void EndReadTransaction()
    {
        if (!ReadTransaction)
            return;
        ISC_STATUS_ARRAY status;
        // It changed nothing: a commit that fails leaves nothing behind either, once it is
        // rolled back; one the engine cannot roll back it ended with its connection, and a
        // handle left here would keep the connection from closing.
        if (isc_commit_transaction(status, &ReadTransaction)
            && isc_rollback_transaction(status, &ReadTransaction))
            ReadTransaction = 0;
    }
};

std::mutex g_cacheMutex;
std::unordered_map<const soci::session *, std::unique_ptr<TSessionStatements>> g_caches;

TSessionStatements *CacheOf(const soci::session &session)
{
    std::lock_guard lock(g_cacheMutex);
    auto it = g_caches.find(&session);
    return it == g_caches.end() ? nullptr : it->second.get();
}

bool HasBlob(TParamKind kind)
{
    return kind == TParamKind::Memo || kind == TParamKind::Binary;
}

//! The cache key of a statement: its text and the kinds of its slots.
std::string StatementKey(const std::string &sql,
                         const std::vector<TParamKind> &into,
                         const std::vector<TSqlParam> &params,
                         bool &cacheable)
{
    std::string key = sql;
    key += '\x1f';
    for (TParamKind kind : into)
        key += static_cast<char>('a' + static_cast<int>(kind));
    key += '\x1f';
    for (const TSqlParam &p : params) {
        key += static_cast<char>('a' + static_cast<int>(p.Kind));
        cacheable = cacheable && !HasBlob(p.Kind);
    }
    return key;
}

//! Runs `run(statement)` on the session's prepared statement of `sql` with slots of the given
//! kinds, preparing it first when the session has none (or when it is in use); the parameters'
//! values are set before each run. A statement that failed is not kept.
template <class Run>
auto WithPreparedStatement(soci::session &session,
                           const std::string &sql,
                           const std::vector<TParamKind> &into,
                           const std::vector<TSqlParam> &params,
                           Run &&run)
{
    auto prepare = [&](TCachedStatement &st) {
        st.Into.resize(into.size());
        st.Use.resize(params.size());
        st.Statement = NewStatement(session);
        for (std::size_t i = 0; i < into.size(); ++i) {
            PrepareSlot(st.Into[i], into[i], session);
            ExchangeInto(*st.Statement, st.Into[i]);
        }
        BindParams(*st.Statement, st.Use, params, session);
        st.Statement->alloc();
        st.Statement->prepare(sql);
        st.Statement->define_and_bind();
    };
    auto setValues = [&](TCachedStatement &st) {
        for (std::size_t i = 0; i < params.size(); ++i)
            SetSlotValue(st.Use[i], params[i].Value, params[i].Trim);
    };
    TSessionStatements *cache = CacheOf(session);
    bool cacheable = cache != nullptr;
    const std::string key = cacheable ? StatementKey(sql, into, params, cacheable) : std::string();
    if (!cacheable) {
        TCachedStatement once;
        prepare(once);
        return run(once);
    }
    std::unique_ptr<TCachedStatement> &held = cache->Statements[key];
    if (held && held->Busy) {
        TCachedStatement once;
        prepare(once);
        return run(once);
    }
    try {
        if (!held) {
            auto fresh = std::make_unique<TCachedStatement>();
            prepare(*fresh);
            held = std::move(fresh);
        } else {
            setValues(*held);
        }
        TCachedStatement &st = *held;
        st.Busy = true;
        struct TRelease
        {
            TCachedStatement &St;
            ~TRelease() { St.Busy = false; }
        } release{st};
        return run(st);
    } catch (...) {
        cache->Statements.erase(key);
        throw;
    }
}

void *FieldOf(const model::TROFieldInfo &field, const model::TROComplexType &record)
{
    // the access functions take the record as non-const; writes only read through it
    return field.Access(const_cast<model::TROComplexType &>(record));
}

std::string JoinAssignments(const std::vector<std::string> &names, const char *separator)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += separator;
        text += names[i] + " = :" + names[i];
    }
    return text;
}

std::string Join(const std::vector<std::string> &names, const char *prefix)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += ", ";
        text += prefix + names[i];
    }
    return text;
}

} // namespace

namespace {

//! A finder that only orders its rows passes "ORDER BY ..." without a condition.
bool StartsWithOrderBy(std::string_view text)
{
    const std::string_view head = "ORDER BY";
    if (text.size() < head.size())
        return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != head[i])
            return false;
    }
    return true;
}

} // namespace

std::string TrimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text.substr(begin, end - begin));
}

namespace {

//! The record's value of a column into its slot, with the column's write rules.
void SetSlotFromRecord(TSlot &slot,
                       const TDaoTable::TColumn &column,
                       const model::TROComplexType &record);

} // namespace

// --- construction -------------------------------------------------------------------------------

TDaoTable::TDaoTable(std::string table,
                     const model::TROClassInfo &recordClass,
                     std::vector<TColumnDef> columns,
                     std::string findAllOrderBy)
    : m_table(std::move(table))
    , m_class(&recordClass)
    , m_orderBy(std::move(findAllOrderBy))
{
    std::vector<std::string> keys;
    std::vector<std::string> inserted;
    std::vector<std::string> updated;
    for (const TColumnDef &def : columns) {
        const model::TROFieldInfo *field = recordClass.FindField(def.Field);
        if (!field)
            throw core::Exception(std::string(recordClass.Name) + " has no field " + def.Field);
        const bool isState = def.Kind == TParamKind::State;
        if (isState ? !IsStateField(*field) : !Fits(def.Kind, field->Kind))
            throw core::Exception(std::string(recordClass.Name) + "." + def.Field
                                  + " does not fit column " + m_table + "." + def.Column);
        if (isState && (def.Flags & col::StateCodeText)) {
            m_columns.push_back(TColumn{def, field, std::string(def.Column) + "_code", TParamKind::String, 1});
            m_columns.push_back(TColumn{def, field, std::string(def.Column) + "_name", TParamKind::String, 2});
        } else if (isState) {
            m_columns.push_back(
                TColumn{def, field, std::string(def.Column) + "_state_code", TParamKind::Integer, 1});
            m_columns.push_back(
                TColumn{def, field, std::string(def.Column) + "_state_name", TParamKind::String, 2});
        } else {
            m_columns.push_back(TColumn{def, field, def.Column, def.Kind, 0});
        }
    }
    for (const TColumn &c : m_columns) {
        if (c.Has(col::Key))
            keys.push_back(c.Name);
        if (!c.Has(col::NotWritten) && c.Kind != TParamKind::Binary) {
            if (!c.Has(col::NotInserted))
                inserted.push_back(c.Name);
            if (!c.Has(col::Key) && !c.Has(col::NotUpdated))
                updated.push_back(c.Name);
        }
    }
    if (keys.empty())
        throw core::Exception("The column map of " + m_table + " names no key");
    m_keyWhere = JoinAssignments(keys, " AND ");
    m_insertSql = "INSERT INTO " + m_table + " (" + Join(inserted, "") + ") VALUES ("
                  + Join(inserted, ":") + ")";
    m_updateSql =
        "UPDATE " + m_table + " SET " + JoinAssignments(updated, ", ") + " WHERE " + m_keyWhere;
    m_deleteSql = "DELETE FROM " + m_table + " WHERE " + m_keyWhere;
    m_existsSql = "SELECT COUNT(*) AS RECORD_COUNT FROM " + m_table + " WHERE " + m_keyWhere;
}

TDaoTable::~TDaoTable()
{
    // a table made for one job (a derived map) leaves no writer behind that points into it
    const std::string head = std::to_string(reinterpret_cast<std::uintptr_t>(this));
    std::lock_guard lock(g_cacheMutex);
    for (auto &[session, cache] : g_caches)
        for (const char *mode : {"I", "U"})
            cache->Writers.erase(head + mode);
}

std::uint64_t StatementsMade()
{
    return dao_slots::g_statementsMade.load(std::memory_order_relaxed);
}

void EnableStatementCache(const soci::session &session)
{
    std::lock_guard lock(g_cacheMutex);
    auto &cache = g_caches[&session];
    if (!cache)
        cache = std::make_unique<TSessionStatements>();
}

void ClearStatementCache(const soci::session &session)
{
    std::unique_ptr<TSessionStatements> dropped;
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_caches.find(&session);
        if (it == g_caches.end())
            return;
        dropped = std::move(it->second);
        it->second = std::make_unique<TSessionStatements>();
    }
}

void DisableStatementCache(const soci::session &session)
{
    std::unique_ptr<TSessionStatements> dropped;
    std::lock_guard lock(g_cacheMutex);
    auto it = g_caches.find(&session);
    if (it == g_caches.end())
        return;
    dropped = std::move(it->second);
    g_caches.erase(it);
}

// --- reads in one transaction ---------------------------------------------------------------

namespace {

//! Read only, each statement reading the rows committed when it runs: the engine gives such a
//! transaction no number of its own, so it writes nothing when it starts and may stay open
//! without holding back the removal of old row versions.
isc_tr_handle StartReadTransaction(soci::session &session)
{
    isc_db_handle *database = SessionDatabaseHandle(session);
    if (!database)
        return 0;
    static const char tpb[] = {
        isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    ISC_STATUS_ARRAY status;
    isc_tr_handle handle = 0;
    if (isc_start_transaction(status, &handle, 1, database, static_cast<unsigned short>(sizeof tpb), tpb))
        return 0;
    return handle;
}

} // namespace

TReadTogether::TReadTogether(soci::session &session)
    : m_session(session)
{
    if (InExplicitTransaction(session))
        return;
    TSessionStatements *cache = CacheOf(session);
    isc_tr_handle *current = SessionTransactionHandle(session);
    if (cache && current) {
        if (!cache->ReadTransaction)
            cache->ReadTransaction = StartReadTransaction(session);
        if (cache->ReadTransaction) {
            m_saved = *current;
            *current = cache->ReadTransaction;
            m_mode = TMode::Shared;
        }
    }
    if (m_mode == TMode::Joined)
        m_mode = TMode::Grouped;
    detail::EnterExplicitTransaction(session);
}

TReadTogether::~TReadTogether()
{
    End(false);
}

void TReadTogether::Finish()
{
    End(true);
}

void TReadTogether::End(bool succeeded)
{
    const TMode mode = m_mode;
    if (mode == TMode::Joined)
        return;
    m_mode = TMode::Joined;
    detail::LeaveExplicitTransaction(m_session);
    if (mode == TMode::Grouped) {
        FinishAutoStatement(m_session, succeeded);
        return;
    }
    if (isc_tr_handle *current = SessionTransactionHandle(m_session))
        *current = static_cast<isc_tr_handle>(m_saved);
    // after a failure the next read starts on a fresh transaction
    if (!succeeded)
        if (TSessionStatements *cache = CacheOf(m_session))
            cache->EndReadTransaction();
}

std::string TDaoTable::ColumnList(std::string_view alias) const
{
    std::string list;
    for (const TColumn &c : m_columns) {
        if (c.Has(col::NotRead))
            continue;
        if (!list.empty())
            list += ", ";
        if (!alias.empty())
            list.append(alias).append(".");
        list += c.Name;
    }
    return list;
}

std::vector<std::pair<std::string, TParamKind>> TDaoTable::ReadColumns() const
{
    std::vector<std::pair<std::string, TParamKind>> columns;
    for (const TColumn &c : m_columns)
        if (!c.Has(col::NotRead))
            columns.emplace_back(c.Name, c.Kind);
    return columns;
}

std::string TDaoTable::SelectSql(std::string_view where) const
{
    // The columns are named: SOCI reads no BLOB through a dynamic "SELECT *" row.
    std::string sql = "SELECT " + ColumnList() + " FROM " + m_table;
    if (!where.empty())
        sql += (StartsWithOrderBy(where) ? " " : " WHERE ") + std::string(where);
    return sql;
}

std::vector<TSqlValue> TDaoTable::KeyOf(const model::TROComplexType &record) const
{
    std::vector<TSqlValue> key;
    for (const TColumn &c : m_columns) {
        if (!c.Has(col::Key))
            continue;
        void *p = FieldOf(*c.Field, record);
        switch (c.Field->Kind) {
        case TFieldKind::String:
            key.emplace_back(*static_cast<std::string *>(p));
            break;
        case TFieldKind::Text:
            key.emplace_back(static_cast<model::TText *>(p)->str());
            break;
        case TFieldKind::Integer:
            key.emplace_back(static_cast<std::int64_t>(*static_cast<std::int32_t *>(p)));
            break;
        case TFieldKind::Int64:
            key.emplace_back(*static_cast<std::int64_t *>(p));
            break;
        case TFieldKind::Double:
            key.emplace_back(*static_cast<double *>(p));
            break;
        case TFieldKind::DateTime:
            key.emplace_back(*static_cast<core::TDateTime *>(p));
            break;
        case TFieldKind::Boolean:
            key.emplace_back(*static_cast<bool *>(p));
            break;
        default:
            throw core::Exception("A key column needs a plain field");
        }
    }
    return key;
}

std::vector<TColumnDef> TDaoTable::Columns() const
{
    std::vector<TColumnDef> defs;
    for (const TColumn &c : m_columns) {
        if (c.StatePart != 2) // a State entry once, as the map names it
            defs.push_back(c.Def);
    }
    return defs;
}

std::vector<TSqlParam> TDaoTable::KeyParams(const std::vector<TSqlValue> &key) const
{
    std::vector<TSqlParam> params;
    std::size_t i = 0;
    for (const TColumn &c : m_columns) {
        if (!c.Has(col::Key))
            continue;
        if (i >= key.size())
            throw core::Exception("Too few key values for " + m_table);
        params.push_back(TSqlParam{c.Name, key[i++], c.Kind});
    }
    if (i != key.size())
        throw core::Exception("Too many key values for " + m_table);
    return params;
}

namespace {

void SetSlotFromRecord(TSlot &slot,
                       const TDaoTable::TColumn &column,
                       const model::TROComplexType &record)
{
    void *p = FieldOf(*column.Field, record);
    slot.Ind = soci::i_ok;
    const unsigned flags = column.Def.Flags;
    if (column.StatePart != 0) {
        // an unset state (none, or code 0) is written as the table's default
        const auto *state =
            static_cast<const model::TState *>(static_cast<std::unique_ptr<model::TROComplexType> *>(p)->get());
        const bool unset = !state || state->Code == 0;
        if (column.StatePart == 1) {
            slot.Integer = unset ? column.Def.UnsetState.Code : state->Code;
            if (slot.Kind == TParamKind::String)
                slot.Text = std::to_string(slot.Integer);
        } else
            slot.Text = TrimBlanks(unset ? std::string(column.Def.UnsetState.Name) : state->Name);
        return;
    }
    auto nullFor = [&](double number) {
        return ((flags & col::NullWhenNotPositive) && number <= 0)
               || ((flags & col::NullWhenZero) && number == 0);
    };
    switch (column.Field->Kind) {
    case TFieldKind::String:
    case TFieldKind::Text: {
        const std::string &raw = column.Field->Kind == TFieldKind::Text ? static_cast<model::TText *>(p)->str()
                                                                        : *static_cast<std::string *>(p);
        std::string text = (flags & col::NoTrimWrite) ? raw : TrimBlanks(raw);
        if (flags & col::NoQuotes)
            std::erase(text, '\'');
        if (flags & col::CutHead)
            text = core::GbkHead(text, column.Def.Cut.Limit, column.Def.Cut.Keep);
        else if (flags & col::CutTail)
            text = core::GbkTail(text, column.Def.Cut.Limit, column.Def.Cut.Keep);
        if ((flags & col::NullWhenBlank) && TrimBlanks(raw).empty())
            slot.Ind = soci::i_null;
        if (slot.Kind == TParamKind::Memo)
            SetBlobText(slot, text);
        else
            slot.Text = std::move(text);
        break;
    }
    case TFieldKind::Integer:
    case TFieldKind::Int64: {
        const std::int64_t v = column.Field->Kind == TFieldKind::Integer
                                   ? *static_cast<std::int32_t *>(p)
                                   : *static_cast<std::int64_t *>(p);
        slot.Integer = static_cast<int>(v);
        slot.Big = v;
        if (slot.Kind == TParamKind::String)
            slot.Text = std::to_string(v);
        if (nullFor(static_cast<double>(v)))
            slot.Ind = soci::i_null;
        break;
    }
    case TFieldKind::Double:
        slot.Number = *static_cast<double *>(p);
        if (nullFor(slot.Number))
            slot.Ind = soci::i_null;
        break;
    case TFieldKind::Boolean:
        slot.Integer = *static_cast<bool *>(p) ? -1 : 0;
        break;
    case TFieldKind::DateTime: {
        const core::TDateTime v = *static_cast<core::TDateTime *>(p);
        slot.Time = ToTm(v, slot.Kind == TParamKind::Date);
        if ((flags & col::NullWhenZero) && v.Value() == 0)
            slot.Ind = soci::i_null;
        break;
    }
    default:
        break;
    }
}

//! A bound value as an SQL literal (diagnostic dumps).
std::string SlotLiteral(TSlot &slot)
{
    if (slot.Ind == soci::i_null)
        return "NULL";
    switch (slot.Kind) {
    case TParamKind::String:
        return QuoteSqlText(slot.Text);
    case TParamKind::Memo:
        return QuoteSqlText(BlobText(*slot.Blob));
    case TParamKind::Integer:
        return std::to_string(slot.Integer);
    case TParamKind::Boolean:
        return "'" + std::to_string(slot.Integer) + "'";
    case TParamKind::Int64:
        return std::to_string(slot.Big);
    case TParamKind::Bcd: {
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", slot.Number);
        return text;
    }
    case TParamKind::Date:
    case TParamKind::DateTime: {
        char text[32];
        std::strftime(text,
                      sizeof text,
                      slot.Kind == TParamKind::Date ? "'%Y-%m-%d'" : "'%Y-%m-%d %H:%M:%S'",
                      &slot.Time);
        return text;
    }
    case TParamKind::State:
    case TParamKind::Binary:
        break;
    }
    return "NULL";
}

//! The number a text column holds: its digits (a sign allowed), 0 when it is no number.
template <class TNumber = std::int64_t>
TNumber NumberOfText(const std::string &text)
{
    const std::string trimmed = TrimBlanks(text);
    TNumber number = 0;
    const char *end = trimmed.data() + trimmed.size();
    const auto [rest, error] = std::from_chars(trimmed.data(), end, number);
    return error == std::errc() && rest == end ? number : 0;
}

//! A read column into the record's field, with the column's read rules.
void SetFieldFromSlot(TSlot &slot, const TDaoTable::TColumn &column, model::TROComplexType &record)
{
    void *p = column.Field->Access(record);
    const bool isNull = slot.Ind == soci::i_null;
    const unsigned flags = column.Def.Flags;
    if (isNull && (flags & col::NullKeepsField))
        return;
    if (column.StatePart != 0) {
        auto &holder = *static_cast<std::unique_ptr<model::TROComplexType> *>(p);
        if (!holder)
            holder = model::TState::kClassInfo.Create();
        auto &state = static_cast<model::TState &>(*holder);
        if (column.StatePart == 1 && slot.Kind == TParamKind::String)
            state.Code = isNull ? 0 : NumberOfText<int>(slot.Text);
        else if (column.StatePart == 1)
            state.Code = isNull ? 0 : slot.Integer;
        else
            state.Name = isNull ? std::string() : TrimBlanks(slot.Text);
        return;
    }
    switch (column.Field->Kind) {
    case TFieldKind::String: {
        std::string text;
        if (!isNull)
            text = slot.Kind == TParamKind::Memo ? FetchedBlobText(slot) : slot.Text;
        *static_cast<std::string *>(p) = (flags & col::NoTrimRead) ? text : TrimBlanks(text);
        break;
    }
    case TFieldKind::Text: {
        std::string text;
        if (!isNull)
            text = slot.Kind == TParamKind::Memo ? FetchedBlobText(slot) : slot.Text;
        *static_cast<model::TText *>(p) = (flags & col::NoTrimRead) ? std::move(text) : TrimBlanks(text);
        break;
    }
    case TFieldKind::Integer:
        *static_cast<std::int32_t *>(p) = isNull ? 0
                                          : slot.Kind == TParamKind::Int64
                                              ? static_cast<std::int32_t>(slot.Big)
                                              : slot.Integer;
        break;
    case TFieldKind::Int64:
        *static_cast<std::int64_t *>(p) = isNull                            ? 0
                                          : slot.Kind == TParamKind::String ? NumberOfText(slot.Text)
                                          : slot.Kind == TParamKind::Int64  ? slot.Big
                                                                            : slot.Integer;
        break;
    case TFieldKind::Double:
        *static_cast<double *>(p) = isNull ? 0 : slot.Number;
        break;
    case TFieldKind::Boolean:
        // A NULL Boolean is a legal value of a nullable column: it reads as the column's
        // default instead of failing the whole row.
        *static_cast<bool *>(p) = isNull ? (flags & col::NullReadsTrue) != 0 : slot.Integer != 0;
        break;
    case TFieldKind::DateTime:
        *static_cast<core::TDateTime *>(p) = isNull ? core::TDateTime() : FromTm(slot.Time);
        break;
    case TFieldKind::Binary:
        // the field's slot owns the stream; a NULL leaves it absent (empty when asked for)
        *static_cast<std::unique_ptr<model::TROBinaryMemoryStream> *>(p) =
            isNull ? nullptr : std::make_unique<model::TROBinaryMemoryStream>(FetchedBlobText(slot));
        break;
    default:
        break;
    }
}

//! The NULL and length rules of the writer's columns on a hand-written statement's values.
void CheckBoundValues(const soci::session &session,
                      const TCachedStatement &st,
                      const std::string &sql,
                      const std::vector<TSqlParam> &params);

//! Binds the parameters, runs the statement without a result; commits when no transaction
//! is open.
std::int64_t ExecuteWithParams(soci::session &session,
                               const std::string &sql,
                               const std::vector<TSqlParam> &params)
{
    std::int64_t changed = 0;
    try {
        changed = WithPreparedStatement(session, sql, {}, params, [&](TCachedStatement &st) {
            CheckBoundValues(session, st, sql, params);
            st.Statement->execute(true);
            return static_cast<std::int64_t>(st.Statement->get_affected_rows());
        });
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return changed;
}

} // namespace

// --- reads ------------------------------------------------------------------------------------

TRecordList TDaoTable::Select(soci::session &session,
                              const std::string &sql,
                              const std::vector<TSqlParam> &params,
                              bool firstOnly,
                              std::size_t extraCount,
                              std::vector<std::vector<std::int64_t>> *extras) const
{
    TRecordList records;
    try {
        std::vector<const TColumn *> read;
        std::vector<TParamKind> kinds;
        for (const TColumn &c : m_columns)
            if (!c.Has(col::NotRead)) {
                read.push_back(&c);
                kinds.push_back(c.Kind);
            }
        kinds.insert(kinds.end(), extraCount, TParamKind::Int64);
        WithPreparedStatement(session, sql, kinds, params, [&](TCachedStatement &st) {
            if (!st.Statement->execute(true))
                return 0;
            do {
                std::unique_ptr<model::TROComplexType> record = m_class->Create();
                for (std::size_t i = 0; i < read.size(); ++i)
                    SetFieldFromSlot(st.Into[i], *read[i], *record);
                records.push_back(std::move(record));
                if (extras) {
                    std::vector<std::int64_t> values;
                    for (std::size_t i = read.size(); i < st.Into.size(); ++i)
                        values.push_back(st.Into[i].Ind == soci::i_null ? 0 : st.Into[i].Big);
                    extras->push_back(std::move(values));
                }
            } while (!firstOnly && st.Statement->fetch());
            return 0;
        });
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return records;
}

std::unique_ptr<model::TROComplexType> TDaoTable::Read(soci::session &session,
                                                       const std::vector<TSqlValue> &key) const
{
    TRecordList rows = Select(session, SelectSql(m_keyWhere), KeyParams(key), true);
    if (rows.empty())
        return nullptr;
    return std::move(rows.front());
}

TRecordList TDaoTable::FindAll(soci::session &session) const
{
    std::string sql = SelectSql();
    if (!m_orderBy.empty())
        sql += " ORDER BY " + m_orderBy;
    return Select(session, sql, {}, false);
}

TRecordList TDaoTable::FindWhere(soci::session &session,
                                 std::string_view where,
                                 const std::vector<TSqlParam> &params) const
{
    return Select(session, SelectSql(where), params, false);
}

TRecordList TDaoTable::FindFrom(soci::session &session,
                                std::string_view fromClause,
                                const std::vector<TSqlParam> &params,
                                std::string_view alias,
                                bool distinct) const
{
    std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
    sql += ColumnList(alias) + " FROM " + std::string(fromClause);
    return Select(session, sql, params, false);
}

TRecordList TDaoTable::FindFromWith(soci::session &session,
                                    std::string_view fromClause,
                                    const std::vector<TSqlParam> &params,
                                    std::string_view alias,
                                    const std::vector<std::string> &extraColumns,
                                    std::vector<std::vector<std::int64_t>> &extras) const
{
    std::string sql = "SELECT " + ColumnList(alias);
    for (const std::string &column : extraColumns)
        sql += ", " + column;
    sql += " FROM " + std::string(fromClause);
    return Select(session, sql, params, false, extraColumns.size(), &extras);
}

bool TDaoTable::Exists(soci::session &session, const std::vector<TSqlValue> &key) const
{
    return CountWhere(session, m_keyWhere, KeyParams(key)) >= 1;
}

std::int64_t TDaoTable::CountWhere(soci::session &session,
                                   std::string_view where,
                                   const std::vector<TSqlParam> &params) const
{
    std::int64_t count = 0;
    try {
        std::string sql = "SELECT COUNT(*) AS RECORD_COUNT FROM " + m_table;
        if (!where.empty())
            sql += " WHERE " + std::string(where);
        count = WithPreparedStatement(
            session, sql, {TParamKind::Int64}, params, [](TCachedStatement &st) -> std::int64_t {
                st.Statement->execute(true);
                return st.Into[0].Ind == soci::i_null ? 0 : st.Into[0].Big;
            });
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return count;
}

void TDaoTable::Refresh(soci::session &session,
                        std::unique_ptr<model::TROComplexType> &record) const
{
    if (!record)
        return;
    std::unique_ptr<model::TROComplexType> fresh = Read(session, KeyOf(*record));
    record = std::move(fresh);
}

// --- writes -----------------------------------------------------------------------------------

namespace {

using dao_columns::TColumnFacts;
using dao_columns::TTableFacts;
using dao_columns::TWriteCheck;

//! A table or column name as the catalogue holds it (an unquoted name is upper case).
std::string CatalogueName(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

//! The literal of a column's default source ("DEFAULT 0", "default 'N'"); none for NULL or an
//! expression (CURRENT_TIMESTAMP), which the engine cannot bind as a value.
std::optional<TSqlValue> DefaultLiteral(const std::string &source)
{
    std::string text = TrimBlanks(source);
    if (CatalogueName(text.substr(0, 7)) == "DEFAULT")
        text = TrimBlanks(text.substr(7));
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string value;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            value += text[i];
            if (text[i] == '\'' && text[i + 1] == '\'')
                ++i;
        }
        return TSqlValue{value};
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t whole = 0;
    const char *end = text.data() + text.size();
    if (auto [rest, error] = std::from_chars(text.data(), end, whole);
        error == std::errc() && rest == end)
        return TSqlValue{whole};
    char *rest = nullptr;
    const double number = std::strtod(text.c_str(), &rest);
    if (rest == text.c_str() + text.size())
        return TSqlValue{number};
    return std::nullopt;
}

std::shared_ptr<const TTableFacts> ReadTableFacts(soci::session &session,
                                                  const std::string &upperTable)
{
    auto facts = std::make_shared<TTableFacts>();
    try {
        std::string name;
        int charLength = 0;
        int nullFlags = 0;
        std::string source;
        soci::indicator lengthInd = soci::i_ok;
        soci::indicator sourceInd = soci::i_ok;
        std::string relation = upperTable;
        // a column is NOT NULL by its own flag or its domain's; its default is its own or,
        // when it has none, its domain's
        soci::statement st =
            (session.prepare << "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH, "
                                "COALESCE(rf.RDB$NULL_FLAG, 0) + COALESCE(f.RDB$NULL_FLAG, 0), "
                                "CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) "
                                "AS VARCHAR(1000)) "
                                "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
                                "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                "WHERE rf.RDB$RELATION_NAME = :relation",
             soci::into(name),
             soci::into(charLength, lengthInd),
             soci::into(nullFlags),
             soci::into(source, sourceInd),
             soci::use(relation, "relation"));
        const TStatementRelease release(st, session);
        if (st.execute(true)) {
            do {
                TColumnFacts &column = (*facts)[name];
                column.CharLength =
                    lengthInd == soci::i_null || charLength < 0 ? 0u
                                                                : static_cast<unsigned>(charLength);
                column.NotNull = nullFlags != 0;
                if (sourceInd != soci::i_null)
                    column.Default = DefaultLiteral(source);
            } while (st.fetch());
        }
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return facts;
}

//! The catalogue's columns of the table: kept with the session's prepared statements when the
//! session keeps them, read again for each writer otherwise.
std::shared_ptr<const TTableFacts> TableFacts(soci::session &session, const std::string &table)
{
    const std::string upper = CatalogueName(table);
    TSessionStatements *cache = CacheOf(session);
    if (!cache)
        return ReadTableFacts(session, upper);
    std::shared_ptr<const TTableFacts> &held = cache->Facts[upper];
    if (!held)
        held = ReadTableFacts(session, upper);
    return held;
}

//! The characters of a UTF-8 text (every byte that does not continue a sequence).
std::size_t Utf8Characters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

//! The bytes of the text's first `characters` characters.
std::size_t Utf8HeadBytes(std::string_view text, std::size_t characters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters)
            return i;
    return text.size();
}

} // namespace

struct TDaoTable::TWriter::TState
{
    soci::session &Session;
    const TDaoTable &Table;
    TMode Mode = TMode::Insert;
    //! The bound columns in statement order (an UPDATE's key columns last).
    std::vector<const TColumn *> Columns;
    std::vector<TSlot> Slots;
    TOwnedStatement Statement;
    std::vector<TSqlParam> Fixed;
    std::vector<TSlot> FixedSlots;
    std::size_t SetCount = 0; //!< an UPDATE's columns before the key
    std::string Sql;
    //! The catalogue's columns (read only for a map with col::DefaultWhenNull), and the
    //! checks of the written columns (in statement order; an UPDATE's key columns are only
    //! compared, never checked).
    std::shared_ptr<const TTableFacts> Facts;
    std::vector<TWriteCheck> Checks;

    //! The row's key as "column=literal" pairs, for the log.
    std::string KeyText(const model::TROComplexType &record) const;
    //! The NULL and length rules on the slots Write has just set.
    void ApplyChecks(const model::TROComplexType &record);
    //! The checks of the written columns, from the prepared statement's own description.
    void TakeChecks(soci::session &session);
};

std::string TDaoTable::TWriter::TState::KeyText(const model::TROComplexType &record) const
{
    return Table.KeyText(record);
}

std::string TDaoTable::KeyText(const model::TROComplexType &record) const
{
    std::string text;
    for (const TColumn &c : m_columns) {
        if (!c.Has(col::Key))
            continue;
        TSlot slot;
        slot.Kind = c.Kind == TParamKind::Memo ? TParamKind::String : c.Kind;
        SetSlotFromRecord(slot, c, record);
        text += (text.empty() ? "" : ", ") + c.Name + "="
                + (c.Has(col::NotDumped) ? std::string("'***'") : SlotLiteral(slot));
    }
    return text;
}

namespace {
//! The database's own words for a NULL it refuses, so that callers see one text whichever
//! check found it.
EDatabaseError NullRefused(const std::string &table, const std::string &column)
{
    return EDatabaseError("validation error for column \"" + table + "\".\"" + column
                          + "\", value \"*** null ***\"");
}

} // namespace

void TDaoTable::TWriter::TState::ApplyChecks(const model::TROComplexType &record)
{
    for (std::size_t i = 0; i < Checks.size(); ++i) {
        const TWriteCheck &check = Checks[i];
        TSlot &slot = Slots[i];
        if (slot.Ind == soci::i_null) {
            if (!check.NotNull)
                continue;
            if (check.Default) {
                SetSlotValue(slot, *check.Default, false);
                continue;
            }
            throw NullRefused(CatalogueName(Table.m_table), CatalogueName(Columns[i]->Name));
        }
        if (check.CharLength == 0 || slot.Text.size() <= check.CharLength)
            continue; // no text holds more characters than bytes
        const std::size_t characters = Utf8Characters(slot.Text);
        if (characters <= check.CharLength)
            continue;
        core::LogWarn("文本超过字段长度已截断: 表[" + Table.m_table + "] 字段[" + Columns[i]->Name
                      + "] 键[" + KeyText(record) + "] 文本长度[" + std::to_string(characters)
                      + "] 字段长度[" + std::to_string(check.CharLength) + "]");
        slot.Text.resize(Utf8HeadBytes(slot.Text, check.CharLength));
    }
}

TDaoTable::TWriter::TWriter(const TDaoTable &table,
                            soci::session &session,
                            std::vector<TSqlParam> fixed)
    : TWriter(table, session, TMode::Insert, std::move(fixed))
{}

TDaoTable::TWriter::TWriter(const TDaoTable &table, soci::session &session, TMode mode)
    : TWriter(table, session, mode, {})
{}

TDaoTable::TWriter::TWriter(const TDaoTable &table,
                            soci::session &session,
                            TMode mode,
                            std::vector<TSqlParam> fixed)
    : m_state(new TState{session, table, mode, {}, {}, nullptr, std::move(fixed), {}, 0, {}, nullptr, {}})
{
    TState &st = *m_state;
    for (const TColumn &c : table.m_columns) {
        if (c.Has(col::NotWritten))
            continue;
        if (mode == TMode::Insert && c.Has(col::NotInserted))
            continue;
        if (mode == TMode::Update && (c.Has(col::Key) || c.Has(col::NotUpdated)))
            continue;
        st.Columns.push_back(&c);
    }
    st.SetCount = st.Columns.size();
    if (mode == TMode::Update)
        for (const TColumn &c : table.m_columns)
            if (c.Has(col::Key))
                st.Columns.push_back(&c);
    if (mode == TMode::Insert && st.Fixed.empty()) {
        st.Sql = table.m_insertSql;
    } else if (mode == TMode::Update && st.Fixed.empty()) {
        st.Sql = table.m_updateSql;
    } else if (mode == TMode::Insert) {
        std::vector<std::string> names;
        for (const TColumn *c : st.Columns)
            names.push_back(c->Name);
        for (const TSqlParam &p : st.Fixed)
            names.push_back(p.Name);
        st.Sql = "INSERT INTO " + table.m_table + " (" + Join(names, "") + ") VALUES ("
                 + Join(names, ":") + ")";
    } else {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < st.SetCount; ++i)
            names.push_back(st.Columns[i]->Name);
        for (const TSqlParam &p : st.Fixed)
            names.push_back(p.Name);
        st.Sql = "UPDATE " + table.m_table + " SET " + JoinAssignments(names, ", ") + " WHERE "
                 + table.m_keyWhere;
    }
    st.Slots.resize(st.Columns.size());
    st.FixedSlots.resize(st.Fixed.size());
    st.Statement = NewStatement(session);
    for (std::size_t i = 0; i < st.Columns.size(); ++i) {
        PrepareSlot(st.Slots[i], st.Columns[i]->Kind, session);
        ExchangeUse(*st.Statement, st.Slots[i], st.Columns[i]->Name);
    }
    BindParams(*st.Statement, st.FixedSlots, st.Fixed, session);
    st.Statement->alloc();
    st.Statement->prepare(st.Sql);
    st.Statement->define_and_bind();
    st.TakeChecks(session);
}

namespace {

//! The bytes one character of a text parameter's character set takes at most.
unsigned BytesPerCharacter(short charset)
{
    switch (charset) {
    case 4: // UTF8
        return 4;
    case 3: // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

//! True when the described parameter's column refuses a NULL.
bool RefusesNull(const XSQLVAR &param)
{
    return (param.sqltype & 1) == 0;
}

//! The characters the described parameter's text column holds; 0 for a column of no text.
unsigned TextCharacters(const XSQLVAR &param)
{
    const int type = param.sqltype & ~1;
    if (type != SQL_VARYING && type != SQL_TEXT)
        return 0;
    return static_cast<unsigned>(param.sqllen) / BytesPerCharacter(param.sqlsubtype);
}

} // namespace


void TDaoTable::TWriter::TState::TakeChecks(soci::session &session)
{
    // The prepared statement describes its parameters in statement order, which is the order
    // of Columns (then the fixed ones): whether each takes a NULL and how many bytes a text
    // holds. Only the defaults come from the catalogue, and only for a map that asks for them.
    if (session.get_backend_name() != "firebird")
        return;
    const XSQLDA *described =
        static_cast<soci::firebird_statement_backend *>(Statement->get_backend())->sqlda2p_;
    if (!described)
        return;
    const std::size_t written = Mode == TMode::Update ? SetCount : Columns.size();
    bool anyCheck = false;
    Checks.resize(written);
    for (std::size_t i = 0; i < written && i < static_cast<std::size_t>(described->sqld); ++i) {
        const TColumn &c = *Columns[i];
        const XSQLVAR &param = described->sqlvar[i];
        TWriteCheck &check = Checks[i];
        if (c.Kind == TParamKind::String && !c.Has(col::Key))
            check.CharLength = TextCharacters(param);
        check.NotNull = RefusesNull(param);
        if (check.NotNull && c.Has(col::DefaultWhenNull)) {
            if (!Facts)
                Facts = TableFacts(session, Table.m_table);
            auto facts = Facts->find(CatalogueName(c.Name));
            if (facts != Facts->end() && facts->second.Default)
                check.Default = &*facts->second.Default;
        }
        anyCheck = anyCheck || check.CharLength != 0 || check.NotNull;
    }
    if (!anyCheck)
        Checks.clear();
}

void TDaoTable::TWriter::SetFixed(std::size_t index, const TSqlValue &value)
{
    SetSlotValue(m_state->FixedSlots.at(index), value, m_state->Fixed.at(index).Trim);
}

std::string TDaoTable::TWriter::SqlText(const model::TROComplexType &record) const
{
    // the same values Write binds, on copies of the slots
    const TState &st = *m_state;
    std::vector<std::string> literals;
    for (std::size_t i = 0; i < st.Columns.size(); ++i) {
        TSlot slot;
        slot.Kind = st.Slots[i].Kind == TParamKind::Memo ? TParamKind::String : st.Slots[i].Kind;
        if (st.Columns[i]->Has(col::NotDumped)) {
            literals.emplace_back("'***'");
            continue;
        }
        SetSlotFromRecord(slot, *st.Columns[i], record);
        literals.push_back(SlotLiteral(slot));
    }
    std::vector<std::string> fixed;
    for (TSlot &slot : m_state->FixedSlots)
        fixed.push_back(SlotLiteral(slot));
    if (st.Mode == TMode::Insert) {
        std::string values;
        for (const std::string &v : literals)
            values += (values.empty() ? "" : ", ") + v;
        for (const std::string &v : fixed)
            values += (values.empty() ? "" : ", ") + v;
        return st.Sql.substr(0, st.Sql.find(" VALUES (")) + " VALUES (" + values + ");";
    }
    std::string sets;
    for (std::size_t i = 0; i < st.SetCount; ++i)
        sets += (i ? ", " : "") + st.Columns[i]->Name + " = " + literals[i];
    for (std::size_t i = 0; i < fixed.size(); ++i)
        sets += ", " + st.Fixed[i].Name + " = " + fixed[i];
    std::string where;
    for (std::size_t i = st.SetCount; i < st.Columns.size(); ++i)
        where += (i > st.SetCount ? " AND " : "") + st.Columns[i]->Name + " = " + literals[i];
    return "UPDATE " + st.Table.m_table + " SET " + sets + " WHERE " + where + ";";
}

TDaoTable::TWriter::~TWriter() = default;

void TDaoTable::TWriter::Run(const model::TROComplexType &record)
{
    for (std::size_t i = 0; i < m_state->Columns.size(); ++i)
        SetSlotFromRecord(m_state->Slots[i], *m_state->Columns[i], record);
    m_state->ApplyChecks(record);
    m_state->Statement->execute(true);
}

std::int64_t TDaoTable::TWriter::Write(const model::TROComplexType &record)
{
    Run(record);
    return m_state->Statement->get_affected_rows();
}

namespace {

std::mutex g_mustFindMutex;
//! The sessions whose next record Update must change a row (TUpdateMustFindRow).
std::unordered_map<const soci::session *, bool> g_mustFindRow;

//! True when an Update on the session was expected to change a row; the expectation is used up.
bool TakeMustFindRow(const soci::session &session)
{
    std::lock_guard lock(g_mustFindMutex);
    auto it = g_mustFindRow.find(&session);
    if (it == g_mustFindRow.end() || !it->second)
        return false;
    it->second = false;
    return true;
}

void RefuseMissedUpdate(const TDaoTable &table, const model::TROComplexType &record)
{
    throw EDatabaseError("UPDATE of " + table.Table() + " changed no row of the key it found ("
                         + table.KeyText(record) + ")");
}

std::int64_t WriteOnce(const TDaoTable &table,
                       soci::session &session,
                       TDaoTable::TWriter::TMode mode,
                       const model::TROComplexType &record)
{
    std::int64_t changed = 0;
    TSessionStatements *cache = CacheOf(session);
    std::string key;
    if (cache) {
        // a writer with a BLOB column is made for each write (see the cache above)
        for (const TColumnDef &def : table.Columns())
            if (HasBlob(def.Kind) && !(def.Flags & col::NotWritten))
                cache = nullptr;
        key = std::to_string(reinterpret_cast<std::uintptr_t>(&table))
              + (mode == TDaoTable::TWriter::TMode::Insert ? "I" : "U");
    }
    try {
        if (cache) {
            std::unique_ptr<TDaoTable::TWriter> &writer = cache->Writers[key];
            try {
                if (!writer)
                    writer = std::make_unique<TDaoTable::TWriter>(table, session, mode);
                changed = writer->Write(record);
            } catch (...) {
                cache->Writers.erase(key);
                throw;
            }
        } else {
            TDaoTable::TWriter writer(table, session, mode);
            changed = writer.Write(record);
        }
        if (mode == TDaoTable::TWriter::TMode::Update && TakeMustFindRow(session) && changed == 0)
            RefuseMissedUpdate(table, record);
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return changed;
}

} // namespace

void TDaoTable::Save(soci::session &session, const model::TROComplexType &record) const
{
    WriteOnce(*this, session, TWriter::TMode::Insert, record);
}

std::int64_t TDaoTable::Update(soci::session &session, const model::TROComplexType &record) const
{
    return WriteOnce(*this, session, TWriter::TMode::Update, record);
}

void TDaoTable::SaveOrUpdate(soci::session &session, const model::TROComplexType &record) const
{
    if (Exists(session, KeyOf(record))) {
        TUpdateMustFindRow mustFind(session);
        Update(session, record);
    } else {
        Save(session, record);
    }
}

TUpdateMustFindRow::TUpdateMustFindRow(const soci::session &session)
    : m_session(session)
{
    std::lock_guard lock(g_mustFindMutex);
    m_outer = g_mustFindRow.emplace(&session, true).second;
}

TUpdateMustFindRow::~TUpdateMustFindRow()
{
    if (!m_outer)
        return;
    std::lock_guard lock(g_mustFindMutex);
    g_mustFindRow.erase(&m_session);
}

void TDaoTable::Delete(soci::session &session, const model::TROComplexType &record) const
{
    DeleteKey(session, KeyOf(record));
}

void TDaoTable::DeleteKey(soci::session &session, const std::vector<TSqlValue> &key) const
{
    ExecuteWithParams(session, m_deleteSql, KeyParams(key));
}

void TDaoTable::DeleteWhere(soci::session &session,
                            std::string_view where,
                            const std::vector<TSqlParam> &params) const
{
    ExecuteWithParams(session, "DELETE FROM " + m_table + " WHERE " + std::string(where), params);
}

struct TDaoTable::TDeleter::TState
{
    std::vector<TSqlParam> Params;
    std::vector<TSlot> Slots;
    TOwnedStatement Statement;
    std::string Sql;
};

TDaoTable::TDeleter::TDeleter(const TDaoTable &table,
                              soci::session &session,
                              std::string_view where,
                              std::vector<TSqlParam> params)
    : m_state(new TState{std::move(params), {}, nullptr, {}})
{
    m_state->Slots.resize(m_state->Params.size());
    m_state->Statement = NewStatement(session);
    for (std::size_t i = 0; i < m_state->Params.size(); ++i) {
        PrepareSlot(m_state->Slots[i], m_state->Params[i].Kind, session);
        ExchangeUse(*m_state->Statement, m_state->Slots[i], m_state->Params[i].Name);
    }
    m_state->Statement->alloc();
    m_state->Sql = "DELETE FROM " + table.Table() + " WHERE " + std::string(where);
    m_state->Statement->prepare(m_state->Sql);
    m_state->Statement->define_and_bind();
}

TDaoTable::TDeleter::~TDeleter() = default;

std::string TDaoTable::TDeleter::SqlText(const std::vector<TSqlValue> &values) const
{
    std::string sql = m_state->Statement ? m_state->Sql : std::string();
    for (std::size_t i = 0; i < values.size() && i < m_state->Params.size(); ++i) {
        TSlot slot;
        slot.Kind = m_state->Params[i].Kind == TParamKind::Memo ? TParamKind::String
                                                                 : m_state->Params[i].Kind;
        SetSlotValue(slot, values[i], m_state->Params[i].Trim);
        const std::string name = ":" + m_state->Params[i].Name;
        const std::size_t at = sql.find(name);
        if (at != std::string::npos)
            sql.replace(at, name.size(), SlotLiteral(slot));
    }
    return sql + ";";
}

void TDaoTable::TDeleter::Run(const std::vector<TSqlValue> &values)
{
    if (values.size() != m_state->Params.size())
        throw core::Exception("A prepared DELETE of the wrong number of values");
    for (std::size_t i = 0; i < values.size(); ++i)
        SetSlotValue(m_state->Slots[i], values[i], m_state->Params[i].Trim);
    m_state->Statement->execute(true);
}

struct TDaoTable::TFinder::TState
{
    std::vector<const TColumn *> Read;
    std::vector<TSlot> Into;
    std::vector<TSqlParam> Params;
    std::vector<TSlot> Use;
    TOwnedStatement Statement;
};

TDaoTable::TFinder::TFinder(const TDaoTable &table,
                            soci::session &session,
                            std::string_view where,
                            std::vector<TSqlParam> params)
    : m_state(std::make_unique<TState>())
{
    TState &s = *m_state;
    for (const TColumn &c : table.m_columns)
        if (!c.Has(col::NotRead))
            s.Read.push_back(&c);
    s.Into.resize(s.Read.size());
    s.Params = std::move(params);
    s.Use.resize(s.Params.size());
    s.Statement = NewStatement(session);
    for (std::size_t i = 0; i < s.Read.size(); ++i) {
        PrepareSlot(s.Into[i], s.Read[i]->Kind, session);
        ExchangeInto(*s.Statement, s.Into[i]);
    }
    for (std::size_t i = 0; i < s.Params.size(); ++i) {
        PrepareSlot(s.Use[i], s.Params[i].Kind, session);
        SetSlotValue(s.Use[i], s.Params[i].Value, s.Params[i].Trim);
        ExchangeUse(*s.Statement, s.Use[i], s.Params[i].Name);
    }
    s.Statement->alloc();
    s.Statement->prepare(table.SelectSql(where));
    s.Statement->define_and_bind();
    m_class = table.m_class;
}

TDaoTable::TFinder::~TFinder() = default;

TRecordList TDaoTable::TFinder::Run(const std::vector<TSqlValue> &values)
{
    TState &s = *m_state;
    if (values.size() != s.Params.size())
        throw core::Exception("A prepared SELECT of the wrong number of values");
    for (std::size_t i = 0; i < values.size(); ++i)
        SetSlotValue(s.Use[i], values[i], s.Params[i].Trim);
    TRecordList records;
    if (s.Statement->execute(true)) {
        do {
            std::unique_ptr<model::TROComplexType> record = m_class->Create();
            for (std::size_t i = 0; i < s.Read.size(); ++i)
                SetFieldFromSlot(s.Into[i], *s.Read[i], *record);
            records.push_back(std::move(record));
        } while (s.Statement->fetch());
    }
    return records;
}

// --- hand-written statements ---------------------------------------------------------------

namespace {

//! One word of a statement's text: a name, a ":parameter" or a single sign; quoted texts are
//! left out.
std::vector<std::string> SqlWords(const std::string &sql)
{
    std::vector<std::string> words;
    auto isName = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
               || c == '_' || c == '$' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = sql.find(c, i + 1);
            if (c == '"' && end != std::string::npos)
                words.push_back(sql.substr(i + 1, end - i - 1));
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (isName(c) || (c == ':' && i + 1 < sql.size() && isName(sql[i + 1]))) {
            std::size_t end = i + 1;
            while (end < sql.size() && isName(sql[end]))
                ++end;
            words.push_back(CatalogueName(sql.substr(i, end - i)));
            i = end;
        } else {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                words.emplace_back(1, c);
            ++i;
        }
    }
    return words;
}

//! The table a hand-written write changes and the column each of its parameters is written to
//! or compared with (an INSERT's column list, "column = :parameter" elsewhere); a parameter
//! found in neither is named by itself.
struct THandWrittenTarget
{
    std::string Table;
    std::unordered_map<std::string, std::string> Columns; //!< by ":PARAMETER"

    explicit THandWrittenTarget(const std::string &sql)
    {
        const std::vector<std::string> w = SqlWords(sql);
        auto unqualified = [](const std::string &name) {
            const std::size_t dot = name.rfind('.');
            return dot == std::string::npos ? name : name.substr(dot + 1);
        };
        for (std::size_t i = 0; i + 1 < w.size() && Table.empty(); ++i)
            if ((w[i] == "INTO" || w[i] == "FROM" || (w[i] == "UPDATE" && i == 0))
                && w[i + 1] != "(")
                Table = unqualified(w[i + 1]);
        for (std::size_t i = 0; i + 2 < w.size(); ++i)
            if (w[i + 1] == "=" && w[i + 2].front() == ':')
                Columns.emplace(w[i + 2], unqualified(w[i]));
        // INSERT INTO table (a, b) VALUES (:x, :y)
        for (std::size_t i = 0; i + 2 < w.size(); ++i) {
            if (w[i] != "INTO" || w[i + 2] != "(")
                continue;
            std::vector<std::string> columns;
            std::size_t at = i + 3;
            for (; at < w.size() && w[at] != ")"; ++at)
                if (w[at] != ",")
                    columns.push_back(unqualified(w[at]));
            if (at + 2 >= w.size() || w[at + 1] != "VALUES" || w[at + 2] != "(")
                break;
            std::size_t k = 0;
            for (at += 3; at < w.size() && w[at] != ")" && k < columns.size(); ++at) {
                if (w[at] == ",")
                    ++k;
                else if (w[at].front() == ':')
                    Columns.emplace(w[at], columns[k]);
            }
            break;
        }
    }

    std::string ColumnOf(const std::string &parameter) const
    {
        const std::string key = ":" + CatalogueName(parameter);
        auto found = Columns.find(key);
        return found == Columns.end() ? key.substr(1) : found->second;
    }
};

void CheckBoundValues(const soci::session &session,
                      const TCachedStatement &st,
                      const std::string &sql,
                      const std::vector<TSqlParam> &params)
{
    // The statement's own description of its parameters says, for each, whether its column
    // takes a NULL (the driver would send a NULL for one that does not as whatever the
    // parameter's buffer held last) and how many characters a text holds; a value that breaks
    // either is refused before the statement runs, naming the table and the column.
    if (params.empty() || session.get_backend_name() != "firebird")
        return;
    auto *backend = static_cast<soci::firebird_statement_backend *>(st.Statement->get_backend());
    const XSQLDA *described = backend->sqlda2p_;
    if (!described)
        return;
    std::vector<std::string> names;
    names.reserve(params.size());
    for (const TSqlParam &p : params)
        names.push_back(CatalogueName(p.Name));
    for (int i = 0; i < described->sqld; ++i) {
        const XSQLVAR &param = described->sqlvar[i];
        const std::string name = CatalogueName(backend->get_parameter_name(i));
        std::size_t index = params.size();
        for (std::size_t k = 0; k < names.size() && index == params.size(); ++k)
            if (names[k] == name)
                index = k;
        if (index == params.size())
            continue;
        const TSlot &slot = st.Use[index];
        if (slot.Ind == soci::i_null) {
            if (!RefusesNull(param))
                continue;
            const THandWrittenTarget target(sql);
            throw NullRefused(target.Table, target.ColumnOf(params[index].Name));
        }
        const unsigned limit = slot.Kind == TParamKind::String ? TextCharacters(param) : 0;
        if (limit == 0 || slot.Text.size() <= limit)
            continue; // no text holds more characters than bytes
        const std::size_t characters = Utf8Characters(slot.Text);
        if (characters <= limit)
            continue;
        const THandWrittenTarget target(sql);
        throw EDatabaseError("文本超过字段长度: 表[" + target.Table + "] 字段["
                             + target.ColumnOf(params[index].Name) + "] 文本长度["
                             + std::to_string(characters) + "] 字段长度[" + std::to_string(limit)
                             + "]");
    }
}

} // namespace

std::int64_t RunWrite(soci::session &session,
                      const std::string &sql,
                      const std::vector<TSqlParam> &params)
{
    return ExecuteWithParams(session, sql, params);
}

namespace {

//! The first row's one value of `kind`, read by `take` from its slot; nothing for NULL or no row.
template <class Value, class Take>
std::optional<Value> ReadOne(soci::session &session,
                             const std::string &sql,
                             TParamKind kind,
                             const std::vector<TSqlParam> &params,
                             Take &&take)
{
    std::optional<Value> value;
    try {
        value = WithPreparedStatement(
            session, sql, {kind}, params, [&](TCachedStatement &st) -> std::optional<Value> {
                if (!st.Statement->execute(true) || st.Into[0].Ind == soci::i_null)
                    return std::nullopt;
                return take(st.Into[0]);
            });
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return value;
}

} // namespace

std::optional<std::int64_t> ReadOneNumber(soci::session &session,
                                          const std::string &sql,
                                          const std::vector<TSqlParam> &params)
{
    return ReadOne<std::int64_t>(
        session, sql, TParamKind::Int64, params, [](const TSlot &slot) { return slot.Big; });
}

std::optional<std::string> ReadOneText(soci::session &session,
                                       const std::string &sql,
                                       const std::vector<TSqlParam> &params)
{
    return ReadOne<std::string>(
        session, sql, TParamKind::String, params, [](const TSlot &slot) { return slot.Text; });
}

void ForEachRow(soci::session &session,
                const std::string &sql,
                const std::vector<TSqlParam> &params,
                const std::function<void(const soci::row &)> &visit)
{
    try {
        soci::row row;
        std::vector<TSlot> slots(params.size());
        soci::statement st(session);
        const TStatementRelease release(st, session);
        st.exchange(soci::into(row));
        BindParams(st, slots, params, session);
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        if (st.execute(true)) {
            do {
                visit(row);
            } while (st.fetch());
        }
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
}

} // namespace localdb
