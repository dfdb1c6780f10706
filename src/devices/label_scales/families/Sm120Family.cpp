#include "devices/label_scales/families/Sm120Family.h"

#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

#include <cctype>
#include <filesystem>

namespace devices::label_scales {

namespace {

//! Runs digicon with the job's addresses.
TPluTransfer RunDigicon(TPluJob &job,
                        std::vector<PluScaleOutcome> &outcomes,
                        const TDigiconFamilyTexts &texts,
                        const std::string &tag);

class DigiconPluFamily final : public IPluFamily
{
public:
    DigiconPluFamily(const PluFamilyInfo &info, const TDigiconFamilyTexts &texts, DigiconLines lines)
        : m_info(info)
        , m_texts(texts)
        , m_lines(std::move(lines))
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        SaveTextLinesGbk(job.Env.Paths.File(m_texts.PluFile), m_lines(job, records));
        return {m_texts.PluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        return RunDigicon(job, outcomes, m_texts, std::string(m_info.Tag));
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
    TDigiconFamilyTexts m_texts;
    DigiconLines m_lines;
};

} // namespace

std::string Sm120LabelFormat(const std::vector<TMTPlu> &scales)
{
    if (scales.empty() || scales.front().PluType.empty())
        return "17";
    const std::string &type = scales.front().PluType;
    std::size_t digits = 0;
    while (digits < type.size() && std::isdigit(static_cast<unsigned char>(type[digits])))
        ++digits;
    // Read as a number: leading zeros go, and a type without digits is 0.
    const std::size_t first = type.find_first_not_of('0');
    if (digits == 0 || first >= digits)
        return "0";
    return type.substr(first, digits - first);
}

std::vector<std::string> Sm120Lines(const std::vector<PluRecord> &records,
                                    const std::string &weightPrefix,
                                    const std::string &labelFormat)
{
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        const std::string shelf = PluShelfLifeText(r.ShelfLifeDays);
        const char *shelfZero = shelf.empty() ? "" : "0";
        std::string line;
        line.reserve(r.PluNumber.size() + r.Code.size() + r.Name.size() + r.Place.size() + 80);
        line.append(r.PluNumber).append(",").append(r.Code).append(",").append(r.Name);
        line.append(",,,,").append(core::FixedText(r.Price, 2, false));
        line.append(r.Weighed ? ",0," : ",1,").append(weightPrefix).append(",5,");
        line.append(shelf).append(",").append(shelfZero).append(",").append(shelfZero);
        line.append(",").append(labelFormat).append(",181, ").append(r.Place);
        line.append(", , , , , , , , , , , , ,0,");
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

TPluTransfer RunDigicon(TPluJob &job,
                        std::vector<PluScaleOutcome> &outcomes,
                        const TDigiconFamilyTexts &texts,
                        const std::string &tag)
{
    TPluDownloadEnv &env = job.Env;
    PluFamilyProgress progress(env, "开始下载条码秤");
    core::LogInfo(tag + "开始下发条码秤");

    std::string addresses;
    std::vector<std::size_t> given;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        PluScaleOutcome &o = outcomes[i];
        if (o.State == PluScaleState::Sent)
            continue;
        if (IpStrToInt(job.Scales[i].PluIp) == 0) {
            core::LogError(core::Format("条码秤[%s][%s]IP地址不正确", job.Scales[i].PluName,
                                        job.Scales[i].PluIp));
            o.State = PluScaleState::Failed;
            o.Reason = "IP地址不正确";
            continue;
        }
        if (!addresses.empty())
            addresses += ",";
        addresses += job.Scales[i].PluIp;
        given.push_back(i);
    }
    if (given.empty())
        return {};

    const std::filesystem::path batch = env.Paths.File(texts.BatchFile);
    std::error_code ignored;
    std::filesystem::remove(batch, ignored);
    SaveTextLinesGbk(batch, {core::Format("digicon -P -s %s -m plu_template.json -i %s", addresses,
                                          std::string(texts.PluFile))});

    switch (StartPluTool(env,
                         kDigiconProgram,
                         {"-P", "-s", addresses, "-m", "plu_template.json", "-i", texts.PluFile})) {
    case PluToolStart::Missing:
        core::LogError(kDigiconMissingText);
        return {{}, kDigiconMissingText, {}};
    case PluToolStart::Failed:
        return {{}, "digicon程序启动失败", {}};
    case PluToolStart::Started:
        break;
    }
    for (std::size_t i : given)
        outcomes[i].State = PluScaleState::Sent;
    core::LogInfo(tag + "完成下发条码秤");
    return {{texts.Memo}, {}, {}};
}

} // namespace

std::unique_ptr<IPluFamily> MakeDigiconFamily(const PluFamilyInfo &info,
                                              const TDigiconFamilyTexts &texts,
                                              DigiconLines lines)
{
    return std::make_unique<DigiconPluFamily>(info, texts, std::move(lines));
}

std::unique_ptr<IPluFamily> MakeSm120Family(const PluFamilyInfo &info)
{
    return MakeDigiconFamily(
        info, {"DUV_SM120.csv", "DUV_SM120.BAT", "寺冈 SM-120 OK"},
        [](const TPluJob &job, const std::vector<PluRecord> &records) {
            return Sm120Lines(records, params::GetPosSaleParam()->PrefixOfWeightItem,
                              Sm120LabelFormat(job.Scales));
        });
}

} // namespace devices::label_scales
