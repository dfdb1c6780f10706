#include "params/switches/SaleHelpers.h"

#include "localdb/factory/ServiceFactories.h"
#include "params/session/SessionState.h"
#include "services/json/JsonValueForms.h"

namespace params {

int GetKuaishouPlatformType()
{
    constexpr int kPlain = 1;
    ISessionState &session = Session();
    const auto resource =
        localdb::GetBookResourceService(false)->Read(session.BookCode(), "快手账号信息");
    if (!resource)
        return kPlain;
    const services::TJsonValue parsed = services::TJsonValue::parse(
        resource->BookResourceParam, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object())
        return kPlain;
    const int type = services::json::ReadInt(services::json::Member(&parsed, "platformType"));
    return type > 0 ? type : kPlain;
}

std::unique_ptr<model::TGridCustomSetting>
GridSettingFromXml(const config::TGridCustomSettingXml &setting)
{
    auto grid = std::make_unique<model::TGridCustomSetting>();
    grid->GridName = setting.GridName;
    if (setting.Columns) {
        auto columns = std::make_unique<model::TColumnCustomSettingArray>();
        for (const config::TColumnCustomSettingXml &from : *setting.Columns) {
            model::TColumnCustomSetting *column = columns->Add();
            column->ColIndex = from.Index;
            column->ColName = from.Name;
            column->ColWidth = from.Width;
            column->ColVisable = from.Visible;
            column->ColHideEnable = from.AllowHide;
            column->ColCustomer = from.Custom;
        }
        grid->SetColSettings(std::move(columns));
    }
    return grid;
}

config::TGridCustomSettingXml GridSettingToXml(const model::TGridCustomSetting &setting)
{
    config::TGridCustomSettingXml xml;
    xml.GridName = setting.GridName;
    xml.Columns.emplace();
    if (const model::TColumnCustomSettingArray *columns = setting.PeekColSettings())
        for (int i = 0; i < columns->Count(); ++i)
            if (const model::TColumnCustomSetting *from = columns->GetItems(i))
                xml.Columns->push_back({from->ColIndex,
                                        from->ColName,
                                        from->ColWidth,
                                        from->ColVisable,
                                        from->ColHideEnable,
                                        from->ColCustomer});
    return xml;
}

TPosItemPtr FindPosItemForCard(int itemNum)
{
    return FindPosItemByNum(itemNum);
}

} // namespace params
