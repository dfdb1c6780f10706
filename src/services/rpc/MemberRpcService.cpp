/*
 * Carries the till's calls to the member centre over JSON-RPC: member look-ups, stored-value, gift
 * and exchange cards, points, coupons and paid membership. A method builds a static operation row,
 * packs its arguments as one object or as positional values, and lets the runner send them and
 * pass the reply to a converter. The row decides whether a failure raises or ends in a default
 * value. Point movements and exchange-card sales, uses and returns turn the centre's
 * duplicate-number refusal into exception types of their own, so a repeated booking can be told
 * from a real refusal. The service's only state is its caller provider.
 */
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/HeldRecordRpc.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "services/json/JsonLogMask.h"
#include "services/json/JsonValueForms.h"
#include "services/json/card/CardUserJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/member/MemberConfigJson.h"
#include "services/json/member/MemberPostingJson.h"
#include "services/json/member/OptionalDepositJson.h"
#include "services/json/RetailRequests.h"
#include "services/json/params/RetailListJson.h"
#include "services/json/policy/PolicyReadersJson.h"
#include "services/json/sync/SynchBundleJson.h"
#include "services/rpc/RpcRows.h"

#include <optional>

#include <string_view>

namespace services::rpc {

namespace {

//! The centre's answer to a sale under a bill number it booked already.
constexpr const char *kTimesCardBillTaken = "次卡购买单据号重复";
//! The centre's answer to a count card's return under a relation number it took back already.
constexpr const char *kExchangeReturnTaken = "次卡消费已撤销";
//! The centre's answer to a count card's use under a relation number it booked a use of already.
constexpr const char *kExchangeUseTaken = "次卡兑换单据重复";
//! The centre's answer to a point movement under a bill number it holds already.
constexpr const char *kPointBillTaken = "积分单据号重复";


// The times come before the label here, while Row wants the label first. Both are in milliseconds:
// 30000, 10000 means 30 s for the call and 10 s put back on the caller afterwards.
TRpcOperation Crm(const char *method, int timeout, int putBack, const char *label)
{
    return Row(TJsonCallerKind::Crm, method, label, timeout, putBack);
}

//! A shift upload's row: three minutes, taken only for a reply without any error object.
TRpcOperation CrmUpload(const char *method, const char *label)
{
    // Starts from a plain row and tightens it. Without the flag an error object that has no code
    // could pass as success, and the shift's records would count as delivered.
    TRpcOperation op = Crm(method, 180000, 10000, label);
    op.FailOnCodelessError = true;
    return op;
}

// Works on a copy and returns it, so the modifiers can be wrapped around Crm. A call that fails
// under such a row is logged and does not raise: RunRpc then answers a default value such as 0 or
// empty text, and a method that fills a local variable from its callback returns what the variable
// held before the call.
TRpcOperation Quiet(TRpcOperation op)
{
    op.Failure = TRpcFailure::Quiet;
    return op;
}

//! A row that sets its time-out and leaves it on the caller.
TRpcOperation Kept(TRpcOperation op)
{
    // Clearing the put-back cancels whatever was given to Crm, which is why the rows wrapped in
    // Kept may pass 0 or 10000 there with the same effect. The next call on that caller finds this
    // row's time-out unless it sets its own.
    op.PutBack.reset();
    return op;
}

//! One of a card's history reads: ten seconds, ten put back, labelled by its method.
TRpcOperation History(const std::string &method)
{
    // "findDepositByCardUserNum" becomes the method "CardRPC.findDepositByCardUserNum" and the
    // label "findDepositByCardUserNum RPC ERROR：". Callers pass the bare method name; a name that
    // already has the prefix would get it twice.
    return Row(TJsonCallerKind::Crm, "CardRPC." + method, method + " RPC ERROR：", 10000, 10000);
}

//! The printed number a reply carries, as a log line may show it: the last four characters.
std::string ResultForLog(const TJsonValue &result)
{
    // Masking runs in two stages: the general log mask first, then the printed number itself,
    // which may be a bare string or sit in the object's "result". The work is done on a copy, so
    // the reply that is parsed afterwards still holds the full number. Other shapes get the
    // general mask alone.
    TJsonValue shown = json::MaskedForLog(result);
    if (shown.is_string())
        shown = core::MaskPaymentCode(shown.get<std::string>());
    else if (shown.is_object() && shown.contains("result") && shown["result"].is_string())
        shown["result"] = core::MaskPaymentCode(shown["result"].get<std::string>());
    return shown.dump();
}

//! The member centre's read-back of a record: services::rpc::HeldRecordRpc, the record inside
//! the result's own "result".
template <typename Converter>
auto HeldRecordRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params,
                   const char *numberKey)
{
    using TOut = decltype(Converter::FromJsonResult(nullptr));
    // The rpc:: prefix is needed: this wrapper has the same name, and an unqualified call would
    // find it as well. Qualified lookup takes the template declared directly in services::rpc. The
    // record type is deduced from the converter through decltype, which does not run the call with
    // nullptr.
    return rpc::HeldRecordRpc<TOut>(provider, op, params, numberKey, ERecordPlace::Inner,
                                    [](const TJsonValue *result) { return Converter::FromJsonResult(result); });
}

//! One record read from inside the reply's result.
template <typename Converter>
auto RecordRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    using TOut = decltype(Converter::FromJsonResult(nullptr));
    // Any converter with a static FromJsonResult fits here, and its return type becomes the type
    // of the call. The converter also gets a missing result, as a null pointer, so what a null
    // reply turns into is its decision.
    return RunRpc<TOut>(provider, op, params, [](const IJsonRpcResult &r) {
        return Converter::FromJsonResult(r.GetResult());
    });
}

//! One card's history: the card user number sent, the result's list read.
template <typename Converter>
auto HistoryRpc(IJsonCallerProvider &provider, const TRpcOperation &op, int cardUserNum)
{
    using TOut = decltype(Converter::FromJsonListResult(nullptr));
    // The reply's shape is not examined before it is converted, so an empty outcome here is no
    // proof that the centre holds nothing. Code that decides from the absence of a record has to
    // go through HeldHistoryRpc.
    return RunRpc<TOut>(provider, op, TRpcParams().Int(cardUserNum), [](const IJsonRpcResult &r) {
        return Converter::FromJsonListResult(r.GetResult());
    });
}

//! One card's history read to tell whether the centre holds one record of it: a card without
//! history answers a null result or an empty list, so a reply that carries neither (a result code,
//! an object without its list) proves nothing of the record (ERpcOutcomeUnknown), never "none held".
template <typename Converter>
auto HeldHistoryRpc(IJsonCallerProvider &provider, const TRpcOperation &op, int cardUserNum)
{
    using TOut = decltype(Converter::FromJsonListResult(nullptr));
    return RunRpc<TOut>(provider, op, TRpcParams().Int(cardUserNum), [](const IJsonRpcResult &r) {
        // Two forms of "nothing there" skip the check: no result at all and a JSON null. Both go
        // straight to the converter.
        const TJsonValue *reply = r.GetResult();
        if (reply && !reply->is_null()) {
            // For a reply that is not an object, end() stands in for "no inner result", so both
            // tests below come out false and the call raises. {"result":null} counts as no
            // history, {"result":{"list":[]}} as an empty list; {"result":5}, {"result":{}} and a
            // bare array all raise.
            const auto inner = reply->is_object() ? reply->find("result") : reply->end();
            const bool none = inner != reply->end() && inner->is_null();
            const bool listed = inner != reply->end() && inner->is_object() && inner->contains("list")
                                && (*inner)["list"].is_array();
            // Raising is the point of this function: if such a reply were read as an empty
            // history, a caller checking whether a replacement or relation was booked could
            // conclude that it was not and book it again.
            if (!none && !listed)
                throw ERpcOutcomeUnknown("查询未返回记录列表");
        }
        return Converter::FromJsonListResult(reply);
    });
}

using json::TCustomerDTOJson;
using json::TQueryCustomerJson;
using TMember = std::unique_ptr<model::TCustomerDTO>;

// The scope modes of the member query: 0 asks for the cobalt members too, -1 leaves it out.
constexpr int kWithCobalt = 0;
// The look-ups by phone, printed number and payment code pass kWithCobalt; those by phone suffix,
// open id, card user number and customer id pass this value.
constexpr int kScopeUnsent = -1;

//! A look-up row that sends the trace id "<book>-<branch>-<preset nonce>" with its own call.
TRpcOperation Traced(const TRpcOperation &row, const std::string &bookCode, int branchNum)
{
    // The row handed in is a static one shared between calls, so the call's own trace goes on a
    // copy. Setting it on the shared row would carry one branch's id into another call.
    TRpcOperation op = row;
    // The book and branch part is built now and captured by value, so the row does not depend on
    // the caller's strings. The nonce is read when the adjustment runs on the call's settings.
    // Book "B1", branch 12 and nonce "x9" give "B1-12-x9".
    op.Adjust = [traceHead = bookCode + "-" + std::to_string(branchNum) + "-"](
                    TJsonCallerSettings &settings) { settings.TraceId = traceHead + settings.Nonce; };
    return op;
}

