// The tenant's chain delivery parameters ("连锁配送参数"): the options of transfers, branch
// requests, purchasing, wholesale, stock locks and price rounding, and the SMS notices with
// their templates. One element per field under the root; the till only reads it.
#pragma once

#include "model/wholesale.h"
#include "paramdocs/doc/FieldMap.h"

#include <memory>
#include <span>
#include <string>
#include <utility>

namespace paramdocs {

class TChainDeliveryParamXMLSerializable
{
public:
    TChainDeliveryParamXMLSerializable() = delete;
    //! A new record: the defaults first, then every known element of the root in document
    //! order (a field given twice keeps the later value; a present empty template replaces
    //! its default).
    static std::unique_ptr<model::TChainDeliveryParam> Deserialize(const std::string &text);
    //! Element name -> field; the one element whose name differs from its field is
    //! "SmsPurChaseAuditContext" (field SmspurChaseAuditContext).
    static const TFieldMap &Fields();
    //! The values a record starts with, as (element, text) pairs stored through Fields().
    static std::span<const std::pair<const char *, const char *>> Defaults();
};

} // namespace paramdocs
