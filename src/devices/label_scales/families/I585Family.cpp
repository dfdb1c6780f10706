#include "devices/label_scales/families/I585Family.h"

#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/RetailRules.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/items.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"

namespace devices::label_scales {

namespace {

constexpr const char *kDibalscopAbsentText = "Dibalscop.dll未加载，无法传输到条码秤";

bool I585NumericCode(const std::string &code)
{
    std::int64_t value = 0;
    return core::TryStrToInt64(code, value) && value != 0;
}

class I585Family final : public IPluFamily
{
public:
    explicit I585Family(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件dibalscopItems TXT"; }
    std::string Prepare(TPluJob &job) override
    {
        return PluLoadLibrary(
            job.Env, &VendorLibraryRegistry::LoadDibalscopDll, kDibalscopAbsentText);
    }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        const std::vector<PluRecord> sent = I585Records(records);
        m_nothing = sent.empty();
        if (m_nothing) {
            // The library would send the file of an earlier download: nothing is written or sent.
            core::LogWarn(kI585NothingText);
            return {};
        }
        SaveTextUtf16Bom(job.Env.Paths.File(kI585PluFile),
                         I585Text(sent, PluFirstScaleLabel(job.Scales, 60)));
        return {kI585PluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        if (m_nothing)
            return {{}, kI585NothingText, {}};
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries)
            return {{}, kDibalscopAbsentText, {}};
        PluFamilyProgress progress(env, "正在下载到条码秤");
        progress.Set(0, "正在下载到条码秤");
        VendorBuffer answer(kVendorTextReturn);
        const VendorResult result = env.Libraries->Dibalscop().DataSend(answer);
        progress.Close();
        if (!result)
            return {{}, kDibalscopAbsentText, {}};
        const std::string text = *result != 0 ? answer.UntilNul() : std::string();
        TPluTransfer done;
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            PluScaleOutcome &o = outcomes[k];
            if (o.State == PluScaleState::Sent)
                continue;
            if (text != "OK") {
                // No line of its own: the scales are reported failed with the library's answer.
                o.State = PluScaleState::Failed;
                o.Reason = core::Format("返回[%s]", text);
                continue;
            }
            const TMTPlu &scale = job.Scales[k];
            done.ScaleLines.push_back(
                core::Format("条码秤[%s][%s]下发成功", scale.PluName, scale.PluIp));
            done.LogMemos.push_back(
                core::Format("%s[%s]DiBao PLU OK ", scale.PluName, scale.PluIp));
            o.State = PluScaleState::Sent;
            o.Reason.clear();
        }
        return done;
    }
    void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) override
    {
        WriteI585ToolFiles(paths, scales);
    }

private:
    const PluFamilyInfo &m_info;
    bool m_nothing = false;
};

} // namespace

std::vector<PluRecord> I585Records(const std::vector<PluRecord> &records)
{
    const params::TCachedItemNums items;
    std::vector<PluRecord> kept;
    kept.reserve(records.size());
    bool first = true;
    int lastItem = 0;
    bool lastKept = false;
    for (const PluRecord &r : records) {
        // A graded item's records follow each other: its code is read once, from the item.
        if (first || r.ItemNum != lastItem) {
            first = false;
            lastItem = r.ItemNum;
            const model::TPosItem *item = items.Find(r.ItemNum);
            std::string code = r.Code;
            if (item && core::IsGradedItemType(item->ItemType)) {
                const std::string barcode = params::GetItemFirstBarcode(*item);
                code = barcode.size() > 2 ? barcode.substr(2) : std::string();
            }
            lastKept = I585NumericCode(code);
        }
        if (lastKept)
            kept.push_back(r);
    }
    return kept;
}

std::string I585Text(const std::vector<PluRecord> &records, int label)
{
    const std::string labelText = std::to_string(label);
    std::string text;
    text.reserve(records.size() * 64);
    for (const PluRecord &r : records) {
        text.append(PluNumberCut(r.PluNumber, 5)).append(",0,");
        text.append(core::FixedText(r.Price, 2, false)).append(",").append(r.Name);
        text.append(r.Weighed ? ",0,0," : ",1,0,");
        text.append(std::to_string(PluShelfLifeOrOne(r.ShelfLifeDays))).append(",1,");
        text.append(r.Code).append(",0, ,").append(labelText).append("\r\n");
    }
    return text;
}

std::vector<std::string> I585ScaleLines(const std::vector<TMTPlu> &scales)
{
    std::vector<std::string> lines{
        "[config]", "scales=" + std::to_string(scales.size()), "showWindow =1", "closeTime =2"};
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const std::size_t n = i + 1;
        lines.push_back(" ");
        lines.push_back(n < 10 ? core::Format("[scale0%d]", static_cast<int>(n))
                               : core::Format("[scale%d]", static_cast<int>(n)));
        lines.push_back("MasterAddress=2");
        lines.push_back("IpAddress=" + scales[i].PluIp);
        lines.push_back("TxPort=3001");
        lines.push_back("RxPort=3000");
        lines.push_back("Model=GAMMA500");
        lines.push_back("Display=ALPHANUMERIC");
        lines.push_back("Sections= *");
        lines.push_back("Group=1");
        lines.push_back("LogsPath=");
    }
    return lines;
}

void WriteI585ToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    std::string text;
    for (const std::string &line : I585ScaleLines(scales))
        text.append(line).append("\r\n");
    SaveTextUtf16Bom(paths.File("dibalscopScales.ini"), text);
}

std::unique_ptr<IPluFamily> MakeI585Family(const PluFamilyInfo &info)
{
    return std::make_unique<I585Family>(info);
}

} // namespace devices::label_scales
