#include "devices/label_scales/families/Tm30aFamily.h"

#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"

namespace devices::label_scales {

namespace {

constexpr const char *kTm30aPluFile = "JHScaleT.TXT";
constexpr const char *kJhScaleAbsentText = "JHScale.dll未加载，无法传输到条码秤";

class Tm30aFamily final : public IPluFamily
{
public:
    explicit Tm30aFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件JHScaleT.txt"; }
    std::string Prepare(TPluJob &job) override
    {
        return PluLoadLibrary(job.Env, &VendorLibraryRegistry::LoadJHScaleDll, kJhScaleAbsentText);
    }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        SaveTextLinesGbk(job.Env.Paths.File(kTm30aPluFile), Tm30aLines(records));
        return {kTm30aPluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries)
            return {{}, kJhScaleAbsentText, {}};
        PluFamilyProgress progress(env, "正在下载到条码秤");
        progress.Set(50, "正在下载到条码秤");
        // The library reads JHScale.ini and sends JHScaleT.txt to every scale listed there.
        const VendorResult result = env.Libraries->JhScale().JHScale_TxList();
        if (!result)
            return {{}, kJhScaleAbsentText, {}};
        if (*result != 0) {
            core::LogError(core::Format("JHScale_TxList - %d", *result));
            PluRefusedForAll(env, progress, outcomes, core::Format("错误代码[%d]", *result));
            return {};
        }
        progress.Close();
        for (PluScaleOutcome &o : outcomes)
            o.State = PluScaleState::Sent;
        return {{"友声TM-30A OK"}, {}, {}};
    }
    void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) override
    {
        WriteTm30aToolFiles(paths, scales);
    }

private:
    const PluFamilyInfo &m_info;
};

} // namespace

std::vector<std::string> Tm30aLines(const std::vector<PluRecord> &records)
{
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        const std::string plu = PluNumberCut(r.PluNumber, 5);
        std::string line;
        line.reserve(2 * plu.size() + r.Code.size() + r.Name.size() + 32);
        line.append("PLU\t").append(plu).append("\t").append(plu).append("\t").append(r.Code);
        line.append("\t").append(r.Name).append("\t").append(core::FixedText(r.Price, 2, false));
        line.append(r.Weighed ? "\t1\t1\t" : "\t2\t1\t");
        line.append(std::to_string(PluShelfLifeOrOne(r.ShelfLifeDays))).append("\t");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> Tm30aIniLines(const std::vector<TMTPlu> &scales)
{
    std::string list = "TCPList=";
    for (const TMTPlu &scale : scales)
        list.append("@").append(scale.PluIp);
    return {"TxFile=JHScaleT.txt",
            "RxFile=JHScaleR.txt",
            "ResultFile=JHScaleE.txt",
            "TxFormat=FILE_PLU#S#DPLU#S#@Number#S#@ItemCode#S#@Index#S#@Name#S#f0.2#@Price#S#@"
            "Unit#S#f1#@PS_ShelfDate#S#f1#@PC_ShelfDate#_SCP#S#DPLU#S#@PLU#S#S#S#S#S#S#S#S#@"
            "PageID",
            "RxFormat=",
            "UDPSearch=5000",
            list,
            "TCPDevice=",
            "ASKCMD=",
            "AutoClose=1"};
}

void WriteTm30aToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    SaveTextLinesGbk(paths.File("JHScale.ini"), Tm30aIniLines(scales));
}

std::unique_ptr<IPluFamily> MakeTm30aFamily(const PluFamilyInfo &info)
{
    return std::make_unique<Tm30aFamily>(info);
}

} // namespace devices::label_scales
