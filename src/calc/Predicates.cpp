/*
 * Answers questions about an order by walking its payments or its lines and testing each record,
 * without changing the order. The payment questions go through AnyPayment, whose callback either
 * ends the walk by returning true or gathers a sum or count in captured variables and returns
 * false. Payment types are recognised by their text, partly against the fixed tables at the top.
 * The weight and unit questions choose between the item and its grade, and the grade counts only
 * while the calculation session reports the new user centre.
 */
#include "calc/Predicates.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/Tolerances.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "params/items/ItemLookup.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "config/PosConfig.h"

#include <array>
#include <cmath>
#include <string_view>

namespace calc {

namespace {

constexpr std::string_view kStoredValueCard = "储值卡";
constexpr std::string_view kGiftCard = "礼品卡";
constexpr std::string_view kOnlineGroup = "第三方在线支付";
constexpr std::string_view kOnlineSettlement = "线上结算";

//! The online channels, "线上结算" included.
constexpr std::array<std::string_view, 11> kOnlineChannels = {
    "支付宝", "微信支付", "大众闪惠", "云闪付", "移动和包支付", "线上结算",
    "翼支付", "掌上生活", "建行龙支付", "数字人民币", "银联一码付"};

// Not the same set as kOnlineChannels: "储值卡" is in here, while "线上结算", "掌上生活", "建行龙支付" and "数字人民币"
// are not. A "掌上生活" payment therefore matches the group "第三方在线支付" in IsSamePaymentType but makes
// IsAllOnlinePayment false.
constexpr std::array<std::string_view, 8> kAllOnlineTypes = {
    "支付宝", "微信支付", "大众闪惠", "银联一码付", "云闪付", "移动和包支付", "储值卡", "翼支付"};

constexpr std::array<std::string_view, 9> kTouchLinkTypes = {
    "触联预付卡支付", "触联线上结算", "触联一卡通支付", "触联支付宝", "触联微信支付",
    "触联云闪付",     "触联移动和包支付", "触联翼支付",   "触联京东支付"};

// Keep the stated size equal to the number of names. With fewer names the remaining entries would
// be empty, and an order with an empty source and no till would then pass as a platform order.
constexpr std::array<std::string_view, 15> kPlatformSources = {
    "有赞",         "京东到家",   "饿了么外卖", "美团外卖",     "饿百零售",
    "京东到家品牌二", "第三方商城", "京东到家品牌三", "美团外卖闪购", "Tessel拼团",
    "社群团购",     "Vanterra",   "Tessel微商城", "OMS",          "其他平台"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N> &names, std::string_view name)
{
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

// Tests the payments in array order and stops at the first true. An order without a payment array
// gives false, like one with an empty array.
template <class Test>
bool AnyPayment(const model::TPosOrder &order, Test test)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if (test(*(*payments)[i]))
            return true;
    return false;
}

// True when no payment fails the test, hence also without payments; a caller that needs at least
// one payment has to check that separately.
template <class Test>
bool EveryPayment(const model::TPosOrder &order, Test test)
{
    return !AnyPayment(order, [&](const model::TPayment &p) { return !test(p); });
}

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

//! The unit as the till shows it: "斤" as "500g" while the till weighs in half kilos.
std::string ShownUnit(std::string unit)
{
    // Compares the whole text, which is why GetItemGradeUnit trims the unit before it comes here.
    if (unit == "斤" && params::Session().PosConfig()->PosOption.ShowJinUnit > 0)
        return "500g";
    return unit;
}

} // namespace

bool HasStoredValueCardPayment(const model::TPosOrder &order)
{
    return AnyPayment(order, [](const model::TPayment &p) {
        // A card payment with a balance of 0 does not count here; HasPaymentType asks for the type
        // whatever the balance.
        return p.PaymentPayBy == kStoredValueCard && std::fabs(p.PaymentBalance) > kZeroTolerance;
    });
}

bool HasPaymentType(const model::TPosOrder &order, const std::string &type)
{
    return AnyPayment(order, [&](const model::TPayment &p) { return p.PaymentPayBy == type; });
}

bool HasOpenPaymentOfType(const model::TPosOrder &order, const std::string &type, bool contains)
{
    return AnyPayment(order, [&](const model::TPayment &p) {
        // With `contains`, an empty `type` matches every open payment, because a search for empty
        // text succeeds at position 0.
        return p.PaymentNo.empty()
               && (contains ? p.PaymentPayBy.find(type) != std::string::npos
                            : p.PaymentPayBy == type);
    });
}

double GetPaymentMoneyOfType(const model::TPosOrder &order, const std::string &type)
{
    double money = 0;
    AnyPayment(order, [&](const model::TPayment &p) {
        if (p.PaymentPayBy != type)
            return false;
        // Returning true after this ends the walk, so later payments of the type are left out:
        // payments of 30 and 20 give 30 here and 50 in SumPaymentMoneyOfType.
        money = p.PaymentMoney;
        return true;
    });
    return money;
}

double SumPaymentMoneyOfType(const model::TPosOrder &order, const std::string &type)
{
    double money = 0;
    AnyPayment(order, [&](const model::TPayment &p) {
        if (p.PaymentPayBy == type)
            money += p.PaymentMoney;
        return false;
    });
    return money;
}

int CountPaymentType(const model::TPosOrder &order, const std::string &type)
{
    int count = 0;
    AnyPayment(order, [&](const model::TPayment &p) {
        count += p.PaymentPayBy == type ? 1 : 0;
        return false;
    });
    return count;
}

double SumPaymentMoney(const model::TPosOrder &order)
{
    double sum = 0;
    AnyPayment(order, [&](const model::TPayment &p) {
        sum += p.PaymentMoney;
        return false;
    });
    return sum;
}

double SumOrderPaymentReceive(const model::TPosOrder &order)
{
    double sum = 0;
    AnyPayment(order, [&](const model::TPayment &p) {
        sum += p.PaymentReceive;
        return false;
    });
    return sum;
}

bool HasCashDrawerPayment(const model::TPosOrder &order)
{
    return AnyPayment(order, [](const model::TPayment &p) {
        // The look-up can give null for a type without a parameter record; such a payment counts
        // as not opening the drawer.
        const model::TPosPaymentTypeParam *type = params::FindPaymentTypeParam(p.PaymentPayBy);
        return type && type->EnableEjectCashBox && type->EnableOpenCashDraw;
    });
}

bool IsAllStoredValueCardPayment(const model::TPosOrder &order)
{
    return EveryPayment(
        order, [](const model::TPayment &p) { return p.PaymentPayBy == kStoredValueCard; });
}

bool IsAllOnlinePayment(const model::TPosOrder &order)
{
    return EveryPayment(
        order, [](const model::TPayment &p) { return OneOf(kAllOnlineTypes, p.PaymentPayBy); });
}

bool HasWinningStoredValueCardPayment(const model::TPosOrder &order)
{
    return AnyPayment(order, [](const model::TPayment &p) {
        return p.PaymentPayBy == kStoredValueCard && p.ConsumeWinningFlag;
    });
}

bool HasStoredValueCardPaymentOfBill(const model::TPosOrder &order, const std::string &bill)
{
    return AnyPayment(order, [&](const model::TPayment &p) {
        // An empty `bill` matches a card payment that has no bill number; the gift card question
        // below behaves the same way.
        return p.PaymentPayBy == kStoredValueCard && p.PaymentBillNo == bill;
    });
}

bool HasGiftCardPaymentOfBill(const model::TPosOrder &order, const std::string &bill)
{
    return AnyPayment(order, [&](const model::TPayment &p) {
        return p.PaymentPayBy == kGiftCard && p.PaymentBillNo == bill;
    });
}

std::string GetTouchLinkPaymentType(const model::TPosOrder &order)
{
    std::string type;
    AnyPayment(order, [&](const model::TPayment &p) {
        if (!OneOf(kTouchLinkTypes, p.PaymentPayBy))
            return false;
        type = p.PaymentPayBy;
        return true;
    });
    return type;
}

bool ArePaymentSignsConsistent(const model::TPosOrder &order)
{
    double sign = 0;
    const bool mixed = AnyPayment(order, [&](const model::TPayment &p) {
        // The first payment of at least the tolerance fixes the sign, and smaller ones before it
        // are passed over. For 0, 50 and -20 the sign stays 0, becomes 1, and then 1 x -20 lies
        // below the negative tolerance, so the payments are mixed.
        if (sign == 0) {
            if (std::fabs(p.PaymentMoney) >= kZeroTolerance)
                sign = p.PaymentMoney > 0 ? 1 : -1;
            return false;
        }
        return sign * p.PaymentMoney < -kZeroTolerance;
    });
    // The balance counts even when all the payments agree in sign: -0.005 still passes, -0.02 does
    // not.
    return !mixed && order.OrderBalance >= -0.01;
}

bool IsPlatformOrder(const model::TPosOrder &order)
{
    return order.OrderMachine.empty() && OneOf(kPlatformSources, order.OrderSource);
}

double SumReturnPaymentMoney(const model::TPosOrder &order)
{
    double sum = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsItemLine(line) && StateCode(line) == linestate::kReturn)
            sum += line.OrderDetailPaymentMoney;
    }
    // Return lines of -30 and -12.5 give 42.5.
    return -sum;
}

