/*
 * Works out what coupons are worth against the lines of an order and tells the checkout when a
 * coupon must be refused. CalcItemCouponValue borrows a working room, has SortSaleLines bring the
 * sale lines into coupon order, and lets the coupons, in line order, use up quantity and money on
 * working copies, so a later coupon meets only what earlier ones left. With a calculation session
 * the room outlives the pass, which lets the next sort start from the last result. Each refusal
 * check shows one message and answers true when it finds trouble.
 */
#include "calc/coupons/ItemCoupons.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/Tolerances.h"
#include "calc/OrderTotals.h"
#include "calc/TenantSwitch.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemPrices.h"
#include "params/switches/SaleSwitches.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace calc {

namespace {

// The same grade and item lists change meaning with the other settings. With all items chosen, or
// with a category list, they name what is left out; without either, they name what is let in. A
// list of excepted categories decides alone.
bool InThresholdScope(const TCouponScopeSets &sets,
                      const model::TTicketParam &param,
                      const model::TPosOrderDetail &line,
                      const model::TPosItem &item)
{
    if (IsLineExcludedByCouponPromotions(param, line))
        return false;
    const bool graded = line.ItemGradeNum != 0;
    const bool gradeListed = graded && sets.DoorsillGrades.count(line.ItemGradeNum) != 0;
    const bool itemListed = sets.DoorsillItems.count(item.ItemNum) != 0;
    if (param.DoorsillAllItem)
        return !gradeListed && !itemListed;
    if (!sets.DoorsillExceptCategories.empty())
        return sets.DoorsillExceptCategories.count(item.ItemCategoryCode) == 0;
    // Each kind of line is tested against its own list, a graded line against the grades and an
    // ungraded one against the items, and passes when that list is empty. With only item 7 listed,
    // an ungraded item 8 is out while a graded line of item 8 is in.
    if (sets.DoorsillCategories.empty()) {
        if (!graded && !sets.DoorsillItems.empty() && !itemListed)
            return false;
        if (graded && !sets.DoorsillGrades.empty() && !gradeListed)
            return false;
        return true;
    }
    if (sets.DoorsillCategories.count(item.ItemCategoryCode) == 0)
        return false;
    return !gradeListed && !itemListed;
}

//! CouponOrderBefore with the place among the sale lines last: the order of a stable sort.
bool CouponKeyBefore(const TItemCouponRoom::TKey &a, const TItemCouponRoom::TKey &b)
{
    if (a.Price != b.Price)
        return a.Price > b.Price;
    if (a.Money != b.Money)
        return a.Money > b.Money;
    // Copy is unique among the sale lines, so no two lines compare equal and std::sort, which is
    // not stable, still gives one fixed result. Two lines at 10.00 paying 20.00 and 30.00 come out
    // with the 30.00 line first.
    return a.Copy < b.Copy;
}

// Order and Place are inverses of each other and both mirror Keys, so a swap must update all
// three. Place is set from the new Order entries, which is why those come first.
void SwapPlaces(TItemCouponRoom &room, std::size_t a, std::size_t b)
{
    std::swap(room.Keys[a], room.Keys[b]);
    room.Order[a] = room.Keys[a].Copy;
    room.Order[b] = room.Keys[b].Copy;
    room.Place[static_cast<std::size_t>(room.Order[a])] = static_cast<int>(a);
    room.Place[static_cast<std::size_t>(room.Order[b])] = static_cast<int>(b);
}

//! Sorts room.Keys afresh, starting from the order the last pass found when it has the same
//! size: an insertion sort of an order that is nearly right costs a walk, an order far from
//! right goes to std::sort.
void SortAfresh(TItemCouponRoom &room)
{
    const std::size_t n = room.ByCopy.size();
    // An Order of the same size holds each index from 0 to n - 1 once, so it can serve as the
    // starting permutation even when the lines have changed. With another size it could miss lines
    // or point past ByCopy, and the walk starts from line order.
    const bool kept = room.Order.size() == n;
    room.Keys.resize(n);
    std::size_t descents = 0;
    for (std::size_t k = 0; k < n; ++k) {
        room.Keys[k] = room.ByCopy[kept ? static_cast<std::size_t>(room.Order[k]) : k];
        if (k > 0 && CouponKeyBefore(room.Keys[k], room.Keys[k - 1]))
            ++descents;
    }
    constexpr std::size_t kMostDescents = 8;
    if (descents > kMostDescents) {
        std::sort(room.Keys.begin(), room.Keys.end(), CouponKeyBefore);
    } else if (descents > 0) {
        for (std::size_t k = 1; k < n; ++k)
            for (std::size_t j = k; j > 0 && CouponKeyBefore(room.Keys[j], room.Keys[j - 1]); --j)
                std::swap(room.Keys[j], room.Keys[j - 1]);
    }
    room.Order.resize(n);
    room.Place.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        room.Order[k] = room.Keys[k].Copy;
        room.Place[static_cast<std::size_t>(room.Keys[k].Copy)] = static_cast<int>(k);
    }
}

