/*
 * Sells groups of units at a package price by rewriting the order's lines. For each eligible line
 * the run looks for a package the order reaches, collects the package's qualifying lines, takes
 * the needed units from them in order and spreads the package money over what was taken. A taken
 * line ends up carrying the package number and flag. The search may use an index by item and
 * remembered quantities, which have to be forgotten before lines change. Totals are recalculated
 * once, after the last package.
 */
#include "calc/promotions/Packages.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderUtils.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/MoneyRewards.h"
#include "calc/promotions/PromotionIndexes.h"
#include "calc/promotions/PromotionLines.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace calc {

namespace {

constexpr std::string_view kMoneyPackage = "PACKAGE_MONEY";
constexpr std::string_view kLadderPackage = "PACKAGE_LADDER";

// The lines taken for one package; the pointers are borrowed from the order.
struct TGroup
{
    std::vector<model::TPosOrderDetail *> Lines;
    //! The part split off the last line, when the units ended inside it.
    model::TPosOrderDetail *SplitOff = nullptr;
};

//! The payment money `units` would take from the lines, split lines by their share.
double ProspectiveMoney(const std::vector<model::TPosOrderDetail *> &lines, double units)
{
    // Walks the lines as TakeUnits does but changes nothing, so the money is known before a line
    // is split. Taking 4 units from a line of 2 for 20.00 and a line of 3 for 30.00 gives 20 + 30
    // * 2 / 3 = 40.
    double money = 0;
    for (const model::TPosOrderDetail *line : lines) {
        if (units < 0.0001)
            break;
        // The 0.0001 tolerance keeps a line that fits but for floating-point noise from being
        // split.
        if (line->OrderDetailAmount <= units + 0.0001) {
            money += line->OrderDetailPaymentMoney;
            units -= line->OrderDetailAmount;
        } else {
            money += line->OrderDetailAmount != 0 ? line->OrderDetailPaymentMoney * units / line->OrderDetailAmount : 0;
            units = 0;
        }
    }
    return money;
}

// Lines that fit are taken whole; the line the units end in is split and its kept part taken.
// Fewer units than asked for are taken when the lines run out.
TGroup TakeUnits(model::TPosOrder &order, const std::vector<model::TPosOrderDetail *> &lines, double units)
{
    TGroup group;
    for (model::TPosOrderDetail *line : lines) {
        if (units < 0.0001)
            break;
        if (line->OrderDetailAmount <= units + 0.0001) {
            group.Lines.push_back(line);
            units -= line->OrderDetailAmount;
        } else {
            group.SplitOff = SplitOrderLine(order, *line, units);
            group.Lines.push_back(line);
            units = 0;
        }
    }
    return group;
}

// Spreads `packageMoney` over the lines by their share of the payment money. That money must not
// sum to 0, as it is the divisor; TakeAndReprice tests this first.
void Reprice(const std::vector<model::TPosOrderDetail *> &lines, double packageMoney, bool reduction,
             const std::string &no)
{
    double g = 0;
    for (const model::TPosOrderDetail *line : lines)
        g += line->OrderDetailPaymentMoney;
    double leftover = packageMoney;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        model::TPosOrderDetail &line = *lines[i];
        const bool last = i + 1 == lines.size();
        // Shares are rounded to the cent, and the last line takes what is left so that they add up
        // exactly. A package of 10.00 over three lines of 5.00 gives 3.33, 3.33 and 3.34.
        const double share = !last || std::fabs(leftover) <= 0.009
                                 ? core::RoundMoney("四舍五入", "分", packageMoney / g * line.OrderDetailPaymentMoney)
                                 : leftover;
        leftover -= share;
        // For a reduction the share comes off the line: 10.00 off lines of 30.00 and 20.00 takes
        // 6.00 and 4.00, leaving 24.00 and 16.00.
        const double t = reduction ? line.OrderDetailPaymentMoney - share : share;
        line.OrderDetailMoney = t;
        line.OrderDetailPaymentMoney = t;
        line.OrderDetailPrice = line.OrderDetailAmount != 0 ? t / line.OrderDetailAmount : 0;
        line.OrderDetailDiscount = line.OrderDetailAmount * line.OrderDetailStdPrice - t;
        // The old kit details are dropped here, and BuildKitDetails runs once the line's new money
        // and flags are set.
        if (model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList())
            kits->Clear();
        line.OrderDetailPolicyPromotionFlag = false;
        line.OrderDetailPolicyPromotionQuantityFlag = false;
        line.OrderDetailPolicyPromotionMoneyFlag = false;
        line.OrderDetailPolicyPresentFlag = false;
        line.OrderDetailPolicyDiscountFlag = false;
        line.OrderDetailPolicyFid = no;
        line.OrderDetailPolicyFlag = kPackagePolicyFlag;
        BuildKitDetails(line);
    }
}

