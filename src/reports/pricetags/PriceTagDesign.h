// Designing price-tag formats from the settings screen: the template editor on the override
// file or on a chosen format, the changed list stored for the branch and sent to the server as
// the branch resource "价签参数".
#pragma once

#include "reports/pricetags/PriceTagReport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {
class IRetailPosRpcService;
}

namespace reports {

inline constexpr const char *kPriceTagResourceName = "价签参数";

//! The template editor: the template text in, the saved text out; nothing when not saved.
using PriceTagTemplateEdit =
    std::function<std::optional<std::string>(const std::string &templateText)>;

struct PriceTagDesignParts
{
    PriceTagTemplateEdit editor;
    //! UploadDesignedPriceTags: off keeps a designed list on this till only.
    bool uploadDesigned = true;
    //! Who receives the branch resource; empty: the host's client.
    std::function<std::unique_ptr<services::IRetailPosRpcService>()> retailPos;
};

//! The editor on the format's template (the built-in tag for an empty one); true, with the
//! format's template replaced, when the user saved.
bool DesignPriceTag(model::TPriceTag &format, const PriceTagTemplateEdit &editor);

//! With report/PriceTag.fr3 the editor on it, the file rewritten when saved and the stored
//! formats untouched. Otherwise the branch's own formats (or the head office's when it has
//! none) in the editing dialog, the editor on the chosen one, and a changed list stored for the
//! branch, then sent to the server. Errors of the local save and of the server reach the caller,
//! the local save first.
void DesignPriceTagFormats(const PriceTagEnvironment &env, const PriceTagDesignParts &parts);

} // namespace reports
