#include "calc/coupons/PlatformRedemption.h"

#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/TenantSwitch.h"
#include "calc/coupons/CouponRules.h"
#include "calc/coupons/CouponShares.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "params/rights/RightsChecks.h"
#include "model/runtime/CloneOf.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/json/JsonValueForms.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace calc::coupons {

namespace {

using services::json::TPlatformCoupon;
using services::json::TTicketResult;
using Line = model::TPosOrderDetail;

constexpr const char *kRetry = "券核销失败，请重试！";
constexpr const char *kRetryWith = "券核销失败，请重试！错误信息：";

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

bool IsBatchPlatformMemo(const std::string &memo)
{
    return Contains(memo, "快手") || Contains(memo, "抖音V2") || Contains(memo, "美团");
}

void AddCode(std::string &codes, const std::string &code)
{
    if (!codes.empty())
        codes += ",";
    codes += code;
}

std::vector<std::string> SplitCodes(const std::string &text)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        codes.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return codes;
}

//! Whole minutes between two times, as the till's clock counts them.
long long MinutesBetween(core::TDateTime a, core::TDateTime b)
{
    const long long ms = std::llround(std::fabs(a.Value() - b.Value()) * 86400000.0);
    return ms / 60000;
}

int LineNumber(const Line &line)
{
    return line.OrderDetailNum > 0 ? line.OrderDetailNum : line.OrderDetailPolicyFlag;
}

//! The operation log of one redeemed coupon: what it paid for, the document and the memo.
void LogRedeemed(PlatformRedemptionContext &ctx, const std::string &what, const std::string &docNo,
                 const std::string &memo)
{
    if (ctx.OperationLog)
        ctx.OperationLog("核销电子券", what, docNo, memo);
    else
        params::WriteRetailPosLog("核销电子券", 0, what, 0, memo, "", docNo, 0, 0, 0);
}

//! The progress window of one run, closed when the run ends.
class Progress
{
public:
    Progress(core::IPrompt &prompt, bool show, const std::string &text)
    {
        if (!show)
            return;
        m_window = prompt.progress("开始核销券", 100);
        if (m_window)
            m_window->set(10, text);
    }
    ~Progress()
    {
        if (m_window) {
            m_window->set(100, m_text);
            m_window->close();
        }
    }
    void Text(const std::string &text)
    {
        m_text = text;
        if (m_window)
            m_window->set(m_position, text);
    }
    void Redeemed(const std::string &code, int couponCount)
    {
        m_position = couponCount > 0 ? 100 / couponCount : 100;
        Text(core::Format("已核销第三方券[%s]", code));
    }

private:
    std::unique_ptr<core::IProgress> m_window;
    std::string m_text;
    int m_position = 10;
};

//! Writes the trace before the request; false (with the message) when the disk refused it.
bool BeginTraceOf(TCouponTrace &trace, std::string &message)
{
    try {
        trace.Begin();
    } catch (const std::exception &e) {
        core::LogError(std::string("平台券记录失败：") + e.what());
        message = std::string(kRetryWith) + e.what();
        return false;
    }
    return true;
}

//! What the platform's check of one coupon says of its redemption under the till's number.
struct TCouponCheck
{
    enum class EWhat {
        Usable,    //!< it can still be used: not redeemed under any number (a times coupon's
                   //!< earlier uses excepted)
        Held,      //!< spent under the till's number: the till's own redemption
        Spent,     //!< spent, not under the till's number (HolderKnown: under another's)
        NoAnswer,  //!< the centre gave no answer
        Failed,    //!< the check raised
    };
    EWhat What = EWhat::NoAnswer;
    bool HolderKnown = false;
    //! Held: the platform's code of the coupon.
    std::string Code;
    //! Failed: the cashier's words for it (the log keeps the transport's).
    std::string Failure;

    //! The platform answered what it holds of the coupon.
    bool Answered() const { return What == EWhat::Usable || What == EWhat::Held || What == EWhat::Spent; }
};

TCouponCheck CheckUnder(PlatformRedemptionContext &ctx, int grouponType, const std::string &platform,
                        const std::string &code, const std::string &number)
{
    TCouponCheck checked;
    std::unique_ptr<TTicketResult> answer;
    try {
        answer = ctx.Remote.CheckTicket(ctx.BookCode, ctx.BranchNum, grouponType, platform, code);
    } catch (const std::exception &e) {
        core::LogError(core::Format("【%s】Check券号【%s】失败：%s", platform, code, e.what()));
        checked.What = TCouponCheck::EWhat::Failed;
        checked.Failure = services::CashierFailureText(e);
        return checked;
    }
    if (!answer)
        return checked;
    if (answer->TicketStatus) {
        checked.What = TCouponCheck::EWhat::Usable;
        return checked;
    }
    if (services::rpc::RedeemedUnder(answer.get(), number) == services::EHeld::Held) {
        checked.What = TCouponCheck::EWhat::Held;
        checked.Code = answer->TicketCode.empty() ? answer->OriginalCode : answer->TicketCode;
        return checked;
    }
    checked.What = TCouponCheck::EWhat::Spent;
    checked.HolderKnown = !services::json::TrimText(answer->RelateOrderNo).empty();
    return checked;
}

