/*
 * Runs the dialog that asks a cashier for a member card by card number, phone, pay code or IC
 * card, and decides whether that card may be used for the operation at hand. Keys, swipes, device
 * input and picked IC cards all reach one CardUserInputModel; Ok turns the text into a card
 * through one resolver per medium, which either fills m_result or refuses. InputCardUser drives
 * it: it shows the dialog, lets the caller's loop run, then checks the card by rules that depend
 * on medium, operation and parameters. The session's card memos link one run to the next, since
 * the last phone or number decides which button the next dialog lights first. Show must come
 * before any input, and the memo of the medium must be set before the pay-code checks.
 */
#include "cards/input/CardUserInputModel.h"

#include "cards/member/CardUserOfCustomer.h"

#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "params/members/CardChecks.h"
#include "params/members/ChainPayCodes.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CardUserChoice.h"
#include "params/members/MemberReads.h"
#include "params/members/MemberPoints.h"
#include "params/retail/TextPadding.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/jsonrpc/HttpPost.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace cards {

namespace {

//! Keys further apart than this start a new swipe buffer.
constexpr double kSwipeGapDays = 0.15 / 86400.0;
// A swipe must be longer than this, so four characters are the fewest accepted.
constexpr std::size_t kShortestSwipe = 3;
// Button positions by slot, not by medium: LayOut and ApplySequence hand the slots out from the
// left as buttons are shown or hidden.
constexpr int kLefts[4] = {8, 98, 188, 278};
constexpr int kLargeLefts[4] = {8, 128, 248, 368};
//! The lost bit of a card user's state.
constexpr int kLostBit = 4;

constexpr const char *kSamePrinted = "相同表面卡号存在多张会员卡，请先核实！";
// The cashier's text takes the number in full; the log line built from the same format takes it
// masked.
constexpr const char *kPhysicalFailed = "卡[%s]物理卡号校验失败，可能已换新卡，建议回收此卡！";
constexpr const char *kNoCardOfNumber = "不存在卡号为%s的会员卡，请核对您的输入是否正确！";
constexpr const char *kNoCardOfPayCode = "不存在付款码为%s的会员卡，请核对您的输入是否正确！";
constexpr const char *kNoValidCard = "无法识别到有效会员卡!";

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool InputStartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Tenant-specific behaviour hangs on whether the session's book code is in the named list.
bool InputTenantIn(const char *list)
{
    params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

// Never returns null: without loaded parameters the callers get a default-constructed set and need
// no check of their own.
std::shared_ptr<const model::TCardParameter> InputParameter()
{
    std::shared_ptr<const model::TCardParameter> parameter = params::GetCardParameter();
    if (!parameter)
        parameter = std::make_shared<model::TCardParameter>();
    return parameter;
}

// Gives the caller a card of its own, so that it outlives the list or member it was found in. The
// cast relies on the clone of a card being a card.
std::unique_ptr<model::TCardUser> CopyInputCard(const model::TCardUser &card)
{
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card.Clone().release()));
}

// Tests one bit, so a state such as 7 (3 plus 4) counts as lost whatever its other bits say.
bool IsInputCardLost(const model::TCardUser &card)
{
    return (params::CardUserStateCode(card) & kLostBit) != 0;
}

// Keeps empty parts: "a,,b" gives three parts and "" gives one. ResolvePayCode picks its route by
// the number of parts, so dropping empty ones would change the route.
std::vector<std::string> SplitInput(const std::string &text, char at)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t hit = text.find(at, from);
        parts.push_back(text.substr(from, hit == std::string::npos ? std::string::npos : hit - from));
        if (hit == std::string::npos)
            return parts;
        from = hit + 1;
    }
}

// Needs at least 18 characters and a first pair of digits from 10 to 15: "13" gives 1*10+3 = 13
// and passes, "28" does not. The length is tested first because the two characters are read by
// index.
bool IsWechatCode(const std::string &code)
{
    if (code.size() < 18 || code.size() < 2)
        return false;
    const int prefix = (code[0] - '0') * 10 + (code[1] - '0');
    return IsInputDigit(code[0]) && IsInputDigit(code[1]) && prefix >= 10 && prefix <= 15;
}

// At least 18 characters starting with "28", which cannot overlap the 10 to 15 range of
// IsWechatCode.
bool IsAlipayCode(const std::string &code)
{
    return InputStartsWith(code, "28") && code.size() > 17;
}

//! The card of a typed or swiped number as the dialog reads it: recycled cards never count, a
//! track keeps only the cards it or their own printed number names, several are refused. A
//! physical card read by its number is the dialog's case, so the storage is not asked.
std::unique_ptr<model::TCardUser> ReadTypedCardNumber(const std::string &printed, const std::string &track)
{
    // The kept pointers point into this list, so it must live until the chosen card has been
    // copied.
    const auto cards = params::RemoteFindCardUsersByPrintedNum(params::Session().BookCode(), printed);
    std::vector<const model::TCardUser *> kept;
    for (int i = 0; i < cards->Count(); ++i) {
        const model::TCardUser *card = cards->GetItems(i);
        if (!card || params::IsCardUserRecycled(*card))
            continue;
        // With track "A7", a card whose physical number is "A7" stays, and so does one whose
        // physical number equals its printed number; one with physical number "B2" and printed
        // number "1001" is dropped.
        if (!track.empty() && card->CardUserPhysicalNum != track && card->CardUserPhysicalNum != card->CardUserPrintedNum)
            continue;
        kept.push_back(card);
    }
    // With a track, nothing kept is an error of its own and raises; without one, null goes back
    // and ResolveCardNumber reports that no such card exists.
    if (kept.empty()) {
        if (!track.empty()) {
            params::Session().Log().LogInfo(core::Format(kPhysicalFailed, core::MaskPaymentCode(printed)));
            throw core::Exception(core::Format(kPhysicalFailed, printed));
        }
        return nullptr;
    }
    // Two cards with one printed number cannot be told apart here, so neither is chosen.
    if (kept.size() > 1)
        throw core::Exception(kSamePrinted);
    return CopyInputCard(*kept.front());
}

