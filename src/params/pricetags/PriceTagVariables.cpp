/*
 * Resolves a template field name to the text printed for one tag. GetVariableValue first looks the
 * name up, ignoring ASCII case, in a table built once, whose rules pair a small function with an
 * integer argument. Names not found there are tried as a numbered note line, then as a document
 * value carried by the tag, and otherwise give an empty text. The price functions share two
 * helpers: PerJinPrice, which halves a price per 公斤, and TagWholeCents, which lets common amounts
 * be formatted without the general formatter.
 */
#include "params/pricetags/PriceTagVariables.h"

#include "config/TenantLists.h"
#include "core/AsciiText.h"
#include "core/Codec.h"
#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/MoneyRange.h"
#include "core/TDateTime.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace params {

namespace {

// Compared byte for byte with the trimmed unit, so a unit written "kg" is neither halved in price
// nor renamed.
constexpr const char *kTagKiloUnit = "公斤";

// clang-format off
const char *const kDeclaredPriceTagFields[] = {
    "ItemNum", "ItemCode", "ItemBarcode", "ItemBarcodeTwo", "ItemBarcodeThree", "ItemName",
    "ItemEnName", "ItemBrand", "ItemSpec", "ItemUnit", "ItemCategory", "ItemCategoryCode",
    "ItemRegularPrice", "ItemRegularPriceEx", "PrintTime", "ItemMatrix01", "ItemMatrix02",
    "ItemMatrix03", "ItemMatrix04", "ItemMatrix05", "ItemMatrix06", "ItemNoteInfo",
    "ItemBranchRegularPrice", "ItemBranchLevel2Price", "ItemBranchLevel3Price",
    "ItemBranchLevel4Price", "ItemBranchRegularPriceEx", "ItemBranchLevel2PriceEx",
    "ItemBranchLevel3PriceEx", "ItemBranchLevel4PriceEx", "ItemPlace", "UZVItemUnit",
    "UZVItemRegularPrice", "UZVItemBranchRegularPrice", "UZVItemBranchLevel2Price",
    "UZVItemBranchLevel3Price", "UZVItemBranchLevel4Price", "ItemStorePlace",
    "ItemBranchRegularPriceInteger", "ItemBranchRegularPricePoint",
    "GJItemBranchRegularPriceInteger", "GJItemBranchRegularPricePoint",
    "GJItemBranchLevel2PriceInteger", "GJItemBranchLevel2PricePoint",
    "GJItemBranchLevel3PriceInteger", "GJItemBranchLevel3PricePoint",
    "GJItemBranchLevel4PriceInteger", "GJItemBranchLevel4PricePoint", "RMBSymbol",
    "MapPolicyPromotionDetailSpecialPrice", "MapPolicyPromotionDetailSpecialPriceJin",
    "MapPolicyPromotionDetailSpecialPriceJinInteger",
    "MapPolicyPromotionDetailSpecialPriceJinPoint", "MapPolicyPromotionDateFrom",
    "MapPolicyPromotionDateTo", "MapPolicyPromotionMemo", "MapPolicyPromotionDateRange",
    "MapAdjustmentDetailRegularPrice", "MapAdjustmentDetailRegularPriceInteger",
    "MapAdjustmentDetailRegularPricePoint", "MapAdjustmentDetailRegularPriceJin",
    "MapAdjustmentDetailRegularPriceJinInteger", "MapAdjustmentDetailRegularPriceJinPoint",
    "MapPriceAdjustmentEffectiveDate", "MapAdjustmentDetailLevel2Price",
    "MapAdjustmentDetailLevel2PriceJin", "MapAdjustmentDetailLevel3Price",
    "MapAdjustmentDetailLevel3PriceJin", "MapAdjustmentDetailLevel4Price",
    "MapAdjustmentDetailLevel4PriceJin", "MapReceiveOrderDetailProducingDate",
    "MapReceiveOrderDetailBarcode", "ItemValidPeriod", "MapExpiringDate", "RecordingId",
    "RecordingFid", "RecordingNum", "RecordingInTime", "RecordingInOperator",
    "RecordingSupplierNum", "RecordingSupplierName", "RecordingProductDate",
    "RecordingValidPeriod", "RecordingOverdueDate", "RecordingItemCode", "RecordingItemName",
    "RecordingItemSpec", "RecordingItemBar", "RecordingItemUseUnit", "RecordingUseAmount",
    "RecordingTotalSequence", "RecordingSequence", "RecordingAmount", "StorehouseNum",
    "RecordingItemUnit", "MapPolicyPromotionDateRangeEx", "BQItemUnit", "BZItemUnit",
    "ParentItemCode", "ParentItemName", "ParentItemBarCode", "BranchName", "BranchPhone",
    "ItemBranchMinPrice", "ItemMinPrice", "ItemDiscounted", "ItemExtend1", "ItemExtend2",
    "ItemExtend3", "ItemExtend4", "ItemExtend5", "ItemExtend6", "ItemExtend7", "ItemExtend8",
    "ItemExtend9", "ItemExtend10", "ItemExtend11", "ItemExtend12", "ItemExtend13", "ItemExtend14",
    "ItemExtend15", "ItemPointActived", "MapPriceAdjustmenEffectiveFrom",
    "MapPriceAdjustmenEffectiveTo", "MapPriceAdjustmenDateRange", "MapPriceAdjustmenDateRangeEx",
    "MapAdjustmentDetailLevel2PriceInteger", "MapAdjustmentDetailLevel2PricePoint",
    "MapAdjustmentDetailLevel2PriceJinInteger", "MapAdjustmentDetailLevel2PriceJinPoint",
    "MapAdjustmentDetailLevel3PriceInteger", "MapAdjustmentDetailLevel3PricePoint",
    "MapAdjustmentDetailLevel3PriceJinInteger", "MapAdjustmentDetailLevel3PriceJinPoint",
    "MapAdjustmentDetailLevel4PriceInteger", "MapAdjustmentDetailLevel4PricePoint",
    "MapAdjustmentDetailLevel4PriceJinInteger", "MapAdjustmentDetailLevel4PriceJinPoint",
    "ItemBranchDiscounted", "ZItemCode", "MatrixExtend1", "MatrixExtend2", "MatrixExtend3",
};
// clang-format on

// ---- what one resolution reads ----------------------------------------------------------------

struct TTagArgs
{
    // References only, made for a single call. Item is the tag's own PosItem already dereferenced,
    // so the struct may be built only after that pointer was checked.
    const TPosItemEx &Tag;
    const model::TPosItem &Item;
    const TPriceTagBranch &Branch;
};

using TTagFn = std::string (*)(const TTagArgs &, int);

// What Arg means depends on Fn: a zero-based index into one of the arrays below for most
// functions, but a number counted from 1 for ItemExtend, MatrixExtend and ItemMatrix. Functions
// without a use for it ignore it.
struct TTagRule
{
    TTagFn Fn = nullptr;
    int Arg = 0;
};

std::int64_t TagGradeNum(const TTagArgs &a)
{
    // A tag without a grade asks for its prices with grade number 0.
    return a.Tag.ItemGrade ? a.Tag.ItemGrade->ItemGradeNum : 0;
}

std::string TagUnit(const TTagArgs &a)
{
    return GetPriceTagItemUnit(a.Item, a.Tag.ItemGrade.get());
}

double TagBranchPrice(const TTagArgs &a, int level)
{
    // The branch comes from the arguments and not from the session, so a caller decides whose
    // prices a tag shows.
    return GetItemLevelPriceAtBranch(
        a.Branch.BookCode, a.Branch.BranchNum, a.Item, TagGradeNum(a), false, level);
}

std::string TagMoneyWithSign(double value)
{
    return "￥" + FormatPriceTagMoney(value);
}

std::string TagMoney(double value)
{
    return FormatPriceTagMoney(value);
}

//! The value in whole cents as the core formatting rounds it (half away from zero on its
//! 15-digit decimal form). False where the two could differ: a value this far from a half cent
//! rounds alike both ways, and below 1e9 the decimal form is off by less than 1e-4 cents.
bool TagWholeCents(double value, long long &cents)
{
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused here
    // too.
    if (!(std::fabs(value) < 1e9))
        return false;
    const double scaled = value * 100;
    const double rounded = std::round(scaled);
    // With 12.34 the scaled value lies next to 1234 and is accepted; 0.125 gives 12.5, exactly
    // between two cents, and is left to the core formatting. A negative value that rounds to zero,
    // such as -0.001, is refused as well, because an integer 0 cannot carry its sign.
    if (std::fabs(scaled - rounded) > 0.499 || (rounded == 0 && std::signbit(value)))
        return false;
    cents = static_cast<long long>(rounded);
    return true;
}

std::string TagYesNo(bool value)
{
    return value ? "是" : "否";
}

//! The price levels of the branch price names: 1 regular, 2 to 4, -1 minimum.
constexpr std::array<int, 5> kTagLevels = {1, 2, 3, 4, -1};

// ---- item fields ------------------------------------------------------------------------------

constexpr std::array<model::TText model::TPosItem::*, 10> kTagItemTexts = {
    &model::TPosItem::ItemEnName,
    &model::TPosItem::ItemBrand,
    &model::TPosItem::ItemSpec,
    &model::TPosItem::ItemCategory,
    &model::TPosItem::ItemCategoryCode,
    &model::TPosItem::ItemNoteInfo,
    &model::TPosItem::ItemPlace,
    &model::TPosItem::ItemStorePlace,
    &model::TPosItem::ItemBarcodeTwo,
    &model::TPosItem::ItemBarcodeThree,
};
// Entry i names the member at entry i of kTagItemTexts, and BuildTagTable registers i as the
// argument. Both arrays must change together, or a name prints another field's text.
constexpr std::array<const char *, 10> kTagItemTextNames = {
    "ItemEnName",
    "ItemBrand",
    "ItemSpec",
    "ItemCategory",
    "ItemCategoryCode",
    "ItemNoteInfo",
    "ItemPlace",
    "ItemStorePlace",
    "ItemBarcodeTwo",
    "ItemBarcodeThree",
};

std::string TagItemText(const TTagArgs &a, int i)
{
    return a.Item.*kTagItemTexts[static_cast<std::size_t>(i)];
}

std::string TagItemCode(const TTagArgs &a, int)
{
    // The matrix entry goes before the grade, and the grade before the item. The first one present
    // decides even when its code is empty; there is no fall-through to the next.
    if (a.Tag.ItemMatrix)
        return a.Tag.ItemMatrix->ItemMatrixCode;
    if (a.Tag.ItemGrade)
        return a.Tag.ItemGrade->ItemGradeCode;
    return a.Item.ItemCode;
}

std::string TagItemBarcode(const TTagArgs &a, int)
{
    // Same precedence as the code, so that code and barcode on one tag describe the same thing.
    // Only the plain item goes through GetItemFirstBarcode.
    if (a.Tag.ItemMatrix)
        return a.Tag.ItemMatrix->ItemMatrixBarCode;
    if (a.Tag.ItemGrade)
        return a.Tag.ItemGrade->ItemGradeBarcode;
    return GetItemFirstBarcode(a.Item);
}

std::string TagItemName(const TTagArgs &a, int)
{
    // A matrix entry does not change the name; only a grade does.
    return a.Tag.ItemGrade ? a.Tag.ItemGrade->ItemGradeName : a.Item.ItemName;
}

std::string TagItemNum(const TTagArgs &a, int)
{
    return std::to_string(a.Item.ItemNum);
}

std::string TagZItemCode(const TTagArgs &a, int)
{
    return a.Tag.ZItemCode;
}

std::string TagValidPeriod(const TTagArgs &a, int)
{
    return core::FormatValidPeriod(a.Item.ItemValidPeriod);
}

std::string TagItemUnit(const TTagArgs &a, int)
{
    return TagUnit(a);
}

//! 0 "斤", 1 "500g", 2 "500克" for an item sold in "公斤"; the unit otherwise.
std::string TagHalfKiloUnit(const TTagArgs &a, int i)
{
    static constexpr std::array<const char *, 3> names = {"斤", "500g", "500克"};
    // The unit may be the grade's. This test is the same as the one in PerJinPrice, so a template
    // that pairs this name with a halved price stays consistent: 12.00 per "公斤" prints as 6.00
    // with "斤".
    std::string unit = TagUnit(a);
    if (unit == kTagKiloUnit)
        return names[static_cast<std::size_t>(i)];
    return unit;
}

std::string TagItemExtend(const TTagArgs &a, int n)
{
    // n counts from 1; the accessor subtracts 1 and uses at(), so a number outside 1 to 15 throws.
    return a.Tag.ItemExtendN(n);
}

std::string TagMatrixExtend(const TTagArgs &a, int n)
{
    return a.Tag.MatrixExtendN(n);
}

// In order of the number in the name: entry 0 serves ItemMatrix01, which is why TagItemMatrix
// subtracts 1.
constexpr std::array<std::string model::TItemMatrix::*, 6> kTagMatrixTexts = {
    &model::TItemMatrix::ItemMatrix01,
    &model::TItemMatrix::ItemMatrix02,
    &model::TItemMatrix::ItemMatrix03,
    &model::TItemMatrix::ItemMatrix04,
    &model::TItemMatrix::ItemMatrix05,
    &model::TItemMatrix::ItemMatrix06,
};

std::string TagItemMatrix(const TTagArgs &a, int n)
{
    if (!a.Tag.ItemMatrix)
        return {};
    return *a.Tag.ItemMatrix.*kTagMatrixTexts[static_cast<std::size_t>(n - 1)];
}

std::string TagFxyl01(const TTagArgs &a, int)
{
    const model::TItemMatrix *m = a.Tag.ItemMatrix.get();
    if (!m)
        return {};
    // The second and third texts come before the first: with "3.2", "A" and "0.5" as texts 01 to
    // 03 the result is "石A0.5ct 金3.2g".
    return core::Format("石%s%sct 金%sg", m->ItemMatrix02, m->ItemMatrix03, m->ItemMatrix01);
}

std::string TagFxyl02(const TTagArgs &a, int)
{
    const model::TItemMatrix *m = a.Tag.ItemMatrix.get();
    if (!m)
        return {};
    return core::Format("%s %s", m->ItemMatrix04, m->ItemMatrix05);
}

// ---- prices -----------------------------------------------------------------------------------

std::string TagRegularPrice(const TTagArgs &a, int)
{
    return TagMoneyWithSign(GetItemLevelPrice(a.Item, 1, TagGradeNum(a)));
}

std::string TagRegularPriceEx(const TTagArgs &a, int)
{
    return TagMoney(GetItemLevelPrice(a.Item, 1, TagGradeNum(a)));
}

std::string TagUzvRegularPrice(const TTagArgs &a, int)
{
    // The price is asked for with grade 0 whatever grade the tag has, while the unit that decides
    // the halving is the grade's when it has one.
    return TagMoney(PerJinPrice(GetItemLevelPrice(a.Item, 1, 0), TagUnit(a)));
}

// The branch price names take the index of their level in kTagLevels.
std::string TagBranchPriceWithSign(const TTagArgs &a, int i)
{
    return TagMoneyWithSign(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]));
}

