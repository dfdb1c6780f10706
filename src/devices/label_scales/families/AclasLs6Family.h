// The Aclas LS6 scales ("顶尖LS6系列"): DUVACLAS.TXP, a tab-separated PLU list without a header,
// sent to each scale with PBusDrv.dll, which is loaded from the program folder for every
// download.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <string>
#include <vector>

namespace devices::label_scales {

//! The lines of DUVACLAS.TXP, one per record (the price in fen, cut toward zero).
std::vector<std::string> AclasLs6Lines(const std::vector<PluRecord> &records,
                                       const std::string &weightPrefix);

class AclasLs6Family final : public IPluFamily
{
public:
    AclasLs6Family(const PluFamilyInfo &info, TPluDownloadEnv &env);

    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件DUVACLAS.TXP"; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override;
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override;
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
    TPluDownloadEnv &m_env;
};

} // namespace devices::label_scales
