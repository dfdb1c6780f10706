/*
 * Builds the digest strings by which a downloaded data set is compared with the stored one.
 * ApplySynchDigest looks the set's name up in a static rule table, computes a digest by the rule
 * found and writes it into the set. The FieldText rules go through the text builders at the top,
 * which string row fields together for TextDigest. CommandPolicyDigest reuses five of those
 * builders for downloads by command, but returns its digest and leaves the set as it is.
 * ListContentDigest serves lists that are digested on their own.
 */
#include "sync/SynchDigests.h"

#include "core/Base64.h"
#include "core/Digest.h"
#include "model/SynchSets.h"
#include "model/cards.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "model/state.h"
#include "model/sync.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"

#include <algorithm>
#include <tuple>

namespace synch {

namespace {

std::string StateName(const model::TState *state)
{
    // A row without a state adds nothing here; its other fields still enter the text.
    return state ? state->Name : std::string();
}

// Runs `visit` on the rows in list order and returns the text they built up. A null list and an
// empty one both give the empty text, which NewIdWhenEmpty then tests for. Nothing is sorted here,
// so the order of the rows is part of the digest; builders that must not depend on it sort a copy
// first.
template <class TArray, class Visit>
std::string EachRow(const TArray *list, Visit visit)
{
    std::string text;
    for (int i = 0; list && i < list->Count(); ++i)
        visit(text, *list->GetItems(i));
    return text;
}

// Sorts pointers rather than the list itself, because the set is const and its rows go on to the
// store in the order they came. Rows for branch 2 group "A", branch 1 group "B" and branch 1 group
// "A" are written as 1/A, 1/B, 2/A.
std::string BranchGroupsText(const model::TSynchBasic &set)
{
    const model::TBranchGroupArray *list = set.PeekBranchGroups();
    std::vector<const model::TBranchGroup *> sorted;
    for (int i = 0; list && i < list->Count(); ++i)
        sorted.push_back(list->GetItems(i));
    // Rows equal in both keys keep their arrival order, since the sort is stable; rows that differ
    // only in DetailBranchNum therefore still depend on the order of the list.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
        return std::tie(a->BranchNum, a->BranchGroupId) < std::tie(b->BranchNum, b->BranchGroupId);
    });
    std::string text;
    for (const model::TBranchGroup *g : sorted)
        text += g->BranchGroupId + g->BranchGroupType + std::to_string(g->BranchNum)
                + std::to_string(g->DetailBranchNum) + g->BranchGroupName;
    return text;
}

//! The card-only flag counts "1" for a card-only promotion in the master-data digest, "0" in
//! the digest of a download by command (the two digests never meet: each kind is stored by one).
std::string PromotionsText(const model::TSynchBasic &set, const char *cardOnly, const char *open)
{
    return EachRow(set.PeekPolicyPromotionList(),
                   [&](std::string &text, const model::TPolicyPromotion &p) {
                       text += p.PolicyPromotionNo + StateName(p.PeekPolicyPromotionState())
                               + DigestDateText(p.PolicyPromotionTimeFrom)
                               + DigestDateText(p.PolicyPromotionTimeTo)
                               + DigestDateText(p.PolicyPromotionLastEditTime)
                               + (p.PolicyPromotionCardOnly ? cardOnly : open);
                   });
}

// The one-argument overload fits the function pointer type of TSynchDigestRow::FieldText, so
// naming PromotionsText in the rule table selects this one and with it the "1"/"0" flags.
std::string PromotionsText(const model::TSynchBasic &set)
{
    return PromotionsText(set, "1", "0");
}

// The assigned type is part of the text here and in MoneyText, so a change of it alone gives a new
// digest.
std::string DiscountsText(const model::TSynchBasic &set)
{
    return EachRow(
        set.PeekPolicyDiscountList(), [](std::string &text, const model::TPolicyDiscount &p) {
            text += p.PolicyDiscountNo + StateName(p.PeekPolicyDiscountState())
                    + p.PolicyDiscountAssignedType + DigestDateText(p.PolicyDiscountTimeFrom)
                    + DigestDateText(p.PolicyDiscountTimeTo)
                    + DigestDateText(p.PolicyDiscountLastEditTime);
        });
}

