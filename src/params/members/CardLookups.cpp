/*
 * Answers questions about card types, limits, points, member levels and cards found by their
 * printed number. The getters fetch the tenant's lists through the session cache, the finders walk
 * these lists, and the per-type answers build on the finders, with a fallback when the type is
 * unknown. Some getters report a load error and answer null or an empty list, others let it reach
 * the caller, so a new caller has to check which kind it uses. Cards by printed number come from
 * the remote call instead, and the caller gets its own copy of the one chosen.
 */
#include "params/members/CardLookups.h"

#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "localdb/cards/LocalVipLevelOfflineService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemRules.h"
#include "params/members/CardRemote.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/ErrorBox.h"
#include "params/members/MemberCentre.h"
#include "params/promotions/PolicyPredicates.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/points.h"

#include <cmath>
#include <exception>
#include <vector>

namespace params {

namespace {

//! The card type code of the electronic card, which has no card type of its own.
constexpr int kElectronicCardType = 99;
//! The card type code that counts as enabled and point-earning for the wildcard tenants.
constexpr int kWildcardCardType = -2;

bool TenantIn(const char *list)
{
    ISessionState &session = Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

template <class TElement, class TArray>
std::shared_ptr<const TElement> Alias(const std::shared_ptr<const TArray> &list, const TElement *e)
{
    // The aliasing constructor: the result points to the element but shares ownership of the whole
    // list, so the element stays valid while a caller holds it, even if the cache lets go of the
    // list.
    return std::shared_ptr<const TElement>(list, e);
}

//! The first element of the list the match accepts, sharing the list; null when none.
template <class TElement, class TArray, class Match>
std::shared_ptr<const TElement> FirstOf(const std::shared_ptr<const TArray> &list, Match &&match)
{
    // A list that failed to load reads the same as a list without a match; callers of the finders
    // cannot tell the two apart.
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        const TElement *element = list->GetItems(i);
        if (element && match(*element))
            return Alias(list, element);
    }
    return nullptr;
}

std::shared_ptr<model::TBranchCardParam> BranchCardParam()
{
    TCachedLists *lists = Session().CachedLists();
    return lists ? lists->GetBranchCardParam() : nullptr;
}

} // namespace

// --- cached getters ------------------------------------------------------------------------

std::shared_ptr<const model::TCardTypeArray> GetCardTypes()
{
    // One memo per getter, created on the first call and shared by later ones; the language makes
    // that first creation thread-safe.
    static cache::TKeyMemo memo{cachekey::CardTypes};
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TCardTypeArray>(session.Cache(), memo, [&] {
            return localdb::CreateCardParameterService()->LoadCardType(session.BookCode());
        });
    } catch (const std::exception &e) {
        // After this error the finder treats card types as unknown, and the answers differ by
        // question: IsCardTypeAppliedToBranch says true, while IsCardTypeSupportDeposit says
        // false.
        ShowMemberError("GetCardTypes错误[%s]", e.what());
        return nullptr;
    }
}

// The parameters as loaded, without the promotion's override and without catching errors;
// GetCardParameter adds both.
std::shared_ptr<const model::TCardParameter> ReadCardParameter()
{
    static cache::TKeyMemo memo{cachekey::CardParameter};
    ISessionState &session = Session();
    return cache::GetSingle<model::TCardParameterArray, model::TCardParameter>(session.Cache(), memo, [&] {
        return localdb::CreateCardParameterService()->LoadCardPara(session.BookCode());
    });
}