//! Whether a check read as the read-back of an earlier send under the till's number proves
//! nothing: no answer, a failed check, a coupon spent by nobody it names, or a times coupon still
//! usable (some of its uses may be this number's).
bool ProvesNothing(const TCouponCheck &checked, bool timesCoupon)
{
    using W = TCouponCheck::EWhat;
    return checked.What == W::NoAnswer || checked.What == W::Failed || (checked.What == W::Spent && !checked.HolderKnown)
           || (checked.What == W::Usable && timesCoupon);
}

//! Whether a sale's coupon line is a times coupon (some of its uses may be spent already).
bool IsTimesCoupon(const Line &line)
{
    return line.OrderDetailCouponNum > 0;
}

//! Whether a deposit's coupon is a times coupon.
bool IsTimesCoupon(const model::TTicketParam &coupon)
{
    return coupon.TicketDefaultValidDay > 0;
}

//! Logs a coupon whose redemption nobody can tell yet and gives the cashier's words for it: its
//! trace stays under the number the login names it with, and its value.
std::string TellUnknownRedemption(const std::string &number, const std::string &platform, const std::string &code,
                                  double money)
{
    core::LogError(core::Format("【%s】【%s】【%s】券号核销结果未知,未核销处理！", number, platform, code));
    return core::Format("%s券[%s]核销结果未确认，单号[%s]金额[%.2f]，请勿删除此券：再次结算时系统先向平台核实！",
                        platform, code, CouponTraceKey(number, code), money);
}

void AddLine(std::string &text, const std::string &line)
{
    if (!text.empty())
        text += "\r\n";
    text += line;
}

//! One coupon of a request, as its read-back checks it.
struct TSentCoupon
{
    std::string Platform;
    std::string Code;
    int GrouponType = 0;
    bool Times = false;
};

//! What the read-back found of one coupon of a request.
enum class EFound {
    Held,        //!< redeemed under the till's number (the platform's code with it)
    NotRedeemed, //!< proven not redeemed under it: its trace has gone
    Unknown,     //!< nobody can tell: its trace stays
};

//! After a request whose reply proves nothing (lost, none, or a refusal in place of it): each coupon
//! is read back by its check under the till's number. The request stands only when every coupon
//! proves redeemed (true: every trace goes). A coupon proven not redeemed has its trace go; one
//! nobody can tell keeps it, and so does one found held when the request does not stand: it is
//! spent under the till's number for a document that may never complete, and its trace is what
//! the login reads to give it back (or to leave it, once the document is stored with it).
//! `found` gets each coupon's finding, `codes` the platform's code of each (empty when none).
bool ReadBackRequest(PlatformRedemptionContext &ctx, const std::string &number, const std::vector<TSentCoupon> &sent,
                     TCouponTrace &trace, std::vector<EFound> &found, std::vector<std::string> &codes)
{
    found.clear();
    codes.clear();
    bool all = true;
    for (const TSentCoupon &coupon : sent) {
        const TCouponCheck checked = CheckUnder(ctx, coupon.GrouponType, coupon.Platform, coupon.Code, number);
        codes.push_back(checked.Code);
        if (checked.What == TCouponCheck::EWhat::Held) {
            found.push_back(EFound::Held);
            continue;
        }
        all = false;
        if (ProvesNothing(checked, coupon.Times)) {
            found.push_back(EFound::Unknown);
            continue;
        }
        trace.Settle(coupon.Code);
        found.push_back(EFound::NotRedeemed);
    }
    if (all)
        for (const TSentCoupon &coupon : sent)
            trace.Settle(coupon.Code);
    return all;
}

//! One wallet coupon's redemption under the till's number, read the one way: a coupon the
//! answer says is spent already is checked, and an earlier send of this same number completes.
services::TPeerOutcome ConsumeWallet(PlatformRedemptionContext &ctx, const TPlatformCoupon &request,
                                     const std::string &number, int grouponType, const std::string &code)
{
    const auto check = [&] { return ctx.Remote.CheckTicket(ctx.BookCode, ctx.BranchNum, grouponType, "支付宝", code); };
    std::unique_ptr<TTicketResult> result;
    try {
        result = ctx.Remote.ConsumeTicket(request);
    } catch (const std::exception &e) {
        core::LogError(std::string(kRetryWith) + e.what() + " ！");
        services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
        // the cashier's words for it; the log keeps the transport's
        failed.Reason = services::CashierFailureText(e);
        // a service that redeemed the coupon and answered an error object in place of it has
        // taken it: its refusal stands only once the coupon's check proves it
        if (failed.IsRefused() && !failed.NotSent)
            failed = services::rpc::CheckedRedemptionRefusal(failed.Reason, number, check);
        return failed;
    }
    return services::rpc::RedemptionOutcome(result.get(), number, check);
}

class OrderRun
{
public:
    OrderRun(model::TPosOrder &order, std::string &message, std::string &refused, PlatformRedemptionContext &ctx)
        : m_order(order)
        , m_message(message)
        , m_refused(refused)
        , m_ctx(ctx)
    {}

