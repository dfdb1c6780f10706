/*
 * Decides whether a promotion applies at a given moment, to a given member and to a given item.
 * The TermsOf overloads bring five policy families, whose fields differ in name, to one
 * TPolicyTerms, so that the running test and the member tests are written once. TPolicyNow carries
 * the instant they all compare against, and a TPolicyNowHold freezes it for its thread, so that a
 * long computation cannot straddle midnight or the end of a policy. The item tests work on the
 * policy records directly, because each family names its items in its own way. IsPolicyRunning and
 * IsOpenToMember are separate questions, and neither asks the other.
 */
#include "calc/promotions/Applicability.h"

#include "calc/CalcSession.h"
#include "calc/MemberPredicates.h"
#include "calc/members/ConsumeDiscount.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Logging.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/promotions/PolicyPredicates.h"
#include "params/session/SessionState.h"

#include <charconv>

namespace calc {

namespace {

constexpr std::string_view kExceptItemTemplate = "EXCEPT_ITEM";

// Stops as soon as f returns true. Parts are not trimmed, and an empty list still calls f once
// with an empty part.
template <class F>
void ForEachCommaPart(std::string_view list, F &&f)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        if (f(list.substr(start, comma - start)))
            return;
        start = comma + 1;
    }
}

std::string DecimalText(std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code need not be read.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Grade 0 asks about the item as a whole and matches a detail of any grade; any other grade must
// equal the detail's own. A template of another type names nothing, whatever its details hold.
bool TemplateNames(const model::TItemPolicyTemplate &tpl, int itemNum, std::int64_t gradeNum)
{
    if (tpl.TemplateType != kExceptItemTemplate)
        return false;
    const model::TItemPolicyTemplateDetailArray *details = tpl.PeekDetails();
    if (!details)
        return false;
    for (int i = 0; i < details->Count(); ++i) {
        const model::TItemPolicyTemplateDetail *d = details->GetItems(i);
        if (d && d->ItemNum == itemNum && (gradeNum == 0 || d->ItemGradeNum == gradeNum))
            return true;
    }
    return false;
}

} // namespace

// Without a session the text goes to the core log, so the calculation code can log before a
// session is set up.
void CalcLogInfo(std::string_view text)
{
    if (params::HasSession())
        params::Session().Log().LogInfo(text);
    else
        core::LogInfo(text);
}

void CalcLogWarn(std::string_view text)
{
    if (params::HasSession())
        params::Session().Log().LogWarn(text);
    else
        core::LogWarn(text);
}

void CalcLogError(std::string_view text)
{
    if (params::HasSession())
        params::Session().Log().LogError(text);
    else
        core::LogError(text);
}

// These words tell the families apart in the once-per-member look-up, so two policies of different
// families with the same number are asked for under different kinds. They do not follow one
// pattern and must stay as they are for that look-up to match.
const char *OnceKindOf(TPolicyFamily family)
{
    switch (family) {
    case TPolicyFamily::Promotion: return "PolicyPromotion";
    case TPolicyFamily::Quantity: return "PolicyQuantity";
    case TPolicyFamily::Money: return "PromotionMoney";
    case TPolicyFamily::Discount: return "PolicyDiscount";
    case TPolicyFamily::Timeslot: return "PolicyTimeslot";
    }
    return "";
}

namespace {
// Points at the instant inside the innermost live hold of this thread, null when there is none.
// Being per thread, a hold does not affect calculations running on other threads.
thread_local const TPolicyNow *t_heldNow = nullptr;
}

// Under a hold the session clock is not read, so repeated calls give the same instant. Otherwise
// the clock is read anew, and the tenant list decides by book code which period rule applies.
TPolicyNow TPolicyNow::Take()
{
    if (t_heldNow)
        return *t_heldNow;
    params::ISessionState &session = params::Session();
    return At(session.Now(),
              session.TenantLists().Contains(config::tenantlist::PeriodWindowAlt, session.BookCode()));
}

