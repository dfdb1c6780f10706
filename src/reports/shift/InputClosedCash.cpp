/*
 * Takes the counted cash, the bank amount and a memo from the cashier and writes them into the
 * shift. Typed keys and the on-screen keypad both edit the box in m_focus, and amounts stay plain
 * text until ok parses, limits and rounds them. The shift is held by reference and written only in
 * ok. show comes first, as it sets the focus, the open outcome and the keypad guard.
 */
#include "reports/shift/InputClosedCash.h"

#include "core/Format.h"
#include "core/MoneyRound.h"

#include <cmath>
#include <cstdlib>

namespace reports {

namespace {

// Indexed by the value of ClosedCashKey, so the order must follow that enum.
const char *const kKeyTexts[kClosedCashKeyCount] = {
    "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "←", "确定", "取消", "-",
};

//! The whole text as a number (the forms the box can hold: digits, one point, a sign).
bool ParseAmount(const std::string &text, double &value)
{
    if (text.empty())
        return false;
    // Keeps out forms that strtod would accept, such as 1e5, hexadecimal, inf, nan or leading
    // spaces.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'))
            return false;
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: 1.2.3 stops after 1.2 and a lone minus converts nothing, so
    // both fail. isfinite refuses digit strings too long for a double.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

//! Removes the last UTF-8 character of the text.
void EraseLast(std::string &text)
{
    if (text.empty())
        return;
    std::size_t at = text.size() - 1;
    // Bytes of the form 10xxxxxx continue a character, so the loop steps back to its first byte.
    // For a one-byte letter followed by a three-byte character, the index goes 3, 2, 1 and the
    // letter remains.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    text.erase(at);
}

} // namespace

const char *ClosedCashKeyText(ClosedCashKey key)
{
    const int index = static_cast<int>(key);
    return index >= 0 && index < kClosedCashKeyCount ? kKeyTexts[index] : "";
}

InputClosedCashModel::InputClosedCashModel(core::IPrompt &prompt,
                                           const core::IClock &clock,
                                           model::TShiftTable &shift,
                                           double expected)
    : m_prompt(prompt)
    , m_shift(shift)
    , m_expected(expected)
    , m_guard(clock, kKeypadDelayMs)
{}

std::string &InputClosedCashModel::Text(Box box)
{
    return box == Box::Cash ? m_cash : box == Box::Bank ? m_bank : m_memo;
}

const std::string &InputClosedCashModel::Text(Box box) const
{
    return box == Box::Cash ? m_cash : box == Box::Bank ? m_bank : m_memo;
}

void InputClosedCashModel::SetText(Box box, std::string text)
{
    if (box == Box::Memo) {
        // At most 120 characters, counted as characters, not bytes.
        std::size_t chars = 0;
        std::size_t at = 0;
        for (; at < text.size(); ++at) {
            // Only the first byte of a character is counted. The loop stops at the first byte of
            // the character after the limit, so the cut never splits one.
            if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && chars++ == kClosedCashMemoLength)
                break;
        }
        text.resize(at);
    }
    Text(box) = std::move(text);
}

void InputClosedCashModel::show()
{
    m_cash.clear();
    m_bank.clear();
    m_focus = Box::Cash;
    m_outcome = Outcome::Open;
    // The expected amount is offered as the cash text; zero, a negative amount or a tiny residue
    // leaves the box empty.
    if (m_expected > 0.0001)
        m_cash = core::Format("%.2f", m_expected);
    m_guard.Start();
}

bool InputClosedCashModel::AcceptsAmountKey(char32_t key)
{
    return (key >= U'0' && key <= U'9') || key == U'.' || key == U'-' || key == U'\b' ||
           key == U'\r' || key == U'\n';
}

void InputClosedCashModel::type(char32_t key)
{
    if (m_focus == Box::Memo || !AcceptsAmountKey(key))
        return;
    std::string &text = Text(m_focus);
    if (key == U'\b')
        EraseLast(text);
    else if (key == U'\r' || key == U'\n')
        ok();
    else
        text.push_back(static_cast<char>(key));
}

void InputClosedCashModel::pressKey(ClosedCashKey key)
{
    if (!KeypadEnabled())
        return;
    switch (key) {
    case ClosedCashKey::Ok:
        ok();
        return;
    case ClosedCashKey::Cancel:
        cancel();
        return;
    case ClosedCashKey::Backspace:
        if (m_focus == Box::Memo)
            EraseLast(m_memo);
        else
            type(U'\b');
        return;
    default: {
        const std::string text = ClosedCashKeyText(key);
        if (m_focus == Box::Memo)
            SetText(Box::Memo, m_memo + text);
        else
            type(static_cast<char32_t>(text.at(0)));
    }
    }
}

void InputClosedCashModel::clearBox(Box box)
{
    Text(box).clear();
    m_focus = box;
}

void InputClosedCashModel::editMemo()
{
    const std::optional<std::string> text = m_prompt.inputText(kMemoInputTitle, m_memo, false);
    // No value leaves the memo as it was, while an empty text clears it.
    if (text)
        SetText(Box::Memo, *text);
}

bool InputClosedCashModel::ReadAmount(Box box, double &amount)
{
    amount = 0.0;
    std::string &text = Text(box);
    // An empty box counts as 0 and is accepted.
    if (text.empty())
        return true;
    double value = 0.0;
    if (!ParseAmount(text, value)) {
        text.clear();
        m_focus = box;
        return true;
    }
    if (value > kClosedCashLimit) {
        m_prompt.message(kUnreasonableInputText);
        return false;
    }
    // Rounds the size to the cent and then restores the sign, so halves move away from zero both
    // ways: -0.125 becomes 0.13 and then -0.13.
    const double rounded = core::RoundMoney("四舍五入", "分", std::fabs(value));
    amount = value < 0 ? -rounded : rounded;
    return true;
}

void InputClosedCashModel::ok()
{
    // Both amounts are checked before either is stored: a refused one stores neither.
    double cash = 0.0;
    double bank = 0.0;
    if (!ReadAmount(Box::Cash, cash) || !ReadAmount(Box::Bank, bank))
        return;
    m_shift.ShiftTableActualMoney = cash;
    m_shift.ShiftTableActualBankMoney = bank;
    m_shift.ShiftTableMemo =
        m_shift.ShiftTableMemo.empty() ? m_memo : m_shift.ShiftTableMemo + ";" + m_memo;
    m_outcome = Outcome::Ok;
}

} // namespace reports
