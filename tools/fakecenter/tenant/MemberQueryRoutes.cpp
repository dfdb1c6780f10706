// The member centre's and the business server's answers behind the member query and member
// detail screens: the change of a member's data, the point history, the coupons of a card user
// by page and of a pre-order, and whether a platform coupon's redemption may still be cancelled.
#include "fakecenter/tenant/RouteTable.h"

#include <algorithm>
#include <string>

namespace fakecenter::routes {

namespace {

using nlohmann::json;

json Reply(json result)
{
    return json{{"result", std::move(result)}, {"id", 1}};
}

json ArrayOf(const json &value)
{
    return value.is_array() ? value : json::array();
}

//! A member id kept as a text or as a number.
std::string IdText(const json &value)
{
    return value.is_number() ? std::to_string(Integer(value)) : Text(value);
}

json ListOf(json rows)
{
    return json{{"javaClass", "java.util.ArrayList"}, {"list", std::move(rows)}};
}

} // namespace

void AddMemberQueryRoutes(std::map<std::string, Route> &routes)
{
    // The member of "members" with that id takes the card user's name, phone, birthday, sex and
    // ID number, and the card's record in its card lists the sent fields; each change is kept
    // as "customerInfo" by member id. The answer is the member
    // itself as the result. An unknown member is an error.
    routes["CustomerRPC.updateCustomerInfo"] = [](Context &c) {
        const std::string customerId = Text(Param(c.Request, 1));
        const json &card = Param(c.Request, 3);
        json members = ArrayOf(c.Tenant.DataSet("members"));
        for (json &member : members) {
            if (IdText(At(member, "customerId")) != customerId)
                continue;
            for (const auto &[from, to] : {std::pair{"cardUserCustName", "name"},
                                           std::pair{"cardUserPhone", "phone"},
                                           std::pair{"cardUserBirth", "birth"},
                                           std::pair{"cardUserCustSex", "sex"},
                                           std::pair{"cardUserIdCardNum", "certificateId"}})
                if (card.contains(from))
                    member[to] = card[from];
            // the card's record in the member's card lists takes the sent fields
            const long long num = Integer(At(card, "cardUserNum"));
            const auto change = [&](json &held) {
                if (!held.is_object() || Integer(At(held, "cardUserNum")) != num)
                    return;
                for (const auto &[key, value] : card.items())
                    if (key != "cardBalance" && key != "javaClass")
                        held[key] = value;
            };
            if (member.contains("cardUser"))
                change(member["cardUser"]);
            if (member.contains("cardUsers") && member["cardUsers"].contains("list"))
                for (json &held : member["cardUsers"]["list"])
                    change(held);
            c.Tenant.Store("customerInfo", customerId,
                           json{{"branchNum", Param(c.Request, 0)},
                                {"operator", Param(c.Request, 2)},
                                {"cardUser", card}});
            const json changed = member;
            c.Tenant.SetDataSet("members", members);
            return Reply(changed);
        }
        throw RouteError{500, "会员不存在"};
    };
    // "cardPoints" ({"<member id>": [point rows]}): the member's rows, one page of "size" from
    // "page" (0 the first).
    routes["CustomerRPC.findCardPoint"] = [](Context &c) {
        const json &query = Param(c.Request, 0);
        const json rows = ArrayOf(At(c.Tenant.DataSet("cardPoints"), Text(At(query, "customerId"))));
        const long long size = std::max<long long>(Integer(At(query, "size")), 0);
        const long long first = Integer(At(query, "page")) * size;
        json page = json::array();
        for (long long i = first; i < static_cast<long long>(rows.size()) && i < first + size; ++i)
            page.push_back(rows[static_cast<std::size_t>(i)]);
        // the member centre's wrapping: the list in the result's own "result"
        return Reply(json{{"result", ListOf(page)}});
    };
    // "cardCoupons" ({"<card user>": [coupon rows, newest first]}): "limit" rows from "offset"
    // and the count of all.
    routes["CardJsonRPC.getTicketSendDetailPage"] = [](Context &c) {
        const json rows = ArrayOf(At(c.Tenant.DataSet("cardCoupons"), std::to_string(Integer(Param(c.Request, 1)))));
        const long long offset = std::max<long long>(Integer(Param(c.Request, 2)), 0);
        const long long limit = std::max<long long>(Integer(Param(c.Request, 3)), 0);
        json page = json::array();
        for (long long i = offset; i < static_cast<long long>(rows.size()) && i < offset + limit; ++i)
            page.push_back(rows[static_cast<std::size_t>(i)]);
        return Reply(json{{"totalCount", rows.size()}, {"ticketSendDetails", ListOf(page)}});
    };
    // "preOrderCoupons" ({"<pre-order number>": [coupon rows]}).
    routes["BizJsonRPC.findTicketSendDetailsByPreOrderNo"] = [](Context &c) {
        return Reply(ListOf(ArrayOf(At(c.Tenant.DataSet("preOrderCoupons"), Text(Param(c.Request, 1))))));
    };
    // "consumedTickets" ({"<coupon code>": true|false}): whether its redemption may be
    // cancelled; a code not listed may be while the platform coupon of that code (shown or
    // redeemed under, see "platformCoupons") is redeemed, and has no answer otherwise.
    routes["BizJsonRPC.queryConsumedTicket"] = [](Context &c) {
        const std::string code = Text(At(Param(c.Request, 0), "ticketPrintNum"));
        const json state = At(c.Tenant.DataSet("consumedTickets"), code);
        if (state.is_boolean())
            return Reply(json{{"couponCancelStatus", state.get<bool>()}});
        for (const json &coupon : ArrayOf(c.Tenant.DataSet("platformCoupons"))) {
            const std::string shown = Text(At(coupon, "code"));
            const std::string own = Text(At(coupon, "confirmedCode"));
            if (!code.empty() && (shown == code || (own.empty() ? "P" + shown : own) == code)
                && !Text(At(coupon, "relateOrderNo")).empty())
                return Reply(json{{"couponCancelStatus", true}});
        }
        return Reply(nullptr);
    };
}

} // namespace fakecenter::routes