std::shared_ptr<const model::TCardParameter> GetCardParameter()
{
    std::shared_ptr<const model::TCardParameter> parameter;
    try {
        parameter = ReadCardParameter();
    } catch (const std::exception &e) {
        ShowMemberError("C_BOOK_RESOURCE_CARD_PARA错误[%s]", e.what());
        return nullptr;
    }
    // A promotion that disables payment discounts makes the card-payment discount go by the
    // card type, for as long as it runs: the record handed out says so, the cached one keeps
    // the document's own value for when the promotion ends.
    if (parameter && parameter->EnableCardPayDiscount
        && TenantIn(config::tenantlist::CardPayDiscount) && IsPayDiscountDisabledByPromotion(0)) {
        // The record is shared with the cache and const, so the override goes into a private copy;
        // writing to the shared one would outlast the promotion.
        auto copy = parameter->Clone();
        auto forced = std::shared_ptr<model::TCardParameter>(
            static_cast<model::TCardParameter *>(copy.release()));
        forced->CardConsumeDiscountType = "储值卡类型";
        return forced;
    }
    return parameter;
}

std::shared_ptr<const model::TDepositPresentArray> GetDepositPresent()
{
    static cache::TKeyMemo memo{cachekey::DepositPresents};
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TDepositPresentArray>(session.Cache(), memo, [&] {
            return localdb::CreateCardParameterService()->LoadDepositPresend(session.BookCode());
        });
    } catch (const std::exception &e) {
        ShowMemberError("GetDepositPresent错误[%s]", e.what());
        return nullptr;
    }
}

std::shared_ptr<const model::TPointExchangeArray> GetPointExchanges()
{
    static cache::TKeyMemo memo{cachekey::PointExchanges};
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TPointExchangeArray>(session.Cache(), memo, [&] {
            return localdb::CreateCardParameterService()->LoadPointExchange(session.BookCode());
        });
    } catch (const std::exception &e) {
        ShowMemberError("C_BOOK_RESOURCE_POINT_GOODS错误[%s]", e.what());
        // Empty instead of null after an error, so the caller sees a list with no exchanges,
        // whereas GetDepositPresent answers null in the same case.
        return std::make_shared<const model::TPointExchangeArray>();
    }
}

std::shared_ptr<const model::TVipLevelOfflineArray> GetVipLevelOffices()
{
    static cache::TKeyMemo memo{cachekey::VipLevelOffices};
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TVipLevelOfflineArray>(session.Cache(), memo, [&] {
            Session().Log().LogInfo("开始查询会员等级");
            auto levels = localdb::TLocalVipLevelOfflineService().FindAll(session.BookCode());
            Session().Log().LogInfo("查询会员等级VIPLEVEL");
            // Null and empty are logged apart: a list with no levels gives a count of 0, a missing
            // list gives the warning.
            if (levels)
                Session().Log().LogInfo("VipLevel_Count:" + std::to_string(levels->Count()));
            else
                Session().Log().LogWarn("VipLevel is null");
            return levels;
        });
    } catch (const std::exception &e) {
        ShowMemberError("GetVipLevelOffices错误[%s]", e.what());
        return nullptr;
    }
}

std::shared_ptr<const model::TVipPointRuleArray> GetVipPointRules()
{
    static cache::TKeyMemo memo{cachekey::VipPointRules};
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TVipPointRuleArray>(session.Cache(), memo, [&] {
            auto rules = localdb::NewLocalService<services::IVipPointRuleService>()->FindAll(session.BookCode());
            if (rules)
                Session().Log().LogInfo("VipPoint_Count:" + std::to_string(rules->Count()));
            else
                Session().Log().LogWarn("VipPoint is null");
            return rules;
        });
    } catch (const std::exception &e) {
        ShowMemberError("GetVipPointRules错误[%s]", e.what());
        return nullptr;
    }
}

// Nothing is caught here, so an error raised while asking the member centre passes through this
// getter and FindCustomerLevel to the caller.
std::shared_ptr<const model::TCustomerLevelArray> GetCustomerLevels()
{
    static cache::TKeyMemo memo{cachekey::CustomerLevels};
    ISessionState &session = Session();
    return cache::GetList<model::TCustomerLevelArray>(session.Cache(), memo, [&] {
        return NewMemberCentre()->FindCustomerLevels(session.BookCode());
    });
}

