/*
 * Builds the price tags to print for a promotion or a price adjustment document. Each document
 * line is resolved to an item, filtered, and turned into a tag holding a copy count, a memo and
 * named text variables with prices and dates already formatted. When the list is complete, one
 * call fills in the extras for all tags together. Session state supplies the current branch, whose
 * own matrix prices can keep an item out of a head office adjustment.
 */
#include "params/pricetags/DocumentTags.h"

#include "core/Format.h"
#include "core/TDateTime.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/pricetags/PriceTagExtras.h"
#include "params/pricetags/PriceTagVariables.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <algorithm>

namespace params {

namespace {

constexpr int kDocumentTagsHeadOffice = 99;

//! The item's own unit without blanks, which decides the per-jin halving.
std::string DocumentTagUnit(const model::TPosItem &item)
{
    // Works on a copy, so the item's unit stays as stored. Only space characters go: "k g" becomes
    // "kg", a tab would remain.
    std::string unit = item.ItemUnit;
    unit.erase(std::remove(unit.begin(), unit.end(), ' '), unit.end());
    return unit;
}

// Gives 0 copies when no item parameters are available.
int DocumentTagCopies()
{
    const std::shared_ptr<const model::TPosItemParam> param = GetPosItemParam();
    return param ? param->PriceTagCopyDefaultValue : 0;
}

//! "<key>", "<key>Integer", "<key>Point", "<key>Jin", "<key>JinInteger", "<key>JinPoint".
void AddDocumentTagPrice(TPosItemEx &tag, const std::string &key, double price, const std::string &unit)
{
    // The per-jin price is worked out once and its three texts come from that one value. With the
    // key "MapAdjustmentDetailLevel2Price" the last variable is
    // "MapAdjustmentDetailLevel2PriceJinPoint".
    const double jin = PerJinPrice(price, unit);
    tag.AddVariable(key, FormatPriceTagMoney(price));
    tag.AddVariable(key + "Integer", PriceIntegerPart(price));
    tag.AddVariable(key + "Point", PricePointPart(price));
    tag.AddVariable(key + "Jin", FormatPriceTagMoney(jin));
    tag.AddVariable(key + "JinInteger", PriceIntegerPart(jin));
    tag.AddVariable(key + "JinPoint", PricePointPart(jin));
}

std::string DocumentTagDate(const char *pattern, core::TDateTime value)
{
    return core::FormatDateTime(pattern, value);
}

bool PriceTagListHasItem(const TPosItemExList &list, int itemNum)
{
    return std::any_of(list.begin(), list.end(), [itemNum](const auto &tag) {
        return tag->PosItem && tag->PosItem->ItemNum == itemNum;
    });
}

// Adds nothing when the item's price tag flag is off, so callers need not test it. The item must
// not be null. The price comes from the document line but the unit from the item, so a kit
// component shows the kit line's special price, converted by its own unit.
void AddPromotionTagItem(TPosItemExList &list,
                         const TPosItemPtr &item,
                         const model::TPolicyPromotion &promotion,
                         const model::TPolicyPromotionDetail &line)
{
    if (!item->ItemPriceTagFlag)
        return;
    auto tag = std::make_shared<TPosItemEx>(item);
    const double special = line.PolicyPromotionDetailSpecialPrice;
    const double jin = PerJinPrice(special, DocumentTagUnit(*item));
    tag->Copies = DocumentTagCopies();
    tag->Memo = "促销价" + FormatPriceTagMoney(special);
    tag->AddVariable("MapPolicyPromotionDetailSpecialPrice", FormatPriceTagMoney(special));
    tag->AddVariable("MapPolicyPromotionDetailSpecialPriceJin", FormatPriceTagMoney(jin));
    tag->AddVariable("MapPolicyPromotionDetailSpecialPriceJinInteger", PriceIntegerPart(jin));
    tag->AddVariable("MapPolicyPromotionDetailSpecialPriceJinPoint", PricePointPart(jin));
    const core::TDateTime from = promotion.PolicyPromotionDateFrom;
    const core::TDateTime to = promotion.PolicyPromotionDateTo;
    tag->AddVariable("MapPolicyPromotionDateFrom", DocumentTagDate("yyyy-mm-dd", from));
    tag->AddVariable("MapPolicyPromotionDateTo", DocumentTagDate("yyyy-mm-dd", to));
    tag->AddVariable("MapPolicyPromotionMemo", promotion.PolicyPromotionMemo);
    // A promotion from 1 March to 15 March reads "03.01-03.15" here; the Ex variable below puts
    // the year in front of both dates.
    tag->AddVariable("MapPolicyPromotionDateRange",
                     DocumentTagDate("mm.dd", from) + "-" + DocumentTagDate("mm.dd", to));
    tag->AddVariable("MapPolicyPromotionDateRangeEx",
                     DocumentTagDate("yyyy.mm.dd", from) + "-" + DocumentTagDate("yyyy.mm.dd", to));
    list.push_back(std::move(tag));
}

} // namespace

// True only when the branch has matrix prices switched on and the item's matrix entry is enabled
// with a regular price above 0.001, so a price of 0 counts as none. Without cached lists or a
// current branch the answer is false.
bool SoldAtOwnMatrixPrice(int itemNum)
{
    ISessionState &session = Session();
    TCachedLists *lists = session.CachedLists();
    const std::shared_ptr<model::TBranch> branch = lists ? lists->GetCurrentBranch() : nullptr;
    if (!branch || !branch->BranchMatrixPriceActived)
        return false;
    const TStoreMatrixPtr matrix = FindStoreMatrix(session.BookCode(), session.BranchNum(), itemNum);
    return matrix && matrix->StoreMatrixPriceEnabled && matrix->StoreMatrixRegularPrice > 0.001;
}

bool LeftOutOfHeadOfficeDocument(int documentBranchNum, int itemNum)
{
    // The two number checks come first, so the matrix is looked up only for a head office document
    // at another branch.
    return documentBranchNum == kDocumentTagsHeadOffice && Session().BranchNum() != kDocumentTagsHeadOffice
           && SoldAtOwnMatrixPrice(itemNum);
}

TPosItemExList BuildPromotionTagItems(const model::TPolicyPromotion &promotion,
                                      const TPriceTagServers &servers)
{
    TPosItemExList list;
    const model::TPolicyPromotionDetailArray *lines = promotion.PeekPolicyPromotionDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPolicyPromotionDetail *line = lines->GetItems(i);
        if (line->PolicyPromotionDetailCancel)
            continue;
        const TPosItemPtr item = FindPosItemByNum(line->ItemNum);
        if (!item)
            continue;
        AddPromotionTagItem(list, item, promotion, *line);
        const model::TPosItemKitArray *kit = item->PeekPOSItemKitList();
        // Reached even when the kit itself got no tag because its flag is off; its components can
        // still get theirs.
        if (item->ItemType != 6 || kit == nullptr)
            continue;
        for (int k = 0; k < kit->Count(); ++k) {
            const TPosItemPtr component = FindPosItemByNum(kit->GetItems(k)->KitItemNum);
            if (component && !PriceTagListHasItem(list, component->ItemNum))
                AddPromotionTagItem(list, component, promotion, *line);
        }
    }
    FillPriceTagExtras(list, servers);
    return list;
}

