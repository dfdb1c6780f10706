/*
 * Runs payments, refunds and lookups against gold-bean, points and card programmes over JSON-RPC
 * channel callers. A method builds a request object, runs it through RunRpcOperation and turns the
 * reply into a typed result. Three families of operation differ in channel and reply handling:
 * partner rows and chain-card rows convert the reply's result, while partner-card rows share one
 * helper and convert the whole reply. Callers have to tell apart an ordinary exception,
 * ERpcRefused for a programme's own refusal, and a null return. The service keeps no state between
 * calls except its provider.
 */
#include "services/rpc/GiftRpcService.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "services/json/JsonValueForms.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/json/member/MemberPostingJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

// Goes into the Channel field of the operations that Partner makes; the chain card and the partner
// cards use channel constants of their own.
constexpr int kPartnerChannel = 102;

//! A row of the partner channel. The request goes uncompressed: the platform does not take a
//! gzip body (the shared caller keeps its own setting).
TRpcOperation Partner(const char *method, const char *label)
{
    // The call gets 40000 ms unless the method changes Timeout on the operation it receives, as
    // ReadNongShangMember and ReadPosTemplate do before they store it.
    TRpcOperation op = Row(TJsonCallerKind::Channel, method, label, 40000, 10000);
    op.Channel = kPartnerChannel;
    op.Adjust = [](TJsonCallerSettings &settings) { settings.GzipRequest = false; };
    return op;
}

// Callers test Success first and Answered second. An unsuccessful answer with Answered true
// becomes ERpcRefused; with Answered false it becomes a plain core::Exception, because the points
// may or may not have been moved.
struct TPartnerAnswer
{
    bool Success = false;
    //! The reply says "success" at all: only its explicit false is the programme's refusal, a
    //! reply without it (a code in place of the answer) proves nothing either way.
    bool Answered = false;
    // Used for the error text only: PayPointV2 and RefundPointV2 decide by Success, not by the
    // code.
    int Code = 0;
    std::string Message;
};

//! "success", "code" and "message" of the reply's result; a reply without one is a failure.
TPartnerAnswer ReadAnswer(const IJsonRpcResult &r, const char *what)
{
    // The result must be an object before a key is read. Indexing a const JSON value with an
    // absent key is undefined in this library, which is why contains stands before each index
    // below.
    const TJsonValue *result = r.GetResult();
    if (json::IsNil(result) || !result->is_object())
        throw core::Exception(core::Format("%s：平台未返回结果", what));
    TPartnerAnswer answer;
    // Only a JSON boolean counts as an answer. A text such as "false" or the number 0 under
    // "success" leaves Answered false.
    answer.Answered = result->contains("success") && (*result)["success"].is_boolean();
    answer.Success = json::ReadBool(result->contains("success") ? &(*result)["success"] : nullptr);
    answer.Code = json::ReadInt(result->contains("code") ? &(*result)["code"] : nullptr);
    answer.Message = json::ReadText(result->contains("message") ? &(*result)["message"] : nullptr);
    return answer;
}

// contains is false for a value that is not an object, so this may be called on any JSON value; a
// missing key reaches ReadText as a null pointer.
std::string GiftTextOf(const TJsonValue &value, const char *key)
{
    return json::ReadText(value.contains(key) ? &value[key] : nullptr);
}

// The replace handler puts U+FFFD where the text is not valid UTF-8; the default handler would
// throw, and a log line could then break off a payment. The indent of -1 keeps the dump on one
// line.
std::string GiftDump(const TJsonValue &value)
{
    return value.dump(-1, ' ', false, TJsonValue::error_handler_t::replace);
}

//! "code", "message" and "data" (a text) of a gold-bean reply; a reply without a result is a
//! failure.
struct TJdPayAnswer
{
    int Code = 0;
    std::string Message;
    std::string Data;
};

// Raises only when there is no result object. A nonzero code is handed back, so the caller picks
// the exception: PayJinDou throws ERpcRefused, RefundJinDou throws core::Exception.
TJdPayAnswer ReadJdPayAnswer(const IJsonRpcResult &r, const char *what)
{
    const TJsonValue *result = r.GetResult();
    if (json::IsNil(result) || !result->is_object())
        throw core::Exception(core::Format("%s：平台未返回结果", what));
    TJdPayAnswer answer;
    answer.Code = json::ReadInt(result->contains("code") ? &(*result)["code"] : nullptr);
    answer.Message = json::ReadText(result->contains("message") ? &(*result)["message"] : nullptr);
    answer.Data = json::ReadText(result->contains("data") ? &(*result)["data"] : nullptr);
    return answer;
}

//! A row of the chain card's channel: its own path and a plain body (the shared caller keeps
//! its settings).
TRpcOperation QzqzRow(const char *method, const char *label, int timeout)
{
    // timeout is in milliseconds: 10000 for the member and payment-log lookups, 40000 for payment
    // and refund.
    TRpcOperation op = Row(TJsonCallerKind::Channel, method, label, timeout, 10000);
    op.Channel = kQzqzCardChannel;
    op.Adjust = [](TJsonCallerSettings &settings) {
        settings.Path = kQzqzCardPath;
        settings.GzipRequest = false;
    };
    return op;
}

