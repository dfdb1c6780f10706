// The till's client of the partner platform (channel 102): the point deduction of a partner
// card programme against an order and its refund, and the upload of a box-mode sale to the
// payment platform's device service; and of the partner chain's stored card (channel 16): its
// payments, refunds and pay log. The background jobs, the box report and the card saves call
// them; a failure is logged with the method's label and the platform's code and message and
// raised. No log line shows more of a card number than its last four characters.
#pragma once

#include "core/TDateTime.h"
#include "model/memberdto.h"
#include "services/json/card/QzqMmemberJson.h"
#include "services/json/paybox/IotOrderJson.h"
#include "services/json/receipt/MasfTemplateJson.h"
#include "services/jsonrpc/RpcOperation.h"
#include "services/rpc/PartnerCardJson.h"

#include <memory>
#include <string>
#include <vector>

namespace services::rpc {

//! The card programme of the payment platform ("app_id", "provider_id", "template_id",
//! "extemplate_id").
struct TBpCardJson
{
    std::string AppId;
    std::string ProviderId;
    std::string TemplateId;
    std::string ExtemplateId;

    static TBpCardJson FromJson(const TJsonValue &value);
    TJsonValue ToJson() const;
};

//! Who takes or gives back gold beans (金豆), as both requests carry it: "buyer_id",
//! "shop_name", "shop_code" (the branch number, an integer), "user_code",
//! "shift_table_biz_day", "order_id"; the texts go trimmed.
struct TJdShopKeys
{
    std::string BuyerId;
    std::string ShopName;
    std::int64_t ShopCode = 0;
    std::string UserCode;
    std::string ShiftTableBizDay;
    std::string OrderId;

    void WriteTo(TJsonValue &object) const;
};

//! A gold-bean payment of an order: "pay_integral" and the shop keys.
struct TJdCardPayResponse : TJdShopKeys
{
    double PayIntegral = 0;

    TJsonValue ToJson() const;
};

//! The refund of a gold-bean payment: "change_integral", the shop keys ("order_id" the
//! refunded sale) and "return_no" (the refund order).
struct TJdCardRefundResponse : TJdShopKeys
{
    double ChangeIntegral = 0;
    std::string ReturnNo;

    TJsonValue ToJson() const;
};

//! What a point deduction may take: "deduction_able", "deduction_money", "deduction_point",
//! "order_no", "message".
struct TVqbPointResponse
{
    bool DeductionAble = false;
    double DeductionMoney = 0;
    double DeductionPoint = 0;
    std::string OrderNo;
    std::string Message;

    static TVqbPointResponse FromJson(const TJsonValue &value);
};

//! A payment or refund of the partner chain's stored card, as sent ("branch_num", "id",
//! "pay_time", "pos_order_no", "sale_man", "system_book_code", "shift_biz_day", "use_money",
//! texts trimmed, and a refund's "payment_log_id") and as the chain answers it ("pay_state" 1: done, "use_money",
//! "balance", "payment_log_id", "refund", ...).
struct TQzqzConsume
{
    int BranchNum = 0;
    //! The card the money is taken from.
    std::string Id;
    std::string PayTime;
    std::string PosOrderNo;
    std::string SaleMan;
    std::string SystemBookCode;
    std::string ShiftBizDay;
    double UseMoney = 0;
    std::string PaymentLogId;
    // read back only
    int PayState = 0;
    double Balance = 0;
    bool Refund = false;