bool IsSamePaymentType(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    // Treats its first argument as the group, so it is called both ways round to make the answer
    // symmetric. The relation does not chain: "支付宝" and "微信支付" each match "线上结算" but not each
    // other, since neither is a group name.
    const auto oneWay = [](std::string_view group, std::string_view other) {
        if (group == kOnlineGroup)
            return OneOf(kOnlineChannels, other);
        if (group == kOnlineSettlement)
            return other != kOnlineSettlement && OneOf(kOnlineChannels, other);
        return false;
    };
    return oneWay(a, b) || oneWay(b, a);
}

bool CheckCouponPaymentType(const model::TPosOrder &order,
                            const std::string &type,
                            core::IPrompt &prompt)
{
    // These two pass before any line is read, so even a coupon that lists only "现金" does not
    // refuse them.
    if (type == kOnlineSettlement || type == "更多...")
        return true;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // An empty payment list puts no limit on the type. Lines in a state other than sale are
        // skipped, so a cancelled or returned coupon cannot block a payment.
        if (!IsCouponLine(line) || StateCode(line) != linestate::kSale
            || line.OrderDetailCouponPaymentTypes.empty())
            continue;
        bool allowed = false;
        std::string_view rest = line.OrderDetailCouponPaymentTypes;
        while (!allowed) {
            // Takes the list apart name by name. For "支付宝,现金" and the type "现金" the first name
            // fails, the rest becomes "现金", and with no comma left substr takes all of it, so the
            // last name is tested before the loop ends. Names are not trimmed: a space after a
            // comma would be part of the name.
            const std::size_t comma = rest.find(',');
            allowed = IsSamePaymentType(std::string(rest.substr(0, comma)), type);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (!allowed) {
            prompt.message(core::Format(
                "消费券[%s]不支持与支付方式[%s]同时使用！", line.OrderDetailItem, type));
            return false;
        }
    }
    return true;
}

