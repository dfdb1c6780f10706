/*
 * Gives out the rewards of marketing actions: coupons or lottery draws for an order, coupons for a
 * card deposit or a new card, and takes them back on a refund. Each sender copies the cached
 * actions of its type, passes over those that do not suit and stops at the first that rewards.
 * Coupon rewards go through MakeReward, which numbers the coupons, and StoreSend, which saves them
 * locally and starts the upload. For orders and deposits the server is asked for an action's
 * limits before the reward and told of the grants after it. Standard exceptions end in a log entry
 * or a message box, not with the caller.
 */
#include "calc/coupons/MarketActionSends.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/Predicates.h"
#include "calc/coupons/CouponRules.h"
#include "calc/promotions/RemotePorts.h"
#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "localdb/PKFBGenerator.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "model/settings.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/states/DocStates.h"
#include "params/cache/ParamCache.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "params/retail/TextPadding.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"
#include "services/rpc/MarketActionRpc.h"
#include "services/ticketsend.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace calc::coupons {

namespace {

constexpr const char *kConsumeTickets = "POS消费赠券";
constexpr const char *kConsumeLottery = "POS消费赠抽奖次数";
constexpr const char *kDepositTickets = "卡存款赠券";
constexpr const char *kOpenCardTickets = "开卡赠券";
// Starting value of Limits::Remaining, so it caps the grants even of an action that sets no
// limits: 1500 earned grants come down to 1000, with the warning of CapGrants.
constexpr int kMostGrants = 1000;

// The kind steers the few steps that differ: a new card ignores the time of day and the caps, a
// deposit earns at least one grant before the caps, and consume coupons advance the till's number
// sequence only for coupons it numbers.
enum class Kind { ConsumeTickets, Lottery, Deposit, OpenCard };

const model::TPosActionParam &Params(const model::TMarketAction &action)
{
    // One shared empty parameter set stands in for a missing one, so callers can read fields
    // without a null test. Otherwise the reference belongs to the action and lives no longer than
    // it does.
    static const model::TPosActionParam none;
    const model::TPosActionParam *params = action.PeekPosActionParam();
    return params ? *params : none;
}

bool IsEmpty(const model::TObjectMapArray *maps)
{
    return !maps || maps->Count() == 0;
}

//! The list holds an entry keyed by the text.
bool HasKey(const model::TObjectMapArray *maps, const std::string &key)
{
    if (!maps)
        return false;
    for (int i = 0; i < maps->Count(); ++i)
        if (maps->GetItems(i)->Key == key)
            return true;
    return false;
}

//! The once-only key of an action and a member.
std::string OnceKey(const model::TMarketAction &action, const std::string &customerId)
{
    return "MarketAction_" + action.ActionId + "_" + customerId;
}

//! The seconds from now to the last moment of the action's last day; at least one.
int SecondsToActionEnd(const model::TMarketAction &action, core::TDateTime now)
{
    // The end is 23:59:59.999 of the last day. At 23:00 on that day the cast leaves 3599 seconds;
    // once the end has passed the result is 1, so an expiry time is never zero or negative.
    const double end = core::DateOf(action.ActionDateTo).Value() + 1 - 1.0 / 86400000.0;
    return std::max(1, static_cast<int>((end - now.Value()) * 86400.0));
}

//! Step 1 of every kind: today, the time of day and the weekday; then the member rules of
//! the consume kinds and the card type of a new card.
bool RunsToday(const model::TMarketAction &action, core::TDateTime now, Kind kind)
{
    if (!core::IsDateInRange(action.ActionDateFrom, action.ActionDateTo, now))
        return false;
    // The hours apply only when both ends are set; with either of them at 0 the action runs all
    // day.
    if (kind != Kind::OpenCard && action.ActionTimeFrom.Value() != 0 && action.ActionTimeTo.Value() != 0
        && !core::IsTimeOfDayInRange(action.ActionTimeFrom, action.ActionTimeTo, now))
        return false;
    if (!action.ActionWeek.empty()) {
        // Delphi counts Sunday as 1; the action's week starts on Monday.
        const std::size_t day = static_cast<std::size_t>((core::DayOfWeek(now) + 5) % 7);
        // Sunday is 1, so (1 + 5) % 7 gives 6, the last position, and Monday gives (2 + 5) % 7 =
        // 0. A week text too short to reach the day counts as not running.
        if (day >= action.ActionWeek.size() || action.ActionWeek[day] != '1')
            return false;
    }
    return true;
}

void ShowError(MarketActionContext &context, const char *head, const std::exception &e)
{
    core::LogError(std::string(head) + e.what());
    // The head becomes part of the format string, so it must hold no percent sign; the error text
    // is passed as an argument and may hold one.
    context.Coupons.Prompt.systemBox("提示", core::Format(std::string(head) + "：%s", e.what()),
                                     core::SystemIcon::Error);
}

//! The actions of the kind, copied so that the trial can mark them.
std::vector<std::unique_ptr<model::TMarketAction>> ActionsOf(const char *type, MarketActionContext &context)
{
    // The cached list is shared and read-only, while KeptForOrder writes into the parameters of
    // the actions it is given, so each call works on its own clones.
    std::vector<std::unique_ptr<model::TMarketAction>> actions;
    const auto cached = GetMarketActions(context);
    for (int i = 0; i < cached->Count(); ++i)
        if (const model::TMarketAction *action = cached->GetItems(i); action && action->ActionType == type)
            actions.push_back(model::CloneOf(*action));
    return actions;
}

//! What the trial of an action found.
enum class Trial { Grants, Next, Stop };

//! What counts against the limits once the reward is out.
struct Limits
{
    // Set only when the server's figures were read and leave room, so an action without limits is
    // not counted at the server.
    bool Counted = false;
    int Remaining = kMostGrants;
};

//! Step 3.7: the action's limits at the server. Stop when they cannot be read.
Trial CheckLimits(const model::TMarketAction &action, Limits &limits, MarketActionContext &context)
{
    const model::TPosActionParam &params = Params(action);
    limits = Limits{};
    if (params.ActionBranchLimit <= 0 && params.ActionTotalLimit <= 0)
        return Trial::Grants;
    // An action once found used up is remembered, which spares the server call and a repeated
    // message box for as long as the entry is kept.
    if (!context.Exhausted.Get(action.ActionId).empty()) {
        core::LogInfo(core::Format("活动[%s]已超过限量", action.ActionId));
        return Trial::Next;
    }
    std::unique_ptr<model::TActionAmount> amount;
    try {
        amount = context.Remote.GetActionAmount(context.Coupons.BookCode, context.Coupons.BranchNum, action.ActionId,
                                                params.ActionBranchLimit, params.ActionTotalLimit);
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程读取赠券活动限量异常[%s]", e.what()));
        // Without the figures the action could overrun its limits, so the search stops here and no
        // later action is tried in its place.
        return Trial::Stop;
    }
    core::LogInfo(core::Format("远程返回赠券活动限量[ActionId=%s][ActionBranchAmount=%d][ActionTotalAmount=%d]",
                               action.ActionId, amount->ActionBranchAmount, amount->ActionTotalAmount));
    const auto reached = [&](int limit, int used, const char *line, const char *box) {
        if (limit <= 0 || used < limit)
            return false;
        core::LogInfo(core::Format(line, action.ActionId));
        context.Coupons.Prompt.systemBox("提示", core::Format(box, action.ActionName), core::SystemIcon::Warning);
        context.Exhausted.Set(action.ActionId, "1");
        return true;
    };
    // The second limit is tested only when the first still has room, so the cashier sees one box
    // even when both are used up.
    if (reached(params.ActionBranchLimit, amount->ActionBranchAmount, "活动[%s]已超过单店限量",
                "当前营销赠券活动[%s]赠券份数已达到单店限量！")
        || reached(params.ActionTotalLimit, amount->ActionTotalAmount, "活动[%s]已超过总限量",
                   "当前营销赠券活动[%s]赠券份数已达到总限量！"))
        return Trial::Next;
    limits.Counted = true;
    // The tighter limit wins: with 50 for the branch and 48 used, and 500 in total with 499 used,
    // the remainders are 2 and 1 and Remaining becomes 1. Neither can be zero or below here, since
    // those cases have already been turned away.
    if (params.ActionBranchLimit > 0)
        limits.Remaining = std::min(limits.Remaining, params.ActionBranchLimit - amount->ActionBranchAmount);
    if (params.ActionTotalLimit > 0)
        limits.Remaining = std::min(limits.Remaining, params.ActionTotalLimit - amount->ActionTotalAmount);
    return Trial::Grants;
}

//! The most-count cap and the remaining grants under the limits (warned when they cut).
int CapGrants(const model::TMarketAction &action, int grants, const Limits &limits, MarketActionContext &context)
{
    // The action's own cap comes first, so grants it removes cause no warning. With 5 grants
    // earned, a cap of 3 and 4 remaining the result is 3 without a warning; with 2 remaining it is
    // 2 with one.
    const int most = Params(action).MostCount;
    if (most > 0)
        grants = std::min(grants, most);
    if (limits.Remaining < grants) {
        core::LogInfo(core::Format("活动[%s]剩余份数[%d]小于本单赠送份数[%d]", action.ActionId, limits.Remaining, grants));
        context.Coupons.Prompt.systemBox(
            "提示", core::Format("当前营销赠券活动[%s]剩余份数[%d]小于本单赠送份数[%d]！", action.ActionName,
                                 limits.Remaining, grants),
            core::SystemIcon::Warning);
        grants = limits.Remaining;
    }
    return grants;
}

//! Counts the grants at the server; a failure is only logged.
void CountGrants(const model::TMarketAction &action, int grants, MarketActionContext &context)
{
    const model::TPosActionParam &params = Params(action);
    // The reward is already out when this runs, so a failure must neither undo it nor reach the
    // caller.
    try {
        context.Remote.AddActionAmount(context.Coupons.BookCode, context.Coupons.BranchNum, action.ActionId,
                                       std::max(1, grants), params.ActionBranchLimit, params.ActionTotalLimit);
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程保存赠券活动限量异常[%s]", e.what()));
    }
}

// ---- the spend of an order -----------------------------------------------------------------

bool IsSaleLine(const model::TPosOrderDetail &line)
{
    // The state must be sale and nothing else; a line with further state bits set does not count
    // towards the spend.
    return StateCode(line) == linestate::kSale;
}

std::string CategoryOf(const model::TPosOrderDetail &line)
{
    const model::TPosItem *item = line.PeekPosItem();
    return item ? item->ItemCategoryCode.str() : std::string();
}

//! Step 3.4 for an order: the spend base S of the action's item scope and its quantity.
struct Spend
{
    double Money = 0;
    double Quantity = 0;
};

Spend OrderSpend(const model::TPosOrder &order, const model::TPosActionParam &params, bool ignorePromotions)
{
    Spend spend;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail &line = *order.PeekPosOrderDetailArray()->GetItems(i);
        if (!IsSaleLine(line))
            continue;
        const std::string itemNum = std::to_string(line.ItemNum);
        bool counts = false;
        // The type chooses how lines are picked: the listed items, the listed categories without
        // the excepted items, or all lines that are not coupon lines. Any other type picks
        // nothing, so the spend stays 0 and the action does not reward.
        if (params.ActionType == "指定商品")
            counts = HasKey(params.PeekSpecifyItemNums(), itemNum);
        else if (params.ActionType == "例外商品")
            counts = HasKey(params.PeekSpecifyItemTypeCodes(), CategoryOf(line))
                     && !HasKey(params.PeekExceptionItemNums(), itemNum);
        else if (params.ActionType == "全部商品")
            counts = !IsCouponLine(line);
        // A line that meets one of these conditions drops out as a whole, with its money and its
        // quantity.
        if (counts && ignorePromotions
            && (params::HasPromotionFlag(line) || !params::CanApplyPolicyToDetail(line)
                || line.OrderDetailManualChanged || IsLineBelowStdPriceForCustomer(order, line)))
            counts = false;
        if (!counts)
            continue;
        spend.Money += line.OrderDetailPaymentMoney - line.OrderDetailShareDiscount;
        spend.Quantity += line.OrderDetailAmount;
    }
    // With a list of payment types the spend is capped by what was paid in them: 120.00 of goods
    // with 80.00 paid in listed types counts as 80.00. The quantity is not reduced.
    if (!IsEmpty(params.PeekObjectMaps())) {
        double paid = 0;
        for (int i = 0; i < PaymentCount(order); ++i) {
            const model::TPayment &payment = *order.PeekPaymentArray()->GetItems(i);
            const model::TObjectMapArray &types = *params.PeekObjectMaps();
            for (int t = 0; t < types.Count(); ++t)
                if (IsSamePaymentType(payment.PaymentPayBy, types.GetItems(t)->Value)) {
                    paid += payment.PaymentMoney;
                    // Leaving the inner loop counts a payment once even when several listed types
                    // match it.
                    break;
                }
        }
        spend.Money = std::min(spend.Money, paid);
    }
    return spend;
}

