/*
 * Finds a member card, loads its holder into an editable model and stores the edits.
 * ShowModifyCustInfoForm picks the source of the card, handing IC cards to OpenIcHolder; both
 * refuse unusable cards before a HolderDataModel is built and passed to `run`, which drives it.
 * The model fills itself from the card and then from the member, whose values win. Ok() reads the
 * record afresh from the centre, checks the input, saves, and writes the IC card last. A failed
 * check or a declined question leaves the outcome Open, which the callers of `run` report as
 * Cancelled.
 */
#include "cards/holder/HolderDataModel.h"

#include "cards/common/MemberSex.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberReads.h"
#include "params/rights/RightsChecks.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "model/runtime/CloneOf.h"
#include "model/organisation.h"
#include "services/cardusers.h"

#include <exception>

namespace cards {

namespace {

constexpr const char *kQueryAction = "查询";

std::string HolderTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

//! A card of a type that never expires has its deadline after this moment.
core::TDateTime PermanentAfter()
{
    // The permanent date that ChooseType sets, 2100-01-01 00:00:01, lies after this moment, so
    // FillFromCard recognises it when the card is loaded again.
    return core::EncodeDateTime(2099, 12, 31, 1, 1, 1, 0);
}

} // namespace

HolderDataModel::HolderDataModel(std::string medium, std::optional<platform::TCardData> icCard,
                                 std::unique_ptr<model::TCardUser> card, std::unique_ptr<model::TCustomerDTO> member,
                                 HolderDataParts parts)
    : m_medium(std::move(medium))
    , m_icCard(std::move(icCard))
    , m_card(std::move(card))
    , m_member(std::move(member))
    , m_parts(std::move(parts))
{
    // Missing parts get their defaults here, before anything below calls them. Prompt gets none
    // and must be set by the caller, as it is dereferenced without a test.
    if (!m_parts.Now)
        m_parts.Now = [] { return core::Now(); };
    if (!m_parts.HasPrivilege)
        m_parts.HasPrivilege = [](const std::string &resource) {
            return params::Session().HasPrivilege(resource, kQueryAction);
        };
    if (!m_parts.CheckPrivilege)
        m_parts.CheckPrivilege = [](const std::string &resource) {
            // The name of whoever authorised is dropped; only the yes or no is used.
            std::string authoriser;
            return params::CheckPrivilege(resource, authoriser, kQueryAction);
        };
    // Only types that are enabled and may be issued at the point of sale are offered. Names and
    // codes are pushed in pairs, so one index serves both lists; keep them the same length.
    if (const auto types = params::GetCardTypes())
        for (int i = 0; i < types->Count(); ++i)
            if (const model::TCardType *type = types->GetItems(i);
                type && type->CardTypeEnabled && type->EnablePosDeliverCard) {
                TypeNames.push_back(type->CardTypeName);
                TypeCodes.push_back(type->CardTypeCode);
            }
    // Must follow the type list, which it searches for the card's type, and come before
    // FillFromMember, which overwrites the personal fields and the expiry flag.
    FillFromCard();
    // Without the right the type stays as loaded: More and ChooseType refuse to change it, and
    // Save does not write it.
    if (!m_parts.HasPrivilege(holdertexts::kTypePrivilege))
        m_typeEnabled = false;
    if (m_member)
        FillFromMember();
    if (!m_parts.HasPrivilege(holdertexts::kBirthPrivilege))
        m_birthEnabled = false;
    m_focus = Field::Name;
}

void HolderDataModel::FillFromCard()
{
    int typeCode = 0;
    core::TDateTime deadline;
    // With an IC card the chip's own data wins over the centre's record. The firm is the
    // exception: it is taken from the card user and stays empty when there is none.
    if (m_icCard) {
        const platform::TCustData &cust = m_icCard->CustData;
        Name = cust.CustName;
        Phone = cust.Phone;
        // A zero date means no birth date is stored, so Birth keeps its initial value.
        if (cust.Birth.Value() > 0)
            Birth = cust.Birth;
        IdType = cust.IdCardType;
        IdNum = cust.IdCardNum;
        Sex = cust.IsFemale ? "女" : "男";
        // The phone as loaded. Ok() compares against it to detect a change, and the SMS check goes
        // to this number rather than to the new one.
        m_oldPhone = cust.Phone;
        typeCode = m_icCard->CenterData.CardType;
        deadline = m_icCard->IssueData.Deadline;
        if (m_card)
            Firm = m_card->CardUserFirm;
    } else if (m_card) {
        Name = m_card->CardUserCustName;
        Phone = m_card->CardUserPhone;
        if (m_card->CardUserBirth.Value() > 0)
            Birth = m_card->CardUserBirth;
        IdType = m_card->CardUserIdCardType;
        IdNum = m_card->CardUserIdCardNum;
        Sex = m_card->CardUserCustSex;
        Firm = m_card->CardUserFirm;
        m_oldPhone = m_card->CardUserPhone;
        typeCode = m_card->CardUserCardType;
        deadline = m_card->CardUserDeadline;
    }
    // A card may have a type that is not offered in the list. TypeIndex then stays -1 and the name
    // is looked up for TypeText, so the type is still shown and passes validation. If the lookup
    // fails too, TypeText stays empty and ValidateCustInfo refuses.
    TypeIndex = -1;
    for (std::size_t i = 0; i < TypeCodes.size(); ++i)
        if (TypeCodes[i] == typeCode)
            TypeIndex = static_cast<int>(i);
    if (TypeIndex < 0)
        if (const auto type = params::FindCardType(typeCode))
            TypeText = type->CardTypeName;
    Expiry = deadline;
    // A deadline of 2100-01-01 sets the flag; one of 2030-05-01 does not. More, Save and
    // WriteIcCard consult it before touching the expiry.
    m_expiryEnabled = deadline.Value() > PermanentAfter().Value();
}

// Runs after FillFromCard and replaces the personal fields with the member's. The firm, card type
// and expiry date stay as the card gave them, and the expiry is locked.
void HolderDataModel::FillFromMember()
{
    Name = m_member->Name;
    Phone = m_member->Phone;
    // A TDateTime counts in days, so this adds two milliseconds. A value stored a hair below
    // midnight then still falls on the intended day when formatted.
    Birth = m_member->Birth + 2.0 / 86400000.0;
    IdType = m_member->CertificateType;
    IdNum = m_member->CertificateId;
    Sex = MemberSexText(m_member->Sex);
    m_oldPhone = m_member->Phone;
    m_expiryEnabled = false;
}

bool HolderDataModel::Accepts(Field field, char32_t c)
{
    switch (field) {
    case Field::Name:
    case Field::Firm:
        return c != U'\'' && c != U'=';
    case Field::Phone:
        // Code 8 is backspace, which arrives as a typed character; refusing it would block
        // correcting the number.
        return (c >= U'0' && c <= U'9') || c == U'-' || c == 8;
    default:
        return true;
    }
}

std::string HolderDataModel::Filtered(Field field, const std::string &text)
{
    std::string kept;
    for (const char c : text)
        // the filtered characters are all ASCII; a byte of a wider character is never one
        if ((static_cast<unsigned char>(c) & 0x80) ? field != Field::Phone : Accepts(field, static_cast<char32_t>(c)))
            kept += c;
    return kept;
}

// An input that returns no value leaves the field as it was. Name, firm and phone pass through
// Filtered, since a dialog's text has not gone through Accepts. Fields without a case here, such
// as the sex, do nothing.
void HolderDataModel::More(Field field)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    switch (field) {
    case Field::Name:
        if (const auto text = prompt.inputText(holdertexts::kNamePrompt, Name, false))
            Name = Filtered(field, *text);
        break;
    case Field::Firm:
        if (const auto text = prompt.inputText(holdertexts::kFirmPrompt, Firm, false))
            Firm = Filtered(field, *text);
        break;
    case Field::Phone:
        if (const auto text = prompt.inputCode(holdertexts::kPhonePrompt, Phone, false))
            Phone = Filtered(field, *text);
        break;
    case Field::IdNum:
        if (const auto text = prompt.inputCode(holdertexts::kIdPrompt, IdNum, false))
            IdNum = *text;
        break;
    case Field::Expiry:
        if (!m_expiryEnabled)
            break;
        if (const auto date = prompt.inputDate(Expiry))
            Expiry = *date;
        break;
    case Field::Birth:
        // A user without the right gets a second chance through CheckPrivilege. A granted answer
        // is not remembered, so the next call asks again.
        if (!m_birthEnabled && !m_parts.CheckPrivilege(holdertexts::kBirthPrivilege))
            break;
        if (const auto date = prompt.inputDate(Birth))
            Birth = *date;
        break;
    case Field::CardType:
        if (!m_typeEnabled)
            break;
        if (const auto index = prompt.selectCombo(TypeNames))
            ChooseType(static_cast<int>(*index));
        break;
    default:
        break;
    }
}