TPolicyNow TPolicyNow::At(core::TDateTime now, bool alternativePeriodRule)
{
    TPolicyNow n;
    n.Now = now;
    n.Today = core::DateOf(now);
    // DayOfWeek counts Sunday as 1.
    const int delphi = core::DayOfWeek(now);
    // Sunday 1 becomes 7, Monday 2 becomes 1 and Saturday 7 becomes 6. The weekday tests subtract
    // 1 from this to index arrays and texts that begin with Monday.
    n.IsoWeekday = delphi == 1 ? 7 : delphi - 1;
    n.AlternativePeriodRule = alternativePeriodRule;
    return n;
}

// Take returns the outer hold's instant when there is one, so a nested hold keeps the time already
// frozen and does not start a new one. The thread pointer refers to this very object, so holds
// must end on the thread that made them and in reverse order, as local variables do.
TPolicyNowHold::TPolicyNowHold() : m_now(TPolicyNow::Take()), m_outer(t_heldNow)
{
    t_heldNow = &m_now;
}

TPolicyNowHold::~TPolicyNowHold()
{
    // Gives the outer hold back its place, or null, after which Take reads the clock again.
    t_heldNow = m_outer;
}

// A null and an empty list both mean that the policy sets no card-type limit.
bool TPolicyTerms::HasCardTypes() const
{
    return CardTypes && CardTypes->Count() > 0;
}

// The terms borrow the policy's texts and lists by pointer, so the policy must outlive them.
// RepeatType must be set for this family, since the running test dereferences it without a check.
TPolicyTerms TermsOf(const model::TPolicyPromotion &p)
{
    TPolicyTerms t;
    t.Family = TPolicyFamily::Promotion;
    t.No = &p.PolicyPromotionNo;
    t.DateFrom = p.PolicyPromotionDateFrom;
    t.DateTo = p.PolicyPromotionDateTo;
    t.TimeFrom = p.PolicyPromotionTimeFrom;
    t.TimeTo = p.PolicyPromotionTimeTo;
    t.RepeatType = &p.PolicyPromotionRepeatType;
    t.RepeatStart = p.PolicyPromotionRepeatStart;
    t.RepeatEnd = p.PolicyPromotionRepeatEnd;
    t.Weekdays = {p.PolicyPromotionMonActived,
                  p.PolicyPromotionTuesActived,
                  p.PolicyPromotionWedActived,
                  p.PolicyPromotionThursActived,
                  p.PolicyPromotionFridayActived,
                  p.PolicyPromotionSatActived,
                  p.PolicyPromotionSunActived};
    t.ExceptionDays = &p.PolicyPromotionExceptionDay;
    t.CardOnly = p.PolicyPromotionCardOnly;
    t.CardOnce = p.PolicyPromotionCardOnce;
    t.LevelIds = &p.PolicyPromotionLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    t.ExceptItems = p.PeekExceptItemNums();
    t.TemplateNos = &p.PosItemPolicyTemplateNos;
    return t;
}

// This family has no repetition, so RepeatType stays unset; the running test compares plain dates
// for it and does not touch that pointer.
TPolicyTerms TermsOf(const model::TPolicyPromotionQuantity &p)
{
    TPolicyTerms t;
    t.Family = TPolicyFamily::Quantity;
    t.No = &p.PromotionQuantityNo;
    t.DateFrom = p.PromotionQuantityDateFrom;
    t.DateTo = p.PromotionQuantityDateTo;
    t.TimeFrom = p.PromotionQuantityTimeFrom;
    t.TimeTo = p.PromotionQuantityTimeTo;
    t.Weekdays = {p.PromotionQuantityMonActived,
                  p.PromotionQuantityTuesActived,
                  p.PromotionQuantityWedActived,
                  p.PromotionQuantityThursActived,
                  p.PromotionQuantityFridayActived,
                  p.PromotionQuantitySatActived,
                  p.PromotionQuantitySunActived};
    t.ExceptionDays = &p.PromotionQuantityExceptionDay;
    t.CardOnly = p.PromotionQuantityCardOnly;
    t.CardOnce = p.PromotionQuantityCardOnce;
    t.LevelIds = &p.PromotionQuantityLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    t.ExceptItems = p.PeekExceptItemNums();
    t.TemplateNos = &p.PosItemPolicyTemplateNos;
    return t;
}