    bool Run(bool share)
    {
        std::vector<Line *> lines = GetOrderCouponLines(m_order);
        if (lines.empty())
            return false;
        m_couponCount = static_cast<int>(lines.size());
        const double amount = std::trunc(SumOrderCouponAmount(m_order) + 1e-9);
        m_couponAmount = amount;
        std::vector<std::string> keys;
        for (Line *line : lines)
            if (IsBatchPlatformMemo(line->OrderDetailMemo)) {
                bool known = false;
                for (const std::string &key : keys)
                    known = known || key == line->OrderDetailOnlineUnit;
                if (!known)
                    keys.push_back(line->OrderDetailOnlineUnit);
            }
        if (share)
            ShareCouponMoney(m_order, lines);

        const core::TDateTime now = m_ctx.Clock.Now();
        if (m_order.OrderCouponDate.Value() != 0 && MinutesBetween(now, m_order.OrderCouponDate) > 5) {
            m_ctx.Prompt.message("券核销失败，该券录入已超过5分钟，请重新扫券");
            return false;
        }

        Progress progress(m_ctx.Prompt, m_ctx.ShowProgress, "开始远程核销第三方券");
        m_progress = &progress;
        core::LogInfo("开始核销券：" + m_order.OrderNo);
        for (const std::string &key : keys)
            if (!RunBatch(key))
                return false;
        if (!RunWalletCoupons())
            return false;
        core::LogInfo("完成核销券：" + m_order.OrderNo);
        return true;
    }

private:
    TPlatformCoupon Entry(Line &line, const std::string &platform, int timesCounter, bool timesCoupon)
    {
        TPlatformCoupon entry;
        entry.BookCode = m_ctx.BookCode;
        entry.TeamType = line.OrderDetailItemSerialNumber.empty() ? line.OrderDetailMemo : platform;
        entry.Barcode = line.OrderDetailItemSerialNumber.empty() ? line.OrderDetailTicketUuid
                                                                 : line.OrderDetailItemSerialNumber;
        entry.RelateOrderNo = m_order.OrderNo;
        entry.Memo = "电子券";
        if (timesCoupon)
            entry.Memo = core::Format(line.CustomizePackageNo.empty() ? "电子券核销|次卡%d"
                                                                     : "电子券核销|提货券%d",
                                      timesCounter);
        entry.ConsumeAt = m_ctx.Clock.Now();
        entry.ConsumeBranchId = m_ctx.BranchNum;
        entry.Value = line.OrderDetailMoney;
        entry.Money = line.ActualValue;
        entry.RelateOrderMoney = line.RelateOrderMoney;
        entry.RelateOrderRawMoney = line.RelateOrderRawMoney;
        if (const params::TicketParamPtr param = params::FindTicketParamForDetail(line)) {
            entry.SalePrice = line.OrderDetailOnlinePrice;
            entry.CouponTypeCode = param->TicketCode;
            line.OrderDetailCouponPaymentTypes = param->PaymentTypes;
        }
        entry.CouponType = line.OrderDetailItem;
        if (platform != "美团")
            entry.OrderId = line.OrderDetailOnlineUnit;
        entry.RelateOrderDetailNum = LineNumber(line);
        if (timesCoupon && !line.CustomizePackageNo.empty())
            entry.GrouponType = 7;
        return entry;
    }

    void MarkRedeemed(Line &line, const std::string &code, const std::string &platform, const char *logText)
    {
        const std::string entered = line.OrderDetailTicketUuid;
        const std::string confirmed = code.empty() ? entered : code;
        line.OrderDetailCouponState = 0;
        line.OrderDetailItemSerialNumber = entered;
        line.OrderDetailTicketUuid = confirmed;
        line.OrderDetailCouponChannel = PlatformChannelCode(platform);
        line.OrderDetailCouponDate = m_ctx.Clock.Now();
        line.OrderDetailMemo = platform + "[" + confirmed + "]";
        core::LogInfo(core::Format(logText, m_order.OrderNo, platform, confirmed));
        m_progress->Redeemed(confirmed, m_couponCount);
        OperationLog(confirmed);
    }

    void OperationLog(const std::string &memo)
    {
        LogRedeemed(m_ctx, GetOrderItemsText(m_order), m_order.OrderNo, memo);
    }

    bool Fail(const std::string &message)
    {
        m_message = message;
        return false;
    }

    bool BeginTrace(TCouponTrace &trace) { return BeginTraceOf(trace, m_message); }

    //! Applies the per-coupon details of an answer to the batch lines by position.
    bool ApplyDetails(const std::vector<Line *> &batch, const TTicketResult &result, bool markRefused)
    {
        for (std::size_t i = 0; i < result.Details.size() && i < batch.size(); ++i) {
            const TTicketResult &detail = result.Details[i];
            Line &line = *batch[i];
            if (!detail.TicketStatus) {
                AddCode(m_refused, line.OrderDetailTicketUuid);
                if (markRefused)
                    line.OrderDetailCouponState = -1;
                core::LogError(core::Format("【%s】券号【%s】验证失败，请到【%s】网站上核实处理！",
                                            line.OrderDetailMemo, line.OrderDetailTicketUuid,
                                            line.OrderDetailMemo));
                return Fail(kRetryWith + result.TicketStatusMsg);
            }
            MarkRedeemed(line, detail.TicketCode, detail.Platform.empty() ? result.Platform : detail.Platform,
                         "【%s】【%s】【%s】券号完成核销！");
        }
        return true;
    }

    //! The coupon's redemption cannot be told yet: its trace stays, and the cashier is told its
    //! number and value (the coupon is not refused: the next run reads it back first).
    std::string UnknownText(const Line &line, const std::string &platform, const std::string &code)
    {
        return TellUnknownRedemption(m_order.OrderNo, platform, code, line.OrderDetailMoney);
    }
    bool TellUnknown(const Line &line, const std::string &platform, const std::string &code)
    {
        return Fail(UnknownText(line, platform, code));
    }

