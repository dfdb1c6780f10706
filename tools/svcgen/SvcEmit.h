// Turns checked service schemas into C++: per schema file one header (the
// interfaces, proxies, co-classes and local refusal bases) and one source (the
// proxy operations, each one ROCall over a parameter list, and the metadata
// tables); and one catalogue source listing every service in catalogue order.
#pragma once

#include "recgen/RecEmit.h"
#include "svcgen/SvcSchema.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace svcgen {

std::vector<recgen::GeneratedFile> EmitServices(const ServiceSchema &schema,
                                                const std::string &catalogueName);

//! svcgen --out <dir> --catalogue <Name> --records <x.rec>... --services <y.svc>...
int RunSvcgen(const std::vector<std::string> &args, std::ostream &err);

} // namespace svcgen