//! Fills room.Keys with the order's sale lines (not coupon lines, state holding sale) in coupon
//! order, and room.Coupons with its coupon lines in sale state, in one walk of the lines.
//! Between two scans the sale lines seldom change: the walk notes the lines whose keys changed
//! since the last pass, and when they are few each moves from its old place to its new one in
//! the order the last pass left; otherwise the keys are sorted afresh. Either way they come out
//! in the order of a full sort.
void SortSaleLines(const model::TPosOrder &order, TItemCouponRoom &room)
{
    room.Coupons.clear();
    room.Copies.clear();
    room.Changed.clear();
    // The flag is dropped before anything is altered and raised only at the end, so a pass cut
    // short by an exception leaves a room that the next pass sorts afresh.
    const bool sorted = room.Sorted;
    room.Sorted = false;
    const std::size_t before = room.ByCopy.size();
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const int count = lines ? lines->Count() : 0;
    std::size_t n = 0;
    for (int i = 0; i < count; ++i) {
        model::TPosOrderDetail *line = (*lines)[i];
        const int state = StateCode(*line);
        if (IsCouponLine(*line)) {
            if (state == linestate::kSale)
                room.Coupons.push_back(line);
            continue;
        }
        if ((state & linestate::kSale) == 0)
            continue;
        const TItemCouponRoom::TKey key{line->OrderDetailPrice, line->OrderDetailPaymentMoney, static_cast<int>(n),
                                        line};
        if (n < before) {
            TItemCouponRoom::TKey &was = room.ByCopy[n];
            // The line's address is compared too: a line replaced by another with the same price
            // and money would otherwise leave Keys pointing at the old one.
            if (was.Price != key.Price || was.Money != key.Money || was.Line != key.Line) {
                was = key;
                room.Changed.push_back(static_cast<int>(n));
            }
        } else {
            room.ByCopy.push_back(key);
        }
        ++n;
    }
    room.ByCopy.resize(n);
    constexpr std::size_t kMostChanged = 8;
    // Moving single lines works only when the room was left sorted and the number of lines is the
    // same. An added or removed line shifts the places after it, so a different count goes to the
    // full sort.
    if (!sorted || n != before || room.Changed.size() > kMostChanged || room.Keys.size() != n) {
        SortAfresh(room);
        room.Sorted = true;
        return;
    }
    // One changed key is put in at a time, while the other changed lines still stand there with
    // their old keys. Keys is therefore sorted apart from this entry, and walking it up or down
    // restores the order before the next one is handled. At most one of the two walks moves it.
    for (const int c : room.Changed) {
        auto at = static_cast<std::size_t>(room.Place[static_cast<std::size_t>(c)]);
        room.Keys[at] = room.ByCopy[static_cast<std::size_t>(c)];
        while (at > 0 && CouponKeyBefore(room.Keys[at], room.Keys[at - 1])) {
            SwapPlaces(room, at, at - 1);
            --at;
        }
        while (at + 1 < n && CouponKeyBefore(room.Keys[at + 1], room.Keys[at])) {
            SwapPlaces(room, at, at + 1);
            ++at;
        }
    }
    room.Sorted = true;
}

