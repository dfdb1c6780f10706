// What the till keeps about its branch: branch resources (named parameter
// texts), employees and the tills themselves with their settings, access
// token and AI-engine information.
#pragma once

#include "model/organisation.h"
#include "model/settings.h"
#include "services/json/JsonConverter.h"

#include <memory>
#include <string_view>

namespace services::json {

class TBranchResourceJson
    : public TTableJsonConverter<TBranchResourceJson,
                                 model::TBranchResource,
                                 model::TBranchResourceArray>
{
public:
    //! Read and written ("BranchResourcePosDTO").
    static const TJsonConverterDef &Table();
};

class TEmployeeJson
    : public TTableJsonConverter<TEmployeeJson, model::TEmployee, model::TEmployeeArray>
{
public:
    //! Member names match letter case exactly.
    static const TJsonConverterDef &Table();
};

class TPosMachineJson
    : public TTableJsonConverter<TPosMachineJson, model::TPosMachine, model::TPosMachineArray>
{
public:
    //! The reader. CategoryJson: the stripped "categoryJson" of "posMachineSetUpJsonDTO", then
    //! the "categoryCodes" of "posMachineSetUpInfoDTO" when that is not empty.
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &WriteTable();
    static const TJsonConverterDef &InfoUpdateTable();

    //! "posMachineInfo" is written as the nested info object, only when the kept text parses.
    //! The token, set-up, details and categories are never written.
    static TJsonValue ToJson(const model::TPosMachine &machine, bool withJavaClass);
    //! The same keys under the machine-information update class.
    static TJsonValue ToInfoUpdateJson(const model::TPosMachine &machine, bool withJavaClass);
    //! The request of the token calls: no "javaClass", only the keys that are not empty
    //! (not 0 for the branch), texts trimmed.
    static TJsonValue ToTokenRequestJson(std::string_view systemBookCode,
                                         int branchNum,
                                         std::string_view terminalId,
                                         std::string_view token,
                                         std::string_view requestId);
};

} // namespace services::json