// An index outside the list or a locked type changes nothing. TypeText is cleared because the
// chosen list entry now supplies the name.
void HolderDataModel::ChooseType(int index)
{
    if (index < 0 || index >= static_cast<int>(TypeCodes.size()) || !m_typeEnabled)
        return;
    TypeIndex = index;
    TypeText.clear();
    // For other tenants a new type leaves the expiry alone.
    if (!m_parts.CardSaleCouponTenant)
        return;
    const auto type = params::FindCardType(TypeCodes[static_cast<std::size_t>(index)]);
    if (!type)
        return;
    // The days count from the start of today: with DefaultDays 365, a choice made on 2024-03-10
    // gives 2025-03-10 at midnight. The permanent date is set just past the limit in
    // PermanentAfter.
    Expiry = type->DefaultPermanent ? core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0)
                                    : core::IncDay(core::DateOf(m_parts.Now()), type->DefaultDays);
}

void HolderDataModel::Tip(Field field, const std::string &text)
{
    params::ShowMessageTip(*m_parts.Prompt, text);
    m_focus = field;
}

// Compares the date inside the ID number with Birth. Fifteen-digit numbers hold yymmdd from offset
// 6, so "850307" becomes "19850307"; eighteen-digit ones hold the full yyyymmdd there. Any other
// length counts as a match, because ValidateCustInfo asks about the length itself.
bool HolderDataModel::IdMatchesBirth() const
{
    const std::string birth = core::FormatDateTime("yyyymmdd", Birth);
    if (IdNum.size() == 15)
        return "19" + IdNum.substr(6, 6) == birth;
    if (IdNum.size() == 18)
        return IdNum.substr(6, 8) == birth;
    return true;
}

