// The quick set-up by POS model on the headless settings screen: the presets put into the
// controls, the scale-POS templates and the vendor libraries it writes, and what a save keeps.
#include "SetupFixture.h"

#include "settings/quicksetup/QuickSetup.h"

#include <tuple>

namespace settings::testing {
namespace {

using Snapshot = std::map<std::string, std::tuple<int, std::string, bool, bool, bool, std::string>>;

class QuickSetupTest : public SetupTest
{
protected:
    static Snapshot Take(const TSetupControls &c)
    {
        Snapshot all;
        for (const std::string &name : c.Names()) {
            const TSetupControl &k = c.At(name);
            all[name] = {k.Index, k.Text, k.Checked, k.Enabled, k.Visible, k.Kept};
        }
        return all;
    }
    //! The controls whose state differs between the two snapshots.
    static std::vector<std::string> Changed(const Snapshot &before, const Snapshot &after)
    {
        std::vector<std::string> names;
        for (const auto &[name, state] : after)
            if (before.at(name) != state)
                names.push_back(name);
        return names;
    }
    //! What the screen says of the preset values this machine does not offer.
    static std::string NotApplied(const std::string &values)
    {
        return "本机没有以下预设设备，已保留当前设置：" + values;
    }
    void Press(TTouchSetupModel &m, const std::string &model)
    {
        Pick(m, "cbbSystemType", model);
        m.UserClick("btnSetup");
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(QuickSetupTest, TheModelListIsAnEmptyEntryAndTheFiftyFiveModels)
{
    auto m = Open();
    const auto &entries = m->Controls().At("cbbSystemType").Entries;
    ASSERT_EQ(entries.size(), 56u);
    EXPECT_EQ(entries[0], "");
    EXPECT_EQ(entries[1], "ACS_PC");
    EXPECT_EQ(entries.back(), "ZQ_T22");
    EXPECT_FALSE(m->Controls().Visible("pnlType"));
    m->ShowSystemType();
    EXPECT_TRUE(m->Controls().Visible("pnlType"));
}

TEST_F(QuickSetupTest, ModelsWithoutAPresetChangeAndWriteNothing)
{
    auto m = Open();
    const auto files = Files();
    for (const char *model : {"", "WINTEC_S66"}) {
        SCOPED_TRACE(model);
        Pick(*m, "cbbSystemType", model);
        const Snapshot before = Take(m->Controls());
        m->UserClick("btnSetup");
        EXPECT_TRUE(Changed(before, Take(m->Controls())).empty());
        EXPECT_EQ(Files(), files);
    }
}

TEST_F(QuickSetupTest, PresetsSetTheirControlsAndLeaveTheDashes)
{
    auto m = Open();
    TSetupControls &c = m->Controls();

    prompt.ExpectMessage(NotApplied("小票打印机[POS58 Printer]"));
    Press(*m, "BARSIT-15A");
    EXPECT_EQ(c.Number("edtLeft"), -1024);
    EXPECT_EQ(c.Number("edtTop"), 0);
    EXPECT_FALSE(c.Checked("chkCashEnable"));
    EXPECT_EQ(c.Value("cbbCashPort"), "COM4");
    EXPECT_EQ(c.Value("cbbCashCommand"), "126,0,232,150,127");
    EXPECT_EQ(c.Number("edtCalcRate"), 4800);
    EXPECT_TRUE(c.Visible("edtCalcRate"));
    EXPECT_TRUE(c.Visible("lblCalcRate"));
    EXPECT_TRUE(c.Checked("chkEnableCalc"));
    EXPECT_EQ(c.Value("cbbCalcType"), "BARSIT-15A");
    EXPECT_EQ(c.Index("grpDisplay"), 1);

    prompt.ExpectMessage(NotApplied("小票打印机[Aclas Printer]"));
    Press(*m, "TSX4");
    EXPECT_FALSE(c.Checked("chkPoleEnable"));
    EXPECT_FALSE(c.Checked("chkCashEnable"));
    EXPECT_EQ(c.Value("cbbCashPort"), "COM4") << "the drawer port is a dash";
    EXPECT_FALSE(c.Visible("pnlPosition"));
    EXPECT_EQ(c.Number("edtWidth"), 0);

    Pick(*m, "cbbSystemType", "VANECREST");
    const Snapshot before = Take(c);
    m->UserClick("btnSetup");
    auto changed = Changed(before, Take(c));
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"cbbCashCommand", "cbbCashPort", "chkCashEnable"}));
    EXPECT_EQ(c.Text("cbbCashCommand"), "Open538DK1");