    TJsonValue ToJson() const;
    //! Null when the value is not an object, its "code" is not 0 or it has no "data".
    static std::unique_ptr<TQzqzConsume> FromJson(const TJsonValue *value);
};

//! The queries of the chain card's pay log and member reads.
struct TQzqPayLog
{
    //! {"order_no", "system_book_code" (both trimmed), "refund"}.
    static TJsonValue ToPayLogJson(const std::string &bookCode, const std::string &orderNo, bool refund);
    //! {"branch_num", "id" (trimmed)}.
    static TJsonValue ToMemberJson(int branchNum, const std::string &id);
};

//! A member of the bank's gold-bean programme ("mname", "rid", "lv", "jf_num", "lv_name",
//! "phone", "sex", "is_discount", "is_member", "birthday", "percent").
struct TJdCardResponse
{
    std::string Mname;
    std::string Rid;
    std::string Lv;
    double JfNum = 0;
    std::string LvName;
    std::string Phone;
    std::string Sex;
    int IsDiscount = 0;
    int IsMember = 0;
    core::TDateTime Birthday;
    double Percent = 0;

    //! Null for a value that is not an object.
    static std::unique_ptr<TJdCardResponse> FromJson(const TJsonValue *value);
};

//! The programme's member reply: "code" (0: found), "message" and the member in "data".
struct TJdCardDTOResponse
{
    int Code = 0;
    std::string Message;
    std::unique_ptr<TJdCardResponse> Data;

    static std::unique_ptr<TJdCardDTOResponse> FromJson(const TJsonValue *value);
};

//! The channel of the partner chain's stored card and its path.
inline constexpr int kQzqzCardChannel = 16;
inline constexpr const char *kQzqzCardPath = "/glacierQzqzCard/JSON-RPC";

class IGiftRpcService
{
public:
    virtual ~IGiftRpcService() = default;
    //! Pays the request's gold beans; `reference` becomes the platform's bill number, or
    //! "error" after any failure ("金豆消费失败<code>: <message>" when the platform refuses, raised as
    //! services::ERpcRefused: its code is its own refusal).
    virtual void PayJinDou(const std::string &bookCode, const TJdCardPayResponse &payment, std::string &reference) = 0;
    //! Refunds gold beans; `reference` as for PayJinDou ("金豆退款失败<code>: <message>").
    virtual void RefundJinDou(const std::string &bookCode, const TJdCardRefundResponse &refund,
                              std::string &reference) = 0;
    //! The pre-check of a point deduction: what it may take, or null when the platform says
    //! it may not (nothing raised then).
    virtual std::unique_ptr<TVqbPointResponse> Qualifications(const std::string &bookCode,
                                                              const model::TVqdPointRequest &request) = 0;
    //! Deducts the request's money in points; raises "积分抵扣失败<code>: <message>" as
    //! ERpcRefused when the platform says it did not (as it raises the refund's "积分抵扣退款失败").
    virtual void PayPointV2(const std::string &bookCode, const model::TVqdPointRequest &request) = 0;
    //! Refunds a deduction. `status` becomes "error" after any failure and stays as given on
    //! success.
    virtual void RefundPointV2(const std::string &bookCode, const model::TVqdPointRequest &request,
                               std::string &status) = 0;
    //! Uploads the order to the payment platform's device service; the reply is only logged.
    virtual void IotOrder(const std::string &bookCode, const services::json::paybox::TIotOrder &order) = 0;
    //! The tenant's card-programme settings; null when the platform answers a code other than
    //! 0. A reply without a result raises.
    virtual std::unique_ptr<TBpCardJson> FindCardParam(const std::string &bookCode) = 0;

    // ---- the partner chain's stored card; `bookCode` is not sent by the first two ----
    //! The chain member behind a payment code (10 s); null when the chain names none.
    virtual std::unique_ptr<services::json::TQzqMmember> QzqzReadMember(const std::string &bookCode, int branchNum,
                                                              const std::string &payCode) = 0;
    //! Takes the money (40 s); null when the chain's answer has no payment.
    virtual std::unique_ptr<TQzqzConsume> QzqzCommonPay(const std::string &bookCode, const TQzqzConsume &payment) = 0;
    //! Gives it back (40 s); null as for QzqzCommonPay.
    virtual std::unique_ptr<TQzqzConsume> QzqzCommonRefund(const std::string &bookCode, const TQzqzConsume &refund) = 0;
    //! What the chain booked for the order (10 s): its payment, or its refund with `refund` on;
    //! null when it booked none.
    virtual std::unique_ptr<TQzqzConsume> QzqzReadPayLog(const std::string &bookCode,
                                                        const std::string &orderNo,
                                                        bool refund) = 0;