    bool RunBatch(const std::string &key)
    {
        std::vector<Line *> batch = params::GetPlatformCouponDetails(*m_order.GetPosOrderDetailArray(), key);
        if (batch.empty())
            return true;

        // The pre-check: a coupon the platform no longer accepts stops the checkout. An earlier
        // send of this order's coupon whose reply was lost is read back by it first, and a check
        // naming this very order proves the till's own redemption.
        bool anyCheckAnswer = false;
        std::vector<TPlatformCoupon> entries;
        std::vector<Line *> sent;
        std::string lastCode;
        int counter = 0;
        for (Line *line : batch) {
            const std::string platform = params::GetPlatformNameFromMemo(line->OrderDetailMemo);
            const std::string code = line->OrderDetailTicketUuid;
            const bool times = IsTimesCoupon(*line);
            const bool earlier = IsCouponTraced(m_ctx.Trace, m_order.OrderNo, code);
            const TCouponCheck checked = CheckUnder(m_ctx, line->OrderDetailDiscountFlag, platform, code, m_order.OrderNo);
            anyCheckAnswer = anyCheckAnswer || checked.Answered();
            if (checked.What == TCouponCheck::EWhat::Held) {
                DropCouponTrace(m_ctx.Trace, m_order.OrderNo, code);
                MarkRedeemed(*line, checked.Code, platform, "【%s】【%s】【%s】券号check完成核销！");
                continue;
            }
            if (earlier) {
                if (ProvesNothing(checked, times))
                    return TellUnknown(*line, platform, code);
                // proven: not redeemed under this order's number
                DropCouponTrace(m_ctx.Trace, m_order.OrderNo, code);
            }
            if (checked.What == TCouponCheck::EWhat::Failed)
                return Fail(std::string(kRetryWith) + checked.Failure);
            if (checked.What == TCouponCheck::EWhat::Spent) {
                line->OrderDetailCouponState = -1;
                AddCode(m_refused, code);
                return Fail("券核销失败，消费券已核销，请删除对应的券！");
            }
            if (times) {
                if (lastCode.empty() || lastCode != code)
                    counter = line->OrderDetailCouponNum;
                lastCode = code;
            }
            entries.push_back(Entry(*line, platform, counter, times));
            sent.push_back(line);
            if (times)
                --counter;
        }
        if (sent.empty())
            return true;
        batch = sent;

        const std::string platform = params::GetPlatformNameFromMemo(batch.front()->OrderDetailMemo);
        TPlatformCoupon request = entries.front().Clone();
        if (platform == "美团")
            for (TPlatformCoupon &entry : entries)
                entry.Count = static_cast<int>(entries.size());
        request.Count = entries.front().Count;
        request.Coupons = entries;
        std::string codes;
        for (const TPlatformCoupon &entry : entries)
            AddCode(codes, entry.Barcode);
        m_progress->Text(core::Format("开始核销第三方券[%s]", request.TeamType + "券"));
        core::LogInfo(core::Format("【%s】【%s】【%s】券号开始核销！", m_order.OrderNo, request.TeamType, codes));

        TCouponTrace trace(m_ctx.Trace, kPlatformRedemptionKind, m_order.OrderNo);
        for (const Line *line : batch)
            trace.Add({line->OrderDetailTicketUuid, params::GetPlatformNameFromMemo(line->OrderDetailMemo),
                       line->OrderDetailDiscountFlag, line->OrderDetailMoney});
        if (!BeginTrace(trace))
            return false;
        std::unique_ptr<TTicketResult> result;
        try {
            result = m_ctx.Remote.ConsumeTicket(request);
        } catch (const std::exception &e) {
            core::LogError(std::string(kRetryWith) + e.what() + " ！");
            const services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
            const std::string shown = std::string(kRetryWith) + services::CashierFailureText(e);
            if (failed.NeverSent()) {
                trace.SettleAll();
                return Fail(shown);
            }
            // a redemption that may have gone through is read back, never sent again blindly;
            // a refusal stands only once the check proves the coupon not redeemed
            return ReadBackAfterFailure(batch, trace, failed.IsRefused() ? shown : std::string(kRetry));
        }
        if (!result) {
            core::LogError(std::string(kRetry) + "（无应答）");
            return ReadBackAfterFailure(batch, trace, kRetry);
        }
        // answered: each coupon is redeemed or refused by the answer
        trace.SettleAll();

        if (result->TicketStatus) {
            if (result->HasDetails)
                return ApplyDetails(batch, *result, false);
            if (result->CouponCodes.empty())
                return false;
            const std::vector<std::string> confirmed = SplitCodes(result->CouponCodes);
            for (std::size_t i = 0; i < batch.size() && i < confirmed.size(); ++i)
                MarkRedeemed(*batch[i], confirmed[i], result->Platform.empty() ? platform : result->Platform,
                             "【%s】【%s】【%s】券号完成核销！");
            return true;
        }

        core::LogError(core::Format("【%s】consume券号【%s】验证失败，错误信息【%s】！", platform, codes,
                                    result->TicketStatusMsg));
        if (platform == "抖音V2") {
            if (!result->HasDetails) {
                core::LogError(kRetryWith + result->TicketStatusMsg);
                return Fail(kRetryWith + result->TicketStatusMsg);
            }
            return ApplyDetails(batch, *result, true);
        }
        for (Line *line : batch) {
            if (line->OrderDetailCouponState == 0)
                continue;
            const std::string own = params::GetPlatformNameFromMemo(line->OrderDetailMemo);
            std::unique_ptr<TTicketResult> again;
            if (own == "快手")
                again = m_ctx.Remote.CheckTicket(m_ctx.BookCode, m_ctx.BranchNum, line->OrderDetailDiscountFlag,
                                                 "快手", line->OrderDetailTicketUuid);
            if (again && !again->TicketStatus && !again->TicketCode.empty()
                && again->RelateOrderNo == m_order.OrderNo) {
                MarkRedeemed(*line, again->TicketCode, own, "【%s】【%s】【%s】券号check完成核销！");
                continue;
            }
            core::LogError(core::Format("【%s】Check券号【%s】验证失败，请到【%s】网站上核实处理！",
                                        line->OrderDetailMemo, line->OrderDetailTicketUuid, line->OrderDetailMemo));
            if (anyCheckAnswer)
                m_message = kRetryWith + result->TicketStatusMsg;
            return false;
        }
        return true;
    }

