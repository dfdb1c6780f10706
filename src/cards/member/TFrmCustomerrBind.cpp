/*
 * Fills the shared phone-pair view with the texts for binding a phone to a card and runs it
 * modally over the caller's model. The texts are built before the base view is constructed, so the
 * card number shown is the one the model gives at that moment.
 */
#include "cards/member/TFrmCustomerrBind.h"

namespace cards {

namespace {

PhonePairTexts CustomerBindTexts(const BindCustomerCardModel &model)
{
    PhonePairTexts texts;
    texts.ObjectName = "FrmCustomerrBind";
    texts.Caption = bindtexts::kCaption;
    texts.TopLabel = "卡号：";
    texts.TopText = model.PrintedNum();
    texts.PhoneLabel = bindtexts::kPhone;
    texts.RepeatLabel = bindtexts::kRepeat;
    return texts;
}

} // namespace

TFrmCustomerrBind::TFrmCustomerrBind(BindCustomerCardModel &model, const ui::DialogContext &context, QWidget *parent)
    : TPhonePairView<BindCustomerCardModel>(model, CustomerBindTexts(model), context, parent)
{}

void RunCustomerBindDialog(BindCustomerCardModel &model, const ui::DialogContext &context)
{
    TFrmCustomerrBind dialog(model, context);
    dialog.exec();
}

} // namespace cards