//! Logs a failed pay-code read; the cashier's text (a network failure, else an expired code).
//! What the cashier is told of a failed read: the till's words only; the failure's own text,
//! the transport's included, goes to the log.
std::string ReadRefusal(const std::exception &e)
{
    params::Session().Log().LogWarn(std::string("读取会员卡失败：") + e.what());
    return services::CashierFailureText(e);
}

// The kind of failure is told from the exception's text: if it contains "网络" the cashier hears of
// a read failure, otherwise that the code has expired. Changing that word where such errors are
// raised would change the message here.
std::string PayCodeReadRefusal(params::ISessionState &session, const std::exception &e)
{
    const std::string text = e.what();
    session.Log().LogWarn("远程使用付款码读取会员卡失败" + text);
    // the transport's own words stay in the log line above
    return text.find("网络") != std::string::npos
               ? core::Format("付款码读取失败[%s]", services::CashierFailureText(e))
               : "当前付款码已过期，请重新刷新付款码，再次扫描！";
}

} // namespace

// --- the dialog --------------------------------------------------------------------------------

CardUserInputModel::CardUserInputModel(std::string operation, CardUserInputEnv env)
    : InputDialogCore(*env.Prompt, params::Session().Memos().Cards.CardInputDialogOpen, false)
    , m_operation(std::move(operation))
    , m_env(std::move(env))
{
    // Only m_env may be read from here on, because env has been moved from. The base class took
    // the prompt out of env before that move, so env.Prompt must not be null.
    if (m_env.Keyboard)
        m_env.Keyboard->CapsLockOff();
    // A button's index equals its medium's value, and the rest of the class indexes m_buttons by
    // medium on that basis.
    for (int i = 0; i < 4; ++i) {
        m_buttons[i].Medium = static_cast<InputMedium>(i);
        m_buttons[i].Left = (m_env.LargeLayout ? kLargeLefts : kLefts)[i];
        // the IC button is hidden as designed
        m_buttons[i].Visible = i != static_cast<int>(InputMedium::IcCard);
    }
}

CardUserInputModel::~CardUserInputModel() = default;

// The swipe gap and the expiry of time-stamped pay codes both read this clock.
core::TDateTime CardUserInputModel::Now() const
{
    return NowOf(m_env.Clock);
}

// These four operations follow the CardInput* parameters; the others follow the CardSettle* ones.
bool CardUserInputModel::IsInputOperation() const
{
    return m_operation == cardops::kQuery || m_operation == cardops::kModifyInfo || m_operation == cardops::kReadCoupons
           || m_operation == cardops::kDeposit;
}

// True when a card number must come from the reader. Under the new rules that is when the matching
// UsePrint flag is off: a deposit with CardInputUsePrint false gives true. Otherwise a set
// IDCardInputByHand gives true. On a magnetic-card till this sends keys to SwipeKey and keeps the
// edit empty.
bool CardUserInputModel::IsCardNoReaderOnly() const
{
    const auto parameter = InputParameter();
    if (parameter->EnableNewCardInputAndSettle)
        return IsInputOperation() ? !parameter->CardInputUsePrint : !parameter->CardSettleUsePrint;
    return parameter->IDCardInputByHand;
}

std::string CardUserInputModel::PrefillCardNumber() const
{
    // The last card typed belongs to the last customer: offered again, Enter alone would look
    // it up (and could debit it) for the next one. Only the IC points exchange without the
    // card, which the tenant switches on for that purpose, offers it.
    const auto parameter = InputParameter();
    if (m_env.IcMode && m_operation == cardops::kPointExchange && parameter->ICConsumePointNoCard)
        return params::Session().Memos().Cards.LastInputCardNumber();
    return "";
}

// Decides whether an input of exactly four characters in the phone medium is looked up as the end
// of a phone number.
bool CardUserInputModel::UsePhoneSuffix() const
{
    const auto parameter = InputParameter();
    return IsInputOperation() ? parameter->CardInputUsePhoneSuffix : parameter->CardSettleUsePhoneSuffix;
}

// The edit menu is closed while the card number has to come from the reader, so that text does not
// enter the edit by that way.
bool CardUserInputModel::EditMenuAllowed() const
{
    return !(m_selected == InputMedium::CardNo && IsCardNoReaderOnly());
}

// Both tables follow the order of the media. ApplySequence compares with the captions without the
// key names, so the suffix does not affect its matching.
std::string CardUserInputModel::Caption(InputMedium medium) const
{
    static const char *captions[4] = {inputtexts::kCardNo, inputtexts::kPhone, inputtexts::kPayCode,
                                      inputtexts::kIcCard};
    static const char *keys[4] = {"(F5)", "(F6)", "(F7)", "(F8)"};
    const int i = static_cast<int>(medium);
    return m_env.Shortcuts ? std::string(captions[i]) + keys[i] : captions[i];
}

// This is the cashier's own choice of a button. Code that just moves the selection uses Highlight,
// which starts no read.
void CardUserInputModel::SelectMedium(InputMedium medium)
{
    if (m_outcome != Outcome::Open || !Button(medium).Visible)
        return;
    Highlight(medium);
    // the IC button reads the card on the reader at once
    if (medium == InputMedium::IcCard && m_env.ReadIcCard)
        m_env.ReadIcCard();
}

