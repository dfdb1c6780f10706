#include "cards/member/MemberInputDevices.h"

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

services::ILogContext &MemberDeviceLog()
{
    return params::Session().Log();
}

} // namespace

MemberInputDevices::MemberInputDevices(MemberInputModel &dialog, MemberInputDeviceParts parts)
    : m_dialog(dialog)
    , m_parts(std::move(parts))
    , m_link(m_parts, {&params::Session().Memos().Cards.MemberDialogOpen,
                       [this](int source, const std::string &code) { m_dialog.OutsideInput(source, code); },
                       [this](const std::string &code) {
                           m_dialog.SetEdit(code);
                           m_dialog.Ok();
                       },
                       "member-input", "card:", "customer_functionId:", true, true})
{
    m_link.Hook(m_dialog.Env(), [this] { ReadIcCard(); }, [this] { OnSwipe(); });
}

MemberInputDevices::~MemberInputDevices()
{
    m_link.Unhook(m_dialog.Env());
}

// --- the magnetic reader -----------------------------------------------------------------------

void MemberInputDevices::OnSwipe()
{
    platform::IMagneticCardReader &reader = *m_parts.Reader;
    const std::string number = TrimmedInput(reader.Track2Data());
    reader.ClearInput();
    reader.SetDataEventEnabled(true);
    m_dialog.Swiped(number);
    m_link.Changed();
}

// --- the IC panel ------------------------------------------------------------------------------

void MemberInputDevices::ReadIcCard()
{
    std::unique_ptr<model::TCardUser> card = m_parts.IcCardByNumber ? ReadByPrintedNumber() : ReadByState();
    if (card)
        m_dialog.PickIcCardUser(std::move(card));
    m_link.Changed();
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

} // namespace cards
