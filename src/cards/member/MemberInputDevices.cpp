#include "cards/member/MemberInputDevices.h"

#include "cards/input/CardInputDevices.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "services/json/online/OnlinePayJson.h"

#include <exception>

namespace cards {

namespace {

constexpr const char *kMemberOpenCardTemplate = "BPaaSTemplatePosV1";
constexpr const char *kMemberCashierTemplate = "BPaaSCashier";

std::string MemberDeviceTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

bool MemberCodeHasLetter(const std::string &text)
{
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

services::ILogContext &MemberDeviceLog()
{
    return params::Session().Log();
}

} // namespace

MemberInputDevices::MemberInputDevices(MemberInputModel &dialog, MemberInputDeviceParts parts)
    : m_dialog(dialog)
    , m_parts(std::move(parts))
{
    MemberInputEnv &env = m_dialog.Env();
    if (m_parts.CardService)
        env.ReadIcCard = [this] { ReadIcCard(); };
    if ((m_parts.Box && m_parts.BoxMode > 0) || m_parts.Palm)
        env.BoxShowMemberPage = [this] { Shown(); };
    if (m_parts.Box && m_parts.BoxMode > 0) {
        env.BoxInputEnded = [this] { InputEnded(); };
        env.BoxCloseMemberPage = [this] { CloseMemberPage(); };
    }
    if (m_parts.Reader) {
        m_parts.Reader->SetEvents([this] { OnSwipe(); }, [this] { OnReadError(); });
        m_parts.Reader->SetDataEventEnabled(true);
    }
}

MemberInputDevices::~MemberInputDevices()
{
    m_alive->store(false);
    if (m_parts.Reader) {
        m_parts.Reader->SetEvents({}, {});
        m_parts.Reader->SetDataEventEnabled(false);
    }
    if (m_parts.Palm)
        m_parts.Palm->iotLinkSetRecvCallback({}, "");
    MemberInputEnv &env = m_dialog.Env();
    env.ReadIcCard = nullptr;
    env.BoxShowMemberPage = nullptr;
    env.BoxInputEnded = nullptr;
    env.BoxCloseMemberPage = nullptr;
}

void MemberInputDevices::Changed()
{
    if (m_changed)
        m_changed();
}

// --- the magnetic reader -----------------------------------------------------------------------

void MemberInputDevices::OnSwipe()
{
    platform::IMagneticCardReader &reader = *m_parts.Reader;
    const std::string number = MemberDeviceTrimmed(reader.Track2Data());
    reader.ClearInput();
    reader.SetDataEventEnabled(true);
    m_dialog.Swiped(number);
    Changed();
}

void MemberInputDevices::OnReadError()
{
    m_parts.Prompt->systemBox("提示", devicetexts::kReadFailed, core::SystemIcon::Information);
    m_parts.Reader->ClearInput();
    m_parts.Reader->SetDataEventEnabled(true);
}

// --- the IC panel ------------------------------------------------------------------------------

void MemberInputDevices::ReadIcCard()
{
    std::unique_ptr<model::TCardUser> card = m_parts.IcCardByNumber ? ReadByPrintedNumber() : ReadByState();
    if (card)
        m_dialog.PickIcCardUser(std::move(card));
    Changed();
}

std::unique_ptr<model::TCardUser> MemberInputDevices::ReadByPrintedNumber()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    platform::TCenterData centre;
    try {
        centre = m_parts.CardService()->ReadCenterData();
    } catch (const std::exception &e) {
        const std::string text = e.what();
        MemberDeviceLog().LogWarn(text);
        if (text.find(devicetexts::kInvalidCard) != std::string::npos) {
            if (m_parts.ProcessMessages)
                m_parts.ProcessMessages();
            prompt.message(devicetexts::kCardUnreadable);
        }
        return nullptr;
    }
    std::unique_ptr<model::TCardUser> card;
    try {
        card = params::FindCardUserByPrintedNum(centre.PrintedNum, "");
    } catch (const std::exception &e) {
        prompt.message(std::string(devicetexts::kRemoteFailed) + e.what());
        return nullptr;
    }
    if (!card)
        prompt.message(devicetexts::kNoCard);
    return card;
}

std::unique_ptr<model::TCardUser> MemberInputDevices::ReadByState()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    platform::TCenterData centre;
    std::string serial;
    int state = 0;
    try {
        auto service = m_parts.CardService();
        state = service->ReadIssueData().State;
        if (state == platform::cardstate::Issued || state == platform::cardstate::ECard)
            centre = service->ReadCenterData();
        if (state == platform::cardstate::Issued)
            serial = std::to_string(service->GetSerialNo());
    } catch (const std::exception &) {
        if (m_parts.ProcessMessages)
            m_parts.ProcessMessages();
        prompt.message(devicetexts::kCardUnreadable);
        return nullptr;
    }
    if (state != platform::cardstate::Issued && state != platform::cardstate::ECard) {
        prompt.message(core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(state)));
        return nullptr;
    }
    std::unique_ptr<model::TCardUser> card;
    try {
        card = params::RemoteReadCardUser(centre.CardUserNum, "");
    } catch (const std::exception &e) {
        prompt.message(std::string(devicetexts::kRemoteFailed) + e.what());
        return nullptr;
    }
    if (!card) {
        prompt.message(devicetexts::kNoCard);
        return nullptr;
    }
    // an issued card is its card user's only while it carries the serial the centre knows; a
    // card switched to an electronic card is read by its card user alone
    if (state == platform::cardstate::Issued && card->CardUserPhysicalNum != serial) {
        prompt.message(devicetexts::kSwapped);
        return nullptr;
    }
    return card;
}

