// The Bizerba SC II 800 scales ("碧彩SCII800"): PLUIn1.TXT (UTF-8) and the scale list
// bizerbaconfig.ini, sent to every scale of the list by one call of SXCOMDLL.dll, whose own
// report (TransferLog.txt) is shown when it is done.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

inline constexpr const char *kScii800PluFile = "PLUIn1.TXT";
inline constexpr const char *kScii800LogFile = "TransferLog.txt";
//! Shown when the library left no report.
inline constexpr const char *kScii800NoLogText = "条码秤下发结果文件TransferLog.txt不存在";

//! The text of PLUIn1.TXT: one line of 26 fields per record, each ended by CR LF.
std::string Scii800Text(const std::vector<PluRecord> &records);
//! The lines of bizerbaconfig.ini.
std::vector<std::string> Scii800ConfigLines(const std::vector<TMTPlu> &scales);
//! bizerbaconfig.ini, from the scale dialog's OK.
void WriteScii800ToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales);

std::unique_ptr<IPluFamily> MakeScii800Family(const PluFamilyInfo &info);

} // namespace devices::label_scales
