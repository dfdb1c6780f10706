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

#if defined(__GNUC__)
#define PLU_RULES_PREFETCH(address) __builtin_prefetch(address)
#else
#define PLU_RULES_PREFETCH(address) ((void)(address))
#endif

//! The items lie all over memory, each a few kilobytes with its barcode list and grades in
//! allocations of their own, and a record reads them through a chain of pointers: the item,
//! the slot of its list, the list, the list's table of elements, the element. Read one after
//! the other, each link waits on memory. The links are asked for ahead in stages instead, each
//! stage a few items behind the one before, so that each stage finds in the cache what the
//! stage before asked for, and the record itself finds everything there.
class PluRulesLookAhead
{
public:
    explicit PluRulesLookAhead(const model::TPosItemArray &items)
        : m_items(items)
        , m_barSlot(model::TPosItem::kClassInfo.FindField("ItemBarList"))
        , m_gradeSlot(model::TPosItem::kClassInfo.FindField("PosItemGradeList"))
    {
        for (int i = 0; i < kStep * 4; ++i)
            Before(i - kStep * 4);
    }

    //! Asks for what the items after `index` need, at their stages.
    void Before(int index)
    {
        Fields(index + kStep * 4);
        Lists(index + kStep * 3);
        Tables(index + kStep * 2);
        Elements(index + kStep);
    }

private:
    //! Items between two stages: each stage has the time of that many records.
    static constexpr int kStep = 3;

    const model::TPosItem *Item(int index) const
    {
        return index >= 0 && index < m_items.Count() ? m_items.GetItems(index) : nullptr;
    }

    //! The fields a record reads, and the slots of the two lists.
    void Fields(int index) const
    {
        const model::TPosItem *item = Item(index);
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
                                      &item->BarcodeScaleLabelNum,
                                      &item->ItemUnit,
                                      &item->ItemCategoryCode};
        for (const void *field : fields)
            PLU_RULES_PREFETCH(field);
        // The slots' addresses, as the record's field table gives them; nothing is read.
        auto &self = const_cast<model::TPosItem &>(*item);
        if (m_barSlot)
            PLU_RULES_PREFETCH(m_barSlot->Access(self));
        if (m_gradeSlot)
            PLU_RULES_PREFETCH(m_gradeSlot->Access(self));
    }

    //! The lists themselves, and the texts the item's strings keep outside it.
    void Lists(int index) const
    {
        const model::TPosItem *item = Item(index);
        if (!item)
            return;
        PLU_RULES_PREFETCH(item->ItemName.data());
        PLU_RULES_PREFETCH(item->ItemPlace.data());
        PLU_RULES_PREFETCH(item->ItemNoteInfo.data());
        if (const model::TItemBarArray *bars = item->PeekItemBarList())
            PrefetchObject(bars, sizeof(model::TItemBarArray));
        if (core::IsGradedItemType(item->ItemType))
            if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
                PrefetchObject(grades, sizeof(model::TPosItemGradeArray));
    }

    //! The first barcode and the grades. Their tables are read here (the list gives no other
    //! way to them), while the items behind wait on memory of their own.
    void Tables(int index) const
    {
        Walk(
            index,
            [](const model::TItemBar &bar) { PLU_RULES_PREFETCH(&bar.ItemBarCode); },
            [](const model::TPosItemGrade &grade) { PrefetchObject(&grade, sizeof grade); });
    }

    //! The texts of the barcode and the grades kept outside them.
    void Elements(int index) const
    {
        Walk(
            index,
            [](const model::TItemBar &bar) { PLU_RULES_PREFETCH(bar.ItemBarCode.data()); },
            [](const model::TPosItemGrade &grade) {
                PLU_RULES_PREFETCH(grade.ItemGradeName.data());
                PLU_RULES_PREFETCH(grade.ItemGradeBarcode.data());
                PLU_RULES_PREFETCH(grade.ItemGradeCode.data());
            });
    }

    //! The item's first barcode, and a graded item's grades.
    template <class OnBar, class OnGrade>
    void Walk(int index, OnBar onBar, OnGrade onGrade) const
    {
        const model::TPosItem *item = Item(index);
        if (!item)
            return;
        if (const model::TItemBarArray *bars = item->PeekItemBarList(); bars && bars->Count() > 0)
            if (const model::TItemBar *bar = bars->GetItems(0))
                onBar(*bar);
        if (!core::IsGradedItemType(item->ItemType))
            return;
        if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
            for (int g = 0; g < grades->Count(); ++g)
                if (const model::TPosItemGrade *grade = grades->GetItems(g))
                    onGrade(*grade);
    }

    //! Every cache line of an object.
    static void PrefetchObject(const void *object, std::size_t size)
    {
        const char *bytes = static_cast<const char *>(object);
        for (std::size_t at = 0; at < size; at += 64)
            PLU_RULES_PREFETCH(bytes + at);
        PLU_RULES_PREFETCH(bytes + size - 1);
    }

    const model::TPosItemArray &m_items;
    const model::TROFieldInfo *m_barSlot;
    const model::TROFieldInfo *m_gradeSlot;
};

#undef PLU_RULES_PREFETCH

//! The item's own values into a new record.
void PluRulesItemValues(PluRecord &r, const model::TPosItem &item)
{
    r.Name = item.ItemName;
    r.Weighed = item.ItemWeightFlag;
    r.ShelfLifeDays = item.ItemValidPeriod;
    r.Label = core::TrimControl(item.BarcodeScaleLabelNum);
    r.PriceChangeable = item.ItemPosChangePriceFlag;
    r.Place = core::TrimControl(item.ItemPlace);
    r.Note = core::TrimControl(item.ItemNoteInfo);
    r.CostPrice = item.ItemCostPrice;
    r.Level2Price = item.ItemLevel2Price;
    r.Unit = item.ItemUnit.str();
    r.CategoryCode = item.ItemCategoryCode.str();
    r.ItemNum = item.ItemNum;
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
    // About one record per item; a graded item's grades make more, and the records are moved
    // once or twice as the list grows, which costs less than a pass over the items to count.
    records.reserve(static_cast<std::size_t>(items.Count()));
    params::TBranchSaleStops stops(branch);
    PluTextBlocks texts;
    PluRulesLookAhead ahead(items);
    for (int i = 0; i < items.Count(); ++i) {
        ahead.Before(i);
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
            PluRecord &r = records.emplace_back();
            PluRulesItemValues(r, *item);
            r.Barcode = firstBar->ItemBarCode;
            r.Code = PluRulesAfterPrefix(r.Barcode);
            r.PluNumber = PluRulesNumberPart(r.Code);
            const double regular = params::GetItemLevelPriceAtBranch(
                branch.BookCode, branch.BranchNum, *item, 0, false, 1);
            r.Price = PluRulesLowerSpecial(regular, special);
            PluRulesKeepTexts(r, texts);
            continue;
        }
        const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList();
        for (int g = 0; grades && g < grades->Count(); ++g) {
            const model::TPosItemGrade *grade = grades->GetItems(g);
            if (rule == GradeRule::B && !grade->ItemGradeBarcode.starts_with(prefix))
                continue;
            PluRecord &r = records.emplace_back();
            PluRulesItemValues(r, *item);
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