std::string TagBranchPriceMoney(const TTagArgs &a, int i)
{
    return TagMoney(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]));
}

std::string TagUzvBranchPrice(const TTagArgs &a, int i)
{
    // Halving comes before rounding to cents, so the formatter sees the exact half: 5.50 per "公斤"
    // becomes 2.75.
    return TagMoney(
        PerJinPrice(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]), TagUnit(a)));
}

std::string TagBranchPriceInteger(const TTagArgs &a, int i)
{
    // The integer and point names are separate fields that a template sets side by side, so this
    // function and TagBranchPricePoint must read the same price for the same index.
    return PriceIntegerPart(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]));
}

std::string TagBranchPricePoint(const TTagArgs &a, int i)
{
    return PricePointPart(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]));
}

std::string TagGjBranchPriceInteger(const TTagArgs &a, int i)
{
    return PriceIntegerPart(
        PerJinPrice(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]), TagUnit(a)));
}

std::string TagGjBranchPricePoint(const TTagArgs &a, int i)
{
    return PricePointPart(
        PerJinPrice(TagBranchPrice(a, kTagLevels[static_cast<std::size_t>(i)]), TagUnit(a)));
}

std::string TagItemMinPrice(const TTagArgs &a, int)
{
    return TagMoney(a.Item.ItemMinPrice);
}

