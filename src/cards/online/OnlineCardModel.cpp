/*
 * Holds the logic of two dialogs that take a phone number, a QR code or, in the member-centre one,
 * a card number, and give it back as one member text. Keys arrive through KeyPress or TouchKey and
 * fill the edit; Ok trims it, asks the dialog's own Confirm and sets the outcome only when that
 * agrees. MemberText then builds the result according to the kind chosen. The member-centre dialog
 * also takes swipes from a card reader and can finish without Ok by reading an IC card. The entry
 * functions at the end let the caller's `run` drive a dialog and pass its result out.
 */
#include "cards/online/OnlineCardModel.h"

#include "cards/input/CardInputDevices.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/TextUtils.h"
#include "params/members/CardLookups.h"
#include "params/members/CardUserChoice.h"
#include "params/members/MemberReads.h"
#include "params/retail/TextPadding.h"
#include "params/session/SessionState.h"

#include <exception>

namespace cards {

namespace {

//! Keys of one reader swipe come closer together than this.
constexpr double kOnlineSwipeGapDays = 0.15 / 86400.0;
// The buffer must hold more than this, so four characters are the shortest burst taken as a card
// number.
constexpr std::size_t kShortestOnlineSwipe = 3;
//! The designed lefts of the member-centre dialog's panels (card number, phone, QR code).
constexpr int kOnlinePanelLefts[3] = {8, 98, 188};
// ApplySequence gives the first panel 8 and adds 90 for each next one (98, 188). The limit is
// tested before the step is added: 188 still allows a move to 278, and 278 allows none.
constexpr int kOnlineFirstLeft = 8;
constexpr int kOnlineStep = 90;
constexpr int kOnlineLastStart = 220;

std::string OnlineTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

// Plain range tests hold for any int, also for the negative char a UTF-8 byte can give, which
// std::isdigit does not allow.
bool IsOnlineDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsOnlineLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Falls back to a default parameter, so callers dereference the result unchecked. The pointer must
// stay held while a reference into it is used; a temporary does so to the end of its full
// expression.
std::shared_ptr<const model::TCardParameter> OnlineParameter()
{
    std::shared_ptr<const model::TCardParameter> parameter = params::GetCardParameter();
    if (!parameter)
        parameter = std::make_shared<model::TCardParameter>();
    return parameter;
}

// Depends on the session's book code. The dialogs ask in their constructors and keep the answer,
// so a later change of the lists does not reach an open dialog.
bool InTenantList(const char *list)
{
    const params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

//! True when a typed card number is refused (the reader must type it).
bool IsCardNoByHandRefused(const model::TCardParameter &parameter)
{
    // EnableNewCardInputAndSettle chooses the setting that counts: with it, typing is refused
    // while CardInputUsePrint is off; without it, while IDCardInputByHand is on.
    return parameter.EnableNewCardInputAndSettle ? !parameter.CardInputUsePrint : parameter.IDCardInputByHand;
}

std::string OnlineShortcut(const std::string &caption, const char *key, bool shortcuts)
{
    return shortcuts ? caption + "(" + key + ")" : caption;
}

} // namespace

// A scope id written as a GUID has 36 characters, 4 of them hyphens; the remaining 32 hex digits
// make a 16-byte key. A shorter id is filled up to 32 digits.
std::string BuildECardQrKey(const std::string &scopeId)
{
    std::string key;
    for (const char c : scopeId)
        if (c != '-')
            key.push_back(c);
    return params::PadZerosLeft(key, 32);
}

// A code that cannot be decrypted gives an empty text, not an exception. `rawText` says the
// decrypted bytes are GBK and must be converted; without it they are passed on unchanged.
std::string DecryptECardQrText(const std::string &qrCode, const std::string &scopeId, bool rawText)
{
    const std::optional<std::string> bytes = core::TryDecryptBytesWithHexKey(qrCode, BuildECardQrKey(scopeId));
    if (!bytes)
        return {};
    // the till's own code page is GBK; texts are UTF-8 inside
    return rawText ? core::GbkToUtf8(*bytes, core::GbkMode::Lenient) : *bytes;
}

// The five comma-separated fields go by position, so the two empty ones must stay: phone 123 gives
// "123,,18991230,,PHONE".
std::string ECardPhoneText(const std::string &phone)
{
    return core::Format("%s,%s,%s,%s,%s", phone, "", "18991230", "", "PHONE");
}

// --- what both dialogs share ------------------------------------------------------------------

OnlineCardInputBase::OnlineCardInputBase(OnlineCardEnv env, bool rawQrText)
    : m_env(std::move(env))
    , m_ui(*m_env.Prompt)
    , m_rawQrText(rawQrText)
{}

// Keys are known by their captions, so these texts must match the keypad's exactly; an unknown
// caption does nothing.
void OnlineCardInputBase::TouchKey(const std::string &key)
{
    if (key == "退格") {
        Erase();
    } else if (key == "清除") {
        m_edit.clear();
        m_editSelected = false;
    } else if (key == "确定") {
        Ok();
    } else if (key == "取消") {
        Cancel();
    } else if (key.size() == 1 && IsOnlineDigit(key[0])) {
        Append(key[0]);
    }
}

// Blank text is ignored. The busy flag drops a second confirmation that arrives while Confirm is
// still looking up data or showing a message. After a refusal the outcome is left as it was, so
// the cashier can correct the text.
void OnlineCardInputBase::Ok()
{
    const std::string text = OnlineTrimmed(m_edit);
    if (text.empty() || m_busy)
        return;
    m_busy = true;
    m_editSelected = false;
    try {
        if (Confirm(text))
            m_outcome = Outcome::Ok;
    } catch (...) {
        // Without this reset an exception out of Confirm would leave the dialog deaf to each later
        // Ok.
        m_busy = false;
        throw;
    }
    m_busy = false;
}

// Works from the edit and the kind as they stand, so it is meant to be read after the outcome is
// Ok. A QR code is decrypted only here, not in Confirm: one that does not decrypt closes the
// dialog normally and comes out as empty text.
std::string OnlineCardInputBase::MemberText() const
{
    const std::string text = OnlineTrimmed(m_edit);
    switch (m_kind) {
    case OnlineCardKind::Phone:
        return ECardPhoneText(text);
    case OnlineCardKind::QrCode:
        return DecryptECardQrText(text, m_env.ScopeId, m_rawQrText);
    case OnlineCardKind::CardNo:
        break;
    }
    return text;
}

// Characters outside the accepted set are dropped silently. `letters` is false for the
// member-centre phone, which leaves digits only.
void OnlineCardInputBase::PlainKey(int charCode, bool letters)
{
    if (charCode == kEnter)
        Ok();
    else if (charCode == kBackspace)
        Erase();
    else if (IsOnlineDigit(charCode) || (letters && IsOnlineLetter(charCode)))
        Append(static_cast<char>(charCode));
}

void OnlineCardInputBase::Refuse(const std::string &text)
{
    m_ui.message(text);
    m_editSelected = true;
}

// Shows the refusal itself, so a caller only has to return false. CustomerNotCheckPhoneLength
// switches the whole form check off, not just the length.
bool OnlineCardInputBase::CheckPhoneForm(const std::string &text)
{
    if (OnlineParameter()->CustomerNotCheckPhoneLength || core::IsPhoneNumber(text))
        return true;
    Refuse(onlinetexts::kBadPhone);
    return false;
}

// --- the plain dialog -------------------------------------------------------------------------

OnlineCardModel::OnlineCardModel(OnlineCardEnv env)
    : OnlineCardInputBase(std::move(env), InTenantList(config::tenantlist::RawQrText))
{}

// This dialog has no card number, so that kind is ignored. The typed text survives a switch
// between phone and QR code, unlike in the member-centre dialog.
void OnlineCardModel::SelectKind(OnlineCardKind kind)
{
    if (kind == OnlineCardKind::CardNo)
        return;
    m_kind = kind;
    m_prompt = kind == OnlineCardKind::Phone ? onlinetexts::kTipPhone : onlinetexts::kTipQr;
}

// The shortcuts are the reverse of the member-centre dialog's: here F4 is the phone and F3 the QR
// code.
std::string OnlineCardModel::Caption(OnlineCardKind kind) const
{
    return kind == OnlineCardKind::Phone ? OnlineShortcut(onlinetexts::kPhone, "F4", m_env.Shortcuts)
                                         : OnlineShortcut(onlinetexts::kQrCode, "F3", m_env.Shortcuts);
}

void OnlineCardModel::KeyPress(int charCode)
{
    PlainKey(charCode, true);
}

// Only a phone is checked here; a QR code passes as typed. The phone must have a valid form, must
// not belong to a card other than an IC card, and must not be the printed number of an existing
// card.
bool OnlineCardModel::Confirm(const std::string &text)
{
    if (m_kind != OnlineCardKind::Phone)
        return true;
    if (!CheckPhoneForm(text))
        return false;
    // a phone may open an electronic card beside an IC card, never beside a card of another medium
    const std::string phoneTaken = core::Format(onlinetexts::kPhoneHasCard, text);
    try {
        // A lookup that fails refuses the phone with the same text as a card found, so an
        // unchecked number is never accepted.
        const auto card = params::FindCardUserByPhone(text, "");
        if (card && card->CardUserStorage != "IC卡") {
            Refuse(phoneTaken);
            return false;
        }
    } catch (const std::exception &) {
        Refuse(phoneTaken);
        return false;
    }
    const std::string printedTaken = core::Format(onlinetexts::kPrintedHasCard, text);
    try {
        // Here the medium makes no difference: an IC card with this printed number blocks the
        // phone too.
        if (params::FindCardUserByPrintedNum(text, "")) {
            Refuse(printedTaken);
            return false;
        }
    } catch (const std::exception &) {
        Refuse(printedTaken);
        return false;
    }
    return true;
}

// --- the member-centre dialog -----------------------------------------------------------------

CrmOnlineCardModel::CrmOnlineCardModel(OnlineCardEnv env)
    : OnlineCardInputBase(std::move(env), InTenantList(config::tenantlist::RawCrmQrText))
    , m_icByNumber(InTenantList(config::tenantlist::IcCardByNumber))
    , m_phoneHidden(InTenantList(config::tenantlist::PhoneOnlyHidden))
{
    // This order must agree with PanelIndex, which turns a kind into its place in m_panels.
    const OnlineCardKind kinds[3] = {OnlineCardKind::CardNo, OnlineCardKind::Phone, OnlineCardKind::QrCode};
    for (int i = 0; i < 3; ++i)
        m_panels[i] = {kinds[i], true, kOnlinePanelLefts[i]};
    if (m_env.Reader) {
        // The handlers capture `this`, so they must not outlive the dialog; the destructor takes
        // them off again. They are set before data events are enabled, so that no swipe comes
        // without a handler.
        m_env.Reader->SetEvents([this] { Swiped(m_env.Reader->Track2Data()); }, [this] { ReadError(); });
        m_env.Reader->SetDataEventEnabled(true);
    }
}

CrmOnlineCardModel::~CrmOnlineCardModel()
{
    if (m_env.Reader) {
        m_env.Reader->SetEvents({}, {});
        m_env.Reader->SetDataEventEnabled(false);
    }
}

int CrmOnlineCardModel::PanelIndex(OnlineCardKind kind)
{
    switch (kind) {
    case OnlineCardKind::CardNo:
        return 0;
    case OnlineCardKind::Phone:
        return 1;
    case OnlineCardKind::QrCode:
        break;
    }
    return 2;
}

core::TDateTime CrmOnlineCardModel::Now() const
{
    return m_env.Clock ? m_env.Clock() : params::Session().Now();
}

// Must run once before the dialog is driven. It can already finish the dialog, because selecting
// the QR panel may read an IC card straight away. Hiding the phone panel takes effect in IC mode
// only.
void CrmOnlineCardModel::Show()
{
    m_edit.clear();
    OnlineCardPanel &card = m_panels[PanelIndex(OnlineCardKind::CardNo)];
    OnlineCardPanel &phone = m_panels[PanelIndex(OnlineCardKind::Phone)];
    OnlineCardPanel &qr = m_panels[PanelIndex(OnlineCardKind::QrCode)];
    if (m_env.IcMode) {
        // IC cards are never typed: the phone takes the card number's place
        card.Visible = false;
        // The order matters: the QR panel takes the phone's place (98) before the phone moves to
        // the card's (8).
        qr.Left = phone.Left;
        phone.Left = card.Left;
        if (m_phoneHidden) {
            phone.Visible = false;
            qr.Left = card.Left;
            SelectKind(OnlineCardKind::QrCode);
        } else {
            SelectKind(OnlineCardKind::Phone);
        }
    } else {
        m_kind = OnlineCardKind::CardNo;
        m_prompt = onlinetexts::kTipCardNo;
    }
    ApplySequence();
}

// Places the visible panels in the configured order and selects the first one placed, overriding
// the choice made in Show. For "QR code, phone" the QR panel goes to 8 and the phone to 98; a
// panel not named keeps its left.
void CrmOnlineCardModel::ApplySequence()
{
    int x = 0;
    bool first = true;
    for (const std::string &name : m_env.LayoutSequence) {
        OnlineCardPanel *placed = nullptr;
        for (OnlineCardPanel &panel : m_panels) {
            const char *plain = panel.Kind == OnlineCardKind::CardNo  ? onlinetexts::kCardNo
                                : panel.Kind == OnlineCardKind::Phone ? onlinetexts::kPhone
                                                                      : onlinetexts::kQrCode;
            // Names are compared with the plain captions, without shortcuts, so the QR panel is
            // listed under its QR name even when its button offers to read an IC card. A hidden
            // panel's name uses up no place.
            if (panel.Visible && name == plain)
                placed = &panel;
        }
        if (!placed)
            continue;
        if (first) {
            x = kOnlineFirstLeft;
            placed->Left = x;
            first = false;
            SelectKind(placed->Kind);
            // The selection may have read an IC card and closed the dialog, so there is nothing
            // left to lay out.
            if (m_outcome != Outcome::Open)
                return;
            continue;
        }
        if (x >= kOnlineLastStart)
            break;
        x += kOnlineStep;
        placed->Left = x;
    }
}

std::string CrmOnlineCardModel::Caption(OnlineCardKind kind) const
{
    switch (kind) {
    case OnlineCardKind::CardNo:
        return OnlineShortcut(onlinetexts::kCardNo, "F5", m_env.Shortcuts);
    case OnlineCardKind::Phone:
        return OnlineShortcut(onlinetexts::kPhone, "F3", m_env.Shortcuts);
    case OnlineCardKind::QrCode:
        break;
    }
    return OnlineShortcut(m_icByNumber ? onlinetexts::kReadIc : onlinetexts::kQrCode, "F4", m_env.Shortcuts);
}

// A hidden panel cannot be chosen, not even by a shortcut key. Switching clears the typed text,
// and in the IC-by-number case choosing the QR panel starts the card read at once.
void CrmOnlineCardModel::SelectKind(OnlineCardKind kind)
{
    if (!m_panels[PanelIndex(kind)].Visible)
        return;
    m_kind = kind;
    m_edit.clear();
    switch (kind) {
    case OnlineCardKind::CardNo:
        m_prompt = onlinetexts::kTipCardNo;
        break;
    case OnlineCardKind::Phone:
        m_prompt = onlinetexts::kTipPhone;
        break;
    case OnlineCardKind::QrCode:
        m_prompt = m_icByNumber ? onlinetexts::kTipIc : onlinetexts::kTipQr;
        if (m_icByNumber)
            ReadIcCard();
        break;
    }
}

// Reads the card's printed number and looks it up; only a card that is found closes the dialog.
// Each failure shows its own message and leaves the outcome alone, so the cashier can try again.
void CrmOnlineCardModel::ReadIcCard()
{
    if (!m_env.CardService)
        return;
    platform::TCenterData centre;
    try {
        centre = m_env.CardService()->ReadCenterData();
    } catch (const std::exception &e) {
        params::Session().Log().LogWarn(e.what());
        if (m_env.ProcessMessages)
            m_env.ProcessMessages();
        m_ui.message(devicetexts::kCardUnreadable);
        return;
    }
    std::unique_ptr<model::TCardUser> card;
    try {
        card = params::FindCardUserByPrintedNum(centre.PrintedNum, "");
    } catch (const std::exception &e) {
        m_ui.message(std::string(devicetexts::kRemoteFailed) + e.what());
        return;
    }
    if (!card) {
        m_ui.message(devicetexts::kNoCard);
        return;
    }
    // Set directly, since SelectKind would refuse the hidden card panel in IC mode. The kind has
    // to change, or MemberText would try to decrypt the printed number as a QR code.
    m_kind = OnlineCardKind::CardNo;
    m_edit = OnlineTrimmed(card->CardUserPrintedNum);
    m_outcome = Outcome::Ok;
}

bool CrmOnlineCardModel::SwipeDetection() const
{
    return m_env.IdCardEnabled && IsCardNoByHandRefused(*OnlineParameter());
}

// For a card number the alias of Enter confirms the edit even while swipes are being detected; the
// normal Enter then only ends a burst.
void CrmOnlineCardModel::KeyPress(int charCode)
{
    if (m_kind == OnlineCardKind::QrCode || m_kind == OnlineCardKind::Phone) {
        PlainKey(charCode, m_kind == OnlineCardKind::QrCode);
        return;
    }
    if (charCode == kEnterAlias) {
        Ok();
        return;
    }
    if (!SwipeDetection()) {
        PlainKey(charCode, true);
        return;
    }
    // a reader types a card number as a burst of keys: slower keys are a hand, and lost
    const core::TDateTime now = Now();
    // Keys 0.05 s apart collect, while a pause of 0.3 s throws away what came before. Someone
    // typing 12345 slowly therefore has at most the last key buffered at Enter, too few to count.
    if (now.Value() - m_swipeTime.Value() > kOnlineSwipeGapDays)
        m_buffer.clear();
    if (m_buffer.empty())
        m_swipeTime = now;
    if (charCode == kEnter) {
        if (m_buffer.size() > kShortestOnlineSwipe) {
            m_edit = OnlineTrimmed(params::SplitAtSemicolon(m_buffer).Tail);
            m_buffer.clear();
            Ok();
        }
        m_buffer.clear();
        return;
    }
    if (charCode == kBackspace || IsOnlineDigit(charCode) || charCode == ';' || IsOnlineLetter(charCode)) {
        m_buffer.push_back(static_cast<char>(charCode));
        // Moved on with each key, so the gap is measured between neighbouring keys and a long
        // track may take more than 0.15 s in all.
        m_swipeTime = now;
        return;
    }
    Append(static_cast<char>(charCode));
}

// Replays a whole track as a finished burst: with a card number selected and swipe detection on,
// the Enter at the end takes the buffer just filled.
void CrmOnlineCardModel::Swiped(const std::string &track)
{
    m_buffer = OnlineTrimmed(track);
    // Stamped now, or the Enter below would find the gap too long and clear the track.
    m_swipeTime = Now();
    if (m_env.Reader) {
        m_env.Reader->ClearInput();
        m_env.Reader->SetDataEventEnabled(true);
    }
    KeyPress(kEnter);
}

// The reader is armed again once the message is closed, so the card can be swiped again.
void CrmOnlineCardModel::ReadError()
{
    m_ui.systemBox("提示", devicetexts::kReadFailed, core::SystemIcon::Information);
    if (m_env.Reader) {
        m_env.Reader->ClearInput();
        m_env.Reader->SetDataEventEnabled(true);
    }
}

// Only a phone is checked. A failed member lookup refuses it with the error's own text, and a
// phone without a member passes.
bool CrmOnlineCardModel::Confirm(const std::string &text)
{
    if (m_kind != OnlineCardKind::Phone)
        return true;
    if (!CheckPhoneForm(text))
        return false;
    std::unique_ptr<params::TCustomerDTO> member;
    try {
        member = params::ReadMemberByPhone(text);
    } catch (const std::exception &e) {
        Refuse(e.what());
        return false;
    }
    const bool deliverToMembers = OnlineParameter()->PosRegCustomerDeliverCard;
    // With PosRegCustomerDeliverCard a member blocks the phone only when he has both a phone and a
    // card. A member with a phone but no card is refused when the setting is off and accepted when
    // it is on.
    if (member && (!deliverToMembers || (!OnlineTrimmed(member->Phone).empty() && member->PeekCardUser()))) {
        Refuse(core::Format(onlinetexts::kPhoneHasMember, text));
        return false;
    }
    return true;
}

// --- the entries ------------------------------------------------------------------------------

bool InputOnlineCard(std::string &memberText, int &kind, const OnlineCardEnv &env,
                     const std::function<void(OnlineCardModel &)> &run)
{
    OnlineCardModel dialog(env);
    run(dialog);
    // On any other outcome the caller's `memberText` and `kind` are left untouched.
    if (dialog.State() != OnlineCardModel::Outcome::Ok)
        return false;
    memberText = dialog.MemberText();
    kind = static_cast<int>(dialog.Kind());
    return true;
}

bool InputCrmOnlineCard(std::string &memberText, int &kind, const OnlineCardEnv &env,
                        const std::function<void(CrmOnlineCardModel &)> &run)
{
    CrmOnlineCardModel dialog(env);
    dialog.Show();
    // Show may already have finished the dialog with an IC card; `run` is then skipped and the
    // result taken directly.
    if (dialog.State() == CrmOnlineCardModel::Outcome::Open)
        run(dialog);
    if (dialog.State() != CrmOnlineCardModel::Outcome::Ok)
        return false;
    memberText = dialog.MemberText();
    kind = static_cast<int>(dialog.Kind());
    return true;
}

} // namespace cards
