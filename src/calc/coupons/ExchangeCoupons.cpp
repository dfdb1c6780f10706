/*
 * Builds coupon sends for two occasions, a point exchange and a card deposit, on shared helpers
 * that fill the send's header and the fields common to its coupons. Both point-exchange entry
 * points run through one builder, where the presence of a rule decides numbering, coupon action
 * and validity. Only the variant with a rule stores its send; the other two functions hand back a
 * send that the caller has yet to store. The deposit coupon takes its number from the store or
 * from the day's counter, and that use is recorded once the coupon is filled in.
 */
#include "calc/coupons/ExchangeCoupons.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/states/DocStates.h"
#include "params/retail/TextPadding.h"
#include "services/posorder.h"
#include "services/ticketsend.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace calc::coupons {

namespace {

// Bounds the day count before it enters date arithmetic: a validity configured as 999999 days ends
// 100000 days on, roughly 273 years.
constexpr int kMaxValidDays = 100000;

//! A whole number of the text; 0 when it is none.
long long ParseWhole(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits, with at most a leading minus: "0041" gives 41, while "41a", "
    // 41", an empty text and a number too large for long long all give 0. Callers cannot tell such
    // a text from a real "0".
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The header's money stays 0; what a coupon cost is kept on the coupon itself, in its sale price.
std::unique_ptr<model::TTicketSend> NewExchangeSend(const char *memo,
                                                    ExchangeCouponContext &context)
{
    auto send = std::make_unique<model::TTicketSend>();
    send->SystemBookCode = context.BookCode;
    send->BranchNum = context.BranchNum;
    send->TicketSendDate = context.Clock.Now();
    send->TicketSendMan = context.UserName;
    send->TicketSendMoney = 0;
    send->TicketSendSyncFlag = false;
    send->TicketSendMemo = memo;
    send->GetTicketSendDetailList();
    return send;
}

//! What every coupon made here carries: its type, state, send time and branch, id, member.
model::TTicketSendDetail &NewCoupon(model::TTicketSend &send,
                                    const model::TTicketParam &type,
                                    const std::string &phone,
                                    const std::string &customerId,
                                    ExchangeCouponContext &context)
{
    // The coupon belongs to the send's list, so the returned reference must not outlive the send.
    // Number, value, validity and order reference are left to the caller.
    model::TTicketSendDetail &coupon = *send.GetTicketSendDetailList()->Add();
    coupon.TicketSendDetailType = type.TicketName;
    coupon.TicketSendDetailTypeCode = type.TicketCode.empty() ? type.TicketName : type.TicketCode;
    coupon.SetTicketSendDetailState(paramdocs::NewTicketSendDetailStateEnabled());
    coupon.TicketSendDetailSyncFlag = false;
    coupon.TicketSendDetailSendTime = context.Clock.Now();
    coupon.TicketSendDetailSendBranch = context.BranchNum;
    coupon.TicketSendDetailUuid = context.NewUuid();
    // A phone that is not a mobile number is dropped without notice; the customer id is written
    // either way.
    if (core::IsMobileNumber(phone))
        coupon.TicketSendDetailPhone = phone;
    coupon.TicketSendDetailCustomerId = customerId;
    return coupon;
}

//! The end of a validity of `days` days from `start`: counted from now when the start is not
//! after today, else the start's own day is the first.
core::TDateTime ValidEnd(core::TDateTime now, core::TDateTime start, int days)
{
    // Example for 7 days: with now and start on 1 March the end is 8 March at the present time of
    // day; with a start on 3 March it is 9 March, since the 3rd itself counts as the first of the
    // seven days.
    days = std::min(days, kMaxValidDays);
    if (core::DateOf(now).Value() >= core::DateOf(start).Value())
        return now + days;
    return start + (days - 1);
}

// A null `rule` means the coupon type's own defaults apply and no store numbers are taken.
std::unique_ptr<model::TTicketSend> PointExchangeSend(const model::TConsumePoint &exchange,
                                                      const model::TTicketParam &type,
                                                      const model::TPointOrderDetail *rule,
                                                      const std::string &phone,
                                                      const std::string &customerId,
                                                      ExchangeCouponContext &context)
{
    // Fractions of a unit buy nothing: 2.9 makes two coupons, 0.9 makes none and returns null.
    // This is settled before any number is taken from the store.
    const int count = static_cast<int>(std::trunc(exchange.ConsumePointAmount));
    if (count <= 0)
        return nullptr;
    auto send = NewExchangeSend("积分兑换券", context);
    std::unique_ptr<model::TTicketStoreArray> numbers;
    if (rule && context.TakeNumbers)
        numbers = context.TakeNumbers(count);
    // Read once, so that every coupon of the exchange gets the same validity.
    const core::TDateTime now = context.Clock.Now();
    for (int i = 0; i < count; ++i) {
        model::TTicketSendDetail &coupon = NewCoupon(*send, type, phone, customerId, context);
        // The store may return fewer numbers than asked for: with three coupons and two numbers,
        // the third coupon gets no print number here.
        if (numbers && i < numbers->Count())
            coupon.TicketSendDetailPrintNum = numbers->GetItems(i)->TicketPrintNum;
        coupon.TicketSendDetailValue = type.TicketValue;
        coupon.TicketSendDetailSalePrice = type.TicketItemPrice;
        coupon.CouponActionDetailId = rule ? ParseWhole(rule->CouponActionDetailId) : type.CouponActionDetailId;
        // The suffix tells the origin apart: "B" marks a point exchange, "A" a card deposit.
        if (!exchange.ConsumePointFid.empty())
            coupon.TicketSendDetailPreOrderNo = exchange.ConsumePointFid + "B";
        coupon.TicketSendDetailCardNum = exchange.ConsumePointCustNum;
        coupon.TicketSendDetailMemo = "积分兑换券";
        if (!rule) {
            // With a start delay of 3 and a validity of 7, the coupon starts at now + 3 and ends
            // at now + 9, six days after its start.
            const core::TDateTime start = type.TicketDefaultStartValidDay >= 1 ? now + type.TicketDefaultStartValidDay : now;
            coupon.TicketSendDetailValidStart = start;
            coupon.TicketSendDetailValidDate =
                type.TicketDefaultValidDay < 1 ? now : ValidEnd(now, start, type.TicketDefaultValidDay);
        } else if (rule->ValidType == "DATE") {
            // Fixed dates are taken from the rule as they are, whatever today is; any other
            // ValidType counts days from now.
            coupon.TicketSendDetailValidStart = rule->CouponStartDate;
            coupon.TicketSendDetailValidDate = rule->CouponEndDate;
        } else {
            const core::TDateTime start = rule->CouponStartDay > 0 ? now + rule->CouponStartDay : now;
            coupon.TicketSendDetailValidStart = start;
            if (rule->CouponValidDay > 0)
                coupon.TicketSendDetailValidDate = ValidEnd(now, start, rule->CouponValidDay);
        }
    }
    return send;
}

} // namespace

std::unique_ptr<model::TTicketSend> SendPointExchangeTickets(const model::TConsumePoint &exchange,
                                                             const model::TTicketParam &type,
                                                             const std::string &phone,
                                                             const std::string &customerId,
                                                             ExchangeCouponContext &context)
{
    return PointExchangeSend(exchange, type, nullptr, phone, customerId, context);
}

// Customer id and phone come in the opposite order to SendPointExchangeTickets. Both are strings,
// so the compiler does not notice a swap.
std::unique_ptr<model::TTicketSend> SendPointExchangeTicketsByRule(const model::TConsumePoint &exchange,
                                                                   const model::TTicketParam &type,
                                                                   const model::TPointOrderDetail &rule,
                                                                   const std::string &customerId,
                                                                   const std::string &phone,
                                                                   ExchangeCouponContext &context)
{
    auto send = PointExchangeSend(exchange, type, &rule, phone, customerId, context);
    if (!send)
        return nullptr;
    // The caller gets the send returned by the store call, not the one built above, which is
    // destroyed on leaving. A null after a failure has been logged and shown; a null for less than
    // one unit is silent.
    try {
        // The store numbers of the coupons become used in the same transaction as the send,
        // so a number is never handed out twice.
        return context.Local.MarketPresentTicket(send.get());
    } catch (const std::exception &e) {
        core::LogError(std::string("积分兑换券错误") + e.what());
        context.Prompt.systemBox("提示", core::Format("积分兑换券错误：%s", e.what()), core::SystemIcon::Error);
        return nullptr;
    }
}

// Only reads: until the caller saves the new value as the day's counter, a second call can return
// the same number.
int NextCouponSequence(const std::string &prefix, ExchangeCouponContext &context)
{
    const std::string stored =
        context.Orders.GetTicketSendDetailBizdayKey(context.BookCode, context.BranchNum, context.BizDay);
    if (!stored.empty())
        return static_cast<int>(ParseWhole(stored)) + 1;
    const std::string greatest =
        context.Local.FindMaxPrintNum(context.BookCode, context.BranchNum, context.PosMachineNum, prefix);
    // With prefix "P1" and greatest number "P10041", the rest "0041" gives 42. A number without
    // the prefix, or with nothing after it, does not count.
    if (greatest.size() > prefix.size() && greatest.compare(0, prefix.size(), prefix) == 0)
        return static_cast<int>(ParseWhole(std::string_view(greatest).substr(prefix.size()))) + 1;
    return 1;
}

std::unique_ptr<model::TTicketSend> CreateDepositExchangeTicketSend(const model::TCardDeposit &deposit,
                                                                    std::string &couponNumber,
                                                                    const model::TTicketParam &type,
                                                                    const std::string &customerId,
                                                                    const std::string &phone,
                                                                    double salePrice,
                                                                    ExchangeCouponContext &context)
{
    std::unique_ptr<model::TTicketStoreArray> numbers;
    if (context.TakeNumbers)
        numbers = context.TakeNumbers(1);
    // A missing callback, a null result and an empty list all lead to the till's own sequence.
    const bool fromStore = numbers && numbers->Count() > 0;
    int sequence = 0;
    if (fromStore) {
        couponNumber = numbers->GetItems(0)->TicketPrintNum;
    } else {
        const std::string prefix = context.NumberPrefix();
        sequence = NextCouponSequence(prefix, context);
        // Sequence 42 after prefix "P1" becomes "P10042"; NextCouponSequence reads the padded
        // digits back as 42.
        couponNumber = prefix + params::PadZerosLeft(std::to_string(sequence), 4);
    }

    auto send = NewExchangeSend("兑换充值券", context);
    send->ActionId.clear();
    model::TTicketSendDetail &coupon = NewCoupon(*send, type, phone, customerId, context);
    const core::TDateTime now = context.Clock.Now();
    coupon.TicketSendDetailPrintNum = couponNumber;
    coupon.TicketSendDetailBarCode = couponNumber;
    // A deposit of 100 gives a coupon worth -100, so that the two cancel out.
    coupon.TicketSendDetailValue = -deposit.DepositMoney;
    coupon.TicketSendDetailPreOrderNo = deposit.DepositFid + "A";
    coupon.TicketSendDetailValidStart = now;
    // The validity is a fixed 30 days from now; the type's default validity days are not used
    // here.
    coupon.TicketSendDetailValidDate = now + 30;
    coupon.ActionId.clear();
    coupon.CouponActionDetailId = type.CouponActionDetailId;
    coupon.TicketSendDetailCardNum = deposit.DepositCustNum;
    coupon.TicketSendDetailSalePrice = salePrice;
    coupon.TicketSendDetailMemo = type.TicketMemo;
    model::TAppliedBranch *branch = coupon.GetAppliedBranchArray()->Add();
    branch->AppliedBranchNum = context.BranchNum;
    branch->AppliedBranchName = context.BranchName;
    // Must follow the filling of the branch entry, because the text is made from the list as it
    // stands at this moment.
    coupon.TicketSendDetailBranch = paramdocs::TAppliedBranchXMLSerializable::Serialize(*coupon.GetAppliedBranchArray());

    // Exactly one source is advanced: the day's counter for a number of the till's own, the store
    // for a number taken from it. Doing this last means that an exception while filling the coupon
    // leaves both unchanged.
    if (!fromStore)
        context.Orders.SaveOrUpdateTicketSendDetailBizdayKey(context.BookCode, context.BranchNum, context.BizDay,
                                                             std::to_string(sequence));
    else if (context.MarkNumbersUsed)
        context.MarkNumbersUsed(*numbers);
    return send;
}

} // namespace calc::coupons
