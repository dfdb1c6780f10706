// The member centre's times-card methods over the ledger of ExchangeCardLedger.h: the card
// types a till may sell and their stock, the sale of a card (a new card with the type's
// exchanges), a member's cards by phone, payment code, typed code or id, the count of a
// member's usable cards, and the uses of a card booked against its exchanges left and its
// daily count, read back by their order number.
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "fakecenter/tenant/RouteTable.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace fakecenter {

namespace exchange_ledger {

using nlohmann::json;
using routes::At;
using routes::Integer;
using routes::Number;
using routes::RouteError;
using routes::Text;

PeerLedger &LedgerOf(TenantState &tenant)
{
    return tenant.Ledger(exchange_cards::kExchangeLedger);
}

json Inner(json data)
{
    return {{"result", {{"result", std::move(data)}}}, {"id", 1}};
}

//! The methods named in the data set "exchangeNullResults" answer {"result": null}.
bool NullAnswer(const TenantState &tenant, const std::string &method)
{
    const json names = tenant.DataSet("exchangeNullResults");
    if (!names.is_array())
        return false;
    for (const json &name : names)
        if (Text(name) == method)
            return true;
    return false;
}

json NullResult()
{
    return {{"result", nullptr}, {"id", 1}};
}

json ListObject(json items)
{
    return {{"javaClass", "java.util.ArrayList"}, {"list", std::move(items)}};
}

json DateOf(std::chrono::system_clock::time_point at)
{
    return {{"javaClass", "java.util.Date"},
            {"time", std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count()}};
}

//! A card as the centre answers it: without what only names it.
json Answered(json card)
{
    card.erase("phone");
    card.erase("paycodes");
    card.erase("barcode");
    card.erase("sellPrice");
    return card;
}

//! The phone a new card of the member is named by: the member's of "members", else that of
//! another card of theirs; empty when neither knows one.
std::string MemberPhone(TenantState &tenant, const std::string &customerId)
{
    const json members = tenant.DataSet("members");
    if (members.is_array())
        for (const json &member : members) {
            const json &id = At(member, "customerId");
            if ((id.is_number() ? std::to_string(Integer(id)) : Text(id)) == customerId && !Text(At(member, "phone")).empty())
                return Text(At(member, "phone"));
        }
    for (const PeerLedgerEntry &entry : LedgerOf(tenant).EntriesOf("card"))
        if (Text(At(entry.Request, "customerId")) == customerId && !Text(At(entry.Request, "phone")).empty())
            return Text(At(entry.Request, "phone"));
    return {};
}

json TypeAnswer(const PeerLedgerEntry &entry)
{
    json type = entry.Request;
    type.erase("stock");
    return type;
}

bool NamedBy(const json &card, const std::string &phone, const std::string &paycode)
{
    if (!phone.empty())
        return Text(At(card, "phone")) == phone;
    const json &codes = At(card, "paycodes");
    if (!codes.is_array())
        return false;
    for (const json &code : codes)
        if (Text(code) == paycode)
            return true;
    return false;
}

std::optional<PeerLedgerEntry> TypeEntry(TenantState &tenant, const std::string &id)
{
    return LedgerOf(tenant).Find("cardType", id);
}

} // namespace exchange_ledger

namespace el = exchange_ledger;

namespace exchange_cards {

void AddCardType(TenantState &tenant, nlohmann::json type, long long stock)
{
    const std::string id = routes::Text(routes::At(type, "id"));
    if (stock >= 0)
        type["stock"] = stock;
    el::LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        std::erase_if(entries, [&](const PeerLedgerEntry &e) { return e.Kind == "cardType" && e.Key == id; });
        PeerLedgerEntry entry;
        entry.Kind = "cardType";
        entry.Key = id;
        entry.State = "enabled";
        entry.Request = std::move(type);
        entries.push_back(std::move(entry));
    });
}

void ChangeCardType(TenantState &tenant, const std::string &id, const nlohmann::json &changes)
{
    el::LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        for (PeerLedgerEntry &entry : entries)
            if (entry.Kind == "cardType" && entry.Key == id)
                entry.Request.update(changes);
    });
}

long long Reserved(TenantState &tenant, const std::string &typeId)
{
    const auto entry = el::TypeEntry(tenant, typeId);
    return entry ? entry->Fen : 0;
}

void AddCard(TenantState &tenant, nlohmann::json card)
{
    const std::string id = routes::Text(routes::At(card, "cardId"));
    el::LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        std::erase_if(entries, [&](const PeerLedgerEntry &e) { return e.Kind == "card" && e.Key == id; });
        PeerLedgerEntry entry;
        entry.Kind = "card";
        entry.Key = id;
        entry.State = "usable";
        entry.Request = std::move(card);
        entries.push_back(std::move(entry));
    });
}