// Like the quantity family it runs on plain dates, hours and weekdays. No excepted items are taken
// over; IsItemInMoneyRewardScope reads the policy's own item list instead.
TPolicyTerms TermsOf(const model::TPolicyPromotionMoney &p)
{
    TPolicyTerms t;
    t.Family = TPolicyFamily::Money;
    t.No = &p.PromotionMoneyNo;
    t.DateFrom = p.PromotionMoneyDateFrom;
    t.DateTo = p.PromotionMoneyDateTo;
    t.TimeFrom = p.PromotionMoneyTimeFrom;
    t.TimeTo = p.PromotionMoneyTimeTo;
    t.Weekdays = {p.PromotionMoneyMonActived,
                  p.PromotionMoneyTuesActived,
                  p.PromotionMoneyWedActived,
                  p.PromotionMoneyThursActived,
                  p.PromotionMoneyFriDayActived,
                  p.PromotionMoneySatActived,
                  p.PromotionMoneySunActived};
    t.ExceptionDays = &p.PromotionMoneyExceptionDay;
    t.CardOnly = p.PromotionMoneyCardOnly;
    t.CardOnce = p.PromotionMoneyCardOnce;
    t.LevelIds = &p.PromotionMoneyLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    t.TemplateNos = &p.PosItemPolicyTemplateNos;
    return t;
}

// RepeatType is required here as well, because the running test treats this family like the
// promotions. RepeatStart keeps its default value, which is what the period window receives.
TPolicyTerms TermsOf(const model::TPolicyDiscount &p)
{
    TPolicyTerms t;
    t.Family = TPolicyFamily::Discount;
    t.No = &p.PolicyDiscountNo;
    t.DateFrom = p.PolicyDiscountDateFrom;
    t.DateTo = p.PolicyDiscountDateTo;
    t.TimeFrom = p.PolicyDiscountTimeFrom;
    t.TimeTo = p.PolicyDiscountTimeTo;
    t.RepeatType = &p.PolicyDiscountRepeatType;
    t.RepeatEnd = p.PolicyDiscountRepeatEnd;
    t.Weekdays = {p.PolicyDiscountMonActived,
                  p.PolicyDiscountTuesActived,
                  p.PolicyDiscountWedActived,
                  p.PolicyDiscountThursActived,
                  p.PolicyDiscountFridayActived,
                  p.PolicyDiscountSatActived,
                  p.PolicyDiscountSunActived};
    t.ExceptionDays = &p.PolicyDiscountExceptionDay;
    t.CardOnly = p.PolicyDiscountCardOnly;
    t.CardOnce = p.PolicyDiscountCardOnce;
    t.LevelIds = &p.PolicyDiscountLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    t.TemplateNos = &p.PosItemPolicyTemplateNos;
    return t;
}

// The weekdays come as a text, not as seven flags, and the hours are part of DateFrom and DateTo.
// The fields for hours and weekday flags therefore keep their defaults, and the running test must
// return before it reads them.
TPolicyTerms TermsOf(const model::TPolicyTimeslot &p)
{
    TPolicyTerms t;
    t.Family = TPolicyFamily::Timeslot;
    t.No = &p.PolicyTimeslotNo;
    t.DateFrom = p.PolicyTimeslotDateFrom;
    t.DateTo = p.PolicyTimeslotDateTo;
    t.WeekText = &p.PolicyTimeslotWeekActived;
    t.ExceptionDays = &p.PolicyTimesExceptionDay;
    t.CardOnly = p.PolicyTimeslotCardOnly;
    t.CardOnce = p.PolicyTimeslotCardOnce;
    t.LevelIds = &p.PolicyTimeslotLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    return t;
}

// Number 0 stands for no card and gives an empty text instead of "0", so the once-per-member
// look-up is not asked about a card numbered 0.
std::string TOrderMember::CardUserText() const
{
    return CardUserNum != 0 ? DecimalText(CardUserNum) : std::string();
}