// Sets selection and prompt together; a hidden button changes nothing. Text already typed survives
// a change of medium, except that a reader-only card number on a magnetic-card till clears it.
void CardUserInputModel::Highlight(InputMedium medium)
{
    if (!Button(medium).Visible)
        return;
    m_selected = medium;
    switch (medium) {
    case InputMedium::CardNo:
        m_prompt = inputtexts::kPromptCardNo;
        if (!m_env.IcMode && IsCardNoReaderOnly())
            m_edit.clear();
        else if (m_edit.empty())
            m_edit = PrefillCardNumber();
        break;
    case InputMedium::Phone:
        // as the card number: the last customer's phone is not offered to the next
        m_prompt = inputtexts::kPromptPhone;
        break;
    case InputMedium::PayCode:
        m_prompt = inputtexts::kPromptPayCode;
        break;
    case InputMedium::IcCard:
        m_prompt = inputtexts::kPromptIcCard;
        break;
    }
    // The text counts as selected after each highlight; KeyPress calls ReplaceSelectedEdit before
    // it adds a character.
    m_editSelected = true;
}

// Fits buttons and selection to operation and parameters. A magnetic-card till only loses its
// phone button where the rules say so; an IC-card till gets a set of buttons per operation. It
// reads the selection and the IC button's visibility as Show left them, so both must be set
// before.
void CardUserInputModel::LayOut()
{
    const auto parameter = InputParameter();
    const int *lefts = m_env.LargeLayout ? kLargeLefts : kLefts;
    // Hides all buttons, then shows the given ones in the given order. Pay code, phone and IC card
    // in the normal layout land at 8, 98 and 278: the IC button keeps the last slot and uses up
    // none of the others.
    auto place = [&](std::initializer_list<InputMedium> shown) {
        for (MediumButton &b : m_buttons)
            b.Visible = false;
        int slot = 0;
        for (InputMedium m : shown) {
            MediumButton &b = m_buttons[static_cast<int>(m)];
            b.Visible = true;
            b.Left = m == InputMedium::IcCard ? lefts[3] : lefts[slot++];
        }
    };
    MediumButton &cardNo = m_buttons[0];
    MediumButton &phone = m_buttons[1];
    MediumButton &payCode = m_buttons[2];
    const bool icShown = m_buttons[3].Visible;
    const bool newRules = parameter->EnableNewCardInputAndSettle;

    if (!m_env.IcMode) {
        bool hidePhone;
        if (newRules)
            hidePhone = IsInputOperation() ? !parameter->CardInputUsePhone : !parameter->CardSettleUsePhone;
        else
            hidePhone = parameter->ConsumeNotAllowPhone;
        // The pay-code button moves into the gap, to 98 in the normal layout or 128 in the large
        // one, and a selected phone falls back to the card number.
        if (hidePhone) {
            phone.Visible = false;
            payCode.Left = lefts[1];
            if (m_selected == InputMedium::Phone)
                m_selected = InputMedium::CardNo;
        }
        // A magnetic-card till opens on phone or card number; any other selection becomes card
        // number before ApplySequence has its say.
        if (m_selected != InputMedium::Phone)
            m_selected = InputMedium::CardNo;
        return;
    }

    const std::string &op = m_operation;
    if (op == cardops::kConsume) {
        // Paying by phone is offered only where consumption needs a password. InputCardUser then
        // insists that the card has one.
        if (parameter->ConsumeNeedPassword)
            place({InputMedium::PayCode, InputMedium::Phone, InputMedium::IcCard});
        else
            place({InputMedium::PayCode, InputMedium::IcCard});
        m_selected = InputMedium::PayCode;
    } else if (op == cardops::kDeposit) {
        if (parameter->DepositInputPhone)
            place({InputMedium::PayCode, InputMedium::Phone, InputMedium::IcCard});
        else
            place({InputMedium::PayCode, InputMedium::IcCard});
        m_selected = InputMedium::PayCode;
    } else if ((op == cardops::kPointExchange && !parameter->ICConsumePointNoCard) || op == cardops::kRenew) {
        // Only the pay code is left; the IC button that Show turned on is hidden again too.
        place({InputMedium::PayCode});
        m_selected = InputMedium::PayCode;
    } else if (op == cardops::kPointExchange || op == cardops::kQuery || op == cardops::kModifyInfo
               || op == cardops::kReadCoupons) {
        // For the points exchange the settle rules decide; the other three operations take the
        // input rules or, without the new rules, the two older parameters. Tenants in the
        // CardSaleCoupon list lose the phone for reading coupons whatever the parameters say.
        bool hideCardNo;
        bool hidePhone;
        if (op == cardops::kPointExchange) {
            hideCardNo = IsCardNoReaderOnly();
            hidePhone = !parameter->CardSettleUsePhone;
        } else {
            hidePhone = newRules ? !parameter->CardInputUsePhone : parameter->ConsumeNotAllowPhone;
            if (op == cardops::kReadCoupons && InputTenantIn(config::tenantlist::CardSaleCoupon))
                hidePhone = true;
            hideCardNo = newRules ? !parameter->CardInputUsePrint : parameter->IDCardInputByHand;
        }
        cardNo.Visible = !hideCardNo;
        phone.Visible = !hidePhone;
        payCode.Visible = true;
        m_buttons[3].Visible = icShown;
        // The visible buttons close up to the left. With the card number hidden and the phone
        // shown, phone goes to 8 and pay code to 98 in the normal layout; the IC button is not
        // moved.
        if (hideCardNo && hidePhone) {
            payCode.Left = lefts[0];
            m_selected = InputMedium::PayCode;
        } else if (hideCardNo) {
            phone.Left = lefts[0];
            payCode.Left = lefts[1];
            m_selected = InputMedium::Phone;
        } else if (hidePhone) {
            payCode.Left = lefts[1];
            if (m_selected == InputMedium::Phone)
                m_selected = InputMedium::CardNo;
        }
    }
    // any other operation keeps the designed buttons and the selection of the last input
}