//! Step 3.1 and 3.2: the member's level and card type, and the days the action pauses.
bool SuitsMemberAndDay(const model::TPosActionParam &params,
                       const std::string &level,
                       int cardType,
                       core::TDateTime now)
{
    // An empty list restricts nothing, here and for the card types below; a filled one must hold
    // the member's own value as text.
    if (!IsEmpty(params.PeekApplyLevels()) && !HasKey(params.PeekApplyLevels(), level))
        return false;
    if (!IsEmpty(params.PeekApplyCardTypes()) && !HasKey(params.PeekApplyCardTypes(), std::to_string(cardType)))
        return false;
    // The excepted days are looked for as two-digit text, so the 5th of a month is found as 05 in
    // a list such as 05,15.
    if (!params.ExceptDate.empty()
        && params.ExceptDate.find(core::FormatDateTime("dd", now)) != std::string::npos)
        return false;
    return true;
}

bool CouponThresholdReached(double spend, const model::TPosActionParam &params)
{
    // A spend of nothing never qualifies, even for an action without a minimum. The second test
    // forgives a shortfall of less than a fen: 99.995 reaches 100.00, 99.90 does not.
    return std::fabs(spend) >= 0.001 && spend - params.ActionMoney >= -0.01;
}

// ---- the coupons of a reward ---------------------------------------------------------------