// Copies the values, so a later change of the order does not reach a member already taken from it.
TOrderMember TOrderMember::Of(const model::TPosOrder &order)
{
    TOrderMember m;
    m.CardType = order.OrderCardType;
    m.CustomerLevel = order.CustomerLevel;
    m.CardUserNum = order.OrderCardUserNum;
    m.CustomerId = order.CustomerId;
    return m;
}

bool IsNotPolicyExceptionDay(std::string_view exceptionDays, const TPolicyNow &now)
{
    return params::IsNotPolicyExceptionDay(exceptionDays, now.Today);
}

// IsoWeekday must lie between 1 and 7, as TPolicyNow::At sets it; Wednesday, 3, reads element 2. A
// value outside that range would read past the array.
bool IsPolicyWeekdayActive(const std::array<bool, 7> &mondayToSunday, const TPolicyNow &now)
{
    return mondayToSunday[static_cast<std::size_t>(now.IsoWeekday - 1)];
}

// An empty text allows each day. A text shorter than the week closes the days beyond its end: with
// "11111", Saturday looks at position 5 and gets false.
bool IsWeekTextActive(std::string_view weekText, const TPolicyNow &now)
{
    if (weekText.empty())
        return true;
    const auto at = static_cast<std::size_t>(now.IsoWeekday - 1);
    return at < weekText.size() && weekText[at] == '1';
}

// The two ranges are tested apart: the dates against today, the hours against the time of day, so
// the hours apply afresh on each day of the date range.
bool IsPolicyDateTimeValid(core::TDateTime dateFrom,
                           core::TDateTime dateTo,
                           core::TDateTime timeFrom,
                           core::TDateTime timeTo,
                           const TPolicyNow &now)
{
    return core::IsDateInRange(dateFrom, dateTo, now.Today) &&
           core::IsTimeOfDayInRange(timeFrom, timeTo, now.Now);
}

// Leaves the exception days out, so a caller can tell a policy that is out of its time from one
// suspended for today. IsPolicyRunning adds them.
bool IsPolicyRunningAnyDay(const TPolicyTerms &t, const TPolicyNow &now)
{
    switch (t.Family) {
    case TPolicyFamily::Promotion:
    case TPolicyFamily::Discount: {
        // The period window covers dates and repetition only; hours and weekdays are still tested
        // after the switch.
        core::PeriodWindow period;
        period.repeatType = *t.RepeatType;
        period.dateFrom = t.DateFrom;
        period.dateTo = t.DateTo;
        period.repeatEnd = t.RepeatEnd;
        period.repeatStart = t.RepeatStart;
        if (!core::IsInPeriodWindow(period, now.Today, now.Now, now.AlternativePeriodRule))
            return false;
        break;
    }
    case TPolicyFamily::Quantity:
    case TPolicyFamily::Money:
        if (!core::IsDateInRange(t.DateFrom, t.DateTo, now.Today))
            return false;
        break;
    case TPolicyFamily::Timeslot:
        // Compares full instants, so a DateTo at 12:00 on the last day ends the policy at noon of
        // that day and not at noon of each day. The return skips the common test below, whose
        // fields this family leaves at their defaults.
        if (now.Now < t.DateFrom || now.Now > t.DateTo)
            return false;
        return IsWeekTextActive(t.WeekText ? *t.WeekText : std::string_view(), now);
    }
    return core::IsTimeOfDayInRange(t.TimeFrom, t.TimeTo, now.Now) &&
           IsPolicyWeekdayActive(t.Weekdays, now);
}

bool IsPolicyRunning(const TPolicyTerms &t, const TPolicyNow &now)
{
    // The exception days are looked at only for a policy that otherwise runs; terms without such a
    // text count as having no exceptions.
    return IsPolicyRunningAnyDay(t, now) &&
           IsNotPolicyExceptionDay(t.ExceptionDays ? *t.ExceptionDays : std::string_view(), now);
}

