// The scale list dialog on real widgets, offscreen: the third column by family (and a picture
// of each kind from the catalogue), rows typed into the grid reaching the saved list, the refused addresses and
// texts that save nothing, the tool files OK writes, and the delete rule of the last row.
#include "devices/label_scales/dialog/PluConfigCatalog.h"
#include "devices/label_scales/dialog/PluConfigModel.h"
#include "devices/label_scales/dialog/TFrmPluConfig.h"

#include "../ui/UiTestApp.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Gbk.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace devices::label_scales {
namespace {

using testsupport::PromptKind;

// Tests drive either the model alone or the model behind a real dialog, and judge the outcome by
// the files in a temporary folder. The folder belongs to one test, so no list or tool file carries
// over to the next.
class PluConfigDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { uitest::EnsureApp(); }

    // The files are decoded from GBK so that they can be compared with the UTF-8 literals here.
    // The "<missing>" default is plain ASCII and survives the conversion, which makes an absent
    // file easy to tell from an empty one.
    std::string Read(const char *name) const
    {
        return core::GbkToUtf8(core::ReadWholeFile(m_dir.Path() / name).value_or("<missing>"));
    }
    bool Exists(const char *name) const { return std::filesystem::exists(m_dir.Path() / name); }
    // A new configuration object reads the list from disk, so the result shows what was really
    // saved and not what the model holds in memory. Group 0 is MTPluConfig.xml.
    std::vector<TMTPlu> Saved(int group) const { return TMTPluConfig(m_paths, group).Scales; }
    void Type(TFrmPluConfig &view, int row, int column, const std::string &text)
    {
        // A QTableWidget cell has no item until one is set, and item() then returns null. Setting
        // the text changes the cell as an edit would, which is how the typed value reaches the
        // model.
        if (view.Grid().item(row, column) == nullptr)
            view.Grid().setItem(row, column, new QTableWidgetItem);
        view.Grid().item(row, column)->setText(ui::Q(text));
    }
    void Click(TFrmPluConfig &view, const char *name)
    {
        // Buttons are found by object name, so renaming one in the dialog breaks these tests. The
        // assertion leaves only this helper when the button is missing; the calling test goes on,
        // marked as failed.
        auto *button = view.findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    testsupport::TempDir m_dir;
    // Initialised from m_dir and therefore declared after it, as members are built in the order of
    // their declaration.
    config::AppPaths m_paths{m_dir.Path()};
    testsupport::ScriptedPrompt m_prompt;
    ui::DialogContext m_context;
};

// One row per family: the text chosen as the scale type, then the header, the kind of editor and
// the choices that the third column must have. The choices stay empty unless the editor is a pick
// list.
struct PluColumnCase
{
    const char *name;
    const char *family;
    const char *header;
    PluTypeEditor editor;
    std::vector<std::string> choices;
};

// GoogleTest finds this by argument lookup and uses it to show a failing case by its short name
// instead of a dump of the bytes.
void PrintTo(const PluColumnCase &c, std::ostream *os)
{
    *os << c.name;
}

class PluConfigColumnTest : public PluConfigDialogTest, public ::testing::WithParamInterface<PluColumnCase>
{};

TEST_P(PluConfigColumnTest, ThirdColumnFollowsTheFamily)
{
    const PluColumnCase &c = GetParam();
    TMTPluConfig list(m_paths, 0);
    // The order in TMTPlu is address, scale number, type, whereas the grid shows the row number,
    // scale number, address and type. This is why the address is expected in column 2 below.
    list.Scales = {{"192.168.1.10", "1", "2"}, {"192.168.1.11", "2", ""}};
    list.Save();

    TPluConfigModel model(m_paths, c.family, 0, m_prompt);
    TFrmPluConfig view(model, m_context);
    const PluTypeColumn &column = model.TypeColumn();
    EXPECT_EQ(column.Header, c.header);
    EXPECT_EQ(column.Editor, c.editor);
    EXPECT_EQ(column.Choices, c.choices);

    QTableWidget &grid = view.Grid();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("条码秤配置"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("秤号"));
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), ui::Q(c.header));
    EXPECT_EQ(grid.isColumnHidden(3), c.editor == PluTypeEditor::Hidden);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("192.168.1.10"));
    // The stored type is shown as it is, whatever the family. For 太航 the value "2" is not among
    // the choices, and for 容大RLS1000A the column is hidden, but the cell holds it all the same.
    EXPECT_EQ(grid.item(0, 3)->text(), QStringLiteral("2"));
}

