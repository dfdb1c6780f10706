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

constexpr const char *kOpenCardTemplate = "BPaaSTemplatePosV1";
constexpr const char *kCashierTemplate = "BPaaSCashier";

std::string DeviceTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

bool HasLetter(const std::string &text)
{
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

services::ILogContext &DeviceLog()
{
    return params::Session().Log();
}

} // namespace

CardInputDevices::CardInputDevices(CardUserInputModel &dialog, CardInputDeviceParts parts)
    : m_dialog(dialog)
    , m_parts(std::move(parts))
{
    CardUserInputEnv &env = m_dialog.Env();
    if (m_parts.CardService)
        env.ReadIcCard = [this] { ReadIcCard(); };
    if (m_parts.Box && m_parts.BoxMode > 0) {
        env.BoxShowMemberPage = [this] { Shown(); };
        env.BoxInputEnded = [this] { InputEnded(); };
        env.BoxCloseMemberPage = [this] { CloseMemberPage(); };
    } else if (m_parts.Palm) {
        env.BoxShowMemberPage = [this] { Shown(); };
    }
    if (m_parts.Reader) {
        m_parts.Reader->SetEvents([this] { OnSwipe(); }, [this] { OnReadError(); });
        m_parts.Reader->SetDataEventEnabled(true);
    }
}

CardInputDevices::~CardInputDevices()
{
    m_alive->store(false);
    if (m_parts.Reader) {
        m_parts.Reader->SetEvents({}, {});
        m_parts.Reader->SetDataEventEnabled(false);
    }
    if (m_parts.Palm)
        m_parts.Palm->iotLinkSetRecvCallback({}, "");
    CardUserInputEnv &env = m_dialog.Env();
    env.ReadIcCard = nullptr;
    env.BoxShowMemberPage = nullptr;
    env.BoxInputEnded = nullptr;
    env.BoxCloseMemberPage = nullptr;
}

// --- the magnetic reader -----------------------------------------------------------------------

void CardInputDevices::OnSwipe()
{
    platform::IMagneticCardReader &reader = *m_parts.Reader;
    // the second track carries the card number, the first the track the card is checked by
    const std::string number = DeviceTrimmed(reader.Track2Data());
    const std::string track = DeviceTrimmed(reader.Track1Data());
    reader.ClearInput();
    reader.SetDataEventEnabled(true);
    m_dialog.Swiped(number, track);
    if (m_changed)
        m_changed();
}

void CardInputDevices::OnReadError()
{
    m_parts.Prompt->systemBox("提示", devicetexts::kReadFailed, core::SystemIcon::Information);
    m_parts.Reader->ClearInput();
    m_parts.Reader->SetDataEventEnabled(true);
}

// --- the IC button -----------------------------------------------------------------------------

void CardInputDevices::ReadIcCard()
{
    std::unique_ptr<model::TCardUser> card;
    if (m_parts.IcCardByNumber)
        card = ReadIcCardByNumber();
    else if (m_parts.PlainIcCardNumber)
        card = ReadPlainIcCard();
    else
        card = ReadIcCardByState();
    if (card)
        m_dialog.PickIcCardUser(std::move(card));
    if (m_changed)
        m_changed();
}

