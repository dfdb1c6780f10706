// The counted-cash dialog "交班实收金额": the cashier types the cash and bank-card amounts
// counted at the close, and a memo. OK checks and rounds both amounts first and only then
// writes both (with the memo) into the shift; Cancel changes nothing. The keypad takes no
// touch until a short delay after the dialog is shown, so a press still in progress from the
// screen before does not land on it. No widgets: the memo's text input goes through IPrompt.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/InputGuard.h"
#include "model/sales.h"

#include <string>

namespace reports {

inline constexpr const char *kInputClosedCashCaption = "交班实收金额";
inline constexpr const char *kUnreasonableInputText = "您的输入不合理，请检查您的输入是否正确！";
inline constexpr const char *kMemoInputTitle = "请输入备注信息";
inline constexpr int kClosedCashMemoLength = 120;
inline constexpr double kClosedCashLimit = 10000000.0;
inline constexpr std::int64_t kKeypadDelayMs = 200;

//! The keypad's keys by index, as laid out: 7 8 9 "-" / 4 5 6 "确定" / 1 2 3 / 0 "." "←"
//! "取消". Key 12 is "确定", key 13 "取消".
enum class ClosedCashKey : int {
    Key7 = 0, Key8, Key9, Key4, Key5, Key6, Key1, Key2, Key3, Key0, Point, Backspace,
    Ok = 12, Cancel = 13, Minus = 14,
};
inline constexpr int kClosedCashKeyCount = 15;
//! The caption of a key ("7", "确定", "←" ...).
const char *ClosedCashKeyText(ClosedCashKey key);

class InputClosedCashModel
{
public:
    enum class Box { Cash, Bank, Memo };
    enum class Outcome { Open, Ok, Cancelled };

    //! Works on `shift`, which must outlive the model; `clock` drives the keypad delay.
    InputClosedCashModel(core::IPrompt &prompt,
                         const core::IClock &clock,
                         model::TShiftTable &shift,
                         double expected);

    //! The dialog is shown: both boxes empty (the cash box pre-filled with the expected cash
    //! above 0.0001 as "0.00"), focus on cash, the keypad delay starts.
    void show();
    //! Whether a key typed into an amount box is taken: digits, ".", "-", Backspace, Enter.
    static bool AcceptsAmountKey(char32_t key);
    //! Types a character into the focused amount box (nothing for a refused key).
    void type(char32_t key);
    //! A keypad press; ignored while the keypad is still disabled.
    void pressKey(ClosedCashKey key);
    bool KeypadEnabled() const { return m_guard.Passed(); }
    //! The clear button of an amount box: empties it and focuses it.
    void clearBox(Box box);
    //! "...": the memo through the text input (at most 120 characters).
    void editMemo();
    //! OK (F8, Enter): checks, rounds and writes; the outcome stays Open when refused.
    void ok();
    //! Cancel (F12, Esc): nothing changes.
    void cancel() { m_outcome = Outcome::Cancelled; }

    std::string &Text(Box box);
    const std::string &Text(Box box) const;
    void SetText(Box box, std::string text);
    Box Focus() const noexcept { return m_focus; }
    void SetFocus(Box box) noexcept { m_focus = box; }
    Outcome Result() const noexcept { return m_outcome; }

private:
    //! The box's amount: 0 when empty; a text that is no number empties the box, focuses it
    //! and counts as 0. False when it is above the limit.
    bool ReadAmount(Box box, double &amount);

    core::IPrompt &m_prompt;
    model::TShiftTable &m_shift;
    double m_expected;
    core::InputGuard m_guard;
    std::string m_cash;
    std::string m_bank;
    std::string m_memo;
    Box m_focus = Box::Cash;
    Outcome m_outcome = Outcome::Open;
};

} // namespace reports
