// Two process-wide key/value maps of texts that screens use to pass small values to one
// another. Both are thread-safe; a set replaces the value of an existing key.
#pragma once

#include <string>

namespace core {

//! The first map's value of the key; empty when absent.
std::string GetObjectMapValue(const std::string &key);
void SetObjectMapValue(const std::string &key, const std::string &value);
//! The second map's value of the key as a whole number; -1 when absent, empty, "null" or not
//! a number.
int GetObjectMapInt(const std::string &key);
void SetObjectMapValue2(const std::string &key, const std::string &value);

} // namespace core
