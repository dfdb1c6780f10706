// The member input dialog's view: 460 x 425 (the large layout 580 x 605), the five medium
// panels (F5 to F9 with shortcuts; the selected one yellow and lowered), the prompt, the
// right-aligned field without input method and the keypad (110 x 90 keys, 140 x 122 in the
// large layout), which works 100 ms after the dialog shows. Every key goes to the model.
#pragma once

#include "cards/member/MemberInputModel.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmVipCustomerInput : public ui::TouchDialog
{
public:
    TFrmVipCustomerInput(MemberInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    TFrmVipCustomerInput(const TFrmVipCustomerInput &) = delete;
    TFrmVipCustomerInput &operator=(const TFrmVipCustomerInput &) = delete;

    QLineEdit *Edit() const { return m_edit; }
    QPushButton *PanelOf(MemberMedium medium) const { return m_panels[MemberInputModel::Index(medium)]; }
    QLabel *Tips() const { return m_tips; }
    //! The keypad key of that caption ("0".."9", "00", "←", "确定", "取消").
    QPushButton *Key(const QString &caption) const;
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnTick() override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Forward(const QKeyEvent &event);

    MemberInputModel &m_model;
    core::InputGuard m_keypadGuard;
    std::array<QPushButton *, 5> m_panels{};
    QLabel *m_tips;
    QLineEdit *m_edit;
    std::vector<QPushButton *> m_keys;
};

//! Runs the dialog modally over the model (the `run` of InputVipCustomer).
void RunVipCustomerInputDialog(MemberInputModel &model, const ui::DialogContext &context);

} // namespace cards