    // scale types the scale list does not offer leave it without an entry
    prompt.ExpectMessage(NotApplied("小票打印机[POS58]"));
    for (const char *model : {"EH_200", "CL5000"}) {
        Press(*m, model);
        EXPECT_EQ(c.Index("cbbCalcType"), -1) << model;
        EXPECT_EQ(c.SavedValue("cbbCalcType"), "") << model;
    }
    EXPECT_EQ(c.Value("cbbPortBrand"), "HS_VG210A");
    EXPECT_FALSE(c.Visible("pnlPosition"));
}

TEST_F(QuickSetupTest, WintecModelsWriteTheirScalePosTemplate)
{
    auto m = Open();
    Press(*m, "WINTEC_S220");
    const std::string xml = Bytes("WintecScalePOS.XML");
    for (const char *part : {"<Model>S210</Model>", "<Port>COM4</Port>", "<Model>Reserved</Model>",
                             "<AutoCut>Enable</AutoCut>", "<PaperWidth>80mm</PaperWidth>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    EXPECT_TRUE(fetches.empty());

    // the S66 library present: no fetch, the S66 template and "设置完成"
    core::WriteFileAtomically(dir / "wintec_pos_ad_dll_s66.dll", "S66");
    prompt.ExpectMessage("设置完成");
    Press(*m, "WINTEC_S66_NEW");
    EXPECT_NE(Bytes("WintecScalePOS.XML").find("<Model>S373</Model>"), std::string::npos);
    EXPECT_NE(Bytes("WintecScalePOS.XML").find("<Port>COM6</Port>"), std::string::npos);
    EXPECT_TRUE(fetches.empty());

    // the S66 library missing and unlisted: nothing changes, no template, no "设置完成"
    std::filesystem::remove(dir / "wintec_pos_ad_dll_s66.dll");
    std::filesystem::remove(dir / "WintecScalePOS.XML");
    prompt.ExpectMessage(NotApplied("小票打印机[POS58 Printer]"));
    Pick(*m, "cbbSystemType", "BARSIT-15A");
    m->UserClick("btnSetup");
    Pick(*m, "cbbSystemType", "WINTEC_S66_NEW");
    const Snapshot before = Take(m->Controls());
    prompt.ExpectMessage("wintec_pos_ad_dll_s66.dll未找到可信的校验值，已拒绝");
    m->UserClick("btnSetup");
    EXPECT_TRUE(Changed(before, Take(m->Controls())).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "WintecScalePOS.XML"));
}

TEST_F(QuickSetupTest, VendorLibrariesComeOnlyThroughTheManifest)
{
    auto m = Open();
    // unlisted: the controls are set, "设置完成" then the refusal, on each press
    for (int press = 0; press < 2; ++press) {
        prompt.ExpectMessage("设置完成");
        prompt.ExpectMessage("pos_ad_freshstar.dll未找到可信的校验值，已拒绝");
        Press(*m, "FRESHSTAR");
        EXPECT_EQ(m->Controls().Value("cbbWindowsPrinter"), "Star_iSmart");
        EXPECT_FALSE(std::filesystem::exists(dir / "pos_ad_freshstar.dll"));
    }
    // listed: fetched once, then present and nothing shown
    listedLibraries["pos_ad_freshstar.dll"] = "fresh";
    prompt.ExpectMessage("设置完成");
    Press(*m, "FRESHSTAR");
    EXPECT_EQ(Bytes("pos_ad_freshstar.dll"), "fresh");
    EXPECT_EQ(fetches.back(), "/devices/TOLEDO_FRESH_STAR/pos_ad_freshstar.dll");
    const auto fetched = fetches.size();
    Press(*m, "FRESHSTAR");
    EXPECT_EQ(fetches.size(), fetched);

    // HUIHONG-TECH: the first press fetches its library, the second swaps it in
    core::WriteFileAtomically(dir / "pos_ad_dll.dll", "standard");
    listedLibraries["huih_pos_ad_dll.dll"] = "huihong";
    prompt.ExpectMessage("设置完成");
    Press(*m, "HUIHONG-TECH");
    EXPECT_EQ(Bytes("huih_pos_ad_dll.dll"), "huihong");
    EXPECT_EQ(Bytes("pos_ad_dll.dll"), "standard");
    prompt.ExpectMessage("设置完成");
    Press(*m, "HUIHONG-TECH");
    EXPECT_EQ(Bytes("pos_ad_dll.dll"), "huihong");
    EXPECT_FALSE(std::filesystem::exists(dir / "huih_pos_ad_dll.dll"));
}

TEST_F(QuickSetupTest, APresetPrinterThisMachineLacksKeepsTheCurrentPrinterAndPort)
{
    auto m = Open();
    TSetupControls &c = m->Controls();
    Pick(*m, "cbbWindowsPrinter", "Receipt-58");
    Pick(*m, "cbbCashPort", "Receipt-58");
    // ACS_PC names "XP-58" for both, which no queue of this machine is.
    prompt.ExpectMessage(NotApplied("小票打印机[XP-58]、钱箱端口[XP-58]"));
    Press(*m, "ACS_PC");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(c.Value("cbbWindowsPrinter"), "Receipt-58");
    EXPECT_EQ(c.Value("cbbCashPort"), "Receipt-58");
    EXPECT_EQ(c.Value("cbbCashCommand"), "27,112,48,16,60") << "the rest of the preset is applied";
    EXPECT_EQ(SaveOk(*m), TSaveOutcome::Saved);
    config::TRetailPosConfig saved(device);
    EXPECT_EQ(saved.Printer.WinName, "Receipt-58");
    EXPECT_EQ(saved.CashDrawer.Port, "Receipt-58");

    // A preset whose printer is offered applies it without a word.
    Press(*m, "WINTEC_S363");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(c.Value("cbbWindowsPrinter"), "WINTEC_SCALC");
    EXPECT_EQ(c.Value("cbbCashPort"), "WINTEC_SCALC");
}

TEST_F(QuickSetupTest, OnlyASaveStoresWhatTheQuickSetUpChose)
{
    WriteConfig("");
    auto m = Open();
    const std::string stored = Bytes("PosConfig.xml");
    prompt.ExpectMessage(NotApplied("小票打印机[XP-58]、钱箱端口[XP-58]"));
    Press(*m, "ACS_PC");
    EXPECT_EQ(Bytes("PosConfig.xml"), stored) << "cancel: nothing stored";
    EXPECT_EQ(SaveOk(*m), TSaveOutcome::Saved);
    config::TRetailPosConfig saved(device);
    EXPECT_EQ(saved.SCalc.SystemType, "ACS_PC");
    EXPECT_EQ(saved.CashDrawer.TriggerCommand, "27,112,48,16,60");
    EXPECT_EQ(saved.PoleDisplay.SecondScreenLeft, 1024);
}

} // namespace
} // namespace settings::testing
