/*
 * Reads and books the server-side counters of a promotion and gives or takes back lottery draws,
 * over JSON-RPC. A call takes its fixed operation row (caller kind, method, error label, time-out,
 * put-back), adds its arguments in the order the server expects and hands both to the runner,
 * whose callback turns the reply into a record. Counters and coupon look-ups use BizJsonRPC
 * methods, draws go through the CRM caller. The client holds no state besides the caller provider,
 * which it either borrows or owns. RemoteFindTicketsByDepositFid wraps one client call with
 * logging and cashier wording.
 */
#include "services/rpc/MarketActionRpc.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "services/json/JsonValueForms.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/rpc/RpcRows.h"

#include <exception>

namespace services::rpc {

namespace {

// Reply handler for calls whose only answer is that they succeeded; a failure still reaches the
// caller, as the runner's exception.
void NoResult(const IJsonRpcResult &) {}

// Sent by SendLottery and RefundLottery alike, so that a refund names the same kind of draw the
// order was given.
constexpr const char *kLotteryKind = "POS_CONSUMER_LOTTERY";

class TMarketActionRemote final : public IMarketActionRemote
{
public:
    explicit TMarketActionRemote(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TMarketActionRemote(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    std::unique_ptr<model::TActionAmount> GetActionAmount(const std::string &bookCode,
                                                          int branchNum,
                                                          const std::string &actionId,
                                                          int branchLimit,
                                                          int totalLimit) override
    {
        // Built once at the first call and shared by later calls of any instance, so nothing
        // belonging to a single call may be stored in it.
        static const TRpcOperation op =
            Row(TJsonCallerKind::Sync, "BizJsonRPC.getActionAmount", "GetActionAmount RPC ERROR：", 5000, 30000);
        auto amount = RunRpc<std::unique_ptr<model::TActionAmount>>(
            m_provider, op,
            TRpcParams().Text(bookCode).Int(branchNum).Text(actionId).Int(branchLimit).Int(totalLimit),
            [](const IJsonRpcResult &r) { return TActionAmountJson::FromJson(r.GetResult()); });
        // A reply without a result object leaves the converter's null here; a default-made record
        // replaces it so callers can read the amounts without a null test.
        return amount ? std::move(amount) : std::make_unique<model::TActionAmount>();
    }

    void AddActionAmount(const std::string &bookCode,
                         int branchNum,
                         const std::string &actionId,
                         int count,
                         int branchLimit,
                         int totalLimit) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Sync, "BizJsonRPC.addActionAmount", "AddActionAmount RPC ERROR：", 30000, 30000);
        RunRpcOperation(
            m_provider, op,
            TRpcParams().Text(bookCode).Int(branchNum).Text(actionId).Int(count).Int(branchLimit).Int(totalLimit),
            NoResult);
    }

    int CardActionCountV2(const std::string &bookCode,
                          int cardUserNum,
                          const std::string &actionId,
                          const std::string &phone) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Row(TJsonCallerKind::Sync, "BizJsonRPC.cardActionCountV2",
                                    "cardActionCountV2 RPC ERROR：", 10000, 30000);
            // This setting makes the count the one call here that does not raise. A 0 may
            // therefore mean either no participation or a failed call.
            row.Failure = TRpcFailure::Quiet;
            return row;
        }();
        return static_cast<int>(RunRpc<std::int64_t>(m_provider, op,
                                                     TRpcParams().Text(bookCode).Int(cardUserNum).Text(actionId).Text(phone),
                                                     [](const IJsonRpcResult &r) { return ReadResultInt(r); }));
    }

    std::unique_ptr<model::TTicketSendDetailArray> FindTicketSendDetailByDepositFid(const std::string &bookCode,
                                                                                    const std::string &depositFid) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main, "BizJsonRPC.findTicketSendDetailByDepositFid",
                                            "findTicketSendDetailByDepositFid RPC ERROR：", 30000, 30000);
        auto coupons = RunRpc<std::unique_ptr<model::TTicketSendDetailArray>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(depositFid),
            [](const IJsonRpcResult &r) { return json::TTicketSendDetailJson::FromJsonList(r.GetResult()); });
        return coupons ? std::move(coupons) : std::make_unique<model::TTicketSendDetailArray>();
    }

    void SendLottery(const std::string &,
                     const std::string &customerId,
                     const std::string &actionId,
                     const std::string &orderNo,
                     int chances) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Crm, "LotteryRPC.send", "LotteryRPC.send RPC ERROR：", 30000, 10000);
        // The lottery calls send one object where the counters send positional values. The book
        // code is left unnamed and not sent; chances 3 becomes "giftLottery": 3.
        TJsonValue send = TJsonValue::object();
        send["customerId"] = customerId;
        send["giftLottery"] = chances;
        send["actionType"] = kLotteryKind;
        send["orderNo"] = orderNo;
        send["actionId"] = actionId;
        RunRpcOperation(m_provider, op, ObjectParam(std::move(send)), NoResult);
    }

    void RefundLottery(const std::string &, const std::string &customerId, const std::string &orderNo) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Crm, "LotteryRPC.refund", "LotteryRPC.refund RPC ERROR：", 30000, 10000);
        // Neither an action id nor a number of draws goes along: customer, kind and order number
        // are what the centre has to find the draws by.
        TJsonValue refund = TJsonValue::object();
        refund["customerId"] = customerId;
        refund["actionType"] = kLotteryKind;
        refund["orderNo"] = orderNo;
        RunRpcOperation(m_provider, op, ObjectParam(std::move(refund)), NoResult);
    }

private:
    // Must stay declared before m_provider: members are initialised in declaration order, and the
    // owning constructor binds m_provider to *m_owned. It stays null when the provider is
    // borrowed.
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

std::unique_ptr<model::TActionAmount> TActionAmountJson::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object) || !object->is_object())
        return nullptr;
    auto amount = std::make_unique<model::TActionAmount>();
    amount->ActionBranchAmount = json::ReadInt(json::Member(object, "actionBranchAmount"));
    amount->ActionTotalAmount = json::ReadInt(json::Member(object, "actionTotalAmount"));
    return amount;
}

namespace CoMarketActionRemote {
std::unique_ptr<IMarketActionRemote> Create()
{
    return std::make_unique<TMarketActionRemote>(HostCallerProvider());
}

std::unique_ptr<IMarketActionRemote> Create(IJsonCallerProvider &provider)
{
    // The provider is borrowed by reference and has to outlive the returned client.
    return std::make_unique<TMarketActionRemote>(provider);
}
} // namespace CoMarketActionRemote

std::unique_ptr<model::TTicketSendDetailArray> RemoteFindTicketsByDepositFid(IMarketActionRemote &remote,
                                                                             const std::string &bookCode,
                                                                             const std::string &depositFid)
{
    try {
        return remote.FindTicketSendDetailByDepositFid(bookCode, depositFid);
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程读取存款赠券异常[%s]", e.what()));
        // The original exception type ends here: callers catch core::Exception with the translated
        // text, while the raw text is kept in the log line above.
        throw core::Exception(TranslateNetErrorText(e.what()));
    }
}

} // namespace services::rpc
