// The assemble/split document and its lines, always with their server classes.
#pragma once

#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One line; its assist unit stays at the till.
class TAssembleSplitDetailJson : public TTableJsonConverter<TAssembleSplitDetailJson,
                                                            model::TAssembleSplitDetail,
                                                            model::TAssembleSplitDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The document; a blank number and storehouse 0 are left out.
class TAssembleSplitJson : public TTableJsonConverter<TAssembleSplitJson, model::TAssembleSplit>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