//! The chain card's request or reply for a log line: the card number ("id") keeps its last
//! four characters, at any depth.
TJsonValue QzqzMasked(TJsonValue value)
{
    // value is this function's own copy, so masking leaves the caller's JSON alone and the request
    // still goes out with the full card number.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Only a text under "id" is masked here. Other values are walked instead, so in
            // {"data":{"id":"12345678"}} the outer pass reaches "data" and the call for that
            // object masks the number. A value that is neither object nor array comes back
            // unchanged.
            if (it.key() == "id" && it.value().is_string())
                it.value() = core::MaskPaymentCode(it.value().get<std::string>());
            else
                it.value() = QzqzMasked(it.value());
        }
    } else if (value.is_array()) {
        for (auto &item : value)
            item = QzqzMasked(item);
    }
    return value;
}

// Works on the whole reply rather than on its result, so the log also shows the code and message
// around the data. A null pointer from GetJson gives an empty text.
std::string QzqzReplyText(const IJsonRpcResult &r)
{
    const auto reply = r.GetJson();
    return reply ? GiftDump(QzqzMasked(*reply)) : std::string();
}

//! A row of the partner programmes' path, and the lines it logs before and after the call.
struct TPartnerRow
{
    // The row keeps bare pointers, so the texts must outlive the calls that use them; the rows in
    // this service are static and point at string literals.
    const char *Method;
    const char *Label;
    int Timeout;
    const char *Before; // null: no line before the call
    // True logs the line before the call at info level, false at debug level. It has no effect
    // when Before is null.
    bool BeforeInfo;
    // Must not be null: unlike Before, it is joined to the reply text without a test.
    const char *After;
    bool AfterInfo;
};

// Made anew for each request, because the remote method, label and time-out come from the row
// passed in. The channel, path and uncompressed body are the same for all partner-card rows.
TRpcOperation PartnerCardOp(const TPartnerRow &row)
{
    TRpcOperation op = Row(TJsonCallerKind::Channel, row.Method, row.Label, row.Timeout, 10000);
    op.Channel = kPartnerCardChannel;
    op.Adjust = [](TJsonCallerSettings &settings) {
        settings.Path = kPartnerCardPath;
        settings.GzipRequest = false;
    };
    return op;
}

void PartnerLog(bool info, const std::string &line)
{
    if (info)
        core::LogInfo(line);
    else
        core::LogDebug(line);
}

//! The whole reply of one call; `object` null sends no params.
std::shared_ptr<const TJsonValue>
RunPartnerRow(IJsonCallerProvider &provider, const TPartnerRow &row, const TJsonValue &object)
{
    const TRpcOperation op = PartnerCardOp(row);
    // The test is needed because joining a null character pointer to a string is undefined. Only
    // the logged text goes through PartnerMasked; the request below sends object itself.
    if (row.Before)
        PartnerLog(row.BeforeInfo, row.Before + GiftDump(PartnerMasked(object)));
    TRpcParams params;
    // A null object leaves the parameter list empty, which differs from sending one parameter that
    // is null. GetCompany relies on this.
    if (!object.is_null())
        params.Value(object);
    std::shared_ptr<const TJsonValue> reply;
    // The handler fills a local through a reference, so it has to finish before RunRpcOperation
    // returns. Holding the shared_ptr keeps the JSON alive for the caller once the handler's r is
    // gone.
    RunRpcOperation(provider, op, params, [&](const IJsonRpcResult &r) {
        reply = r.GetJson();
        PartnerLog(row.AfterInfo,
                   row.After + (reply ? GiftDump(PartnerMasked(*reply)) : std::string()));
    });
    return reply;
}

// Common route for the payments, refunds and payment-log lookups of the partner cards. FromJson
// gets the whole reply, not its result, or a null pointer when there was no JSON.
std::unique_ptr<TQelConsume>
PartnerConsume(IJsonCallerProvider &provider, const TPartnerRow &row, const TJsonValue &object)
{
    const auto reply = RunPartnerRow(provider, row, object);
    return TQelConsume::FromJson(reply.get());
}

// The member counterpart of PartnerConsume. The reply's local reference ends on return, so the
// TQelMember must not keep pointers into it.
std::unique_ptr<TQelMember>
PartnerMember(IJsonCallerProvider &provider, const TPartnerRow &row, const TJsonValue &object)
{
    const auto reply = RunPartnerRow(provider, row, object);
    return TQelMember::FromJson(reply.get());
}

