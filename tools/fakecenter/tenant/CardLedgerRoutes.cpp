// The member centre's "CardRPC" methods over the card ledger of CardLedger.h: deposits and card
// payments booked against the card's balance (a payment above the balance is refused, and so is
// a second deposit or payment under a number already booked), their
// read-backs by number, the card's history lists, losses, renewals, replacements, issue and
// initialisation, password, storage and data changes, the loss days (the whole days since the
// card's last loss, or the data set "cardLossDays") and new printed numbers ("8800" and a serial).
#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/tenant/RouteTable.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace fakecenter {

namespace card_ledger {

using nlohmann::json;
using routes::Context;
using routes::At;
using routes::Integer;
using routes::Text;
using routes::RouteError;

json Envelope(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

//! The member centre's wrapping: the data in the result's own "result".
json Inner(json data)
{
    return Envelope({{"result", std::move(data)}});
}

long long ToFen(double yuan)
{
    return std::llround(yuan * 100);
}

json DateNow(const TenantState &tenant)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(tenant.Now().time_since_epoch()).count();
    return {{"javaClass", "java.util.Date"}, {"time", ms}};
}

PeerLedger &LedgerOf(TenantState &tenant)
{
    return tenant.Ledger(cards::kCardLedger);
}

//! Whether a booking is the card's: booked against it, or naming it in its record.
bool OfCard(const PeerLedgerEntry &entry, const std::string &num)
{
    return entry.Parent == num
           || (entry.Parent.empty() && std::to_string(routes::Integer(routes::At(entry.Request, "consumeCustNum"))) == num);
}

std::optional<PeerLedgerEntry> CardEntry(TenantState &tenant, long long num)
{
    return LedgerOf(tenant).Find("cardUser", std::to_string(num));
}

//! What the card's bookings of a kind moved, in fen (a refund books a negative payment).
long long BookedFen(TenantState &tenant, const std::string &kind, const std::string &num)
{
    long long fen = 0;
    for (const PeerLedgerEntry &entry : LedgerOf(tenant).EntriesOf(kind))
        if (entry.Parent == num)
            fen += entry.Fen;
    return fen;
}

//! The card with its purse as its bookings leave it: the balance, and the totals its payments
//! and deposits add up to.
json CardJson(TenantState &tenant, const PeerLedgerEntry &entry)
{
    json card = entry.Request;
    card["cardUserNum"] = std::stoll(entry.Key);
    card["cardBalance"] = {{"cardBalanceMoney", entry.Fen / 100.0},
                           {"cardBalanceTotalConsume", -BookedFen(tenant, "consume", entry.Key) / 100.0},
                           {"cardBalanceTotalDeposit", BookedFen(tenant, "deposit", entry.Key) / 100.0}};
    return card;
}

//! Books money on a card and the record beside it in one step; the record as held, with the
//! card's balance before the booking under `balanceKey`.
json Book(TenantState &tenant,
          const std::string &kind,
          long long num,
          json record,
          long long deltaFen,
          const char *balanceKey,
          const char *countKey,
          const char *dateKey)
{
    json held;
    bool known = false;
    bool covered = true;
    LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        for (PeerLedgerEntry &entry : entries) {
            if (entry.Kind != "cardUser" || entry.Key != std::to_string(num))
                continue;
            known = true;
            if (entry.Fen + deltaFen < 0) {
                covered = false;
                return;
            }
            // the record keeps the balance before it, as the centre's deposits and
            // consumptions do ("存款前余额", "消费前余额")
            record[balanceKey] = entry.Fen / 100.0;
            entry.Fen += deltaFen;
            entry.Request[countKey] = routes::Integer(routes::At(entry.Request, countKey)) + 1;
            if (!record.contains(dateKey) || record[dateKey].is_null())
                record[dateKey] = DateNow(tenant);
            held = record;
            PeerLedgerEntry booking;
            booking.Kind = kind;
            booking.Key = routes::Text(routes::At(record, kind == "deposit" ? "depositFid" : "consumeFid"));
            booking.Fen = deltaFen;
            booking.State = "booked";
            booking.Request = record;
            booking.Parent = std::to_string(num);
            entries.push_back(std::move(booking));
            return;
        }
    });
    if (!known)
        throw RouteError{500, "会员卡不存在"};
    if (!covered)
        throw RouteError{500, "卡余额不足"};
    return held;
}