nlohmann::json Card(TenantState &tenant, const std::string &cardId)
{
    const auto entry = el::LedgerOf(tenant).Find("card", cardId);
    return entry ? entry->Request : nlohmann::json();
}

} // namespace exchange_cards

namespace routes {

void AddExchangeCardRoutes(std::map<std::string, Route> &r)
{
    using nlohmann::json;
    r["CustomerRPC.findAllowOfflinePurchaseExchangeCardType"] = [](Context &c) {
        if (el::NullAnswer(c.Tenant, "CustomerRPC.findAllowOfflinePurchaseExchangeCardType"))
            return el::NullResult();
        json list = json::array();
        for (const PeerLedgerEntry &entry : el::LedgerOf(c.Tenant).EntriesOf("cardType"))
            list.push_back(el::TypeAnswer(entry));
        return el::Inner(el::ListObject(std::move(list)));
    };
    // A reservation (a positive count) beyond the type's stock is refused; a release gives back.
    r["ExchangeCardTypeRPC.inventoryUpdate"] = [](Context &c) {
        const json &change = Param(c.Request, 0);
        const std::string id = Text(At(change, "exchangeCardTypeId"));
        const long long count = Integer(At(change, "addCount"));
        bool known = false;
        bool covered = true;
        el::LedgerOf(c.Tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
            for (PeerLedgerEntry &entry : entries) {
                if (entry.Kind != "cardType" || entry.Key != id)
                    continue;
                known = true;
                const json &stock = At(entry.Request, "stock");
                if (count > 0 && stock.is_number() && entry.Fen + count > Integer(stock)) {
                    covered = false;
                    return;
                }
                entry.Fen += count;
                break;
            }
            if (!known)
                return;
            PeerLedgerEntry move;
            move.Kind = "inventory";
            move.Key = std::to_string(entries.size() + 1);
            move.Fen = count;
            move.State = "booked";
            move.Request = change;
            move.Parent = id;
            entries.push_back(std::move(move));
        });
        if (!known)
            throw RouteError{500, "次卡类型不存在"};
        if (!covered)
            throw RouteError{500, "次卡库存不足"};
        return el::Inner(true);
    };
    r["CustomerRPC.countEnableCard"] = [](Context &c) {
        const std::string customer = Text(At(Param(c.Request, 0), "customerId"));
        long long count = 0;
        for (const PeerLedgerEntry &entry : el::LedgerOf(c.Tenant).EntriesOf("card"))
            if (Text(At(entry.Request, "customerId")) == customer && Integer(At(entry.Request, "stateCode")) == 1)
                ++count;
        return el::Inner(count);
    };
    // A sale booked once per bill number; it makes the member a new card of the type.
    r["CustomerRPC.purchaseExchangeCard"] = [](Context &c) {
        const json &sale = Param(c.Request, 0);
        const std::string bill = Text(At(sale, "billNo"));
        const auto type = el::TypeEntry(c.Tenant, Text(At(sale, "cardTypeId")));
        if (!type)
            throw RouteError{500, "次卡类型不存在"};
        if (bill.empty() || el::LedgerOf(c.Tenant).Find("purchase", bill))
            throw RouteError{500, "次卡购买单据号重复"};
        const json &t = type->Request;
        const std::string cardId = "XC" + std::to_string(el::LedgerOf(c.Tenant).Count("card") + 1);
        json card = {{"cardId", cardId},
                     {"customerId", Text(At(sale, "customerId"))},
                     {"phone", el::MemberPhone(c.Tenant, Text(At(sale, "customerId")))},
                     {"cardTypeId", type->Key},
                     {"cardTypeName", Text(At(t, "name"))},
                     {"cardPrintedNum", "66" + std::to_string(100000 + el::LedgerOf(c.Tenant).Count("card"))},
                     {"stateCode", 1},
                     {"stateName", "可用"},
                     {"purchaseTime", el::DateOf(c.Tenant.Now())},
                     {"initTime", Integer(At(t, "exchangeTime"))},
                     {"balanceTime", Integer(At(t, "exchangeTime"))},
                     {"exchangeDayTime", 0},
                     {"dayExchangeTimeLimit", Integer(At(t, "dayExchangeTimeLimit"))},
                     {"singleExchangeMinimumTime", Integer(At(t, "singleExchangeMinimumTime"))},
                     {"sellPrice", Number(At(t, "sellPrice"))}};
        for (const char *key : {"expireTime", "itemNums", "itemGradeNums", "itemExchangeable", "itemGradeExchangeable"})
            if (t.contains(key))
                card[key] = t[key];
        PeerLedgerEntry booking;
        booking.Kind = "purchase";
        booking.Key = bill;
        booking.Fen = std::llround(Number(At(t, "sellPrice")) * 100);
        booking.State = "booked";
        booking.Request = sale;
        booking.Parent = cardId;
        if (!el::LedgerOf(c.Tenant).Add(std::move(booking)))
            throw RouteError{500, "次卡购买单据号重复"};
        exchange_cards::AddCard(c.Tenant, std::move(card));
        return el::Inner(cardId);
    };
    r["CustomerRPC.findEnableCard"] = [](Context &c) {
        if (el::NullAnswer(c.Tenant, "CustomerRPC.findEnableCard"))
            return el::NullResult();
        const json &query = Param(c.Request, 0);
        const std::string phone = Text(At(query, "phone"));
        const std::string paycode = Text(At(query, "paycode"));
        json list = json::array();
        for (const PeerLedgerEntry &entry : el::LedgerOf(c.Tenant).EntriesOf("card"))
            if (el::NamedBy(entry.Request, phone, paycode))
                list.push_back(el::Answered(entry.Request));
        return el::Inner(el::ListObject(std::move(list)));
    };
    // By the typed code (printed or physical number, or the card's barcode), else by card id.
    r["CustomerRPC.readExchangeCard"] = [](Context &c) {
        if (el::NullAnswer(c.Tenant, "CustomerRPC.readExchangeCard"))
            return el::NullResult();
        const std::string code = Text(Param(c.Request, 0));
        const std::string cardId = Text(Param(c.Request, 1));
        for (const PeerLedgerEntry &entry : el::LedgerOf(c.Tenant).EntriesOf("card")) {
            const json &card = entry.Request;
            const bool byCode = !code.empty()
                                && (Text(At(card, "cardPrintedNum")) == code || Text(At(card, "cardPhysicalNum")) == code
                                    || Text(At(card, "barcode")) == code);
            if (byCode || (code.empty() && entry.Key == cardId))
                return el::Inner(el::Answered(card));
        }
        return el::Inner(nullptr);
    };
    // A use booked once per order number against the exchanges left and the daily limit; its
    // share of the sale price is the price times the exchanges over the exchanges granted.
    r["CustomerRPC.saveExchangeCardConsume"] = [](Context &c) {
        const json &use = Param(c.Request, 0);
        const std::string order = Text(At(use, "relationOrderNo"));
        const std::string cardId = Text(At(use, "cardId"));
        const long long times = Integer(At(use, "times"));
        json record;
        std::optional<RouteError> refusal;
        el::LedgerOf(c.Tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
            PeerLedgerEntry *card = nullptr;
            for (PeerLedgerEntry &entry : entries) {
                if (entry.Kind == "consume" && entry.Key == order) {
                    refusal = RouteError{500, "次卡兑换单据重复"};
                    return;
                }
                if (entry.Kind == "card" && entry.Key == cardId)
                    card = &entry;
            }
            if (!card) {
                refusal = RouteError{500, "次卡不存在"};
                return;
            }
            json &held = card->Request;
            const long long left = Integer(At(held, "balanceTime"));
            const long long limit = Integer(At(held, "dayExchangeTimeLimit"));
            const long long today = Integer(At(held, "exchangeDayTime"));
            if (Integer(At(held, "stateCode")) != 1 || times <= 0 || times > left
                || (limit >= 0 && today + times > limit)) {
                refusal = RouteError{500, "次卡剩余次数不足"};
                return;
            }
            held["balanceTime"] = left - times;
            held["exchangeDayTime"] = today + times;
            const long long granted = Integer(At(held, "initTime"));
            const double share =
                granted > 0 ? std::round(Number(At(held, "sellPrice")) * times / granted * 100) / 100 : 0;
            record = {{"consumeFid", "XF" + std::to_string(entries.size() + 1)},
                      {"shiftTableBizday", At(use, "shiftTableBizday")},
                      {"shiftTableNum", At(use, "shiftTableNum")},
                      {"exchangeTime", el::DateOf(c.Tenant.Now())},
                      {"cardId", cardId},
                      {"customerId", At(held, "customerId")},
                      {"source", "POS"},
                      {"relationOrderNo", order},
                      {"previousBalanceTime", left},
                      {"times", times},
                      {"memo", At(use, "memo")},
                      {"sellPriceSplitMoney", share}};
            PeerLedgerEntry booking;
            booking.Kind = "consume";
            booking.Key = order;
            booking.Fen = times;
            booking.State = "booked";
            booking.Request = record;
            booking.Parent = cardId;
            entries.push_back(std::move(booking));
        });
        if (refusal)
            throw *refusal;
        return el::Inner(record);
    };
    r["CustomerRPC.findExchangeCardConsumes"] = [](Context &c) {
        if (el::NullAnswer(c.Tenant, "CustomerRPC.findExchangeCardConsumes"))
            return el::NullResult();
        const std::string key = Text(Param(c.Request, 0));
        json list = json::array();
        for (const PeerLedgerEntry &entry : el::LedgerOf(c.Tenant).EntriesOf("consume"))
            if (entry.Key == key)
                list.push_back(entry.Request);
        return el::Inner(el::ListObject(std::move(list)));
    };
}

} // namespace routes

} // namespace fakecenter
