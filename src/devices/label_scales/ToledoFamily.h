// The Toledo scales, and the family every scale name the till does not know falls back to:
// the PLU and extra-text sections of DUVMT.txt, and the address and job lists TransferEth.dll
// reads (ScaleAddress.ini, TransScale.ini), all beside the program.
#pragma once

#include "config/AppPaths.h"
#include "devices/label_scales/PluRules.h"
#include "devices/label_scales/files/ScaleFiles.h"

#include <string>
#include <vector>

namespace devices::label_scales {

//! "1", or the `PluType` of the first scale in list order that has one.
std::string ToledoLabelDefault(const std::vector<TMTPlu> &scales);

//! The lines of DUVMT.txt: the PLU section, then the extra-text section holding a line for
//! each record with a place or a note (its line breaks as "<br>").
std::vector<std::string> ToledoDuvmtLines(const std::vector<PluRecord> &records,
                                          const std::string &labelDefault);

std::vector<std::string> ToledoScaleAddressLines(const std::vector<TMTPlu> &scales);
std::vector<std::string> ToledoTransScaleLines(const std::vector<TMTPlu> &scales);

//! DUVMT.txt from the records, GBK, every line ended CR LF.
void WriteToledoPluFile(const config::AppPaths &paths,
                        const std::vector<PluRecord> &records,
                        const std::vector<TMTPlu> &scales);
//! ScaleAddress.ini and TransScale.ini from the saved scale list (the scale dialog's OK).
void WriteToledoToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales);

} // namespace devices::label_scales
