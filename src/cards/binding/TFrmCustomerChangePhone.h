// The phone re-binding screen's view ("储值卡换绑"): the new phone and its confirmation over the
// keypad of the phone dialogs. Every key goes to the model.
#pragma once

#include "cards/binding/PhoneBindingModel.h"
#include "cards/member/PhonePairView.h"

namespace cards {

class TFrmCustomerChangePhone : public TPhonePairView<PhoneBindingModel>
{
public:
    TFrmCustomerChangePhone(PhoneBindingModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
};

//! Runs the screen modally over the model (the `run` of ShowCustomerChangePhoneForm).
void RunCustomerChangePhoneDialog(PhoneBindingModel &model, const ui::DialogContext &context);

} // namespace cards
