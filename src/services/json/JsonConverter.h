// The converter engine: one key table per record converter, run by generic
// readers and writers over the records' field tables. A key table lists every
// JSON key in the order it is written, the record property it carries, the
// value form, the condition under which it is written, an optional fallback
// key for reading, and hooks for the steps a converter does by hand.
//
// Records, arrays and JSON objects handed out belong to the caller. The
// engine keeps no state and may run on any thread.
#pragma once

#include "model/runtime/TROArray.h"
#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"
#include "services/json/JsonValueForms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services::json {

using model::TROArray;
using model::TROComplexType;

enum class TJsonForm {
    Text,        //!< a JSON string, unchanged
    TrimmedText, //!< a JSON string, trimmed on writing (reading never trims)
    Integer,     //!< 32-bit integer
    Int64,       //!< 64-bit integer
    DoubleText,  //!< a Double written as the string "0.00##"
    Number,      //!< a Double written as a JSON number
    Boolean,
    Date,        //!< the date object
    StatePair,   //!< a TState as <Key>StateCode and <Key>StateName
    StateObject, //!< a TState as {"javaClass":StateClass,"stateCode","stateName"}
    Base64,      //!< a binary stream as Base64 text in lines of 76
    Record,      //!< a nested record by its converter
    List,        //!< a nested array as the list object of its element converter
    Reference,   //!< an Integer/Int64 number as {"javaClass":RefClass,<RefMember>:n}
    Computed,    //!< written and read by the row's own functions
};
const char *FormName(TJsonForm form);

enum class TJsonWhen {
    Always,
    NotEmpty,        //!< text: when not empty
    TrimmedNotEmpty, //!< text: when the trimmed text is not empty
    NotZero,         //!< numbers and dates
    AboveZero,       //!< numbers
    HasElements,     //!< records and lists: when present (and a list not empty), the default
    EvenWhenEmpty,   //!< lists: also an absent or empty array, as an empty list object
};

struct TJsonConverterDef;

struct TJsonKeyRow
{
    //! The JSON key; for StatePair the prefix before "StateCode"/"StateName".
    std::string Key{};
    //! The record property, spelled as the field table spells it (empty for Computed).
    std::string Property{};
    TJsonForm Form = TJsonForm::Text;
    TJsonWhen When = TJsonWhen::Always;
    bool Read = true;
    bool Write = true;
    //! Read when the first key gave the empty value.
    std::string Fallback{};
    //! The element converter of Record and List rows.
    const TJsonConverterDef *Nested = nullptr;
    //! Nested records and lists written with the java class hint whatever the caller asked.
    bool HintAlways = false;
    //! StateObject's and Reference's "javaClass"; Reference's member name.
    std::string ObjectClass{};
    std::string RefMember{};
    //! Computed rows.
    std::function<void(const TROComplexType &record, TJsonValue &object, bool hint)> WriteFn{};
    std::function<void(const TJsonValue &object, TROComplexType &record)> ReadFn{};
};

enum class TJavaClassMode { WhenAsked, Always, Never };

struct TJsonConverterDef
{
    //! A name for error texts and the consistency check ("TPointOrderJson").
    std::string Name;
    const model::TROClassInfo *RecordClass = nullptr;
    //! The array class for list readers; null when the converter has none.
    const model::TROClassInfo *ArrayClass = nullptr;
    std::string JavaClass;
    TJavaClassMode JavaClassMode = TJavaClassMode::WhenAsked;
    //! The list writer hands its own hint flag to the elements; otherwise always true.
    bool ListPassesHint = true;
    std::vector<TJsonKeyRow> Rows;
    std::function<void(const TROComplexType &, TJsonValue &, bool hint)> BeforeWrite;
    std::function<void(const TROComplexType &, TJsonValue &, bool hint)> AfterWrite;
    std::function<void(const TJsonValue &, TROComplexType &)> AfterRead;
};

