// The sale screen's actions for the till's devices and back office: barcode-scale mode, the
// download to the label scales, the price-tag print list and the member-card query.
#include "sale/SaleScreenModel.h"

#include "config/Config.h"
#include "config/PluProviders.h"
#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"

#include <functional>

namespace sale {

namespace {

//! A card screen that needs the till online, outside practice mode, and the user's right
//! (`name`: the screen's port, named when the till has none).
void OpenOnlineCardScreen(TSaleScreenModel &model, const char *right, const std::function<void()> &show,
                          const char *name)
{
    TFocusInputGuard focus(model);
    if (!model.CheckNotPracticeMode() || !model.CheckOnlineState())
        return;
    if (!model.Env().Session->CheckPrivilegeWithTip(right, "查询"))
        return;
    if (!show) {
        model.Env().Prompt->message(std::string(name) + kNotBuiltText);
        return;
    }
    show();
}

} // namespace

bool TSaleScreenModel::SwitchBizerbaPrinter(bool labels)
{
    params::ISessionState &session = *m_env.Session;
    std::shared_ptr<const config::TRetailPosConfig> pos;
    try {
        pos = session.PosConfig();
    } catch (const std::exception &e) {
        session.Log().LogWarn(std::string("PosConfig.xml: ") + e.what());
    }
    if (!(pos && pos->Printer.LabelWinName == "BIZERBA" && m_env.LabelPrinter))
        return false;
    // When the printer cannot follow, the cashier is told and the work goes on.
    try {
        m_env.LabelPrinter->SwitchPrinterMode(labels);
    } catch (const std::exception &e) {
        const std::string text = core::Format("条码打印机切换失败：%s", std::string(e.what()));
        session.Log().LogError(text);
        m_env.Prompt->systemBox("提示", text, core::SystemIcon::Error);
    }
    return true;
}

void TSaleScreenModel::ActLabelPrint()
{
    core::IPrompt &prompt = *m_env.Prompt;
    // The printer follows the mode; when it cannot, the mode stays as switched, so that selling
    // or printing labels goes on.
    if (LabelPrintMode) {
        LabelPrintMode = false;
        m_view.LineGridEnabled = true;
        ShowTillHeader();
        ShowTip("已切换为正常销售模式");
        prompt.message("系统已切换为正常销售模式！");
        SwitchBizerbaPrinter(false);
        return;
    }
    std::string authoriser;
    if (!params::CheckPrivilege("条码秤模式", authoriser, "查询"))
        return;
    LabelPrintMode = true;
    m_view.LineGridEnabled = false;
    Notify();
    SwitchBizerbaPrinter(true);
    ShowTip("已切换为条码秤模式");
    prompt.message("系统已切换为条码秤模式！");
}

void TSaleScreenModel::ActDownPlu()
{
    TFocusInputGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    const auto pos = session.PosConfig();
    const std::shared_ptr<const config::TConfig> running = m_env.RunningConfig ? m_env.RunningConfig() : nullptr;
    const config::TPluConfig *plu = pos ? &pos->PluConfig : nullptr;
    const config::THandyTerminal *handy = running ? &running->HandyTerminal : nullptr;
    const std::string first = config::PluProviderOfGroup(plu, handy, 0).Family;
    const std::string second = config::PluProviderOfGroup(plu, handy, 1).Family;

    std::string family;
    int group = 0;
    if (!first.empty() && !second.empty()) {
        const std::optional<std::string> chosen = m_env.Prompt->chooseText({first, second});
        if (!chosen)
            return;
        family = *chosen;
        group = *chosen == first ? 0 : 1;
    } else if (!first.empty()) {
        family = first;
    } else if (!second.empty()) {
        family = second;
        group = 1;
    } else {
        m_env.Prompt->systemBox("提示", kNoLabelScaleText, core::SystemIcon::Information);
        return;
    }
    if (!m_env.DownloadScalePlu) {
        m_env.Prompt->message(std::string("DownloadScalePlu") + kNotBuiltText);
        return;
    }
    const std::string text = m_env.DownloadScalePlu(family, group);
    if (!text.empty())
        m_env.Prompt->systemBox("提示", text, core::SystemIcon::Information);
}

void TSaleScreenModel::ActPriceTag()
{
    TFocusInputGuard focus(*this);
    std::string authoriser;
    if (!params::CheckPrivilege("前台价签打印", authoriser, "查询"))
        return;
    if (m_env.ShowPriceTagForm)
        m_env.ShowPriceTagForm();
}

void TSaleScreenModel::ActCardMgt()
{
    OpenOnlineCardScreen(*this, "会员卡管理", m_env.ShowPosCardQueryForm, "ShowPosCardQueryForm");
}

} // namespace sale
