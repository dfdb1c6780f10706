/*
 * Sends the till's card debits, cancels and lookups as remote calls and turns each reply into a
 * value or an exception. A call pairs a fixed operation row with its parameters and hands both,
 * with a small reader for the reply, to RunRpcOperation or RunRpc. Gift-card server replies pass
 * through GiftStatus, and the partner's debit and cancel replies through VrnAnswer; both raise
 * when the result is not an object. The gift-card calls share the sign key and the clock, from
 * which they make a timestamp and an MD5 sign. The FromJson functions build a struct from a JSON
 * object and give null for anything else.
 */
#include "services/rpc/CardSystemRpc.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "services/json/JsonValueForms.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/member/MemberDtoJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

// Two decimals, so 12.5 becomes "12.50". SignedRequest puts this same text in the parameters and
// in the signed text; formatting one of them differently would make the sign disagree with the
// amount sent.
std::string Money(double value)
{
    return core::Format("%.2f", value);
}

// Both optional numbers stay unset here, while the other rows pass them, such as the 58000 in Card
// that gives the 58 s limit.
TRpcOperation GiftServer(const char *method, const char *label)
{
    TRpcOperation op = Row(TJsonCallerKind::Channel, method, label, std::nullopt, std::nullopt);
    op.Channel = kGiftCardChannel;
    // This call's own path and a plain body; the shared caller keeps its settings.
    op.Adjust = [](TJsonCallerSettings &s) {
        s.Path = kGiftCardPath;
        s.GzipRequest = false;
    };
    return op;
}

// The row shared by the farm-market, partner and tenant card calls. A changed limit here reaches
// the debits and the reads alike; MvkdRefund has its own row with 30000.
TRpcOperation Card(const char *method, const char *label)
{
    return Row(TJsonCallerKind::Main, method, label, 58000, 10000);
}

//! The reply's result for the log: the card's number and id and its holder's phone keep their
//! last four characters.
std::string GiftReplyForLog(const TJsonValue &result)
{
    // A copy, because the masking overwrites members and GetCardInfo still parses the real card
    // from the same result afterwards.
    TJsonValue shown = result;
    // The contains tests come first because operator[] on a non-const JSON object adds a missing
    // key as null, and the log would then show members the server did not send.
    if (shown.contains("data") && shown["data"].is_object())
        for (const char *key : {"number", "id", "phone", "mobile"})
            if (shown["data"].contains(key) && shown["data"][key].is_string())
                shown["data"][key] = core::MaskPaymentCode(shown["data"][key].get<std::string>());
    // Compact, on one line. The replace handler swaps invalid UTF-8 for a replacement character;
    // the default handler would throw, and a mere log line would then fail a debit the server has
    // already answered.
    return shown.dump(-1, ' ', false, TJsonValue::error_handler_t::replace);
}

//! The gift-card server's status and message; the reply's result must be an object.
std::pair<std::string, std::string> GiftStatus(const IJsonRpcResult &r)
{
    // The null test must stay ahead of is_object, which dereferences the pointer. A result that is
    // missing or not an object raises a plain core::Exception, not ERpcRefused, since the server
    // gave no status to call a refusal.
    const TJsonValue *result = r.GetResult();
    if (json::IsNil(result) || !result->is_object())
        throw core::Exception("礼品卡服务器应答无结果");
    // Logged before the caller judges the status, so refused replies reach the debug log too.
    core::LogDebug(GiftReplyForLog(*result));
    return {json::ReadText(json::Member(result, "status")), json::ReadText(json::Member(result, "message"))};
}

//! The consumption's members the card systems read, with the server's class hint.
class TCardSystems final : public ICardSystems
{
public:
    TCardSystems(IJsonCallerProvider &provider, std::string signKey, const core::IClock &clock)
        : m_provider(provider)
        , m_signKey(std::move(signKey))
        , m_clock(clock)
    {}