//! One member read with the query object as the only param; the query lives for this call only.
TMember ReadMember(IJsonCallerProvider &provider,
                   const TRpcOperation &op,
                   std::unique_ptr<model::TQueryCustomer> query)
{
    // The query is dereferenced without a test, so callers must pass a built one; in this class it
    // comes from the TQueryCustomerJson::By... builders. The member is read from inside the
    // result, and the converter sees a null pointer when the reply has none.
    return RunRpc<TMember>(provider, op, ObjectParam(TQueryCustomerJson::ToJson(*query)),
                           [](const IJsonRpcResult &r) {
                               return TCustomerDTOJson::FromJsonResult(r.GetResult());
                           });
}

// Implements the member service on top of one caller provider. Many methods leave the book code
// parameter unnamed: it belongs to the interface but is not sent. Operation rows are
// function-local statics, initialised once even when threads race for the first call and shared by
// every instance, so data of a single call goes into the parameters or a copy of the row. The
// class does no locking of its own.
class TMemberRpcService final : public IMemberRpcService
{
public:
    explicit TMemberRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TMemberRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    // Reads the text from the whole reply envelope, not from GetResult. The row is quiet, so an
    // empty string may also stand for a failed call, and callers must not take it as the centre's
    // configured value.
    std::string GetPosPersistenceParam(const std::string &) override
    {
        static const TRpcOperation op = Quiet(Crm("KivCustomerRPC.getPosPersistenceParam",
                                                  10000,
                                                  10000,
                                                  "CustomerRPC.getPosPersistenceParam RPC ERROR："));
        return RunRpc<std::string>(m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
            return TMemerJsonResponse::ReadResultText(r.GetJson().get());
        });
    }

    // Here the book code does travel, inside the request object, together with branch, business
    // day and terminal: the four values that pick out whose highest numbers are asked for.
    std::unique_ptr<model::TLocalMaxData> GetMaxData(const std::string &bookCode,
                                                     int branchNum,
                                                     const std::string &bizday,
                                                     const std::string &terminalId) override
    {
        static const TRpcOperation op =
            Crm("CardRPC.getMaxData", 30000, 10000, "getMaxData RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TLocalMaxData>>(
            m_provider,
            op,
            ObjectParam(json::TcommonRequest::MaxDataRequest(bookCode, branchNum, bizday, terminalId)),
            [](const IJsonRpcResult &r) {
                return json::TSynchMaxDataJson::FromJsonResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCouponTypeTicketArray>
    DownloadCouponTypes(const std::string &, core::TDateTime updatedFrom) override
    {
        // A download: a failed call (any error object included) raises, never reads as an
        // empty list that would be stored and logged as a download done.
        static const TRpcOperation op = [] {
            TRpcOperation row =
                Crm("CouponTypeRPC.download", 30000, 10000, "CouponTypeRPC.download RPC ERROR：");
            row.Download = true;
            return row;
        }();
        std::unique_ptr<model::TCouponTypeTicketArray> types;
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(TCouponDateJson::ToJson(updatedFrom)),
                        [&](const IJsonRpcResult &r) {
                            // With no result in the reply the converter is skipped and the method
                            // returns null, which differs from a list the centre sent empty.
                            // Callers have to test the pointer before they store anything.
                            if (r.GetResult())
                                types = json::TCouponTypeTicketJson::FromJsonListResult(r.GetResult());
                        });
        return types;
    }

    std::unique_ptr<model::TVipLevelOfflineArray>
    FindVipLevelOfflines(const std::string &) override
    {
        static const TRpcOperation op = Crm(
            "CustomerRPC.findVipLevelOfflines", 30000, 10000, "findVipLevelOfflines.read RPC ERROR：");
        // Takes no parameters, so there is no update date to narrow the answer as in
        // DownloadCouponTypes; a call asks for the levels as a whole.
        return RunRpc<std::unique_ptr<model::TVipLevelOfflineArray>>(
            m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
                return json::TVipLevelOfflineJson::FromJsonListResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TTicketStoreArray> CreateCouponBarcodes(const std::string &,
                                                                   int count) override
    {
        static const TRpcOperation op = Quiet(Crm("CustomerRPC.createCouponBarcodes",
                                                  30000,
                                                  10000,
                                                  "createCouponBarcodes RPC ERROR："));
        // Stays null if the call fails, because the quiet row logs instead of raising and the
        // callback then assigns nothing. A caller that needs numbers must test for null, and
        // cannot count on getting as many as it asked for just because no exception came.
        std::unique_ptr<model::TTicketStoreArray> numbers;
        RunRpcOperation(m_provider, op, TRpcParams().Int(count), [&](const IJsonRpcResult &r) {
            numbers = json::TTicketStoreJson::FromJsonListResult(r.GetResult());
        });
        return numbers;
    }

    TMember ReadByPhoneV2(const std::string &bookCode,
                          int branchNum,
                          const std::string &phone,
                          bool joinWecomGroup) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readByPhoneV2", 10000, 10000,
                                            "CustomerRPC.readByPhoneV2 RPC ERROR：");
        // The traced row is a temporary that lives until the end of this statement, long enough
        // for the call, which takes it by reference.
        return ReadMember(m_provider, Traced(op, bookCode, branchNum),
                          TQueryCustomerJson::ByPhone(phone, joinWecomGroup, kWithCobalt));
    }

    std::unique_ptr<model::TCustomerDTOArray> FindByPhoneSuffixV2(const std::string &,
                                                                  const std::string &phoneSuffix,
                                                                  bool joinWecomGroup) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.findByPhoneSuffixV2", 20000, 10000,
                                            "CustomerRPC.findByPhoneSuffixV2 RPC ERROR：");
        // Several members can share the last digits of a phone, hence a list and not one member.
        // This look-up waits 20 s, twice as long as the one by full phone, and sends no trace id.
        const auto query = TQueryCustomerJson::ByPhoneSuffix(phoneSuffix, joinWecomGroup, kScopeUnsent);
        return RunRpc<std::unique_ptr<model::TCustomerDTOArray>>(
            m_provider, op, ObjectParam(TQueryCustomerJson::ToJson(*query)),
            [](const IJsonRpcResult &r) {
                return TCustomerDTOJson::FromJsonListResult(r.GetResult());
            });
    }

    TMember ReadByPrintV2(const std::string &bookCode,
                          int branchNum,
                          const std::string &printedNum,
                          bool joinWecomGroup) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readByPrintV2", 10000, 10000,
                                            "CustomerRPC.readByPrintV2 RPC ERROR：");
        // Same path as ReadByPhoneV2 with the printed number in the query; only the remote method,
        // the label and the query builder differ.
        return ReadMember(m_provider, Traced(op, bookCode, branchNum),
                          TQueryCustomerJson::ByPrint(printedNum, joinWecomGroup, kWithCobalt));
    }

    // Differs from the other look-ups in that it handles failures itself: the row is unguarded,
    // the error is caught here, logged with the masked code and raised again in the cashier's
    // words. Success is logged too, with one line for each of the three outcomes. Null means the
    // centre knows no member for the code.
    TMember ReadByPaycodeV3(const std::string &, const std::string &paycode, bool joinWecomGroup) override
    {
        static const TRpcOperation row = [] {
            TRpcOperation op = Crm("CustomerRPC.readByPaycodeV3", 10000, 10000, "");
            // Leaves failure handling to this method, which is also why the label is empty: the
            // method writes its own log line, with the masked code in it.
            op.Failure = TRpcFailure::Unguarded;
            return op;
        }();
        // Only the last four characters of the code ever reach the log.
        const std::string shown = core::MaskPaymentCode(paycode);
        TMember member;
        // An optional and not a plain string, so that an exception with an empty text still counts
        // as a failure instead of passing for a successful look-up.
        std::optional<std::string> message;
        try {
            member = ReadMember(m_provider, row,
                                TQueryCustomerJson::ByPaycode(paycode, 2, joinWecomGroup, kWithCobalt));
        } catch (const std::exception &e) {
            message = e.what();
        }
        if (message) {
            core::LogError(core::Format("readByPaycodeV3 CRM扫描付款码[%s]无对应会员卡[%s]", shown, *message));
            // Callers see a core::Exception whatever was thrown below. The raw message stays in
            // the log line above; only the translated one is shown.
            throw core::Exception(TranslateNetErrorText(*message));
        }
        // A member can come back without a card, so the card is peeked at and tested before its
        // number is logged; without one the customer id is written instead.
        if (!member)
            core::LogInfo(core::Format("CRM扫描付款码[%s]无对应会员卡", shown));
        else if (const model::TCardUser *card = member->PeekCardUser())
            core::LogInfo(core::Format("CRM扫描付款码[%s]匹配会员卡[%d]", shown, card->CardUserNum));
        else
            core::LogInfo(core::Format("CRM扫描付款码[%s]匹配省份[%d]", shown, member->CustomerId));
        return member;
    }

    TMember ReadByOpenidV2(const std::string &bookCode,
                           int branchNum,
                           const std::string &openid,
                           bool joinWecomGroup) override
    {
        // After this call the caller is left at 30 s, not at the 10 s that the phone and
        // printed-number look-ups put back.
        static const TRpcOperation op = Crm("CustomerRPC.readByOpenidV2", 10000, 30000,
                                            "CustomerRPC.readByOpenidV2 RPC ERROR：");
        return ReadMember(m_provider, Traced(op, bookCode, branchNum),
                          TQueryCustomerJson::ByOpenid(openid, joinWecomGroup, kScopeUnsent));
    }

    TMember ReadByOpenIdGenerallyV2(const std::string &bookCode,
                                    int branchNum,
                                    const std::string &openid,
                                    bool joinWecomGroup) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readByOpenIdGenerallyV2", 10000, 30000,
                                            "CustomerRPC.readByOpenIdGenerally RPC ERROR：");
        // The query is the same as for ReadByOpenidV2; the wider search lies in the remote method
        // alone. The label lacks the V2 of the method name, which matters when searching the log.
        return ReadMember(m_provider, Traced(op, bookCode, branchNum),
                          TQueryCustomerJson::ByOpenid(openid, joinWecomGroup, kScopeUnsent));
    }

    TMember ReadByCardUserNumV2(const std::string &, int cardUserNum, bool joinWecomGroup) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readByCardUserNumV2", 10000, 30000,
                                            "CustomerRPC.readByCardUserNum RPC ERROR：");
        // No branch reaches this method, so it cannot build the "<book>-<branch>-" trace head and
        // uses the static row as it is. ReadV2 does the same.
        return ReadMember(m_provider, op,
                          TQueryCustomerJson::ByCardUserNum(cardUserNum, joinWecomGroup, kScopeUnsent));
    }

    TMember ReadV2(const std::string &, const std::string &customerId, bool joinWecomGroup) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.readV2", 10000, 30000, "CustomerRPC.read RPC ERROR：");
        return ReadMember(m_provider, op,
                          TQueryCustomerJson::ByCustomerId(customerId, joinWecomGroup, kScopeUnsent));
    }

    std::unique_ptr<model::TCardUser> ReadCardByOpenId(const std::string &, const std::string &openid) override
    {
        // Answers the card itself, not the member around it, and sends the open id as a bare
        // positional text instead of a query object.
        static const TRpcOperation op =
            Crm("CardRPC.readCardByOpenId", 30000, 10000, "readCardByOpenId RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TCardUser>>(
            m_provider, op, TRpcParams().Text(openid), [](const IJsonRpcResult &r) {
                return json::TCardUserJson::FromJsonResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TOriCardUser> ReadByPrintedNum(const std::string &,
                                                          const std::string &printedNum) override
    {
        // Reads the card in its TOriCardUser form; ReadByPrintV2 takes a printed number too but
        // answers the member.
        static const TRpcOperation op =
            Crm("CardRPC.readByPrintedNum", 10000, 10000, "readByPrintedNum RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TOriCardUser>>(
            m_provider, op, TRpcParams().Text(printedNum), [](const IJsonRpcResult &r) {
                return json::TOriCardUserJson::FromJsonResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCustomerLevelDetailArray> ReadVipLevel(const std::string &,
                                                                   const std::string &levelId,
                                                                   const std::string &customerId) override
    {
        static const TRpcOperation op =
            Crm("VipLevelRPC.read", 30000, 10000, "VipLevelRpc.read RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TCustomerLevelDetailArray>>(
            m_provider, op, ObjectParam(json::TCustomerLevelRequest::ToJson(levelId, customerId)),
            [](const IJsonRpcResult &r) -> std::unique_ptr<model::TCustomerLevelDetailArray> {
                // A missing result is answered with null before the converter is asked, so null
                // means the centre sent nothing for this level and customer.
                if (!r.GetResult())
                    return nullptr;
                return json::TCustomerLevelDetailJson::FromJsonListResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCustomerLevelArray> FindCustomerLevels(const std::string &) override
    {
        static const TRpcOperation op = Crm("VipLevelRPC.findCustomerLevels", 30000, 10000,
                                            "findCustomerLevels RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TCustomerLevelArray>>(
            m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
                return json::TCustomerLevelJson::FromJsonListResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCustomerPosGlobleConfig> GetConfig(const std::string &) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.getConfig", 10000, 10000, "CustomerRPC.getConfig RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TCustomerPosGlobleConfig>>(
            m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
                // Goes through FromReply, not the FromJsonResult used for the other single
                // records, so the converter gets to interpret the result object in its own way.
                return json::TCustomerPosGlobleConfigJson::FromReply(r.GetResult());
            });
    }

    // Books a point movement; the flag picks between the two request forms, one for earned and one
    // for spent points. Returning normally means the centre accepted it. A refusal for a bill
    // number it already holds becomes EPointBillBooked, which lets a repeated upload treat the
    // movement as done, while other refusals and network errors keep their type.
    void AddPoint(const std::string &, const model::TCustomerPointDTO &point, bool earned) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.addPoint", 30000, 10000, "CustomerActionRPC.addPoint RPC ERROR：");
        try {
            RunRpcOperation(m_provider,
                            op,
                            ObjectParam(earned ? json::TCustomerPointDTOJson::ToGetJson(point, true)
                                               : json::TCustomerPointDTOJson::ToUseJson(point, true)),
                            [](const IJsonRpcResult &) {});
        } catch (const ERpcRefused &refused) {
            // the one place the centre's words are read: its duplicate-number answer
            if (std::string_view(refused.what()).find(kPointBillTaken) != std::string_view::npos)
                throw EPointBillBooked(refused.what());
            // A bare throw passes on the original exception object with its full type; throwing
            // the reference by name would copy it and cut it down to ERpcRefused.
            throw;
        }
    }

    void VipCardUserLog(const std::string &bookCode,
                        int branchNum,
                        const std::string &terminalId,
                        const std::string &userCode,
                        const model::TVipCardUserLogArray &logs) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row =
                Crm("CustomerRPC.vipCardUserLog", 180000, 10000, "vipCardUserLog RPC ERROR：");
            // Gives the row the same terms as CrmUpload: 180 s for the call, 10 s put back, and an
            // error object without a code counted as a failure. Otherwise the log entries could be
            // marked as delivered although the centre refused them.
            row.FailOnCodelessError = true;
            return row;
        }();
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(json::TVipCardUserLogJson::ToUploadRequestJson(
                            bookCode, branchNum, terminalId, userCode, logs, true)),
                        [](const IJsonRpcResult &) {});
    }

    TMember CreateCustomerByOpenid(const std::string &,
                                   int branchNum,
                                   const std::string &appId,
                                   const std::string &phone,
                                   const std::string &openid) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.createCustomerByOpenid", 30000, 10000,
                                            "CustomerRPC.createcustomerbyopenid RPC ERROR：");
        return RunRpc<TMember>(m_provider, op,
                               ObjectParam(TQueryCustomerJson::ToCreateByOpenidJson(branchNum, appId, phone, openid)),
                               [](const IJsonRpcResult &r) -> TMember {
                                   // Null tells the caller that the centre answered without a
                                   // member; failures have raised before this point.
                                   if (!r.GetResult())
                                       return nullptr;
                                   return TCustomerDTOJson::FromJsonResult(r.GetResult());
                               });
    }

    TMember CreateCustomer(const std::string &, const model::TCustomerRegister &registration) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.create", 30000, 10000, "CustomerRPC.create RPC ERROR：");
        // Sends the same registration form that CheckPurchase and Purchase use; the remote method
        // decides what is done with it.
        return RunRpc<TMember>(m_provider, op, ObjectParam(json::TCustomerRegisterJson::ToJson(registration, true)),
                               [](const IJsonRpcResult &r) { return TCustomerDTOJson::FromJsonResult(r.GetResult()); });
    }

    TMember DeliverToCustomer(const std::string &,
                              const model::TCardUser &card,
                              const model::TCardUserRegister &issue,
                              bool initAndDeliver) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.deliver", 30000, 10000, "CustomerRPC.deliver RPC ERROR：");
        // ToDeliverJson wants the issue record before the card, the reverse of this method's own
        // parameters and of IssueParams.
        return RunRpc<TMember>(m_provider, op,
                               ObjectParam(json::TCardUserJson::ToDeliverJson(issue, card, initAndDeliver)),
                               [](const IJsonRpcResult &r) { return TCustomerDTOJson::FromJsonResult(r.GetResult()); });
    }

    // Takes back a use of an exchange card and answers the split sales amount the centre reports
    // for it. A refusal that names the relation number as already taken back is raised as
    // EExchangeReturnBooked, so a retry after a lost reply can tell "done before" from "not
    // allowed". In that case no amount is returned.
    double AntiConsume(const std::string &, const TExchangeReturn &taking) override
    {
        static const TRpcOperation op = Crm("ExchangeCardRPC.antiConsume", 30000, 10000, "antiConsume RPC ERROR：");
        double split = 0;
        try {
            RunRpcOperation(m_provider, op, ObjectParam(taking.ToJson()), [&](const IJsonRpcResult &r) {
                const TJsonValue *record = r.GetResult();
                // The return is booked even if the reply carries no record object; the amount then
                // stays 0. So 0 may mean that no split was reported and must not be read as a
                // failed return.
                if (!json::IsNil(record) && record->is_object())
                    split = json::ReadDouble(json::Member(record, "sellPriceSplitMoney"));
            });
        } catch (const ERpcRefused &refused) {
            // the one place the centre's words are read: its duplicate-number answer
            if (std::string_view(refused.what()).find(kExchangeReturnTaken) != std::string_view::npos)
                throw EExchangeReturnBooked(refused.what());
            throw;
        }
        return split;
    }

    std::string AddCoinWalletDetail(const std::string &, const model::TCoinWalletDetail &detail) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.addCoinWalletDetail", 30000, 10000,
                                            "CustomerRPC.addCoinWalletDetail RPC ERROR：");
        // The answer is a text taken from the whole envelope. The row is not quiet, so a failed
        // booking raises and does not come back as empty text.
        return RunRpc<std::string>(m_provider, op, ObjectParam(json::TCoinWalletDetailJson::ToJson(detail, true)),
                                   [](const IJsonRpcResult &r) {
                                       return TMemerJsonResponse::ReadResultText(r.GetJson().get());
                                   });
    }

    void SetCustomerEnableCoinWallet(const std::string &, const std::string &customerId, bool enable) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.setCustomerEnableCoinWallet", 30000, 10000,
                                            "CustomerRPC.setCustomerEnableCoinWallet RPC ERROR：");
        // Two positional values, customer first and then the switch; nothing is read from the
        // reply.
        RunRpcOperation(m_provider, op, TRpcParams().Text(customerId).Bool(enable), [](const IJsonRpcResult &) {});
    }

    // ---- card programme and optional deposits ----

    std::unique_ptr<TGiftCardDTO> ReadGiftCard(const std::string &, const std::string &code) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.readGiftCard", 10000, 10000, "CustomerRPC.readGiftCard RPC ERROR：");
        std::unique_ptr<TGiftCardDTO> card;
        // The callback fills the local variable, and FromResult gives null for a missing or
        // non-object result. Null therefore means "no such card in the reply", while a failed call
        // raises.
        RunRpcOperation(m_provider, op, TRpcParams().Text(code),
                        [&](const IJsonRpcResult &r) { card = TGiftCardDTO::FromResult(r.GetResult()); });
        return card;
    }

    std::unique_ptr<TGiftCardDTO> ReadSimpleGiftCardById(const std::string &, std::int64_t cardId) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readSimpleGiftCardById", 10000, 10000,
                                            "CustomerRPC.readSimpleGiftCardById RPC ERROR：");
        std::unique_ptr<TGiftCardDTO> card;
        // The card id is passed as 64 bits throughout, matching TGiftCardDTO::CardId; narrowing it
        // to int on the way would cut large ids.
        RunRpcOperation(m_provider, op, TRpcParams().Int(cardId),
                        [&](const IJsonRpcResult &r) { card = TGiftCardDTO::FromResult(r.GetResult()); });
        return card;
    }

    std::unique_ptr<TGiftCardDTO> ReadGiftCardByPrintedNum(const std::string &, const std::string &scanned) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readGiftCardByPrintedNum", 10000, 10000,
                                            "CustomerRPC.readGiftCardByPrintedNum RPC ERROR：");
        const std::vector<std::string> items = SplitScannedItems(scanned);
        // A scan has to split into exactly three items: "a,b,c" sends "b" and "c", and the first
        // item is dropped. Any other count answers null without a call, so for the caller an
        // unsuitable scan looks the same as a card the centre did not find.
        if (items.size() != 3)
            return nullptr;
        std::unique_ptr<TGiftCardDTO> card;
        RunRpcOperation(m_provider, op, TRpcParams().Text(items[1]).Text(items[2]),
                        [&](const IJsonRpcResult &r) { card = TGiftCardDTO::FromResult(r.GetResult()); });
        return card;
    }

    std::unique_ptr<model::TGiftCardTypeArray> FindGiftCardTypes(const std::string &) override
    {
        static const TRpcOperation op =
            Crm("GiftCardTypeRPC.find", 10000, 10000, "GiftCardTypeRPC.find RPC ERROR：");
        // Starts as an empty list and is replaced only when the reply carries a result, so a reply
        // without one reads as "no card types".
        auto types = std::make_unique<model::TGiftCardTypeArray>();
        RunRpcOperation(m_provider, op, TRpcParams(), [&](const IJsonRpcResult &r) {
            if (r.GetResult())
                types = json::TGiftCardTypeJsonDTO::FromResultList(r.GetResult());
        });
        return types;
    }

    std::unique_ptr<model::TOptionalDepositDTOArray> OptionalDepositGet(const std::string &,
                                                                         int storeId,
                                                                         int cardType,
                                                                         int cardUserNum,
                                                                         const std::string &customerId,
                                                                         double money) override
    {
        static const TRpcOperation op = Quiet(Crm("CustomerActionRPC.optionalDepositGet",
                                                  30000,
                                                  10000,
                                                  "CustomerActionRPC.optionalDepositGet RPC ERROR："));
        // The centre answers with one offer at most; it is wrapped in a list for the caller. The
        // list stays empty when there is no offer and also when the call failed, since the row is
        // quiet, so a deposit simply goes on without an offer.
        auto offers = std::make_unique<model::TOptionalDepositDTOArray>();
        // The converter's argument order differs from this method's: card user number, card type,
        // customer, store, money. Three of these are plain ints, so a mix-up would compile and ask
        // about the wrong card.
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(json::TOptionalDepositApplyJson::ToQueryJson(
                            cardUserNum, cardType, customerId, storeId, money)),
                        [&](const IJsonRpcResult &r) {
                            if (auto offer = json::TOptionalDepositDTOJson::FromResult(r.GetResult()))
                                offers->Add(std::move(offer));
                        });
        return offers;
    }

    void ApplyOptionalDeposit(const std::string &, const model::TOptionalDepositApply &apply) override
    {
        static const TRpcOperation op = Quiet(Crm("CustomerActionRPC.applyOptionalDeposit",
                                                  30000,
                                                  10000,
                                                  "CustomerActionRPC.applyOptionalDeposit RPC ERROR："));
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(json::TOptionalDepositApplyJson::ToJson(apply, true)),
                        [](const IJsonRpcResult &) {});
    }

    // ---- point exchanges and the coupon uploads of a shift ----

    void SaveConsumePoints(const std::string &, const std::string &, const model::TConsumePointArray &points) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.saveConsumePoints", 30000, 10000,
                                            "CustomerActionRPC.saveConsumePoints RPC ERROR：");
        // The list itself is the positional parameter here, without an object around it. Neither
        // of the two leading strings of the signature is sent.
        RunRpcOperation(m_provider, op, TRpcParams().Value(json::TConsumePointJson::ToJsonList(points, true)),
                        [](const IJsonRpcResult &) {});
    }

    void TicketSend(const std::string &bookCode,
                    int branchNum,
                    const std::string &terminalId,
                    const std::string &userCode,
                    const model::TTicketSendArray &sends) override
    {
        // Gets the upload terms of CrmUpload: a codeless error object raises too, so the sends
        // stay open for the next attempt. An exception must therefore keep the caller from marking
        // them as uploaded.
        static const TRpcOperation op =
            CrmUpload("TicketSendRPC.ticketSend", "ticketSend RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        ObjectParam(json::TTicketSendJson::ToRequestJson(bookCode, branchNum, terminalId, userCode,
                                                                         sends, true)),
                        [](const IJsonRpcResult &) {});
    }

    void TicketSendDetail(const std::string &bookCode,
                          int branchNum,
                          const std::string &terminalId,
                          const std::string &userCode,
                          const model::TTicketSendDetailArray &details) override
    {
        // The same terms and request layout as TicketSend, for the single coupons instead of the
        // sends they belong to.
        static const TRpcOperation op =
            CrmUpload("TicketSendRPC.ticketSendDetail", "ticketSendDetail RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        ObjectParam(json::TTicketSendDetailJson::ToRequestJson(bookCode, branchNum, terminalId,
                                                                               userCode, details, true)),
                        [](const IJsonRpcResult &) {});
    }

    // ---- paid membership ----

    void CheckPurchase(const std::string &, const model::TCustomerRegister &purchase) override
    {
        // A dry run of Purchase with the same request body. Its verdict is the exception: the
        // reply is not looked at, and returning normally means the centre raised no objection at
        // this moment, not that anything was booked.
        static const TRpcOperation op =
            Crm("CustomerRPC.checkPurchase", 30000, 10000, "checkPurchase RPC ERROR：");
        RunRpcOperation(m_provider, op, ObjectParam(json::TCustomerRegisterJson::ToJson(purchase, true)),
                        [](const IJsonRpcResult &) {});
    }

    TMember Purchase(const std::string &, const model::TCustomerRegister &purchase) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.purchase", 30000, 10000, "CustomerRPC.purchase RPC ERROR：");
        return RunRpc<TMember>(m_provider, op, ObjectParam(json::TCustomerRegisterJson::ToJson(purchase, true)),
                               [](const IJsonRpcResult &r) -> TMember {
                                   // A nil result gives null, so a purchase can succeed without
                                   // handing back a member. Callers must test the pointer and must
                                   // not take null as a sign to buy again, because a failed
                                   // purchase raises.
                                   if (json::IsNil(r.GetResult()))
                                       return nullptr;
                                   return TCustomerDTOJson::FromJsonResult(r.GetResult());
                               });
    }

    // The first parameter is the purchase's uid, not a book code as in the neighbouring methods.
    // It goes out under "id"; success is silent and a refusal raises.
    void RefundPurchase(const std::string &uid, const std::string &operatorName) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.refundPurchase", 30000, 10000, "CustomerRPC.refundPurchase RPC ERROR：");
        TJsonValue request = TJsonValue::object();
        request["id"] = uid;
        request["operator"] = operatorName;
        RunRpcOperation(m_provider, op, ObjectParam(std::move(request)), [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TCustomerPurchase> ReadPurchaseRecord(const std::string &,
                                                                 const std::string &billNo) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.readPurchaseRecord", 10000, 10000,
                                            "CustomerRPC.readPurchaseRecord RPC ERROR：");
        // Searches by bill number, whereas CheckRefundPurchase below sends the purchase's uid
        // through the same helper. The pointer is not null even when nothing was found, so callers
        // have to look at the record's uid.
        return PurchaseOf(op, billNo);
    }

    std::unique_ptr<model::TCustomerPurchase> CheckRefundPurchase(const std::string &,
                                                                  const std::string &uid) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.checkRefundPurchase", 10000, 10000,
                                            "CustomerRPC.checkRefundPurchase RPC ERROR：");
        // The argument is the uid that RefundPurchase expects as well, so the two can be called
        // one after the other with the same key.
        return PurchaseOf(op, uid);
    }

    std::unique_ptr<model::TCustomerPurchaseArray> FindPurchaseRecords(const std::string &,
                                                                       const std::string &customerId) override
    {
        // Kept drops the second 10000, so nothing is put back after this call and the caller stays
        // at the row's own 10 s.
        static const TRpcOperation op = Kept(
            Crm("CustomerRPC.findPurchaseRecords", 10000, 10000, "CustomerRPC.findPurchaseRecords RPC ERROR："));
        TJsonValue request = TJsonValue::object();
        request["customerId"] = customerId;
        request["queryAll"] = true;
        return RunRpc<std::unique_ptr<model::TCustomerPurchaseArray>>(
            m_provider, op, ObjectParam(std::move(request)), [](const IJsonRpcResult &r) {
                auto list = json::TCustomerPurchaseJson::FromJsonListResult(r.GetResult());
                // A null list becomes an empty one, so callers can loop over the answer without a
                // test.
                return list ? std::move(list) : std::make_unique<model::TCustomerPurchaseArray>();
            });
    }

    // ---- stored-value cards ----

    std::string GeneratePrintedNum(const std::string &) override
    {
        static const TRpcOperation op = Quiet(Crm("CardRPC.generatePrintedNum", 10000, 10000,
                                                  "CardRPC.generatePrintedNum RPC ERROR："));
        return RunRpc<std::string>(m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
            // The number is logged only in its masked form, and only when there is a result. The
            // returned text is read from the untouched envelope. On a failed call the quiet row
            // yields an empty string, which callers must not use as a card number.
            if (r.GetResult())
                core::LogDebug("json:" + ResultForLog(*r.GetResult()));
            return TMemerJsonResponse::ReadResultText(r.GetJson().get());
        });
    }

    std::unique_ptr<model::TCustomerAnalyseInfo> ReadCustomerAnalyseInfo(const std::string &,
                                                                         const std::string &customerId) override
    {
        // Waits 3 s at most, much less than the other reads, and then puts the caller back to 10
        // s. A time-out raises like any other failure; the empty record below covers only a reply
        // without data.
        static const TRpcOperation op =
            Crm("CustomerRPC.readCustomerAnalyseInfo", 3000, 10000, "readCustomerAnalyseInfo RPC ERROR：");
        auto info = RunRpc<std::unique_ptr<model::TCustomerAnalyseInfo>>(
            m_provider, op, TRpcParams().Text(customerId),
            [](const IJsonRpcResult &r) { return json::TCustomerAnalyseInfoJson::FromJsonResult(r.GetResult()); });
        return info ? std::move(info) : std::make_unique<model::TCustomerAnalyseInfo>();
    }

    TMember BindPhone(const std::string &, int cardUserNum, const std::string &phone, int branchNum,
                      const std::string &operatorName) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.bindPhone", 30000, 10000, "CustomerActionRPC.bindPhone RPC ERROR：");
        // Binding a phone answers the member as it stands afterwards; ChangeBind sends the
        // identical object but gives nothing back, so its callers must read the member again if
        // they need the new state.
        return RunRpc<TMember>(m_provider, op, PhoneBinding(cardUserNum, phone, branchNum, operatorName),
                               [](const IJsonRpcResult &r) { return TCustomerDTOJson::FromJsonResult(r.GetResult()); });
    }

    void ChangeBind(const std::string &, int cardUserNum, const std::string &phone, int branchNum,
                    const std::string &operatorName) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.changeBind", 30000, 10000, "CustomerActionRPC.changeBind RPC ERROR：");
        RunRpcOperation(m_provider, op, PhoneBinding(cardUserNum, phone, branchNum, operatorName),
                        [](const IJsonRpcResult &) {});
    }

    //! The one request object of both bindings (the member centre's key is "operater").
    static TRpcParams PhoneBinding(int cardUserNum, const std::string &phone, int branchNum,
                                   const std::string &operatorName)
    {
        // The key "operater" is the centre's own spelling, as the comment above says; ChangePasswd
        // and UpdateStorage send it too, while RefundPurchase and TExchangeReturn use "operator".
        // Correcting it here would change the request the centre receives.
        return ObjectParam({{"phone", TJsonValue(phone)},
                            {"cardUserNum", TJsonValue(cardUserNum)},
                            {"branchNum", TJsonValue(branchNum)},
                            {"operater", TJsonValue(operatorName)}});
    }

    void SendCode(const std::string &, const std::string &code, const std::string &phone) override
    {
        static const TRpcOperation op = Crm("SmsSendRPC.sendCode", 180000, 10000, "sendCode RPC ERROR：");
        // Both values are texts and the code goes first, so swapping them would compile and send
        // the phone number as the code. The call may take up to 180 s.
        RunRpcOperation(m_provider, op, TRpcParams().Text(code).Text(phone), [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TCardConsume> Consume(const model::TCardConsume &consume) override
    {
        static const TRpcOperation op = Crm("CardRPC.consume", 30000, 10000, "CardRPC.consume RPC ERROR：");
        // The second argument of ToJson asks for the class hint in the object. It is true for the
        // records sent from this class, except for the card user in IssueParams.
        return RecordRpc<json::TCardConsumeJson>(m_provider, op, ObjectParam(json::TCardConsumeJson::ToJson(consume, true)));
    }

    std::unique_ptr<model::TCardDeposit> Deposit(const model::TCardDeposit &deposit) override
    {
        static const TRpcOperation op = Crm("CardRPC.deposit", 30000, 10000, "CardRPC.deposit RPC ERROR：");
        // The deposit is booked when this returns. After an exception its state at the centre can
        // be looked up with ReadDeposit.
        return RecordRpc<json::TCardDepositJson>(m_provider, op, ObjectParam(json::TCardDepositJson::ToJson(deposit, true)));
    }

    std::unique_ptr<model::TCardUser> InitAndDeliver(const model::TCardUser &card,
                                                     const model::TCardUserRegister &issue) override
    {
        static const TRpcOperation op =
            Crm("CardRPC.initAndDeliver", 30000, 10000, "CardRPC.initAndDeliver RPC ERROR：");
        // Sends the same two positional objects as Deliver; which steps are carried out depends on
        // the remote method's name.
        return RecordRpc<json::TCardUserJson>(m_provider, op, IssueParams(card, issue));
    }

    std::unique_ptr<model::TCardUserArray> BatchInit(const std::string &, const model::TCardUserArray &cards) override
    {
        static const TRpcOperation op = Crm("CardRPC.batchInit", 30000, 10000, "CardRPC.batchInit RPC ERROR：");
        // The cards go out as one list parameter and come back as a list. Nothing here compares
        // the two lengths, so a caller that needs every card initialised has to check the answer
        // against what it sent.
        return RunRpc<std::unique_ptr<model::TCardUserArray>>(
            m_provider, op, TRpcParams().Value(json::TCardUserJson::ToJsonList(cards, true)),
            [](const IJsonRpcResult &r) { return json::TCardUserJson::FromJsonListResult(r.GetResult()); });
    }

    std::unique_ptr<model::TCardUser> Deliver(const model::TCardUser &card, const model::TCardUserRegister &issue) override
    {
        static const TRpcOperation op = Crm("CardRPC.deliver", 30000, 10000, "CardRPC.deliver RPC ERROR：");
        return RecordRpc<json::TCardUserJson>(m_provider, op, IssueParams(card, issue));
    }

    std::unique_ptr<model::TCardLoss> Loss(const model::TCardLoss &loss) override
    {
        // Kept discards the 0, which is just a filler: nothing is put back and the caller remains
        // at 10 s. Passing the row without Kept would put a time-out of 0 on the caller instead.
        static const TRpcOperation op = Kept(Crm("CardRPC.loss", 10000, 0, "lossCardUserV2 RPC ERROR："));
        return LossCall(op, loss);
    }

    std::unique_ptr<model::TCardLoss> Unloss(const model::TCardLoss &loss) override
    {
        // Only the method name separates this row from the one in Loss; label, time-out and
        // handling of the reply are the same.
        static const TRpcOperation op = Kept(Crm("CardRPC.unloss", 10000, 0, "lossCardUserV2 RPC ERROR："));
        return LossCall(op, loss);
    }

    bool ChangePasswd(const std::string &,
                      int cardUserNum,
                      const std::string &password,
                      int branchNum,
                      const std::string &operatorName) override
    {
        static const TRpcOperation op = Crm("CardRPC.changePasswd", 30000, 10000, "changePasswd RPC ERROR：");
        // The answer is the boolean in the reply. A false is thus a normal return and has to be
        // tested, whereas refusals and network errors raise.
        return RunRpc<bool>(m_provider, op,
                            ObjectParam({{"cardUserNum", cardUserNum},
                                         {"password", password},
                                         {"branchNum", branchNum},
                                         {"operater", operatorName}}),
                            [](const IJsonRpcResult &r) { return ReadResultBool(r); });
    }

    std::unique_ptr<model::TCardUser> Revoke(const model::TCardUser &card) override
    {
        static const TRpcOperation op = Kept(Crm("CardRPC.revoke", 10000, 0, "revoke RPC ERROR："));
        // Sends the full card record and returns the card as the centre holds it afterwards, read
        // from inside the result. Like Replace, Relat and UpdateInfo, it leaves its 10 s on the
        // caller.
        return RecordRpc<json::TCardUserJson>(m_provider, op, ObjectParam(json::TCardUserJson::ToJson(card, true)));
    }

    std::unique_ptr<model::TReplaceCard> Replace(const model::TReplaceCard &replace) override
    {
        static const TRpcOperation op = Kept(Crm("CardRPC.replace", 10000, 0, "replace RPC ERROR："));
        // If this raises after the request went out, the replacement may still have been booked;
        // ReadBackReplaceCards reads the card's replacements with the strict shape check for that
        // case.
        return RecordRpc<json::TReplaceCardJson>(m_provider, op, ObjectParam(json::TReplaceCardJson::ToJson(replace, true)));
    }

    std::unique_ptr<model::TRelatCard> Relat(const model::TRelatCard &relat) override
    {
        static const TRpcOperation op = Kept(Crm("CardRPC.relat", 10000, 0, "relat RPC ERROR："));
        // ReadBackRelatCards is the matching strict read for relations, to be used when the
        // outcome of this call is in doubt.
        return RecordRpc<json::TRelatCardJson>(m_provider, op, ObjectParam(json::TRelatCardJson::ToJson(relat, true)));
    }

    int GetCardLossDay(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op =
            Crm("CardRPC.getCardLossDay", 30000, 10000, "getCardLossDay RPC ERROR：");
        return RunRpc<int>(m_provider, op, TRpcParams().Int(cardUserNum), [](const IJsonRpcResult &r) {
            // The number of days sits in the result's own "result" field, one level further in
            // than GetResult.
            return json::ReadInt(json::Member(r.GetResult(), "result"));
        });
    }

    std::unique_ptr<model::TCardUser> UpdateInfo(const model::TCardUser &card,
                                                 int branchNum,
                                                 const std::string &appUserName) override
    {
        static const TRpcOperation op = Kept(Crm("CardRPC.updateInfo", 10000, 0, "updateInfo RPC ERROR："));
        // Three named parts in one object: the card under "cardUserDTO" with its class hint, the
        // branch and the user who made the change. The updated card is read back from the result.
        return RecordRpc<json::TCardUserJson>(m_provider, op, ObjectParam({{"cardUserDTO", json::TCardUserJson::ToJson(card, true)},
                                                            {"branchNum", branchNum},
                                                            {"appUserName", appUserName}}));
    }

    bool UpdateStorage(int cardUserNum,
                       const std::string &cardStorage,
                       const std::string &,
                       int branchNum,
                       const std::string &operatorName) override
    {
        // The label is the one the centre's operators know this call by.
        static const TRpcOperation op = Crm("CardRPC.updateStorage", 30000, 10000, "readDeposit RPC ERROR：");
        return RunRpc<bool>(m_provider, op,
                            ObjectParam({{"cardStorage", cardStorage},
                                         {"branchNum", branchNum},
                                         {"cardUserNum", cardUserNum},
                                         {"operater", operatorName}}),
                            [](const IJsonRpcResult &r) {
                                // Reads the boolean from the whole envelope, unlike ChangePasswd,
                                // which goes through ReadResultBool. The third parameter of the
                                // signature is unnamed and not sent.
                                return TMemerJsonResponse::ResultBoolean(r.GetJson().get());
                            });
    }

    // ---- card records ----

    std::unique_ptr<model::TCardConsume>
    ReadByConsumeBillNumAndCardUserNum(const std::string &, const std::string &billNum, int cardUserNum) override
    {
        static const TRpcOperation op = Crm("CardRPC.readByConsumeBillNumAndCardUserNum", 30000, 10000,
                                            "CardRPC.readByConsumeBillNumAndCardUserNum RPC ERROR：");
        // Bill number and card user number go together, in this order. Null from the converter
        // means that no such consumption was in the reply; a failed call raises.
        return RunRpc<std::unique_ptr<model::TCardConsume>>(
            m_provider, op, TRpcParams().Text(billNum).Int(cardUserNum), [](const IJsonRpcResult &r) {
                // Written before the record is read, so that a reply the reader refuses is
                // in the log too.
                if (!json::IsNil(r.GetResult()))
                    core::LogDebug("readByConsume:" + json::MaskedForLog(*r.GetResult()).dump());
                return json::TCardConsumeJson::FromJsonResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCardDeposit> ReadDeposit(const std::string &, const std::string &depositKey) override
    {
        static const TRpcOperation op = Crm("CardRPC.readDeposit", 30000, 10000, "readDeposit RPC ERROR：");
        // Goes through the held-record read and not RecordRpc, because the answer decides whether
        // a deposit exists. "depositFid" names the field that carries the record's own number.
        return HeldRecordRpc<json::TCardDepositJson>(m_provider, op, TRpcParams().Text(depositKey), "depositFid");
    }

    std::unique_ptr<model::TCardConsumeArray> FindCardConsumeByCardUserNum(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findCardConsumeByCardUserNum");
        // The six Find...ByCardUserNum methods share this path and differ only in the method name
        // and the converter. Adding a history kind takes those two and nothing else.
        return HistoryRpc<json::TCardConsumeJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TCardDepositArray> FindDepositByCardUserNum(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findDepositByCardUserNum");
        return HistoryRpc<json::TCardDepositJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TReplaceCardArray> FindReplaceCardByCardUserNum(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findReplaceCardByCardUserNum");
        return HistoryRpc<json::TReplaceCardJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TCardLossArray> FindCardLossByCardUserNum(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findCardLossByCardUserNum");
        return HistoryRpc<json::TCardLossJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TCardUserLogArray> FindCardLogByCardUserNum(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findCardLogByCardUserNum");
        return HistoryRpc<json::TCardUserLogJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TRelatCardArray> FindRelatCardByCardUserNum(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findRelatCardByCardUserNum");
        return HistoryRpc<json::TRelatCardJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TReplaceCardArray> ReadBackReplaceCards(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findReplaceCardByCardUserNum");
        // Calls the same remote method as FindReplaceCardByCardUserNum but through the strict
        // reader: a reply of unexpected shape raises ERpcOutcomeUnknown here, where the plain read
        // leaves it to the converter. Use this one after a replacement whose outcome is unknown.
        return HeldHistoryRpc<json::TReplaceCardJson>(m_provider, op, cardUserNum);
    }

    std::unique_ptr<model::TRelatCardArray> ReadBackRelatCards(const std::string &, int cardUserNum) override
    {
        static const TRpcOperation op = History("findRelatCardByCardUserNum");
        // The strict counterpart of FindRelatCardByCardUserNum, with the same rule: an empty
        // answer may be taken as "not booked", an exception may not.
        return HeldHistoryRpc<json::TRelatCardJson>(m_provider, op, cardUserNum);
    }

    // ---- times cards (exchange cards) ----

    std::vector<json::TExchangeCardType> FindAllowOfflinePurchaseExchangeCardType(const std::string &) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.findAllowOfflinePurchaseExchangeCardType", 30000, 10000,
                                            "findAllowOfflinePurchaseExchangeCardType RPC ERROR：");
        // The list is returned by value, so there is no null to test for.
        return RunRpc<std::vector<json::TExchangeCardType>>(m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
            return json::TExchangeCardType::FromResultList(r.GetResult());
        });
    }

    void PurchaseExchangeCard(const std::string &, const json::TExchangeCardTypeRequest &sale,
                              std::string &result) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.purchaseExchangeCard", 30000, 10000,
                                            "CustomerRPC.purchaseExchangeCard RPC ERROR：");
        // Cleared before anything can fail, so after an exception the caller cannot mistake an id
        // left over from an earlier sale for this one's.
        result.clear();
        // the sold card's id is the booking's proof; a reply without it tells nothing
        try {
            RunRpcOperation(m_provider, op, ObjectParam(sale.ToJson()), [&result](const IJsonRpcResult &r) {
                // The id may be the result itself or one level further in: "A7" and
                // {"result":"A7"} both give "A7".
                const TJsonValue *answer = r.GetResult();
                // the centre's wrapping: the id inside the result's own "result"
                if (answer && answer->is_object() && answer->contains("result"))
                    answer = &(*answer)["result"];
                // An empty string, a number, or no answer at all proves neither success nor
                // refusal. It is raised as an unknown outcome, so that the caller does not report
                // the sale as failed when the centre may have booked it.
                if (!answer || !answer->is_string() || answer->get<std::string>().empty())
                    throw ERpcOutcomeUnknown("会员中心未返回次卡");
                result = answer->get<std::string>();
            });
        } catch (const ERpcRefused &refused) {
            // the one place the centre's words are read: its duplicate-number answer
            if (std::string_view(refused.what()).find(kTimesCardBillTaken) != std::string_view::npos)
                throw ETimesCardBillBooked(refused.what());
            // Refusals other than the duplicate number leave unchanged. A duplicate was raised as
            // ETimesCardBillBooked just above and comes without the card's id, because the result
            // was cleared and not filled.
            throw;
        }
    }

    int CountEnableCard(const std::string &, const std::string &customerId) override
    {
        static const TRpcOperation op =
            Quiet(Crm("CustomerRPC.countEnableCard", 30000, 10000, "countEnableCard RPC ERROR："));
        return RunRpc<int>(m_provider, op, ObjectParam(json::TMemerJsonRequest::ToJson(customerId)),
                           [](const IJsonRpcResult &r) {
                               // Reads the number from the envelope and narrows it to int. As the
                               // row is quiet, 0 can also come from a failed call, so it must not
                               // be taken as proof that the customer has no usable card.
                               return static_cast<int>(TMemerJsonResponse::ResultInteger(r.GetJson().get()));
                           });
    }

    std::vector<json::TExchangeCardDTO> FindEnableCard(const std::string &, const std::string &phone,
                                                       const std::string &paycode) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.findEnableCard", 30000, 10000, "findEnableCard RPC ERROR：");
        // Phone and payment code go to one builder, whose name says that the request carries
        // either of them. The cards come back as a list by value.
        return RunRpc<std::vector<json::TExchangeCardDTO>>(
            m_provider, op, ObjectParam(json::TMemerJsonRequest::ToPhoneOrPaycodeJson(phone, paycode)),
            [](const IJsonRpcResult &r) { return json::TExchangeCardDTO::FromResultList(r.GetResult()); });
    }

    std::unique_ptr<json::TExchangeCardDTO> ReadExchangeCard(const std::string &, const std::string &typedCode,
                                                             const std::string &customerId,
                                                             const std::string &cardId) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.readExchangeCard", 30000, 10000, "readExchangeCard RPC ERROR：");
        // The sending order is code, card, customer, while the signature has the customer before
        // the card. All three are texts, so putting them in signature order would compile and ask
        // for the wrong card.
        return RunRpc<std::unique_ptr<json::TExchangeCardDTO>>(
            m_provider, op, TRpcParams().Text(typedCode).Text(cardId).Text(customerId),
            [](const IJsonRpcResult &r) { return json::TExchangeCardDTO::FromResult(r.GetResult()); });
    }

    // Books the use of an exchange card and returns the centre's response record. A relation
    // number it has booked a use of before raises EExchangeUseBooked, which tells a retry that the
    // first attempt went through. Its 40 s are the longest wait among the exchange-card calls.
    std::unique_ptr<json::TExchangeCardConsumeReponse>
    SaveExchangeCardConsume(const std::string &, const json::TExchangeCardConsumeSaveDTO &use) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.saveExchangeCardConsume", 40000, 10000, "saveExchangeCardConsume RPC ERROR：");
        try {
            // Returning from inside the try keeps the conversion of the reply under the same
            // handler; only ERpcRefused is caught, so time-outs and broken connections pass
            // through as they are.
            return RunRpc<std::unique_ptr<json::TExchangeCardConsumeReponse>>(
                m_provider, op, ObjectParam(use.ToJson()),
                [](const IJsonRpcResult &r) { return json::TExchangeCardConsumeReponse::FromResult(r.GetResult()); });
        } catch (const ERpcRefused &refused) {
            // the one place the centre's words are read: its duplicate-number answer
            if (std::string_view(refused.what()).find(kExchangeUseTaken) != std::string_view::npos)
                throw EExchangeUseBooked(refused.what());
            throw;
        }
    }

    std::optional<std::vector<json::TExchangeCardConsumeReponse>>
    FindExchangeCardConsumes(const std::string &, const std::string &key) override
    {
        static const TRpcOperation op =
            Crm("CustomerRPC.findExchangeCardConsumes", 30000, 10000, "findExchangeCardConsumes RPC ERROR：");
        return RunRpc<std::optional<std::vector<json::TExchangeCardConsumeReponse>>>(
            m_provider, op, TRpcParams().Text(key),
            [](const IJsonRpcResult &r) -> std::optional<std::vector<json::TExchangeCardConsumeReponse>> {
                // No result gives nullopt, a list gives a vector that may be empty. The two must
                // stay apart: an empty vector is the centre's statement that nothing was booked
                // under the key, nullopt is no statement at all.
                if (!r.GetResult())
                    return std::nullopt;
                return json::TExchangeCardConsumeReponse::FromResultList(r.GetResult());
            });
    }

    bool InventoryUpdate(const std::string &, const std::string &cardTypeId, double addCount) override
    {
        static const TRpcOperation op =
            Crm("ExchangeCardTypeRPC.inventoryUpdate", 30000, 10000, "inventoryUpdate RPC ERROR：");
        // True means the reply carried a result; the content is not read. A refused update raises
        // and does not answer false.
        return RunRpc<bool>(m_provider, op, ObjectParam(json::InventoryUpdateJson(cardTypeId, addCount)),
                            [](const IJsonRpcResult &r) { return r.GetResult() != nullptr; });
    }

    bool CheckTransferDepositMoneyDayLimit(const std::string &, const std::string &customerId,
                                           double depositMoney) override
    {
        static const TRpcOperation op = Crm("CustomerRPC.checkTransferDepositMoneyDayLimit", 30000, 30000,
                                            "checkPointDepositLimit RPC ERROR：");
        const TJsonValue check = {{"javaClass", "com.tarvik.module.pos.export.dto.CouponConsumeIncrementDTO"},
                                  {"customerId", customerId},
                                  {"depositMoney", depositMoney}};
        return RunRpc<bool>(m_provider, op, ObjectParam(check), [](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            // Only a JSON true passes. A missing result, a text "true" or a number 1 all read as
            // false, so an unclear reply counts as not allowed.
            return result && result->is_boolean() && result->get<bool>();
        });
    }

    TMember UpdateCustomerInfo(const std::string &,
                               int branchNum,
                               const std::string &customerId,
                               const std::string &operatorName,
                               const model::TCardUser &card) override
    {
        static const TRpcOperation op =
            Kept(Crm("CustomerRPC.updateCustomerInfo", 10000, 0, "updateCustomerInfo RPC ERROR："));
        // Four positional values, with the card last and carrying its class hint. Branch comes
        // before customer and operator, and the last two are both texts, so their order matters.
        return RunRpc<TMember>(m_provider, op,
                               TRpcParams()
                                   .Int(branchNum)
                                   .Text(customerId)
                                   .Text(operatorName)
                                   .Value(json::TCardUserJson::ToJson(card, true)),
                               // the member is the result object itself
                               [](const IJsonRpcResult &r) { return TCustomerDTOJson::FromJson(r.GetResult()); });
    }

    std::unique_ptr<model::TCustomerPointArray> FindCardPoint(const std::string &bookCode,
                                                              const std::string &customerId,
                                                              int cardUserNum,
                                                              int page,
                                                              int size,
                                                              core::TDateTime dateStart,
                                                              core::TDateTime dateEnd,
                                                              const std::string &sortField,
                                                              const std::string &sortType) override
    {
        static const TRpcOperation op =
            Kept(Crm("CustomerRPC.findCardPoint", 10000, 0, "CustomerRPC.findCardPoint RPC ERROR"));
        // The book code is part of the request here, under "systemBookCode". Page, size and sort
        // fields go out as given, so the centre does the paging and ordering, and the list
        // returned is one page and not the card's whole point history.
        return RunRpc<std::unique_ptr<model::TCustomerPointArray>>(
            m_provider, op,
            ObjectParam({{"systemBookCode", bookCode},
                         {"customerId", customerId},
                         {"cardUserNum", cardUserNum},
                         {"dateStart", json::DateObject(dateStart)},
                         {"dateEnd", json::DateObject(dateEnd)},
                         {"page", page},
                         {"size", size},
                         {"sortField", sortField},
                         {"sortType", sortType}}),
            [](const IJsonRpcResult &r) { return json::TCustomerPointJson::FromJsonListResult(r.GetResult()); });
    }

private:
    // Shared by Loss and Unloss, which differ only in the row they pass in. FromJson takes the
    // object as it is, whereas the FromJsonResult used by RecordRpc looks one level deeper, so
    // RecordRpc cannot take this helper's place.
    std::unique_ptr<model::TCardLoss> LossCall(const TRpcOperation &op, const model::TCardLoss &loss)
    {
        // The loss comes back as the result object itself.
        return RunRpc<std::unique_ptr<model::TCardLoss>>(
            m_provider, op, ObjectParam(json::TCardLossJson::ToJson(loss, true)),
            [](const IJsonRpcResult &r) { return json::TCardLossJson::FromJson(r.GetResult()); });
    }

    //! The card user without its class hint, then the issue record with it.
    static TRpcParams IssueParams(const model::TCardUser &card, const model::TCardUserRegister &issue)
    {
        // The order is fixed because the values are positional: card first, issue record second.
        // InitAndDeliver and Deliver both depend on it.
        return TRpcParams()
            .Value(json::TCardUserJson::ToJson(card, false))
            .Value(json::TCardUserRegisterJson::ToJson(issue, true));
    }

    //! A purchase record sent by its key; a null result reads as an empty purchase (uid 0).
    std::unique_ptr<model::TCustomerPurchase> PurchaseOf(const TRpcOperation &op, const std::string &key)
    {
        return RunRpc<std::unique_ptr<model::TCustomerPurchase>>(
            m_provider, op, TRpcParams().Text(key), [](const IJsonRpcResult &r) {
                // The converter's null is replaced before it leaves the callback, so
                // ReadPurchaseRecord and CheckRefundPurchase hand out a record either way. Errors
                // are not covered by this: a failed call raises.
                auto purchase = json::TCustomerPurchaseJson::FromJsonResult(r.GetResult());
                return purchase ? std::move(purchase) : std::make_unique<model::TCustomerPurchase>();
            });
    }

    // Has to precede m_provider: the owning constructor moves the pointer in here first and then
    // binds the reference to *m_owned. In the other order the reference would be taken from a
    // pointer not yet initialised. With a borrowed provider this stays null.
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

TJsonValue TCouponDateJson::ToJson(core::TDateTime updatedFrom)
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.coupon.dto.coupon.PosCouponTypeDownloadDTO";
    // A date value of 0 stands for "no date": the key is left out, and the request then sets no
    // lower limit for the download.
    if (updatedFrom.Value() != 0)
        object["updateAtFrom"] = json::DateObject(updatedFrom);
    return object;
}

// Builds the request for taking back an exchange-card use. RelationOrderNo is the number of this
// return, the one the duplicate check in AntiConsume concerns, and OriginalOrderNo names the sale
// it undoes. Optional parts are left out of the object, not sent as empty values.
TJsonValue TExchangeReturn::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.card.deprecated.dto.ExchangeCardAntiConsumeOfflineDTO";
    object["shiftTableBizday"] = ShiftTableBizday;
    object["shiftTableNum"] = ShiftTableNum;
    object["terminalId"] = TerminalId;
    object["cardId"] = CardId;
    object["customerId"] = CustomerId;
    object["memo"] = Memo;
    object["operator"] = Operator;
    object["relationOrderNo"] = RelationOrderNo;
    object["originalOrderNo"] = OriginalOrderNo;
    // The branch number travels as text here, 12 as "12", although the other requests built in
    // this code send it as a number.
    object["branchNum"] = std::to_string(BranchNum);
    object["times"] = Times;
    // Without lines the key "offlineItemNumDTOS" is missing altogether and only the total in
    // "times" describes the return.
    if (!Lines.empty()) {
        TJsonValue items = TJsonValue::array();
        for (const Line &line : Lines) {
            TJsonValue item = TJsonValue::object();
            // Each line names its own class; the $ is Java's notation for a class nested in the
            // one named in the outer object.
            item["javaClass"] =
                "com.tarvik.module.card.deprecated.dto.ExchangeCardAntiConsumeOfflineDTO$OfflineItemNumDTO";
            item["itemNum"] = line.ItemNum;
            // Grade 0 means the item has no grade, so the key is omitted. A line with item 7,
            // grade 0 and 2 times carries "itemNum" 7 and "detailTimes" 2 and nothing about a
            // grade.
            if (line.ItemGradeNum != 0)
                item["itemGradeNum"] = line.ItemGradeNum;
            item["detailTimes"] = line.Times;
            items.push_back(std::move(item));
        }
        // The finished array goes through ListObject and is not assigned directly, as the centre
        // expects lists in that wrapped form.
        object["offlineItemNumDTOS"] = json::ListObject(std::move(items));
    }
    return object;
}

std::unique_ptr<TGiftCardDTO> TGiftCardDTO::FromResult(const TJsonValue *result)
{
    // Tested before any field is read, and the only case that gives null. An object with missing
    // fields still yields a card, so callers should check the values they rely on and not the
    // pointer alone.
    if (json::IsNil(result) || !result->is_object())
        return nullptr;
    auto card = std::make_unique<TGiftCardDTO>();
    // Read as 64 bits, the width ReadSimpleGiftCardById takes, so an id from this record can be
    // passed back without loss.
    card->CardId = json::ReadInt64(json::Member(result, "cardId"));
    card->CustomerId = json::ReadText(json::Member(result, "customerId"));
    card->CardTypeName = json::ReadText(json::Member(result, "cardTypeName"));
    card->CardTypeId = json::ReadText(json::Member(result, "cardTypeId"));
    card->CardPrintedNum = json::ReadText(json::Member(result, "cardPrintedNum"));
    card->Openid = json::ReadText(json::Member(result, "openid"));
    card->StateCode = json::ReadInt(json::Member(result, "stateCode"));
    card->Balance = json::ReadDouble(json::Member(result, "balance"));
    card->Value = json::ReadDouble(json::Member(result, "value"));
    card->PresentValue = json::ReadDouble(json::Member(result, "presentValue"));
    card->PresentBalance = json::ReadDouble(json::Member(result, "presentBalance"));
    card->DiscountNoPoint = json::ReadBool(json::Member(result, "discountNoPoint"));
    card->DiscountWithoutCoupon = json::ReadBool(json::Member(result, "discountWithoutCoupon"));
    card->CardLocked = json::ReadBool(json::Member(result, "cardLocked"));
    return card;
}

// Splits a scanned line into items at commas and blanks, with double quotes protecting both. "a, b
// c" gives a, b and c; "a,,b" gives a, an empty item and b. Each pass of the main loop reads one
// item and then the separator after it, so the index moves on even for an empty item. An empty or
// all-blank text gives no items.
std::vector<std::string> SplitScannedItems(const std::string &text)
{
    // Control characters count as blanks along with the space, but the zero character does not and
    // stays in an item. The cast matters: where char is signed, bytes of UTF-8 text above 127 are
    // negative and would otherwise compare as blanks.
    const auto blank = [](char ch) { return ch != '\0' && static_cast<unsigned char>(ch) <= ' '; };
    std::vector<std::string> items;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && blank(text[i]))
        ++i;
    while (i < n) {
        std::string item;
        // A quote opens a quoted item only as its first character; later in an unquoted item it is
        // an ordinary character. ab"c stays ab"c.
        if (text[i] == '"') {
            for (++i; i < n; ++i) {
                if (text[i] == '"') {
                    // A doubled quote inside a quoted item stands for one quote: "a ""b""",c gives
                    // the items a "b" and c. The extra step skips the second quote of the pair,
                    // and the loop's own increment does the rest.
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        ++i;
                        continue;
                    }
                    // Steps past the closing quote. If the text ends before one is found, the item
                    // is simply what was read up to the end.
                    ++i;
                    break;
                }
                item += text[i];
            }
        } else {
            // A blank ends an unquoted item just as a comma does, so an item that contains spaces
            // must come in quotes to stay whole.
            while (i < n && text[i] != ',' && !blank(text[i]))
                item += text[i++];
        }
        items.push_back(std::move(item));
        // Blanks before a comma belong to the separator: "a ,b" gives two items, not an empty one
        // in between.
        while (i < n && blank(text[i]))
            ++i;
        // At most one comma is taken per item. A second one is left for the next pass, which then
        // reads an empty item in front of it.
        if (i < n && text[i] == ',') {
            ++i;
            // A comma as the very last character announces one more item, which the loop would no
            // longer reach: "a,b," gives a, b and an empty third one, and so has the count of
            // three that ReadGiftCardByPrintedNum asks for.
            if (i == n)
                items.emplace_back();
            while (i < n && blank(text[i]))
                ++i;
        }
    }
    return items;
}

namespace CoMemberRpcService {

std::unique_ptr<IMemberRpcService> Create()
{
    return std::make_unique<TMemberRpcService>(HostCallerProvider());
}

std::unique_ptr<IMemberRpcService> Create(IJsonCallerProvider &provider)
{
    // The client keeps a reference only, so the provider must live longer than the service created
    // here.
    return std::make_unique<TMemberRpcService>(provider);
}

} // namespace CoMemberRpcService

} // namespace services::rpc