// --- the payment box and the IoT device --------------------------------------------------------

void MemberInputDevices::OnUiThread(std::function<void()> call)
{
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    auto guarded = [alive, call = std::move(call)] {
        // the dialog may have closed while the answer waited for the user-interface thread
        if (alive->load() && params::Session().Memos().Cards.MemberDialogOpen.load())
            call();
    };
    if (m_parts.Dispatcher)
        m_parts.Dispatcher->Post(std::move(guarded));
    else
        guarded();
}

void MemberInputDevices::HandOver(int source, const std::string &code)
{
    OnUiThread([this, source, code = MemberDeviceTrimmed(code)] {
        m_dialog.OutsideInput(source, code);
        Changed();
    });
}

void MemberInputDevices::StartBox(const std::string &templateName,
                                  const services::json::paybox::TBpaasRequest &request)
{
    const std::string guid = m_parts.NewGuid ? m_parts.NewGuid() : std::string("member-input");
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_parts.Box->abcp_start_service(
        guid, m_parts.BoxAppId, templateName, services::json::paybox::RequestText(request),
        [](const platform::paybox::TBoxAnswer &answer) {
            if (!platform::paybox::BoxAnswerSucceeded(answer.Code))
                MemberDeviceLog().LogError("start_result:fail:" + std::to_string(answer.Code)
                                           + " sub_code:" + answer.SubCode + " msg:" + answer.SubMessage);
        },
        [this, alive](const platform::paybox::TBoxAnswer &answer, const std::string &json) {
            if (alive->load())
                OnBoxEvent(answer, json);
        });
}

void MemberInputDevices::Shown()
{
    if (m_parts.Palm) {
        std::shared_ptr<std::atomic<bool>> alive = m_alive;
        m_parts.Palm->iotLinkSetRecvCallback(
            [this, alive](int functionId, const std::string &data, const std::string &context) {
                if (alive->load())
                    OnIot(functionId, data, context);
            },
            m_parts.NewGuid ? m_parts.NewGuid() : std::string());
    }
    if (!m_parts.Box || m_parts.BoxMode <= 0)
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
        StartBox(kMemberOpenCardTemplate,
                 TBpaasCardJson::OpenCardShowJson(card.ProviderId, card.AppId, card.TemplateId, m_parts.BoxContext));
        return;
    }
    if (card.ProviderId.empty() || card.AppId.empty() || card.TemplateId.empty())
        return;
    if (m_parts.BoxMode == 3)
        StartBox(kMemberCashierTemplate,
                 TBpaasCardJson::NfcOpenCardShowJson(card.ProviderId, card.AppId, card.TemplateId, card.ExtemplateId));
    else
        StartBox(kMemberOpenCardTemplate,
                 TBpaasCardJson::SpiOpenCardShowJson(card.ProviderId, card.AppId, card.TemplateId));
}