class TGiftRpcService final : public IGiftRpcService
{
public:
    explicit TGiftRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    // owned must not be null: it is moved into m_owned and then dereferenced to bind m_provider.
    explicit TGiftRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    // On success reference receives the platform's data text; when the call or the answer fails it
    // becomes "error" and the exception goes on to the caller. With code 0 and data "T9" reference
    // is "T9". With code 12 and message "x" it is "error", and ERpcRefused carries "金豆消费失败12: x".
    void PayJinDou(const std::string &bookCode, const TJdCardPayResponse &payment, std::string &reference) override
    {
        static const TRpcOperation op = Partner("payJinDou", "payJinDou RPC ERROR：");
        const TJsonValue object = payment.ToJson();
        core::LogInfo("发起金豆支付：" + GiftDump(object));
        try {
            TJdPayAnswer answer;
            // The handler stores the answer and does not judge the code. That happens after the
            // call has returned, so the refusal is thrown outside RunRpcOperation.
            RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(object), [&](const IJsonRpcResult &r) {
                const auto reply = r.GetJson();
                // Logged before the answer is parsed, so a reply that ReadJdPayAnswer rejects is
                // still on record.
                core::LogInfo("完成金豆支付：" + (reply ? GiftDump(*reply) : std::string()));
                answer = ReadJdPayAnswer(r, "金豆消费失败");
            });
            // the platform's code is its own refusal: nothing was taken
            if (answer.Code != 0)
                throw ERpcRefused(core::Format("金豆消费失败%d: %s", answer.Code, answer.Message));
            reference = answer.Data;
        } catch (...) {
            // One place covers both a failed call and a refusal. The bare throw keeps the
            // exception's type, so the caller can still recognise ERpcRefused.
            reference = "error";
            throw;
        }
    }

    // Follows PayJinDou's rule for reference: the data text on success, "error" on failure. A
    // nonzero code is logged and raised as core::Exception here, so the exception type does not
    // mark it as a refusal.
    void RefundJinDou(const std::string &bookCode, const TJdCardRefundResponse &refund, std::string &reference) override
    {
        static const TRpcOperation op = Partner("refundJinDou", "refundJinDou RPC ERROR：");
        core::LogInfo("开始金豆退款：" + refund.ReturnNo);
        try {
            TJdPayAnswer answer;
            RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(refund.ToJson()),
                            [&](const IJsonRpcResult &r) { answer = ReadJdPayAnswer(r, "金豆退款失败"); });
            if (answer.Code != 0) {
                core::LogError("金豆退款失败:" + answer.Message);
                throw core::Exception(core::Format("金豆退款失败%d: %s", answer.Code, answer.Message));
            }
            core::LogInfo("完成金豆退款成功");
            reference = answer.Data;
        } catch (...) {
            reference = "error";
            throw;
        }
    }

    // Returns null when the programme says no or gives no usable result, while a failed call
    // raises from RunRpcOperation. The caller therefore has to deal with both a null pointer and
    // an exception.
    std::unique_ptr<TVqbPointResponse> Qualifications(const std::string &bookCode,
                                                      const model::TVqdPointRequest &request) override
    {
        static const TRpcOperation op = Partner("qualifications", "qualifications RPC ERROR：");
        const TJsonValue object = json::TVqdPointRequestJson::ToJson(request);
        core::LogDebug(GiftDump(object));
        std::unique_ptr<TVqbPointResponse> found;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(object), [&](const IJsonRpcResult &r) {
            const auto reply = r.GetJson();
            core::LogDebug("积分抵扣记录：" + (reply ? GiftDump(*reply) : std::string()));
            // The conditions below depend on their order: the pointer is tested before it is
            // dereferenced, and the type before a key is looked up.
            const TJsonValue *result = r.GetResult();
            // a reply without a result is only a refusal here: the deduction is then not offered
            if (json::IsNil(result) || !result->is_object()
                || !json::ReadBool(result->contains("success") ? &(*result)["success"] : nullptr)) {
                core::LogDebug("积分预抵扣失败;");
                return;
            }
            core::LogDebug("积分预抵扣成功;");
            // A success without "data" still yields an object: FromJson receives a null JSON value
            // and returns a response with its default fields. A non-null return thus says that the
            // request succeeded, not that amounts were sent.
            found = std::make_unique<TVqbPointResponse>(
                TVqbPointResponse::FromJson(result->contains("data") ? (*result)["data"] : TJsonValue()));
        });
        return found;
    }

    // Returning normally is the only sign that the points were deducted. For "success" false, code
    // 5 and message "x" it raises ERpcRefused with "积分抵扣失败5: x"; with no "success" at all, the
    // same text would come in a core::Exception.
    void PayPointV2(const std::string &bookCode, const model::TVqdPointRequest &request) override
    {
        static const TRpcOperation op = Partner("payPointV2", "payPoint RPC ERROR：");
        TPartnerAnswer answer;
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TVqdPointRequestJson::ToJson(request)),
                        [&](const IJsonRpcResult &r) { answer = ReadAnswer(r, "积分抵扣失败"); });
        // the programme's own answer that it did not deduct: a refusal, nothing was taken
        if (!answer.Success) {
            // One text serves both the log and the exception, so what the caller receives can be
            // found again in the log.
            const std::string text = core::Format("积分抵扣失败%d: %s", answer.Code, answer.Message);
            core::LogError(text);
            if (answer.Answered)
                throw ERpcRefused(text);
            throw core::Exception(text);
        }
        core::LogInfo("积分抵扣成功:" + request.PosOrderNo);
    }

    // status is written only on failure. After a success it still holds what the caller put there,
    // so it should be set to something other than "error" before the call.
    void RefundPointV2(const std::string &bookCode, const model::TVqdPointRequest &request,
                       std::string &status) override
    {
        static const TRpcOperation op = Partner("refundPointV2", "refundPointV2 RPC ERROR：");
        TPartnerAnswer answer;
        try {
            RunRpcOperation(m_provider, op,
                            TRpcParams().Text(bookCode).Value(json::TVqdPointRequestJson::ToJson(request)),
                            [&](const IJsonRpcResult &r) { answer = ReadAnswer(r, "积分抵扣退款失败"); });
        } catch (...) {
            // Covers a failed call and a reply without a result object, since ReadAnswer throws
            // inside the handler. The unsuccessful answers below lie outside this try and set
            // status themselves.
            status = "error";
            throw;
        }
        if (!answer.Success) {
            status = "error";
            const std::string text = core::Format("积分抵扣退款失败%d: %s", answer.Code, answer.Message);
            core::LogError(text);
            if (answer.Answered)
                throw ERpcRefused(text);
            throw core::Exception(text);
        }
        core::LogInfo("积分抵扣退款成功");
    }

    // The reply is logged and otherwise left unread, so the caller learns of a failure only
    // through an exception from the call.
    void IotOrder(const std::string &bookCode, const json::paybox::TIotOrder &order) override
    {
        static const TRpcOperation op = Partner("iotOrder", "iotOrder RPC ERROR：");
        const TJsonValue object = order.ToJson();
        core::LogInfo(object.dump(-1, ' ', false, TJsonValue::error_handler_t::replace));
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(object), [](const IJsonRpcResult &r) {
            const auto reply = r.GetJson();
            core::LogInfo("上传成功：" + (reply ? reply->dump(-1, ' ', false, TJsonValue::error_handler_t::replace)
                                                  : std::string()));
        });
    }

    // Two outcomes without parameters are kept apart: a reply with no result object raises, while
    // a nonzero code or a "data" that is not an object returns null. A result of
    // {"code":0,"data":{"app_id":"a"}} gives a card whose AppId is "a".
    std::unique_ptr<TBpCardJson> FindCardParam(const std::string &bookCode) override
    {
        static const TRpcOperation op = Partner("findCardParam", "findCardParam RPC ERROR：");
        std::unique_ptr<TBpCardJson> found;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode), [&](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            if (json::IsNil(result) || !result->is_object())
                throw core::Exception("读取卡参数失败：平台未返回结果");
            const int code = json::ReadInt(result->contains("code") ? &(*result)["code"] : nullptr);
            if (code != 0 || !result->contains("data") || !(*result)["data"].is_object())
                return;
            found = std::make_unique<TBpCardJson>(TBpCardJson::FromJson((*result)["data"]));
        });
        return found;
    }

    // The book code is not sent: the request holds only the branch number and payCode, the latter
    // under "id".
    std::unique_ptr<json::TQzqMmember> QzqzReadMember(const std::string &, int branchNum,
                                                      const std::string &payCode) override
    {
        static const TRpcOperation op = QzqzRow("readMember", "readMember RPC ERROR：", 10000);
        const TJsonValue object = TQzqPayLog::ToMemberJson(branchNum, payCode);
        // The request is left out of this line because it contains payCode. The reply is logged
        // below through the mask.
        core::LogDebug("发起Zinnow卡查询:");
        std::unique_ptr<json::TQzqMmember> answer;
        RunRpcOperation(m_provider, op, TRpcParams().Value(object), [&](const IJsonRpcResult &r) {
            core::LogDebug("完成Zinnow卡查询：" + QzqzReplyText(r));
            answer = json::TQzqMmember::FromJson(r.GetResult());
        });
        return answer;
    }

    // Null comes back without an exception when the code is not 0 or "data" is not an object, so
    // the caller must test the pointer before treating the order as paid. The platform's message
    // is not carried in the result; it can be read only in the logged reply.
    std::unique_ptr<TQzqzConsume> QzqzCommonPay(const std::string &, const TQzqzConsume &payment) override
    {
        static const TRpcOperation op = QzqzRow("commonPay", "commonPay RPC ERROR：", 40000);
        const TJsonValue object = payment.ToJson();
        core::LogInfo("发起Zinnow卡支付：" + GiftDump(QzqzMasked(object)));
        std::unique_ptr<TQzqzConsume> answer;
        RunRpcOperation(m_provider, op, TRpcParams().Value(object), [&](const IJsonRpcResult &r) {
            core::LogInfo("完成Zinnow卡支付：" + QzqzReplyText(r));
            answer = TQzqzConsume::FromJson(r.GetResult());
        });
        return answer;
    }

    // Has the same null rule as QzqzCommonPay. The payment being given back is named through
    // refund.PaymentLogId, which has to be filled beforehand, as ToJson drops the key when the
    // text is blank.
    std::unique_ptr<TQzqzConsume> QzqzCommonRefund(const std::string &, const TQzqzConsume &refund) override
    {
        static const TRpcOperation op = QzqzRow("commonRefund", "commonRefund RPC ERROR：", 40000);
        const TJsonValue object = refund.ToJson();
        core::LogDebug("发起Zinnow卡退款：" + GiftDump(QzqzMasked(object)));
        std::unique_ptr<TQzqzConsume> answer;
        RunRpcOperation(m_provider, op, TRpcParams().Value(object), [&](const IJsonRpcResult &r) {
            core::LogDebug("完成Zinnow卡退款：" + QzqzReplyText(r));
            answer = TQzqzConsume::FromJson(r.GetResult());
        });
        return answer;
    }

    // Looks a transaction up by order number, with refund sent along as a flag. Null covers both a
    // nonzero code and a missing data object, so it does not say which of the two occurred.
    std::unique_ptr<TQzqzConsume> QzqzReadPayLog(const std::string &bookCode, const std::string &orderNo,
                                                bool refund) override
    {
        static const TRpcOperation op = QzqzRow("readPayLog", "readPayLog RPC ERROR：", 10000);
        const TJsonValue object = TQzqPayLog::ToPayLogJson(bookCode, orderNo, refund);
        // Logged unmasked because ToPayLogJson writes no "id": the request has just the order
        // number, the book code and the flag.
        core::LogDebug("发起Zinnow卡支付查询：" + GiftDump(object));
        std::unique_ptr<TQzqzConsume> answer;
        RunRpcOperation(m_provider, op, TRpcParams().Value(object), [&](const IJsonRpcResult &r) {
            core::LogDebug("完成Zinnow卡支付查询：" + QzqzReplyText(r));
            answer = TQzqzConsume::FromJson(r.GetResult());
        });
        return answer;
    }

    // ---- the partner card programmes ----
    std::vector<TQelCompany> GetCompany() override
    {
        static const TPartnerRow row{
            "getCompany", "getCompany RPC ERROR：", 10000, nullptr, false, "getCompany：", false};
        // TJsonValue() is the null value that RunPartnerRow turns into an empty parameter list.
        // The row's Before is null too, so no line is logged ahead of the call.
        const auto reply = RunPartnerRow(m_provider, row, TJsonValue());
        return TQelCompany::FromJsonList(reply.get());
    }

    std::unique_ptr<TQelMember> QelReadMember(const std::string &bookCode,
                                              int branchNum,
                                              const std::string &companyId,
                                              const std::string &payCode) override
    {
        // Each flag follows the text it belongs to. Both are false here, so the request and the
        // reply of a member lookup appear only at debug level.
        static const TPartnerRow row{"readMember",
                                     "readMember RPC ERROR：",
                                     10000,
                                     "QELMember：",
                                     false,
                                     "readMember：",
                                     false};
        // The company goes out as "id" and the card or code presented as "credentials"; swapping
        // them would still compile, as both are texts.
        const TJsonValue object{{"system_book_code", json::TrimText(bookCode)},
                                {"id", json::TrimText(companyId)},
                                {"branch_num", branchNum},
                                {"credentials", json::TrimText(payCode)}};
        auto member = PartnerMember(m_provider, row, object);
        // The code and company that were asked for overwrite whatever FromJson put in these two
        // fields, trimmed just as they were sent. A null member is passed on untouched.
        if (member) {
            member->PayCode = json::TrimText(payCode);
            member->CompanyId = json::TrimText(companyId);
        }
        return member;
    }

    // The unnamed first parameter is not used; all that is sent comes from payment. The limit is
    // 58000 ms against 10000 for the lookups, because a payment cut off by a time-out leaves its
    // outcome open. QelReadPayLog can then ask by order number.
    std::unique_ptr<TQelConsume> QelCommonPay(const std::string &,
                                              const TQelConsumeRequst &payment) override
    {
        static const TPartnerRow row{
            "commonPay", "commonPay RPC ERROR：", 58000, "QEL支付：", false, "commonPay：", true};
        return PartnerConsume(m_provider, row, payment.ToJson());
    }

    // Logs both lines at info level, whereas the payment logs its request at debug level. The
    // limit is the payment's 58000 ms.
    std::unique_ptr<TQelConsume> QelCommonRefund(const std::string &,
                                                 const TQelConsumeRequst &refund) override
    {
        static const TPartnerRow row{"commonRefund",
                                     "commonRefund RPC ERROR：",
                                     58000,
                                     "QEL退款：",
                                     true,
                                     "commonRefund：",
                                     true};
        return PartnerConsume(m_provider, row, refund.ToJson());
    }

    // Gives a TQelConsume like the payment and the refund do, so a caller can treat a looked-up
    // transaction in the same way. Only the reply is logged, at info level.
    std::unique_ptr<TQelConsume>
    QelReadPayLog(const std::string &bookCode, const std::string &orderNo, bool refund) override
    {
        static const TPartnerRow row{
            "readPayLog", "readPayLog RPC ERROR：", 10000, nullptr, false, "readPayLog：", true};
        return PartnerConsume(
            m_provider, row, TQelConsumeRequst::ToPayLogJson(bookCode, orderNo, refund));
    }

    std::unique_ptr<TQelMember>
    QxnReadMember(const std::string &bookCode, int branchNum, const std::string &payCode) override
    {
        // The remote method is readQxnMember, yet the label and the line after the call say
        // readMember as in QelReadMember. In the log, the line before the call tells the two
        // apart.
        static const TPartnerRow row{"readQxnMember",
                                     "readMember RPC ERROR：",
                                     10000,
                                     "PimMember：",
                                     false,
                                     "readMember：",
                                     false};
        // The member is returned as parsed. PayCode and CompanyId are not filled in from the
        // arguments as QelReadMember does.
        return PartnerMember(m_provider, row, MemberObject(bookCode, branchNum, payCode));
    }

    // Uses the same request type, channel and path as QelCommonPay. The remote method name alone
    // selects the programme, so the compiler cannot catch a request handed to the wrong one.
    std::unique_ptr<TQelConsume> QxnCommonPay(const std::string &,
                                              const TQelConsumeRequst &payment) override
    {
        static const TPartnerRow row{"commonQxnPay",
                                     "commonPay RPC ERROR：",
                                     58000,
                                     "QXN支付：",
                                     false,
                                     "commonPay：",
                                     true};
        return PartnerConsume(m_provider, row, payment.ToJson());
    }

    std::unique_ptr<TQelConsume> QxnCommonRefund(const std::string &,
                                                 const TQelConsumeRequst &refund) override
    {
        // The line after the call reads commonRefund, not commonQxnRefund, so a log search for
        // this refund should use the text logged before it.
        static const TPartnerRow row{"commonQxnRefund",
                                     "commonRefund RPC ERROR：",
                                     58000,
                                     "QXN退款：",
                                     true,
                                     "commonRefund：",
                                     true};
        return PartnerConsume(m_provider, row, refund.ToJson());
    }

    // The request is the one QelReadPayLog builds, from the book code, the order number and the
    // flag; only the remote method differs.
    std::unique_ptr<TQelConsume>
    QxnReadPayLog(const std::string &bookCode, const std::string &orderNo, bool refund) override
    {
        static const TPartnerRow row{
            "readQxnPayLog", "readPayLog RPC ERROR：", 10000, nullptr, false, "readPayLog：", true};
        return PartnerConsume(
            m_provider, row, TQelConsumeRequst::ToPayLogJson(bookCode, orderNo, refund));
    }

    // Looks a member up either by the code presented or by id. payCode wins: with payCode "A1" and
    // id "77" the request has "credentials" "A1" and no "id", while an empty payCode sends "id"
    // "77".
    std::unique_ptr<TQelMember> QxnReadMemberByCardType(const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &id,
                                                        const std::string &cardType,
                                                        const std::string &payCode) override
    {
        static const TPartnerRow row{"readQxnMemberByCardType",
                                     "readMember RPC ERROR：",
                                     10000,
                                     "QXNMember：",
                                     false,
                                     "readMember：",
                                     false};
        // Not const, because the key that identifies the member is added below. cardType is sent
        // as given, without trimming.
        TJsonValue object{{"system_book_code", json::TrimText(bookCode)},
                          {"branch_num", branchNum},
                          {"card_type", cardType}};
        if (!payCode.empty())
            object["credentials"] = json::TrimText(payCode);
        else
            object["id"] = json::TrimText(id);
        return PartnerMember(m_provider, row, object);
    }

    // Here the label and the line after the call carry the full remote name, so a failure or reply
    // can be told from those of the other programmes by that text alone.
    std::unique_ptr<TQelConsume> RwCommonPay(const std::string &,
                                             const TQelConsumeRequst &payment) override
    {
        static const TPartnerRow row{"commonRwPay",
                                     "commonRwPay RPC ERROR：",
                                     58000,
                                     "Rw支付：",
                                     false,
                                     "commonRwPay：",
                                     true};
        return PartnerConsume(m_provider, row, payment.ToJson());
    }

    // Mirrors RwCommonPay in limit and parsing, with the request logged at info instead of debug
    // level.
    std::unique_ptr<TQelConsume> RwCommonRefund(const std::string &,
                                                const TQelConsumeRequst &refund) override
    {
        static const TPartnerRow row{"commonRwRefund",
                                     "commonRwRefund RPC ERROR：",
                                     58000,
                                     "Rw退款：",
                                     true,
                                     "commonRwRefund：",
                                     true};
        return PartnerConsume(m_provider, row, refund.ToJson());
    }

    // The lookup that goes with RwCommonPay and RwCommonRefund: refund is passed on as a flag
    // beside the order number, and the limit drops to 10000 ms.
    std::unique_ptr<TQelConsume>
    RwReadPayLog(const std::string &bookCode, const std::string &orderNo, bool refund) override
    {
        static const TPartnerRow row{"readRwPayLog",
                                     "readRwPayLog RPC ERROR：",
                                     10000,
                                     nullptr,
                                     false,
                                     "readRwPayLog：",
                                     true};
        return PartnerConsume(
            m_provider, row, TQelConsumeRequst::ToPayLogJson(bookCode, orderNo, refund));
    }

    std::unique_ptr<TQelMember>
    DyReadMember(const std::string &bookCode, int branchNum, const std::string &payCode) override
    {
        static const TPartnerRow row{"readDyMember",
                                     "readMember RPC ERROR：",
                                     10000,
                                     "DyMember：",
                                     false,
                                     "readDyMember：",
                                     false};
        // Sends the same three keys as QxnReadMember, so a change in MemberObject affects both
        // programmes.
        return PartnerMember(m_provider, row, MemberObject(bookCode, branchNum, payCode));
    }

    // Takes the general TQelConsumeRequst and gives back a TQelConsume, so the caller handles this
    // programme's payments like those of the other partner cards.
    std::unique_ptr<TQelConsume> DyCommonPay(const std::string &,
                                             const TQelConsumeRequst &payment) override
    {
        static const TPartnerRow row{"commonDyPay",
                                     "commonDyPay RPC ERROR：",
                                     58000,
                                     "DY支付：",
                                     false,
                                     "commonDyPay：",
                                     true};
        return PartnerConsume(m_provider, row, payment.ToJson());
    }

    std::unique_ptr<TJdCardDTOResponse> ReadNongShangMember(const std::string &first,
                                                            const std::string &second) override
    {
        // The lambda is run at once so that the Partner row can be altered before it becomes a
        // const static. It runs on the first call only, and later calls reuse the result.
        static const TRpcOperation op = [] {
            TRpcOperation row = Partner("readNongShangMember", "readNongShangMember RPC ERROR：");
            // The caller's own time-out, whatever it is.
            row.Timeout.reset();
            row.PutBack.reset();
            return row;
        }();
        std::unique_ptr<TJdCardDTOResponse> answer;
        RunRpcOperation(m_provider, op, TRpcParams().Text(first).Text(second), [&](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            if (json::IsNil(result) || !result->is_object())
                throw core::Exception("金豆读取会员失败：平台未返回结果");
            // the member's card in the log keeps its last four characters
            TJsonValue shown = *result;
            // shown is a copy, so masking "rid" in it leaves the full card number in result, from
            // which the answer is parsed. Each contains test precedes its index because on a
            // non-const object an absent key would be inserted.
            if (shown.contains("data") && shown["data"].is_object() && shown["data"].contains("rid")
                && shown["data"]["rid"].is_string())
                shown["data"]["rid"] = core::MaskPaymentCode(shown["data"]["rid"].get<std::string>());
            core::LogDebug(GiftDump(shown));
            // Not null at this point: FromJson returns null only for a value that is not an
            // object, and that was ruled out above. The Data inside can still be null.
            answer = TJdCardDTOResponse::FromJson(result);
            // Checked after the masked log line, so a refused lookup is on record too. The
            // exception leaves the handler, and the caller gets no answer object.
            if (answer->Code != 0)
                throw core::Exception(core::Format("金豆读取会员失败%d: %s", answer->Code, answer->Message));
        });
        return answer;
    }

    std::unique_ptr<json::receipt::TMasfPosTemplate>
    ReadPosTemplate(const std::string &first, int branchNum, const std::string &templateType) override
    {
        // Starts from the Partner row, shortens its 40000 ms to 10000 and sets the failure mode to
        // Quiet, all before the operation becomes const.
        static const TRpcOperation op = [] {
            TRpcOperation row = Partner("readPosTemplate", "readPosTemplate RPC ERROR：");
            row.Timeout = 10000;
            row.Failure = TRpcFailure::Quiet;
            return row;
        }();
        const TJsonValue request = json::receipt::TMasfPosRequest::Create(branchNum, templateType).ToJson();
        std::unique_ptr<json::receipt::TMasfPosTemplate> found;
        RunRpcOperation(m_provider, op, TRpcParams().Text(first).Value(request), [&](const IJsonRpcResult &r) {
            const auto reply = r.GetJson();
            core::LogDebug("readPosTemplate：" + (reply ? GiftDump(*reply) : std::string()));
            auto answer = json::receipt::TMasfPosTemplateResponse::FromJson(r.GetResult());
            if (!answer)
                return;
            // A nonzero code is only logged, and whatever Data the answer has is still handed
            // over. The return is null when there is no answer or its Data is empty, so callers
            // must test it.
            if (answer->Code != 0)
                core::LogError(core::Format("readPosTemplate%d: %s", answer->Code, answer->Message));
            found = std::move(answer->Data);
        });
        return found;
    }

