#include "checkout/box/PaymentBoxLink.h"

#include "core/Logging.h"
#include "core/prompt/IDispatcher.h"
#include "model/sales.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <cmath>
#include <system_error>

namespace checkout::box {

namespace {

namespace pj = services::json::paybox;

constexpr const char *kBoxLibrary = "bpaas_api.dll";
constexpr const char *kTemplateService = "BPaaSTemplatePosV1";
constexpr const char *kCashierService = "BPaaSCashier";

int BoxLineCount(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    return lines ? lines->Count() : 0;
}

} // namespace

std::string BoxFailureText(const std::string &prefix, const platform::paybox::TBoxAnswer &answer)
{
    return prefix + std::to_string(answer.Code) + " sub_code:" + answer.SubCode + " msg:" + answer.SubMessage;
}

struct TPaymentBoxLink::Alive
{
    TPaymentBoxLink *Link;
};

TPaymentBoxLink::TPaymentBoxLink(TPaymentBoxEnv env)
    : m_env(std::move(env))
    , m_alive(std::make_shared<Alive>(Alive{this}))
{
}

TPaymentBoxLink::~TPaymentBoxLink() = default;

bool TPaymentBoxLink::Ready() const
{
    return m_env.Flags && m_env.Flags->PayBoxConnected.load();
}

std::string TPaymentBoxLink::BizTid() const
{
    return m_env.Flags ? m_env.Flags->PayBoxBizTid() : std::string();
}

std::string TPaymentBoxLink::RequestId() const
{
    return m_env.NewRequestId ? m_env.NewRequestId() : platform::NewGuidText();
}

TPaymentBoxLink::TPoster TPaymentBoxLink::Poster() const
{
    return TPoster{m_alive, m_env.Dispatcher};
}

void TPaymentBoxLink::TPoster::operator()(std::function<void()> call) const
{
    // Runs on the library's thread: it touches neither the link nor its members, only the
    // dispatcher; the call itself runs on the UI thread and only while the link lives.
    auto guarded = [alive = Life, call = std::move(call)] {
        if (alive.lock())
            call();
    };
    if (Dispatcher)
        Dispatcher->Post(std::move(guarded));
    else
        guarded();
}

bool TPaymentBoxLink::StartUp()
{
    if (m_env.Mode <= 1 || m_env.Mode > 3)
        return true;
    if (!m_env.Box || !m_env.State)
        return false;
    const std::filesystem::path library = m_env.ProgramDir / kBoxLibrary;
    std::error_code error;
    if (m_env.Mode == 3 && !std::filesystem::exists(library, error)) {
        const std::filesystem::path installed =
            std::filesystem::path(m_env.Context.Settings.PlatformFolder) / kBoxLibrary;
        if (std::filesystem::exists(installed, error))
            std::filesystem::copy_file(installed, library, std::filesystem::copy_options::skip_existing, error);
        if (error)
            core::LogWarn("复制bpaas_api.dll失败：" + error.message());
    }
    if (!m_env.Box->LoadBpaasApi())
        return false;
    m_env.State->BoxDllLoaded = true;
    core::LogInfo("加载Bcdll成功");
    m_env.State->BoxSendsHid = true;

    const pj::TPayBoxSettings &s = m_env.Context.Settings;
    services::TJsonValue init = services::TJsonValue::object();
    std::string appId;
    if (m_env.Mode == 2) {
        init["bpaasSign"] = s.BoxSignToken;
        init["appId"] = s.AppIdB;
        init["merchantId"] = s.MerchantId;
        appId = s.AppIdB;
        core::LogInfo("开始初始化dll");
    } else {
        init["bpaasSign"] = s.NfcSignToken;
        init["appId"] = s.AppIdC;
        init["encode_sys_ansi"] = 1;
        appId = s.AppIdC;
        core::LogInfo("开始初始化NFC-DLL");
    }
    const TPoster post = Poster();
    m_env.Box->abcp_init(
        RequestId(), appId, s.SdkVersion, init.dump(),
        [post](const platform::paybox::TBoxAnswer &answer) {
            post([answer] {
                if (!platform::paybox::BoxAnswerSucceeded(answer.Code))
                    core::LogError(BoxFailureText("bcdll_result:code:", answer));
            });
        },
        [post, this](const platform::paybox::TBoxAnswer &answer) { post([this, answer] { OnInitEvent(answer); }); });
    core::LogInfo(m_env.Mode == 2 ? "完成初始化dll" : "完成初始化NFC-DLL");
    return true;
}

void TPaymentBoxLink::OnInitEvent(const platform::paybox::TBoxAnswer &answer)
{
    if (platform::paybox::BoxAnswerSucceeded(answer.Code)) {
        core::LogInfo("bcdll_result:successs");
        if (m_env.Flags)
            m_env.Flags->PayBoxConnected = true;
        return;
    }
    core::LogError(BoxFailureText("bcdll_result:fail:", answer));
    const bool nfcLoaded = m_env.Mode == 3 && m_env.State && m_env.State->BoxDllLoaded.load();
    if (!nfcLoaded && m_env.TellCashier)
        m_env.TellCashier("BC互动启用失败：" + answer.SubMessage);
}

void TPaymentBoxLink::ShowFacade()
{
    if (m_env.Mode != 2)
        return;
    if (!Ready())
        return;
    const pj::TBpaasRequest facade = pj::TBpaasShowJson::FacadeShowJson(m_env.Context);
    core::LogInfo("facade:" + facade.Params);
    Send(facade, "branch_result:fail:");
}

void TPaymentBoxLink::ShowOrder(const model::TPosOrder *order)
{
    if (m_env.Mode <= 0 || !Ready())
        return;
    if (m_env.Mode == 3) {
        if (!order || std::fabs(order->OrderPaymentMoney) < 0.001) {
            Send(pj::TBpaasFacePayJson::NfcCashierPopJson());
            m_nfcCashierShown = false;
            return;
        }
        pj::TBoxContext context = m_env.Context;
        context.SendsHid = m_env.State && m_env.State->BoxSendsHid.load();
        Send(pj::TBpaasFacePayJson::NfcCustomerCashierJson(order, order->OrderNo, m_nfcCashierShown,
                                                            context.Settings.MerchantId, order->OrderPaymentMoney,
                                                            context));
        m_nfcCashierShown = true;
        return;
    }
    if (!order || BoxLineCount(*order) == 0)
        Send(pj::TBpaasShowJson::PopAllPagesJson(m_env.Mode, m_env.Context));
    else
        Send(pj::TBpaasShowJson::OrderSkuShowJson(order, m_env.Mode, m_env.Context));
}

void TPaymentBoxLink::RequestBizTid()
{
    if (m_env.Mode <= 0 || !Ready() || !BizTid().empty() || m_bizTidAsked || !m_env.Box)
        return;
    m_bizTidAsked = true;
    const TPoster post = Poster();
    m_env.Box->iotsdk_get_biztid(RequestId(), 0, [post, this](const std::string &bizTid) {
        post([this, bizTid] {
            m_bizTidAsked = false;
            if (m_env.Flags)
                m_env.Flags->SetPayBoxBizTid(bizTid);
            core::LogInfo("biztid:" + bizTid);
        });
    });
}

void TPaymentBoxLink::Send(const pj::TBpaasRequest &request, const std::string &failPrefix)
{
    if (m_env.Mode <= 0 || !Ready() || !m_env.Box)
        return;
    const pj::TPayBoxSettings &s = m_env.Context.Settings;
    std::string appId = s.AppIdA;
    std::string service = kTemplateService;
    if (m_env.Mode == 2) {
        appId = s.AppIdB;
    } else if (m_env.Mode == 3 && request.Executor == "nfc") {
        appId = s.AppIdC;
        service = kCashierService;
    }
    const std::string eventPrefix = failPrefix == "start_result:fail:"    ? "start_f_result:fail:"
                                    : failPrefix == "branch_result:fail:" ? "branch_f_result:fail:"
                                                                          : failPrefix;
    core::LogDebug("支付盒子页面[" + request.Page + "][" + request.OperateType + "]");
    const TPoster post = Poster();
    m_env.Box->abcp_start_service(
        RequestId(), appId, service, pj::RequestText(request),
        [post, failPrefix](const platform::paybox::TBoxAnswer &answer) {
            post([failPrefix, answer] {
                if (!platform::paybox::BoxAnswerSucceeded(answer.Code))
                    core::LogError(BoxFailureText(failPrefix, answer));
            });
        },
        [post, this, eventPrefix](const platform::paybox::TBoxAnswer &answer, const std::string &resultJson) {
            post([this, eventPrefix, answer, resultJson] {
                if (!platform::paybox::BoxAnswerSucceeded(answer.Code)) {
                    core::LogError(BoxFailureText(eventPrefix, answer));
                    return;
                }
                OnServiceEvent(answer, resultJson);
            });
        });
}

void TPaymentBoxLink::OnServiceEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson)
{
    (void)answer;
    TBoxEvent event;
    event.ResultJson = resultJson;
    if (m_env.Mode == 1) {
        const auto response = pj::TBpaasResponse::FromJsonText(resultJson);
        const auto ext = pj::TFacePayResponseExtInfo::FromJsonText(response->ExtInfo);
        event.Code = platform::paybox::BoxAnswerSucceeded(response->Code) ? "1000" : "0";
        event.BarCode = ext->BarCode;
        event.AlipayUid = ext->AlipayUid;
    } else {
        const auto response = pj::TBcBpaasResponse::FromJsonText(resultJson);
        event.Code = response->Code;
        event.BarCode = response->BarCode;
        event.AlipayUid = response->AlipayUid;
    }
    event.TypedByBox = m_env.State && m_env.State->BoxSendsHid.load();
    if (m_listener)
        m_listener(event);
    else
        OfferToIdle(event);
}

void TPaymentBoxLink::SetEventListener(std::function<void(const TBoxEvent &event)> listener)
{
    m_listener = std::move(listener);
}

void TPaymentBoxLink::SetIdleListener(std::function<void(const TBoxEvent &event)> listener)
{
    m_idleListener = std::move(listener);
}

bool TPaymentBoxLink::OfferToIdle(const TBoxEvent &event)
{
    if (!m_idleListener)
        return false;
    m_idleListener(event);
    return true;
}

} // namespace checkout::box