void MemberInputDevices::InputEnded()
{
    if (m_parts.BoxMode == 2)
        StartBox(kMemberOpenCardTemplate,
                 services::json::paybox::TBpaasShowJson::PopAllPagesJson(m_parts.BoxMode, m_parts.BoxContext));
}

void MemberInputDevices::CloseMemberPage()
{
    using services::json::paybox::TBpaasShowJson;
    if (m_parts.BoxMode == 1)
        StartBox(kMemberOpenCardTemplate, TBpaasShowJson::PopOpenCardJson(m_parts.BoxMode, m_parts.BoxContext));
    else if (m_parts.BoxMode == 2)
        StartBox(kMemberOpenCardTemplate, TBpaasShowJson::PopAllPagesJson(m_parts.BoxMode, m_parts.BoxContext));
    else if (m_parts.BoxMode == 3)
        StartBox(kMemberCashierTemplate, services::json::paybox::TBpaasCardJson::NfcOpenCardPopJson());
}

void MemberInputDevices::OnBoxEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson)
{
    if (!platform::paybox::BoxAnswerSucceeded(answer.Code)) {
        MemberDeviceLog().LogError("start_f_result:fail:" + std::to_string(answer.Code) + " sub_code:" + answer.SubCode
                                   + " msg:" + answer.SubMessage);
        return;
    }
    if (m_parts.BoxMode == 2) {
        const auto reply = services::json::paybox::TBpaasCardResponse::FromJsonText(resultJson);
        if (reply && !reply->AlipayUid.empty() && reply->OpenResult == 1)
            HandOver(1, reply->AlipayUid);
        return;
    }
    const auto reply = services::json::paybox::TBpaasResponse::FromJsonText(resultJson);
    if (!reply)
        return;
    const auto ext = services::json::paybox::TCardResponseExtInfo::FromJsonText(reply->ExtInfo);
    if (!ext || (ext->SubCode != "OK_SUCCESS" && ext->SubCode != "000" && ext->SubCode != "SUCCESS"))
        return;
    const bool nfc = m_parts.BoxMode == 3 && ext->CodeType == "nfcscan";
    if (ext->OpenResult != 1 && !nfc)
        return;
    const std::string code = ext->AlipayUid;
    if (MemberDeviceTrimmed(code).empty())
        return;
    MemberDeviceLog().LogInfo("card:" + core::MaskPaymentCode(code) + "; codetype：" + ext->CodeType);
    HandOver(nfc ? 2 : 1, code);
}

void MemberInputDevices::OnIot(int functionId, const std::string &data, const std::string &context)
{
    // the data carries the payment code: only the function id and the context are logged
    MemberDeviceLog().LogDebug("customer_functionId:" + std::to_string(functionId) + "; pContext:" + context);
    const auto reply = services::json::TWeixinHandResponse::FromJsonText(data);
    if (!reply)
        return;
    const std::string code = MemberDeviceTrimmed(reply->PayCode);
    OnUiThread([this, code] {
        if (code.empty()) {
            MemberDeviceLog().LogError("付款码为空");
            return;
        }
        if (code.size() <= 15) {
            MemberDeviceLog().LogError("scanner付款码错误" + core::MaskPaymentCode(code));
            return;
        }
        if (MemberCodeHasLetter(code)) {
            MemberDeviceLog().LogError("scanner付款码异常" + core::MaskPaymentCode(code));
            return;
        }
        m_dialog.SetEdit(code);
        m_dialog.Ok();
        Changed();
    });
}

} // namespace cards
