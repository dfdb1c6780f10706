// The online-order platform as a peer of its own: the tenant's orders are the data set
// "omsOrders" (one object per order in the platform's own form, with its "order_items" and
// "all_notifies"; an order may carry "print_id", its short print code), the shared signing key
// is "key" of the set "omsParam". Every signed request is checked against that key before
// anything changes: a wrong sign is answered with code 401. The changing operations apply to
// the stored order and are booked in the tenant's ledger "oms" (kinds "verify", "modifyNum",
// "switchStore", "settlement", "pickup", "print", "deliveryNotice", "clearCount"). A settlement
// leaves the order "in_progress" with a "share_code"; a test completes it with
// CompleteOmsSettlement. The set "omsScript" scripts the next answers: each entry {"method",
// "code", "msg", "data"} (or "empty": true for a reply without a result) answers the next call
// of its method in place of the platform, and is used up (the codes 666 and 888 of a
// settlement query, a refusal, a reply of the wrong form). Answers name the platform "platform"
// of "omsParam" ("在线商城" unless set).
#include "fakecenter/tenant/RouteTable.h"

#include "core/Codec.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fakecenter::routes {

namespace oms_peer {

using nlohmann::json;

constexpr const char *kLedger = "oms";
constexpr const char *kOrders = "omsOrders";

std::mutex &OrdersMutex()
{
    static std::mutex mutex;
    return mutex;
}

json Reply(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

std::string PlatformName(const TenantState &tenant)
{
    const std::string name = Text(At(tenant.DataSet("omsParam"), "platform"));
    return name.empty() ? std::string("在线商城") : name;
}

json Answer(const TenantState &tenant, int code, const std::string &message, json data = nullptr)
{
    json result = {{"code", code}, {"msg", message}, {"platform", PlatformName(tenant)}};
    if (!data.is_null())
        result["data"] = std::move(data);
    return Reply(std::move(result));
}

std::string ParamText(const Context &c, std::size_t index)
{
    const json &value = Param(c.Request, index);
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return Text(value);
}

std::string Key(const Context &c)
{
    return Text(At(c.Tenant.DataSet("omsParam"), "key"));
}

//! The sign of the request: params [0, count) as texts, then the timestamp at `count` (or the
//! given index), the sign after it.
bool SignedRight(const Context &c, const std::vector<std::size_t> &signedParams, std::size_t timestampAt)
{
    std::string text;
    for (const std::size_t index : signedParams)
        text += ParamText(c, index) + ",";
    text += ParamText(c, timestampAt) + "," + Key(c);
    return core::StrToMd5(text) == ParamText(c, timestampAt + 1);
}

json Orders(const TenantState &tenant)
{
    json set = tenant.DataSet(kOrders);
    return set.is_array() ? set : json::array();
}

//! Runs `change` on the stored order of that id; false when there is none.
template <typename F>
bool ChangeOrder(TenantState &tenant, const std::string &id, F &&change)
{
    std::lock_guard lock(OrdersMutex());
    json orders = Orders(tenant);
    for (json &order : orders)
        if (Text(At(order, "id")) == id) {
            change(order);
            tenant.SetDataSet(kOrders, std::move(orders));
            return true;
        }
    return false;
}

json FindOrder(const TenantState &tenant, const std::string &id)
{
    for (const json &order : Orders(tenant))
        if (Text(At(order, "id")) == id)
            return order;
    return nullptr;
}

void Book(TenantState &tenant, const std::string &kind, const std::string &key, const Context &c)
{
    PeerLedger &ledger = tenant.Ledger(kLedger);
    PeerLedgerEntry entry;
    entry.Kind = kind;
    entry.Key = key + "#" + std::to_string(ledger.Count(kind) + 1);
    entry.State = "done";
    entry.Request = c.Request.Params;
    entry.Parent = key;
    ledger.Add(std::move(entry));
}

//! Seconds since the epoch of a local "yyyy-mm-dd hh:mm:ss"; -1 when it is none.
long long LocalSeconds(const std::string &text)
{
    std::tm tm{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec)
        != 6)
        return -1;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

//! The query's state against the order: 1 pick-up pending, 2 delivery pending, 4 shipped,
//! 5 picked up.
bool InState(const json &order, long long state)
{
    const long long status = Integer(At(order, "status"));
    const bool pickup = Integer(At(order, "shipping_type")) == 2;
    switch (state) {
    case 0:
        return true;
    case 1:
        return pickup && status <= 18;
    case 2:
        return !pickup && status <= 18;
    case 4:
        return status == 23;
    case 5:
        return status == 28;
    default:
        return false;
    }
}

bool ListContains(const std::string &list, const std::string &value)
{
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');)
        if (part == value)
            return true;
    return false;
}

json GetOrder(Context &c)
{
    if (!SignedRight(c, {0, 1}, 3))
        return Answer(c.Tenant, 401, "签名错误");
    const json &query = Param(c.Request, 2);
    const long long state = Integer(At(query, "state"));
    const std::string printId = Text(At(query, "print_id"));
    const std::string phone = Text(At(query, "phone"));
    const std::string displayId = Text(At(query, "display_order_id"));
    const std::string orderId = Text(At(query, "order_id"));
    const std::string platforms = Text(At(query, "platform"));
    const long long hours = Integer(At(query, "hour"));
    const long long page = std::max<long long>(1, Integer(At(query, "page")));
    const long long perPage = Integer(At(query, "per_page"));
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              c.Tenant.Now().time_since_epoch())
                              .count();
    json found = json::array();
    for (const json &order : Orders(c.Tenant)) {
        if (!InState(order, state))
            continue;
        if (!printId.empty() && Text(At(order, "print_id")) != printId)
            continue;
        if (!phone.empty() && Text(At(order, "receiver_phone")) != phone)
            continue;
        if (!displayId.empty() && Text(At(order, "display_order_id")) != displayId)
            continue;
        if (!orderId.empty() && Text(At(order, "id")) != orderId)
            continue;
        const std::string group = Text(At(order, "platform_group"));
        if (!platforms.empty() && !group.empty() && !ListContains(platforms, group))
            continue;
        if (hours > 0) {
            const long long created = LocalSeconds(Text(At(order, "created_at")));
            if (created >= 0 && (created < now - hours * 3600 || created > now))
                continue;
        }
        found.push_back(order);
    }
    json data = json::array();
    const std::size_t from = perPage > 0 ? static_cast<std::size_t>((page - 1) * perPage) : 0;
    for (std::size_t i = from; i < found.size() && (perPage <= 0 || i < from + static_cast<std::size_t>(perPage)); ++i)
        data.push_back(found[i]);
    return Answer(c.Tenant, 0, "", std::move(data));
}

//! A changing operation on one stored order: sign first, then the order, then the change.
template <typename F>
json Change(Context &c,
            const std::vector<std::size_t> &signedParams,
            std::size_t timestampAt,
            const std::string &orderId,
            const std::string &kind,
            bool asList,
            F &&change)
{
    if (!SignedRight(c, signedParams, timestampAt))
        return Answer(c.Tenant, 401, "签名错误");
    if (!ChangeOrder(c.Tenant, orderId, change))
        return Answer(c.Tenant, 404, "订单不存在");
    Book(c.Tenant, kind, orderId, c);
    json order = FindOrder(c.Tenant, orderId);
    return Answer(c.Tenant, 0, "", asList ? json::array({order}) : order);
}

json *FindItem(json &order, long long itemId)
{
    json &items = order["order_items"];
    if (!items.is_array())
        return nullptr;
    for (json &item : items)
        if (Integer(At(item, "id")) == itemId)
            return &item;
    return nullptr;
}

} // namespace oms_peer