    // ---- the partner card programmes of channel 103 (PartnerCardJson.h); a programme's
    // refusal comes back as a record (`PayState` -1 or `Refused`), a transport failure raises ----
    //! The gift companies of the Yorrel programme (empty when it says no).
    virtual std::vector<TQelCompany> GetCompany() = 0;
    //! The member behind a pay code at a gift company; it keeps the pay code and the company.
    virtual std::unique_ptr<TQelMember> QelReadMember(const std::string &bookCode,
                                                      int branchNum,
                                                      const std::string &companyId,
                                                      const std::string &payCode) = 0;
    virtual std::unique_ptr<TQelConsume> QelCommonPay(const std::string &bookCode,
                                                      const TQelConsumeRequst &payment) = 0;
    virtual std::unique_ptr<TQelConsume> QelCommonRefund(const std::string &bookCode,
                                                         const TQelConsumeRequst &refund) = 0;
    //! What the programme booked for the reference: its payment, or its refund with `refund`.
    virtual std::unique_ptr<TQelConsume>
    QelReadPayLog(const std::string &bookCode, const std::string &orderNo, bool refund) = 0;
    virtual std::unique_ptr<TQelMember>
    QxnReadMember(const std::string &bookCode, int branchNum, const std::string &payCode) = 0;
    virtual std::unique_ptr<TQelConsume> QxnCommonPay(const std::string &bookCode,
                                                      const TQelConsumeRequst &payment) = 0;
    virtual std::unique_ptr<TQelConsume> QxnCommonRefund(const std::string &bookCode,
                                                         const TQelConsumeRequst &refund) = 0;
    virtual std::unique_ptr<TQelConsume>
    QxnReadPayLog(const std::string &bookCode, const std::string &orderNo, bool refund) = 0;
    //! With an empty pay code the card is named by `id`, else by the pay code.
    virtual std::unique_ptr<TQelMember> QxnReadMemberByCardType(const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &id,
                                                                const std::string &cardType,
                                                                const std::string &payCode) = 0;
    virtual std::unique_ptr<TQelConsume> RwCommonPay(const std::string &bookCode,
                                                     const TQelConsumeRequst &payment) = 0;
    virtual std::unique_ptr<TQelConsume> RwCommonRefund(const std::string &bookCode,
                                                        const TQelConsumeRequst &refund) = 0;
    virtual std::unique_ptr<TQelConsume>
    RwReadPayLog(const std::string &bookCode, const std::string &orderNo, bool refund) = 0;
    virtual std::unique_ptr<TQelMember>
    DyReadMember(const std::string &bookCode, int branchNum, const std::string &payCode) = 0;
    virtual std::unique_ptr<TQelConsume> DyCommonPay(const std::string &bookCode,
                                                     const TQelConsumeRequst &payment) = 0;

    // ---- the partner platform's member read and receipt templates (channel 102) ----
    //! The gold-bean member of the two texts (sent as they are), with the caller's own time-out;
    //! raises "金豆读取会员失败<code>: <message>" when the platform names none.
    virtual std::unique_ptr<TJdCardDTOResponse> ReadNongShangMember(const std::string &first,
                                                                    const std::string &second) = 0;
    //! The receipt template of a type for the branch (10 s); null when the platform has none or
    //! cannot be reached (only logged).
    virtual std::unique_ptr<services::json::receipt::TMasfPosTemplate>
    ReadPosTemplate(const std::string &first, int branchNum, const std::string &templateType) = 0;
};

namespace CoGiftRpcService {
std::unique_ptr<IGiftRpcService> Create();
std::unique_ptr<IGiftRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoGiftRpcService

} // namespace services::rpc
