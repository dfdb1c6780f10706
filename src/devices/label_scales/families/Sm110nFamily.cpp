#include "devices/label_scales/families/Sm110nFamily.h"

#include "core/DecimalText.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/label_scales/families/Sm120Family.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

namespace devices::label_scales {

std::vector<std::string> Sm110nLines(const std::vector<PluRecord> &records,
                                     const std::string &weightPrefix,
                                     int barType)
{
    const char *flag = barType == 2 ? "25" : "5";
    const char *kind = barType == 3 ? "ITF" : "EAN";
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        if (r.PluNumber.size() > 5)
            continue;
        std::string line;
        line.reserve(2 * r.PluNumber.size() + r.Name.size() + 64);
        line.append(r.PluNumber).append(",").append(r.PluNumber).append(",").append(r.Name);
        line.append(",,,,").append(core::FixedText(r.Price, 2, false));
        line.append(r.Weighed ? ",0," : ",1,").append(weightPrefix).append(",").append(flag);
        line.append(",").append(PluShelfLifeText(r.ShelfLifeDays));
        line.append(",0,0,17,997,,,,,,,,,,,,0,0,1,").append(kind);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::unique_ptr<IPluFamily> MakeSm110nFamily(const PluFamilyInfo &info)
{
    return MakeDigiconFamily(info, {"SM-110N.csv", "SM110N.BAT", "寺冈 SM110N OK"},
                             [](const TPluJob &, const std::vector<PluRecord> &records) {
                                 const std::shared_ptr<const model::TPosSaleParam> sale =
                                     params::GetPosSaleParam();
                                 return Sm110nLines(records, sale->PrefixOfWeightItem,
                                                    sale->ChooseBarType);
                             });
}

} // namespace devices::label_scales
