// The sale screen's touch layout: the branch's stored layout or the built-in default, with the
// till's own PosConfig.xml sizes and buttons, default buttons for empty bars and the member
// actions under their member-centre names; cached like every parameter document.
#pragma once

#include "config/PosConfig.h"
#include "model/settings.h"

#include <memory>
#include <string>
#include <string_view>

namespace model {
class TBranchResource;
}

namespace params {

class ISessionState;

//! This till's layout, cached under "触摸屏界面布局"; a source's error passes through.
std::shared_ptr<const model::TTouchFormStyle> GetTouchFormStyle();
//! The head-office layout (branch 99, no PosConfig.xml override), cached under the pair
//! ("CENTER", "触摸屏界面布局").
std::shared_ptr<const model::TTouchFormStyle> GetCenterTouchFormStyle();
//! The main bar the sale screen shows: at head office this till's; elsewhere the head-office
//! bar when that layout was saved later than this till's and not after 2018-10-22.
std::shared_ptr<const model::TActionSequenceArray> GetMainActionSequence();

//! A new default layout for this till's screen width and system type; not cached.
std::unique_ptr<model::TTouchFormStyle> NewDefaultTouchFormStyle();
//! The same for a given width (below 900, 900 to 1099, 1100 and more), system type and
//! whether the tenant orders by the jin.
std::unique_ptr<model::TTouchFormStyle>
NewDefaultTouchFormStyle(int screenWidth, const std::string &posSystemType, bool orderJin);

//! How a loaded layout is made this till's before it is cached.
struct TouchLayoutCompletion
{
    //! The till's system type; a stored layout of another non-empty type is replaced.
    std::string posSystemType;
    //! What the default layout is made for.
    int screenWidth = 1024;
    bool orderJin = false;
    //! PosConfig.xml; null or without a section of the till's system type: no override.
    const config::TRetailPosConfig *posConfig = nullptr;
    //! The head-office layout completes its main bar only.
    bool mainBarOnly = false;
    //! The card bar's default for the tenants whose card numbers double as IC card data.
    bool icCardByNumber = false;
};

//! The stored layout (null when none) made this till's: the default when none is stored or it
//! belongs to another system type, the PosConfig.xml override, default bars for empty ones,
//! "客户订单" removed and the member actions renamed.
std::unique_ptr<model::TTouchFormStyle>
CompleteTouchFormStyle(std::unique_ptr<model::TTouchFormStyle> stored,
                       const TouchLayoutCompletion &how);

//! The member-centre wording of the main bar, in its fixed order (renames, then deletions).
void ApplyMemberCentreNames(model::TActionSequenceArray &mainBar);

//! Whether a layout saved at this till is also sent to the central server: at the head office,
//! online, for a tenant outside TenantsNoCentralLayoutSave that has more than one branch (the
//! branches take the head office's layout from there).
bool LayoutGoesToCentre(ISessionState &session);
//! The branch resource "触摸屏界面布局" that carries the layout to the central server.
std::unique_ptr<model::TBranchResource> CentralLayoutResource(const std::string &bookCode, int branchNum,
                                                             const model::TTouchFormStyle &style);

} // namespace params
