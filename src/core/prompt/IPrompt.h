// How screen models talk to the cashier. A model never opens a widget: it asks through IPrompt,
// which the Qt layer (ui::QtPrompt) answers with the shared touch dialogs and tests answer with
// a ScriptedPrompt. Every call is modal and runs on the user-interface thread: it returns once
// the dialog is closed. Texts are UTF-8 and shown exactly as given; the caller formats them.
// See docs/screens.md for the screen pattern built around it.
#pragma once

#include "core/TDateTime.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

//! The icon of a system box; the box is titled "错误", "提示" or "警告" by the caller.
enum class SystemIcon { Error, Information, Warning };

//! Precision of the number dialog: as configured (3 decimals), 3 decimals, or whole numbers.
enum class NumberKind { Plain, Decimal, Whole };

//! A long operation's window: shown by IPrompt::progress, closed by close() or when the handle
//! goes away.
class IProgress
{
public:
    virtual ~IProgress() = default;
    //! Moves the bar to `position` (0 .. the maximum given to progress) and shows `text`.
    virtual void set(int position, const std::string &text) = 0;
    virtual void close() = 0;
};

class IPrompt
{
public:
    virtual ~IPrompt() = default;

    // --- Message and confirm box -------------------------------------------------------------
    //! OK and close; true only when closed by OK (button or Enter, from 500 ms after showing).
    virtual bool confirm(const std::string &text) = 0;
    //! OK only. Shows nothing for an empty text; with autoClose it closes after 5 seconds.
    virtual void message(const std::string &text, bool autoClose = false) = 0;
    //! As message, in a box 200 pixels taller.
    virtual void longMessage(const std::string &text, bool autoClose = false) = 0;
    //! No buttons; with autoClose it vanishes after 1 second. Nothing for an empty text.
    virtual void timedMessage(const std::string &text, bool autoClose = true) = 0;
    //! Close button only: Enter never ends it.
    virtual void closeOnly(const std::string &text) = 0;
    //! The till's tip: the message box with OK only and no automatic close, shown whatever
    //! the text.
    virtual void tip(const std::string &text) = 0;
    //! The order question box with its help picture; true when closed by OK.
    virtual bool orderConfirm(const std::string &text) = 0;
    //! The order tip box: OK only, no cancel key; true when closed by OK.
    virtual bool orderTip(const std::string &text) = 0;
    //! The three-answer question (the checkout's "提示窗体"): 1 OK (Enter), 2 cancel (Esc) or
    //! 3 the third answer (the minus key of the main keyboard or of the number pad).
    virtual int confirmThreeAnswers(const std::string &question) = 0;
    //! The stored-value card question: 1 "卡存款" (Enter), 2 "退出" (Esc) or 3
    //! "剩余金额用其他方式支付" (the "-" keys; not offered for the mode text "储值卡" nor for
    //! the tenants that ask with two answers).
    virtual int confirmThree(const std::string &question, const std::string &modeText) = 0;
    //! Counts down "%s(%d)" from 5 seconds and confirms itself at 0; true on OK (Enter, or the
    //! countdown), false on cancel (F12, Esc).
    virtual bool autoConfirm(const std::string &question) = 0;
    //! OK (its button only) works from 500 ms after showing; the voice prompt of the question
    //! plays as it shows. True on OK, false on cancel (F12, Esc).
    virtual bool confirmWithVoice(const std::string &question) = 0;
    //! The plain system box with a caption ("错误", "提示", "警告") and an icon.
    virtual void
    systemBox(const std::string &caption, const std::string &text, SystemIcon icon) = 0;

    // --- Text input: the value on OK, nothing on cancel ---------------------------------------
    //! Letters, digits and backspace only (and comma; the comma key shows when allowComma).
    virtual std::optional<std::string>
    inputCode(const std::string &title, const std::string &initial, bool allowComma) = 0;
    //! Any text; imeOff keeps the input method away from the box.
    virtual std::optional<std::string>
    inputText(const std::string &title, const std::string &initial, bool imeOff) = 0;
    //! As inputText with the quick-memo button; OK refuses more than maxBytes GBK bytes
    //! (0 = no limit).
    virtual std::optional<std::string>
    inputMemo(const std::string &title, const std::string &initial, int maxBytes, bool imeOff) = 0;
    //! The checked quick memos joined by ",".
    virtual std::optional<std::string> selectQuickMemo() = 0;