//! Takes the units and re-prices them; false (with a warning) when their money is 0.
bool TakeAndReprice(model::TPosOrder &order, const model::TPolicyPackage &p,
                    const std::vector<model::TPosOrderDetail *> &lines, double units, double packageMoney,
                    bool reduction, TSkipLog &skips, model::TPosOrderDetail **splitOff = nullptr)
{
    // Tested before TakeUnits, so a refused package leaves the lines unsplit; it also keeps
    // Reprice from dividing by 0.
    if (std::fabs(ProspectiveMoney(lines, units)) < 0.0001) {
        skips.Warn(p.PolicyPackageNo, core::Format("打包促销[%s]参与商品金额为0，不参与计算", p.PolicyPackageNo));
        return false;
    }
    TGroup group = TakeUnits(order, lines, units);
    Reprice(group.Lines, packageMoney, reduction, p.PolicyPackageNo);
    if (splitOff)
        *splitOff = group.SplitOff;
    return true;
}

double QuantityOf(const std::vector<model::TPosOrderDetail *> &lines)
{
    double q = 0;
    for (const model::TPosOrderDetail *line : lines)
        q += line->OrderDetailAmount;
    return q;
}

// Sells as many whole multiples of the highest reached tier as the quantity holds, then at most
// one lower tier on the remainder. With tiers of 2, 3 and 5 units and lines of 4 and 3, one
// multiple of 5 takes the first line and 1 unit of the second; the 2 units split off are then
// priced as the tier of 2.
bool ApplyLadder(model::TPosOrder &order, const model::TPolicyPackage &p, int firstIndex, TSkipLog &skips)
{
    const std::vector<model::TPosOrderDetail *> lines = PackageLines(order, p, firstIndex);
    const double q = QuantityOf(lines);
    const model::TLadderArray *ladder = p.PeekLadderArray();
    if (!ladder)
        return false;
    std::vector<const model::TLadder *> tiers;
    // Indexed by tier level, 1 to 3; an absent level stays 0.
    double a[4] = {0, 0, 0, 0};
    double price[4] = {0, 0, 0, 0};
    for (int i = 0; i < ladder->Count(); ++i)
        if (const model::TLadder *t = ladder->GetItems(i)) {
            tiers.push_back(t);
            if (t->Level >= 1 && t->Level <= 3) {
                a[t->Level] = t->ChooseAmount;
                price[t->Level] = t->ConsumeMoney;
            }
        }
    // Largest amount first, so the first tier reached is the highest.
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const model::TLadder *x, const model::TLadder *y) { return x->ChooseAmount > y->ChooseAmount; });
    const model::TLadder *main = nullptr;
    for (const model::TLadder *t : tiers)
        if (q >= t->ChooseAmount - 0.0001) {
            main = t;
            break;
        }
    // A tier of 0 units would be the divisor below.
    if (!main || main->ChooseAmount <= 0.0001 || lines.empty())
        return false;
    const double m = std::trunc(q / main->ChooseAmount);
    if (m < 0.001)
        return false;
    const double rest = q - m * main->ChooseAmount;
    double restUnits = 0;
    double restPrice = 0;
    // The remainder takes level 1 from a[1] up to below a[2], and level 2 from a[2] up to below
    // a[3].
    if (rest >= a[1] - 0.0001 && rest < a[2] - 0.0001) {
        restUnits = a[1];
        restPrice = price[1];
    } else if (rest >= a[2] - 0.0001 && rest < a[3] - 0.0001) {
        restUnits = a[2];
        restPrice = price[2];
    }
    model::TPosOrderDetail *splitOff = nullptr;
    if (!TakeAndReprice(order, p, lines, m * main->ChooseAmount, m * main->ConsumeMoney, false, skips, &splitOff))
        return false;
    // Only the part split off the last main line carries the remainder tier.
    if (restUnits > 0.0001 && splitOff)
        TakeAndReprice(order, p, {splitOff}, restUnits, restPrice, false, skips);
    // True whatever became of the remainder, since the main tier has already changed the order.
    return true;
}

} // namespace