// The counters start from what the line already carries, so use recorded on the line before the
// pass counts as taken.
TSaleLineCopy CopyOf(const model::TPosOrderDetail &line)
{
    return {&line, line.TicketPayAmount, line.TicketPayMoney, line.OrderDetailCouponFlag};
}

//! The session's working room for one pass, given back when the pass ends however it ends;
//! without a session a room of the pass's own.
class TRoomLease
{
public:
    TRoomLease()
        : m_session(HasCalcSession() ? &CalcSession() : nullptr)
        , m_room(m_session ? m_session->TakeItemCouponRoom() : std::make_unique<TItemCouponRoom>())
    {}
    ~TRoomLease()
    {
        // The copies hold items of the cached list: none is kept past the pass.
        m_room->Copies.clear();
        if (m_session)
            m_session->KeepItemCouponRoom(std::move(m_room));
    }
    TRoomLease(const TRoomLease &) = delete;
    TRoomLease &operator=(const TRoomLease &) = delete;
    TItemCouponRoom &operator*() { return *m_room; }

private:
    // Declared before m_room because members are initialised in this order and the room's
    // initialiser reads m_session.
    TCalcSession *m_session;
    std::unique_ptr<TItemCouponRoom> m_room;
};

} // namespace

// The copies point into the order, so they are valid only while its lines stay in place. The
// unsorted path walks the lines itself and takes no room, which lets CheckCouponThreshold run
// while CalcItemCouponValue is holding one.
std::vector<TSaleLineCopy> GetSaleLineCopies(const model::TPosOrder &order, bool sorted)
{
    std::vector<TSaleLineCopy> copies;
    if (sorted) {
        TRoomLease lease;
        TItemCouponRoom &room = *lease;
        SortSaleLines(order, room);
        copies.reserve(room.Keys.size());
        for (const TItemCouponRoom::TKey &k : room.Keys)
            copies.push_back(CopyOf(*k.Line));
        return copies;
    }
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines)
        copies.reserve(static_cast<std::size_t>(lines->Count()));
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsCouponLine(line) || (StateCode(line) & linestate::kSale) == 0)
            continue;
        copies.push_back(CopyOf(line));
    }
    return copies;
}

namespace {

// A grade list speaks for graded lines, the item list for the rest and for graded lines when no
// grades are listed. With only a grade list an ungraded line is out, because it is looked up in an
// empty item list.
bool InItemScope(const TCouponScopeSets &sets,
                 const model::TTicketParam &param,
                 const model::TPosOrderDetail &line,
                 const model::TPosItem *item,
                 bool checkExclusions)
{
    if (checkExclusions && IsLineExcludedByCouponPromotions(param, line))
        return false;
    if (!item)
        return false;
    if (sets.Items.empty() && sets.Grades.empty())
        return true;
    if (line.ItemGradeNum != 0 && !sets.Grades.empty())
        return sets.Grades.count(line.ItemGradeNum) != 0;
    return sets.Items.count(item->ItemNum) != 0;
}

} // namespace

bool IsLineInCouponItemScope(const model::TPosOrderDetail &line,
                             const TicketParamRef &param,
                             bool checkExclusions)
{
    return param && InItemScope(*CalcSession().CouponScopes().SetsOf(param), *param, line,
                                FindLineItem(line).get(), checkExclusions);
}

