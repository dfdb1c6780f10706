// The recognition data of the running till: what its download and upload tools reach (the
// branch's region, the local item numbers, the maker's download server, the authorisation
// dialog) and the automatic download the synchronisations run after their master data.
#pragma once

#include "settings/recognition/AiData.h"

namespace shell {

class TAppContext;
class TShellStartupSteps;

settings::recognition::TAiDataPorts AiDataPorts(TShellStartupSteps &steps, TAppContext &context);

//! The automatic download over the till's vision library; what the library raises reaches the
//! caller.
void RunDownloadAiData(TShellStartupSteps &steps, TAppContext &context);

//! The daily synchronisation and the data-sync screen run the automatic download.
void WireAiData(TShellStartupSteps &steps, TAppContext &context);

} // namespace shell