bool CheckCouponPaymentType(const model::TPosOrder &order, const std::string &type)
{
    // The lists are checked before the order is looked at, so without them this throws even for an
    // order that has no coupon line.
    params::TCachedLists *lists = params::Session().CachedLists();
    if (!lists)
        throw core::Exception("缓存列表尚未设置");
    return CheckCouponPaymentType(order, type, lists->Prompt());
}

bool IsWeightItem(const model::TPosItem &item)
{
    return item.ItemWeightFlag;
}

bool IsWeightItemGrade(const model::TPosItem &item, const model::TPosItemGrade *grade)
{
    // A flag of 0 means that the grade leaves the decision to the item. On a weighed item a grade
    // flag of 2 gives false, while 0 gives true.
    if (grade && grade->ItemGradeWeightFlag != 0 && CalcSession().UsesNewUserCentre())
        return grade->ItemGradeWeightFlag == 1;
    return item.ItemWeightFlag;
}

bool IsWeightOrderDetail(const model::TPosOrderDetail &line)
{
    const model::TPosItem *item = line.PeekPosItem();
    if (!item)
        return false;
    // A grade number without a grade record falls through to the item's own flag. The shared
    // pointer is held in the condition so that the grade stays alive during the call.
    if (line.ItemGradeNum != 0 && CalcSession().UsesNewUserCentre())
        if (const params::TPosItemGradePtr grade =
                params::FindPosItemGrade(line.ItemNum, line.ItemGradeNum))
            return IsWeightItemGrade(*item, grade.get());
    return item->ItemWeightFlag;
}

