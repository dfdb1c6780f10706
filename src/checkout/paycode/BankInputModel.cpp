#include "checkout/paycode/BankInputModel.h"

#include "checkout/paycode/PayCodeModel.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "paramdocs/doc/DocReader.h"
#include "params/switches/SaleSwitches.h"

namespace checkout {

BankInputModel::BankInputModel(core::IPrompt &prompt, model::TCardDeposit &deposit, bool customerScans, bool shortcuts)
    : m_prompt(prompt)
    , m_deposit(deposit)
    , m_customerScans(customerScans)
    , m_shortcuts(shortcuts)
{}

std::string BankInputModel::BalanceText() const
{
    return core::Format("支付金额：%.2f", m_deposit.DepositCash);
}

void BankInputModel::Ok()
{
    if (m_closed != Closed::Open)
        return;
    const std::string trimmed = paramdocs::Trimmed(m_text);
    if (trimmed.empty())
        return;
    if (PayCodeCharacters(m_text) >= 33) {
        m_prompt.message("付款码长度不合法，请扫描正确的付款码！");
        return;
    }
    const std::string code = params::ToHalfWidth(trimmed);
    if (PayCodeCharacters(code) <= 16) {
        core::LogError("错误付款码" + core::MaskPaymentCode(code));
        m_prompt.message("付款码输入不合法，请重新扫描！");
        return;
    }
    const std::string two = code.substr(0, 2);
    const std::string channel = two >= "10" && two <= "15" ? "浙江农信微信支付" : "浙江农信支付宝";
    core::LogDebug("开始线上支付");
    m_progressTitle = "正在进行" + channel + "支付";
    m_deposit.DepositPaymentTypeName = channel;
    m_closed = Closed::Ok;
}

void BankInputModel::ChooseWallet(const std::string &wallet)
{
    m_wallet = wallet;
    if (m_customerScans) {
        m_closed = Closed::Ok;
        return;
    }
    m_text.clear();
}

bool ShowBankInputForDeposit(const BankInputRunner &run,
                             core::IPrompt &prompt,
                             model::TCardDeposit &deposit,
                             bool customerScans,
                             bool shortcuts)
{
    BankInputModel model(prompt, deposit, customerScans, shortcuts);
    if (run)
        run(model);
    return model.State() == BankInputModel::Closed::Ok;
}

} // namespace checkout
