/*
 * Keeps track of which once-per-member policies a member has used and how much of each limited
 * item was bought, in two local key sets backed by a remote cache. Saving an order walks its
 * lines, finds each line's policy, builds the member's key and writes "YES" with a lifetime in
 * seconds; deleting takes the same path and removes the key. A usage question tries the local sets
 * first and goes to the remote cache only for an unknown key. Item amounts travel as JSON text
 * that is merged with the order's lines. All of this depends on the key text being built
 * identically everywhere.
 */
#include "calc/promotions/MemberOncePromotions.h"

#include "calc/coupons/CouponDailyLimits.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/PolicyLookups.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/RemotePorts.h"
#include "core/DateUtils.h"
#include "core/Logging.h"
#include "services/jsonrpc/JsonUtils.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace calc {

namespace {

constexpr std::size_t kKeyListBound = 500;
constexpr double kMillisPerDay = 86400000.0;

// Gives 23:59:59.999 of the value's day. Date values count in days, so the last millisecond is a
// fraction just below 1.
core::TDateTime EndOfDay(core::TDateTime value)
{
    return core::DateOf(value) + (kMillisPerDay - 1) / kMillisPerDay;
}

// Rounds to milliseconds before dropping the fraction, so that floating-point noise in the day
// values cannot cost a whole second. From 10:00 to the end of the same day is 50399999 ms, which
// gives 50399. The result is negative when the end lies before the start.
int WholeSecondsBetween(core::TDateTime from, core::TDateTime to)
{
    const double millis = std::llround((to - from) * kMillisPerDay);
    return static_cast<int>(std::trunc(millis / 1000.0));
}

//! One entry of a member's bought amounts per item, as the shared cache holds them.
struct TPolicyItemAmount
{
    int ItemNum;
    std::int64_t GradeNum;
    double Amount;
};

//! The entry of the cached list; nothing for one whose item or grade number is no integer of its
//! range (the text comes from the centre's cache: a plain conversion of such a number is undefined).
std::optional<TPolicyItemAmount> ReadPolicyItemAmount(const nlohmann::json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const std::optional<int> item = services::ReadIntMember(entry, "itemNum");
    const auto grade = entry.find("itemGradeNum");
    // A missing or null grade is read as grade 0, while a grade of another type drops the whole
    // entry. A missing or non-numeric amount only counts as 0.
    const bool noGrade = grade == entry.end() || grade->is_null();
    if (!item || (!noGrade && !grade->is_number_integer()))
        return std::nullopt;
    const auto amount = entry.find("amount");
    return TPolicyItemAmount{*item, noGrade ? 0 : grade->get<std::int64_t>(),
                             amount != entry.end() && amount->is_number() ? amount->get<double>() : 0.0};
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The same day that many months later; a day the month lacks becomes its last day.
core::TDateTime IncMonth(core::TDateTime value, int months)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const core::DateParts d = core::DecodeDate(value);
    // Counting months from year 0 with January as 0 lets one division carry over year ends. 31
    // January 2023 plus 1 is 24277, which splits into year 2023 and month 2; the day is then cut
    // to 28. The time of day is added back at the end.
    int total = d.year * 12 + (d.month - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    int last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    return core::EncodeDate(year, month, std::min(d.day, last)) + (value - core::DateOf(value));
}

// The end of the day a daily repeating policy is used up: its date from moved on by the whole
// days to now.
core::TDateTime DailyEnd(core::TDateTime dateFrom, core::TDateTime now)
{
    // A policy from the 1st at midnight, seen on the 3rd at 15:00, is 2.625 days old; 2 whole days
    // lead to the end of the 3rd, so the key lapses with the current day.
    const double days = std::trunc(now - dateFrom);
    return EndOfDay(core::IncDay(dateFrom, static_cast<std::int64_t>(days)));
}

// The prefix only marks in the log which repetition produced the lifetime.
int LoggedLifetime(const char *prefix, core::TDateTime now, core::TDateTime end)
{
    const int lifetime = WholeSecondsBetween(now, end);
    CalcLogInfo(std::string(prefix) + core::FormatDateTime("yyyymmddhhnnss", now) + "--" +
                  core::FormatDateTime("yyyymmddhhnnss", end) + " Integer:" + std::to_string(lifetime));
    return lifetime;
}

int RepeatLifetime(const std::string &repeat, core::TDateTime from, core::TDateTime to, core::TDateTime now)
{
    if (repeat == core::kRepeatDaily)
        return LoggedLifetime("", now, DailyEnd(from, now));
    if (repeat == core::kRepeatMonthly) {
        // Only whole months move the end date, and IncMonth keeps the result inside a shorter
        // month.
        const int months = static_cast<int>(std::trunc(std::fabs(to - now) / 30.4375));
        return LoggedLifetime("month-", now, EndOfDay(IncMonth(to, months)));
    }
    if (repeat == core::kRepeatYearly) {
        const int years = static_cast<int>(std::trunc(std::fabs(to - now) / 365.25));
        return LoggedLifetime("year-", now, EndOfDay(IncMonth(to, years * 12)));
    }
    // Any other repetition text, an empty one included, lets the key live to the end of the
    // policy's last day.
    return WholeSecondsBetween(now, EndOfDay(to));
}

const model::TPosOrderDetail *PeekLineAt(const model::TPosOrder &order, int i)
{
    return order.PeekPosOrderDetailArray()->GetItems(i);
}

bool HasPromotedLine(const model::TPosOrder &order)
{
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = PeekLineAt(order, i);
        if (line && HasLinePromotion(*line))
            return true;
    }
    return false;
}

// The terms of the policy a line carries, by its flags, first that holds; found: false when
// the policy is not in the cached list of its kind.
struct TLinePolicy
{
    TPolicyTerms Terms;
    // Keeps the cached record alive while Terms is in use, because Terms holds plain pointers into
    // it. The untyped pointer lets one field serve every family.
    std::shared_ptr<const void> Holder;
    // Set for special prices only; saving needs the record itself for its item limit.
    std::shared_ptr<const model::TPolicyPromotion> Promotion;
};

// The first flag that holds decides alone: if its policy cannot be found the answer is false, and
// the later flags are not tried.
bool PolicyOfLine(const model::TPosOrderDetail &line, bool withTimeslots, TLinePolicy &out)
{
    const std::string &no = line.OrderDetailPolicyFid;
    auto take = [&](auto policy) {
        if (!policy)
            return false;
        out.Terms = TermsOf(*policy);
        out.Holder = policy;
        return true;
    };
    if (line.OrderDetailPolicyPromotionFlag) {
        out.Promotion = FindPromotionSpecialPriceByNo(no);
        return take(out.Promotion);
    }
    // Tested before the discount, money and quantity flags, so a time-slot line that also carries
    // one of those is still read as a time slot. With withTimeslots false such a line falls
    // through to them.
    if (withTimeslots && line.OrderDetailPolicyFlag == 7)
        return take(FindTimeslotPromotionByNo(no));
    if (line.OrderDetailPolicyDiscountFlag)
        return take(FindPolicyDiscountByNo(no));
    if (line.OrderDetailPolicyPromotionMoneyFlag)
        return take(FindMoneyPromotionByNo(no));
    if (line.OrderDetailPolicyPromotionQuantityFlag)
        return take(FindQuantityPromotionByNo(no));
    return false;
}

// The key of a line's policy: the customer key, or the card key for a policy with card types
// when the order has a card user. Empty when the chosen member is missing.
std::string ChosenKey(const TPolicyTerms &terms, const TOrderMember &member)
{
    const char *kind = OnceKindOf(terms.Family);
    // The card user wins over the customer id here, even when the order has both. Without a card
    // user, a policy with card types falls back to the customer key.
    if (terms.HasCardTypes() && member.CardUserNum != 0)
        return MemberOnceKey(kind, *terms.No, member.CardUserText());
    if (!member.CustomerId.empty())
        return MemberOnceKey(kind, *terms.No, member.CustomerId);
    return {};
}

} // namespace

