// The questions every price promotion answers before it may change a line or the order: does
// it run now (dates with their repetition, the daily time window, the weekday, the exception
// days), does the order's member satisfy its member conditions and has the member not used it
// yet, and does it cover the line's item. The fields each family names for these questions
// are gathered once per family (TermsOf), so one running test and one member test serve all
// five. Plain functions over the cached records, which they never change.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

//! The session's log (the core log before a session is set).
void CalcLogInfo(std::string_view text);
void CalcLogWarn(std::string_view text);
void CalcLogError(std::string_view text);

enum class TPolicyFamily { Promotion, Quantity, Money, Discount, Timeslot };

//! The kind text of a family in the once-per-member keys: "PolicyPromotion", "PolicyQuantity",
//! "PromotionMoney", "PolicyDiscount", "PolicyTimeslot".
const char *OnceKindOf(TPolicyFamily family);

//! "now" taken once for a whole routine, so that one recalculation never sees two minutes.
struct TPolicyNow
{
    core::TDateTime Now;
    core::TDateTime Today;
    int IsoWeekday = 1;
    //! The tenant's alternative rule for repeating periods.
    bool AlternativePeriodRule = false;

    //! From the session's clock.
    static TPolicyNow Take();
    static TPolicyNow At(core::TDateTime now, bool alternativePeriodRule = false);
};

//! While one lives, TPolicyNow::Take() on its thread gives the moment it was made: a walk over
//! all the lines of an order judges every policy at the same instant (and reads the clock and
//! the tenant's rule once). A hold made inside another keeps the outer one's moment.
class TPolicyNowHold
{
public:
    TPolicyNowHold();
    ~TPolicyNowHold();
    TPolicyNowHold(const TPolicyNowHold &) = delete;
    TPolicyNowHold &operator=(const TPolicyNowHold &) = delete;

private:
    TPolicyNow m_now;
    const TPolicyNow *m_outer = nullptr;
};

//! The fields of one policy that the shared tests read. Texts and arrays point into the record.
struct TPolicyTerms
{
    TPolicyFamily Family = TPolicyFamily::Promotion;
    const std::string *No = nullptr;
    core::TDateTime DateFrom;
    core::TDateTime DateTo;
    //! Not read for time slots (their details hold the window).
    core::TDateTime TimeFrom;
    core::TDateTime TimeTo;
    //! Null: the family has no repetition.
    const std::string *RepeatType = nullptr;
    core::TDateTime RepeatStart;
    core::TDateTime RepeatEnd;
    //! Monday to Sunday (not time slots).
    std::array<bool, 7> Weekdays{};
    //! Time slots: seven characters, Monday first, "1" for an active day; empty every day.
    const std::string *WeekText = nullptr;
    const std::string *ExceptionDays = nullptr;
    bool CardOnly = false;
    bool CardOnce = false;
    const std::string *LevelIds = nullptr;
    const model::TCardTypeArray *CardTypes = nullptr;
    //! Null for the families without exception items.
    const model::TObjectMapArray *ExceptItems = nullptr;
    //! Null for time slots.
    const std::string *TemplateNos = nullptr;

    bool HasLevelIds() const { return LevelIds && !LevelIds->empty(); }
    bool HasCardTypes() const;
};

TPolicyTerms TermsOf(const model::TPolicyPromotion &policy);
TPolicyTerms TermsOf(const model::TPolicyPromotionQuantity &policy);
TPolicyTerms TermsOf(const model::TPolicyPromotionMoney &policy);
TPolicyTerms TermsOf(const model::TPolicyDiscount &policy);
TPolicyTerms TermsOf(const model::TPolicyTimeslot &policy);

//! The member of an order as the tests see it.
struct TOrderMember
{
    int CardType = 0;
    std::int64_t CustomerLevel = 0;
    int CardUserNum = 0;
    std::string CustomerId;

    //! A customer id or a card user number: someone the promotions can tell apart.
    bool Present() const { return !CustomerId.empty() || CardUserNum != 0; }
    std::string CardUserText() const;
    static TOrderMember Of(const model::TPosOrder &order);
};