private:
    // The three keys shared by QxnReadMember and DyReadMember. QelReadMember and
    // QxnReadMemberByCardType need further keys and build their own objects.
    static TJsonValue
    MemberObject(const std::string &bookCode, int branchNum, const std::string &payCode)
    {
        return TJsonValue{{"system_book_code", json::TrimText(bookCode)},
                          {"branch_num", branchNum},
                          {"credentials", json::TrimText(payCode)}};
    }

private:
    // Must stay declared before m_provider, because members are initialised in declaration order
    // and the owning constructor reads *m_owned. Empty when the provider is borrowed.
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

// Adds the keys that payments and refunds have in common to an object the caller has started. Keys
// already there under these names are overwritten, and object must be a JSON object or null, since
// indexing another kind by name throws.
void TJdShopKeys::WriteTo(TJsonValue &object) const
{
    object["buyer_id"] = json::TrimText(BuyerId);
    object["shop_name"] = json::TrimText(ShopName);
    // Written as it is, while the fields around it go through TrimText.
    object["shop_code"] = ShopCode;
    object["user_code"] = json::TrimText(UserCode);
    object["shift_table_biz_day"] = json::TrimText(ShiftTableBizDay);
    object["order_id"] = json::TrimText(OrderId);
}

TJsonValue TJdCardPayResponse::ToJson() const
{
    // A single name and value in double braces still makes a JSON object, not an array, so WriteTo
    // can add its keys to it.
    TJsonValue object{{"pay_integral", PayIntegral}};
    WriteTo(object);
    return object;
}