// Kind "PolicyDiscount", policy "D7" and member "C42" give "KIVPOS-PolicyDiscount-D7-C42".
// Changing the format would orphan the keys already stored remotely.
std::string MemberOnceKey(std::string_view kind, std::string_view policyNo, std::string_view member)
{
    std::string key = "KIVPOS-";
    key.append(kind).append("-").append(policyNo).append("-").append(member);
    return key;
}

// The suffix keeps the amounts apart from the "YES" flag that the same policy and customer may
// have under the plain key.
std::string MemberItemLimitKey(std::string_view policyNo, std::string_view customerId)
{
    return MemberOnceKey("PolicyPromotion", policyNo, customerId) + "-ItemLimit";
}

// The result is in seconds from now and goes to the remote cache as the key's lifetime.
int UsedKeyLifetime(const TPolicyTerms &t, core::TDateTime now)
{
    switch (t.Family) {
    case TPolicyFamily::Promotion:
    case TPolicyFamily::Discount:
        // Relies on RepeatType being set, which holds only for families with repetition.
        return RepeatLifetime(*t.RepeatType, t.DateFrom, t.DateTo, now);
    case TPolicyFamily::Money:
    case TPolicyFamily::Quantity:
        return WholeSecondsBetween(now, EndOfDay(t.DateTo));
    case TPolicyFamily::Timeslot:
        // A time slot ends at its end moment as given, without being stretched to the end of that
        // day.
        return WholeSecondsBetween(now, t.DateTo);
    }
    return 0;
}

