// The client of the tenant's aggregated payment service: the 22 operations, each one row of
// the JSON-RPC operation frame (method, caller, log label, failure handling, and where it has
// one its time-out, set on that call's own settings only: no call changes the time-out of the
// shared caller that the payments use, so each payment waits its own time). The merchant's
// AppId and Key (its secret: used to sign and to encrypt, never sent or logged) come from the
// caller. No state: one instance per use is as good as a shared one.
#pragma once

#include "services/allpay/PayAppeal.h"

#include "services/allpay/AllpayContext.h"
#include "services/allpay/AllpayRequests.h"
#include "services/allpay/AllpayResponses.h"
#include "services/json/online/OnlinePayJson.h"
#include "services/jsonrpc/RpcOperation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace model {
class TPosOrder;
}

namespace services::allpay {

class IAllpayRpcService
{
public:
    virtual ~IAllpayRpcService() = default;

    //! 1. Pays the order's last payment with the customer's pay code; paid only when proven.
    virtual std::unique_ptr<services::json::TAlipayJsonResult> PayByBarcode(const std::string &appId,
                                                                  const std::string &key,
                                                                  const model::TPosOrder &order,
                                                                  const std::string &payCode,
                                                                  const std::string &channelName,
                                                                  const std::string &extraText) = 0;
    //! 2. Done only when the reply shows the payment reversed (or carries no log).
    virtual std::unique_ptr<services::json::TAlipayJsonResult> Reverse(const std::string &appId,
                                                             const std::string &key,
                                                             const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &payNo,
                                                             const std::string &operatorName) = 0;
    //! 3. The QR code for the customer to scan.
    virtual std::unique_ptr<services::json::TAlipayJsonResult>
    PrePayByQrcode(const std::string &appId,
                   const std::string &key,
                   const model::TPosOrder &order,
                   const std::string &payTypeName) = 0;
    //! 4. Waits for the customer's scan; the pay type is not sent. `fen`, the amount the code
    //! was made for, is what the service's log must name for the payment to count as paid
    //! (none: the log's amount is taken).
    virtual std::unique_ptr<services::json::TAlipayJsonResult>
    PayByQrcode(const std::string &appId,
                const std::string &key,
                const std::string &bookCode,
                int branchNum,
                const std::string &orderNo,
                const std::string &payTypeName,
                const std::string &operatorName,
                std::optional<std::int64_t> fen) = 0;
    //! 5. Pays through a Ruyi device.
    virtual std::unique_ptr<services::json::TAlipayJsonResult> PayByRuyi(const std::string &appId,
                                                               const std::string &key,
                                                               const model::TPosOrder &order,
                                                               const std::string &deviceSn,
                                                               const std::string &channelName) = 0;
    //! 6. Refunds the order's payment of that pay type. A repeat of a refund passes its refund
    //! number (read from the payment afterwards: PaymentAcctNO); without one a new refund
    //! number is issued. The payment is marked with the number.
    virtual std::unique_ptr<services::json::TAlipayJsonResult> Refund(const std::string &appId,
                                                            const std::string &key,
                                                            model::TPosOrder &order,
                                                            const std::string &payTypeName,
                                                            const std::string &refundNo = {}) = 0;
    //! 7. True when something of the payment was refunded.
    virtual bool QueryRefundState(const std::string &appId,
                                  const std::string &key,
                                  const std::string &bookCode,
                                  int branchNum,
                                  const std::string &payNo) = 0;
    //! 8. The reply; null without a result.
    virtual std::unique_ptr<TPayResponseJson> QueryOrder(const std::string &appId,
                                                         const std::string &key,
                                                         const std::string &bookCode,
                                                         int branchNum,
                                                         const std::string &payNo) = 0;
    //! 9. What the appeal proves of the payment (AppealOutcome); raises when the call fails.
    virtual TPeerOutcome AppealPayState(const std::string &appId,
                                       const std::string &key,
                                       const std::string &bookCode,
                                       int branchNum,
                                       const std::string &payNo) = 0;
    //! 10. The refund's state as the service holds it (null without a result).
    virtual std::unique_ptr<TPayResponseJson> RefundAppeal(const std::string &appId,
                                                           const std::string &key,
                                                           const std::string &bookCode,
                                                           int branchNum,
                                                           const std::string &payNo,
                                                           const std::string &refundNo) = 0;
    //! 11. The centre's payer id of a pay code (sends the tenant code and the code only).
    virtual std::string BarcodeToBuyerUserId(const std::string &appId,
                                             const std::string &key,
                                             const std::string &bookCode,
                                             int branchNum,
                                             const std::string &payCode) = 0;
    //! 12. The payment service's payer id of a pay code.
    virtual std::string PayBarcodeToBuyerUserId(const std::string &appId,
                                                const std::string &key,
                                                const std::string &bookCode,
                                                int branchNum,
                                                const std::string &payCode) = 0;
    //! 13. The official-account open id behind a pay code.
    virtual std::string ReadOpenidByVxoaSettings(const std::string &appId,
                                                 const std::string &key,
                                                 const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &payCode) = 0;
    //! 14. The UnionPay password-free token of a card; null without "data".
    virtual std::unique_ptr<TYhfTokenCardResponseJson> GetSignsV2(const std::string &appId,
                                                                  const std::string &key,
                                                                  const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &userName,
                                                                  const std::string &cardId) = 0;
    //! 15. The payment's state; Quick: 5 s for this call only.
    virtual std::unique_ptr<TPayResponseJson> Appeal(const std::string &appId,
                                                     const std::string &key,
                                                     const std::string &bookCode,
                                                     int branchNum,
                                                     const std::string &payNo,
                                                     bool quick) = 0;
    //! 16. The merchant registration's token.
    virtual std::string MerchantRegisterToken(const TMerchantRegister &registerRequest) = 0;
    //! 17. Raises the translated text without the "RPC ERROR:" prefix.
    virtual std::unique_ptr<TTxdPayResultResponseJson>
    TxdPosOrderCreate(const std::string &bookCode, const TTxdOrderRequestJson &request) = 0;
    //! 18. Raises the translated text without the prefix.
    virtual void TxdPayResult(const std::string &bookCode, const TTxdPayRequestJson &request) = 0;
    //! 19. Never raises: failures are logged.
    virtual void WechatShoppingReceipt(const std::string &appId,
                                       const std::string &key,
                                       const std::string &bookCode,
                                       int branchNum,
                                       const std::string &orderNo,
                                       const std::string &payNo,
                                       const std::string &orderType) = 0;
    //! 20. Never raises; null on any failure.
    virtual std::unique_ptr<services::json::TWeixinLicResponse> ReadVxSettingsPos(const std::string &appId,
                                                                        const std::string &key,
                                                                        const std::string &bookCode,
                                                                        int branchNum) = 0;
    //! 21. Never raises; empty on any failure.
    virtual std::string ReadVxMemberPhone(const std::string &appId,
                                          const std::string &key,
                                          const std::string &bookCode,
                                          int branchNum,
                                          const std::string &openId,
                                          const std::string &authorizationId) = 0;
    //! 22. The result's data.enableVxoaSettings; false when either is absent.
    virtual bool ReadVxoaByAppId(const std::string &appId,
                                 const std::string &key,
                                 const std::string &bookCode,
                                 int branchNum) = 0;
};

//! The operation rows, in the interface's order (index 0 is operation 1).
const TRpcOperation &AllpayOperationRow(int number);

class TAllpayRpcService final : public IAllpayRpcService
{
public:
    TAllpayRpcService(IJsonCallerProvider &callers, TAllpayContext context);
    //! The same with callers the service keeps.
    TAllpayRpcService(std::unique_ptr<IJsonCallerProvider> callers, TAllpayContext context);

