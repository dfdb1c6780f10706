// The Ishida scales. "石田BC8000": three UTF-8 files (the records, the addresses, the setting)
// for the maker's program IshidaScaleExe.exe, which the till starts from the program folder and
// does not wait for. "石田BC8000L": the records in another layout, sent to each scale by
// scsdll.dll.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

inline constexpr const char *kBc8000Program = "IshidaScaleExe.exe";
inline constexpr const char *kBc8000MissingText = "当前目录不存在IshidaScaleExe.exe程序！";

//! The 22-field record text of "石田BC8000".
std::string Bc8000RecordText(const PluRecord &record, const std::string &weightPrefix);
//! The 20-field record text of "石田BC8000L".
std::string Bc8000lRecordText(const PluRecord &record);
//! The record texts joined as IshidaScaledata.TXT holds them: by ";" for "石田BC8000", by LF
//! for "石田BC8000L".
std::string
IshidaJoined(const std::vector<PluRecord> &records, const std::string &weightPrefix, bool bc8000l);

std::unique_ptr<IPluFamily> MakeBc8000Family(const PluFamilyInfo &info);
std::unique_ptr<IPluFamily> MakeBc8000lFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
