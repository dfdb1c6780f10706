// The reason dialog "提示窗体": label lblReason, the drop-down cbbOrderCause of the offered
// reasons (none preselected), "..." (btnSelect) picking one through the touch chooser, OK
// (btnOK, F2, Enter) and cancel (btnClose, F12, Esc). The rules live in ReasonDialogModel.
#pragma once

#include "ui/ReasonDialogModel.h"
#include "ui/TouchDialog.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace core {
class IPrompt;
}

namespace ui {

class TFrmReasonDialog : public TouchDialog
{
public:
    //! `prompt` runs the "..." chooser; null: the touch text chooser, modally.
    TFrmReasonDialog(const std::string &label,
                     const std::vector<std::string> &names,
                     const DialogContext &context,
                     core::IPrompt *prompt = nullptr,
                     QWidget *parent = nullptr);

    //! The trimmed reason after OK.
    const std::optional<std::string> &Chosen() const noexcept { return m_chosen; }
    QComboBox *Combo() const noexcept { return m_combo; }
    void PressSelect();
    void PressOk();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    ReasonDialogModel m_model;
    core::IPrompt *m_prompt;
    QLabel *m_label;
    QComboBox *m_combo;
    std::optional<std::string> m_chosen;
};

//! Shows the reason dialog modally: the trimmed reason on OK, nothing on cancel.
std::optional<std::string> InputReason(const std::string &label,
                                       const std::vector<std::string> &names,
                                       const DialogContext &context,
                                       core::IPrompt *prompt = nullptr,
                                       QWidget *parent = nullptr);

} // namespace ui
