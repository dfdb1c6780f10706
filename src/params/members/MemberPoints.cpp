/*
 * Works out the points a deposit or card consumption earns, checks the points an order spends, and
 * reads balances and settings from the member centre. Both earning calculations start from the
 * level's rule, merge birthday value, promotion and member multiple into one factor, and round by
 * a mode they fetch from the member centre while calculating. Calls share the registered promotion
 * look-up, the kept maximum multiple, the time of the last balance refresh and two cached
 * settings. A promotion counts only once its look-up is registered, and a cap only after
 * ResetMaxPointMagnification has led to a first read.
 */
#include "params/members/MemberPoints.h"

#include "core/MoneyRound.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/ErrorBox.h"
#include "params/members/MemberCentre.h"
#include "params/members/MemberPrices.h"
#include "params/members/MemberReads.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>

namespace params {

namespace {

constexpr const char *kUserProfilesKey = cachekey::CustomerUserProfiles;
constexpr const char *kCustomerAnalysisKey = cachekey::CustomerAnalysis;
constexpr std::string_view kPointConsume = "积分消费";
constexpr std::string_view kPointDeduct = "积分抵扣";
constexpr std::string_view kStoredValueCard = "储值卡";

std::mutex g_sourceLock;
TPointPolicyMultipleSource g_policyMultiple;

//! The maximum multiple: 0 at start (no cap until the first download), below 0 when unread.
std::atomic<double> g_maxMagnification{0};

//! The member centre's settings; null on any failure.
std::unique_ptr<model::TCustomerPosGlobleConfig> ReadConfig()
{
    // A failed call ends as null here, so the callers below treat it like a reply without the
    // section they want.
    try {
        return NewMemberCentre()->GetConfig(Session().BookCode());
    } catch (const std::exception &) {
        return nullptr;
    }
}

//! Money units of an amount: a small allowance toward its sign before the whole part.
double Units(double amount, double money)
{
    // A quotient such as 30 / 10 may come out as 2.9999999; the allowance lifts it just above 3
    // and the cut gives 3. A refund of -30 becomes -3.001 and gives -3, so it takes back as many
    // units as the sale earned.
    return std::trunc(amount > 0.001 ? amount / money + 0.001 : amount / money - 0.001);
}

//! The rounding mode of the member centre's point rule; empty without one.
std::string RoundingMode()
{
    const auto rule = GetPointDepositRule();
    return rule ? rule->RoundingMode : std::string();
}

double RoundPoints(const std::string &mode, double x)
{
    return mode.empty() ? std::trunc(x) : core::RoundByMode(mode, x);
}

//! The rule's points per unit, its birthday value on the member's birthday.
double BasePoints(const model::TVipPointRule &rule, double value, core::TDateTime birth)
{
    return rule.EnableBirthdayPoint && IsBirthdayToday(birth) ? rule.BirthdayPointValue : value;
}

//! Points of `amount` at `money` per unit: by the member centre's mode, else whole units.
double PointsOf(double amount, double money, double q)
{
    // The mode decides more than the rounding. With one, part units earn too: 25 at 10 per unit
    // with a multiple of 1.5 makes 3.75 before rounding. Without one only the 2 whole units count,
    // which gives 3. Money of 0.001 or less enters as 0, which also avoids a division by zero.
    const std::string mode = RoundingMode();
    if (!mode.empty())
        return core::RoundByMode(mode, money > 0.001 ? amount / money * q : 0);
    return money > 0.001 ? std::trunc(Units(amount, money) * q) : 0;
}

std::shared_ptr<const model::TVipPointRule> RuleOfLevel(const std::string &levelId)
{
    return levelId.empty() ? nullptr : FindVipPointRuleByCustomerLevel(levelId);
}

std::shared_ptr<const model::TVipPointRule> RuleOfCardType(int cardTypeCode)
{
    const auto type = FindCardType(cardTypeCode);
    if (!type || type->VipPointRuleId == 0)
        return nullptr;
    return FindVipPointRule(std::to_string(type->VipPointRuleId));
}

std::string UpperCased(std::string text)
{
    // The lambda takes an unsigned char because std::toupper is undefined for the negative char
    // values that non-ASCII bytes can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

// --- the point promotion of a level -----------------------------------------------------------

void RegisterPointPolicyMultiple(TPointPolicyMultipleSource source)
{
    std::lock_guard<std::mutex> guard(g_sourceLock);
    g_policyMultiple = std::move(source);
}

double PointPolicyMultipleOf(const std::string &levelId)
{
    TPointPolicyMultipleSource source;
    {
        // The look-up is copied under the lock and called after its release, so a slow one does
        // not hold up a registration and one that registers anew cannot deadlock.
        std::lock_guard<std::mutex> guard(g_sourceLock);
        source = g_policyMultiple;
    }
    return source ? source(levelId) : 1;
}

// --- the member centre's point settings ------------------------------------------------------

std::unique_ptr<model::TPointDepositRule> GetPointDepositRule()
{
    std::unique_ptr<model::TCustomerPosGlobleConfig> config = ReadConfig();
    // Setting null hands the rule over to the caller; config and whatever it still owns are
    // destroyed on return.
    return config ? config->SetPointRule(nullptr) : nullptr;
}

double GetMaxPointMagnification()
{
    // A value from -0.0001 up counts as read, the initial 0 included; the -1 stored by
    // ResetMaxPointMagnification falls through to a new read.
    const double kept = g_maxMagnification.load();
    if (kept >= -0.0001)
        return kept;
    const auto rule = GetPointDepositRule();
    // Nothing is stored here, so the unread mark stays and the next call asks again.
    if (!rule)
        return 0;
    g_maxMagnification.store(rule->MaxMagnification);
    return rule->MaxMagnification;
}

void ResetMaxPointMagnification()
{
    g_maxMagnification.store(-1);
}

bool IsPointPayPasswordNeeded()
{
    const auto rule = GetPointDepositRule();
    return rule && rule->CheckPsw;
}

// --- rules of a level or card type -------------------------------------------------------------

bool HasVipPointRule(std::int64_t levelId)
{
    return FindVipPointRuleByCustomerLevel(std::to_string(levelId)) != nullptr;
}

bool IsCardConsumePointRule(std::int64_t levelId)
{
    const auto rule = FindVipPointRuleByCustomerLevel(std::to_string(levelId));
    return rule && rule->RuleType == cardpointrule::kConsumption;
}

bool IsPointBirthdayActive(int cardTypeCode)
{
    // The card type's own rule decides alone, even when its switch is off. GetPointBirthdayProp
    // chooses in the same order, so switch and value come from the same source.
    if (const auto rule = RuleOfCardType(cardTypeCode))
        return rule->EnableBirthdayPoint;
    const auto sale = GetPosSaleParam();
    return sale && sale->PointBirthdayActive;
}

double GetPointBirthdayProp(int cardTypeCode)
{
    if (const auto rule = RuleOfCardType(cardTypeCode))
        return rule->BirthdayPointValue;
    const auto sale = GetPosSaleParam();
    return sale ? sale->PointBirthdayProp : 0;
}

// --- points of a deposit and a consumption ---------------------------------------------------

double CombinedPointMultiple(const std::string &levelId, double base, double memberMultiple)
{
    double q = std::max(PointPolicyMultipleOf(levelId), base);
    // A multiple of 1 means no bonus, so joining it must change nothing: 2 with a member multiple
    // of 1 stays 2, and 1 with 3 gives 3. For 2 and 1.5 both are bonuses and the result is 3.5.
    q = std::fabs(q - 1) < 0.001 || std::fabs(memberMultiple - 1) < 0.001 ? q + memberMultiple - 1
                                                                          : q + memberMultiple;
    const double cap = GetMaxPointMagnification();
    if (cap > 0.0001)
        q = std::min(q, cap);
    // A promotion and base of 1 with a member multiple of 0 come to 1 + 0 - 1 = 0; the factor 1
    // then keeps the points from vanishing.
    return q < 0.001 ? 1 : q;
}

double GetDepositProp(int cardTypeCode,
                      const std::string &levelId,
                      double memberMultiple,
                      double amount,
                      core::TDateTime birth)
{
    const auto rule = RuleOfLevel(levelId);
    if (!rule)
        return 0;
    const bool byDeposit = rule->RuleType == cardpointrule::kDeposit;
    if (!byDeposit && rule->RuleType != cardpointrule::kByCardType)
        return 0;
    // For a kByCardType rule the base is still the level rule's value; the card type's
    // DepositPointValue is multiplied in separately below.
    const double q = CombinedPointMultiple(levelId, BasePoints(*rule, rule->RuleValue, birth), memberMultiple);
    if (byDeposit)
        return PointsOf(amount, rule->RuleMoney, q);
    try {
        const auto type = FindCardType(cardTypeCode);
        if (!type || type->DepositPointMoney == 0)
            return 0;
        // The units are rounded before they are multiplied, and the product once more by the
        // member centre's mode. A deposit of 200 at 100 per unit, with 5 points per unit and q =
        // 2, gives 5 * 2 * 2 = 20.
        const double x =
            type->DepositPointValue * core::RoundMoney("舍零", "元", amount / type->DepositPointMoney) * q;
        return RoundPoints(RoundingMode(), x);
    } catch (const std::exception &e) {
        ShowMemberError("GetDepositProp-CRM错误[%s]", e.what());
        return 0;
    }
}

double GetConsumeProp(int cardTypeCode,
                      const std::string &levelId,
                      core::TDateTime birth,
                      double amount,
                      double memberMultiple,
                      double itemPointAmount)
{
    const auto rule = RuleOfLevel(levelId);
    if (!rule)
        return 0;
    double money = rule->RuleMoney;
    double value = rule->RuleValue;
    if (rule->RuleType == cardpointrule::kByCardType) {
        // The card type's own terms; the cached rule keeps its own.
        const auto type = FindCardType(cardTypeCode);
        if (!type || !type->CardConsumePoint || std::fabs(type->PointMoney) < 0.0001)
            return 0;
        money = type->PointMoney;
        value = type->PointValue;
    } else if (rule->RuleType != cardpointrule::kConsumption) {
        return 0;
    }
    // The ordinary value is tested before BasePoints, so a rule whose value is 0 earns nothing on
    // a birthday either.
    if (std::fabs(money) < 0.0001 || std::fabs(value) < 0.0001)
        return 0;
    const double base = BasePoints(*rule, value, birth);
    if (rule->EnableItemPointFlag) {
        // Positive item amounts are compared as they stand, zero and refunds by magnitude: 30
        // replaces 50 and -30 replaces -50, but 80 does not replace 50. An item amount of 0
        // replaces the amount as well, and the result is then 0 points.
        const bool notLarger = itemPointAmount > 0.001 ? itemPointAmount - amount < 0.0001
                                                       : std::fabs(itemPointAmount) - std::fabs(amount) < 0.0001;
        if (notLarger)
            amount = itemPointAmount;
    }
    return PointsOf(amount, money, CombinedPointMultiple(levelId, base, memberMultiple));
}

// --- an order's points and the member's balance ------------------------------------------------

double SumCardPaymentPoints(const model::TPosOrder &order)
{
    if (order.CustomerId.empty())
        return 0;
    double points = 0;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if ((*payments)[i]->PaymentPayBy == kStoredValueCard)
            points += (*payments)[i]->PaymentPoint;
    return points;
}

bool CheckOrderPointBalance(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentPayBy != kPointConsume && p.PaymentPayBy != kPointDeduct)
            continue;
        // The points tender stores spent points negative, so their magnitude is what is spent.
        const double balance = ReadCustomerPoint(p.PaymentBillNo);
        // PaymentBillNo supplies the member id for these two tenders. With a balance of 100,
        // points of -120 leave -20 and fail, while -100 leaves 0 and passes; the tolerance absorbs
        // floating-point residue. A failed read counts as a balance of 0, so a payment that spends
        // points then fails.
        if (balance - std::fabs(p.PaymentPoint) < -0.0001)
            return false;
    }
    return true;
}

double ReadCustomerPoint(const std::string &customerId)
{
    if (customerId.empty() || customerId == "0")
        return 0;
    try {
        const auto member = ReadMemberById(customerId);
        return member ? member->Point : 0;
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string("read_point Error：") + e.what());
        return 0;
    }
}

