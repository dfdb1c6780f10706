// The sale parameters document ("零售前台销售参数"): the tenant's options for the sale
// screen, the checkout, scale barcodes, points, coupons, the customer display and the shift
// close, written by the head office and only read here. The reader sets its own defaults,
// lets four tenant lists change four of them, and derives the scale barcode type when the
// document leaves it open.
#pragma once

#include "config/TenantLists.h"
#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <memory>
#include <string>

namespace paramdocs {

class TPosSaleParamXMLSerializable
{
public:
    TPosSaleParamXMLSerializable() = delete;

    //! A new record of the document; the tenant code chooses the defaults of the tenant lists
    //! (compared exactly).
    static std::unique_ptr<model::TPosSaleParam> Deserialize(const std::string &tenant,
                                                             const std::string &text,
                                                             const config::TTenantLists &lists);
    //! With the built-in tenant lists.
    static std::unique_ptr<model::TPosSaleParam> Deserialize(const std::string &tenant,
                                                             const std::string &text);

    static const TFieldMap &Fields();
};

} // namespace paramdocs