std::string GetItemGradeUnit(const model::TPosItem &item, const model::TPosItemGrade *grade)
{
    std::string unit = Trimmed(item.ItemUnit);
    // A grade unit that is empty after trimming does not replace the unit of the item.
    if (grade && CalcSession().UsesNewUserCentre())
        if (std::string gradeUnit = Trimmed(grade->ItemGradeUnit); !gradeUnit.empty())
            unit = std::move(gradeUnit);
    return ShownUnit(std::move(unit));
}

std::string GetOrderDetailUnit(const model::TPosOrderDetail &line)
{
    const model::TPosItem *item = line.PeekPosItem();
    // Item number 0 gives an empty unit even when the line carries an item record.
    if (!item || line.ItemNum == 0)
        return {};
    params::TPosItemGradePtr grade;
    // If this is skipped or finds nothing, the grade stays null and GetItemGradeUnit falls back to
    // the unit of the item.
    if (line.ItemGradeNum != 0 && CalcSession().UsesNewUserCentre())
        grade = params::FindPosItemGrade(line.ItemNum, line.ItemGradeNum);
    return GetItemGradeUnit(*item, grade.get());
}

std::string FormatLineMoney(double value)
{
    if (params::GetPosSaleParam()->ItemRoundToFen) {
        // The third decimal is shown only when it says something: 1234.567 gives "1,234.567",
        // while 12.5 gives "12.500", ends in "0" and is written again as "12.50".
        std::string three = core::FormatFloat("#,##0.000", value);
        if (!three.empty() && three.back() != '0')
            return three;
    }
    return core::FormatFloat("#,##0.00", value);
}

bool LadderBefore(const model::TLadder &a, const model::TLadder &b)
{
    // Strict, so equal ladders give false both ways; std::sort and its relatives need that, and >=
    // would break it.
    return a.ConsumeMoney > b.ConsumeMoney;
}

bool PayDiscountBefore(const model::TPosOrderDetail &a, const model::TPosOrderDetail &b)
{
    // Compared exactly on purpose of order: with a tolerance, a could tie with b and b with c
    // while a and c differ, which is no valid ordering for a sort.
    if (a.OrderDetailPayDiscount != b.OrderDetailPayDiscount)
        return a.OrderDetailPayDiscount > b.OrderDetailPayDiscount;
    return a.OrderDetailPrice < b.OrderDetailPrice;
}

bool CouponOrderBefore(const model::TPosOrderDetail &a, const model::TPosOrderDetail &b)
{
    // Of two lines priced 20 with payment money 15 and 18, the one with 18 comes first; lines
    // equal in both values tie.
    if (a.OrderDetailPrice != b.OrderDetailPrice)
        return a.OrderDetailPrice > b.OrderDetailPrice;
    return a.OrderDetailPaymentMoney > b.OrderDetailPaymentMoney;
}

} // namespace calc
