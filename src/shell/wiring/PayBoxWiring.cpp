/*
 * Creates the till's payment box, palm device and trade reporter, puts the links over them, and
 * hands out narrower views for the sale screen, the pay-code dialog and the settled-order report.
 * MakePaymentDevices places the devices in one shared object first and then gives the links raw
 * pointers into it, so that object must outlive the users of its links. The settled-order report
 * holds a weak pointer instead and gives no report once the devices are gone. Reading the box
 * settings and finding the OpenId of a pay code stand apart from this chain.
 */
#include "shell/wiring/PayBoxWiring.h"

#include "checkout/box/BoxReports.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/TDateTime.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/MemberReads.h"
#include "params/payment/AllpayParam.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/PayCodeLookups.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "services/allpay/AllpayRpcService.h"
#include "services/rpc/GiftRpcService.h"

namespace shell {

namespace {

// Translates the sale screen's port into calls on the link. It owns nothing: the link is held by
// reference and must outlive this object.
class TSalePaymentBox final : public sale::IPaymentBox
{
public:
    explicit TSalePaymentBox(checkout::box::TPaymentBoxLink &link) : m_link(link) {}
    bool Connected() const override { return m_link.Ready(); }
    void RequestBizTerminalId() override { m_link.RequestBizTid(); }
    void ShowOrder(const model::TPosOrder *order, int kind, const std::string &requestId) override
    {
        (void)kind;      // the link sends the page of its own mode
        (void)requestId; // every request gets a fresh id there
        m_link.ShowOrder(order);
    }

private:
    checkout::box::TPaymentBoxLink &m_link;
};

void PayBoxSetting(const platform::SettingsFile &file, const char *key, std::string &value)
{
    // A missing key and an empty value are treated alike, and value keeps what it had. A default
    // of "2.0" therefore survives an empty entry in the file and can be replaced but not blanked
    // from there.
    if (const auto stored = file.Read(key); stored && !stored->empty())
        value = *stored;
}

} // namespace

services::json::paybox::TPayBoxSettings ReadPayBoxSettings(const platform::SettingsFile &settings)
{
    // Starts with the defaults of the struct, which each call below may overwrite. The IoT service
    // program is not among these settings; MakePaymentDevices takes its path from the environment.
    services::json::paybox::TPayBoxSettings s;
    PayBoxSetting(settings, payboxkey::kAppIdA, s.AppIdA);
    PayBoxSetting(settings, payboxkey::kAppIdB, s.AppIdB);
    PayBoxSetting(settings, payboxkey::kAppIdC, s.AppIdC);
    PayBoxSetting(settings, payboxkey::kMerchantId, s.MerchantId);
    PayBoxSetting(settings, payboxkey::kSdkVersion, s.SdkVersion);
    PayBoxSetting(settings, payboxkey::kBoxSignToken, s.BoxSignToken);
    PayBoxSetting(settings, payboxkey::kNfcSignToken, s.NfcSignToken);
    PayBoxSetting(settings, payboxkey::kRequestSignToken, s.RequestSignToken);
    PayBoxSetting(settings, payboxkey::kCardProviderId, s.CardProviderId);
    PayBoxSetting(settings, payboxkey::kCardAppId, s.CardAppId);
    PayBoxSetting(settings, payboxkey::kCardTemplateId, s.CardTemplateId);
    PayBoxSetting(settings, payboxkey::kPlatformFolder, s.PlatformFolder);
    return s;
}

// The environment is taken by value because the three devices and the links' parts are moved or
// copied out of it. The order is fixed: devices, then the links over them, then the feed over both
// links.
std::shared_ptr<TPaymentDevices> MakePaymentDevices(TPaymentDevicesEnv env)
{
    auto devices = std::make_shared<TPaymentDevices>();
    // Each device not given is replaced by the platform's absent one, so the links and the trade
    // reports are built the same way on every till.
    devices->Box = env.Box ? std::move(env.Box) : platform::paybox::MakeAbsentPaymentBox();
    devices->Palm = env.Palm ? std::move(env.Palm) : platform::paybox::MakeAbsentPalmDevice();
    devices->TradeReporter =
        env.TradeReporter ? std::move(env.TradeReporter) : platform::paybox::MakeAbsentIotTradeReporter();

    checkout::box::TPaymentBoxEnv box;
    // Here and for the palm below, the link gets raw pointers to a device and its state inside
    // *devices. Those addresses hold because the object sits on the heap under a shared_ptr;
    // replacing Box or Palm later would leave its link pointing at a deleted device.
    box.Box = devices->Box.get();
    box.State = &devices->BoxState;
    box.Flags = env.Flags;
    box.Dispatcher = env.Dispatcher;
    box.Mode = env.AlipayBCType;
    box.Context = env.Context;
    box.ProgramDir = env.ProgramDir;
    box.TellCashier = env.TellCashier;
    devices->BoxLink = std::make_unique<checkout::box::TPaymentBoxLink>(std::move(box));

    checkout::box::TPalmEnv palm;
    palm.Device = devices->Palm.get();
    palm.State = &devices->PalmState;
    palm.Prompt = env.Prompt;
    palm.Dispatcher = env.Dispatcher;
    palm.WeixinType = env.WeixinType;
    palm.WeixinPort = env.WeixinPort;
    palm.Certificate = env.Certificate;
    devices->PalmLink = std::make_unique<checkout::box::TPalmLink>(std::move(palm));
    devices->PayCodeFeed = std::make_unique<checkout::TPayCodeDeviceFeed>(devices->BoxLink.get(), devices->PalmLink.get());
    // Remembered beside the links because TillPayCodeDevices passes it to the feed.
    devices->BoxMode = env.AlipayBCType;

    devices->TradeReports =
        std::make_unique<platform::paybox::TQrTradeReports>(*devices->TradeReporter, env.IotServiceProgram);
    return devices;
}

std::string ReadOpenIdOfPayCode(services::allpay::TRefundNumbers &refundNumbers, const std::string &payCode)
{
    const params::TOnlinePayServices services = params::TillOnlinePayServices(refundNumbers);
    const auto param = services.AllpayParam ? services.AllpayParam() : params::GetAllpayParam();
    params::TOpenIdLookup lookup;
    lookup.Allpay = services.Allpay;
    // A session is optional for this look-up: without one the tenant lists are null instead of
    // being fetched.
    lookup.TenantLists = params::HasSession() ? &params::Session().TenantLists() : nullptr;
    std::string openId;
    if (param)
        params::RemoteReadOpenIdByPayCode(lookup, param->AppID, param->Secret, services.BookCode,
                                          services.BranchNum, payCode, openId);
    return openId;
}

checkout::TPayCodeDevices TillPayCodeDevices(TPaymentDevices &devices, const std::string &posGatewayUrl,
                                             services::allpay::TRefundNumbers &refundNumbers)
{
    // Without a feed the dialog gets an empty set of devices, and none of the look-ups below is
    // added.
    if (!devices.PayCodeFeed)
        return {};
    checkout::TPayCodeDevices paycode = devices.PayCodeFeed->Devices(devices.BoxMode);
    paycode.PosGatewaySet = !posGatewayUrl.empty();
    paycode.ReadMemberByOpenId = [](const std::string &openId) { return params::ReadMemberByOpenId(openId); };
    // The refund numbers are captured by reference, so they must outlive the devices returned
    // here.
    paycode.ReadOpenIdByPayCode = [&refundNumbers](const std::string &payCode) {
        return ReadOpenIdOfPayCode(refundNumbers, payCode);
    };
    paycode.CardProgramme = [] { return params::GetAbcpCardConfig(); };
    // A number is drawn when the dialog asks for it, not while these parts are made. The counter's
    // key joins the book, the branch and the business day of the session, which need not be the
    // calendar day.
    paycode.NextPreOrderNo = [] {
        params::ISessionState &session = params::Session();
        return localdb::GetPOSOrderService(false)->GenerateBizdayKey(
            "PRE_POS_ORDER", "ORDER_NO", session.BookCode(), session.BranchNum(),
            core::FormatDateTime("yyyymmdd", session.BusinessDay()));
    };
    return paycode;
}

std::unique_ptr<sale::IPaymentBox> MakeSalePaymentBox(checkout::box::TPaymentBoxLink &link)
{
    return std::make_unique<TSalePaymentBox>(link);
}

void RegisterPaymentBoxReport(checkout::AfterCommitServices &services, std::weak_ptr<TPaymentDevices> devices,
                              int branchNum, std::string branchName)
{
    // A weak pointer is captured so that the registration does not keep the devices alive. After
    // they are gone lock() gives null and the callback answers nullopt; the branch number and name
    // are copies and do not depend on them.
    checkout::box::RegisterPaymentBoxReport(
        services, [devices, branchNum, branchName]() -> std::optional<checkout::box::TBoxReportEnv> {
            const auto alive = devices.lock();
            if (!alive)
                return std::nullopt;
            return checkout::box::TBoxReportEnv{alive->BoxLink.get(), branchNum, branchName,
                                                [] { return services::rpc::CoGiftRpcService::Create(); }};
        });
}

} // namespace shell