std::string TagRmbSymbol(const TTagArgs &, int)
{
    return "￥";
}

// ---- trace record -----------------------------------------------------------------------------

constexpr std::array<std::string model::TItemRecording::*, 11> kTagRecordingTexts = {
    &model::TItemRecording::RecordingId,
    &model::TItemRecording::RecordingFid,
    &model::TItemRecording::RecordingInOperator,
    &model::TItemRecording::RecordingSupplierName,
    &model::TItemRecording::RecordingValidPeriod,
    &model::TItemRecording::RecordingItemCode,
    &model::TItemRecording::RecordingItemName,
    &model::TItemRecording::RecordingItemSpec,
    &model::TItemRecording::RecordingItemBar,
    &model::TItemRecording::RecordingItemUseUnit,
    &model::TItemRecording::RecordingItemUnit,
};
// Runs parallel to kTagRecordingTexts, as do the integer, date and amount names to their member
// arrays. The position is the only link between a name and its member.
constexpr std::array<const char *, 11> kTagRecordingTextNames = {
    "RecordingId",
    "RecordingFid",
    "RecordingInOperator",
    "RecordingSupplierName",
    "RecordingValidPeriod",
    "RecordingItemCode",
    "RecordingItemName",
    "RecordingItemSpec",
    "RecordingItemBar",
    "RecordingItemUseUnit",
    "RecordingItemUnit",
};
constexpr std::array<std::int32_t model::TItemRecording::*, 4> kTagRecordingInts = {
    &model::TItemRecording::RecordingNum,
    &model::TItemRecording::RecordingSupplierNum,
    &model::TItemRecording::RecordingSequence,
    &model::TItemRecording::StorehouseNum,
};
constexpr std::array<const char *, 4> kTagRecordingIntNames = {
    "RecordingNum", "RecordingSupplierNum", "RecordingSequence", "StorehouseNum"};