bool IsLineExcludedFromPackage(const model::TPosOrderDetail &line)
{
    if (!HasState(line, linestate::kSale) || HasLinePromotion(line) || !params::CanApplyPolicyToDetail(line) ||
        line.OrderDetailManualChanged)
        return true;
    const auto item = params::FindCachedPosItemByNum(line.ItemNum);
    if (!item)
        return true;
    // Without sale parameters the item's own discount permission still counts; a
    // CloseAllowPosDiscountRule above 0 switches that test off.
    const auto sale = params::GetPosSaleParam();
    if ((!sale || sale->CloseAllowPosDiscountRule <= 0) && !params::IsItemDiscountAllowed(*item, line.ItemGradeNum))
        return true;
    return IsDiscountClosedForItem(*item, line.ItemGradeNum);
}

// The first detail not cancelled with the line's item and exactly its grade; null when there is
// none.
const model::TPolicyPackageDetail *FindPackageDetailForLine(const model::TPolicyPackage &p,
                                                            const model::TPosOrderDetail &line)
{
    const model::TPolicyPackageDetailArray *details = p.PeekPolicyPackageDetails();
    for (int i = 0; details && i < details->Count(); ++i) {
        const model::TPolicyPackageDetail *d = details->GetItems(i);
        if (d && !d->PolicyPackageDetailCancle && d->ItemNum == line.ItemNum && d->ItemGradeNum == line.ItemGradeNum)
            return d;
    }
    return nullptr;
}

// The result is empty for an unknown type and for a category package without categories. The
// except list counts for "WHOLE" and "CATEGORY" packages, not for "ITEM" ones.
std::vector<model::TPosOrderDetail *> PackageLines(model::TPosOrder &order, const model::TPolicyPackage &p, int firstIndex)
{
    std::vector<model::TPosOrderDetail *> lines;
    const std::string &type = p.PolicyPackageAssignedType;
    if (type != "ITEM" && type != "WHOLE" && !(type == "CATEGORY" && !p.PolicyPackageAssignedCategory.empty()))
        return lines;
    for (int i = std::max(0, firstIndex); i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line || IsLineExcludedFromPackage(*line))
            continue;
        bool takes = false;
        if (type == "ITEM") {
            takes = FindPackageDetailForLine(p, *line) != nullptr;
        } else {
            const bool excepted = IsItemInPolicyItems(p.PeekExceptItemNums(), {}, line->ItemNum, line->ItemGradeNum);
            if (type == "WHOLE") {
                takes = !excepted;
            } else {
                const auto item = params::FindCachedPosItemByNum(line->ItemNum);
                takes = item && CommaListContains(p.PolicyPackageAssignedCategory, item->ItemCategoryCode) && !excepted;
            }
        }
        if (takes)
            lines.push_back(line);
    }
    return lines;
}

namespace {

//! The qualifying quantities of the packages by position, kept while the order is unchanged.
class TQuantityMemo
{
public:
    explicit TQuantityMemo(int count) : m_known(std::size_t(count), false), m_values(std::size_t(count), 0) {}
    template <class F>
    double Get(int position, F &&compute)
    {
        // Values are computed on first request and stay until Forget, which clears just the known
        // marks.
        if (!m_known[std::size_t(position)]) {
            m_values[std::size_t(position)] = compute();
            m_known[std::size_t(position)] = true;
        }
        return m_values[std::size_t(position)];
    }
    void Forget() { std::fill(m_known.begin(), m_known.end(), false); }

private:
    std::vector<bool> m_known;
    std::vector<double> m_values;
};

// Returns the first package that passes the tests, with the quantity count left to the end. With
// an index and a line, the packages listed for the line's item and grade are tried, otherwise the
// whole list.
const model::TPolicyPackage *FindPackage(model::TPosOrder &order,
                                         const model::TPosOrderDetail *line,
                                         const model::TPolicyPackageArray &packages,
                                         const TPackageIndex *index,
                                         TQuantityMemo *memo,
                                         double &multiple,
                                         const std::set<std::string> &used)
{
    multiple = 1.0;
    const TPolicyNow now = TPolicyNow::Take();
    auto tryPackage = [&](int i) -> const model::TPolicyPackage * {
        const model::TPolicyPackage *p = packages.GetItems(i);
        if (!p || used.count(p->PolicyPackageNo) || !IsPolicyRunning(TermsOf(*p), now))
            return nullptr;
        if (p->PolicyPackageCardOnly &&
            !PassesPolicyMemberTest(order, order.OrderCardType, p->PolicyPackageLevelIds, p->PeekCardTypeArray()))
            return nullptr;
        if (p->PolicyPackageAssignedType == "ITEM" && line && !FindPackageDetailForLine(*p, *line))
            return nullptr;
        auto compute = [&] { return QuantityOf(PackageLines(order, *p)); };
        const double quantity = memo ? memo->Get(i, compute) : compute();
        // A ladder is returned without a threshold test and `multiple` is the raw quantity;
        // ApplyLadder chooses the tier.
        if (p->PolicyPackageType == kLadderPackage) {
            multiple = quantity;
            return p;
        }
        // 7 units against 3 give 2.33, which ApplyPackagePromotions cuts to 2. A reduction package
        // without PolicyPackageAppend counts once however many units there are.
        if (p->PolicyPackageChooseAmount > 0.0001 && quantity / p->PolicyPackageChooseAmount >= 1) {
            multiple = p->PolicyPackageType == kMoneyPackage && !p->PolicyPackageAppend
                           ? 1.0
                           : quantity / p->PolicyPackageChooseAmount;
            return p;
        }
        return nullptr;
    };
    if (index && line) {
        for (int i : index->CandidatesFor(line->ItemNum, line->ItemGradeNum))
            if (const model::TPolicyPackage *p = tryPackage(i))
                return p;
        return nullptr;
    }
    for (int i = 0; i < packages.Count(); ++i)
        if (const model::TPolicyPackage *p = tryPackage(i))
            return p;
    return nullptr;
}

} // namespace

