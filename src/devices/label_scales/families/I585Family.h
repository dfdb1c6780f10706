// The Dibal i585 scales ("迪宝i585"): dibalscopItems.txt (UTF-16) of the items whose code is a
// number, sent to the scales of dibalscopScales.ini by one call of Dibalscop.dll, which the
// download loads before it makes anything.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

inline constexpr const char *kI585PluFile = "dibalscopItems.txt";
inline constexpr const char *kI585NothingText = "迪宝i585无可下载的商品";

//! The records of the items whose code reads as a number other than 0, with all their grades.
std::vector<PluRecord> I585Records(const std::vector<PluRecord> &records);
//! The text of dibalscopItems.txt, each line ended by CR LF; `label` is PluFirstScaleLabel
//! with 60.
std::string I585Text(const std::vector<PluRecord> &records, int label);
//! The lines of dibalscopScales.ini.
std::vector<std::string> I585ScaleLines(const std::vector<TMTPlu> &scales);
//! dibalscopScales.ini (UTF-16), from the scale dialog's OK.
void WriteI585ToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales);

std::unique_ptr<IPluFamily> MakeI585Family(const PluFamilyInfo &info);

} // namespace devices::label_scales