// Stops at the first failure, so one message appears at a time and the focus lands on the field to
// correct.
bool HolderDataModel::ValidateCustInfo()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const std::string typeText = TypeIndex >= 0 ? TypeNames[static_cast<std::size_t>(TypeIndex)] : TypeText;
    if (typeText.empty()) {
        Tip(Field::CardType, holdertexts::kNoType);
        return false;
    }
    // Checked again although typing is filtered: Name is a public field and loaded data never went
    // through Filtered.
    if (!HolderTrimmed(Name).empty() && (Name.find('\'') != std::string::npos || Name.find('=') != std::string::npos)) {
        Tip(Field::Name, holdertexts::kNameChars);
        return false;
    }
    const auto parameter = params::GetCardParameter();
    // These fields are mandatory only when the card parameter asks for it, and the ID number is
    // examined only in that case. Without a parameter record the whole block is skipped.
    if (parameter && parameter->DelieverNeedCardNum) {
        const std::pair<const std::string *, std::pair<Field, const char *>> required[] = {
            {&Name, {Field::Name, holdertexts::kNoName}},
            {&Phone, {Field::Phone, holdertexts::kNoPhone}},
            {&Sex, {Field::Sex, holdertexts::kNoSex}},
            {&IdType, {Field::IdType, holdertexts::kNoIdType}},
            {&IdNum, {Field::IdNum, holdertexts::kNoIdNum}}};
        // The array order decides which empty field is reported first. Text that is blank after
        // trimming counts as empty.
        for (const auto &[text, what] : required)
            if (HolderTrimmed(*text).empty()) {
                Tip(what.first, what.second);
                return false;
            }
        // Only the resident ID card has a known number layout. A wrong length or a different birth
        // date is a question, not a refusal; the date is compared only when the length is right.
        if (IdType == holdertexts::kIdCard) {
            if (IdNum.size() != 15 && IdNum.size() != 18) {
                if (!prompt.confirm(holdertexts::kIdLength)) {
                    m_focus = Field::IdNum;
                    return false;
                }
            } else if (!IdMatchesBirth() && !prompt.confirm(holdertexts::kIdBirth)) {
                m_focus = Field::Birth;
                return false;
            }
        }
    }
    // Zero, meaning no birth date, passes.
    if (Birth.Value() < 0) {
        Tip(Field::Birth, holdertexts::kBadBirth);
        return false;
    }
    // size() counts bytes, not characters: in UTF-8 eight Chinese characters take 24 bytes and
    // pass, nine take 27 and are refused.
    if (HolderTrimmed(Firm).size() > 25) {
        Tip(Field::Firm, holdertexts::kFirmTooLong);
        return false;
    }
    if (m_typeEnabled && TypeIndex < 0 && TypeText.empty()) {
        Tip(Field::CardType, holdertexts::kChooseType);
        return false;
    }
    // Required whatever the card parameter says.
    if (HolderTrimmed(Phone).empty()) {
        Tip(Field::Phone, holdertexts::kPhoneEmpty);
        return false;
    }
    return true;
}