constexpr std::array<core::TDateTime model::TItemRecording::*, 3> kTagRecordingDates = {
    &model::TItemRecording::RecordingInTime,
    &model::TItemRecording::RecordingProductDate,
    &model::TItemRecording::RecordingOverdueDate,
};
constexpr std::array<const char *, 3> kTagRecordingDateNames = {
    "RecordingInTime", "RecordingProductDate", "RecordingOverdueDate"};
constexpr std::array<double model::TItemRecording::*, 2> kTagRecordingAmounts = {
    &model::TItemRecording::RecordingUseAmount,
    &model::TItemRecording::RecordingAmount,
};
constexpr std::array<const char *, 2> kTagRecordingAmountNames = {"RecordingUseAmount",
                                                                  "RecordingAmount"};

std::string TagRecordingText(const TTagArgs &a, int i)
{
    return a.Tag.Recording ? *a.Tag.Recording.*kTagRecordingTexts[static_cast<std::size_t>(i)]
                           : std::string();
}

std::string TagRecordingInt(const TTagArgs &a, int i)
{
    // A stored 0 prints as "0"; the field is blank only when the tag has no trace record.
    return a.Tag.Recording
               ? std::to_string(*a.Tag.Recording.*kTagRecordingInts[static_cast<std::size_t>(i)])
               : std::string();
}

