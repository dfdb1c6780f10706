// The Taihang scales ("太航"): every record in two comma-separated files, DUVPLU_d.txt and
// DUVPLU_xa.txt, and each scale given the one its model reads through ACS_FBd200.dll.
#pragma once

#include "core/TDateTime.h"
#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

//! The lines of DUVPLU_d.txt; the date is the day of generation.
std::vector<std::string> AcsFbDLines(const std::vector<PluRecord> &records, core::TDateTime day);
//! The lines of DUVPLU_xa.txt.
std::vector<std::string> AcsFbXaLines(const std::vector<PluRecord> &records);

//! The file and model kind a scale of this `PluType` takes.
struct TAcsFbChoice
{
    const char *File;
    int Kind;
};
TAcsFbChoice AcsFbChoiceOf(const std::string &pluType);
//! The leading digits of the scale name as a number, 0 when there are none.
int AcsFbScaleNumber(const std::string &pluName);

std::unique_ptr<IPluFamily> MakeAcsFbFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
