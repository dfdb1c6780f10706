// The typed data-access object over a TDaoTable: the core operations of a table written
// once, so that a table's DAO declares only its column map, its interface and its own finders.
//
// How a DAO is made of it:
//
//   // the interface: the core operations plus the table's own finders
//   class IItemBarDao : public IDaoCore<model::TItemBar, model::TItemBarArray, TKey<int, int>>
//   {
//   public:
//       virtual std::unique_ptr<model::TItemBarArray> FindByItem(const model::TPosItem &) = 0;
//   };
//
//   // the DAO: the column map in Table(), the finders; the core comes from TDaoOf
//   class TItemBarFBDao final : public TDaoOf<IItemBarDao, TItemBarFBDao>
//   {
//   public:
//       using Base = TDaoOf<IItemBarDao, TItemBarFBDao>;
//       using Base::Base;                       // (connection, dbType)
//       static const TDaoTable &Table();        // the static column map
//       std::unique_ptr<model::TItemBarArray> FindByItem(const model::TPosItem &) override;
//   };
//
//   // the factory: the interface for "Firebird", else null
//   using CoItemBarDao = TDaoFactory<IItemBarDao, TItemBarFBDao>;
//
// The key: TKey<...> lists the types of Read's and Exists' arguments, in the order of the key
// columns in the column map (so the map names its key columns in the order the interface takes
// them). Texts are trimmed when bound as keys, as every bound text is.
//
// The rules of the core, for every table:
// - `Read` gives the first row of the key or null; `Exists` is true when a row has the key
//   (so `SaveOrUpdate` never inserts a second row beside one already there).
// - `Save` inserts and hands back the record it was given; `Update` of a key without a row
//   changes nothing and raises nothing; `SaveOrUpdate` is `Exists`, then `Update` or `Save`,
//   and its `Update` must change the row `Exists` found (TUpdateMustFindRow), else it raises.
// - `Refresh` reads the record's row again; the record becomes null when the row is gone.
// - `FindAll` gives every row (in the map's FindAll order, if it has one) as a new array, empty
//   and never null when there is no row. A table whose Part hands back a plain list names the
//   list type as the interface's fourth argument (std::vector<std::unique_ptr<Record>>).
// - Every record read passes through `Complete` (no-op unless the DAO fills derived fields,
//   such as a grade's pinyin); a DAO's own finders do the same through `Rows`/`Row`.
// - `Save`, `Update`, `Delete`, `SaveOrUpdate` and `Refresh` are virtual: a DAO that writes
//   details or numbers a record overrides them, and `SaveOrUpdate`/`Refresh` call the
//   overrides. Reads of a key go through `ReadKey`, which a DAO overrides to complete a record
//   further (the item DAO fills an item's children there).
// - Nothing opens a transaction; outside one, every statement is committed when it ran.
//   Errors reach the caller unchanged.
#pragma once

#include "localdb/DaoEngine.h"
#include "localdb/DaoHelpers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

//! The argument types of a table's key, in key-column order.
template <class... T>
struct TKey
{
};

//! A key argument as the engine binds it.
inline TSqlValue KeyValue(int value)
{
    return static_cast<std::int64_t>(value);
}
inline TSqlValue KeyValue(std::int64_t value)
{
    return value;
}
inline TSqlValue KeyValue(const std::string &value)
{
    return value;
}

//! A named integer parameter of a finder.
inline TSqlParam IntegerParam(std::string name, int value)
{
    return TSqlParam{std::move(name), static_cast<std::int64_t>(value), TParamKind::Integer};
}
//! A named text parameter of a finder: trimmed as every bound text is, unless `trim` is false
//! (the finders whose book code is bound as given).
inline TSqlParam TextParam(std::string name, std::string value, bool trim = true)
{
    return TSqlParam{std::move(name), std::move(value), TParamKind::String, trim};
}

//! A plain list of records owned by the caller (tables whose Part hands back no array).
template <class TRecord>
using TRecordVector = std::vector<std::unique_ptr<TRecord>>;

namespace detail {

template <class T>
struct IsRecordVector : std::false_type
{
};
template <class R>
struct IsRecordVector<std::vector<std::unique_ptr<R>>> : std::true_type
{
};

} // namespace detail

//! The engine's rows as the list type: an array (`std::unique_ptr<TArray>`) or a plain vector.
template <class TList, class TRecord>
TList RowsAs(TRecordList rows)
{
    if constexpr (detail::IsRecordVector<TList>::value) {
        TList list;
        list.reserve(rows.size());
        for (auto &row : rows)
            list.emplace_back(static_cast<TRecord *>(row.release()));
        return list;
    } else {
        using TArray = typename TList::element_type;
        return ToArray<TArray, TRecord>(std::move(rows));
    }
}

template <class TRecord, class TArray, class TKeyTypes, class TList = std::unique_ptr<TArray>>
class IDaoCore;