// A configured order overrides LayOut's positions and selection. With the phone named first and
// the card number second, both visible, they go to slots 0 and 1 and the phone is selected.
// Buttons that are not named keep their place.
void CardUserInputModel::ApplySequence()
{
    if (m_env.LayoutSequence.empty())
        return;
    const int *lefts = m_env.LargeLayout ? kLargeLefts : kLefts;
    static const char *plain[4] = {inputtexts::kCardNo, inputtexts::kPhone, inputtexts::kPayCode,
                                   inputtexts::kIcCard};
    std::vector<MediumButton *> placed;
    for (const std::string &name : m_env.LayoutSequence) {
        if (placed.size() == 4)
            break;
        // The size of placed is the next free slot, so it must grow only for a button really
        // placed; the search in placed keeps a repeated name from taking a second slot.
        for (MediumButton &b : m_buttons) {
            // hidden buttons and names of no button are skipped
            if (!b.Visible || TrimmedInput(name) != plain[static_cast<int>(b.Medium)]
                || std::find(placed.begin(), placed.end(), &b) != placed.end())
                continue;
            b.Left = lefts[placed.size()];
            placed.push_back(&b);
        }
    }
    if (placed.empty())
        return;
    // the first placed is selected; the IC button only lights up, nothing is read
    Highlight(placed.front()->Medium);
}

// The order matters: the IC button is shown first because LayOut looks at it, the remembered
// medium is lit before LayOut may move it, and the configured sequence comes last so that it wins.
void CardUserInputModel::Show()
{
    params::TCardMemos &memos = params::Session().Memos().Cards;
    memos.CardInputDialogOpen = true;
    m_edit.clear();
    m_track.clear();
    m_buffer.clear();
    if (m_env.IcMode || InputTenantIn(config::tenantlist::IcCardByNumber))
        m_buttons[3].Visible = true;

    // InputCardUser remembers at most one of the two, so this reopens on the medium last used.
    // With neither remembered, the selection stays as it was.
    if (!memos.LastInputCardPhone().empty())
        Highlight(InputMedium::Phone);
    else if (!memos.LastInputCardNumber().empty())
        Highlight(InputMedium::CardNo);
    LayOut();
    // the selection may have moved: its prompt and prefill follow it
    const InputMedium chosen = m_selected;
    Highlight(chosen);
    ApplySequence();
    // Device input that arrived before this point is dropped, so text meant for an earlier moment
    // cannot be resolved by the first Ok.
    m_outsideSource = 0;
    m_outsideText.clear();
    if (m_env.BoxShowMemberPage)
        m_env.BoxShowMemberPage();
}

void CardUserInputModel::KeyPress(int charCode)
{
    if (m_outcome != Outcome::Open)
        return;
    const bool cardNo = m_selected == InputMedium::CardNo;
    // Pay codes are digits for most purposes; tenants in either list may also type letters, commas
    // and semicolons, which codes made of several parts need.
    const bool widePayCode = m_selected == InputMedium::PayCode
                             && (InputTenantIn(config::tenantlist::ThirdPartyPayment)
                                 || InputTenantIn(config::tenantlist::AnyCardType));
    const bool letters = cardNo || widePayCode;
    // Runs before the key is handled. The condition is true for backspace and for digits, and for
    // letters only where the medium accepts them, so that a key which will be ignored does not
    // disturb the selected text.
    ReplaceSelectedEdit(m_edit, charCode == kBackspace || IsInputDigit(charCode) || (letters && IsInputLetter(charCode)));
    if (cardNo) {
        CardNumberKey(charCode);
        return;
    }
    if (charCode == kEnter) {
        Ok();
        return;
    }
    if (charCode == kBackspace) {
        if (!m_edit.empty())
            m_edit.pop_back();
    } else if (IsInputDigit(charCode) || (widePayCode && (charCode == ',' || charCode == ';' || IsInputLetter(charCode))))
        m_edit.push_back(static_cast<char>(charCode));
}

void CardUserInputModel::CardNumberKey(int charCode)
{
    if (charCode == kEnterAlias)
        charCode = kEnter;
    // Comma and semicolon pass here for the sake of SwipeKey, which uses them; the typed path
    // below ignores them.
    if (charCode != kBackspace && charCode != kEnter && charCode != ',' && charCode != ';' && !IsInputDigit(charCode)
        && !IsInputLetter(charCode))
        return;
    if (!m_env.IcMode && IsCardNoReaderOnly()) {
        SwipeKey(charCode);
        return;
    }
    if (charCode == kEnter)
        Ok();
    else if (charCode == kBackspace) {
        if (!m_edit.empty())
            m_edit.pop_back();
    } else if (IsInputDigit(charCode) || IsInputLetter(charCode))
        m_edit.push_back(static_cast<char>(charCode));
}

// Tells a reader from a hand by speed. Characters no more than 150 ms apart gather in the buffer;
// a slower key starts it afresh, so slow typing never gets long enough. Enter is timed too: after
// a longer pause it finds an empty buffer and does nothing.
void CardUserInputModel::SwipeKey(int charCode)
{
    const core::TDateTime now = Now();
    if (now.Value() - m_bufferTime.Value() > kSwipeGapDays)
        m_buffer.clear();
    m_bufferTime = now;
    if (charCode == kEnter) {
        if (m_buffer.size() > kShortestSwipe) {
            // The tail becomes the card number and a non-empty head the track. ResolveCardNumber
            // compares that track with the card's physical number, so the two must not be swapped.
            const params::TSemicolonParts parts = params::SplitAtSemicolon(m_buffer);
            m_buffer.clear();
            m_edit = TrimmedInput(parts.Tail);
            if (!parts.Head.empty())
                m_track = parts.Head;
            Ok();
        }
        m_buffer.clear();
        return;
    }
    // Commas are left out of the buffer, though they still count as keys for the timing.
    if (charCode != ',')
        m_buffer.push_back(static_cast<char>(charCode));
}