TJsonValue TJdCardRefundResponse::ToJson() const
{
    // A refund states its amount as "change_integral" where a payment uses "pay_integral", and it
    // adds its own number beside the order's.
    TJsonValue object{{"change_integral", ChangeIntegral}};
    WriteTo(object);
    object["return_no"] = json::TrimText(ReturnNo);
    return object;
}

// Returns defaults instead of raising for a value that is not an object. Qualifications counts on
// this when a successful reply has no "data".
TVqbPointResponse TVqbPointResponse::FromJson(const TJsonValue &value)
{
    TVqbPointResponse response;
    if (!value.is_object())
        return response;
    response.DeductionAble = json::ReadBool(value.contains("deduction_able") ? &value["deduction_able"] : nullptr);
    response.DeductionMoney = json::ReadDouble(value.contains("deduction_money") ? &value["deduction_money"] : nullptr);
    response.DeductionPoint = json::ReadDouble(value.contains("deduction_point") ? &value["deduction_point"] : nullptr);
    response.OrderNo = GiftTextOf(value, "order_no");
    response.Message = GiftTextOf(value, "message");
    return response;
}

// A value that is not an object gives a card with default fields. FindCardParam checks the type
// beforehand, so it does not take that way out.
TBpCardJson TBpCardJson::FromJson(const TJsonValue &value)
{
    TBpCardJson card;
    if (!value.is_object())
        return card;
    card.AppId = GiftTextOf(value, "app_id");
    card.ProviderId = GiftTextOf(value, "provider_id");
    card.TemplateId = GiftTextOf(value, "template_id");
    card.ExtemplateId = GiftTextOf(value, "extemplate_id");
    return card;
}