double ReadCardPoint(int cardUserNum, int cardTypeCode)
{
    if (cardTypeCode > 0) {
        const auto type = FindCardType(cardTypeCode);
        if (type && !type->SupportPoint) {
            Session().Log().LogInfo("当前卡类型不支持积分无需读取-" + std::to_string(cardUserNum));
            return 0;
        }
    }
    try {
        return RemoteReadPointBalance(cardUserNum);
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string("读取会员卡积分失败：") + e.what());
        // The marker lets callers tell a failed read from an empty balance, so they must test for
        // it before calculating with the result.
        return kCardPointUnreadable;
    }
}

bool StartRemotePointRefresh(int cardUserNum, int cardTypeCode, const PointPostingPorts &ports,
                             const core::IClock &clock)
{
    // This test comes before the time window, so a card without points does not use up the start
    // another card may need.
    if (cardTypeCode > 0) {
        const auto type = FindCardType(cardTypeCode);
        if (type && !type->SupportPoint)
            return false;
    }
    // Days since the epoch of the last start; the card screens ask on every card change.
    static std::atomic<double> lastStart{0};
    const double now = clock.Now().Value();
    double last = lastStart.load();
    // The fraction is cut, so starts lie about two seconds apart: 1.9 seconds give 1 and are
    // refused, 2.0 give 2 and go on. The small addend keeps 1.9999999 from being cut to 1. Because
    // of fabs, a clock set far back does not block the refresh.
    const double secondsSince = std::floor(std::fabs(now - last) * 86400.0 + 1e-6);
    // Of two threads that loaded the same last start, one stores its time and the other gets
    // false. The time is stored before Start runs, so the window also applies when Start answers
    // false.
    if (secondsSince <= 1 || !lastStart.compare_exchange_strong(last, now))
        return false;
    return services::rpc::TRemotePointService::Start(ports.Jobs, ports.Clients, Session().BookCode(), cardUserNum);
}