void CardUserInputModel::TouchKey(const std::string &key)
{
    if (m_outcome != Outcome::Open)
        return;
    if (key == "取消")
        Cancel();
    else if (key == "确定") {
        // On an empty edit the button does nothing, whereas the Enter key reaches Ok and shows the
        // prompt.
        if (!TrimmedInput(m_edit).empty())
            Ok();
    } else if (key == "Backspace")
        KeyPress(kBackspace);
    else if (key == "00") {
        // Two separate key presses, so each zero passes the same filter and medium rules as a
        // typed one.
        KeyPress('0');
        KeyPress('0');
    } else if (key.size() == 1)
        KeyPress(static_cast<unsigned char>(key[0]));
}

// A complete read from a device: it replaces edit and track and confirms at once. The selected
// medium is not changed, so Ok resolves the number under that medium.
void CardUserInputModel::Swiped(const std::string &number, const std::string &track)
{
    if (m_outcome != Outcome::Open)
        return;
    m_edit = TrimmedInput(number);
    m_track = TrimmedInput(track);
    m_editSelected = false;
    Ok();
}

void CardUserInputModel::PickIcCardUser(std::unique_ptr<model::TCardUser> card)
{
    if (m_outcome != Outcome::Open || !card)
        return;
    // The dialog keeps the picked card and hands out a copy, so the original stays in m_picked.
    // This path ends the dialog without passing through Ok, whichever medium was selected.
    m_picked = std::move(card);
    m_selected = InputMedium::IcCard;
    m_result = CopyInputCard(*m_picked);
    Succeed(m_env.BoxInputEnded);
}

void CardUserInputModel::OutsideInput(int source, const std::string &text)
{
    if (m_outcome != Outcome::Open)
        return;
    // Only stored here; Ok uses it later. Source 1 is resolved as a member's OpenId, source 2
    // stands in for an empty edit.
    m_outsideSource = source;
    m_outsideText = text;
}

void CardUserInputModel::Cancel()
{
    CancelInput(m_env.BoxCloseMemberPage);
}

void CardUserInputModel::Ok()
{
    if (m_outcome != Outcome::Open)
        return;
    // Stops before any lookup, since the resolvers below mostly read remotely.
    if (RefusedOffline())
        return;
    const bool pending = m_outsideSource == 1 || m_outsideSource == 2;
    if (TrimmedInput(m_edit).empty() && !pending) {
        m_ui.message(m_prompt);
        return;
    }
    // Typed text wins over device text. With an empty edit, source 2 and text "139", the input
    // becomes "139". Full-width characters are turned into half-width ones first, so the length
    // and prefix tests in the resolvers see plain digits and letters.
    m_input = params::ToHalfWidth(TrimmedInput(TrimmedInput(m_edit).empty() ? m_outsideText : m_edit));
    if (m_outsideSource == 1) {
        if (ResolveOutside())
            Succeed(m_env.BoxInputEnded);
        return;
    }
    // A resolver returning false has refused or been cancelled, and the dialog does not succeed.
    // True usually comes with m_result filled, but ResolvePhone may return true without a card.
    bool done = false;
    switch (m_selected) {
    case InputMedium::CardNo:
        done = ResolveCardNumber();
        break;
    case InputMedium::Phone:
        done = ResolvePhone();
        break;
    case InputMedium::PayCode:
        done = ResolvePayCode();
        break;
    case InputMedium::IcCard:
        if (m_picked) {
            m_result = CopyInputCard(*m_picked);
            done = true;
        } else if (m_env.ReadIcCard) {
            // the read tells the dialog through PickIcCardUser
            m_env.ReadIcCard();
        }
        break;
    }
    if (done)
        Succeed(m_env.BoxInputEnded);
}

bool CardUserInputModel::ResolveOutside()
{
    std::unique_ptr<model::TCustomerDTO> member;
    try {
        member = params::ReadMemberByOpenIdGenerally(m_input);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        params::Session().Log().LogWarn("远程使用支付宝ID读取会员失败" + text);
        Refuse(text.find("网络") != std::string::npos
                   ? core::Format("支付宝会员读取失败[%s]", services::CashierFailureText(e))
                   : "根据支付宝会员查询异常， 请重试！");
        return false;
    }
    if (!member) {
        params::Session().Log().LogWarn(
            core::Format("不存在支付宝会员为%s的会员，请核对您的输入是否正确！", core::MaskPaymentCode(m_input)));
        Refuse(core::Format("不存在支付宝会员为%s的会员，请核对您的输入是否正确！", m_input));
        return false;
    }
    const model::TCardUser *card = member->PeekCardUser();
    if (!card) {
        Refuse(core::Format("不存在支付宝会员为%s的会员卡，请核对您的输入是否正确！", m_input));
        return false;
    }
    m_result = CopyInputCard(*card);
    // The medium is reported as pay code, so InputCardUser applies the pay-code rules, the tenant
    // check among them.
    m_selected = InputMedium::PayCode;
    return true;
}

bool CardUserInputModel::ResolveCardNumber()
{
    try {
        // An IC-card till leaves the search to FindCardUserByPrintedNum and passes the operation,
        // or "strict" when there is none; no track is involved.
        if (m_env.IcMode)
            m_result = params::FindCardUserByPrintedNum(m_input, m_operation.empty() ? "strict" : m_operation);
        else {
            // When only a reader may supply the number, a read without a track uses the number as
            // its own track. Input "1001" then accepts a card whose physical number is "1001" or
            // equals its printed number, and refuses one with physical number "A7".
            if (m_track.empty() && IsCardNoReaderOnly())
                m_track = m_input;
            m_result = ReadTypedCardNumber(m_input, m_track);
        }
    } catch (const std::exception &e) {
        Refuse(ReadRefusal(e));
        return false;
    }
    if (!m_result) {
        Refuse(core::Format(kNoCardOfNumber, m_input));
        return false;
    }
    return true;
}