//! Who the coupons are for.
struct Owner
{
    std::string Phone;
    std::string CustomerId;
    int CardNum = 0;
    std::string PreOrderNo;
    double OrderMoney = 0;
};

//! The till's own sequence of coupon numbers for one reward: started from the day's counter
//! the first time a coupon moves it, so that a store number counted first cannot start it at 1.
struct Numbering
{
    std::string Prefix;
    int Next = 0;
    bool Started = false;
    // Set when a coupon took its number from the sequence; StoreSend writes the day's counter only
    // then.
    bool Used = false;
    bool StoreUsed = false;

    void Start(ExchangeCouponContext &coupons)
    {
        // Later calls do nothing, so a reward with several details runs through one unbroken
        // sequence. Next is the number still to be given, not the last one given.
        if (Started)
            return;
        Prefix = coupons.NumberPrefix();
        Next = NextCouponSequence(Prefix, coupons);
        Started = true;
    }
};

//! A whole number from low to high, both included.
int RandomWhole(int low, int high, MarketActionContext &context)
{
    // The range 5 to 10 has 10 - 5 + 1 = 6 values, hence the added one. When low is not below high
    // the result is low and no random number is drawn.
    return low < high ? low + context.Random.Next(high - low + 1) : low;
}

core::TDateTime OrNow(core::TDateTime value, core::TDateTime now)
{
    return value.Value() == 0 ? now : value;
}

void SetValidity(model::TTicketSendDetail &coupon, const model::TMarketActionDetail &detail, core::TDateTime now)
{
    const core::TDateTime start = OrNow(detail.MarketActionDetailEffectiveDate, now);
    coupon.TicketSendDetailValidStart = start;
    // Below one day the fixed end date holds. With a start of today or earlier the days are
    // counted from now. A later start is itself the first day, so 7 days from the 10th end on the
    // 16th.
    if (detail.MarketActionDetailDay < 1)
        coupon.TicketSendDetailValidDate = detail.MarketActionDetailDate;
    else if (core::DateOf(now).Value() >= core::DateOf(start).Value())
        coupon.TicketSendDetailValidDate = now + detail.MarketActionDetailDay;
    else
        coupon.TicketSendDetailValidDate = start + (detail.MarketActionDetailDay - 1);
    // This type replaces both dates with a window that opens some days after the start: a start on
    // the 1st, an offset of 2 and 5 days give the 3rd to the 7th.
    if (detail.MarketActionDetailValidType == "指定周期") {
        coupon.TicketSendDetailValidStart = start + detail.MarketActionDetailStart;
        coupon.TicketSendDetailValidDate =
            start + (detail.MarketActionDetailStart + detail.MarketActionDetailDay - 1);
    }
}

