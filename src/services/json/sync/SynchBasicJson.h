// The download set of the master data: one kind of the tenant's data (items,
// branches, users, policies and so on) with its digest and time, as the
// centre sends it or as a master-data package file holds a list of them.
// Every list is read by its element's own converter, only when present.
#pragma once

#include "model/sync.h"
#include "services/json/JsonConverter.h"

#include <filesystem>
#include <memory>

namespace services::json {

class TSynchBasicJson
    : public TTableJsonConverter<TSynchBasicJson, model::TSynchBasic, model::TSynchBasicArray>
{
public:
    //! The five scalar keys, the list keys and "synchLog". A list that is absent stays
    //! unassigned (it reads as an empty array later).
    static const TJsonConverterDef &Table();
    //! The sets of a master-data package file ({"list":[...]} in UTF-8; invalid sequences
    //! are replaced, a leading byte-order mark is skipped). A text that is not JSON gives an
    //! empty array; a file that cannot be opened raises EInOutError.
    static std::unique_ptr<model::TSynchBasicArray> FromJsonFile(const std::filesystem::path &file);
    //! A set holding only the three label lists of result.itemLabelPosDTOS,
    //! result.itemLabelItemPosDTOS and result.itemLabelBranchItemPosDTOS, each when present;
    //! null without "result".
    static std::unique_ptr<model::TSynchBasic> FromItemLabelResult(const TJsonValue *reply);
};

} // namespace services::json