std::string PresentsText(const model::TSynchBasic &set)
{
    return EachRow(set.PeekPolicyPresentList(),
                   [](std::string &text, const model::TPolicyPresent &p) {
                       text += p.PolicyPresentNo + StateName(p.PeekPolicyPresentState())
                               + DigestDateText(p.PolicyPresentTimeFrom)
                               + DigestDateText(p.PolicyPresentTimeTo)
                               + DigestDateText(p.PolicyPresentLastEditTime);
                   });
}

std::string MoneyText(const model::TSynchBasic &set)
{
    return EachRow(set.PeekPolicyPromotionMoneyList(),
                   [](std::string &text, const model::TPolicyPromotionMoney &p) {
                       text += p.PromotionMoneyNo + StateName(p.PeekPromotionMoneyState())
                               + p.PromotionMoneyAssignedType
                               + DigestDateText(p.PromotionMoneyTimeFrom)
                               + DigestDateText(p.PromotionMoneyTimeTo)
                               + DigestDateText(p.PromotionMoneyLastEditTime);
                   });
}

std::string QuantityText(const model::TSynchBasic &set)
{
    return EachRow(set.PeekPolicyPromotionQuantityList(),
                   [](std::string &text, const model::TPolicyPromotionQuantity &p) {
                       text += p.PromotionQuantityNo + StateName(p.PeekPromotionQuantityState())
                               + DigestDateText(p.PromotionQuantityTimeFrom)
                               + DigestDateText(p.PromotionQuantityTimeTo)
                               + DigestDateText(p.PromotionQuantityLastEditTime);
                   });
}

// Only the identifier and the state name count. A change to another field of a point order leaves
// this digest as it was.
std::string PointOrdersText(const model::TSynchBasic &set)
{
    return EachRow(set.PeekPointOrderList(), [](std::string &text, const model::TPointOrder &p) {
        text += p.PointOrderFid + StateName(p.PeekPointOrderState());
    });
}

// Sorts on two levels, templates by number and the details of each by item number, so neither
// order in the download matters. Template 7 with items 12 and 5 adds "7", "5", "12". A template
// without details still adds its own number, so adding or removing an empty template changes the
// digest.
std::string TemplatesText(const model::TSynchBasic &set)
{
    const model::TManagementTemplateArray *list = set.PeekManagementTemplateList();
    std::vector<const model::TManagementTemplate *> sorted;
    for (int i = 0; list && i < list->Count(); ++i)
        sorted.push_back(list->GetItems(i));
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
        return a->ManagementTemplateNum < b->ManagementTemplateNum;
    });
    std::string text;
    for (const model::TManagementTemplate *t : sorted) {
        text += std::to_string(t->ManagementTemplateNum);
        std::vector<const model::TManagementTemplateDetail *> details;
        const model::TManagementTemplateDetailArray *rows = t->PeekManagementTemplateDetailArray();
        for (int i = 0; rows && i < rows->Count(); ++i)
            details.push_back(rows->GetItems(i));
        std::stable_sort(details.begin(), details.end(), [](const auto *a, const auto *b) {
            return a->ItemNum < b->ItemNum;
        });
        for (const model::TManagementTemplateDetail *d : details)
            text += std::to_string(d->ItemNum);
    }
    return text;
}

} // namespace

// The 16 MD5 bytes always become 24 Base64 characters, also for an empty text.
std::string TextDigest(const std::string &text)
{
    return core::EncodeBase64Str(core::Md5Bytes(text));
}

// The fields built from dates all use this one format. Changing it changes the digest of every set
// that contains a date, so stored digests would no longer match even where the data is the same.
std::string DigestDateText(core::TDateTime value)
{
    return core::FormatDateTime("yyyymmddhhmmssnnn", value);
}

