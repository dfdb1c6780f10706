// The runtime's two registries: record and array classes by name (so a reader
// can create the class a message names), and server exception classes by
// name (so a server error arrives as its own class). Names are compared with
// ASCII letters folded. The registries change only while the program starts
// and ends; lookups in between may come from any thread.
#pragma once

#include "model/runtime/TROClassInfo.h"

#include <memory>
#include <string>
#include <string_view>

namespace model {

class EROServerException;

//! Registering a registered class does nothing; a different class with the same
//! name raises EROException "Class "<name>" is already registered".
void RegisterROClass(const TROClassInfo &cls);
void UnregisterROClass(const TROClassInfo &cls);
//! The first registered class of that name, or null.
const TROClassInfo *FindROClass(std::string_view name);

using TServerExceptionFactory = std::unique_ptr<EROServerException> (*)(const std::string &message);

struct TROExceptionClass
{
    const char *Name;
    TServerExceptionFactory Create;
};

void RegisterExceptionClass(const TROExceptionClass &cls);
void UnregisterExceptionClass(const TROExceptionClass &cls);
//! The registered exception class of that name, or null.
const TROExceptionClass *FindExceptionClass(std::string_view name);

} // namespace model
