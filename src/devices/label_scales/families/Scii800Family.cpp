#include "devices/label_scales/families/Scii800Family.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <algorithm>

namespace devices::label_scales {

namespace {

constexpr const char *kScii800AbsentText = "SXCOMDLL.dll未加载，无法传输到条码秤";

//! The library's report of the transfer, or the text that it left none.
void ShowScii800Log(TPluDownloadEnv &env)
{
    const std::optional<std::string> log = core::ReadWholeFile(env.Paths.File(kScii800LogFile));
    const std::string text =
        log ? core::GbkToUtf8(*log, core::GbkMode::Lenient) : std::string(kScii800NoLogText);
    core::LogInfo(text);
    if (env.Prompt)
        env.Prompt->systemBox("提示", text, core::SystemIcon::Information);
}

class Scii800Family final : public IPluFamily
{
public:
    explicit Scii800Family(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件PLUIn1.TXT"; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        SaveTextUtf8Bom(job.Env.Paths.File(kScii800PluFile), Scii800Text(records));
        return {kScii800PluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries || !env.Libraries->LoadSxComDll())
            return {{}, kScii800AbsentText, {}};
        VendorResult result;
        {
            PluFamilyProgress progress(env, "正在下载到条码秤");
            // The report is shown on every way out of the transfer, after the window is down.
            try {
                progress.Set(0, "正在下载到条码秤");
                const std::size_t n = job.Scales.size();
                for (std::size_t k = 0; k < n; ++k)
                    progress.Set(static_cast<int>(k * 100 / n),
                                 core::Format("正在下载到条码秤[%s][%s]",
                                              job.Scales[k].PluName,
                                              job.Scales[k].PluIp));
                // The library reads bizerbaconfig.ini and PLUIn1.TXT of the program folder and
                // sends to every scale listed there.
                result = env.Libraries->SxCom().PLUTransferFunc();
            } catch (...) {
                progress.Close();
                ShowScii800Log(env);
                throw;
            }
            progress.Close();
            ShowScii800Log(env);
        }
        if (!result)
            return {{}, kScii800AbsentText, {}};
        for (PluScaleOutcome &o : outcomes)
            o.State = PluScaleState::Sent;
        return {{"碧彩SCII800 OK"}, {}, {}};
    }
    void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) override
    {
        WriteScii800ToolFiles(paths, scales);
    }

private:
    const PluFamilyInfo &m_info;
};

} // namespace

std::string Scii800Text(const std::vector<PluRecord> &records)
{
    std::string text;
    text.reserve(records.size() * 120);
    for (const PluRecord &r : records) {
        text.append("0,").append(PluNumberCut(r.PluNumber, 6)).append(",").append(r.Name);
        text.append(",").append(std::to_string(FenRounded(r.Price)));
        text.append(r.Weighed ? ",0," : ",1,").append(r.Unit == "斤" ? "6," : "0,");
        text.append(r.PriceChangeable ? "1," : "0,");
        text.append(std::to_string(std::max(r.ShelfLifeDays, 0)));
        text.append(",0,1,0,@@@@,@@@@,@@@@,@@@@,@@@@,@@@@,@@@@,0,0,0,0,1,1,1,@@@@\r\n");
    }
    return text;
}

std::vector<std::string> Scii800ConfigLines(const std::vector<TMTPlu> &scales)
{
    std::vector<std::string> lines{"[CONFIG]",
                                   "DELFLAG=0",
                                   "PATH=0",
                                   "DLAYTIME=10",
                                   "SCALENUM=" + std::to_string(scales.size()),
                                   "IsTrans=0",
                                   "TEST=0"};
    for (std::size_t n = 0; n < scales.size(); ++n) {
        lines.push_back("[" + std::to_string(n + 1) + "]");
        lines.push_back("NAME=" + scales[n].PluName);
        lines.push_back("TYPE=SC");
        lines.push_back("MODE=1000000000000");
        lines.push_back("DATA=1|0|0|0|0|0|0|0|0|0|0|0|0");
        lines.push_back("IP=" + scales[n].PluIp);
    }
    return lines;
}

void WriteScii800ToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    SaveTextLinesGbk(paths.File("bizerbaconfig.ini"), Scii800ConfigLines(scales));
}

std::unique_ptr<IPluFamily> MakeScii800Family(const PluFamilyInfo &info)
{
    return std::make_unique<Scii800Family>(info);
}

} // namespace devices::label_scales
