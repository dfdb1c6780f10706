#include "devices/label_scales/families/MdsFamily.h"

#include "core/AtomicFile.h"
#include "core/DecimalText.h"
#include "core/RetailRules.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "model/items.h"
#include "params/items/ItemLookup.h"

#include <algorithm>
#include <charconv>

namespace devices::label_scales {

namespace {

class MdsFamily final : public IPluFamily
{
public:
    explicit MdsFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件Plu.xml"; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        // Written once, whole: an empty list written first (as a new TMDSPluList is) would
        // only cost a second synchronised write, and leave an empty list behind a failure.
        core::WriteFileAtomically(job.Env.Paths.File("Plu.xml"), MdsPluXml(records));
        return {"Plu.xml"};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        return HandOverToPluTool(job, outcomes, kMdsProgram, kMdsMissingText, "耐克斯MDS OK");
    }
    void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) override
    {
        WriteMdsToolFiles(paths, scales);
    }

private:
    const PluFamilyInfo &m_info;
};

} // namespace

std::string MdsPluXml(const std::vector<PluRecord> &records)
{
    // The items are looked up first, in a loop of their own: the look-ups go to memory all
    // over the place, and so wait on it side by side rather than one record after the other.
    // The two fields used are asked for a few records ahead of the one written.
    const params::TCachedItemNums items;
    std::vector<const model::TPosItem *> found(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        found[i] = items.Find(records[i].ItemNum);
    constexpr std::size_t kAhead = 8;
    MdsPluXmlWriter out(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
#if defined(__GNUC__)
        const model::TPosItem *ahead = i + kAhead < found.size() ? found[i + kAhead] : nullptr;
        if (ahead) {
            __builtin_prefetch(&ahead->ItemType);
            __builtin_prefetch(&ahead->ItemBarcode);
        }
#endif
        const PluRecord &r = records[i];
        const model::TPosItem *item = found[i];
        const bool grade = item && core::IsGradedItemType(item->ItemType);
        char days[16];
        const char *daysEnd =
            std::to_chars(days, days + sizeof days, std::max(r.ShelfLifeDays, 0)).ptr;
        const std::string plu = PluNumberCut(r.PluNumber, 6);
        const std::string price = core::FixedText(r.Price, 2, false);
        const std::string cost = core::FixedText(r.CostPrice, 2, false);
        const std::string vip = core::FixedText(r.Level2Price, 2, false);
        out.Plu({plu,
                 r.Name,
                 grade || !item ? r.Barcode.view() : item->ItemBarcode,
                 r.Weighed ? "3" : "2",
                 "0",
                 price,
                 cost,
                 std::string_view(days, static_cast<std::size_t>(daysEnd - days)),
                 "0",
                 "0",
                 "0",
                 r.Note,
                 "0",
                 vip});
    }
    return out.Finish();
}

void WriteMdsToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    TPluNks list(paths, "Ip.xml");
    for (const TMTPlu &scale : scales)
        list.Scales.push_back({scale.PluIp, "4001"});
    list.Save();
}

std::unique_ptr<IPluFamily> MakeMdsFamily(const PluFamilyInfo &info)
{
    return std::make_unique<MdsFamily>(info);
}

} // namespace devices::label_scales