std::string TagRecordingDate(const TTagArgs &a, int i)
{
    if (!a.Tag.Recording)
        return {};
    const core::TDateTime date = *a.Tag.Recording.*kTagRecordingDates[static_cast<std::size_t>(i)];
    // A date value of 0 counts as not set and prints blank instead of a calendar date.
    if (date.Value() == 0)
        return {};
    return core::FormatDateTime("yyyy-mm-dd", date);
}

std::string TagRecordingAmount(const TTagArgs &a, int i)
{
    if (!a.Tag.Recording)
        return {};
    return core::FormatFloat("0.00",
                             *a.Tag.Recording.*kTagRecordingAmounts[static_cast<std::size_t>(i)]);
}

std::string TagRecordingTotalSequence(const TTagArgs &a, int)
{
    if (!a.Tag.Recording)
        return {};
    // A use amount stored as 3.0000000000000004 is three whole units, not four.
    const double amount = a.Tag.Recording->RecordingUseAmount;
    // Checked before the cast below, since converting a double that does not fit into long long is
    // undefined behaviour.
    if (!core::InMoneyRange(amount))
        return {};
    // Rounds up to whole units after taking off a tiny tolerance: 2.5 gives 3, and
    // 3.0000000000000004 stays 3 because the subtraction brings it just below 3 first.
    return std::to_string(static_cast<long long>(std::ceil(amount - 1e-9)));
}

// ---- kit parent, branch, flags and clock ------------------------------------------------------

TPosItemPtr TagParentKit(const TTagArgs &a)
{
    // Items of any other type print blank parent fields without a search.
    if (a.Item.ItemType != 9)
        return nullptr;
    ISessionState &session = Session();
    // For a book on this tenant list the branch's kits are searched first; when none contains the
    // item, the general search below still runs.
    if (session.TenantLists().Contains(config::tenantlist::CardPayDiscount, session.BookCode()))
        if (TPosItemPtr kit = FindBranchKitItemByComponent(a.Item.ItemNum))
            return kit;
    return FindKitItemByComponent(a.Item.ItemNum);
}

//! 0 the kit's code, 1 its name, 2 its first barcode.
std::string TagParentItem(const TTagArgs &a, int i)
{
    const TPosItemPtr kit = TagParentKit(a);
    if (!kit)
        return {};
    // The cases match the arguments 0 to 2 given in BuildTagTable; any other value would give the
    // barcode.
    switch (i) {
    case 0:
        return kit->ItemCode;
    case 1:
        return kit->ItemName;
    default:
        return GetItemFirstBarcode(*kit);
    }
}

std::string TagBranchName(const TTagArgs &a, int)
{
    // The session may have no cached lists. The name then falls back to a fixed text, while the
    // phone number stays blank.
    TCachedLists *lists = Session().CachedLists();
    if (!lists)
        return "未知分店";
    return lists->GetBranchName(a.Branch.BookCode, a.Branch.BranchNum);
}

std::string TagBranchPhone(const TTagArgs &a, int)
{
    TCachedLists *lists = Session().CachedLists();
    if (!lists)
        return {};
    const model::TBranch *branch = lists->FindCacheBranch(a.Branch.BookCode, a.Branch.BranchNum);
    return branch ? branch->BranchPhone : std::string();
}

std::string TagItemDiscounted(const TTagArgs &a, int)
{
    return TagYesNo(a.Item.ItemDiscounted);
}

std::string TagItemBranchDiscounted(const TTagArgs &a, int)
{
    // Asks the item rule instead of reading the flag directly, so it can differ from
    // ItemDiscounted on the same tag.
    return TagYesNo(IsItemDiscountAllowed(a.Item, 0));
}

std::string TagItemPointActived(const TTagArgs &a, int)
{
    return TagYesNo(a.Item.ItemPointActived);
}