bool IsLineInCouponThresholdScope(const model::TPosOrderDetail &line, const TicketParamRef &param)
{
    const params::TPosItemPtr item = FindLineItem(line);
    return param && item
           && InThresholdScope(*CalcSession().CouponScopes().SetsOf(param), *param, line, *item);
}

bool CheckCouponThreshold(const TicketParamRef &param,
                          const model::TPosOrder &order,
                          std::string &message)
{
    // No parameter gives false with the message left as it was, so callers that show the text test
    // the parameter first.
    if (!param)
        return false;
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    double sum = 0;
    // Sums the full payment money of the lines in scope, not what other coupons have left, so one
    // line can help several coupons over their thresholds.
    for (const TSaleLineCopy &copy : GetSaleLineCopies(order, false)) {
        const params::TPosItemPtr item = FindLineItem(*copy.Line);
        if (item && InThresholdScope(*sets, *param, *copy.Line, *item))
            sum += copy.Line->OrderDetailPaymentMoney;
    }
    if (sum <= kZeroTolerance) {
        message = core::Format("消费券类型[%s]当前暂无可抵扣商品, 请选择对应的商品！", param->TicketName);
        return false;
    }
    // A limit of zero asks for nothing beyond some payment in scope. With a limit of 100.00 and
    // 80.00 in scope the text names 100.00 and the 20.00 still to spend.
    if (param->TicketLimitMoney > kZeroTolerance
        && param->TicketLimitMoney - sum > kZeroTolerance) {
        message = core::Format(
            "消费券类型[%s]必须指定商品范围消费金额达到[%.2f]时使用，距离可用门槛还需消费[%.2f]元!",
            param->TicketName, param->TicketLimitMoney, param->TicketLimitMoney - sum);
        return false;
    }
    return true;
}

TicketParamRef FindItemCouponParam(const model::TPosOrderDetail &couponLine)
{
    TicketParamRef param = FindCouponLineParam(couponLine);
    if (!param && !couponLine.OrderDetailAiInfo.empty())
        param = params::FindTicketParamByCode(couponLine.OrderDetailAiInfo);
    return param;
}

namespace {

bool IsValidNonItemLine(const model::TPosOrderDetail &line)
{
    return !IsItemLine(line) && (StateCode(line) & linestate::kSale) != 0;
}

//! Weighed items round half up to the jiao when the sale switch says so; the rest is cut to
//! the fen.
double RoundCouponPart(const model::TPosOrderDetail &line, double value)
{
    if (IsWeightOrderDetail(line) && params::IsWeighLineRound(line))
        return core::RoundMoney("四舍五入", "角", value);
    return core::RoundMoney("舍零", "分", value);
}

void SetCouponValue(model::TPosOrderDetail &coupon, double value)
{
    coupon.OrderDetailPrice = value;
    coupon.OrderDetailMoney = value;
    coupon.OrderDetailPaymentMoney = value;
}

} // namespace

