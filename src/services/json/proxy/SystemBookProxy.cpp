/*
 * Turns the two answers about a tenant's proxy, the server set and the sale information, from
 * parsed JSON into records the caller owns. Both readers refuse a value that is not a JSON object
 * and otherwise copy member by member, each field filled from the key of the same name. The values
 * are taken as they come, except for the POS port, which has a default.
 */
#include "services/json/proxy/SystemBookProxy.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

std::unique_ptr<TSystemBookProxy> ReadSystemBookProxy(const TJsonValue *object)
{
    // The null test has to come first, because is_object() is called through the pointer.
    if (object == nullptr || !object->is_object())
        return nullptr;
    auto set = std::make_unique<TSystemBookProxy>();
    // The three readers hold `object` by reference and differ only in the form they read: text,
    // whole number or floating point. The choice has to match the field's type in the record.
    auto text = [&](const char *key) { return ReadText(Member(object, key)); };
    auto integer = [&](const char *key) { return ReadInt(Member(object, key)); };
    auto number = [&](const char *key) { return ReadDouble(Member(object, key)); };
    set->bookProxyId = text("bookProxyId");
    set->centerId = text("centerId");
    set->groupId = text("groupId");
    set->bookProxyServer = text("bookProxyServer");
    set->bookProxyPort = integer("bookProxyPort");
    set->bookProxyPath = text("bookProxyPath");
    set->bookProxyName = text("bookProxyName");
    set->bookProxyRemoteServer = text("bookProxyRemoteServer");
    set->bookProxyUpdateServer = text("bookProxyUpdateServer");
    set->bookProxyUpdatePortStart = integer("bookProxyUpdatePortStart");
    set->bookProxyUpdatePortEnd = integer("bookProxyUpdatePortEnd");
    set->bookProxyUpdateChannel = text("bookProxyUpdateChannel");
    set->bookProxyNimbusUpdateServer = text("bookProxyNimbusUpdateServer");
    set->bookProxyTempChannel = text("bookProxyTempChannel");
    set->bookProxyTempChannelExpire = number("bookProxyTempChannelExpire");
    set->bookProxySynchServer = text("bookProxySynchServer");
    set->bookProxySynchRemoteServer = text("bookProxySynchRemoteServer");
    set->bookProxyCardServer = text("bookProxyCardServer");
    set->bookProxyCardRemoteServer = text("bookProxyCardRemoteServer");
    set->bookProxyPayServer = text("bookProxyPayServer");
    set->bookProxyMinipayServer = text("bookProxyMinipayServer");
    set->bookProxyPayHide = text("bookProxyPayHide");
    set->bookProxyChannelUpDate = number("bookProxyChannelUpDate");
    set->bookProxyDebug = text("bookProxyDebug");
    set->bookProxyPayHideBranchs = text("bookProxyPayHideBranchs");
    // A port of 0 is replaced, so a missing key gives 18001 while a sent 8080 stays 8080.
    // bookProxyPort and the two update ports have no such default and stay 0.
    const std::int32_t posPort = integer("bookProxyPosPort");
    set->bookProxyPosPort = posPort == 0 ? kDefaultPosPort : posPort;
    set->userCenterUrl = text("userCenterUrl");
    set->bookProxyMeadowGatewayUrl = text("bookProxyMeadowGatewayUrl");
    set->bookProxyPosGatewayUrl = text("bookProxyPosGatewayUrl");
    set->bookProxyDeployEnvironment = text("bookProxyDeployEnvironment");
    return set;
}

// Null means there was no object at all; an object without the two keys still gives a record.
std::unique_ptr<TAgentProxy> ReadAgentProxy(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    auto agent = std::make_unique<TAgentProxy>();
    agent->phone = ReadText(Member(object, "phone"));
    agent->qrcodeUrl = ReadText(Member(object, "qrcodeUrl"));
    return agent;
}

} // namespace services::json