// Only daily repetition shortens the life of the amounts; with any other, they last to the end of
// the policy's last day.
int ItemLimitLifetime(const model::TPolicyPromotion &p, core::TDateTime now)
{
    if (p.PolicyPromotionRepeatType == core::kRepeatDaily)
        return LoggedLifetime("", now, DailyEnd(p.PolicyPromotionDateFrom, now));
    return WholeSecondsBetween(now, EndOfDay(p.PolicyPromotionDateTo));
}

double GetPolicyItemAmount(const std::string &json, int itemNum, std::int64_t gradeNum)
{
    if (json.empty())
        return 0;
    // With exceptions switched off, broken text yields a value that is no object, so it ends as
    // amount 0 like a missing list.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains("list") || !doc["list"].is_array())
        return 0;
    for (const auto &entry : doc["list"]) {
        const std::optional<TPolicyItemAmount> read = ReadPolicyItemAmount(entry);
        if (read && read->ItemNum == itemNum && read->GradeNum == gradeNum)
            return read->Amount;
    }
    return 0;
}

std::string MergePolicyItemAmounts(const std::string &policyNo,
                                   const std::string &json,
                                   const model::TPosOrder &order,
                                   double limit)
{
    // Text of the wrong shape gives an empty result, which tells the caller to leave the stored
    // amounts alone.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains("list") || !doc["list"].is_array())
        return {};
    // The output is rebuilt from these entries, so unreadable ones and any extra members of the
    // JSON are dropped.
    std::vector<TPolicyItemAmount> entries;
    for (const auto &e : doc["list"])
        if (const std::optional<TPolicyItemAmount> read = ReadPolicyItemAmount(e))
            entries.push_back(*read);
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = PeekLineAt(order, i);
        if (!line || !line->OrderDetailPolicyPromotionFlag || line->OrderDetailPolicyFid != policyNo)
            continue;
        // Returns are subtracted and sales added; a line in neither state does not count.
        const bool isReturn = HasState(*line, linestate::kReturn);
        if (!isReturn && !HasState(*line, linestate::kSale))
            continue;
        auto it = std::find_if(entries.begin(), entries.end(), [&](const TPolicyItemAmount &e) {
            return e.ItemNum == line->ItemNum && e.GradeNum == line->ItemGradeNum;
        });
        // An item bought for the first time starts at 0. The iterator is taken anew because
        // push_back may move the elements.
        if (it == entries.end()) {
            entries.push_back({line->ItemNum, line->ItemGradeNum, 0});
            it = entries.end() - 1;
        }
        it->Amount += isReturn ? -line->OrderDetailAmount : line->OrderDetailAmount;
        // The cap applies after each line, so line order matters. With a limit of 5 and 4 bought,
        // a sale of 3 is held at 5, and a following return of 2 leaves 3.
        if (it->Amount - limit > 0.0001)
            it->Amount = limit;
    }
    nlohmann::json list = nlohmann::json::array();
    for (TPolicyItemAmount &e : entries) {
        // Negative amounts are raised to 0 only after all lines, so a return can still be offset
        // by a later sale: 1 bought, 3 returned and 3 sold ends at 1.
        if (e.Amount < -0.001)
            e.Amount = 0;
        list.push_back({{"itemNum", e.ItemNum}, {"itemGradeNum", e.GradeNum}, {"amount", e.Amount}});
    }
    return nlohmann::json{{"list", std::move(list)}}.dump();
}

