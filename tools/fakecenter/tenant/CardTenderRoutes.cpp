// The member-card tenders' peers of a tenant:
//  - the partner chain's stored card on its own path ("/glacierQzqzCard/JSON-RPC"): cards in
//    the data set "qzqzCards" ({"id", "balance"}), payments and refunds booked in the ledger
//    "qzqz" (a "payment" keyed by the sale's "pos_order_no", a "refund" keyed by the refunded
//    payment's "payment_log_id" with the sale as its parent; each entry's Request holds the
//    request as "sent" and the chain's "answer"), "readPayLog" answered from that ledger,
//    "readMember" from the cards' payment codes ("code", with "phone" for a phone member);
//  - the gift-card server's card read ("getCardInfo"), its sign checked with the data set
//    "giftCardSignKey" (a text), from "giftServerCards" ({"code", "id", "book_code", "number",
//    "balance" (a text), "title", ...});
//  - the business server's copy of a changed payment ("BizJsonRPC.updatePaymentV2"), stored
//    as "payments" by its "paymentNo";
//  - the member centre's gift cards read by code or by printed number from "giftCards"
//    ({"code", "cardId", "cardPrintedNum", "verifyCode", "balance", ...}; "code" and
//    "verifyCode" are never answered).
//  - the partner card programmes on their own path ("/glacierV3Pos/JSON-RPC"): the gift
//    companies of the Yorrel programme ("commonPay", "commonRefund", "readPayLog", "readMember",
//    and "getCompany" from the data set "partnerCompanies" ({"company_id", "company_name"})),
//    the Tenwick meal card ("commonQxnPay", "commonQxnRefund", "readQxnPayLog", "readQxnMember",
//    "readQxnMemberByCardType"), the Caltor member card ("commonRwPay", "commonRwRefund",
//    "readRwPayLog") and the Douyin benefit card ("commonDyPay", "readDyMember"). Cards come from
//    "partnerCards" ({"programme": "qel"|"qxn"|"rw"|"dy", "code" (the pay code or card number),
//    "company_id" (a gift company's card), "balance"}); payments and refunds are booked in the
//    ledger "partner" (a "payment" keyed by the request's "pos_order_no", a "refund" keyed by the
//    same reference with the paid "payment_log_id" as its parent; PayType the programme; each
//    entry's Request holds the request as "sent" and the programme's "answer"), and the pay-log
//    reads answer from that ledger. A reference is paid once and refunded once.
#include "core/Codec.h"
#include "fakecenter/tenant/RouteTable.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace fakecenter::routes {