std::string TagPrintTime(const TTagArgs &, int)
{
    // The time is requested for each field as it is resolved; nothing here holds one time for a
    // whole print.
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", Session().Now());
}

std::string TagPrintDate(const TTagArgs &, int)
{
    return core::FormatDateTime("yyyy-mm-dd", Session().Now());
}

// ---- the table --------------------------------------------------------------------------------

//! The names in lower case in an open-addressed table of a power-of-two size at most half full:
//! a field costs one lower-casing of the name into a buffer, one hash and a probe or two.
class TTagTable
{
public:
    //! Longer names are in no table.
    static constexpr std::size_t kLongestName = 48;

    void Add(std::string_view name, TTagRule rule)
    {
        // Checked before placing, so at least half the slots stay free: 256 slots take 128 names,
        // and the next one doubles the table. The probe loops rely on this, as they stop only at a
        // match or a free slot.
        if (m_slots.size() < (m_count + 1) * 2)
            Grow();
        Place(Lower(name), rule);
        ++m_count;
    }
    const TTagRule *Find(std::string_view name) const
    {
        // The length test protects the fixed buffer below, so a name longer than kLongestName
        // could be added but would never be found. The empty test covers a table nothing was added
        // to, where the mask would be meaningless.
        if (name.size() > kLongestName || m_slots.empty())
            return nullptr;
        char buffer[kLongestName];
        for (std::size_t i = 0; i < name.size(); ++i)
            buffer[i] = core::AsciiLower(name[i]);
        const std::string_view lower(buffer, name.size());
        const std::size_t mask = m_slots.size() - 1;
        // The mask replaces a modulo and works only because the size is a power of two. The hash
        // must be taken from the same lower-case text as in Place, or the probe starts at the
        // wrong slot.
        for (std::size_t i = std::hash<std::string_view>{}(lower)&mask;; i = (i + 1) & mask) {
            const TSlot &slot = m_slots[i];
            // The first free slot ends the search, because Place would have used it for this name.
            // This holds as long as entries are never removed.
            if (slot.Name.empty())
                return nullptr;
            if (slot.Name == lower)
                return &slot.Rule;
        }
    }

private:
    // An empty Name marks a free slot, so an empty name must not be added.
    struct TSlot
    {
        std::string Name;
        TTagRule Rule;
    };

    static std::string Lower(std::string_view name)
    {
        std::string lower(name);
        for (char &c : lower)
            c = core::AsciiLower(c);
        return lower;
    }
    void Place(std::string lower, TTagRule rule)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = std::hash<std::string_view>{}(lower)&mask;
        // Stops at a free slot or at the same name, so adding a name twice replaces its rule and
        // the later one counts.
        while (!m_slots[i].Name.empty() && m_slots[i].Name != lower)
            i = (i + 1) & mask;
        m_slots[i] = TSlot{std::move(lower), rule};
    }
    void Grow()
    {
        std::vector<TSlot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 256 : old.size() * 2, TSlot{});
        // Every name is placed anew, since its start slot depends on the mask and the mask changes
        // with the size.
        for (TSlot &slot : old)
            if (!slot.Name.empty())
                Place(std::move(slot.Name), slot.Rule);
    }

    std::vector<TSlot> m_slots;
    std::size_t m_count = 0;
};

