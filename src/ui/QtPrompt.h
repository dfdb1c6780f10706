// IPrompt with the real touch dialogs: each call creates its dialog, runs it modally and frees
// it before returning. The shell creates one QtPrompt with the till's DialogContext and hands
// it to the screen models.
#pragma once

#include "core/prompt/ConfirmBoxModel.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/FileDialogs.h"
#include "core/prompt/SystemQuestion.h"
#include "core/prompt/StringInputModel.h"
#include "ui/DialogContext.h"

class QWidget;

namespace ui {

//! A file to open or save, chosen in a file dialog in the till's own words; `filter` as the
//! prompt's file dialogs take it ("(*.fr3)|*.fr3"). None when the cashier cancels.
std::optional<std::string> ChooseFile(QWidget *parent, bool save, const std::string &filter,
                                      const std::string &proposed);

class QtPrompt final : public core::IPrompt, public core::ISystemQuestion, public core::IFileDialogs
{
public:
    //! `parent` (may be null) centres the dialogs over a window.
    explicit QtPrompt(DialogContext context, QWidget *parent = nullptr);

    DialogContext &Context() noexcept { return m_context; }

    bool confirm(const std::string &text) override;
    void message(const std::string &text, bool autoClose = false) override;
    void longMessage(const std::string &text, bool autoClose = false) override;
    void timedMessage(const std::string &text, bool autoClose = true) override;
    void closeOnly(const std::string &text) override;
    void tip(const std::string &text) override;
    bool orderConfirm(const std::string &text) override;
    bool orderTip(const std::string &text) override;
    int confirmThreeAnswers(const std::string &question) override;
    int confirmThree(const std::string &question, const std::string &modeText) override;
    bool autoConfirm(const std::string &question) override;
    bool confirmWithVoice(const std::string &question) override;
    void
    systemBox(const std::string &caption, const std::string &text, core::SystemIcon icon) override;
    bool systemQuestion(const std::string &caption,
                        const std::string &text,
                        core::QuestionIcon icon) override;
    bool systemQuestionNoPreselected(const std::string &caption,
                                     const std::string &text,
                                     core::QuestionIcon icon) override;
    std::optional<std::string> chooseSaveFile(const std::string &filter, const std::string &proposed) override;
    std::optional<std::string> chooseOpenFile(const std::string &filter) override;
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
    std::optional<std::string> chooseTextWithNote(const std::string &caption, const std::vector<std::string> &items,
                                                  const std::string &note) override;
    std::optional<std::size_t> selectCombo(const std::vector<std::string> &items) override;
    std::optional<std::string> selectCustomerGroup() override;
    std::unique_ptr<core::IProgress> progress(const std::string &title, int maximum) override;
    std::unique_ptr<core::IProgress> progressIfSlow(const std::string &title, int maximum) override;

private:
    //! The context the dialogs get: refusals come back through this prompt's message box.
    DialogContext DialogsContext();
    //! Shows the text, code or memo dialog; nothing when cancelled.
    std::optional<std::string>
    RunStringInput(core::StringInputModel model, const std::string &initial, bool imeOff);
    bool RunBox(core::ConfirmVariant variant, const std::string &text, bool autoClose);
    std::optional<double>
    RunQuantity(double initial, const std::string &unit, double maximum, bool current);
    std::optional<std::string> RunChooser(const std::vector<std::string> &items,
                                          const std::string &caption);

    DialogContext m_context;
    QWidget *m_parent;
};

} // namespace ui
