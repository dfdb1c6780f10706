// The layout the two pay-code dialogs share ("支付宝支付"): the prompt, the amount, the
// supported channels, the edit the scanner types into, the two pay panels of the customer-scan
// mode (shown instead of the edit and the channels, under a prompt that asks for the wallet)
// and the OK and cancel buttons.
#pragma once

#include <string>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace checkout {

//! The prompt of the customer-scan mode, above the amount and the two wallets.
inline constexpr const char *kCustomerScanChoiceText = "请选择顾客扫码支付方式";

struct TPayCodeLayout
{
    QLabel *Prompt;
    QLabel *Balance;
    QLabel *Channels;
    QLineEdit *Edit;
    QPushButton *Alipay;
    QPushButton *Weixin;
    QPushButton *Ok;
    QPushButton *Cancel;
};

TPayCodeLayout BuildPayCodeLayout(QDialog &dialog,
                                  const char *objectName,
                                  const std::string &amountText,
                                  const std::string &alipayText,
                                  const std::string &weixinText,
                                  bool customerScans);

} // namespace checkout