bool LevelIdsContain(std::string_view levelIds, std::string_view levelText)
{
    return CommaListContains(levelIds, levelText);
}

bool LevelIdsContain(std::string_view levelIds, std::int64_t level)
{
    // The level is compared as decimal text, so an entry written with leading zeros or blanks does
    // not match.
    return CommaListContains(levelIds, DecimalText(level));
}

// False for a missing list means "not named", not "no limit". Callers for whom an empty list
// admits everyone have to test for that first.
bool CardTypesContain(const model::TCardTypeArray *cardTypes, int code)
{
    if (!cardTypes)
        return false;
    for (int i = 0; i < cardTypes->Count(); ++i) {
        const model::TCardType *type = cardTypes->GetItems(i);
        if (type && type->CardTypeCode == code)
            return true;
    }
    return false;
}

// Compares whole parts, so "1" is not found in "11,12" as a plain text search would find it. An
// empty code is found in an empty list, because that list has one empty part.
bool CommaListContains(std::string_view list, std::string_view code)
{
    bool found = false;
    // The assignment takes the result of the comparison and returns it, so the walk ends at the
    // first match.
    ForEachCommaPart(list, [&](std::string_view part) { return found = part == code; });
    return found;
}

// A policy open to everyone passes at once, without looking at the member. For a members-only
// policy, either both lists count or the consume discount type picks the one that does.
bool PassesMemberMatrix(const TPolicyTerms &t, const TOrderMember &member)
{
    if (!t.CardOnly)
        return true;
    // A members-only price for a walk-in customer is plainly wrong, whatever the discount type.
    if (!member.Present())
        return false;
    // With this card type each list that is filled must admit the member. Levels "3,7" with no
    // card types pass level 7 and refuse level 5; adding a card-type list makes the card type
    // count as well.
    if (IsEnableCardPayDiscount(member.CardType)) {
        if (t.HasLevelIds() && !LevelIdsContain(*t.LevelIds, member.CustomerLevel))
            return false;
        return !t.HasCardTypes() || CardTypesContain(t.CardTypes, member.CardType);
    }
    const std::string type = ConsumeDiscountType();
    // Only the levels count here and the card types are ignored; the next branch does the reverse.
    // A member without a level fails even when the list is empty, since an empty list means any
    // level, not none.
    if (type == kDiscountByLevel)
        return member.CustomerLevel != 0 &&
               (!t.HasLevelIds() || LevelIdsContain(*t.LevelIds, member.CustomerLevel));
    if (type == kDiscountByCardType)
        return member.CardType != 0 &&
               (!t.HasCardTypes() || CardTypesContain(t.CardTypes, member.CardType));
    // Under any other discount type, being a member is enough.
    return true;
}

// The same choice of lists as PassesMemberMatrix, for callers that hold loose values instead of
// terms. It has no open-to-everyone case: with neither a card type nor a level the answer is
// false.
bool IsMemberConditionMet(int cardTypeCode,
                          std::string_view levelIds,
                          const model::TCardTypeArray *cardTypes,
                          std::int64_t customerLevel)
{
    if (cardTypeCode == 0 && customerLevel == 0)
        return false;
    const bool hasCardTypes = cardTypes && cardTypes->Count() > 0;
    if (IsEnableCardPayDiscount(cardTypeCode)) {
        if (!levelIds.empty() && !LevelIdsContain(levelIds, customerLevel))
            return false;
        return !hasCardTypes || CardTypesContain(cardTypes, cardTypeCode);
    }
    const std::string type = ConsumeDiscountType();
    if (type == kDiscountByLevel)
        return customerLevel != 0 && (levelIds.empty() || LevelIdsContain(levelIds, customerLevel));
    if (type == kDiscountByCardType)
        return cardTypeCode != 0 && (!hasCardTypes || CardTypesContain(cardTypes, cardTypeCode));
    // Unlike PassesMemberMatrix, another discount type meets no condition here, so the two
    // functions cannot stand in for each other.
    return false;
}

