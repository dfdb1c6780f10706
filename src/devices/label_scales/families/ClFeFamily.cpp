#include "devices/label_scales/families/ClFeFamily.h"

#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <cstring>

namespace devices::label_scales {

namespace {

constexpr const char *kSyncSdkAbsentText = "SyncSDK.dll未加载，无法传输到条码秤";

//! The 32-bit word at byte `offset` of the device record.
std::int32_t ClFeDeviceWord(const VendorBuffer &info, std::size_t offset)
{
    std::int32_t value = 0;
    const std::string_view bytes = info.Bytes();
    if (bytes.size() >= offset + sizeof value)
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class ClFeFamily final : public IPluFamily
{
public:
    explicit ClFeFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件OnePluOn TXT"; }
    std::string Prepare(TPluJob &job) override
    {
        return PluLoadLibrary(job.Env, &VendorLibraryRegistry::LoadSyncSdk, kSyncSdkAbsentText);
    }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        TPluDownloadEnv &env = job.Env;
        SaveTextLinesGbk(env.Paths.File(kClFePluFile),
                         ClFeLines(records, PluFirstScaleLabel(job.Scales, 149), [&env] {
                             return PluFamilyNow(env);
                         }));
        return {kClFePluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries)
            return {{}, kSyncSdkAbsentText, {}};
        TSyncSdkLibrary lib = env.Libraries->SyncSdk();
        PluFamilyProgress progress(env, "正在下载到条码秤");
        progress.Set(0, "正在下载到条码秤");
        if (!lib.SDK_Initialize())
            return {{}, kSyncSdkAbsentText, {}};
        const std::filesystem::path file = env.Paths.File(kClFePluFile);
        TPluTransfer done;
        const std::size_t n = outcomes.size();
        for (std::size_t k = 0; k < n; ++k) {
            PluScaleOutcome &o = outcomes[k];
            if (o.State == PluScaleState::Sent)
                continue;
            const TMTPlu &scale = job.Scales[k];
            const std::string scaleText =
                core::Format("条码秤[%s][%s]", scale.PluName, scale.PluIp);
            const std::uint32_t address = IpStrToInt(scale.PluIp);
            if (address == 0) {
                done.ScaleLines.push_back(scaleText + "IP地址不正确");
                core::LogError(scale.PluIp + ":IP地址不正确");
                o.State = PluScaleState::Failed;
                o.Reason = "IP地址不正确";
                continue;
            }
            const std::string title =
                core::Format("正在下载到条码秤[%s][%s]", scale.PluName, scale.PluIp);
            progress.Set(-1, title);
            VendorBuffer info(kSyncSdkDeviceInfoSize);
            lib.SDK_GetDeviceInfo(info, address);
            if (ClFeDeviceWord(info, 16) == 0 && ClFeDeviceWord(info, 20) == 0) {
                core::LogError(scale.PluIp + ":未找到设备");
                done.ScaleLines.push_back(scaleText + "未找到设备");
                o.State = PluScaleState::Failed;
                o.Reason = "未找到设备";
                continue;
            }
            // The task's answer is not examined: a task started counts as sent.
            lib.SDK_ExecTaskA(ClFeDeviceWord(info, 0), file);
            progress.Set(static_cast<int>(k * 100 / n), title);
            done.ScaleLines.push_back(scaleText + "下发成功");
            o.State = PluScaleState::Sent;
            o.Reason.clear();
            done.LogMemos.push_back(
                core::Format("%s[%s]壹佳一 PLU OK ", scale.PluName, scale.PluIp));
        }
        return done;
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
};

} // namespace

const std::vector<std::string> &ClFeColumnNames()
{
    static const std::vector<std::string> names{"LFCode",
                                                "ItemCode",
                                                "Department",
                                                "Name1",
                                                "Name2",
                                                "Name3",
                                                "Label1",
                                                "Label2",
                                                "BarcodeType1",
                                                "BarcodeType2",
                                                "UnitPrice",
                                                "WeightUnit",
                                                "TareWeight",
                                                "ProducedDateTime",
                                                "PackageDate",
                                                "PackageTime",
                                                "ValidDays",
                                                "FreshDays",
                                                "ValidDateCountF",
                                                "ProducedDateF",
                                                "PackageDateF",
                                                "ValidDateF",
                                                "FreshDateF",
                                                "DiscountFlag",
                                                "DiscountUnitPrice",
                                                "DiscountStartDateTime",
                                                "DiscountEndDateTime"};
    return names;
}

std::vector<std::string> ClFeLines(const std::vector<PluRecord> &records,
                                   int label,
                                   const std::function<core::TDateTime()> &now)
{
    std::vector<std::string> lines;
    lines.reserve(records.size() + 1);
    std::string header;
    for (const std::string &name : ClFeColumnNames()) {
        if (!header.empty())
            header += '\t';
        header += name;
    }
    lines.push_back(std::move(header));
    const std::string labelText = std::to_string(label);
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.Code.size() + r.Name.size() + 128);
        line.append(PluNumberCut(r.PluNumber, 5)).append("\t").append(r.Code).append("\t1\t");
        line.append(r.Name).append("\t\t\t1\t0\t").append(labelText).append("\t0\t");
        line.append(core::FixedText(r.Price, 2, false)).append(r.Weighed ? "\t0\t0\t" : "\t8\t0\t");
        line.append(core::FormatDateTime("yyyy/mm/dd hh:nn:ss", now())).append("\t0\t0\t");
        line.append(std::to_string(PluShelfLifeOrOne(r.ShelfLifeDays)));
        line.append("\t0\t0\t0\t0\t0\t0\t0\t0\t1899/12/30 0:00:01\t1899/12/30 0:00:01");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::unique_ptr<IPluFamily> MakeClFeFamily(const PluFamilyInfo &info)
{
    return std::make_unique<ClFeFamily>(info);
}

} // namespace devices::label_scales
