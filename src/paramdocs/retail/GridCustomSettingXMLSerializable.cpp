/*
 * Reads and writes column settings and the grids that own them, a grid carrying its columns as a
 * separate encoded document. Reading a grid undoes the Base64, turns the GBK bytes into UTF-8 and
 * hands the result to the column class's Deserialize; writing takes the same steps backwards from
 * its Serialize. One field map serves both directions for a column, so a changed entry alters what
 * is read and what is written.
 */
#include "paramdocs/retail/GridCustomSettingXMLSerializable.h"

#include "core/Base64.h"
#include "core/Gbk.h"
#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocWriter.h"

namespace paramdocs {

namespace {
constexpr const char *kGridName = "表格名";
constexpr const char *kColumns = "列定制设置列表";
} // namespace

const TFieldMap &TColumnCustomSettingXMLSerializable::Fields()
{
    static const TFieldMap map("列定制设置", model::TColumnCustomSetting::kClassInfo, {
        {"列序号", "ColIndex", TFieldKind::Integer, kTrimValue},
        {"列名", "ColName", TFieldKind::String},
        {"列宽", "ColWidth", TFieldKind::Integer, kTrimValue},
        {"是否可见", "ColVisable", TFieldKind::Boolean, kTrimValue},
        {"是否允许隐藏", "ColHideEnable", TFieldKind::Boolean, kTrimValue},
        {"是否自定义列", "ColCustomer", TFieldKind::Boolean, kTrimValue},
    });
    return map;
}

std::unique_ptr<model::TColumnCustomSettingArray>
TColumnCustomSettingXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TColumnCustomSettingArray>(text, "列定制设置", DeserializeNode);
}

std::unique_ptr<model::TColumnCustomSetting>
TColumnCustomSettingXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TColumnCustomSetting>(Fields(), node);
}

std::string TColumnCustomSettingXMLSerializable::Serialize(const model::TColumnCustomSettingArray &columns)
{
    TDocWriter writer("列设置列表");
    for (int i = 0; i < columns.Count(); ++i) {
        // A null slot is skipped: three slots with an empty middle one give two elements, and the
        // gap is gone after reading back.
        if (const model::TColumnCustomSetting *column = columns.GetItems(i))
            SerializeNode(*column, writer.Root());
    }
    return writer.Text();
}

void TColumnCustomSettingXMLSerializable::SerializeNode(const model::TColumnCustomSetting &column,
                                                        pugi::xml_node parent)
{
    Fields().WriteChildren(parent.append_child("列定制设置"), column);
}

std::unique_ptr<model::TGridCustomSetting>
TGridCustomSettingXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto grid = std::make_unique<model::TGridCustomSetting>();
    std::string name;
    // The name is optional. Without the attribute the grid keeps the GridName it was constructed
    // with.
    if (OptionalAttribute(node, kGridName, name))
        grid->GridName = Trimmed(name);
    for (pugi::xml_node child : ElementChildren(node)) {
        if (!Named(child, kColumns))
            continue;
        const std::string encoded = Trimmed(ElementText(child));
        // The text was trimmed first, so an element holding nothing but blanks ends here too and
        // never reaches the decoder or the nested parser.
        if (encoded.empty()) {
            grid->SetColSettings(std::make_unique<model::TColumnCustomSettingArray>());
            continue;
        }
        // The nested document is GBK bytes; it is read as the UTF-8 text the program uses.
        const std::string nested = core::GbkToUtf8(core::Base64DecodeStr(encoded));
        grid->SetColSettings(TColumnCustomSettingXMLSerializable::Deserialize(nested));
    }
    return grid;
}

void TGridCustomSettingXMLSerializable::SerializeNode(const model::TGridCustomSetting &grid,
                                                      pugi::xml_node parent)
{
    pugi::xml_node element = parent.append_child("表格定制设置");
    // pugixml copies the value into the tree, so the temporary string may die at the end of this
    // statement.
    element.append_attribute(kGridName) = Trimmed(grid.GridName).c_str();
    const model::TColumnCustomSettingArray empty;
    // May be null for a grid that has no settings yet; the empty array then stands in, and a
    // column document without columns is still written.
    const model::TColumnCustomSettingArray *columns = grid.PeekColSettings();
    const std::string nested =
        TColumnCustomSettingXMLSerializable::Serialize(columns ? *columns : empty);
    AppendText(element, kColumns,
               core::Base64EncodeStr(core::Utf8ToGbk(nested, core::GbkMode::Lenient)));
}

} // namespace paramdocs
