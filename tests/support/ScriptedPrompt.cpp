/*
 * Plays the cashier for the code under test: each prompt method turns its arguments into a
 * PromptRecord, and Ask stores it, takes the next expectation off the queue and compares the two.
 * The answer comes back as a variant, which AnswerAs or AnswerBool narrows to the method's own
 * return type. Only kind, text and caption are compared; the detail is kept for tests that read
 * Shown() and for failure texts. Progress windows go straight to the record without touching the
 * queue. Failures are reported with ADD_FAILURE, so the test carries on with a cancelled answer.
 */
#include "support/ScriptedPrompt.h"

#include "core/FormatFloat.h"
#include "core/prompt/NumberInputModel.h"
#include "core/prompt/PromptTexts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {

namespace {

namespace texts = core::prompt_texts;

// Gives the one-line form used in failure texts, such as: confirm [caption] "text" (detail), the
// brackets at the end left out when there is no detail.
std::string Describe(const PromptRecord &record)
{
    std::ostringstream out;
    out << PromptKindName(record.kind) << " [" << record.caption << "] \"" << record.text << "\"";
    if (!record.detail.empty())
        out << " (" << record.detail << ")";
    return out.str();
}

std::string AnswerTypeName(const PromptAnswer &answer)
{
    // Indexed by the variant's active alternative, so the names must keep the order of the types
    // in PromptAnswer: a std::string is alternative 3, "text".
    static const char *const kNames[] = {"cancel", "bool", "double", "text", "date", "index"};
    return kNames[answer.index()];
}

// Puts the separator between items only: "a", "b" gives "a|b", one item stands alone and an empty
// list gives an empty text. Expected texts for the choosers must be written in this form.
std::string Joined(const std::vector<std::string> &items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += "|";
        joined += items[i];
    }
    return joined;
}

} // namespace

std::string_view PromptKindName(PromptKind kind)
{
    // No default label, so that a compiler can warn when a new kind has no name here; "?" is
    // reached only by a value outside the listed kinds.
    switch (kind) {
    case PromptKind::Confirm:
        return "confirm";
    case PromptKind::Message:
        return "message";
    case PromptKind::LongMessage:
        return "longMessage";
    case PromptKind::TimedMessage:
        return "timedMessage";
    case PromptKind::CloseOnly:
        return "closeOnly";
    case PromptKind::Tip:
        return "tip";
    case PromptKind::OrderConfirm:
        return "orderConfirm";
    case PromptKind::OrderTip:
        return "orderTip";
    case PromptKind::SystemBox:
        return "systemBox";
    case PromptKind::ConfirmThreeAnswers:
        return "confirmThreeAnswers";
    case PromptKind::ConfirmThree:
        return "confirmThree";
    case PromptKind::AutoConfirm:
        return "autoConfirm";
    case PromptKind::ConfirmWithVoice:
        return "confirmWithVoice";
    case PromptKind::InputCode:
        return "inputCode";
    case PromptKind::InputText:
        return "inputText";
    case PromptKind::InputMemo:
        return "inputMemo";
    case PromptKind::SelectQuickMemo:
        return "selectQuickMemo";
    case PromptKind::InputNumber:
        return "inputNumber";
    case PromptKind::InputQuantity:
        return "inputQuantity";
    case PromptKind::InputLimitedQuantity:
        return "inputLimitedQuantity";
    case PromptKind::InputNumberString:
        return "inputNumberString";
    case PromptKind::InputDate:
        return "inputDate";
    case PromptKind::InputPassword:
        return "inputPassword";
    case PromptKind::InputNumeric:
        return "inputNumeric";
    case PromptKind::ChooseText:
        return "chooseText";
    case PromptKind::SelectCombo:
        return "selectCombo";
    case PromptKind::SelectCustomerGroup:
        return "selectCustomerGroup";
    case PromptKind::Progress:
        return "progress";
    case PromptKind::ProgressStep:
        return "progressStep";
    case PromptKind::SaveFile:
        return "saveFile";
    case PromptKind::OpenFile:
        return "openFile";
    }
    return "?";
}