// Writes the same four keys that FromJson reads, so a card survives the way out and back. The
// values are not trimmed.
TJsonValue TBpCardJson::ToJson() const
{
    return TJsonValue{{"app_id", AppId},
                      {"provider_id", ProviderId},
                      {"template_id", TemplateId},
                      {"extemplate_id", ExtemplateId}};
}

// For order "A100" and refund true the object holds "order_no" "A100", the book code and "refund"
// as a JSON boolean, not a text.
TJsonValue TQzqPayLog::ToPayLogJson(const std::string &bookCode, const std::string &orderNo, bool refund)
{
    return TJsonValue{{"order_no", json::TrimText(orderNo)},
                      {"system_book_code", json::TrimText(bookCode)},
                      {"refund", refund}};
}

// The code goes out under "id", the key that QzqzMasked looks for, so a log line of this object
// has to go through that mask.
TJsonValue TQzqPayLog::ToMemberJson(int branchNum, const std::string &id)
{
    return TJsonValue{{"branch_num", branchNum}, {"id", json::TrimText(id)}};
}

// Null means that there was no member object. A member with fields missing is still returned,
// since each value is looked up separately and handed to a reader.
std::unique_ptr<TJdCardResponse> TJdCardResponse::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object())
        return nullptr;
    auto member = std::make_unique<TJdCardResponse>();
    // Looks the key up and reads it in one step, so no contains test is needed for each text. It
    // captures value by reference and is used only within this function.
    const auto text = [&](const char *key) { return json::ReadText(json::Member(value, key)); };
    member->Mname = text("mname");
    member->Rid = text("rid");
    member->Lv = text("lv");
    member->JfNum = json::ReadDouble(json::Member(value, "jf_num"));
    member->LvName = text("lv_name");
    member->Phone = text("phone");
    member->Sex = text("sex");
    member->IsDiscount = json::ReadInt(json::Member(value, "is_discount"));
    member->IsMember = json::ReadInt(json::Member(value, "is_member"));
    member->Birthday = json::ReadDate(json::Member(value, "birthday"));
    member->Percent = json::ReadDouble(json::Member(value, "percent"));
    return member;
}