// Decides whether a code can be sent to the phone on record. The parameter that waives the phone
// check makes any old number acceptable; otherwise it must be a mobile number.
bool HolderDataModel::IsOldPhoneUsableForSms() const
{
    const auto parameter = params::GetCardParameter();
    return (parameter && parameter->CustomerNotCheckPhoneLength) || core::IsMobileNumber(m_oldPhone);
}

// The order matters: all checks and questions come before Save, and the card is written after it,
// so a refusal leaves both the centre and the card untouched. Each early return keeps the outcome
// Open.
void HolderDataModel::Ok()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const std::string phone = HolderTrimmed(Phone);
    const bool phoneChanged = phone != m_oldPhone;
    try {
        // A member whose level is "非会员" may not change the phone here. An unknown level does not
        // block.
        if (phoneChanged && m_member)
            if (const auto level = params::FindCustomerLevel(std::to_string(m_member->Level));
                level && level->CustomerLevelName == "非会员") {
                prompt.message(holdertexts::kNonMember);
                return;
            }
        // The chip's number is preferred over the loaded record's, since an IC card may come
        // without a card user.
        const int num = m_icCard ? m_icCard->CenterData.CardUserNum : (m_card ? m_card->CardUserNum : 0);
        // Edits are laid over the record as the centre holds it now, so fields this screen does
        // not edit keep their current values instead of those from when the screen opened.
        std::unique_ptr<model::TCardUser> fresh = params::RemoteReadCardUser(num, holdertexts::kCaption);
        if (!fresh) {
            prompt.message(holdertexts::kNoCardUser);
            return;
        }
        if (!ValidateCustInfo())
            return;
        // An unchanged phone must skip this lookup, as it would find the holder's own membership.
        if (phoneChanged && params::ReadMemberByPhone(phone)) {
            prompt.message(core::Format(holdertexts::kPhoneTaken, phone));
            m_focus = Field::Phone;
            return;
        }
        const auto parameter = params::GetCardParameter();
        // The holder proves possession of the old phone before it is replaced. With no old phone,
        // or one that cannot receive a code, the step is skipped.
        if (!m_oldPhone.empty() && phoneChanged && parameter && parameter->ChangePhoneNeedSmsCheck &&
            IsOldPhoneUsableForSms()) {
            if (!prompt.confirm(holdertexts::kSmsAsk))
                return;
            // Without a verifier the change is refused rather than let through.
            if (!m_parts.VerifySmsCode || !m_parts.VerifySmsCode(fresh->CardUserNum, m_oldPhone))
                return;
        }
        if (!Save(*fresh))
            return;
    } catch (const std::exception &e) {
        prompt.message(e.what());
        return;
    }
    // Has its own try because the centre has already accepted the data by now; the message must
    // speak of the card write, not of a failed save.
    if (m_icCard)
        try {
            WriteIcCard();
        } catch (const std::exception &e) {
            prompt.message(core::Format(holdertexts::kCardWriteFailed, e.what()));
            return;
        }
    m_outcome = Outcome::Ok;
}