//! `count` coupons of the detail into the send. Store numbers come first; the till's own
//! sequence advances after each coupon it numbers, or after every coupon with
//! `advanceAlways`. A random shopping coupon worth nothing is left out with its number.
void AddDetailCoupons(model::TTicketSend &send,
                      const model::TMarketAction &action,
                      const model::TMarketActionDetail &detail,
                      int count,
                      const Owner &owner,
                      Numbering &numbering,
                      bool advanceAlways,
                      MarketActionContext &context)
{
    ExchangeCouponContext &coupons = context.Coupons;
    const core::TDateTime now = coupons.Clock.Now();
    std::unique_ptr<model::TTicketStoreArray> store;
    // Fewer numbers than asked for are enough: the coupons beyond them are numbered from the
    // till's sequence, as all are when there is no callback.
    if (count > 0 && coupons.TakeNumbers)
        store = coupons.TakeNumbers(count);
    const int stored = store ? store->Count() : 0;
    int storeTaken = 0;
    // The name is tried before the code. When neither is found the coupon is still made from the
    // detail alone, without a memo.
    params::TicketParamPtr type = params::FindTicketParamByName(detail.MarketActionDetailTypeName);
    if (!type)
        type = params::FindTicketParamByCode(detail.MarketActionDetailTypeCode);

    for (int i = 0; i < count; ++i) {
        // The detail's own range goes before the range of the coupon type, and the fixed value
        // holds when neither applies. The type's bounds lose their decimals, so 1.90 to 5.50 draws
        // from 1 to 5.
        double value = detail.MarketActionDetailValue;
        if (detail.MarketActionDetailAutoValue)
            value = RandomWhole(detail.MarketActionDetailValueMin, detail.MarketActionDetailValueMax, context);
        else if (type && type->RandomValueFlag)
            value = RandomWhole(static_cast<int>(std::trunc(type->RandomMiniValue)),
                                static_cast<int>(std::trunc(type->TicketValue)), context);
        // This test stands before Add and before a number is taken, so a skipped coupon leaves no
        // empty entry and no gap in the numbers.
        if (type && type->TicketCategory == "购物抵用券" && value < 0.001) {
            core::LogInfo("消费券随机金额为0，不赠券");
            continue;
        }

        model::TTicketSendDetail &coupon = *send.GetTicketSendDetailList()->Add();
        if (storeTaken < stored) {
            coupon.TicketSendDetailPrintNum = store->GetItems(storeTaken++)->TicketPrintNum;
            numbering.StoreUsed = true;
            // Moves the sequence on although the store supplied the number. With Next at 12, one
            // store-numbered coupon makes it 13, and the next coupon numbered by the till ends in
            // 0013.
            if (advanceAlways) {
                numbering.Start(coupons);
                ++numbering.Next;
            }
        } else {
            // With Next at 12 the coupon gets the prefix followed by 0012, and Next becomes 13.
            numbering.Start(coupons);
            coupon.TicketSendDetailPrintNum = numbering.Prefix + params::PadZerosLeft(std::to_string(numbering.Next), 4);
            numbering.Used = true;
            ++numbering.Next;
        }
        coupon.TicketSendDetailBarCode = coupon.TicketSendDetailPrintNum;
        coupon.TicketSendDetailValue = value;
        if (type)
            coupon.TicketSendDetailMemo = type->TicketMemo;
        SetValidity(coupon, detail, now);
        coupon.SetTicketSendDetailState(paramdocs::NewTicketSendDetailStateEnabled());
        coupon.TicketSendDetailSyncFlag = false;
        coupon.ActionId = action.ActionId;
        coupon.TicketSendDetailType = detail.MarketActionDetailTypeName;
        coupon.TicketSendDetailTypeCode = detail.MarketActionDetailTypeCode.empty() ? detail.MarketActionDetailTypeName
                                                                                   : detail.MarketActionDetailTypeCode;
        coupon.CouponActionDetailId = detail.CouponActionDetailId;
        coupon.TicketSendDetailSendTime = now;
        coupon.TicketSendDetailSendBranch = coupons.BranchNum;
        coupon.TicketSendDetailUuid = coupons.NewUuid();
        // Text that is not a mobile number is left off the coupon; the customer id and card number
        // are copied without a test.
        if (core::IsMobileNumber(owner.Phone))
            coupon.TicketSendDetailPhone = owner.Phone;
        coupon.TicketSendDetailCustomerId = owner.CustomerId;
        coupon.TicketSendDetailCardNum = owner.CardNum;
        coupon.TicketSendDetailPreOrderNo = owner.PreOrderNo;
        coupon.CreateOrderMoney = owner.OrderMoney;
        // A coupon bound to the issuing branch gets a branch entry and the same list serialized
        // into the text field, so the two agree. Otherwise the detail's branch text is taken over
        // unchanged.
        if (detail.MarketActionDetailSelfBranch) {
            model::TAppliedBranch *branch = coupon.GetAppliedBranchArray()->Add();
            branch->AppliedBranchNum = coupons.BranchNum;
            branch->AppliedBranchName = coupons.BranchName;
            coupon.TicketSendDetailBranch =
                paramdocs::TAppliedBranchXMLSerializable::Serialize(*coupon.GetAppliedBranchArray());
        } else {
            coupon.TicketSendDetailBranch = detail.MarketActionDetailBranch;
        }
    }
    // Numbers are taken from the front of the list, so the first storeTaken entries are the used
    // ones. Those left over because a coupon was skipped are not reported.
    if (storeTaken > 0 && coupons.MarkNumbersUsed) {
        model::TTicketStoreArray used;
        for (int i = 0; i < storeTaken; ++i)
            used.Add(model::CloneOf(*store->GetItems(i)));
        coupons.MarkNumbersUsed(used);
    }
}

std::unique_ptr<model::TTicketSend> NewSend(const model::TMarketAction &action, MarketActionContext &context)
{
    auto send = std::make_unique<model::TTicketSend>();
    send->SystemBookCode = context.Coupons.BookCode;
    send->BranchNum = context.Coupons.BranchNum;
    send->TicketSendDate = context.Coupons.Clock.Now();
    send->TicketSendMan = context.Coupons.UserName;
    send->TicketSendMoney = 0;
    send->TicketSendSyncFlag = false;
    send->ActionId = action.ActionId;
    send->TicketSendMemo = core::Format("营销活动%s赠券", action.ActionName);
    send->GetTicketSendDetailList();
    return send;
}

//! Stores the send, keeps the day counter, starts its upload and hands back a copy of its
//! coupons; null when the send has no coupon. Errors reach the caller.
std::unique_ptr<model::TTicketSendDetailArray> StoreSend(std::unique_ptr<model::TTicketSend> send,
                                                         const Numbering &numbering,
                                                         bool refillStore,
                                                         MarketActionContext &context)
{
    // A send without coupons is not stored, and the callers read the null as no reward.
    if (send->GetTicketSendDetailList()->Count() == 0)
        return nullptr;
    ExchangeCouponContext &coupons = context.Coupons;
    std::unique_ptr<model::TTicketSend> stored = coupons.Local.MarketPresentTicket(send.get());
    // When the local store returns no send of its own, the one passed in is carried on, so there
    // is something to upload and copy below.
    if (!stored)
        stored = std::move(send);
    // Next is one past the last number used, hence the minus one: coupons 0012 and 0013 leave Next
    // at 14 and the counter at 13. The counter is written after the send is stored, so an
    // exception while storing leaves it where it was.
    if (numbering.Used)
        coupons.Orders.SaveOrUpdateTicketSendDetailBizdayKey(coupons.BookCode, coupons.BranchNum, coupons.BizDay,
                                                              std::to_string(numbering.Next - 1));
    if (refillStore && numbering.StoreUsed && context.RefillStore)
        context.RefillStore();
    if (context.UploadSend)
        context.UploadSend(*stored);
    // The stored send is destroyed when this function returns, so the caller gets a clone of its
    // list and owns it.
    return std::unique_ptr<model::TTicketSendDetailArray>(
        static_cast<model::TTicketSendDetailArray *>(stored->GetTicketSendDetailList()->Clone().release()));
}