// --- Expectation --------------------------------------------------------------------------------

ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::Answer(bool value)
{
    m_answer = value;
    return *this;
}
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::Answer(double value)
{
    m_answer = value;
    return *this;
}
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::Answer(const std::string &value)
{
    m_answer = value;
    return *this;
}
// Once set, this function wins over any fixed answer, whether Answer or Cancel is called before or
// after it.
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::AnswerBy(std::function<PromptAnswer()> make)
{
    m_answerBy = std::move(make);
    return *this;
}
// Needed beside the std::string overload: a string literal converts to bool more readily than to
// std::string, so Answer("5") would otherwise script true.
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::Answer(const char *value)
{
    m_answer = std::string(value);
    return *this;
}
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::Answer(core::TDateTime value)
{
    m_answer = value;
    return *this;
}
// Stored as std::size_t, the type selectCombo asks for. Answer(2) would store the double 2.0 and
// fail there as an answer of the wrong type.
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::AnswerIndex(std::size_t index)
{
    m_answer = index;
    return *this;
}
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::Cancel()
{
    // The same state a new expectation starts in, so an expectation given no answer at all cancels
    // too.
    m_answer = std::monostate{};
    return *this;
}
ScriptedPrompt::Expectation &ScriptedPrompt::Expectation::WithCaption(std::string caption)
{
    m_caption = std::move(caption);
    return *this;
}

// --- ScriptedPrompt -----------------------------------------------------------------------------

ScriptedPrompt::~ScriptedPrompt()
{
    // Runs while the queue is still alive, and ADD_FAILURE neither throws nor returns, so it can
    // be used in a destructor. Only the first leftover is named, as later ones often follow from
    // it.
    if (m_requireAll && !m_expected.empty()) {
        ADD_FAILURE() << m_expected.size() << " expected prompt(s) never shown; the first is "
                      << PromptKindName(m_expected.front().m_kind) << " \""
                      << m_expected.front().m_text.value_or("<any>") << "\"";
    }
}

ScriptedPrompt::Expectation &ScriptedPrompt::Expect(PromptKind kind,
                                                    std::optional<std::string> text)
{
    Expectation expectation;
    expectation.m_kind = kind;
    expectation.m_text = std::move(text);
    m_expected.push_back(std::move(expectation));
    // The reference lets the test chain Answer or WithCaption. A deque keeps references to its
    // other elements valid when ends grow or shrink, so it holds until this expectation's own
    // prompt is asked.
    return m_expected.back();
}

std::vector<std::string> ScriptedPrompt::Texts(PromptKind kind) const
{
    std::vector<std::string> texts;
    for (const PromptRecord &record : m_shown) {
        if (record.kind == kind)
            texts.push_back(record.text);
    }
    return texts;
}

// Recording comes first, so even an unexpected or mismatched prompt appears in Shown() and
// Texts().
PromptAnswer ScriptedPrompt::Ask(PromptRecord record)
{
    // Made before the record is moved away, for use in both failure texts.
    const std::string description = Describe(record);
    Record(std::move(record));
    // Refers into a vector that may move when it grows, so it must not be used after anything else
    // is recorded; the last use is in the comparisons below.
    const PromptRecord &shown = m_shown.back();
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << description;
        return std::monostate{};
    }
    // Taken off the queue before the comparison, so a mismatch uses the expectation up and the
    // next prompt is held against the one after it.
    Expectation next = std::move(m_expected.front());
    m_expected.pop_front();
    const bool kindMatches = next.m_kind == shown.kind;
    // An expectation without a text or caption accepts any; one that has it needs an exact match,
    // an empty text included.
    const bool textMatches = !next.m_text || *next.m_text == shown.text;
    const bool captionMatches = !next.m_caption || *next.m_caption == shown.caption;
    if (!kindMatches || !textMatches || !captionMatches) {
        ADD_FAILURE() << "prompt out of script:\n  expected " << PromptKindName(next.m_kind)
                      << (next.m_caption ? " [" + *next.m_caption + "]" : std::string()) << " \""
                      << next.m_text.value_or("<any>") << "\"\n  shown    " << description;
        return std::monostate{};
    }
    // Called last, with the expectation already out of the queue, so the function may itself queue
    // expectations or cause further prompts.
    return next.m_answerBy ? next.m_answerBy() : next.m_answer;
}