void AddOmsPlatformRoutes(std::map<std::string, Route> &routes);

void CompleteOmsSettlement(TenantState &tenant, const std::string &orderId)
{
    oms_peer::ChangeOrder(tenant, orderId, [](nlohmann::json &order) {
        order["more_refund_less_pay_state"] = "complete";
    });
}

namespace oms_peer {

//! The next scripted answer of the method, used up; none when nothing is scripted.
std::optional<json> Scripted(Context &c)
{
    std::lock_guard lock(OrdersMutex());
    json script = c.Tenant.DataSet("omsScript");
    if (!script.is_array())
        return std::nullopt;
    for (auto it = script.begin(); it != script.end(); ++it) {
        if (Text(At(*it, "method")) != c.Request.RpcMethod)
            continue;
        const json entry = *it;
        script.erase(it);
        c.Tenant.SetDataSet("omsScript", std::move(script));
        if (At(entry, "empty").is_boolean() && entry["empty"].get<bool>())
            return Reply(nullptr);
        return Answer(c.Tenant,
                      static_cast<int>(Integer(At(entry, "code"))),
                      Text(At(entry, "msg")),
                      At(entry, "data"));
    }
    return std::nullopt;
}

Route WithScript(Route route)
{
    return [route = std::move(route)](Context &c) {
        if (auto scripted = Scripted(c))
            return *scripted;
        return route(c);
    };
}

} // namespace oms_peer

void AddOmsRoutes(std::map<std::string, Route> &routes)
{
    using namespace oms_peer;
    std::map<std::string, Route> oms;
    AddOmsPlatformRoutes(oms);
    for (auto &[method, route] : oms)
        routes[method] = WithScript(std::move(route));
}