//! The grants of one detail for the spend (before the caps).
int DetailGrants(const model::TMarketAction &action, const model::TMarketActionDetail &detail, double spend, Kind kind)
{
    const model::TPosActionParam &params = Params(action);
    int grants = 1;
    if (params.ActionIncrease) {
        // The detail's grade is the step, or the action's money when the detail has none. A spend
        // of 250.00 with a step of 100.00 earns two grants; the added 0.001 keeps a quotient such
        // as 2.9999999 from being cut to 2.
        const double step = detail.MarketActionDetailGrade < 0.01 ? params.ActionMoney : detail.MarketActionDetailGrade;
        // A step of nothing grants once.
        grants = step > 0.0001 ? static_cast<int>(std::trunc(spend / step + 0.001)) : 1;
    }
    // A spend below one step earns nothing, except that a deposit still gets one grant.
    if (grants < 1)
        grants = kind == Kind::Deposit ? 1 : 0;
    return grants;
}

//! The coupons of the selected details for the spend; the grants counted against the limits.
struct Reward
{
    std::unique_ptr<model::TTicketSend> Send;
    Numbering Numbers;
    int Grants = 0;
};

Reward MakeReward(const model::TMarketAction &action,
                  const model::TMarketActionDetailArray &details,
                  double spend,
                  Kind kind,
                  const Limits &limits,
                  const Owner &owner,
                  MarketActionContext &context)
{
    Reward reward;
    reward.Send = NewSend(action, context);
    for (int i = 0; i < details.Count(); ++i) {
        const model::TMarketActionDetail &detail = *details.GetItems(i);
        int grants = 1;
        if (kind != Kind::OpenCard)
            grants = CapGrants(action, DetailGrants(action, detail, spend, kind), limits, context);
        // The limits count rewards of the action, not coupons, so details that earn 2 and 3 grants
        // count as 3 together.
        reward.Grants = std::max(reward.Grants, grants);
        // Two grants of a detail with an amount of 3 make 6 coupons. All details share one
        // Numbering, so their numbers follow on from each other.
        AddDetailCoupons(*reward.Send, action, detail, grants * detail.MarketActionDetailAmount, owner, reward.Numbers,
                         kind != Kind::ConsumeTickets, context);
    }
    return reward;
}

//! Steps 3.5 to 3.7 of a coupon action and its reward: Next when the action does not grant,
//! Stop when its limits cannot be read or its reward came to no coupon; else the coupons are
//! stored, handed to `keep` and counted against the limits.
Trial GrantCoupons(const model::TMarketAction &action,
                   double spend,
                   Kind kind,
                   const Owner &owner,
                   MarketActionContext &context,
                   const std::function<void(std::unique_ptr<model::TTicketSendDetailArray>)> &keep)
{
    // The tests that need no server come first, so the limits are asked for only when a reward is
    // due.
    if (!CouponThresholdReached(spend, Params(action)))
        return Trial::Next;
    auto details = SelectMarketActionDetails(action, spend);
    if (details->Count() == 0)
        return Trial::Next;
    Limits limits;
    const Trial trial = CheckLimits(action, limits, context);
    if (trial != Trial::Grants)
        return trial;
    Reward reward = MakeReward(action, *details, spend, kind, limits, owner, context);
    auto sent = StoreSend(std::move(reward.Send), reward.Numbers, false, context);
    // Every coupon came out worth nothing: nothing sent is nothing granted, and no later
    // action is tried either.
    if (!sent)
        return Trial::Stop;
    keep(std::move(sent));
    if (limits.Counted)
        CountGrants(action, reward.Grants, context);
    return Trial::Grants;
}

//! Sorts the kept actions by the keys, each highest first, keeping the cache order on ties.
template <class... Keys>
void SortDescending(std::vector<std::unique_ptr<model::TMarketAction>> &actions, Keys... keys)
{
    // The keys are compared in turn and the first that differs decides, so an action with the keys
    // 1 and 50 comes before one with 0 and 100. Once decided, the remaining keys are not read.
    std::stable_sort(actions.begin(), actions.end(), [&](const auto &a, const auto &b) {
        bool decided = false;
        bool before = false;
        (
            [&] {
                if (decided)
                    return;
                const double x = keys(*a);
                const double y = keys(*b);
                if (x != y) {
                    decided = true;
                    before = x > y;
                }
            }(),
            ...);
        return before;
    });
}

double CardInputOf(const model::TMarketAction &action)
{
    return Params(action).CardInput;
}
double ActionMoneyOf(const model::TMarketAction &action)
{
    return Params(action).ActionMoney;
}

