// The Naikesi MDS scales ("耐克斯MDS"): the PLU list Plu.xml and the address list Ip.xml, read
// by the maker's program SDLSync2.exe, which the till starts from the program folder and does
// not wait for.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

inline constexpr const char *kMdsProgram = "SDLSync2.exe";
inline constexpr const char *kMdsMissingText = "当前目录不存在SDLSync2程序！";

//! The bytes of Plu.xml (GBK) for the records, one `TMDSPlu` each, written straight from the
//! records in the layout TMDSPluList writes. `Remark` is the whole barcode: a grade's own, the
//! `ItemBarcode` of the cached item otherwise (which may differ from the barcode that selected
//! it).
std::string MdsPluXml(const std::vector<PluRecord> &records);
//! Ip.xml, from the scale dialog's OK: each scale's address with port "4001".
void WriteMdsToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales);

std::unique_ptr<IPluFamily> MakeMdsFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