namespace card_tender {

using nlohmann::json;

constexpr const char *kQzqzLedger = "qzqz";

json Reply(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

json Records(const TenantState &tenant, const char *name)
{
    json set = tenant.DataSet(name);
    return set.is_array() ? set : json::array();
}

//! The chain card's methods share their names with other programmes: only its path answers.
void RequireQzqzPath(const Context &c)
{
    if (c.Request.Path.find("glacierQzqzCard") == std::string::npos)
        throw RouteError{-32601, "method not found: " + c.Request.RpcMethod};
}

json QzqzRefusal(const char *message)
{
    return Reply({{"code", 1}, {"message", message}});
}

json QzqzAnswer(const json &data)
{
    return Reply({{"code", 0}, {"message", ""}, {"data", data}});
}

//! Moves `delta` on the card (negative: taken). The balance before; false when the card is
//! unknown or would go below zero.
bool MoveCard(TenantState &tenant, const std::string &id, double delta, double &before)
{
    json cards = Records(tenant, "qzqzCards");
    for (json &card : cards)
        if (Text(At(card, "id")) == id) {
            before = Number(At(card, "balance"));
            if (before + delta < -0.001)
                return false;
            card["balance"] = std::round((before + delta) * 100) / 100;
            tenant.SetDataSet("qzqzCards", cards);
            return true;
        }
    return false;
}

void AddQzqzRoutes(std::map<std::string, Route> &r)
{
    r["commonPay"] = [](Context &c) {
        RequireQzqzPath(c);
        const json &sent = Param(c.Request, 0);
        const std::string key = Text(At(sent, "pos_order_no"));
        const double money = Number(At(sent, "use_money"));
        PeerLedger &ledger = c.Tenant.Ledger(kQzqzLedger);
        if (ledger.Find("payment", key))
            return QzqzRefusal("该订单已支付");
        double before = 0;
        if (!MoveCard(c.Tenant, Text(At(sent, "id")), -money, before))
            return QzqzRefusal("卡余额不足或卡不存在");
        json answer = {{"branch_num", At(sent, "branch_num")},
                       {"pay_state", 1},
                       {"use_money", money},
                       {"balance", before},
                       {"payment_log_id", "QZ" + std::to_string(ledger.Entries().size() + 1)},
                       {"shift_biz_day", At(sent, "shift_biz_day")},
                       {"sale_man", At(sent, "sale_man")},
                       {"pos_order_no", key},
                       {"refund", false}};
        PeerLedgerEntry entry;
        entry.Kind = "payment";
        entry.Key = key;
        entry.Fen = std::llround(money * 100);
        entry.State = "paid";
        entry.Request = {{"sent", sent}, {"answer", answer}};
        entry.PayType = "Zinnow储值卡";
        ledger.Add(entry);
        return QzqzAnswer(answer);
    };
    r["commonRefund"] = [](Context &c) {
        RequireQzqzPath(c);
        const json &sent = Param(c.Request, 0);
        const std::string paymentLog = Text(At(sent, "payment_log_id"));
        const double money = Number(At(sent, "use_money"));
        PeerLedger &ledger = c.Tenant.Ledger(kQzqzLedger);
        if (ledger.Find("refund", paymentLog))
            return QzqzRefusal("该支付已退款");
        bool known = false;
        for (const PeerLedgerEntry &paid : ledger.EntriesOf("payment"))
            known = known || Text(At(At(paid.Request, "answer"), "payment_log_id")) == paymentLog;
        if (!known)
            return QzqzRefusal("原支付记录不存在");
        double before = 0;
        MoveCard(c.Tenant, Text(At(sent, "id")), money, before);
        const std::string order = Text(At(sent, "pos_order_no"));
        json answer = {{"branch_num", At(sent, "branch_num")},
                       {"pay_state", 1},
                       {"use_money", money},
                       {"balance", before},
                       {"payment_log_id", "QR" + std::to_string(ledger.Entries().size() + 1)},
                       {"pos_order_no", order},
                       {"refund", true}};
        PeerLedgerEntry entry;
        entry.Kind = "refund";
        entry.Key = paymentLog;
        entry.Parent = order;
        entry.Fen = std::llround(money * 100);
        entry.State = "refunded";
        entry.Request = {{"sent", sent}, {"answer", answer}};
        entry.PayType = "Zinnow储值卡";
        ledger.Add(entry);
        return QzqzAnswer(answer);
    };
    // The latest booking of the order: its refund with "refund" true, else its payment.
    r["readPayLog"] = [](Context &c) {
        RequireQzqzPath(c);
        const json &sent = Param(c.Request, 0);
        const std::string order = Text(At(sent, "order_no"));
        const bool refund = At(sent, "refund").is_boolean() && sent["refund"].get<bool>();
        const PeerLedger &ledger = c.Tenant.Ledger(kQzqzLedger);
        const std::vector<PeerLedgerEntry> entries = ledger.EntriesOf(refund ? "refund" : "payment");
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if ((refund ? it->Parent : it->Key) == order)
                return QzqzAnswer(At(it->Request, "answer"));
        return QzqzRefusal("无支付记录");
    };
    // a payment code of the chain's members ("qzqzCards" entries with a "code"; a phone member
    // also has a "phone")
    r["readMember"] = [](Context &c) {
        RequireQzqzPath(c);
        const std::string code = Text(At(Param(c.Request, 0), "id"));
        for (const json &card : Records(c.Tenant, "qzqzCards"))
            if (!code.empty() && Text(At(card, "code")) == code)
                return QzqzAnswer({{"phone", Text(At(card, "phone"))},
                                   {"balance", Number(At(card, "balance"))},
                                   {"id", Text(At(card, "id"))}});
        return QzqzRefusal("会员不存在");
    };
}

std::string Upper(std::string text)
{
    for (char &ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

void AddGiftCardReadRoutes(std::map<std::string, Route> &r)
{
    // [tenant code, branch number, payment code, timestamp, sign]
    r["getCardInfo"] = [](Context &c) {
        const std::string book = Text(Param(c.Request, 0));
        const long long branch = Integer(Param(c.Request, 1));
        const std::string code = Text(Param(c.Request, 2));
        const std::string stamp = Text(Param(c.Request, 3));
        const json key = c.Tenant.DataSet("giftCardSignKey");
        const std::string signText = book + "&" + std::to_string(branch) + "&" + code + "&" + stamp + "&"
                                     + (key.is_string() ? key.get<std::string>() : std::string());
        if (Upper(Text(Param(c.Request, 4))) != core::StrToMd5(signText) || stamp.size() != 14)
            return Reply({{"status", "signError"}, {"message", "签名校验失败"}});
        for (const json &card : Records(c.Tenant, "giftServerCards"))
            if (Text(At(card, "code")) == code) {
                json data = card;
                data.erase("code");
                return Reply({{"status", "success"}, {"message", ""}, {"data", data}});
            }
        return Reply({{"status", "success"}, {"message", ""}});
    };
    const auto answered = [](json card) {
        card.erase("code");
        card.erase("verifyCode");
        return Reply(card);
    };
    r["CustomerRPC.readGiftCard"] = [answered](Context &c) {
        const std::string code = Text(Param(c.Request, 0));
        for (const json &card : Records(c.Tenant, "giftCards"))
            if (!code.empty() && Text(At(card, "code")) == code)
                return answered(card);
        return Reply(nullptr);
    };
    // [card id]: the card's summary, its lock included
    r["CustomerRPC.readSimpleGiftCardById"] = [answered](Context &c) {
        const long long id = Integer(Param(c.Request, 0));
        for (const json &card : Records(c.Tenant, "giftCards"))
            if (id != 0 && Integer(At(card, "cardId")) == id)
                return answered(card);
        return Reply(nullptr);
    };
    // [printed number, verification code]
    r["CustomerRPC.readGiftCardByPrintedNum"] = [answered](Context &c) {
        const std::string printed = Text(Param(c.Request, 0));
        const std::string verify = Text(Param(c.Request, 1));
        for (const json &card : Records(c.Tenant, "giftCards"))
            if (!printed.empty() && Text(At(card, "cardPrintedNum")) == printed
                && Text(At(card, "verifyCode")) == verify)
                return answered(card);
        return Reply(nullptr);
    };
}

// ---- the partner card programmes ----

constexpr const char *kPartnerLedger = "partner";

bool OnQzqzPath(const Context &c)
{
    return c.Request.Path.find("glacierQzqzCard") != std::string::npos;
}

json PartnerRefusal(const std::string &message)
{
    return Reply({{"success", false}, {"msg", message}});
}

json PartnerAnswer(const json &data)
{
    return Reply({{"success", true}, {"msg", ""}, {"data", data}});
}

//! The programme's card a request names: by pay code, else by card number ("id"); a gift
//! company's card also by its company. Its index in "partnerCards", or -1.
int PartnerCardIndex(const json &cards, const std::string &programme, const json &sent)
{
    const std::string credentials = Text(At(sent, "credentials"));
    const std::string id = Text(At(sent, "id"));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const json &card = cards[i];
        if (Text(At(card, "programme")) != programme)
            continue;
        const std::string code = Text(At(card, "code"));
        if (!credentials.empty() ? code != credentials : code != id)
            continue;
        const std::string company = Text(At(card, "company_id"));
        if (programme == "qel" && !company.empty() && company != id)
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

std::optional<PeerLedgerEntry> PartnerBooking(const PeerLedger &ledger,
                                              const std::string &kind,
                                              const std::string &programme,
                                              const std::string &reference)
{
    for (const PeerLedgerEntry &entry : ledger.EntriesOf(kind))
        if (entry.PayType == programme && entry.Key == reference)
            return entry;
    return std::nullopt;
}

json PartnerPay(Context &c, const std::string &programme)
{
    const json &sent = Param(c.Request, 0);
    const std::string reference = Text(At(sent, "pos_order_no"));
    const double money = Number(At(sent, "use_money"));
    PeerLedger &ledger = c.Tenant.Ledger(kPartnerLedger);
    if (PartnerBooking(ledger, "payment", programme, reference))
        return PartnerRefusal("该订单已支付");
    json cards = Records(c.Tenant, "partnerCards");
    const int index = PartnerCardIndex(cards, programme, sent);
    if (index < 0)
        return PartnerRefusal("卡不存在");
    const double before = Number(At(cards[index], "balance"));
    if (before + 0.001 < money)
        return PartnerRefusal("卡余额不足");
    cards[index]["balance"] = std::round((before - money) * 100) / 100;
    c.Tenant.SetDataSet("partnerCards", cards);
    json answer = {{"pos_order_no", reference},
                   {"use_money", money},
                   {"pay_state", 1},
                   {"payment_log_id", "PL" + std::to_string(ledger.Entries().size() + 1)},
                   {"balance", cards[index]["balance"]},
                   {"out_log_id", "OUT" + std::to_string(ledger.Entries().size() + 1)}};
    PeerLedgerEntry entry;
    entry.Kind = "payment";
    entry.Key = reference;
    entry.Fen = std::llround(money * 100);
    entry.State = "paid";
    entry.Request = {{"sent", sent}, {"answer", answer}, {"card", index}};
    entry.PayType = programme;
    ledger.Add(entry);
    return PartnerAnswer(answer);
}

json PartnerRefund(Context &c, const std::string &programme)
{
    const json &sent = Param(c.Request, 0);
    const std::string reference = Text(At(sent, "pos_order_no"));
    const std::string paymentLog = Text(At(sent, "payment_log_id"));
    const double money = Number(At(sent, "use_money"));
    PeerLedger &ledger = c.Tenant.Ledger(kPartnerLedger);
    std::optional<PeerLedgerEntry> paid;
    for (const PeerLedgerEntry &entry : ledger.EntriesOf("payment"))
        if (entry.PayType == programme
            && (paymentLog.empty()
                    ? entry.Key == reference
                    : Text(At(At(entry.Request, "answer"), "payment_log_id")) == paymentLog))
            paid = entry;
    if (!paid)
        return PartnerRefusal("原支付记录不存在");
    if (PartnerBooking(ledger, "refund", programme, paid->Key))
        return PartnerRefusal("该支付已退款");
    if (std::llround(money * 100) > paid->Fen)
        return PartnerRefusal("退款金额超过支付金额");
    json cards = Records(c.Tenant, "partnerCards");
    const long long index = Integer(At(paid->Request, "card"));
    if (index >= 0 && static_cast<std::size_t>(index) < cards.size()) {
        cards[index]["balance"] =
            std::round((Number(At(cards[index], "balance")) + money) * 100) / 100;
        c.Tenant.SetDataSet("partnerCards", cards);
    }
    json answer = {{"pos_order_no", paid->Key},
                   {"use_money", money},
                   {"pay_state", 1},
                   {"payment_log_id", "RL" + std::to_string(ledger.Entries().size() + 1)},
                   {"balance", 0},
                   {"out_log_id", ""}};
    PeerLedgerEntry entry;
    entry.Kind = "refund";
    entry.Key = paid->Key;
    entry.Parent = Text(At(At(paid->Request, "answer"), "payment_log_id"));
    entry.Fen = std::llround(money * 100);
    entry.State = "refunded";
    entry.Request = {{"sent", sent}, {"answer", answer}};
    entry.PayType = programme;
    ledger.Add(entry);
    return PartnerAnswer(answer);
}

//! The programme's booking of the reference: its refund with "refund" true, else its payment.
json PartnerPayLog(Context &c, const std::string &programme)
{
    const json &sent = Param(c.Request, 0);
    const bool refund = At(sent, "refund").is_boolean() && sent["refund"].get<bool>();
    const auto booked = PartnerBooking(c.Tenant.Ledger(kPartnerLedger),
                                       refund ? "refund" : "payment",
                                       programme,
                                       Text(At(sent, "order_no")));
    if (!booked)
        return PartnerRefusal("无支付记录");
    return PartnerAnswer(At(booked->Request, "answer"));
}

json PartnerMember(Context &c, const std::string &programme)
{
    const json &sent = Param(c.Request, 0);
    const json cards = Records(c.Tenant, "partnerCards");
    const int index = PartnerCardIndex(cards, programme, sent);
    if (index < 0)
        return PartnerRefusal("卡不存在");
    return PartnerAnswer(
        {{"balance", At(cards[index], "balance")}, {"card_id", At(cards[index], "code")}});
}

void AddPartnerRoutes(std::map<std::string, Route> &r)
{
    // the Yorrel gift companies share their method names with the chain card: the path decides
    const auto shared = [&r](const char *method, json (*partner)(Context &, const std::string &)) {
        Route chain = r[method];
        r[method] = [chain, partner](Context &c) {
            if (OnQzqzPath(c) && chain)
                return chain(c);
            return partner(c, "qel");
        };
    };
    shared("commonPay", PartnerPay);
    shared("commonRefund", PartnerRefund);
    shared("readPayLog", PartnerPayLog);
    shared("readMember", PartnerMember);
    const auto own = [&r](const char *method,
                          json (*partner)(Context &, const std::string &),
                          const char *programme) {
        r[method] = [partner, programme](Context &c) { return partner(c, programme); };
    };
    own("commonQxnPay", PartnerPay, "qxn");
    own("commonQxnRefund", PartnerRefund, "qxn");
    own("readQxnPayLog", PartnerPayLog, "qxn");
    own("readQxnMember", PartnerMember, "qxn");
    own("readQxnMemberByCardType", PartnerMember, "qxn");
    own("commonRwPay", PartnerPay, "rw");
    own("commonRwRefund", PartnerRefund, "rw");
    own("readRwPayLog", PartnerPayLog, "rw");
    own("commonDyPay", PartnerPay, "dy");
    own("readDyMember", PartnerMember, "dy");
    r["getCompany"] = [](Context &c) {
        return PartnerAnswer(Records(c.Tenant, "partnerCompanies"));
    };
}

} // namespace card_tender

void AddCardTenderRoutes(std::map<std::string, Route> &routes)
{
    routes["BizJsonRPC.updatePaymentV2"] = [](Context &c) {
        const nlohmann::json &payment = Param(c.Request, 1);
        c.Tenant.Store("payments", Text(At(payment, "paymentNo")), payment);
        return card_tender::Reply(nullptr);
    };
    card_tender::AddQzqzRoutes(routes);
    card_tender::AddGiftCardReadRoutes(routes);
    // after the chain card's routes: the shared method names wrap them
    card_tender::AddPartnerRoutes(routes);
}

} // namespace fakecenter::routes