const PluColumnCase kPluColumnCases[] = {
    {"Toledo", "托利多", "标签", PluTypeEditor::PickList, {"0", "1", "2", "3"}},
    {"Taihang", "太航", "型号", PluTypeEditor::PickList, {"FBx秤", "FBa秤", "FBd秤"}},
    {"Sm110", "SM-110", "型号", PluTypeEditor::PickList, {"13位条码", "18位条码"}},
    {"Sm120", "SM-120", "型号", PluTypeEditor::FreeText, {}},
    {"Dibal", "迪宝i585", "型号", PluTypeEditor::FreeText, {}},
    {"ClFe", "壹佳一C-L-115FE", "型号", PluTypeEditor::FreeText, {}},
    {"Rongta", "容大RLS1000A", "型号", PluTypeEditor::Hidden, {}},
};

// Test names may contain only ASCII letters, digits and underscores, so the Latin name is used and
// not the Chinese family text.
INSTANTIATE_TEST_SUITE_P(Families, PluConfigColumnTest, ::testing::ValuesIn(kPluColumnCases),
                         [](const auto &row) { return std::string(row.param.name); });

class PluConfigPictureTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { uitest::EnsureApp(); }
};

// The entry is looked up by name, so a kind renamed or dropped in the catalogue fails at the null
// check before any picture is made.
TEST_P(PluConfigPictureTest, RendersVisibleChineseText)
{
    const ui::CatalogEntry *entry = nullptr;
    for (const ui::CatalogEntry &e : PluConfigCatalog())
        if (e.name == GetParam())
            entry = &e;
    ASSERT_NE(entry, nullptr);
    auto widget = entry->make(ui::DialogContext{});
    uitest::ExpectPicture(*widget, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PluConfigPictureTest,
                         ::testing::Values("plu-config-picklist", "plu-config-freetext", "plu-config-hidden"),
                         [](const auto &row) {
                             // GoogleTest rejects hyphens in test names: "plu-config-hidden"
                             // becomes "plu_config_hidden". The parameter keeps its hyphens for
                             // the catalogue lookup and the picture.
                             std::string name = row.param;
                             for (char &ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// Three rows are typed and two are saved. The middle one has only spaces as its name and is left
// out without a message, even though its address is valid.
TEST_F(PluConfigDialogTest, OkSavesTheTypedRowsWithoutBlankNamesAndWritesTheToledoFiles)
{
    TPluConfigModel model(m_paths, "托利多", 1, m_prompt);
    TFrmPluConfig view(model, m_context);
    ASSERT_EQ(view.Grid().rowCount(), 1) << "an empty list shows one empty row";
    Type(view, 0, 1, " 1 ");
    Type(view, 0, 2, "192.168.1.10 ");
    Type(view, 0, 3, "2");
    Click(view, "btnAdd");
    Click(view, "btnAdd");
    ASSERT_EQ(view.Grid().rowCount(), 3);
    EXPECT_EQ(view.Grid().item(2, 0)->text(), QStringLiteral("3"));
    Type(view, 1, 1, "  ");
    Type(view, 1, 2, "192.168.1.11");
    // The type of this row is never typed, and it must be saved as an empty text.
    Type(view, 2, 1, "2");
    Type(view, 2, 2, "192.168.1.12");
    Click(view, "btnOk");

    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(model.ModalResult(), TPluConfigModel::Result::Ok);
    const std::vector<TMTPlu> expected{{"192.168.1.10", "1", "2"}, {"192.168.1.12", "2", ""}};
    EXPECT_EQ(Saved(1), expected) << "group 1 is MTPluConfig1.xml; the blank name was dropped";
    EXPECT_TRUE(Saved(0).empty());
    EXPECT_NE(Read("ScaleAddress.ini").find("192.168.1.12"), std::string::npos);
    EXPECT_NE(Read("TransScale.ini"), "<missing>");
    EXPECT_TRUE(m_prompt.Shown().empty());
}

// The model is used without a dialog here, so FormShow has to be called by hand. It supplies the
// empty first row that SetCell(0, ...) fills.
TEST_F(PluConfigDialogTest, NaikesiOkWritesIpXmlWithTheToolPort)
{
    TPluConfigModel model(m_paths, "耐克斯MDS", 0, m_prompt);
    model.FormShow();
    model.SetCell(0, PluConfigColumn::Name, "1");
    model.SetCell(0, PluConfigColumn::Ip, "10.0.0.7");
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(Read("Ip.xml"), "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DocumentElement>\n"
                              "  <NetMachine>\n    <IpAddress>10.0.0.7</IpAddress>\n"
                              "    <IpPort>4001</IpPort>\n    <PLU>Plu.xml</PLU>\n  </NetMachine>\n"
                              "</DocumentElement>\n");
    // The tool files depend on the family: this one gets Ip.xml and must not leave the address
    // file that OK writes for 托利多.
    EXPECT_FALSE(Exists("ScaleAddress.ini"));
}

// A row is refused for an address with a part above 255, too few parts, trailing text or nothing
// at all, and also for a control character in the name or a line break in the type. One bad row
// stops the whole OK, including the valid first row.
TEST_F(PluConfigDialogTest, OkRefusesRowsUnfitForTheScaleToolsAndSavesNothing)
{
    struct Case
    {
        const char *name;
        const char *ip;
        const char *type;
    };
    for (const Case &c : std::vector<Case>{{"3", "192.168.1.300", ""},
                                           {"3", "192.168.1", ""},
                                           {"3", "192.168.1.5 & reboot", ""},
                                           {"3", "", ""},
                                           {"3\x01" "x", "192.168.1.5", ""},
                                           {"3", "192.168.1.5", "1\n[Scale]"}}) {
        SCOPED_TRACE(std::string(c.ip) + "/" + c.name);
        TMTPluConfig list(m_paths, 0);
        list.Scales = {{"192.168.1.10", "1", ""}};
        list.Save();
        // Taken after the save and before the model exists, so the later comparison shows that the
        // refused OK did not touch the list.
        const std::string before = Read("MTPluConfig.xml");

        TPluConfigModel model(m_paths, "托利多", 0, m_prompt);
        model.FormShow();
        model.Add();
        // Row 0 is the saved scale, so the row just added has index 1.
        model.SetCell(1, PluConfigColumn::Name, c.name);
        model.SetCell(1, PluConfigColumn::Ip, c.ip);
        model.SetCell(1, PluConfigColumn::Type, c.type);
        // The message speaks of the address even when the name or the type is at fault. Name and
        // address go through TrimControl, so the expected text is built in the same way.
        m_prompt.ExpectMessage("条码秤[" + std::string(core::TrimControl(c.name)) + "][" +
                               std::string(core::TrimControl(c.ip)) + "]IP地址不正确");
        EXPECT_FALSE(model.Ok());
        EXPECT_EQ(model.ModalResult(), TPluConfigModel::Result::None);
        EXPECT_EQ(Read("MTPluConfig.xml"), before);
        EXPECT_FALSE(Exists("ScaleAddress.ini"));
        EXPECT_TRUE(m_prompt.AllAnswered());
    }
}

// The list is fine when the dialog opens and is replaced by unfinished XML before OK, so the
// failure comes up while saving. The dialog must stay open with its rows and report the problem
// once.
TEST_F(PluConfigDialogTest, AListSpoiltWhileTheDialogIsOpenIsToldAndTheDialogStays)
{
    TPluConfigModel model(m_paths, "托利多", 0, m_prompt);
    TFrmPluConfig view(model, m_context);
    Type(view, 0, 1, "1");
    Type(view, 0, 2, "192.168.1.10");
    core::WriteFileAtomically(m_dir.Path() / "MTPluConfig.xml", "<MTPluConfig><MTPlu>");
    m_prompt.Expect(PromptKind::Message);
    Click(view, "btnOk");
    EXPECT_EQ(model.ModalResult(), TPluConfigModel::Result::None);
    EXPECT_NE(view.result(), QDialog::Accepted);
    ASSERT_EQ(m_prompt.Texts(PromptKind::Message).size(), 1u);
    // Searching backwards from position 0 matches only at the very start, so this checks the
    // beginning of the message and leaves the rest of its text open.
    EXPECT_EQ(m_prompt.Texts(PromptKind::Message)[0].rfind("配置文件(MTPluConfig.xml)出错，请重新配置!", 0), 0u);
    EXPECT_FALSE(Exists("ScaleAddress.ini"));
}

// Deleting works on the rows in memory only. The file still holds both scales after Cancel,
// although the grid was emptied.
TEST_F(PluConfigDialogTest, DeletingTheOnlyRowKeepsOneEmptyRowAndCancelWritesNothing)
{
    TMTPluConfig list(m_paths, 0);
    list.Scales = {{"192.168.1.10", "1", "1"}, {"192.168.1.11", "2", "3"}};
    list.Save();
    const std::string before = Read("MTPluConfig.xml");

    TPluConfigModel model(m_paths, "托利多", 0, m_prompt);
    TFrmPluConfig view(model, m_context);
    // The delete button acts on the current row, so one is selected before each click.
    view.Grid().setCurrentCell(0, 1);
    Click(view, "btnDel");
    ASSERT_EQ(view.Grid().rowCount(), 1);
    EXPECT_EQ(view.Grid().item(0, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(view.Grid().item(0, 0)->text(), QStringLiteral("1")) << "renumbered from 1";
    view.Grid().setCurrentCell(0, 1);
    Click(view, "btnDel");
    // The row count stays at 1 but the row is now blank, so the grid still offers a line to type
    // in.
    ASSERT_EQ(view.Grid().rowCount(), 1);
    EXPECT_EQ(model.Rows()[0].Name, "");
    EXPECT_EQ(model.Rows()[0].Ip, "");

    Click(view, "btnCancel");
    EXPECT_EQ(model.ModalResult(), TPluConfigModel::Result::Cancel);
    EXPECT_EQ(Read("MTPluConfig.xml"), before);
    EXPECT_FALSE(Exists("ScaleAddress.ini"));
}

} // namespace
} // namespace devices::label_scales