// Errors pass through here as well, and on through FindGiftCardType to whoever checks a gift
// card's scope.
std::shared_ptr<const model::TGiftCardTypeArray> GetGiftCardTypes()
{
    static cache::TKeyMemo memo{cachekey::GiftCardTypes};
    ISessionState &session = Session();
    return cache::GetList<model::TGiftCardTypeArray>(session.Cache(), memo, [&] {
        return NewMemberCentre()->FindGiftCardTypes(session.BookCode());
    });
}

// --- finders -------------------------------------------------------------------------------

std::shared_ptr<const model::TCardType> FindCardType(int cardTypeCode)
{
    return FirstOf<model::TCardType>(GetCardTypes(), [&](const model::TCardType &type) {
        return type.CardTypeCode == cardTypeCode;
    });
}

std::shared_ptr<const model::TDepositPresent> FindDepositPresent(const std::string &presentCode)
{
    return FirstOf<model::TDepositPresent>(
        GetDepositPresent(),
        [&](const model::TDepositPresent &present) { return present.PresentCode == presentCode; });
}

// The id is turned into text and compared, not the text into a number: "7" finds level 7, "007"
// finds nothing, and a text that is no number needs no special handling.
std::shared_ptr<const model::TVipLevelOffline> FindVipLevelOffline(const std::string &idText)
{
    try {
        return FirstOf<model::TVipLevelOffline>(
            GetVipLevelOffices(), [&](const model::TVipLevelOffline &level) {
                return std::to_string(level.VipLevelOfflineId) == idText;
            });
    } catch (const std::exception &e) {
        ShowMemberError("FindVipLevelOffline错误[%s]", e.what());
        return nullptr;
    }
}

std::shared_ptr<const model::TVipPointRule> FindVipPointRule(const std::string &idText)
{
    try {
        return FirstOf<model::TVipPointRule>(GetVipPointRules(), [&](const model::TVipPointRule &rule) {
            return std::to_string(rule.RuleId) == idText;
        });
    } catch (const std::exception &e) {
        ShowMemberError("FindVipPointRule错误[%s]", e.what());
        return nullptr;
    }
}

// Goes from the level to its rule in two steps: level id "5" with RuleId 12 leads to the point
// rule 12. The answer is null when either the level or the rule is not found.
std::shared_ptr<const model::TVipPointRule> FindVipPointRuleByCustomerLevel(const std::string &levelIdText)
{
    try {
        const auto level = FindVipLevelOffline(levelIdText);
        if (!level)
            return nullptr;
        return FirstOf<model::TVipPointRule>(GetVipPointRules(), [&](const model::TVipPointRule &rule) {
            return rule.RuleId == level->RuleId;
        });
    } catch (const std::exception &e) {
        ShowMemberError("FindVipPointRuleByCustomerLevel错误[%s]", e.what());
        return nullptr;
    }
}

std::shared_ptr<const model::TCustomerLevel> FindCustomerLevel(const std::string &idText)
{
    return FirstOf<model::TCustomerLevel>(
        GetCustomerLevels(), [&](const model::TCustomerLevel &level) {
            return std::to_string(level.CustomerLevelId) == idText;
        });
}

std::shared_ptr<const model::TGiftCardType> FindGiftCardType(const std::string &cardTypeId)
{
    return FirstOf<model::TGiftCardType>(
        GetGiftCardTypes(), [&](const model::TGiftCardType &type) { return type.CardTypeId == cardTypeId; });
}

// --- per-card-type answers -----------------------------------------------------------------

bool IsCardTypeSupportPoint(int cardTypeCode)
{
    // Answered before the lookup, because the code -2 must pass for these tenants whether or not a
    // card type with that code exists.
    if (cardTypeCode == kWildcardCardType && TenantIn(config::tenantlist::AnyCardType))
        return true;
    auto type = FindCardType(cardTypeCode);
    return type && type->SupportPoint;
}

bool IsCardTypeSupportDeposit(int cardTypeCode)
{
    auto type = FindCardType(cardTypeCode);
    return type && type->SupportDeposit;
}

bool IsCardTypeEnabled(int cardTypeCode)
{
    if (cardTypeCode == kWildcardCardType && TenantIn(config::tenantlist::AnyCardType))
        return true;
    auto type = FindCardType(cardTypeCode);
    return type && type->CardTypeEnabled;
}