//! Step 1 for the consume kinds over the order.
bool KeptForOrder(model::TMarketAction &action, const model::TPosOrder &order, Kind kind, MarketActionContext &context)
{
    const model::TPosActionParam &params = Params(action);
    if (params.UseTicketNoSendTicket && OrderHasCouponLine(order))
        return false;
    if (!RunsToday(action, context.Coupons.Clock.Now(), kind))
        return false;
    if (action.OnlyCardUse) {
        // This rule sits inside the card-only branch, so it has no effect on an action open to
        // everyone.
        if (params.OnlyNewMemberFirstTime && !order.FirstConsumeTime)
            return false;
        // A card number is enough. Without one the member is known by customer id for draws and by
        // phone for coupons.
        const bool member = kind == Kind::Lottery ? !order.CustomerId.empty() : !order.OrderCardPhone.empty();
        if (order.OrderCardUserNum == 0 && !member)
            return false;
    }
    if (action.OnlyUseOnce && action.OnlyCardUse) {
        bool joined = false;
        if (kind == Kind::ConsumeTickets) {
            // This asks the server, so it stands after the local rules. An exception here is not
            // caught in this function and ends the whole search in the sender's handler.
            joined = context.Remote.CardActionCountV2(context.Coupons.BookCode, order.OrderCardUserNum, action.ActionId,
                                                      order.OrderCardPhone)
                     > 0;
            if (joined)
                core::LogInfo(core::Format("会员卡[%d][%s][%s]已参与营销活动[%s]", order.OrderCardUserNum,
                                           order.CustomerId, order.OrderCardPhone, action.ActionName));
        } else {
            std::string answer;
            if (context.PosCache)
                context.PosCache->Get(OnceKey(action, order.CustomerId), answer);
            joined = answer.find("null") == std::string::npos;
            if (joined)
                core::LogInfo(core::Format("会员卡[%d][%s][%s]已参与营销活动[%s]", order.OrderCardUserNum,
                                           order.CustomerId, order.CustomerId, action.ActionName));
        }
        if (joined)
            return false;
    }
    model::TPosActionParam &own = *action.GetPosActionParam();
    // Marks the clone so that sorting by CardInputOf puts actions aimed at certain levels or card
    // types ahead of unmarked ones. For draws every kept action gets the mark, which leaves their
    // order to the later keys.
    if (kind == Kind::Lottery || !IsEmpty(own.PeekApplyLevels()) || !IsEmpty(own.PeekApplyCardTypes()))
        own.CardInput = 1;
    return true;
}

void StoreOnceKey(const model::TMarketAction &action, const model::TPosOrder &order, MarketActionContext &context)
{
    // The key holds the order number and lapses with the action's last day, after which RunsToday
    // turns the action down anyway.
    if (action.OnlyUseOnce && action.OnlyCardUse && context.PosCache)
        context.PosCache->Set(OnceKey(action, order.CustomerId), order.OrderNo,
                              SecondsToActionEnd(action, context.Coupons.Clock.Now()));
}

//! Step 3.8: the member's draw counters; false when one is used up. Their keys and counts.
struct Counter
{
    std::string Key;
    double Count = 0;
};

double CounterValue(const std::string &text)
{
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // The whole text must be a number: 3.000 gives 3, while 3x gives 0, and an empty text
        // makes std::stod throw and gives 0 as well.
        return used == text.size() ? value : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

bool MemberCountsAllow(const model::TMarketAction &action,
                       const model::TPosOrder &order,
                       std::vector<Counter> &counters,
                       MarketActionContext &context)
{
    const model::TPosActionParam &params = Params(action);
    const auto check = [&](bool enabled, int most, const std::string &key, const char *line) {
        if (!enabled || most <= 0)
            return true;
        std::string text;
        if (context.PosCache)
            context.PosCache->Get(key, text);
        const double count = CounterValue(text);
        // Reaching the most is enough to refuse: with a most of 3, a member who has taken part 3
        // times is turned down.
        if (count >= most) {
            core::LogInfo(core::Format(line, action.ActionId, most, count));
            return false;
        }
        // Only noted here. The caller writes the raised counts later, so an action that is turned
        // down by the second check leaves the first counter as it was.
        counters.push_back({key, count});
        return true;
    };
    const std::string head = OnceKey(action, order.CustomerId);
    // The total is checked before the day's count. The second key ends in the current day, so each
    // day starts a count of its own.
    return check(params.EnableSingleMemberTotalCount, params.SingleMemberTotalCount, head + "_All",
                 "活动[%s]已超过会员参与总次数[%d]参与次数[%f]")
           && check(params.EnableSingleMemberEveryDayTotalCount, params.SingleMemberEveryDayTotalCount,
                    head + "_" + core::FormatDateTime("yyyymmdd", context.Coupons.Clock.Now()),
                    "活动[%s]已超过会员参与每日次数[%d]参与次数[%f]");
}

} // namespace

std::shared_ptr<const model::TMarketActionArray> GetMarketActions(MarketActionContext &context)
{
    static params::cache::TKeyMemo key(kMarketActionCache);
    auto actions = params::cache::GetList<model::TMarketActionArray>(params::Session().Cache(), key, [&] {
        auto found = context.Coupons.Local.FindEffectMarketAction(context.Coupons.BookCode, context.Coupons.BranchNum);
        // A null answer is turned into an empty list, so the senders can loop over the result
        // without a test.
        return found ? std::move(found) : std::make_unique<model::TMarketActionArray>();
    });
    return actions ? actions : std::make_shared<const model::TMarketActionArray>();
}

std::unique_ptr<model::TMarketActionDetailArray> SelectMarketActionDetails(const model::TMarketAction &action,
                                                                          double spend)
{
    auto selected = std::make_unique<model::TMarketActionDetailArray>();
    const model::TMarketActionDetailArray *details = action.PeekMarketActionDetailArray();
    if (!details)
        return selected;
    std::vector<const model::TMarketActionDetail *> byGrade;
    for (int i = 0; i < details->Count(); ++i)
        byGrade.push_back(details->GetItems(i));
    // With the highest grade first, the first detail that takes the spend belongs to the highest
    // tier reached. The sort is stable, so details of equal grade keep their own order.
    std::stable_sort(byGrade.begin(), byGrade.end(), [](const auto *a, const auto *b) {
        return a->MarketActionDetailGrade > b->MarketActionDetailGrade;
    });
    bool chosen = false;
    double grade = 0;
    for (const model::TMarketActionDetail *detail : byGrade) {
        if (detail->MarketActionDetailGrade < 0.001)
            continue;
        const bool bounded = detail->MarketActionDetailGradeTo >= 0.001;
        if (!chosen) {
            // The lower bound is included and the upper one is not: with tiers of 100 to 200 and
            // 200 upwards, a spend of 200.00 takes the second and 150.00 the first.
            if (spend - detail->MarketActionDetailGrade > -0.001
                && (!bounded || detail->MarketActionDetailGradeTo - spend > 0.001)) {
                chosen = true;
                grade = detail->MarketActionDetailGrade;
                selected->Add(model::CloneOf(*detail));
            }
        } else if (!bounded && std::fabs(detail->MarketActionDetailGrade - grade) < 0.001) {
            // Further details of the chosen grade join in only when they have no upper bound.
            selected->Add(model::CloneOf(*detail));
        }
    }
    // Details without a grade are the fallback when no tier takes the spend, and then all of them
    // are selected together.
    if (!chosen)
        for (const model::TMarketActionDetail *detail : byGrade)
            if (detail->MarketActionDetailGrade < 0.001)
                selected->Add(model::CloneOf(*detail));
    return selected;
}

