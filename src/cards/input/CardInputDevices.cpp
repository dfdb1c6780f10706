#include "cards/input/CardInputDevices.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"

#include <exception>

namespace cards {

namespace {

services::ILogContext &DeviceLog()
{
    return params::Session().Log();
}

} // namespace

CardInputDevices::CardInputDevices(CardUserInputModel &dialog, CardInputDeviceParts parts)
    : m_dialog(dialog)
    , m_parts(std::move(parts))
    , m_link(m_parts, {&params::Session().Memos().Cards.CardInputDialogOpen,
                       [this](int source, const std::string &id) {
                           m_dialog.SetEdit(id);
                           m_dialog.OutsideInput(source, id);
                           m_dialog.Ok();
                       },
                       [this](const std::string &code) {
                           m_dialog.SetEdit(code);
                           m_dialog.Ok();
                       },
                       "card-input", "code:", "card_functionId:", false, false})
{
    m_link.Hook(m_dialog.Env(), [this] { ReadIcCard(); }, [this] { OnSwipe(); });
}

CardInputDevices::~CardInputDevices()
{
    m_link.Unhook(m_dialog.Env());
}

// --- the magnetic reader -----------------------------------------------------------------------

void CardInputDevices::OnSwipe()
{
    platform::IMagneticCardReader &reader = *m_parts.Reader;
    // the second track carries the card number, the first the track the card is checked by
    const std::string number = TrimmedInput(reader.Track2Data());
    const std::string track = TrimmedInput(reader.Track1Data());
    reader.ClearInput();
    reader.SetDataEventEnabled(true);
    m_dialog.Swiped(number, track);
    m_link.Changed();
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
    m_link.Changed();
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
            const std::string printed = TrimmedInput(old->ReadOldCardNo());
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
        number = m_parts.ReadPlainCardNumber ? TrimmedInput(m_parts.ReadPlainCardNumber()) : std::string();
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
    if (state == platform::cardstate::ECard && !TrimmedInput(centre.PrintedNum).empty()
        && centre.PrintedNum != card->CardUserPrintedNum) {
        DeviceLog().LogWarn("卡号：" + core::MaskPaymentCode(card->CardUserPrintedNum) + " 卡内卡号:"
                            + core::MaskPaymentCode(centre.PrintedNum));
        prompt.message(devicetexts::kSwapped);
        return nullptr;
    }
    return card;
}

} // namespace cards