    std::unique_ptr<services::json::TAlipayJsonResult> PayByBarcode(const std::string &appId,
                                                          const std::string &key,
                                                          const model::TPosOrder &order,
                                                          const std::string &payCode,
                                                          const std::string &channelName,
                                                          const std::string &extraText) override;
    std::unique_ptr<services::json::TAlipayJsonResult> Reverse(const std::string &appId,
                                                     const std::string &key,
                                                     const std::string &bookCode,
                                                     int branchNum,
                                                     const std::string &payNo,
                                                     const std::string &operatorName) override;
    std::unique_ptr<services::json::TAlipayJsonResult>
    PrePayByQrcode(const std::string &appId,
                   const std::string &key,
                   const model::TPosOrder &order,
                   const std::string &payTypeName) override;
    std::unique_ptr<services::json::TAlipayJsonResult> PayByQrcode(const std::string &appId,
                                                         const std::string &key,
                                                         const std::string &bookCode,
                                                         int branchNum,
                                                         const std::string &orderNo,
                                                         const std::string &payTypeName,
                                                         const std::string &operatorName,
                                                         std::optional<std::int64_t> fen) override;
    std::unique_ptr<services::json::TAlipayJsonResult> PayByRuyi(const std::string &appId,
                                                       const std::string &key,
                                                       const model::TPosOrder &order,
                                                       const std::string &deviceSn,
                                                       const std::string &channelName) override;
    std::unique_ptr<services::json::TAlipayJsonResult> Refund(const std::string &appId,
                                                    const std::string &key,
                                                    model::TPosOrder &order,
                                                    const std::string &payTypeName,
                                                    const std::string &refundNo = {}) override;
    bool QueryRefundState(const std::string &appId,
                          const std::string &key,
                          const std::string &bookCode,
                          int branchNum,
                          const std::string &payNo) override;
    std::unique_ptr<TPayResponseJson> QueryOrder(const std::string &appId,
                                                 const std::string &key,
                                                 const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &payNo) override;
    TPeerOutcome AppealPayState(const std::string &appId,
                               const std::string &key,
                               const std::string &bookCode,
                               int branchNum,
                               const std::string &payNo) override;
    std::unique_ptr<TPayResponseJson> RefundAppeal(const std::string &appId,
                                                   const std::string &key,
                                                   const std::string &bookCode,
                                                   int branchNum,
                                                   const std::string &payNo,
                                                   const std::string &refundNo) override;
    std::string BarcodeToBuyerUserId(const std::string &appId,
                                     const std::string &key,
                                     const std::string &bookCode,
                                     int branchNum,
                                     const std::string &payCode) override;
    std::string PayBarcodeToBuyerUserId(const std::string &appId,
                                        const std::string &key,
                                        const std::string &bookCode,
                                        int branchNum,
                                        const std::string &payCode) override;
    std::string ReadOpenidByVxoaSettings(const std::string &appId,
                                         const std::string &key,
                                         const std::string &bookCode,
                                         int branchNum,
                                         const std::string &payCode) override;
    std::unique_ptr<TYhfTokenCardResponseJson> GetSignsV2(const std::string &appId,
                                                          const std::string &key,
                                                          const std::string &bookCode,
                                                          int branchNum,
                                                          const std::string &userName,
                                                          const std::string &cardId) override;
    std::unique_ptr<TPayResponseJson> Appeal(const std::string &appId,
                                             const std::string &key,
                                             const std::string &bookCode,
                                             int branchNum,
                                             const std::string &payNo,
                                             bool quick) override;
    std::string MerchantRegisterToken(const TMerchantRegister &registerRequest) override;
    std::unique_ptr<TTxdPayResultResponseJson>
    TxdPosOrderCreate(const std::string &bookCode, const TTxdOrderRequestJson &request) override;
    void TxdPayResult(const std::string &bookCode, const TTxdPayRequestJson &request) override;
    void WechatShoppingReceipt(const std::string &appId,
                               const std::string &key,
                               const std::string &bookCode,
                               int branchNum,
                               const std::string &orderNo,
                               const std::string &payNo,
                               const std::string &orderType) override;
    std::unique_ptr<services::json::TWeixinLicResponse> ReadVxSettingsPos(const std::string &appId,
                                                                const std::string &key,
                                                                const std::string &bookCode,
                                                                int branchNum) override;
    std::string ReadVxMemberPhone(const std::string &appId,
                                  const std::string &key,
                                  const std::string &bookCode,
                                  int branchNum,
                                  const std::string &openId,
                                  const std::string &authorizationId) override;
    bool ReadVxoaByAppId(const std::string &appId,
                         const std::string &key,
                         const std::string &bookCode,
                         int branchNum) override;

private:
    using TPayConversion =
        std::function<std::unique_ptr<services::json::TAlipayJsonResult>(const TPayResponseJson &)>;
    std::unique_ptr<services::json::TAlipayJsonResult>
    RunPay(int number, const TJsonValue &request, const TPayConversion &convert);
    std::unique_ptr<TPayResponseJson>
    RunReply(int number, const TRpcOperation &row, const TJsonValue &request, bool logResult);

    std::unique_ptr<IJsonCallerProvider> m_ownedCallers;
    IJsonCallerProvider &m_callers;
    TAllpayContext m_context;
};

class CoAllpayRpcService
{
public:
    static std::unique_ptr<IAllpayRpcService> Create(IJsonCallerProvider &callers,
                                                     TAllpayContext context);
    //! Through the hand-outs of the process's host (its aggregated-payment, mini-pay and centre
    //! callers); the host must be stored before the first call.
    static std::unique_ptr<IAllpayRpcService> Create(TAllpayContext context);
};

} // namespace services::allpay