TMemberOncePromotions::TMemberOncePromotions(TCalcSession &session)
    : m_session(session)
{}

// The set is emptied whole once it holds more than 500 keys, so it never exceeds 501. A forgotten
// key costs only another remote read.
void TMemberOncePromotions::Remember(std::unordered_set<std::string> &list, const std::string &key)
{
    if (list.size() > kKeyListBound)
        list.clear();
    list.insert(key);
}

void TMemberOncePromotions::SetRemote(const std::string &key, const std::string &value, int lifetime)
{
    if (m_session.RemotePosCache)
        m_session.RemotePosCache->Set(key, value, lifetime);
}

bool TMemberOncePromotions::IsMemberOncePromotionUsed(std::string_view kind,
                                                      const std::string &policyNo,
                                                      const std::string &cardUserText,
                                                      const std::string &customerId)
{
    // The customer id wins when both texts are given, so a caller that wants the card key has to
    // pass an empty customer id.
    const std::string &member = !customerId.empty() ? customerId : cardUserText;
    // A member who cannot be told apart would share one key with every such order.
    if (member.empty())
        return true;
    const std::string key = MemberOnceKey(kind, policyNo, member);
    // The used set is asked first, so a key present in both sets counts as used.
    if (m_used.count(key)) {
        CalcLogInfo(key + " 缓存促销MemCache命中");
        return true;
    }
    if (m_notUsed.count(key))
        return false;
    try {
        CalcLogInfo("会员卡促销远程读取MemCache" + key);
        // Stays empty without a remote cache, so the key is then remembered as not used.
        std::string value;
        if (m_session.RemotePosCache)
            m_session.RemotePosCache->Get(key, value);
        if (value == "YES") {
            Remember(m_used, key);
            CalcLogInfo(key + "会员卡促销MemCache命中");
            return true;
        }
        Remember(m_notUsed, key);
        CalcLogInfo("会员卡促销MemCache无法命中");
    } catch (const std::exception &e) {
        // Neither set has gained the key when the read throws, so the next question asks the
        // remote cache again.
        CalcLogError(std::string("判断是否存在会员促销异常") + e.what());
    }
    return false;
}

