// The tenant's aggregated-payment parameters ("支付聚合"): the application id and secret the
// till identifies itself with to the aggregated-payment service, and the three switches that
// book card money to the head office's account. One element per field under the root.
#pragma once

#include "model/sales.h"
#include "paramdocs/doc/FieldMap.h"

#include <memory>
#include <string>

namespace paramdocs {

class TAllpayParamXMLSerializable
{
public:
    TAllpayParamXMLSerializable() = delete;
    //! Texts trimmed, switches converted (an empty one is a conversion error).
    static std::unique_ptr<model::TAllpayParam> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