    void SaveGiftCardConsume(const std::string &, const TGiftCardConsumeSave &consume) override
    {
        // A static row is built once, on the first call, and reused by later ones. It must hold
        // only fixed values: a call argument placed in it would keep the first call's value from
        // then on.
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "CustomerRPC.saveGiftCardConsume",
                                            "saveGiftCardConsume RPC ERROR：", 58000, 10000);
        // The empty reader drops the result, so the caller learns of a failure only through an
        // exception.
        RunRpcOperation(m_provider, op, TRpcParams().Value(consume.ToJson()), [](const IJsonRpcResult &) {});
    }

    // Keeps "no answer" apart from "no payments": a null result gives nullopt, a result without an
    // array of items gives 0, and a list of two gives 2. A caller that treats nullopt as 0 loses
    // that difference.
    std::optional<int> FindGiftCardConsumes(const std::string &,
                                            const std::string &paymentNo,
                                            const std::string &orderNo) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "CustomerRPC.findGiftCardConsumes",
                                            "findGiftCardConsumes RPC ERROR：", 10000, 10000);
        return RunRpc<std::optional<int>>(
            m_provider, op, TRpcParams().Text(paymentNo).Text(orderNo),
            [](const IJsonRpcResult &r) -> std::optional<int> {
                const TJsonValue *result = r.GetResult();
                if (json::IsNil(result))
                    return std::nullopt;
                const TJsonValue *items = json::ListItems(result);
                return items && items->is_array() ? static_cast<int>(items->size()) : 0;
            });
    }

    // Returns null when the server reports success but "data" is missing or is not an object;
    // other statuses raise.
    std::unique_ptr<TGiftCardJson> GetCardInfo(const std::string &bookCode, int branchNum,
                                               const std::string &payCode) override
    {
        static const TRpcOperation op = GiftServer("getCardInfo", "getCardInfo RPC ERROR：");
        // Taken once and used for both the parameter and the sign. A second reading of the clock
        // could fall in the next second and break the match.
        const std::string stamp = Stamp();
        // For book code "B1", branch 3, pay code "P9" and stamp S the signed text is "B1&3&P9&S&"
        // followed directly by the key. The fields stand in the order in which they are sent.
        const std::string sign =
            core::StrToMd5(core::Format("%s&%d&%s&%s&", bookCode, branchNum, payCode, stamp) + m_signKey);
        std::unique_ptr<TGiftCardJson> card;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(payCode).Text(stamp).Text(sign),
                        [&](const IJsonRpcResult &r) {
                            // Called for its check and its log line; the returned pair is not
                            // needed. The check also guarantees an object, so FromJson below
                            // cannot return null and reply->Status can be read without a test.
                            GiftStatus(r);
                            auto reply = TGiftResponseJson::FromJson(r.GetResult());
                            if (reply->Status != "success")
                                throw core::Exception(
                                    core::Format("礼品卡付款码读取失败%s: %s", reply->Status, reply->Message));
                            card = std::move(reply->Data);
                        });
        return card;
    }

    // Sends the balance as a signed value, which Cancel leaves out.
    void Withdrawal(const model::TCardConsume &c) override
    {
        static const TRpcOperation op = GiftServer("withdrawal", "withdrawal RPC ERROR：");
        RunRpcOperation(m_provider, op, SignedRequest(c, true), [](const IJsonRpcResult &r) {
            const auto [status, message] = GiftStatus(r);
            // Tested before the general status check, which would otherwise raise. When a debit is
            // sent again after its first reply was lost, "repeat" ends the call normally with just
            // a warning in the log.
            if (status == "repeat") {
                core::LogWarn("礼品卡扣款重复：" + message);
                return;
            }
            // the server's own status is its answer: a refusal, never a lost reply
            if (status != "success")
                throw ERpcRefused(core::Format("礼品卡扣款失败%s: %s", status, message));
        });
    }

    // Only "success" passes here; "repeat" has no branch of its own as in Withdrawal and raises
    // like other statuses.
    void Cancel(const model::TCardConsume &c) override
    {
        static const TRpcOperation op = GiftServer("cancel", "cancel RPC ERROR：");
        RunRpcOperation(m_provider, op, SignedRequest(c, false), [](const IJsonRpcResult &r) {
            const auto [status, message] = GiftStatus(r);
            if (status != "success")
                throw ERpcRefused(core::Format("礼品卡撤销扣款失败%s: %s", status, message));
        });
    }

    void CrmCardConsume(const std::string &bookCode, const std::string &, const model::TCardConsume &consume) override
    {
        static const TRpcOperation op = Card("CustomerRPC.crmCardConsume", "crmCardConsume RPC ERROR：");
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(json::TCardConsumeJson::ToJson(consume, true)),
                        [](const IJsonRpcResult &) {});
    }

    // Nine values in a fixed order, with the account number between the memo and the order number.
    // The amount goes as a number, not as the two-decimal text of the gift-card server.
    double VrnCardConsume(const TVrnCardCall &call, const std::string &accountNo, double amount) override
    {
        static const TRpcOperation op = Card("CustomRPC.vrnCardConsume", "VrnCardConsume RPC ERROR：");
        return RunRpc<double>(m_provider, op,
                              TRpcParams()
                                  .Text(call.BookCode)
                                  .Text(call.ShopNo)
                                  .Text(call.BranchName)
                                  .Text(call.PosNo)
                                  .Text(call.Operator)
                                  .Text(call.PaymentMemo)
                                  .Text(accountNo)
                                  .Text(call.OrderNo)
                                  .Number(amount),
                              [](const IJsonRpcResult &r) {
                                  // Checks the partner's code first, so "debitLeft" is read only
                                  // from an accepted debit.
                                  const TJsonValue *result = VrnAnswer(r);
                                  return json::ReadDouble(json::Member(result, "debitLeft"));
                              });
    }

    void MvkdRefund(const std::string &bookCode, const std::string &orderNo) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Sync, "CustomRPC.mvkdRefund", "CustomerRPC.mvkdRefund RPC ERROR：", 30000, 10000);
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(orderNo), [](const IJsonRpcResult &) {});
    }

    // Sends the debit's values without account number and amount, so the order number is what ties
    // the cancel to its debit.
    void VrnCancelCardConsume(const TVrnCardCall &call) override
    {
        static const TRpcOperation op = Card("CustomRPC.vrnCancelCardConsume", "VrnCancelCardConsume RPC ERROR：");
        RunRpcOperation(m_provider, op,
                        TRpcParams()
                            .Text(call.BookCode)
                            .Text(call.ShopNo)
                            .Text(call.BranchName)
                            .Text(call.PosNo)
                            .Text(call.Operator)
                            .Text(call.PaymentMemo)
                            .Text(call.OrderNo),
                        [](const IJsonRpcResult &r) { VrnAnswer(r); });
    }

    // Does not go through VrnAnswer: a code other than "0" raises nothing here and comes back in
    // Code, so the caller has to look at it. The seven texts are sent in array order.
    std::unique_ptr<TVrnResponse> ReadVrnCard(const std::array<std::string, 7> &texts) override
    {
        static const TRpcOperation op = Card("CustomRPC.readVrnCard", "ReadVrnCard RPC ERROR：");
        TRpcParams params;
        for (const std::string &text : texts)
            params.Text(text);
        return RunRpc<std::unique_ptr<TVrnResponse>>(m_provider, op, params, [](const IJsonRpcResult &r) {
            return TVrnResponse::FromJson(r.GetResult());
        });
    }

    std::unique_ptr<model::TCustomerDTO> ReadByCrmCardPaycode(const std::string &first,
                                                              const std::string &second,
                                                              const std::string &third) override
    {
        static const TRpcOperation op = Card("CustomerRPC.readByCrmCardPaycode", "readByCrmCardPaycode RPC ERROR：");
        return CrmMember(op, TRpcParams().Text(first).Text(second).Text(third));
    }

    std::unique_ptr<model::TCustomerDTO> ReadCrmCardByCardUserNum(const std::string &first,
                                                                  const std::string &second,
                                                                  int cardUserNum) override
    {
        static const TRpcOperation op =
            Card("CustomerRPC.readCrmCardByCardUserNum", "readByCrmCardByCardUserNum RPC ERROR：");
        return CrmMember(op, TRpcParams().Text(first).Text(second).Int(cardUserNum));
    }