    //! After a request whose reply proves nothing: its coupons read back (ReadBackRequest). A
    //! coupon found held is marked redeemed on its line; one proven not redeemed is named refused,
    //! as the platform did not take it; one nobody can tell is told with its number and value.
    bool ReadBackAfterFailure(const std::vector<Line *> &batch, TCouponTrace &trace, const std::string &notRedeemed)
    {
        std::vector<Line *> lines;
        std::vector<TSentCoupon> sent;
        for (Line *line : batch)
            if (line->OrderDetailCouponState != 0) {
                lines.push_back(line);
                sent.push_back({params::GetPlatformNameFromMemo(line->OrderDetailMemo), line->OrderDetailTicketUuid,
                                line->OrderDetailDiscountFlag, IsTimesCoupon(*line)});
            }
        std::vector<EFound> found;
        std::vector<std::string> codes;
        const bool all = ReadBackRequest(m_ctx, m_order.OrderNo, sent, trace, found, codes);
        std::string unknown;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string &platform = sent[i].Platform;
            const std::string &code = sent[i].Code;
            switch (found[i]) {
            case EFound::Held:
                MarkRedeemed(*lines[i], codes[i], platform, "【%s】【%s】【%s】1券号完成核销！");
                break;
            case EFound::Unknown:
                AddLine(unknown, UnknownText(*lines[i], platform, code));
                break;
            case EFound::NotRedeemed:
                AddCode(m_refused, code);
                core::LogError(core::Format("【%s】【%s】【%s】券号可用,未核销处理！", m_order.OrderNo, platform, code));
                break;
            }
        }
        if (all)
            return true;
        return Fail(unknown.empty() ? notRedeemed : unknown);
    }

    bool RunWalletCoupons()
    {
        model::TPosOrderDetailArray *lines = m_order.GetPosOrderDetailArray();
        for (int i = 0; i < lines->Count(); ++i) {
            Line *line = lines->GetItems(i);
            if (!line || !IsCouponLine(*line) || StateCode(*line) != linestate::kSale
                || line->OrderDetailTicketUuid.empty() || line->OrderDetailMemo != "支付宝")
                continue;
            if (line->OrderDetailCouponState != 1 && line->OrderDetailCouponState != -1)
                continue;
            if (line->OrderDetailNum == 0 && line->OrderDetailPolicyFlag == 0)
                line->OrderDetailPolicyFlag = i + 1;
            TPlatformCoupon entry = Entry(*line, "支付宝", 0, false);
            entry.RelateOrderMoney = m_couponAmount >= 1 ? m_order.OrderPaymentMoney / m_couponAmount
                                                         : m_order.OrderPaymentMoney;
            entry.OrderId = line->OrderDetailOnlineUnit;
            entry.UserId = line->OrderDetailTicketActionId;
            TPlatformCoupon request = entry.Clone();
            request.Coupons.push_back(entry);
            const std::string code = line->OrderDetailTicketUuid;
            m_progress->Text(core::Format("开始核销第三方券[%s]", line->OrderDetailItem));
            core::LogInfo(core::Format("【%s】【%s】【%s】券号开始核销！", m_order.OrderNo, line->OrderDetailMemo, code));
            TCouponTrace trace(m_ctx.Trace, kPlatformRedemptionKind, m_order.OrderNo);
            trace.Add({code, "支付宝", line->OrderDetailDiscountFlag, line->OrderDetailMoney});
            if (!BeginTrace(trace))
                return false;
            const services::TPeerOutcome outcome =
                ConsumeWallet(m_ctx, request, m_order.OrderNo, line->OrderDetailDiscountFlag, code);
            if (!outcome.IsUnknown())
                trace.Settle(code);
            if (outcome.IsUnknown())
                return TellUnknown(*line, "支付宝", code);
            if (!outcome.IsDone()) {
                core::LogError(core::Format("【%s】券号【%s】验证失败，请到【%s】网站上核实处理[%s]！",
                                            line->OrderDetailMemo, code, line->OrderDetailMemo, outcome.Reason));
                return Fail(outcome.Reason.empty() ? std::string(kRetry) : kRetryWith + outcome.Reason);
            }
            core::LogInfo(core::Format("【%s】【%s】【%s】【%s】券号完成核销！", m_order.OrderNo,
                                       line->OrderDetailMemo, code, outcome.Proof.Signature));
            line->OrderDetailCouponState = 0;
            line->OrderDetailItemSerialNumber = code;
            line->OrderDetailMemo = "支付宝[" + code + "]";
            line->OrderDetailCouponChannel = PlatformChannelCode("支付宝");
            line->OrderDetailCouponDate = m_ctx.Clock.Now();
            m_progress->Redeemed(code, m_couponCount);
            OperationLog(m_order.OrderMemo);
        }
        return true;
    }

    model::TPosOrder &m_order;
    std::string &m_message;
    std::string &m_refused;
    PlatformRedemptionContext &m_ctx;
    Progress *m_progress = nullptr;
    int m_couponCount = 0;
    double m_couponAmount = 0;
};

