/*
 * Builds the JSON bodies for partner card payments, refunds and pay-log queries, and reads the
 * replies back into records. The three readers start from PartnerResult, look at "success" and
 * touch "data" only after a success. A refusal becomes a filled record carrying the programme's
 * message, while a null record means the reply lacks the parts needed to decide; the company list
 * folds both into an empty list. No state is kept between calls, so they may come in any order.
 */
#include "services/rpc/PartnerCardJson.h"

#include "core/SecretMask.h"
#include "services/json/JsonValueForms.h"

namespace services::rpc {

namespace {

std::string PartnerText(const TJsonValue *object, const char *key)
{
    return json::ReadText(json::Member(object, key));
}

//! The "result" of a whole reply; null when there is none.
const TJsonValue *PartnerResult(const TJsonValue *reply)
{
    // The nil test has to come first, because the second test dereferences `reply`.
    if (json::IsNil(reply) || !reply->is_object())
        return nullptr;
    const TJsonValue *result = json::Member(reply, "result");
    return json::IsNil(result) || !result->is_object() ? nullptr : result;
}

bool PartnerSuccess(const TJsonValue *result)
{
    return json::ReadBool(json::Member(result, "success"));
}

} // namespace

TJsonValue TQelConsumeRequst::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["system_book_code"] = json::TrimText(SystemBookCode);
    // The trimmed text is tested, so an id of only spaces is left out. The keys written without a
    // test go out even when their value is an empty string.
    if (!json::TrimText(Id).empty())
        object["id"] = json::TrimText(Id);
    if (!json::TrimText(Credentials).empty())
        object["credentials"] = json::TrimText(Credentials);
    object["shift_biz_day"] = json::TrimText(ShiftBizDay);
    object["sale_man"] = json::TrimText(SaleMan);
    object["pos_order_no"] = json::TrimText(PosOrderNo);
    object["branch_num"] = BranchNum;
    object["use_money"] = UseMoney;
    object["pay_time"] = PayTime;
    // The payment log id picks the kind of request: a refund names it and carries
    // "support_multi_refund", a payment carries "support_multi_pay". A body never holds both
    // flags.
    if (!json::TrimText(PaymentLogId).empty()) {
        object["payment_log_id"] = json::TrimText(PaymentLogId);
        object["support_multi_refund"] = false;
    } else {
        object["support_multi_pay"] = SupportMultiPay;
    }
    if (!CardType.empty())
        object["card_type"] = CardType;
    // Must stay below the write of `Id`, since the later assignment wins: with `Id` "A1" and
    // `AlternateId` "B2" the body says "id": "B2".
    if (!AlternateId.empty())
        object["id"] = AlternateId;
    // The double braces make an object; a single pair would give a two-element array.
    if (!PosMachineNo.empty())
        object["extra_info"] = TJsonValue{{"pos_machine_no", PosMachineNo}};
    return object;
}

TJsonValue TQelConsumeRequst::ToPayLogJson(const std::string &bookCode,
                                           const std::string &orderNo,
                                           bool refund)
{
    return TJsonValue{{"system_book_code", json::TrimText(bookCode)},
                      {"order_no", json::TrimText(orderNo)},
                      {"refund", refund}};
}

std::unique_ptr<TQelConsume> TQelConsume::FromJson(const TJsonValue *reply)
{
    const TJsonValue *result = PartnerResult(reply);
    if (!result)
        return nullptr;
    // a reply that says neither success nor failure (a bare result code) proves nothing: the
    // programme may have booked behind it
    if (json::IsNil(json::Member(result, "success")))
        return nullptr;
    auto consume = std::make_unique<TQelConsume>();
    // A refusal is settled before "data" is looked at, so a refused reply without "data" still
    // gives a record.
    if (!PartnerSuccess(result)) {
        consume->PayState = -1;
        consume->Msg = PartnerText(result, "msg");
        return consume;
    }
    const TJsonValue *data = json::Member(result, "data");
    if (json::IsNil(data) || !data->is_object())
        return nullptr;
    consume->PosOrderNo = PartnerText(data, "pos_order_no");
    consume->UseMoney = json::ReadDouble(json::Member(data, "use_money"));
    consume->PayState = json::ReadInt(json::Member(data, "pay_state"));
    consume->PaymentLogId = PartnerText(data, "payment_log_id");
    consume->Balance = json::ReadDouble(json::Member(data, "balance"));
    consume->OutLogId = PartnerText(data, "out_log_id");
    // The message sits beside "data" in the result, not inside it.
    consume->Msg = PartnerText(result, "msg");
    return consume;
}

std::unique_ptr<TQelMember> TQelMember::FromJson(const TJsonValue *reply)
{
    const TJsonValue *result = PartnerResult(reply);
    if (!result)
        return nullptr;
    auto member = std::make_unique<TQelMember>();
    if (!PartnerSuccess(result)) {
        member->Refused = true;
        member->Msg = PartnerText(result, "msg");
        return member;
    }
    const TJsonValue *data = json::Member(result, "data");
    if (json::IsNil(data) || !data->is_object())
        return nullptr;
    member->Balance = json::ReadDouble(json::Member(data, "balance"));
    member->CardId = PartnerText(data, "card_id");
    return member;
}

std::vector<TQelCompany> TQelCompany::FromJsonList(const TJsonValue *reply)
{
    std::vector<TQelCompany> companies;
    const TJsonValue *result = PartnerResult(reply);
    // The caller cannot tell a refusal from a programme without companies: both give an empty
    // list.
    if (!result || !PartnerSuccess(result))
        return companies;
    const TJsonValue *data = json::Member(result, "data");
    if (json::IsNil(data) || !data->is_array())
        return companies;
    for (const TJsonValue &item : *data) {
        if (!item.is_object())
            continue;
        // Filled by position: both fields are strings, so reordering them in the struct would swap
        // name and id without a compile error.
        companies.push_back({PartnerText(&item, "company_name"), PartnerText(&item, "company_id")});
    }
    return companies;
}

// Works on its own copy, so the request that is sent keeps its full codes.
TJsonValue PartnerMasked(TJsonValue value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string &key = it.key();
            // An object or array under one of these keys is not replaced whole but walked like any
            // other value.
            if ((key == "credentials" || key == "id" || key == "card_id") && it.value().is_string())
                it.value() = core::MaskPaymentCode(it.value().get<std::string>());
            else
                it.value() = PartnerMasked(it.value());
        }
    } else if (value.is_array()) {
        for (auto &item : value)
            item = PartnerMasked(item);
    }
    return value;
}

} // namespace services::rpc