TTagTable BuildTagTable()
{
    TTagTable t;
    // The names are given in their usual spelling; the table lowers them itself. The rule stores a
    // plain function pointer, so a function needing more than the tag arguments and one integer
    // does not fit.
    auto add = [&t](const std::string &name, TTagFn fn, int arg = 0) {
        t.Add(name, TTagRule{fn, arg});
    };

    add("ItemCode", TagItemCode);
    add("ItemBarcode", TagItemBarcode);
    add("ItemName", TagItemName);
    add("ItemNum", TagItemNum);
    add("ZItemCode", TagZItemCode);
    for (std::size_t i = 0; i < kTagItemTextNames.size(); ++i)
        add(kTagItemTextNames[i], TagItemText, static_cast<int>(i));
    add("ItemValidPeriod", TagValidPeriod);
    add("ItemUnit", TagItemUnit);
    add("ItemRegularPrice", TagRegularPrice);
    add("ItemRegularPriceEx", TagRegularPriceEx);
    add("PrintTime", TagPrintTime);
    add("PrintDate", TagPrintDate);
    // The loops from here to ItemMatrix06 pass the number in the name itself, starting at 1,
    // because those functions subtract 1 on their own.
    for (int n = 1; n <= 15; ++n)
        add("ItemExtend" + std::to_string(n), TagItemExtend, n);
    for (int n = 1; n <= 3; ++n)
        add("MatrixExtend" + std::to_string(n), TagMatrixExtend, n);
    for (int n = 1; n <= 6; ++n)
        add("ItemMatrix0" + std::to_string(n), TagItemMatrix, n);
    add("fxyl01", TagFxyl01);
    add("fxyl02", TagFxyl02);

    // levels by their index in kTagLevels: 0 regular, 1 to 3 levels 2 to 4, 4 minimum
    static constexpr std::array<const char *, 4> levelNames = {
        "Regular", "Level2", "Level3", "Level4"};
    // Index 1, for example, registers "ItemBranchLevel2Price" and reads kTagLevels[1], which is
    // level 2. The loop stops before index 4, as the minimum price has a single name, added below.
    for (int i = 0; i < 4; ++i) {
        const std::string level = levelNames[static_cast<std::size_t>(i)];
        add("ItemBranch" + level + "Price", TagBranchPriceWithSign, i);
        add("ItemBranch" + level + "PriceEx", TagBranchPriceMoney, i);
        add("UZVItemBranch" + level + "Price", TagUzvBranchPrice, i);
        add("GJItemBranch" + level + "PriceInteger", TagGjBranchPriceInteger, i);
        add("GJItemBranch" + level + "PricePoint", TagGjBranchPricePoint, i);
    }
    add("ItemBranchMinPrice", TagBranchPriceMoney, 4);
    // Unlike the GJ names above, these two show the price per full unit without halving, and exist
    // for the regular price only.
    add("ItemBranchRegularPriceInteger", TagBranchPriceInteger, 0);
    add("ItemBranchRegularPricePoint", TagBranchPricePoint, 0);
    add("ItemMinPrice", TagItemMinPrice);
    add("UZVItemRegularPrice", TagUzvRegularPrice);
    add("UZVItemUnit", TagHalfKiloUnit, 0);
    add("BQItemUnit", TagHalfKiloUnit, 1);
    add("BZItemUnit", TagHalfKiloUnit, 2);
    add("RMBSymbol", TagRmbSymbol);

    for (std::size_t i = 0; i < kTagRecordingTextNames.size(); ++i)
        add(kTagRecordingTextNames[i], TagRecordingText, static_cast<int>(i));
    for (std::size_t i = 0; i < kTagRecordingIntNames.size(); ++i)
        add(kTagRecordingIntNames[i], TagRecordingInt, static_cast<int>(i));
    for (std::size_t i = 0; i < kTagRecordingDateNames.size(); ++i)
        add(kTagRecordingDateNames[i], TagRecordingDate, static_cast<int>(i));
    for (std::size_t i = 0; i < kTagRecordingAmountNames.size(); ++i)
        add(kTagRecordingAmountNames[i], TagRecordingAmount, static_cast<int>(i));
    add("RecordingTotalSequence", TagRecordingTotalSequence);

    add("ParentItemCode", TagParentItem, 0);
    add("ParentItemName", TagParentItem, 1);
    add("ParentItemBarCode", TagParentItem, 2);
    add("BranchName", TagBranchName);
    add("BranchPhone", TagBranchPhone);
    add("ItemDiscounted", TagItemDiscounted);
    add("ItemBranchDiscounted", TagItemBranchDiscounted);
    add("ItemPointActived", TagItemPointActived);
    return t;
}

const TTagTable &TagTable()
{
    // Built on the first call, which the language makes safe across threads, and constant
    // afterwards. Lookups therefore need no lock, and the rule pointers Find returns stay valid.
    static const TTagTable table = BuildTagTable();
    return table;
}

//! The integer after the name's first "_"; 0 when that text is not a decimal integer.
int TagNoteLineNumber(const std::string &name)
{
    // "ItemNoteInfo_3" gives 3. Only the first underscore counts, so a name with an earlier one
    // leaves a text that is no integer and gives 0, which the caller reads as the whole note.
    const std::size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return 0;
    std::int32_t n = 0;
    if (!core::TryStrToInt(std::string_view(name).substr(underscore + 1), n))
        return 0;
    return n;
}

//! Declared keys of documents the tags are never built from: always empty, whatever a tag
//! carries.
bool IsTagKeyNeverCarried(const std::string &name)
{
    // The spelling must match exactly, as it must for the keys in the tag's own list.
    return name == "MapReceiveOrderDetailProducingDate" || name == "MapReceiveOrderDetailBarcode"
           || name == "MapExpiringDate";
}

} // namespace

std::string GetPriceTagItemUnit(const model::TPosItem &item, const model::TPosItemGrade *grade)
{
    if (grade) {
        // Trimming matters beyond looks: the unit is later compared exactly with "公斤", and a
        // trailing blank would stop the price from being halved. A grade unit that is blank after
        // trimming falls back to the item's.
        const std::string_view gradeUnit = core::TrimControl(grade->ItemGradeUnit);
        if (!gradeUnit.empty())
            return std::string(gradeUnit);
    }
    return std::string(core::TrimControl(item.ItemUnit));
}

