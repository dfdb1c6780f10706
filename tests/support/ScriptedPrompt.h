// A scripted IPrompt for screen-model tests. Each question a model asks is matched, in order,
// against the expectations queued with Expect(); the answer queued there is returned. Every
// prompt shown is recorded as (kind, caption, text), so a test can compare the exact texts and
// their order. A prompt nobody expected, or one of another kind or text than the next
// expectation, fails the running test at once and is answered as if the cashier cancelled.
//
// Like the real boxes, message, longMessage and timedMessage with an empty text show nothing
// and are neither recorded nor matched. Progress windows need no expectation: their title and
// every step are recorded (kinds Progress and ProgressStep).
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/FileDialogs.h"
#include "core/prompt/IPrompt.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testsupport {

enum class PromptKind {
    Confirm,
    Message,
    LongMessage,
    TimedMessage,
    CloseOnly,
    Tip,
    OrderConfirm,
    OrderTip,
    SystemBox,
    InputCode,
    InputText,
    InputMemo,
    SelectQuickMemo,
    InputNumber,
    InputQuantity,
    InputLimitedQuantity,
    InputNumberString,
    InputDate,
    InputPassword,
    InputNumeric,
    ChooseText,
    SelectCombo,
    SelectCustomerGroup,
    Progress,
    ProgressStep,
    ConfirmThreeAnswers,
    ConfirmThree,
    AutoConfirm,
    ConfirmWithVoice,
    //! The file dialogs: caption the filter, text the proposed name (none for an open dialog).
    SaveFile,
    OpenFile,
};

std::string_view PromptKindName(PromptKind kind);

//! One prompt as it was shown.
//! - caption: the window's caption ("提示框" for the message boxes, the system box's caption,
//!   "请输入", "时间输入", "密码", the price dialog's caption, "请选择", the progress title);
//! - text: what the cashier reads: the message, or the input's title or prompt, or the
//!   choices joined by "|", or a progress step's text;
//! - detail: the starting value or limits ("initial=3 max=10"), the progress position.
struct PromptRecord
{
    PromptKind kind;
    std::string caption;
    std::string text;
    std::string detail;
};

//! The cashier's answer: monostate cancels (or just closes a message); bool for confirm
//! questions; double, text, date or an item index for the inputs and choosers.
using PromptAnswer =
    std::variant<std::monostate, bool, double, std::string, core::TDateTime, std::size_t>;

class ScriptedPrompt final : public core::IPrompt, public core::IFileDialogs
{
public:
    class Expectation
    {
    public:
        Expectation &Answer(bool value);
        Expectation &Answer(double value);
        Expectation &Answer(const std::string &value);
        Expectation &Answer(const char *value);
        Expectation &Answer(core::TDateTime value);
        //! A whole number for the number inputs.
        Expectation &Answer(int value) { return Answer(static_cast<double>(value)); }
        //! The chosen item index for selectCombo.
        Expectation &AnswerIndex(std::size_t index);
        Expectation &Cancel();
        //! Also requires the caption.
        Expectation &WithCaption(std::string caption);
        //! The answer made when the prompt is shown (what a server was sent by then).
        Expectation &AnswerBy(std::function<PromptAnswer()> make);

    private:
        friend class ScriptedPrompt;
        PromptKind m_kind = PromptKind::Message;
        std::optional<std::string> m_text;
        std::optional<std::string> m_caption;
        PromptAnswer m_answer;
        std::function<PromptAnswer()> m_answerBy;
    };

    ScriptedPrompt() = default;
    ~ScriptedPrompt() override;
    ScriptedPrompt(const ScriptedPrompt &) = delete;
    ScriptedPrompt &operator=(const ScriptedPrompt &) = delete;

    //! Queues the next expected prompt; without a text any text matches.
    Expectation &Expect(PromptKind kind, std::optional<std::string> text = std::nullopt);
    Expectation &ExpectConfirm(const std::string &text)
    {
        return Expect(PromptKind::Confirm, text);
    }
    Expectation &ExpectMessage(const std::string &text)
    {
        return Expect(PromptKind::Message, text);
    }

