// How many statements the data-access engine has made, and prepared, in this process: the
// benchmarks look at it around a screen's reads (a first read that found no prepared statement
// of its session to take makes one).
#pragma once

#include <cstdint>

namespace localdb {

std::uint64_t StatementsMade();

} // namespace localdb
