/*
 * Sets up the shared phone-pair view with this screen's texts over a PhoneBindingModel and runs it
 * modally.
 */
#include "cards/binding/TFrmCustomerChangePhone.h"

namespace cards {

namespace {

PhonePairTexts ChangePhoneTexts()
{
    PhonePairTexts texts;
    texts.ObjectName = "FrmCustomerChangePhone";
    texts.Caption = phonebindtexts::kCaption;
    texts.PhoneLabel = phonebindtexts::kNewPhone;
    texts.RepeatLabel = phonebindtexts::kRepeat;
    return texts;
}

} // namespace

TFrmCustomerChangePhone::TFrmCustomerChangePhone(PhoneBindingModel &model, const ui::DialogContext &context,
                                                 QWidget *parent)
    : TPhonePairView<PhoneBindingModel>(model, ChangePhoneTexts(), context, parent)
{}

void RunCustomerChangePhoneDialog(PhoneBindingModel &model, const ui::DialogContext &context)
{
    // The dialog only refers to the model, and the result of exec() is dropped, so the outcome has
    // to be read from the model's State().
    TFrmCustomerChangePhone dialog(model, context);
    dialog.exec();
}

} // namespace cards
