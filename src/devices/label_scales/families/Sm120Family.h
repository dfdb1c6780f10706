// The Teraoka scales that take their PLU file through the maker's tool digicon: "SM-120"
// (DUV_SM120.csv) and, with its own layout, "SM-110N" (SM-110N.csv). The tool gets every scale
// of the group at once. It is started by its absolute path in the program folder with its
// arguments as a vector, never through a shell, and only with addresses that are plain
// dotted IPv4 texts, so no scale setting can turn into a command. The batch file with the same
// command line is still written beside the program, for whoever looks after the scales.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices::label_scales {

inline constexpr const char *kDigiconProgram = "digicon";
inline constexpr const char *kDigiconMissingText = "当前目录不存在digicon程序！";

//! "17", or the leading digits of the first scale's `PluType` when it has one (0 without
//! digits).
std::string Sm120LabelFormat(const std::vector<TMTPlu> &scales);
//! The lines of DUV_SM120.csv.
std::vector<std::string> Sm120Lines(const std::vector<PluRecord> &records,
                                    const std::string &weightPrefix,
                                    const std::string &labelFormat);

//! What one digicon family writes and says.
struct TDigiconFamilyTexts
{
    const char *PluFile;
    const char *BatchFile;
    //! The operation log's memo once the tool was started.
    const char *Memo;
};

//! The PLU file's lines of a digicon family from the records of a job.
using DigiconLines =
    std::function<std::vector<std::string>(const TPluJob &job, const std::vector<PluRecord> &records)>;

//! A digicon family: `lines` become its PLU file; the transfer writes the batch file and
//! starts digicon for the scales not sent yet (a scale whose address is not a dotted IPv4
//! text is left out and fails). The scales given to a started tool count as sent, as the
//! tool does not answer.
std::unique_ptr<IPluFamily> MakeDigiconFamily(const PluFamilyInfo &info,
                                              const TDigiconFamilyTexts &texts,
                                              DigiconLines lines);

std::unique_ptr<IPluFamily> MakeSm120Family(const PluFamilyInfo &info);

} // namespace devices::label_scales
