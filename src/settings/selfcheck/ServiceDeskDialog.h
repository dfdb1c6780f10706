// The self-check dialog "系统检测": a fixed 470 × 469 dialog with the framed text area mmTips
// above a bottom bar with "开始检测(F2)" and "取消(F12)"; "执行修复(F5)" lies on a hidden
// panel of the bar and does nothing. It opens over the window it was called from (the settings
// screen), level with that window's foot, so the settings' own key row lies under this dialog's
// and never shows below it as a second row of keys.
#pragma once

#include "settings/selfcheck/ServiceDeskModel.h"
#include "ui/TouchDialog.h"

#include <QPointer>

#include <functional>

class QPlainTextEdit;

namespace settings::selfcheck {

class TServiceDeskDialog final : public ui::TouchDialog
{
public:
    TServiceDeskDialog(TServiceDeskEnvironment environment,
                       const ui::DialogContext &context,
                       QWidget *parent = nullptr);

    //! "开始检测(F2)": the text area shows the lines of a fresh check.
    void RunCheck();
    QPlainTextEdit *Tips() const { return m_tips; }
    const TServiceDeskModel &Model() const { return m_model; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    TServiceDeskModel m_model;
    //! The window the dialog was opened from (the settings screen), when one was active.
    QPointer<QWidget> m_over;
    QPlainTextEdit *m_tips = nullptr;
};

using TServiceDeskRunner = std::function<void(TServiceDeskDialog &dialog)>;

//! Creates the dialog, shows it modally (or through `runModal`, for tests) and frees it.
void ShowServiceDesk(const TServiceDeskEnvironment &environment,
                     const ui::DialogContext &context,
                     const TServiceDeskRunner &runModal = {});

} // namespace settings::selfcheck