// Copies the edited fields into the fresh record and sends it. False means a message was already
// shown, so Ok() just returns.
bool HolderDataModel::Save(model::TCardUser &fresh)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    fresh.CardUserIdCardType = IdType;
    fresh.CardUserIdCardNum = IdNum;
    fresh.CardUserCustName = Name;
    fresh.CardUserFirm = HolderTrimmed(Firm);
    fresh.CardUserCustSex = Sex;
    fresh.CardUserBirth = Birth;
    fresh.CardUserPhone = HolderTrimmed(Phone);
    // FillFromMember clears the flag, so for a card with a member the deadline is changed only for
    // coupon-selling tenants.
    if (m_parts.CardSaleCouponTenant || (Expiry.Value() > 0 && m_expiryEnabled))
        fresh.CardUserDeadline = Expiry;
    if (m_typeEnabled && TypeIndex >= 0)
        fresh.CardUserCardType = TypeCodes[static_cast<std::size_t>(TypeIndex)];
    std::string found;
    // Runs after the copying so that it sees the texts about to be sent; `found` receives what the
    // message quotes.
    if (!params::CheckCardUserTextChars(fresh, found)) {
        prompt.message(core::Format(holdertexts::kSpecialChar, found));
        return false;
    }
    params::ISessionState &session = params::Session();
    // Without an open shift the record keeps the business day and shift number it was read with.
    if (const auto shift = session.ActiveShift()) {
        fresh.ShiftTableBizday = shift->ShiftTableBizday;
        fresh.ShiftTableNum = shift->ShiftTableNum;
    }
    const auto active = session.ActiveUser();
    const std::string user = active ? active->AppUserName : std::string();
    try {
        // With a member the personal data belongs to the customer record, addressed by its
        // CustomerId. Coupon-selling tenants update the card record as well. Without a member the
        // card record is the only place to save.
        if (m_member) {
            params::RemoteUpdateCustomerInfo(fresh, std::to_string(m_member->CustomerId), user);
            if (m_parts.CardSaleCouponTenant)
                params::RemoteUpdateCardInfo(fresh, session.BranchNum(), user);
        } else {
            params::RemoteUpdateCardInfo(fresh, session.BranchNum(), user);
        }
    } catch (const std::exception &e) {
        prompt.message(core::Format(holdertexts::kSaveFailed, e.what()));
        return false;
    }
    return true;
}

// Throws on failure; Ok() turns that into the card-write message. The customer data goes first,
// then the type and the deadline where they apply.
void HolderDataModel::WriteIcCard()
{
    if (!m_parts.CardService)
        throw std::runtime_error("no card reader");
    const std::unique_ptr<platform::ISmartCardService> reader = m_parts.CardService();
    platform::TCustData cust = m_icCard->CustData; // keeps the card's password as it was read
    cust.CustName = Name;
    cust.Phone = Phone;
    cust.Birth = Birth;
    // The chip holds just a flag, so any text other than "女" is written as not female.
    cust.IsFemale = Sex == "女";
    cust.IdCardType = IdType;
    cust.IdCardNum = IdNum;
    reader->WriteCustData(cust);
    if (TypeIndex >= 0) {
        // Read, change one value, write back: the block is written whole, so the rest of its
        // contents must come from the card. The deadline below is handled the same way.
        platform::TCenterData centre = reader->ReadCenterData();
        centre.CardType = TypeCodes[static_cast<std::size_t>(TypeIndex)];
        reader->WriteCenterData(centre);
    }
    if (Expiry.Value() > 0 && m_expiryEnabled) {
        platform::TIssueData issue = reader->ReadIssueData();
        issue.Deadline = Expiry;
        reader->WriteIssueData(issue);
    }
}

