// The authorisation dialog "用户授权" (407 × 504) over its model: the users' buttons three a row,
// the masked box, the keypad, Enter (OK), Esc (cancel) and F1 (the card).
#pragma once

#include "sale/dialogs/TempAuthorizeModel.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
namespace core {
class IScheduler;
}

namespace sale {

class TFrmTempAuthorize final : public QDialog
{
public:
    //! The model is opened already. The focus keeper runs on the scheduler (not owned); null:
    //! on a Qt timer of the dialog.
    TFrmTempAuthorize(TTempAuthorizeModel &model,
                      bool shortcutsShown,
                      QWidget *parent = nullptr,
                      core::IScheduler *scheduler = nullptr);
    ~TFrmTempAuthorize() override;

    QLineEdit *Box() const { return m_box; }
    //! The user button of a list index; null outside the list.
    QPushButton *UserButton(int index) const;
    //! The keypad key with that caption ("7", "CE", "授权", ...).
    QPushButton *Key(const QString &caption) const;
    void PressOk();
    void PressCard();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Paint();

    TTempAuthorizeModel &m_model;
    QLineEdit *m_box = nullptr;
    std::vector<QPushButton *> m_users;
    std::vector<QPushButton *> m_keys;
    std::unique_ptr<core::IScheduler> m_ownScheduler;
    core::IScheduler *m_scheduler = nullptr;
    std::uint64_t m_focusKeeper = 0;
};

//! Builds the model over the till's session, shows the dialog and gives the user who authorised;
//! null when cancelled.
std::shared_ptr<const model::TAppUser>
ShowTempAuthorize(TTempAuthorizeEnv env,
                  const std::string &module,
                  const std::string &operation,
                  bool shortcutsShown,
                  QWidget *parent);

} // namespace sale