bool CardUserInputModel::ResolvePhone()
{
    if (m_input.size() == 4 && UsePhoneSuffix()) {
        std::unique_ptr<model::TCustomerDTO> member;
        // False ends the attempt without a message.
        if (!params::SelectCustomerFromList(m_input, member))
            return false;
        if (!member) {
            Refuse("会员不存在!");
            return false;
        }
        std::string reason;
        // With phoneMedium true, a member without any card gives neither card nor reason. That is
        // let through as true, and InputCardUser makes an electronic card for the phone.
        m_result = PickUsableCardOfMember(*member, true, reason);
        if (!m_result && !reason.empty()) {
            Refuse(reason);
            return false;
        }
        if (!m_result && member->PeekCardUsers() && member->PeekCardUsers()->Count() > 0)
            return false; // a choice was cancelled
        // The four digits give way to the full phone, because InputCardUser reads the member by
        // this text and remembers it.
        m_input = member->Phone;
        return true;
    }
    try {
        return params::SelectMemberCardUser(m_input, m_result, m_operation, m_ui);
    } catch (const std::exception &e) {
        Refuse(ReadRefusal(e));
        return false;
    }
}

// The shape of the code picks the route, and the order of the tests is part of the rule: prefixed
// codes for consumption first, then the number of comma-separated parts, then wallet codes, chain
// codes and finally the member centre. Each route fills m_result, or refuses and returns false; a
// null result at the end is refused there.
bool CardUserInputModel::ResolvePayCode()
{
    const std::string &code = m_input;
    params::ISessionState &session = params::Session();
    if (m_operation == cardops::kConsume
        && ((code.size() > 12 && InputStartsWith(code, "32")) || (code.size() == 15 && InputStartsWith(code, "33"))
            || (code.size() > 9 && InputStartsWith(code, "GiftCard")))) {
        // No lookup is made for these codes: a new card just carries the code as its printed
        // number. InputCardUser lets it pass its card checks when its CardUserNum is 0.
        m_result = std::make_unique<model::TCardUser>();
        m_result->CardUserPrintedNum = code;
        return true;
    }
    const std::vector<std::string> parts = SplitInput(code, ',');
    // The masked form is for the log lines below.
    const std::string shown = core::MaskPaymentCode(code);
    // a code that moves stored value or points is resolved by the member centre, which knows
    // whether it issued the code: its parts alone name a card, they prove nothing
    const bool spends = m_operation == cardops::kConsume || m_operation == cardops::kPointExchange;
    if (parts.size() == 4) {
        session.Log().LogInfo("开卡时读取会员卡");
        try {
            // Without spending, the fourth part alone names the electronic card; with spending,
            // the whole code goes to the member centre.
            m_result = spends ? params::RemoteReadCardUserByPayCode(code, m_operation == cardops::kConsume)
                              : params::RemoteFindElectronicCard(session.BookCode(), parts[3]);
        } catch (const std::exception &e) {
            Refuse(std::string("开卡时读取会员卡异常") + ReadRefusal(e));
            return false;
        }
        session.Log().LogInfo("开卡时读取会员卡完成");
    } else if (parts.size() == 2 || parts.size() == 3) {
        // Codes live five minutes. The stamps compare as text because the format has a fixed width
        // with the largest unit first: at 10:07:00 the limit ends in 100200, so a stamp of the
        // same day ending in 100159 is refused and 100200 passes.
        const std::string oldest = core::FormatDateTime("yyyymmddhhnnss", core::IncMinute(Now(), -5));
        if (parts[1] < oldest) {
            Refuse("当前付款码已过期，请刷新手机上的付款码，再次扫描！");
            return false;
        }
        // a time-stamped code carries no signature either
        try {
            if (spends)
                m_result = params::RemoteReadCardUserByPayCode(code, m_operation == cardops::kConsume);
            else {
                int number = 0;
                try {
                    // A first part that is no number, or is too large for an int, raises in
                    // std::stoi; the inner catch turns that into the message that no such card
                    // exists.
                    number = std::stoi(parts[0]);
                } catch (const std::exception &) {
                    throw core::Exception(core::Format(kNoCardOfPayCode, code));
                }
                // The discount operation can use the local database when card users are downloaded
                // there; the other operations that do not spend ask the remote service.
                if (m_operation == "会员卡折扣" && InputParameter()->DownlaodCardUser) {
                    m_result = localdb::CreateCardUserService(false)->GetCardUser(number);
                } else
                    m_result = params::RemoteReadCardUser(number, "付款码");
            }
        } catch (const std::exception &e) {
            Refuse(ReadRefusal(e));
            return false;
        }
    } else if (IsWechatCode(code) || IsAlipayCode(code)) {
        params::TCardMemos &memos = session.Memos().Cards;
        if (code == memos.LastReadPayCode()) {
            Refuse("当前付款码已被使用，请顾客刷新付款码后重新扫描！");
            return false;
        }
        // Remembered before the read, so a second scan of the same code is refused even if the
        // first read failed; the customer has to refresh the code.
        memos.SetLastReadPayCode(code);
        try {
            // Without the hook, or with an empty answer, no member is looked up and m_result is
            // not set here; the null test at the end deals with that.
            const std::string openId = m_env.ReadOpenIdByPayCode ? m_env.ReadOpenIdByPayCode(code) : std::string();
            session.Log().LogInfo(core::Format("读取微信OpenId为[%s][%s]", shown, core::MaskPaymentCode(openId)));
            if (!openId.empty()) {
                auto member = IsWechatCode(code) ? params::ReadMemberByOpenId(openId)
                                                 : params::ReadMemberByOpenIdGenerally(openId);
                if (!member) {
                    Refuse("无法根据付款码找到有效会员！");
                    return false;
                }
                std::string reason;
                // With phoneMedium false a missing card comes with a reason, so null without a
                // reason means the cashier closed the choice, and nothing more is shown.
                m_result = PickUsableCardOfMember(*member, false, reason);
                if (!m_result) {
                    if (!reason.empty())
                        Refuse(reason);
                    return false;
                }
                session.Log().LogInfo(core::Format("根据CRM微信OpenId[%s]读取会员[%s]储值卡[%d]",
                                                   core::MaskPaymentCode(openId),
                                                   std::to_string(member->CustomerId), m_result->CardUserNum));
            }
        } catch (const std::exception &e) {
            Refuse(PayCodeReadRefusal(session, e));
            return false;
        }
    } else if (params::IsChainPayCode(code)) {
        // a code of the partner chain's card programme: the chain names the member
        try {
            m_result = params::ReadCardUserByChainPayCode(code);
        } catch (const std::exception &e) {
            Refuse(PayCodeReadRefusal(session, e));
            return false;
        }
    } else {
        try {
            session.Log().LogDebug(core::Format("开始[%s]根据付款码查询会员", shown));
            m_result = params::RemoteReadCardUserByPayCode(code, m_operation == cardops::kConsume);
            session.Log().LogDebug(core::Format("完成[%s]根据付款码查询会员", shown));
            // The code travels with the card only for consumption.
            if (m_result && m_operation == cardops::kConsume)
                m_result->CardUserPaycode = code;
        } catch (const std::exception &e) {
            Refuse(PayCodeReadRefusal(session, e));
            return false;
        }
    }
    // The common end for routes that found nothing without raising an exception.
    if (!m_result) {
        Refuse(core::Format(kNoCardOfPayCode, code));
        return false;
    }
    return true;
}

