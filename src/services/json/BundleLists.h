// The element converters of bundle members whose converters live elsewhere
// (card deposits and consumptions, points, coupon details, member-card logs),
// keyed by the member's key in its bundle ("cardDeposits" in the upload
// bundle, "cardDeposit" in the server's last records). Each converter
// registers itself; a bundle member whose key has no converter is never
// dropped silently: writing or reading it raises, naming the key.
//
// Registration happens at start-up; lookups may run on any thread.
#pragma once

#include "services/json/JsonConverter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services::json {

struct TBundleListCodec
{
    //! The list object of the array, every element with the java class hint.
    std::function<TJsonValue(const TROArray &array)> WriteList;
    //! A new array read from a list object.
    std::function<std::unique_ptr<TROArray>(const TJsonValue &listObject)> ReadList;
    //! A new record read from one object.
    std::function<std::unique_ptr<TROComplexType>(const TJsonValue &object)> ReadRecord;
};

//! The codec of a key table: its list writer (hint on) and its readers.
TBundleListCodec KeyTableCodec(const TJsonConverterDef &def);

//! Replaces any codec registered under the key.
void RegisterBundleListCodec(std::string key, TBundleListCodec codec);
void UnregisterBundleListCodec(std::string_view key);
std::optional<TBundleListCodec> FindBundleListCodec(std::string_view key);

//! core::Exception "数据[<key>]的JSON转换尚未实现！".
[[noreturn]] void RaiseNoBundleConverter(std::string_view key);

//! The codec of the key, or the refusal above.
TBundleListCodec RequireBundleListCodec(std::string_view key);

} // namespace services::json