private:
    //! The member the result itself is; null for a null result.
    std::unique_ptr<model::TCustomerDTO> CrmMember(const TRpcOperation &op, const TRpcParams &params)
    {
        return RunRpc<std::unique_ptr<model::TCustomerDTO>>(m_provider, op, params, [](const IJsonRpcResult &r) {
            return json::TCustomerDTOJson::FromJson(r.GetResult());
        });
    }

    //! The partner's answer; anything but "code" "0" raises with its code and message.
    static const TJsonValue *VrnAnswer(const IJsonRpcResult &r)
    {
        // The returned pointer is the one the reply hands out, so use it inside the reader, while
        // the reply is at hand, and do not keep it.
        const TJsonValue *result = r.GetResult();
        if (json::IsNil(result) || !result->is_object())
            throw core::Exception("储值卡服务应答无结果");
        // Compared as text with exactly "0", so "00" would count as a refusal.
        const std::string code = json::ReadText(json::Member(result, "code"));
        // the partner's own code is its answer: a refusal, never a lost reply
        if (code != "0")
            throw ERpcRefused(core::Format("扣款失败%s: %s", code, json::ReadText(json::Member(result, "message"))));
        return result;
    }

    // Fourteen digits without separators; "nn" is the minutes because "mm" is already the month.
    std::string Stamp() const { return core::FormatDateTime("yyyymmddhhnnss", m_clock.Now()); }

    //! The gift-card server's params: the consumption's values (the balance only for a debit),
    //! the timestamp and the sign over them without the operator, the key last.
    TRpcParams SignedRequest(const model::TCardConsume &c, bool withBalance) const
    {
        // Stamp and date are each formatted once, so the parameters and the signed text carry
        // identical values.
        const std::string stamp = Stamp();
        const std::string date = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", c.ConsumeDate);
        // A consumption with printed number P, id F, book code B, branch 3, money 12.5, machine M
        // and date D starts the text as "P&F&B&3&12.50&M&D&". Each value ends with "&", so further
        // parts can simply be appended.
        std::string signText = core::Format("%s&%s&%s&%d&%s&%s&%s&", c.ConsumePrintedNum, c.ConsumeFid,
                                           c.SystemBookCode, c.BranchNum, Money(c.ConsumeMoney), c.ConsumeMachine,
                                           date);
        TRpcParams params;
        params.Text(c.ConsumePrintedNum)
            .Text(c.ConsumeFid)
            .Text(c.SystemBookCode)
            .Int(c.BranchNum)
            .Text(Money(c.ConsumeMoney))
            .Text(c.ConsumeOperator)
            .Text(c.ConsumeMachine)
            .Text(date);
        // The balance must enter both the parameters and the signed text, or neither. With 100
        // left it adds "100.00&"; a debit then has eleven parameters and a cancel ten.
        if (withBalance) {
            params.Text(Money(c.ConsumeBalance));
            signText += Money(c.ConsumeBalance) + "&";
        }
        // The stamp and the sign close the list. The sign is computed last because it covers the
        // optional balance as well.
        params.Text(stamp).Text(core::StrToMd5(signText + stamp + "&" + m_signKey));
        return params;
    }

    // The provider and the clock are references, not owned, and must outlive this object; the sign
    // key is its own string.
    IJsonCallerProvider &m_provider;
    std::string m_signKey;
    const core::IClock &m_clock;
};

} // namespace