// --- the rules around the dialog ---------------------------------------------------------------

std::unique_ptr<model::TCardUser>
PickUsableCardOfMember(const model::TCustomerDTO &member, bool phoneMedium, std::string &reason)
{
    // Returns a copy the caller owns, or null. Null with an empty reason means a cancelled choice
    // or, in the phone medium, a member without a card; ResolvePhone tells these apart by the
    // member's card count.
    reason.clear();
    const model::TCardUserArray *all = member.PeekCardUsers();
    // With several cards the unusable ones are left out silently; one that remains is taken
    // without asking, more are offered for choice. The local array owns its copies, so the result
    // is copied again before it goes.
    if (all && all->Count() > 1) {
        model::TCardUserArray usable;
        for (int i = 0; i < all->Count(); ++i) {
            const model::TCardUser *card = all->GetItems(i);
            if (!card || params::IsCardUserRecycled(*card) || IsInputCardLost(*card) || card->CardUserLocked
                || !params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType))
                continue;
            usable.Add(CopyInputCard(*card));
        }
        if (usable.Count() == 1)
            return CopyInputCard(*usable.GetItems(0));
        if (usable.Count() > 1) {
            const model::TCardUser *chosen = params::SelectCardUserFromList(usable, "", false);
            return chosen ? CopyInputCard(*chosen) : nullptr;
        }
    }
    // Reached with at most one card, or when none of several is usable. In the latter case the
    // member's own card, if set, goes through the tests below, so the cashier learns why it is
    // refused.
    const model::TCardUser *card = member.PeekCardUser();
    if (!card && all && all->Count() == 1)
        card = all->GetItems(0);
    if (!card) {
        if (!phoneMedium)
            reason = kNoValidCard;
        return nullptr;
    }
    if (params::IsCardUserRecycled(*card) || IsInputCardLost(*card)) {
        reason = core::Format("当前储值卡状态为[%s]，不能使用！", params::CardUserStateName(*card));
        return nullptr;
    }
    if (card->CardUserLocked) {
        reason = "当前储值卡已锁定！";
        return nullptr;
    }
    if (!params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType)) {
        reason = "当前储值卡不允许在本店使用！";
        return nullptr;
    }
    return CopyInputCard(*card);
}

// Stops at the first failing test and shows its message, so one refusal gives one text. The
// cashier's question comes after the tests of state and lock, so nobody is asked about a card that
// would be refused for those.
bool CheckCardUserUsable(const model::TCardUser *card, const std::string &operation, core::IPrompt &prompt)
{
    if (!card) {
        prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户!");
        return false;
    }
    // A card with enrolment shop 0 skips the branch test here, unlike in PickUsableCardOfMember,
    // which asks about the branch in every case.
    if (card->CardUserEnrollShop != 0 && !params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType)) {
        prompt.message("当前消费卡不允许在本店使用！");
        return false;
    }
    // The whole code must be 3, not just contain its bits: a lost card with code 7 is refused.
    if (params::CardUserStateCode(*card) != 3) {
        prompt.message(core::Format("当前消费卡状态为[%s]，不能使用！", params::CardUserStateName(*card)));
        return false;
    }
    if (card->CardUserLocked) {
        prompt.message(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", card->CardUserPrintedNum));
        return false;
    }
    if (!card->CardUserTips.empty() && !prompt.confirm(core::Format("卡操作提示：[%s]，是否继续？", card->CardUserTips)))
        return false;
    // A card numbered -2 is accepted for consumption and query only.
    if (card->CardUserNum == -2 && operation != cardops::kConsume && operation != cardops::kQuery) {
        prompt.message("当前消费卡不支持[" + operation + "]!");
        return false;
    }
    return true;
}

// The 2 is the value of InputMedium::PayCode. The answer depends on the memo, so InputCardUser
// must store the medium before it asks.
bool IsPayCodeWithoutCardUser(const model::TCardUser *card)
{
    return card && card->CardUserNum == 0 && params::Session().Memos().Cards.LastMemberInputMedium() == 2;
}