// Narrows the answer to T without converting: a cancel gives nothing quietly, while another type
// gives nothing and fails the test. Answer("5") for inputNumber is a text, not a double, and so
// fails.
template <typename T>
std::optional<T> ScriptedPrompt::AnswerAs(const PromptAnswer &answer, const PromptRecord &record)
{
    if (std::holds_alternative<std::monostate>(answer))
        return std::nullopt;
    if (const T *value = std::get_if<T>(&answer))
        return *value;
    ADD_FAILURE() << "scripted answer of type " << AnswerTypeName(answer) << " does not fit "
                  << Describe(record);
    return std::nullopt;
}

bool ScriptedPrompt::AnswerBool(const PromptAnswer &answer, const PromptRecord &record)
{
    // Cancel and a wrongly typed answer both come out as false; only the latter fails the test.
    return AnswerAs<bool>(answer, record).value_or(false);
}

bool ScriptedPrompt::confirm(const std::string &text)
{
    // Kept as a named variable because Ask takes a copy, and the original is still needed to
    // describe the prompt if the answer's type does not fit.
    PromptRecord record{PromptKind::Confirm, texts::kConfirmCaption, text, {}};
    return AnswerBool(Ask(record), record);
}

void ScriptedPrompt::message(const std::string &text, bool autoClose)
{
    // Returns before Ask, so an expectation queued for this message would stay in front and be
    // compared with the next prompt instead.
    if (text.empty())
        return;
    // The answer is dropped, so any scripted type passes here. The autoClose flag reaches only the
    // detail and cannot cause a mismatch.
    Ask({PromptKind::Message, texts::kConfirmCaption, text, autoClose ? "autoClose" : ""});
}

void ScriptedPrompt::longMessage(const std::string &text, bool autoClose)
{
    if (text.empty())
        return;
    Ask({PromptKind::LongMessage, texts::kConfirmCaption, text, autoClose ? "autoClose" : ""});
}

void ScriptedPrompt::timedMessage(const std::string &text, bool autoClose)
{
    if (text.empty())
        return;
    // The header defaults autoClose to true here, so a call through this class with the text alone
    // records "autoClose", unlike the two methods above.
    Ask({PromptKind::TimedMessage, texts::kConfirmCaption, text, autoClose ? "autoClose" : ""});
}

void ScriptedPrompt::closeOnly(const std::string &text)
{
    // No check for an empty text, unlike message: an empty one is recorded and uses up an
    // expectation.
    Ask({PromptKind::CloseOnly, texts::kConfirmCaption, text, {}});
}

void ScriptedPrompt::tip(const std::string &text)
{
    Ask({PromptKind::Tip, texts::kConfirmCaption, text, {}});
}

bool ScriptedPrompt::orderConfirm(const std::string &text)
{
    PromptRecord record{PromptKind::OrderConfirm, texts::kConfirmCaption, text, {}};
    return AnswerBool(Ask(record), record);
}

bool ScriptedPrompt::orderTip(const std::string &text)
{
    PromptRecord record{PromptKind::OrderTip, texts::kConfirmCaption, text, {}};
    return AnswerBool(Ask(record), record);
}

int ScriptedPrompt::confirmThreeAnswers(const std::string &question)
{
    PromptRecord record{PromptKind::ConfirmThreeAnswers, "提示窗体", question, {}};
    // Answer(3) is stored as 3.0 and cast back to 3. A cancel or a misfit gives 2, and the number
    // is not checked against a range.
    return static_cast<int>(AnswerAs<double>(Ask(record), record).value_or(2));
}

int ScriptedPrompt::confirmThree(const std::string &question, const std::string &modeText)
{
    // The mode is visible in the detail only, so a test that cares about it must look at Shown().
    PromptRecord record{PromptKind::ConfirmThree, "提示窗体", question, "mode=" + modeText};
    return static_cast<int>(AnswerAs<double>(Ask(record), record).value_or(2));
}

bool ScriptedPrompt::autoConfirm(const std::string &question)
{
    PromptRecord record{PromptKind::AutoConfirm, "提示窗体", question, {}};
    return AnswerBool(Ask(record), record);
}

bool ScriptedPrompt::confirmWithVoice(const std::string &question)
{
    PromptRecord record{PromptKind::ConfirmWithVoice, "提示框", question, {}};
    return AnswerBool(Ask(record), record);
}

