#include "services/json/item/PosImageUploadJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

TJsonValue TPosImageUpload::ToJson(const TPosImageUpload &image)
{
    TJsonValue object = TJsonValue::object();
    object["itemNum"] = image.ItemNum;
    object["fileContent"] = TrimText(image.FileContent);
    object["fileSuffix"] = TrimText(image.FileSuffix);
    return object;
}

} // namespace services::json
