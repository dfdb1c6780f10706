// The quick-memo pick list: grid asgMemo with a check box per enabled memo; OK (F2, Enter)
// joins the checked memos with "," and refuses when none is checked.
#pragma once

#include "core/prompt/StringInputModel.h"
#include "ui/TouchDialog.h"

#include <optional>
#include <string>
#include <vector>

class QTableWidget;

namespace ui {

class TFrmTouchSelectMemo : public TouchDialog
{
public:
    TFrmTouchSelectMemo(const std::vector<core::QuickMemo> &memos,
                        const DialogContext &context,
                        QWidget *parent = nullptr);

    //! The joined memos after OK.
    const std::optional<std::string> &Chosen() const noexcept { return m_chosen; }
    void ToggleRow(int row);
    void PressOk();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void Refresh();

    core::QuickMemoModel m_model;
    QTableWidget *m_grid;
    std::optional<std::string> m_chosen;
};

} // namespace ui
