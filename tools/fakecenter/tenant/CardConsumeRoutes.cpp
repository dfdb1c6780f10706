// The member centre's card debits and the business server's open card lines: "CardRPC.consume" books a consumption in the ledger "card"
// (kind "consume", keyed by its "consumeFid", Fen the amount, Request the record as sent with
// the centre's "consumeDate") and answers the stored record; a record number booked already is
// refused with the database's "could not execute batch", as the centre's unique key does. The
// reads answer from that ledger: by record number ("CardJsonRPC.readCardConsume"), by payment
// bill number and card user ("CardRPC.readByConsumeBillNumAndCardUserNum", the first such
// debit) and the reversal of a payment ("CardJsonRPC.readUnCardConsumeByOrderNo", a booking of
// that bill number and card user with a negative amount). Every answer carries its record in the
// result's own "result", as the member centre wraps it.
#include "fakecenter/tenant/RouteTable.h"

#include <cmath>
#include <optional>
#include <string>

namespace fakecenter::routes {

namespace card_consume {

using nlohmann::json;

constexpr const char *kCardLedger = "card";
constexpr const char *kConsume = "consume";

//! The member centre's wrapping: the record in the result's own "result".
json Reply(json result)
{
    return {{"result", {{"result", std::move(result)}}}, {"id", 1}};
}

//! The first booked consumption the predicate accepts; null when none.
template <class Accept>
json FirstBooked(TenantState &tenant, Accept accept)
{
    for (const PeerLedgerEntry &entry : tenant.Ledger(kCardLedger).EntriesOf(kConsume))
        if (accept(entry.Request))
            return entry.Request;
    return nullptr;
}

} // namespace card_consume

void AddCardConsumeRoutes(std::map<std::string, Route> &routes)
{
    using namespace card_consume;
    routes["CardRPC.consume"] = [](Context &c) {
        json record = Param(c.Request, 0);
        const std::string fid = Text(At(record, "consumeFid"));
        if (fid.empty())
            throw RouteError{500, "consumeFid is empty"};
        if (!record.contains("consumeDate") || record["consumeDate"].is_null())
            record["consumeDate"] = "2024-03-01 10:00:00";
        PeerLedgerEntry entry;
        entry.Kind = kConsume;
        entry.Key = fid;
        entry.Fen = std::llround(Number(At(record, "consumeMoney")) * 100.0);
        entry.State = "booked";
        entry.Request = record;
        if (!c.Tenant.Ledger(kCardLedger).Add(std::move(entry)))
            throw RouteError{500, "org.hibernate.exception.ConstraintViolationException: could not execute batch"};
        return Reply(record);
    };
    // the business server's open card lines: the data set "unpaidPayments" (payments as the
    // converters write them), those of the branch asked
    routes["BizJsonRPC.findShiftUnPaidPayments"] = [](Context &c) {
        const long long branch = Integer(Param(c.Request, 1));
        json list = json::array();
        const json set = c.Tenant.DataSet("unpaidPayments");
        for (const json &p : set.is_array() ? set : json::array())
            if (Integer(At(p, "branchNum")) == branch)
                list.push_back(p);
        return json{{"result", {{"javaClass", "java.util.ArrayList"}, {"list", list}}}, {"id", 1}};
    };
    routes["CardJsonRPC.readCardConsume"] = [](Context &c) {
        const std::string fid = Text(Param(c.Request, 1));
        const auto found = c.Tenant.Ledger(kCardLedger).Find(kConsume, fid);
        return Reply(found ? found->Request : json(nullptr));
    };
    routes["CardRPC.readByConsumeBillNumAndCardUserNum"] = [](Context &c) {
        const std::string bill = Text(Param(c.Request, 0));
        const long long card = Integer(Param(c.Request, 1));
        return Reply(FirstBooked(c.Tenant, [&](const json &r) {
            return !bill.empty() && Text(At(r, "consumeBillNum")) == bill
                   && Integer(At(r, "consumeCustNum")) == card;
        }));
    };
    routes["CardJsonRPC.readUnCardConsumeByOrderNo"] = [](Context &c) {
        const std::string bill = Text(Param(c.Request, 1));
        const long long card = Integer(Param(c.Request, 2));
        return Reply(FirstBooked(c.Tenant, [&](const json &r) {
            return !bill.empty() && Text(At(r, "consumeBillNum")) == bill
                   && Integer(At(r, "consumeCustNum")) == card && Number(At(r, "consumeMoney")) < 0;
        }));
    };
}

} // namespace fakecenter::routes
