/*
 * Creates and arranges the pay-code window's controls on a dialog given by the caller and hands
 * back pointers to them. It connects no signals, so behaviour stays with the dialog class. Both
 * modes get the same full set of controls; customerScans only decides which of them are visible
 * and what the prompt says.
 */
#include "checkout/views/PayCodeLayout.h"

#include "ui/TouchDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

TPayCodeLayout BuildPayCodeLayout(QDialog &dialog,
                                  const char *objectName,
                                  const std::string &amountText,
                                  const std::string &alipayText,
                                  const std::string &weixinText,
                                  bool customerScans)
{
    // The initialisers follow the member order of TPayCodeLayout. Three labels and four buttons
    // share their types, so a swapped pair would still compile and put the wrong text on a
    // control.
    TPayCodeLayout l{new QLabel(ui::Q("请扫描顾客手机屏幕上的付款码"), &dialog),
                     new QLabel(ui::Q(amountText), &dialog),
                     new QLabel(ui::Q("(支持：微信、支付宝、云闪付等)"), &dialog),
                     new QLineEdit(&dialog),
                     new QPushButton(ui::Q(alipayText), &dialog),
                     new QPushButton(ui::Q(weixinText), &dialog),
                     new QPushButton(ui::Q("确定(F2)"), &dialog),
                     new QPushButton(ui::Q("取消(F12)"), &dialog)};
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(ui::Q("支付宝支付"));
    l.Prompt->setObjectName("lblInput");
    l.Balance->setObjectName("lblBalance");
    l.Channels->setObjectName("lblPaymentType");
    l.Edit->setObjectName("edtInput");
    l.Alipay->setObjectName("pnlAlipay");
    l.Weixin->setObjectName("pnlWeChat");
    l.Ok->setObjectName("btnOk");
    l.Cancel->setObjectName("btnCancel");
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(l.Prompt);
    layout->addWidget(l.Balance);
    layout->addWidget(l.Channels);
    layout->addWidget(l.Edit);
    auto *panels = new QHBoxLayout;
    panels->addWidget(l.Alipay);
    panels->addWidget(l.Weixin);
    layout->addLayout(panels);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(l.Ok);
    keys->addWidget(l.Cancel);
    layout->addLayout(keys);
    // The customer scans the till's code: no code is typed, and the line above the amount asks
    // for the wallet instead of a scan, so the amount never stands alone.
    if (customerScans)
        l.Prompt->setText(ui::Q(kCustomerScanChoiceText));
    // The edit and the channel line show exactly when the two wallet panels do not. The casts give
    // the braced list one element type, which the loop needs to deduce it.
    for (QWidget *widget : {static_cast<QWidget *>(l.Edit), static_cast<QWidget *>(l.Channels)})
        widget->setVisible(!customerScans);
    l.Alipay->setVisible(customerScans);
    l.Weixin->setVisible(customerScans);
    // The struct is returned by value but its widgets are children of the dialog, which deletes
    // them; the pointers are good only as long as it lives.
    return l;
}

} // namespace checkout
