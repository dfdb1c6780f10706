/*
 * Resolves a group's family and its download switch together from one source, so the two values
 * never come from different files.
 */
#include "config/PluProviders.h"

#include "config/Config.h"
#include "config/PosConfig.h"

namespace config {

TPluProvider PluProviderOfGroup(const TPluConfig *pos, const THandyTerminal *handy, int group)
{
    // Any number other than 1, not just 0, selects the first pair.
    const bool second = group == 1;
    if (pos) {
        TPluProvider own{second ? pos->PluProvider2 : pos->PluProvider,
                         second ? pos->AutoDownload2 : pos->AutoDownload};
        // A family named here settles the group, switch included.
        if (!own.Family.empty())
            return own;
    }
    if (handy)
        return {second ? handy->PluProvider2 : handy->PluProvider,
                second ? handy->AutoDownload2 : handy->AutoDownload};
    // Both sources null: an empty family, switch off.
    return {};
}

} // namespace config
