/*
 * Runs the dialog logic for binding a phone number to a card: keys fill two fields, Ok checks them
 * and sends the binding, and the outcome moves once from Open to Ok or Cancelled. After that,
 * further keys are ignored. BindCustomerCard wraps this for a caller, who supplies the function
 * that drives the dialog.
 */
#include "cards/member/BindCustomerCardModel.h"

#include "core/Codec.h"
#include "core/TextUtils.h"
#include "params/members/CardRemote.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"

#include <exception>

namespace cards {

// Takes only ASCII digits and letters and drops other codes silently. Each is one byte, so
// pop_back removes a whole character; on an empty text it is skipped.
void PhoneFieldKey(std::string &text, int charCode)
{
    if (charCode == BindCustomerCardModel::kBackspace) {
        if (!text.empty())
            text.pop_back();
    } else if ((charCode >= '0' && charCode <= '9') || (charCode >= 'A' && charCode <= 'Z')
               || (charCode >= 'a' && charCode <= 'z'))
        text.push_back(static_cast<char>(charCode));
}

BindCustomerCardModel::BindCustomerCardModel(const model::TCardUser &card, BindCustomerParts parts)
    : m_cardUserNum(card.CardUserNum)
    , m_printed(card.CardUserPrintedNum)
    , m_parts(std::move(parts))
{
    // Tests m_parts, not parts, which has already been moved from.
    if (m_parts.Keyboard)
        m_parts.Keyboard->CapsLockOff();
}

void BindCustomerCardModel::KeyPress(int charCode)
{
    if (m_outcome != Outcome::Open)
        return;
    if (charCode == kEnter || charCode == kEnterAlias) {
        Ok();
        return;
    }
    PhoneFieldKey(m_focus == Field::Phone ? m_phone : m_repeat, charCode);
}

void BindCustomerCardModel::TouchKey(const std::string &key)
{
    if (m_outcome != Outcome::Open)
        return;
    if (key == "取消")
        Cancel();
    else if (key == "确定") {
        // With a blank phone this key does nothing, whereas Enter in KeyPress shows the refusal.
        if (!core::TrimControl(m_phone).empty())
            Ok();
    } else if (key == "Backspace")
        KeyPress(kBackspace);
    else if (key == "00") {
        KeyPress('0');
        // One key types two digits: "1" and then "00" give "100".
        KeyPress('0');
    } else if (key.size() == 1)
        KeyPress(static_cast<unsigned char>(key[0]));
}

void BindCustomerCardModel::Refuse(const std::string &text, Field field, bool autoClose)
{
    m_parts.Prompt->message(text, autoClose);
    m_focus = field;
}

void BindCustomerCardModel::Ok()
{
    if (m_outcome != Outcome::Open)
        return;
    const std::string phone(core::TrimControl(m_phone));
    const std::string repeat(core::TrimControl(m_repeat));
    if (phone.empty()) {
        Refuse(bindtexts::kNoPhone, Field::Phone, false);
        return;
    }
    if (repeat.empty()) {
        Refuse(bindtexts::kNoPhone, Field::Repeat, false);
        return;
    }
    auto parameter = params::GetCardParameter();
    // Without stored parameters the defaults of a new TCardParameter apply.
    if (!parameter)
        parameter = std::make_shared<model::TCardParameter>();
    if (!parameter->CustomerNotCheckPhoneLength) {
        if (!core::IsMobileNumber(phone)) {
            Refuse(bindtexts::kBadPhone, Field::Phone, true);
            return;
        }
        if (!core::IsMobileNumber(repeat)) {
            Refuse(bindtexts::kBadPhone, Field::Repeat, true);
            return;
        }
    }
    if (phone != repeat) {
        Refuse(bindtexts::kDiffer, Field::Repeat, true);
        return;
    }
    // If the check is switched on but no SmsCheck was supplied, nothing is bound. The dialog stays
    // open.
    if (parameter->EnableCardSmsCheck && (!m_parts.SmsCheck || !m_parts.SmsCheck(phone)))
        return;
    try {
        m_member = params::RemoteBindPhone(m_cardUserNum, phone);
    } catch (const std::exception &e) {
        // the binding did not happen: shown, and the cashier may try again or cancel
        m_parts.Prompt->message(e.what());
        return;
    }
    // Reached only after the remote call has returned, so a failed binding leaves the outcome
    // Open.
    m_outcome = Outcome::Ok;
}

void BindCustomerCardModel::Cancel()
{
    if (m_outcome == Outcome::Open)
        m_outcome = Outcome::Cancelled;
}

bool BindCustomerCard(std::unique_ptr<model::TCustomerDTO> &member, const model::TCardUser &card,
                      const BindCustomerParts &parts, const std::function<void(BindCustomerCardModel &)> &run)
{
    BindCustomerCardModel dialog(card, parts);
    run(dialog);
    // Also false when run returns with the dialog still Open.
    if (dialog.State() != BindCustomerCardModel::Outcome::Ok)
        return false;
    // A binding that returned no member still counts as success; the caller's member is then left
    // as it was.
    if (auto bound = dialog.TakeMember())
        member = std::move(bound);
    return true;
}

} // namespace cards
