// Saving a grid's column layout from the sale screen: the weighing grid ("初始化表格") and the
// line grid. The customised setting is kept in the touch layout, which is stored locally and,
// at a head office that shares its layout, sent to the central server; the line grid's also
// goes into PosConfig.xml, which the screen reads first.
#include "sale/SaleScreenModel.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/organisation.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/grids/ColumnSettings.h"
#include "params/layout/TouchLayout.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "params/switches/SaleHelpers.h"
#include "services/retailparam.h"

namespace sale {

namespace {

bool HasColumns(const model::TGridCustomSetting *setting)
{
    return setting && !setting->GridName.empty() && setting->PeekColSettings()
           && setting->PeekColSettings()->Count() > 0;
}

} // namespace

void TSaleScreenModel::ActInitCalcGrid()
{
    SaveGridLayout(false);
}

void TSaleScreenModel::ActInitDetailGrid()
{
    SaveGridLayout(true);
}

void TSaleScreenModel::SaveGridLayout(bool lineGrid)
{
    TFocusInputGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (!m_style) {
        // Without the layout there is nothing to keep the setting in: saving an empty one
        // would replace the branch's buttons and tiles.
        prompt.message("触摸屏界面布局读取失败，无法保存表格设置");
        return;
    }

    // 1. The setting: PosConfig.xml's line grid before the layout's.
    std::unique_ptr<model::TGridCustomSetting> setting = std::make_unique<model::TGridCustomSetting>();
    const model::TGridCustomSetting *saved =
        lineGrid ? m_style->PeekNewOrderDetailGridSetting() : m_style->PeekCalcGridSetting();
    std::shared_ptr<const config::TRetailPosConfig> pos;
    if (lineGrid) {
        pos = session.PosConfig();
        if (pos && pos->NewOrderDetailGridSetting) {
            std::unique_ptr<model::TGridCustomSetting> fromXml =
                params::GridSettingFromXml(*pos->NewOrderDetailGridSetting);
            if (HasColumns(fromXml.get()))
                setting = std::move(fromXml);
            else if (saved)
                setting->Assign(saved);
        } else if (saved) {
            setting->Assign(saved);
        }
    } else if (saved) {
        setting->Assign(saved);
    }
    if (setting->GridName.empty() && CurrentGridColumnsPort)
        if (std::unique_ptr<model::TGridCustomSetting> current = CurrentGridColumnsPort(lineGrid))
            setting = std::move(current);

    // 2. The cashier customises it.
    // The sale screen's form asks no right and stores nothing at the server itself.
    const bool confirmed = m_env.EditGridColumnSettings ? m_env.EditGridColumnSettings(*setting)
                                                        : params::EditGridColumnSettings(*setting, false);
    if (!confirmed)
        return;

    // 3. Kept in a copy of the layout, stored locally (and PosConfig.xml for the line grid),
    // then shown.
    auto style = std::make_shared<model::TTouchFormStyle>();
    style->Assign(m_style.get());
    auto kept = std::make_unique<model::TGridCustomSetting>();
    kept->Assign(setting.get());
    if (lineGrid)
        style->SetNewOrderDetailGridSetting(std::move(kept));
    else
        style->SetCalcGridSetting(std::move(kept));
    const std::shared_ptr<services::IRetailParamService> local =
        m_env.RetailParams ? m_env.RetailParams() : session.Sources().RetailParamService();
    if (!local)
        throw core::Exception("本地数据库不可用");
    local->SaveTouchFormStyle(session.BookCode(), session.BranchNum(), style.get());
    session.Cache().RemoveCache(params::cachekey::TouchFormStyle);
    if (lineGrid && pos) {
        config::TRetailPosConfig changed = *pos;
        changed.NewOrderDetailGridSetting = params::GridSettingToXml(*setting);
        changed.SaveAndReload();
    }
    m_style = style;
    const model::TGridCustomSetting *shown =
        lineGrid ? style->PeekNewOrderDetailGridSetting() : style->PeekCalcGridSetting();
    (lineGrid ? m_view.LineGridSetting : m_view.CalcGridSetting) =
        std::shared_ptr<const model::TGridCustomSetting>(style, shown);
    Notify();

    // 4. The head office shares its layout with the branches.
    if (!params::LayoutGoesToCentre(session))
        return;
    try {
        if (!m_env.SaveBranchResource)
            throw core::Exception(std::string("SaveBranchResource") + kNotBuiltText);
        m_env.SaveBranchResource(*params::CentralLayoutResource(session.BookCode(), session.BranchNum(), *style));
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format("本地数据库保存成功，但中心数据库保存失败：%s", std::string(e.what())),
                         core::SystemIcon::Error);
    }
}

} // namespace sale