const std::vector<TSynchDigestRow> &SynchDigestRows()
{
    using R = TDigestRule;
    // Built once, on the first call, and never changed afterwards, so the row pointers given out
    // by FindSynchDigestRow stay valid. A FieldText row must name its builder, because
    // ApplySynchDigest calls the pointer without testing it. The fields left out fall back to no
    // builder, no new identifier when empty, and an empty suffix.
    static const std::vector<TSynchDigestRow> rows = {
        {"仓库", R::ListContent},
        {"分店", R::NewId},
        {"店家分组", R::FieldText, BranchGroupsText},
        {"新权限资源", R::ListContent},
        {"角色定义", R::ListContent},
        {"分店用户", R::NewId},
        {"帐套资源", R::ListContent},
        {"商品项目", R::NewId},
        {"帐套", R::ListContent},
        {"促销特价单", R::FieldText, PromotionsText, true},
        {"超额折扣单", R::FieldText, DiscountsText, true},
        {"赠送促销", R::FieldText, PresentsText, true},
        // an empty list of money rewards keeps the digest of the empty text
        {"超额奖励", R::FieldText, MoneyText, false},
        {"超量特价单", R::FieldText, QuantityText, true},
        {"现金银行", R::ListContent},
        {"积分政策", R::ListContent},
        {"店家区域分组", R::ListContent},
        {"分店分类属性", R::NewId},
        {"分店资源", R::ListContent},
        {"POS终端登记", R::ListContent},
        {"人员资料", R::ListContent, nullptr, false, "R"},
        {"库存", R::Kept},
        {"营销活动", R::ListContent},
        {"分级码价格", R::NewId},
        {"积分活动兑换物", R::FieldText, PointOrdersText},
        {"销售模式", R::ListContent},
        {"销售模式商品", R::NewId},
        {"分店销售模式价格", R::NewId},
        {"商品经营范围", R::FieldText, TemplatesText},
        {"要货商品模版", R::ListContent},
        {"折扣码", R::NewId},
        // the item labels digest each of their three lists apart, when they are stored
        {"商品标签", R::Kept},
        {"售券活动", R::ListContent},
    };
    return rows;
}

const TSynchDigestRow *FindSynchDigestRow(const std::string &name)
{
    // The comparison is exact, byte for byte, so the names here must be spelled and encoded as
    // they arrive in SynchBasicItemName.
    for (const TSynchDigestRow &row : SynchDigestRows()) {
        if (name == row.Name)
            return &row;
    }
    return nullptr;
}

// Differs from ApplySynchDigest in two ways for the five promotion kinds: the card-only flag of
// 促销特价单 is swapped, and an empty list gets the digest of the empty text instead of a new
// identifier. Two empty downloads by command thus give equal digests, where the master-data rule
// gives two different ones for every kind but 超额奖励.
std::string CommandPolicyDigest(const model::TSynchBasic &set)
{
    const std::string &name = set.SynchBasicItemName;
    if (name == "促销特价单")
        return TextDigest(PromotionsText(set, "0", "1"));
    if (name == "超额折扣单")
        return TextDigest(DiscountsText(set));
    if (name == "赠送促销")
        return TextDigest(PresentsText(set));
    if (name == "超额奖励")
        return TextDigest(MoneyText(set));
    if (name == "超量特价单")
        return TextDigest(QuantityText(set));
    return set.SynchBasicDigest;
}

bool ApplySynchDigest(model::TSynchBasic &set, const std::function<std::string()> &newId)
{
    const TSynchDigestRow *row = FindSynchDigestRow(set.SynchBasicItemName);
    if (!row)
        return false;
    // An empty `newId` is allowed and falls back to the model's generator; passing one makes the
    // identifiers predictable.
    auto fresh = [&] { return newId ? newId() : model::NewSynchDigestId(); };
    std::string digest;
    switch (row->Rule) {
    case TDigestRule::ListContent:
        digest = model::SynchBasicContentDigest(set);
        break;
    case TDigestRule::FieldText: {
        const std::string text = row->FieldText(set);
        // The new identifier needs both an empty text and the row's flag. An empty 赠送促销 list gets
        // a fresh one and so never matches the stored digest, while an empty 超额奖励 list gets the
        // same digest each time.
        digest = text.empty() && row->NewIdWhenEmpty ? fresh() : TextDigest(text);
        break;
    }
    case TDigestRule::NewId:
        digest = fresh();
        break;
    case TDigestRule::Kept:
        // Returns before the assignment below, so the digest the set came with survives. The
        // result is still true, because the set does have a rule.
        return true;
    }
    // The suffix is empty except for 人员资料, whose 24-character digest would end in an added "R".
    set.SynchBasicDigest = digest + row->Suffix;
    return true;
}

// Serializes the list into memory and digests the bytes, so whatever WriteComplex puts out counts,
// including the order of the rows. No rule or suffix is applied.
std::string ListContentDigest(const model::TROComplexType &list)
{
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream);
    list.WriteComplex(serializer);
    return core::EncodeBase64Str(core::Md5Bytes(stream.Bytes()));
}

} // namespace synch