bool IsCardTypePosDeliverEnabled(int cardTypeCode)
{
    auto type = FindCardType(cardTypeCode);
    return type && type->EnablePosDeliverCard;
}

// A known type decides alone through its permanent flag; only an unknown type falls back to the
// card parameters, and without those the answer is no deadline.
bool IsCardTypeWithDeadline(int cardTypeCode)
{
    if (auto type = FindCardType(cardTypeCode))
        return !type->DefaultPermanent;
    auto parameter = GetCardParameter();
    return parameter && parameter->EnableCardDeadline;
}

std::string GetCardTypeName(int cardTypeCode)
{
    try {
        // The list is asked first, so a card type the tenant defined with code 99 shows its own
        // name and the fixed text serves only when there is none.
        if (auto type = FindCardType(cardTypeCode))
            return type->CardTypeName;
        if (cardTypeCode == kElectronicCardType)
            return "电子卡";
        return "未知卡类型";
    } catch (const std::exception &e) {
        ShowMemberError("GetCardTypeName错误[%s]", e.what());
        return {};
    }
}

// Gives the end date of a card from its type's number of days. An unknown type or an error gives
// the zero date, and a permanent type the fixed date in 2100, so callers must treat zero as no
// answer and not as a real day.
core::TDateTime GetCardDefaultDate(int cardTypeCode, core::TDateTime start)
{
    try {
        auto type = FindCardType(cardTypeCode);
        if (!type)
            return core::TDateTime(0);
        if (type->DefaultPermanent)
            return core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0);
        // A start not after today's midnight counts as that midnight; a start later today (the
        // moment of the issue) keeps its time.
        const core::TDateTime today = core::DateOf(Session().Now());
        // With 30 days, a start today at 14:00 ends at 14:00 thirty days on; a start last week is
        // moved to today's midnight first and ends at midnight thirty days from today.
        if (start <= today)
            start = today;
        return core::IncDay(start, type->DefaultDays);
    } catch (const std::exception &e) {
        ShowMemberError("GetCardDefaultDate错误[%s]", e.what());
        return core::TDateTime(0);
    }
}

double GetCardConsumeLimit(int cardTypeCode)
{
    auto sale = GetPosSaleParam();
    // This sale parameter switches the limit off for all card types, so it is tested before any
    // type is looked up.
    if (sale && sale->EnablePresentMoneyPayRate)
        return 0;
    // A known type's limit is final: a value of 0.001 or less becomes 0 and does not fall through
    // to the card parameters below.
    if (auto type = FindCardType(cardTypeCode))
        return type->ConsumeLimit > 0.001 ? type->ConsumeLimit : 0;
    auto parameter = GetCardParameter();
    return parameter ? parameter->ConsumeLimit : 0;
}

// Amounts smaller than 1 in size count as not set: 0.5 gives 0 and 20 gives 20. The size is tested
// without its sign, so -5 comes back as -5.
double GetCardDepositBasic(int cardTypeCode)
{
    auto type = FindCardType(cardTypeCode);
    return type && std::fabs(type->DepositBasic) >= 1 ? type->DepositBasic : 0;
}

// The branch's own limit wins when it is above 0.001; otherwise the card parameters decide, and
// without them the answer is 0.
double GetDepositTerminalLimit()
{
    auto branch = BranchCardParam();
    if (branch && branch->DepositTerminalLimit > 0.001)
        return branch->DepositTerminalLimit;
    auto parameter = GetCardParameter();
    return parameter ? parameter->DepositTerminalLimit : 0;
}

// The branch limit goes before the type's. If neither applies the answer is 0; the general limit
// of the card parameters is not used here, in contrast to GetDepositTerminalLimit.
double GetCardTypeDepositTerminalLimit(int cardTypeCode)
{
    auto branch = BranchCardParam();
    if (branch && branch->DepositTerminalLimit > 0.001)
        return branch->DepositTerminalLimit;
    if (cardTypeCode > 0)
        if (auto type = FindCardType(cardTypeCode))
            return type->DepositTerminalLimit;
    return 0;
}