void AddOmsPlatformRoutes(std::map<std::string, Route> &routes)
{
    using namespace oms_peer;
    routes["getOrder"] = GetOrder;
    routes["verifyOrder"] = [](Context &c) {
        const std::string operatorName = ParamText(c, 4);
        return Change(c, {0, 1, 2, 3, 4}, 5, ParamText(c, 2), "verify", true, [&](json &order) {
            order["status"] = Integer(At(order, "shipping_type")) == 2 ? 28 : 23;
            order["verify_user_info"] = operatorName;
        });
    };
    routes["modifyNum"] = [](Context &c) {
        const long long itemId = Integer(Param(c.Request, 3));
        const double quantity = Number(Param(c.Request, 5));
        return Change(c, {0, 1, 2, 3, 4, 5, 6}, 7, ParamText(c, 2), "modifyNum", true, [&](json &order) {
            if (json *item = FindItem(order, itemId))
                (*item)["total_kiv_num"] = quantity;
        });
    };
    routes["switchStore"] = [](Context &c) {
        const long long to = Integer(Param(c.Request, 4));
        return Change(c, {0, 1, 2, 3, 4, 5}, 6, ParamText(c, 2), "switchStore", true, [&](json &order) {
            order["kiv_store_id"] = to;
        });
    };
    routes["moreRefundLessPay"] = [](Context &c) {
        const json items = json::parse(ParamText(c, 5), nullptr, false);
        const std::string orderId = ParamText(c, 3);
        return Change(c, {0, 1, 2, 3, 4, 5}, 6, orderId, "settlement", false, [&](json &order) {
            if (items.is_object() && items.contains("items") && items["items"].is_array())
                for (const json &sent : items["items"])
                    if (json *item = FindItem(order, Integer(At(sent, "item_id")))) {
                        (*item)["total_kiv_num"] = Number(At(sent, "total_kiv_num"));
                        if (sent.contains("total_weight"))
                            (*item)["total_weight"] = Number(At(sent, "total_weight"));
                    }
            order["more_refund_less_pay_state"] = "in_progress";
            if (Text(At(order, "share_code")).empty() || Text(At(order, "share_code")) == "null")
                order["share_code"] = "https://127.0.0.1/oms/qr/" + orderId + ".png";
        });
    };
    routes["queryMoreRefundLessPay"] = [](Context &c) {
        if (!SignedRight(c, {0, 1, 2, 3, 4, 5}, 6))
            return Answer(c.Tenant, 401, "签名错误");
        json order = FindOrder(c.Tenant, ParamText(c, 3));
        if (order.is_null())
            return Answer(c.Tenant, 404, "订单不存在");
        return Answer(c.Tenant, 0, "", json::array({order}));
    };
    routes["orderItemReceive"] = [](Context &c) {
        json order = FindOrder(c.Tenant, ParamText(c, 0));
        return Answer(c.Tenant, 0, "", order);
    };
    routes["markPickup"] = [](Context &c) {
        const long long itemId = std::stoll("0" + ParamText(c, 3));
        return Change(c, {0, 1, 2, 4}, 6, ParamText(c, 2), "pickup", false, [&](json &order) {
            if (json *item = FindItem(order, itemId))
                (*item)["received"] = true;
        });
    };
    routes["incrPrintCount"] = [](Context &c) {
        if (!SignedRight(c, {0}, 2))
            return Answer(c.Tenant, 401, "签名错误");
        const std::string printId = ParamText(c, 1);
        const std::string number = printId.substr(printId.find('_') + 1);
        std::string id;
        for (const json &order : Orders(c.Tenant))
            if (Text(At(order, "display_order_id")) == number)
                id = Text(At(order, "id"));
        if (!ChangeOrder(c.Tenant, id, [](json &order) {
                order["print_count"] = Integer(At(order, "print_count")) + 1;
            }))
            return Answer(c.Tenant, 404, "订单不存在");
        Book(c.Tenant, "print", printId, c);
        return Answer(c.Tenant, 0, "", FindOrder(c.Tenant, id));
    };
    routes["sendDeliveryNotice"] = [](Context &c) {
        const std::string number = Text(At(Param(c.Request, 0), "order_id"));
        std::string id;
        for (const json &order : Orders(c.Tenant))
            if (Text(At(order, "display_order_id")) == number)
                id = Text(At(order, "id"));
        if (!ChangeOrder(c.Tenant, id, [](json &order) { order["send_delivery_notice_record"] = true; }))
            return Answer(c.Tenant, 404, "订单不存在");
        Book(c.Tenant, "deliveryNotice", number, c);
        return Answer(c.Tenant, 0, "");
    };
    routes["clearNewOrderCount"] = [](Context &c) {
        json counts = c.Tenant.OrderCountResult();
        if (counts.is_object())
            counts["newOrderCount"] = 0;
        c.Tenant.SetOrderCountResult(counts);
        Book(c.Tenant, "clearCount", Text(At(Param(c.Request, 0), "company_id")), c);
        return Answer(c.Tenant, 0, "");
    };
}

} // namespace fakecenter::routes