// On true, card receives the result, which can be null when a phone belongs to no member; on
// false, card is left as it was. The run callback must return once the dialog is over, because the
// outcome is read right after it.
bool InputCardUser(std::unique_ptr<model::TCardUser> &card,
                   bool checkFlag,
                   const std::string &operation,
                   const CardUserInputEnv &env,
                   const std::function<void(CardUserInputModel &)> &run)
{
    params::ISessionState &session = params::Session();
    params::TCardMemos &memos = session.Memos().Cards;
    core::IPrompt &prompt = *env.Prompt;
    // Keeps the medium of an earlier input from being taken for this one when the dialog is
    // cancelled.
    memos.SetLastMemberInputMedium(-1);
    InputMedium medium;
    std::unique_ptr<model::TCardUser> found;
    std::string input;
    {
        // The inner block ends the dialog before the checks below show their messages. Devices are
        // declared after the dialog and so released first, while the dialog they feed still
        // exists; what is needed later is taken out before the block closes.
        CardUserInputModel dialog(operation, env);
        const std::shared_ptr<void> devices = env.AttachDevices ? env.AttachDevices(dialog) : nullptr;
        dialog.Show();
        run(dialog);
        memos.CardInputDialogOpen = false;
        if (dialog.State() != CardUserInputModel::Outcome::Ok)
            return false;
        medium = dialog.ResultMedium();
        found = dialog.TakeResult();
        input = dialog.InputText();
    }
    memos.SetLastMemberInputMedium(static_cast<int>(medium));
    // Both are emptied, then the branch for card number or phone sets its own. A pay code or IC
    // card leaves both empty, and the next dialog starts without a remembered medium.
    memos.SetLastInputCardNumber("");
    memos.SetLastInputCardPhone("");
    const auto parameter = InputParameter();
    const bool consume = operation == cardops::kConsume;

    switch (medium) {
    case InputMedium::CardNo:
        // Recycling skips the usability test, since the cards it deals with need not be usable.
        // The card may then be null, which is why the password rule below tests it.
        if (operation != cardops::kRecycle && !CheckCardUserUsable(found.get(), "", prompt))
            return false;
        memos.SetLastInputCardNumber(input);
        if (!env.IcMode && checkFlag && parameter->ConsumeNeedPassword && consume && found) {
            if (found->CardUserStorage == "IC卡") {
                prompt.message("实体IC卡，必须带卡消费！");
                return false;
            }
            // Only an offer: if the cashier declines, or no hook is set, the operation goes on
            // without a password.
            if (TrimmedInput(found->CardUserPassword).empty() && prompt.confirm("储值卡未设置密码，是否需要设置？")
                && env.SetCardUserPassword)
                env.SetCardUserPassword(*found);
        }
        break;
    case InputMedium::Phone:
        // No card for this phone: a known member gets a new electronic card holding just storage
        // and phone. This returns before the card checks and before the phone is remembered.
        if (!found) {
            auto member = params::ReadMemberByPhone(input);
            if (member) {
                found = std::make_unique<model::TCardUser>();
                found->CardUserStorage = "电子卡";
                found->CardUserPhone = input;
            }
            card = std::move(found);
            return true;
        }
        if (!CheckCardUserUsable(found.get(), "", prompt))
            return false;
        // One chain, so the first matching branch is the only one applied. A consumption on an
        // IC-card till that falls under the password rule never reaches the SMS branch, and
        // neither does a phone deposit there.
        if (env.IcMode && checkFlag && parameter->ConsumeNeedPassword && consume) {
            if (found->CardUserStorage == "IC卡") {
                prompt.message("实体IC卡，必须带卡消费！");
                return false;
            }
            if (TrimmedInput(found->CardUserPassword).empty()) {
                prompt.message("请先设置会员卡密码！");
                return false;
            }
        } else if (env.IcMode && checkFlag && operation == cardops::kPointExchange && PointUseNeedsPassword()) {
            if (TrimmedInput(found->CardUserPassword).empty()) {
                prompt.message("请先设置会员卡密码！");
                return false;
            }
        } else if (env.IcMode && parameter->DepositInputPhone && operation == cardops::kDeposit) {
            if (found->CardUserStorage == "IC卡") {
                prompt.message("实体IC卡，必须带卡消费！");
                return false;
            }
        } else if ((parameter->InputPhoneUseCouponNeedSmsCheck && operation == cardops::kReadCoupons)
                   || (checkFlag && parameter->InputPhoneNeedSmsCheck
                       && (!parameter->ConsumeNeedPassword || TrimmedInput(found->CardUserPassword).empty()))) {
            // Without an SMS hook the input is refused, so a required check cannot be passed over
            // by leaving the hook unset.
            if (!env.SmsCheck || !env.SmsCheck(input, *found))
                return false;
        }
        memos.SetLastInputCardPhone(input);
        break;
    case InputMedium::PayCode:
        // Such a code has no card to check, so the tests of usability, tenant and storage are
        // skipped.
        if (IsPayCodeWithoutCardUser(found.get()))
            break;
        if (!CheckCardUserUsable(found.get(), operation, prompt))
            return false;
        // The card must belong to the session's own tenant unless that tenant is in the exempt
        // list. The card is not null here, because CheckCardUserUsable has refused null already.
        if (found->SystemBookCode != session.BookCode()
            && !InputTenantIn(config::tenantlist::PayCodeOwnerCheckExempt)) {
            prompt.message("当前付款码无效，请重新刷新付款码，再次扫描！");
            return false;
        }
        // For these four operations a pay code will do only for electronic and magnetic cards; any
        // other storage, an IC card included, has to be present itself.
        if ((operation == cardops::kDeposit || consume || operation == cardops::kRenew
             || operation == cardops::kModifyInfo)
            && found->CardUserStorage != "电子卡" && found->CardUserStorage != "磁条卡") {
            prompt.message(core::Format("当前会员卡为非电子会员卡，%s必须带卡操作！", operation));
            return false;
        }
        break;
    case InputMedium::IcCard:
        if (!CheckCardUserUsable(found.get(), "", prompt))
            return false;
        break;
    }
    card = std::move(found);
    return true;
}

} // namespace cards
