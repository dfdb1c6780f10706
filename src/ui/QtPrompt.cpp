/*
 * Puts the program's messages, questions and inputs on screen as dialogs and hands back the
 * answers. An input method builds its dialog on the stack, blocks in exec and reads the result
 * afterwards, with nullopt when the dialog was not accepted. Plain message boxes go through RunBox
 * with the context as it was given; the input dialogs get the copy made by DialogsContext, through
 * which they can show messages and pick quick memos by way of this same object. The two progress
 * methods do not wait for the user: they return a handle, and its owner decides how long the
 * window lives.
 */
#include "ui/QtPrompt.h"

#include "ui/TFrmOnlyConfirmDialog.h"
#include "ui/CheckoutConfirmDialogs.h"

#include "core/prompt/ChoiceGridModel.h"
#include "core/prompt/NumberInputModel.h"
#include "core/prompt/PromptTexts.h"
#include "core/prompt/StringInputModel.h"
#include "ui/ProgressWindow.h"
#include "ui/TFrmConfirmDialog.h"
#include "ui/TFrmDateInput.h"
#include "ui/TFrmInputNumberic.h"
#include "ui/TFrmNumberInput.h"
#include "ui/TFrmPassword.h"
#include "ui/TFrmSelectCombox.h"
#include "ui/TFrmStringInput.h"
#include "ui/TFrmTouchSelectMemo.h"

#include <QFileDialog>
#include <QMessageBox>

#include <utility>