//! The coupons that pay a card deposit or a card issue: the deposit screen's coupon entries
//! instead of order lines, no sharing and no five-minute rule, the progress window always, and
//! the deposit (memo and bill reference) rewritten instead of a line.
class DepositRun
{
public:
    DepositRun(model::TTicketParamArray &coupons,
               model::TCardDeposit &deposit,
               std::string &message,
               PlatformRedemptionContext &ctx)
        : m_coupons(coupons)
        , m_deposit(deposit)
        , m_message(message)
        , m_ctx(ctx)
    {}

    bool Run()
    {
        std::vector<std::string> keys;
        for (int i = 0; i < m_coupons.Count(); ++i) {
            model::TTicketParam &entry = *m_coupons.GetItems(i);
            if (entry.TicketAmount < 1)
                entry.TicketAmount = 1;
            if (!IsBatchPlatformMemo(entry.TicketKind))
                continue;
            bool known = false;
            for (const std::string &key : keys)
                known = known || key == entry.TicketOrderId;
            if (!known)
                keys.push_back(entry.TicketOrderId);
        }
        m_couponCount = m_coupons.Count();
        Progress progress(m_ctx.Prompt, true, "开始远程核销第三方券");
        m_progress = &progress;
        core::LogInfo("开始核销券:" + m_deposit.DepositFid);
        for (const std::string &key : keys) {
            auto batch = FindTicketParamsByOrderId(m_coupons, key);
            if (batch->Count() > 0 && !RunBatch(*batch))
                return false;
        }
        for (int i = 0; i < m_coupons.Count(); ++i) {
            const model::TTicketParam &entry = *m_coupons.GetItems(i);
            if (Contains(entry.TicketKind, "支付宝") && !RunWallet(entry))
                return false;
        }
        core::LogInfo("完成核销券");
        return true;
    }

private:
    TPlatformCoupon Entry(const model::TTicketParam &coupon, const std::string &platform)
    {
        TPlatformCoupon entry;
        entry.BookCode = m_ctx.BookCode;
        entry.TeamType = platform;
        entry.Barcode = coupon.TicketRefNo;
        entry.RelateOrderNo = m_deposit.DepositFid;
        entry.Memo = IsTimesCoupon(coupon) ? core::Format("电子券核销|次卡%d", coupon.TicketDefaultValidDay)
                                                      : std::string("电子券");
        entry.ConsumeAt = m_ctx.Clock.Now();
        entry.ConsumeBranchId = m_ctx.BranchNum;
        entry.Value = coupon.TicketAmount * coupon.TicketValue;
        entry.Money = entry.Value;
        if (coupon.TicketItemPrice > 0.001)
            entry.SalePrice = coupon.TicketItemPrice;
        entry.CouponTypeCode = coupon.TicketCode;
        params::TicketParamPtr param = params::FindCouponByThirdId(coupon.TicketMemo, coupon.TicketName, platform);
        if (!param)
            param = params::FindTicketParamByName(coupon.TicketName);
        if (param) {
            entry.SalePrice = param->TicketItemPrice;
            entry.CouponTypeCode = param->TicketCode;
        }
        entry.CouponType = coupon.TicketName;
        if (platform == "美团")
            entry.Count = 1;
        else
            entry.OrderId = coupon.TicketOrderId;
        return entry;
    }

    void MarkRedeemed(const std::string &code, const std::string &platform)
    {
        m_deposit.DepositMemo = core::Format("储值券[%s|%s]", platform, code);
        m_deposit.DepositBillref = code;
        core::LogInfo(core::Format("【%s】【%s】【%s】券号完成核销！", m_deposit.DepositFid, platform, code));
        m_progress->Redeemed(code, m_couponCount);
        LogRedeemed(m_ctx, "卡存款" + m_deposit.DepositPrintedNum, m_deposit.DepositFid, code);
    }

    bool Fail(const std::string &message)
    {
        m_message = message;
        return false;
    }

    //! The coupon's redemption cannot be told yet: its trace stays under the deposit's number and
    //! the cashier is told that number and the coupon's value.
    std::string UnknownText(const TPlatformCoupon &entry)
    {
        return TellUnknownRedemption(m_deposit.DepositFid, entry.TeamType, entry.Barcode, entry.Value);
    }
    bool TellUnknown(const TPlatformCoupon &entry) { return Fail(UnknownText(entry)); }

    //! A coupon the platform holds redeemed under the deposit's number while its batch failed: the
    //! deposit is not made and keeps no mark of it, so its trace stays for the login and the cashier
    //! is told its number and value.
    std::string HeldText(const TPlatformCoupon &entry)
    {
        core::LogError(core::Format("【%s】【%s】【%s】券号已核销而存款未完成！", m_deposit.DepositFid, entry.TeamType,
                                    entry.Barcode));
        return core::Format("%s券[%s]已核销而本单未完成，单号[%s]金额[%.2f]，请勿删除此券：再次结算时系统先向平台核实！",
                            entry.TeamType, entry.Barcode, CouponTraceKey(m_deposit.DepositFid, entry.Barcode),
                            entry.Value);
    }