bool IsLineBelowStdPriceForCustomer(const model::TPosOrder &order, const model::TPosOrderDetail &line)
{
    const bool known = !order.ClientFid.empty() || order.OrderCardUserNum != 0 || !order.CustomerId.empty();
    // An order with no customer mark answers false whatever its prices are.
    return known && line.OrderDetailStdPrice - line.OrderDetailPrice > 0.0001;
}

void SendConsumeLotteryTimes(const model::TPosOrder &order, MarketActionContext &context)
{
    if (order.CustomerId.empty())
        return;
    try {
        auto actions = ActionsOf(kConsumeLottery, context);
        std::erase_if(actions, [&](auto &action) { return !KeptForOrder(*action, order, Kind::Lottery, context); });
        SortDescending(actions, CardInputOf, [](const model::TMarketAction &a) { return a.AmountMin; },
                       [](const model::TMarketAction &a) { return a.ActionAuditTime.Value(); });
        const core::TDateTime now = context.Coupons.Clock.Now();
        for (const auto &action : actions) {
            const model::TPosActionParam &params = Params(*action);
            if (!SuitsMemberAndDay(params, std::to_string(order.CustomerLevel), order.OrderCardType, now))
                continue;
            const Spend spend = OrderSpend(order, params, false);
            // Limit type 2 measures the order by quantity, any other by money. Both bounds below
            // are included, with a small tolerance, and a maximum of zero means there is none.
            const double x = action->LimitType == 2 ? spend.Quantity : spend.Money;
            if (std::fabs(x) < 0.001 || x - action->AmountMin < -0.001
                || (action->AmountMax > 0.0001 && action->AmountMax - x < -0.001))
                continue;
            Limits limits;
            const Trial trial = CheckLimits(*action, limits, context);
            if (trial == Trial::Stop)
                return;
            if (trial == Trial::Next)
                continue;
            std::vector<Counter> counters;
            if (!MemberCountsAllow(*action, order, counters, context))
                continue;

            int grants = 1;
            // Counts the full multiples of the minimum, so 250.00 over a minimum of 100.00 gives
            // 2. Without a minimum to divide by it stays at one.
            if (params.ActionIncrease)
                grants = action->AmountMin > 0.001 ? static_cast<int>(std::trunc(x / action->AmountMin)) : 1;
            grants = CapGrants(*action, grants, limits, context);
            // A failure is caught here and only logged, so the counts and keys below are still
            // written and no later action is tried.
            try {
                context.Remote.SendLottery(context.Coupons.BookCode, order.CustomerId, action->LotteryActivityId,
                                           order.OrderNo, grants * action->LotteryTimes);
            } catch (const std::exception &e) {
                core::LogError(core::Format("远程保存赠送抽奖次数错误[%s]", e.what()));
            }
            if (limits.Counted)
                CountGrants(*action, grants, context);
            StoreOnceKey(*action, order, context);
            // Each counter is written one above the value read earlier, in a form such as 3.000
            // that CounterValue can read back. The daily counters are also kept until the action
            // ends.
            if (context.PosCache)
                for (const Counter &counter : counters)
                    context.PosCache->Set(counter.Key, core::Format("%.3f", counter.Count + 1),
                                          SecondsToActionEnd(*action, now));
            return;
        }
    } catch (const std::exception &e) {
        ShowError(context, "营销活动赠送抽奖次数错误", e);
    }
}

void SendConsumeMarketTickets(model::TPosOrder &order, MarketActionContext &context)
{
    // Runs first and deals with its own exceptions, so trouble with the draws does not hold up the
    // coupons.
    SendConsumeLotteryTimes(order, context);
    try {
        auto actions = ActionsOf(kConsumeTickets, context);
        std::erase_if(actions,
                      [&](auto &action) { return !KeptForOrder(*action, order, Kind::ConsumeTickets, context); });
        SortDescending(actions, CardInputOf, ActionMoneyOf);
        const core::TDateTime now = context.Coupons.Clock.Now();
        for (const auto &action : actions) {
            const model::TPosActionParam &params = Params(*action);
            if (!SuitsMemberAndDay(params, std::to_string(order.CustomerLevel), order.OrderCardType, now))
                continue;
            const double spend = OrderSpend(order, params, params.IgnorePromotionItem).Money;
            const Owner owner{order.OrderCardPhone, order.CustomerId, order.OrderCardUserNum, order.OrderNo,
                              order.OrderTotalMoney};
            const Trial trial = GrantCoupons(*action, spend, Kind::ConsumeTickets, owner, context, [&](auto sent) {
                order.SetPresendTicketSendDetails(std::move(sent));
            });
            if (trial == Trial::Next)
                continue;
            if (trial == Trial::Grants)
                StoreOnceKey(*action, order, context);
            return;
        }
    } catch (const std::exception &e) {
        ShowError(context, "营销活动赠券错误", e);
    }
}

