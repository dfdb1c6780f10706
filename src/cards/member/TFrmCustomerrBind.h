// The phone binding dialog's view: the card's printed number (disabled), the phone and its
// confirmation, and the member dialog's keypad. Every key goes to the model.
#pragma once

#include "cards/member/BindCustomerCardModel.h"
#include "cards/member/PhonePairView.h"

namespace cards {

class TFrmCustomerrBind : public TPhonePairView<BindCustomerCardModel>
{
public:
    TFrmCustomerrBind(BindCustomerCardModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
};

void RunCustomerBindDialog(BindCustomerCardModel &model, const ui::DialogContext &context);

} // namespace cards