    //! Sends the request; false (with the message) when it raised or had no answer. An answer
    //! settles the trace of every coupon of the request; a reply that proves nothing (lost, none,
    //! or a refusal in place of it) is read back first (ReadBackRequest; `readBack` true: every
    //! coupon proved redeemed and is written on the deposit).
    bool Consume(const TPlatformCoupon &request, const std::vector<TPlatformCoupon> &entries,
                 const std::vector<TSentCoupon> &sent, std::unique_ptr<TTicketResult> &result, TCouponTrace &trace,
                 bool &readBack)
    {
        readBack = false;
        std::string notRedeemed = kRetry;
        try {
            result = m_ctx.Remote.ConsumeTicket(request);
        } catch (const std::exception &e) {
            core::LogError(std::string(kRetryWith) + e.what() + " ！");
            const services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
            if (failed.NeverSent()) {
                trace.SettleAll();
                return Fail(std::string(kRetryWith) + services::CashierFailureText(e));
            }
            if (failed.IsRefused())
                notRedeemed = std::string(kRetryWith) + services::CashierFailureText(e);
            result.reset();
        }
        if (result) {
            trace.SettleAll();
            return true;
        }
        // a redemption that may have gone through is read back, never sent again blindly
        std::vector<EFound> found;
        std::vector<std::string> codes;
        if (ReadBackRequest(m_ctx, m_deposit.DepositFid, sent, trace, found, codes)) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                MarkRedeemed(codes[i].empty() ? entries[i].Barcode : codes[i], entries[i].TeamType);
            readBack = true;
            return true;
        }
        std::string unknown;
        std::string held;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TPlatformCoupon &entry = entries[i];
            switch (found[i]) {
            case EFound::Held:
                AddLine(held, HeldText(entry));
                break;
            case EFound::Unknown:
                AddLine(unknown, UnknownText(entry));
                break;
            case EFound::NotRedeemed:
                core::LogError(core::Format("【%s】【%s】【%s】券号可用,未核销处理！", m_deposit.DepositFid,
                                            entry.TeamType, entry.Barcode));
                break;
            }
        }
        std::string told = unknown.empty() ? notRedeemed : unknown;
        AddLine(told, held);
        return Fail(told);
    }

    bool RunBatch(const model::TTicketParamArray &batch)
    {
        // the pre-check, with an earlier send of the deposit's coupon read back by it first and a
        // check naming this deposit as proof of the till's own redemption
        bool anyCheckAnswer = false;
        std::vector<TPlatformCoupon> entries;
        std::vector<TSentCoupon> sent;
        for (int i = 0; i < batch.Count(); ++i) {
            const model::TTicketParam &coupon = *batch.GetItems(i);
            const std::string platform = params::GetPlatformNameFromMemo(coupon.TicketKind);
            const bool earlier = IsCouponTraced(m_ctx.Trace, m_deposit.DepositFid, coupon.TicketRefNo);
            const TCouponCheck checked =
                CheckUnder(m_ctx, coupon.TicketDefaultStartValidDay, platform, coupon.TicketRefNo, m_deposit.DepositFid);
            anyCheckAnswer = anyCheckAnswer || checked.Answered();
            if (checked.What == TCouponCheck::EWhat::Held) {
                DropCouponTrace(m_ctx.Trace, m_deposit.DepositFid, coupon.TicketRefNo);
                MarkRedeemed(checked.Code.empty() ? coupon.TicketRefNo : checked.Code, platform);
                continue;
            }
            if (earlier) {
                if (ProvesNothing(checked, IsTimesCoupon(coupon)))
                    return TellUnknown(Entry(coupon, platform));
                DropCouponTrace(m_ctx.Trace, m_deposit.DepositFid, coupon.TicketRefNo);
            }
            if (checked.What == TCouponCheck::EWhat::Failed)
                return Fail(std::string(kRetryWith) + checked.Failure);
            if (checked.What == TCouponCheck::EWhat::Spent)
                return Fail("券核销失败，消费券已核销，请删除对应的券！");
            entries.push_back(Entry(coupon, platform));
            sent.push_back({platform, coupon.TicketRefNo, coupon.TicketDefaultStartValidDay, IsTimesCoupon(coupon)});
        }
        if (entries.empty())
            return true;
        const std::string platform = params::GetPlatformNameFromMemo(batch.GetItems(0)->TicketKind);
        TPlatformCoupon request = entries.front().Clone();
        request.Coupons = entries;
        std::string codes;
        for (const TPlatformCoupon &entry : entries)
            AddCode(codes, entry.Barcode);
        m_progress->Text(core::Format("开始核销第三方券[%s]", request.TeamType + "券"));
        core::LogInfo(core::Format("【%s】【%s】【%s】券号开始核销！", m_deposit.DepositFid, request.TeamType, codes));
        TCouponTrace trace(m_ctx.Trace, kPlatformRedemptionKind, m_deposit.DepositFid, true);
        for (const TPlatformCoupon &entry : entries)
            trace.Add({entry.Barcode, entry.TeamType, PlatformChannelCode(entry.TeamType), entry.Value});
        if (!BeginTraceOf(trace, m_message))
            return false;
        std::unique_ptr<TTicketResult> result;
        bool readBack = false;
        if (!Consume(request, entries, sent, result, trace, readBack))
            return false;
        if (readBack)
            return true;

        if (result->TicketStatus || (platform == "抖音V2" && result->HasDetails)) {
            if (!result->TicketStatus)
                core::LogError(core::Format("【%s】consume券号【%s】验证失败，错误信息【%s】！", platform, codes,
                                            result->TicketStatusMsg));
            if (result->HasDetails) {
                for (std::size_t i = 0; i < result->Details.size() && i < entries.size(); ++i) {
                    const TTicketResult &detail = result->Details[i];
                    if (!detail.TicketStatus) {
                        core::LogError(core::Format("【%s】券号【%s】验证失败，请到【%s】网站上核实处理！", platform,
                                                    entries[i].Barcode, platform));
                        return Fail(kRetryWith + result->TicketStatusMsg);
                    }
                    MarkRedeemed(detail.TicketCode.empty() ? entries[i].Barcode : detail.TicketCode,
                                 detail.Platform.empty() ? platform : detail.Platform);
                }
                return true;
            }
            if (result->TicketCode.empty())
                return false;
            MarkRedeemed(result->TicketCode, result->Platform.empty() ? platform : result->Platform);
            return true;
        }

        core::LogError(core::Format("【%s】consume券号【%s】验证失败，错误信息【%s】！", platform, codes,
                                    result->TicketStatusMsg));
        if (platform == "抖音V2") {
            core::LogError(kRetryWith + result->TicketStatusMsg);
            return Fail(kRetryWith + result->TicketStatusMsg);
        }
        for (const TPlatformCoupon &entry : entries) {
            std::unique_ptr<TTicketResult> again;
            if (entry.TeamType == "快手")
                again = m_ctx.Remote.CheckTicket(m_ctx.BookCode, m_ctx.BranchNum, 1, "快手", entry.Barcode);
            if (again && !again->TicketStatus && !again->TicketCode.empty()
                && again->RelateOrderNo == m_deposit.DepositFid) {
                MarkRedeemed(again->TicketCode, entry.TeamType);
                continue;
            }
            core::LogError(core::Format("【%s】Check券号【%s】验证失败，请到【%s】网站上核实处理！", entry.TeamType,
                                        entry.Barcode, entry.TeamType));
            if (anyCheckAnswer)
                m_message = kRetryWith + result->TicketStatusMsg;
            return false;
        }
        return true;
    }

    bool RunWallet(const model::TTicketParam &coupon)
    {
        TPlatformCoupon entry = Entry(coupon, "支付宝");
        TPlatformCoupon request = entry.Clone();
        request.Coupons.push_back(entry);
        const std::string &code = coupon.TicketRefNo;
        m_progress->Text(core::Format("开始核销第三方券[%s]", coupon.TicketName));
        core::LogInfo(core::Format("【%s】【%s】【%s】券号开始核销！", m_deposit.DepositFid, coupon.TicketKind, code));
        const int grouponType = PlatformChannelCode("支付宝");
        TCouponTrace trace(m_ctx.Trace, kPlatformRedemptionKind, m_deposit.DepositFid, true);
        trace.Add({code, "支付宝", grouponType, entry.Value});
        if (!BeginTraceOf(trace, m_message))
            return false;
        const services::TPeerOutcome outcome = ConsumeWallet(m_ctx, request, m_deposit.DepositFid, grouponType, code);
        if (!outcome.IsUnknown())
            trace.Settle(code);
        if (outcome.IsUnknown())
            return TellUnknown(entry);
        if (!outcome.IsDone()) {
            core::LogError(core::Format("【%s】券号【%s】验证失败，请到【%s】网站上核实处理[%s]！", coupon.TicketKind,
                                        code, coupon.TicketKind, outcome.Reason));
            return Fail(outcome.Reason.empty() ? std::string(kRetry) : kRetryWith + outcome.Reason);
        }
        MarkRedeemed(code, "支付宝");
        return true;
    }

    model::TTicketParamArray &m_coupons;
    model::TCardDeposit &m_deposit;
    std::string &m_message;
    PlatformRedemptionContext &m_ctx;
    Progress *m_progress = nullptr;
    int m_couponCount = 0;
};

} // namespace