double CalcItemCouponValue(model::TPosOrder &order, bool checkExclusions)
{
    TRoomLease lease;
    TItemCouponRoom &room = *lease;
    SortSaleLines(order, room);
    // The copies are made, and each line's item looked up once for all the coupons, as far as
    // the coupons reach down the coupon order.
    auto copyAt = [&](std::size_t c) -> TItemCouponRoom::TCopy & {
        // SortSaleLines has emptied Copies, so entry c belongs to Keys[c]. Growing the vector may
        // move its entries, so a returned reference is good only until the next call.
        while (room.Copies.size() <= c)
            room.Copies.push_back({CopyOf(*room.Keys[room.Copies.size()].Line), nullptr, false});
        return room.Copies[c];
    };
    const bool preload = IsTenantIn(config::tenantlist::StoreDataPreload);
    const std::vector<model::TPosOrderDetail *> &coupons = room.Coupons;
    double total = 0;
    double residue = 0;
    for (model::TPosOrderDetail *coupon : coupons) {
        const std::string &kind = coupon->OrderDetailLotNumber;
        if (kind != couponkind::kItem && kind != couponkind::kThreshold)
            continue;
        const TicketParamRef param = FindItemCouponParam(*coupon);
        if (!param)
            continue;
        if (kind == couponkind::kThreshold) {
            std::string message;
            if (!CheckCouponThreshold(param, order, message))
                continue;
        }
        const auto sets = CalcSession().CouponScopes().SetsOf(param);
        // A coupon that leaves out no promotion kind leaves out no line for one.
        const bool exclusions = checkExclusions && ExcludesCouponPromotions(*param);
        double remaining = param->TicketItemOffsetAmount;
        const double rate = param->ItemCouponDiscount;
        double taken = 0;
        double takenAmount = 0;
        for (std::size_t c = 0; c < room.Keys.size(); ++c) {
            TItemCouponRoom::TCopy &work = copyAt(c);
            TSaleLineCopy &copy = work.Copy;
            const model::TPosOrderDetail &line = *copy.Line;
            copy.CouponFlag = 0;
            if (!work.Looked) {
                work.Item = FindLineItem(line);
                work.Looked = true;
            }
            const params::TPosItemPtr &item = work.Item;
            if (!InItemScope(*sets, *param, line, item.get(), exclusions))
                continue;
            // A rate above the tolerance means the coupon sells at a price instead of giving the
            // item free, and then the item must also allow discounts.
            if (rate > kMoneyTolerance
                && (!item || !params::IsItemDiscountAllowed(*item, line.ItemGradeNum)))
                continue;
            if (remaining < kZeroTolerance)
                break;
            const double available = line.OrderDetailAmount - copy.TicketPayAmount;
            if (available < kMoneyTolerance)
                continue;
            double couponPrice = 0;
            if (rate > kMoneyTolerance) {
                couponPrice = rate * line.OrderDetailStdPrice;
                // The coupon price starts from the standard price, so it may bring nothing on a
                // line already reduced. With rate 0.8 and standard price 10.00 it is 8.00: a line
                // at 9.00 gains 1.00 a unit, a line at 8.00 is passed over.
                if (couponPrice >= line.OrderDetailPrice)
                    continue;
                const double minimum = params::GetItemLevelPrice(*item, -1, line.ItemGradeNum);
                if (couponPrice < minimum)
                    couponPrice = minimum;
            }
            // True when the coupon covers everything still open on the line. With 5 units to give
            // and 3 open, n is 3 and 2 units go on to the next line; with 2 to give, n is 2 and
            // the coupon is finished.
            const bool wholeRest = remaining - available > -kZeroTolerance;
            const double n = wholeRest ? available : remaining;
            const double rest = line.OrderDetailPaymentMoney - copy.TicketPayMoney;
            double value;
            if (rate <= kMoneyTolerance) {
                if (wholeRest) {
                    // Taking the money still open, not price times quantity, leaves no rounding
                    // remainder on a line that is covered in full.
                    value = rest;
                } else {
                    value = RoundCouponPart(line, line.OrderDetailPrice * n);
                    // A part may not take more than the line still owes; when the difference is
                    // below the tolerance or negative, the coupon takes exactly the rest.
                    if (rest - value < kMoneyTolerance)
                        value = rest;
                }
            } else {
                const double raw = (line.OrderDetailPrice - couponPrice) * n;
                if (preload) {
                    // Cuts to the fen and keeps the loss: a raw value of 3.337 gives 3.33 and adds
                    // 0.007 to the residue, which gathers over all coupons.
                    value = core::RoundMoney("舍零", "分", raw);
                    residue += raw - value;
                } else {
                    value = RoundCouponPart(line, raw);
                }
            }
            total += value;
            taken += value;
            takenAmount += n;
            remaining = wholeRest ? remaining - n : 0;
            copy.TicketPayAmount += n;
            copy.TicketPayMoney += value;
            copy.CouponFlag = 1;
        }
        SetCouponValue(*coupon, taken);
        coupon->TicketPayAmount = takenAmount;
        // The gathered fractions go onto the last coupon line and into the total together, so the
        // two stay in step.
        if (coupon == coupons.back() && preload && residue > kMoneyTolerance) {
            residue = core::RoundMoney("舍入", "分", residue);
            SetCouponValue(*coupon, taken + residue);
            total += residue;
        }
    }
    return total;
}

