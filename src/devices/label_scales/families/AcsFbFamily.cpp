#include "devices/label_scales/families/AcsFbFamily.h"

#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <charconv>

namespace devices::label_scales {

namespace {

constexpr const char *kAcsFbDFile = "DUVPLU_d.txt";
constexpr const char *kAcsFbXaFile = "DUVPLU_xa.txt";
constexpr const char *kAcsFbAbsentText = "ACS_FBd200.dll未加载，无法传输到条码秤";

class AcsFbPluFamily final : public IPluFamily
{
public:
    explicit AcsFbPluFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        SaveTextLinesGbk(job.Env.Paths.File(kAcsFbDFile),
                         AcsFbDLines(records, PluFamilyNow(job.Env)));
        SaveTextLinesGbk(job.Env.Paths.File(kAcsFbXaFile), AcsFbXaLines(records));
        return {kAcsFbDFile, kAcsFbXaFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries || !env.Libraries->Library("ACS_FBd200.dll").Resolved("DownAllPLU"))
            return {{}, kAcsFbAbsentText, {}};
        TAcsFbLibrary lib = env.Libraries->AcsFb();
        TPluTransfer done;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            PluScaleOutcome &o = outcomes[i];
            if (o.State == PluScaleState::Sent)
                continue;
            const TMTPlu &scale = job.Scales[i];
            PluFamilyWait(env);
            core::LogInfo("ACSFB开始下发条码秤" + scale.PluIp);
            const TAcsFbChoice choice = AcsFbChoiceOf(scale.PluType);
            try {
                // The library does not say how the scale fared; it returns when it is done.
                if (!lib.DownAllPLU(0, AcsFbScaleNumber(scale.PluName), scale.PluIp,
                                    env.Paths.File(choice.File), choice.Kind)) {
                    o.State = PluScaleState::Failed;
                    o.Reason = kAcsFbAbsentText;
                    continue;
                }
            } catch (const std::exception &e) {
                core::LogError(core::Format("条码秤[%s][%s]下载失败：%s", scale.PluName,
                                            scale.PluIp, std::string(e.what())));
                o.State = PluScaleState::Failed;
                o.Reason = e.what();
                continue;
            }
            core::LogInfo("ACSFB完成下发条码秤" + scale.PluIp);
            o.State = PluScaleState::Sent;
            done.LogMemos.push_back(core::Format("%s[%s]太航 OK ", scale.PluName, scale.PluIp));
        }
        return done;
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
};

} // namespace

std::vector<std::string> AcsFbDLines(const std::vector<PluRecord> &records, core::TDateTime day)
{
    const std::string date = core::FormatDateTime("yymmdd", day);
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.PluNumber.size() + r.Barcode.size() + r.Name.size() + 64);
        line.append(r.PluNumber).append(",").append(r.Barcode).append(",").append(r.Name);
        line.append(",1,").append(core::FixedText(r.Price, 2, false)).append(",0,0,");
        line.append(std::to_string(r.ShelfLifeDays)).append(r.Weighed ? ",0" : ",1");
        line.append(",0,0,1,0,0,0,0,0,1,1,").append(date).append(", , ,2");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> AcsFbXaLines(const std::vector<PluRecord> &records)
{
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.PluNumber.size() + r.Barcode.size() + r.Name.size() + 40);
        line.append(r.PluNumber).append(",").append(r.Barcode).append(",").append(r.Name);
        line.append(",").append(core::FixedText(r.Price, 2, false)).append(",0,0,");
        line.append(std::to_string(r.ShelfLifeDays));
        line.append(r.Weighed ? ",0,0,0,0,0,0,0,0" : ",1,0,0,0,0,0,0,0");
        lines.push_back(std::move(line));
    }
    return lines;
}

TAcsFbChoice AcsFbChoiceOf(const std::string &pluType)
{
    if (pluType == "FBx秤")
        return {kAcsFbXaFile, 1};
    if (pluType == "FBa秤")
        return {kAcsFbXaFile, 2};
    return {kAcsFbDFile, 3};
}

int AcsFbScaleNumber(const std::string &pluName)
{
    // Only digits count: "A1" and "-3" have no scale number.
    if (pluName.empty() || pluName.front() < '0' || pluName.front() > '9')
        return 0;
    int number = 0;
    const std::from_chars_result read =
        std::from_chars(pluName.data(), pluName.data() + pluName.size(), number);
    return read.ec == std::errc() ? number : 0;
}

std::unique_ptr<IPluFamily> MakeAcsFbFamily(const PluFamilyInfo &info)
{
    return std::make_unique<AcsFbPluFamily>(info);
}

} // namespace devices::label_scales
