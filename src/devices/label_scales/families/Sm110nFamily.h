// The Teraoka "SM-110N" scales: SM-110N.csv, handed with the group's addresses to digicon as
// the "SM-120" scales are. The scale keeps PLU numbers of at most five characters.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

//! The lines of SM-110N.csv; `barType` is the sale parameters' `ChooseBarType`.
std::vector<std::string> Sm110nLines(const std::vector<PluRecord> &records,
                                     const std::string &weightPrefix,
                                     int barType);

std::unique_ptr<IPluFamily> MakeSm110nFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
