#include "devices/label_scales/PluRules.h"

#include "calc/promotions/SpecialPrices.h"
#include "core/Codec.h"
#include "core/MoneyRound.h"
#include "core/RetailRules.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"

#include <cctype>
#include <cmath>
#include <utility>

namespace devices::label_scales {

namespace {

//! A special price counts when it is above 0.001 and below the regular one.
double PluRulesLowerSpecial(double regular, double special)
{
    return special > 0.001 && special < regular ? special : regular;
}

bool PluRulesHasPrefix(std::string_view barcode, std::string_view prefix)
{
    // The whole prefix is compared with the first two characters, so a prefix of another
    // length never matches.
    return barcode.size() >= 2 && barcode.substr(0, 2) == prefix;
}

//! The part of the code PluNumberOf gives.
std::string_view PluRulesNumberPart(std::string_view code)
{
    std::size_t digits = 0;
    while (digits < code.size() && std::isdigit(static_cast<unsigned char>(code[digits])))
        ++digits;
    const std::string_view lead = code.substr(0, digits);
    const std::size_t firstNonZero = lead.find_first_not_of('0');
    if (firstNonZero == std::string_view::npos)
        return code;
    return lead.substr(firstNonZero);
}

//! The barcode after its first two characters (the weight prefix the item was chosen by).
std::string_view PluRulesAfterPrefix(std::string_view barcode)
{
    return barcode.size() > 2 ? barcode.substr(2) : std::string_view();
}

//! The record's texts, viewing the item list so far, replaced by copies in one block of
//! `texts`, which the record keeps.
void PluRulesKeepTexts(PluRecord &r, PluTextBlocks &texts)
{
    PluText *const fields[] = {&r.PluNumber,
                               &r.Code,
                               &r.Barcode,
                               &r.Name,
                               &r.Label,
                               &r.Place,
                               &r.Note,
                               &r.Unit,
                               &r.CategoryCode};
    std::size_t bytes = 0;
    for (const PluText *field : fields)
        bytes += field->size();
    texts.Reserve(bytes);
    for (PluText *field : fields)
        *field = texts.Copy(*field);
    r.Texts = texts.Keeper();
}

//! How many items ahead PluRulesPrefetch asks for.
constexpr int kPluRulesAhead = 8;

//! The items lie all over memory, each a few kilobytes, and a record reads fields of it from
//! a dozen places: those of an item a few places ahead are asked for while the current one is
//! worked on, so that the reads do not wait on memory one after the other.
void PluRulesPrefetch(const model::TPosItemArray &items, int index)
{
#if defined(__GNUC__)
    const model::TPosItem *item = index < items.Count() ? items.GetItems(index) : nullptr;
    if (!item)
        return;
    const void *const fields[] = {&item->ItemNum,
                                  &item->ItemName,
                                  &item->ItemType,
                                  &item->ItemNoteInfo,
                                  &item->ItemPlace,
                                  &item->ItemEliminativeFlag,
                                  &item->ItemWeightFlag,
                                  &item->ItemValidPeriod,
                                  &item->ItemPosChangePriceFlag,
                                  &item->ItemCostPrice,
                                  &item->ItemLevel2Price,
                                  &item->ItemRegularPrice,
                                  &item->ItemSaleCeaseFlag,
                                  &item->BarcodeScaleLabelNum};
    for (const void *field : fields)
        __builtin_prefetch(field);
#else
    (void)items;
    (void)index;
#endif
}

//! As PluRulesPrefetch, for the count of the records: the item's type only.
void PluRulesPrefetchType(const model::TPosItemArray &items, int index)
{
#if defined(__GNUC__)
    if (const model::TPosItem *item = index < items.Count() ? items.GetItems(index) : nullptr)
        __builtin_prefetch(&item->ItemType);
#else
    (void)items;
    (void)index;
#endif
}

PluRecord PluRulesItemValues(const model::TPosItem &item)
{
    PluRecord r;
    r.Name = item.ItemName;
    r.Weighed = item.ItemWeightFlag;
    r.ShelfLifeDays = item.ItemValidPeriod;
    r.Label = core::TrimControl(item.BarcodeScaleLabelNum);
    r.PriceChangeable = item.ItemPosChangePriceFlag;
    r.Place = core::TrimControl(item.ItemPlace);
    r.Note = core::TrimControl(item.ItemNoteInfo);
    r.CostPrice = item.ItemCostPrice;
    r.Level2Price = item.ItemLevel2Price;
    r.Unit = item.ItemUnit;
    r.CategoryCode = item.ItemCategoryCode;
    r.ItemNum = item.ItemNum;
    return r;
}

} // namespace

std::string PluNumberOf(std::string_view code)
{
    return std::string(PluRulesNumberPart(code));
}

bool UsesScaleSpecialPrices(const model::TPosSaleParam &saleParam)
{
    return saleParam.PolicyDownloadToScale && saleParam.ChooseBarType == 2;
}

std::vector<PluRecord> BuildPluRecords(const model::TBranch &branch,
                                       const model::TPosItemArray &items,
                                       const model::TPosSaleParam &saleParam,
                                       const model::TPolicyPromotionArray *promotions,
                                       GradeRule rule)
{
    const std::string &prefix = saleParam.PrefixOfWeightItem;
    std::vector<PluRecord> records;
    // One record per item, or one per grade: counted first, so the records are never moved.
    // Only a graded item's grade list is looked at, as every look goes to another item.
    std::size_t capacity = 0;
    for (int i = 0; i < items.Count(); ++i) {
        PluRulesPrefetchType(items, i + kPluRulesAhead);
        const model::TPosItem *item = items.GetItems(i);
        const model::TPosItemGradeArray *grades =
            item && core::IsGradedItemType(item->ItemType) ? item->PeekPosItemGradeList() : nullptr;
        capacity += grades ? static_cast<std::size_t>(grades->Count()) : 1;
    }
    records.reserve(capacity);
    params::TBranchSaleStops stops(branch);
    PluTextBlocks texts;
    for (int i = 0; i < items.Count(); ++i) {
        PluRulesPrefetch(items, i + kPluRulesAhead);
        const model::TPosItem *item = items.GetItems(i);
        if (!item || item->ItemEliminativeFlag)
            continue;
        const model::TItemBarArray *bars = item->PeekItemBarList();
        const model::TItemBar *firstBar = bars && bars->Count() > 0 ? bars->GetItems(0) : nullptr;
        if (!firstBar || !PluRulesHasPrefix(firstBar->ItemBarCode, prefix))
            continue;
        if (stops.Ceased(*item))
            continue;

        const double special = calc::GetPluSpecialPrice(promotions, *item, 0);
        if (!core::IsGradedItemType(item->ItemType)) {
            PluRecord r = PluRulesItemValues(*item);
            r.Barcode = firstBar->ItemBarCode;
            r.Code = PluRulesAfterPrefix(r.Barcode);
            r.PluNumber = PluRulesNumberPart(r.Code);
            const double regular = params::GetItemLevelPriceAtBranch(
                branch.BookCode, branch.BranchNum, *item, 0, false, 1);
            r.Price = PluRulesLowerSpecial(regular, special);
            PluRulesKeepTexts(r, texts);
            records.push_back(std::move(r));
            continue;
        }
        const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList();
        for (int g = 0; grades && g < grades->Count(); ++g) {
            const model::TPosItemGrade *grade = grades->GetItems(g);
            if (rule == GradeRule::B && !grade->ItemGradeBarcode.starts_with(prefix))
                continue;
            PluRecord r = PluRulesItemValues(*item);
            r.Name = grade->ItemGradeName;
            r.GradeNum = grade->ItemGradeNum;
            r.Barcode = grade->ItemGradeBarcode;
            if (rule == GradeRule::A) {
                r.Code = PluRulesAfterPrefix(r.Barcode);
                r.PluNumber = PluRulesNumberPart(grade->ItemGradeCode);
            } else {
                r.Code = r.Barcode.view().substr(prefix.size());
                r.PluNumber = PluRulesNumberPart(r.Code);
            }
            r.Price = PluRulesLowerSpecial(
                params::GetItemLevelPrice(*item, 1, grade->ItemGradeNum), special);
            PluRulesKeepTexts(r, texts);
            records.push_back(std::move(r));
        }
    }
    return records;
}

std::int64_t FenTruncated(double price)
{
    return static_cast<std::int64_t>(std::floor(price * 100 + 0.0001));
}

std::int64_t FenRounded(double price)
{
    return price < 0 ? -core::RoundToInt(-price * 100) : core::RoundToInt(price * 100);
}

} // namespace devices::label_scales