bool IsThresholdCouponUnmet(const model::TPosOrder &order, core::IPrompt &prompt)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsValidNonItemLine(line) || line.OrderDetailLotNumber != couponkind::kThreshold)
            continue;
        const TicketParamRef param = FindItemCouponParam(line);
        std::string message;
        // Coupons without a parameter are passed over, which also keeps an empty message from
        // being shown.
        if (param && !CheckCouponThreshold(param, order, message)) {
            prompt.message(message);
            return true;
        }
    }
    return false;
}

// For item and threshold coupons the figure tested is the one CalcItemCouponValue wrote, so the
// check has meaning only after that pass.
bool HasZeroValueCouponLine(const model::TPosOrder &order, core::IPrompt &prompt)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsValidNonItemLine(line) && line.OrderDetailPaymentMoney < kMoneyTolerance) {
            prompt.message(core::Format("当前单据消费券抵用金额[0.00], 请删除对应的消费券[%s]！",
                                        line.OrderDetailItem));
            return true;
        }
    }
    return false;
}

bool CheckRedundantCoupons(model::TPosOrder &order, core::IPrompt &prompt)
{
    // One set of copies serves all coupons, so what an earlier coupon takes is gone for the later
    // ones.
    std::vector<TSaleLineCopy> copies = GetSaleLineCopies(order, false);
    double toPlace = 0;
    int counted = 0;
    int usable = 0;
    std::vector<std::string> names;
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &coupon = *(*lines)[i];
        if (!IsValidNonItemLine(coupon))
            continue;
        const TicketParamRef param = FindItemCouponParam(coupon);
        if (!param)
            continue;
        ++counted;
        toPlace += coupon.OrderDetailMoney;
        double absorbed = 0;
        for (TSaleLineCopy &copy : copies) {
            const model::TPosOrderDetail &line = *copy.Line;
            const params::TPosItemPtr item = FindLineItem(line);
            if (!item || !IsLineInCouponScope(param, line, *item))
                continue;
            if (toPlace < kZeroTolerance)
                break;
            const double payment = line.OrderDetailPaymentMoney;
            if (payment - copy.TicketPayMoney < kMoneyTolerance)
                continue;
            if (toPlace + copy.TicketPayMoney - payment <= -kZeroTolerance) {
                absorbed += toPlace;
                copy.TicketPayMoney += toPlace;
                const double left = std::fabs(payment - copy.TicketPayMoney);
                toPlace = left < kMoneyTolerance ? left : 0;
            } else {
                absorbed += payment;
                toPlace = toPlace + copy.TicketPayMoney - payment;
                copy.TicketPayMoney = payment;
                absorbed = payment;
            }
        }
        coupon.TicketPayMoney = absorbed;
        if (absorbed <= kMoneyTolerance) {
            // An amount that found no place is dropped here; otherwise it would be added to the
            // next coupon's money. A name is listed once even when several such coupons carry it,
            // while the counts include each of them.
            toPlace = 0;
            if (std::find(names.begin(), names.end(), coupon.OrderDetailItem) == names.end())
                names.push_back(coupon.OrderDetailItem);
        } else {
            ++usable;
        }
    }
    if (counted - usable < 1)
        return false;
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : ",") + name;
    prompt.message(core::Format(
        "当前单据消费券录入数量[%d],实际可抵用券数量[%d], 请删除对应的消费券[%s]！", counted,
        usable, joined));
    return true;
}

} // namespace calc
