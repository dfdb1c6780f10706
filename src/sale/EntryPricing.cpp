// Pricing a line at entry: the entry price for the order's client and member, the new line,
// and the entry-time promotions of one line (special price with its member and bill limits,
// time slot, over-quantity price, present), and the re-pricing of every line.
#include "sale/SaleScreenModel.h"

#include "calc/CalcSession.h"
#include "calc/LineMoney.h"
#include "calc/LineMoneyRules.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/items/SaleStock.h"
#include "calc/members/ConsumeDiscount.h"
#include "calc/members/ItemPriceBounds.h"
#include "calc/members/MemberRepricing.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/SpecialPrices.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "model/StateOps.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPrices.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <optional>

namespace sale {

namespace {

// A line without a state object counts as not being a sale line. ApplySpecialPrice relies on this
// to leave alone the lines whose state lacks the sale state.
bool IsSaleLine(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state && model::StateContains(*state, model::PosOrderDetailStateSale());
}

// The caller owns the record. Null covers an order without a client as well as a lookup that
// failed, so callers simply go on with the other prices.
std::unique_ptr<model::TStoreItemClient> AgreedPrice(const model::TPosOrder &order, int itemNum)
{
    const model::TPosClient *client = order.PeekPosClient();
    // A client object with an empty ClientFid counts as no client, the same test GetMemberPrice
    // makes before it reads the client's level and rate.
    if (!client || client->ClientFid.empty())
        return nullptr;
    // A failed lookup becomes a warning in the log. If it were let out, one unreadable agreement
    // would stop the entry of a new line, or break off RepriceOrderLines halfway through the
    // order.
    try {
        return params::FindStoreItemClient(client->ClientFid, itemNum);
    } catch (const std::exception &e) {
        params::Session().Log().LogWarn(std::string("agreed price: ") + e.what());
        return nullptr;
    }
}

// A level price, times the rate when it applies.
double Rated(const model::TPosItem &item, std::int64_t grade, const calc::TItemPriceBounds &prices, int level,
             double rate)
{
    // With a level price of 10 and a rate of 0.9 the result is 9 when RateApplies accepts the
    // rate, and 10 otherwise. The item's minimum and maximum are not applied here; GetMemberPrice
    // does that once, at its end.
    const double price = params::GetItemLevelPrice(item, level, grade);
    return prices.RateApplies(rate) ? price * rate : price;
}

// The member's price: level price and rate, with the birthday level and rate on the birthday.
// On the birthday the price is never above what the member pays on any other day.
double MemberLevelPrice(const model::TPosItem &item,
                        std::int64_t grade,
                        const calc::TItemPriceBounds &prices,
                        int level,
                        double rate,
                        bool birthday,
                        double birthdayPrice,
                        bool closed,
                        bool skipBirthdayWhenClosed)
{
    // Below level 2, or with the discount closed, the rated price is the only candidate besides
    // the birthday price. A rated price of 9 and a birthday price of 8 give 8 on the birthday and
    // 9 on other days.
    if (level < 2 || closed) {
        double q = Rated(item, grade, prices, level, rate);
        // The two callers differ here. The card-type road passes false, so a closed item still
        // gets the birthday price; the level road passes true, so a closed item goes without it.
        if (birthday && !(skipBirthdayWhenClosed && closed))
            q = std::min(q, birthdayPrice);
        return q;
    }
    // From level 2 up the level price competes with and without the rate, and the lower one wins.
    // If a rate of 1.1 applies to a level price of 10, the rated 11 loses to the plain 10.
    double q0 = params::GetItemLevelPrice(item, level, grade);
    double q1 = prices.RateApplies(rate) ? q0 * rate : q0;
    // The flag must be tested before birthdayPrice is used: GetMemberPrice passes 0 on other days,
    // and a minimum taken with that would bring the price down to nothing.
    if (birthday) {
        q1 = std::min(q1, birthdayPrice);
        q0 = std::min(q0, birthdayPrice);
    }
    return std::min(q1, q0);
}

} // namespace

// Gathers the client's level price, the agreed price and the member's price, keeps the lowest, and
// fits it between the item's bounds. Regular 10, client 9, agreed 8.5 and member 8.8 give 8.5;
// with a Minimum of 8.7 the answer is 8.7. No promotion is looked at and no line is changed, so
// both a new line and a re-priced one can start from this value.
double TSaleScreenModel::GetMemberPrice(const model::TPosItem &item, std::int64_t gradeNum)
{
    model::TPosOrder &order = CurrentOrder();
    const calc::TItemPriceBounds prices(item, gradeNum);
    const bool closed = calc::IsDiscountClosedForItem(item, gradeNum);
    double p = prices.Regular;
    if (const model::TPosClient *client = order.PeekPosClient(); client && !client->ClientFid.empty()) {
        // The client's price replaces the regular one here instead of competing with it; the later
        // minimum with prices.Regular keeps a dearer client level from raising the price. A closed
        // item is read at level 1, whatever level the client has.
        p = Rated(item, gradeNum, prices, closed ? 1 : client->ClientPriceLevel, client->ClientUsualDiscount);
        // An agreement price of 0 means that nothing was agreed. Without this test the minimum
        // would price the item at 0.
        if (const auto agreed = AgreedPrice(order, item.ItemNum); agreed && agreed->StoreItemClientAgreementPrice != 0)
            p = std::min(p, agreed->StoreItemClientAgreementPrice);
    }
    // This flag on the order shuts out only the member's and card's prices. The client's level and
    // agreed price are already in p and stay there.
    if (!order.UsedTicketNoDiscount) {
        const std::string type = calc::ConsumeDiscountType();
        const model::TCustomerDTO *member = Customer.get();
        // The configured type picks one road: by card type needs a card user, by level needs a
        // member. If the needed one is absent, or the type is another, p stays as the client's
        // part left it. On the card road the member may be null and is handed on as such.
        if (type == calc::kDiscountByCardType && CardUser) {
            const bool birthday = params::IsMemberBirthday(member);
            const double b = birthday ? Rated(item, gradeNum, prices, params::GetBirthdayPriceLevel(CardUser.get(), member),
                                              params::GetBirthdayPriceDiscount(CardUser.get(), member))
                                      : 0;
            p = std::min(p, MemberLevelPrice(item, gradeNum, prices, params::GetNewCardConsumePriceLevel(*CardUser, member),
                                             params::GetNewCardConsumePriceDiscount(*CardUser, member), birthday, b,
                                             closed, false));
        } else if (type == calc::kDiscountByLevel && member) {
            const bool birthday = params::IsMemberBirthday(member);
            // No card is passed on the level road, so the birthday level and rate are asked for
            // the member alone, even if a card user is present.
            const double b = birthday ? Rated(item, gradeNum, prices, params::GetBirthdayPriceLevel(nullptr, member),
                                              params::GetBirthdayPriceDiscount(nullptr, member))
                                      : 0;
            p = std::min(p, MemberLevelPrice(item, gradeNum, prices, params::GetCustomerPriceLevel(*member),
                                             params::GetNewCardConsumePriceDiscountByLevel(*member), birthday, b,
                                             closed, true));
        }
    }
    // The order of these steps decides conflicts. The regular price caps first, then Minimum may
    // lift the result above it, and Maximum has the last word: a Minimum of 12 with a Maximum of
    // 10 ends at 10.
    double result = std::min(prices.Regular, p);
    if (result < prices.Minimum)
        result = prices.Minimum;
    // A Maximum of 0.001 or less means there is no upper bound; taken literally, a 0 would price
    // the item at 0.
    if (prices.Maximum > 0.001 && result > prices.Maximum)
        result = prices.Maximum;
    return result;
}

// Builds a line of quantity 1 and hands it to the caller, who owns it. It is not added to the
// order here and no promotion is tried; ApplyDetailPromotions does that on a finished line. Matrix
// and grade may be null, and then their numbers are 0.
std::unique_ptr<model::TPosOrderDetail> TSaleScreenModel::NewOrderDetail(const model::TPosItem &item,
                                                                         const model::TItemMatrix *matrix,
                                                                         const model::TPosItemGrade *grade)
{
    const std::int64_t gradeNum = grade ? grade->ItemGradeNum : 0;
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = "商品项目";
    line->ItemNum = item.ItemNum;
    // The line holds an item object of its own, so it does not depend on how long the caller's
    // item lives. ApplySpecialPrice and RepriceOrderLines read this copy later.
    auto copy = std::make_unique<model::TPosItem>();
    copy->Assign(&item);
    line->SetPosItem(std::move(copy));
    line->OrderDetailItem = grade && !grade->ItemGradeName.empty() ? grade->ItemGradeName : item.ItemName;
    line->ItemCategory = item.ItemCategory;
    line->ItemCategoryCode = item.ItemCategoryCode;
    line->OrderDetailItemDepartment = item.ItemDepartment;
    line->OrderDetailAmount = 1;
    line->OrderDetailItemMatrixNum = matrix ? matrix->ItemMatrixNum : 0;
    line->ItemGradeNum = gradeNum;
    const double entry = GetMemberPrice(item, gradeNum);
    // The standard price is never below the entry price, so the line cannot show a negative
    // reduction. Level 1 at 10 with an entry of 9 gives 10 and 9; if the item's minimum lifts the
    // entry to 11, both become 11.
    line->OrderDetailStdPrice = std::max(params::GetItemLevelPrice(item, 1, gradeNum), entry);
    line->OrderDetailPrice = entry;
    line->SpecNum = params::GetItemSpecNum(item.ItemNum, gradeNum);
    // Without a member or card that counts for discounts this field takes the standard price, even
    // when the client's agreement has made the entry price lower.
    line->OrderDetailMemberPrice =
        calc::HasMemberForDiscount(CardUser != nullptr, Customer.get()) ? entry : line->OrderDetailStdPrice;
    line->OrderDetailAppendMoney = 0;
    line->OrderDetailDiscount = 0;
    line->OrderDetailTax = 0;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    if (line->OrderDetailLotNumber.empty()) {
        const auto branch = params::CurrentBranch();
        line->OrderDetailCost = params::GetItemCostPriceForBranch(item, branch.get());
    }
    // The price, amount and cost must be set before this call, and the concession branch below
    // must come after it, because that branch reads OrderDetailPaymentMoney.
    calc::RecalcPosOrderDetail(*line, true);
    if (item.ItemMethod == "联营") {
        // A concession's goods are the partner's: the line carries no cost of the till's, its
        // gross profit is the partner's rate of the money.
        line->OrderDetailCost = 0;
        // ItemGrossRate is a percentage: 15 on a payment of 20 gives a gross profit of 3.
        line->OrderDetailGrossProfit = line->OrderDetailPaymentMoney * item.ItemGrossRate / 100;
    }
    const auto sale = params::GetPosSaleParam();
    // The agreement is looked up again only when the sale parameter asks for the client's last
    // price; otherwise the field keeps its initial value.
    if (sale && sale->ShowClientHisoryPrice)
        if (const auto agreed = AgreedPrice(CurrentOrder(), item.ItemNum))
            line->OrderDetailClientPrice = agreed->StoreItemClientLastestPrice;
    return line;
}

// Tries the promotions in a fixed order: special price, time slot, then over-quantity price if no
// special price took, then a present if neither did. The result is true when a special price, a
// quantity price or a present applied; the time slot is not reported. A remainder above 0 is
// quantity cut off the line by a limit, and the caller must enter it as a line of its own or it is
// lost from the sale.
bool TSaleScreenModel::ApplyDetailPromotions(model::TPosOrderDetail &line, bool &tried, bool presentOnce,
                                             double &remainder)
{
    // Both outputs are set before the first return, so a caller may read them even when no
    // promotion was allowed to run.
    tried = false;
    remainder = 0;
    if (!params::CanApplyPolicyToDetail(line) || CurrentOrder().CancleNoPolcy)
        return false;
    double r = 0;
    bool special = ApplySpecialPrice(line, r);
    ApplyLineTimeslot(line);
    if (special) {
        // A line of 5 with 3 left under the limit becomes a line of 3 and a remainder of 2.
        // Differences up to 0.001 are treated as rounding and dropped.
        if (r > 0.001)
            remainder = r;
    } else {
        special = ApplyLineQuantityPrice(line);
        tried = true;
    }
    if (!special) {
        tried = true;
        // The present comes last because a line that already has a special or quantity price does
        // not compete for one.
        return ApplyLinePresent(line, presentOnce, 0);
    }
    return special;
}

namespace {

// One candidate price of the special-price walk, with the log prefix of its scope.
struct TScopeLog
{
    const char *Prefix; // "all" or "category"
    std::string Tag;    // "Remind" or "Detail"
};

} // namespace

// Walks the candidates in list order and stops at the first that applies, even if a later one
// would be cheaper. A limit may shrink the line's amount; the part cut off is returned in
// remainder. When the result is false, each refused candidate has put the amount back, so the line
// goes on to the next promotion unchanged.
bool TSaleScreenModel::ApplySpecialPrice(model::TPosOrderDetail &line, double &remainder)
{
    remainder = 0;
    model::TPosOrder &order = CurrentOrder();
    const model::TPosItem *item = line.PeekPosItem();
    // A price changed by hand is kept, and so is everything on an order whose promotions are
    // cancelled.
    if (line.OrderDetailManualChanged || order.CancleNoPolcy || !IsSaleLine(line) || line.ItemNum == 0 || !item ||
        !m_env.Promotions)
        return false;
    // A line priced on its own reads for itself what a walk over the order reads once.
    std::optional<TPromotionWalk> lineOnly;
    // lineOnly is declared outside this expression because walk refers into it until the end of
    // the call.
    TPromotionWalk &walk = m_walk ? *m_walk : lineOnly.emplace();
    // A flag marks the list as read, because the list itself may be null. Testing the pointer
    // instead would ask the service again for each line of the walk.
    if (!walk.SpecialsRead) {
        walk.Specials = m_env.Promotions->SpecialPrices();
        walk.SpecialsRead = true;
    }
    const std::shared_ptr<const model::TPolicyPromotionArray> &list = walk.Specials;
    if (!list)
        return false;
    const std::int64_t grade = line.ItemGradeNum;
    // Most items have no special price: the member, card and price facts below are read only
    // for an item that has a candidate.
    const std::vector<int> &candidates = m_specialPrices.Candidates(list, line.ItemNum, grade);
    if (candidates.empty())
        return false;
    services::ILogContext &log = m_env.Session->Log();
    if (!walk.DiscountType)
        walk.DiscountType = calc::ConsumeDiscountType();
    const std::string &type = *walk.DiscountType;
    const model::TCustomerDTO *member = Customer.get();
    const std::string customerId = member ? std::to_string(member->CustomerId) : std::string();
    // Levels -1 and 0 count as having no level. This decides only whether a listed item's special
    // member price may be used.
    const bool hasLevelId = member && member->Level != -1 && member->Level != 0;
    const int cardType = CardType();
    const std::string cardUserText = CardUser && CardUser->CardUserNum != 0 ? std::to_string(CardUser->CardUserNum)
                                                                            : std::string();
    const calc::TItemPriceBounds prices(*item, grade);
    const bool thirdParty = calc::IsThirdPartyClientOrder(order);
    // The till closes discounts and the item takes none.
    const auto discountClosed = [&] {
        // Only the till's half of the answer is kept for the walk. DiscountAllowed belongs to the
        // item and is tested anew for each line.
        if (!walk.DiscountsClosed) {
            const auto sale = params::GetPosSaleParam();
            walk.DiscountsClosed = sale && sale->CloseAllowPosDiscountRule == 1;
        }
        return *walk.DiscountsClosed && !prices.DiscountAllowed;
    };
    // A special price without a total limit runs or not by its terms alone, which cannot
    // change at a walk's one moment: it is asked once for the walk.
    const auto running = [&](int position, const model::TPolicyPromotion &policy) {
        if (!m_walk || policy.PolicyPromotionTotalLimit > 0)
            return m_env.Promotions->IsSpecialPriceRunning(policy);
        // One slot for each position in the list: -1 not asked yet, 0 not running, 1 running. The
        // candidates are positions in the same list, so they fit as indexes. A plain char may be
        // unsigned and could not be relied on to hold -1.
        if (walk.Running.size() != static_cast<std::size_t>(list->Count()))
            walk.Running.assign(static_cast<std::size_t>(list->Count()), -1);
        signed char &known = walk.Running[static_cast<std::size_t>(position)];
        if (known < 0)
            known = m_env.Promotions->IsSpecialPriceRunning(policy) ? 1 : 0;
        return known == 1;
    };

    // The quantity the member has bought under the promotion's member item limit: the local
    // shared value first, the remote POS cache second (kept locally once read).
    const auto memberBought = [&](const std::string &policyNo) {
        const std::string key = calc::MemberItemLimitKey(policyNo, customerId);
        std::string value = calc::HasCalcSession() ? calc::CalcSession().SharedValues.Get(key) : std::string();
        if (!value.empty()) {
            log.LogInfo("retail-policy:" + value);
        } else {
            value = m_env.Promotions->RemotePosCache(key);
            log.LogInfo("remote-policy:" + value);
            // An empty remote answer is not kept, so the next line asks the remote cache again.
            if (!value.empty() && calc::HasCalcSession())
                calc::CalcSession().SharedValues.Set(key, value);
        }
        return calc::GetPolicyItemAmount(value, line.ItemNum, grade);
    };
    // Applies the price; false when it is dearer than the line (the caller undoes its cut).
    const auto apply = [&](const model::TPolicyPromotion &policy, double price, int detailNum, bool raiseAfter) {
        // An equal price is accepted, with 0.001 of tolerance. On a line at 8.00 a special price
        // of 8.00 applies and one of 8.50 is refused, except on a third-party order, which takes
        // the promotion's price even if it is dearer.
        if (!(price <= line.OrderDetailPrice + 0.001 || thirdParty) || !params::CanApplyPolicyToDetail(line))
            return false;
        // The whole-range and category branch sends its price unraised, so the comparison above
        // sees the bare discount. The listed-item branch has raised its price already and passes
        // false.
        if (raiseAfter && price < prices.Minimum)
            price = prices.Minimum;
        line.OrderDetailPolicyFid = policy.PolicyPromotionNo;
        line.OrderDetailPolicyDetailNum = detailNum;
        line.OrderDetailPolicyPromotionFlag = true;
        // The flags of the other promotion kinds are cleared, so that the line counts under this
        // one alone.
        line.OrderDetailPolicyPromotionQuantityFlag = false;
        line.OrderDetailPolicyPromotionMoneyFlag = false;
        line.OrderDetailPolicyPresentFlag = false;
        line.OrderDetailPromotionType = policy.PolicyPromotionType;
        line.OrderDetailPrice = price;
        // The inventory mark shares this field and must survive, so the promotion's name is
        // written only over other text.
        if (policy.PolicyPromotionTicketShowName && line.OrderDetailAiInfo != calc::kInventoryMark)
            line.OrderDetailAiInfo = policy.PolicyPromotionName;
        calc::RecalcPosOrderDetail(line, true, walk.Money);
        return true;
    };

    // A promotion of listed items that does not list this one is passed over before its terms
    // and running tests are read (the index leaves it out): most of a long list is of that kind.
    for (const int i : candidates) {
        const model::TPolicyPromotion &policy = *list->GetItems(i);
        if (policy.PolicyPromotionCardOnly) {
            // the member terms are gathered only for the members-only prices that read them
            const calc::TPolicyTerms terms = calc::TermsOf(policy);
            // The discount type also sorts the promotions: one tied to card types is passed over
            // when discounts go by level, and one tied to levels is passed over when they go by
            // card type.
            if (type == calc::kDiscountByLevel) {
                if (!member || terms.HasCardTypes())
                    continue;
                if (terms.HasLevelIds() && !calc::LevelIdsContain(policy.PolicyPromotionLevelIds, member->Level))
                    continue;
                if (policy.PolicyPromotionCustomerOnly && !member->JoinWecomGroup)
                    continue;
            } else if (type == calc::kDiscountByCardType) {
                if (!CardUser || m_env.Promotions->IsCardPayDiscount(cardType) || terms.HasLevelIds())
                    continue;
                if (terms.HasCardTypes() && !calc::CardTypesContain(policy.PeekCardTypeArray(), cardType))
                    continue;
                // Here a card user may come without a member, so the member is tested first. The
                // level road above has already left when there is none.
                if (policy.PolicyPromotionCustomerOnly && !(member && member->JoinWecomGroup))
                    continue;
            } else if (!member && !CardUser) {
                // Whatever the card parameters say (none at all included), a members-only
                // price needs a member on the order.
                continue;
            }
        }
        if (!running(i, policy))
            continue;
        const bool once = policy.PolicyPromotionCardOnly && policy.PolicyPromotionCardOnce;
        // The once rule and the member limit count only on a members-only promotion; on an open
        // one these settings have no effect.
        const bool memberLimit = policy.PolicyPromotionCardOnly && policy.PolicyPromotionCustomerItemLimit > 0.001;
        const bool whole = policy.PolicyPromotionAll;
        const bool byCategory = !whole && !policy.PolicyPromotionItemCategory.empty();
        // These promotions name no single items. They take a rate off the regular price, and the
        // whole range goes before a category if both are set.
        if (whole || byCategory) {
            const char *prefix = whole ? "all" : "category";
            if (byCategory && !calc::CommaListContains(policy.PolicyPromotionItemCategory, item->ItemCategoryCode))
                continue;
            // Items on the exception list are left out, and so is an item that takes no discount,
            // since this branch prices by rate only.
            if (calc::IsItemInPolicyItems(policy.PeekExceptItemNums(), policy.PosItemPolicyTemplateNos, line.ItemNum, grade) ||
                !prices.DiscountAllowed)
                continue;
            if (once && m_env.Promotions->IsMemberOnceUsed(policy.PolicyPromotionNo, cardUserText, customerId))
                continue;
            double cut = 0;
            if (memberLimit) {
                if (!member)
                    continue;
                // With a limit of 5, 2 bought earlier and 1 already on this order, 2 are left. A
                // line of 3 is then cut to 2 with a cut of 1.
                const double allowed = policy.PolicyPromotionCustomerItemLimit - memberBought(policy.PolicyPromotionNo);
                const double left = allowed - GetPromotionSoldAmount(line.ItemNum, grade, policy.PolicyPromotionNo, 1);
                // A line that already carries a special price is passed over as well, which is why
                // RepriceOrderLines clears the flag before it asks again.
                if (left <= 0.0001 || line.OrderDetailPolicyPromotionFlag)
                    continue;
                const double before = line.OrderDetailAmount;
                // The amount is cut before apply runs, because apply recalculates the line's money
                // from it.
                line.OrderDetailAmount = std::min(before, left);
                cut = before - line.OrderDetailAmount;
                log.LogInfo(core::Format("%s-1-Remind:%.3f", prefix, cut));
                log.LogInfo(core::Format("%s-1-Detail:%.3f", prefix, line.OrderDetailAmount));
            }
            const double price = prices.Regular * policy.PolicyPromotionDiscount;
            if (apply(policy, price, 0, true)) {
                remainder = cut;
                log.LogInfo(core::Format("%s-3-Remind:%.3f", prefix, cut));
                log.LogInfo(core::Format("%s-3-Detail:%.3f", prefix, line.OrderDetailAmount));
                return true;
            }
            // The price was refused, so the amount goes back before the next candidate is tried;
            // otherwise that one would start from a line already shortened.
            if (cut != 0) {
                line.OrderDetailAmount += cut;
                log.LogInfo(core::Format("%s-2-Remind:%.3f", prefix, cut));
                log.LogInfo(core::Format("%s-2-Detail:%.3f", prefix, line.OrderDetailAmount));
            }
            continue;
        }
        const model::TPolicyPromotionDetailArray *details = policy.PeekPolicyPromotionDetailArray();
        if (!details)
            continue;
        for (int d = 0; d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail &detail = *details->GetItems(d);
            // The grade must match as well as the item. If several details fit, they are tried in
            // order until one applies.
            if (detail.PolicyPromotionDetailCancel || detail.ItemNum != line.ItemNum || detail.ItemGradeNum != grade)
                continue;
            if (once && m_env.Promotions->IsMemberOnceUsed(policy.PolicyPromotionNo, cardUserText, customerId))
                continue;
            const double billLimit = detail.PolicyPromotionDetailBillLimit;
            // Without a member the member limit is left out here and only the bill limit holds,
            // while the branch above skips the promotion in that case.
            const bool memberLimitHere = memberLimit && member;
            double allowed = 0;
            bool limited = false;
            if (memberLimitHere) {
                const double memberLeft =
                    policy.PolicyPromotionCustomerItemLimit - memberBought(policy.PolicyPromotionNo);
                if (memberLeft < 0.0001)
                    continue;
                // The tighter limit holds: 3 for the bill and 5 left for the member allow 3. A
                // bill limit below 0.001 means none, and then the member's 5 stand.
                allowed = billLimit < 0.001 ? memberLeft : std::min(billLimit, memberLeft);
                limited = true;
            } else if (billLimit >= 0.001) {
                allowed = billLimit;
                limited = true;
            }
            double cut = 0;
            if (limited) {
                // What this order already holds under the promotion is taken off once, after the
                // two limits are joined: 3 allowed and 2 on the order leave 1.
                const double left = allowed - GetPromotionSoldAmount(line.ItemNum, grade, policy.PolicyPromotionNo, 1);
                if (left <= 0.0001 || line.OrderDetailPolicyPromotionFlag)
                    continue;
                const double before = line.OrderDetailAmount;
                line.OrderDetailAmount = std::min(before, left);
                cut = before - line.OrderDetailAmount;
            }
            // From here on, a way out that does not apply the price must call this first. It does
            // no harm on an unlimited line, where cut is 0.
            const auto undo = [&] { line.OrderDetailAmount += cut; };
            const double rate = policy.PolicyPromotionDiscount;
            // Only a rate strictly between 0 and 1 replaces the detail's fixed price. With 0 or 1
            // the fixed special price stands.
            const bool hasRate = rate > 0 && rate < 1;
            // A fixed price may go to an item that takes no discount, unless the till closes
            // discounts. A rate is refused for such an item in any case, by the test further down.
            if (!hasRate && discountClosed()) {
                undo();
                continue;
            }
            double price = detail.PolicyPromotionDetailSpecialPrice;
            // A fixed price of 8 and a member price of 7.5 give 7.5. A member price of 0 counts as
            // not set.
            if (policy.PolicyPromotionMemberPrice && detail.PolicyPromotionDetailMemberPrice > 0.001 && hasLevelId)
                price = std::min(detail.PolicyPromotionDetailMemberPrice, price);
            if (hasRate) {
                if (!prices.DiscountAllowed) {
                    undo();
                    continue;
                }
                price = prices.Regular * rate;
            }
            // Raised before apply, so a price that the minimum makes dearer than the line is
            // refused there.
            if (price < prices.Minimum)
                price = prices.Minimum;
            if (apply(policy, price, detail.PolicyPromotionDetailNum, false)) {
                remainder = cut;
                return true;
            }
            undo();
        }
    }
    return false;
}

// With promotions, each eligible line is reset to its entry price and goes through
// ApplyDetailPromotions again. Without them, a line changes only if the new entry price is lower,
// and it then loses its promotion. ActFindClientByBarcode uses the second form after a change of
// client.
void TSaleScreenModel::RepriceOrderLines(bool withPromotions)
{
    model::TPosOrder &order = CurrentOrder();
    model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
    const auto sale = params::GetPosSaleParam();
    const bool thirdParty = calc::IsThirdPartyClientOrder(order);
    const int count = lines->Count();
    std::vector<TLineRemainder> remainders;
    for (int i = 0; i < count; ++i) {
        model::TPosOrderDetail &line = *lines->GetItems(i);
        const model::TPosItem *item = line.PeekPosItem();
        if (line.OrderDetailManualChanged || !params::CanApplyPolicyToDetail(line) || !item)
            continue;
        double price = GetMemberPrice(*item, line.ItemGradeNum);
        // A promoted line of a third-party order keeps the price it has, whatever the client or
        // member would pay.
        if (thirdParty && line.OrderDetailPolicyPromotionFlag && !line.OrderDetailPolicyFid.empty())
            price = line.OrderDetailPrice;
        line.OrderDetailMemberPrice =
            calc::HasMemberForDiscount(CardUser != nullptr, Customer.get()) ? price : line.OrderDetailStdPrice;
        // Without promotions, a line at 8 drops to a new price of 7.5 but stays at 8, promotion
        // included, if the new price is 8.5.
        if (withPromotions || price < line.OrderDetailPrice - 0.001) {
            // The price and flags are reset before promotions are tried. ApplySpecialPrice
            // compares with the line's current price and skips flagged lines under a limit, so
            // leftovers of the last run would block the same promotion now.
            line.OrderDetailPrice = price;
            const std::string policyNo = line.OrderDetailPolicyFid;
            const int detailNum = line.OrderDetailPolicyDetailNum;
            line.OrderDetailPolicyFid.clear();
            line.OrderDetailPolicyDetailNum = 0;
            line.OrderDetailPolicyFlag = 0;
            line.OrderDetailPolicyPromotionFlag = false;
            line.OrderDetailPolicyPromotionQuantityFlag = false;
            line.OrderDetailPolicyPromotionMoneyFlag = false;
            line.OrderDetailPolicyDiscountFlag = false;
            if (withPromotions && !order.CancleNoPolcy) {
                bool tried = false;
                double remainder = 0;
                const bool applied = ApplyDetailPromotions(line, tried, false, remainder);
                if (remainder > 0.001)
                    remainders.push_back(RemainderOf(line, *item, remainder));
                const model::TState *state = line.PeekOrderDetailState();
                // A present that got no promotion of its own this time takes back the number and
                // detail of the promotion it came from, which were cleared above.
                if (!applied && state && model::StateContains(*state, model::PosOrderDetailStatePresent())) {
                    line.OrderDetailPolicyFid = policyNo;
                    line.OrderDetailPolicyDetailNum = detailNum;
                }
            }
            // Needed even though apply recalculates, since a line that no promotion took has a new
            // price too.
            calc::RecalcPosOrderDetail(line, true);
        }
        // A client price of 0 counts as not filled in yet; one that is already there is not looked
        // up again.
        if (sale && sale->ShowClientHisoryPrice && order.PeekPosClient() && line.OrderDetailClientPrice == 0)
            if (const auto agreed = AgreedPrice(order, line.ItemNum))
                line.OrderDetailClientPrice = agreed->StoreItemClientLastestPrice;
    }
    // Remainders enter as lines of their own after the walk, so the walk sees only old lines.
    for (const TLineRemainder &remainder : remainders)
        AddRemainderLine(remainder);
    // The totals come after the remainder lines, so that their money is counted too.
    calc::RecalcPosOrder(CurrentOrder(), false, 0);
    RefreshOrderView(&CurrentOrder());
}

// This method and the two below hand the line to the promotion service and return its answer;
// without a service they return false, the same as no promotion applied.
bool TSaleScreenModel::ApplyLineTimeslot(model::TPosOrderDetail &line)
{
    return m_env.Promotions && m_env.Promotions->ApplyTimeslot(CurrentOrder(), line);
}

bool TSaleScreenModel::ApplyLineQuantityPrice(model::TPosOrderDetail &line)
{
    return m_env.Promotions && m_env.Promotions->ApplyRangeQuantityPrice(CurrentOrder(), CardType(), line);
}

bool TSaleScreenModel::ApplyLinePresent(model::TPosOrderDetail &line, bool presentOnce, int triggerIndex)
{
    return m_env.Promotions &&
           m_env.Promotions->ApplyPresentPromotion(CurrentOrder(), line, CardType(), triggerIndex, presentOnce);
}

// The summary and the grid are redrawn only when a reward was given; otherwise nothing on the
// order has changed for them to show.
bool TSaleScreenModel::ApplyOrderMoneyReward()
{
    if (!m_env.Promotions || !m_env.Promotions->ApplyMoneyReward(CurrentOrder(), CardType()))
        return false;
    ShowOrderSummary(&CurrentOrder());
    FillOrderDetailGrid(CurrentOrder());
    return true;
}

// Counts over the current order only. ApplySpecialPrice takes the result off a limit, to see how
// much of it this bill has already used.
double TSaleScreenModel::GetPromotionSoldAmount(int itemNum, std::int64_t gradeNum, const std::string &policyNo,
                                                int kind)
{
    return calc::SumItemAmountByPromotion(CurrentOrder(), itemNum, gradeNum, kind, policyNo);
}

// The stock is asked for the storehouse of the current order, so it can differ from one order to
// the next.
double TSaleScreenModel::GetItemStock(const model::TPosItem &item)
{
    return calc::GetItemSaleStock(item, CurrentOrder().StorehouseNum);
}

} // namespace sale