const model::TPolicyPackage *FindApplicablePackage(const model::TPosOrder &order,
                                                   const model::TPosOrderDetail *line,
                                                   const model::TPolicyPackageArray &packages,
                                                   double &multiple,
                                                   const std::set<std::string> &used)
{
    // The order is only read: the qualifying lines are collected, never changed.
    return FindPackage(const_cast<model::TPosOrder &>(order), line, packages, nullptr, nullptr, multiple, used);
}

// Does not recalculate the order, unlike ApplyPackagePromotions.
bool ApplyLadderPackage(model::TPosOrder &order, const model::TPolicyPackage &package, int firstIndex)
{
    TSkipLog skips;
    return ApplyLadder(order, package, firstIndex, skips);
}

bool ApplyPackagePromotions(model::TPosOrder &order)
{
    if (order.OrderPaymentMoney <= 0 || ArePromotionsClosedByCoupon(order))
        return false;
    const auto packages = params::GetPackagePromotions();
    if (!packages || packages->Count() == 0)
        return false;
    std::set<std::string> used;
    TSkipLog skips;
    const std::shared_ptr<const TPackageIndex> index = PackageIndexOf(packages);
    std::optional<TQuantityMemo> memo;
    if (index)
        memo.emplace(packages->Count());
    bool applied = false;
    // Taken once, so a split does not lengthen the loop.
    const int count = LineCount(order);
    for (int i = 0; i < count; ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line || IsLineExcludedFromPackage(*line))
            continue;
        double multiple = 1.0;
        const model::TPolicyPackage *p =
            FindPackage(order, line, *packages, index.get(), memo ? &*memo : nullptr, multiple, used);
        if (!p)
            continue;
        // The package found may now split and re-price lines, which would make remembered
        // quantities stale.
        if (memo)
            memo->Forget();
        // A ladder gathers its lines from this line on, other packages from the whole order. It is
        // marked used on success only, so a later line can try it again.
        if (p->PolicyPackageType == kLadderPackage) {
            if (ApplyLadder(order, *p, i, skips)) {
                used.insert(p->PolicyPackageNo);
                applied = true;
            }
            continue;
        }
        // Whole multiples: a package of 3 for 50.00 reached 2.33 times takes 6 units for 100.00.
        const double k = std::trunc(multiple);
        const std::vector<model::TPosOrderDetail *> lines = PackageLines(order, *p);
        if (lines.empty())
            continue;
        // A package is tried once per run, applied or not.
        used.insert(p->PolicyPackageNo);
        if (TakeAndReprice(order, *p, lines, k * p->PolicyPackageChooseAmount, k * p->PolicyPackagePaymentMoney,
                           p->PolicyPackageType == kMoneyPackage, skips))
            applied = true;
    }
    if (applied)
        RecalcOrderAfterPromotion(order);
    return applied;
}

} // namespace calc