double GetCardTypeDepositLimit(int cardTypeCode)
{
    if (cardTypeCode > 0)
        if (auto type = FindCardType(cardTypeCode))
            return type->DepositLimit;
    return 0;
}

double GetCardBalanceLimit()
{
    auto branch = CurrentBranch();
    // Anything up to 0.009, less than one cent, counts as not set for the branch; a limit of 0.01
    // already wins over the card parameters.
    if (branch && branch->BranchCardBalanceLimit > 0.009)
        return branch->BranchCardBalanceLimit;
    auto parameter = GetCardParameter();
    return parameter ? parameter->BalanceLimit : 0;
}

double GetCardTypeBalanceLimit(int cardTypeCode)
{
    // A known type's limit is returned as it stands, also when it is 0; the branch and general
    // limits are asked only for an unknown type or a code of 0 or below.
    if (cardTypeCode > 0)
        if (auto type = FindCardType(cardTypeCode))
            return type->BalanceLimit;
    return GetCardBalanceLimit();
}

// Restricts only when there is something to restrict by: an unknown type and a type with no
// applied branches are both accepted, otherwise the session's branch must be in the list.
bool IsCardTypeAppliedToBranch(int cardTypeCode)
{
    auto type = FindCardType(cardTypeCode);
    if (!type)
        return true;
    const model::TAppliedBranchArray *branches = type->PeekAppliedBranchs();
    if (!branches || branches->Count() == 0)
        return true;
    const int till = Session().BranchNum();
    for (int i = 0; i < branches->Count(); ++i)
        if (branches->GetItems(i)->AppliedBranchNum == till)
            return true;
    return false;
}

bool IsCardUsableInBranch(int issuingBranch, int cardTypeCode)
{
    return IsCardUsableAtBranch(issuingBranch, Session().BranchNum(), cardTypeCode);
}

// Decides by the first rule that applies, so the order matters: special issuing numbers, the
// type's issue-branch-only flag, the member centre's sharing switch, the type's applied branches,
// and last the issuing branch itself or its entry among the sharing branches.
bool IsCardUsableAtBranch(int issuingBranch, int usingBranch, int cardTypeCode)
{
    constexpr int kBeyondBranches = 1000000;
    // Issuing number 0 and numbers beyond one million on either side pass for any branch; exactly
    // 1000000 does not and goes through the rules below.
    if (issuingBranch == 0 || issuingBranch > kBeyondBranches || issuingBranch < -kBeyondBranches)
        return true;
    if (issuingBranch == kWildcardCardType && TenantIn(config::tenantlist::AnyCardType))
        return true;
    const auto type = FindCardType(cardTypeCode);
    // An unknown type refuses the card here, although IsCardTypeAppliedToBranch accepts one, so
    // the two functions cannot stand in for each other.
    if (!type)
        return false;
    // Placed above the sharing switch, so that a card bound to its issuing branch stays bound even
    // when the member centre shares cards between branches.
    if (type->DeliverBranchOnly)
        return issuingBranch == usingBranch;
    // Without a prompt the member-centre parameters cannot be asked for, and the decision falls to
    // the branch lists. With sharing on, the applied branches below are not consulted at all.
    if (core::IPrompt *prompt = MemberPrompt()) {
        const auto crm = GetCrmMemberParam(*prompt);
        if (crm && crm->CardBranchShare)
            return true;
    }
    // A filled list can only refuse: being listed is not yet enough. A card issued by branch 3 and
    // used at 5 with the list 5, 6 gets past this point, but still needs branch 3 among the
    // sharing branches. A card used at its own branch is refused when that branch is not listed.
    if (const model::TAppliedBranchArray *branches = type->PeekAppliedBranchs(); branches && branches->Count() > 0) {
        bool applied = false;
        for (int i = 0; i < branches->Count() && !applied; ++i)
            applied = branches->GetItems(i)->AppliedBranchNum == usingBranch;
        if (!applied)
            return false;
    }
    if (issuingBranch == usingBranch)
        return true;
    TCachedLists *lists = Session().CachedLists();
    return lists && lists->IsCardShareBranch(std::to_string(issuingBranch));
}

