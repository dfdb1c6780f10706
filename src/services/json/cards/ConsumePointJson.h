// A member's point consumption (points spent, or items taken for points) as the tenant's
// servers take it: the shift upload and the member centre's point saves write the server form,
// the pre-consumption screens the pre form, the member centre's card services the CRM form.
// The list travels in the shift upload's bundles ("consumePoints") and the server's last
// records hold one ("consumePoint"); the converter registers its codec under both keys.
#pragma once

#include "model/cards.h"
#include "services/json/JsonConverter.h"

namespace services::json {

class TConsumePointJson
    : public TTableJsonConverter<TConsumePointJson, model::TConsumePoint, model::TConsumePointArray>
{
public:
    //! The server form (written by ToJson and ToJsonList, read by FromJson and FromJsonList).
    static const TJsonConverterDef &Table();
    //! The pre-consumption form (written by ToPreJson, read by FromPreJson).
    static const TJsonConverterDef &PreTable();
    //! The member centre's card form (written only); a consumption without a date goes with
    //! the time of writing.
    static const TJsonConverterDef &CrmTable();

    static TJsonValue ToPreJson(const model::TConsumePoint &point, bool withJavaClass);
    static std::unique_ptr<model::TConsumePoint> FromPreJson(const TJsonValue *object);
    static std::unique_ptr<model::TConsumePointArray> FromPreJsonList(const TJsonValue *object);
    static TJsonValue ToCrmJson(const model::TConsumePoint &point, bool withJavaClass);
    static TJsonValue ToCrmJsonList(const model::TConsumePointArray &points, bool withJavaClass);
};

} // namespace services::json