// Only a members-only policy can be used up. Whether the use is looked up by customer or by card
// follows the same split as the member test: the level side asks by customer id, the card-type
// side by card number.
bool IsOncePerMemberUsed(const TPolicyTerms &t, const TOrderMember &member)
{
    if (!t.CardOnly || !t.CardOnce)
        return false;
    TMemberOncePromotions &once = CalcSession().MemberOnce();
    const char *kind = OnceKindOf(t.Family);
    // Both are lambdas so that the record is asked only in the branch that needs the answer.
    auto customerUsed = [&] { return once.IsMemberOncePromotionUsed(kind, *t.No, {}, member.CustomerId); };
    auto cardUsed = [&] { return once.IsMemberOncePromotionUsed(kind, *t.No, member.CardUserText(), {}); };
    // A policy limited by levels and by card types is used up when either the customer or the card
    // has had it; the card is not asked about once the customer is found.
    if (IsEnableCardPayDiscount(member.CardType))
        return (t.HasLevelIds() && customerUsed()) || (t.HasCardTypes() && cardUsed());
    const std::string type = ConsumeDiscountType();
    if (type == kDiscountByLevel)
        return customerUsed();
    if (type == kDiscountByCardType)
        return cardUsed();
    return false;
}

bool IsOpenToMember(const TPolicyTerms &t, const TOrderMember &member)
{
    // The order matters: the use record is consulted only for a member whom the policy admits at
    // all.
    return PassesMemberMatrix(t, member) && !IsOncePerMemberUsed(t, member);
}

// True when one of the listed templates names the item. A number for which no template is found is
// passed over.
bool IsItemInExceptTemplates(std::string_view templateNos, int itemNum, std::int64_t gradeNum)
{
    if (templateNos.empty())
        return false;
    TCalcSession &session = CalcSession();
    // A single number needs no splitting and is looked up directly.
    if (templateNos.find(',') == std::string_view::npos) {
        const auto tpl = session.FindItemPolicyTemplate(std::string(templateNos));
        return tpl && TemplateNames(*tpl, itemNum, gradeNum);
    }
    bool found = false;
    ForEachCommaPart(templateNos, [&](std::string_view no) {
        const auto tpl = session.FindItemPolicyTemplate(std::string(no));
        if (tpl && TemplateNames(*tpl, itemNum, gradeNum)) {
            if (gradeNum == 0)
                CalcLogInfo("C:" + std::string(no) + "; I" + DecimalText(itemNum));
            found = true;
        }
        return found;
    });
    return found;
}

// The entries hold the item in Key and the grade in Value, both as text, so the numbers are turned
// into text once before the loop. The templates are asked only when no entry matches, and grade 0
// matches an entry of any grade.
bool IsItemInPolicyItems(const model::TObjectMapArray *exceptItems,
                         std::string_view templateNos,
                         int itemNum,
                         std::int64_t gradeNum)
{
    if (exceptItems && exceptItems->Count() > 0) {
        const std::string item = DecimalText(itemNum);
        const std::string grade = DecimalText(gradeNum);
        for (int i = 0; i < exceptItems->Count(); ++i) {
            const model::TObjectMap *entry = exceptItems->GetItems(i);
            if (entry && entry->Key == item && (gradeNum == 0 || entry->Value == grade))
                return true;
        }
    }
    return IsItemInExceptTemplates(templateNos, itemNum, gradeNum);
}

// Here it is the entry's grade 0 that covers all grades: an entry of item 12 with grade 0 names 12
// in grade 5, while an entry with grade 3 does not. This is the reverse of the template test,
// where the grade asked about is the one that may be 0.
bool ItemListNames(const model::TPosItemArray *items, int itemNum, std::int64_t gradeNum)
{
    if (!items)
        return false;
    for (int i = 0; i < items->Count(); ++i) {
        const model::TPosItem *entry = items->GetItems(i);
        if (entry && entry->ItemNum == itemNum &&
            (entry->ItemGradeNum == 0 || entry->ItemGradeNum == gradeNum))
            return true;
    }
    return false;
}

