// Which label-scale family each scale group uses: PosConfig.xml's PluConfig section names it,
// and where that section leaves a group's family empty Config.xml's HandyTerminal element names
// it together with its own automatic-download switch. The sale screen's download and the
// automatic download after the master data both read the groups this way.
#pragma once

#include <string>

namespace config {

struct TPluConfig;
struct THandyTerminal;

struct TPluProvider
{
    //! Empty: the group has no label scales.
    std::string Family;
    bool AutoDownload = false;
};

//! Group 0 (PluProvider, AutoDownload) or 1 (PluProvider2, AutoDownload2); either source may be
//! null (not read).
TPluProvider PluProviderOfGroup(const TPluConfig *pos, const THandyTerminal *handy, int group);

} // namespace config
