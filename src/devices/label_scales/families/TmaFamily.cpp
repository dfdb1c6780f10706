#include "devices/label_scales/families/TmaFamily.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/TextPadding.h"

#include <filesystem>

namespace devices::label_scales {

namespace {

constexpr const char *kTmaPluFile = "TM-A.txt";
constexpr const char *kTmaAbsentText = "DhScalePluNet.dll未加载，无法传输到条码秤";

//! The scale types the library knows, heading dhip.ini and dhpluversion.ini.
std::vector<std::string> TmaTypeLines()
{
    return {"秤型说明:\t1 代表\tTMBZ_5位单价条码秤", "\t\t2 代表\tTMBZ_6位单价条码秤",
            "\t\t3 代表\tTMA_07年新版条码秤"};
}

void WriteTmaIpFile(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    SaveTextLinesGbk(paths.File("dhip.ini"), TmaIpLines(scales));
}

class TmaPluFamily final : public IPluFamily
{
public:
    explicit TmaPluFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        SaveTextLinesGbk(job.Env.Paths.File(kTmaPluFile),
                         TmaLines(records, params::GetPosSaleParam()->PrefixOfWeightItem));
        return {kTmaPluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries || !env.Libraries->LoadDhScalePluNetDll())
            return {{}, kTmaAbsentText, {}};
        PluFamilyProgress progress(env, "开始下载条码秤");
        WriteTmaIpFile(env.Paths, job.Scales);
        core::LogInfo("TMA开始下发条码秤");
        progress.Set(-1, "正在下载条码秤");
        const VendorResult result = env.Libraries->DhScalePluNet().dhSendPluDefault();
        progress.Set(100, "正在下载条码秤");
        progress.Close();
        if (!result)
            return {{}, kTmaAbsentText, {}};

        // The one answer covers every scale; the texts name the last scale of the list.
        const TMTPlu &last = job.Scales.back();
        const int code = static_cast<int>(*result);
        TPluTransfer done;
        for (PluScaleOutcome &o : outcomes) {
            if (o.State == PluScaleState::Sent)
                continue;
            o.State = code == 0 ? PluScaleState::Sent : PluScaleState::Failed;
            o.Reason = code == 0 ? std::string() : core::Format("错误代码[%d]", code);
        }
        if (code == 0) {
            done.LogMemos.push_back(
                core::Format("%s[%s]TM-ATransScale OK ", last.PluName, last.PluIp));
            if (env.Prompt)
                env.Prompt->systemBox("提示", "下载成功！", core::SystemIcon::Information);
            return done;
        }
        done.LogMemos.push_back(
            core::Format("%s[%s]TM-ATransScale Fail[%d] ", last.PluName, last.PluIp, code));
        const std::string error =
            core::Format("%s[%s]下载失败，错误代码[%d]", last.PluName, last.PluIp, code);
        core::LogError(error);
        if (env.Prompt)
            env.Prompt->systemBox("提示", error, core::SystemIcon::Warning);
        return done;
    }
    void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) override
    {
        WriteTmaToolFiles(paths, scales);
    }

private:
    const PluFamilyInfo &m_info;
};

} // namespace

std::vector<std::string> TmaLines(const std::vector<PluRecord> &records, const std::string &weightPrefix)
{
    std::vector<std::string> lines;
    for (const PluRecord &r : records) {
        if (r.Code.size() != 5 || r.PluNumber.size() > 4)
            continue;
        // Every value is padded with zeros on the left to its width and never cut, so a
        // price of seven digits makes the line one character longer.
        std::string line;
        line.reserve(r.Name.size() + 96);
        line.append("IP").append(params::PadZerosLeft(r.PluNumber, 4)).append("A");
        line.append(params::PadZerosLeft(weightPrefix + r.Code, 7));
        line.append(params::PadZerosLeft(std::to_string(FenRounded(r.Price)), 6));
        line.append(r.Weighed ? "0" : "1").append("000000");
        line.append(params::PadZerosLeft(std::to_string(r.ShelfLifeDays), 3));
        line.append("03000000000000000000000002000000000000000000000000##").append(r.Name);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> TmaIpLines(const std::vector<TMTPlu> &scales)
{
    std::vector<std::string> lines = TmaTypeLines();
    lines.push_back("每个IP地址后面的对应该秤秤型,以空格或Tab格开");
    lines.push_back("");
    lines.push_back("IP地址\t\t秤型");
    for (const TMTPlu &scale : scales)
        lines.push_back(scale.PluIp + "\t3");
    return lines;
}

void WriteTmaToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    const std::string pluPath = std::filesystem::absolute(paths.File(kTmaPluFile)).string();
    SaveTextLinesGbk(paths.File("dhplupathname.ini"),
                     {"PLU路径说明:\t在下面的_PLU_PATH_后写入要下载的PLU路径名和文件名", "",
                      "_PLU_PATH_\t" + pluPath});
    std::vector<std::string> version = TmaTypeLines();
    version.push_back("在下面的PLU_VERSION后修改调用的PLU版本");
    version.push_back("");
    version.push_back("PLU_VERSION\t3");
    SaveTextLinesGbk(paths.File("dhpluversion.ini"), version);
    WriteTmaIpFile(paths, scales);
}

std::unique_ptr<IPluFamily> MakeTmaFamily(const PluFamilyInfo &info)
{
    return std::make_unique<TmaPluFamily>(info);
}

} // namespace devices::label_scales
