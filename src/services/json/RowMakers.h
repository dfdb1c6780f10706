// Short makers for key-table rows, so that a table reads as the list of its
// keys: `Trimmed("orderNo", "OrderNo")`, `Money("orderRound", "OrderRound")`.
#pragma once

#include "services/json/JsonConverter.h"

#include <string>
#include <utility>
#include <vector>

namespace services::json::rows {

using TWriteFn = std::function<void(const TROComplexType &, TJsonValue &, bool)>;
using TReadFn = std::function<void(const TJsonValue &, TROComplexType &)>;

inline TJsonKeyRow Row(std::string key, std::string property, TJsonForm form, TJsonWhen when)
{
    TJsonKeyRow row;
    row.Key = std::move(key);
    row.Property = std::move(property);
    row.Form = form;
    row.When = when;
    return row;
}

//! A string, trimmed on writing.
inline TJsonKeyRow Trimmed(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::TrimmedText, when);
}
//! A string as it is.
inline TJsonKeyRow Text(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::Text, when);
}
inline TJsonKeyRow Int(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::Integer, when);
}
inline TJsonKeyRow Int64(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::Int64, when);
}
//! A Double as the text "0.00##".
inline TJsonKeyRow Money(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::DoubleText, when);
}
//! A Double as a JSON number.
inline TJsonKeyRow Number(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::Number, when);
}
inline TJsonKeyRow Bool(std::string key, std::string property)
{
    return Row(std::move(key), std::move(property), TJsonForm::Boolean, TJsonWhen::Always);
}
inline TJsonKeyRow Date(std::string key, std::string property, TJsonWhen when = TJsonWhen::Always)
{
    return Row(std::move(key), std::move(property), TJsonForm::Date, when);
}
//! A TState as <prefix>StateCode and <prefix>StateName.
inline TJsonKeyRow StatePair(std::string prefix, std::string property)
{
    return Row(std::move(prefix), std::move(property), TJsonForm::StatePair, TJsonWhen::Always);
}
//! A document's TState as the business server's state object
//! {"javaClass":"com.tarvik.module.origin.export.State","stateCode","stateName"}: the class is
//! written whatever the hint, the name trimmed; read only when the member is an object.
inline TJsonKeyRow DocumentState(std::string key, std::string property)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), TJsonForm::StateObject, TJsonWhen::Always);
    row.ObjectClass = "com.tarvik.module.origin.export.State";
    return row;
}
//! A number carried as the object {"javaClass":objectClass,<member>:n}, written when not 0.
inline TJsonKeyRow Reference(std::string key, std::string property, std::string objectClass, std::string member)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), TJsonForm::Reference, TJsonWhen::NotZero);
    row.ObjectClass = std::move(objectClass);
    row.RefMember = std::move(member);
    return row;
}
//! A record array written with the java class hint whatever the caller asked.
inline TJsonKeyRow List(std::string key, std::string property, const TJsonConverterDef &nested)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), TJsonForm::List,
                          TJsonWhen::HasElements);
    row.Nested = &nested;
    row.HintAlways = true;
    return row;
}
//! A row written and read by its own functions (either may be empty).
inline TJsonKeyRow Computed(std::string key, TWriteFn write, TReadFn read = {})
{
    TJsonKeyRow row;
    row.Key = std::move(key);
    row.Form = TJsonForm::Computed;
    row.Write = static_cast<bool>(write);
    row.Read = static_cast<bool>(read);
    row.WriteFn = std::move(write);
    row.ReadFn = std::move(read);
    return row;
}

inline TJsonKeyRow WriteOnly(TJsonKeyRow row)
{
    row.Read = false;
    return row;
}
inline TJsonKeyRow ReadOnly(TJsonKeyRow row)
{
    row.Write = false;
    return row;
}
inline TJsonKeyRow WithFallback(TJsonKeyRow row, std::string fallback)
{
    row.Fallback = std::move(fallback);
    return row;
}

//! Which sides of a converter definition its rows keep.
enum class TRowUse {
    AsGiven,
    WriteOnly, //!< a writer's definition: no row is read
    ReadOnly,  //!< a reader's definition: no row is written
};

//! A converter of a record that has no array class (no list reader).
inline TJsonConverterDef MakeDef(std::string name,
                                 const model::TROClassInfo &record,
                                 std::string javaClass,
                                 std::vector<TJsonKeyRow> rows,
                                 TRowUse use = TRowUse::AsGiven)
{
    TJsonConverterDef def;
    def.Name = std::move(name);
    def.RecordClass = &record;
    def.JavaClass = std::move(javaClass);
    def.Rows = std::move(rows);
    for (TJsonKeyRow &row : def.Rows) {
        if (use == TRowUse::WriteOnly)
            row.Read = false;
        else if (use == TRowUse::ReadOnly)
            row.Write = false;
    }
    return def;
}

inline TJsonConverterDef MakeDef(std::string name,
                                 const model::TROClassInfo &record,
                                 const model::TROClassInfo &array,
                                 std::string javaClass,
                                 std::vector<TJsonKeyRow> rows,
                                 TRowUse use = TRowUse::AsGiven)
{
    TJsonConverterDef def = MakeDef(std::move(name), record, std::move(javaClass), std::move(rows), use);
    def.ArrayClass = &array;
    return def;
}

//! The typed record of a computed row.
template <typename T>
const T &As(const TROComplexType &record)
{
    return static_cast<const T &>(record);
}
template <typename T>
T &As(TROComplexType &record)
{
    return static_cast<T &>(record);
}

} // namespace services::json::rows