//! A new record read from the object; null for nil or a value that is not an object.
std::unique_ptr<TROComplexType> FromJson(const TJsonConverterDef &def, const TJsonValue *object);
//! A new array, never null: empty when the object is nil or has no array "list".
//! A null element of "list" is left out.
std::unique_ptr<TROArray> FromJsonList(const TJsonConverterDef &def, const TJsonValue *object);
//! Null when the text is not JSON (a complete value followed by other text is read).
std::unique_ptr<TROComplexType> FromJsonText(const TJsonConverterDef &def, std::string_view text);
//! FromJson / FromJsonList of the value's member "result".
std::unique_ptr<TROComplexType> FromResult(const TJsonConverterDef &def, const TJsonValue *value);
std::unique_ptr<TROArray> FromResultList(const TJsonConverterDef &def, const TJsonValue *value);

//! Reads the table's keys into an existing record.
void ReadInto(const TJsonConverterDef &def, const TJsonValue &object, TROComplexType &record);

TJsonValue ToJson(const TJsonConverterDef &def, const TROComplexType &record, bool withJavaClass);
//! The list object; a null array writes an empty list.
TJsonValue ToJsonList(const TJsonConverterDef &def, const TROArray *array, bool withJavaClass);

//! Problems of a key table against its record's field table: unknown
//! properties, kinds that do not fit the form, nested converters of another class.
std::vector<std::string> CheckKeyTable(const TJsonConverterDef &def);

//! Every key table of the program, for the consistency check.
const std::vector<const TJsonConverterDef *> &AllJsonConverters();

//! The typed face of a converter: `class TPointOrderJson : public
//! TTableJsonConverter<TPointOrderJson, TPointOrder, TPointOrderArray>` with a
//! static `Table()` gets the class methods of the convention.
template <typename Derived, typename TRecord, typename TArray = void>
class TTableJsonConverter : public TBaseJsonObject
{
public:
    static std::unique_ptr<TRecord> FromJson(const TJsonValue *object)
    {
        return Cast(services::json::FromJson(Derived::Table(), object));
    }
    static std::unique_ptr<TRecord> FromJsonText(std::string_view text)
    {
        return Cast(services::json::FromJsonText(Derived::Table(), text));
    }
    static std::unique_ptr<TRecord> FromResult(const TJsonValue *value)
    {
        return Cast(services::json::FromResult(Derived::Table(), value));
    }
    //! The document converters' names for the same readers.
    static std::unique_ptr<TRecord> FromJsonResult(const TJsonValue *value)
    {
        return FromResult(value);
    }
    template <typename A = TArray>
    static std::unique_ptr<A> FromJsonListResult(const TJsonValue *value)
    {
        return FromResultList<A>(value);
    }
    static TJsonValue ToJson(const TRecord &record, bool withJavaClass)
    {
        return services::json::ToJson(Derived::Table(), record, withJavaClass);
    }
    template <typename A = TArray>
    static std::unique_ptr<A> FromJsonList(const TJsonValue *object)
    {
        return CastArray<A>(services::json::FromJsonList(Derived::Table(), object));
    }
    template <typename A = TArray>
    static std::unique_ptr<A> FromResultList(const TJsonValue *value)
    {
        return CastArray<A>(services::json::FromResultList(Derived::Table(), value));
    }
    template <typename A = TArray>
    static TJsonValue ToJsonList(const A &array, bool withJavaClass)
    {
        return services::json::ToJsonList(Derived::Table(), &array, withJavaClass);
    }

private:
    static std::unique_ptr<TRecord> Cast(std::unique_ptr<TROComplexType> record)
    {
        return std::unique_ptr<TRecord>(static_cast<TRecord *>(record.release()));
    }
    template <typename A>
    static std::unique_ptr<A> CastArray(std::unique_ptr<TROArray> array)
    {
        return std::unique_ptr<A>(static_cast<A *>(array.release()));
    }
};

} // namespace services::json