void SendDepositMarketTickets(model::TCardDeposit &deposit, MarketActionContext &context)
{
    try {
        auto actions = ActionsOf(kDepositTickets, context);
        const core::TDateTime now = context.Coupons.Clock.Now();
        std::erase_if(actions, [&](const auto &action) { return !RunsToday(*action, now, Kind::Deposit); });
        SortDescending(actions, ActionMoneyOf);
        for (const auto &action : actions) {
            const model::TPosActionParam &params = Params(*action);
            if (!SuitsMemberAndDay(params, deposit.CustomerLevel, deposit.DepositCardType, now))
                continue;
            if (params.FirstAction && deposit.DepositCount != 1)
                continue;
            if (params.OnlyJoinInOnce
                && context.Remote.CardActionCountV2(context.Coupons.BookCode, deposit.DepositCustNum, action->ActionId,
                                                    deposit.CardUserPhone)
                       > 0) {
                core::LogInfo(core::Format("会员卡[%d][%s][%s]已参与营销活动[%s]", deposit.DepositCustNum,
                                           deposit.CustomerId, deposit.CardUserPhone, action->ActionName));
                continue;
            }
            double spend = deposit.DepositCash;
            // A deposit carries one payment type, so it counts in full or not at all. A spend of 0
            // makes CouponThresholdReached turn the action down inside GrantCoupons.
            if (const model::TObjectMapArray *types = params.PeekObjectMaps(); !IsEmpty(types)) {
                bool paidSo = false;
                for (int t = 0; t < types->Count() && !paidSo; ++t)
                    paidSo = IsSamePaymentType(deposit.DepositPaymentTypeName, types->GetItems(t)->Value);
                if (!paidSo)
                    spend = 0;
            }
            const Owner owner{deposit.CardUserPhone, deposit.CustomerId, deposit.DepositCustNum,
                              deposit.DepositFid + "A", 0};
            const Trial trial = GrantCoupons(*action, spend, Kind::Deposit, owner, context, [&](auto sent) {
                deposit.SetPresendTicketSendDetails(std::move(sent));
            });
            if (trial != Trial::Next)
                return;
        }
    } catch (const std::exception &e) {
        ShowError(context, "营销活动赠券错误", e);
    }
}

void SendOpenCardMarketTickets(model::TCardUser &card, MarketActionContext &context)
{
    try {
        auto actions = ActionsOf(kOpenCardTickets, context);
        const core::TDateTime now = context.Coupons.Clock.Now();
        // Nothing is sorted here: the first suitable action in cache order is used. All its
        // details are taken without a choice by grade, since a new card has no spend.
        for (const auto &action : actions) {
            if (!RunsToday(*action, now, Kind::OpenCard))
                continue;
            const model::TObjectMapArray *types = Params(*action).PeekApplyCardTypes();
            if (!IsEmpty(types) && !HasKey(types, std::to_string(card.CardUserCardType)))
                continue;
            const model::TMarketActionDetailArray *details = action->PeekMarketActionDetailArray();
            if (!details)
                return;
            const Owner owner{card.CardUserPhone, card.CustomerId, card.CardUserNum, std::to_string(card.CardUserNum), 0};
            // The server's limits are not asked for a new card. MakeReward gives one grant per
            // detail for this kind and does not look at the default limits passed in.
            Reward reward = MakeReward(*action, *details, 0, Kind::OpenCard, Limits{}, owner, context);
            // This is the one sender that asks for the store of numbers to be refilled after using
            // it.
            auto sent = StoreSend(std::move(reward.Send), reward.Numbers, true, context);
            if (sent)
                card.SetPresendTicketSendDetails(std::move(sent));
            return;
        }
    } catch (const std::exception &e) {
        ShowError(context, "营销活动开卡赠券错误", e);
    }
}

void RevokeOrderMarketTickets(const model::TPosOrder &order, const std::string &orderNo, MarketActionContext &context)
{
    const std::string number = orderNo.empty() ? order.OrderNo : orderNo;
    try {
        // The draws are taken back in a block of their own, so that a failure there does not keep
        // the coupons from being voided.
        try {
            context.Remote.RefundLottery(order.SystemBookCode, order.CustomerId, number);
        } catch (const std::exception &e) {
            core::LogError(core::Format("远程退款赠送抽奖次数错误[%s]", e.what()));
        }
        // Coupons voided in the local store need only the upload. The server is searched for the
        // number only when the local store voided none.
        auto voided = context.Coupons.Local.AntiMarketPresentTicket(context.Coupons.BookCode, number);
        if (voided && voided->Count() > 0) {
            if (context.UploadCoupons)
                context.UploadCoupons(*voided);
            return;
        }
        auto granted = context.Remote.FindTicketSendDetailByDepositFid(context.Coupons.BookCode, number);
        const auto invalid = CouponsToInvalidate(*granted, "原单退货", order.OrderNo + "A");
        if (invalid->Count() > 0 && context.InvalidateCoupons)
            context.InvalidateCoupons(*invalid);
    } catch (const std::exception &e) {
        ShowError(context, "营销活动反赠券错误", e);
    }
}

std::unique_ptr<model::TTicketSendDetailArray> CouponsToInvalidate(const model::TTicketSendDetailArray &coupons,
                                                                   const std::string &reason,
                                                                   const std::string &orderNo)
{
    auto kept = std::make_unique<model::TTicketSendDetailArray>();
    for (int i = 0; i < coupons.Count(); ++i) {
        const model::TState *state = coupons[i]->PeekTicketSendDetailState();
        // Coupons in another state, or without one, are left alone. The reason and order number go
        // onto clones, so the list passed in is not altered.
        if (!state || state->Code != 1)
            continue;
        auto copy = model::CloneOf(*coupons[i]);
        copy->InvalidScore = reason;
        copy->InvalidOrderNo = orderNo;
        kept->Add(std::move(copy));
    }
    return kept;
}

void InvalidateRefundedOrderTickets(const model::TPosOrder &order, const std::string &refundedNo,
                                    MarketActionContext &context)
{
    // Goes straight to the server without trying the local store, and unlike
    // RevokeOrderMarketTickets shows no message box when it fails.
    try {
        auto granted = context.Remote.FindTicketSendDetailByDepositFid(context.Coupons.BookCode, refundedNo);
        const auto invalid = CouponsToInvalidate(*granted, "原单退货", order.OrderNo);
        if (invalid->Count() > 0 && context.InvalidateCoupons)
            context.InvalidateCoupons(*invalid);
    } catch (const std::exception &e) {
        // the refund stands; the coupons stay usable until the business server is told
        core::LogError(core::Format("原单[%s]赠券作废失败：%s", refundedNo, e.what()));
    }
}

} // namespace calc::coupons
