// The more-actions panel (TFrmTouchMoreAction, "前台功能") and the help centre (TFrmUserHelp,
// "帮助中心"): thin views of their models. The panel's twenty picture buttons btn1 to btn20
// and btnLock, btnMin, btnExit, btnWEB, btnClose (Esc closes); the help centre's labels, the QR
// picture imgTitle and the password link (F12/Esc close).
#pragma once

#include "sale/MoreActionsModel.h"
#include "ui/TouchDialog.h"

#include <array>

class QLabel;
class QPushButton;

namespace sale {

class TFrmTouchMoreAction final : public ui::TouchDialog
{
public:
    TFrmTouchMoreAction(MoreActionsModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QPushButton *ActionButton(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
    QPushButton *WebButton() const noexcept { return m_web; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    //! Runs the model's step and closes the panel as the model says.
    void Step(void (MoreActionsModel::*step)());
    void Finish();

    MoreActionsModel &m_model;
    std::array<QPushButton *, kMoreActionButtons> m_buttons{};
    QPushButton *m_web = nullptr;
};

//! The panel shown modally over `parent`.
void RunMoreActionsPanel(MoreActionsModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

class TFrmUserHelp final : public ui::TouchDialog
{
public:
    TFrmUserHelp(UserHelpModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLabel *Picture() const noexcept { return m_picture; }
    //! The picture file shown, empty while the designed one shows.
    const QString &PictureFile() const noexcept { return m_pictureFile; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UserHelpModel &m_model;
    QLabel *m_picture;
    QLabel *m_password;
    QLabel *m_cancel;
    QString m_pictureFile;
};

void RunUserHelp(UserHelpModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace sale