// Makes one tag per document line whose item is found and flagged for tags. Unlike the promotion
// list, it neither expands kits nor looks for items already listed.
TPosItemExList BuildAdjustmentTagItems(const model::TPriceAdjustment &adjustment,
                                       bool headquartersDocument,
                                       const TPriceTagServers &servers)
{
    TPosItemExList list;
    // All three conditions must hold before matrix prices matter; at the head office itself no
    // line is dropped for them.
    const bool headOfficeDocument = headquartersDocument
                                    && adjustment.BranchNum == kDocumentTagsHeadOffice
                                    && Session().BranchNum() != kDocumentTagsHeadOffice;
    const core::TDateTime effective = adjustment.PriceAdjustmentEffectiveDate;
    const core::TDateTime end = adjustment.PriceAdjustmentInvalidTime;
    // A zero end date means the new price is open-ended.
    const bool hasEnd = end != core::TDateTime(0);
    const model::TPriceAdjustmentDetailArray *lines = adjustment.PeekPriceAdjustmentDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPriceAdjustmentDetail *line = lines->GetItems(i);
        const TPosItemPtr item = FindPosItemByNum(line->ItemNum);
        if (!item || !item->ItemPriceTagFlag)
            continue;
        if (headOfficeDocument && SoldAtOwnMatrixPrice(item->ItemNum))
            continue;
        const std::string unit = DocumentTagUnit(*item);
        auto tag = std::make_shared<TPosItemEx>(item);
        tag->Copies = DocumentTagCopies();
        tag->Memo = "新售价" + FormatPriceTagMoney(line->AdjustmentDetailRegularPrice);
        AddDocumentTagPrice(*tag, "MapAdjustmentDetailRegularPrice", line->AdjustmentDetailRegularPrice, unit);
        tag->AddVariable("MapPriceAdjustmentEffectiveDate", DocumentTagDate("yyyy-mm-dd", effective));
        AddDocumentTagPrice(*tag, "MapAdjustmentDetailLevel2Price", line->AdjustmentDetailLevel2Price, unit);
        AddDocumentTagPrice(*tag, "MapAdjustmentDetailLevel3Price", line->AdjustmentDetailLevel3Price, unit);
        AddDocumentTagPrice(*tag, "MapAdjustmentDetailLevel4Price", line->AdjustmentDetailLevel4Price, unit);
        tag->AddVariable("MapPriceAdjustmenEffectiveFrom", DocumentTagDate("yyyy-mm-dd", effective));
        if (hasEnd)
            tag->AddVariable("MapPriceAdjustmenEffectiveTo", DocumentTagDate("yyyy-mm-dd", end));
        // Both ranges start with the effective date alone and gain the end only if there is one:
        // "03.01" when open-ended, otherwise "03.01-03.15". The EffectiveTo variable is likewise
        // added only with an end date.
        std::string range = DocumentTagDate("mm.dd", effective);
        std::string rangeEx = DocumentTagDate("yyyy.mm.dd", effective);
        if (hasEnd) {
            range += "-" + DocumentTagDate("mm.dd", end);
            rangeEx += "-" + DocumentTagDate("yyyy.mm.dd", end);
        }
        tag->AddVariable("MapPriceAdjustmenDateRange", range);
        tag->AddVariable("MapPriceAdjustmenDateRangeEx", rangeEx);
        list.push_back(std::move(tag));
    }
    // Runs after the loop so that the extras are requested for the whole list at once, not tag by
    // tag.
    FillPriceTagExtras(list, servers);
    return list;
}

} // namespace params