void ScriptedPrompt::systemBox(const std::string &caption,
                               const std::string &text,
                               core::SystemIcon icon)
{
    // Indexed by the numeric value of the icon, so the names must follow the order of
    // core::SystemIcon, and a new icon needs its name added here.
    static const char *const kIcons[] = {"error", "information", "warning"};
    Ask({PromptKind::SystemBox, caption, text, kIcons[static_cast<int>(icon)]});
}

std::optional<std::string>
ScriptedPrompt::inputCode(const std::string &title, const std::string &initial, bool allowComma)
{
    // An empty title is recorded as the default prompt, which is then the text to expect. With
    // initial "12" and allowComma set, the detail reads "initial=12 comma".
    PromptRecord record{PromptKind::InputCode,
                        texts::kNumberCaption,
                        title.empty() ? texts::kInputPrompt : title,
                        "initial=" + initial + (allowComma ? " comma" : "")};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::string>
ScriptedPrompt::inputText(const std::string &title, const std::string &initial, bool imeOff)
{
    PromptRecord record{PromptKind::InputText,
                        texts::kNumberCaption,
                        title.empty() ? texts::kInputPrompt : title,
                        "initial=" + initial + (imeOff ? " imeOff" : "")};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::inputMemo(const std::string &title,
                                                     const std::string &initial,
                                                     int maxBytes,
                                                     bool imeOff)
{
    // The byte limit is recorded, not applied: a longer scripted memo is returned whole. Initial
    // "ab" with a limit of 20 and imeOff gives "initial=ab max=20 imeOff".
    PromptRecord record{PromptKind::InputMemo,
                        texts::kNumberCaption,
                        title.empty() ? texts::kInputPrompt : title,
                        "initial=" + initial + " max=" + core::IntToStr(maxBytes)
                            + (imeOff ? " imeOff" : "")};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::selectQuickMemo()
{
    // There is no text to compare, so expect this kind without a text or with an empty one.
    PromptRecord record{PromptKind::SelectQuickMemo, texts::kQuickMemoCaption, {}, {}};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<double>
ScriptedPrompt::inputNumber(double initial, const std::string &prompt, core::NumberKind kind)
{
    // Picked by the numeric value of the kind, so the order must match core::NumberKind; the value
    // 0 adds nothing to the detail.
    static const char *const kKinds[] = {"", " decimal", " whole"};
    PromptRecord record{PromptKind::InputNumber,
                        texts::kNumberCaption,
                        prompt,
                        "initial=" + core::FloatToStr(initial) + kKinds[static_cast<int>(kind)]};
    return AnswerAs<double>(Ask(record), record);
}

std::optional<double>
ScriptedPrompt::inputQuantity(double current, const std::string &unit, double maximum)
{
    // The title comes from the same function of the core's input model, so the recorded text
    // follows its wording; when it yields no title the text is empty.
    const auto title = core::NumberInputModel::QuantityTitle(unit, {});
    PromptRecord record{PromptKind::InputQuantity,
                        texts::kNumberCaption,
                        title ? title->text : std::string(),
                        "initial=" + core::FloatToStr(current)
                            + " max=" + core::FloatToStr(maximum)};
    // The answer is not held against the maximum: with maximum 10, a scripted 12 is returned as
    // 12.
    return AnswerAs<double>(Ask(record), record);
}

std::optional<double>
ScriptedPrompt::inputLimitedQuantity(double initial, const std::string &unit, double maximum)
{
    const auto title = core::NumberInputModel::QuantityTitle(unit, {});
    // Differs from inputQuantity only in the recorded kind, which lets a test tell which of the
    // two was asked.
    PromptRecord record{PromptKind::InputLimitedQuantity,
                        texts::kNumberCaption,
                        title ? title->text : std::string(),
                        "initial=" + core::FloatToStr(initial)
                            + " max=" + core::FloatToStr(maximum)};
    return AnswerAs<double>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::inputNumberString(const std::string &prompt,
                                                             const std::string &initial,
                                                             bool required)
{
    // The required flag only adds a word to the detail; a scripted empty text is still returned as
    // an answer, distinct from a cancel.
    PromptRecord record{PromptKind::InputNumberString,
                        texts::kNumberCaption,
                        prompt,
                        "initial=" + initial + (required ? " required" : "")};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<core::TDateTime> ScriptedPrompt::inputDate(core::TDateTime initial)
{
    // Here the starting value is the text, not the detail, so an expectation can check it. A date
    // of value 0 is recorded as an empty text.
    PromptRecord record{PromptKind::InputDate,
                        texts::kDateCaption,
                        initial.Value() == 0 ? std::string() : core::DateToStr(initial),
                        {}};
    return AnswerAs<core::TDateTime>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::inputPassword(const std::string &prompt)
{
    PromptRecord record{PromptKind::InputPassword, texts::kPasswordCaption, prompt, {}};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<double>
ScriptedPrompt::inputNumeric(const std::string &caption, const std::string &prompt, double initial)
{
    // The caption is the caller's own, so WithCaption can tell apart two dialogs with the same
    // prompt.
    PromptRecord record{
        PromptKind::InputNumeric, caption, prompt, "initial=" + core::FloatToStr(initial)};
    return AnswerAs<double>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::chooseText(const std::vector<std::string> &items)
{
    PromptRecord record{PromptKind::ChooseText, texts::kChooseCaption, Joined(items), {}};
    // The answer need not be one of the items; any scripted text is handed back.
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::chooseTextFor(const std::string &caption,
                                                         const std::vector<std::string> &items)
{
    // An empty note leaves the detail empty, so both calls share one kind and one form of record.
    return chooseTextWithNote(caption, items, {});
}

std::optional<std::string> ScriptedPrompt::chooseTextWithNote(const std::string &caption,
                                                              const std::vector<std::string> &items,
                                                              const std::string &note)
{
    PromptRecord record{PromptKind::ChooseText, caption, Joined(items), note};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::size_t> ScriptedPrompt::selectCombo(const std::vector<std::string> &items)
{
    PromptRecord record{PromptKind::SelectCombo, texts::kChooseCaption, Joined(items), {}};
    const std::optional<std::size_t> index = AnswerAs<std::size_t>(Ask(record), record);
    // The index is checked because callers may use it on their list: three items allow 0 to 2, and
    // an empty list allows none. A cancel holds no index and skips the check.
    if (index && *index >= items.size()) {
        ADD_FAILURE() << "scripted index " << *index << " is past the " << items.size()
                      << " combo items";
        return std::nullopt;
    }
    return index;
}

std::optional<std::string> ScriptedPrompt::selectCustomerGroup()
{
    PromptRecord record{PromptKind::SelectCustomerGroup, texts::kCustomerGroupCaption, {}, {}};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::chooseSaveFile(const std::string &filter, const std::string &proposed)
{
    // The filter stands in the caption, so only WithCaption checks it; the expected text is the
    // proposed name.
    PromptRecord record{PromptKind::SaveFile, filter, proposed, {}};
    return AnswerAs<std::string>(Ask(record), record);
}

std::optional<std::string> ScriptedPrompt::chooseOpenFile(const std::string &filter)
{
    PromptRecord record{PromptKind::OpenFile, filter, {}, {}};
    return AnswerAs<std::string>(Ask(record), record);
}

// Reports a progress window's life back to its prompt. It stays outside the unnamed namespace
// because the header's friend declaration names testsupport::ScriptedProgress, which gives it
// access to Record and the close counter.
class ScriptedProgress final : public core::IProgress
{
public:
    ScriptedProgress(ScriptedPrompt &owner, std::string title)
        : m_owner(owner)
        , m_title(std::move(title))
    {}
    void set(int position, const std::string &text) override
    {
        // Every call adds a record, repeated positions too: set(3, "x") is stored with the text
        // "x" and the detail "3".
        m_owner.Record({PromptKind::ProgressStep, m_title, text, core::IntToStr(position)});
    }
    // Counts calls, not windows: closing one window twice adds 2, and destroying it without close
    // adds nothing.
    void close() override { ++m_owner.m_progressCloses; }

private:
    // Not owned: the prompt must outlive every progress object that is still used.
    ScriptedPrompt &m_owner;
    std::string m_title;
};

std::unique_ptr<core::IProgress> ScriptedPrompt::progress(const std::string &title, int maximum)
{
    // Recorded before the window is handed out, so its title always precedes its steps in Shown().
    Record({PromptKind::Progress, title, {}, "max=" + core::IntToStr(maximum)});
    return std::make_unique<ScriptedProgress>(*this, title);
}

} // namespace testsupport