    // --- Number, date and password input ------------------------------------------------------
    //! No limits except the 10,000,000 cap; a non-empty prompt replaces the title.
    virtual std::optional<double>
    inputNumber(double initial, const std::string &prompt, NumberKind kind = NumberKind::Plain) = 0;
    std::optional<double> inputDecimalNumber(double initial, const std::string &prompt)
    {
        return inputNumber(initial, prompt, NumberKind::Decimal);
    }
    std::optional<double> inputWholeNumber(double initial, const std::string &prompt)
    {
        return inputNumber(initial, prompt, NumberKind::Whole);
    }
    //! A line quantity: at most `maximum` (when above 0); `current` may only grow unless the
    //! cashier holds the right to reduce it. `unit` titles the dialog "商品单位：<unit>".
    virtual std::optional<double>
    inputQuantity(double current, const std::string &unit, double maximum) = 0;
    //! As inputQuantity with the maximum only.
    virtual std::optional<double>
    inputLimitedQuantity(double initial, const std::string &unit, double maximum) = 0;
    //! Digits as text; required refuses an empty box ("请检查输入内容是否为空！").
    virtual std::optional<std::string>
    inputNumberString(const std::string &prompt, const std::string &initial, bool required) = 0;
    //! A date at 00:00:01, not before 1900; 0 starts the box at today.
    virtual std::optional<TDateTime> inputDate(TDateTime initial) = 0;
    //! Refuses a blank entry; returns the text as typed, blanks included.
    virtual std::optional<std::string> inputPassword(const std::string &prompt) = 0;
    //! The price dialog; values over 10,000,000 refused.
    virtual std::optional<double>
    inputNumeric(const std::string &caption, const std::string &prompt, double initial) = 0;

    // --- Touch choosers ----------------------------------------------------------------------
    //! One of the texts, tapped in a grid of five buttons a row.
    virtual std::optional<std::string> chooseText(const std::vector<std::string> &items) = 0;
    //! The same under a caption of its own that names what is chosen for (the operation a
    //! manager closes by hand); a prompt without captions asks as chooseText.
    virtual std::optional<std::string> chooseTextFor(const std::string &caption, const std::vector<std::string> &items)
    {
        (void)caption;
        return chooseText(items);
    }
    //! The same with a note shown under the texts (what each choice will make the till do); a
    //! prompt without notes asks as chooseTextFor.
    virtual std::optional<std::string>
    chooseTextWithNote(const std::string &caption, const std::vector<std::string> &items, const std::string &note)
    {
        (void)note;
        return chooseTextFor(caption, items);
    }
    //! A combo box's item index: the first item equal to the chosen text. Empty items are not
    //! offered; with none, nothing is shown.
    virtual std::optional<std::size_t> selectCombo(const std::vector<std::string> &items) = 0;
    //! A customer group key ("请选择客户群体").
    virtual std::optional<std::string> selectCustomerGroup() = 0;

    // --- Progress -----------------------------------------------------------------------------
    //! Shows the shared progress window; positions run from 0 to `maximum`.
    virtual std::unique_ptr<IProgress> progress(const std::string &title, int maximum) = 0;
    //! The progress of an operation that is usually over within a frame (what it reads was read
    //! ahead): its window shows only once a step comes after the operation has run for a moment,
    //! so that a quick one opens no second window over the screen, nor lets the event loop turn
    //! in the middle of it. Where nothing is shown it is progress's.
    virtual std::unique_ptr<IProgress> progressIfSlow(const std::string &title, int maximum)
    {
        return progress(title, maximum);
    }
};

} // namespace core