// --- card parameter switches and code texts ------------------------------------------------

bool IsCardChangeMigrateToCustomer()
{
    auto parameter = GetCardParameter();
    return parameter && parameter->CardChangeMigrateToCustomer;
}

// Two switches can answer: the card parameters' own while the change stays on the card, the member
// centre's once it has moved to the customer. In the second case a missing prompt or missing
// parameters mean disabled.
bool IsCardChangeEnabled()
{
    auto parameter = GetCardParameter();
    if (!parameter)
        return false;
    if (!parameter->CardChangeMigrateToCustomer)
        return parameter->EnableCardChange;
    // The change wallet is the member's: the member centre's switch decides.
    core::IPrompt *prompt = MemberPrompt();
    if (!prompt) {
        Session().Log().LogError("IsCardChangeEnabled: no prompt for the member-centre parameters");
        return false;
    }
    auto crm = GetCrmMemberParam(*prompt);
    return crm && crm->EnableCoinWallet;
}

bool IsCardReaderInputOnly()
{
    auto parameter = GetCardParameter();
    if (!parameter)
        return false;
    // With the newer input mode on, only CardInputUsePrint counts, in reverse: set gives false,
    // clear gives true. IDCardInputByHand matters only while that mode is off.
    if (parameter->EnableNewCardInputAndSettle)
        return !parameter->CardInputUsePrint;
    return parameter->IDCardInputByHand;
}

std::string GetDepositWxMark()
{
    auto parameter = GetCardParameter();
    return parameter && parameter->isDepositWx ? "EMPTY" : "";
}

std::string GetDepositSourceName(int code)
{
    if (code == 1 || code == 3)
        return "POS存款";
    if (code == 2)
        return "线上存款";
    return "未知";
}

std::string GetConsumeSourceName(int code)
{
    if (code == 1 || code == 3)
        return "POS消费";
    if (code == 2)
        return "线上消费";
    return "未知";
}

std::string FormatReplaceCardText(const model::TReplaceCard &replacement)
{
    return core::Format("[原卡号=%s|新卡号=%s]", replacement.ReplaceCardOldPrintedNum,
                        replacement.ReplaceCardNewPrintedNum);
}

// --- printed card numbers and names ----------------------------------------------------------

namespace {

//! The byte offsets where the UTF-8 characters of the text start.
std::vector<std::size_t> CharStarts(const std::string &text)
{
    std::vector<std::size_t> starts;
    // UTF-8 continuation bytes have the top bits 10, and every other byte starts a character. The
    // text "会员" takes six bytes and gives the starts 0 and 3.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

} // namespace

// --- cards by printed number ----------------------------------------------------------------

namespace {

constexpr const char *kSamePrintedNumText = "相同表面卡号存在多张会员卡，请先核实！";

std::unique_ptr<model::TCardUser> CopyOfCardUser(const model::TCardUser &card)
{
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card.Clone().release()));
}

//! The tenant's cards of the printed number that pass `keep`, in the server's order.
template <typename Keep>
std::vector<const model::TCardUser *> CardsOfPrintedNum(const model::TCardUserArray &cards, Keep keep)
{
    // The pointers refer into the array passed in, so the caller has to keep that array until it
    // has copied the card it wants.
    std::vector<const model::TCardUser *> kept;
    for (int i = 0; i < cards.Count(); ++i)
        if (const model::TCardUser *card = cards.GetItems(i); card && !IsCardUserRecycled(*card) && keep(*card))
            kept.push_back(card);
    return kept;
}

