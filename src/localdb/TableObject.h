// The table object of the order and promotion tables: one table's data-access object over a
// TDaoTable, with the standard operation names, master and detail order and the hooks every
// such table needs. (The item and base-data tables use TableDao.h, whose insert is `Save`.)
//
// How a table object is made of it:
//
//   class IPolicyThingFBDao
//       : public ITableObject<model::TPolicyThing, model::TPolicyThingArray, TKey<std::string>>
//   {
//   public:
//       virtual void DeleteByBook(const std::string &book) = 0;    // the Part's further ops
//   };
//
//   class TPolicyThingFBDao final : public TTableObjectOf<IPolicyThingFBDao, TPolicyThingFBDao>
//   {
//   public:
//       using Base = TTableObjectOf<IPolicyThingFBDao, TPolicyThingFBDao>;
//       TPolicyThingFBDao(soci::session &connection, std::string dbType);  // creates its detail
//       static const TDaoTable &Table();    // {"policy_thing", "PolicyThingState", State}: the pair
//       void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
//   protected:
//       void WriteDetails(model::TPolicyThing &, TWriteOp) override;   // after the master row
//       void DeleteDetails(const model::TPolicyThing &) override;      // before it
//       void DeleteBookDetails(const std::string &book) override;      // before the book's rows
//       void Complete(model::TPolicyThing &) override;                 // details and lists
//   };
//   using CoPolicyThingFBDao = TDaoFactory<IPolicyThingFBDao, TPolicyThingFBDao>;
//
// The rules, for every table object:
// - `Read` gives the first row of the key or null; `Exists` is true when a row has the key;
//   `SaveOrUpdate` is `Exists`, then `Update` or `Insert`; `Refresh` reads the row again (null
//   when gone); `FindAll` is every row of every book, never null.
// - `Insert` and `Update` first call `BeforeWrite` (the record may be changed there, and the
//   caller keeps the change: a NOT NULL text given a single blank), then write the row, then
//   `WriteDetails`: details are written after their master (an `Update` that finds no row of
//   the key changes nothing and writes no details). `Delete` calls `DeleteDetails`
//   first; `DeleteBookRows` calls `DeleteBookDetails` first: details go before their master.
// - A column bound one way by Insert and another by Update is two entries of the column map:
//   one `col::NotUpdated` (the Insert form), one `col::NotInserted` (the Update form), one of
//   them `col::NotRead`. A TState field is one `TParamKind::State` entry naming the column
//   prefix, with the table's `UnsetState` default.
// - Every record read passes through `Complete` (the master reads its details and lists there).
// - `FindBookRows`/`DeleteBookRows` serve `FindByBook`/`DeleteByBook`, on the column named by the
//   DAO's `static constexpr const char *BookColumn` (default "system_book_code"), trimmed.
// - Nothing opens a transaction: the local service does; errors reach the caller unchanged.
#pragma once

#include "localdb/TableDao.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace localdb {

//! The write a hook is called for.
enum class TWriteOp { Insert, Update };

//! `TList` is what FindAll hands back: the array, or a TRecordVector for the tables whose
//! FindAll is a plain owning list.
template <class TRecord, class TArray, class TKeyTypes, class TList = std::unique_ptr<TArray>>
class ITableObject;

//! The standard operations of a table object.
template <class TRecord, class TArray, class TList, class... K>
class ITableObject<TRecord, TArray, TKey<K...>, TList>
{
public:
    using Record = TRecord;
    using Array = TArray;
    using List = TList;
    using KeyTypes = TKey<K...>;

    virtual ~ITableObject() = default;

    //! The row of the key (with its details), or null.
    virtual std::unique_ptr<TRecord> Read(K... key) = 0;
    //! Inserts the row and its details; hands back the record it was given (changed as the
    //! table's write rules say).
    virtual TRecord &Insert(TRecord &record) = 0;
    //! Updates every non-key column of the record's row, and its details; the number of the
    //! table's rows changed (0 when no row has the record's key).
    virtual std::int64_t Update(TRecord &record) = 0;
    virtual void SaveOrUpdate(TRecord &record) = 0;
    //! Deletes the details, then the row of the record's key.
    virtual void Delete(const TRecord &record) = 0;
    virtual void Refresh(std::unique_ptr<TRecord> &record) = 0;
    virtual TList FindAll() = 0;
    virtual bool Exists(K... key) = 0;
};

