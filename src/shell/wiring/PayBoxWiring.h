// The payment box, the palm-pay device and the IoT trade report of the running till: their
// devices (absent on this platform unless a test or the demo gives simulated ones), the process
// state beside the sale flags, the links the screens use, the settings they are given, the sale
// screen's port over the box and the settled-order report in the settlement's slot.
#pragma once

#include "checkout/box/PalmLink.h"
#include "checkout/box/PaymentBoxLink.h"
#include "checkout/paycode/PayCodeModel.h"
#include "platform/paybox/IotTradeReport.h"
#include "platform/paybox/PalmDevice.h"
#include "platform/paybox/PaymentBox.h"
#include "sale/SalePorts.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace checkout {
class AfterCommitServices;
}
namespace services::allpay {
class TRefundNumbers;
}
namespace platform {
class SettingsFile;
}

namespace shell {

//! The keys of the box settings in the settings file beside the program (the sign tokens are
//! secrets).
namespace payboxkey {
inline constexpr const char *kAppIdA = "PayBoxAppIdA";
inline constexpr const char *kAppIdB = "PayBoxAppIdB";
inline constexpr const char *kAppIdC = "PayBoxAppIdC";
inline constexpr const char *kMerchantId = "PayBoxMerchantId";
inline constexpr const char *kSdkVersion = "PayBoxSdkVersion";
inline constexpr const char *kBoxSignToken = "PayBoxSignToken";
inline constexpr const char *kNfcSignToken = "PayBoxNfcSignToken";
inline constexpr const char *kRequestSignToken = "PayBoxRequestSignToken";
inline constexpr const char *kCardProviderId = "PayBoxCardProviderId";
inline constexpr const char *kCardAppId = "PayBoxCardAppId";
inline constexpr const char *kCardTemplateId = "PayBoxCardTemplateId";
inline constexpr const char *kPlatformFolder = "PayBoxPlatformFolder";
inline constexpr const char *kIotServiceProgram = "IotServiceProgram";
} // namespace payboxkey

//! The box settings the file holds; a missing key keeps its default.
services::json::paybox::TPayBoxSettings ReadPayBoxSettings(const platform::SettingsFile &settings);

struct TPaymentDevicesEnv
{
    int AlipayBCType = 0;
    int WeixinType = 0;
    std::string WeixinPort;
    std::filesystem::path ProgramDir;
    params::TSaleSharedFlags *Flags = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    core::IPrompt *Prompt = nullptr;
    services::json::paybox::TBoxContext Context;
    //! Where the IoT service program lives.
    std::filesystem::path IotServiceProgram = "C:\\opt\\pos\\iotsdk\\iot_service_shell.exe";
    //! The tenant's palm-pay certificate (null: none).
    std::function<std::unique_ptr<services::json::TWeixinLicResponse>()> Certificate;
    //! Tells the cashier that the box failed to start.
    std::function<void(const std::string &text)> TellCashier;
    //! The devices; null: this platform's absent ones.
    std::unique_ptr<platform::paybox::IPaymentBox> Box;
    std::unique_ptr<platform::paybox::IPalmDevice> Palm;
    std::unique_ptr<platform::paybox::IIotTradeReporter> TradeReporter;
};

struct TPaymentDevices
{
    std::unique_ptr<platform::paybox::IPaymentBox> Box;
    platform::paybox::TPaymentBoxState BoxState;
    std::unique_ptr<checkout::box::TPaymentBoxLink> BoxLink;
    std::unique_ptr<platform::paybox::IPalmDevice> Palm;
    platform::paybox::TPalmState PalmState;
    std::unique_ptr<checkout::box::TPalmLink> PalmLink;
    //! The open pay-code dialog as the box and the palm reach it (goes before the links).
    std::unique_ptr<checkout::TPayCodeDeviceFeed> PayCodeFeed;
    int BoxMode = 0;
    std::unique_ptr<platform::paybox::IIotTradeReporter> TradeReporter;
    std::unique_ptr<platform::paybox::TQrTradeReports> TradeReports;
};

std::shared_ptr<TPaymentDevices> MakePaymentDevices(TPaymentDevicesEnv env);

//! The session's OpenId of a pay code (empty when the tenant has no online-pay parameter).
std::string ReadOpenIdOfPayCode(services::allpay::TRefundNumbers &refundNumbers, const std::string &payCode);

//! The pay-code dialog's devices over the running till's box and palm, with the look-ups of
//! the session (member by OpenId, the OpenId of a pay code, the card programme, the day's
//! pre-order number) and Config.xml's PosGatewayUrl.
checkout::TPayCodeDevices TillPayCodeDevices(TPaymentDevices &devices, const std::string &posGatewayUrl,
                                             services::allpay::TRefundNumbers &refundNumbers);

//! The sale screen's payment box over the link: connected while the box is ready; an order
//! shown as the sku page (or the pages closed).
std::unique_ptr<sale::IPaymentBox> MakeSalePaymentBox(checkout::box::TPaymentBoxLink &link);

//! Registers the settled-order report of the devices (while they live) into the slot.
void RegisterPaymentBoxReport(checkout::AfterCommitServices &services, std::weak_ptr<TPaymentDevices> devices,
                              int branchNum, std::string branchName);

} // namespace shell