// --- the member centre's other settings ---------------------------------------------------------

std::shared_ptr<const model::TUserProfileArray> GetUserProfiles()
{
    static cache::TKeyMemo memo{kUserProfilesKey};
    return cache::GetList<model::TUserProfileArray>(Session().Cache(), memo, [] {
        std::unique_ptr<model::TCustomerPosGlobleConfig> config = ReadConfig();
        return config ? config->SetUserProfiles(nullptr) : nullptr;
    });
}

bool IsCustomerAnalysisEnabled()
{
    static cache::TKeyMemo memo{kCustomerAnalysisKey};
    ISessionState &session = Session();
    const auto kept = cache::GetList<model::TBookResourceArray>(session.Cache(), memo, [&] {
        std::unique_ptr<model::TBookResourceArray> answer;
        std::unique_ptr<model::TCustomerPosGlobleConfig> config = ReadConfig();
        if (!config)
            return answer;
        const model::TPosCustomerAnalyse *analyse = config->PeekPosCustomerAnalyse();
        // From here on there is an answer to keep: a reply without the analysis section is stored
        // as "FALSE", whereas the failed read above returned null.
        answer = std::make_unique<model::TBookResourceArray>();
        model::TBookResource *resource = answer->Add();
        resource->BookCode = session.BookCode();
        resource->BookResourceName = kCustomerAnalysisKey;
        resource->BookResourceParam = analyse && analyse->EnableCustomerAnalyse ? "TRUE" : "FALSE";
        return answer;
    });
    return kept && kept->Count() > 0 && UpperCased((*kept)[0]->BookResourceParam) == "TRUE";
}

std::unique_ptr<model::TPosCustomerAnalyse> GetCustomerAnalyseConfig()
{
    std::unique_ptr<model::TCustomerPosGlobleConfig> config = ReadConfig();
    return config ? config->SetPosCustomerAnalyse(nullptr) : nullptr;
}

} // namespace params