namespace ui {

namespace texts = core::prompt_texts;

QtPrompt::QtPrompt(DialogContext context, QWidget *parent)
    : m_context(std::move(context))
    , m_parent(parent)
{}

// Works on a copy, so the hooks added here do not reach m_context, and a hook that was already set
// is kept. The added ones capture this: the prompt has to outlive any dialog that holds the copy.
DialogContext QtPrompt::DialogsContext()
{
    DialogContext context = m_context;
    // This fallback ends in RunBox, which passes m_context and not the copy, so the box it opens
    // is not handed the fallback in turn.
    if (!context.showMessage)
        context.showMessage = [this](const std::string &text) { message(text, false); };
    if (!context.selectQuickMemo)
        context.selectQuickMemo = [this] { return selectQuickMemo(); };
    return context;
}

// True only when the box was accepted; any other end counts as no. The message methods drop the
// result, confirm returns it.
bool QtPrompt::RunBox(core::ConfirmVariant variant, const std::string &text, bool autoClose)
{
    TFrmConfirmDialog box(variant, text, autoClose, m_context, m_parent);
    return box.exec() == QDialog::Accepted;
}

// An empty question is still asked, because the caller needs an answer.
bool QtPrompt::confirm(const std::string &text)
{
    return RunBox(core::ConfirmVariant::Confirm, text, false);
}

// An empty text means there is nothing to say: the call returns at once without a box, so callers
// may pass on a text that can be empty.
void QtPrompt::message(const std::string &text, bool autoClose)
{
    if (!text.empty())
        RunBox(core::ConfirmVariant::Message, text, autoClose);
}

void QtPrompt::longMessage(const std::string &text, bool autoClose)
{
    if (!text.empty())
        RunBox(core::ConfirmVariant::LongMessage, text, autoClose);
}

void QtPrompt::timedMessage(const std::string &text, bool autoClose)
{
    if (!text.empty())
        RunBox(core::ConfirmVariant::Timed, text, autoClose);
}

void QtPrompt::closeOnly(const std::string &text)
{
    RunBox(core::ConfirmVariant::CloseOnly, text, false);
}

// The same variant as message but without its check for an empty text: the box opens in any case.
void QtPrompt::tip(const std::string &text)
{
    RunBox(core::ConfirmVariant::Message, text, false);
}

// Shares its dialog class with orderTip; the first argument, true here and false there, is the
// only difference between the two.
bool QtPrompt::orderConfirm(const std::string &text)
{
    TFrmConfirmOrderDialog box(true, text, m_context, m_parent);
    return box.exec() == QDialog::Accepted;
}

bool QtPrompt::orderTip(const std::string &text)
{
    TFrmConfirmOrderDialog box(false, text, m_context, m_parent);
    return box.exec() == QDialog::Accepted;
}

int QtPrompt::confirmThreeAnswers(const std::string &question)
{
    return ShowThreeAnswerDialog(question, DialogsContext(), m_parent);
}

int QtPrompt::confirmThree(const std::string &question, const std::string &modeText)
{
    return ShowConfirmThree(question, modeText, DialogsContext(), m_parent);
}

bool QtPrompt::autoConfirm(const std::string &question)
{
    return ShowAutoConfirm(question, DialogsContext(), m_parent);
}

bool QtPrompt::confirmWithVoice(const std::string &question)
{
    return ShowConfirmWithVoice(question, DialogsContext(), m_parent);
}

namespace {

//! The till's own words on a system box's buttons, whatever language Qt was built with.
void NameButtons(QMessageBox &box)
{
    const std::pair<QMessageBox::StandardButton, const char *> names[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"},
        {QMessageBox::Cancel, "取消"}};
    // box.button gives null for a button the box does not have, so one table serves boxes with any
    // of these buttons. The buttons must have been added before this runs.
    for (const auto &[button, name] : names)
        if (QAbstractButton *shown = box.button(button))
            shown->setText(QString::fromUtf8(name));
}

} // namespace

void QtPrompt::systemBox(const std::string &, const std::string &text, core::SystemIcon)
{
    // The till's one box, as every other message: sized to its text on both screens, its keys
    // and its half second before OK; the caption and the icon a desktop box would carry add
    // nothing the text does not say.
    if (!text.empty())
        RunBox(core::ConfirmVariant::Message, text, false);
}

namespace {

// Runs a Yes/No box and returns true for Yes alone. An icon other than Error or Warning shows as a
// question mark.
bool AskQtQuestion(QWidget *parent, const std::string &caption, const std::string &text, core::QuestionIcon icon, bool noFirst)
{
    QMessageBox::Icon qtIcon = QMessageBox::Question;
    if (icon == core::QuestionIcon::Error)
        qtIcon = QMessageBox::Critical;
    else if (icon == core::QuestionIcon::Warning)
        qtIcon = QMessageBox::Warning;
    QMessageBox box(qtIcon, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No, parent);
    NameButtons(box);
    // With No as the default, an Enter pressed without looking declines.
    if (noFirst)
        box.setDefaultButton(QMessageBox::No);
    // Escape, or closing the box, counts as No, so leaving the question never agrees to it.
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    // Set before exec, because Qt hides a window that is already visible when its flags change.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

bool QtPrompt::systemQuestion(const std::string &caption, const std::string &text, core::QuestionIcon icon)
{
    return AskQtQuestion(m_parent, caption, text, icon, false);
}

bool QtPrompt::systemQuestionNoPreselected(const std::string &caption, const std::string &text, core::QuestionIcon icon)
{
    return AskQtQuestion(m_parent, caption, text, icon, true);
}

namespace {

//! "(*.fr3)|*.fr3" as Qt writes a filter: "(*.fr3)".
QString QtFileFilter(const std::string &filter)
{
    if (filter.empty())
        return QString(); // every file
    const std::size_t bar = filter.find('|');
    // Keeps what follows the first bar, so the filter is expected to hold a single pair of name
    // and pattern. Without a bar the whole text is the pattern: "*.fr3" becomes "(*.fr3)".
    return Q("(" + (bar == std::string::npos ? filter : filter.substr(bar + 1)) + ")");
}

} // namespace

// Returns the one path chosen, or nullopt when the dialog is cancelled. Serves both directions;
// save switches the title, the accept mode, the file mode and the word on the accept button.
std::optional<std::string> ChooseFile(QWidget *parent, bool save, const std::string &filter,
                                      const std::string &proposed)
{
    // Qt's own dialog, in the till's words: the desktop's would follow its own language.
    QFileDialog dialog(parent, QString::fromUtf8(save ? "保存文件" : "打开文件"), Q(proposed),
                       QtFileFilter(filter));
    // Comes before the other settings, as Qt asks for its dialog options; the labels set below are
    // meant for Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening accepts only one that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!proposed.empty())
        dialog.selectFile(Q(proposed));
    const std::pair<QFileDialog::DialogLabel, const char *> labels[] = {
        {QFileDialog::LookIn, "查找范围："}, {QFileDialog::FileName, "文件名："},
        {QFileDialog::FileType, "文件类型："}, {QFileDialog::Accept, save ? "保存" : "打开"},
        {QFileDialog::Reject, "取消"}};
    for (const auto &[label, text] : labels)
        dialog.setLabelText(label, QString::fromUtf8(text));
    // The list is tested as well, since front() on an empty list is undefined.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return S(dialog.selectedFiles().front());
}

std::optional<std::string> QtPrompt::chooseSaveFile(const std::string &filter, const std::string &proposed)
{
    return ChooseFile(m_parent, true, filter, proposed);
}

std::optional<std::string> QtPrompt::chooseOpenFile(const std::string &filter)
{
    return ChooseFile(m_parent, false, filter, std::string());
}

// Shared by inputCode, inputText and inputMemo, which differ in the model they build and in
// imeOff. The model is taken by value and moved into the dialog, so each call starts with a fresh
// one.
std::optional<std::string>
QtPrompt::RunStringInput(core::StringInputModel model, const std::string &initial, bool imeOff)
{
    TFrmStringInput dialog(std::move(model), initial, imeOff, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

// A code is typed with imeOff fixed to true; for texts and memos the caller decides.
std::optional<std::string>
QtPrompt::inputCode(const std::string &title, const std::string &initial, bool allowComma)
{
    return RunStringInput(
        core::StringInputModel(core::StringInputMode::Code, title, allowComma), initial, true);
}

std::optional<std::string>
QtPrompt::inputText(const std::string &title, const std::string &initial, bool imeOff)
{
    return RunStringInput(
        core::StringInputModel(core::StringInputMode::Text, title), initial, imeOff);
}

std::optional<std::string>
QtPrompt::inputMemo(const std::string &title, const std::string &initial, int maxBytes, bool imeOff)
{
    // The false stands in the place where inputCode passes allowComma; it is spelled out only to
    // reach maxBytes behind it.
    return RunStringInput(
        core::StringInputModel(core::StringInputMode::Memo, title, false, maxBytes),
        initial,
        imeOff);
}

std::optional<std::string> QtPrompt::selectQuickMemo()
{
    // Without a quickMemos hook the list is empty and the dialog still opens. With one, the memos
    // are asked for again at each call, so changes to them show up the next time.
    const std::vector<core::QuickMemo> memos =
        m_context.quickMemos ? m_context.quickMemos() : std::vector<core::QuickMemo>{};
    TFrmTouchSelectMemo dialog(memos, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

std::optional<double>
QtPrompt::inputNumber(double initial, const std::string &prompt, core::NumberKind kind)
{
    // Whole numbers build the model with 0, every other kind with 3.
    const core::NumberInputModel model =
        core::NumberInputModel::Number(kind == core::NumberKind::Whole ? 0 : 3);
    TFrmNumberInput dialog(model, initial, {}, prompt, false, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

// Common part of inputQuantity and inputLimitedQuantity. Both open with initial in the field and
// respect maximum; only inputQuantity also tells the model that this value is the current one. The
// model has to be complete before the dialog is built from it.
std::optional<double>
QtPrompt::RunQuantity(double initial, const std::string &unit, double maximum, bool current)
{
    core::NumberInputModel model = core::NumberInputModel::Number();
    model.SetMaximum(maximum);
    if (current)
        model.SetCurrent(initial);
    model.SetRightCheck(m_context.rightCheck);
    // The title is optional: when there is none for this unit, the dialog gets an empty prompt
    // that is not red. Testing title before title->red keeps the empty optional from being read.
    const auto title = core::NumberInputModel::QuantityTitle(unit, m_context.jinName);
    TFrmNumberInput dialog(model,
                           initial,
                           {},
                           title ? title->text : std::string(),
                           title && title->red,
                           DialogsContext(),
                           m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

std::optional<double>
QtPrompt::inputQuantity(double current, const std::string &unit, double maximum)
{
    return RunQuantity(current, unit, maximum, true);
}

std::optional<double>
QtPrompt::inputLimitedQuantity(double initial, const std::string &unit, double maximum)
{
    return RunQuantity(initial, unit, maximum, false);
}

std::optional<std::string>
QtPrompt::inputNumberString(const std::string &prompt, const std::string &initial, bool required)
{
    // The required form starts with the text given, trimmed; the other starts empty.
    std::string start;
    if (required) {
        // Only spaces are trimmed, not tabs. For "  12 " first is 2 and the last non-space is at
        // 3, so 3 - 2 + 1 = 2 characters are kept: "12". A text of nothing but spaces finds no
        // first character and leaves start empty.
        const std::size_t first = initial.find_first_not_of(' ');
        if (first != std::string::npos)
            start = initial.substr(first, initial.find_last_not_of(' ') - first + 1);
    }
    // The model is a text one, so the initial number is a plain 0 and the content comes from
    // start; the result is read with Text() rather than Value(), which keeps it a string.
    TFrmNumberInput dialog(core::NumberInputModel::Text(required),
                           0,
                           start,
                           prompt,
                           false,
                           DialogsContext(),
                           m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

std::optional<core::TDateTime> QtPrompt::inputDate(core::TDateTime initial)
{
    TFrmDateInput dialog(initial, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Date();
}

std::optional<std::string> QtPrompt::inputPassword(const std::string &prompt)
{
    TFrmPassword dialog(prompt, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password();
}

std::optional<double>
QtPrompt::inputNumeric(const std::string &caption, const std::string &prompt, double initial)
{
    TFrmInputNumberic dialog(caption, prompt, initial, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

// The plain chooser behind chooseText, selectCombo and selectCustomerGroup. It returns the text
// chosen, not its position, so a caller that needs an index has to look it up again.
std::optional<std::string> QtPrompt::RunChooser(const std::vector<std::string> &items,
                                                const std::string &caption)
{
    TFrmSelectCombox dialog(items, caption, DialogsContext(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

std::optional<std::string> QtPrompt::chooseText(const std::vector<std::string> &items)
{
    return RunChooser(items, texts::kChooseCaption);
}

std::optional<std::string> QtPrompt::chooseTextFor(const std::string &caption, const std::vector<std::string> &items)
{
    return chooseTextWithNote(caption, items, {});
}

// Builds its dialog itself instead of using RunChooser, which has no way to pass a look. The
// caption is used twice, as the dialog's caption and as the heading; chooseTextFor comes here with
// an empty note.
std::optional<std::string> QtPrompt::chooseTextWithNote(const std::string &caption,
                                                        const std::vector<std::string> &items, const std::string &note)
{
    ChoiceGridLook look;
    look.heading = caption;
    look.note = note;
    TFrmSelectCombox dialog(items, caption, DialogsContext(), look, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

std::optional<std::size_t> QtPrompt::selectCombo(const std::vector<std::string> &items)
{
    // The choices shown are derived from items and need not match them one for one. When none are
    // left no dialog opens, and the caller gets the same nullopt as for a cancel.
    const std::vector<std::string> choices = core::ChoiceGridModel::ComboChoices(items);
    if (choices.empty())
        return std::nullopt;
    const std::optional<std::string> chosen = RunChooser(choices, texts::kChooseCaption);
    if (!chosen)
        return std::nullopt;
    // The index is worked out against items, the caller's own list; a position within choices
    // could point to a different entry.
    return core::ChoiceGridModel::ComboIndex(items, *chosen);
}

// A missing customerGroups hook counts as an empty list. Unlike selectCombo, this does not return
// early then: the chooser opens with nothing in it.
std::optional<std::string> QtPrompt::selectCustomerGroup()
{
    const std::vector<std::string> groups =
        m_context.customerGroups ? m_context.customerGroups() : std::vector<std::string>{};
    return RunChooser(groups, texts::kCustomerGroupCaption);
}

// The window is on screen when this returns, as the handle shows it while being constructed. It
// has no parent, so the handle is its only owner: the caller must keep the handle for as long as
// the window should stay.
std::unique_ptr<core::IProgress> QtPrompt::progress(const std::string &title, int maximum)
{
    return std::make_unique<ProgressHandle>(std::make_unique<ProgressWindow>(title, maximum));
}

// No window is made here. One appears only if set is called once the default delay of 100 ms has
// passed, so an operation that reports no step after that stays without a window however long it
// takes.
std::unique_ptr<core::IProgress> QtPrompt::progressIfSlow(const std::string &title, int maximum)
{
    return std::make_unique<SlowProgressHandle>(title, maximum);
}

} // namespace ui
