/*
 * Settles the coupon lines of an order with whoever issued them, or takes that settlement back.
 * One pass sorts each valid line by its UUID, memo and department: platform and mobile coupons are
 * handled on the spot, while anonymous and centre coupons are gathered and sent after the pass.
 * OrderDetailCouponState carries the progress, with 0 meaning written off, and a retry relies on
 * it to leave finished lines alone. Money shares must be on the lines before anything is sent. A
 * failing coupon turns the result false without stopping the ones after it.
 */
#include "calc/coupons/CouponWriteOff.h"

#include "calc/coupons/AnonymousCoupons.h"
#include "calc/coupons/CentreCoupons.h"

#include "calc/LineKinds.h"
#include "calc/coupons/CouponRules.h"
#include "calc/coupons/CouponShares.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "calc/coupons/PlatformRedemption.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "services/posorder.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <cmath>
#include <optional>
#include <exception>
#include <memory>

namespace calc::coupons {

namespace {

using Line = model::TPosOrderDetail;
using namespace std::chrono_literals;

constexpr int kMobileAttempts = 3;
// These names are searched for inside the memo, not compared with it, so a memo still matches
// after PlatformWriteOff has appended the coupon number.
constexpr const char *kWriteOffPlatforms[] = {"美团", "大众点评", "糯米", "口碑", "抖音V2", "快手", "支付宝", "微信代金券"};
//! Coupons checked and redeemed when they were entered: only their use is recorded now.
constexpr const char *kRedeemedAtEntry[] = {"抖音V2", "快手", "美团", "支付宝"};
// This list has to contain every name in kWriteOffPlatforms. A platform missing here would be
// redeemed by PlatformWriteOff and then sent to the centre as well whenever WriteOffCentreTickets
// runs for the order.
constexpr const char *kNotCentre[] = {"美团", "大众点评", "糯米", "口碑", "微信代金券", "抖音V2", "快手", "支付宝", "Tessel微商城"};

bool ContainsPart(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

template <std::size_t N>
bool ContainsAny(const std::string &text, const char *const (&parts)[N])
{
    for (const char *part : parts)
        if (ContainsPart(text, part))
            return true;
    return false;
}

bool IsPlatformLine(const Line &line)
{
    return !line.OrderDetailTicketUuid.empty() && ContainsAny(line.OrderDetailMemo, kWriteOffPlatforms);
}

// The platform test comes first, so a line whose memo names a platform is never treated as mobile,
// whatever its department says.
bool IsMobileLine(const Line &line)
{
    return !line.OrderDetailTicketUuid.empty() && !IsPlatformLine(line)
           && ContainsPart(line.OrderDetailItemDepartment, "中国移动券");
}

// Centre is what remains once the other two are ruled out. A line with a UUID therefore falls into
// exactly one of the three kinds, and one without a UUID into none of them.
bool IsCentreLine(const Line &line)
{
    return !line.OrderDetailTicketUuid.empty() && !IsPlatformLine(line) && !IsMobileLine(line);
}

// Holds the order and the context by reference for the length of one run, so both must outlive it.
class WriteOff
{
public:
    WriteOff(model::TPosOrder &order, CouponWriteOffContext &ctx)
        : m_order(order)
        , m_ctx(ctx)
    {}

    bool Run(bool writeOff, bool retry, bool cancelAtPlatform, const std::string &reverseOrderNo)
    {
        std::vector<Line *> coupons = GetOrderCouponLines(m_order);
        if (coupons.empty())
            return true;
        // Must come before the loop, because AddAnonymousCoupons and CouponObject read ActualValue
        // and the RelateOrder fields from the lines. A reversal leaves the values already on the
        // lines untouched.
        if (writeOff)
            ShareCouponMoney(m_order, coupons);

        bool ok = true;
        bool centre = false;
        // Filled only by a write-off. On a reversal it stays empty and the anonymous upload below
        // is not run.
        auto anonymous = std::make_unique<model::TTicketSendDetailArray>();
        double anonymousValue = 0;
        model::TPosOrderDetailArray &lines = *m_order.GetPosOrderDetailArray();
        for (int i = 0; i < lines.Count(); ++i) {
            Line *line = lines.GetItems(i);
            // The state must equal the sale state exactly; a line with any further state bit set
            // is passed over.
            if (!line || !IsCouponLine(*line) || StateCode(*line) != linestate::kSale)
                continue;
            if (line->OrderDetailTicketUuid.empty()) {
                // the retry takes only the lines still open: one written off is not sent again
                if (writeOff && (!retry || line->OrderDetailCouponState != 0))
                    anonymousValue += AddAnonymousCoupons(*line, *anonymous);
            } else if (IsMobileLine(*line)) {
                // A state of 0 means an earlier attempt succeeded, so a repeated run does not use
                // the same coupon twice.
                if (writeOff && line->OrderDetailCouponState != 0) {
                    if (MobileWriteOff(*line))
                        centre = true;
                    else
                        ok = false;
                }
            } else if (IsCentreLine(*line)) {
                // Only noted here. WriteOffCentreTickets walks the order's lines itself, so
                // calling it once after the loop covers all of them.
                centre = true;
            } else if (writeOff) {
                // The call stands left of the && on purpose. With ok first, one failed coupon
                // would short-circuit and the remaining coupons would not be sent at all.
                ok = PlatformWriteOff(*line) && ok;
            } else {
                ok = PlatformReversal(*line, cancelAtPlatform) && ok;
            }
        }
        // One upload under the bill's number; the shift close's retry reads the centre first and
        // sends only coupons it proves never arrived.
        if (anonymous->Count() > 0)
            ok = RunAnonymousCoupons(m_order, *anonymous, anonymousValue, retry, m_ctx) && ok;
        // As above, the call comes before ok, so a failed platform or anonymous coupon does not
        // keep the centre coupons from being processed.
        if (centre)
            ok = WriteOffCentreTickets(m_order, writeOff, retry, reverseOrderNo, m_ctx) && ok;
        return ok;
    }

private:
    //! One coupon detail per whole coupon of the line, the line's money split over them; the
    //! value the line took off the sale (nothing for a line of no known type, which adds none).
    double AddAnonymousCoupons(const Line &line, model::TTicketSendDetailArray &details)
    {
        const params::TicketParamPtr type = params::FindTicketParamByName(line.OrderDetailItem);
        if (!type)
            return 0;
        // A fraction is dropped, so an amount of 2.7 gives two details. Below one whole coupon the
        // count is 0: the loop does not run, share never divides by zero, and the line adds no
        // value.
        const int count = static_cast<int>(std::trunc(line.OrderDetailAmount));
        const core::TDateTime now = m_ctx.Clock.Now();
        auto share = [count](double value) { return core::RoundMoney("四舍五入", "分", value / count); };
        double orderMoney = 0, actual = 0, raw = 0;
        for (int i = 0; i < count; ++i) {
            auto coupon = std::make_unique<model::TTicketSendDetail>();
            coupon->TicketSendDetailType = type->TicketName;
            coupon->TicketSendDetailTypeCode = type->TicketCode;
            coupon->CouponActionDetailId = type->CouponActionDetailId;
            coupon->TicketSendDetailValue = type->TicketValue;
            coupon->TicketSendDetailBranchNum = m_ctx.BranchNum;
            coupon->TicketSendDetailSendBranch = m_ctx.BranchNum;
            coupon->TicketSendDetailOrderNo = m_order.OrderNo;
            coupon->TicketSendDetailPreOrderNo = m_order.OrderNo;
            coupon->TicketSendDetailValidStart = now;
            coupon->TicketSendDetailValidDate = core::IncDay(now, 1);
            coupon->TicketSendDetailMemo = kAnonymousCouponMemo;
            coupon->SystemBookCode = m_ctx.BookCode;
            coupon->GetTicketSendDetailState()->Code = 1;
            coupon->GetTicketSendDetailState()->Name = "启用";
            coupon->TicketSendDetailBranch = m_ctx.BranchName;
            // The last detail takes what the rounded shares left over: 10.00 over three coupons
            // gives 3.33, 3.33 and 3.34. A single coupon goes through share instead, which just
            // rounds the full value to the fen.
            const bool last = count > 1 && i == count - 1;
            coupon->TicketSendDetailOrderMoney = last ? line.RelateOrderMoney - orderMoney : share(line.RelateOrderMoney);
            coupon->ActualValue = last ? line.ActualValue - actual : share(line.ActualValue);
            coupon->RelateOrderRawMoney = last ? line.RelateOrderRawMoney - raw : share(line.RelateOrderRawMoney);
            orderMoney += coupon->TicketSendDetailOrderMoney;
            actual += coupon->ActualValue;
            raw += coupon->RelateOrderRawMoney;
            details.Add(std::move(coupon));
        }
        // The payment money is preferred. The line's own money stands in when the payment is
        // within 0.001 of zero, and fabs lets a negative payment count as a real one.
        return count > 0 ? (std::fabs(line.OrderDetailPaymentMoney) > 0.001 ? line.OrderDetailPaymentMoney
                                                                            : line.OrderDetailMoney)
                         : 0;
    }

    //! The mobile operator's coupon, a fixed number of attempts; false when given up.
    bool MobileWriteOff(Line &line)
    {
        // The memo is what is sent to the centre as the coupon; the UUID appears only in the log
        // and in the message to the cashier.
        const std::string &code = line.OrderDetailTicketUuid;
        const std::string &memo = line.OrderDetailMemo;
        for (int attempt = 1; attempt <= kMobileAttempts; ++attempt) {
            // Pauses one second between attempts but not before the first. Wait may be empty, and
            // then the attempts follow each other at once.
            if (attempt > 1 && m_ctx.Wait)
                m_ctx.Wait(1000ms);
            core::LogInfo(core::Format("移动消费券[%s]远程第[%d]次远程核销", code, attempt));
            try {
                m_ctx.Centre.UseCmccCoupon(m_ctx.BookCode, m_ctx.BranchNum, memo, m_order.OrderNo);
            } catch (const std::exception &e) {
                core::LogError(core::Format("移动消费券[%s]远程第[%d]次使用失败%s", memo, attempt, e.what()));
                // An exception is the only sign of failure; a call that returns counts as success.
                // The line's state is left as it was, so a later run can take the line up again.
                continue;
            }
            // Marked and stored only after the centre call has returned. Setting it earlier would
            // make a failed coupon look finished to the check in Run.
            line.OrderDetailCouponState = 0;
            m_ctx.Orders.UpdateCouponDetail(&line);
            core::LogInfo(core::Format("移动消费券[%s]远程第[%d]次远程核销成功", memo, attempt));
            return true;
        }
        m_ctx.Prompt.systemBox("提示", core::Format("【%s】券号【%s】核销失败，请到交易查询重新核销！！", memo, code),
                               core::SystemIcon::Error);
        return false;
    }

    // Builds the request for both the plain redemption and the record of one redeemed at entry. It
    // only reads the line, so the shares must already have been written by ShareCouponMoney.
    services::json::TPlatformCoupon CouponObject(const Line &line)
    {
        services::json::TPlatformCoupon c;
        c.BookCode = m_ctx.BookCode;
        c.TeamType = line.OrderDetailMemo;
        c.Barcode = line.OrderDetailTicketUuid;
        c.Value = line.OrderDetailMoney;
        c.Money = line.ActualValue;
        c.ConsumeAt = m_ctx.Clock.Now();
        c.ConsumeBranchId = m_ctx.BranchNum;
        c.RelateOrderNo = line.OrderNo.empty() ? m_order.OrderNo : line.OrderNo;
        c.RelateOrderDetailNum = line.OrderDetailNum;
        c.RelateOrderMoney = line.RelateOrderMoney;
        c.RelateOrderRawMoney = line.RelateOrderRawMoney;
        c.CouponType = line.OrderDetailItem;
        // With a department the type is looked up by the third-party id, and a miss is not
        // followed by a search by name. A null result is allowed: the type code then stays unset.
        params::TicketParamPtr param =
            !line.OrderDetailItemDepartment.empty()
                ? params::FindCouponByThirdId(line.OrderDetailItemDepartment, line.OrderDetailItem, line.OrderDetailMemo)
                : params::FindTicketParamByName(line.OrderDetailItem);
        if (param)
            c.CouponTypeCode = param->TicketCode;
        // The price stored on the line wins over the type's item price. If neither is above 0.001,
        // SalePrice keeps its default.
        if (line.OrderDetailOnlinePrice > 0.001)
            c.SalePrice = line.OrderDetailOnlinePrice;
        else if (param && param->TicketItemPrice > 0.001)
            c.SalePrice = param->TicketItemPrice;
        c.Memo = "电子券";
        if (ContainsPart(line.OrderDetailMemo, "快手") && !line.OrderDetailOnlineUnit.empty())
            c.OrderId = line.OrderDetailOnlineUnit;
        if (ContainsPart(line.OrderDetailMemo, "支付宝")) {
            c.OrderId = line.OrderDetailOnlineUnit;
            c.UserId = line.OrderDetailTicketActionId;
        }
        return c;
    }

    // Answers true only when the platform call went through and, for a plain redemption, the
    // coupon was accepted. Exceptions are caught here, so one platform being unreachable does not
    // break off Run's loop.
    bool PlatformWriteOff(Line &line)
    {
        // Built before the memo is extended below, so the platform receives the memo as it was
        // entered.
        const services::json::TPlatformCoupon coupon = CouponObject(line);
        const bool redeemedAtEntry = ContainsAny(line.OrderDetailMemo, kRedeemedAtEntry);
        try {
            if (redeemedAtEntry) {
                m_ctx.Platforms.UpdateConsumedTicket(coupon);
                return true;
            }
            const auto answer = m_ctx.Platforms.ConsumeTicket(coupon);
            if (!answer) {
                // No answer is no confirmation: the coupon stays open for the shift close.
                core::LogError(core::Format("【%s】券号【%s】核销无应答，留待交班重新核销！", line.OrderDetailMemo,
                                            line.OrderDetailTicketUuid));
                return false;
            }
            // Unlike a missing answer, this is a definite refusal, so the cashier is told at once.
            // The line keeps its state in both cases.
            if (!answer->TicketStatus) {
                const std::string text = core::Format("【%s】券号【%s】验证失败，请到【%s】网站上核实处理！",
                                                      line.OrderDetailMemo, line.OrderDetailTicketUuid,
                                                      line.OrderDetailMemo);
                core::LogError(text);
                m_ctx.Prompt.systemBox("提示", text, core::SystemIcon::Error);
                return false;
            }
            // The memo "糯米" with coupon 123 becomes "糯米[123]". Only this success path appends the
            // number.
            line.OrderDetailMemo += "[" + line.OrderDetailTicketUuid + "]";
            line.OrderDetailCouponState = 0;
            m_ctx.Orders.UpdateCouponDetail(&line);
            return true;
        } catch (const std::exception &e) {
            // A coupon redeemed at entry has already been used at the platform; what failed is
            // recording its use. That is logged without a message box, but the result is still
            // false.
            if (redeemedAtEntry) {
                core::LogError(core::Format("【%s】券号【%s】更改应用，请核实处理！%s", line.OrderDetailMemo,
                                            line.OrderDetailTicketUuid, e.what()));
            } else {
                const std::string text =
                    core::Format("【%s】券号【%s】验证失败，请核实处理！", line.OrderDetailMemo, line.OrderDetailTicketUuid);
                core::LogError(text + e.what());
                m_ctx.Prompt.systemBox("提示", text, core::SystemIcon::Error);
            }
            return false;
        }
    }

    // Answers true when nothing is left to do by program, which includes a coupon the cashier must
    // cancel by hand and a reversal that leaves the platform alone. Only a cancellation that was
    // attempted and did not complete answers false.
    bool PlatformReversal(Line &line, bool cancelAtPlatform)
    {
        const std::string platform = params::GetPlatformNameFromMemo(line.OrderDetailMemo);
        const std::string &memo = line.OrderDetailMemo;
        const std::string &code = line.OrderDetailTicketUuid;
        const std::string byHand = core::Format("单据反结账，【%s】券号【%s】请到【%s】网站上撤销处理！", memo, code, memo);
        // No platform name could be read from the memo, so there is nothing to address a
        // cancellation to. The cashier gets the instruction instead, and this does not count as a
        // failure.
        if (platform.empty()) {
            core::LogInfo(byHand);
            m_ctx.Prompt.systemBox("提示", byHand, core::SystemIcon::Information);
            return true;
        }
        if (!cancelAtPlatform) {
            core::LogInfo(core::Format("单据卡反结账，【%s】券号【%s】不做撤销处理！", memo, code));
            return true;
        }
        // The give-back goes under the order the coupon was redeemed for, with the code the
        // platform redeemed (the line's ticket number), traced while it is out: one whose outcome
        // is unknown is read back at the login, and one refused stays named there for a person
        // (the goods are back already), never dropped with a message alone.
        const services::TPeerOutcome cancelled = CancelTracedRedemption(
            m_ctx.Platforms, m_ctx.Trace, m_ctx.BookCode, m_ctx.BranchNum,
            {code, platform, 1, line.OrderDetailPaymentMoney, true}, m_order.OrderNo, true);
        if (!cancelled.IsDone()) {
            // One coupon's failure is reported and the next coupon follows.
            core::LogError(core::Format("【%s】券号【%s】撤销失败：%s", memo, code, cancelled.Reason));
            // An unknown outcome gets its own text because a second cancellation by hand might
            // repeat one that did go through. A refusal is shown to the cashier for one platform
            // only; for the others it is just logged.
            if (cancelled.IsUnknown())
                m_ctx.Prompt.systemBox("提示",
                                       core::Format("退券【%s】券号【%s】【%.2f】结果未知，请勿重复退券，系统将再次核实。",
                                                    platform, code, line.OrderDetailPaymentMoney),
                                       core::SystemIcon::Information);
            else if (platform == "美团") {
                core::LogError(byHand);
                m_ctx.Prompt.systemBox("提示",
                                       core::Format("退券【%s】券号【%s】【%.2f】失败，请前往美团商家后台进行处理！", "美团",
                                                    code, line.OrderDetailPaymentMoney),
                                       core::SystemIcon::Information);
            }
            return false;
        }
        if (platform != "美团")
            line.OrderDetailCouponDate = m_ctx.Clock.Now();
        // Reached only after a confirmed cancellation, so -1 sets a given-back coupon apart from
        // one written off (0). The change is made on the line object; this method does not store
        // it.
        line.OrderDetailCouponState = -1;
        return true;
    }

    model::TPosOrder &m_order;
    CouponWriteOffContext &m_ctx;
};

} // namespace

// The pointers belong to the order and are valid only while its lines are. Mobile lines can be in
// the result, so a caller who wants centre coupons alone has to skip them.
std::vector<model::TPosOrderDetail *> GetIssuerCouponLines(model::TPosOrder &order)
{
    std::vector<Line *> found;
    for (Line *line : GetOrderCouponLines(order))
        if (!line->OrderDetailTicketUuid.empty() && !ContainsAny(line->OrderDetailMemo, kNotCentre)
            && line->OrderDetailMemo != "全渠道会员")
            found.push_back(line);
    return found;
}

// Runs each centre coupon of the order through RunCentreCoupon, in line order. Every coupon is
// tried even after a failure, and the result is true only if none failed.
bool WriteOffCentreTickets(model::TPosOrder &order,
                           bool writeOff,
                           bool retry,
                           const std::string &reverseOrderNo,
                           CouponWriteOffContext &ctx)
{
    bool ok = true;
    for (Line *line : GetIssuerCouponLines(order)) {
        if (IsMobileLine(*line))
            continue;
        const std::string &memo = line->OrderDetailMemo;
        if (retry && writeOff) {
            // Already written off and stored, so neither the read nor another send is needed.
            if (line->OrderDetailCouponState == 0)
                continue;
            try {
                // A coupon that cannot be found, is in another state or belongs to another order
                // leaves this block and is sent below. Comparing the order number matters: a
                // coupon used by a different order must not be marked as settled by this one.
                const auto read = ctx.Centre.ReadTicketSendDetailByBarcode(ctx.BookCode, memo);
                const auto held = read ? std::optional(services::rpc::CentreTicketOf(*read)) : std::nullopt;
                if (held && held->StateCode == 3 && held->OrderNo == line->OrderNo) {
                    // Used by this very order at an earlier attempt: only the local mark was missing,
                    // and the write-off an earlier attempt left open is settled by it.
                    line->OrderDetailCouponState = 0;
                    ctx.Orders.UpdateCouponDetail(line);
                    // The journal is optional. The entry to remove is named by its kind and
                    // operation number alone, and the number must be formed from the line's order
                    // number and memo.
                    if (ctx.Journal) {
                        params::TMoneyEntry settled;
                        settled.Kind = kCouponWriteOffJournalKind;
                        settled.DocumentNum = CentreCouponOperationNo(line->OrderNo, memo);
                        ctx.Journal->Remove(settled);
                    }
                    continue;
                }
            } catch (const std::exception &e) {
                // Without a reading it is unknown whether the coupon was already used, so it is
                // not sent in this run. The line stays open unless the local mark was already set
                // when the exception came, since storing that mark lies inside the same try.
                core::LogError(core::Format("消费券[%s]查询失败%s", memo, e.what()));
                ok = false;
                continue;
            }
        }
        // An electronic coupon's redemption also goes to its issuer's message queue; a reversal
        // does not, or the queue would see the coupon redeemed a second time.
        if (writeOff && line->OrderDetailItemDepartment == kElectronicCouponIssuer && ctx.ForwardElectronicCoupon)
            ctx.ForwardElectronicCoupon(*line);
        // Not proven (refused, or kept unknown under its number): the caller learns it was not.
        if (!RunCentreCoupon(order, *line, !writeOff, reverseOrderNo, retry, ctx))
            ok = false;
    }
    return ok;
}

// The flags work in pairs: cancelAtPlatform matters only when writeOff is false, and retry filters
// lines only when writeOff is true. An order without valid coupon lines answers true with nothing
// called.
bool WriteOffOrderCoupons(model::TPosOrder &order,
                          bool writeOff,
                          bool retry,
                          bool cancelAtPlatform,
                          const std::string &reverseOrderNo,
                          CouponWriteOffContext &context)
{
    WriteOff run(order, context);
    return run.Run(writeOff, retry, cancelAtPlatform, reverseOrderNo);
}

} // namespace calc::coupons
