// The tenant proxy's answers: the tenant's server set (the hosts of every service the till
// talks to, the update channel and servers, the log level) and the sale information (the
// service hotline and the tenant's QR-code picture). Readers never raise: an absent member
// reads as empty text or 0.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>

namespace services::json {

//! The POS services' port when the set names none.
inline constexpr std::int32_t kDefaultPosPort = 18001;

class TSystemBookProxy : public TBaseJsonObject
{
public:
    std::string bookProxyId;
    std::string centerId;
    std::string groupId;
    std::string bookProxyServer;
    std::int32_t bookProxyPort = 0;
    std::string bookProxyPath;
    std::string bookProxyName;
    std::string bookProxyRemoteServer;
    std::string bookProxyUpdateServer;
    std::int32_t bookProxyUpdatePortStart = 0;
    std::int32_t bookProxyUpdatePortEnd = 0;
    std::string bookProxyUpdateChannel;
    std::string bookProxyNimbusUpdateServer;
    std::string bookProxyTempChannel;
    double bookProxyTempChannelExpire = 0;
    std::string bookProxySynchServer;
    std::string bookProxySynchRemoteServer;
    std::string bookProxyCardServer;
    std::string bookProxyCardRemoteServer;
    std::string bookProxyPayServer;
    std::string bookProxyMinipayServer;
    std::string bookProxyPayHide;
    double bookProxyChannelUpDate = 0;
    std::string bookProxyDebug;
    std::string bookProxyPayHideBranchs;
    //! 0 or absent reads as kDefaultPosPort.
    std::int32_t bookProxyPosPort = kDefaultPosPort;
    std::string userCenterUrl;
    std::string bookProxyMeadowGatewayUrl;
    std::string bookProxyPosGatewayUrl;
    std::string bookProxyDeployEnvironment;
};

class TAgentProxy : public TBaseJsonObject
{
public:
    std::string phone;
    std::string qrcodeUrl;
};

//! Null when `object` is null or no JSON object.
std::unique_ptr<TSystemBookProxy> ReadSystemBookProxy(const TJsonValue *object);
std::unique_ptr<TAgentProxy> ReadAgentProxy(const TJsonValue *object);

} // namespace services::json
