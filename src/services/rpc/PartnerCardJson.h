// The partner card programmes of channel 103 (the gift companies of the Yorrel programme, the
// Tenwick meal card, the Caltor member card and the Douyin benefit card): their requests and
// answers, and the calls the gift-card client makes of them. Every programme answers
// {"result": {"success", "msg", "data"}}; a "success" false is the programme's refusal, never
// raised here: the caller decides from the record. No log line shows more of a pay code or a
// card number than its last four characters.
#pragma once

#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>
#include <vector>

namespace services::rpc {

//! The path of the partner programmes.
inline constexpr int kPartnerCardChannel = 103;
inline constexpr const char *kPartnerCardPath = "/glacierV3Pos/JSON-RPC";

//! A payment or refund request of a partner programme. A key is written only when its value is
//! set, except the ones marked always; a refund names the payment it gives back
//! (`PaymentLogId`, and then "support_multi_refund" false), a payment says it is paid once
//! ("support_multi_pay" false).
struct TQelConsumeRequst
{
    std::string SystemBookCode; // always
    std::string Id;
    std::string Credentials;
    std::string ShiftBizDay; // always
    std::string SaleMan;     // always
    std::string PosOrderNo;  // always
    int BranchNum = 0;       // always
    double UseMoney = 0;     // always
    std::string PayTime;     // always, as is
    std::string PaymentLogId;
    bool SupportMultiPay = false;
    std::string CardType;
    //! Replaces "id" when set (written as is).
    std::string AlternateId;
    //! "extra_info": {"pos_machine_no"} when set.
    std::string PosMachineNo;

    TJsonValue ToJson() const;
    //! The pay-log query: "system_book_code", "order_no" (both trimmed), "refund".
    static TJsonValue
    ToPayLogJson(const std::string &bookCode, const std::string &orderNo, bool refund);
};

//! A payment or refund as the programme answers it; a refusal has `PayState` -1 and `Msg`.
struct TQelConsume
{
    std::string PosOrderNo;
    double UseMoney = 0;
    int PayState = 0;
    std::string PaymentLogId;
    double Balance = 0;
    std::string OutLogId;
    std::string Msg;

    //! Null when `reply` is null, has no "result", says neither success nor failure (no
    //! "success"), or succeeded without "data".
    static std::unique_ptr<TQelConsume> FromJson(const TJsonValue *reply);
};

//! The member behind a pay code; a refusal holds only `Msg`.
struct TQelMember
{
    double Balance = 0;
    std::string CardId;
    std::string Msg;
    bool Refused = false;
    //! What it was asked with (filled by the member read, never read from the answer).
    std::string PayCode;
    std::string CompanyId;

    static std::unique_ptr<TQelMember> FromJson(const TJsonValue *reply);
};

//! A gift company of the Yorrel programme.
struct TQelCompany
{
    std::string CompanyName;
    std::string CompanyId;

    //! Empty unless "result"."success" is true and "result"."data" is an array.
    static std::vector<TQelCompany> FromJsonList(const TJsonValue *reply);
};

//! A pay-log query or a request for a log line: "credentials", "id" and "card_id" keep their
//! last four characters, at any depth.
TJsonValue PartnerMasked(TJsonValue value);

} // namespace services::rpc