std::unique_ptr<model::TCardUser> CardInputDevices::ReadIcCardByNumber()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    platform::TCenterData centre;
    try {
        centre = m_parts.CardService()->ReadCenterData();
    } catch (const std::exception &e) {
        const std::string text = e.what();
        DeviceLog().LogWarn(text);
        if (text.find(devicetexts::kInvalidCard) == std::string::npos) {
            prompt.message(devicetexts::kCardUnreadable);
            return nullptr;
        }
        if (!prompt.confirm(devicetexts::kUpgradeOffer) || !m_parts.OldCardService || !m_parts.UpgradeIcCard)
            return nullptr;
        try {
            auto old = m_parts.OldCardService();
            const std::string printed = DeviceTrimmed(old->ReadOldCardNo());
            if (printed.empty()) {
                prompt.message(devicetexts::kUpgradeBlank);
                return nullptr;
            }
            m_parts.UpgradeIcCard(printed, std::to_string(old->GetSerialNo()));
        } catch (const std::exception &) {
            prompt.message(devicetexts::kUpgradeReadFailed);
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

std::unique_ptr<model::TCardUser> CardInputDevices::ReadPlainIcCard()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    std::string number;
    try {
        number = m_parts.ReadPlainCardNumber ? DeviceTrimmed(m_parts.ReadPlainCardNumber()) : std::string();
    } catch (const std::exception &) {
        prompt.message(devicetexts::kCardUnreadable);
        return nullptr;
    }
    if (number.empty()) {
        prompt.message(devicetexts::kBlankCard);
        return nullptr;
    }
    std::unique_ptr<model::TCardUser> card;
    try {
        card = params::FindCardUserByPrintedNum(number, "strict");
    } catch (const std::exception &e) {
        prompt.message(std::string(devicetexts::kRemoteFailed) + e.what());
        return nullptr;
    }
    if (!card)
        prompt.message(core::Format("会员卡[%s]不存在！", number));
    return card;
}

std::unique_ptr<model::TCardUser> CardInputDevices::ReadIcCardByState()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    platform::TCenterData centre;
    std::string physical;
    int state = 0;
    try {
        auto service = m_parts.CardService();
        state = service->ReadIssueData().State;
        if (state == platform::cardstate::Issued || state == platform::cardstate::ECard)
            centre = service->ReadCenterData();
        if (state == platform::cardstate::Issued)
            physical = std::to_string(service->GetSerialNo());
    } catch (const std::exception &) {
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
    if (state == platform::cardstate::Issued && card->CardUserPhysicalNum != physical) {
        prompt.message(devicetexts::kSwapped);
        return nullptr;
    }
    if (state == platform::cardstate::ECard && !DeviceTrimmed(centre.PrintedNum).empty()
        && centre.PrintedNum != card->CardUserPrintedNum) {
        DeviceLog().LogWarn("卡号：" + core::MaskPaymentCode(card->CardUserPrintedNum) + " 卡内卡号:"
                            + core::MaskPaymentCode(centre.PrintedNum));
        prompt.message(devicetexts::kSwapped);
        return nullptr;
    }
    return card;
}

// --- the payment box and the palm --------------------------------------------------------------

void CardInputDevices::OnUiThread(std::function<void()> call)
{
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    auto guarded = [alive, call = std::move(call)] {
        // the dialog may have closed while the answer waited for the user-interface thread
        if (alive->load() && params::Session().Memos().Cards.CardInputDialogOpen.load())
            call();
    };
    if (m_parts.Dispatcher)
        m_parts.Dispatcher->Post(std::move(guarded));
    else
        guarded();
}

void CardInputDevices::HandOver(int source, const std::string &id)
{
    OnUiThread([this, source, id = DeviceTrimmed(id)] {
        m_dialog.SetEdit(id);
        m_dialog.OutsideInput(source, id);
        m_dialog.Ok();
        if (m_changed)
            m_changed();
    });
}

void CardInputDevices::StartBox(const std::string &templateName, const services::json::paybox::TBpaasRequest &request)
{
    const std::string guid = m_parts.NewGuid ? m_parts.NewGuid() : std::string("card-input");
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_parts.Box->abcp_start_service(
        guid, m_parts.BoxAppId, templateName, services::json::paybox::RequestText(request),
        [](const platform::paybox::TBoxAnswer &answer) {
            if (!platform::paybox::BoxAnswerSucceeded(answer.Code))
                DeviceLog().LogError("start_result:fail:" + std::to_string(answer.Code) + " sub_code:" + answer.SubCode
                               + " msg:" + answer.SubMessage);
        },
        [this, alive](const platform::paybox::TBoxAnswer &answer, const std::string &json) {
            if (alive->load())
                OnBoxEvent(answer, json);
        });
}

void CardInputDevices::Shown()
{
    if (m_parts.Palm) {
        std::shared_ptr<std::atomic<bool>> alive = m_alive;
        m_parts.Palm->iotLinkSetRecvCallback(
            [this, alive](int msgId, const std::string &data, const std::string &context) {
                if (alive->load())
                    OnPalm(msgId, data, context);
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

void CardInputDevices::InputEnded()
{
    if (m_parts.BoxMode == 2)
        StartBox(kOpenCardTemplate,
                 services::json::paybox::TBpaasShowJson::PopAllPagesJson(m_parts.BoxMode, m_parts.BoxContext));
}

void CardInputDevices::CloseMemberPage()
{
    using services::json::paybox::TBpaasShowJson;
    if (m_parts.BoxMode == 1)
        StartBox(kOpenCardTemplate, TBpaasShowJson::PopOpenCardJson(m_parts.BoxMode, m_parts.BoxContext));
    else if (m_parts.BoxMode == 2)
        StartBox(kOpenCardTemplate, TBpaasShowJson::PopAllPagesJson(m_parts.BoxMode, m_parts.BoxContext));
    else if (m_parts.BoxMode == 3)
        StartBox(kCashierTemplate, services::json::paybox::TBpaasCardJson::NfcOpenCardPopJson());
}

void CardInputDevices::OnBoxEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson)
{
    if (!platform::paybox::BoxAnswerSucceeded(answer.Code)) {
        DeviceLog().LogError("start_f_result:fail:" + std::to_string(answer.Code) + " sub_code:" + answer.SubCode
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
    const std::string id = ext->AlipayUid;
    DeviceLog().LogInfo("code:" + core::MaskPaymentCode(id) + "; codetype：" + ext->CodeType);
    HandOver(nfc ? 2 : 1, id);
}

void CardInputDevices::OnPalm(int msgId, const std::string &data, const std::string &context)
{
    (void)data;
    DeviceLog().LogDebug("card_functionId:" + std::to_string(msgId) + "; pContext:" + context);
    const auto reply = services::json::TWeixinHandResponse::FromJsonText(data);
    const std::string code = reply ? DeviceTrimmed(reply->PayCode) : std::string();
    OnUiThread([this, code] {
        if (code.empty()) {
            DeviceLog().LogError("付款码为空");
            return;
        }
        if (code.size() <= 15) {
            DeviceLog().LogError("scanner付款码错误" + core::MaskPaymentCode(code));
            return;
        }
        if (HasLetter(code)) {
            DeviceLog().LogError("scanner付款码异常" + core::MaskPaymentCode(code));
            return;
        }
        m_dialog.SetEdit(code);
        m_dialog.Ok();
        if (m_changed)
            m_changed();
    });
}

} // namespace cards
