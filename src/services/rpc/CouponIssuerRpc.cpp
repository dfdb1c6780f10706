/*
 * Turns the till's coupon requests into remote calls, and the JSON replies into model records,
 * plain text or exceptions. A static TRpcOperation row describes each remote call; the arguments
 * are packed beside it, and RunRpc or RunRpcOperation gets both together with a lambda that judges
 * the reply. Lookups tolerate a missing coupon, while the write-offs and their reversal raise
 * core::Exception on an answer of the wrong shape, because the outcome is then unknown.
 * ERpcRefused is kept for the one case where the partner platform says no. The objects share
 * nothing but the caller provider, so the calls need no order among themselves.
 */
#include "services/rpc/CouponIssuerRpc.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/state.h"
#include "services/json/JsonValueForms.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/order/PosOrderDetailJson.h"
#include "services/rpc/RpcRows.h"

#include <algorithm>

namespace services::rpc {

namespace {

// Row for the centre's ordinary calls on the main caller: 30000 ms for the call and 30000 ms put
// back afterwards. Calls with another caller or other times build theirs with Row directly.
TRpcOperation Main(const char *method, const char *label)
{
    return Row(TJsonCallerKind::Main, method, label, 30000, 30000);
}

// Gives nothing, not an exception, for a reply that is no object: a bare number such as 5 reads
// the same as an unknown coupon. Callers therefore cannot tell the two apart.
std::optional<TCentreTicket> ReadTicket(const TJsonValue *result)
{
    // The nil test has to stand first, since the second half dereferences the pointer.
    if (json::IsNil(result) || !result->is_object())
        return std::nullopt;
    TCentreTicket ticket;
    // Code and name sit one level down in the "state" object; the other three fields lie flat on
    // the coupon record under their long names.
    const TJsonValue *state = json::Member(result, "state");
    ticket.StateCode = json::ReadInt(json::Member(state, "stateCode"));
    ticket.StateName = json::ReadText(json::Member(state, "stateName"));
    ticket.OrderNo = json::ReadText(json::Member(result, "ticketSendDetailOrderNo"));
    ticket.PrintNum = json::ReadText(json::Member(result, "ticketSendDetailPrintNum"));
    ticket.ValidDate = json::ReadDate(json::Member(result, "ticketSendDetailValidDate"));
    return ticket;
}

//! The coupons of a member coupon page: "ticketSendDetails" as a list object or a bare array;
//! an empty array for nil or a page without them.
std::unique_ptr<model::TTicketSendDetailArray> ReadCustomerCouponPage(const TJsonValue *page)
{
    // Anything but an object leaves the pointer null, and the last return hands that null to the
    // list reader.
    const TJsonValue *coupons = json::IsNil(page) || !page->is_object() ? nullptr
                                                                        : json::Member(page, "ticketSendDetails");
    if (coupons && coupons->is_array()) {
        // FromJsonList reads a list object, so a bare array is wrapped into one first. The wrapper
        // is a named local because its address is passed and it must live until the reader
        // returns.
        const TJsonValue wrapped = json::ListObject(*coupons);
        return json::TTicketSendDetailJson::FromJsonList(&wrapped);
    }
    return json::TTicketSendDetailJson::FromJsonList(coupons);
}

} // namespace

// Fills the same five fields as ReadTicket, but from a model record instead of JSON, so a coupon
// read whole by barcode and one read by its id can go through the same checks.
TCentreTicket CentreTicketOf(const model::TTicketSendDetail &coupon)
{
    TCentreTicket ticket;
    // A coupon without a state keeps the defaults, StateCode 0 and an empty StateName; a caller
    // that gives code 0 a meaning of its own must bear that in mind.
    if (const model::TState *state = coupon.PeekTicketSendDetailState()) {
        ticket.StateCode = state->Code;
        ticket.StateName = state->Name;
    }
    ticket.OrderNo = coupon.TicketSendDetailOrderNo;
    ticket.PrintNum = coupon.TicketSendDetailPrintNum;
    ticket.ValidDate = coupon.TicketSendDetailValidDate;
    return ticket;
}

namespace {

// Holds no data of a single request, so one object can serve any number of calls one after
// another. The order of the Text, Value and Number calls in each method is the order of the remote
// method's parameters and must not be changed.
class TCouponIssuers final : public ICouponIssuers
{
public:
    explicit TCouponIssuers(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}

