#include "cards/input/DialogDeviceLink.h"

#include "cards/input/CardInputDevices.h"
#include "core/Codec.h"
#include "core/SecretMask.h"
#include "params/session/SessionState.h"
#include "services/json/online/OnlinePayJson.h"

#include <exception>

namespace cards {

namespace {

constexpr const char *kOpenCardTemplate = "BPaaSTemplatePosV1";
constexpr const char *kCashierTemplate = "BPaaSCashier";

std::string LinkTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

bool LinkHasLetter(const std::string &text)
{
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

services::ILogContext &LinkLog()
{
    return params::Session().Log();
}

} // namespace

DialogDeviceLink::DialogDeviceLink(const DialogDeviceParts &parts, DialogDeviceInputs inputs)
    : m_parts(parts)
    , m_inputs(std::move(inputs))
{
}

DialogDeviceLink::~DialogDeviceLink()
{
    Unhook();
}

void DialogDeviceLink::Changed() const
{
    if (m_changed)
        m_changed();
}

void DialogDeviceLink::ArmReader(std::function<void()> onSwipe)
{
    if (!m_parts.Reader)
        return;
    m_parts.Reader->SetEvents(std::move(onSwipe), [this] { OnReadError(); });
    m_parts.Reader->SetDataEventEnabled(true);
}

void DialogDeviceLink::Unhook()
{
    m_alive->store(false);
    if (!m_hooked)
        return;
    m_hooked = false;
    if (m_parts.Reader) {
        m_parts.Reader->SetEvents({}, {});
        m_parts.Reader->SetDataEventEnabled(false);
    }
    if (m_parts.Palm)
        m_parts.Palm->iotLinkSetRecvCallback({}, "");
}

void DialogDeviceLink::OnReadError()
{
    m_parts.Prompt->systemBox("提示", devicetexts::kReadFailed, core::SystemIcon::Information);
    m_parts.Reader->ClearInput();
    m_parts.Reader->SetDataEventEnabled(true);
}

void DialogDeviceLink::OnUiThread(std::function<void()> call)
{
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    const std::atomic<bool> *open = m_inputs.DialogOpen;
    auto guarded = [alive, open, call = std::move(call)] {
        // the dialog may have closed while the answer waited for the user-interface thread
        if (alive->load() && (!open || open->load()))
            call();
    };
    if (m_parts.Dispatcher)
        m_parts.Dispatcher->Post(std::move(guarded));
    else
        guarded();
}

void DialogDeviceLink::StartBox(const std::string &templateName, const services::json::paybox::TBpaasRequest &request)
{
    const std::string guid = m_parts.NewGuid ? m_parts.NewGuid() : m_inputs.DefaultGuid;
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_parts.Box->abcp_start_service(
        guid, m_parts.BoxAppId, templateName, services::json::paybox::RequestText(request),
        [](const platform::paybox::TBoxAnswer &answer) {
            if (!platform::paybox::BoxAnswerSucceeded(answer.Code))
                LinkLog().LogError("start_result:fail:" + std::to_string(answer.Code) + " sub_code:" + answer.SubCode
                                   + " msg:" + answer.SubMessage);
        },
        [this, alive](const platform::paybox::TBoxAnswer &answer, const std::string &json) {
            if (alive->load())
                OnBoxEvent(answer, json);
        });
}

void DialogDeviceLink::Shown()
{
    if (m_parts.Palm) {
        std::shared_ptr<std::atomic<bool>> alive = m_alive;
        m_parts.Palm->iotLinkSetRecvCallback(
            [this, alive](int functionId, const std::string &data, const std::string &context) {
                if (alive->load())
                    OnPalm(functionId, data, context);
            },
            m_parts.NewGuid ? m_parts.NewGuid() : std::string());
    }
    if (!HasBox())
        return;
    std::unique_ptr<services::rpc::TBpCardJson> ids;
    try {
        if (m_parts.CardProgramme)
            ids = m_parts.CardProgramme();
    } catch (const std::exception &) {
        ids = nullptr; // no ids: the pages that need them are not opened
    }
    const services::rpc::TBpCardJson none;
    const services::rpc::TBpCardJson &card = ids ? *ids : none;
    using services::json::paybox::TBpaasCardJson;
    if (m_parts.BoxMode == 1) {
        StartBox(kOpenCardTemplate,
                 TBpaasCardJson::OpenCardShowJson(card.ProviderId, card.AppId, card.TemplateId, m_parts.BoxContext));
        return;
    }
    if (card.ProviderId.empty() || card.AppId.empty() || card.TemplateId.empty())
        return;
    if (m_parts.BoxMode == 3)
        StartBox(kCashierTemplate,
                 TBpaasCardJson::NfcOpenCardShowJson(card.ProviderId, card.AppId, card.TemplateId, card.ExtemplateId));
    else
        StartBox(kOpenCardTemplate, TBpaasCardJson::SpiOpenCardShowJson(card.ProviderId, card.AppId, card.TemplateId));
}

void DialogDeviceLink::InputEnded()
{
    if (m_parts.BoxMode == 2)
        StartBox(kOpenCardTemplate,
                 services::json::paybox::TBpaasShowJson::PopAllPagesJson(m_parts.BoxMode, m_parts.BoxContext));
}

void DialogDeviceLink::CloseMemberPage()
{
    using services::json::paybox::TBpaasShowJson;
    if (m_parts.BoxMode == 1)
        StartBox(kOpenCardTemplate, TBpaasShowJson::PopOpenCardJson(m_parts.BoxMode, m_parts.BoxContext));
    else if (m_parts.BoxMode == 2)
        StartBox(kOpenCardTemplate, TBpaasShowJson::PopAllPagesJson(m_parts.BoxMode, m_parts.BoxContext));
    else if (m_parts.BoxMode == 3)
        StartBox(kCashierTemplate, services::json::paybox::TBpaasCardJson::NfcOpenCardPopJson());
}

void DialogDeviceLink::OnBoxEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson)
{
    if (!platform::paybox::BoxAnswerSucceeded(answer.Code)) {
        LinkLog().LogError("start_f_result:fail:" + std::to_string(answer.Code) + " sub_code:" + answer.SubCode
                           + " msg:" + answer.SubMessage);
        return;
    }
    std::string code;
    int source = 1;
    if (m_parts.BoxMode == 2) {
        const auto reply = services::json::paybox::TBpaasCardResponse::FromJsonText(resultJson);
        if (!reply || reply->AlipayUid.empty() || reply->OpenResult != 1)
            return;
        code = reply->AlipayUid;
    } else {
        const auto reply = services::json::paybox::TBpaasResponse::FromJsonText(resultJson);
        if (!reply)
            return;
        const auto ext = services::json::paybox::TCardResponseExtInfo::FromJsonText(reply->ExtInfo);
        if (!ext || (ext->SubCode != "OK_SUCCESS" && ext->SubCode != "000" && ext->SubCode != "SUCCESS"))
            return;
        const bool nfc = m_parts.BoxMode == 3 && ext->CodeType == "nfcscan";
        if (ext->OpenResult != 1 && !nfc)
            return;
        code = ext->AlipayUid;
        if (m_inputs.DropEmptyBoxCode && LinkTrimmed(code).empty())
            return;
        LinkLog().LogInfo(m_inputs.BoxCodeLog + core::MaskPaymentCode(code) + "; codetype：" + ext->CodeType);
        source = nfc ? 2 : 1;
    }
    OnUiThread([this, source, code = LinkTrimmed(code)] {
        if (m_inputs.BoxCode)
            m_inputs.BoxCode(source, code);
        Changed();
    });
}

void DialogDeviceLink::OnPalm(int functionId, const std::string &data, const std::string &context)
{
    // the data carries the payment code: only the function id and the context are logged
    LinkLog().LogDebug(m_inputs.PalmLog + std::to_string(functionId) + "; pContext:" + context);
    const auto reply = services::json::TWeixinHandResponse::FromJsonText(data);
    if (!reply && m_inputs.DropUnreadablePalmData)
        return;
    const std::string code = reply ? LinkTrimmed(reply->PayCode) : std::string();
    OnUiThread([this, code] {
        if (code.empty()) {
            LinkLog().LogError("付款码为空");
            return;
        }
        if (code.size() <= 15) {
            LinkLog().LogError("scanner付款码错误" + core::MaskPaymentCode(code));
            return;
        }
        if (LinkHasLetter(code)) {
            LinkLog().LogError("scanner付款码异常" + core::MaskPaymentCode(code));
            return;
        }
        if (m_inputs.PalmCode)
            m_inputs.PalmCode(code);
        Changed();
    });
}

} // namespace cards
