// The payment box's answers as the sale screen takes them. They arrive on the box library's
// thread; the shell posts them here on the user-interface thread, so the screen is only ever
// changed there.
#include "sale/SaleScreenModel.h"

#include "core/SecretMask.h"
#include "params/session/SessionState.h"

#include <algorithm>

namespace sale {

namespace {

//! A payment code in the log: its first two and last four characters.
std::string MaskedBoxCode(const std::string &code)
{
    if (code.size() <= 6)
        return core::MaskPaymentCode(code);
    return code.substr(0, 2) + core::MaskPaymentCode(code.substr(2));
}

bool BoxCodeHasLetter(const std::string &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

} // namespace

void TSaleScreenModel::OnPaymentBoxFaceResult(const std::string &code, const std::string &barCode,
                                              const std::string &alipayUid)
{
    params::ISessionState &session = *m_env.Session;
    params::TSaleSharedFlags &flags = session.Memos().SaleFlags;
    if (m_env.AlipayBCType != 3 || !flags.PayBoxConnected)
        return;
    // The screen is shown from its enter step to its exit step; a late answer is not a scan
    // for whatever is on the screen now.
    if (!m_view.ForceTimerRunning) {
        session.Log().LogDebug("支付盒子回调在销售界面关闭后到达，已忽略");
        return;
    }
    if (code != "1000" || barCode.empty() || BoxCodeHasLetter(barCode))
        return;
    session.Log().LogInfo("retailPos:" + MaskedBoxCode(barCode) + "; uid: " + alipayUid);
    if (flags.PayBoxHold)
        return;
    m_view.InputText = barCode;
    FocusInput();
    ActOk();
}

} // namespace sale
