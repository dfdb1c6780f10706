// The Dahua TM-A scales ("大华TM-A"): the fixed-layout TM-A.txt, and the three lists
// DhScalePluNet.dll reads beside the program (dhip.ini with the scales, dhplupathname.ini with
// the file, dhpluversion.ini with the layout). One call sends the file to every listed scale,
// so all scales of the group share its one answer.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

//! The lines of TM-A.txt: records whose code has exactly five characters and whose PLU number
//! at most four.
std::vector<std::string> TmaLines(const std::vector<PluRecord> &records, const std::string &weightPrefix);
std::vector<std::string> TmaIpLines(const std::vector<TMTPlu> &scales);
//! dhip.ini, dhplupathname.ini and dhpluversion.ini from the saved scale list.
void WriteTmaToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales);

std::unique_ptr<IPluFamily> MakeTmaFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