void TMemberOncePromotions::SaveMemberOncePromotionKeys(const model::TPosOrder &order)
{
    const bool promoted = HasPromotedLine(order);
    // This order may have changed the sold counts, so the held list is dropped; limits then count
    // as reached until it is loaded again.
    if (promoted)
        m_session.Limited().Free();
    // Done before the member test, so that an order without a member also ends the "not used"
    // answers; the next question reads the remote cache afresh.
    m_notUsed.clear();
    const TOrderMember member = TOrderMember::Of(order);
    if (!member.Present())
        return;
    // Taken once, so that all lifetimes of this order are measured from the same moment.
    const core::TDateTime now = TPolicyNow::Take().Now;
    std::unordered_set<std::string> handled;
    std::vector<std::shared_ptr<const model::TPolicyPromotion>> limited;
    // Each of the three parts has its own try block, so a failure in one is logged and the next
    // still runs.
    try {
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = PeekLineAt(order, i);
            if (!line || line->OrderDetailPolicyFid.empty())
                continue;
            TLinePolicy policy;
            if (!PolicyOfLine(*line, true, policy))
                continue;
            const TPolicyTerms &t = policy.Terms;
            // Collected before the once test below, because an item limit also applies to policies
            // without the once flag. Each record is taken once, however many lines carry it, as
            // merging walks all the lines itself.
            if (policy.Promotion && policy.Promotion->PolicyPromotionCustomerItemLimit > 0.001 &&
                (HasState(*line, linestate::kSale) || HasState(*line, linestate::kReturn)) &&
                std::find(limited.begin(), limited.end(), policy.Promotion) == limited.end())
                limited.push_back(policy.Promotion);
            if (!t.CardOnce)
                continue;
            std::string key;
            if (t.Family == TPolicyFamily::Timeslot) {
                // The customer key is marked handled first; the card key replaces it for a
                // policy with card types.
                key = member.CustomerId.empty() ? std::string()
                                                : MemberOnceKey(OnceKindOf(t.Family), *t.No, member.CustomerId);
                if (!key.empty()) {
                    // A second line of the same time slot stops here, even if the key written for
                    // the first was the card key.
                    if (handled.count(key))
                        continue;
                    handled.insert(key);
                }
                if (t.HasCardTypes() && member.CardUserNum != 0) {
                    key = MemberOnceKey(OnceKindOf(t.Family), *t.No, member.CardUserText());
                    if (handled.count(key))
                        continue;
                    handled.insert(key);
                }
            } else {
                key = ChosenKey(t, member);
                if (key.empty() || handled.count(key))
                    continue;
                handled.insert(key);
            }
            if (key.empty())
                continue;
            // Remembered locally before the remote write, so this till knows of the use even if
            // that write throws.
            Remember(m_used, key);
            SetRemote(key, "YES", UsedKeyLifetime(t, now));
        }
    } catch (const std::exception &e) {
        CalcLogError(std::string("保存会员促销异常") + e.what());
    }
    try {
        // A customer id is required because the item-limit key is built from it alone, never from
        // the card user.
        if (promoted && !limited.empty() && !member.CustomerId.empty()) {
            for (const auto &p : limited) {
                const std::string key = MemberItemLimitKey(p->PolicyPromotionNo, member.CustomerId);
                const std::string text = m_session.SharedValues.Get(key);
                CalcLogInfo("policy:" + text);
                // Without the earlier amounts there is nothing to add this order to, and writing
                // its lines alone could wipe out what was bought before.
                if (text.empty())
                    continue;
                const std::string merged =
                    MergePolicyItemAmounts(p->PolicyPromotionNo, text, order, p->PolicyPromotionCustomerItemLimit);
                CalcLogInfo("upload-policy:" + merged);
                if (!merged.empty())
                    SetRemote(key, merged, ItemLimitLifetime(*p, now));
            }
        }
        // The shared texts still hold the amounts from before this order, so they are dropped even
        // when no customer id allowed a merge.
        if (promoted && !limited.empty())
            m_session.SharedValues.Clear();
    } catch (const std::exception &e) {
        CalcLogError(std::string("保存会员限量促销异常") + e.what());
    }
    try {
        coupons::PostCouponDailyLimits(order, m_session.CouponConsumeIncrementPort);
    } catch (const std::exception &e) {
        CalcLogError(std::string("保存会员券日限量异常") + e.what());
    }
    // The counts read for this member are stale now.
    m_session.CouponLimits.Clear();
}

// Undoes the once marks for an order's policies. The item amounts are not touched here; those go
// down through return lines when an order is saved.
void TMemberOncePromotions::DeleteMemberOncePromotionKeys(const model::TPosOrder &order)
{
    const TOrderMember member = TOrderMember::Of(order);
    if (!member.Present())
        return;
    std::unordered_set<std::string> handled;
    try {
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = PeekLineAt(order, i);
            if (!line || line->OrderDetailPolicyFid.empty())
                continue;
            TLinePolicy policy;
            // Passing false leaves time slots out of the lookup, so a key written for one is not
            // removed on that ground.
            if (!PolicyOfLine(*line, false, policy) || !policy.Terms.CardOnce)
                continue;
            const std::string key = ChosenKey(policy.Terms, member);
            if (key.empty() || handled.count(key))
                continue;
            handled.insert(key);
            Remember(m_notUsed, key);
            // Needed because the used set is asked first: a key left there would go on answering
            // "used" despite its new entry in the other set.
            m_used.erase(key);
            if (m_session.RemotePosCache)
                m_session.RemotePosCache->Delete(key);
        }
    } catch (const std::exception &e) {
        CalcLogError(std::string("删除会员促销异常") + e.what());
    }
}

} // namespace calc