namespace {

//! The member of the card; an error is shown (the screen then stays closed: without knowing
//! the member the save would go to the wrong place).
bool ReadHolderMember(int cardUserNum, std::unique_ptr<model::TCustomerDTO> &member, core::IPrompt &prompt)
{
    try {
        // A null member still returns true: the screen then works on the card user alone. Only an
        // error returns false.
        member = params::ReadMemberByCardUserNum(cardUserNum, holdertexts::kCaption);
        return true;
    } catch (const std::exception &e) {
        prompt.message(e.what());
        return false;
    }
}

HolderResult RunHolderScreen(HolderDataModel &screen, const std::function<void(HolderDataModel &)> &run)
{
    run(screen);
    // Anything but Ok counts as cancelled, including a `run` that ends with the outcome still
    // Open.
    return screen.State() == HolderDataModel::Outcome::Ok ? HolderResult::Ok : HolderResult::Cancelled;
}

// Identifies the card on the reader, then checks it in steps: its state, its use in this branch,
// and the centre's record of it. Each refusal shows a message and returns NotShown.
HolderResult OpenIcHolder(const HolderDataParts &parts, const std::function<void(HolderDataModel &)> &run)
{
    core::IPrompt &prompt = *parts.Prompt;
    platform::TCardData card;
    try {
        if (!parts.CardService)
            throw std::runtime_error("no card reader");
        const std::unique_ptr<platform::ISmartCardService> reader = parts.CardService();
        const int state = reader->ReadIssueData().State;
        if (state == platform::cardstate::ECard) {
            const platform::TCenterData centre = reader->ReadCenterData();
            // An electronic card goes back through the general path by its printed number. This
            // cannot loop, because "电子卡" is turned into "磁条卡" there and never reaches this
            // function again.
            return ShowModifyCustInfoForm("电子卡", centre.PrintedNum, centre.PrintedNum, nullptr, parts, run);
        }
        if (state != platform::cardstate::Issued) {
            prompt.message(core::Format(holdertexts::kBadState, platform::CardStateName(state)));
            return HolderResult::NotShown;
        }
        card = reader->ReadCardData(false);
    } catch (const std::exception &) {
        prompt.message(holdertexts::kReadFailed);
        return HolderResult::NotShown;
    }
    // Decided from the chip's own data, before the card user's record is fetched.
    if (!params::IsCardUsableInBranch(card.IssueData.BranchNum, card.CenterData.CardType)) {
        prompt.message(holdertexts::kNotHere);
        return HolderResult::NotShown;
    }
    std::unique_ptr<model::TCardUser> user;
    const std::string physical = std::to_string(card.SerialNo);
    try {
        user = parts.LoadCardUser
                   ? parts.LoadCardUser(card.CenterData.CardUserNum, card.CenterData.PrintedNum, physical)
                   : localdb::CreateCardUserService(false)->LoadCardUser(card.CenterData.CardUserNum,
                                                                         card.CenterData.PrintedNum, physical);
    } catch (const std::exception &e) {
        prompt.message(core::Format(holdertexts::kCentreStateFailed, e.what()));
        return HolderResult::NotShown;
    }
    // A record bound to another physical number means the holder has a newer card: serial 1001
    // against a stored "2002" is refused. A record with no stored number is accepted.
    if (user && !user->CardUserPhysicalNum.empty() && user->CardUserPhysicalNum != physical) {
        prompt.message(holdertexts::kReplaced);
        return HolderResult::NotShown;
    }
    std::unique_ptr<model::TCustomerDTO> member;
    // A card without a card user skips the member lookup; the screen then shows the chip's data
    // alone.
    if (user && !ReadHolderMember(user->CardUserNum, member, prompt))
        return HolderResult::NotShown;
    HolderDataModel screen("IC卡", card, std::move(user), std::move(member), parts);
    return RunHolderScreen(screen, run);
}

} // namespace

HolderResult ShowModifyCustInfoForm(const std::string &medium, const std::string &printedNum,
                                    const std::string &physicalNum, const model::TCardUser *card,
                                    const HolderDataParts &parts, const std::function<void(HolderDataModel &)> &run)
{
    core::IPrompt &prompt = *parts.Prompt;
    // Electronic cards are treated like magnetic-stripe ones: found by number, with nothing to
    // write onto the card.
    const std::string screenMedium = medium == "电子卡" ? "磁条卡" : medium;
    if (screenMedium == "IC卡")
        return OpenIcHolder(parts, run);
    std::unique_ptr<model::TCardUser> user;
    if (card) {
        // The model owns and keeps its record, so the caller's card is copied and stays the
        // caller's.
        user = model::CloneOf(*card);
    } else if (!printedNum.empty()) {
        try {
            user = params::ReadCardUserByPrintedNum(printedNum, physicalNum, "");
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return HolderResult::NotShown;
        }
    } else if (!parts.InputCardUser || !parts.InputCardUser(user, holdertexts::kOperation)) {
        return HolderResult::NotShown;
    }
    // A source can succeed and still yield no record; everything below dereferences it.
    if (!user)
        return HolderResult::NotShown;
    std::string reason;
    if (!params::CheckCardUserState(user.get(), "信息变更", reason)) {
        prompt.message(reason);
        return HolderResult::NotShown;
    }
    if (!params::IsCardUsableInBranch(user->CardUserEnrollShop, user->CardUserCardType)) {
        prompt.message(holdertexts::kNotHere);
        return HolderResult::NotShown;
    }
    std::unique_ptr<model::TCustomerDTO> member;
    if (!ReadHolderMember(user->CardUserNum, member, prompt))
        return HolderResult::NotShown;
    // Passing no IC data makes IsIc() false, so Ok() finishes after the save at the centre.
    HolderDataModel screen(screenMedium, std::nullopt, std::move(user), std::move(member), parts);
    return RunHolderScreen(screen, run);
}

} // namespace cards
