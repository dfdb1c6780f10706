// The values a remote call carries: the parameter kinds of the service
// operations (the record field kinds, reused), the call attributes, and the
// box a value is read into before it reaches the caller's variable.
#pragma once

#include "core/TDateTime.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace services {

using model::TFieldKind;

//! The type information passed with a value: its kind and, for a record or an
//! array, the declared class (what a reply may hold: that class or a descendant).
struct TROParamType
{
    TFieldKind Kind = TFieldKind::String;
    const model::TROClassInfo *Class = nullptr;
};

//! Attributes of one written or read value. Only date-times carry one.
enum TParamAttribute : unsigned { paNone = 0, paIsDateTime = 1u << 0 };
using TParamAttributes = unsigned;

//! The attributes the call template passes with a value of this type.
constexpr TParamAttributes AttributesOf(const TROParamType &type)
{
    return type.Kind == TFieldKind::DateTime ? paIsDateTime : paNone;
}

//! A value read from a reply, held until the whole reply has been read, so that
//! a reply that fails half-way changes none of the caller's variables.
struct TROValueBox
{
    std::string String;
    std::int32_t Integer = 0;
    std::int64_t Int64 = 0;
    double Double = 0;
    core::TDateTime DateTime;
    bool Boolean = false;
    std::unique_ptr<model::TROComplexType> Object;
    std::unique_ptr<model::TROBinaryMemoryStream> Binary;
};

//! How a parameter travels: in (sent), var (sent and replaced), out (received).
enum class TParamDirection : std::uint8_t { In, Var, Out };

} // namespace services
