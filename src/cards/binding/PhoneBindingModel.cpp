/*
 * Binds a phone number to a member's stored-value card, or replaces the one bound. The entry
 * function finds the card and member, first from the card reader and, if that gives no reading,
 * through the member input, then hands both to a screen model and runs it. The model collects the
 * number twice from keyboard or touch keys, checks it, optionally confirms it by SMS code and asks
 * the server for the change. It stays open after a failed check, and its outcome decides the
 * function's result.
 */
#include "cards/binding/PhoneBindingModel.h"

#include "cards/member/BindCustomerCardModel.h"
#include "cards/member/CardUserOfCustomer.h"
#include "cards/member/MemberInputModel.h"
#include "params/members/MemberReads.h"
#include "platform/cards/CardCodecs.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "params/members/CardRemote.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <exception>

namespace cards {

namespace {

std::string BindTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

// The member must not be null. Whether this is a first binding is read from m_member, because the
// parameter has already been moved from; m_member must therefore stay declared before m_binding.
PhoneBindingModel::PhoneBindingModel(std::unique_ptr<model::TCustomerDTO> member,
                                     std::unique_ptr<model::TCardUser> card, PhoneBindingParts parts)
    : m_member(std::move(member))
    , m_card(std::move(card))
    , m_parts(std::move(parts))
    , m_binding(BindTrimmed(m_member->Phone).empty())
{
    if (m_parts.Keyboard)
        m_parts.Keyboard->CapsLockOff();
}

void PhoneBindingModel::KeyPress(int charCode)
{
    if (m_outcome != Outcome::Open)
        return;
    // Enter submits from the repeat field; in the phone field it goes to PhoneFieldKey like other
    // keys.
    if (m_focus == Field::Repeat && (charCode == kEnter || charCode == kEnterAlias)) {
        Ok();
        return;
    }
    PhoneFieldKey(m_focus == Field::Phone ? m_phone : m_repeat, charCode);
}

// The captions 取消 and 确定 cancel and submit. "00" is appended to the focused field directly, as it
// is no single key code; other captions of several bytes that are not listed do nothing.
void PhoneBindingModel::TouchKey(const std::string &key)
{
    if (m_outcome != Outcome::Open)
        return;
    if (key == "取消")
        Cancel();
    else if (key == "确定")
        Ok();
    else if (key == "00")
        (m_focus == Field::Phone ? m_phone : m_repeat) += "00";
    else if (key == "Backspace")
        KeyPress(kBackspace);
    else if (key.size() == 1)
        KeyPress(static_cast<unsigned char>(key[0]));
}

void PhoneBindingModel::Ok()
{
    if (m_outcome != Outcome::Open)
        return;
    core::IPrompt &prompt = *m_parts.Prompt;
    const std::string phone = BindTrimmed(m_phone);
    const std::string repeat = BindTrimmed(m_repeat);
    if (phone.empty() || repeat.empty()) {
        // Focus goes to the first field still empty.
        m_focus = phone.empty() ? Field::Phone : Field::Repeat;
        prompt.message(phonebindtexts::kNoPhone);
        return;
    }
    // Without card parameters the defaults of a fresh object apply.
    auto parameter = params::GetCardParameter();
    if (!parameter)
        parameter = std::make_shared<model::TCardParameter>();
    if (!parameter->CustomerNotCheckPhoneLength && !core::IsMobileNumber(phone)) {
        m_focus = Field::Phone;
        prompt.message(phonebindtexts::kBadPhone);
        return;
    }
    if (phone != repeat) {
        prompt.message(phonebindtexts::kDiffer, true);
        return;
    }
    // Compared trimmed, so a number differing from the bound one only by surrounding blanks is no
    // change.
    const std::string old = BindTrimmed(m_member->Phone);
    if (phone == old) {
        prompt.message(core::Format(phonebindtexts::kSamePhone, old), true);
        return;
    }
    // Comes after the local checks, so no code is asked for a number that would be refused anyway.
    if (parameter->EnableCardSmsCheck) {
        if (!prompt.confirm(m_binding ? phonebindtexts::kBindSms : phonebindtexts::kRebindSms))
            return;
        SmsCodeCheckParts sms = m_parts.Sms;
        sms.Prompt = m_parts.Prompt;
        // every binding draws a fresh code; an earlier one of another screen never counts
        if (!CheckFreshSmsCode(m_binding ? phone : old, sms))
            return;
    }
    try {
        params::RemoteChangeBind(m_card->CardUserNum, phone);
    } catch (const std::exception &e) {
        // nothing was bound: the cashier sees why and may try again or cancel
        params::Session().Log().LogWarn(std::string("储值卡换绑失败") + e.what());
        prompt.message(e.what());
        return;
    }
    prompt.message(core::Format(phonebindtexts::kBound, BindTrimmed(m_card->CardUserPrintedNum)), true);
    // Set only once the server has accepted; each earlier return leaves the screen open for
    // another try.
    m_outcome = Outcome::Ok;
}

void PhoneBindingModel::Cancel()
{
    // A finished binding cannot be turned into a cancelled one.
    if (m_outcome == Outcome::Open)
        m_outcome = Outcome::Cancelled;
}

// Taken means card and member are both filled. Ended means the operation stops here, while NotRead
// lets the caller fall back to the member input.
IcMemberRead ReadIcCardMember(const PhoneBindingParts &parts, std::unique_ptr<model::TCardUser> &card,
                              std::unique_ptr<model::TCustomerDTO> &member)
{
    core::IPrompt &prompt = *parts.Prompt;
    try {
        auto service = parts.CardService();
        const int state = service->ReadIssueData().State;
        if (state == platform::cardstate::Issued) {
            // A failure here reaches the outer handler and becomes NotRead, unlike the switched
            // card below, whose failure ends the operation with a message.
            card = params::RemoteReadCardUser(service->ReadCardData(false).CenterData.CardUserNum, memberops::kRebind);
        } else if (state == platform::cardstate::ECard) {
            const int cardUserNum = service->ReadCenterData().CardUserNum;
            try {
                card = params::RemoteReadCardUser(cardUserNum, memberops::kRebind);
            } catch (const std::exception &) {
                card.reset(); // a switched card the centre cannot read has no card user here
            }
        } else {
            prompt.message(core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(state)));
            return IcMemberRead::Ended;
        }
        if (!card) {
            prompt.message(phonebindtexts::kNoCardUser);
            return IcMemberRead::Ended;
        }
        member = params::ReadMemberByCardUserNum(card->CardUserNum, memberops::kRebind);
        if (!member)
            return IcMemberRead::Ended;
        CardChoiceParts choice;
        choice.Prompt = parts.Prompt;
        return SelectCardUserOfCustomer(card, *member, memberops::kRebind, choice) ? IcMemberRead::Taken
                                                                                    : IcMemberRead::Ended;
    } catch (const std::exception &) {
        // The exception may come after the card was filled, so both are cleared and no half-read
        // pair gets out.
        card.reset();
        member.reset();
        return IcMemberRead::NotRead;
    }
}

bool ShowCustomerChangePhoneForm(const PhoneBindingParts &parts, const std::function<void(PhoneBindingModel &)> &run)
{
    core::IPrompt &prompt = *parts.Prompt;
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCustomerDTO> member;
    // With no card service set, the reader is skipped and the member input is used at once.
    const IcMemberRead read = parts.CardService ? ReadIcCardMember(parts, card, member) : IcMemberRead::NotRead;
    if (read == IcMemberRead::Ended)
        return false;
    if (read == IcMemberRead::NotRead) {
        card.reset();
        member.reset();
        if (!parts.InputMember || !parts.InputMember(card, member) || !member)
            return false;
        // For input medium 0 a card is required, and its password too if it has one: blank or "0"
        // counts as none. If a password exists but no verifier was supplied, the operation stops.
        if (params::Session().Memos().Cards.LastMemberInputMedium() == 0) {
            if (!card)
                return false;
            const std::string password = BindTrimmed(card->CardUserPassword);
            if (!password.empty() && password != "0"
                && (!parts.VerifyPassword || !parts.VerifyPassword(card->CardUserPassword)))
                return false;
        }
    }
    if (!card) {
        prompt.message(phonebindtexts::kNoCard);
        return false;
    }
    // The member is not null on either path by now. The question is put only when a phone would be
    // replaced.
    if (!BindTrimmed(member->Phone).empty() && !prompt.confirm(phonebindtexts::kRebindAsk))
        return false;
    PhoneBindingModel screen(std::move(member), std::move(card), parts);
    run(screen);
    // A run that returns with the screen still open counts as not bound, the same as a cancel.
    return screen.State() == PhoneBindingModel::Outcome::Ok;
}

} // namespace cards
