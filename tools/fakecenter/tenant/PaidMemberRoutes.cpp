// The member centre's paid membership over the ledger "paidMembers": a purchase is booked once
// per bill number (entry "purchase", Key the bill number, Request the purchase record as the
// centre answers it, State "paid" or "refunded"); its refund is an entry "refund" keyed by the
// purchase's uid. A purchase moves the member's "level" and "levelDeadline" (the old deadline
// while it lies ahead, else now, plus the period's days); the periods are the "categories" of
// the tenant's "customerLevels". A purchase is refunded in full, once.
#include "fakecenter/tenant/RouteTable.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

namespace fakecenter {

namespace paid_member {

using nlohmann::json;
using routes::At;
using routes::Context;
using routes::Integer;
using routes::Number;
using routes::Param;
using routes::RouteError;
using routes::Text;

// Purchases and refunds share this one ledger, so code walking the raw entries must filter by
// Kind.
inline constexpr const char *kLedger = "paidMembers";

// The outer envelope of an answer; the id is a constant 1 and is not taken from the request.
json Reply(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

// Nests the data one level deeper than Reply: a record R goes out as {"result": {"result": R},
// "id": 1}. Handlers with nothing to return use Reply(nullptr) instead, so the caller sees a null
// at the outer level.
json Wrapped(json data)
{
    return Reply({{"result", std::move(data)}});
}

// Reads the tenant's own clock, not the system's, so deadlines follow whatever time the tenant is
// set to.
long long NowMs(const TenantState &tenant)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(tenant.Now().time_since_epoch()).count();
}

json Date(long long ms)
{
    return {{"javaClass", "java.util.Date"}, {"time", ms}};
}

// Takes both forms of a date, the object that Date builds and a bare number of milliseconds.
long long MsOf(const json &date)
{
    if (date.is_object())
        return Integer(At(date, "time"));
    return Integer(date);
}

// Accepts a plain array or an object carrying it under "list". A plain array comes back as a
// reference to the argument itself, so the argument must outlive the use.
const json &Items(const json &list)
{
    return list.is_object() ? At(list, "list") : list;
}

//! The level holding the period (category) id, with the period itself; nulls when none.
std::pair<json, json> PeriodOf(const TenantState &tenant, long long categoryId)
{
    // A local copy that the references in the loops point into; the pair returned holds copies, so
    // it stays valid after this goes. The first period with the id wins.
    const json levels = tenant.DataSet("customerLevels");
    if (levels.is_array())
        for (const json &level : levels) {
            const json &periods = Items(At(level, "categories"));
            if (periods.is_array())
                for (const json &period : periods)
                    if (Integer(At(period, "id")) == categoryId)
                        return {level, period};
        }
    return {json(), json()};
}

//! The member of the phone, checked with the period, before anything is booked.
std::pair<json, json> Checked(Context &c, const json &request)
{
    // An empty phone matches nobody, even a member stored without one. With several members on one
    // phone the last is taken, as the loop does not stop at a hit.
    const std::string phone = Text(At(request, "phone"));
    json member;
    const json members = c.Tenant.DataSet("members");
    if (members.is_array())
        for (const json &known : members)
            if (!phone.empty() && Text(At(known, "phone")) == phone)
                member = known;
    if (member.is_null())
        throw RouteError{500, "会员不存在"};
    const std::pair<json, json> found = PeriodOf(c.Tenant, Integer(At(request, "categoryId")));
    const json &period = found.second;
    if (period.is_null())
        throw RouteError{500, "会员周期不存在"};
    if (Text(At(period, "state")) == "DISABLED")
        throw RouteError{500, "会员周期已停用"};
    // Hands back the member and the level, not the period; a caller that needs the period's days
    // looks it up again with PeriodOf.
    return {member, found.first};
}

// Looks at kind and key only, not at State, so a refunded purchase is still found by its bill
// number.
json Found(TenantState &tenant, const char *kind, const std::string &key)
{
    const auto entry = tenant.Ledger(kLedger).Find(kind, key);
    return entry ? entry->Request : json();
}

//! The purchase of a uid, with its state; null when none.
std::optional<PeerLedgerEntry> PurchaseByUid(TenantState &tenant, const std::string &uid)
{
    // Compares as text: uid 7 matches "7" but not "07".
    for (const PeerLedgerEntry &entry : tenant.Ledger(kLedger).EntriesOf("purchase"))
        if (std::to_string(Integer(At(entry.Request, "uid"))) == uid)
            return entry;
    return std::nullopt;
}

} // namespace paid_member

namespace routes {

void AddPaidMemberRoutes(std::map<std::string, Route> &r)
{
    using namespace paid_member;
    // A dry run of the purchase: the same checks and messages, nothing written. The purchase
    // repeats them itself, so it does not depend on this call coming first.
    r["CustomerRPC.checkPurchase"] = [](Context &c) {
        const json &request = Param(c.Request, 0);
        Checked(c, request);
        // A refunded purchase keeps its entry, so its bill number stays taken.
        if (c.Tenant.Ledger(kLedger).Find("purchase", Text(At(request, "billNo"))))
            throw RouteError{500, "单据已存在"};
        return Reply(nullptr);
    };
    r["CustomerRPC.purchase"] = [](Context &c) {
        const json &request = Param(c.Request, 0);
        const std::pair<json, json> checked = Checked(c, request);
        const json &member = checked.first;
        const json &level = checked.second;
        const json period = PeriodOf(c.Tenant, Integer(At(request, "categoryId"))).second;
        const std::string billNo = Text(At(request, "billNo"));
        const long long now = NowMs(c.Tenant);
        const long long old = MsOf(At(member, "levelDeadline"));
        // Time still left is kept. With now = 1000000000000, an old deadline one day ahead
        // (1000086400000) and a 30-day period, the expiry is 1002678400000, that is 31 days from
        // now; a lapsed deadline would give 30.
        const long long start = old > now ? old : now;
        const long long expiry = start + Integer(At(period, "days")) * 86400000LL;

        PeerLedgerEntry entry;
        entry.Kind = "purchase";
        entry.Key = billNo;
        entry.State = "paid";
        // Rounded, not cut: 19.99 * 100 comes out just below 1999 in floating point, and a plain
        // cast would book 1998.
        entry.Fen = std::llround(Number(At(request, "receivedAmount")) * 100);
        entry.PayType = Text(At(request, "paymentType"));
        // Carries the outcome out of the lambda, whose early return on a known bill number leaves
        // only the lambda. The test and the append sit in the same Update call, so both work on
        // the same entries.
        bool booked = false;
        c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
            for (const PeerLedgerEntry &known : entries)
                if (known.Kind == "purchase" && known.Key == billNo)
                    return;
            // The uid is the number of entries plus one, refunds included: after one purchase (uid
            // 1) and its refund the next purchase gets 3. It stays unique only as long as entries
            // are never removed from the ledger.
            entry.Request = {{"uid", static_cast<long long>(entries.size() + 1)},
                             {"billNo", billNo},
                             {"customerId", At(member, "customerId")},
                             {"categoryId", Integer(At(request, "categoryId"))},
                             {"levelId", Integer(At(level, "levelId"))},
                             {"phone", Text(At(request, "phone"))},
                             {"transactionNo", Text(At(request, "transactionNo"))},
                             {"paymentType", entry.PayType},
                             {"receivedMoney", Number(At(request, "receivedAmount"))},
                             {"refundMoney", Number(At(request, "receivedAmount"))},
                             {"billTime", Date(now)},
                             {"startTime", Date(start)},
                             {"expireTime", Date(expiry)}};
            entries.push_back(entry);
            booked = true;
        });
        if (!booked)
            throw RouteError{500, "单据已存在"};

