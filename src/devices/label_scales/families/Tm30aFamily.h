// The Yousheng TM-30A scales ("友声TM-30A"): JHScaleT.TXT, tab-separated, sent to the scales of
// JHScale.ini by one call of JHScale.dll, which the download loads before it makes anything.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

//! The lines of JHScaleT.TXT.
std::vector<std::string> Tm30aLines(const std::vector<PluRecord> &records);
//! The lines of JHScale.ini.
std::vector<std::string> Tm30aIniLines(const std::vector<TMTPlu> &scales);
//! JHScale.ini, from the scale dialog's OK.
void WriteTm30aToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales);

std::unique_ptr<IPluFamily> MakeTm30aFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