TJsonValue TGiftCardConsumeSave::ToJson() const
{
    // Each key is set whatever its field holds, so an unfilled field does not drop its key from
    // the request.
    TJsonValue o = TJsonValue::object();
    o["shiftTableBizday"] = json::TrimText(ShiftTableBizday);
    o["cardId"] = json::TrimText(CardId);
    o["operator"] = json::TrimText(Operator);
    o["memo"] = json::TrimText(Memo);
    o["shiftTableNum"] = json::TrimText(ShiftTableNum);
    o["relationOrderNo"] = json::TrimText(RelationOrderNo);
    o["relationPaymentNo"] = json::TrimText(RelationPaymentNo);
    o["totalConsumeMoney"] = TotalConsumeMoney;
    return o;
}

std::unique_ptr<TGiftCardJson> TGiftCardJson::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object())
        return nullptr;
    auto card = std::make_unique<TGiftCardJson>();
    card->Id = json::ReadText(json::Member(value, "id"));
    card->BookCode = json::ReadText(json::Member(value, "book_code"));
    card->Number = json::ReadText(json::Member(value, "number"));
    // The server sends the balance as a text, hence ReadDouble; a direct get<double>() would throw
    // on a JSON string.
    card->Balance = json::ReadDouble(json::Member(value, "balance"));
    card->LogoUrl = json::ReadText(json::Member(value, "logo_url"));
    card->BrandName = json::ReadText(json::Member(value, "brand_name"));
    card->Title = json::ReadText(json::Member(value, "title"));
    return card;
}

