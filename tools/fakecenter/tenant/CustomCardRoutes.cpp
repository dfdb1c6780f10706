// The tenant's own cards the member centre serves and the partner platform's member read and
// receipt templates:
//  - "CustomRPC.readVrnCard": the partner chain's "vrnCards" ({"card","balance"}), the card named
//    by the sixth text;
//  - "CustomerRPC.readByCrmCardPaycode" and "CustomerRPC.readCrmCardByCardUserNum": the member of
//    "members" whose "paycodes" hold the third text, or whose card has that card user number,
//    answered as the result itself (no result when none);
//  - "readNongShangMember": the bank's gold-bean members "nongShangMembers" (each with its
//    "card", the first text);
//  - "readPosTemplate": "posTemplates" ({"type", "data", optional "code" and "message"}).
#include "fakecenter/tenant/RouteTable.h"

#include <string>

namespace fakecenter {

namespace custom_card {

using nlohmann::json;
using routes::At;
using routes::Context;
using routes::Integer;
using routes::Number;
using routes::Param;
using routes::Text;

json Answer(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

json Records(const TenantState &tenant, const char *set)
{
    const json records = tenant.DataSet(set);
    return records.is_array() ? records : json::array();
}

//! The member without what no answer carries; null when none matches.
json MemberWhere(const TenantState &tenant, const std::function<bool(const json &member)> &match)
{
    for (json member : Records(tenant, "members"))
        if (match(member)) {
            member.erase("paycodes");
            return member;
        }
    return json();
}

bool HoldsCard(const json &member, long long cardUserNum)
{
    if (Integer(At(At(member, "cardUser"), "cardUserNum")) == cardUserNum)
        return true;
    const json &cards = At(At(member, "cardUsers"), "list");
    if (cards.is_array())
        for (const json &card : cards)
            if (Integer(At(card, "cardUserNum")) == cardUserNum)
                return true;
    return false;
}

} // namespace custom_card

namespace routes {

void AddCustomCardRoutes(std::map<std::string, Route> &r)
{
    using namespace custom_card;
    r["CustomRPC.readVrnCard"] = [](Context &c) {
        const std::string card = Text(Param(c.Request, 5));
        for (const json &known : Records(c.Tenant, "vrnCards"))
            if (!card.empty() && Text(At(known, "card")) == card)
                return Answer({{"code", "0"},
                               {"message", ""},
                               {"cardNo", card},
                               {"balance", Number(At(known, "balance"))},
                               {"satus", Integer(At(known, "satus"))},
                               {"level", Integer(At(known, "level"))}});
        return Answer({{"code", "E02"}, {"message", "卡不存在"}});
    };
    r["CustomerRPC.readByCrmCardPaycode"] = [](Context &c) {
        const std::string code = Text(Param(c.Request, 2));
        return Answer(MemberWhere(c.Tenant, [&](const json &member) {
            const json &codes = At(member, "paycodes");
            if (code.empty() || !codes.is_array())
                return false;
            for (const json &known : codes)
                if (Text(known) == code)
                    return true;
            return false;
        }));
    };
    r["CustomerRPC.readCrmCardByCardUserNum"] = [](Context &c) {
        const long long num = Integer(Param(c.Request, 2));
        return Answer(MemberWhere(c.Tenant, [&](const json &member) { return num != 0 && HoldsCard(member, num); }));
    };
    r["readNongShangMember"] = [](Context &c) {
        const std::string card = Text(Param(c.Request, 0));
        for (const json &member : Records(c.Tenant, "nongShangMembers"))
            if (!card.empty() && Text(At(member, "card")) == card)
                return Answer({{"code", 0}, {"message", ""}, {"data", member}});
        return Answer({{"code", 4}, {"message", "无此会员"}});
    };
    r["readPosTemplate"] = [](Context &c) {
        const std::string type = Text(At(Param(c.Request, 1), "report_template_type"));
        for (const json &known : Records(c.Tenant, "posTemplates"))
            if (Text(At(known, "type")) == type)
                return Answer({{"code", Integer(At(known, "code"))},
                               {"message", Text(At(known, "message"))},
                               {"data", At(known, "data")}});
        return Answer({{"code", 1}, {"message", "无模板"}});
    };
}

} // namespace routes

} // namespace fakecenter
