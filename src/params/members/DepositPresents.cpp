/*
 * Works out what a deposit earns, along two separate paths. For the till's own presents,
 * GetDepositPresentMoney walks the cached list and takes the first one PresentSkipped lets
 * through, consulting the process-wide set of once-per-member keys. For optional deposits the
 * calls run in order: RemoteGetOptionalDeposits fetches the offers, MatchOptionalDeposit picks and
 * adjusts one in place, BuildOptionalDepositApply copies its enabled gifts, and
 * RemoteApplyOptionalDeposit reports them once the deposit is stored.
 */
#include "params/members/DepositPresents.h"

#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberCentre.h"
#include "params/members/RecordLists.h"
#include "params/session/SessionState.h"

#include <array>
#include <cmath>
#include <exception>
#include <mutex>
#include <unordered_set>

namespace params {

namespace {

// OnceKeyUsed empties the set when it holds more than this, so at 501 keys and not at 500; adding
// a key does not check the bound.
constexpr std::size_t kMostOnceKeys = 500;

// Guards g_onceKeys. Each function below locks it for itself and the mutex is not recursive, so
// none of them may call another while holding it.
std::mutex g_onceMutex;
// Holds full keys as OnceDepositKey builds them; the book code in the key keeps tills' books
// apart.
std::unordered_set<std::string> g_onceKeys;

bool IsOnlineGroupName(const std::string &name)
{
    return name == "第三方在线支付" || name == "线上结算";
}

bool IsOnlinePaymentName(const std::string &name)
{
    static const std::array<const char *, 10> names = {"支付宝", "微信支付", "大众闪惠", "云闪付", "移动和包支付",
                                                        "翼支付", "掌上生活", "建行龙支付", "数字人民币", "银联一码付"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

using detail::HasEntries;
using detail::Holds;

//! The once-per-member key is taken (the set emptied first when it has grown past its bound).
bool OnceKeyUsed(const std::string &key)
{
    std::lock_guard lock(g_onceMutex);
    if (g_onceKeys.size() > kMostOnceKeys)
        g_onceKeys.clear();
    return g_onceKeys.count(key) > 0;
}

// Tests the present's conditions one after another and answers true at the first that fails. A
// list without entries sets no restriction, so a present with no branches, card types or payment
// types listed is open to all of them.
bool PresentSkipped(const model::TDepositPresent &present,
                    int cardTypeCode,
                    const std::string &paymentName,
                    int earlierDeposits,
                    const std::string &memberKey,
                    double magnitude)
{
    ISessionState &session = Session();
    const int branch = session.BranchNum();
    if (HasEntries(present.PeekAppliedBranchs())
        && !Holds(present.PeekAppliedBranchs(), [&](const model::TAppliedBranch &b) { return b.AppliedBranchNum == branch; }))
        return true;
    // A start date of zero means no period at all; the end date is then not looked at here.
    if (present.PresentStartDate.Value() != 0) {
        core::PeriodWindow period;
        period.repeatType = present.PresentRepeatType;
        period.dateFrom = present.PresentStartDate;
        period.dateTo = present.PresentEndDate;
        const core::TDateTime now = session.Now();
        const bool alternative = session.TenantLists().Contains(config::tenantlist::PeriodWindowAlt, session.BookCode());
        if (!core::IsInPeriodWindow(period, now, now, alternative))
            return true;
    }
    if (HasEntries(present.PeekCardTypes())
        && !Holds(present.PeekCardTypes(), [&](const model::TCardType &t) { return t.CardTypeCode == cardTypeCode; }))
        return true;
    if (present.OnFirstDeposit && earlierDeposits != 0)
        return true;
    // Week holds one character per ISO weekday, Monday first. With "1111100" a Saturday is day 6,
    // reads index 5, finds '0' and skips the present. A string too short for today also skips it,
    // and an empty one allows every day.
    if (!present.Week.empty()) {
        const auto day = static_cast<std::size_t>(session.IsoWeekday());
        if (day > present.Week.size() || present.Week[day - 1] != '1')
            return true;
    }
    // For a known member the present needs a connection as well as an unused key, so it is
    // withheld while the till is offline. An unknown member (empty key) passes this test.
    if (present.OnceCustomerDeposit && !memberKey.empty()
        && (!session.IsOnline() || OnceKeyUsed(OnceDepositKey(present.PresentCode, memberKey))))
        return true;
    if (HasEntries(present.PeekPosPaymentTypeParams())
        && !Holds(present.PeekPosPaymentTypeParams(), [&](const model::TPosPaymentTypeParam &p) {
               return IsPaymentNameMatch(p.PaymentTypeName, paymentName);
           }))
        return true;
    // Both bounds are inclusive, with 0.001 of slack for floating-point noise: for a lower bound
    // of 100, a deposit of 99.9995 still qualifies.
    return magnitude + 0.001 < present.PresentLow || magnitude - 0.001 > present.PresentTop;
}

//! The number of coupons still to give; a coupon gift is open while the reserve is unlimited
//! (-1) or not yet sent out.
bool CouponsLeft(const model::TOptionalDepositDTO &offer)
{
    return offer.CouponReserve == -1 || offer.CouponSend < offer.CouponReserve;
}

int CouponCount(const model::TOptionalDepositDTO &offer)
{
    const model::TCouponDetailArray *coupons = offer.PeekCouponDetails();
    return coupons ? coupons->Count() : 0;
}

//! With coupons left and fewer to choose than offered, the member picks the coupons.
void ApplyCouponRule(model::TOptionalDepositDTO &offer, bool &mustChoose)
{
    // Choosing 2 of 5 coupons needs the member's pick; 5 of 5 does not, and neither does a count
    // of 0.
    if (CouponsLeft(offer) && offer.DepositCouponNum > 0 && offer.DepositCouponNum < CouponCount(offer)) {
        mustChoose = true;
        offer.ChooseCoupons = true;
    }
}

} // namespace

bool IsPaymentNameMatch(const std::string &paymentTypeName, const std::string &tenderName)
{
    if (paymentTypeName == tenderName)
        return true;
    // A group name matches an online name in either direction, but two different online names do
    // not match each other: "支付宝" never stands for "微信支付".
    return (IsOnlineGroupName(paymentTypeName) && IsOnlinePaymentName(tenderName))
           || (IsOnlineGroupName(tenderName) && IsOnlinePaymentName(paymentTypeName));
}

double GetDepositPresentMoney(int cardTypeCode,
                              const std::string &paymentName,
                              int earlierDeposits,
                              std::string &presentCode,
                              const std::string &memberKey,
                              double amount)
{
    // The range test and the present work on the size of the deposit; the sign is put back at the
    // end, so a cancelled deposit is matched like the original one.
    const double magnitude = std::fabs(amount);
    double result = magnitude;
    presentCode.clear();
    const auto presents = GetDepositPresent();
    const auto parameter = GetCardParameter();
    // With this parameter set, a negative amount skips the presents and comes back unchanged, with
    // an empty present code.
    const bool cancelWithout = parameter && parameter->CancelDepositCanntPresent && amount < -0.0001;
    if (presents && !cancelWithout) {
        for (int i = 0; i < presents->Count(); ++i) {
            const model::TDepositPresent *present = presents->GetItems(i);
            if (!present || PresentSkipped(*present, cardTypeCode, paymentName, earlierDeposits, memberKey, magnitude))
                continue;
            presentCode = present->PresentCode;
            // Above 1 the value is a fixed sum, otherwise a rate. For a deposit of 100, a value of
            // 20 credits 120 and 0.1 credits 110; exactly 1 is still a rate and credits 200.
            result = present->PresentMoney > 1 ? present->PresentMoney + magnitude
                                               : (present->PresentMoney + 1) * magnitude;
            break;
        }
    }
    return amount < -0.0001 ? -result : result;
}

std::string OnceDepositKey(const std::string &presentCode, const std::string &memberKey)
{
    return core::Format("KIVDEPOSIT-%s-%s-%s", Session().BookCode(), presentCode, memberKey);
}

int OnceDepositKeySeconds(const model::TDepositPresent &present, core::TDateTime now)
{
    if (present.PresentEndDate.Value() <= 0)
        return 0;
    // The present runs through its whole last day, so the end is the following midnight.
    const core::TDateTime end = core::IncDay(core::DateOf(present.PresentEndDate), 1);
    // Date values count days, hence 86400. Taking off 0.001 stops noise from adding a second: at
    // 23:59:00 on the last day, 60.0005 would round up to 61, but 59.9995 gives 60.
    const double seconds = (end.Value() - now.Value()) * 86400.0 - 0.001;
    return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds));
}

void AddOnceDepositKey(const std::string &key)
{
    std::lock_guard lock(g_onceMutex);
    g_onceKeys.insert(key);
}

bool HasOnceDepositKey(const std::string &key)
{
    std::lock_guard lock(g_onceMutex);
    return g_onceKeys.count(key) > 0;
}

std::size_t OnceDepositKeyCount()
{
    std::lock_guard lock(g_onceMutex);
    return g_onceKeys.size();
}

void ClearOnceDepositKeys()
{
    std::lock_guard lock(g_onceMutex);
    g_onceKeys.clear();
}

std::unique_ptr<model::TOptionalDepositDTOArray> RemoteGetOptionalDeposits(const std::string &bookCode,
                                                                            int branchNum,
                                                                            int cardUserNum,
                                                                            double amount,
                                                                            int cardType,
                                                                            const std::string &customerId)
{
    auto offers = NewMemberCentre()->GetOptionalDeposits(bookCode, branchNum, cardType, cardUserNum, customerId, amount);
    // A null answer becomes an empty array, so the result can go straight to MatchOptionalDeposit.
    // Exceptions pass to the caller.
    return offers ? std::move(offers) : std::make_unique<model::TOptionalDepositDTOArray>();
}

// The amount alone selects the offer, the first that fits; the tender is checked afterwards, and a
// mismatch does not move on to a later offer.
bool MatchOptionalDeposit(model::TOptionalDepositDTOArray &offers,
                          const std::string &paymentName,
                          model::TOptionalDepositDTO *&chosen,
                          bool &mustChoose,
                          double amount)
{
    chosen = nullptr;
    mustChoose = false;
    model::TOptionalDepositDTO *offer = nullptr;
    for (int i = 0; i < offers.Count() && !offer; ++i) {
        model::TOptionalDepositDTO *o = offers.GetItems(i);
        // An offer with ActionIncrease fits whatever the amount; the others need it between Money
        // and RightMoney, both included.
        if (o && (o->ActionIncrease || (o->Money <= amount && amount <= o->RightMoney)))
            offer = o;
    }
    if (!offer)
        return false;
    // Set before the tender check, so chosen can be non-null on a false return; callers must go by
    // the return value.
    chosen = offer;
    if (!offer->PaymentTypes.empty()) {
        std::string name = paymentName;
        // Offers name these two tenders differently from the till, so the name is translated
        // before the search.
        if (name == "线上结算")
            name = "在线支付";
        else if (name == "会员第三方券")
            name = "会员卡储值券";
        if (offer->PaymentTypes.find(name) == std::string::npos)
            return false;
    }
    if (offer->DepositGiftOptional) {
        // Each kind of gift counts once, and all coupons together count as one.
        int gifts = (offer->EnableGiftPoint ? 1 : 0) + (offer->EnableGiftMoney ? 1 : 0)
                    + (offer->EnableGiftGrowthValue ? 1 : 0);
        bool couponGift = offer->HasCoupons;
        if (couponGift) {
            // Settled before the comparison below, so that used-up coupons do not count: with one
            // gift allowed, points plus exhausted coupons leave one gift and nothing to choose.
            if (CouponsLeft(*offer)) {
                ++gifts;
            } else {
                offer->HasCoupons = false;
                offer->SetCouponDetails(std::make_unique<model::TCouponDetailArray>());
                couponGift = false;
            }
        }
        // With DepositGiftNum 1 and both points and money enabled, 1 < 2 makes the member choose.
        // Only when all gifts may be taken can the coupon rule still ask for a choice.
        if (offer->DepositGiftNum < gifts + (offer->EnableLottery ? 1 : 0))
            mustChoose = true;
        else if (couponGift)
            ApplyCouponRule(*offer, mustChoose);
        // A proportion is a percentage of the deposit and replaces the offer's gift money: 10 on a
        // deposit of 200 gives 20. At 0 the fixed sum stands.
        if (offer->EnableGiftMoney && offer->Proportion > 0)
            offer->GiftMoney = core::RoundMoney("四舍五入", "分", amount * offer->Proportion / 100.0);
    } else if (offer->HasCoupons) {
        ApplyCouponRule(*offer, mustChoose);
    }
    return true;
}

// Gifts that are not enabled keep the new record's defaults. Call it after MatchOptionalDeposit,
// whose changes to coupons and gift money are carried over.
std::unique_ptr<model::TOptionalDepositApply> BuildOptionalDepositApply(const model::TOptionalDepositDTO &offer)
{
    auto apply = std::make_unique<model::TOptionalDepositApply>();
    apply->CustomerActionId = offer.CustomerActionId;
    apply->DepositGiftOptional = offer.DepositGiftOptional;
    if (offer.EnableGiftGrowthValue)
        apply->GrowthValue = offer.GiftGrowthValue;
    if (offer.EnableGiftPoint)
        apply->PointValue = offer.GiftPoint;
    // The clone is released and wrapped again under its concrete type, so the apply record owns
    // its own coupons and the offer keeps its list.
    if (offer.HasCoupons && offer.PeekCouponDetails())
        apply->SetCouponList(std::unique_ptr<model::TCouponDetailArray>(
            static_cast<model::TCouponDetailArray *>(offer.PeekCouponDetails()->Clone().release())));
    if (offer.EnableLottery) {
        apply->GiftLottery = offer.GiftLottery;
        if (offer.PeekLottery())
            apply->SetLottery(std::unique_ptr<model::TLotteryDTO>(
                static_cast<model::TLotteryDTO *>(offer.PeekLottery()->Clone().release())));
    }
    if (offer.EnableGiftMoney)
        apply->PresentMoney = offer.GiftMoney;
    if (offer.EnableLevel) {
        apply->GiftLevelId = offer.GiftLevelId;
        apply->GiftCategoryId = offer.GiftCategoryId;
    }
    return apply;
}

void RemoteApplyOptionalDeposit(model::TOptionalDepositApply &apply, const model::TCardDeposit &deposit)
{
    ISessionState &session = Session();
    // Creating the client is inside the try as well, so a failure there is logged like a failed
    // call.
    try {
        apply.StoreId = std::to_string(session.BranchNum());
        apply.CardUserNum = deposit.DepositCustNum;
        apply.CustomerId = deposit.CustomerId;
        apply.RefBillNo = deposit.DepositFid;
        apply.Money = deposit.DepositCash;
        NewMemberCentre()->ApplyOptionalDeposit(session.BookCode(), apply);
    } catch (const std::exception &e) {
        // The deposit is stored already; a lost report is the member centre's to reconcile.
        session.Log().LogError(std::string("CustomerActionRPC.applyOptionalDeposit RPC ERROR：") + e.what());
    }
}

} // namespace params