    std::unique_ptr<model::TTicketSendDetail> ReadTicketSendDetailByBarcode(const std::string &bookCode,
                                                                            const std::string &barcode) override
    {
        // Built on the first call and reused by all later ones, so nothing that depends on the
        // arguments may go into the row.
        static const TRpcOperation op =
            Main("BizJsonRPC.readTicketSendDetailByBarcode", "ReadTicketSendDetailByBarcode RPC ERROR：");
        // Logged before the call, so that the barcode is on record even when the call raises.
        core::LogInfo(core::Format("readTicketSendDetailByBarcode[%s]", barcode));
        return RunRpc<std::unique_ptr<model::TTicketSendDetail>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(barcode),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJson(r.GetResult()); });
    }

    // Takes the same path as the read by barcode and gives the same kind of record; only the
    // remote method and the meaning of the second parameter differ. The caller has to test the
    // result for null.
    std::unique_ptr<model::TTicketSendDetail> ReadTicketSendByCode(const std::string &bookCode,
                                                                   const std::string &number) override
    {
        static const TRpcOperation op = Main("BizJsonRPC.readTicketSendByCode", "ReadTicketSendByCode RPC ERROR：");
        core::LogInfo(core::Format("readTicketSendByCode[%s]", number));
        return RunRpc<std::unique_ptr<model::TTicketSendDetail>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(number),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJson(r.GetResult()); });
    }

    std::unique_ptr<model::TTicketSendDetailArray> FindEffectTicketByCode(const std::string &bookCode,
                                                                          const std::string &firstNumber,
                                                                          const std::string &lastNumber) override
    {
        static const TRpcOperation op = Main("BizJsonRPC.findEffectTicketByCode", "FindEffectTicketByCode RPC ERROR：");
        auto coupons = RunRpc<std::unique_ptr<model::TTicketSendDetailArray>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(firstNumber).Text(lastNumber),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJsonList(r.GetResult()); });
        // A null list from the reader becomes an empty array, so callers can loop over the result
        // without a test.
        return coupons ? std::move(coupons) : std::make_unique<model::TTicketSendDetailArray>();
    }

    // The book code is left unnamed because this request does not carry it: the member centre gets
    // the coupon's id alone.
    std::optional<TCentreTicket> ReadDetailByUUid(const std::string &, const std::string &uuid) override
    {
        static const TRpcOperation op = [] {
            // Passes no time to put back, where the other rows here give 30000 or 10000.
            TRpcOperation row = Row(TJsonCallerKind::Crm, "BizJsonRPC.readDetailByUUid",
                                    "readDetailByUUid RPC ERROR：", 10000, std::nullopt);
            return row;
        }();
        core::LogInfo(core::Format("ReadDetailByUUid[%s]", uuid));
        // The request is one object handed over through ObjectParam, not a list of positional
        // parameters as in the main caller's reads.
        TJsonValue request = TJsonValue::object();
        request["couponId"] = uuid;
        request["queryBranch"] = false;
        auto ticket = RunRpc<std::optional<TCentreTicket>>(m_provider, op, ObjectParam(request),
                                                           [&](const IJsonRpcResult &r) {
                                                               // Written only once a reply has come. With the lines
                                                               // before and after the call it shows how far a read
                                                               // got: a start line without an "End_" line means
                                                               // that the call or the reading of its reply raised.
                                                               core::LogInfo(core::Format("Str_readDetailByUUid[%s]", uuid));
                                                               return ReadTicket(r.GetResult());
                                                           });
        core::LogInfo(core::Format("End_readDetailByUUid[%s]", uuid));
        return ticket;
    }

    std::string UsedTicket(const std::string &bookCode,
                           const model::TPosOrderDetail &line,
                           const std::string &payee,
                           double orderMoney) override
    {
        // The order line travels as a whole JSON record between the book code and the payee; the
        // coupon's own number is not a separate parameter.
        static const TRpcOperation op = Main("BizJsonRPC.usedTicket", "usedTicket RPC ERROR：");
        return RunRpc<std::string>(
            m_provider, op,
            TRpcParams()
                .Text(bookCode)
                .Value(json::TPosOrderDetailJson::ToJson(line, true))
                .Text(payee)
                .Number(orderMoney),
            [](const IJsonRpcResult &r) {
                // the channel's name proves the write-off; a code or a record in its place proves
                // nothing either way, and the coupon is read back
                const TJsonValue *result = r.GetResult();
                // Nil and text go on to ReadResultText. A number such as 1, or an object, raises
                // core::Exception and not ERpcRefused, so the caller must not take it for a
                // refusal and assume the coupon is still unused.
                if (!json::IsNil(result) && !result->is_string())
                    throw core::Exception("usedTicket 应答不是渠道名称");
                return ReadResultText(r);
            });
    }

    // The refund order's number and the branch are written into the line's JSON by ToRefundJson,
    // so the remote method gets just two parameters. A plain return means that the reply was nil;
    // any other reply raises, even a 0.
    void AntiUsedTicket(const std::string &bookCode,
                        const std::string &refundOrderNo,
                        const model::TPosOrderDetail &line,
                        int branchNum) override
    {
        static const TRpcOperation op = Main("BizJsonRPC.antiUsedTicket", "AntiUsedTicket RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(
                            json::TPosOrderDetailJson::ToRefundJson(line, refundOrderNo, branchNum)),
                        [](const IJsonRpcResult &r) {
                            // the centre answers nothing: a code in its place proves nothing either way
                            if (!json::IsNil(r.GetResult()))
                                throw core::Exception("antiUsedTicket 应答无法确认");
                        });
    }

    void UploadAndUseTicketSendDetails(const std::string &bookCode,
                                       const model::TTicketSendDetailArray &coupons) override
    {
        // The coupons are turned into JSON anew on each call. A caller that repeats an upload
        // should build the list once and use the list form below, which sends the given JSON as it
        // stands.
        UploadAndUseTicketSendDetailList(bookCode, json::TTicketSendDetailJson::ToJsonList(coupons, true));
    }

    void UploadAndUseTicketSendDetailList(const std::string &bookCode, const TJsonValue &coupons) override
    {
        // Runs on the synchronisation caller, apart from the main caller that serves the single
        // write-off.
        static const TRpcOperation op =
            Row(TJsonCallerKind::Sync, "BizJsonRPC.uploadAndUseTicketSendDetails",
                "BizJsonRPC.uploadAndUseTicketSendDetails RPC ERROR：", 30000, 10000);
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(coupons),
                        [](const IJsonRpcResult &r) {
                            // the centre answers nothing: a code in its place proves nothing either way
                            if (!json::IsNil(r.GetResult()))
                                throw core::Exception("uploadAndUseTicketSendDetails 应答无法确认");
                        });
    }

    // Keeps "the centre holds none" apart from "the answer cannot be read", since the caller
    // decides by it whether an upload arrived. Nil and {"list":[]} give an empty array; a bare []
    // or an object without a "list" array raises.
    std::unique_ptr<model::TTicketSendDetailArray> FindTicketSendDetailsByPreOrderNo(
        const std::string &bookCode, const std::string &preOrderNo) override
    {
        static const TRpcOperation op =
            Main("BizJsonRPC.findTicketSendDetailsByPreOrderNo", "FindTicketSendDetailsByPreOrderNo RPC ERROR：");
        return RunRpc<std::unique_ptr<model::TTicketSendDetailArray>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(preOrderNo), [](const IJsonRpcResult &r) {
                const TJsonValue *result = r.GetResult();
                // Has to come before the object test below, which dereferences the result.
                if (json::IsNil(result))
                    return std::make_unique<model::TTicketSendDetailArray>();
                const TJsonValue *list = result->is_object() ? json::Member(result, "list") : nullptr;
                if (!list || !list->is_array())
                    throw core::Exception("findTicketSendDetailsByPreOrderNo 应答不是券列表");
                // an anonymous coupon's branch is the branch's name, not the list of the branches
                // the full reader expects there
                auto coupons = std::make_unique<model::TTicketSendDetailArray>();
                // An entry the basic reader gives null for is skipped, so the array can be shorter
                // than the list received but holds no null coupon.
                for (const TJsonValue &item : *list)
                    if (auto coupon = json::TTicketSendDetailJson::FromJsonBasic(&item))
                        coupons->Add(std::move(coupon));
                return coupons;
            });
    }

    // Ends in one of three ways: a plain return for code 0, ERpcRefused when the partner answered
    // with another code, and core::Exception when the reply is no object and the outcome stays
    // open.
    void UseCmccCoupon(const std::string &bookCode,
                       int branchNum,
                       const std::string &couponCode,
                       const std::string &orderNo) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Row(TJsonCallerKind::Channel, "useCmccCoupon", "useCmccCoupon RPC ERROR：", 40000,
                                    10000);
            // The row needs the partner's channel number besides the channel caller kind, and
            // Adjust switches request compression off in the settings of this operation.
            row.Channel = kPartnerPlatformChannel;
            row.Adjust = [](TJsonCallerSettings &s) { s.GzipRequest = false; };
            return row;
        }();
        TJsonValue coupon = TJsonValue::object();
        coupon["branch_num"] = branchNum;
        // Code and order number are trimmed before the log line, so the log shows the text exactly
        // as it is sent.
        coupon["card_code"] = json::TrimText(couponCode);
        coupon["pos_order_no"] = json::TrimText(orderNo);
        core::LogInfo(coupon.dump());
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(coupon), [](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            // The raw reply is logged before it is judged, so it is on record even when a check
            // below raises. The test is for the pointer only; a JSON null is still dumped.
            if (result)
                core::LogDebug("消费券核销失败：" + result->dump());
            if (json::IsNil(result) || !result->is_object())
                throw core::Exception("移动消费券核销应答无结果");
            // With {"code":7,"message":"x"} the code is 7, and the refusal raised carries both the
            // 7 and the "x"; with {"code":0} nothing is raised.
            const int code = json::ReadInt(json::Member(result, "code"));
            // the partner's own refusal code: it wrote nothing off
            if (code != 0)
                throw ERpcRefused(core::Format("中国消费券核销失败%d: %s", code,
                                                   json::ReadText(json::Member(result, "message"))));
        });
    }

    // The book code is not sent; the count is kept by customer and coupon type.
    std::string CouponConsumeIncrement(const std::string &,
                                       const std::string &customerId,
                                       const std::string &typeId,
                                       int consumeNum) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Row(TJsonCallerKind::Crm, "CustomerRPC.couponConsumeIncrement",
                                    "CustomerRPC.couponConsumeIncrement RPC ERROR：", 30000, 10000);
            // Quiet keeps a failed count from raising, so it cannot stop the sale that called it.
            // The price is that empty text is the caller's only sign of failure.
            row.Failure = TRpcFailure::Quiet;
            return row;
        }();
        TJsonValue use = TJsonValue::object();
        // This object names its server type in "javaClass"; the other objects built by hand in
        // these methods carry no such entry.
        use["javaClass"] = "com.tarvik.module.pos.export.dto.CouponConsumeIncrementDTO";
        use["customerId"] = customerId;
        use["typeId"] = typeId;
        use["consumeNum"] = consumeNum;
        return RunRpc<std::string>(m_provider, op, TRpcParams().Value(use),
                                   [](const IJsonRpcResult &r) { return ReadResultText(r); });
    }

    TTicketSendDetailList FindCustomerCouponsWithoutApplyBranch(const std::string &bookCode,
                                                                const std::string &customerId,
                                                                int cardUserNum,
                                                                int state,
                                                                int offset,
                                                                int limit,
                                                                const std::string &sortField,
                                                                const std::string &sortType,
                                                                core::TDateTime validFrom) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Crm, "CustomerRPC.findCustomerCouponsWithoutApplyBranch",
                "findCustomerCouponsWithoutApplyBranch RPC ERROR：", 10000, 10000);
        // All the filters go in one object, the book code among them as "systemBookCode", instead
        // of leading the parameters as text.
        TJsonValue query = TJsonValue::object();
        query["systemBookCode"] = bookCode;
        query["customerId"] = customerId;
        query["cardUserNum"] = cardUserNum;
        query["state"] = state;
        query["offset"] = offset;
        query["limit"] = limit;
        query["sortField"] = sortField;
        query["sortType"] = sortType;
        // The date goes through DateObject, unlike the other filters, which are plain numbers and
        // text.
        query["validDateFrom"] = json::DateObject(validFrom);
        return RunRpc<TTicketSendDetailList>(m_provider, op, TRpcParams().Value(query), [](const IJsonRpcResult &r) {
            const TJsonValue *page = r.GetResult();
            TTicketSendDetailList list;
            list.TicketSendDetails = ReadCustomerCouponPage(page);
            // The total comes from the page object beside the coupons and may exceed the number of
            // coupons returned. A negative count is raised to 0, so -1 gives 0 and 57 stays 57;
            // without a page object TotalCount keeps its default.
            if (!json::IsNil(page) && page->is_object())
                list.TotalCount = std::max(0, json::ReadInt(json::Member(page, "totalCount")));
            return list;
        });
    }

private:
    // Not owned: the provider given to Create must outlive the object that Create returns.
    IJsonCallerProvider &m_provider;
};

} // namespace

// The only way to get the implementation, which is hidden in the unnamed namespace; callers hold
// it through the interface and own it.
std::unique_ptr<ICouponIssuers> CoCouponIssuers::Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TCouponIssuers>(provider);
}

} // namespace services::rpc
