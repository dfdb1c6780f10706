// The service schemas as svcgen reads them: per service its catalogue entry,
// per operation its slot, name, parameters, result and what the local
// implementation does. Types are resolved against the record schemas, so a
// misspelt record or array class stops the build. Every check runs before
// anything is generated; errors read "file:line: message".
#pragma once

#include "recgen/RecSchema.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace svcgen {

enum class TypeKind { String, Integer, Int64, Double, DateTime, Boolean, Binary, Record, Array };
enum class Direction { In, Var, Out };

struct Type
{
    TypeKind kind = TypeKind::String;
    //! The record or array class for those kinds.
    std::string className;
    //! The record family the class is generated in ("organisation").
    std::string family;
};

struct Param
{
    std::string name;
    Direction direction = Direction::In;
    Type type;
};

struct Method
{
    int number = 0;
    std::string name;
    std::vector<Param> params;
    bool hasResult = false;
    Type result;
    std::string local;
    //! Marked `money`: the operation moves money or value at the centre.
    bool money = false;
    int line = 0;
};

//! A method of the centre's JSON-RPC objects ("CustomerRPC.addPoint") the till calls by its
//! name, listed where the catalogue must know of it: `money` when it moves money or value.
struct Remote
{
    std::string name;
    bool money = false;
    std::string file;
    int line = 0;
};

struct Guid
{
    std::uint32_t d1 = 0;
    std::uint16_t d2 = 0, d3 = 0;
    std::array<std::uint8_t, 8> d4{};
    std::string text;
};

struct Service
{
    int number = 0;
    std::string name;
    std::string interfaceName;
    Guid guid;
    bool coClass = false;
    int methodCount = 0;
    //! "TLocalPosOrderService"; empty when the till has no local class.
    std::string localClass;
    //! The operation list is not transcribed yet: the count is not checked.
    bool pending = false;
    std::vector<Method> methods;
    std::string file;
    int line = 0;
};

struct ServiceFile
{
    std::string path;
    std::string fileName;
    std::string stem;
    std::vector<Service> services;
    std::vector<Remote> remotes;
};

struct ServiceSchema
{
    std::vector<ServiceFile> files;
};

struct SvcSource
{
    std::string path;
    std::string text;
};

struct SvcParseResult
{
    ServiceSchema schema;
    std::vector<recgen::Diagnostic> errors;
    bool Ok() const { return errors.empty(); }
};

SvcParseResult ParseServices(const std::vector<SvcSource> &sources, const recgen::Schema &records);

} // namespace svcgen