// The item list changes its meaning with the assigned type: for chosen items it says what is in
// scope, for a category or for all items it says what is left out.
bool IsItemInMoneyRewardScope(const model::TPolicyPromotionMoney &p, int itemNum, std::int64_t gradeNum)
{
    const model::TPosItemArray *items = p.PeekPosItemArray();
    if (p.PromotionMoneyAssignedType == "指定商品")
        return ItemListNames(items, itemNum, gradeNum);
    if (p.PromotionMoneyAssignedType == "指定类别") {
        // An item that cannot be found has no category to compare and is out of scope.
        const auto item = params::FindPosItemByNum(itemNum);
        return item && CommaListContains(p.PromotionMoneyAssignedCategory, item->ItemCategoryCode) &&
               !IsItemInExceptTemplates(p.PosItemPolicyTemplateNos, itemNum, gradeNum) &&
               !ItemListNames(items, itemNum, gradeNum);
    }
    return !ItemListNames(items, itemNum, gradeNum) &&
           !IsItemInExceptTemplates(p.PosItemPolicyTemplateNos, itemNum, gradeNum);
}

// True means the item gets no discount. As in the money scope, the details include under one
// assigned type and exclude under the others, so the answer is turned round for chosen items.
bool IsExcludedFromDiscount(const model::TPolicyDiscount &p, int itemNum, std::int64_t gradeNum)
{
    auto detailNames = [&] {
        const model::TPolicyDiscountDetailArray *details = p.PeekPolicyDiscountDetailArray();
        if (!details)
            return false;
        for (int i = 0; i < details->Count(); ++i) {
            const model::TPolicyDiscountDetail *d = details->GetItems(i);
            // A cancelled detail counts as absent: for chosen items it takes the item out of the
            // discount, for the other types it lets the item back in.
            if (d && !d->PolicyDiscountDetailCancel && d->ItemNum == itemNum &&
                (d->ItemGradeNum == 0 || d->ItemGradeNum == gradeNum))
                return true;
        }
        return false;
    };
    if (p.PolicyDiscountAssignedType == "指定商品")
        return !detailNames();
    if (p.PolicyDiscountAssignedType == "指定类别") {
        const auto item = params::FindPosItemByNum(itemNum);
        if (!item || !CommaListContains(p.PolicyDiscountAssignedCategory, item->ItemCategoryCode) ||
            IsItemInExceptTemplates(p.PosItemPolicyTemplateNos, itemNum, gradeNum))
            return true;
    }
    // Reached for all items and for an item inside the chosen category, where a detail can still
    // take out a single item or grade.
    return detailNames() || IsItemInExceptTemplates(p.PosItemPolicyTemplateNos, itemNum, gradeNum);
}

// One mark is enough, since a line may carry a policy id or one of the two policy flag values
// without any of the separate flags.
bool HasLinePromotion(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag ||
           line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag ||
           line.OrderDetailPolicyDiscountFlag || !line.OrderDetailPolicyFid.empty() ||
           line.OrderDetailPolicyFlag == 6 || line.OrderDetailPolicyFlag == 7;
}

// Closed needs the rule to be exactly 1 and the item to disallow discounts. Without sale
// parameters nothing is closed, and the item is not asked.
bool IsDiscountClosedForItem(const model::TPosItem &item, std::int64_t gradeNum)
{
    const auto sale = params::GetPosSaleParam();
    return sale && sale->CloseAllowPosDiscountRule == 1 && !params::IsItemDiscountAllowed(item, gradeNum);
}

// Not the plain opposite of IsDiscountClosedForItem: they agree at 1, at 0 and without parameters,
// but at 2 an item that disallows discounts is neither closed nor open. Replacing one by the
// negation of the other would change that case.
bool IsDiscountOpenForItem(const model::TPosItem &item, std::int64_t gradeNum)
{
    const auto sale = params::GetPosSaleParam();
    return !sale || sale->CloseAllowPosDiscountRule <= 0 || params::IsItemDiscountAllowed(item, gradeNum);
}

} // namespace calc
