// An item picture sent to the retail POS server ("PosImageRPC.upload"): the item, the picture
// file's bytes in Base64 and the file's suffix without its dot.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <string>

namespace services::json {

class TPosImageUpload
{
public:
    std::int32_t ItemNum = 0;
    //! The Base64 text of the picture file.
    std::string FileContent;
    std::string FileSuffix;

    //! {"itemNum", "fileContent" trimmed, "fileSuffix" trimmed}, in that order.
    static TJsonValue ToJson(const TPosImageUpload &image);
};

} // namespace services::json