// Earlier times come first and equal times give 0, using only the less-than operator; the date and
// time comparisons further down all rest on this order.
int CompareTimes(core::TDateTime a, core::TDateTime b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Tests bit 8 and not the whole code, so 8 and 11 are recycled and 3 is not. A card without a
// state counts as not recycled and stays in the searches by printed number.
bool IsCardUserRecycled(const model::TCardUser &card)
{
    const model::TState *state = card.PeekCardUserState();
    return state && (state->Code & 8) != 0;
}

// Recycled cards are left out before counting, so an old recycled card does not clash with its
// successor. Any non-empty text in the second argument turns a duplicate into an exception; with
// an empty one the first card in the server's order is taken.
std::unique_ptr<model::TCardUser> FindCardUserByPrintedNum(const std::string &printedNum, const std::string &strict)
{
    const auto cards = RemoteFindCardUsersByPrintedNum(Session().BookCode(), printedNum);
    const auto kept = CardsOfPrintedNum(*cards, [](const model::TCardUser &) { return true; });
    if (kept.empty())
        return nullptr;
    if (kept.size() > 1 && !strict.empty())
        throw core::Exception(kSamePrintedNumText);
    // A copy, because the array that owns the card is destroyed when this function returns.
    return CopyOfCardUser(*kept.front());
}

// Wants the physical number to match exactly and answers null otherwise, without an exception;
// several matches give the first one.
std::unique_ptr<model::TCardUser> FindCardUserByPrintedNumPhysical(const std::string &printedNum,
                                                                   const std::string &physicalNum)
{
    const auto cards = RemoteFindCardUsersByPrintedNum(Session().BookCode(), printedNum);
    const auto kept = CardsOfPrintedNum(
        *cards, [&](const model::TCardUser &card) { return card.CardUserPhysicalNum == physicalNum; });
    return kept.empty() ? nullptr : CopyOfCardUser(*kept.front());
}

// Ends in one of three ways: a copy of the card, null when no card was found and no physical
// number was given, or an exception for a failed physical check, a duplicate or a card that is not
// electronic. Callers have to handle both null and the exception.
std::unique_ptr<model::TCardUser> ReadCardUserByPrintedNum(const std::string &printedNum,
                                                           const std::string &physicalNum,
                                                           const std::string &mode)
{
    const auto cards = RemoteFindCardUsersByPrintedNum(Session().BookCode(), printedNum);
    // A physical number that is empty after trimming counts as not given, and then the filter
    // below keeps each card that is not recycled.
    const std::string physical(core::TrimControl(physicalNum));
    const auto kept = CardsOfPrintedNum(*cards, [&](const model::TCardUser &card) {
        // The last alternative accepts a record whose physical number equals its printed number,
        // whatever number was passed in, since such a record holds no separate physical number to
        // compare with.
        return physical.empty() || card.CardUserPhysicalNum == physicalNum
               || card.CardUserPhysicalNum == card.CardUserPrintedNum;
    });
    if (kept.empty()) {
        // With a physical number given, finding nothing is an error that tells the cashier to
        // recycle the card; without one it simply means no such card. The log masks the numbers
        // while the exception names the printed one in full.
        if (!physical.empty()) {
            Session().Log().LogInfo(core::Format("卡[%s]物理卡号[%s]校验失败，可能已换新卡，建议回收此卡！",
                                                 core::MaskPaymentCode(printedNum), core::MaskPaymentCode(physicalNum)));
            throw core::Exception(core::Format("卡[%s]物理卡号校验失败，可能已换新卡，建议回收此卡！", printedNum));
        }
        return nullptr;
    }
    // Tested before the medium, so duplicates are reported even when the first of them is not an
    // electronic card.
    if (kept.size() > 1 && !mode.empty())
        throw core::Exception(kSamePrintedNumText);
    const model::TCardUser &card = *kept.front();
    // The mode "挂单重新读取卡" lifts the rule that the card must be electronic. Being a non-empty mode,
    // it still refuses duplicates in the test above.
    if (mode != "挂单重新读取卡" && card.CardUserStorage != "电子卡") {
        Session().Log().LogInfo(core::Format("卡[%s]非电子卡，查询无效！", core::MaskPaymentCode(printedNum)));
        throw core::Exception(core::Format("卡[%s]非电子卡，查询无效！", printedNum));
    }
    return CopyOfCardUser(card);
}

// Looks for an apostrophe, a vertical bar or a double quote in nine text fields of the card. The
// output argument is written only when one is found.
bool CheckCardUserTextChars(const model::TCardUser &card, std::string &found)
{
    const std::string *texts[] = {&card.CardUserTips,  &card.CardUserCustName,   &card.CardUserAddress,
                                  &card.CardUserCustSex, &card.CardUserMemo,     &card.CardUserPhone,
                                  &card.CardUserPrintedNum, &card.CardUserEmail, &card.CardUserFirm};
    // The characters form the outer loop, so an apostrophe in the last field is reported before a
    // vertical bar in the first one.
    for (const char c : {'\'', '|', '"'})
        for (const std::string *text : texts)
            if (text->find(c) != std::string::npos) {
                found = std::string(1, c);
                return false;
            }
    return true;
}

int CompareCardDepositByDate(const model::TCardDeposit &a, const model::TCardDeposit &b)
{
    return CompareTimes(a.DepositDate, b.DepositDate);
}
int CompareCardConsumeByDate(const model::TCardConsume &a, const model::TCardConsume &b)
{
    return CompareTimes(a.ConsumeDate, b.ConsumeDate);
}
int CompareConsumePointByDate(const model::TConsumePoint &a, const model::TConsumePoint &b)
{
    return CompareTimes(a.ConsumePointDate, b.ConsumePointDate);
}
int CompareReplaceCardByTime(const model::TReplaceCard &a, const model::TReplaceCard &b)
{
    return CompareTimes(a.ReplaceCardOperateTime, b.ReplaceCardOperateTime);
}
int CompareRelatCardByTime(const model::TRelatCard &a, const model::TRelatCard &b)
{
    return CompareTimes(a.RelatCardOperateTime, b.RelatCardOperateTime);
}
int CompareCardLossByTime(const model::TCardLoss &a, const model::TCardLoss &b)
{
    return CompareTimes(a.CardLossOperateTime, b.CardLossOperateTime);
}
int CompareCardUserRegisterByDate(const model::TCardUserRegister &a, const model::TCardUserRegister &b)
{
    return CompareTimes(a.CardUserRegisterDate, b.CardUserRegisterDate);
}
int CompareCardUserLogByTime(const model::TCardUserLog &a, const model::TCardUserLog &b)
{
    return CompareTimes(a.CardUserLogTime, b.CardUserLogTime);
}

// Works on characters and not on bytes, so a multi-byte character is never cut in half. An empty
// text stays empty.
std::string MaskMiddleThree(const std::string &text)
{
    if (text.empty())
        return {};
    const std::vector<std::size_t> starts = CharStarts(text);
    const std::size_t length = starts.size();
    // Up to three characters give the same three stars, so the result does not reveal how short
    // the text was.
    if (length <= 3)
        return "***";
    // Integer division puts the odd character on the right: "ABCDEFGHIJK" has 11 characters, keeps
    // 4 on the left, resumes at index 7 and gives "ABCD***HIJK", while "ABCD" keeps none on the
    // left and gives "***D". From four characters on, the right index always lies inside the text.
    const std::size_t keepLeft = (length - 3) / 2;
    const std::size_t rightFrom = keepLeft + 3;
    return text.substr(0, starts[keepLeft]) + "***" + text.substr(starts[rightFrom]);
}

bool IsMaskOnAssistScreen()
{
    // the places the masking applies are the places the promotion tips go
    return IsPromotionTipOnAssistScreen();
}

std::string GetLeadingChar(const std::string &text)
{
    const std::vector<std::size_t> starts = CharStarts(text);
    if (starts.empty())
        return {};
    // The second start marks the end of the first character: "会员" is cut at byte 3 and gives "会".
    // With one start only, the whole text is that character.
    return text.substr(0, starts.size() > 1 ? starts[1] : text.size());
}

} // namespace params