        // Reached only once the purchase is booked, so a repeated bill number cannot extend the
        // membership twice. This is a copy; the change takes effect with SetDataSet below.
        json members = c.Tenant.DataSet("members");
        json answer;
        for (json &known : members)
            if (Text(At(known, "phone")) == Text(At(request, "phone"))) {
                known["level"] = Integer(At(level, "levelId"));
                known["levelDeadline"] = Date(expiry);
                answer = known;
                // Dropped from the answer only; the stored member keeps its paycodes.
                answer.erase("paycodes");
            }
        c.Tenant.SetDataSet("members", members);
        return Wrapped(answer);
    };
    r["CustomerRPC.readPurchaseRecord"] = [](Context &c) {
        const json found = Found(c.Tenant, "purchase", Text(Param(c.Request, 0)));
        return found.is_null() ? Reply(nullptr) : Wrapped(found);
    };
    // An unknown uid and an already refunded purchase get the same null answer; only a "paid" one
    // returns its record.
    r["CustomerRPC.checkRefundPurchase"] = [](Context &c) {
        const auto purchase = PurchaseByUid(c.Tenant, Text(Param(c.Request, 0)));
        if (!purchase || purchase->State != "paid")
            return Reply(nullptr);
        return Wrapped(purchase->Request);
    };
    r["CustomerRPC.refundPurchase"] = [](Context &c) {
        const json &request = Param(c.Request, 0);
        const std::string uid = Text(At(request, "id"));
        bool refunded = false;
        // Requiring "paid" in the search is what limits a purchase to one refund: the first call
        // flips the state, a second finds no match and ends in the error below.
        c.Tenant.Ledger(kLedger).Update([&](std::vector<PeerLedgerEntry> &entries) {
            for (PeerLedgerEntry &entry : entries)
                if (entry.Kind == "purchase" && entry.State == "paid"
                    && std::to_string(Integer(At(entry.Request, "uid"))) == uid) {
                    entry.State = "refunded";
                    PeerLedgerEntry refund;
                    refund.Kind = "refund";
                    refund.Key = uid;
                    // Links back to the purchase by its bill number, while Key holds the uid.
                    refund.Parent = entry.Key;
                    refund.State = "refunded";
                    refund.Fen = entry.Fen;
                    refund.Request = request;
                    entries.push_back(refund);
                    refunded = true;
                    // Must leave at once: push_back may reallocate the vector, which invalidates
                    // both `entry` and the running loop.
                    return;
                }
        });
        if (!refunded)
            throw RouteError{500, "付费会员记录不存在或已退款"};
        return Reply(nullptr);
    };
    // Lists the customer's purchases that are still "paid"; refunded ones are left out, and no
    // match gives an empty list, not null.
    r["CustomerRPC.findPurchaseRecords"] = [](Context &c) {
        const std::string customerId = Text(At(Param(c.Request, 0), "customerId"));
        json list = json::array();
        for (const PeerLedgerEntry &entry : c.Tenant.Ledger(kLedger).EntriesOf("purchase"))
            if (entry.State == "paid" && std::to_string(Integer(At(entry.Request, "customerId"))) == customerId)
                list.push_back(entry.Request);
        return Wrapped({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
}

} // namespace routes

} // namespace fakecenter
