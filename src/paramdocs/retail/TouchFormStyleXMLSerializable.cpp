#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocWriter.h"
#include "paramdocs/retail/GridCustomSettingXMLSerializable.h"

#include <array>
#include <cstring>

namespace paramdocs {

namespace {

using model::TActionSequenceArray;
using model::TGridCustomSetting;
using model::TTouchFormStyle;

constexpr const char *kAction = "ActionSequence";
constexpr const char *kMainBar = "ActionSequences";

//! The card functions have a bar of their own; the main bar never shows them.
bool IsCardAction(const std::string &name)
{
    return name == "电子卡查询" || name == "电子卡存款" || name == "电子卡结账";
}

struct TGridSlot
{
    const char *Element;
    TGridCustomSetting *(TTouchFormStyle::*Peek)() const;
    std::unique_ptr<TGridCustomSetting> (TTouchFormStyle::*Set)(std::unique_ptr<TGridCustomSetting>);
};

const std::array<TGridSlot, 4> kGrids = {{
    {"OrderDetailGridSetting", &TTouchFormStyle::PeekOrderDetailGridSetting,
     &TTouchFormStyle::SetOrderDetailGridSetting},
    {"NewOrderDetailGridSetting", &TTouchFormStyle::PeekNewOrderDetailGridSetting,
     &TTouchFormStyle::SetNewOrderDetailGridSetting},
    {"OmsOrderGridSetting", &TTouchFormStyle::PeekOmsOrderGridSetting,
     &TTouchFormStyle::SetOmsOrderGridSetting},
    {"CalcGridSetting", &TTouchFormStyle::PeekCalcGridSetting, &TTouchFormStyle::SetCalcGridSetting},
}};

struct TListSlot
{
    const char *Element;
    TActionSequenceArray *(TTouchFormStyle::*Get)();
    TActionSequenceArray *(TTouchFormStyle::*Peek)() const;
};

const std::array<TListSlot, 4> kLists = {{
    {kMainBar, &TTouchFormStyle::GetActionSequenceList, &TTouchFormStyle::PeekActionSequenceList},
    {"DetailActionSequenceList", &TTouchFormStyle::GetDetailActionSequenceList,
     &TTouchFormStyle::PeekDetailActionSequenceList},
    {"InputActionSequenceList", &TTouchFormStyle::GetInputActionSequenceList,
     &TTouchFormStyle::PeekInputActionSequenceList},
    {"CardActionSequenceList", &TTouchFormStyle::GetCardActionSequenceList,
     &TTouchFormStyle::PeekCardActionSequenceList},
}};

} // namespace

const TFieldMap &TTouchFormStyleXMLSerializable::Fields()
{
    static const TFieldMap map("TouchFormStyle", TTouchFormStyle::kClassInfo, {
        {"CategoryImage", "CategoryImage", TFieldKind::Binary},
        {"CategoryImageType", "CategoryImageType", TFieldKind::String},
        {"CategoryBackground", "CategoryBackground", TFieldKind::String},
        {"PosItemImage", "PosItemImage", TFieldKind::Binary},
        {"PosItemImageType", "PosItemImageType", TFieldKind::String},
        {"PosItemBackground", "PosItemBackground", TFieldKind::String},
        {"OrderEvenButtonColor", "OrderEvenButtonColor", TFieldKind::String},
        {"OrderOddButtonColor", "OrderOddButtonColor", TFieldKind::String},
        {"DetailButtonColor", "DetailButtonColor", TFieldKind::String},
        {"CardButtonColor", "CardButtonColor", TFieldKind::String},
        {"NumberButtonColor", "NumberButtonColor", TFieldKind::String},
        {"CategoryWidth", "CategoryWidth", TFieldKind::Integer},
        {"CategoryHeigh", "CategoryHeigh", TFieldKind::Integer},
        {"CategorySize", "CategorySize", TFieldKind::Integer},
        {"PosItemWidth", "PosItemWidth", TFieldKind::Integer},
        {"PosItemHeigh", "PosItemHeigh", TFieldKind::Integer},
        {"PositemSize", "PositemSize", TFieldKind::Integer},
        {"ActionPageIndex", "ActionPageIndex", TFieldKind::Integer},
        {"CategoryColor", "CategoryColor", TFieldKind::String},
        {"PosItemColor", "PosItemColor", TFieldKind::String},
        {"ShowPosOrderInfo", "ShowPosOrderInfo", TFieldKind::Boolean},
        {"ShowStandardPrice", "ShowStandardPrice", TFieldKind::Boolean},
        {"UserJinPrice", "UserJinPrice", TFieldKind::Boolean},
        {"OrderJin", "OrderJin", TFieldKind::Boolean},
        {"OrderDetailWidth", "OrderDetailWidth", TFieldKind::Integer},
        {"OrderFruitWidth", "OrderFruitWidth", TFieldKind::Integer},
        {"ConfigDate", "ConfigDate", TFieldKind::DateTime},
        {"POSSystemType", "POSSystemType", TFieldKind::String},
        {"AIType", "AIType", TFieldKind::String},
        {"AIClient", "AIClient", TFieldKind::String},
        {"AIShowType", "AIShowType", TFieldKind::String},
        {"AIX", "AIX", TFieldKind::Integer},
        {"AIY", "AIY", TFieldKind::Integer},
        {"AIWidth", "AIWidth", TFieldKind::Integer},
        {"AIHeight", "AIHeight", TFieldKind::Integer},
        {"AIWeight", "AIWeight", TFieldKind::Integer},
        {"AIRepeatWeight", "AIRepeatWeight", TFieldKind::Integer},
        {"AICamera", "AICamera", TFieldKind::Integer},
        {"EnableAI", "EnableAI", TFieldKind::Boolean},
    });
    return map;
}

std::unique_ptr<TTouchFormStyle> TTouchFormStyleXMLSerializable::Deserialize(const std::string &,
                                                                             const std::string &text)
{
    auto style = std::make_unique<TTouchFormStyle>();
    style->CategoryColor = "clRed";
    style->PosItemColor = "clBlack";
    style->ShowPosOrderInfo = true;
    style->CategoryHeigh = 75;
    style->PosItemHeigh = 75;
    style->ShowStandardPrice = true;
    style->OrderDetailWidth = 0;
    style->OrderFruitWidth = 0;
    style->UserJinPrice = false;
    style->OrderJin = false;

    const TDocument document(text);
    Fields().ReadChildren(document.Root(), *style, [&](pugi::xml_node child) {
        for (const TGridSlot &grid : kGrids) {
            if (!Named(child, grid.Element))
                continue;
            // A grid element without its settings gives an empty grid setting.
            pugi::xml_node settings = *ElementChildren(child).begin();
            (style.get()->*grid.Set)(settings ? TGridCustomSettingXMLSerializable::DeserializeNode(settings)
                                              : std::make_unique<TGridCustomSetting>());
            return;
        }
        for (const TListSlot &list : kLists) {
            if (!Named(child, list.Element))
                continue;
            TActionSequenceArray &actions = *(style.get()->*list.Get)();
            const bool mainBar = std::strcmp(list.Element, kMainBar) == 0;
            for (pugi::xml_node item : ElementChildren(child)) {
                if (!Named(item, kAction))
                    continue;
                auto action = DeserializeNode(item);
                if (mainBar && IsCardAction(action->ActionName))
                    continue;
                actions.Add(std::move(action));
            }
            return;
        }
    });
    return style;
}

std::string TTouchFormStyleXMLSerializable::Serialize(const TTouchFormStyle &style)
{
    return Serialize(style, core::Now());
}

std::string TTouchFormStyleXMLSerializable::Serialize(const TTouchFormStyle &style,
                                                      core::TDateTime savedAt)
{
    TDocWriter writer("TouchFormStyle");
    for (const TFieldRule &rule : Fields().Rules()) {
        const bool configDate = std::strcmp(rule.Field, "ConfigDate") == 0;
        AppendText(writer.Root(), rule.Element,
                   configDate ? DateTimeText(savedAt) : Fields().ValueText(rule, style));
    }
    for (const TGridSlot &grid : kGrids) {
        const TGridCustomSetting *setting = (style.*grid.Peek)();
        if (setting && !setting->GridName.empty())
            TGridCustomSettingXMLSerializable::SerializeNode(
                *setting, writer.Root().append_child(grid.Element));
    }
    for (const TListSlot &list : kLists) {
        pugi::xml_node element = writer.Root().append_child(list.Element);
        if (const TActionSequenceArray *actions = (style.*list.Peek)()) {
            for (int i = 0; i < actions->Count(); ++i) {
                if (const model::TActionSequence *action = actions->GetItems(i))
                    SerializeNode(*action, element);
            }
        }
    }
    return writer.Text();
}

std::unique_ptr<model::TActionSequence> TTouchFormStyleXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto action = std::make_unique<model::TActionSequence>();
    action->ActionName = RequiredAttribute(node, "ActionName", kVariantText);
    action->ActionOrder = ToInteger(RequiredAttribute(node, "ActionOrder", kVariantText));
    std::string shortCut;
    if (OptionalAttribute(node, "ActionShortCut", shortCut))
        action->ActionShortCut = Trimmed(shortCut);
    return action;
}

void TTouchFormStyleXMLSerializable::SerializeNode(const model::TActionSequence &action,
                                                   pugi::xml_node parent)
{
    pugi::xml_node element = parent.append_child(kAction);
    element.append_attribute("ActionName") = Trimmed(action.ActionName).c_str();
    element.append_attribute("ActionOrder") = IntegerText(action.ActionOrder).c_str();
    element.append_attribute("ActionShortCut") = Trimmed(action.ActionShortCut).c_str();
}

} // namespace paramdocs