//! The core operations of a table's interface.
template <class TRecord, class TArray, class TList, class... K>
class IDaoCore<TRecord, TArray, TKey<K...>, TList>
{
public:
    using Record = TRecord;
    using Array = TArray;
    using List = TList;

    virtual ~IDaoCore() = default;

    //! The row of the key, or null.
    virtual std::unique_ptr<TRecord> Read(K... key) = 0;
    //! INSERT of the record; hands back the record it was given.
    virtual const TRecord &Save(const TRecord &record) = 0;
    virtual void Update(const TRecord &record) = 0;
    virtual void SaveOrUpdate(const TRecord &record) = 0;
    virtual void Delete(const TRecord &record) = 0;
    //! Reads the record's row again; null when the row is gone (a null record stays null).
    virtual void Refresh(std::unique_ptr<TRecord> &record) = 0;
    virtual TList FindAll() = 0;
    virtual bool Exists(K... key) = 0;
};

//! The core operations implemented over `TDao::Table()` (a static TDaoTable of TDao).
template <class TInterface, class TDao>
class TTableDao : public TInterface
{
public:
    using Record = typename TInterface::Record;
    using Array = typename TInterface::Array;
    using List = typename TInterface::List;

    TTableDao(soci::session &connection, std::string dbType)
        : m_connection(connection)
        , m_dbType(std::move(dbType))
    {}

    const Record &Save(const Record &record) override
    {
        TDao::Table().Save(m_connection, record);
        return record;
    }
    void Update(const Record &record) override { TDao::Table().Update(m_connection, record); }
    void SaveOrUpdate(const Record &record) override
    {
        if (TDao::Table().Exists(m_connection, TDao::Table().KeyOf(record))) {
            TUpdateMustFindRow mustFind(m_connection);
            this->Update(record);
        } else {
            this->Save(record);
        }
    }
    void Delete(const Record &record) override { TDao::Table().Delete(m_connection, record); }
    void Refresh(std::unique_ptr<Record> &record) override
    {
        if (!record)
            return;
        std::vector<TSqlValue> key = TDao::Table().KeyOf(*record);
        record = ReadKey(key);
    }
    List FindAll() override { return Rows(TDao::Table().FindAll(m_connection)); }

    soci::session &Connection() const { return m_connection; }
    const std::string &DBType() const { return m_dbType; }

protected:
    //! The row of a key (values in key-column order), completed; null when there is none.
    virtual std::unique_ptr<Record> ReadKey(const std::vector<TSqlValue> &key)
    {
        return Row(TDao::Table().Read(m_connection, key));
    }
    //! Fills what a read record derives (nothing unless the DAO says so).
    virtual void Complete(Record &) {}

    //! Engine rows as this table's list type, each completed.
    List Rows(TRecordList rows)
    {
        for (auto &row : rows)
            Complete(static_cast<Record &>(*row));
        return RowsAs<List, Record>(std::move(rows));
    }
    //! Engine rows as an array of this table, each completed (finders that give an array
    //! where FindAll gives a plain list).
    std::unique_ptr<Array> ArrayOf(TRecordList rows)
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

namespace detail {

//! Read and Exists with the interface's own argument types.
template <class TInterface, class TDao, class TKeyTypes>
class TKeyedDao;

template <class TInterface, class TDao, class... K>
class TKeyedDao<TInterface, TDao, TKey<K...>> : public TTableDao<TInterface, TDao>
{
public:
    using TTableDao<TInterface, TDao>::TTableDao;
    using Record = typename TInterface::Record;

    std::unique_ptr<Record> Read(K... key) override { return this->ReadKey({KeyValue(key)...}); }
    bool Exists(K... key) override
    {
        return TDao::Table().Exists(this->Connection(), {KeyValue(key)...});
    }
};

template <class TRecord, class TArray, class TList, class... K>
TKey<K...> KeyOfCore(const IDaoCore<TRecord, TArray, TKey<K...>, TList> *);

} // namespace detail

//! The base a table's DAO derives from: TTableDao plus Read and Exists typed by the interface's
//! key. `TDao` names the DAO itself (for its static `Table()`).
template <class TInterface, class TDao>
using TDaoOf = detail::
    TKeyedDao<TInterface, TDao, decltype(detail::KeyOfCore(static_cast<TInterface *>(nullptr)))>;

//! The factory of a DAO: the interface on the connection when dbType is exactly "Firebird",
//! else null.
template <class TInterface, class TDao>
class TDaoFactory
{
public:
    template <class... Extra>
    static std::shared_ptr<TInterface>
    Create(soci::session &connection, const std::string &dbType, Extra &&...extra)
    {
        if (dbType == "Firebird")
            return std::make_shared<TDao>(connection, dbType, std::forward<Extra>(extra)...);
        return nullptr;
    }
};

} // namespace localdb