namespace detail {

template <class TDao>
constexpr const char *BookColumnOf()
{
    if constexpr (requires { TDao::BookColumn; })
        return TDao::BookColumn;
    else
        return "system_book_code";
}

template <class TInterface, class TDao, class TKeyTypes>
class TTableObjectImpl;

template <class TInterface, class TDao, class... K>
class TTableObjectImpl<TInterface, TDao, TKey<K...>> : public TInterface
{
public:
    using Record = typename TInterface::Record;
    using Array = typename TInterface::Array;

    TTableObjectImpl(soci::session &connection, std::string dbType)
        : m_connection(connection)
        , m_dbType(std::move(dbType))
    {}

    std::unique_ptr<Record> Read(K... key) override { return ReadKey({KeyValue(key)...}); }
    bool Exists(K... key) override
    {
        return TDao::Table().Exists(m_connection, {KeyValue(key)...});
    }
    Record &Insert(Record &record) override
    {
        BeforeWrite(record, TWriteOp::Insert);
        TDao::Table().Save(m_connection, record);
        WriteDetails(record, TWriteOp::Insert);
        return record;
    }
    std::int64_t Update(Record &record) override
    {
        BeforeWrite(record, TWriteOp::Update);
        const std::int64_t changed = TDao::Table().Update(m_connection, record);
        if (changed > 0) // no row, no details of it
            WriteDetails(record, TWriteOp::Update);
        return changed;
    }
    void SaveOrUpdate(Record &record) override
    {
        if (TDao::Table().Exists(m_connection, TDao::Table().KeyOf(record)))
            this->Update(record);
        else
            this->Insert(record);
    }
    void Delete(const Record &record) override
    {
        DeleteDetails(record);
        TDao::Table().Delete(m_connection, record);
    }
    void Refresh(std::unique_ptr<Record> &record) override
    {
        if (!record)
            return;
        std::vector<TSqlValue> key = TDao::Table().KeyOf(*record);
        record = ReadKey(key);
    }
    typename TInterface::List FindAll() override
    {
        TRecordList rows = TDao::Table().FindAll(m_connection);
        for (auto &row : rows)
            Complete(static_cast<Record &>(*row));
        return RowsAs<typename TInterface::List, Record>(std::move(rows));
    }

    soci::session &Connection() const { return m_connection; }
    const std::string &DBType() const { return m_dbType; }

protected:
    //! Before a row is bound: the table's pre-bind rules (nothing unless the DAO says so).
    virtual void BeforeWrite(Record &, TWriteOp) {}
    //! After the master row is written: its details (nothing for a table without).
    virtual void WriteDetails(Record &, TWriteOp) {}
    //! Before the master row is deleted.
    virtual void DeleteDetails(const Record &) {}
    //! Before the rows of a book are deleted.
    virtual void DeleteBookDetails(const std::string &) {}
    //! Completes a record read (details, lists, derived fields).
    virtual void Complete(Record &) {}

    //! The row of a key (values in key-column order), completed; null when there is none.
    virtual std::unique_ptr<Record> ReadKey(const std::vector<TSqlValue> &key)
    {
        return Row(TDao::Table().Read(m_connection, key));
    }

    //! The rows of one book (the book trimmed), completed, in database order.
    std::unique_ptr<Array> FindBookRows(const std::string &book)
    {
        const std::string column = BookColumnOf<TDao>();
        return Rows(TDao::Table().FindWhere(
            m_connection, column + " = :" + column, {TextParam(column, book)}));
    }
    //! Deletes the details of one book's rows, then the rows (the book trimmed).
    void DeleteBookRows(const std::string &book)
    {
        DeleteBookDetails(book);
        const std::string column = BookColumnOf<TDao>();
        TDao::Table().DeleteWhere(m_connection, column + " = :" + column, {TextParam(column, book)});
    }

    //! Engine rows as an array of this table, each completed.
    std::unique_ptr<Array> Rows(TRecordList rows)
    {
        for (auto &row : rows)
            Complete(static_cast<Record &>(*row));
        return ToArray<Array, Record>(std::move(rows));
    }
    //! One engine row as a record of this table, completed; null stays null.
    std::unique_ptr<Record> Row(std::unique_ptr<model::TROComplexType> row)
    {
        std::unique_ptr<Record> record(static_cast<Record *>(row.release()));
        if (record)
            Complete(*record);
        return record;
    }

private:
    soci::session &m_connection;
    std::string m_dbType;
};

} // namespace detail

//! The base a table object derives from; `TDao` names the DAO itself (for its static
//! `Table()`). The factory is TDaoFactory<TInterface, TDao> (TableDao.h).
template <class TInterface, class TDao>
using TTableObjectOf =
    detail::TTableObjectImpl<TInterface, TDao, typename TInterface::KeyTypes>;

} // namespace localdb
