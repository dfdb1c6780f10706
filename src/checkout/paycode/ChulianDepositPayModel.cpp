#include "checkout/paycode/ChulianDepositPayModel.h"

#include "checkout/paycode/PayCodeModel.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "paramdocs/doc/DocReader.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"

namespace checkout {

std::string ChulianPayTypeOfCode(const std::string &code)
{
    const std::string two = code.substr(0, 2);
    if (two.size() == 2 && two >= "10" && two <= "15")
        return "触联微信支付";
    if (two == "62")
        return "触联云闪付";
    if (two == "51")
        return "触联翼支付";
    if (code.rfind("810086", 0) == 0)
        return "触联移动和包支付";
    return "触联支付宝";
}

ChulianDepositPayModel::ChulianDepositPayModel(TChulianDepositParts parts, model::TCardDeposit &deposit)
    : m_parts(std::move(parts))
    , m_deposit(deposit)
{}

std::string ChulianDepositPayModel::AmountText() const
{
    return core::Format("%.2f", m_deposit.DepositCash);
}

void ChulianDepositPayModel::Ok()
{
    if (m_closed != Closed::Open)
        return;
    if (m_parts.CustomerScans) {
        Charge("触联", "");
        return;
    }
    const std::string trimmed = paramdocs::Trimmed(m_text);
    if (trimmed.empty())
        return;
    if (PayCodeCharacters(m_text) > 32) {
        m_parts.Prompt.message("付款码长度不合法，请扫描正确的付款码！");
        return;
    }
    const std::string lastMember = m_parts.Memos.LastMemberPayCode();
    if (!lastMember.empty() && (m_text == lastMember || trimmed == lastMember)) {
        m_parts.Prompt.message("当前微信付款码已被使用，请顾客刷新付款码后重新扫描！");
        return;
    }
    const std::string code = params::ToHalfWidth(trimmed);
    if (PayCodeCharacters(code) < 15) {
        core::LogError("错误付款码" + core::MaskPaymentCode(code));
        m_parts.Prompt.message("付款码输入不合法，请重新扫描！");
        return;
    }
    Charge(ChulianPayTypeOfCode(code), code);
}

void ChulianDepositPayModel::Charge(const std::string &payTypeName, const std::string &code)
{
    core::LogDebug("开始线上支付");
    std::unique_ptr<core::IProgress> progress = m_parts.Prompt.progress("正在进行" + payTypeName + "支付", 100);
    TChulianCharge charge;
    try {
        if (!m_parts.Charge)
            throw std::runtime_error("触联终端未接入");
        charge = m_parts.Charge(payTypeName, code, m_deposit.DepositFid, m_deposit.DepositCash);
    } catch (const std::exception &e) {
        // the call may have reached the terminal: what it did is not known
        charge.Outcome = services::TPeerOutcome::Unknown("");
        charge.Message = e.what();
    }
    if (progress)
        progress->close();
    m_outcome = charge.Outcome;
    switch (charge.Outcome.Kind) {
    case services::EPeerOutcome::Done:
        m_deposit.DepositPaymentTypeName = payTypeName;
        m_closed = Closed::Ok;
        return;
    case services::EPeerOutcome::Refused:
        m_parts.Prompt.message(core::Format("支付失败原因：%s", charge.Message));
        break;
    case services::EPeerOutcome::Unknown:
        core::LogError(core::Format("触联支付结果未知[%s]", charge.Message));
        m_parts.Prompt.message(core::Format("触联支付结果未知[%s]，请在终端核实后再处理！", charge.Message));
        break;
    }
    m_closed = Closed::Cancelled;
}

void ChulianDepositPayModel::Cancel()
{
    if (m_closed == Closed::Open)
        m_closed = Closed::Cancelled;
}

services::TPeerOutcome ShowChulianDepositPay(const ChulianDepositRunner &run,
                                              TChulianDepositParts parts,
                                              model::TCardDeposit &deposit)
{
    ChulianDepositPayModel model(std::move(parts), deposit);
    if (run)
        run(model);
    return model.State() == ChulianDepositPayModel::Closed::Ok ? services::TPeerOutcome::Done({}) : model.Outcome();
}

} // namespace checkout
