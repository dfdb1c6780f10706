#include "devices/label_scales/families/Bc8000Family.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

#include <filesystem>

namespace devices::label_scales {

namespace {

constexpr const char *kIshidaDataFile = "IshidaScaledata.TXT";
constexpr const char *kIshidaNetFile = "IshidaScalenet.TXT";
constexpr const char *kIshidaSetFile = "IshidaScaleset.TXT";
constexpr const char *kScsAbsentText = "scsdll.dll未加载，无法传输到条码秤";

class Bc8000Family final : public IPluFamily
{
public:
    explicit Bc8000Family(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件BC8000.TXT"; }
    std::string Prepare(TPluJob &job) override
    {
        // The program's answer of an earlier download must not pass for this one's.
        std::error_code ignored;
        std::filesystem::remove(job.Env.Paths.File("SendResult.TXT"), ignored);
        return {};
    }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        const config::AppPaths &paths = job.Env.Paths;
        SaveTextUtf8Bom(paths.File(kIshidaDataFile),
                        IshidaJoined(records, params::GetPosSaleParam()->PrefixOfWeightItem, false)
                            + "\r\n");
        std::string addresses;
        for (const TMTPlu &scale : job.Scales) {
            if (!addresses.empty())
                addresses += ";";
            addresses += scale.PluIp;
        }
        SaveTextUtf8Bom(paths.File(kIshidaNetFile), addresses + "\r\n");
        SaveTextUtf8Bom(paths.File(kIshidaSetFile), "0\r\n");
        return {kIshidaDataFile, kIshidaNetFile, kIshidaSetFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        return HandOverToPluTool(
            job, outcomes, kBc8000Program, kBc8000MissingText, "石田BC8000 PLU OK");
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
};

class Bc8000lFamily final : public IPluFamily
{
public:
    explicit Bc8000lFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件BC8000L.TXT"; }
    std::string Prepare(TPluJob &job) override
    {
        return PluLoadLibrary(job.Env, &VendorLibraryRegistry::LoadScsDll, kScsAbsentText);
    }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        m_joined = IshidaJoined(records, params::GetPosSaleParam()->PrefixOfWeightItem, true);
        SaveTextUtf8Bom(job.Env.Paths.File(kIshidaDataFile), m_joined + "\r\n");
        return {kIshidaDataFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries)
            return {{}, kScsAbsentText, {}};
        TScsLibrary lib = env.Libraries->Scs();
        PluFamilyProgress progress(env, "正在下载到条码秤");
        progress.Set(0, "正在下载到条码秤");
        TPluTransfer done;
        const std::size_t n = outcomes.size();
        for (std::size_t k = 0; k < n; ++k) {
            PluScaleOutcome &o = outcomes[k];
            if (o.State == PluScaleState::Sent)
                continue;
            const TMTPlu &scale = job.Scales[k];
            progress.Set(static_cast<int>(k * 100 / n),
                         core::Format("正在下载到条码秤[%s][%s]", scale.PluName, scale.PluIp));
            // The library's answer says nothing of the scale: a call made counts as sent.
            if (!lib.scSendPluAstra(m_joined, scale.PluIp)) {
                o.State = PluScaleState::Failed;
                o.Reason = kScsAbsentText;
                continue;
            }
            o.State = PluScaleState::Sent;
            done.LogMemos.push_back(
                core::Format("%s[%s]石田BC8000L PLU OK ", scale.PluName, scale.PluIp));
        }
        return done;
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
    std::string m_joined;
};

} // namespace

std::string Bc8000RecordText(const PluRecord &r, const std::string &weightPrefix)
{
    std::string text;
    text.reserve(r.Code.size() + r.Name.size() + weightPrefix.size() + 48);
    text.append(PluNumberCut(r.PluNumber, 6)).append(r.Weighed ? ",0," : ",1,");
    text.append(std::to_string(FenRounded(r.Price))).append(",0,0,1,");
    text.append(std::to_string(PluShelfLifeOrOne(r.ShelfLifeDays))).append(",35,");
    text.append(r.Code).append(",0,").append(weightPrefix).append(",4,1,");
    text.append(r.PriceChangeable ? "2" : "1").append(",0,2,").append(r.Name).append(",,,,,");
    return text;
}

std::string Bc8000lRecordText(const PluRecord &r)
{
    std::string text;
    text.reserve(2 * r.Code.size() + r.Name.size() + 48);
    text.append(PluNumberCut(r.PluNumber, 6)).append(r.Weighed ? ",0," : ",1,");
    text.append(std::to_string(FenRounded(r.Price))).append(",0,0,1,");
    text.append(std::to_string(PluShelfLifeOrOne(r.ShelfLifeDays))).append(",0,1,0,0,0,");
    text.append(r.Code).append(r.PriceChangeable ? ",0,0,4," : ",0,1,4,");
    text.append(r.Code).append(",0,2,").append(r.Name);
    return text;
}

std::string
IshidaJoined(const std::vector<PluRecord> &records, const std::string &weightPrefix, bool bc8000l)
{
    std::string joined;
    joined.reserve(records.size() * 80);
    for (const PluRecord &r : records) {
        if (!joined.empty())
            joined += bc8000l ? "\n" : ";";
        joined += bc8000l ? Bc8000lRecordText(r) : Bc8000RecordText(r, weightPrefix);
    }
    return joined;
}

std::unique_ptr<IPluFamily> MakeBc8000Family(const PluFamilyInfo &info)
{
    return std::make_unique<Bc8000Family>(info);
}

std::unique_ptr<IPluFamily> MakeBc8000lFamily(const PluFamilyInfo &info)
{
    return std::make_unique<Bc8000lFamily>(info);
}

} // namespace devices::label_scales
