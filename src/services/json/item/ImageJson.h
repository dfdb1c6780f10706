// The picture descriptions the servers send: system pictures (the tenant's pictures of the
// till's screens, with the days and hours they are shown) and item pictures. A description
// names the picture's address and size; the picture itself is fetched from that address, so
// the record's picture bytes are never read from JSON.
#pragma once

#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/json/JsonConverter.h"

#include <memory>

namespace services::json {

class TSystemImageJson
    : public TTableJsonConverter<TSystemImageJson, model::TSystemImage, model::TSystemImageArray>
{
public:
    //! The form of the synchronisation: "systemImageType" is the file type, "systemImageKind"
    //! the picture's kind.
    static const TJsonConverterDef &Table();
    //! The form of the retail POS service's templates: the file type is "systemImageSuffix"
    //! and the kind "systemImageType".
    static const TJsonConverterDef &SuffixTable();

    static std::unique_ptr<model::TSystemImage> FromSuffixJson(const TJsonValue *object);
    static std::unique_ptr<model::TSystemImageArray> FromSuffixJsonList(const TJsonValue *object);
};

class TPosImageJson : public TTableJsonConverter<TPosImageJson, model::TPosImage, model::TPosImageArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The customer-screen picture templates: the schedule, the pictures and the seven weekday
//! flags folded into AssistScreenWeek (a missing or true flag "1", a false one "0", Monday
//! first); the flags themselves, the memo, count, branches and regions stay unset.
class TAssistScreenTemplateJson
    : public TTableJsonConverter<TAssistScreenTemplateJson,
                                 model::TAssistScreenTemplate,
                                 model::TAssistScreenTemplateArray>
{
public:
    //! The synchronisation's form: the pictures in TSystemImageJson's plain form.
    static const TJsonConverterDef &Table();
    //! The retail POS service's form: the pictures in the suffix form.
    static const TJsonConverterDef &SuffixTable();

    static std::unique_ptr<model::TAssistScreenTemplateArray> FromSuffixJsonListResult(const TJsonValue *value);
};

} // namespace services::json
