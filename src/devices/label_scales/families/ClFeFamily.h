// The C-L-115FE scales ("壹佳一C-L-115FE"): PLU.TXT, tab-separated with a header line, sent to
// each scale in turn through SyncSDK.dll, which the download loads before it makes anything.
// Each scale is reported by its own line: a bad address, no device, or sent.
#pragma once

#include "core/TDateTime.h"
#include "devices/label_scales/PluDownload.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

inline constexpr const char *kClFePluFile = "PLU.TXT";

//! The 27 column names of the header line.
const std::vector<std::string> &ClFeColumnNames();
//! The lines of PLU.TXT: the header, then one line per record; `label` is the barcode type
//! (PluFirstScaleLabel with 149), `now` the production time of each line as it is built.
std::vector<std::string> ClFeLines(const std::vector<PluRecord> &records,
                                   int label,
                                   const std::function<core::TDateTime()> &now);

std::unique_ptr<IPluFamily> MakeClFeFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