//! The newest booking of a kind and number, or null.
json Latest(TenantState &tenant, const std::string &kind, const std::string &key)
{
    json found;
    for (const PeerLedgerEntry &entry : LedgerOf(tenant).EntriesOf(kind))
        if (entry.Key == key)
            found = entry.Request;
    return found;
}

json History(TenantState &tenant, const std::string &kind, long long num)
{
    json list = json::array();
    for (const PeerLedgerEntry &entry : LedgerOf(tenant).EntriesOf(kind))
        if (entry.Parent == std::to_string(num))
            list.push_back(entry.Request);
    return {{"javaClass", "java.util.ArrayList"}, {"list", list}};
}

void Keep(TenantState &tenant, const std::string &kind, const std::string &key, long long num, json record)
{
    LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        PeerLedgerEntry entry;
        entry.Kind = kind;
        entry.Key = key;
        entry.State = "booked";
        entry.Request = std::move(record);
        entry.Parent = std::to_string(num);
        entries.push_back(std::move(entry));
    });
}

//! Changes a card's stored object; false for an unknown card.
bool ChangeCard(TenantState &tenant, long long num, const std::function<void(PeerLedgerEntry &)> &change)
{
    bool known = false;
    LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        for (PeerLedgerEntry &entry : entries)
            if (entry.Kind == "cardUser" && entry.Key == std::to_string(num)) {
                change(entry);
                known = true;
                return;
            }
    });
    return known;
}

void SetState(PeerLedgerEntry &entry, int code, const char *name)
{
    entry.State = name;
    entry.Request["state"] = {{"stateCode", code}, {"stateName", name}};
}

//! An issued or initialised card joins the ledger with no money on it.
json Issue(TenantState &tenant, json card)
{
    long long num = routes::Integer(routes::At(card, "cardUserNum"));
    if (num == 0) {
        num = 900000 + static_cast<long long>(LedgerOf(tenant).Count("cardUser")) + 1;
        card["cardUserNum"] = num;
    }
    if (!CardEntry(tenant, num))
        cards::AddCard(tenant, card, 0);
    return CardJson(tenant, *CardEntry(tenant, num));
}

} // namespace card_ledger

namespace cl = card_ledger;

namespace cards {

void AddCard(TenantState &tenant, nlohmann::json card, double balance)
{
    const std::string key = std::to_string(routes::Integer(routes::At(card, "cardUserNum")));
    card.erase("cardBalance");
    cl::LedgerOf(tenant).Update([&](std::vector<PeerLedgerEntry> &entries) {
        std::erase_if(entries, [&](const PeerLedgerEntry &e) { return e.Kind == "cardUser" && e.Key == key; });
        PeerLedgerEntry entry;
        entry.Kind = "cardUser";
        entry.Key = key;
        entry.Fen = cl::ToFen(balance);
        entry.State = routes::Text(routes::At(routes::At(card, "state"), "stateName"));
        entry.Request = std::move(card);
        entries.push_back(std::move(entry));
    });
}

double Balance(TenantState &tenant, long long cardUserNum)
{
    const auto entry = card_ledger::CardEntry(tenant, cardUserNum);
    return entry ? entry->Fen / 100.0 : 0;
}

nlohmann::json Card(TenantState &tenant, long long cardUserNum)
{
    const auto entry = card_ledger::CardEntry(tenant, cardUserNum);
    return entry ? card_ledger::CardJson(tenant, *entry) : nlohmann::json();
}

} // namespace cards

