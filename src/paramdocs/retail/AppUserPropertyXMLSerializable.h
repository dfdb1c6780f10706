// The two documents whose fields are attributes of one element under the root: a user's
// property document ("AppUserProperty": whether the user works at the till, the largest
// discounts, fee items, the most orders) and the tenant's book system parameters
// ("BookSystemParam"). A missing attribute reads as the empty text; only FrontTILLUser is
// required.
#pragma once

#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <memory>
#include <string>

namespace paramdocs {

class TAppUserPropertyXMLSerializable
{
public:
    TAppUserPropertyXMLSerializable() = delete;
    static std::unique_ptr<model::TAppUserProperty> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

class TBookSystemParamXMLSerializable
{
public:
    TBookSystemParamXMLSerializable() = delete;
    static std::unique_ptr<model::TBookSystemParam> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