// Null only when value is not an object; a refusal gives an object with its code and message.
// Callers should look at Code before Data.
std::unique_ptr<TJdCardDTOResponse> TJdCardDTOResponse::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object())
        return nullptr;
    auto reply = std::make_unique<TJdCardDTOResponse>();
    reply->Code = json::ReadInt(json::Member(value, "code"));
    reply->Message = json::ReadText(json::Member(value, "message"));
    // Null when "data" is absent or not an object, whatever the code says, so Code 0 alone does
    // not promise a member.
    reply->Data = TJdCardResponse::FromJson(json::Member(value, "data"));
    return reply;
}

// Serves both payment and refund, which differ in one key. PayState, Balance and Refund are filled
// by FromJson and are not sent.
TJsonValue TQzqzConsume::ToJson() const
{
    TJsonValue object{{"branch_num", BranchNum},
                      {"id", json::TrimText(Id)},
                      {"pay_time", json::TrimText(PayTime)},
                      {"pos_order_no", json::TrimText(PosOrderNo)},
                      {"sale_man", json::TrimText(SaleMan)},
                      {"system_book_code", json::TrimText(SystemBookCode)},
                      {"shift_biz_day", json::TrimText(ShiftBizDay)},
                      {"use_money", UseMoney}};
    // only a refund names the payment it gives back; a payment has none yet
    if (const std::string logId = json::TrimText(PaymentLogId); !logId.empty())
        object["payment_log_id"] = logId;
    return object;
}