    //! True when every queued expectation was met.
    bool AllAnswered() const noexcept { return m_expected.empty(); }
    const std::vector<PromptRecord> &Shown() const noexcept { return m_shown; }
    //! The recorded texts of one kind, in order.
    std::vector<std::string> Texts(PromptKind kind) const;
    //! When set, the destructor fails the test if expectations remain unanswered.
    void SetRequireAllAnswered(bool require) noexcept { m_requireAll = require; }
    //! How many progress windows were closed by close().
    int ProgressCloses() const noexcept { return m_progressCloses; }

    bool confirm(const std::string &text) override;
    void message(const std::string &text, bool autoClose = false) override;
    void longMessage(const std::string &text, bool autoClose = false) override;
    void timedMessage(const std::string &text, bool autoClose = true) override;
    void closeOnly(const std::string &text) override;
    void tip(const std::string &text) override;
    bool orderConfirm(const std::string &text) override;
    bool orderTip(const std::string &text) override;
    //! Answered with a whole number (1, 2 or 3); a cancel answers 2.
    int confirmThreeAnswers(const std::string &question) override;
    //! Answered with a whole number; detail "mode=<mode text>"; a cancel answers 2.
    int confirmThree(const std::string &question, const std::string &modeText) override;
    bool autoConfirm(const std::string &question) override;
    bool confirmWithVoice(const std::string &question) override;
    void
    systemBox(const std::string &caption, const std::string &text, core::SystemIcon icon) override;
    std::optional<std::string>
    inputCode(const std::string &title, const std::string &initial, bool allowComma) override;
    std::optional<std::string>
    inputText(const std::string &title, const std::string &initial, bool imeOff) override;
    std::optional<std::string> inputMemo(const std::string &title,
                                         const std::string &initial,
                                         int maxBytes,
                                         bool imeOff) override;
    std::optional<std::string> selectQuickMemo() override;
    std::optional<double> inputNumber(double initial,
                                      const std::string &prompt,
                                      core::NumberKind kind = core::NumberKind::Plain) override;
    std::optional<double>
    inputQuantity(double current, const std::string &unit, double maximum) override;
    std::optional<double>
    inputLimitedQuantity(double initial, const std::string &unit, double maximum) override;
    std::optional<std::string> inputNumberString(const std::string &prompt,
                                                 const std::string &initial,
                                                 bool required) override;
    std::optional<core::TDateTime> inputDate(core::TDateTime initial) override;
    std::optional<std::string> inputPassword(const std::string &prompt) override;
    std::optional<double>
    inputNumeric(const std::string &caption, const std::string &prompt, double initial) override;
    std::optional<std::string> chooseText(const std::vector<std::string> &items) override;
    std::optional<std::string> chooseTextFor(const std::string &caption, const std::vector<std::string> &items) override;
    //! Recorded as chooseTextFor, the note as the record's detail.
    std::optional<std::string> chooseTextWithNote(const std::string &caption, const std::vector<std::string> &items,
                                                  const std::string &note) override;
    std::optional<std::size_t> selectCombo(const std::vector<std::string> &items) override;
    std::optional<std::string> selectCustomerGroup() override;
    std::unique_ptr<core::IProgress> progress(const std::string &title, int maximum) override;
    //! Answered with the file name text; a cancel answers nothing.
    std::optional<std::string> chooseSaveFile(const std::string &filter, const std::string &proposed) override;
    std::optional<std::string> chooseOpenFile(const std::string &filter) override;

private:
    //! Records the prompt and returns the answer of the matching expectation (monostate when
    //! nothing matched, after failing the test).
    PromptAnswer Ask(PromptRecord record);
    template <typename T>
    std::optional<T> AnswerAs(const PromptAnswer &answer, const PromptRecord &record);
    bool AnswerBool(const PromptAnswer &answer, const PromptRecord &record);
    void Record(PromptRecord record) { m_shown.push_back(std::move(record)); }

    std::deque<Expectation> m_expected;
    std::vector<PromptRecord> m_shown;
    bool m_requireAll = true;
    int m_progressCloses = 0;

    friend class ScriptedProgress;
};

} // namespace testsupport
