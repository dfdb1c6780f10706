// The Toledo scales driven by a task of MTScaleAPI.dll ("MTScaleKey"): five XML files in the
// folder MTScaleXML (the items, the promotional special prices as timed records, the scales,
// the task and its commands) and one run of the task for every scale of the group. The items
// carry their regular prices; the special prices go apart.
#pragma once

#include "devices/label_scales/PluDownload.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class TPolicyPromotion;
}

namespace devices::label_scales {

inline constexpr const char *kMtScaleFolder = "MTScaleXML";
inline constexpr const char *kMtScaleNothingText = "MTScaleKey无可下载的商品";

//! One record written to the item file.
struct TPosItemPlu
{
    int ItemNum = 0;
    //! 0 for an item without grades.
    std::int64_t ItemGradeNum = 0;
    std::string Plu;
};

//! The records written, in the order of writing, for the special-price targets.
class TPosItemPluList
{
public:
    void AddPosItemPlu(int itemNum, std::int64_t gradeNum, std::string plu);
    //! The first entry with both numbers, or null.
    const TPosItemPlu *FindPosItemPlu(int itemNum, std::int64_t gradeNum) const;
    const std::vector<TPosItemPlu> &Entries() const { return m_entries; }

private:
    std::vector<TPosItemPlu> m_entries;
};

//! The text as XML character data: &, < and > escaped, and the quotation mark in an attribute.
std::string MtXmlText(std::string_view text, bool attribute = false);
//! MtXmlText of the text after `out`.
void AppendMtXmlText(std::string &out, std::string_view text, bool attribute = false);

//! Appends the lines of one item to Data1.xml's text.
void WriteMtScaleItem(std::string &out,
                      const std::string &plu,
                      const std::string &code,
                      const std::string &name,
                      const std::string &label,
                      bool weighed,
                      double price);

//! Writes Data1.xml for the records (UTF-8 with its byte-order mark) and lists what was
//! written. Tens of thousands of items make many megabytes: the text goes to the file in
//! blocks as it is made, and the old file stays in place until the whole new one is on disk.
void SaveMtScaleData(const std::filesystem::path &file,
                     const std::vector<PluRecord> &records,
                     TPosItemPluList &written);

//! One special price: the PLU number of the record and its price.
struct TMtSpecialTarget
{
    std::string Plu;
    double Price = 0;
};

//! Whether the promotion's special prices go to the scales today: not a wholesale, delivery or
//! purchase special price, not for cards only, valid today and active on today's weekday.
bool MtPromotionRunsToday(const model::TPolicyPromotion &promotion, core::TDateTime now);
//! The targets of a promotion among the records written: all items, else its item categories,
//! else its detail lines.
std::vector<TMtSpecialTarget> MtPromotionTargets(const model::TPolicyPromotion &promotion,
                                                 const TPosItemPluList &written);

std::unique_ptr<IPluFamily> MakeMtScaleKeyFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