// Takes the code from value and the transaction from its "data".
// {"code":0,"data":{"use_money":12.5}} gives a UseMoney of 12.5, whereas {"code":3} gives null and
// drops the message. PayState is copied without being judged, so the caller still has to examine
// it.
std::unique_ptr<TQzqzConsume> TQzqzConsume::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object() || json::ReadInt(json::Member(value, "code")) != 0)
        return nullptr;
    const TJsonValue *data = json::Member(value, "data");
    if (json::IsNil(data) || !data->is_object())
        return nullptr;
    // Id, PayTime and SystemBookCode are not read back and keep their defaults, so the result
    // cannot simply be sent again as a request.
    auto consume = std::make_unique<TQzqzConsume>();
    consume->BranchNum = json::ReadInt(json::Member(data, "branch_num"));
    consume->PayState = json::ReadInt(json::Member(data, "pay_state"));
    consume->UseMoney = json::ReadDouble(json::Member(data, "use_money"));
    consume->Balance = json::ReadDouble(json::Member(data, "balance"));
    consume->PaymentLogId = json::ReadText(json::Member(data, "payment_log_id"));
    consume->ShiftBizDay = json::ReadText(json::Member(data, "shift_biz_day"));
    consume->SaleMan = json::ReadText(json::Member(data, "sale_man"));
    consume->PosOrderNo = json::ReadText(json::Member(data, "pos_order_no"));
    consume->Refund = json::ReadBool(json::Member(data, "refund"));
    return consume;
}

namespace CoGiftRpcService {

std::unique_ptr<IGiftRpcService> Create()
{
    return std::make_unique<TGiftRpcService>(HostCallerProvider());
}

// The service stores a reference to provider and does not own it, so provider must outlive the
// returned object.
std::unique_ptr<IGiftRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TGiftRpcService>(provider);
}

} // namespace CoGiftRpcService

} // namespace services::rpc
