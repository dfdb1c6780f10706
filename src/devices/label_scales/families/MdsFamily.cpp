#include "devices/label_scales/families/MdsFamily.h"

#include "core/DecimalText.h"
#include "core/RetailRules.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "model/items.h"
#include "params/items/ItemLookup.h"

#include <algorithm>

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
        TMDSPluList list(job.Env.Paths, "Plu.xml");
        list.Scales = MdsPluEntries(records);
        list.Save();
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

std::string MdsMoney(double value)
{
    return core::FixedText(value, 2, false);
}

} // namespace

std::vector<TMDSPlu> MdsPluEntries(const std::vector<PluRecord> &records)
{
    // The items are looked up first, in a loop of their own: the look-ups and the reads of
    // the two fields used go to memory all over the place, and so wait on it side by side
    // rather than one record after the other.
    const params::TCachedItemNums items;
    std::vector<const model::TPosItem *> found(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        found[i] = items.Find(records[i].ItemNum);
#if defined(__GNUC__)
        if (found[i]) {
            __builtin_prefetch(&found[i]->ItemType);
            __builtin_prefetch(&found[i]->ItemBarcode);
        }
#endif
    }
    std::vector<TMDSPlu> entries;
    entries.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PluRecord &r = records[i];
        const model::TPosItem *item = found[i];
        const bool grade = item && core::IsGradedItemType(item->ItemType);
        TMDSPlu e;
        e.PLUID = PluNumberCut(r.PluNumber, 6);
        e.Name = r.Name;
        e.Remark = grade || !item ? r.Barcode : item->ItemBarcode;
        e.UnitID = r.Weighed ? "3" : "2";
        e.Tare = "0";
        e.Price = MdsMoney(r.Price);
        e.Cost = MdsMoney(r.CostPrice);
        e.PC_UD = std::to_string(std::max(r.ShelfLifeDays, 0));
        e.Packtype = "0";
        e.PackValue = "0";
        e.PackDeviation = "0";
        e.Text1 = r.Note;
        e.PointConvert = "0";
        e.VIPprice = MdsMoney(r.Level2Price);
        entries.push_back(std::move(e));
    }
    return entries;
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
