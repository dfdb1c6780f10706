// The till's client of the online-order platform: verifying and handing over online orders,
// changing item quantities, settling weight differences, moving an order to this shop, pick-up
// marks, receipt print counts, order look-ups and delivery notices. Each operation is one row
// of the JSON-RPC operation frame on the order caller (channel 14) or, for the delivery notice
// and the new-order count, on the gateway caller (channel 17) when a gateway is configured.
// Most requests end with a "yyyymmddhhmmss" timestamp and a sign: the upper-case MD5 of the
// comma-joined signed values, the timestamp and the signing key. The key and the signed texts
// are secrets: never logged and never part of an error text. No state of its own.
#pragma once

#include "services/json/oms/OmsJson.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
}

namespace services {
class IROContext;
}

namespace services::oms {

//! An empty signing key refuses every signed operation before anything is sent.
inline constexpr const char *kOmsNoSigningKeyText = "在线订单平台签名密钥未设置！";
//! The settings-file key of the signing key.
inline constexpr const char *kOmsSigningKeySetting = "OmsSigningKey";

struct TOmsContext
{
    //! The 32-hexadecimal-digit key shared with the platform.
    std::string SigningKey;
    //! Null: the wall clock.
    const core::IClock *Clock = nullptr;
    //! A gateway address (Config.xml PosGatewayUrl) is configured: the delivery notice and the
    //! new-order count have a caller.
    bool GatewayConfigured = false;
};

//! Now as "yyyymmddhhmmss".
std::string OmsTimestamp(const core::IClock *clock);
//! The query's company, branch, timestamp and sign; raises kOmsNoSigningKeyText without a key.
void SignOmsQuery(services::json::TOmsNewQueryJson &query,
                  const std::string &companyId,
                  int branchNum,
                  const TOmsContext &context);

class IOMSRpcService
{
public:
    virtual ~IOMSRpcService() = default;

    //! Written off (pick-up) or shipped (delivery).
    virtual bool VerifyOrder(const std::string &companyId,
                             int branchNum,
                             const std::string &orderId,
                             int platform,
                             const std::string &operatorName) = 0;
    //! The quantity goes as its "0.000" text.
    virtual bool ModifyNum(const std::string &companyId,
                           int branchNum,
                           const std::string &orderId,
                           int itemId,
                           int platform,
                           double quantity,
                           const std::string &operatorName) = 0;
    virtual bool SwitchStore(const std::string &companyId,
                             int fromStore,
                             const std::string &orderId,
                             int platform,
                             int toBranch,
                             const std::string &operatorName) = 0;
    //! needPrint: the reply order's "need_print".
    virtual bool MoreRefundLessPay(const std::string &companyId,
                                   int branchNum,
                                   int platform,
                                   const std::string &orderId,
                                   const std::string &operatorName,
                                   const std::string &items,
                                   bool &needPrint) = 0;
    //! Codes 0, 666 and 888 are answers (code and message out); any other raises.
    virtual bool QueryMoreRefundLessPay(const std::string &companyId,
                                        int branchNum,
                                        int platform,
                                        const std::string &orderId,
                                        const std::string &operatorName,
                                        const std::string &items,
                                        int &code,
                                        std::string &message) = 0;
    //! Unsigned; the order of the reply (null when it has none).
    virtual std::unique_ptr<services::json::TOMSOrderJson>
    OrderItemReceive(const std::string &first, const std::string &second, bool flag) = 0;
    //! The query signed by the caller (SignOmsQuery); a reply whose "data" is no list fails.
    virtual std::vector<services::json::TOMSOrderJson> GetOrder(const services::json::TOmsNewQueryJson &query) = 0;
    //! The item id and "pos" are sent but not signed.
    virtual std::unique_ptr<services::json::TOMSOrderJson> MarkPickup(const std::string &companyId,
                                                            int branchNum,
                                                            const std::string &orderId,
                                                            const std::string &itemId,
                                                            const std::string &operatorName) = 0;
    //! The print id (platform, "_", order number) is sent but not signed.
    virtual bool IncrPrintCount(const std::string &companyId, const std::string &printId) = 0;
    //! False when the reply carries no result.
    virtual bool SendDeliveryNotice(const std::string &companyId,
                                    const std::string &orderId,
                                    const std::string &operatorName) = 0;
    virtual bool ClearNewOrderCount(const std::string &companyId, int branchNum, int orderType) = 0;
};

//! The operation rows in declaration order (1 is VerifyOrder).
const TRpcOperation &OmsOperationRow(int number);

class TOMSRpcService final : public IOMSRpcService
{
public:
    TOMSRpcService(IJsonCallerProvider &callers, TOmsContext context);
    TOMSRpcService(std::unique_ptr<IJsonCallerProvider> callers, TOmsContext context);

    bool VerifyOrder(const std::string &companyId,
                     int branchNum,
                     const std::string &orderId,
                     int platform,
                     const std::string &operatorName) override;
    bool ModifyNum(const std::string &companyId,
                   int branchNum,
                   const std::string &orderId,
                   int itemId,
                   int platform,
                   double quantity,
                   const std::string &operatorName) override;
    bool SwitchStore(const std::string &companyId,
                     int fromStore,
                     const std::string &orderId,
                     int platform,
                     int toBranch,
                     const std::string &operatorName) override;
    bool MoreRefundLessPay(const std::string &companyId,
                           int branchNum,
                           int platform,
                           const std::string &orderId,
                           const std::string &operatorName,
                           const std::string &items,
                           bool &needPrint) override;
    bool QueryMoreRefundLessPay(const std::string &companyId,
                                int branchNum,
                                int platform,
                                const std::string &orderId,
                                const std::string &operatorName,
                                const std::string &items,
                                int &code,
                                std::string &message) override;
    std::unique_ptr<services::json::TOMSOrderJson>
    OrderItemReceive(const std::string &first, const std::string &second, bool flag) override;
    std::vector<services::json::TOMSOrderJson> GetOrder(const services::json::TOmsNewQueryJson &query) override;
    std::unique_ptr<services::json::TOMSOrderJson> MarkPickup(const std::string &companyId,
                                                    int branchNum,
                                                    const std::string &orderId,
                                                    const std::string &itemId,
                                                    const std::string &operatorName) override;
    bool IncrPrintCount(const std::string &companyId, const std::string &printId) override;
    bool SendDeliveryNotice(const std::string &companyId,
                            const std::string &orderId,
                            const std::string &operatorName) override;
    bool ClearNewOrderCount(const std::string &companyId, int branchNum, int orderType) override;

private:
    //! Appends the timestamp and the sign over the signed values, the timestamp and the key.
    void Sign(TRpcParams &params, std::string signedText) const;
    void RequireKey() const;
    //! The signed params of the two weight-difference operations.
    TRpcParams SettlementParams(const std::string &companyId,
                                int branchNum,
                                int platform,
                                const std::string &orderId,
                                const std::string &operatorName,
                                const std::string &items) const;
    void RequireGateway(int number) const;
    void Run(int number, const TRpcParams &params, const TRpcReader &read);

    std::unique_ptr<IJsonCallerProvider> m_ownedCallers;
    IJsonCallerProvider &m_callers;
    TOmsContext m_context;
};

namespace CoOMSRpcService {
std::unique_ptr<IOMSRpcService> Create(IJsonCallerProvider &callers, TOmsContext context);
//! On the host's callers, looked up at each call.
std::unique_ptr<IOMSRpcService> Create(IROContext &host, TOmsContext context);
} // namespace CoOMSRpcService

} // namespace services::oms