namespace routes {

void AddCardLedgerRoutes(std::map<std::string, Route> &r)
{
    using nlohmann::json;
    // A deposit number is the key of the centre's deposits, as a consumption number is of its
    // consumptions: booked once, a second one under the same number is refused by its database
    // (unless the centre books repeated numbers: then it lands on the card again).
    r["CardRPC.deposit"] = [](Context &c) {
        const json &deposit = Param(c.Request, 0);
        const std::string fid = Text(At(deposit, "depositFid"));
        if (!fid.empty() && !c.BooksRepeatedNumbers && cl::LedgerOf(c.Tenant).Find("deposit", fid))
            throw RouteError{500, "org.hibernate.exception.ConstraintViolationException: could not execute batch"};
        const double money = Number(At(deposit, "depositMoney"));
        return cl::Inner(cl::Book(c.Tenant, "deposit", Integer(At(deposit, "depositCustNum")), deposit, cl::ToFen(money),
                          "depositBalance", "cardUserDepositCount", "depositDate"));
    };
    // A consumption number is the centre's unique key: booked once, a second one is refused as
    // its database does (unless the centre books repeated numbers). A card the ledger holds pays from its balance; a consumption of a card
    // the ledger does not hold is booked as it came (the debit tests keep no card balances).
    r["CardRPC.consume"] = [](Context &c) {
        json consume = Param(c.Request, 0);
        const std::string fid = Text(At(consume, "consumeFid"));
        if (fid.empty())
            throw RouteError{500, "consumeFid is empty"};
        if (!c.BooksRepeatedNumbers && cl::LedgerOf(c.Tenant).Find("consume", fid))
            throw RouteError{500, "org.hibernate.exception.ConstraintViolationException: could not execute batch"};
        const double money = Number(At(consume, "consumeMoney"));
        const long long num = Integer(At(consume, "consumeCustNum"));
        if (cl::CardEntry(c.Tenant, num))
            return cl::Inner(cl::Book(c.Tenant, "consume", num, consume, -cl::ToFen(money), "consumeBalance",
                                      "cardUserConsumeCount", "consumeDate"));
        if (!consume.contains("consumeDate") || consume["consumeDate"].is_null())
            consume["consumeDate"] = cl::DateNow(c.Tenant);
        PeerLedgerEntry entry;
        entry.Kind = "consume";
        entry.Key = fid;
        entry.Fen = -cl::ToFen(money);
        entry.State = "booked";
        entry.Request = consume;
        entry.Parent = std::to_string(num);
        cl::LedgerOf(c.Tenant).Add(std::move(entry));
        return cl::Inner(consume);
    };
    r["CardRPC.readDeposit"] = [](Context &c) {
        const json found = cl::Latest(c.Tenant, "deposit", Text(Param(c.Request, 0)));
        return found.is_null() ? cl::Envelope(nullptr) : cl::Inner(found);
    };
    r["CardRPC.readByConsumeBillNumAndCardUserNum"] = [](Context &c) {
        const std::string bill = Text(Param(c.Request, 0));
        const std::string num = std::to_string(Integer(Param(c.Request, 1)));
        // the first debit of that bill by that card (a booking put straight into the ledger
        // names its card in the record only)
        for (const PeerLedgerEntry &entry : cl::LedgerOf(c.Tenant).EntriesOf("consume"))
            if (cl::OfCard(entry, num) && !bill.empty() && Text(At(entry.Request, "consumeBillNum")) == bill)
                return cl::Inner(entry.Request);
        return cl::Envelope(nullptr);
    };
    const auto history = [](const char *kind) {
        return [kind](Context &c) { return cl::Inner(cl::History(c.Tenant, kind, Integer(Param(c.Request, 0)))); };
    };
    r["CardRPC.findCardConsumeByCardUserNum"] = history("consume");
    r["CardRPC.findDepositByCardUserNum"] = history("deposit");
    r["CardRPC.findReplaceCardByCardUserNum"] = history("replace");
    r["CardRPC.findCardLossByCardUserNum"] = history("loss");
    r["CardRPC.findCardLogByCardUserNum"] = history("log");
    r["CardRPC.findRelatCardByCardUserNum"] = history("relat");

    // A loss and its cancellation come back as the result object itself. A card's state is a bit
    // set (1 initialised, 2 enabled, 4 lost): a lost card is 7, a card in use again 3.
    const auto loss = [](const char *kind, int code, const char *state) {
        return [kind, code, state](Context &c) {
            json record = Param(c.Request, 0);
            const long long num = Integer(At(record, "cardUserNum"));
            if (!cl::ChangeCard(c.Tenant, num, [&](PeerLedgerEntry &e) { cl::SetState(e, code, state); }))
                throw RouteError{500, "会员卡不存在"};
            if (At(record, "cardLossOperateTime").is_null())
                record["cardLossOperateTime"] = cl::DateNow(c.Tenant);
            cl::Keep(c.Tenant, kind, Text(At(record, "cardLossFid")), num, record);
            return cl::Envelope(record);
        };
    };
    r["CardRPC.loss"] = loss("loss", 7, "初始化|启用|挂失");
    r["CardRPC.unloss"] = loss("unloss", 3, "初始化|启用");
    r["CardRPC.replace"] = [](Context &c) {
        json record = Param(c.Request, 0);
        const long long num = Integer(At(record, "replaceCardCustNum"));
        if (!cl::ChangeCard(c.Tenant, num, [&](PeerLedgerEntry &e) {
                e.Request["cardUserPrintedNum"] = At(record, "replaceCardNewPrintedNum");
                e.Request["cardUserPhysicalNum"] = At(record, "replaceCardNewPhysicalNum");
                // the new card is the one in use: a lost card's replacement is no longer lost
                cl::SetState(e, 3, "初始化|启用");
            }))
            throw RouteError{500, "会员卡不存在"};
        cl::Keep(c.Tenant, "replace", Text(At(record, "replaceCardFid")), num, record);
        return cl::Inner(record);
    };
    r["CardRPC.relat"] = [](Context &c) {
        json record = Param(c.Request, 0);
        const long long num = Integer(At(record, "relatCardCustNum"));
        if (!cl::ChangeCard(c.Tenant, num, [&](PeerLedgerEntry &e) {
                e.Request["cardUserDeadline"] = At(record, "relatCardNewDeadline");
            }))
            throw RouteError{500, "会员卡不存在"};
        cl::Keep(c.Tenant, "relat", Text(At(record, "relatCardFid")), num, record);
        return cl::Inner(record);
    };
    r["CardRPC.changePasswd"] = [](Context &c) {
        const json &change = Param(c.Request, 0);
        const bool known = cl::ChangeCard(c.Tenant, Integer(At(change, "cardUserNum")), [&](PeerLedgerEntry &e) {
            e.Request["cardUserPassword"] = At(change, "password");
        });
        return known ? cl::Envelope(true) : cl::Envelope(nullptr);
    };
    r["CardRPC.updateStorage"] = [](Context &c) {
        const json &change = Param(c.Request, 0);
        const bool known = cl::ChangeCard(c.Tenant, Integer(At(change, "cardUserNum")), [&](PeerLedgerEntry &e) {
            e.Request["cardUserStorage"] = At(change, "cardStorage");
        });
        return cl::Inner(known);
    };
    r["CardRPC.updateInfo"] = [](Context &c) {
        const json &card = At(Param(c.Request, 0), "cardUserDTO");
        const long long num = Integer(At(card, "cardUserNum"));
        if (!cl::ChangeCard(c.Tenant, num, [&](PeerLedgerEntry &e) {
                for (const auto &[key, value] : card.items())
                    if (key != "cardBalance" && key != "javaClass")
                        e.Request[key] = value;
            }))
            throw RouteError{500, "会员卡不存在"};
        return cl::Inner(cards::Card(c.Tenant, num));
    };
    r["CardRPC.revoke"] = [](Context &c) {
        const long long num = Integer(At(Param(c.Request, 0), "cardUserNum"));
        if (!cl::ChangeCard(c.Tenant, num, [](PeerLedgerEntry &e) { cl::SetState(e, 8, "回收"); }))
            throw RouteError{500, "会员卡不存在"};
        return cl::Inner(cards::Card(c.Tenant, num));
    };
    // The whole days since the card's last loss, as a centre counts them (0 for a card never
    // lost, or lost today); the data set "cardLossDays" puts a fixed answer in their place.
    r["CardRPC.getCardLossDay"] = [](Context &c) {
        const json days = c.Tenant.DataSet("cardLossDays");
        if (days.is_number())
            return cl::Inner(days);
        const std::string num = std::to_string(Integer(Param(c.Request, 0)));
        long long lostAt = -1;
        for (const PeerLedgerEntry &entry : cl::LedgerOf(c.Tenant).EntriesOf("loss"))
            if (entry.Parent == num)
                lostAt = Integer(At(At(entry.Request, "cardLossOperateTime"), "time"));
        if (lostAt <= 0)
            return cl::Inner(json(0));
        const long long now =
            std::chrono::duration_cast<std::chrono::milliseconds>(c.Tenant.Now().time_since_epoch()).count();
        return cl::Inner(json(std::max(0LL, (now - lostAt) / (24LL * 3600 * 1000))));
    };
    r["CardRPC.generatePrintedNum"] = [](Context &c) {
        const std::size_t serial = cl::LedgerOf(c.Tenant).Count("printedNum") + 1;
        const std::string printed = "8800" + std::to_string(100000 + serial);
        cl::LedgerOf(c.Tenant).Add({"printedNum", printed, 0, "issued", json(), "", "", ""});
        return cl::Inner(printed);
    };
    // A member's point change is taken as it comes: the ledger "clientPoints" books it as a
    // "movement" under its reference bill number (the points' magnitude in hundredths), the
    // member's points it took or gave; the centre keeps no check of that number, so one sent twice
    // is booked twice.
    r["CardJsonRPC.saveClientPointV2"] = [](Context &c) {
        const json &movement = Param(c.Request, 1);
        PeerLedgerEntry entry;
        entry.Kind = "movement";
        entry.Key = Text(At(movement, "clientPointRefBillNo"));
        entry.Fen = std::llabs(std::llround(routes::Number(At(movement, "clientPointBalance")) * 100));
        entry.State = "booked";
        entry.Request = movement;
        c.Tenant.Ledger("clientPoints").Update([&](std::vector<PeerLedgerEntry> &entries) { entries.push_back(entry); });
        return cl::Envelope(movement);
    };

    // The card service's reads and saves, answered with the result itself.
    const auto cardsWhere = [](TenantState &tenant, const std::function<bool(const json &)> &keep) {
        json list = json::array();
        for (const PeerLedgerEntry &entry : cl::LedgerOf(tenant).EntriesOf("cardUser")) {
            const json card = cl::CardJson(tenant, entry);
            if (keep(card))
                list.push_back(card);
        }
        return list;
    };
    r["CardJsonRPC.findBlurCardByPrintedNum"] = [cardsWhere](Context &c) {
        const std::string part = Text(Param(c.Request, 1));
        return cl::Envelope({{"javaClass", "java.util.ArrayList"},
                             {"list", cardsWhere(c.Tenant, [&](const json &card) {
                                  return Text(At(card, "cardUserPrintedNum")).find(part) != std::string::npos;
                              })}});
    };
    r["CardJsonRPC.findCardByOpenId"] = [cardsWhere](Context &c) {
        const std::string openId = Text(Param(c.Request, 1));
        const json found =
            cardsWhere(c.Tenant, [&](const json &card) { return Text(At(card, "cardUserOpenId")) == openId; });
        return cl::Envelope(found.empty() ? json() : found.front());
    };
    // SMS codes sent are kept as "smsCodes" ({"code", "phone"}).
    r["SmsSendRPC.sendCode"] = [](Context &c) {
        c.Tenant.AddRecords("smsCodes",
                            json::array({{{"code", Param(c.Request, 0)}, {"phone", Param(c.Request, 1)}}}));
        return cl::Envelope(nullptr);
    };
    // Points turned into stored value: the point record joins "consumePoints" and the deposit is
    // booked on the card (kept as it came for a card the ledger does not hold), so that the
    // deposit's read-back finds it.
    r["CardJsonRPC.consumePointToDepositV2"] = [](Context &c) {
        const json &point = Param(c.Request, 1);
        const json &deposit = Param(c.Request, 2);
        const long long num = Integer(At(deposit, "depositCustNum"));
        const long long fen = cl::ToFen(Number(At(deposit, "depositMoney")));
        if (cl::CardEntry(c.Tenant, num)) {
            (void)cl::Book(c.Tenant, "deposit", num, deposit, fen, "depositBalance", "cardUserDepositCount",
                           "depositDate");
        } else {
            PeerLedgerEntry entry;
            entry.Kind = "deposit";
            entry.Key = Text(At(deposit, "depositFid"));
            entry.Fen = fen;
            entry.State = "booked";
            entry.Request = deposit;
            entry.Parent = std::to_string(num);
            cl::LedgerOf(c.Tenant).Add(std::move(entry));
        }
        c.Tenant.AddRecords("consumePoints", json::array({point}));
        return cl::Envelope(point);
    };
    // Pre-exchanges are kept as "preConsumePoints" (numbered "PC<n>" when sent without a
    // number); a card's open ones are listed, and a pick-up keeps its record as
    // "auditedPreConsumePoints".
    r["CardJsonRPC.savePreConsumePoint"] = [](Context &c) {
        json point = Param(c.Request, 1);
        if (Text(At(point, "consumePointFid")).empty()) {
            const json kept = c.Tenant.DataSet("preConsumePoints");
            point["consumePointFid"] = "PC" + std::to_string((kept.is_array() ? kept.size() : 0) + 1);
        }
        c.Tenant.AddRecords("preConsumePoints", json::array({point}));
        return cl::Envelope(point);
    };
    r["CardJsonRPC.findPreConsumePoints"] = [](Context &c) {
        const long long num = Integer(Param(c.Request, 2));
        const json kept = c.Tenant.DataSet("preConsumePoints");
        const json audited = c.Tenant.DataSet("auditedPreConsumePoints");
        const auto picked = [&](const json &point) {
            if (audited.is_array())
                for (const json &done : audited)
                    if (Text(At(done, "consumePointFid")) == Text(At(point, "consumePointFid")))
                        return true;
            return false;
        };
        json list = json::array();
        if (kept.is_array())
            for (const json &point : kept)
                if (Integer(At(point, "consumePointCustNum")) == num && !picked(point))
                    list.push_back(point);
        return cl::Envelope({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
    r["CardJsonRPC.auditPreConsumePoint"] = [](Context &c) {
        const json &point = Param(c.Request, 1);
        c.Tenant.AddRecords("auditedPreConsumePoints", json::array({point}));
        return cl::Envelope(point);
    };
    r["CardJsonRPC.doOriCardUserV2"] = [](Context &) { return cl::Envelope(nullptr); };
    // uploaded records are kept as bookings without money, so the reads below find them
    const auto upload = [](const char *kind, const char *keyName, const char *numName) {
        return [kind, keyName, numName](Context &c) {
            const json &sent = Param(c.Request, 2);
            for (const json &record : sent.is_array() ? sent : At(sent, "list"))
                cl::Keep(c.Tenant, kind, Text(At(record, keyName)), Integer(At(record, numName)), record);
            return cl::Envelope(nullptr);
        };
    };
    r["PosSynchJsonRPC.uploadCardDeposits"] = upload("deposit", "depositFid", "depositCustNum");
    r["PosSynchJsonRPC.uploadCardConsumes"] = upload("consume", "consumeFid", "consumeCustNum");
    r["CardJsonRPC.readCardConsume"] = [](Context &c) {
        return cl::Envelope(cl::Latest(c.Tenant, "consume", Text(Param(c.Request, 1))));
    };
    r["CardJsonRPC.readUnCardConsumeByOrderNo"] = [](Context &c) {
        const std::string order = Text(Param(c.Request, 1));
        const std::string num = std::to_string(Integer(Param(c.Request, 2)));
        // the reversal (a negative booking) of that payment bill, else the card's consumption of
        // that order: a centre answers the reversal it holds whatever else the number names
        json reversal, consumption;
        for (const PeerLedgerEntry &entry : cl::LedgerOf(c.Tenant).EntriesOf("consume")) {
            if (!cl::OfCard(entry, num) || order.empty())
                continue;
            if (Text(At(entry.Request, "consumeBillNum")) == order && Number(At(entry.Request, "consumeMoney")) < 0)
                reversal = entry.Request;
            else if (Text(At(entry.Request, "consumeOrderNo")) == order)
                consumption = entry.Request;
        }
        return cl::Envelope(reversal.is_null() ? consumption : reversal);
    };
    r["BizJsonRPC.saveCardUserLog"] = [](Context &c) {
        const json &log = Param(c.Request, 1);
        const long long num = Integer(At(log, "cardUserNum"));
        cl::Keep(c.Tenant, "log", std::to_string(cl::History(c.Tenant, "log", num)["list"].size()), num, log);
        return cl::Envelope(nullptr);
    };
    // set "cardUserRegisters" and "consumePoints" (each {"<card user number or customer id>":
    // [records]}); a number without an entry has none
    const auto listed = [](const char *set) {
        return [set](Context &c) {
            const json all = c.Tenant.DataSet(set);
            const json &key = Param(c.Request, 1);
            const std::string name = key.is_string() ? key.get<std::string>() : std::to_string(Integer(key));
            const json list = all.is_object() && all.contains(name) ? all[name] : json::array();
            return cl::Envelope({{"javaClass", "java.util.ArrayList"}, {"list", list}});
        };
    };
    r["CardJsonRPC.findCardUserRegistersV2"] = listed("cardUserRegisters");
    // The card user's point records: a set keyed by card user, or the records the member centre
    // saved ("CustomerRPC.saveConsumePoints"), by their card user number; card user 0 (a member
    // without a card) has none here.
    r["CardJsonRPC.findConsumePointsV2"] = [listed](Context &c) {
        const json all = c.Tenant.DataSet("consumePoints");
        if (!all.is_array())
            return listed("consumePoints")(c);
        json list = json::array();
        const long long num = Integer(Param(c.Request, 1));
        for (const json &point : all)
            if (num != 0 && Integer(At(point, "consumePointCustNum")) == num)
                list.push_back(point);
        return cl::Envelope({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
    // A member's point records without a card: a set keyed by customer id, or the saved records
    // of card user 0 by their customer id.
    r["CardJsonRPC.findNoCardConsumePoints"] = [listed](Context &c) {
        const json all = c.Tenant.DataSet("consumePoints");
        if (!all.is_array())
            return listed("consumePoints")(c);
        json list = json::array();
        for (const json &point : all)
            if (Integer(At(point, "consumePointCustNum")) == 0 && Text(At(point, "customerId")) == Text(Param(c.Request, 1)))
                list.push_back(point);
        return cl::Envelope({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
    const auto issue = [](Context &c) { return cl::Inner(cl::Issue(c.Tenant, Param(c.Request, 0))); };
    r["CardRPC.initAndDeliver"] = issue;
    r["CardRPC.deliver"] = issue;
    r["CardRPC.batchInit"] = [](Context &c) {
        json list = json::array();
        for (const json &card : At(Param(c.Request, 0), "list"))
            list.push_back(cl::Issue(c.Tenant, card));
        return cl::Inner({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
}

} // namespace routes

} // namespace fakecenter