bool ShowsOrderRedemptionProgress(bool broadcastRunning)
{
    return !broadcastRunning && !calc::IsTenantIn(config::tenantlist::CardPayDiscount);
}

int PlatformChannelCode(const std::string &name)
{
    return services::json::PlatformGrouponType(name);
}

bool RedeemOrderCoupons(model::TPosOrder &order,
                        std::string &message,
                        std::string &refusedCodes,
                        bool share,
                        PlatformRedemptionContext &context)
{
    message.clear();
    OrderRun run(order, message, refusedCodes, context);
    return run.Run(share);
}

bool RedeemDepositCoupons(model::TTicketParamArray &coupons,
                          model::TCardDeposit &deposit,
                          std::string &message,
                          PlatformRedemptionContext &context)
{
    message.clear();
    DepositRun run(coupons, deposit, message, context);
    return run.Run();
}

std::unique_ptr<model::TTicketParamArray> FindTicketParamsByOrderId(const model::TTicketParamArray &coupons,
                                                                    const std::string &orderId)
{
    auto found = std::make_unique<model::TTicketParamArray>();
    for (int i = 0; i < coupons.Count(); ++i)
        if (const model::TTicketParam *entry = coupons.GetItems(i); entry && entry->TicketOrderId == orderId)
            found->Add(model::CloneOf(*entry));
    return found;
}

} // namespace calc::coupons
