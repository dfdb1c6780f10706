// The record schemas as recgen reads them: one family per .rec file, records
// with their fields in declaration order, arrays of those records. Parsing
// reads every family before resolving a field's kind, because a field may name
// a class of any family; every check runs before anything is generated, so a
// bad schema stops the build with "file:line: message" and leaves the output
// untouched.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace recgen {

enum class Kind { String, Integer, Int64, Double, DateTime, Boolean, Binary, Record, Array, Text };

struct Field
{
    std::string name;
    //! The kind as written: "Integer", "TDateTime", a class name ...
    std::string kindText;
    Kind kind = Kind::String;
    //! A password, key or certificate: never shown in a dump or a log.
    bool secret = false;
    int line = 0;

    bool IsObject() const { return kind == Kind::Record || kind == Kind::Array || kind == Kind::Binary; }
};

struct Record
{
    std::string name;
    int line = 0;
    std::vector<Field> fields;
    //! Indexes into fields, in the order the binary wire sends them.
    std::vector<std::size_t> wireOrder;
};

struct ArrayClass
{
    std::string name;
    int line = 0;
    //! The element record (the name without "Array"), in the same family.
    std::string element;
};

struct Family
{
    //! The schema path as given, for messages.
    std::string path;
    //! "state.rec": what the banner of the generated files names.
    std::string fileName;
    //! "state": the generated files are model/<stem>.h and .cpp.
    std::string stem;
    //! "State": the stem as it appears in identifiers (kStateClasses).
    std::string identifier;
    std::vector<Record> records;
    std::vector<ArrayClass> arrays;
};

struct ClassRef
{
    std::size_t family = 0;
    bool isArray = false;
    //! Into Family::records or Family::arrays.
    std::size_t index = 0;
};

struct Schema
{
    std::vector<Family> families;
    //! Every class of every family by its exact name.
    std::map<std::string, ClassRef, std::less<>> classes;

    const ClassRef *Find(std::string_view name) const;
    const Record *FindRecord(std::string_view name) const;
};

struct Diagnostic
{
    std::string file;
    int line = 0;
    std::string message;

    //! "file:line: message", as compilers print it so editors can jump there.
    std::string Text() const;
};

struct SchemaSource
{
    std::string path;
    std::string text;
};

struct ParseResult
{
    //! Complete and consistent only when errors is empty.
    Schema schema;
    //! In the order of the sources, then by line.
    std::vector<Diagnostic> errors;

    bool Ok() const { return errors.empty(); }
};

//! Reads all families together and runs every check.
ParseResult ParseSchemas(const std::vector<SchemaSource> &sources);

//! The order of the binary wire, equal to the runtime's model::CompareNames:
//! ASCII a-z folded to A-Z, then unsigned byte codes, a prefix first.
int CompareNames(std::string_view a, std::string_view b);
//! "state" -> "State", "pos-order" -> "Posorder": first letter upper-cased,
//! everything but ASCII letters and digits dropped.
std::string FamilyIdentifier(std::string_view stem);

} // namespace recgen
