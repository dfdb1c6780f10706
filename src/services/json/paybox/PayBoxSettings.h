// The identifiers the till gives the payment box: the platform application ids of the three box
// modes, the merchant id, the SDK version text, the sign tokens and the member-card defaults.
// Each is a setting of the till (the sign tokens are secrets: never logged), not a constant.
#pragma once

#include <string>

namespace services::json::paybox {

struct TPayBoxSettings
{
    std::string AppIdA;     //!< mode 1
    std::string AppIdB;     //!< mode 2 (BC)
    std::string AppIdC;     //!< mode 3 (NFC), also the NFC pages' "appID"
    std::string MerchantId; //!< sent in the mode-2 initialisation
    std::string SdkVersion = "1.0.0.0";
    std::string BoxSignToken;     //!< mode-2 initialisation (secret)
    std::string NfcSignToken;     //!< mode-3 initialisation (secret)
    std::string RequestSignToken; //!< "bpaasSign" of mode-1 requests (secret)
    std::string CardProviderId;   //!< mode-1 member-card page defaults
    std::string CardAppId;
    std::string CardTemplateId;
    //! Where the platform client installs its library; mode 3 copies it from there.
    std::string PlatformFolder = "C:\\opt\\ant-abcp\\";
};

} // namespace services::json::paybox