std::unique_ptr<TGiftResponseJson> TGiftResponseJson::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object())
        return nullptr;
    auto reply = std::make_unique<TGiftResponseJson>();
    reply->Status = json::ReadText(json::Member(value, "status"));
    reply->Message = json::ReadText(json::Member(value, "message"));
    // Null when "data" is absent or not an object, so test Data before use even if Status reads
    // "success".
    reply->Data = TGiftCardJson::FromJson(json::Member(value, "data"));
    return reply;
}

std::unique_ptr<TGiftCardConsumeDTO> TGiftCardConsumeDTO::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object())
        return nullptr;
    auto record = std::make_unique<TGiftCardConsumeDTO>();
    // Both helpers capture the value by reference and do not test it, so they belong after the
    // null check above.
    const auto text = [&](const char *key) { return json::ReadText(json::Member(value, key)); };
    const auto number = [&](const char *key) { return json::ReadDouble(json::Member(value, key)); };
    record->ConsumeFid = text("consumeFid");
    record->ShiftTableBizday = text("shiftTableBizday");
    record->TerminalId = text("terminalId");
    record->ConsumeTime = json::ReadDate(json::Member(value, "consumeTime"));
    record->CardId = text("cardId");
    record->CustomerId = text("customerId");
    record->PaymentType = text("paymentType");
    record->Operator = text("operator");
    record->Memo = text("memo");
    record->ShiftTableNum = text("shiftTableNum");
    record->PreviousBalance = number("previousBalance");
    record->PreviousPresentBalance = number("previousPresentBalance");
    record->ActualConsumeMoney = number("actualConsumeMoney");
    record->TotalConsumeMoney = number("totalConsumeMoney");
    record->ConsumeSettlementFlag = json::ReadInt(json::Member(value, "consumeSettlementFlag"));
    return record;
}

// Items that are not objects are skipped: an object, a null and another object give two records,
// whereas FindGiftCardConsumes would count three items.
std::vector<TGiftCardConsumeDTO> TGiftCardConsumeDTO::FromJsonList(const TJsonValue *object)
{
    std::vector<TGiftCardConsumeDTO> records;
    const TJsonValue *items = json::ListItems(object);
    if (items && items->is_array())
        for (const TJsonValue &item : *items)
            if (auto record = FromJson(&item))
                records.push_back(std::move(*record));
    return records;
}

std::unique_ptr<TGiftCardConsumeDTO> TGiftCardConsumeDTO::FromResult(const TJsonValue *reply)
{
    return FromJson(json::Member(reply, "result"));
}

std::optional<std::vector<TGiftCardConsumeDTO>> TGiftCardConsumeDTO::FromResultList(const TJsonValue *reply)
{
    // A null result gives nullopt, while a result that is there but holds no array gives an empty
    // vector.
    const TJsonValue *result = json::Member(reply, "result");
    if (json::IsNil(result))
        return std::nullopt;
    return FromJsonList(result);
}

// Copies the code and message without judging them; it is VrnAnswer that turns a code into an
// exception.
std::unique_ptr<TVrnResponse> TVrnResponse::FromJson(const TJsonValue *value)
{
    if (json::IsNil(value) || !value->is_object())
        return nullptr;
    auto reply = std::make_unique<TVrnResponse>();
    const auto text = [&](const char *key) { return json::ReadText(json::Member(value, key)); };
    reply->Code = text("code");
    reply->Message = text("message");
    reply->CardNo = text("cardNo");
    reply->Balance = json::ReadDouble(json::Member(value, "balance"));
    reply->Satus = json::ReadInt(json::Member(value, "satus"));
    reply->Describe = text("describe");
    reply->Level = json::ReadInt(json::Member(value, "level"));
    reply->TransNo = text("transNo");
    reply->DebitLeft = json::ReadDouble(json::Member(value, "debitLeft"));
    reply->DebitAmt = json::ReadDouble(json::Member(value, "debitAmt"));
    return reply;
}

// The implementing class is local to its source file, so other code obtains one only through here.
// The caller owns the returned object and must keep the provider and the clock alive as long as
// it.
std::unique_ptr<ICardSystems> CoCardSystems::Create(IJsonCallerProvider &provider,
                                                    std::string giftCardSignKey,
                                                    const core::IClock &clock)
{
    return std::make_unique<TCardSystems>(provider, std::move(giftCardSignKey), clock);
}

} // namespace services::rpc
