// The member input dialog's view: 460 x 425 (the large layout 580 x 605), the five medium
// panels (F5 to F9 with shortcuts; the selected one yellow and lowered), the prompt, the
// right-aligned field without input method and the keypad (110 x 90 keys, 140 x 122 in the
// large layout), which works 100 ms after the dialog shows. Every key goes to the model.
#pragma once

#include "cards/input/MediumInputView.h"
#include "cards/member/MemberInputModel.h"

#include <array>

namespace cards {

class TFrmVipCustomerInput : public MediumInputView
{
public:
    TFrmVipCustomerInput(MemberInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    TFrmVipCustomerInput(const TFrmVipCustomerInput &) = delete;
    TFrmVipCustomerInput &operator=(const TFrmVipCustomerInput &) = delete;

    QPushButton *PanelOf(MemberMedium medium) const { return m_panels[MemberInputModel::Index(medium)]; }
    void Refresh() override;

protected:
    void TouchKey(const std::string &key) override { m_model.TouchKey(key); }
    void KeyPress(int code) override { m_model.KeyPress(code); }
    void Cancel() override { m_model.Cancel(); }
    bool SelectByKey(int qtKey) override;

private:
    MemberInputModel &m_model;
    std::array<QPushButton *, 5> m_panels{};
};

//! Runs the dialog modally over the model (the `run` of InputVipCustomer).
void RunVipCustomerInputDialog(MemberInputModel &model, const ui::DialogContext &context);

} // namespace cards
