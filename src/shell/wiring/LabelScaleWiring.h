// The label-scale download of the running till: the main window's PLU-mode sale tile, the
// daily synchronisation's automatic download and the sale screen's "下传条码秤", all over the
// device module's libraries, the program folder and the process's download flag.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <string>

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! The download's environment: the program folder, the prompt, the device module's libraries
//! (none before it is made), MainFlags().LabelScaleDownloadInProgress, the message loop.
devices::label_scales::TPluDownloadEnv MakePluDownloadEnv(TShellStartupSteps &steps, TAppContext &context);

//! The automatic download with the till's settings (PosConfig.xml, Config.xml) and branch.
devices::label_scales::TPluAutoResult RunAutoDownloadScalePlu(TShellStartupSteps &steps,
                                                              TAppContext &context);

//! The sale screen's download of one family and group at the current branch; the text to
//! show. Before the wiring ran: "下传条码秤接口尚未实现！".
std::string DownloadScalePluAtSale(const std::string &family, int group);

//! Registers feature::kPluDownload (every scale sent answers 1; otherwise the download's text
//! is shown and it answers 0), the synchronisation's automatic download and the sale screen's.
void WireLabelScales(TShellStartupSteps &steps, TAppContext &context);

} // namespace shell