// --- running now --------------------------------------------------------------------------

bool IsNotPolicyExceptionDay(std::string_view exceptionDays, const TPolicyNow &now);
bool IsPolicyWeekdayActive(const std::array<bool, 7> &mondayToSunday, const TPolicyNow &now);
//! Time slots: empty runs every day, else the character of today must be "1".
bool IsWeekTextActive(std::string_view weekText, const TPolicyNow &now);
//! Today in the date range and the time of day in the window.
bool IsPolicyDateTimeValid(core::TDateTime dateFrom,
                           core::TDateTime dateTo,
                           core::TDateTime timeFrom,
                           core::TDateTime timeTo,
                           const TPolicyNow &now);
//! The date test of the family, the time window (not for time slots), the weekday and the
//! exception days, in that order.
bool IsPolicyRunning(const TPolicyTerms &terms, const TPolicyNow &now);
//! The same without the exception days.
bool IsPolicyRunningAnyDay(const TPolicyTerms &terms, const TPolicyNow &now);

// --- members --------------------------------------------------------------------------------

//! Whether the level-id text (comma list) holds the level as decimal text.
bool LevelIdsContain(std::string_view levelIds, std::int64_t level);
bool LevelIdsContain(std::string_view levelIds, std::string_view levelText);
//! Whether the array holds a card type of that code.
bool CardTypesContain(const model::TCardTypeArray *cardTypes, int cardTypeCode);

//! The member matrix of a members-only policy, first matching row deciding: the card-payment
//! discount of the card type, then the card parameter's consume-discount type. A policy open to
//! everybody passes; a members-only one never passes without a member on the order.
bool PassesMemberMatrix(const TPolicyTerms &terms, const TOrderMember &member);
//! The member test for callers holding the member data themselves; false without a card type
//! and a level, and for a consume-discount type other than the two.
bool IsMemberConditionMet(int cardTypeCode,
                          std::string_view levelIds,
                          const model::TCardTypeArray *cardTypes,
                          std::int64_t customerLevel);
//! Whether a members-only policy with its once flag has been used by the order's member, by
//! the key the matrix chooses. False for other policies.
bool IsOncePerMemberUsed(const TPolicyTerms &terms, const TOrderMember &member);
//! Member matrix, then the once-per-member test.
bool IsOpenToMember(const TPolicyTerms &terms, const TOrderMember &member);

// --- items ----------------------------------------------------------------------------------

//! Whether the item (and grade) is one of the policy's exception items: by the exception map
//! (grade 0 excluded by any entry of its item) or by an "EXCEPT_ITEM" template of the numbers
//! (one number or a comma list).
bool IsItemInPolicyItems(const model::TObjectMapArray *exceptItems,
                         std::string_view templateNos,
                         int itemNum,
                         std::int64_t gradeNum);
//! Whether the item is in an "EXCEPT_ITEM" template of the numbers.
bool IsItemInExceptTemplates(std::string_view templateNos, int itemNum, std::int64_t gradeNum);
//! Whether an item list holds the item with grade 0 or the same grade.
bool ItemListNames(const model::TPosItemArray *items, int itemNum, std::int64_t gradeNum);
//! Whether the comma list holds the code.
bool CommaListContains(std::string_view list, std::string_view code);

//! Whether a line of the item counts for the money reward (by its assigned type).
bool IsItemInMoneyRewardScope(const model::TPolicyPromotionMoney &policy, int itemNum, std::int64_t gradeNum);
//! Whether a line of the item takes no part in the discount policy.
bool IsExcludedFromDiscount(const model::TPolicyDiscount &policy, int itemNum, std::int64_t gradeNum);

//! Whether the line already carries a promotion.
bool HasLinePromotion(const model::TPosOrderDetail &line);
//! The till closes discounts (CloseAllowPosDiscountRule exactly 1) and the item takes none.
bool IsDiscountClosedForItem(const model::TPosItem &item, std::int64_t gradeNum);
//! The till leaves discounts open (rule 0 or less) or the item takes them.
bool IsDiscountOpenForItem(const model::TPosItem &item, std::int64_t gradeNum);

} // namespace calc
