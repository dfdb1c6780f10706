// The branch's and the till's own settings as the servers send them: the branch
// matrix (switches of the retail front end), the items configured for a till,
// the fields of the user profile form, the persistence parameters (coin wallet
// and the employees credited with outreach) and the till's AI-engine
// information, which the till also keeps as JSON text in its machine record.
// Readers never raise: a missing member reads as empty, text that is not JSON
// reads as null, and list readers always give a new array.
#pragma once

#include "model/items.h"
#include "model/settings.h"
#include "services/json/JsonConverter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace services::json {

class TBranchMatrixJson : public TTableJsonConverter<TBranchMatrixJson, model::TBranchMatrix>
{
public:
    //! Reads only the extension texts and the front-end switches; the other fields keep their
    //! defaults.
    static const TJsonConverterDef &Table();
};

class TPosMachineDetailJson
    : public TTableJsonConverter<TPosMachineDetailJson,
                                 model::TPosMachineDetail,
                                 model::TPosMachineDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TUserProfileJson
    : public TTableJsonConverter<TUserProfileJson, model::TUserProfile, model::TUserProfileArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPosPersistenceParamJson : public TBaseJsonObject
{
public:
    static const TJsonConverterDef &Table();
    //! Null when the text is not JSON. "employeeOutreaches" arrives as a list object of
    //! employee numbers and is kept as their comma text; a bare list wrapper gives "-1"
    //! (outreach to nobody), a missing member an empty text (not configured).
    static std::unique_ptr<model::TPosPersistenceParam> FromJsonText(std::string_view text);
};

//! The till's AI-engine information, kept as JSON text in the machine record's
//! PosMachineInfo. Only these four members survive a read and a write.
class TAiInfoParam : public TBaseJsonObject
{
public:
    std::string AiNo;
    std::string AiVersion;
    std::string PosAiSnCode;
    std::int32_t BranchNum = 0;

    //! Null when the text is not JSON or not an object.
    static std::unique_ptr<TAiInfoParam> FromJsonText(std::string_view text);
    //! The export form; "posAiSnCode" only when not empty.
    static TJsonValue ToJson(const TAiInfoParam &param, bool withJavaClass);
    //! As ToJson, under the basic-data service's class name.
    static TJsonValue ToBasicJson(const TAiInfoParam &param, bool withJavaClass);
    //! The form the machine-information update sends: ToBasicJson.
    static TJsonValue ToInfoUpdateJson(const TAiInfoParam &param, bool withJavaClass)
    {
        return ToBasicJson(param, withJavaClass);
    }
};

} // namespace services::json