double PerJinPrice(double price, const std::string &unit)
{
    // One 公斤 is two 斤, so 13.00 becomes 6.50; a price in another unit is returned unchanged.
    return unit == kTagKiloUnit ? price / 2 : price;
}

std::string PriceIntegerPart(double price)
{
    if (!core::InMoneyRange(price))
        return {};
    // The price is cut and not rounded, so 7.9 gives "7." and the decimals are left to
    // PricePointPart. Short texts are then filled with blanks on the left to four characters: "
    // 7." and " 12." line up, while 1234 gives "1234." and is not shortened.
    std::string text = std::to_string(static_cast<long long>(std::trunc(price))) + ".";
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}

std::string PricePointPart(double price)
{
    if (!core::InMoneyRange(price))
        return {};
    const double fractionValue = price - std::trunc(price);
    long long cents = 0;
    // Rounding to cents absorbs the error of the subtraction: 3.05 less 3 is slightly under 0.05,
    // yet gives 5 cents and prints "05". Values TagWholeCents refuses go through the core
    // formatting below.
    if (fractionValue >= 0 && TagWholeCents(fractionValue, cents)) {
        // "0.00" to "1.00" without the first two characters
        const long long digits = cents % 100;
        return {static_cast<char>('0' + digits / 10), static_cast<char>('0' + digits % 10)};
    }
    const std::string fraction = core::FormatFloat("0.00", fractionValue);
    return fraction.size() > 2 ? fraction.substr(2) : std::string();
}

std::string FormatPriceTagMoney(double value)
{
    long long cents = 0;
    if (!TagWholeCents(value, cents))
        return core::Format("%.2f", value);
    // The sign is written separately and the digits come from the absolute amount, as the
    // remainder of a negative number would be negative. For 1205 cents this gives "12", then ".",
    // "0" and "5".
    const long long whole = cents < 0 ? -cents : cents;
    std::string text = cents < 0 ? "-" : "";
    text += std::to_string(whole / 100);
    text += '.';
    text += static_cast<char>('0' + whole % 100 / 10);
    text += static_cast<char>('0' + whole % 10);
    return text;
}

std::string GetItemNotePart(const std::string &name, const TPosItemEx &item)
{
    // Needed here because GetVariableValue reaches this function without having checked the item.
    if (!item.PosItem)
        return {};
    const std::string &note = item.PosItem->ItemNoteInfo;
    const int n = TagNoteLineNumber(name);
    // No usable number means the whole note with its line breaks; a negative number gives an empty
    // text.
    if (n == 0)
        return note;
    if (n < 0)
        return {};
    std::size_t start = 0;
    for (int line = 1; start < note.size(); ++line) {
        std::size_t end = note.find('\n', start);
        const std::size_t next = end == std::string::npos ? note.size() : end + 1;
        if (end == std::string::npos)
            end = note.size();
        if (line == n) {
            // Removes the carriage return of a Windows line end. The comparison with start keeps
            // an empty line from looking at the character before it.
            if (end > start && note[end - 1] == '\r')
                --end;
            return note.substr(start, end - start);
        }
        start = next;
    }
    return {};
}

std::string GetItemMapValue(const std::string &name, const TPosItemEx &item)
{
    return item.VariableValue(name);
}

std::string
GetVariableValue(const std::string &name, const TPosItemEx &item, const TPriceTagBranch &branch)
{
    // The table goes first, so "ItemNoteInfo" itself gives the whole note and never reaches the
    // tests below, which unlike the table are case-sensitive.
    if (const TTagRule *rule = TagTable().Find(name)) {
        // a tag without its item prints blanks rather than failing the whole print
        if (!item.PosItem)
            return {};
        return rule->Fn(TTagArgs{item, *item.PosItem, branch}, rule->Arg);
    }
    if (name.find("ItemNoteInfo_") != std::string::npos)
        return GetItemNotePart(name, item);
    // Matches "Map" anywhere in the name and needs no item, so a tag without one can still print
    // its document's values. A key the tag does not carry gives an empty text.
    if (name.find("Map") != std::string::npos)
        return IsTagKeyNeverCarried(name) ? std::string() : GetItemMapValue(name, item);
    return {};
}

std::span<const char *const> DeclaredPriceTagFields()
{
    // The span refers to a static array and stays valid for the whole run. This list is kept apart
    // from the table: PrintDate, fxyl01 and fxyl02 resolve without being declared, and the
    // declared Map names are answered outside the table.
    return kDeclaredPriceTagFields;
}

bool IsPriceTagTableName(std::string_view name)
{
    // True only for names with a rule; Map names and numbered note lines give false although
    // GetVariableValue answers them.
    return TagTable().Find(name) != nullptr;
}

} // namespace params
